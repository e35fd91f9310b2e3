// Areas, circles of a triangle, bands along a segment and element shrinkage.
#include <cmath>

#include "zel/math/geometry.h"
#include "zel/math/geometry_internal.h"
#include "zel/math/scalar.h"

namespace zel::lib {

using namespace geom;

static double heron(double ab, double bc, double ca) {
    const double s = (ab + bc + ca) * 0.5;
    // The absolute value keeps a flat triangle at 0 when rounding makes the
    // product slightly negative.
    return std::sqrt(std::fabs((s - ab) * s * (s - bc) * (s - ca)));
}

// Unsigned: side lengths carry no orientation, so swapping two corners gives the same area.
double triangle_area_2d(const double a[2], const double b[2], const double c[2]) {
    return heron(distance_2d(a, b), distance_2d(b, c), distance_2d(c, a));
}
double triangle_area_3d(const double a[3], const double b[3], const double c[3]) {
    return heron(distance_3d(a, b), distance_3d(b, c), distance_3d(c, a));
}

// The shoelace sum halved. a = (0, 0), b = (1, 0), c = (0, 1) gives (1 - 0) * 1 * 0.5 = 0.5, and
// swapping b and c gives -0.5.
double signed_triangle_area_2d(const double a[2], const double b[2], const double c[2]) {
    return ((b[1] - c[1]) * a[0] + (c[1] - a[1]) * b[0] + (a[1] - b[1]) * c[0]) * 0.5;
}

// Splits along the diagonal ac into triangles cda and abc and adds their unsigned areas, so the
// sum is the quadrilateral's area when that diagonal runs inside it.
double quadrilateral_area_2d(const double a[2], const double b[2], const double c[2],
                             const double d[2]) {
    return triangle_area_2d(c, d, a) + triangle_area_2d(a, b, c);
}
double quadrilateral_area_3d(const double a[3], const double b[3], const double c[3],
                             const double d[3]) {
    return triangle_area_3d(c, d, a) + triangle_area_3d(a, b, c);
}

void circumscribed_circle_2d(const double a[2], const double b[2], const double c[2],
                             double centre[2], double& r) {
    centre[0] = centre[1] = 0.0;
    r = 0.0;
    // k is the cross product of b - a and c - b, which is zero for collinear corners; it is also
    // the determinant of the two equations below.
    const double k = (c[1] - b[1]) * (b[0] - a[0]) - (c[0] - b[0]) * (b[1] - a[1]);
    if (is_zero(k)) return;
    // The centre X solves (X - mid(ab)) . (b - a) = 0 and (X - mid(bc)) . (c - b) = 0.
    const double e = ((a[0] + b[0]) * 0.5) * (b[0] - a[0]) + ((a[1] + b[1]) * 0.5) * (b[1] - a[1]);
    const double f = ((b[0] + c[0]) * 0.5) * (c[0] - b[0]) + ((b[1] + c[1]) * 0.5) * (c[1] - b[1]);
    // Cramer's rule on X . (b - a) = e and X . (c - b) = f. a = (0, 0), b = (2, 0), c = (0, 2)
    // give k = 4, e = 2, f = 0, centre (1, 1) and r = sqrt(2).
    centre[0] = (e * (c[1] - b[1]) - f * (b[1] - a[1])) / k;
    centre[1] = ((b[0] - a[0]) * f - (c[0] - b[0]) * e) / k;
    r = distance_2d(a, centre);
}

void inscribed_circle_2d(const double a[2], const double b[2], const double c[2], double centre[2],
                         double& r) {
    // Each corner is weighted by the side opposite it. a = (0, 0), b = (4, 0), c = (0, 3) give la
    // = 5, lb = 3, lc = 4, P = 12 and centre (1, 1).
    const double la = distance_2d(c, b), lb = distance_2d(a, c), lc = distance_2d(b, a);
    const double P = la + lb + lc;
    centre[0] = (a[0] * la + b[0] * lb + c[0] * lc) / P;
    centre[1] = (a[1] * la + b[1] * lb + c[1] * lc) / P;
    // Twice the signed area over the perimeter, which is area over semi-perimeter; the example
    // gives 12 / 12 = 1. Three coincident corners make P zero and every result non-finite.
    r = (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1])) / P;
}

