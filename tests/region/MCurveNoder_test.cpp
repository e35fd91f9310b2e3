// Snapping and noding of drawn curves: against GEOS's noding on random
// segment sets, and the cases that decide whether a drawing closes.
#include "zel/region/MCurveNoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/geos_oracle.h"
#include "zel/math/geometry.h"
#include "zel/math/predicates.h"
#include "zel/region/MCurveNoder_sweep.h"
#include "zel/region/MDomainGeometry.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/curve_file.h"

namespace {

using zel::MArray;
using zel::lib::DM_CURVE;
using zel::lib::DM_SURF;
using zel::lib::DM_VTEX;
using zel::lib::MCurveNoder;
using zel::lib::NODED_PIECE;

using Segment = std::array<double, 4>;  // x1 y1 x2 y2, the smaller end first
using Lines = std::vector<std::vector<DM_VTEX>>;

Segment Normalised(DM_VTEX a, DM_VTEX b) {
    if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
    return {a.x, a.y, b.x, b.y};
}

MArray<DM_CURVE> Curves(const std::vector<std::vector<DM_VTEX>>& lines) {
    MArray<DM_CURVE> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        DM_CURVE c{static_cast<uint32_t>(i + 1), static_cast<int>(i + 1), {}};
        for (const DM_VTEX& p : lines[i]) c.points.Add(p);
        out.Add(c);
    }
    return out;
}

std::vector<Segment> Segments(const MArray<DM_CURVE>& curves) {
    std::vector<Segment> s;
    for (const DM_CURVE& c : curves)
        for (int k = 0; k + 1 < c.points.GetCount(); ++k)
            s.push_back(Normalised(c.points[k], c.points[k + 1]));
    std::sort(s.begin(), s.end());
    return s;
}

// GEOS's noding of the same lines, as segments; nothing where GEOS gives up
// (its iterated noding does not always settle where rounded crossings lie on
// slanted collinear overlaps).
std::optional<std::vector<Segment>> GeosNoded(const Lines& lines) {
    std::vector<zel_test::GeosSegment> in;
    for (const auto& line : lines)
        for (size_t i = 0; i + 1 < line.size(); ++i)
            in.push_back({line[i].x, line[i].y, line[i + 1].x, line[i + 1].y});
    std::vector<zel_test::GeosSegment> noded;
    try {
        noded = zel_test::GeosOracle().Node(in);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    std::vector<Segment> s;
    for (const zel_test::GeosSegment& g : noded) {
        // GEOS keeps slivers of rounding size where three or more segments
        // cross at one point (each pair's crossing rounds differently); the
        // noder makes those crossings one point.
        if (std::hypot(g.x2 - g.x1, g.y2 - g.y1) > 1e-12)
            s.push_back(Normalised({g.x1, g.y1}, {g.x2, g.y2}));
    }
    std::sort(s.begin(), s.end());
    return s;
}

// The same segment, either way round, within rounding.
bool Near(const Segment& a, const Segment& b) {
    auto close = [](double u, double v) { return std::fabs(u - v) <= 1e-9 * (1 + std::fabs(u)); };
    return (close(a[0], b[0]) && close(a[1], b[1]) && close(a[2], b[2]) && close(a[3], b[3])) ||
           (close(a[0], b[2]) && close(a[1], b[3]) && close(a[2], b[0]) && close(a[3], b[1]));
}

// GEOS also keeps copies of a piece whose ends differ in the last bits (one
// crossing point computed from two pairs of segments); the noder gives such
// a piece once.
std::vector<Segment> Distinct(const std::vector<Segment>& segs) {
    std::vector<Segment> out;
    for (const Segment& t : segs)
        if (std::none_of(out.begin(), out.end(), [&](const Segment& k) { return Near(k, t); }))
            out.push_back(t);
    return out;
}

// Where a segment crosses slanted segments that overlap collinearly, GEOS
// rounds that crossing on each of them apart and its iterated noding then
// cuts the rounded pieces where they cross each other: at points of the
// overlap where no input segments meet. Joins the two pieces at each such
// point: a point of no input segment's end near which only collinear input
// segments pass (a segment crossing there would be a real node).
std::vector<Segment> WithoutOverlapArtefacts(std::vector<Segment> segs, const Lines& lines) {
    auto orient = [](DM_VTEX a, DM_VTEX b, DM_VTEX c) {
        const double pa[2] = {a.x, a.y}, pb[2] = {b.x, b.y}, pc[2] = {c.x, c.y};
        return zel::lib::orient_2d(pa, pb, pc);
    };
    auto artefact = [&](DM_VTEX m) {
        const double pm[2] = {m.x, m.y};
        const double reach = 1e-9 * (1 + std::max(std::fabs(m.x), std::fabs(m.y)));
        const DM_VTEX *a0 = nullptr, *b0 = nullptr;
        int passing = 0;
        for (const auto& line : lines)
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                const DM_VTEX &a = line[i], &b = line[i + 1];
                if ((a.x == m.x && a.y == m.y) || (b.x == m.x && b.y == m.y)) return false;
                const double pa[2] = {a.x, a.y}, pb[2] = {b.x, b.y};
                if (zel::lib::distance_segment_point_2d(pa, pb, pm) > reach) continue;
                if (passing++ == 0) {
                    a0 = &a;
                    b0 = &b;
                } else if (orient(*a0, *b0, a) != 0 || orient(*a0, *b0, b) != 0) {
                    return false;
                }
            }
        return passing >= 2;
    };
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < segs.size() && !joined; ++i)
            for (int e = 0; e < 2 && !joined; ++e) {
                const DM_VTEX m{segs[i][2 * e], segs[i][2 * e + 1]};
                std::vector<size_t> at;
                for (size_t j = 0; j < segs.size(); ++j)
                    if ((segs[j][0] == m.x && segs[j][1] == m.y) || (segs[j][2] == m.x && segs[j][3] == m.y))
                        at.push_back(j);
                if (at.size() != 2 || !artefact(m)) continue;
                auto far = [&](size_t j) {
                    return segs[j][0] == m.x && segs[j][1] == m.y ? DM_VTEX{segs[j][2], segs[j][3]}
                                                                  : DM_VTEX{segs[j][0], segs[j][1]};
                };
                const Segment whole = Normalised(far(at[0]), far(at[1]));
                segs.erase(segs.begin() + static_cast<std::ptrdiff_t>(at[1]));
                segs[at[0]] = whole;
                joined = true;
            }
    }
    std::sort(segs.begin(), segs.end());
    return Distinct(segs);
}

// The pieces GEOS gives, once each, without the artefacts above; nothing
// where GEOS gives up.
std::optional<std::vector<Segment>> GeosPieces(const Lines& lines) {
    std::optional<std::vector<Segment>> s = GeosNoded(lines);
    if (s) s = WithoutOverlapArtefacts(Distinct(*s), lines);
    return s;
}

