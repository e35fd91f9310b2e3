// zel::lib::MHashPointSpatialIndex: point spatial index over a plain uniform
// grid. SetBoundaryAndDivision builds the grid for a bounding box; inserts,
// deletes and queries follow. Before it, every operation answers failure
// (0, no ids). Points outside the grid on any axis are refused on insertion.
// Copies are refused (the grid has one owner). One thread at a time,
// queries included: queries never change the answers, but the first one
// after inserts files the new entries.
#pragma once
#include "zel/search/IPointSpatialIndex.h"

namespace zel::lib {

namespace detail {
struct PlainEntry;
template <class Entry>
class PointGrid;
}  // namespace detail

class ZEL_API MHashPointSpatialIndex : public MPointSpatialIndex, public IPointSpatialIndex {
public:
    MHashPointSpatialIndex() = default;
    MHashPointSpatialIndex(const MHashPointSpatialIndex&) = delete;
    MHashPointSpatialIndex& operator=(const MHashPointSpatialIndex&) = delete;
    ~MHashPointSpatialIndex() override;

    IPointSpatialIndex* GetInterface() override { return this; }

    // Builds an empty grid for the box (division made odd), releasing any
    // earlier grid with its entries.
    void SetBoundaryAndDivision(const double min[3], const double max[3], int division);

    int Insert(int ix, int iy, int iz, uint64_t id) override;
    int Insert(const double point[3], uint64_t id) override;
    // Inserts n points, xyz holding x, y, z of each in turn, with ids[i] for
    // the i-th: the same filing as n single inserts in that order (points
    // outside the grid are refused), at the cost of one. Answers how many
    // were inserted; 0 when n <= 0 or an array is null.
    int InsertPoints(const double* xyz, const uint64_t* ids, int n);
    int Delete(const double point[3], uint64_t id) override;
    void GetBoxIndexByTriangle(const float a[3], const float b[3], const float c[3], int low[3],
                               int high[3]) const override;
    // The id strictly nearest within tol (d < tol^2), first met on ties; 0 when none.
    uint64_t FindNearest(const double point[3], double tol, const ICalcDist* dist) const override;
    // Every id with d <= tol^2, in visiting order; answers the number found.
    int FindWithinTol(const float point[3], double tol, zel::MList<uint64_t>& found,
                      const ICalcDist* dist) const override;
    int FindWithinTol(const double point[3], double tol, zel::MList<uint64_t>& found,
                      const ICalcDist* dist) const override;
    int ExistDuplicate(const double point[3], double tol, const ICalcDist* dist) const override;

    // Grid geometry (0 before SetBoundaryAndDivision), for callers and tests.
    int GetBoxCount(int axis) const;
    double GetBoxSize() const;
    double GetOrigin(int axis) const;

private:
    detail::PointGrid<detail::PlainEntry>* m_grid = nullptr;
};

}  // namespace zel::lib
