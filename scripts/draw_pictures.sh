#!/usr/bin/env bash
# Draws the program's own pictures into data/ with ImageMagick: the splash "QXWINTRO.BMP", the
# window icon and the 14 toolbar pictures (numbered in the toolbar's picture order). The results
# are committed; run this again only to change them.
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

icon() { # number, drawing options...
    local n=$1
    shift
    convert -size 20x20 xc:none "$@" "$out/toolbar_$(printf %02d "$n").png"
}
S='-stroke #1b2a3a -strokewidth 1.5 -fill none'
icon 1 -fill '#e8b84a' -stroke '#7a5a12' -draw 'polygon 2,6 8,6 10,8 18,8 18,17 2,17'       # open model
icon 2 $S -draw 'line 4,16 14,6' -fill '#e8b84a' -draw 'polygon 13,4 16,7 7,16 4,16 4,13' # set value
icon 3 $S -draw 'circle 10,10 10,4' -draw 'line 10,2 10,18' -draw 'line 2,10 18,10'        # set borehole
icon 4 $S -draw 'circle 8,8 8,3' -draw 'line 12,12 18,18' -draw 'line 6,8 10,8' -draw 'line 8,6 8,10' # zoom in
icon 5 $S -draw 'rectangle 2,2 17,17' -draw 'line 5,5 14,14' -draw 'line 14,5 5,14'        # full extent
icon 6 $S -draw 'rectangle 2,2 17,17' -draw 'line 7,2 7,17' -draw 'line 12,2 12,17' \
    -draw 'line 2,7 17,7' -draw 'line 2,12 17,12' -fill '#1f5fa8' -draw 'rectangle 7,7 12,12' # cell by cell
icon 7 -fill '#7fb3e6' -stroke '#1b2a3a' -draw 'polygon 3,15 5,4 13,3 17,9 12,17'         # zone
icon 8 $S -draw 'rectangle 2,2 17,17' -draw 'line 7,2 7,17' -draw 'line 12,2 12,17' \
    -draw 'line 2,7 17,7' -draw 'line 2,12 17,12'                                           # model grid
icon 9 $S -draw 'circle 10,10 10,2' -draw 'ellipse 10,10 4,8 0,360' -draw 'line 2,10 18,10' # real world
icon 10 $S -draw 'rectangle 2,2 11,11' -fill '#7fb3e6' -draw 'rectangle 7,7 17,17'          # cell copy
icon 11 -fill '#c9a66b' -stroke '#1b2a3a' -draw 'polygon 2,13 10,17 18,13 10,9' \
    -fill '#e8d3a8' -draw 'polygon 2,8 10,12 18,8 10,4'                                      # layer copy
icon 12 $S -draw 'rectangle 3,2 12,17' -stroke '#c0392b' -draw 'line 8,10 18,10' \
    -draw 'line 15,7 18,10' -draw 'line 15,13 18,10'                                         # leave editor
icon 13 $S -draw 'arc 3,3 17,17 30,330' -fill '#1b2a3a' -draw 'polygon 15,2 18,7 13,7'       # rotate grid
icon 14 $S -draw 'line 10,2 10,18' -draw 'line 2,10 18,10' -fill '#1b2a3a' \
    -draw 'polygon 10,1 7,5 13,5' -draw 'polygon 10,19 7,15 13,15' \
    -draw 'polygon 1,10 5,7 5,13' -draw 'polygon 19,10 15,7 15,13'                           # shift grid