// The noding of segments with small integer coordinates, done exactly: every
// crossing or touching point is a rational number found with integer
// arithmetic, and the pieces' ends are those numbers rounded to the nearest
// double. Pieces once each, sorted.
std::vector<Segment> ExactlyNoded(const Lines& lines) {
    using I = long long;
    struct Q {  // (x / d, y / d), d > 0
        I x, y, d;
    };
    struct S {
        I ax, ay, bx, by;
    };
    std::vector<S> segs;
    for (const auto& line : lines)
        for (size_t i = 0; i + 1 < line.size(); ++i)
            segs.push_back({static_cast<I>(line[i].x), static_cast<I>(line[i].y),
                            static_cast<I>(line[i + 1].x), static_cast<I>(line[i + 1].y)});
    auto orient = [](I ax, I ay, I bx, I by, I cx, I cy) {
        const I o = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        return (o > 0) - (o < 0);
    };
    auto on = [](I qx, I qy, const S& s) {
        return std::min(s.ax, s.bx) <= qx && qx <= std::max(s.ax, s.bx) &&
               std::min(s.ay, s.by) <= qy && qy <= std::max(s.ay, s.by);
    };
    std::vector<std::vector<Q>> nodes(segs.size());
    for (size_t i = 0; i < segs.size(); ++i) {
        const S& s = segs[i];
        nodes[i].push_back({s.ax, s.ay, 1});
        nodes[i].push_back({s.bx, s.by, 1});
        for (size_t j = 0; j < segs.size(); ++j) {
            const S& u = segs[j];
            if (j == i) continue;
            const int o1 = orient(s.ax, s.ay, s.bx, s.by, u.ax, u.ay);
            const int o2 = orient(s.ax, s.ay, s.bx, s.by, u.bx, u.by);
            const int o3 = orient(u.ax, u.ay, u.bx, u.by, s.ax, s.ay);
            const int o4 = orient(u.ax, u.ay, u.bx, u.by, s.bx, s.by);
            if (o1 * o2 < 0 && o3 * o4 < 0) {
                const I d3 = (u.bx - u.ax) * (s.ay - u.ay) - (u.by - u.ay) * (s.ax - u.ax);
                const I d4 = (u.bx - u.ax) * (s.by - u.ay) - (u.by - u.ay) * (s.bx - u.ax);
                I d = d3 - d4, x = s.ax * d + (s.bx - s.ax) * d3, y = s.ay * d + (s.by - s.ay) * d3;
                if (d < 0) {
                    d = -d;
                    x = -x;
                    y = -y;
                }
                nodes[i].push_back({x, y, d});
                continue;
            }
            if (o1 == 0 && on(u.ax, u.ay, s)) nodes[i].push_back({u.ax, u.ay, 1});
            if (o2 == 0 && on(u.bx, u.by, s)) nodes[i].push_back({u.bx, u.by, 1});
        }
    }
    std::vector<Segment> out;
    for (size_t i = 0; i < segs.size(); ++i) {
        const S& s = segs[i];
        // Along the segment by x, or by y when it is upright.
        const bool byX = s.ax != s.bx;
        const I way = byX ? (s.bx > s.ax ? 1 : -1) : (s.by > s.ay ? 1 : -1);
        auto key = [&](const Q& q) { return byX ? q.x : q.y; };
        auto& v = nodes[i];
        std::sort(v.begin(), v.end(),
                  [&](const Q& p, const Q& q) { return way * key(p) * q.d < way * key(q) * p.d; });
        v.erase(std::unique(v.begin(), v.end(),
                            [&](const Q& p, const Q& q) { return key(p) * q.d == key(q) * p.d; }),
                v.end());
        auto point = [](const Q& q) {
            return DM_VTEX{static_cast<double>(q.x) / static_cast<double>(q.d),
                           static_cast<double>(q.y) / static_cast<double>(q.d)};
        };
        for (size_t k = 0; k + 1 < v.size(); ++k) out.push_back(Normalised(point(v[k]), point(v[k + 1])));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// How many segments of either list have no partner in the other, one for one,
// each within rounding of the crossing points (each reported).
int Unmatched(const std::vector<Segment>& mine, const std::vector<Segment>& theirs) {
    std::vector<bool> taken(theirs.size(), false);
    int unmatched = 0;
    for (const Segment& m : mine) {
        size_t j = 0;
        while (j < theirs.size() && (taken[j] || !Near(m, theirs[j]))) ++j;
        if (j == theirs.size()) {
            ++unmatched;
            ADD_FAILURE() << "ours only: " << m[0] << " " << m[1] << " " << m[2] << " " << m[3];
        } else {
            taken[j] = true;
        }
    }
    for (size_t j = 0; j < theirs.size(); ++j) {
        if (taken[j]) continue;
        ++unmatched;
        const Segment& t = theirs[j];
        ADD_FAILURE() << "GEOS only: " << t[0] << " " << t[1] << " " << t[2] << " " << t[3];
    }
    return unmatched;
}

// Random segments in general position (crossings); on a small integer grid
// (T-junctions, shared ends, collinear overlaps, exact duplicates, several
// segments through one point); general ones over grid lines parallel to the
// axes (crossings on overlapping pieces); and general ones over segments of
// the grid (crossings on slanted overlaps). The noded segments are GEOS's,
// one for one, but for GEOS's cuts of slanted overlaps (see
// WithoutOverlapArtefacts; the rare rounds GEOS gives up on are skipped), and
// on the grid the exact noding's, bit for bit.
TEST(CurveNoder, AgreesWithGeosOnRandomSegments) {
    std::mt19937 rng(20261213);
    int compared = 0, gaveUp = 0, splitsSeen = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int kind = round % 4;
        const int count = 4 + static_cast<int>(rng() % 30);
        std::uniform_real_distribution<double> real(0, kind >= 2 ? 6 : 100);
        std::uniform_int_distribution<int> grid(0, 6);
        std::vector<std::vector<DM_VTEX>> lines;
        while (static_cast<int>(lines.size()) < count) {
            DM_VTEX a{}, b{};
            if (kind == 1 || (kind == 3 && rng() % 2)) {
                a = {static_cast<double>(grid(rng)), static_cast<double>(grid(rng))};
                b = {static_cast<double>(grid(rng)), static_cast<double>(grid(rng))};
            } else if (kind == 2 && rng() % 2) {
                const double at = grid(rng), from = grid(rng), to = grid(rng);
                a = rng() % 2 ? DM_VTEX{at, from} : DM_VTEX{from, at};
                b = a.x == at ? DM_VTEX{at, to} : DM_VTEX{to, at};
            } else {
                a = {real(rng), real(rng)};
                b = {real(rng), real(rng)};
            }
            if (a.x == b.x && a.y == b.y) continue;
            lines.push_back({a, b});
        }
        MArray<DM_CURVE> out;
        MArray<NODED_PIECE> pieces;
        MCurveNoder noder;
        noder.Run(Curves(lines), out, pieces);
        splitsSeen += noder.GetSplits();
        const std::vector<Segment> mine = Segments(out);
        // On the grid every crossing is a rational number: the pieces' ends
        // are those numbers rounded to the nearest double.
        if (kind == 1) {
            EXPECT_EQ(mine, ExactlyNoded(lines));
        }
        const std::optional<std::vector<Segment>> theirs = GeosPieces(lines);
        if (!theirs) {
            ++gaveUp;
            continue;
        }
        const int unmatched = Unmatched(mine, *theirs);
        EXPECT_EQ(unmatched, 0);
        EXPECT_EQ(mine.size(), theirs->size());
        ++compared;
    }
    EXPECT_GE(compared, 395);
    EXPECT_EQ(compared + gaveUp, 400);
    EXPECT_GT(splitsSeen, 1000);
}

// Slanted segments overlapping collinearly and crossed there by others
// (where GEOS, in the rounds above, cuts the overlap where nothing meets it
// or gives up): the pieces are those of the exact noding, their ends the
// crossings rounded to the nearest double, and GEOS's pieces but for its
// cuts of the overlap.
TEST(CurveNoder, NodesCrossedSlantedOverlapsExactly) {
    const Lines cases[] = {
        // An overlap crossed by two segments (their crossings came out a
        // unit in the last place off the nearest double when worked out in
        // doubles).
        {{{3, 0}, {2, 6}}, {{6, 1}, {2, 3}}, {{6, 4}, {1, 1}}, {{0, 4}, {6, 1}}},
        {{{5, 0}, {1, 2}}, {{5, 5}, {4, 0}}, {{6, 5}, {4, 0}}, {{3, 1}, {5, 0}}},
        {{{2, 0}, {3, 4}}, {{3, 1}, {0, 0}}, {{3, 0}, {2, 2}}, {{3, 0}, {0, 6}}},
        {{{0, 4}, {3, 2}}, {{3, 1}, {1, 3}}, {{0, 2}, {4, 4}}, {{0, 2}, {2, 3}}},
        // An overlap ending at a shared point, crossed once (GEOS gives up).
        {{{6, 0}, {5, 2}}, {{4, 4}, {6, 0}}, {{1, 5}, {6, 1}}},
    };
    for (const Lines& lines : cases) {
        SCOPED_TRACE(::testing::PrintToString(Segments(Curves(lines))));
        MArray<DM_CURVE> out;
        MArray<NODED_PIECE> pieces;
        MCurveNoder().Run(Curves(lines), out, pieces);
        const std::vector<Segment> mine = Segments(out);
        EXPECT_EQ(mine, ExactlyNoded(lines));
        const std::optional<std::vector<Segment>> theirs = GeosPieces(lines);
        if (!theirs) continue;
        EXPECT_EQ(Unmatched(mine, *theirs), 0);
        EXPECT_EQ(mine.size(), theirs->size());
    }
}

// Rings of chords nested many deep (their segments' boxes overlap those of
// the rings around them without meeting), one touching its outer neighbour
// at a shared point, crossed by a few lines: the noded segments are GEOS's,
// one for one.
TEST(CurveNoder, NestedRingsAgreeWithGeos) {
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> real(-3, 3);
    const double pi = std::acos(-1.0);
    auto ring = [&](double cx, double cy, double r, int chords) {
        std::vector<DM_VTEX> c;
        for (int k = 0; k < chords; ++k)
            c.push_back({cx + r * std::cos(2 * pi * k / chords), cy + r * std::sin(2 * pi * k / chords)});
        c.push_back(c.front());
        return c;
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const double cx = real(rng), cy = real(rng);
        const int rings = 10 + static_cast<int>(rng() % 30);
        std::vector<std::vector<DM_VTEX>> lines;
        for (int i = 0; i < rings; ++i) lines.push_back(ring(cx, cy, 1 + 0.05 * i, 48));
        // Inside the innermost ring, touching it at its first point.
        lines.push_back(ring(cx + 0.5, cy, 0.5, 24));
        lines.back().front() = lines.back().back() = lines.front().front();
        for (int k = static_cast<int>(rng() % 4); k > 0; --k)
            lines.push_back({{cx + real(rng), cy + real(rng)}, {cx + real(rng), cy + real(rng)}});
        MArray<DM_CURVE> out;
        MArray<NODED_PIECE> pieces;
        MCurveNoder noder;
        noder.Run(Curves(lines), out, pieces);
        const std::vector<Segment> mine = Segments(out);
        const std::optional<std::vector<Segment>> theirs = GeosPieces(lines);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(Unmatched(mine, *theirs), 0);
        EXPECT_EQ(mine.size(), theirs->size());
    }
}

// Polylines on a small grid drawn up to four times (some reversed), some
// going back over themselves or closed: the noded segments are GEOS's, and
// pieces meet only at their ends (a point where copies of a curve meet other
// curves cuts every copy), so the copies come out once.
TEST(CurveNoder, CurvesDrawnSeveralTimesNodeLikeOnce) {
    std::mt19937 rng(1213);
    std::uniform_int_distribution<int> grid(0, 4);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::vector<DM_VTEX>> lines;
        const int count = 2 + static_cast<int>(rng() % 6);
        for (int i = 0; i < count; ++i) {
            std::vector<DM_VTEX> line;
            const int points = 2 + static_cast<int>(rng() % 4);
            while (static_cast<int>(line.size()) < points) {
                const DM_VTEX p{static_cast<double>(grid(rng)), static_cast<double>(grid(rng))};
                if (line.empty() || p.x != line.back().x || p.y != line.back().y) line.push_back(p);
            }
            switch (rng() % 4) {
                case 0:  // closed
                    line.push_back(line.front());
                    break;
                case 1:  // back over itself
                    line.insert(line.end(), line.rbegin() + 1, line.rend());
                    break;
                default:
                    break;
            }
            const int copies = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < copies; ++k) {
                lines.push_back(line);
                if (rng() % 2) std::reverse(lines.back().begin(), lines.back().end());
            }
        }
        MArray<DM_CURVE> out;
        MArray<NODED_PIECE> pieces;
        MCurveNoder noder;
        noder.Run(Curves(lines), out, pieces);
        // (A curve going back over itself keeps both ways in one piece.)
        const std::optional<std::vector<Segment>> theirs = GeosPieces(lines);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(Unmatched(Distinct(Segments(out)), *theirs), 0);
        // No inner point of a piece is a point of another piece or comes
        // twice in its own.
        for (int a = 0; a < out.GetCount(); ++a)
            for (int i = 1; i + 1 < out[a].points.GetCount(); ++i) {
                const DM_VTEX q = out[a].points[i];
                int seen = 0;
                for (int b = 0; b < out.GetCount(); ++b)
                    for (const DM_VTEX& r : out[b].points) seen += r.x == q.x && r.y == q.y;
                EXPECT_EQ(seen, 1) << "piece " << a << " point " << i;
            }
    }
}

