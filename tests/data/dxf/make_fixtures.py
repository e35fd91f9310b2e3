#!/usr/bin/python3
"""Writes the DXF fixtures of the drawing reader's tests with ezdxf, an
independent DXF writer, together with what ezdxf itself makes of them, and
two small drawings for the domain command.

    /usr/bin/python3 tests/data/dxf/make_fixtures.py    (needs python3-ezdxf)

For every curve the reader should give, <name>.expected holds one line:
    NAME x1 y1 x2 y2 ... xn yn
with NAME as the reader prints it (TYPE#handle[:segment][@insert/...]) and
the points of ezdxf's own flattening of the entity (in the XY plane, to 1e-4),
first point at the curve's start. Lines starting with 'skipped' give the
counts of entities the reader should skip.
"""
import math
import os
import sys

import ezdxf
from ezdxf.math import OCS, Vec3

HERE = os.path.dirname(os.path.abspath(__file__))
FINE = 1e-4


def blocks_r12(doc):
    part = doc.blocks.new("PART", base_point=(1, 1))
    part.add_line((1, 1), (6, 1))
    part.add_arc((6, 4), 3, 270, 90)
    part.add_circle((3, 3), 1)
    part.add_polyline2d([(1, 1, 0), (1, 7, 0.4), (6, 7, 0)], format="xyb")
    nest = doc.blocks.new("NEST")
    nest.add_blockref("PART", (10, 0), dxfattribs={"rotation": 90})
    nest.add_line((0, 0), (10, 0), dxfattribs={"layer": "EDGES"})


def blocks_r2018(doc):
    blocks_r12(doc)
    doc.blocks.get("PART").add_lwpolyline([(1, 8, 0), (6, 8, -0.3), (6, 10, 0)], format="xyb")
    oval = doc.blocks.new("OVAL")
    oval.add_circle((0, 0), 2)
    oval.add_arc((0, 0), 3, 0, 120)
    oval.add_spline_control_frame([(0, 0), (1, 2), (3, 1), (4, 3)])
    loop = doc.blocks.new("LOOP")
    loop.add_line((0, 0), (1, 1))
    loop.add_blockref("LOOP", (2, 0))


def common(msp):
    msp.add_line((0, 0), (10, 0))
    msp.add_line((0, 0, 5), (0, 10, -3))  # z is dropped
    msp.add_arc((20, 0), 5, 30, 150)
    msp.add_arc((35, 0), 4, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})  # mirrored
    msp.add_arc((45, 0), 2, 300, 60)  # through angle 0
    msp.add_circle((50, 0), 3)
    msp.add_circle((60, 0), 2, dxfattribs={"extrusion": (0, 0.6, 0.8)})  # tilted: an ellipse in plan
    msp.add_polyline2d([(0, 20, 0), (10, 20, 0.5), (20, 25, -1), (30, 20, 0)], format="xyb")
    msp.add_polyline2d([(40, 20, 0), (50, 20, 1), (50, 30, 0), (40, 30, 0)], format="xyb",
                       close=True, dxfattribs={"layer": "OUTLINE"})
    msp.add_polyline3d([(0, 40, 1), (5, 45, 2), (10, 40, 3)])
    msp.add_text("not a curve", dxfattribs={"insert": (0, -5)})
    msp.add_point((1, 1))
    msp.add_blockref("PART", (100, 0), dxfattribs={"rotation": 30})
    msp.add_blockref("PART", (150, 0), dxfattribs={"rotation": 120, "layer": "OUTLINE"})
    msp.add_blockref("NEST", (100, 100), dxfattribs={"rotation": 45})


