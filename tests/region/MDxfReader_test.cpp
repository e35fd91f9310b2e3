// DXF drawings read into curves: fixtures written by an independent DXF
// writer (R12 and R2018) against that writer's own flattening, malformed
// files, layers, tolerances and nesting limits.
#include "zel/region/MDxfReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using zel::MArray;
using zel::lib::DM_CURVE;
using zel::lib::DM_VTEX;
using zel::lib::MDxfReader;

const std::string kData = std::string(ZEL_TEST_SOURCE_DIR) + "/tests/data/dxf/";

double DistToPolyline(DM_VTEX p, const std::vector<DM_VTEX>& line) {
    double best = INFINITY;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const DM_VTEX a = line[i], b = line[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        double s = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
        s = std::fmax(0, std::fmin(1, s));
        best = std::fmin(best, std::hypot(p.x - a.x - s * dx, p.y - a.y - s * dy));
    }
    return best;
}

double Dist(DM_VTEX a, DM_VTEX b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Expected {
    std::map<std::string, std::vector<DM_VTEX>> curves;
    std::map<std::string, int> skipped;
};

Expected ReadExpected(const std::string& path) {
    Expected e;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == "skipped") {
            int n = 0;
            words >> n;
            std::string what;
            std::getline(words >> std::ws, what);
            e.skipped[what] = n;
            continue;
        }
        std::vector<DM_VTEX>& pts = e.curves[name];
        DM_VTEX p;
        while (words >> p.x >> p.y) pts.push_back(p);
    }
    return e;
}

