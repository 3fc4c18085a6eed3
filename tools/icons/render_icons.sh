#!/usr/bin/env bash
# Renders the PNG sizes of the program icon from the drawing in resources/icons/quil.svg, using
# ImageMagick's own drawing primitives (the same shapes, so no SVG renderer is needed). Run it
# after changing quil.svg and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")/../../resources/icons"
convert -size 256x256 xc:none \
  -fill '#2b2d42' -draw 'roundrectangle 8,8 247,247 40,40' \
  -fill '#d9d9d9' -draw 'roundrectangle 28,76 227,187 18,18' \
  -fill '#3a3a3a' -draw 'roundrectangle 38,86 217,177 10,10' \
  -fill '#e6e6e6' -draw 'path "M70 112h16v16h16v16h-16v16h-16v-16h-16v-16h16z"' \
  -fill '#9a9a9a' -draw 'roundrectangle 112,126 127,133 3,3' -draw 'roundrectangle 134,126 149,133 3,3' \
  -fill '#d62828' -draw 'circle 170,142 182,142' -draw 'circle 198,142 210,142' \
  -fill '#f4d35e' -draw 'path "M196 28c-40 10-70 40-84 72l10 6c14-30 42-58 80-70z"' quil-256.png
for s in 16 32 48 64 128; do convert quil-256.png -resize ${s}x${s} quil-$s.png; done
