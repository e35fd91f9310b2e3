// Domain geometry: the rings traced over curved curves, with their areas and
// perimeters, against GEOS polygonize of the same flattened curves and against
// GEOS polygons built from the rings; every ring edge lies on the curve it
// names, outer rings run counter-clockwise and holes clockwise.
#include "zel/region/MDomainGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "region/domain_probe.h"
#include "support/geos_oracle.h"
#include "zel/region/MCurveNoder.h"
#include "zel/region/MDxfReader.h"

namespace {

using zel::MArray;
using zel::lib::DM_CURVE;
using zel::lib::DM_DOMAIN_SHAPE;
using zel::lib::DM_RING;
using zel::lib::DM_VTEX;
using zel::lib::MDomainGeometry;
using zel_test::GeosSegment;

using Rng = std::mt19937;

double Uniform(Rng& rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

DM_CURVE Curve(uint32_t id, std::vector<DM_VTEX> pts) {
    DM_CURVE c{id, 0, {}};
    for (const DM_VTEX& p : pts) c.points.Add(p);
    return c;
}

std::vector<DM_VTEX> Circle(double cx, double cy, double r, int n, double from = 0,
                            double sweep = 2 * M_PI) {
    std::vector<DM_VTEX> p;
    const bool closed = sweep >= 2 * M_PI;
    for (int i = 0; i <= n; ++i) {
        const double a = from + sweep * i / n;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    if (closed) p.back() = p.front();
    return p;
}

double Scale(const MArray<DM_CURVE>& curves) {
    double s = 1;
    for (const DM_CURVE& c : curves)
        for (const DM_VTEX& p : c.points) s = std::max({s, std::fabs(p.x), std::fabs(p.y)});
    return s;
}

// Shoelace sum written out here, so the orientation check does not lean on
// the library's own ring area.
double Orientation(const MArray<DM_VTEX>& r) {
    double a = 0;
    for (int i = 0; i < r.GetCount(); ++i) {
        const DM_VTEX& p = r[i];
        const DM_VTEX& q = r[(i + 1) % r.GetCount()];
        a += (p.x - r[0].x) * (q.y - r[0].y) - (q.x - r[0].x) * (p.y - r[0].y);
    }
    return a;
}

bool Near(const DM_VTEX& a, const DM_VTEX& b, double tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Each ring walks its curves as it says: run by run, the curve's points in
// order or reversed (the ends where curves meet within the maker's merge
// distance), every edge tagged with the run's curve; rings turn the right
// way; areas and perimeters equal GEOS's on polygons built from the rings.
void CheckRings(const MDomainGeometry& g, const MArray<DM_CURVE>& curves, bool validPolygons) {
    std::map<uint32_t, const DM_CURVE*> byId;
    for (const DM_CURVE& c : curves) byId.emplace(c.id, &c);
    const double scale = Scale(curves);
    const double tol = 2 * zel::lib::MDomainMaker::kEndPointMerge;
    zel_test::GeosOracle geos;
    for (int d = 0; d < g.GetCount(); ++d) {
        SCOPED_TRACE("domain " + std::to_string(d));
        const DM_DOMAIN_SHAPE& s = g.GetDomain(d);
        std::vector<const MArray<DM_VTEX>*> rings{&s.outer.points};
        for (const DM_RING& h : s.holes) rings.push_back(&h.points);
        for (size_t k = 0; k < rings.size(); ++k) {
            const DM_RING& r = k == 0 ? s.outer : s.holes[static_cast<int>(k - 1)];
            const int n = r.points.GetCount();
            ASSERT_GE(n, 2) << "ring " << k;
            ASSERT_EQ(r.edgeCurves.GetCount(), n) << "ring " << k;
            if (k == 0)
                EXPECT_GT(Orientation(r.points), 0) << "outer ring clockwise";
            else
                EXPECT_LT(Orientation(r.points), 0) << "hole " << k << " counter-clockwise";
            int edge = 0;
            for (const zel::lib::DM_RING_CURVE& run : r.curves) {
                ASSERT_EQ(run.first, edge);
                auto it = byId.find(run.id);
                ASSERT_NE(it, byId.end()) << "ring names an unknown curve " << run.id;
                const MArray<DM_VTEX>& P = it->second->points;
                ASSERT_EQ(run.count, P.GetCount() - 1) << "curve " << run.id << " not walked whole";
                for (int j = 0; j < run.count; ++j, ++edge) {
                    ASSERT_EQ(r.edgeCurves[edge], run.id);
                    const DM_VTEX a = run.forward ? P[j] : P[P.GetCount() - 1 - j];
                    const DM_VTEX b = run.forward ? P[j + 1] : P[P.GetCount() - 2 - j];
                    ASSERT_TRUE(Near(r.points[edge], a, tol) &&
                                Near(r.points[(edge + 1) % n], b, tol))
                        << "ring " << k << " edge " << edge << " is not on curve " << run.id;
                }
            }
            ASSERT_EQ(edge, n);
        }
        const auto facts = geos.Polygon(rings);
        if (validPolygons) {
            EXPECT_TRUE(facts.valid);
        }
        EXPECT_NEAR(s.area, facts.area, 1e-9 * scale * scale);
        EXPECT_NEAR(s.perimeter, facts.length, 1e-9 * scale);
    }
}

std::vector<GeosSegment> Flattened(const MArray<DM_CURVE>& curves) {
    std::vector<GeosSegment> segs;
    for (const DM_CURVE& c : curves)
        for (int i = 0; i + 1 < c.points.GetCount(); ++i)
            segs.push_back({c.points[i].x, c.points[i].y, c.points[i + 1].x, c.points[i + 1].y});
    return segs;
}

// The faces GEOS polygonizes from the flattened curves (which meet only at
// their ends) against the domains: same count, areas and perimeters.
void CompareWithPolygonize(const MDomainGeometry& g, const MArray<DM_CURVE>& curves) {
    const double scale = Scale(curves);
    zel_test::GeosOracle geos;
    std::vector<zel_test::GeosOracle::Face> expected;
    for (const auto& f : geos.Faces(Flattened(curves)))
        if (f.area > 1e-9 * scale * scale) expected.push_back(f);
    std::vector<std::pair<double, double>> got;
    for (const DM_DOMAIN_SHAPE& s : g.GetDomains())
        if (s.area > 1e-9 * scale * scale) got.push_back({s.area, s.perimeter});
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].area, 1e-9 * scale * scale) << "face " << i;
        EXPECT_NEAR(got[i].second, expected[i].length, 1e-9 * scale) << "face " << i;
    }
}

MDomainGeometry Domains(MArray<DM_CURVE>& curves) {
    zel::lib::MDomainMaker maker;
    zel::lib::add_curves(maker, curves);
    maker.MakeDomain();
    MDomainGeometry g;
    g.Build(maker, curves);
    return g;
}

// Jittered grids (diagonals, islands, sides left out) whose sides are bent
// into arcs through 1 to 4 mid points, bulging either way.
MArray<DM_CURVE> CurvedSubdivision(Rng& rng) {
    zel_test::Drawing d = zel_test::RandomSubdivision(rng);
    MArray<DM_CURVE> curves;
    uint32_t id = 1;
    for (const zel_test::Seg& s : d.segs) {
        std::vector<DM_VTEX> p{s.a};
        if (rng() % 2) {
            const int mids = 1 + static_cast<int>(rng() % 4);
            const double bulge = Uniform(rng, -0.04, 0.04);
            for (int i = 1; i <= mids; ++i) {
                const double t = double(i) / (mids + 1), h = 4 * bulge * t * (1 - t);
                p.push_back({s.a.x + t * (s.b.x - s.a.x) - h * (s.b.y - s.a.y),
                             s.a.y + t * (s.b.y - s.a.y) + h * (s.b.x - s.a.x)});
            }
        }
        p.push_back(s.b);
        curves.Add(Curve(id++, p));
    }
    return curves;
}

// A frame of cells, each empty or holding a circle, two concentric circles,
// a circle of two arcs cut by its diameter, or a circle on a spoke from the
// cell's corner; circles start at random angles so that loops may begin at
// any of their points.
MArray<DM_CURVE> CircleCells(Rng& rng) {
    const int k = 1 + static_cast<int>(rng() % 4);
    MArray<DM_CURVE> curves;
    uint32_t id = 1;
    curves.Add(Curve(id++, {{0, 0}, {double(k), 0}, {double(k), double(k)}}));
    curves.Add(Curve(id++, {{double(k), double(k)}, {0, double(k)}, {0, 0}}));
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            const double cx = i + 0.5, cy = j + 0.5, a0 = Uniform(rng, 0, 2 * M_PI);
            const int n = 6 + static_cast<int>(rng() % 12);
            switch (rng() % 5) {
                case 0:
                    break;
                case 1:
                    curves.Add(Curve(id++, Circle(cx, cy, 0.3, n, a0)));
                    break;
                case 2:
                    curves.Add(Curve(id++, Circle(cx, cy, 0.3, n, a0)));
                    curves.Add(Curve(id++, Circle(cx, cy, 0.15, n, -a0)));
                    break;
                case 3: {
                    std::vector<DM_VTEX> upper = Circle(cx, cy, 0.3, n, a0, M_PI);
                    std::vector<DM_VTEX> lower = Circle(cx, cy, 0.3, n, a0 + M_PI, M_PI);
                    lower.back() = upper.front();
                    lower.front() = upper.back();
                    curves.Add(Curve(id++, upper));
                    curves.Add(Curve(id++, lower));
                    curves.Add(Curve(id++, {upper.front(), upper.back()}));
                    break;
                }
                default: {
                    std::vector<DM_VTEX> c = Circle(cx, cy, 0.3, n, 1.25 * M_PI);
                    curves.Add(Curve(id++, c));
                    curves.Add(Curve(id++, {{double(i), double(j)}, c.front()}));
                }
            }
        }
    std::shuffle(curves.begin(), curves.end(), rng);
    for (DM_CURVE& c : curves)
        if (rng() % 2) std::reverse(c.points.begin(), c.points.end());
    return curves;
}

