#!/usr/bin/env bash
# Renders the crop slicer's handle pictures (ImageMagick). The PNGs are committed; run this only
# to change them.
set -euo pipefail
cd "$(dirname "$0")"
blue='#3F85F4'

# topImage: a round handle with an arrow towards the upper right; bottomImage points the other way.
convert -size 88x88 xc:none -fill white -stroke "$blue" -strokewidth 6 -draw "circle 44,44 44,6" \
  -stroke "$blue" -strokewidth 7 -draw "line 28,60 54,34" \
  -stroke none -fill "$blue" -draw "polygon 64,24 38,30 58,50" \
  -strip PNG32:topImage.png
convert topImage.png -rotate 180 -strip PNG32:bottomImage.png