// n polylines of 2 to 1 + kinds points on the grid 0 .. side (shared points,
// upright and level pieces, collinear overlaps).
std::vector<std::vector<DM_VTEX>> GridPolylines(std::mt19937& rng, int side, int n, int kinds) {
    std::uniform_int_distribution<int> grid(0, side);
    std::vector<std::vector<DM_VTEX>> lines;
    for (int i = 0; i < n; ++i) {
        std::vector<DM_VTEX> c;
        for (int k = 0, m = 2 + static_cast<int>(rng() % static_cast<unsigned>(kinds)); k < m; ++k)
            c.push_back({static_cast<double>(grid(rng)), static_cast<double>(grid(rng))});
        lines.push_back(c);
    }
    return lines;
}

// Which pair search a run of the noder uses.
enum class Search { kFast, kSweep, kPlain };

// What one run of the noder gives: the pieces, their sources, and its
// splits, duplicates, degenerate pieces and snapped points.
struct NodedRun {
    MArray<DM_CURVE> out;
    MArray<NODED_PIECE> pieces;
    std::array<int, 4> counts;
};

NodedRun Noded(const std::vector<std::vector<DM_VTEX>>& lines, double snap, Search search) {
    NodedRun r;
    MCurveNoder noder;
    noder.SetPlainSearch(search == Search::kPlain);
    noder.SetSweepSearch(search == Search::kSweep);
    noder.SetSnapTolerance(snap);
    noder.Run(Curves(lines), r.out, r.pieces);
    r.counts = {noder.GetSplits(), noder.GetDuplicates(), noder.GetDegenerate(),
                noder.GetSnapped()};
    return r;
}

// The same pieces in the same order, bit for bit, with the same sources and
// counts.
void ExpectSameRun(const NodedRun& a, const NodedRun& b) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.counts[k], b.counts[k]) << "count " << k;
    ASSERT_EQ(a.out.GetCount(), b.out.GetCount());
    for (int i = 0; i < a.out.GetCount(); ++i) {
        const DM_CURVE &p = a.out[i], &q = b.out[i];
        EXPECT_EQ(p.id, q.id);
        EXPECT_EQ(p.line, q.line);
        EXPECT_EQ(a.pieces[i].parent, b.pieces[i].parent);
        EXPECT_EQ(a.pieces[i].piece, b.pieces[i].piece);
        EXPECT_EQ(a.pieces[i].pieces, b.pieces[i].pieces);
        ASSERT_EQ(p.points.GetCount(), q.points.GetCount()) << "piece " << i;
        for (int k = 0; k < p.points.GetCount(); ++k) {
            EXPECT_EQ(p.points[k].x, q.points[k].x) << "piece " << i << " point " << k;
            EXPECT_EQ(p.points[k].y, q.points[k].y) << "piece " << i << " point " << k;
        }
    }
}

