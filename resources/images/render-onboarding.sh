#!/usr/bin/env bash
# Renders the onboarding pictures and the app icon (ImageMagick). The PNGs are committed; run this
# only to change them.
set -euo pipefail
cd "$(dirname "$0")"
blue='#3F85F4'
# The pictures stand on the onboarding screen's own gradient, so their background is clear; they
# are cut to the drawing, which the screen scales to fit above its texts.
canvas="xc:none"
cut=(-crop 600x520+0+160 +repage)

# intro1: a page of printed text.
convert -size 600x900 "$canvas" \
  -fill white -draw "roundrectangle 150,200 450,600 18,18" \
  -fill '#9AA7B8' -draw "rectangle 190,250 410,266" -draw "rectangle 190,290 390,302" \
  -draw "rectangle 190,322 405,334" -draw "rectangle 190,354 360,366" -draw "rectangle 190,386 400,398" \
  -draw "rectangle 190,418 380,430" -draw "rectangle 190,450 300,462" \
  "${cut[@]}" -strip PNG32:intro1.png

# intro2: a viewfinder with recognised words boxed.
convert -size 600x900 "$canvas" \
  -fill none -stroke white -strokewidth 10 \
  -draw "line 140,200 140,260" -draw "line 140,200 200,200" -draw "line 400,200 460,200" -draw "line 460,200 460,260" \
  -draw "line 140,540 140,600" -draw "line 140,600 200,600" -draw "line 400,600 460,600" -draw "line 460,600 460,540" \
  -stroke none -fill '#FFFFFFCC' \
  -draw "rectangle 180,280 420,310" -draw "rectangle 180,340 380,370" -draw "rectangle 180,400 410,430" \
  -draw "rectangle 180,460 330,490" \
  -fill none -stroke '#FFD54A' -strokewidth 4 -draw "rectangle 174,334 386,376" \
  "${cut[@]}" -strip PNG32:intro2.png

# intro3: a text card with a speaker and a translation arrow.
convert -size 600x900 "$canvas" \
  -fill white -draw "roundrectangle 120,230 480,430 16,16" \
  -fill '#9AA7B8' -draw "rectangle 160,275 440,290" -draw "rectangle 160,315 400,330" -draw "rectangle 160,355 420,370" \
  -fill white -draw "polygon 170,520 210,520 260,480 260,640 210,600 170,600" \
  -fill none -stroke white -strokewidth 10 -draw "arc 240,505 320,615 -60,60" \
  -draw "line 360,560 450,560" -draw "polyline 420,530 450,560 420,590" \
  "${cut[@]}" -strip PNG32:intro3.png

# The app icon.
convert -size 256x256 xc:none -fill "$blue" -draw "roundrectangle 8,8 248,248 48,48" \
  -fill white -draw "roundrectangle 64,48 192,208 10,10" \
  -fill "$blue" -draw "rectangle 84,84 172,96" -draw "rectangle 84,112 160,124" -draw "rectangle 84,140 168,152" \
  -draw "rectangle 84,168 136,180" \
  -strip lumquist.png
