// Polygon text reader, then the region built from what it read: parsing any
// bytes and triangulating any vertex list must neither crash nor hang.
#include "zel/region/polygon_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zel/region/MRgn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<zel::lib::MRgn::tagPOINT> pts;
    int line = 0;
    zel::CString error;
    const bool ok = zel::lib::parse_polygon_text(
        std::string_view(reinterpret_cast<const char*>(data), size), pts, line, error);
    if (!ok && (line < 1 || error.IsEmpty())) __builtin_trap();
    // Keep the quadratic fall-back of triangulation fast enough for fuzzing.
    if (!ok || pts.empty() || pts.size() > 2000) return 0;
    zel::lib::MRgn rgn;
    const int n = static_cast<int>(pts.size());
    // A point equal to the one before it (the last to the first) adds no
    // corner, so the ring has one triangle per corner it keeps, less two.
    auto same = [](const zel::lib::MRgn::tagPOINT& p, const zel::lib::MRgn::tagPOINT& q) {
        return p.x == q.x && p.y == q.y;
    };
    std::vector<zel::lib::MRgn::tagPOINT> corners;
    for (const auto& p : pts)
        if (corners.empty() || !same(p, corners.back())) corners.push_back(p);
    while (corners.size() > 1 && same(corners.back(), corners.front())) corners.pop_back();
    if (rgn.CreatePolygonRgn(pts.data(), n) && rgn.GetTriangles().size() + 2 != corners.size())
        __builtin_trap();
    const double a[2] = {pts[0].x, pts[0].y}, b[2] = {pts[n / 2].x, pts[n / 2].y},
                 c[2] = {pts[n - 1].x, pts[n - 1].y};
    rgn.PtInRegion(pts[n / 2]);
    rgn.LineIsectRegion(a, b);
    rgn.TriIsectRegion(a, b, c);
    return 0;
}
