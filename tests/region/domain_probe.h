// A domain maker with its state opened to the tests, and drawing helpers.
#pragma once
#include <algorithm>
#include <random>
#include <vector>

#include "zel/region/MDomainMaker.h"

namespace zel_test {

using zel::MArray;
using zel::lib::DM_VTEX;

// Signed area of a loop of vertex indices (first vertex repeated at the end).
inline double SignedArea(const MArray<int>& loop, const MArray<DM_VTEX>& v) {
    double a = 0;
    for (int i = 0; i + 1 < loop.GetCount(); ++i)
        a += v[loop[i]].x * v[loop[i + 1]].y - v[loop[i + 1]].x * v[loop[i]].y;
    return a / 2;
}

// Opens the maker's state to the tests.
class DomainProbe : public zel::lib::MDomainMaker {
public:
    using zel::lib::MDomainMaker::CurvEndArray;
    using zel::lib::MDomainMaker::CurvIdArray;
    using zel::lib::MDomainMaker::IsolatedVtexSet;
    using zel::lib::MDomainMaker::m_bPlainScan;
    using zel::lib::MDomainMaker::m_renumberFrom;
    using zel::lib::MDomainMaker::m_renumberScattered;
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
        return zel_test::SignedArea(loop, v);
    }
};

struct Seg {
    DM_VTEX a, b;
};

// A k x k grid of unit cells with jittered inner vertices, some inner sides
// removed, some cells cut by a diagonal, and square islands inside some cells
// (free, or joined to a corner by one curve). The outer boundary stays the
// square [0, k] x [0, k], so the faces must cover exactly k * k.
struct Drawing {
    std::vector<Seg> segs;
    double area = 0;
};

// k x k cells, each inner side removed with probability removeP.
inline Drawing RandomSubdivision(std::mt19937& rng, int k, double removeP) {
    std::uniform_real_distribution<double> unit(0, 1);
    Drawing d;
    d.area = double(k) * k;
    std::vector<DM_VTEX> p((k + 1) * (k + 1));
    auto at = [&](int i, int j) -> DM_VTEX& { return p[j * (k + 1) + i]; };
    for (int j = 0; j <= k; ++j)
        for (int i = 0; i <= k; ++i) {
            bool inner = i > 0 && j > 0 && i < k && j < k;
            at(i, j) = {i + (inner ? 0.3 * (unit(rng) - 0.5) : 0),
                        j + (inner ? 0.3 * (unit(rng) - 0.5) : 0)};
        }
    for (int j = 0; j <= k; ++j)
        for (int i = 0; i <= k; ++i) {
            if (i < k && ((j != 0 && j != k) ? unit(rng) >= removeP : true))
                d.segs.push_back({at(i, j), at(i + 1, j)});
            if (j < k && ((i != 0 && i != k) ? unit(rng) >= removeP : true))
                d.segs.push_back({at(i, j), at(i, j + 1)});
        }
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            const double r = unit(rng);
            const DM_VTEX c{i + 0.5, j + 0.5};
            if (r < 0.15) {
                d.segs.push_back({at(i, j), at(i + 1, j + 1)});
            } else if (r < 0.3) {  // island, maybe joined to the cell's lower left corner
                const double h = 0.08;
                DM_VTEX q[4] = {
                    {c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
                for (int s = 0; s < 4; ++s) d.segs.push_back({q[s], q[(s + 1) % 4]});
                if (r < 0.22) d.segs.push_back({at(i, j), q[0]});
            }
        }
    std::shuffle(d.segs.begin(), d.segs.end(), rng);
    for (Seg& s : d.segs)
        if (rng() % 2) std::swap(s.a, s.b);
    return d;
}

// 2 to 8 cells a side, up to half the inner sides removed.
inline Drawing RandomSubdivision(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    const int k = 2 + static_cast<int>(rng() % 7);
    const double removeP = 0.5 * unit(rng);
    return RandomSubdivision(rng, k, removeP);
}

// Adds the segments as curves with ids 1, 2, ...
inline void Feed(zel::lib::MDomainMaker& m, const std::vector<Seg>& segs) {
    for (size_t i = 0; i < segs.size(); ++i)
        m.AddCurv(static_cast<uint32_t>(i + 1), segs[i].a, segs[i].b);
}

}  // namespace zel_test
