#!/usr/bin/python3
"""Writes samples/plate.dxf with ezdxf (python3-ezdxf), an independent DXF
writer: a 160 x 100 mm plate with rounded corners (a closed polyline with
bulges), four bolt holes (one block inserted four times), a bore (a circle)
and a slot (two lines and two arcs), on layer OUTLINE; centre lines on layer
CENTER and a note on layer NOTES.

    /usr/bin/python3 samples/make_plate_dxf.py

Areas in mm^2 (the plate's face has the six holes cut out):
    plate   160 * 100 - (4 - pi) * 10^2 - 4 * pi * 4^2 - pi * 20^2 - (30 * 12 + pi * 6^2)
    bolt    pi * 4^2 (each of four)
    bore    pi * 20^2
    slot    30 * 12 + pi * 6^2
"""
import math
import os

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    doc = ezdxf.new("R2018")
    doc.header["$INSUNITS"] = 4  # millimetres
    for name in ("OUTLINE", "CENTER", "NOTES"):
        doc.layers.add(name)
    outline = {"layer": "OUTLINE"}

    hole = doc.blocks.new("BOLT_HOLE")
    hole.add_circle((0, 0), 4)  # layer 0: takes the layer of each INSERT

    msp = doc.modelspace()
    b = math.tan(math.radians(90) / 4)  # bulge of a quarter circle
    msp.add_lwpolyline(
        [(10, 0, 0), (150, 0, b), (160, 10, 0), (160, 90, b), (150, 100, 0), (10, 100, b),
         (0, 90, 0), (0, 10, b)],
        format="xyb", close=True, dxfattribs=outline)
    for i, (x, y) in enumerate([(15, 15), (145, 15), (145, 85), (15, 85)]):
        msp.add_blockref("BOLT_HOLE", (x, y), dxfattribs={"layer": "OUTLINE", "rotation": 90 * i})
    msp.add_circle((55, 50), 20, dxfattribs=outline)
    msp.add_line((100, 44), (130, 44), dxfattribs=outline)
    msp.add_arc((130, 50), 6, -90, 90, dxfattribs=outline)
    msp.add_line((130, 56), (100, 56), dxfattribs=outline)
    msp.add_arc((100, 50), 6, 90, 270, dxfattribs=outline)
    msp.add_line((30, 50), (80, 50), dxfattribs={"layer": "CENTER"})
    msp.add_line((55, 25), (55, 75), dxfattribs={"layer": "CENTER"})
    msp.add_text("PLATE 160 x 100, t = 8", dxfattribs={"layer": "NOTES", "insert": (5, 105),
                                                          "height": 4})
    path = os.path.join(HERE, "plate.dxf")
    doc.saveas(path)
    auditor = ezdxf.readfile(path).audit()
    assert not auditor.has_errors, auditor.errors


if __name__ == "__main__":
    main()
