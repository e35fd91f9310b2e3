// Areas, polygon centroid and solid-element volumes of MMathFunc.
#include <cmath>

#include "zel/math/MMathFunc.h"

namespace zel::lib {

namespace {

double Heron(double a, double b, double c) {
    // s is the semi-perimeter. Example: sides 3, 4, 5 give s = 6, a product of 36 and an area of
    // 6.
    double s = (a + b + c) * 0.5;
    // A collapsed triangle can leave the product slightly negative.
    return MMathFunc::mathSqrt((s - a) * s * (s - b) * (s - c));
}

// Node access shared by the row and the MVector forms of the volume.
template <class Nodes>
double Coord(const Nodes& nodes, int i, int k) {
    return nodes[i][k];
}

template <class Nodes>
double Tetra(const Nodes& nd, int i0, int i1, int i2, int i3) {
    // The result is the signed volume a . (b x c) / 6, so its sign follows node order. Example:
    // the unit corner tetrahedron (origin, x, y, z) gives 1/6.
    double a[3], b[3], c[3], n[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = Coord(nd, i1, k) - Coord(nd, i0, k);
        b[k] = Coord(nd, i2, k) - Coord(nd, i0, k);
        c[k] = Coord(nd, i3, k) - Coord(nd, i0, k);
    }
    MMathFunc::VectorCross(b, c, n);
    return MMathFunc::Dot(a, n) / 6.0;
}

// Determinant of the Jacobian whose rows are the natural derivatives
// (d/dxi, d/deta, d/dzeta) of the position, from the shape-function
// derivatives dN[node][natural].
template <class Nodes>
double JacobianDet(const Nodes& nd, int count, const double dN[][3]) {
    double J[3][3] = {};
    // J[r][c] is the sum over nodes of dN[i][r] times coordinate c of node i.
    for (int i = 0; i < count; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) J[r][c] += dN[i][r] * Coord(nd, i, c);
    return J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
           J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
           J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
}

// Wedge: linear triangle (L0 = 1 - xi - eta, L1 = xi, L2 = eta) times linear
// line in zeta, nodes 0..2 at zeta = -1 and 3..5 at zeta = +1.
template <class Nodes>
double Wedge(const Nodes& nd) {
    // Four triangle points whose weights sum to 0.5, the reference triangle area, are combined
    // with two zeta points of weight 1, so the reference wedge integrates to 1.
    static const double tri[4][3] = {{0.33333333, 0.33333333, -0.28125},
                                     {0.6, 0.2, 0.26041667},
                                     {0.2, 0.6, 0.26041667},
                                     {0.2, 0.2, 0.26041667}};
    static const double gz[2] = {-0.57735027, 0.57735027};
    double vol = 0.0;
    for (const auto& tp : tri) {
        double xi = tp[0], eta = tp[1], w = tp[2];
        double L[3] = {1.0 - xi - eta, xi, eta};
        const double dLxi[3] = {-1.0, 1.0, 0.0}, dLeta[3] = {-1.0, 0.0, 1.0};
        for (double z : gz) {
            double dN[6][3];
            for (int i = 0; i < 3; ++i) {
                double lo = 0.5 * (1.0 - z), hi = 0.5 * (1.0 + z);
                dN[i][0] = dLxi[i] * lo;
                dN[i][1] = dLeta[i] * lo;
                dN[i][2] = -0.5 * L[i];
                dN[i + 3][0] = dLxi[i] * hi;
                dN[i + 3][1] = dLeta[i] * hi;
                dN[i + 3][2] = 0.5 * L[i];
            }
            vol += w * 1.0 * JacobianDet(nd, 6, dN);
        }
    }
    return vol;
}

// Hexahedron: trilinear shape functions, nodes 0..3 counter-clockwise at
// zeta = -1 and 4..7 above them at zeta = +1, 2 x 2 x 2 Gauss points.
template <class Nodes>
double Hexa(const Nodes& nd) {
    static const double sx[8] = {-1, 1, 1, -1, -1, 1, 1, -1};
    static const double sy[8] = {-1, -1, 1, 1, -1, -1, 1, 1};
    static const double sz[8] = {-1, -1, -1, -1, 1, 1, 1, 1};
    // Eight points of weight 1 over the cube [-1, 1]^3. Example: the unit cube gives J = diag(0.5,
    // 0.5, 0.5), det 0.125, times 8 = 1.
    static const double g[2] = {-0.5773503, 0.5773503};
    double vol = 0.0;
    for (double xi : g)
        for (double eta : g)
            for (double zeta : g) {
                double dN[8][3];
                for (int i = 0; i < 8; ++i) {
                    double a = 1.0 + sx[i] * xi, b = 1.0 + sy[i] * eta, c = 1.0 + sz[i] * zeta;
                    dN[i][0] = 0.125 * sx[i] * b * c;
                    dN[i][1] = 0.125 * sy[i] * a * c;
                    dN[i][2] = 0.125 * sz[i] * a * b;
                }
                vol += JacobianDet(nd, 8, dN);
            }
    return vol;
}

template <class Nodes>
double Volume(int n, const Nodes& nd) {
    switch (n) {
        case 4:
            return Tetra(nd, 0, 1, 2, 3);
        case 5:
            // Five nodes are split into two tetrahedra through the base diagonal 1-3 and apex 4;
            // any other node count gives 0.
            return Tetra(nd, 1, 2, 3, 4) + Tetra(nd, 0, 1, 3, 4);
        case 6:
            return Wedge(nd);
        case 8:
            return Hexa(nd);
        default:
            return 0.0;
    }
}

}  // namespace

double MMathFunc::mathArea2d(double x1, double y1, double x2, double y2, double x3, double y3) {
    return Heron(mathLength(x1, y1, x2, y2), mathLength(x2, y2, x3, y3),
                 mathLength(x3, y3, x1, y1));
}

double MMathFunc::mathArea(const double a[3], const double b[3], const double c[3]) {
    return Heron(mathLength(a, b), mathLength(b, c), mathLength(c, a));
}

double MMathFunc::mathArea2d(int n, const double* xs, const double* ys) {
    if (n <= 0) return 0.0;
    // Subtracting the minimum y leaves the closed sum unchanged but keeps the trapezoid heights
    // non-negative. Example: the unit square gives 1.
    double m = ys[0];
    for (int i = 1; i < n; ++i)
        if (ys[i] < m) m = ys[i];
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        area += ((ys[i] + ys[j]) - 2.0 * m) * 0.5 * (xs[i] - xs[j]);
    }
    return std::fabs(area);
}