// Each fixture holds every entity kind the reader turns into curves (R12 has
// no LWPOLYLINE, SPLINE or ELLIPSE), mirrored and tilted entity systems,
// blocks placed twice with rotation, nested, with non-uniform and mirroring
// scale, and one that inserts itself. The writer's own flattening of each
// entity (to 1e-4) is the reference: the reader's curves have the same names,
// ends and shape, within the chord tolerance.
TEST(DxfReader, ReadsTheFixturesAsTheirWriterFlattensThem) {
    struct Case {
        const char* stem;
        int insUnits;
        int curves;
    } cases[] = {{"fixture_r12", -1, 32}, {"fixture_r2018", 4, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const Expected want = ReadExpected(kData + c.stem + ".expected");
        ASSERT_EQ(static_cast<int>(want.curves.size()), c.curves);
        MDxfReader reader;
        ASSERT_EQ(reader.ReadFile((kData + c.stem + ".dxf").c_str()), 1)
            << reader.GetError().GetString();
        EXPECT_EQ(reader.GetInsUnits(), c.insUnits);
        const double tol = reader.GetChordTolerance();
        EXPECT_GT(tol, 0.01);  // 1e-4 of a drawing some 300 units across
        EXPECT_LT(tol, 0.05);
        const MArray<DM_CURVE>& curves = reader.GetCurves();
        ASSERT_EQ(curves.GetCount(), c.curves);
        ASSERT_EQ(reader.GetSourceCount(), c.curves);
        for (int i = 0; i < curves.GetCount(); ++i) {
            const std::string name = reader.GetCurveName(i).GetString();
            SCOPED_TRACE(name);
            EXPECT_EQ(curves[i].id, static_cast<uint32_t>(i + 1));
            auto it = want.curves.find(name);
            ASSERT_NE(it, want.curves.end());
            const std::vector<DM_VTEX>& ref = it->second;
            std::vector<DM_VTEX> mine(curves[i].points.begin(), curves[i].points.end());
            const bool straight = ref.size() == 2;
            EXPECT_EQ(mine.size() == 2, straight);
            // Ends as the writer has them; an arc in a mirrored block may run
            // either way round, and a whole circle may start anywhere.
            const DM_VTEX a = mine.front(), b = mine.back();
            if (Dist(ref.front(), ref.back()) < 1e-9) {
                EXPECT_TRUE(a.x == b.x && a.y == b.y);
            } else {
                const bool same = Dist(a, ref.front()) < 1e-7 && Dist(b, ref.back()) < 1e-7;
                const bool reversed = Dist(a, ref.back()) < 1e-7 && Dist(b, ref.front()) < 1e-7;
                EXPECT_TRUE(same || reversed)
                    << a.x << " " << a.y << " / " << ref.front().x << " " << ref.front().y;
                if (reader.GetSource(i).inserts.IsEmpty()) {
                    EXPECT_TRUE(same);
                }
            }
            // Every point of ours lies on the curve; the curve stays within
            // the chord tolerance of our chords.
            for (const DM_VTEX& p : mine) EXPECT_LT(DistToPolyline(p, ref), 1e-4 + 1e-9);
            for (const DM_VTEX& p : ref) EXPECT_LT(DistToPolyline(p, mine), tol + 1e-9);
        }
        std::map<std::string, int> skipped;
        for (const auto& s : reader.GetSkippedCounts()) skipped[s.what.GetString()] = s.count;
        EXPECT_EQ(skipped, want.skipped);
    }
}

// Group pairs for hand-made drawings: "0\nSECTION\n2\nENTITIES\n..." from a
// list of code, value pairs.
std::string Dxf(std::initializer_list<std::pair<int, const char*>> groups) {
    std::string s;
    for (const auto& [code, value] : groups) s += std::to_string(code) + "\n" + value + "\n";
    return s;
}

TEST(DxfReader, RefusesMalformedFilesWithTheLineAndKeepsNothing) {
    const std::string good = Dxf({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "LINE"},
                                  {8, "0"},
                                  {10, "0"},
                                  {20, "0"},
                                  {11, "1"},
                                  {21, "0"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"0\nSECTION\n2" + std::string(1, '\0') + "\nENTITIES\n", "line 3: contains a zero byte"},
        {"0\nSECTION\n2\nENTI" + std::string(1, '\0') + "TIES\n", "line 4: contains a zero byte"},
        {"0\nSECTION\n+2\nENTITIES\n", "line 3: '+2' is not a group code"},
        {"0\nSECTION\n0000001072\nENTITIES\n", "line 3: '0000001072' is not a group code"},
        {"  0\nSECTION\nx\nENTITIES\n", "line 3: 'x' is not a group code"},
        {"0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n", "line 8: the file ends before ENDSEC"},
        {"0\nSECTION\n2\nENTITIES\n0\nLINE\n10",
         "line 7: the group code 10 has no value (the file ends)"},
        {"0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\nmm\n0\nENDSEC\n",
         "line 8: 'mm' is not a whole number (group code 70)"},
        {"0\nSECTION\n0\nLINE\n", "line 1: a SECTION without its name (group code 2)"},
        {"0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n0\nENDSEC\n",
         "line 11: 'ENDSEC' before ENDBLK"},
        {"", "line 1: no DXF groups (an empty file)"},
    };
    for (const Case& c : cases) {
        MDxfReader reader;
        ASSERT_EQ(reader.ReadText(good), 1);
        ASSERT_EQ(reader.GetCurves().GetCount(), 1);
        EXPECT_EQ(reader.ReadText(c.text), 0) << c.text;
        EXPECT_STREQ(reader.GetError().GetString(), c.error);
        EXPECT_TRUE(reader.GetCurves().IsEmpty());
        EXPECT_EQ(reader.GetSourceCount(), 0);
        EXPECT_TRUE(reader.GetSkippedCounts().IsEmpty());
    }
    MDxfReader reader;
    EXPECT_EQ(reader.ReadText(good + "\n\n\x1a"), 1) << "after EOF nothing is read";
    // Group codes padded with zeros, blanks and tabs, as some writers pad them.
    ASSERT_EQ(reader.ReadText("0000000000\nSECTION\n\t2 \nENTITIES\n 0\nLINE\n  8\n0\n"
                              "000000010\n0\n0000000020\n0\n11\n1\n  21\t\n0\n0\nENDSEC\n0\nEOF\n"),
              1)
        << reader.GetError().GetString();
    ASSERT_EQ(reader.GetCurves().GetCount(), 1);
    EXPECT_EQ(reader.GetCurves()[0].points[1].x, 1);
    EXPECT_EQ(reader.ReadFile("/nonexistent/drawing.dxf"), 0);
    EXPECT_NE(reader.GetError().Find("cannot read"), -1);
}

TEST(DxfReader, TakesOnlyTheLayersAsked) {
    MDxfReader reader;
    reader.AddLayer("outline");  // case does not matter
    ASSERT_EQ(reader.ReadFile((kData + "fixture_r2018.dxf").c_str()), 1);
    std::vector<std::string> names;
    for (int i = 0; i < reader.GetSourceCount(); ++i) {
        const zel::lib::DXF_SOURCE s = reader.GetSource(i);
        EXPECT_STREQ(s.layer.GetString(), "OUTLINE");
        EXPECT_STREQ(reader.GetSourceLayer(i), "OUTLINE");
        names.push_back(MDxfReader::CurveName(s).GetString());
    }
    // The closed polyline on OUTLINE, and the block placed by the INSERT on
    // OUTLINE, whose entities are on layer 0 and take the INSERT's layer.
    ASSERT_EQ(names.size(), 4u + 7u);
    EXPECT_EQ(names[0], "POLYLINE#5C:0");
    EXPECT_EQ(names[4], "LINE#34@6B");
    std::map<std::string, int> skipped;
    for (const auto& s : reader.GetSkippedCounts()) skipped[s.what.GetString()] = s.count;
    EXPECT_EQ(skipped["LINE on another layer"], 2 + 2 + 1 + 1);
}

// A circle of radius 10 drawn alone: the default tolerance is 1e-4 of its
// diagonal; an absolute one overrides it. Either way every chord stays within
// the tolerance of the circle and is not needlessly short.
TEST(DxfReader, CutsCurvesIntoChordsWithinTheTolerance) {
    const std::string circle = Dxf({{0, "SECTION"},
                                    {2, "ENTITIES"},
                                    {0, "CIRCLE"},
                                    {5, "A1"},
                                    {8, "0"},
                                    {10, "5"},
                                    {20, "5"},
                                    {40, "10"},
                                    {0, "ENDSEC"},
                                    {0, "EOF"}});
    for (double given : {0.0, 0.5, 1e-3}) {
        MDxfReader reader;
        reader.SetChordTolerance(given);
        ASSERT_EQ(reader.ReadText(circle), 1) << reader.GetError().GetString();
        const double tol = given > 0 ? given : 1e-4 * std::hypot(20, 20);
        EXPECT_DOUBLE_EQ(reader.GetChordTolerance(), tol);
        ASSERT_EQ(reader.GetCurves().GetCount(), 1);
        const auto& pts = reader.GetCurves()[0].points;
        EXPECT_EQ(pts[0].x, pts[pts.GetCount() - 1].x);  // closes exactly
        EXPECT_EQ(pts[0].y, pts[pts.GetCount() - 1].y);
        double worst = 0;
        for (int k = 0; k + 1 < pts.GetCount(); ++k) {
            const DM_VTEX m{(pts[k].x + pts[k + 1].x) / 2, (pts[k].y + pts[k + 1].y) / 2};
            worst = std::fmax(worst, 10 - std::hypot(m.x - 5, m.y - 5));
        }
        EXPECT_LE(worst, tol);
        EXPECT_GT(worst, tol / 4);
        EXPECT_STREQ(reader.GetCurveName(0).GetString(), "CIRCLE#A1");
    }
}

// Blocks inserting each other twenty deep, and a pair inserting each other:
// reading stops at the depth limit and at the cycle, counting what it skips.
TEST(DxfReader, BoundsNestedInserts) {
    std::string text = "0\nSECTION\n2\nBLOCKS\n";
    for (int k = 0; k < 20; ++k) {
        text += "0\nBLOCK\n2\nB" + std::to_string(k) + "\n10\n0\n20\n0\n";
        text += "0\nLINE\n8\n0\n10\n0\n20\n" + std::to_string(k) + "\n11\n1\n21\n" +
                std::to_string(k) + "\n";
        if (k + 1 < 20) text += "0\nINSERT\n2\nB" + std::to_string(k + 1) + "\n10\n0\n20\n0\n";
        text += "0\nENDBLK\n";
    }
    text +=
        "0\nBLOCK\n2\nP\n0\nINSERT\n2\nQ\n0\nENDBLK\n0\nBLOCK\n2\nQ\n0\nINSERT\n2\nP\n"
        "0\nLINE\n10\n0\n20\n-1\n11\n1\n21\n-1\n0\nENDBLK\n";
    text +=
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB0\n0\nINSERT\n2\nP\n0\nENDSEC\n0\nEOF"
        "\n";
    MDxfReader reader;
    ASSERT_EQ(reader.ReadText(text), 1) << reader.GetError().GetString();
    EXPECT_EQ(reader.GetCurves().GetCount(), 16 + 1);
    std::map<std::string, int> skipped;
    for (const auto& s : reader.GetSkippedCounts()) skipped[s.what.GetString()] = s.count;
    EXPECT_EQ(skipped["INSERT (nested too deep)"], 1);
    EXPECT_EQ(skipped["INSERT (a block that inserts itself)"], 1);
    reader.SetMaxInsertDepth(3);
    ASSERT_EQ(reader.ReadText(text), 1);
    EXPECT_EQ(reader.GetCurves().GetCount(), 3 + 1);
    // An empty block placed by arrays of arrays adds no curves, but its
    // placements count.
    const std::string arrays =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nE\n0\nENDBLK\n0\nBLOCK\n2\nF\n0\nINSERT\n2\nE\n"
        "70\n300\n71\n300\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nF\n"
        "70\n300\n71\n300\n0\nENDSEC\n0\nEOF\n";
    reader.SetMaxCurves(50000);
    EXPECT_EQ(reader.ReadText(arrays), 0);
    EXPECT_STREQ(reader.GetError().GetString(),
                 "line 31: the drawing places blocks more than 50000 times");
}

}  // namespace

