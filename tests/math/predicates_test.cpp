// Exact predicates: signs checked against exact rational arithmetic (Python's
// fractions, an independent evaluation) on nearly degenerate random input,
// and on exactly collinear and co-circular configurations.
#include "zel/math/predicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace zel::lib;

namespace {

// Returns -1, 0 or 1; a NaN fails both comparisons and gives 0.
int Sign(double v) { return (v > 0) - (v < 0); }

// One test input: p holds x,y pairs, of which orientation reads the first six coordinates and
// in-circle all eight.
struct Case {
    bool circle;  // in-circle test (4 points) or orientation (3)
    double p[8];
};

// Signs of the cases by exact rational arithmetic in Python; empty when
// python3 is not available.
std::vector<int> OracleSigns(const std::vector<Case>& cases, const std::string& dir)
{
    // Each case becomes one line, 'o' or 'c' followed by coordinates in hexadecimal float form
    // (%a), which Python's float.fromhex reads back to the same double bit for bit, so the oracle
    // sees exactly the values the predicates see.
    const std::string input = dir + "/cases.txt";
    FILE* f = std::fopen(input.c_str(), "w");
    if (!f) return {};
    for (const Case& c : cases) {
        std::fprintf(f, "%c", c.circle ? 'c' : 'o');
        for (int i = 0; i < (c.circle ? 8 : 6); ++i) std::fprintf(f, " %a", c.p[i]);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    // The script turns each double into an exact Fraction and evaluates the same determinants
    // without rounding: orientation relative to c, and in-circle with all points translated so
    // that d is the origin; it prints one sign per line.
    const std::string script =
        "import sys\n"
        "from fractions import Fraction as F\n"
        "for line in open(sys.argv[1]):\n"
        "    w = line.split()\n"
        "    v = [F(float.fromhex(x)) for x in w[1:]]\n"
        "    if w[0] == 'o':\n"
        "        ax, ay, bx, by, cx, cy = v\n"
        "        d = (ax - cx) * (by - cy) - (ay - cy) * (bx - cx)\n"
        "    else:\n"
        "        ax, ay, bx, by, cx, cy, dx, dy = v\n"
        "        m = [(x - dx, y - dy) for x, y in ((ax, ay), (bx, by), (cx, cy))]\n"
        "        (a1, a2), (b1, b2), (c1, c2) = m\n"
        "        la, lb, lc = a1*a1 + a2*a2, b1*b1 + b2*b2, c1*c1 + c2*c2\n"
        "        d = la * (b1*c2 - b2*c1) + lb * (c1*a2 - c2*a1) + lc * (a1*b2 - a2*b1)\n"
        "    print((d > 0) - (d < 0))\n";
    const std::string scriptPath = dir + "/oracle.py";
    FILE* s = std::fopen(scriptPath.c_str(), "w");
    if (!s) return {};
    std::fputs(script.c_str(), s);
    std::fclose(s);
    // Paths are single-quoted for the shell and stderr is discarded, so a missing interpreter
    // shows up only as no output.
    const std::string command = "python3 '" + scriptPath + "' '" + input + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {};
    std::vector<int> signs;
    int v;
    while (std::fscanf(p, "%d", &v) == 1) signs.push_back(v);
    pclose(p);
    // Any count mismatch, including no output at all, yields an empty vector, which the caller
    // treats as an unavailable oracle rather than as failures.
    if (signs.size() != cases.size()) return {};
    return signs;
}

int Evaluate(const Case& c)
{
    const double* p = c.p;
    // Points are consecutive pairs in p: a at p, b at p+2, c at p+4, d at p+6.
    return c.circle ? Sign(in_circle_2d(p, p + 2, p + 4, p + 6)) : Sign(orient_2d(p, p + 2, p + 4));
}

// Nearly collinear and nearly co-circular points at scales from 1e-30 to
// 1e30, some moved by a few units in the last place, some translated far
// from the origin.
std::vector<Case> NearlyDegenerate(unsigned seed, int count)
{
    // A fixed seed gives the same cases on every run, so a reported case index can be reproduced.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> ulps(-3, 3);
    const double scales[] = {1e-30, 1e-6, 1.0, 1e6, 1e30};
    const double offsets[] = {0.0, 1.0, 1e9};
    // Moves x by k units in the last place, one nextafter step at a time toward plus or minus
    // infinity, with k drawn from -3..3; k of 0 leaves x as computed, and k = -2 takes two steps
    // downward.
    auto nudge = [&](double x) {
        for (int k = ulps(rng); k != 0; k += k > 0 ? -1 : 1) x = std::nextafter(x, k > 0 ? HUGE_VAL : -HUGE_VAL);
        return x;
    };
    std::vector<Case> cases;
    for (int i = 0; i < count; ++i) {
        // The scale cycles every case and the offset every five: i = 7 gives scale 1.0 (7 % 5 = 2)
        // and offset index (7 / 5) % 3 = 1, so o = 1.0; the offset is multiplied by the scale, so
        // at 1e30 the far offset is 1e39.
        const double s = scales[i % 5];
        const double o = offsets[(i / 5) % 3] * s;
        Case c{};
        // Even indices build orientation cases and odd ones in-circle cases, so 4000 cases split
        // 2000 and 2000.
        if (i % 2 == 0) {
            c.circle = false;
            const double ax = o + s * u(rng), ay = o + s * u(rng);
            const double bx = o + s * u(rng), by = o + s * u(rng);
            // When i % 4 == 0, t lies in [-3, 3) and the third point may fall outside segment ab;
            // otherwise it is the midpoint, in both cases on line ab up to rounding.
            const double t = (i % 4 == 0) ? u(rng) * 3 : 0.5;
            const double v[6] = {ax, ay, bx, by, ax + t * (bx - ax), ay + t * (by - ay)};
            // Only the third point, coordinates 4 and 5, is nudged; a and b stay as drawn.
            for (int k = 0; k < 6; ++k) c.p[k] = k >= 4 ? nudge(v[k]) : v[k];
        } else {
            c.circle = true;
            // The radius lies in [0.1 s, 1.1 s), so the circle never shrinks to a point.
            const double cx = o + s * u(rng), cy = o + s * u(rng), r = s * (0.1 + std::fabs(u(rng)));
            // Each gap between the first three angles lies in [0.5, 1.5), so a, b and c are
            // distinct and run counterclockwise; the fourth angle is free.
            const double a0 = u(rng) * 3.14159, a1 = a0 + 1.0 + u(rng) * 0.5,
                         a2 = a1 + 1.0 + u(rng) * 0.5, a3 = u(rng) * 6.28318;
            const double v[8] = {cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
                                 cy + r * std::sin(a1), cx + r * std::cos(a2), cy + r * std::sin(a2),
                                 cx + r * std::cos(a3), cy + r * std::sin(a3)};
            // Only the fourth point, coordinates 6 and 7, is nudged off the circle.
            for (int k = 0; k < 8; ++k) c.p[k] = k >= 6 ? nudge(v[k]) : v[k];
        }
        cases.push_back(c);
    }
    return cases;
}

}  // namespace

TEST(Predicates, ExactZerosOnCollinearAndCocircularPoints)
{
    struct Row {
        bool circle;
        double p[8];
        int sign;
    };
    // At 2^52 doubles are spaced exactly 1 apart, so big plus a small integer is exact.
    const double big = 0x1p52;  // coordinate differences exact, coordinates huge
    // Rows fix the sign convention: orientation is positive for a counterclockwise turn a, b, c,
    // and in-circle is positive when d lies inside the circle through counterclockwise a, b, c;
    // the 1e-100 row has determinant 1e-200, tiny but still a normal double.
    const Row rows[] = {
        {false, {0, 0, 1, 1, 2, 2}, 0},
        {false, {0, 0, 1, 0, 0.5, 0}, 0},
        {false, {big, big, big + 2, big + 2, big + 1, big + 1}, 0},
        {false, {0, 0, 1, 0, 0, 1}, 1},
        {false, {0, 0, 1, 0, 0, -1}, -1},
        {false, {0, 0, 1e-100, 0, 0, 1e-100}, 1},
        {true, {5, 0, 0, 5, -5, 0, 0, -5}, 0},
        {true, {3, 4, -4, 3, -3, -4, 4, -3}, 0},
        {true, {big + 5, big, big, big + 5, big - 5, big, big + 4, big - 3}, 0},
        {true, {1, 0, 0, 1, -1, 0, 0, 0}, 1},
        {true, {1, 0, 0, 1, -1, 0, 0, -2}, -1},
        {true, {-1, 0, 0, 1, 1, 0, 0, 0}, -1},  // clockwise: the sign flips
    };
    for (const Row& r : rows) {
        // Orientation rows leave p[6] and p[7] at zero; Evaluate never reads them.
        const Case c{r.circle, {r.p[0], r.p[1], r.p[2], r.p[3], r.p[4], r.p[5], r.p[6], r.p[7]}};
        EXPECT_EQ(Evaluate(c), r.sign) << (r.circle ? "in-circle " : "orientation ") << r.p[0] << ","
                                       << r.p[1] << " ...";
    }
}

TEST(Predicates, SignsAgreeWithExactRationalArithmetic)
{
    std::vector<Case> cases = NearlyDegenerate(20261213, 4000);
    // Decimal points on a line, which their doubles are not quite on.
    cases.push_back(Case{false, {0.1, 0.2, 0.3, 0.6, 0.2, 0.4}});
    cases.push_back(Case{false, {0.1, 0.7, 0.3, 2.1, 0.7, 4.9}});
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of dir; a
    // null return means no directory was made.
    std::string dir = (std::filesystem::temp_directory_path() / "zel-predicates-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::vector<int> oracle = OracleSigns(cases, dir);
    // The directory is removed before any check, so its files do not outlive the test whether it
    // passes, fails or skips.
    std::filesystem::remove_all(dir);
    // An empty oracle also results from a failed fopen or popen or a short reply, each of which
    // skips rather than fails.
    if (oracle.empty()) GTEST_SKIP() << "python3 is not available";
    int zeros = 0, wrong = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const int ours = Evaluate(cases[i]);
        // Zeros are counted from the exact signs, not from the predicates.
        zeros += oracle[i] == 0;
        // Every mismatch is counted, but only the first five are reported.
        if (ours != oracle[i] && ++wrong <= 5)
            ADD_FAILURE() << "case " << i << (cases[i].circle ? " in-circle" : " orientation") << ": "
                          << ours << " against " << oracle[i];
    }
    EXPECT_EQ(wrong, 0);
    // The input is near enough to degenerate that some cases are exactly so.
    EXPECT_GT(zeros, 0);
}

// For orientation, rotating the three points keeps the sign and swapping two negates it; for
// in-circle the same holds for the first three points with d fixed, and a zero sign must stay zero
// under both.
TEST(Predicates, SignsAreConsistentUnderPermutation)
{
    for (const Case& c : NearlyDegenerate(7, 600)) {
        const double* p = c.p;
        if (!c.circle) {
            const int s = Sign(orient_2d(p, p + 2, p + 4));
            EXPECT_EQ(Sign(orient_2d(p + 2, p + 4, p)), s);
            EXPECT_EQ(Sign(orient_2d(p + 2, p, p + 4)), -s);
        } else {
            const int s = Sign(in_circle_2d(p, p + 2, p + 4, p + 6));
            EXPECT_EQ(Sign(in_circle_2d(p + 2, p + 4, p, p + 6)), s);
            EXPECT_EQ(Sign(in_circle_2d(p + 2, p, p + 4, p + 6)), -s);
        }
    }
}