void line_rectangle_2d(const double a[2], const double b[2], int mode, double w, double c1[2],
                       double c2[2], double c3[2], double c4[2]) {
    // This runs before the mode check, so an unknown mode still writes corners when w is below
    // 1e-8.
    if (w < 1e-8) {
        copy_vector_2x1(a, c1);
        copy_vector_2x1(a, c2);
        copy_vector_2x1(b, c3);
        copy_vector_2x1(b, c4);
        return;
    }
    if (mode < 1 || mode > 3) return;
    const double ab[2] = {b[0] - a[0], b[1] - a[1]};
    const double theta = angle_2d(1.0, 0.0, ab[0], ab[1]);
    // b turned onto the +x direction from a.
    double bt[2] = {b[0], b[1]};
    rotate_2d(bt, a, -theta);
    // In the turned frame, mode 1 spreads w evenly about ab, mode 2 puts all of it on the +y side
    // and mode 3 all of it on the -y side.
    const double up = mode == 1 ? w / 2 : mode == 2 ? w : 0.0;
    const double down = mode == 1 ? w / 2 : mode == 3 ? w : 0.0;
    double* corners[4] = {c1, c2, c3, c4};
    // The order a + up, a - down, b - down, b + up walks c1 to c4 round the rectangle. bt[1]
    // equals a[1] up to rounding.
    const double ys[4] = {a[1] + up, a[1] - down, bt[1] - down, bt[1] + up};
    const double xs[4] = {a[0], a[0], bt[0], bt[0]};
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = xs[i];
        corners[i][1] = ys[i];
        rotate_2d(corners[i], a, theta);
    }
}

// ---- element shrinkage ----

// mean(sum) turns the coordinate sum of the nodes into the centroid coordinate.
template <int N, class Mean>
static void shrink(double* const (&nodes)[N], double f, Mean mean) {
    // f exactly 0 or 1, and anything outside the window, leaves the nodes untouched.
    if (f < 1e-8 || f > 0.99999999) return;
    // A coordinate is summed before any node moves in it, so m is the original centroid. p1 = 0
    // and p2 = 2 with f = 0.5 give m = 1 and nodes at 0.5 and 1.5.
    for (int k = 0; k < 3; ++k) {
        double sum = 0.0;
        for (int i = 0; i < N; ++i) sum += nodes[i][k];
        const double m = mean(sum);
        for (int i = 0; i < N; ++i) nodes[i][k] = m + (nodes[i][k] - m) * f;
    }
}

void line_shrinkage(double p1[3], double p2[3], double f) {
    double* const n[2] = {p1, p2};
    shrink(n, f, [](double s) { return s * 0.5; });
}
void triangle_shrinkage(double p1[3], double p2[3], double p3[3], double f) {
    double* const n[3] = {p1, p2, p3};
    shrink(n, f, [](double s) { return s / 3.0; });
}
void tetrahedron_shrinkage(double p1[3], double p2[3], double p3[3], double p4[3], double f) {
    double* const n[4] = {p1, p2, p3, p4};
    shrink(n, f, [](double s) { return s * 0.25; });
}
void pentahedron_shrinkage(double p1[3], double p2[3], double p3[3], double p4[3], double p5[3],
                           double p6[3], double f) {
    double* const n[6] = {p1, p2, p3, p4, p5, p6};
    shrink(n, f, [](double s) { return s / 6.0; });
}
void hexahedron_shrinkage(double p1[3], double p2[3], double p3[3], double p4[3], double p5[3],
                          double p6[3], double p7[3], double p8[3], double f) {
    double* const n[8] = {p1, p2, p3, p4, p5, p6, p7, p8};
    shrink(n, f, [](double s) { return s * 0.125; });
}

}  // namespace zel::lib
