// Domain maker against GEOS polygonize over random drawings, noded by GEOS
// first where curves cross: the same faces with the same areas (faces of no
// area aside), every outer loop counter-clockwise, every hole clockwise and
// inside the outer loop of its domain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "region/domain_probe.h"
#include "support/geos_oracle.h"

namespace {

using zel::MArray;
using zel::lib::DM_SURF;
using zel::lib::DM_SURF_SUB;
using zel::lib::DM_VTEX;
using zel_test::GeosSegment;
using zel_test::Seg;

std::vector<GeosSegment> ToGeos(const std::vector<Seg>& segs) {
    std::vector<GeosSegment> out;
    for (const Seg& s : segs) out.push_back({s.a.x, s.a.y, s.b.x, s.b.y});
    return out;
}

// Point in the closed polygon of a loop (boundary within tol counts).
bool InClosedLoop(const DM_VTEX& p, const MArray<int>& loop, const MArray<DM_VTEX>& v,
                  double tol) {
    bool in = false;
    for (int i = 0; i + 1 < loop.GetCount(); ++i) {
        const DM_VTEX& a = v[loop[i]];
        const DM_VTEX& b = v[loop[i + 1]];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        if (std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y) <= tol) return true;
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * dx / dy) in = !in;
    }
    return in;
}

// Feeds the segments (without repeats) to a maker and to GEOS and compares.
void Compare(const std::vector<GeosSegment>& input, const std::string& what) {
    SCOPED_TRACE(what);
    std::set<std::tuple<double, double, double, double>> seen;
    std::vector<GeosSegment> segs;
    for (GeosSegment s : input) {
        if (std::tie(s.x2, s.y2) < std::tie(s.x1, s.y1)) s = {s.x2, s.y2, s.x1, s.y1};
        if (seen.insert({s.x1, s.y1, s.x2, s.y2}).second) segs.push_back(s);
    }
    double scale = 1;
    for (const GeosSegment& s : segs)
        for (double c : {s.x1, s.y1, s.x2, s.y2}) scale = std::max(scale, std::fabs(c));
    const double zeroArea = 1e-9 * scale * scale;

    zel_test::GeosOracle geos;
    std::vector<double> expected;
    for (double a : geos.FaceAreas(segs))
        if (a > zeroArea) expected.push_back(a);

    zel_test::DomainProbe m;
    for (size_t i = 0; i < segs.size(); ++i)
        m.AddCurv(static_cast<uint32_t>(i + 1), {segs[i].x1, segs[i].y1},
                  {segs[i].x2, segs[i].y2});
    m.MakeDomain();
    MArray<DM_VTEX> v;
    m.GetResultVtexCoord(v);
    std::vector<double> got;
    int bad = 0;
    for (DM_SURF& s : m.GetResultSurf()) {
        const double outer = zel_test::SignedArea(s.VtexArray, v);
        double face = outer;
        if (outer <= 0) ++bad;
        for (DM_SURF_SUB& h : s.SubArray) {
            const double hole = zel_test::SignedArea(h.VtexArray, v);
            face += hole;
            if (hole >= 0) ++bad;
            for (int k : h.VtexArray)
                if (!InClosedLoop(v[k], s.VtexArray, v, 1e-9 * scale)) {
                    ++bad;
                    break;
                }
        }
        if (face > zeroArea) got.push_back(face);
    }
    EXPECT_EQ(bad, 0) << "loops with the wrong direction or holes outside their domain";
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], expected[i], 1e-9 * scale * scale) << "face " << i;
}

using Rng = std::mt19937;

double Uniform(Rng& rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

void AddSquare(std::vector<GeosSegment>& s, double x, double y, double w, double h) {
    s.push_back({x, y, x + w, y});
    s.push_back({x + w, y, x + w, y + h});
    s.push_back({x + w, y + h, x, y + h});
    s.push_back({x, y + h, x, y});
}

// Random segments, noded: faces of every shape, many meeting at single points.
TEST(DomainMakerGeos, RandomSegmentsNoded) {
    Rng rng(19);
    zel_test::GeosOracle geos;
    for (int round = 0; round < 60; ++round) {
        std::vector<GeosSegment> s;
        const int n = 6 + static_cast<int>(rng() % 20);
        for (int i = 0; i < n; ++i)
            s.push_back({Uniform(rng, 0, 10), Uniform(rng, 0, 10), Uniform(rng, 0, 10),
                         Uniform(rng, 0, 10)});
        Compare(geos.Node(s), "random segments, round " + std::to_string(round));
    }
}

// Overlapping rectangles on a coarse lattice, noded: shared sides and corners.
TEST(DomainMakerGeos, OverlappingRectanglesNoded) {
    Rng rng(23);
    zel_test::GeosOracle geos;
    for (int round = 0; round < 60; ++round) {
        std::vector<GeosSegment> s;
        const int n = 2 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i) {
            const double x = double(rng() % 8), y = double(rng() % 8);
            AddSquare(s, x, y, 1 + double(rng() % 5), 1 + double(rng() % 5));
        }
        Compare(geos.Node(s), "rectangles, round " + std::to_string(round));
    }
}