// Builds the domains of `rounds` drawings from make(rng) and checks their
// rings and their agreement with GEOS's polygonizer.
void AgreesWithGeos(unsigned seed, int rounds, MArray<DM_CURVE> (*make)(Rng&)) {
    Rng rng(seed);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        MArray<DM_CURVE> curves = make(rng);
        const MDomainGeometry g = Domains(curves);
        CheckRings(g, curves, true);
        CompareWithPolygonize(g, curves);
    }
}

TEST(DomainGeometry, CurvedSubdivisionsAgreeWithGeos) { AgreesWithGeos(53, 40, CurvedSubdivision); }

TEST(DomainGeometry, CirclesArcsAndSpokesAgreeWithGeos) { AgreesWithGeos(59, 60, CircleCells); }

// A unit square with a square hole, drawn with straight curves only: no curve
// list is needed, the rings come from the maker's vertices.
TEST(DomainGeometry, StraightCurvesNeedNoCurveList) {
    zel_test::DomainProbe m;
    m.Square(1, 0, 0, 4);
    m.Square(11, 1, 1, 1);
    m.MakeDomain();
    MDomainGeometry g;
    g.Build(m, MArray<DM_CURVE>{});
    ASSERT_EQ(g.GetCount(), 2);
    const DM_DOMAIN_SHAPE& frame = g.GetDomain(0).holes.IsEmpty() ? g.GetDomain(1) : g.GetDomain(0);
    EXPECT_DOUBLE_EQ(frame.area, 15);
    EXPECT_DOUBLE_EQ(frame.perimeter, 20);
    ASSERT_EQ(frame.holes.GetCount(), 1);
    EXPECT_EQ(frame.outer.curves.GetCount(), 4);
    EXPECT_EQ(frame.holes[0].points.GetCount(), 4);
}