namespace {

std::map<std::string, int> Counts(const MArray<zel::lib::DXF_COUNT>& counts) {
    std::map<std::string, int> m;
    for (const auto& c : counts) m[c.what.GetString()] = c.count;
    return m;
}

std::string Entities(const std::string& entities) {
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

bool Closes(const DM_CURVE& c) {
    const DM_VTEX a = c.points[0], b = c.points[c.points.GetCount() - 1];
    return a.x == b.x && a.y == b.y;
}

const char* const kLine = "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n";

// What drawings written by real programs hold: groups between sections,
// entities other readers take as they are meant (a negative radius, an array
// of no columns, a spline without knots, an angle a whole turn up to
// rounding) and entities that cannot be read, which are skipped and counted
// while the rest of the drawing is read.
TEST(DxfReader, ReadsWhatRealDrawingsHold) {
    struct Case {
        const char* what;
        std::string text;
        int curves;
        std::map<std::string, int> skipped;
        std::function<void(const MArray<DM_CURVE>&)> check;
    };
    const std::string square =
        "90\n4\n70\n1\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n10\n0\n20\n1\n";
    const Case cases[] = {
        {"header variables after the header's end",
         "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n9\n$DIMASZ\n40\n2.5\n"
         "0\nSECTION\n2\nENTITIES\n" +
             std::string(kLine) + "0\nENDSEC\n0\nEOF\n",
         1,
         {{"groups outside a section", 2}},
         nullptr},
        {"a negative radius",
         Entities("0\nCIRCLE\n10\n5\n20\n5\n40\n-2\n"),
         1,
         {},
         [](const MArray<DM_CURVE>& c) {
             EXPECT_TRUE(Closes(c[0]));
             for (const DM_VTEX& p : c[0].points)
                 EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 2, 1e-12);
         }},
        {"an INSERT of no columns or rows",
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n" + std::string(kLine) +
             "0\nENDBLK\n0\nENDSEC\n" +
             Entities("0\nINSERT\n2\nB\n10\n5\n20\n0\n70\n0\n71\n0\n44\n3\n45\n3\n"),
         1,
         {},
         [](const MArray<DM_CURVE>& c) { EXPECT_EQ(c[0].points[0].x, 5); }},
        {"an MTEXT's frame",
         Entities("0\nMTEXT\n5\n87\n1\ntext\n1001\nACAD\n1000\nACAD_MTEXT_TEXT_BORDERS_BEGIN\n"
                  "1070\n5\n1005\n9f\n1000\nACAD_MTEXT_TEXT_BORDERS_END\n"
                  "0\nLWPOLYLINE\n5\n9F\n" +
                  square + "0\nLWPOLYLINE\n5\nA0\n" + square),
         4,
         {{"MTEXT", 1}, {"LWPOLYLINE (frame of an MTEXT)", 1}},
         nullptr},
        {"texts in model and paper space, in a block too",
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nTEXT\n67\n1\n1\nb\n"
         "0\nENDBLK\n0\nENDSEC\n" +
             Entities("0\nTEXT\n1\na\n0\nTEXT\n67\n1\n1\nb\n0\nTEXT\n67\n0\n0\nINSERT\n2\nB\n" +
                      std::string(kLine)),
         1,
         {{"TEXT", 2}, {"TEXT in paper space", 2}},
         nullptr},
        {"a number that does not read",
         Entities("0\nLINE\n10\n1.5.2\n0\nCIRCLE\n40\nnan\n" + std::string(kLine)),
         1,
         {{"LINE (a value that does not read)", 1}, {"CIRCLE (a value that does not read)", 1}},
         nullptr},
        {"splines whose data do not fit",
         Entities("0\nSPLINE\n71\n3\n10\n0\n20\n0\n10\n1\n20\n0\n"
                  "0\nSPLINE\n71\n1\n40\n0\n40\n1\n10\n0\n20\n0\n10\n1\n20\n0\n" +
                  std::string(kLine)),
         1,
         {{"SPLINE (too few control points)", 1},
          {"SPLINE (knots that do not fit its control points)", 1}},
         nullptr},
        {"a bulge too large to draw and a repeated vertex",
         Entities("0\nLWPOLYLINE\n90\n4\n70\n1\n10\n0\n20\n0\n42\n1e300\n10\n1\n20\n0\n"
                  "10\n1\n20\n1\n10\n1\n20\n1\n"),
         2,
         {{"LWPOLYLINE segment (coordinates out of range)", 1},
          {"LWPOLYLINE segment of no length", 1}},
         nullptr},
        {"a whole turn up to rounding",
         Entities("0\nELLIPSE\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n6.28318530718\n"
                  "0\nARC\n10\n0\n20\n0\n40\n1\n50\n0\n51\n360.0000000001\n"
                  "0\nARC\n10\n0\n20\n0\n40\n1\n50\n90\n51\n89.99999999999\n"),
         3,
         {},
         [](const MArray<DM_CURVE>& c) {
             for (const DM_CURVE& k : c) {
                 EXPECT_TRUE(Closes(k));
                 EXPECT_GT(k.points.GetCount(), 16);
             }
         }},
        {"closed splines without knots",
         // Control points back at the first (clamped knots), and not
         // (periodic): both close, and stay inside their control points.
         Entities("0\nSPLINE\n70\n11\n71\n3\n10\n0\n20\n0\n10\n-1\n20\n1\n10\n0\n20\n3\n"
                  "10\n3\n20\n3\n10\n3\n20\n0\n10\n1\n20\n-1\n10\n0\n20\n0\n"
                  "0\nSPLINE\n70\n3\n71\n3\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n4\n"
                  "10\n0\n20\n4\n"),
         2,
         {},
         [](const MArray<DM_CURVE>& c) {
             EXPECT_EQ(c[0].points[0].x, 0);
             EXPECT_EQ(c[0].points[0].y, 0);
             for (const DM_CURVE& k : c) {
                 EXPECT_TRUE(Closes(k));
                 for (const DM_VTEX& p : k.points) {
                     EXPECT_TRUE(p.x >= -1 && p.x <= 4 && p.y >= -1 && p.y <= 4);
                 }
             }
             // The periodic square's curve is symmetric about its centre.
             double cx = 0, cy = 0;
             for (int i = 0; i + 1 < c[1].points.GetCount(); ++i)
                 cx += c[1].points[i].x, cy += c[1].points[i].y;
             EXPECT_NEAR(cx / (c[1].points.GetCount() - 1), 2, 0.1);
             EXPECT_NEAR(cy / (c[1].points.GetCount() - 1), 2, 0.1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MDxfReader reader;
        ASSERT_EQ(reader.ReadText(c.text), 1) << reader.GetError().GetString();
        EXPECT_EQ(reader.GetCurves().GetCount(), c.curves);
        EXPECT_EQ(Counts(reader.GetSkippedCounts()), c.skipped);
        if (c.check && reader.GetCurves().GetCount() == c.curves) c.check(reader.GetCurves());
    }
}

// Many entities of two kinds, read in order: the lists holding them while
// the drawing is read grow by chunks of increasing size, and every entity
// comes back as written on either side of the chunks' bounds.
TEST(DxfReader, ReadsEveryEntityOfAManyEntityDrawingInOrder) {
    const int lines = 20000, circles = 2000;
    std::string text;
    char t[96];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(t, sizeof t, "0\nLINE\n10\n%d\n20\n0\n11\n%d\n21\n1\n", i, i);
        text += t;
    }
    for (int i = 0; i < circles; ++i) {
        std::snprintf(t, sizeof t, "0\nCIRCLE\n10\n%d\n20\n5\n40\n0.25\n", i);
        text += t;
    }
    MDxfReader reader;
    reader.SetChordTolerance(0.01);
    ASSERT_EQ(reader.ReadText(Entities(text)), 1) << reader.GetError().GetString();
    const MArray<DM_CURVE>& c = reader.GetCurves();
    ASSERT_EQ(c.GetCount(), lines + circles);
    int wrong = 0;
    for (int i = 0; i < lines; ++i) {
        const MArray<DM_VTEX>& p = c[i].points;
        wrong += !(p.GetCount() == 2 && p[0].x == i && p[0].y == 0 && p[1].x == i && p[1].y == 1);
    }
    for (int i = 0; i < circles; ++i) {
        const MArray<DM_VTEX>& p = c[lines + i].points;
        const DM_VTEX centre{static_cast<double>(i), 5};
        wrong += p.GetCount() < 4;
        for (const DM_VTEX& q : p) wrong += !(std::fabs(Dist(q, centre) - 0.25) < 1e-9);
    }
    EXPECT_EQ(wrong, 0);
}

// The default tolerance comes from the drawing as drawn: a 10 x 10 square
// and an arc of radius 1000 spanning 10 units of it, not the arc's whole
// circle.
TEST(DxfReader, SizesTheDrawingByWhatIsDrawn) {
    MDxfReader reader;
    ASSERT_EQ(reader.ReadText(Entities(
                  "0\nLWPOLYLINE\n90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n"
                  "10\n0\n20\n10\n0\nARC\n10\n5\n20\n-990\n40\n1000\n50\n89.7135\n51\n90.2865\n")),
              1);
    EXPECT_NEAR(reader.GetChordTolerance(), 1e-4 * std::hypot(10, 10), 1e-6);
    // A drawing of subnormal size has none to scale by: the tolerance of a
    // drawing of no extent, not a share of it rounded to zero.
    ASSERT_EQ(reader.ReadText(Entities("0\nLINE\n10\n0\n20\n0\n11\n1e-320\n21\n0\n")), 1);
    EXPECT_EQ(reader.GetChordTolerance(), 1e-6);
}

// A line that ends 5e-8 short of an arc, inside it, midway between two of
// its chord points: the arc never reaches the line, so no chord may cross it
// (a circle, and a clockwise polyline bulge). Copies of the arc drawn over it
// get the same chord points and stay copies point for point.
TEST(DxfReader, KeepsChordsOffLinesThatEndJustInsideAnArc) {
    const double pi = 3.14159265358979323846, a = pi / 71, r = 1 - 5e-8;
    char line[160];
    std::snprintf(line, sizeof line, "0\nLINE\n10\n0\n20\n0\n11\n%.17g\n21\n%.17g\n",
                  r * std::cos(a), r * std::sin(a));
    const std::string arcs[] = {
        "0\nCIRCLE\n10\n0\n20\n0\n40\n1\n",
        // From (1, 0) clockwise through (0, -1)... to (-1, 0): the upper
        // half the other way round, as a bulge of -1 from (-1, 0) to (1, 0).
        "0\nLWPOLYLINE\n90\n2\n70\n0\n10\n-1\n20\n0\n42\n-1\n10\n1\n20\n0\n"};
    auto cross = [](DM_VTEX p, DM_VTEX q, DM_VTEX s, DM_VTEX t) {
        auto side = [](DM_VTEX o, DM_VTEX u, DM_VTEX v) {
            const double c = (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
            return (c > 0) - (c < 0);
        };
        return side(p, q, s) * side(p, q, t) < 0 && side(s, t, p) * side(s, t, q) < 0;
    };
    for (const std::string& arc : arcs)
        for (const int copies : {1, 3}) {
            SCOPED_TRACE(arc);
            SCOPED_TRACE(copies);
            MDxfReader reader;
            reader.SetChordTolerance(1e-3);
            std::string drawing;
            for (int k = 0; k < copies; ++k) drawing += arc;
            ASSERT_EQ(reader.ReadText(Entities(drawing + line)), 1);
            const MArray<DM_CURVE>& c = reader.GetCurves();
            ASSERT_EQ(c.GetCount(), copies + 1);
            const DM_CURVE& straight = c[copies];
            for (int k = 0; k < copies; ++k) {
                const DM_CURVE& curved = c[k];
                int crossings = 0;
                for (int i = 0; i + 1 < curved.points.GetCount(); ++i)
                    crossings += cross(curved.points[i], curved.points[i + 1],
                                       straight.points[0], straight.points[1]);
                EXPECT_EQ(crossings, 0);
                ASSERT_EQ(curved.points.GetCount(), c[0].points.GetCount());
                for (int i = 0; i < curved.points.GetCount(); ++i)
                    EXPECT_TRUE(curved.points[i].x == c[0].points[i].x &&
                                curved.points[i].y == c[0].points[i].y);
            }
        }
}

// A line drawn as a chord of an arc, its ends on the arc up to rounding
// (1.1e-13 inside it, as a drawing 1,000 wide stores them): the arc's chord
// points there are the line's ends themselves, so the two meet at one point
// and the segment between them closes rather than leaving a rounding-error
// gap for a noder to judge.
TEST(DxfReader, ArcPassesThroughLineEndsOnIt) {
    const std::string drawing =
        "0\nARC\n10\n0.000000000000114\n20\n880.02\n40\n1005.0\n50\n-90.0\n51\n0\n"
        "0\nLINE\n10\n336.125758418718\n20\n-67.1043184120242\n"
        "11\n512.004432617711\n21\n15.2214911091627\n";
    MDxfReader reader;
    ASSERT_EQ(reader.ReadText(Entities(drawing)), 1);
    const MArray<DM_CURVE>& c = reader.GetCurves();
    ASSERT_EQ(c.GetCount(), 2);
    for (int e = 0; e < 2; ++e) {
        const DM_VTEX end = c[1].points[e];
        bool met = false;
        for (int i = 1; i + 1 < c[0].points.GetCount(); ++i)
            met = met || (c[0].points[i].x == end.x && c[0].points[i].y == end.y);
        EXPECT_TRUE(met) << "end " << e;
    }
}

// Curves about as small as the end-point merge distance, or smaller: every
// point of such a curve lies that near its chords' ends, and none of them is
// pinned into its own chords (each round pinned every point again, the
// points growing by their square). The curve still goes round once, each
// point in turn.
TEST(DxfReader, KeepsTheChordPointsOfCurvesNoLargerThanTheMergeDistance) {
    const std::string curves[] = {
        "0\nCIRCLE\n10\n0\n20\n0\n40\n3e-9\n",
        "0\nELLIPSE\n10\n0.46\n20\n0.19\n11\n4.7e-9\n21\n0\n40\n0.5\n41\n0\n42\n6.2831853071795862\n",
        "0\nCIRCLE\n10\n1\n20\n1\n40\n2e-8\n",
    };
    for (const std::string& curve : curves) {
        SCOPED_TRACE(curve);
        MDxfReader reader;
        ASSERT_EQ(reader.ReadText(Entities(curve)), 1);
        ASSERT_EQ(reader.GetCurves().GetCount(), 1);
        const DM_CURVE& c = reader.GetCurves()[0];
        const int n = c.points.GetCount() - 1;
        ASSERT_GE(n, 3);
        ASSERT_TRUE(Closes(c));
        EXPECT_EQ(reader.GetCapRoundsLeftOut(), 0);
        DM_VTEX mid{0, 0};
        for (int i = 0; i < n; ++i) mid.x += c.points[i].x / n, mid.y += c.points[i].y / n;
        const double pi = 3.14159265358979323846;
        double turn = 0;
        int forward = 0;
        for (int i = 0; i < n; ++i) {
            const DM_VTEX a = c.points[i], b = c.points[i + 1];
            double step = std::atan2(b.y - mid.y, b.x - mid.x) - std::atan2(a.y - mid.y, a.x - mid.x);
            step = step > pi ? step - 2 * pi : step <= -pi ? step + 2 * pi : step;
            turn += step;
            forward += step > 0;
        }
        EXPECT_EQ(forward, n);
        EXPECT_NEAR(turn, 2 * pi, 1e-6);
    }
}

// Hundreds of different curves within a few merge distances crowd every
// chord point into one cell: the round of chord points where curves come
// near is left out, read quickly and said so, and every curve still closes.
TEST(DxfReader, SaysWhenCrowdedChordPointsAreLeftOut) {
    std::string curves;
    for (int i = 0; i < 300; ++i) {
        char centre[32];
        std::snprintf(centre, sizeof centre, "%.17g", i * 1e-11);
        curves += std::string("0\nCIRCLE\n10\n") + centre + "\n20\n0\n40\n5e-9\n";
    }
    MDxfReader reader;
    ASSERT_EQ(reader.ReadText(Entities(curves)), 1);
    ASSERT_EQ(reader.GetCurves().GetCount(), 300);
    EXPECT_GE(reader.GetCapRoundsLeftOut(), 1);
    for (const DM_CURVE& c : reader.GetCurves()) EXPECT_TRUE(Closes(c));
    ASSERT_EQ(reader.ReadText(Entities("0\nCIRCLE\n10\n0\n20\n0\n40\n1\n")), 1);
    EXPECT_EQ(reader.GetCapRoundsLeftOut(), 0);
}

// Circles nested closer together than the chord tolerance, their chords
// each passing near many of them, get their chord points where curves come
// near from what lies within reach of each chord only: read alone and with
// a line drawn far off (a larger drawing, so other cells), every point is
// the same, bit for bit, and no round is left out.
TEST(DxfReader, PinsNestedCirclesTheSameWhateverIsDrawnFarOff) {
    for (const auto& [n, tol, far] : {std::tuple{400, 5e-3, 20}, std::tuple{150, 1e-2, 50}}) {
        SCOPED_TRACE(n);
        std::string curves;
        for (int i = 0; i < n; ++i) {
            char radius[32];
            std::snprintf(radius, sizeof radius, "%.17g", 1 + static_cast<double>(i) / n);
            curves += std::string("0\nCIRCLE\n10\n0\n20\n0\n40\n") + radius + "\n";
        }
        char line[96];
        std::snprintf(line, sizeof line, "0\nLINE\n10\n%d\n20\n%d\n11\n%d\n21\n%d\n", far, far,
                      far + 1, far);
        MDxfReader alone, withLine;
        alone.SetChordTolerance(tol);
        withLine.SetChordTolerance(tol);
        ASSERT_EQ(alone.ReadText(Entities(curves)), 1);
        ASSERT_EQ(withLine.ReadText(Entities(curves + line)), 1);
        EXPECT_EQ(alone.GetCapRoundsLeftOut(), 0);
        EXPECT_EQ(withLine.GetCapRoundsLeftOut(), 0);
        const MArray<DM_CURVE>&a = alone.GetCurves(), &b = withLine.GetCurves();
        ASSERT_EQ(a.GetCount(), n);
        ASSERT_EQ(b.GetCount(), n + 1);
        int differ = 0;
        for (int k = 0; k < n; ++k) {
            if (a[k].points.GetCount() != b[k].points.GetCount()) {
                ++differ;
                continue;
            }
            for (int j = 0; j < a[k].points.GetCount(); ++j)
                differ +=
                    a[k].points[j].x != b[k].points[j].x || a[k].points[j].y != b[k].points[j].y;
        }
        EXPECT_EQ(differ, 0);
    }
}

// Drawings that ask for more than they are worth are refused before the
// memory is taken: a 286-byte file placing a four-sided block 490,000 times,
// a chord tolerance of 1e-13 on a unit circle (raised to the floor for the
// drawing's size and said so), and any drawing beyond a limit set by the
// host.
// Sources are kept per entity with handles packed as numbers where they read
// back the same: every handle comes back as written, whatever its form, and
// the layer and the INSERT chain with it. Repeated groups: the first counts.
TEST(DxfReader, GivesEachCurveItsEntityAsWritten) {
    const char* const handles[] = {"1F", "0", "A", "FFFFFFFFFFFFFFFF", "1FFFFFFFFFFFFFFFF",
                                   "0A", "a1", "X-1", ""};
    std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n"
                       "0\nLINE\n5\n3E\n8\n0\n10\n0\n20\n0\n11\n0\n21\n1\n"
                       "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const char* h : handles)
        text += std::string("0\nLINE\n") + (*h ? std::string("5\n") + h + "\n" : "") +
                "8\nL" + h + "\n10\n0\n20\n0\n10\n9\n11\n1\n21\n0\n";
    text += "0\nINSERT\n5\n7a\n8\nPLACED\n2\nB\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n";
    MDxfReader reader;
    ASSERT_EQ(reader.ReadText(text), 1) << reader.GetError().GetString();
    const int n = static_cast<int>(std::size(handles));
    ASSERT_EQ(reader.GetSourceCount(), n + 1);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(handles[i]);
        const zel::lib::DXF_SOURCE s = reader.GetSource(i);
        EXPECT_STREQ(s.handle.GetString(), handles[i]);
        EXPECT_STREQ(s.type.GetString(), "LINE");
        EXPECT_EQ(std::string(reader.GetSourceLayer(i)), std::string("L") + handles[i]);
        EXPECT_EQ(reader.GetCurves()[i].points[0].x, 0);  // the first 10 group, not the second
    }
    EXPECT_STREQ(reader.GetCurveName(n).GetString(), "LINE#3E@7a");
    EXPECT_STREQ(reader.GetSourceLayer(n), "PLACED");
    EXPECT_STREQ(reader.GetCurveName(0).GetString(), "LINE#1F");
    EXPECT_STREQ(reader.GetCurveName(n - 1).GetString(), "LINE@163");  // its file line

    // Made-up entity types are counted by type up to a bound, then together.
    std::string many;
    for (int i = 0; i < 300; ++i) many += "0\nTYPE" + std::to_string(i) + "\n";
    ASSERT_EQ(reader.ReadText(Entities(many + kLine)), 1);
    const auto skipped = Counts(reader.GetSkippedCounts());
    EXPECT_EQ(skipped.size(), 257u);
    EXPECT_EQ(skipped.at("entities of further types"), 300 - 256);
}

TEST(DxfReader, RefusesWhatExceedsItsBudget) {
    MDxfReader reader;
    EXPECT_EQ(reader.ReadFile((kData + "array_bomb.dxf").c_str()), 0);
    EXPECT_STREQ(reader.GetError().GetString(),
                 "line 69: the INSERT of ROW expands to about 1.96e+06 curves, more than the "
                 "101 MB this drawing may use");
    EXPECT_TRUE(reader.GetCurves().IsEmpty());

    const std::string circle = Entities("0\nCIRCLE\n10\n0\n20\n0\n40\n1\n");
    reader.SetChordTolerance(1e-13);
    ASSERT_EQ(reader.ReadText(circle), 1);
    EXPECT_DOUBLE_EQ(reader.GetChordTolerance(), 1e-9 * std::hypot(2, 2));
    EXPECT_EQ(reader.GetRaisedChordTolerance(), 1e-13);
    EXPECT_LT(reader.GetCurves()[0].points.GetCount(), 100000);
    reader.SetChordTolerance(1e-3);
    ASSERT_EQ(reader.ReadText(circle), 1);
    EXPECT_EQ(reader.GetRaisedChordTolerance(), 0);

    std::string lines;
    for (int i = 0; i < 100; ++i) lines += kLine;
    reader.SetMemoryLimit(10000);
    EXPECT_EQ(reader.ReadText(Entities(lines)), 0);
    EXPECT_NE(reader.GetError().Find("needs more than the 0 MB this drawing may use"), -1)
        << reader.GetError().GetString();
    EXPECT_TRUE(reader.GetCurves().IsEmpty());
}

// ---- binary DXF ----

// A group of a hand-made drawing, its value as text.
struct Group {
    int code;
    std::string value;
};

// How the fixtures' groups are stored in binary form.
enum class Stored { kText, kReal, kInt16, kInt32, kInt64, kFlag, kChunk };

Stored StoredAs(int code) {
    if (code == 310 || code == 1004) return Stored::kChunk;
    if ((code >= 10 && code <= 59) || (code >= 1010 && code <= 1059)) return Stored::kReal;
    if ((code >= 60 && code <= 79) || code == 370 || code == 1070) return Stored::kInt16;
    if ((code >= 90 && code <= 99) || code == 1071) return Stored::kInt32;
    if (code >= 160 && code <= 169) return Stored::kInt64;
    if (code >= 290 && code <= 299) return Stored::kFlag;
    return Stored::kText;
}

// The groups as an ASCII file writes them (a line feed in a string as ^J).
std::string AsciiDxf(const std::vector<Group>& groups) {
    std::string s;
    for (const Group& g : groups) {
        s += std::to_string(g.code) + "\n";
        for (char c : g.value) s += c == '\n' ? std::string("^J") : std::string(1, c);
        s += "\n";
    }
    return s;
}

void PutLittle(std::string& s, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
}

// The groups as a binary file: two-byte codes (R13 on), or one byte and,
// for codes above 254, the byte 255 and two bytes (the form before R13).
std::string BinaryDxf(const std::vector<Group>& groups, bool wide) {
    std::string s("AutoCAD Binary DXF\r\n\x1a\0", 22);
    for (const Group& g : groups) {
        if (wide) {
            PutLittle(s, static_cast<uint64_t>(g.code), 2);
        } else if (g.code < 255) {
            s += static_cast<char>(g.code);
        } else {
            s += '\xFF';
            PutLittle(s, static_cast<uint64_t>(g.code), 2);
        }
        const uint64_t whole = static_cast<uint64_t>(std::strtoll(g.value.c_str(), nullptr, 10));
        switch (StoredAs(g.code)) {
            case Stored::kText:
                s += g.value;
                s += '\0';
                break;
            case Stored::kReal: {
                const double d = std::strtod(g.value.c_str(), nullptr);
                uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                PutLittle(s, bits, 8);
                break;
            }
            case Stored::kInt16:
                PutLittle(s, whole, 2);
                break;
            case Stored::kInt32:
                PutLittle(s, whole, 4);
                break;
            case Stored::kInt64:
                PutLittle(s, whole, 8);
                break;
            case Stored::kFlag:
                PutLittle(s, whole, 1);
                break;
            case Stored::kChunk:
                s += static_cast<char>(g.value.size() / 2);
                for (size_t i = 0; i + 1 < g.value.size(); i += 2)
                    s += static_cast<char>(std::stoi(g.value.substr(i, 2), nullptr, 16));
                break;
        }
    }
    return s;
}

// A drawing saved as binary DXF in either form reads as its ASCII text:
// the same curves point for point (reals of every width of digits, a
// bulge), the same counts and sources, the header's units; integers of
// every width, flags, binary chunks, codes past 254 and a string holding a
// line break keep the groups in step. What follows EOF is not read. Sources
// of a binary file name the group number where a text names the line.
TEST(DxfReader, ReadsBinaryDrawingsAsTheirText) {
    const std::vector<Group> groups = {
        {0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "4"}, {9, "$REQUIREDVERSIONS"},
        {160, "-2"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
        {0, "LINE"}, {5, "1F"}, {8, "walls"}, {370, "-3"}, {10, "0.30000000000000004"},
        {20, "-1.0000000000000001e-07"}, {30, "0"}, {11, "1.0000000000000002"}, {21, "2.5"},
        {31, "0"},
        {0, "LWPOLYLINE"}, {5, "20"}, {8, "walls"}, {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"},
        {42, "0.41421356237309503"}, {10, "3"}, {20, "0"}, {10, "3"},
        {20, "1.7320508075688772"},
        {0, "CIRCLE"}, {5, "21"}, {8, "holes"}, {10, "1.5"}, {20, "0.66666666666666663"},
        {40, "0.25"}, {290, "1"}, {1001, "APP"}, {1004, "00FF7A"}, {1070, "-3"},
        {1071, "123456"}, {1040, "2.5"},
        {0, "MTEXT"}, {5, "22"}, {1, "two\nlines"}, {310, "DEADBEEF"},
        {0, "ENDSEC"}, {0, "EOF"}};
    MDxfReader text;
    ASSERT_EQ(text.ReadText(AsciiDxf(groups)), 1) << text.GetError().GetString();
    ASSERT_EQ(text.GetCurves().GetCount(), 1 + 3 + 1);
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "two-byte codes" : "one-byte codes");
        MDxfReader binary;
        ASSERT_EQ(binary.ReadText(BinaryDxf(groups, wide) + "\x05trailing"), 1)
            << binary.GetError().GetString();
        EXPECT_EQ(binary.GetInsUnits(), 4);
        EXPECT_EQ(binary.GetChordTolerance(), text.GetChordTolerance());
        EXPECT_EQ(Counts(binary.GetReadCounts()), Counts(text.GetReadCounts()));
        EXPECT_EQ(Counts(binary.GetSkippedCounts()), Counts(text.GetSkippedCounts()));
        EXPECT_EQ(Counts(binary.GetSkippedCounts()), (std::map<std::string, int>{{"MTEXT", 1}}));
        const MArray<DM_CURVE>& a = text.GetCurves();
        const MArray<DM_CURVE>& b = binary.GetCurves();
        ASSERT_EQ(b.GetCount(), a.GetCount());
        for (int i = 0; i < a.GetCount(); ++i) {
            const zel::lib::DXF_SOURCE sa = text.GetSource(i), sb = binary.GetSource(i);
            SCOPED_TRACE(MDxfReader::CurveName(sa).GetString());
            EXPECT_STREQ(MDxfReader::CurveName(sb).GetString(), MDxfReader::CurveName(sa).GetString());
            EXPECT_STREQ(sb.layer.GetString(), sa.layer.GetString());
            EXPECT_EQ(2 * sb.line - 1, sa.line);
            EXPECT_EQ(b[i].line, sb.line);
            ASSERT_EQ(b[i].points.GetCount(), a[i].points.GetCount());
            for (int k = 0; k < a[i].points.GetCount(); ++k) {
                EXPECT_EQ(b[i].points[k].x, a[i].points[k].x);
                EXPECT_EQ(b[i].points[k].y, a[i].points[k].y);
            }
        }
    }
}

// Binary files that are cut short, hold a code the format does not have or
// a string without its end are refused with the group and its byte offset;
// faults of structure name the group. Nothing is kept.
TEST(DxfReader, RefusesBrokenBinaryDrawingsWithTheGroup) {
    const std::vector<Group> head = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}};
    const std::string wide = BinaryDxf(head, true), narrow = BinaryDxf(head, false);
    const std::string atWide = "group 4 (byte " + std::to_string(wide.size()) + "): ";
    const std::string atNarrow = "group 4 (byte " + std::to_string(narrow.size()) + "): ";
    struct Case {
        std::string bytes, error;
        int line;
    } cases[] = {
        {wide + std::string("\x0A\x00\x01\x02\x03", 5),
         atWide + "the file ends inside the value of group code 10", 4},
        {wide + "\x0A", atWide + "the file ends inside a group code", 4},
        {narrow + "\xFF\x0A", atNarrow + "the file ends inside a group code", 4},
        {wide + std::string("\x55\x00", 2) + "0123456789",
         atWide + "group code 85 is not a code of the format", 4},
        {narrow + "\x08walls", atNarrow + "the string of group code 8 has no end (zero byte)", 4},
        {narrow + "\xFF\xEC\x03\x05" + "ab",
         atNarrow + "the file ends inside the value of group code 1004", 4},
        {"AutoCAD Binary DXF\r\n", "the binary DXF sentinel is damaged or cut short", 0},
        {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "group 1: no DXF groups (an empty file)",
         1},
        {BinaryDxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1"}}, true),
         "group 4: the file ends before ENDSEC", 4},
        {BinaryDxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "SECTION"}}, false),
         "group 4: 'SECTION' before ENDSEC", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        MDxfReader reader;
        ASSERT_EQ(reader.ReadText(Entities(kLine)), 1);
        EXPECT_EQ(reader.ReadText(c.bytes), 0);
        EXPECT_EQ(reader.GetError().GetString(), c.error);
        EXPECT_EQ(reader.GetErrorLine(), c.line);
        EXPECT_TRUE(reader.GetCurves().IsEmpty());
        EXPECT_EQ(reader.GetSourceCount(), 0);
    }
}