// The search that leaves out neighbours along a curve and pairs within a
// monotone stretch must give the plain sweep's results bit for bit: the same
// pieces in the same order, with the same sources and counts. Drawings of a
// few long curves (arcs of chords, a wavy line, a figure eight that crosses
// itself, a curve doubling back, a closed curve, a curve drawn twice or a
// little off) with lines across them, through their chord points, from
// points worked out on their chords and along their chords; and drawings of many short pieces on a small grid (touching,
// collinear overlapping, duplicate); with and without snapping. The same
// goes for the sweep in order along x, tried on every such drawing.
TEST(CurveNoder, FastSearchMatchesPlainSearch) {
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> unit(0, 1);
    const double pi = std::acos(-1.0);
    int fewCurves = 0, splitsSeen = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::vector<DM_VTEX>> lines;
        auto pick = [&](const std::vector<DM_VTEX>& c) { return c[rng() % c.size()]; };
        if (round % 4 != 3) {  // a few long curves
            ++fewCurves;
            const int curves = 1 + static_cast<int>(rng() % 3);
            for (int i = 0; i < curves; ++i) {
                std::vector<DM_VTEX> c;
                const int chords = 8 + static_cast<int>(rng() % 120);
                const double cx = 4 * unit(rng), cy = 4 * unit(rng), r = 1 + 3 * unit(rng);
                const double a0 = 2 * pi * unit(rng), span = 2 * pi * (0.2 + 1.3 * unit(rng));
                switch (rng() % 5) {
                    case 0:  // an arc, maybe past a full turn
                    case 1:
                        for (int k = 0; k <= chords; ++k)
                            c.push_back({cx + r * std::cos(a0 + span * k / chords),
                                         cy + 0.6 * r * std::sin(a0 + span * k / chords)});
                        break;
                    case 2:  // a figure eight
                        for (int k = 0; k <= chords; ++k) {
                            const double t = 2 * pi * k / chords;
                            c.push_back({cx + r * std::sin(t), cy + r * std::sin(t) * std::cos(t)});
                        }
                        break;
                    case 3:  // a wavy line
                        for (int k = 0; k <= chords; ++k)
                            c.push_back({cx + 0.1 * k, cy + std::sin(0.3 * k)});
                        break;
                    default:  // a closed ring of chords
                        for (int k = 0; k < chords; ++k)
                            c.push_back({cx + r * std::cos(2 * pi * k / chords),
                                         cy + r * std::sin(2 * pi * k / chords)});
                        c.push_back(c.front());
                }
                if (rng() % 6 == 0) {  // going back over its last chords
                    const size_t back = std::min<size_t>(c.size() - 1, 1 + rng() % 4);
                    for (size_t k = 1; k <= back; ++k) c.push_back(c[c.size() - 1 - 2 * k + 1]);
                }
                if (rng() % 8 == 0) c.insert(c.begin() + 1, c.front());  // a repeated point
                lines.push_back(c);
                if (rng() % 6 == 0) lines.push_back(c);  // drawn twice
                if (rng() % 6 == 0) {                    // drawn again a rounding error off
                    std::vector<DM_VTEX> off = c;
                    for (DM_VTEX& p : off) p.x *= 1 + 2e-16;
                    lines.push_back(off);
                }
            }
            const std::vector<std::vector<DM_VTEX>> curvesOnly = lines;
            for (int k = static_cast<int>(rng() % 6); k > 0; --k) {
                const auto& c = curvesOnly[rng() % curvesOnly.size()];
                switch (rng() % 5) {
                    case 4: {  // from a point worked out on a chord (a rounding error off it)
                        const size_t at = rng() % (c.size() - 1);
                        const DM_VTEX a = c[at], b = c[at + 1];
                        const double t = unit(rng);
                        lines.push_back({{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)},
                                         {8 * unit(rng) - 2, 8 * unit(rng) - 2}});
                        break;
                    }
                    case 0:  // across anywhere
                        lines.push_back({{8 * unit(rng) - 2, 8 * unit(rng) - 2},
                                         {8 * unit(rng) - 2, 8 * unit(rng) - 2}});
                        break;
                    case 1:  // through a chord point
                        lines.push_back({pick(c), {8 * unit(rng) - 2, 8 * unit(rng) - 2}});
                        break;
                    case 2: {  // along a chord, overlapping it
                        const size_t at = rng() % (c.size() - 1);
                        const DM_VTEX a = c[at], b = c[at + 1];
                        lines.push_back({{a.x + 0.5 * (b.x - a.x), a.y + 0.5 * (b.y - a.y)},
                                         {b.x + (b.x - a.x), b.y + (b.y - a.y)}});
                        break;
                    }
                    default:  // from one chord point to another
                        lines.push_back({pick(c), pick(c)});
                }
                if (lines.back()[0].x == lines.back()[1].x &&
                    lines.back()[0].y == lines.back()[1].y)
                    lines.pop_back();
            }
        } else {  // many short pieces on a small grid
            lines = GridPolylines(rng, 5, 5 + static_cast<int>(rng() % 40), 3);
        }
        const double snap = round % 5 == 4 ? 1e-3 : 0;
        const NodedRun plain = Noded(lines, snap, Search::kPlain);
        splitsSeen += plain.counts[0];
        ExpectSameRun(Noded(lines, snap, Search::kFast), plain);
        ExpectSameRun(Noded(lines, snap, Search::kSweep), plain);
    }
    EXPECT_EQ(fewCurves, 300);
    EXPECT_GT(splitsSeen, 2000);
}

// Drawings of a few segments, which the search by boxes pairs without its
// strip lists, must come out as the plain search gives them: short
// polylines on a small grid (shared points, crossings, collinear overlaps,
// pieces drawn twice) and lines across them anywhere, with and without
// snapping.
TEST(CurveNoder, FewSegmentsMatchPlainSearch) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> unit(-1, 4);
    int splitsSeen = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::vector<DM_VTEX>> lines =
            GridPolylines(rng, 3, 1 + static_cast<int>(rng() % 5), 3);
        for (int k = static_cast<int>(rng() % 3); k > 0; --k)
            lines.push_back({{unit(rng), unit(rng)}, {unit(rng), unit(rng)}});
        const double snap = round % 4 == 3 ? 0.2 : 0;
        const NodedRun plain = Noded(lines, snap, Search::kPlain);
        splitsSeen += plain.counts[0];
        ExpectSameRun(Noded(lines, snap, Search::kFast), plain);
        ExpectSameRun(Noded(lines, snap, Search::kSweep), plain);
    }
    EXPECT_GT(splitsSeen, 600);
}

// The sweep in order along x must leave unmarked only segments whose pairs
// find nothing: nested rings of chords (some crossing, some touching at a
// chord point, some with upright or level chords) with lines across them,
// ending on them, along their chords, and copies of chords and rings a hair
// or a rounding error off; the plain search by boxes (all pairs of
// overlapping boxes) is the reference. Both the sweep wherever it can go
// and the default choice are checked, at two scales (the hair is relative).
TEST(CurveNoder, SweepMatchesPlainSearchOnNestedDrawings) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> unit(0, 1);
    const double pi = std::acos(-1.0);
    int splitsSeen = 0;
    for (int round = 0; round < 160; ++round) {
        SCOPED_TRACE(round);
        const double scale = round % 2 == 0 ? 1.0 : 1e5;
        const double hair = 1e-12 * 3 * scale;  // about the noder's at this scale
        std::vector<std::vector<DM_VTEX>> lines;
        const int rings = 3 + static_cast<int>(rng() % 30);
        const int chords = 4 + static_cast<int>(rng() % 40);
        const double jitter = rng() % 3 == 0 ? 0.02 : 0;  // some rings cross their neighbours
        const double turn = rng() % 4 == 0 ? pi / 4 : 2 * pi * unit(rng);  // level and upright chords
        for (int i = 0; i < rings; ++i) {
            const double r = scale * (1 + static_cast<double>(i) / rings);
            const double cx = scale * jitter * unit(rng), cy = scale * jitter * unit(rng);
            std::vector<DM_VTEX> c;
            for (int k = 0; k < chords; ++k)
                c.push_back({cx + r * std::cos(turn + 2 * pi * k / chords),
                             cy + r * std::sin(turn + 2 * pi * k / chords)});
            if (rng() % 5 == 0) std::rotate(c.begin(), c.begin() + rng() % c.size(), c.end());
            c.push_back(c.front());
            if (rng() % 10 == 0) c.erase(c.end() - 1 - static_cast<int>(rng() % 3), c.end());  // open
            lines.push_back(c);
        }
        const std::vector<std::vector<DM_VTEX>> ringsOnly = lines;
        auto pick = [&](const std::vector<DM_VTEX>& c) { return c[rng() % c.size()]; };
        auto anywhere = [&] { return DM_VTEX{scale * (4 * unit(rng) - 2), scale * (4 * unit(rng) - 2)}; };
        for (int k = static_cast<int>(rng() % 8); k > 0; --k) {
            const auto& c = ringsOnly[rng() % ringsOnly.size()];
            const size_t at = rng() % (c.size() - 1);
            const DM_VTEX a = c[at], b = c[at + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const DM_VTEX normal{-(b.y - a.y) / len, (b.x - a.x) / len};
            switch (rng() % 8) {
                case 0:  // across anywhere
                    lines.push_back({anywhere(), anywhere()});
                    break;
                case 1:  // from a chord point
                    lines.push_back({pick(c), anywhere()});
                    break;
                case 2:  // ending inside a chord
                    lines.push_back({anywhere(), {a.x + 0.3 * (b.x - a.x), a.y + 0.3 * (b.y - a.y)}});
                    break;
                case 3:  // along a chord, overlapping it
                    lines.push_back({{a.x + 0.5 * (b.x - a.x), a.y + 0.5 * (b.y - a.y)},
                                     {b.x + (b.x - a.x), b.y + (b.y - a.y)}});
                    break;
                case 4: {  // a chord's copy a fraction of the hair off, or a few hairs off
                    const double off = hair * (rng() % 2 == 0 ? 0.3 : 3.0);
                    lines.push_back({{a.x + off * normal.x, a.y + off * normal.y},
                                     {b.x + off * normal.x, b.y + off * normal.y}});
                    break;
                }
                case 5: {  // a ring again, a rounding error larger
                    std::vector<DM_VTEX> again = c;
                    for (DM_VTEX& p : again) p = {p.x * (1 + 2e-16), p.y * (1 + 2e-16)};
                    lines.push_back(again);
                    break;
                }
                case 6: {  // an upright or level line through a chord point
                    const DM_VTEX p = pick(c);
                    if (rng() % 2 == 0)
                        lines.push_back({{p.x, p.y - scale * unit(rng)}, {p.x, p.y + scale * unit(rng)}});
                    else
                        lines.push_back({{p.x - scale * unit(rng), p.y}, {p.x + scale * unit(rng), p.y}});
                    break;
                }
                default:  // a ring drawn twice
                    lines.push_back(c);
            }
            const auto& l = lines.back();
            if (l.size() == 2 && l[0].x == l[1].x && l[0].y == l[1].y) lines.pop_back();
        }
        const double snap = round % 7 == 6 ? 1e-4 * scale : 0;
        const NodedRun plain = Noded(lines, snap, Search::kPlain);
        splitsSeen += plain.counts[0];
        ExpectSameRun(Noded(lines, snap, Search::kSweep), plain);
        ExpectSameRun(Noded(lines, snap, Search::kFast), plain);
    }
    EXPECT_GT(splitsSeen, 1000);
}

