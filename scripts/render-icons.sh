#!/usr/bin/env bash
# Renders the program's PNG icons from its SVG icon (needs rsvg-convert, in
# the Debian package librsvg2-bin). The PNGs are committed, so a build does
# not need it; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" -o "org.orvandel.Orvandel-$size.png" org.orvandel.Orvandel.svg
done
