// zel::lib::MDomainGeometry: the shape of every domain a domain maker found,
// as point rings a host can draw, measure and mesh.
//
// The maker's results name each loop by its curves and the vertices where
// they meet; the points a curved curve passes through between its ends are
// not in them. Build walks each loop again over the curves the host gave
// the maker and holds, per domain:
// - its outer ring (counter-clockwise) and its holes (clockwise), each a list
//   of points in order, the mid points of curved curves included, the first
//   point not repeated at the end;
// - per ring edge (point i to point i + 1, the last point back to the first)
//   the id of the curve it lies on, and per ring the curves it walks in
//   order with the direction each is walked in;
// - its area (the outer ring's less its holes') and its perimeter (the
//   lengths of all its rings).
// A ring starts where one of its curves starts or ends (a ring of one closed
// curve starts at that curve's first point). Points where curves meet are the
// maker's vertices, so rings that share a curve share its points exactly.
//
// Ids are the ones given to the maker: after a curve noder they are the
// noder's pieces, whose NODED_PIECE says which drawn curve each is part of
// (and, for a DXF drawing, the reader's DXF_SOURCE at that position says which
// entity). A result curve whose id is not among the curves given is taken as
// the straight line between its vertices, so a host that added only straight
// curves may pass no curves at all.
//
// Open ends: curve ends that meet no other curve end under the maker's
// vertex rule, each with the nearest other open end, for hosts that show
// users where a drawing does not close.
//
// A plain value: copies are deep. Thread use: one thread at a time.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/curve_file.h"
#include "zel/region/domain_records.h"

namespace zel::lib {

// A stretch of a ring along one curve: the curve's id, whether the ring walks
// it from its first point to its last (1) or back (0), and the ring edges it
// covers (count edges from edge first on).
struct DM_RING_CURVE {
    uint32_t id;
    int forward;
    int first;
    int count;
};

// One closed ring of a domain.
struct DM_RING {
    zel::MArray<DM_VTEX> points;        // in order, the first not repeated
    zel::MArray<uint32_t> edgeCurves;   // per edge: the id of the curve it lies on
    zel::MArray<DM_RING_CURVE> curves;  // the curves walked, in ring order
};

// One domain: its outer ring, its holes, its area with the holes taken out
// and the length of all its rings.
struct DM_DOMAIN_SHAPE {
    DM_RING outer;
    zel::MArray<DM_RING> holes;
    double area;
    double perimeter;
};

// A curve end that meets no other curve end: where it is, the curve's id,
// and the nearest other open end (gap < 0 when there is none).
struct DM_OPEN_END {
    DM_VTEX at;
    uint32_t curve;
    double gap;
    DM_VTEX other;
    uint32_t otherCurve;
};

class ZEL_API MDomainGeometry {
public:
    // Replaces the held domains with the maker's results (after MakeDomain),
    // traced over the curves that were given to it.
    void Build(MDomainMaker& maker, const zel::MArray<DM_CURVE>& curves);
    // The same from results and vertex positions read from a maker.
    void Build(const zel::MArray<DM_SURF>& results, const zel::MArray<DM_VTEX>& vertices,
               const zel::MArray<DM_CURVE>& curves);

    int GetCount() const { return m_domains.GetCount(); }
    const DM_DOMAIN_SHAPE& GetDomain(int i) const { return m_domains[i]; }
    const zel::MArray<DM_DOMAIN_SHAPE>& GetDomains() const { return m_domains; }

    // The ends of the curves that meet no other curve's end (a closed curve
    // has none), in the order of the curves, first point before last.
    static void FindOpenEnds(const zel::MArray<DM_CURVE>& curves, zel::MArray<DM_OPEN_END>& out);

    // A point well inside the domain for its label (a number, a name): of a
    // 17 x 17 grid of points over the outer ring's box (cell centres), the
    // one inside the outer ring and in no hole (MGeomFunc::IsPointInPolygon:
    // on an edge is not inside) that lies farthest from every ring edge
    // (distance_segment_point_2d), the first in column order (x, then y)
    // among equals; the box's centre when no grid point qualifies, (0, 0)
    // for a domain without points.
    static DM_VTEX LabelPoint(const DM_DOMAIN_SHAPE& shape);

private:
    zel::MArray<DM_DOMAIN_SHAPE> m_domains;
};

}  // namespace zel::lib
