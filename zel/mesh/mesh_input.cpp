/*
 * Turns domain geometry into mesher input. mesh_curve_tags tags each curve id, and finds the arc
 * centre of each drawn source curve at most once through mesh_arc_centre. mesh_domain_rings copies
 * each ring's points and looks up every edge's tag, and add_mesh_domains hands the rings to the
 * mesher one domain at a time. The tags have to be built before the rings are made from them.
 */
#include "zel/mesh/mesh_input.h"

#include <cmath>
#include <string_view>

#include "zel/math/geometry.h"

namespace zel::lib {

bool mesh_arc_centre(const zel::MArray<DM_VTEX>& points, DM_VTEX& centre) {
    const int n = points.GetCount();
    if (n < 3) return false;
    const DM_VTEX& first = points[0];
    const DM_VTEX& last = points[n - 1];
    const bool closed = first.x == last.x && first.y == last.y;
    // A closed curve of three points has only two distinct points, so no circle can be fitted.
    if (closed && n < 4) return false;
    // For example, a closed curve of 7 points takes indices 2 and 4 as b and c, and an open curve
    // of 5 points takes 2 and 4 (the middle and the last).
    const DM_VTEX& b = points[closed ? (n - 1) / 3 : (n - 1) / 2];
    const DM_VTEX& c = points[closed ? 2 * (n - 1) / 3 : n - 1];
    // Taken about the first point and scaled by the span, so that the
    // flatness test of circumscribed_circle_2d is relative to the arc's size.
    const double s = std::hypot(c.x - first.x, c.y - first.y);
    // A zero span means c falls on the first point, and scaling by it would divide by zero.
    if (!(s > 0) || !std::isfinite(s)) return false;
    const double a2[2] = {0, 0};
    const double b2[2] = {(b.x - first.x) / s, (b.y - first.y) / s};
    const double c2[2] = {(c.x - first.x) / s, (c.y - first.y) / s};
    double o[2], r;
    circumscribed_circle_2d(a2, b2, c2, o, r);
    // A radius that is not positive, including NaN, which fails r > 0, is taken as no circle.
    if (!(r > 0)) return false;
    // Undoes the shift and the scaling to return to drawing coordinates.
    centre = {first.x + o[0] * s, first.y + o[1] * s};
    return std::isfinite(centre.x) && std::isfinite(centre.y);
}

void mesh_curve_tags(const zel::MArray<DM_CURVE>& curves, const zel::MArray<NODED_PIECE>& pieces,
                     const zel::MArray<DM_CURVE>& drawn, const MDxfReader* reader,
                     MESH_CURVE_TAGS& tags) {
    tags.RemoveAll();
    // Centres of the drawn curves that are arcs, worked out once per curve.
    zel::MArray<int> known;  // per drawn curve: -1 not yet, 0 no arc, 1 arc
    zel::MArray<DM_VTEX> centres;
    known.SetSize(drawn.GetCount());
    centres.SetSize(drawn.GetCount());
    for (int& k : known) k = -1;
    // Gives false for a null reader or an index outside the drawn curves or the reader's sources.
    // Any other answer is worked out once and cached in known and centres.
    auto arcOf = [&](int d, DM_VTEX& centre) {
        if (!reader || d < 0 || d >= drawn.GetCount() || d >= reader->GetSourceCount())
            return false;
        if (known[d] < 0) {
            const std::string_view type = reader->GetSourceType(d);
            // A two-point polyline piece is a straight chord, so only longer point runs are tried
            // as arcs.
            const bool onCircle = type == "ARC" || type == "CIRCLE" ||
                                  ((type == "LWPOLYLINE" || type == "POLYLINE") &&
                                   drawn[d].points.GetCount() > 2);
            known[d] = onCircle && mesh_arc_centre(drawn[d].points, centres[d]) ? 1 : 0;
        }
        centre = centres[d];
        return known[d] == 1;
    };
    // Counts that do not match, or no pieces at all, mean curve i is taken to be drawn curve i
    // itself.
    const bool noded = pieces.GetCount() == curves.GetCount() && !pieces.IsEmpty();
    for (int i = 0; i < curves.GetCount(); ++i) {
        MESH_RING_EDGE tag{curves[i].id, 0, 0, 0};
        DM_VTEX centre;
        if (arcOf(noded ? pieces[i].parent : i, centre)) {
            tag.arc = 1;
            tag.cx = centre.x;
            tag.cy = centre.y;
        }
        // A repeated id overwrites the earlier tag, so the last curve with that id wins.
        tags.SetAt(curves[i].id, tag);
    }
}

namespace {

void RingOf(const DM_RING& r, const MESH_CURVE_TAGS& tags, MESH_RING& out) {
    out.points = r.points;
    out.edges.SetSize(r.edgeCurves.GetCount());
    for (int i = 0; i < r.edgeCurves.GetCount(); ++i) {
        const uint32_t id = r.edgeCurves[i];
        if (!tags.Lookup(id, out.edges[i])) out.edges[i] = {id, 0, 0, 0};
    }
}

}  // namespace

void mesh_domain_rings(const DM_DOMAIN_SHAPE& shape, const MESH_CURVE_TAGS& tags, MESH_RING& outer,
                       zel::MArray<MESH_RING>& holes) {
    RingOf(shape.outer, tags, outer);
    // Sized to this shape, so a vector reused from an earlier domain holds no stale holes.
    holes.SetSize(shape.holes.GetCount());
    for (int h = 0; h < shape.holes.GetCount(); ++h) RingOf(shape.holes[h], tags, holes[h]);
}

int add_mesh_domains(MMesher& mesher, const MDomainGeometry& geometry,
                     const MESH_CURVE_TAGS& tags) {
    MESH_RING outer;
    zel::MArray<MESH_RING> holes;
    for (const DM_DOMAIN_SHAPE& shape : geometry.GetDomains()) {
        mesh_domain_rings(shape, tags, outer, holes);
        // Stops at the first refusal; outer and holes are rewritten in full for every shape, so
        // reusing them across domains carries nothing over.
        if (mesher.AddDomain(outer, holes) < 0) return 0;
    }
    return 1;
}

}  // namespace zel::lib
