// Point spatial index interfaces. An index stores 64-bit point ids in the
// boxes of a uniform 3D grid; the caller keeps the coordinates and measures
// distances through an ICalcDist.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/frame/MList.h"

namespace zel::lib {

// The caller's distance object. The index calls only the two squared-distance
// operations.
class ZEL_API ICalcDist {
public:
    // Distance between the points of two ids; never called by the index, free
    // for the caller's own use.
    virtual double CalcDist(uint64_t a, uint64_t b) const = 0;
    // Squared distance from a query point to the point of an id.
    virtual double CalcSquareDist(const float p[3], uint64_t id) const = 0;
    virtual double CalcSquareDist(const double p[3], uint64_t id) const = 0;

protected:
    ~ICalcDist() = default;
};

// The operations of an index. No virtual destructor: objects are owned and
// destroyed through MPointSpatialIndex.
class ZEL_API IPointSpatialIndex {
public:
    virtual int Insert(int ix, int iy, int iz, uint64_t id) = 0;
    virtual int Insert(const double point[3], uint64_t id) = 0;
    virtual int Delete(const double point[3], uint64_t id) = 0;
    virtual void GetBoxIndexByTriangle(const float a[3], const float b[3], const float c[3],
                                       int low[3], int high[3]) const = 0;
    virtual uint64_t FindNearest(const double point[3], double tol,
                                 const ICalcDist* dist) const = 0;
    virtual int FindWithinTol(const float point[3], double tol, zel::MList<uint64_t>& found,
                              const ICalcDist* dist) const = 0;
    virtual int FindWithinTol(const double point[3], double tol, zel::MList<uint64_t>& found,
                              const ICalcDist* dist) const = 0;
    virtual int ExistDuplicate(const double point[3], double tol, const ICalcDist* dist) const = 0;

protected:
    ~IPointSpatialIndex() = default;
};

// Owning base of the index classes.
class ZEL_API MPointSpatialIndex {
public:
    virtual ~MPointSpatialIndex();
    virtual IPointSpatialIndex* GetInterface() = 0;
};

}  // namespace zel::lib