double MMathFunc::mathQuadArea(const double a[3], const double b[3], const double c[3],
                               const double d[3]) {
    return mathArea(a, b, c) + mathArea(a, c, d);
}

int MMathFunc::mathPolyCentroid(int n, const double* xs, const double* ys, double& cx, double& cy,
                                double& area) {
    cx = cy = area = 0.0;
    if (n < 3) return 0;
    double a2 = 0.0, sx = 0.0, sy = 0.0;
    // The shoelace sum pairs vertex i with its predecessor j. a2 is twice the signed area,
    // positive counter-clockwise. Example: (0,0), (2,0), (0,2) gives a2 = 4, centroid (2/3, 2/3)
    // and area 2.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        double w = xs[j] * ys[i] - xs[i] * ys[j];
        a2 += w;
        sx += (xs[i] + xs[j]) * w;
        sy += (ys[i] + ys[j]) * w;
    }
    // A polygon whose signed area sums to zero has no centroid here, and 0 is returned.
    if (a2 == 0.0) return 0;
    cx = sx / (3.0 * a2);
    cy = sy / (3.0 * a2);
    area = a2 * 0.5;
    return 1;
}

double MMathFunc::mathVolume(int n, const double nodes[][3]) { return Volume(n, nodes); }

double MMathFunc::mathVolume(int n, const zel::MVector<double, 3>* nodes) {
    return Volume(n, nodes);
}

}  // namespace zel::lib
