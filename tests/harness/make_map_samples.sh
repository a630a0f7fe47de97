#!/usr/bin/env bash
# Writes the map samples used to look at the overlays and the base map over the demo model:
#   make_map_samples.sh FOLDER
# FOLDER/site.dxf   a DXF R12 drawing (python3-ezdxf): lines, an arc, a text, a 2-D polyline on named
#                   layers and a solid, in the demo grid's real-world coordinates
# FOLDER/roads.bln  a line map
# FOLDER/base.bmp   a raster base map (ImageMagick), 1400 x 1300 pixels at one pixel a unit: pixel
#                   (px, py) lies at real-world (px - 100, 1200 - py); the reference points are pixel
#                   (200, 1100) = (100, 100) and pixel (1100, 300) = (1000, 900). A thick red line runs
#                   along the top edge of the demo grid turned by 30 degrees about (0, 600).
set -eu
out=${1:?folder}
mkdir -p "$out"
/usr/bin/python3 - "$out/site.dxf" <<'PY'
import sys, ezdxf
doc = ezdxf.new("R12")
msp = doc.modelspace()
for name in ("ROADS", "RIVER", "WELLS", "LABELS"):
    doc.layers.new(name)
msp.add_line((50, 50), (950, 550), dxfattribs={"layer": "ROADS", "color": 1})
msp.add_line((50, 550), (950, 50), dxfattribs={"layer": "ROADS"})
msp.add_arc((500, 300), 150, -90, 90, dxfattribs={"layer": "WELLS", "color": 5})
msp.add_text("SITE A", dxfattribs={"layer": "LABELS", "height": 25, "insert": (520, 320), "rotation": 15})
msp.add_polyline2d([(100, 500), (250, 420), (400, 450), (600, 350), (800, 380), (950, 250)],
                   dxfattribs={"layer": "RIVER", "color": 4})
msp.add_solid([(700, 100), (780, 100), (700, 160), (780, 160)], dxfattribs={"layer": "WELLS", "color": 3})
doc.saveas(sys.argv[1])
PY
printf '4\r\n100,100\r\n900,100\r\n900,520\r\n100,100\r\n2\r\n0,300\r\n1000,300\r\n' > "$out/roads.bln"
grid_lines=""
for v in $(seq 0 100 1400); do grid_lines="$grid_lines line $v,0 $v,1300 line 0,$v 1400,$v"; done
convert -size 1400x1300 xc:'#f4f0e0' \
  -stroke '#c8c8c8' -strokewidth 1 -draw "$grid_lines" \
  -fill '#a8d8a0' -stroke none -draw 'rectangle 300,300 700,700' \
  -fill '#9cc4ec' -draw 'ellipse 1000,800 150,90 0,360' \
  -stroke '#d02020' -strokewidth 9 -draw 'line 100,600 966,100' \
  -stroke black -strokewidth 3 -draw 'line 185,1100 215,1100' -draw 'line 200,1085 200,1115' \
  -draw 'line 1085,300 1115,300' -draw 'line 1100,285 1100,315' \
  BMP3:"$out/base.bmp"
