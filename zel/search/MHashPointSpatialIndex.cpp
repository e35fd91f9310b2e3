/*
 * Wraps a plain PointGrid, owned through m_grid, in the IPointSpatialIndex interface, and each
 * method first checks that SetBoundaryAndDivision has built that grid. Inserts only append to the
 * grid's recent entries. Each query builds a sink and hands it to the grid's Visit. Visit walks
 * the boxes within tol of the point, skips entries whose box-relative key lies beyond tol on some
 * axis, and lets the sink ask the distance object about the rest.
 */
#include "zel/search/MHashPointSpatialIndex.h"

#include "zel/search/PointGrid_internal.h"

namespace zel::lib {

using Grid = detail::PointGrid<detail::PlainEntry>;

// Defined out of line here; MHHPointSpatialIndex has the same base.
MPointSpatialIndex::~MPointSpatialIndex() = default;

MHashPointSpatialIndex::~MHashPointSpatialIndex() { delete m_grid; }

void MHashPointSpatialIndex::SetBoundaryAndDivision(const double min[3], const double max[3],
                                                    int division) {
    delete m_grid;
    // Cleared first, so a throwing new leaves no freed pointer for the destructor to delete again.
    m_grid = nullptr;
    m_grid = new Grid(min, max, division);
}

int MHashPointSpatialIndex::Insert(int ix, int iy, int iz, uint64_t id) {
    if (!m_grid) return 0;
    const int64_t idx[3] = {ix, iy, iz};
    return m_grid->Insert(idx, id, m_grid->KeyOfBox(idx));
}

int MHashPointSpatialIndex::Insert(const double point[3], uint64_t id) {
    return m_grid ? m_grid->InsertPoint(point, id) : 0;
}

int MHashPointSpatialIndex::InsertPoints(const double* xyz, const uint64_t* ids, int n) {
    if (!m_grid || !xyz || !ids || n <= 0) return 0;
    return m_grid->InsertPoints(xyz, ids, static_cast<size_t>(n));
}

int MHashPointSpatialIndex::Delete(const double point[3], uint64_t id) {
    return m_grid ? m_grid->Delete(point, id) : 0;
}

void MHashPointSpatialIndex::GetBoxIndexByTriangle(const float a[3], const float b[3],
                                                   const float c[3], int low[3],
                                                   int high[3]) const {
    if (m_grid) m_grid->BoxRangeOfTriangle(a, b, c, low, high);
}

uint64_t MHashPointSpatialIndex::FindNearest(const double point[3], double tol,
                                             const ICalcDist* dist) const {
    if (!m_grid || !dist) return 0;
    // The bound is strict: with tol 2, an entry at squared distance exactly 4 is not returned,
    // though FindWithinTol and ExistDuplicate count it.
    detail::NearestSink<double> sink{point, dist, tol * tol};
    m_grid->Visit(point, tol, sink);
    return sink.best;
}

template <class P>
static int WithinTol(const Grid* grid, const P point[3], double tol, zel::MList<uint64_t>& found,
                     const ICalcDist* dist) {
    // Emptied first, even when no grid or distance object exists, so a caller never sees ids left
    // from an earlier query.
    found.RemoveAll();
    if (!grid || !dist) return 0;
    // One template serves float and double points; the sink appends hits with d <= tol^2 and,
    // within each box, puts its settled hits newest first.
    detail::WithinSink<P> sink{point, dist, tol * tol, found};
    grid->Visit(point, tol, sink);
    return found.GetCount();
}

int MHashPointSpatialIndex::FindWithinTol(const float point[3], double tol,
                                          zel::MList<uint64_t>& found,
                                          const ICalcDist* dist) const {
    return WithinTol(m_grid, point, tol, found, dist);
}

int MHashPointSpatialIndex::FindWithinTol(const double point[3], double tol,
                                          zel::MList<uint64_t>& found,
                                          const ICalcDist* dist) const {
    return WithinTol(m_grid, point, tol, found, dist);
}

int MHashPointSpatialIndex::ExistDuplicate(const double point[3], double tol,
                                           const ICalcDist* dist) const {
    if (!m_grid || !dist) return 0;
    // The sink stops Visit at the first entry with d <= tol^2, so the answer is 1 or 0 without
    // measuring the rest.
    detail::ExistSink<double> sink{point, dist, tol * tol};
    m_grid->Visit(point, tol, sink);
    return sink.found;
}

int MHashPointSpatialIndex::GetBoxCount(int axis) const { return m_grid ? m_grid->Count(axis) : 0; }
double MHashPointSpatialIndex::GetBoxSize() const { return m_grid ? m_grid->BoxSize() : 0.0; }
double MHashPointSpatialIndex::GetOrigin(int axis) const {
    return m_grid ? m_grid->Origin(axis) : 0.0;
}

}  // namespace zel::lib