TEST(DomainGeometry, OpenEndsWithTheirNearestOther) {
    MArray<DM_CURVE> curves;
    curves.Add(Curve(1, {{0, 0}, {1, 0}}));
    curves.Add(Curve(2, {{1, 0}, {1, 1}}));          // meets 1 at (1, 0)
    curves.Add(Curve(3, {{1, 1 + 5e-9}, {3, 1}}));   // meets 2 within the merge distance
    curves.Add(Curve(4, {{5, 5}, {6, 5}, {5, 5}}));  // closed: no ends
    curves.Add(Curve(5, {{3, 1.5}, {0, 0.5}}));
    MArray<zel::lib::DM_OPEN_END> ends;
    MDomainGeometry::FindOpenEnds(curves, ends);
    struct Want {
        uint32_t curve;
        DM_VTEX at;
        uint32_t other;
        double gap;
    };
    const Want want[] = {
        {1, {0, 0}, 5, 0.5}, {3, {3, 1}, 5, 0.5}, {5, {3, 1.5}, 3, 0.5}, {5, {0, 0.5}, 1, 0.5}};
    ASSERT_EQ(ends.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ends[i].curve, want[i].curve);
        EXPECT_EQ(ends[i].at.x, want[i].at.x);
        EXPECT_EQ(ends[i].at.y, want[i].at.y);
        EXPECT_EQ(ends[i].otherCurve, want[i].other);
        EXPECT_DOUBLE_EQ(ends[i].gap, want[i].gap);
    }
    MArray<DM_CURVE> one;
    one.Add(Curve(9, {{0, 0}, {1, 0}}));
    MDomainGeometry::FindOpenEnds(one, ends);
    ASSERT_EQ(ends.GetCount(), 2);  // each end's nearest is the curve's other end
    EXPECT_EQ(ends[0].gap, 1);
    EXPECT_EQ(ends[1].other.x, 0);
}

