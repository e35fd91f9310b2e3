// zel::lib::MHHPointSpatialIndex: point spatial index whose grid entries also
// carry a fine cell code (1024 cells per axis over the grid), which lets
// FindNearest reject entries without calling the distance object. Its
// FindNearest starts from 2 * tol^2, so it can answer points up to
// sqrt(2) * tol away; ExistDuplicate and FindWithinTol answer 0 and leave the
// list untouched. Before SetBoundaryAndDivision every operation answers
// failure. Copies are refused. One thread at a time.
#pragma once
#include "zel/search/IPointSpatialIndex.h"

namespace zel::lib {

namespace detail {
struct FineEntry;
template <class Entry>
class PointGrid;
}  // namespace detail

class ZEL_API MHHPointSpatialIndex : public MPointSpatialIndex, public IPointSpatialIndex {
public:
    MHHPointSpatialIndex() = default;
    MHHPointSpatialIndex(const MHHPointSpatialIndex&) = delete;
    MHHPointSpatialIndex& operator=(const MHHPointSpatialIndex&) = delete;
    ~MHHPointSpatialIndex() override;

    IPointSpatialIndex* GetInterface() override { return this; }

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
    uint64_t FindNearest(const double point[3], double tol, const ICalcDist* dist) const override;
    int FindWithinTol(const float point[3], double tol, zel::MList<uint64_t>& found,
                      const ICalcDist* dist) const override;
    int FindWithinTol(const double point[3], double tol, zel::MList<uint64_t>& found,
                      const ICalcDist* dist) const override;
    int ExistDuplicate(const double point[3], double tol, const ICalcDist* dist) const override;

    int GetBoxCount(int axis) const;
    double GetBoxSize() const;
    double GetOrigin(int axis) const;
    double GetFineSize(int axis) const;

private:
    detail::PointGrid<detail::FineEntry>* m_grid = nullptr;
};

}  // namespace zel::lib