// Drawings of the shared corpus that real programs wrote (skipped when the
// corpus is not beside the source tree).
TEST(DxfReader, ReadsTheSharedDrawingsThatOtherReadersRead) {
    const std::string dir = std::string(ZEL_TEST_SOURCE_DIR) + "/../shared/drawings/";
    if (!std::ifstream(dir + "SOURCES.txt")) GTEST_SKIP() << "no drawings in " << dir;
    struct Case {
        const char* file;
        std::map<std::string, int> read;
        const char* skippedOne;  // a skipped kind expected, or null
    } cases[] = {
        {"ezdxf/integration_tests__data__recover01.dxf",
         {{"LINE", 1423}},
         "groups outside a section"},
        {"gdal/spline_closed.dxf", {{"SPLINE", 2}}, nullptr},
        {"ezdxf/integration_tests__data__mtext_text_frame.dxf",
         {},
         "LWPOLYLINE (frame of an MTEXT)"},
        {"repro/ell_2pi_up.dxf", {{"ELLIPSE", 1}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MDxfReader reader;
        ASSERT_EQ(reader.ReadFile((dir + c.file).c_str()), 1) << reader.GetError().GetString();
        EXPECT_EQ(Counts(reader.GetReadCounts()), c.read);
        if (c.skippedOne) {
            EXPECT_EQ(Counts(reader.GetSkippedCounts()).count(c.skippedOne), 1u);
        }
        for (const DM_CURVE& k : reader.GetCurves()) {
            if (k.points.GetCount() > 2) {
                EXPECT_TRUE(Closes(k));
            }
        }
    }
}

// Every binary drawing of the shared corpus reads. Those saved as ASCII too
// (the a and b versions of trimesh's drawings, netDxf's sample) give the
// same entities, counts and curves as their twin, up to the rounding of the
// ASCII file's reals to 16 digits: the binary reals are the drawing's own.
TEST(DxfReader, ReadsTheSharedBinaryDrawingsAsTheirAsciiTwins) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ZEL_TEST_SOURCE_DIR) / ".." / "shared" / "drawings";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no drawings at " << dir;
    int binaries = 0, twins = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        char head[22] = {};
        std::ifstream(e.path(), std::ios::binary).read(head, sizeof head);
        if (std::string(head, sizeof head) != std::string("AutoCAD Binary DXF\r\n\x1a\0", 22))
            continue;
        ++binaries;
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        MDxfReader bin;
        ASSERT_EQ(bin.ReadFile(e.path().c_str()), 1) << bin.GetError().GetString();
        std::string twin;
        const std::string suffix = " binary.dxf";
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "b.dxf") == 0)
            twin = name.substr(0, name.size() - 5) + "a.dxf";
        else if (name.size() > suffix.size() &&
                 name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            twin = name.substr(0, name.size() - suffix.size()) + ".dxf";
        if (twin.empty() || !fs::exists(e.path().parent_path() / twin)) continue;
        ++twins;
        MDxfReader text;
        ASSERT_EQ(text.ReadFile((e.path().parent_path() / twin).c_str()), 1);
        EXPECT_EQ(Counts(bin.GetReadCounts()), Counts(text.GetReadCounts()));
        EXPECT_EQ(Counts(bin.GetSkippedCounts()), Counts(text.GetSkippedCounts()));
        EXPECT_EQ(bin.GetInsUnits(), text.GetInsUnits());
        const MArray<DM_CURVE>& a = text.GetCurves();
        const MArray<DM_CURVE>& b = bin.GetCurves();
        ASSERT_EQ(b.GetCount(), a.GetCount());
        double size = 0;
        for (const DM_CURVE& k : a)
            for (const DM_VTEX& p : k.points) size = std::fmax(size, std::fmax(std::fabs(p.x), std::fabs(p.y)));
        const double tol = std::fmax(bin.GetChordTolerance(), text.GetChordTolerance()) + 1e-12 * size;
        for (int i = 0; i < a.GetCount(); ++i) {
            const zel::lib::DXF_SOURCE sa = text.GetSource(i), sb = bin.GetSource(i);
            SCOPED_TRACE(MDxfReader::CurveName(sb).GetString());
            EXPECT_STREQ(sb.type.GetString(), sa.type.GetString());
            EXPECT_STREQ(sb.layer.GetString(), sa.layer.GetString());
            EXPECT_EQ(sb.segment, sa.segment);
            EXPECT_EQ(2 * sb.line - 1, sa.line);  // no comments in the twins
            const std::vector<DM_VTEX> pa(a[i].points.begin(), a[i].points.end());
            const std::vector<DM_VTEX> pb(b[i].points.begin(), b[i].points.end());
            EXPECT_LT(Dist(pa.front(), pb.front()), 1e-12 * size);
            EXPECT_LT(Dist(pa.back(), pb.back()), 1e-12 * size);
            double worst = 0;
            for (const DM_VTEX& p : pa) worst = std::fmax(worst, DistToPolyline(p, pb));
            for (const DM_VTEX& p : pb) worst = std::fmax(worst, DistToPolyline(p, pa));
            EXPECT_LT(worst, tol);
        }
    }
    EXPECT_GE(binaries, 22);
    EXPECT_GE(twins, 17);
}

}  // namespace