// A few open ends are compared pair by pair, many on a grid: the same ends,
// alone and with as many again far away, find the same nearest ends. A
// lattice gives every end ties, so the tie-break is compared too.
TEST(DomainGeometry, OpenEndsAlikeFewAndMany) {
    auto lattice = [](double off, MArray<DM_CURVE>& curves) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 2; ++j)
                curves.Add(Curve(static_cast<uint32_t>(curves.GetCount() + 1),
                                 {{off + i, off + j}, {off + i + 0.5, off + j}}));
    };
    MArray<DM_CURVE> few, many;
    lattice(0, few);
    lattice(0, many);
    lattice(1e3, many);
    MArray<zel::lib::DM_OPEN_END> a, b;
    MDomainGeometry::FindOpenEnds(few, a);
    MDomainGeometry::FindOpenEnds(many, b);
    ASSERT_EQ(a.GetCount(), 16);
    ASSERT_EQ(b.GetCount(), 32);
    for (int i = 0; i < a.GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].curve, b[i].curve);
        EXPECT_EQ(a[i].gap, b[i].gap);
        EXPECT_EQ(a[i].otherCurve, b[i].otherCurve);
        EXPECT_EQ(a[i].other.x, b[i].other.x);
        EXPECT_EQ(a[i].other.y, b[i].other.y);
    }
}

