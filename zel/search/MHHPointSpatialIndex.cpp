/*
 * Forwards the IPointSpatialIndex calls to a fine-cell PointGrid it owns, after checking that
 * SetBoundaryAndDivision has built one; without a grid every call answers 0 or leaves its outputs
 * alone. Inserts are appended to the grid's recent entries. FindNearest hands a NearestSink to the
 * grid's Visit, which walks the boxes within tol of the point and asks the distance object only
 * about entries that the fine-key filter lets through.
 */
#include "zel/search/MHHPointSpatialIndex.h"

#include "zel/search/PointGrid_internal.h"

namespace zel::lib {

using Grid = detail::PointGrid<detail::FineEntry>;

MHHPointSpatialIndex::~MHHPointSpatialIndex() { delete m_grid; }

void MHHPointSpatialIndex::SetBoundaryAndDivision(const double min[3], const double max[3],
                                                  int division) {
    delete m_grid;
    // Cleared before the allocation so that, should new throw, the destructor does not delete the
    // old grid a second time.
    m_grid = nullptr;
    m_grid = new Grid(min, max, division);
}

int MHHPointSpatialIndex::Insert(int ix, int iy, int iz, uint64_t id) {
    if (!m_grid) return 0;
    // Widened to the grid's 64-bit indices; an index outside 0 .. count-1 on any axis makes
    // Grid::Insert answer 0, and the key is the fine code of the box's lower corner, since no
    // point position is known.
    const int64_t idx[3] = {ix, iy, iz};
    return m_grid->Insert(idx, id, m_grid->KeyOfBox(idx));
}

int MHHPointSpatialIndex::Insert(const double point[3], uint64_t id) {
    return m_grid ? m_grid->InsertPoint(point, id) : 0;
}

int MHHPointSpatialIndex::InsertPoints(const double* xyz, const uint64_t* ids, int n) {
    if (!m_grid || !xyz || !ids || n <= 0) return 0;
    return m_grid->InsertPoints(xyz, ids, static_cast<size_t>(n));
}

int MHHPointSpatialIndex::Delete(const double point[3], uint64_t id) {
    return m_grid ? m_grid->Delete(point, id) : 0;
}

void MHHPointSpatialIndex::GetBoxIndexByTriangle(const float a[3], const float b[3],
                                                 const float c[3], int low[3], int high[3]) const {
    if (m_grid) m_grid->BoxRangeOfTriangle(a, b, c, low, high);
}

// Only entries whose fine cells lie within the query's fine ranges are
// measured (the key filter); the search starts from 2 * tol^2.
uint64_t MHHPointSpatialIndex::FindNearest(const double point[3], double tol,
                                           const ICalcDist* dist) const {
    if (!m_grid || !dist) return 0;
    // Squared distances below 2 * tol^2 win: with tol 0.5 the bar is 0.5, so an entry offset
    // (0.45, 0.45, 0), at squared distance 0.405, can still be returned.
    detail::NearestSink<double> sink{point, dist, 2 * tol * tol};
    m_grid->Visit(point, tol, sink);
    return sink.best;
}

int MHHPointSpatialIndex::FindWithinTol(const float*, double, zel::MList<uint64_t>&,
                                        const ICalcDist*) const {
    return 0;
}
int MHHPointSpatialIndex::FindWithinTol(const double*, double, zel::MList<uint64_t>&,
                                        const ICalcDist*) const {
    return 0;
}
int MHHPointSpatialIndex::ExistDuplicate(const double*, double, const ICalcDist*) const {
    return 0;
}

// The geometry getters answer 0 until a grid exists.
int MHHPointSpatialIndex::GetBoxCount(int axis) const { return m_grid ? m_grid->Count(axis) : 0; }
double MHHPointSpatialIndex::GetBoxSize() const { return m_grid ? m_grid->BoxSize() : 0.0; }
double MHHPointSpatialIndex::GetOrigin(int axis) const {
    return m_grid ? m_grid->Origin(axis) : 0.0;
}
double MHHPointSpatialIndex::GetFineSize(int axis) const {
    return m_grid ? m_grid->FineSize(axis) : 0.0;
}

}  // namespace zel::lib
