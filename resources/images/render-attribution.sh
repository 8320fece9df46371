#!/usr/bin/env bash
# Renders the text-options screen's attribution mark (ImageMagick). The PNG is committed; run this
# only to change it.
set -euo pipefail
cd "$(dirname "$0")"

# onDeviceAttribution: a small phone outline with a check mark, then "Recognised on this device",
# white on transparent, for the screen's blue background.
convert -size 360x48 xc:none \
  -fill none -stroke white -strokewidth 3 -draw "roundrectangle 6,4 34,44 5,5" \
  -draw "line 16,38 24,38" \
  -strokewidth 3.5 -draw "polyline 13,22 19,28 28,16" \
  -stroke none -fill white -pointsize 20 -gravity West -annotate +48+0 "Recognised on this device" \
  -trim +repage -bordercolor none -border 2 \
  -strip PNG32:onDeviceAttribution.png

# translateAttribution: a speech bubble holding "A→" then "Translated on this device with
# Apertium", white on transparent: the engine that made the translation, named where it is shown.
convert -size 460x48 xc:none \
  -fill none -stroke white -strokewidth 3 -draw "roundrectangle 4,6 38,36 6,6" \
  -draw "polyline 12,36 10,44 20,36" \
  -font DejaVu-Sans-Bold -stroke none -fill white -pointsize 17 -gravity NorthWest -annotate +10+9 "A" \
  -strokewidth 2 -stroke white -draw "line 25,21 33,21" -draw "polyline 30,18 33,21 30,24" \
  -font DejaVu-Sans -stroke none -fill white -pointsize 20 -gravity West -annotate +48+0 "Translated on this device with Apertium" \
  -trim +repage -bordercolor none -border 2 \
  -strip PNG32:translateAttribution.png
