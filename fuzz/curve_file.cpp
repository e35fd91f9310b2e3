// Curve files: any text either reads into curves or is refused with a line
// number; what reads is built into domains whose loops hold only ids of the
// file and vertex indices of the maker.
#include "zel/region/curve_file.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "zel/region/MDomainMaker.h"

using zel::MArray;
using zel::lib::DM_CURVE;
using zel::lib::DM_SURF;
using zel::lib::DM_VTEX;

static void Check(bool ok) {
    if (!ok) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    MArray<DM_CURVE> curves;
    zel::CString error;
    if (!zel::lib::read_curve_text(text, curves, error)) {
        Check(curves.IsEmpty() && error.Find("line ") == 0);
        return 0;
    }
    Check(error.IsEmpty());
    std::set<uint32_t> ids;
    int points = 0;
    for (const DM_CURVE& c : curves) {
        Check(c.id != 0 && c.points.GetCount() >= 2 && ids.insert(c.id).second);
        points += c.points.GetCount();
    }
    // Keep the construction small enough for a fuzzing pace.
    if (curves.GetCount() > 60 || points > 400) return 0;
    zel::lib::MDomainMaker maker;
    zel::lib::add_curves(maker, curves);
    maker.MakeDomain();
    MArray<DM_VTEX> coord;
    maker.GetResultVtexCoord(coord);
    auto checkLoop = [&](const MArray<int>& vtex, const MArray<int>& curv) {
        for (int v : vtex) Check(v >= 0 && v < coord.GetCount());
        for (int c : curv) Check(ids.count(static_cast<uint32_t>(c)) == 1);
    };
    for (DM_SURF& s : maker.GetResultSurf()) {
        checkLoop(s.VtexArray, s.CurvArray);
        for (auto& h : s.SubArray) checkLoop(h.VtexArray, h.CurvArray);
    }
    return 0;
}