// Squares meeting at corners only, some left out: one domain per square and
// per enclosed gap, none with a hole.
TEST(DomainMakerGeos, CheckerboardsWithCellsLeftOut) {
    Rng rng(29);
    for (int round = 0; round < 40; ++round) {
        std::vector<GeosSegment> s;
        const int k = 2 + static_cast<int>(rng() % 7);
        const double leaveOut = round < 5 ? 0 : 0.3;
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < k; ++i)
                if ((i + j) % 2 == 0 && Uniform(rng, 0, 1) >= leaveOut)
                    AddSquare(s, i, j, 1, 1);
        std::shuffle(s.begin(), s.end(), rng);
        Compare(s, "checkerboard, round " + std::to_string(round));
    }
    // The full board: every square and every gap inside is a domain of area 1,
    // without holes.
    for (int k : {2, 3, 5}) {
        zel_test::DomainProbe m;
        int id = 1;
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < k; ++i)
                if ((i + j) % 2 == 0) {
                    m.Square(static_cast<uint32_t>(id), i, j, 1);
                    id += 4;
                }
        m.MakeDomain();
        const int squares = (k * k + 1) / 2;
        int holes = 0;
        for (DM_SURF& d : m.GetResultSurf()) {
            holes += d.SubArray.GetCount();
            EXPECT_NEAR(m.SignedArea(d.VtexArray), 1.0, 1e-12) << k;
        }
        EXPECT_EQ(holes, 0) << k;
        // Gaps: the empty cells with a square on all four sides.
        int inner = 0;
        for (int j = 1; j + 1 < k; ++j)
            for (int i = 1; i + 1 < k; ++i) inner += (i + j) % 2;
        EXPECT_EQ(m.GetResultSurf().GetCount(), squares + inner) << k;
    }
}

// Triangles in a chain, each meeting the next at one vertex; closed chains
// enclose a gap.
TEST(DomainMakerGeos, TriangleChainsMeetingAtVertices) {
    Rng rng(31);
    zel_test::GeosOracle geos;
    for (int round = 0; round < 60; ++round) {
        std::vector<GeosSegment> s;
        const int n = 3 + static_cast<int>(rng() % 10);
        const bool closed = round % 2 == 1;
        std::vector<DM_VTEX> joint;
        for (int i = 0; i < n; ++i) {
            if (closed) {
                const double a = 2 * M_PI * i / n;
                joint.push_back({10 * std::cos(a), 10 * std::sin(a)});
            } else {
                joint.push_back({3.0 * i, Uniform(rng, -1, 1)});
            }
        }
        const int tris = closed ? n : n - 1;
        for (int i = 0; i < tris; ++i) {
            const DM_VTEX a = joint[i], b = joint[(i + 1) % n];
            // Third corner on either side of the joint-to-joint side.
            const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
            const double side = rng() % 2 ? 1 : -1;
            const DM_VTEX c{mx - side * (b.y - a.y) * Uniform(rng, 0.2, 0.6),
                            my + side * (b.x - a.x) * Uniform(rng, 0.2, 0.6)};
            s.push_back({a.x, a.y, b.x, b.y});
            s.push_back({b.x, b.y, c.x, c.y});
            s.push_back({c.x, c.y, a.x, a.y});
        }
        std::shuffle(s.begin(), s.end(), rng);
        Compare(geos.Node(s), "triangle chain, round " + std::to_string(round));
    }
}

// Squares nested in squares, some joined to their container by one curve,
// some touching it at a corner.
TEST(DomainMakerGeos, NestedIslandsJoinedAndNot) {
    Rng rng(37);
    zel_test::GeosOracle geos;
    for (int round = 0; round < 40; ++round) {
        std::vector<GeosSegment> s;
        struct Box {
            double x, y, w;
            int depth;
        };
        std::vector<Box> boxes{{0, 0, 64, 0}};
        for (size_t b = 0; b < boxes.size(); ++b) {
            const Box box = boxes[b];
            AddSquare(s, box.x, box.y, box.w, box.w);
            if (box.depth >= 3) continue;
            // Up to 2 x 2 children on a grid inside the box.
            const double cell = box.w / 2;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const double r = Uniform(rng, 0, 1);
                    if (r < 0.35) continue;
                    double w = cell * 0.6;
                    double x = box.x + i * cell + cell * 0.2, y = box.y + j * cell + cell * 0.2;
                    if (r < 0.5) {  // touches the container's lower left corner region
                        x = box.x + i * cell;
                        y = box.y + j * cell;
                        if (i == 0 && j == 0) w = cell * 0.5;
                    }
                    boxes.push_back({x, y, w, box.depth + 1});
                    if (r > 0.8) s.push_back({box.x + i * cell, box.y + j * cell, x, y});
                }
        }
        std::shuffle(s.begin(), s.end(), rng);
        Compare(geos.Node(s), "islands, round " + std::to_string(round));
    }
}

// Jittered grids with sides removed, diagonals and islands.
TEST(DomainMakerGeos, RandomSubdivisions) {
    Rng rng(41);
    for (int round = 0; round < 40; ++round) {
        zel_test::Drawing d = zel_test::RandomSubdivision(rng);
        Compare(ToGeos(d.segs), "subdivision, round " + std::to_string(round));
    }
}

// Larger subdivisions with islands joined to a corner of their cell: holes
// that hang from the splitting paths, with more curves at their rings.
TEST(DomainMakerGeos, LargerSubdivisionsWithJoinedIslands) {
    for (auto [seed, k] : {std::pair{1317u, 37}, {1054u, 44}, {7u, 30}}) {
        std::mt19937 rng(seed);
        zel_test::Drawing d = zel_test::RandomSubdivision(rng, k, 0.2);
        Compare(ToGeos(d.segs), "joined islands, seed " + std::to_string(seed));
    }
}

}  // namespace
