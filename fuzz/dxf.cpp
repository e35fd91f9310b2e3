// DXF drawings: any bytes either read into curves or are refused with a
// message and no curves; what reads has finite points, one source a curve,
// and goes through the noder and the domain maker with results that name
// only its own curves.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zel/region/MCurveNoder.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/MDxfReader.h"

using zel::MArray;
using zel::lib::DM_CURVE;
using zel::lib::DM_SURF;

static void Check(bool ok) {
    if (!ok) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zel::lib::MDxfReader reader;
    reader.SetMaxCurves(20000);  // keeps expansion at a fuzzing pace
    if (!reader.ReadText(text)) {
        Check(reader.GetCurves().IsEmpty() && reader.GetSourceCount() == 0 &&
              !reader.GetError().IsEmpty());
        return 0;
    }
    Check(reader.GetError().IsEmpty() && reader.GetChordTolerance() > 0);
    const MArray<DM_CURVE>& curves = reader.GetCurves();
    Check(curves.GetCount() == reader.GetSourceCount());
    int points = 0;
    for (int i = 0; i < curves.GetCount(); ++i) {
        Check(curves[i].id == static_cast<uint32_t>(i + 1) && curves[i].points.GetCount() >= 2);
        for (const auto& p : curves[i].points) Check(std::isfinite(p.x) && std::isfinite(p.y));
        points += curves[i].points.GetCount();
        Check(!reader.GetCurveName(i).IsEmpty());
    }
    if (curves.GetCount() > 60 || points > 600) return 0;
    zel::lib::MCurveNoder noder;
    noder.SetSnapTolerance(reader.GetChordTolerance());
    MArray<DM_CURVE> noded;
    MArray<zel::lib::NODED_PIECE> pieces;
    noder.Run(curves, noded, pieces);
    Check(noded.GetCount() == pieces.GetCount());
    for (const auto& p : pieces)
        Check(p.parent >= 0 && p.parent < curves.GetCount() && p.piece < p.pieces);
    if (noded.GetCount() > 200) return 0;
    zel::lib::MDomainMaker maker;
    zel::lib::add_curves(maker, noded);
    maker.MakeDomain();
    for (DM_SURF& s : maker.GetResultSurf())
        for (int id : s.CurvArray) Check(id >= 1 && id <= noded.GetCount());
    return 0;
}