// Ends a fraction of the hair to a few hairs from other curves, where a
// search that grows a box by too little, rules a pair out too early or
// merges cut points in another order would cut otherwise: each search must
// give the same pieces bit for bit. Lines, polylines and arcs of many chords
// (walked as monotone stretches); lines and polylines ending 0.1 to 10 hairs
// from their insides (across, along or slanted), from their ends and from
// their inner points, several at one place, some reaching from one curve
// to another. Near the origin, at drawing coordinates and far off (site
// coordinates), where the hair is set by the coordinates, the extent or the
// maker's join of ends.
TEST(CurveNoder, SearchesAgreeOnEndsNearOtherCurves) {
    const struct {
        double base, extent, hair;  // coordinates base .. base + extent, about the noder's hair
    } scales[] = {{0, 1, 1e-12}, {0, 1e3, 1e-9}, {1e5, 1e5, 2e-7}, {2e6, 1e3, 1e-8}};
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> unit(0, 1);
    const double pi = std::acos(-1.0);
    int splitsSeen = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        const auto& sc = scales[round % std::size(scales)];
        auto anywhere = [&] {
            return DM_VTEX{sc.base + sc.extent * unit(rng), sc.base + sc.extent * unit(rng)};
        };
        Lines lines;
        for (int i = 1 + static_cast<int>(rng() % 4); i > 0; --i) {
            std::vector<DM_VTEX> c;
            switch (rng() % 4) {
                case 0: {  // an arc of many chords
                    const DM_VTEX m = anywhere();
                    const double r = sc.extent * (0.1 + 0.4 * unit(rng));
                    const double a0 = 2 * pi * unit(rng), span = 2 * pi * (0.1 + 0.8 * unit(rng));
                    const int chords = 8 + static_cast<int>(rng() % 60);
                    for (int k = 0; k <= chords; ++k)
                        c.push_back({m.x + r * std::cos(a0 + span * k / chords),
                                     m.y + r * std::sin(a0 + span * k / chords)});
                    break;
                }
                case 1: {  // a level or upright line
                    const DM_VTEX p = anywhere(), q = anywhere();
                    c = {p, rng() % 2 ? DM_VTEX{q.x, p.y} : DM_VTEX{p.x, q.y}};
                    break;
                }
                default:  // a slanted line or a polyline
                    for (int k = 2 + static_cast<int>(rng() % 4); k > 0; --k) c.push_back(anywhere());
            }
            lines.push_back(c);
        }
        // A point 0.1 to 10 hairs from a point of a curve drawn so far:
        // inside a segment, at an end or at an inner point, off across the
        // segment, along it or any way.
        auto nearCurve = [&] {
            const auto& c = lines[rng() % lines.size()];
            const size_t k = rng() % (c.size() - 1);
            const DM_VTEX a = c[k], b = c[k + 1];
            DM_VTEX p;
            switch (rng() % 3) {
                case 0: p = rng() % 2 ? c.front() : c.back(); break;
                case 1: p = c[rng() % c.size()]; break;
                default: {
                    const double t = unit(rng);
                    p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                }
            }
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const double d = sc.hair * std::pow(10.0, 2 * unit(rng) - 1);
            double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
            switch (rng() % 3) {
                case 0: std::swap(ux, uy), ux = -ux; break;  // across
                case 1: break;                               // along
                default: {
                    const double w = 2 * pi * unit(rng);
                    ux = std::cos(w), uy = std::sin(w);
                }
            }
            const double side = rng() % 2 ? d : -d;
            return DM_VTEX{p.x + side * ux, p.y + side * uy};
        };
        for (int i = 1 + static_cast<int>(rng() % 8); i > 0; --i) {
            switch (rng() % 4) {
                case 0: {  // several ends near one place
                    const DM_VTEX p = nearCurve();
                    for (int k = 2 + static_cast<int>(rng() % 3); k > 0; --k) {
                        const double d = sc.hair * std::pow(10.0, 2 * unit(rng) - 1);
                        const double w = 2 * pi * unit(rng);
                        lines.push_back({{p.x + d * std::cos(w), p.y + d * std::sin(w)}, anywhere()});
                    }
                    break;
                }
                case 1:  // from near one curve to near another
                    lines.push_back({nearCurve(), nearCurve()});
                    break;
                case 2:  // a polyline from near a curve
                    lines.push_back({nearCurve(), anywhere(), anywhere()});
                    break;
                default:
                    lines.push_back({nearCurve(), anywhere()});
            }
        }
        const NodedRun plain = Noded(lines, 0, Search::kPlain);
        splitsSeen += plain.counts[0];
        ExpectSameRun(Noded(lines, 0, Search::kFast), plain);
        ExpectSameRun(Noded(lines, 0, Search::kSweep), plain);
        if (HasFailure()) {
            std::ostringstream s;
            s.precision(17);
            for (const auto& l : lines) {
                s << "{";
                for (const DM_VTEX& p : l) s << "{" << p.x << ", " << p.y << "}, ";
                s << "},\n";
            }
            ADD_FAILURE() << "the drawing:\n" << s.str();
            return;
        }
    }
    EXPECT_GT(splitsSeen, 2000);
}

// The ordered sweep on its own, against all pairs: every two segments that
// meet (by exact signs) have one of them marked, but neighbours along one
// polyline in one chain (never compared) or meeting only at their shared
// point without being collinear (exempt). Polylines on a small
// grid (shared points, upright and level pieces, collinear overlaps) and
// nested rings of chords with lines across.
TEST(CurveNoder, SweepMarksOneOfEveryPairThatMeets) {
    using zel::lib::SWEEP_SEGMENT;
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> unit(0, 1);
    const double pi = std::acos(-1.0);
    auto orient = [](DM_VTEX a, DM_VTEX b, DM_VTEX c) {
        const double pa[2] = {a.x, a.y}, pb[2] = {b.x, b.y}, pc[2] = {c.x, c.y};
        return zel::lib::orient_2d(pa, pb, pc);
    };
    auto less = [](DM_VTEX a, DM_VTEX b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    auto on = [](DM_VTEX q, DM_VTEX a, DM_VTEX b) {
        return std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= q.y && q.y <= std::max(a.y, b.y);
    };
    auto meet = [&](const SWEEP_SEGMENT& s, const SWEEP_SEGMENT& u) {
        const double o1 = orient(s.lo, s.hi, u.lo), o2 = orient(s.lo, s.hi, u.hi);
        const double o3 = orient(u.lo, u.hi, s.lo), o4 = orient(u.lo, u.hi, s.hi);
        if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
            return true;
        return (o1 == 0 && on(u.lo, s.lo, s.hi)) || (o2 == 0 && on(u.hi, s.lo, s.hi)) ||
               (o3 == 0 && on(s.lo, u.lo, u.hi)) || (o4 == 0 && on(s.hi, u.lo, u.hi));
    };
    int marked = 0, meeting = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::vector<DM_VTEX>> lines;
        if (round % 2 == 0) {
            lines = GridPolylines(rng, 6, 3 + static_cast<int>(rng() % 30), 4);
        } else {
            const int rings = 2 + static_cast<int>(rng() % 20), chords = 4 + static_cast<int>(rng() % 30);
            for (int i = 0; i < rings; ++i) {
                const double r = 1 + static_cast<double>(i) / rings, cx = 0.03 * unit(rng);
                std::vector<DM_VTEX> c;
                for (int k = 0; k <= chords; ++k)
                    c.push_back({cx + r * std::cos(2 * pi * (k % chords) / chords),
                                 r * std::sin(2 * pi * (k % chords) / chords)});
                lines.push_back(c);
            }
            for (int k = static_cast<int>(rng() % 4); k > 0; --k)
                lines.push_back({lines[rng() % static_cast<unsigned>(rings)][rng() % chords],
                                 {4 * unit(rng) - 2, 4 * unit(rng) - 2}});
        }
        // Segments of length, numbered along each polyline; chains are the
        // runs going the same way in (x, y) order.
        std::vector<SWEEP_SEGMENT> segs;
        std::vector<std::pair<int, int>> where;  // (polyline, segment along it)
        std::vector<int> chainStart{0}, chainItems;
        for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
            std::vector<int> run;
            bool runUp = true;
            auto close = [&] {
                if (run.empty()) return;
                if (!runUp) std::reverse(run.begin(), run.end());
                chainItems.insert(chainItems.end(), run.begin(), run.end());
                chainStart.push_back(static_cast<int>(chainItems.size()));
                run.clear();
            };
            for (int k = 0; k + 1 < static_cast<int>(lines[l].size()); ++k) {
                const DM_VTEX a = lines[l][k], b = lines[l][k + 1];
                if (a.x == b.x && a.y == b.y) {
                    close();
                    continue;
                }
                const bool up = less(a, b);
                if (!run.empty() && (up != runUp || where.back() != std::pair{l, k - 1})) close();
                runUp = up;
                run.push_back(static_cast<int>(segs.size()));
                segs.push_back(up ? SWEEP_SEGMENT{a, b} : SWEEP_SEGMENT{b, a});
                where.push_back({l, k});
            }
            close();
        }
        auto neighbours = [&](int i, int j) {
            return where[i].first == where[j].first && std::abs(where[i].second - where[j].second) == 1;
        };
        auto exempt = [&](int i, int j) {
            if (!neighbours(i, j)) return false;
            const SWEEP_SEGMENT &s = segs[i], &u = segs[j];
            return orient(s.lo, s.hi, u.lo) != 0 || orient(s.lo, s.hi, u.hi) != 0;
        };
        auto conflict = [&](int i, int j) { return !exempt(i, j) && meet(segs[i], segs[j]); };
        std::vector<int> chainOf(segs.size());
        for (size_t c = 0; c + 1 < chainStart.size(); ++c)
            for (int t = chainStart[c]; t < chainStart[c + 1]; ++t) chainOf[chainItems[t]] = static_cast<int>(c);
        std::vector<char> flagged;
        ASSERT_TRUE(zel::lib::SweepForConflicts(segs, chainStart, chainItems, conflict, exempt,
                                                segs.size(), flagged));
        for (size_t i = 0; i < segs.size(); ++i) {
            marked += flagged[i];
            for (size_t j = i + 1; j < segs.size(); ++j) {
                if (!meet(segs[i], segs[j]) ||
                    (neighbours(i, j) && (exempt(i, j) || chainOf[i] == chainOf[j])))
                    continue;
                ++meeting;
                EXPECT_TRUE(flagged[i] || flagged[j])
                    << "(" << segs[i].lo.x << ", " << segs[i].lo.y << ")-(" << segs[i].hi.x << ", "
                    << segs[i].hi.y << ") and (" << segs[j].lo.x << ", " << segs[j].lo.y << ")-("
                    << segs[j].hi.x << ", " << segs[j].hi.y << ")";
            }
        }
    }
    EXPECT_GT(meeting, 1000);
    EXPECT_LT(marked, meeting);
}

