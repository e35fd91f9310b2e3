/*
 * Tests MMathFunc's triangle and polygon areas, polygon centroids and element volumes on
 * hand-worked and random shapes. Polygon area comes back unsigned, while mathPolyCentroid reports
 * the signed area, which is negative for clockwise order. Volumes are signed by node order and are
 * checked for 4, 5, 6 and 8 nodes, while 7 or 3 nodes give 0. Each volume is taken through plain
 * double[3] arrays and through MVector, and both must agree exactly.
 */
#include <array>
#include <cmath>
#include <vector>

#include "math/MMathFunc_test_util.h"
#include "zel/frame/MVector.h"
#include "zel/math/MMathFunc.h"

using zel::lib::MMathFunc;
using namespace mmathfunc_test;

namespace {

TEST(MMathFuncArea, TrianglesAndPolygons) {
    // A right triangle with legs 4 and 3 has area 6.
    EXPECT_NEAR(MMathFunc::mathArea2d(0, 0, 4, 0, 0, 3), 6.0, 1e-12);
    // Collinear points whose Heron product rounds below zero: the area is 0,
    // not a NaN.
    EXPECT_EQ(MMathFunc::mathArea2d(0, 0, 1.3, 1.3 * 1.3, 2.5, 2.5 * 1.3), 0.0);
    const double a[3] = {0, 0, 1}, b[3] = {4, 0, 1}, c[3] = {4, 3, 1}, d[3] = {0, 3, 1};
    // The same triangle and its 4x3 rectangle, lifted to z = 1, so the 3D forms give 6 and 12.
    EXPECT_NEAR(MMathFunc::mathArea(a, b, c), 6.0, 1e-12);
    EXPECT_NEAR(MMathFunc::mathQuadArea(a, b, c, d), 12.0, 1e-12);

    struct Case {
        std::vector<double> xs, ys;
        double want;
    } cases[] = {
        {{0, 1, 1, 0}, {0, 0, 1, 1}, 1.0},                    // counter-clockwise
        {{0, 0, 1, 1}, {0, 1, 1, 0}, 1.0},                    // clockwise
        {{0, 2, 2, 1, 1, 0}, {-5, -5, -4, -4, -3, -3}, 3.0},  // L shape below the x-axis
        {{}, {}, 0.0},
    };
    for (const auto& cs : cases)
        EXPECT_NEAR(
            MMathFunc::mathArea2d(static_cast<int>(cs.xs.size()), cs.xs.data(), cs.ys.data()),
            cs.want, 1e-12);
}

TEST(MMathFuncArea, PolyCentroid) {
    struct Case {
        std::vector<double> xs, ys;
        int ok;
        double cx, cy, area;
    } cases[] = {
        {{0, 1, 1, 0}, {0, 0, 1, 1}, 1, 0.5, 0.5, 1.0},
        {{0, 0, 1, 1}, {0, 1, 1, 0}, 1, 0.5, 0.5, -1.0},
        {{0, 2, 2, 1, 1, 0}, {0, 0, 1, 1, 2, 2}, 1, 5.0 / 6, 5.0 / 6, 3.0},
        {{0, 1}, {0, 1}, 0, 0, 0, 0},
        {{0, 1, 2}, {0, 1, 2}, 0, 0, 0, 0},  // zero area
    };
    // Fewer than three points, or three collinear ones, answer 0 and set all three outputs to 0.
    // The L shape is a 2x1 rectangle (area 2, centre (1, 0.5)) plus a unit square centred on (0.5,
    // 1.5), so both coordinates are (2*1 + 0.5)/3 = 5/6.
    for (const auto& c : cases) {
        double cx = 9, cy = 9, area = 9;
        EXPECT_EQ(MMathFunc::mathPolyCentroid(static_cast<int>(c.xs.size()), c.xs.data(),
                                              c.ys.data(), cx, cy, area),
                  c.ok);
        EXPECT_NEAR(cx, c.cx, 1e-12);
        EXPECT_NEAR(cy, c.cy, 1e-12);
        EXPECT_NEAR(area, c.area, 1e-12);
    }
}

TEST(MMathFuncArea, PolyCentroidMatchesTriangleFanOfRandomStarPolygons) {
    for (int iter = 0; iter < 200; ++iter) {
        // A star-shaped polygon around (ox, oy): fan triangles from the
        // centre are all counter-clockwise.
        int n = 3 + iter % 10;
        double ox = Uniform(-50, 50), oy = Uniform(-50, 50);
        std::vector<double> xs(n), ys(n);
        for (int i = 0; i < n; ++i) {
            // Each vertex angle falls inside its own 2*pi/n sector, so the vertices circle the
            // centre in order and the polygon stays star-shaped and counter-clockwise.
            double ang = (i + Uniform(0.1, 0.9)) * 2 * 3.141592653589793 / n;
            double r = Uniform(1, 10);
            xs[i] = ox + r * std::cos(ang);
            ys[i] = oy + r * std::sin(ang);
        }
        double sx = 0, sy = 0, sa = 0;
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            // Signed area of the fan triangle (centre, i, j); each triangle's centroid is weighted
            // by it to build the reference centroid.
            double a = 0.5 * ((xs[i] - ox) * (ys[j] - oy) - (xs[j] - ox) * (ys[i] - oy));
            sa += a;
            sx += a * (ox + xs[i] + xs[j]) / 3;
            sy += a * (oy + ys[i] + ys[j]) / 3;
        }
        double cx, cy, area;
        ASSERT_EQ(MMathFunc::mathPolyCentroid(n, xs.data(), ys.data(), cx, cy, area), 1);
        EXPECT_NEAR(area, sa, 1e-9 * sa);
        EXPECT_NEAR(cx, sx / sa, 1e-9);
        EXPECT_NEAR(cy, sy / sa, 1e-9);
        EXPECT_NEAR(MMathFunc::mathArea2d(n, xs.data(), ys.data()), sa, 1e-9 * sa);
    }
}