// Open ends against a brute-force search over every pair of ends, on
// layouts that stress an indexed search: columns of ends of equal x (aligned
// walls), ends a hair inside and outside the merge distance, ends along one
// line, a column at x = -0 and +0 alike, and far outliers beside a dense
// cluster.
TEST(DomainGeometry, OpenEndsAsEveryPairSays) {
    constexpr double tol = zel::lib::MDomainMaker::kEndPointMerge;
    struct Layout {
        const char* name;
        std::function<void(Rng&, std::vector<std::pair<DM_VTEX, DM_VTEX>>&)> make;
    };
    const Layout layouts[] = {
        {"aligned columns",
         [](Rng& rng, auto& segs) {
             for (int i = 0; i < 400; ++i) {
                 const double x = std::floor(Uniform(rng, 0, 8)), y = std::floor(Uniform(rng, 0, 50));
                 segs.push_back({{x, y}, {x, y + std::floor(Uniform(rng, 1, 4))}});
             }
         }},
        {"near the merge distance",
         [](Rng& rng, auto& segs) {
             for (int i = 0; i < 300; ++i) {
                 const DM_VTEX a{Uniform(rng, 0, 3), Uniform(rng, 0, 3)};
                 const double off = tol * (i % 2 ? 0.999 : 1.001);
                 segs.push_back({a, {a.x + 1, a.y}});
                 segs.push_back({{a.x + off, a.y - (i % 3 ? off : 0)}, {a.x, a.y + 2}});
             }
         }},
        {"on one line",
         [](Rng& rng, auto& segs) {
             for (int i = 0; i < 300; ++i) {
                 const double x = Uniform(rng, 0, 100);
                 segs.push_back({{x, 5}, {x + Uniform(rng, 0.01, 1), 5}});
             }
         }},
        {"signed zeros in one column",
         [](Rng& rng, auto& segs) {
             for (int i = 0; i < 200; ++i) {
                 const double x = i % 2 ? -0.0 : 0.0, y = std::floor(Uniform(rng, 0, 60)) * 0.5;
                 segs.push_back({{x, y}, {Uniform(rng, 1, 50), Uniform(rng, -5, 35)}});
             }
         }},
        {"cluster and outliers",
         [](Rng& rng, auto& segs) {
             for (int i = 0; i < 400; ++i) {
                 const DM_VTEX a{Uniform(rng, 0, 1e-3), Uniform(rng, 0, 1e-3)};
                 segs.push_back({a, {a.x + 1e-4, a.y + Uniform(rng, -1e-4, 1e-4)}});
             }
             segs.push_back({{1e6, 1e6}, {1e6 + 1, 1e6}});
             segs.push_back({{-5e5, 3}, {-5e5, 4}});
         }},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        Rng rng(7);
        std::vector<std::pair<DM_VTEX, DM_VTEX>> segs;
        layout.make(rng, segs);
        MArray<DM_CURVE> curves;
        std::vector<DM_VTEX> ends;
        for (size_t i = 0; i < segs.size(); ++i) {
            curves.Add(Curve(static_cast<uint32_t>(i + 1), {segs[i].first, segs[i].second}));
            ends.push_back(segs[i].first);
            ends.push_back(segs[i].second);
        }
        auto meet = [&](const DM_VTEX& a, const DM_VTEX& b) {
            return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
        };
        std::vector<size_t> open;
        for (size_t i = 0; i < ends.size(); ++i) {
            bool met = false;
            for (size_t j = 0; j < ends.size() && !met; ++j) met = j != i && meet(ends[i], ends[j]);
            if (!met) open.push_back(i);
        }
        MArray<zel::lib::DM_OPEN_END> found;
        MDomainGeometry::FindOpenEnds(curves, found);
        ASSERT_EQ(found.GetCount(), static_cast<int>(open.size()));
        for (size_t k = 0; k < open.size(); ++k) {
            const zel::lib::DM_OPEN_END& e = found[static_cast<int>(k)];
            const DM_VTEX& p = ends[open[k]];
            ASSERT_EQ(e.at.x, p.x);
            ASSERT_EQ(e.at.y, p.y);
            ASSERT_EQ(e.curve, static_cast<uint32_t>(open[k] / 2 + 1));
            double nearest = -1;
            for (size_t j : open)
                if (j != open[k]) {
                    const double d = std::hypot(ends[j].x - p.x, ends[j].y - p.y);
                    if (nearest < 0 || d < nearest) nearest = d;
                }
            ASSERT_EQ(e.gap, nearest) << "end " << k;
            if (nearest >= 0) {
                ASSERT_EQ(std::hypot(e.other.x - p.x, e.other.y - p.y), nearest);
            }
        }
    }
}

// Real drawings, read, noded and made into domains as a host does: every
// ring runs along its curves and measures as GEOS measures its polygon. The
// plate sample is clean, so its faces also equal GEOS polygonize's.
TEST(DomainGeometry, RealDrawings) {
    const std::filesystem::path root(ZEL_TEST_SOURCE_DIR);
    std::vector<std::filesystem::path> files{root / "samples" / "plate.dxf"};
    const std::filesystem::path shared = root / ".." / "shared" / "drawings";
    // Drawings of many text outlines that the domain maker's division still
    // takes seconds over with noding; they say nothing more about rings.
    const char* slow[] = {"text_fonts",      "text_mirror", "text_oblique", "text_stacked",
                          "text_alignments", "xclip",       "BlockClipped"};
    std::error_code ec;
    if (std::filesystem::is_directory(shared, ec))
        for (const auto& e : std::filesystem::recursive_directory_iterator(shared, ec)) {
            const std::string name = e.path().filename().string();
            bool skip = e.path().extension() != ".dxf" || e.file_size() >= 100000;
            for (const char* s : slow) skip = skip || name.find(s) != std::string::npos;
            if (!skip) files.push_back(e.path());
        }
    std::sort(files.begin() + 1, files.end());
    int checked = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        zel::lib::MDxfReader reader;
        if (!reader.ReadFile(f.c_str())) continue;
        zel::lib::MCurveNoder noder;
        MArray<DM_CURVE> curves;
        MArray<zel::lib::NODED_PIECE> pieces;
        noder.Run(reader.GetCurves(), curves, pieces);
        const MDomainGeometry g = Domains(curves);
        CheckRings(g, curves, false);
        if (f == files[0]) {
            EXPECT_EQ(g.GetCount(), 10);  // noded: the two loose lines cross
            CompareWithPolygonize(g, curves);
        }
        ++checked;
    }
    EXPECT_GE(checked, 1);
}

}  // namespace
