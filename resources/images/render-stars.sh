#!/usr/bin/env bash
# Renders the rating screen's star pictures (ImageMagick). The PNGs are committed; run this only
# to change them.
set -euo pipefail
cd "$(dirname "$0")"
# A five-pointed star with rounded joins on a 96×96 canvas.
star='48.0,6.0 37.4,35.4 6.2,36.4 30.9,55.6 22.1,85.6 48.0,68.0 73.9,85.6 65.1,55.6 89.8,36.4 58.6,35.4'

# starSelected: filled in amber; starDeselected: the outline only, in grey.
convert -size 96x96 xc:none -fill '#FFB400' -stroke '#E09A00' -strokewidth 4 -draw "stroke-linejoin round polygon $star" \
  -strip PNG32:starSelected.png
convert -size 96x96 xc:none -fill none -stroke '#A0A0A8' -strokewidth 5 -draw "stroke-linejoin round polygon $star" \
  -strip PNG32:starDeselected.png