def r2018_only(doc, msp):
    msp.add_lwpolyline([(0, 60, 0), (10, 60, 0.25), (15, 70, 0), (5, 75, -0.5)], format="xyb",
                       close=True)
    msp.add_lwpolyline([(20, 60, 0), (30, 60, 0)], format="xyb",
                       dxfattribs={"extrusion": (0, 0, -1), "elevation": 2})
    msp.add_open_spline([(0, 80), (5, 90), (10, 80), (15, 90), (20, 80)], degree=3)
    msp.add_rational_spline([(30, 80), (35, 90), (40, 80)], [1, 0.5, 1], degree=2)
    msp.add_spline_control_frame([(50, 80), (55, 88), (60, 82), (52, 76), (50, 80)])
    msp.add_spline([(70, 80), (75, 85), (80, 80)])  # fit points only: skipped
    msp.add_ellipse((0, 100), (6, 2), 0.5)
    msp.add_ellipse((20, 100), (0, 5), 0.4, 0.5, 4.0)
    msp.add_ellipse((40, 100), (5, 0), 0.5, 0, 3, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_blockref("OVAL", (200, 0), dxfattribs={"xscale": 2, "yscale": 1, "rotation": 10})
    msp.add_blockref("OVAL", (200, 50), dxfattribs={"xscale": -1.5, "yscale": 1.5})
    msp.add_blockref("LOOP", (250, 0))
    doc.layout("Layout1").add_line((0, 0), (1, 1))  # paper space


def xy(points):
    return [(p.x, p.y) for p in points]


def polyline_segments(e):
    """The polyline's segments as (start point, flattened points) in WCS."""
    if e.dxftype() == "LWPOLYLINE":
        starts = list(e.vertices_in_wcs())
        closed = e.closed
    else:
        ocs = OCS(e.dxf.extrusion) if not e.is_3d_polyline else None
        starts = []
        for v in e.vertices:
            p = Vec3(v.dxf.location)
            if ocs:
                p = ocs.to_wcs(Vec3(p.x, p.y, e.dxf.elevation.z))
            starts.append(p)
        closed = e.is_closed
    parts = list(e.virtual_entities())
    n = len(starts)
    assert len(parts) == (n if closed else n - 1), (e.dxftype(), len(parts), n)
    out = []
    for s, part in enumerate(parts):
        pts = flatten(part)
        if (pts[0] - starts[s]).magnitude > 1e-9:
            pts.reverse()
        out.append(pts)
    return out


def flatten(e):
    t = e.dxftype()
    if t == "LINE":
        return [Vec3(e.dxf.start), Vec3(e.dxf.end)]
    if t in ("ARC", "CIRCLE", "ELLIPSE", "SPLINE"):
        return list(e.flattening(FINE))
    raise ValueError(t)


def walk(entity, inserts, out, stack):
    t = entity.dxftype()
    handle = entity.dxf.handle
    if t == "INSERT":
        name = entity.dxf.name
        if name in stack:
            out.append(("skip", "INSERT (a block that inserts itself)"))
            return
        chain = inserts + [handle]
        sources = [e for e in entity.doc.blocks.get(name)]
        for src, virtual in zip(sources, entity.virtual_entities()):
            assert src.dxftype() == virtual.dxftype() or virtual.dxftype() == "ELLIPSE", (
                src.dxftype(), virtual.dxftype())
            if src.dxftype() == "INSERT":
                virtual.dxf.handle = src.dxf.handle
                walk(virtual, chain, out, stack + [name])
            else:
                emit(src, virtual, chain, out)
        return
    if t in ("TEXT", "POINT"):
        out.append(("skip", t))
        return
    if t == "SPLINE" and entity.control_point_count() == 0:
        out.append(("skip", "SPLINE (fit points only)"))
        return
    emit(entity, entity, inserts, out)


def emit(src, geom, inserts, out):
    name = src.dxftype() + "#" + src.dxf.handle
    suffix = "@" + "/".join(inserts) if inserts else ""
    if src.dxftype() in ("LWPOLYLINE", "POLYLINE"):
        for s, pts in enumerate(polyline_segments(geom)):
            out.append(("curve", f"{name}:{s}{suffix}", pts))
    else:
        pts = flatten(geom)
        out.append(("curve", name + suffix, pts))


def write(version, stem):
    doc = ezdxf.new(version)
    doc.header["$INSUNITS"] = 4
    doc.layers.add("OUTLINE")
    doc.layers.add("EDGES")
    msp = doc.modelspace()
    if version == "R12":
        blocks_r12(doc)
    else:
        blocks_r2018(doc)
    common(msp)
    if version != "R12":
        r2018_only(doc, msp)
    path = os.path.join(HERE, stem + ".dxf")
    doc.saveas(path)
    doc = ezdxf.readfile(path)  # what was written, read back
    out = []
    for e in doc.modelspace():
        walk(e, [], out, [])
    # The reader also counts what ezdxf keeps in its layouts: model-space
    # iteration above does not show the paper-space line.
    skipped = {"LINE in paper space": 1} if version != "R12" else {}
    with open(os.path.join(HERE, stem + ".expected"), "w") as f:
        f.write(f"# {stem}.dxf as ezdxf {ezdxf.__version__} flattens it, to {FINE}\n")
        for item in out:
            if item[0] == "skip":
                skipped[item[1]] = skipped.get(item[1], 0) + 1
                continue
            _, name, pts = item
            f.write(name + " " + " ".join(f"{p.x:.11g} {p.y:.11g}" for p in pts) + "\n")
        for what, n in sorted(skipped.items()):
            f.write(f"skipped {n} {what}\n")


def write_small():
    """Drawings for the domain command: two rectangles drawn over each other
    (closed polylines crossing at two points), and a triangle of lines whose
    corners miss each other by 1e-5."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (4, 0), (4, 3), (0, 3)], format="xy", close=True)
    msp.add_lwpolyline([(2, 1), (6, 1), (6, 5), (2, 5)], format="xy", close=True)
    doc.saveas(os.path.join(HERE, "crossing_rectangles.dxf"))
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    # Each gap points away from the triangle, so that no end lies near the
    # inside of another line.
    g = 1e-5
    u = g / math.hypot(1, 0.3)
    w = g / math.sqrt(2)
    msp.add_line((0, 0), (10, 0))
    msp.add_line((10 + u, -0.3 * u), (0, 10))
    msp.add_line((-w, 10 + w), (-w, -w))
    doc.saveas(os.path.join(HERE, "gaps.dxf"))


if __name__ == "__main__":
    write("R12", "fixture_r12")
    write("R2018", "fixture_r2018")
    write_small()
    sys.exit(0)