using Nodes = std::vector<std::array<double, 3>>;

double Volume(const Nodes& n) {
    // Each std::array<double, 3> is read as one double[3] row of the node table.
    return MMathFunc::mathVolume(static_cast<int>(n.size()),
                                 reinterpret_cast<const double(*)[3]>(n.data()));
}

double VolumeMV(const Nodes& n) {
    std::vector<zel::MVector<double, 3>> mv(n.size());
    for (size_t i = 0; i < n.size(); ++i)
        for (int k = 0; k < 3; ++k) mv[i][k] = n[i][k];
    return MMathFunc::mathVolume(static_cast<int>(n.size()), mv.data());
}

const Nodes kTetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const Nodes kPyramid = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 3}};
const Nodes kWedge = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
const Nodes kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// A frustum: square 2x2 below, 1x1 above at height 1; volume 7/3.
const Nodes kFrustum = {{-1, -1, 0},     {1, -1, 0},     {1, 1, 0},     {-1, 1, 0},
                        {-0.5, -0.5, 1}, {0.5, -0.5, 1}, {0.5, 0.5, 1}, {-0.5, 0.5, 1}};

// Pyramid: base 4 times height 3 over 3 gives 4. Frustum: h/3 (4 + 1 + sqrt(4*1)) gives 7/3.
// Swapping two tetra nodes flips the sign.
TEST(MMathFuncVolume, Elements) {
    struct Case {
        const char* name;
        Nodes nodes;
        double want, tol;
    } cases[] = {
        {"tetra", kTetra, 1.0 / 6, 1e-15},
        {"tetra reversed", {kTetra[0], kTetra[2], kTetra[1], kTetra[3]}, -1.0 / 6, 1e-15},
        {"pyramid", kPyramid, 4.0, 1e-12},
        {"wedge", kWedge, 0.5, 1e-7},  // triangle weights sum to 0.50000001
        {"cube", kCube, 1.0, 1e-12},
        {"frustum", kFrustum, 7.0 / 3, 1e-7},
        {"seven nodes", {kCube.begin(), kCube.begin() + 7}, 0.0, 0.0},
        {"three nodes", {kCube.begin(), kCube.begin() + 3}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Volume(c.nodes), c.want, c.tol) << c.name;
        // The MVector overload must give the identical double, not just a close one.
        EXPECT_EQ(VolumeMV(c.nodes), Volume(c.nodes)) << c.name;
    }
}

TEST(MMathFuncVolume, AffineImagesScaleByDeterminant) {
    for (int iter = 0; iter < 100; ++iter) {
        double M[3][3], t[3];
        for (auto& row : M)
            for (double& v : row) v = Uniform(-2, 2);
        for (double& v : t) v = Uniform(-10, 10);
        // det of M is the volume factor of the map x -> M x + t; the shift t leaves volumes
        // unchanged, and a negative det reverses orientation.
        double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                     M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                     M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
        auto map = [&](const Nodes& in) {
            Nodes out = in;
            for (size_t i = 0; i < in.size(); ++i)
                for (int r = 0; r < 3; ++r)
                    out[i][r] = t[r] + M[r][0] * in[i][0] + M[r][1] * in[i][1] + M[r][2] * in[i][2];
            return out;
        };
        // Tolerances grow with |det|, so large factors do not fail on rounding alone.
        double scale = std::fabs(det) + 1.0;
        // Signed volumes follow the orientation of the map.
        EXPECT_NEAR(Volume(map(kCube)), det, 1e-12 * scale);
        EXPECT_NEAR(Volume(map(kWedge)), 0.5 * det, 1e-7 * scale);
        EXPECT_NEAR(Volume(map(kTetra)), det / 6, 1e-12 * scale);
        EXPECT_NEAR(Volume(map(kPyramid)), 4.0 * det, 1e-11 * scale);
    }
}

}  // namespace
