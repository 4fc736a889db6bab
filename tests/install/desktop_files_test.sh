#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, and the
# entry offers the program for the images it can add. The metainfo is the one
# the build made, whose release is the project's version.
# Usage: desktop_files_test.sh SOURCE_DATA_DIR BUILD_DATA_DIR VERSION
set -euo pipefail
data="$1"
metainfo="$2/org.orvandel.Orvandel.metainfo.xml"
version="$3"
desktop-file-validate "$data/org.orvandel.Orvandel.desktop"
appstreamcli validate --no-net "$metainfo"
grep -q "<release version=\"$version\"" "$metainfo" || { echo "the metainfo's release is not version $version"; exit 1; }
grep -qx 'Exec=orvandel %f' "$data/org.orvandel.Orvandel.desktop"
grep -q '^MimeType=.*application/x-cd-image;' "$data/org.orvandel.Orvandel.desktop"
grep -q '^MimeType=.*application/x-udf-image;' "$data/org.orvandel.Orvandel.desktop"
echo "desktop files valid"