// The domains the maker finds in the prepared curves.
int Domains(const MArray<DM_CURVE>& curves) {
    zel::lib::MDomainMaker maker;
    MArray<DM_CURVE> copy = curves;
    zel::lib::add_curves(maker, copy);
    maker.MakeDomain();
    return maker.GetResultSurf().GetCount();
}

// The domains of the noded lines have these areas (ascending, each to 1e-6
// of itself) and do not overlap (their areas add up to their union's); each
// pair search gives the same pieces.
void ExpectFaces(const Lines& lines, const std::vector<double>& expected) {
    const NodedRun plain = Noded(lines, 0, Search::kPlain);
    ExpectSameRun(Noded(lines, 0, Search::kFast), plain);
    ExpectSameRun(Noded(lines, 0, Search::kSweep), plain);
    MCurveNoder noder;
    MArray<DM_CURVE> noded;
    MArray<NODED_PIECE> pieces;
    noder.Run(Curves(lines), noded, pieces);
    zel::lib::MDomainMaker maker;
    MArray<DM_CURVE> copy = noded;
    zel::lib::add_curves(maker, copy);
    maker.MakeDomain();
    zel::lib::MDomainGeometry shapes;
    shapes.Build(maker, noded);
    std::vector<double> areas;
    std::vector<std::vector<const MArray<DM_VTEX>*>> polygons;
    for (const auto& d : shapes.GetDomains()) {
        areas.push_back(d.area);
        polygons.push_back({&d.outer.points});
        for (const auto& h : d.holes) polygons.back().push_back(&h.points);
    }
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), expected.size());
    double sum = 0;
    for (size_t i = 0; i < areas.size(); ++i) {
        EXPECT_NEAR(areas[i], expected[i], 1e-6 * expected[i]) << "domain " << i;
        sum += areas[i];
    }
    EXPECT_NEAR(zel_test::GeosOracle().UnionArea(polygons), sum, 1e-9 * sum);
}

// A drawing of a table of cases and the areas of its domains, ascending.
struct FacesCase {
    const char* what;
    Lines lines;
    std::vector<double> areas;
};

template <size_t N>
void ExpectEachFaces(const FacesCase (&cases)[N]) {
    for (const FacesCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFaces(c.lines, c.areas);
    }
}

// Ends that stop a rounding error short of another curve's inside, as
// turning a drawing makes its T-junctions: the noder cuts the other curve at
// the end, so the faces close and do not overlap (their areas add up to
// their union's). A rectangle inside a larger one, a side of each nearly
// collinear and a corner of the small one 5.9e-14 inside the large one's
// side; a wall drawn twice with ends 4e-9 apart, a line ending 3e-13 short
// of it and one across both; a U whose ends lie 5e-17 and 1.5e-17 from a
// line across them; a wall across a square stopping 1e-13 short of both
// its level sides (outside their boxes). Each search gives the same pieces.
TEST(CurveNoder, EndsARoundingErrorShortOfACurveCutIt) {
    const FacesCase cases[] = {
        {"rectangle in a rectangle",
         {{{1146.6728269942705, 2526.4387059577325}, {1363.6544404808919, 2651.7130989134325}},
          {{1363.6544404808919, 2651.7130989134325}, {1425.4234207367899, 2544.7260867784985}},
          {{1425.4234207367899, 2544.7260867784985}, {1208.4418072501685, 2419.4516938227985}},
          {{1208.4418072501685, 2419.4516938227985}, {1146.6728269942705, 2526.4387059577325}},
          {{1230.7826391965687, 2478.8799764814471}, {1188.2938139939326, 2454.3490418131541}},
          {{1188.2938139939326, 2454.3490418131541}, {1178.2264268515655, 2471.7862678431993}},
          {{1178.2264268515655, 2471.7862678431993}, {1220.7152520542018, 2496.3172025114927}},
          {{1220.7152520542018, 2496.3172025114927}, {1230.7826391965687, 2478.8799764814471}}},
         {987.849665, 29964.4364}},
        {"wall drawn twice",
         {{{7642.1612326772902, 9925.6765602140749}, {7707.1612326811137, 9813.0932577154763}},
          {{7707.1612326792028, 9813.093257718785}, {7642.1612326792019, 9925.6765602107644}},
          {{7726.7041726211373, 9853.2438928100873}, {7731.7041726211382, 9844.5836387722411}},
          {{7731.7041726211382, 9844.5836387722411}, {7699.6612326811146, 9826.0836387722411}},
          {{8953.704358713112, 10556.767080220778}, {5850.723341923097, 8765.2601548867642}}},
         {213.447798}},
        {"U on a line",
         {{{-0.59613462079114599, 0.68254105136107102}, {0.78950325398266286, 1.4825394513610703}},
          {{-0.42015825874214807, 0.78414105136107104},
           {-0.22015865874214816, 0.43773158266761863}},
          {{-0.22015865874214816, 0.43773158266761863},
           {-0.044182296693150214, 0.5393315826676186}},
          {{-0.044182296693150214, 0.5393315826676186},
           {-0.24418189669315013, 0.88574105136107095}}},
         {0.08127983744}},
        {"wall short of level sides",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {{2, 1e-13}, {2, 4 - 1e-13}}},
         {8, 8}},
    };
    ExpectEachFaces(cases);
}

