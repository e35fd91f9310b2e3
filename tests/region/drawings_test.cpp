// Drawings as CAD programs write them, through the DXF reader, the curve
// noder and the domain maker (the path of `zel domain make FILE --node`):
// the small drawings of repro/ and small drawings of nearly tangent curves
// give their known domains at the default chord tolerance and at half and
// double it, and every drawing of the shared corpus gives the faces GEOS
// finds on the same flattened curves (GEOSNode, then GEOSPolygonize), within
// a time limit per drawing. The shared drawings' tests skip when the drawings
// are not next to the source tree.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "region/domain_probe.h"
#include "support/drawing_chords.h"
#include "support/geos_oracle.h"
#include "zel/region/MCurveNoder.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/MDxfReader.h"
#include "zel/region/curve_file.h"

namespace {

namespace fs = std::filesystem;
using zel::MArray;
using zel::lib::DM_CURVE;
using zel::lib::DM_SURF;
using zel::lib::DM_SURF_SUB;
using zel::lib::DM_VTEX;

fs::path DrawingsDir() { return fs::path(ZEL_TEST_SOURCE_DIR) / ".." / "shared" / "drawings"; }

int Nearest(const MArray<DM_VTEX>& pts, DM_VTEX p) {
    int best = 0;
    double bestD = INFINITY;
    for (int i = 0; i < pts.GetCount(); ++i) {
        const double d = std::hypot(pts[i].x - p.x, pts[i].y - p.y);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Area of a loop of the maker: each of its curves walked from the loop's
// vertex to the next, mid points included (a closed curve may be walked
// through its ends). Summed about the loop's first vertex, so that a drawing
// far from the origin keeps its areas' digits.
double LoopArea(const MArray<int>& vtex, const MArray<int>& curv, const MArray<int>& dirs,
                const MArray<DM_VTEX>& coord, const std::map<int, const DM_CURVE*>& byId) {
    double a = 0;
    const DM_VTEX o = vtex.IsEmpty() ? DM_VTEX{0, 0} : coord[vtex[0]];
    for (int i = 0; i < curv.GetCount() && i + 1 < vtex.GetCount(); ++i) {
        const MArray<DM_VTEX>& pts = byId.at(curv[i])->points;
        const int n = pts.GetCount();
        const int ip = Nearest(pts, coord[vtex[i]]), iq = Nearest(pts, coord[vtex[i + 1]]);
        const bool closed = pts[0].x == pts[n - 1].x && pts[0].y == pts[n - 1].y;
        const bool forward = dirs.GetCount() == curv.GetCount() ? dirs[i] == 0 : ip < iq;
        // The points walked: to iq, around through the ends when the curve
        // is closed (m distinct points) and its loop needs it.
        const int m = n - 1;
        int steps = forward ? iq - ip : ip - iq;
        if (closed) steps = steps <= 0 ? steps + m : steps;
        std::vector<int> walk{ip};
        for (int k = ip, s = 0; s < std::abs(steps); ++s) {
            k += (forward == (steps > 0)) ? 1 : -1;
            if (closed) k = (k % m + m) % m;
            walk.push_back(k);
        }
        for (size_t k = 0; k + 1 < walk.size(); ++k) {
            const DM_VTEX u{pts[walk[k]].x - o.x, pts[walk[k]].y - o.y};
            const DM_VTEX v{pts[walk[k + 1]].x - o.x, pts[walk[k + 1]].y - o.y};
            a += u.x * v.y - v.x * u.y;
        }
    }
    return std::fabs(a) / 2;
}

// The faces a pipeline found: areas (holes taken out), ascending.
struct Faces {
    std::vector<double> areas;
    double chord = 0;  // the chord tolerance the reader used
    double diagonal = 0;
};

double Diagonal(const MArray<DM_CURVE>& curves) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const DM_CURVE& c : curves) {
        for (const DM_VTEX& p : c.points) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    return x1 >= x0 ? std::hypot(x1 - x0, y1 - y0) : 0;
}

// The domains of the noded curves, as `zel domain make --node` finds them
// (or by the maker's plain scan).
std::vector<double> MakerAreas(const MArray<DM_CURVE>& drawn, double snap, bool plain = false) {
    zel::lib::MCurveNoder noder;
    noder.SetSnapTolerance(snap);
    MArray<DM_CURVE> noded;
    MArray<zel::lib::NODED_PIECE> pieces;
    noder.Run(drawn, noded, pieces);
    zel_test::DomainProbe maker;
    maker.m_bPlainScan = plain;
    MArray<DM_CURVE> copy = noded;
    zel::lib::add_curves(maker, copy);
    maker.MakeDomain();
    MArray<DM_SURF> result;
    MArray<DM_VTEX> coord;
    maker.GetResultSurf(result);
    maker.GetResultVtexCoord(coord);
    std::map<int, const DM_CURVE*> byId;
    for (const DM_CURVE& c : noded) byId[static_cast<int>(c.id)] = &c;
    std::vector<double> areas;
    for (const DM_SURF& s : result) {
        double a = LoopArea(s.VtexArray, s.CurvArray, s.CurvDirArray, coord, byId);
        for (const DM_SURF_SUB& h : s.SubArray)
            a -= LoopArea(h.VtexArray, h.CurvArray, h.CurvDirArray, coord, byId);
        areas.push_back(a);
    }
    std::sort(areas.begin(), areas.end());
    return areas;
}

// GEOS's faces of the same flattened curves, their end points joined as the
// maker joins them.
std::vector<double> GeosAreas(MArray<DM_CURVE> drawn) {
    zel_test::JoinCurveEnds(drawn);
    std::vector<zel_test::GeosSegment> segs;
    zel_test::ForEachChord(drawn, [&](double x1, double y1, double x2, double y2) {
        segs.push_back({x1, y1, x2, y2});
    });
    zel_test::GeosOracle geos;
    return geos.FaceAreas(geos.Node(segs));
}

bool Read(const fs::path& file, double chord, MArray<DM_CURVE>& curves, double& used) {
    zel::lib::MDxfReader reader;
    reader.SetChordTolerance(chord);
    if (!reader.ReadFile(file.c_str())) return false;
    curves = reader.GetCurves();
    used = reader.GetChordTolerance();
    return true;
}

// Faces of no area: below 1e-12 of the drawing's squared diagonal (GEOS
// keeps the slivers of rounding where several segments cross near one point).
std::vector<double> WithArea(const std::vector<double>& areas, double diagonal) {
    std::vector<double> out;
    for (double a : areas)
        if (a > 1e-12 * diagonal * diagonal) out.push_back(a);
    return out;
}

bool ReadText(const std::string& text, double chord, MArray<DM_CURVE>& curves, double& used) {
    zel::lib::MDxfReader reader;
    reader.SetChordTolerance(chord);
    if (!reader.ReadText(text)) return false;
    curves = reader.GetCurves();
    used = reader.GetChordTolerance();
    return true;
}

std::string Dxf(const std::string& entities) {
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string Line(DM_VTEX a, DM_VTEX b) {
    char t[200];
    std::snprintf(t, sizeof t, "0\nLINE\n10\n%.17g\n20\n%.17g\n11\n%.17g\n21\n%.17g\n", a.x, a.y,
                  b.x, b.y);
    return t;
}

std::string Lines(const std::vector<DM_VTEX>& pts) {
    std::string s;
    for (size_t i = 0; i + 1 < pts.size(); ++i) s += Line(pts[i], pts[i + 1]);
    return s;
}

std::string Circle(DM_VTEX c, double r) {
    char t[120];
    std::snprintf(t, sizeof t, "0\nCIRCLE\n10\n%.17g\n20\n%.17g\n40\n%.17g\n", c.x, c.y, r);
    return t;
}

// The faces of a drawing at the default chord tolerance and at half and
// double it, by the maker's fast and plain scans alike: as many as GEOS finds
// on the same drawing cut into chords a thousand times finer (`faces`), of
// the same areas.
void ExpectFacesOfTheTrueCurves(const std::string& entities, int faces) {
    const std::string text = Dxf(entities);
    MArray<DM_CURVE> curves;
    double chord = 0, fine = 0;
    ASSERT_TRUE(ReadText(text, 0, curves, chord));
    ASSERT_TRUE(ReadText(text, chord / 1000, curves, fine));
    const double diagonal = Diagonal(curves);
    const std::vector<double> theirs = WithArea(GeosAreas(curves), diagonal);
    EXPECT_EQ(static_cast<int>(theirs.size()), faces);
    for (double factor : {1.0, 0.5, 2.0}) {
        double used = 0;
        ASSERT_TRUE(ReadText(text, chord * factor, curves, used));
        for (bool plain : {false, true}) {
            SCOPED_TRACE(std::to_string(factor) + " x " + std::to_string(chord) +
                         (plain ? ", plain scan" : ", fast scan"));
            const std::vector<double> ours = WithArea(MakerAreas(curves, 0, plain), diagonal);
            EXPECT_EQ(ours.size(), theirs.size());
            if (ours.size() != theirs.size()) continue;
            for (size_t i = 0; i < ours.size(); ++i)
                EXPECT_NEAR(ours[i], theirs[i], 4 * used * std::sqrt(theirs[i]));
        }
    }
}

// Curves that come within 6e-8 of a curved one on its inner side, where its
// chords cut in by up to the chord tolerance, and lines ending on a curved
// one, give the faces of the true curves.
TEST(DrawnCurves, NearlyTangentCurvesKeepTheFacesOfTheTrueCurves) {
    const double gap = 6e-8;
    // The ellipse x^2/4 + y^2 = 1 at parameter t, and its outer normal.
    auto ellipse = [](double t) { return DM_VTEX{2 * std::cos(t), std::sin(t)}; };
    auto ellipseOut = [](double t) {
        const double nx = std::cos(t), ny = 2 * std::sin(t), n = std::hypot(nx, ny);
        return DM_VTEX{nx / n, ny / n};
    };
    // The cubic arch with control points (0, 0), (0, 2), (4, 2), (4, 0).
    auto arch = [](double u) {
        const double v = 1 - u;
        return DM_VTEX{12 * v * u * u + 4 * u * u * u, 6 * v * u};
    };
    auto archOut = [](double u) {
        const double tx = 24 * u - 24 * u * u, ty = 6 - 12 * u, n = std::hypot(tx, ty);
        return DM_VTEX{-ty / n, tx / n};
    };
    auto off = [](DM_VTEX p, DM_VTEX n, double d) { return DM_VTEX{p.x + n.x * d, p.y + n.y * d}; };
    const std::string ellipseText =
        "0\nELLIPSE\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n";
    const std::string archText =
        "0\nSPLINE\n70\n8\n71\n3\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
        "10\n0\n20\n0\n10\n0\n20\n2\n10\n4\n20\n2\n10\n4\n20\n0\n" +
        Line({0, 0}, {4, 0});
    const DM_VTEX e = off(ellipse(0.7), ellipseOut(0.7), -gap),
                  s = off(arch(0.37), archOut(0.37), -gap);
    // The small circle and ellipse touch the unit circle from inside at 0.4
    // rad, but for the gap.
    const double a = 0.4, small = 0.3;
    const DM_VTEX inner{(1 - small - gap) * std::cos(a), (1 - small - gap) * std::sin(a)};
    char innerEllipse[200];
    const double ec = 1 - 0.5 - gap;
    std::snprintf(innerEllipse, sizeof innerEllipse,
                  "0\nELLIPSE\n10\n%.17g\n20\n%.17g\n11\n%.17g\n21\n%.17g\n40\n0.2\n41\n0\n42\n"
                  "6.283185307179586\n",
                  ec * std::cos(a), ec * std::sin(a), 0.5 * std::cos(a), 0.5 * std::sin(a));
    const DM_VTEX far{(ec - 0.5) * std::cos(a), (ec - 0.5) * std::sin(a)};
    const DM_VTEX onEllipse = off(ellipse(1.1), ellipseOut(1.1), 5e-9), onArch = arch(0.37);
    const struct {
        const char* what;
        std::string entities;
        int faces;
    } cases[] = {
        {"an ellipse's ends of its major axis joined through a corner just short of it",
         ellipseText + Lines({{2, 0}, e, {-2, 0}}), 2},
        {"a spline arch's ends joined through a corner just short of it",
         archText + Lines({{0, 0}, s, {4, 0}}), 2},
        {"a circle in a circle, nearly touching it", Circle({0, 0}, 1) + Circle(inner, small), 2},
        {"an ellipse in a circle, nearly touching it at the end of its major axis, the other end "
         "joined to the circle",
         Circle({0, 0}, 1) + innerEllipse + Line(far, {-std::cos(a), -std::sin(a)}), 2},
        {"lines from a point 5e-9 off an ellipse back to its start",
         ellipseText + Lines({onEllipse, {onEllipse.x, 3}, {3, 3}, {3, 0}, {2, 0}}), 2},
        {"lines from a point of a spline arch back to its end",
         archText + Lines({onArch, {onArch.x, 3}, {5, 3}, {5, 0}, {4, 0}}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFacesOfTheTrueCurves(c.entities, c.faces);
    }
}

// A loop a hair inside a closed curved curve (one corner 6e-8 inside it, a
// curve 6e-8 inside it) is its hole: the chords pass just outside the corner
// that lies in their caps, and the loop must still be found inside them,
// whichever of its vertices is probed.
TEST(DrawnCurves, LoopsAHairInsideACurvedCurveAreItsHoles) {
    const double gap = 6e-8, pi = 3.141592653589793;
    struct Outer {
        const char* what;
        std::string text;
        DM_VTEX centre;
        // The curve's point and outer unit normal at parameter t.
        std::function<DM_VTEX(double)> at, out;
        std::vector<double> params;
    };
    auto unit = [](double x, double y) {
        const double n = std::hypot(x, y);
        return DM_VTEX{x / n, y / n};
    };
    const std::vector<double> angles{0, 0.3, pi / 2, 2.5, pi, 4.4};
    const Outer outers[] = {
        {"an ellipse",
         "0\nELLIPSE\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n",
         {0, 0},
         [](double t) { return DM_VTEX{2 * std::cos(t), std::sin(t)}; },
         [&](double t) { return unit(std::cos(t), 2 * std::sin(t)); },
         angles},
        {"a circle", Circle({1, 1}, 1), {1, 1},
         [](double t) { return DM_VTEX{1 + std::cos(t), 1 + std::sin(t)}; },
         [](double t) { return DM_VTEX{std::cos(t), std::sin(t)}; }, angles},
        {"a closed polyline of two half circles",
         "0\nLWPOLYLINE\n90\n2\n70\n1\n10\n-1\n20\n0\n42\n1\n10\n1\n20\n0\n42\n1\n",
         {0, 0}, [](double t) { return DM_VTEX{std::cos(t), std::sin(t)}; },
         [](double t) { return DM_VTEX{std::cos(t), std::sin(t)}; }, angles},
        // The cubic arch with control points (0, 0), (0, 2), (4, 2), (4, 0),
        // closed by a line.
        {"a spline arch",
         "0\nSPLINE\n70\n8\n71\n3\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
         "10\n0\n20\n0\n10\n0\n20\n2\n10\n4\n20\n2\n10\n4\n20\n0\n" +
             Line({0, 0}, {4, 0}),
         {2, 0.6},
         [](double u) {
             const double v = 1 - u;
             return DM_VTEX{12 * v * u * u + 4 * u * u * u, 6 * v * u};
         },
         [&](double u) { return unit(-(6 - 12 * u), 24 * u - 24 * u * u); },
         {0.05, 0.2, 0.37, 0.5, 0.8}},
    };
    struct Case {
        std::string what, entities;
    };
    std::vector<Case> cases;
    for (const Outer& o : outers)
        for (double t : o.params) {
            // A triangle with a corner 6e-8 inside the curve at t, its other
            // corners across the centre.
            const DM_VTEX c = o.at(t), n = o.out(t);
            const DM_VTEX p{c.x - gap * n.x, c.y - gap * n.y};
            const DM_VTEX d = unit(p.x - o.centre.x, p.y - o.centre.y);
            const DM_VTEX q{o.centre.x - 0.25 * d.x - 0.2 * d.y, o.centre.y - 0.25 * d.y + 0.2 * d.x};
            const DM_VTEX r{o.centre.x - 0.25 * d.x + 0.2 * d.y, o.centre.y - 0.25 * d.y - 0.2 * d.x};
            cases.push_back({std::string("a triangle in ") + o.what + " at " + std::to_string(t),
                             o.text + Lines({p, q, r, p})});
        }
    // Ellipses 6e-8 inside a circle at the ends of their major axes.
    for (double a : angles) {
        const double ec = 1 - 0.5 - gap;
        char ellipse[200];
        std::snprintf(ellipse, sizeof ellipse,
                      "0\nELLIPSE\n10\n%.17g\n20\n%.17g\n11\n%.17g\n21\n%.17g\n40\n0.2\n41\n0\n"
                      "42\n6.283185307179586\n",
                      ec * std::cos(a), ec * std::sin(a), 0.5 * std::cos(a), 0.5 * std::sin(a));
        cases.push_back({"an ellipse in a circle at " + std::to_string(a),
                         Circle({0, 0}, 1) + ellipse});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFacesOfTheTrueCurves(c.entities, 2);
    }
}

// Drawings of repro/ give their faces at the default chord tolerance and at
// half and double it.
TEST(RealDrawings, ReproDrawingsGiveTheirDomains) {
    const fs::path dir = DrawingsDir() / "repro";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no drawings at " << dir;
    const struct {
        const char* file;
        double snap;
        int domains;
    } cases[] = {
        {"circ_line5.dxf", 0, 2},   // a circle cut by a line through one of its chord points
        {"endmid.dxf", 0, 2},       // lines ending on a circle between its even chord points
        {"fig8_closed.dxf", 0, 2},  // a closed spline crossing itself at one of its points
        {"g_r1.dxf", 0, 9},         // a square with a small circle on each corner
        {"ov1.dxf", 0.0003, 3},     // snapping onto a sub-edge drawn twice, near collinear
    };
    for (const auto& c : cases) {
        const fs::path file = dir / c.file;
        if (!fs::exists(file)) continue;
        MArray<DM_CURVE> curves;
        double chord = 0;
        ASSERT_TRUE(Read(file, 0, curves, chord)) << file;
        for (double factor : {1.0, 0.5, 2.0}) {
            SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(factor) + " x " +
                         std::to_string(chord));
            double used = 0;
            ASSERT_TRUE(Read(file, chord * factor, curves, used));
            const std::vector<double> ours = MakerAreas(curves, c.snap);
            EXPECT_EQ(static_cast<int>(ours.size()), c.domains);
        }
    }
}

// What one drawing gave, computed in a child process so that a drawing that
// runs too long can be stopped.
struct Outcome {
    enum Kind { kRead, kUnread, kTimeout, kCrash } kind = kCrash;
    double chord = 0, diagonal = 0, seconds = 0;
    std::vector<double> ours, theirs;
};

void WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

Outcome RunPipeline(const fs::path& file, int limitSeconds,
                    const zel_test::DrawingTransform& transform) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        MArray<DM_CURVE> curves;
        double chord = 0;
        int32_t header[2] = {0, 0};
        if (!Read(file, 0, curves, chord)) {
            WriteAll(fds[1], header, sizeof header);
            _exit(0);
        }
        transform.Apply(curves);
        chord *= transform.LengthFactor();
        const auto start = std::chrono::steady_clock::now();
        const std::vector<double> ours = MakerAreas(curves, 0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::vector<double> theirs = GeosAreas(curves);
        const double values[3] = {chord, Diagonal(curves), seconds};
        header[0] = static_cast<int32_t>(ours.size());
        header[1] = static_cast<int32_t>(theirs.size()) + 1;
        WriteAll(fds[1], header, sizeof header);
        WriteAll(fds[1], values, sizeof values);
        WriteAll(fds[1], ours.data(), ours.size() * sizeof(double));
        WriteAll(fds[1], theirs.data(), theirs.size() * sizeof(double));
        _exit(0);
    }
    close(fds[1]);
    Outcome out;
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) == 0) {
            kill(child, SIGKILL);
            out.kind = Outcome::kTimeout;
            break;
        }
        char buf[65536];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (out.kind == Outcome::kTimeout) return out;
    int32_t header[2];
    if (bytes.size() < sizeof header) return out;
    std::memcpy(header, bytes.data(), sizeof header);
    if (header[1] == 0) {
        out.kind = Outcome::kUnread;
        return out;
    }
    const size_t ours = static_cast<size_t>(header[0]), theirs = static_cast<size_t>(header[1] - 1);
    double values[3];
    if (bytes.size() != sizeof header + sizeof values + (ours + theirs) * sizeof(double))
        return out;
    const char* at = bytes.data() + sizeof header;
    std::memcpy(values, at, sizeof values);
    at += sizeof values;
    out.ours.resize(ours);
    out.theirs.resize(theirs);
    // A drawing may have no faces: an empty vector's data() may be null.
    if (ours > 0) std::memcpy(out.ours.data(), at, ours * sizeof(double));
    if (theirs > 0)
        std::memcpy(out.theirs.data(), at + ours * sizeof(double), theirs * sizeof(double));
    out.kind = Outcome::kRead;
    out.chord = values[0];
    out.diagonal = values[1];
    out.seconds = values[2];
    return out;
}

// The faces agree: as many, and each area within what a chord tolerance
// along its boundary allows (the same flattened curves on both sides, so
// only rounding at crossings should differ).
std::string Disagreement(const Outcome& o) {
    const std::vector<double> ours = WithArea(o.ours, o.diagonal);
    const std::vector<double> theirs = WithArea(o.theirs, o.diagonal);
    if (ours.size() != theirs.size())
        return std::to_string(ours.size()) + " faces, GEOS " + std::to_string(theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        const double tol = 4 * o.chord * std::sqrt(theirs[i]) + 1e-9 * o.diagonal * o.diagonal;
        if (std::fabs(ours[i] - theirs[i]) > tol)
            return "face " + std::to_string(i) + ": area " + std::to_string(ours[i]) + ", GEOS " +
                   std::to_string(theirs[i]);
    }
    return "";
}

bool Optimised() {
#ifdef NDEBUG
    return true;
#else
    return false;
#endif
}

// Every drawing of the corpus against GEOS. In builds without optimisation
// the drawings over 200 KB are left out (the rest take about 5 s there, all
// of them about 2 minutes); ZEL_ALL_DRAWINGS=1 takes them all,
// ZEL_DRAWINGS_REPORT=1 prints each drawing's time, faces and difference;
// ZEL_DRAWINGS_TRANSFORM (tests/support/drawing_chords.h) moves, scales,
// turns or doubles every drawing's curves after reading, for both pipelines.
TEST(RealDrawings, AgreeWithGeos) {
    const fs::path dir = DrawingsDir();
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no drawings at " << dir;
    // Drawings whose faces differ from GEOS's, each with the reason.
    // "open:" marks a fault being mended; a drawing that agrees again is
    // named in the output so its line can go.
    const std::map<std::string, std::string> known = {
        // Lines that end a rounding error short of another curve (5e-13 on
        // a drawing 3,700 wide; ends placed through block transforms): the
        // noder makes cut points within 1e-12 of the drawing's size one
        // point, so the face closes; GEOS leaves the gap open and merges the
        // face into its neighbour (with that merge off the faces agree).
        {"ezdxf/exploration__BlockClippedBasicTransform.dxf",
         "ends a rounding error apart joined (48, GEOS 47)"},
        // The drawings below: lines that end a rounding error short of
        // another line's inside (ends placed through block transforms,
        // text drawn turned or slanted). The noder cuts a line at an end
        // within 1e-12 of the drawing's size of it, so the face closes;
        // GEOS leaves the gap open and merges the face into its neighbour.
        // Each: our faces, GEOS's, the cuts at such ends and their largest gap.
        {"bjnortier-dxf/test__resources__Ceco.NET-Architecture-Tm-53.dxf",
         "ends a rounding error from a line (988 faces, GEOS 921; 114 such cuts, gaps up to "
         "8e-13)"},
        {"bjnortier-dxf/test__resources__floorplan.dxf",
         "ends a rounding error from a line (623 faces, GEOS 539; 180 such cuts, gaps up to "
         "7.4e-13)"},
        {"bjnortier-dxf/test__resources__issue52.dxf",
         "ends a rounding error from a line (34 faces, GEOS 28; 14 such cuts, gaps up to 2.4e-11, "
         "coordinates up to 3.7e3)"},
        {"dxf-parser/samples__data__api-cw750-details.dxf",
         "ends a rounding error from a line (1789 faces, GEOS 1772; 303 such cuts, gaps up to "
         "1.8e-12)"},
        {"ezdxf/examples_dxf__multi_insert_with_attribs.dxf",
         "ends a rounding error from a line (50 faces, GEOS 40; 10 such cuts, gaps up to 4.3e-15)"},
        {"ezdxf/examples_dxf__text.dxf",
         "ends a rounding error from a line (101 faces, GEOS 91; 12 such cuts, gaps up to "
         "1.5e-12)"},
        {"ezdxf/examples_dxf__text_negative_extrusion.dxf",
         "ends a rounding error from a line (138 faces, GEOS 129; 9 such cuts, gaps up to "
         "1.7e-12)"},
        {"ezdxf/examples_dxf__text_oblique_rotate.dxf",
         "ends a rounding error from a line (396 faces, GEOS 394; 6 such cuts, gaps up to "
         "2.5e-13)"},
        {"ezdxf/examples_dxf__uncommon.dxf",
         "ends a rounding error from a line (22 faces, GEOS 21; 1 such cut, gap 3.6e-15)"},
        {"ezdxf/examples_dxf__xclip.dxf",
         "ends a rounding error from a line (81 faces, GEOS 75; 21 such cuts, gaps up to 3.9e-15)"},
        {"ezdxf/exploration__BlockClipped_OriginOffset.dxf",
         "ends a rounding error from a line (16 faces, GEOS 13; 11 such cuts, gaps up to 3.6e-15)"},
        {"ezdxf/exploration__TransformedBlockClipped.dxf",
         "ends a rounding error from a line (32 faces, GEOS 29; 10 such cuts, gaps up to 2.7e-15)"},
        {"ezdxf/integration_tests__data__issue1106.dxf",
         "ends a rounding error from a line (6 faces, GEOS 5; 5 such cuts, gaps up to 3.1e-13)"},
        {"ezdxf/integration_tests__data__recover02.dxf",
         "ends a rounding error from a line (7 faces, GEOS 6; 1 such cut, gap 7e-17)"},
        {"repro/ov1.dxf",
         "ends a rounding error from a line (3 faces, GEOS 1; two lines 5e-13 short of a side, 4 "
         "such cuts)"},
    };
    zel_test::DrawingTransform transform;
    ASSERT_TRUE(transform.FromEnvironment()) << "ZEL_DRAWINGS_TRANSFORM: shift:D, scale:F, "
                                                "rotate:A (degrees) or twice, or several of "
                                                "them separated by commas";
    const bool all = Optimised() || std::getenv("ZEL_ALL_DRAWINGS") != nullptr;
    const int limit = Optimised() ? 5 : 30;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (!e.is_regular_file() || ext != ".dxf") continue;
        if (!all && e.file_size() > 200000) continue;
        files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    int compared = 0;
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, dir).string();
        SCOPED_TRACE(name);
        const Outcome o = RunPipeline(file, limit, transform);
        std::string why;
        if (o.kind == Outcome::kUnread) continue;  // the reader's errors are its own tests'
        if (o.kind == Outcome::kTimeout) why = "over " + std::to_string(limit) + " s";
        if (o.kind == Outcome::kCrash) why = "no result";
        if (o.kind == Outcome::kRead) {
            ++compared;
            why = Disagreement(o);
        }
        if (std::getenv("ZEL_DRAWINGS_REPORT"))
            std::printf("%-70s %6.2f s %5zu faces %s\n", name.c_str(), o.seconds,
                        WithArea(o.ours, o.diagonal).size(), why.c_str());
        auto k = known.find(name);
        if (k != known.end()) {
            if (why.empty())
                std::printf("%s agrees now: drop it from the known differences\n", name.c_str());
        } else {
            EXPECT_EQ(why, "");
        }
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
