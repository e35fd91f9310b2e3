// Domain maker over random drawings: the faces partition the drawing, and the
// fast scan gives exactly the results of the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "region/domain_probe.h"

namespace {

using zel::MArray;
using zel::lib::DM_SURF;
using zel::lib::DM_SURF_SUB;
using zel::lib::DM_VTEX;

using Maker = zel_test::DomainProbe;

using zel_test::Drawing;
using zel_test::Feed;
using zel_test::RandomSubdivision;
using zel_test::SignedArea;

TEST(DomainMakerRandom, FacesPartitionTheDrawing) {
    std::mt19937 rng(20261212);
    for (int round = 0; round < 300; ++round) {
        Drawing d = RandomSubdivision(rng);
        Maker m;
        Feed(m, d.segs);
        m.MakeDomain();
        MArray<DM_VTEX> v;
        m.GetResultVtexCoord(v);
        double total = 0;
        for (DM_SURF& s : m.GetResultSurf()) {
            double outer = SignedArea(s.VtexArray, v);
            EXPECT_GT(outer, 0) << "round " << round;
            double face = outer;
            for (DM_SURF_SUB& h : s.SubArray) {
                double hole = SignedArea(h.VtexArray, v);
                EXPECT_LT(hole, 0) << "round " << round;
                face += hole;
            }
            EXPECT_GT(face, 1e-9) << "round " << round;
            total += face;
        }
        ASSERT_NEAR(total, d.area, 1e-9 * d.area) << "round " << round;
    }
}

// Makes the domains with both makers and expects the fast scan's results,
// and the maker's arrays, to be the plain scan's exactly.
void ExpectSameAsPlain(Maker& fast, Maker& plain, int round) {
    fast.MakeDomain();
    plain.MakeDomain();
    MArray<DM_SURF>& a = fast.GetResultSurf();
    MArray<DM_SURF>& b = plain.GetResultSurf();
    ASSERT_EQ(a.GetCount(), b.GetCount()) << round;
    auto same = [](const auto& x, const auto& y) {
        return std::vector<int>(x.begin(), x.end()) == std::vector<int>(y.begin(), y.end());
    };
    for (int i = 0; i < a.GetCount(); ++i) {
        EXPECT_TRUE(same(a[i].CurvArray, b[i].CurvArray) &&
                    same(a[i].VtexArray, b[i].VtexArray) &&
                    same(a[i].CurvDirArray, b[i].CurvDirArray))
            << round << " domain " << i;
        ASSERT_EQ(a[i].SubArray.GetCount(), b[i].SubArray.GetCount()) << round;
        for (int h = 0; h < a[i].SubArray.GetCount(); ++h)
            EXPECT_TRUE(same(a[i].SubArray[h].CurvArray, b[i].SubArray[h].CurvArray) &&
                        same(a[i].SubArray[h].VtexArray, b[i].SubArray[h].VtexArray) &&
                        same(a[i].SubArray[h].CurvDirArray, b[i].SubArray[h].CurvDirArray))
                << round << " domain " << i << " hole " << h;
    }
    // The maker's own arrays are left alike too.
    ASSERT_EQ(fast.CurvIdArray.GetCount(), plain.CurvIdArray.GetCount()) << round;
    for (int c = 0; c < fast.CurvIdArray.GetCount(); ++c)
        EXPECT_TRUE(fast.CurvIdArray[c] == plain.CurvIdArray[c] &&
                    fast.CurvEndArray[c] == plain.CurvEndArray[c])
            << round << " curve " << c;
    ASSERT_EQ(fast.VtexCurvArray.GetCount(), plain.VtexCurvArray.GetCount()) << round;
    for (int v = 0; v < fast.VtexCurvArray.GetCount(); ++v)
        EXPECT_TRUE(same(fast.VtexCurvArray[v], plain.VtexCurvArray[v]))
            << round << " vertex " << v;
    MArray<DM_VTEX> va, vb;
    fast.GetResultVtexCoord(va);
    plain.GetResultVtexCoord(vb);
    ASSERT_EQ(va.GetCount(), vb.GetCount()) << round;
    for (int v = 0; v < va.GetCount(); ++v)
        EXPECT_TRUE(va[v].x == vb[v].x && va[v].y == vb[v].y) << round << " vertex " << v;
}

// Random graphs, crossing curves and curved curves included: whatever the
// faces, the fast scan must give the plain scan's results exactly.
TEST(DomainMakerRandom, FastScanMatchesPlainScan) {
    std::mt19937 rng(7);
    for (int round = 0; round < 520; ++round) {
        Maker fast, plain;
        plain.m_bPlainScan = true;
        // The fast scan on the renumbered graph in most rounds, on the
        // host's numbering (as small graphs run) in the others.
        fast.m_renumberFrom = round % 3 == 0 ? 1 << 30 : 0;
        fast.m_renumberScattered = 0;
        if (round >= 460) {
            // Rings of 20 to 40 sides (on both sides of the size at which
            // the hole test finds rings by box or by strip) about a few
            // lattice centres: nested, side by side, touching or crossing,
            // with horizontal curves through their vertices and centres.
            uint32_t id = 1;
            auto add = [&](DM_VTEX a, DM_VTEX b) {
                fast.AddCurv(id, a, b);
                plain.AddCurv(id++, a, b);
            };
            const int rings = 3 + static_cast<int>(rng() % 10);
            for (int r = 0; r < rings; ++r) {
                const DM_VTEX c{double(rng() % 3), double(rng() % 3)};
                const double radius = 0.5 + 0.25 * static_cast<int>(rng() % 8);
                const int sides = 20 + static_cast<int>(rng() % 21);
                std::vector<DM_VTEX> p;
                for (int k = 0; k < sides; ++k) {
                    const double t = 2 * M_PI * k / sides;
                    p.push_back({c.x + radius * std::cos(t), c.y + radius * std::sin(t)});
                }
                for (int k = 0; k < sides; ++k) add(p[k], p[(k + 1) % sides]);
                if (rng() % 3 == 0) {
                    const DM_VTEX q = p[rng() % p.size()];
                    add({q.x - 3, q.y}, q);
                }
                if (rng() % 4 == 0) add({c.x - radius / 2, c.y}, {c.x + radius / 2, c.y});
            }
        } else if (round % 2 == 0 && round < 400) {
            Drawing d = RandomSubdivision(rng);
            Feed(fast, d.segs);
            Feed(plain, d.segs);
        } else {
            // A few points on a small lattice joined at random: crossings,
            // bridges, nested and touching loops; in every other such round
            // the ends are moved by up to 1.2e-8, so that several vertices can
            // lie in one point's merge window. From round 400 on, larger
            // lattices, every other one of short curves between neighbouring
            // points: loops divided many times over, with hanging cycles and
            // bridges inside them.
            const bool large = round >= 400;
            std::uniform_int_distribution<int> coord(0,
                                                     large ? 3 + static_cast<int>(rng() % 8) : 5);
            const int points =
                large ? 6 + static_cast<int>(rng() % 30) : 4 + static_cast<int>(rng() % 10);
            std::vector<DM_VTEX> p;
            for (int i = 0; i < points; ++i) p.push_back({double(coord(rng)), double(coord(rng))});
            const int curves = points + static_cast<int>(rng() % ((large ? 3 : 2) * points));
            for (int c = 0; c < curves; ++c) {
                DM_VTEX a = p[rng() % points], b = p[rng() % points];
                if (large && round % 2 == 0)
                    b = {a.x + static_cast<int>(rng() % 3) - 1,
                         a.y + static_cast<int>(rng() % 3) - 1};
                if (!large && round % 4 == 1) {  // ends scattered around the merge window
                    for (double* v : {&a.x, &a.y, &b.x, &b.y})
                        *v += (static_cast<int>(rng() % 5) - 2) * 0.6e-8;
                }
                if (!large && rng() % 5 == 0) {
                    MArray<DM_VTEX> pts;
                    pts.Add(a);
                    pts.Add({(a.x + b.x) / 2 + 0.3, (a.y + b.y) / 2 - 0.2});
                    pts.Add(b);
                    fast.AddCurvedCurvOnce(static_cast<uint32_t>(1000 + c), pts);
                    plain.AddCurvedCurvOnce(static_cast<uint32_t>(1000 + c), pts);
                } else {
                    fast.AddCurv(static_cast<uint32_t>(c + 1), a, b);
                    plain.AddCurv(static_cast<uint32_t>(c + 1), a, b);
                }
            }
        }
        ExpectSameAsPlain(fast, plain, round);
        if (round % 5 == 2) {
            // A second construction on the same makers: small squares around
            // points of the drawing, some of them holes of earlier domains.
            MArray<DM_VTEX> v;
            fast.GetResultVtexCoord(v);
            for (int k = 0; k < 3 && !v.IsEmpty(); ++k) {
                const DM_VTEX c = v[static_cast<int>(rng() % static_cast<unsigned>(v.GetCount()))];
                const double x = c.x + 0.3, y = c.y + 0.2, s = 0.1;
                const DM_VTEX q[4] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
                for (int e = 0; e < 4; ++e) {
                    fast.AddCurv(static_cast<uint32_t>(5000 + 4 * k + e), q[e], q[(e + 1) % 4]);
                    plain.AddCurv(static_cast<uint32_t>(5000 + 4 * k + e), q[e], q[(e + 1) % 4]);
                }
            }
            ExpectSameAsPlain(fast, plain, round);
        }
    }
}

// Deeply nested drawings, where a loop's hole test counts the rings of all
// the loops around it or follows the probe before it on its line (between
// rings found by strip or by box, through vertices on that line, across
// rings that cross): the fast scan must still give the plain scan's results,
// on the renumbered graph and on the host's numbering.
TEST(DomainMakerRandom, FastScanMatchesPlainScanOnDeepNesting) {
    using zel_test::Seg;
    // A regular polygon of n sides about (cx, cy), its vertices at angle 0
    // and (for even n) pi exactly on the centre's line.
    auto polygon = [](std::vector<Seg>& out, double cx, double cy, double r, int n) {
        std::vector<DM_VTEX> p;
        for (int k = 0; k < n; ++k) {
            const double t = 2 * M_PI * k / n;
            p.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
        }
        p[0] = {cx + r, cy};
        if (n % 2 == 0) p[static_cast<size_t>(n / 2)] = {cx - r, cy};
        for (int k = 0; k < n; ++k) out.push_back({p[k], p[(k + 1) % n]});
    };
    struct Case {
        const char* name;
        std::vector<Seg> segs;
    };
    std::vector<Case> cases;
    {
        Case c{"concentric circles", {}};
        for (int i = 0; i < 60; ++i) polygon(c.segs, 0, 0, 1 + i / 60.0, 64);
        cases.push_back(c);
    }
    {
        Case c{"circles touching at their leftmost vertex", {}};
        for (int i = 1; i <= 30; ++i) polygon(c.segs, i * 0.1, 0, i * 0.1, 40);
        cases.push_back(c);
    }
    {
        // Squares [0, i] x [0, i] with unit sides: the same curves along
        // both axes, the corner at the origin shared by all.
        Case c{"squares sharing two sides", {}};
        for (int i = 1; i <= 30; ++i)
            for (int k = 0; k < i; ++k) {
                const double a = k, b = k + 1.0, s = i;
                c.segs.push_back({{a, 0}, {b, 0}});
                c.segs.push_back({{s, a}, {s, b}});
                c.segs.push_back({{b, s}, {a, s}});
                c.segs.push_back({{0, b}, {0, a}});
            }
        cases.push_back(c);
    }
    {
        Case c{"nested islands in the holes of a frame", {}};
        polygon(c.segs, 1, 1, 3, 100);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 5; ++k) polygon(c.segs, i, j, 0.2 + 0.06 * k, 30);
        cases.push_back(c);
    }
    {
        // Each ring joined to the next on the centre's line on both sides:
        // half annuli sharing their ends with the rings around them.
        Case c{"concentric circles joined on a line", {}};
        for (int i = 0; i < 30; ++i) {
            const double r = 1 + i / 30.0, next = 1 + (i + 1) / 30.0;
            polygon(c.segs, 0, 0, r, 48);
            if (i + 1 < 30) {
                c.segs.push_back({{r, 0}, {next, 0}});
                c.segs.push_back({{-next, 0}, {-r, 0}});
            }
        }
        cases.push_back(c);
    }
    {
        // Rings of few sides (found by their boxes, not by strips), each
        // probed on the centre's line, as the rings of the next case; a ring
        // far off makes the boxes' cells larger than the rings.
        Case c{"concentric rings of twelve sides", {}};
        for (int i = 0; i < 40; ++i) polygon(c.segs, 0, 0, 1 + i / 40.0, 12);
        polygon(c.segs, 60, 60, 1, 12);
        cases.push_back(c);
    }
    {
        // Unnoded circles crossing their neighbours, centres on one line:
        // the sides of a probe do not follow from any nesting.
        Case c{"crossing circles along a line", {}};
        for (int i = 0; i < 24; ++i) polygon(c.segs, i * 0.3, 0, 1 + (i % 3) * 0.2, 32);
        cases.push_back(c);
    }
    {
        // Nested rings leftmost and rightmost on the centre's line, with long
        // steep sides (read for every point) and many short flat ones.
        Case c{"nested rings with long steep sides", {}};
        for (int i = 0; i < 20; ++i) {
            const double w = 1 + i / 20.0, h = 1 + i / 20.0;
            std::vector<DM_VTEX> p{{-w, 0}};
            for (int k = 0; k <= 40; ++k) p.push_back({-w + 0.1 + k * (2 * w - 0.2) / 40, -h});
            p.push_back({w, 0});
            for (int k = 40; k >= 0; --k) p.push_back({-w + 0.1 + k * (2 * w - 0.2) / 40, h});
            for (size_t k = 0; k < p.size(); ++k) c.segs.push_back({p[k], p[(k + 1) % p.size()]});
        }
        cases.push_back(c);
    }
    for (const Case& c : cases)
        for (const bool renumber : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (renumber ? ", renumbered" : ""));
            Maker fast, plain;
            plain.m_bPlainScan = true;
            fast.m_renumberFrom = renumber ? 0 : 1 << 30;
            fast.m_renumberScattered = 0;
            Feed(fast, c.segs);
            Feed(plain, c.segs);
            ExpectSameAsPlain(fast, plain, 0);
            EXPECT_GT(fast.GetResultSurf().GetCount(), 10);
        }
}

}  // namespace