// A drawing far from the origin (site coordinates about 2e6, where a unit
// in the last place is 2.3e-10, or 1e8, where it is 1.5e-8) keeps a gap of
// 1e-6 open, as near the origin: a room whose open side stops 1e-6 short of
// another room's wall, and a room drawn in two halves whose ends miss by
// 1e-6 (a wall across it closes its other half). Ends a rounding error
// short of a side still cut it: a room moved to 2e6 and turned about the
// origin, its wall's ends 0.7 and 0.9 units in the last place short of its
// sides; a wall 3 units in the last place short of both level sides of a
// room (at 1e8 farther than the maker's join of ends).
TEST(CurveNoder, FarOffDrawingsKeepRealGapsAndCloseRoundingErrors) {
    // A 10 x 5 room with its corner at (X, X), and more lines.
    auto room = [](double X, Lines more) {
        more.insert(more.begin(), {{X, X}, {X + 10, X}, {X + 10, X + 5}, {X, X + 5}, {X, X}});
        return more;
    };
    auto openRoomBeside = [&](double X) {
        return room(X, {{{X + 10 + 1e-6, X + 1}, {X + 16, X + 1}, {X + 16, X + 4},
                         {X + 10 + 1e-6, X + 4}}});
    };
    auto wallShort = [&](double X) {
        const double u = std::nextafter(X, INFINITY) - X;  // a unit in the last place at X
        return room(X, {{{X + 4, X + 3 * u}, {X + 4, X + 5 - 3 * u}}});
    };
    const double X = 2e6;
    const FacesCase cases[] = {
        {"a room 1e-6 short of another's wall", openRoomBeside(X), {50}},
        {"a room 1e-6 short of another's wall at 1e8", openRoomBeside(1e8), {50}},
        {"a room in two halves 1e-6 apart",
         {{{X, X}, {X + 4, X}, {X + 4, X + 3}},
          {{X + 4 - 1e-6, X + 3}, {X, X + 3}, {X, X}},
          {{X + 2, X - 1}, {X + 2, X + 4}}},
         {6}},
        {"a turned room, its wall's ends a rounding error short of its sides",
         {{{408300.99453646573, 2798801.58243855},
           {408309.01229290827, 2798807.5586900199},
           {408306.02416717331, 2798811.5675682416},
           {408298.00641073077, 2798805.5913167717},
           {408300.99453646573, 2798801.58243855}},
          {{408304.2016390427, 2798803.9729391383}, {408301.21351330774, 2798807.9818173591}}},
         {20, 30}},
        {"a wall 3 units in the last place short of level sides", wallShort(X), {20, 30}},
        {"a wall 3 units in the last place short of level sides at 1e8", wallShort(1e8),
         {20, 30}},
    };
    ExpectEachFaces(cases);
}

// Ends within the hair of a segment's inside but beside it in x, where the
// segment never crosses their vertical line: beside the upright sides of a
// room (a wall stopping a quarter of the hair short of both, near the
// origin, at drawing coordinates and far off), and near the foot of a steep
// side (5 hairs up it, half a hair inside) from a quarter of the hair beside
// an upright side. Each cuts the side, as a wall a rounding error short of
// level sides does, and each search gives the same pieces; so do the
// searches on lines from random drawings (a line ending beside an upright
// one, a line ending near the end of a steep one, a line ending near the
// end of one that ends near a third, an upright line and one a hair from
// collinear with it, far off).
TEST(CurveNoder, EndsBesideUprightAndSteepSidesCutThem) {
    auto room = [](double X, double h) {
        return Lines{{{X, X}, {X + 4, X}, {X + 4, X + 4}, {X, X + 4}, {X, X}},
                     {{X + h, X + 1}, {X + 4 - h, X + 3}}};
    };
    const FacesCase rooms[] = {
        {"a wall short of upright sides", room(0, 1e-12), {8, 8}},
        {"a wall short of upright sides at 1e3", room(1e3, 2.5e-10), {8, 8}},
        {"a wall short of upright sides at 2e6", room(2e6, 2.5e-9), {8, 8}},
        {"a wall near the foot of a steep side",
         {{{0, 0}, {10, 0}, {10.5, 40}, {0, 40}, {0, 0}}, {{1e-11, 30}, {10 - 1.75e-11, 2e-10}}},
         {150, 260}},
    };
    ExpectEachFaces(rooms);
    const Lines found[] = {
        {{{261.28658001013389, 632.29171624198693}, {261.28658001013389, 737.0804276092648}},
         {{261.28658001086563, 660.13525523138117}, {709.77290588456344, 562.44065553456471}}},
        {{{921.59144409752651, 845.17051786293496}, {928.88251759720697, 802.54743437287982}},
         {{921.5914440971826, 845.1705178604717}, {816.23397918564649, 996.08092692805633}}},
        {{{0.44374759337646075, 0.82992924248613276}, {0.68634743251468422, 0.57492066805470676}},
         {{0.44374759337625758, 0.82992924248508604}, {0.3562816922389912, 0.86301850315779083}},
         {{0.9958840298275301, 0.3897290859544737}, {0.49460861436642456, 0.84944399285615091}}},
        {{{2000111.9116385516, 2000297.7768781518}, {2000111.9116385516, 2000242.0850773714}},
         {{2000111.9116385551, 2000246.604149434}, {2000645.3307514985, 2000924.2295365115}}},
        {{{2000991.2761513109, 2000115.832969655}, {2000991.2761513109, 2000162.5318389607}},
         {{2000991.2761513109, 2000162.5318390143}, {2000991.2761513663, 2000115.832969655}}},
    };
    for (size_t i = 0; i < std::size(found); ++i) {
        SCOPED_TRACE(i);
        const NodedRun plain = Noded(found[i], 0, Search::kPlain);
        ExpectSameRun(Noded(found[i], 0, Search::kFast), plain);
        ExpectSameRun(Noded(found[i], 0, Search::kSweep), plain);
    }
}

TEST(CurveNoder, MakesDrawingsCloseOnlyWhenAsked) {
    const double g = 1e-5;  // a gap in the drawing
    struct Case {
        const char* what;
        std::vector<std::vector<DM_VTEX>> lines;
        bool node;
        double snap;
        int domains;
    } cases[] = {
        // Two squares overlapping in a corner: the overlap and the two
        // L-shaped rests, once they are cut where they cross.
        {"crossing squares",
         {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}},
         false,
         0,
         2},
        {"crossing squares, noded",
         {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}},
         true,
         0,
         3},
        // A square split by a wall ending on its side (a T-junction).
        {"T-junction",
         {{{0, 0}, {4, 0}}, {{4, 0}, {4, 4}}, {{4, 4}, {0, 4}}, {{0, 4}, {0, 0}}, {{2, 0}, {2, 4}}},
         false,
         0,
         1},
        {"T-junction, noded",
         {{{0, 0}, {4, 0}}, {{4, 0}, {4, 4}}, {{4, 4}, {0, 4}}, {{0, 4}, {0, 0}}, {{2, 0}, {2, 4}}},
         true,
         0,
         2},
        // A triangle whose corners miss by 1e-5.
        {"gaps", {{{0, 0}, {1, 0}}, {{1, g}, {0, 1}}, {{0, 1 + g}, {-g, 0}}}, true, 0, 0},
        {"gaps, snap 1e-6",
         {{{0, 0}, {1, 0}}, {{1, g}, {0, 1}}, {{0, 1 + g}, {-g, 0}}},
         true,
         1e-6,
         0},
        {"gaps, snap 1e-4",
         {{{0, 0}, {1, 0}}, {{1, g}, {0, 1}}, {{0, 1 + g}, {-g, 0}}},
         true,
         1e-4,
         1},
        // A wall stopping 1e-5 short of the far side of a square.
        {"short wall",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {{2, 0}, {2, 4 - g}}},
         true,
         0,
         1},
        {"short wall, snap 1e-4",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {{2, 0}, {2, 4 - g}}},
         true,
         1e-4,
         2},
        // A wall ending 1e-5 off a corner of the square (an inner point of
        // its curve): the corner moves onto the wall's end.
        {"wall to a corner, snap 1e-4",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {{0, 0}, {4 + g, 4 - g}}},
         true,
         1e-4,
         2},
        // A side drawn twice, the copy 1e-5 off and split by a wall ending on
        // it: the copy takes the same points and goes as a duplicate.
        {"side drawn twice, snap 1e-4",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
          {{4 + g, 1}, {4 - g, 3}},
          {{0, 2}, {4 - g / 2, 2}}},
         true,
         1e-4,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MArray<DM_CURVE> in;
        // Curves of more than two points go in as curves with mid points, so
        // the squares above can only meet at their one end point.
        for (size_t i = 0; i < c.lines.size(); ++i) {
            DM_CURVE curve{static_cast<uint32_t>(i + 1), 0, {}};
            for (const DM_VTEX& p : c.lines[i]) curve.points.Add(p);
            in.Add(curve);
        }
        MCurveNoder noder;
        noder.SetNode(c.node);
        noder.SetSnapTolerance(c.snap);
        MArray<DM_CURVE> out;
        MArray<NODED_PIECE> pieces;
        noder.Run(in, out, pieces);
        EXPECT_EQ(Domains(out), c.domains);
        ASSERT_EQ(pieces.GetCount(), out.GetCount());
        for (int i = 0; i < out.GetCount(); ++i) {
            EXPECT_EQ(out[i].id, static_cast<uint32_t>(i + 1));
            EXPECT_LT(pieces[i].piece, pieces[i].pieces);
        }
    }
}

