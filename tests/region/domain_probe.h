// A domain maker with its state opened to the tests, and drawing helpers.
#pragma once
#include <vector>

#include "zel/region/MDomainMaker.h"

namespace zel_test {

using zel::MArray;
using zel::lib::DM_VTEX;

// Opens the maker's state to the tests.
class DomainProbe : public zel::lib::MDomainMaker {
public:
    using zel::lib::MDomainMaker::CurvEndArray;
    using zel::lib::MDomainMaker::CurvIdArray;
    using zel::lib::MDomainMaker::IsolatedVtexSet;
    using zel::lib::MDomainMaker::m_bPlainScan;
    using zel::lib::MDomainMaker::Util_CalcAngle;
    using zel::lib::MDomainMaker::VtexCurvArray;

    void Line(uint32_t id, double x1, double y1, double x2, double y2) {
        AddCurv(id, {x1, y1}, {x2, y2});
    }
    void Curve(uint32_t id, std::vector<DM_VTEX> pts) {
        MArray<DM_VTEX> a;
        for (const DM_VTEX& p : pts) a.Add(p);
        AddCurvedCurvOnce(id, a);
    }
    // Axis-aligned square with corners (x, y) and (x + s, y + s); ids id .. id + 3
    // for the bottom, right, top and left sides.
    void Square(uint32_t id, double x, double y, double s) {
        Line(id, x, y, x + s, y);
        Line(id + 1, x + s, y, x + s, y + s);
        Line(id + 2, x + s, y + s, x, y + s);
        Line(id + 3, x, y + s, x, y);
    }
    int VertexCount() {
        MArray<DM_VTEX> v;
        GetResultVtexCoord(v);
        return v.GetCount();
    }
    double SignedArea(const MArray<int>& loop) {
        MArray<DM_VTEX> v;
        GetResultVtexCoord(v);
        double a = 0;
        for (int i = 0; i + 1 < loop.GetCount(); ++i)
            a += v[loop[i]].x * v[loop[i + 1]].y - v[loop[i + 1]].x * v[loop[i]].y;
        return a / 2;
    }
};

}  // namespace zel_test
