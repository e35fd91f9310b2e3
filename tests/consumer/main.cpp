#include <zel/zel.h>

#include <cstdio>
#include <cstring>

// A host's product description: the interface's vtable and typeinfo come
// from the installed library.
class Product : public zel::IProductInfo {
public:
    zel::CString GetProductName() const override { return "consumer"; }
    zel::CString GetProductVersion() const override { return "1"; }
};

// The caller's points for the spatial index: id i is the point (i, i, i).
class Points : public zel::lib::ICalcDist {
public:
    double CalcDist(uint64_t a, uint64_t b) const override { return 1.7320508075688772 * (double(a) - double(b)); }
    double CalcSquareDist(const float p[3], uint64_t id) const override {
        const double q[3] = {p[0], p[1], p[2]};
        return CalcSquareDist(q, id);
    }
    double CalcSquareDist(const double p[3], uint64_t id) const override {
        double sum = 0;
        for (int k = 0; k < 3; ++k) sum += (p[k] - double(id)) * (p[k] - double(id));
        return sum;
    }
};

// The index is used through the interface its owner hands out, as callers
// do: with optimisation the compiler calls the library's thunks for the
// interface base directly, so they must be exported.
static uint64_t NearestThroughInterface() {
    zel::lib::MHashPointSpatialIndex index;
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
    index.SetBoundaryAndDivision(lo, hi, 5);
    zel::lib::IPointSpatialIndex* points = index.GetInterface();
    for (uint64_t id = 1; id <= 9; ++id) {
        const double p[3] = {double(id), double(id), double(id)};
        points->Insert(p, id);
    }
    const double query[3] = {4.1, 4.0, 3.9};
    Points dist;
    return points->FindNearest(query, 1.0, &dist);
}

int main() {
    Init_ZEL_libdll();
    Product product;
    zel::MArray<int> a;
    a.Add(7);
    const uint64_t nearest = NearestThroughInterface();
    zel::CString text;
    text.Format(
        "ZEL_lib %s: round_off(2.5) = %d, count %d, UI-update message 0x%X, ANSI code page %u, nearest id %llu",
        zel::GetLibraryVersion(), zel::lib::round_off(2.5), a.GetCount(), zel::lib::_globalUIUpdateMessage,
        zel::platform::GetACP(), static_cast<unsigned long long>(nearest));
    std::puts(text);
    bool ok = zel::lib::round_off(2.5) == 3 && a.GetCount() == 1 &&
              std::strcmp(zel::GetLibraryVersion(), ZEL_VERSION_STRING) == 0 &&
              zel::lib::_globalUIUpdateMessage >= 0xC000 && zel::IProductInfo::Instance() == &product &&
              nearest == 4;
    return ok ? 0 : 1;
}
