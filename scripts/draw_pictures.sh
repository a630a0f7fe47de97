#!/usr/bin/env bash
# Draws the program's own pictures into data/ with ImageMagick: the splash "QXWINTRO.BMP" and the
# window icon. The results are committed; run this again only to change them. (The toolbar's
# pictures are vector drawings in src/mainwin/toolbar_pictures.cpp, sharp at every screen scale.)
set -eu
cd "$(dirname "$(readlink -f "$0")")/.."
out=data/pictures
mkdir -p "$out"

# Splash: a layered ground section with a blue water table and the program's name.
convert -size 480x300 gradient:'#e9f1f7-#c4d6e4' \
    -fill '#c9a66b' -draw 'polygon 0,190 120,176 260,196 400,178 480,188 480,300 0,300' \
    -fill '#9c7a4a' -draw 'polygon 0,240 140,228 300,246 480,232 480,300 0,300' \
    -fill '#6d5333' -draw 'polygon 0,276 160,268 320,282 480,270 480,300 0,300' \
    -stroke '#1f5fa8' -strokewidth 3 -draw 'line 0,206 120,198' -draw 'line 120,198 240,212' \
    -draw 'line 240,212 360,200' -draw 'line 360,200 480,208' \
    -stroke none -fill '#c0392b' -draw 'rectangle 416,150 424,262' \
    -fill '#16324f' -font DejaVu-Sans-Bold -pointsize 54 -annotate +36+96 'Quorvex' \
    -fill '#2d4d6d' -font DejaVu-Sans -pointsize 16 -annotate +40+128 'Groundwater, heat and transport models' \
    -type TrueColor BMP3:data/QXWINTRO.BMP

# Window icon.
convert -size 64x64 xc:none -fill '#16324f' -draw 'roundrectangle 2,2 61,61 10,10' \
    -fill '#c9a66b' -draw 'rectangle 8,36 55,55' -stroke '#5fb0ff' -strokewidth 4 \
    -draw 'line 8,34 55,30' -stroke none -fill white -font DejaVu-Sans-Bold -pointsize 30 \
    -annotate +16+30 'Q' "$out/quorvex.png"
