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
    if (rgn.CreatePolygonRgn(pts.data(), n) && rgn.GetTriangles().size() != pts.size() - 2)
        __builtin_trap();
    const double a[2] = {pts[0].x, pts[0].y}, b[2] = {pts[n / 2].x, pts[n / 2].y},
                 c[2] = {pts[n - 1].x, pts[n - 1].y};
    rgn.PtInRegion(pts[n / 2]);
    rgn.LineIsectRegion(a, b);
    rgn.TriIsectRegion(a, b, c);
    return 0;
}