// What the noder reports and keeps: duplicates and pieces of no length go,
// a curve with mid points keeps them in its pieces, no end point moves
// further than the snap tolerance.
TEST(CurveNoder, DropsDuplicatesAndKeepsMidPoints) {
    MArray<DM_CURVE> in = Curves({
        {{0, 0}, {4, 0}},
        {{4, 0}, {0, 0}},                // the same, reversed
        {{1, 1}, {1, 1}},                // no length
        {{2, -1}, {2.5, 0.5}, {3, -1}},  // a curve with a mid point crossing the first twice
        {{10, 0}, {10.00005, 0}},        // shorter than the snap tolerance: one point
    });
    MCurveNoder noder;
    noder.SetSnapTolerance(1e-4);
    MArray<DM_CURVE> out;
    MArray<NODED_PIECE> pieces;
    noder.Run(in, out, pieces);
    EXPECT_EQ(noder.GetDuplicates(), 3);  // the reversed line's three pieces
    EXPECT_EQ(noder.GetDegenerate(), 2);
    EXPECT_EQ(noder.GetSplits(), 2 + 2 + 2);
    // The first line in three pieces, the curve in three (its middle piece
    // keeps the mid point).
    ASSERT_EQ(out.GetCount(), 6);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pieces[i].parent, 0);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(pieces[i].parent, 3);
    EXPECT_EQ(out[4].points.GetCount(), 3);
    EXPECT_EQ(out[4].points[1].x, 2.5);
    EXPECT_DOUBLE_EQ(out[0].points[1].x, 2 + 1.0 / 3);
    EXPECT_EQ(out[0].points[1].x, out[3].points[1].x);  // one shared crossing point
    EXPECT_EQ(out[0].points[1].y, out[3].points[1].y);
}

// A half disk (one closed curve of chords) crossed by a bar whose side runs
// exactly through one of the arc's chord points: the arc must be cut there
// as well as the side, or the pieces of the disk never close.
TEST(CurveNoder, CutsCurvedCurvesAtTheirOwnPointsOnOtherCurves) {
    std::vector<DM_VTEX> disk;
    const double pi = std::acos(-1.0);
    for (int k = 0; k <= 16; ++k) disk.push_back({std::cos(k * pi / 16), std::sin(k * pi / 16)});
    disk.push_back(disk.front());  // back along the diameter
    const DM_VTEX p = disk[5];
    const std::vector<DM_VTEX> bar = {
        {p.x, -0.5}, {p.x + 0.2, -0.5}, {p.x + 0.2, 1.5}, {p.x, 1.5}, {p.x, -0.5}};
    MArray<DM_CURVE> in = Curves({disk, bar});
    MCurveNoder noder;
    MArray<DM_CURVE> out;
    MArray<NODED_PIECE> pieces;
    noder.Run(in, out, pieces);
    // The disk in three, the bar's two ends outside it.
    EXPECT_EQ(Domains(out), 5);
    bool diskCutAtP = false;
    for (int i = 0; i < out.GetCount(); ++i) {
        const DM_VTEX a = out[i].points[0];
        if (pieces[i].parent == 0 && a.x == p.x && a.y == p.y) diskCutAtP = true;
    }
    EXPECT_TRUE(diskCutAtP);
}

// An arc drawn twice, as a closed half disk and again as an open arc whose
// chord points come out a rounding error (3e-14) off the disk's, crossed by a
// line through one of those points: the copy's points are the disk's, so all
// its pieces are duplicates and no sliver face or stray piece is left between
// the two (the half disk in two, as with the arc drawn once).
TEST(CurveNoder, MakesPointsOfCurvesDrawnTwiceOne) {
    std::vector<DM_VTEX> disk, copy;
    const double pi = std::acos(-1.0);
    for (int k = 0; k <= 16; ++k) disk.push_back({std::cos(k * pi / 16), std::sin(k * pi / 16)});
    for (int k = 0; k <= 16; ++k) {
        const double e = k == 0 || k == 16 ? 0 : 3e-14;
        copy.push_back({disk[k].x * (1 + e), disk[k].y * (1 - e)});
    }
    disk.push_back(disk.front());
    const DM_VTEX p = disk[5];
    const std::vector<DM_VTEX> line = {{p.x, -0.5}, p, {p.x, 1.5}};
    MCurveNoder noder;
    MArray<DM_CURVE> once, twice;
    MArray<NODED_PIECE> pieces;
    noder.Run(Curves({disk, line}), once, pieces);
    noder.Run(Curves({disk, copy, line}), twice, pieces);
    ASSERT_EQ(Domains(once), 2);
    EXPECT_EQ(Domains(twice), 2);
    for (int i = 0; i < twice.GetCount(); ++i) EXPECT_NE(pieces[i].parent, 1) << "piece " << i;
}

// No two pieces lie one upon the other: collinear pieces share at most an
// end, not a stretch.
void ExpectNoPieceUponAnother(const MArray<DM_CURVE>& out) {
    const std::vector<Segment> s = Segments(out);
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t j = i + 1; j < s.size(); ++j) {
            const double a[2] = {s[i][0], s[i][1]}, b[2] = {s[i][2], s[i][3]};
            const double c[2] = {s[j][0], s[j][1]}, d[2] = {s[j][2], s[j][3]};
            if (zel::lib::orient_2d(a, b, c) != 0 || zel::lib::orient_2d(a, b, d) != 0) continue;
            // Compared along the axis the line runs most along.
            const int k = std::fabs(b[0] - a[0]) >= std::fabs(b[1] - a[1]) ? 0 : 1;
            const bool apart = std::max(a[k], b[k]) <= std::min(c[k], d[k]) ||
                               std::max(c[k], d[k]) <= std::min(a[k], b[k]);
            EXPECT_TRUE(apart) << "pieces " << i << " and " << j << " overlap";
        }
}

// Two walls of a plan a rounding error from collinear: the second leans by
// 1.1e-13 and is crossed near its foot by a line ending at the first; the
// crossing point merges with that end, so the second's piece above it is
// straight up the first wall. It lies upon the first wall's pieces and must
// be cut where they are (at the end of the line from the first wall), so
// its pieces are duplicates. Its foot, 1.1e-13 off the first wall, cuts
// that wall, so the first wall's piece from there to the line is the same
// as the second's. The sweep in order along x gives the same pieces as the
// plain search.
TEST(CurveNoder, CutsPiecesThatCameToLieUponOthers) {
    const double x = 47.227073972419817, lean = 47.227073972419703;
    const Lines walls = {
        {{x, 290}, {x, 347.36713176156383}},
        {{lean, 297.36713176156383}, {x, 347.36713176156383}},
        {{x, 299.367131761564}, {45.727073972419007, 299.367131761564}},
        {{x, 311.36713176156383}, {60, 311.36713176156383}},
    };
    ExpectSameRun(Noded(walls, 0, Search::kSweep), Noded(walls, 0, Search::kPlain));
    MCurveNoder noder;
    MArray<DM_CURVE> out;
    MArray<NODED_PIECE> pieces;
    noder.Run(Curves(walls), out, pieces);
    EXPECT_EQ(noder.GetDuplicates(), 3);
    for (int i = 0; i < out.GetCount(); ++i) {
        if (pieces[i].parent != 1) continue;
        EXPECT_LT(out[i].points[0].y, 299.367131761564);  // only its foot is its own
    }
    ExpectNoPieceUponAnother(out);
}

// A line a hair (7e-11, the hair being 1e-10) above the end of a polyline
// that turns back along itself a hair higher still, all three crossed by one
// long line whose three crossings merge into one point: the line's piece
// from there lies upon the polyline's. The sweep in order along x keeps the
// way back between the polyline and the line and never tests the two (its
// long crossing line leaves the sweep, not they), so the pairs it leaves
// unmarked are tested for lying a hair from collinear once the merge has
// moved a point; then the line is cut at the polyline's corner as in the
// plain search. The line's first end, a hair from the polyline's two
// segments, cuts both there: the three pieces from it to the crossing are
// one, and so are the three from the crossing to the corner.
TEST(CurveNoder, SweepFindsHairApartLinesItKeepsApart) {
    const Lines lines = {
        {{0, 0}, {50, 0}, {0, 5e-10}},
        {{45, 7e-11}, {100, 0}},
        {{47, -100}, {47, 100}},
    };
    const NodedRun sweep = Noded(lines, 0, Search::kSweep);
    ExpectSameRun(sweep, Noded(lines, 0, Search::kPlain));
    EXPECT_EQ(sweep.counts[1], 4);
    ExpectNoPieceUponAnother(sweep.out);
}

}  // namespace
