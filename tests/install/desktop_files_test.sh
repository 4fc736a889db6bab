#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, and the
# entry offers the program for the images it can add.
set -euo pipefail
data="$1"
desktop-file-validate "$data/org.orvandel.Orvandel.desktop"
appstreamcli validate --no-net "$data/org.orvandel.Orvandel.metainfo.xml"
grep -qx 'Exec=orvandel %f' "$data/org.orvandel.Orvandel.desktop"
grep -q '^MimeType=.*application/x-cd-image;' "$data/org.orvandel.Orvandel.desktop"
grep -q '^MimeType=.*application/x-udf-image;' "$data/org.orvandel.Orvandel.desktop"
echo "desktop files valid"
