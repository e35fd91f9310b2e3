/*
 * Handles quaternions stored as (x, y, z, w), with the scalar last. AxisToQuat and Trackball
 * produce rotations, AddQuats composes them, Slerp blends two, and BuildRotMatrix and MatrixToQuat
 * convert to and from a 4x4 matrix in one shared layout. AddQuats shares one atomic counter across
 * all callers and threads. It renormalises its result on every 98th call, so long chains of
 * products are pulled back to unit length.
 */
#include "zel/math/MQuatLib.h"

#include <atomic>
#include <cmath>

namespace zel::lib {

namespace {

// Calls of AddQuats since the last renormalisation, shared by all callers.
constinit std::atomic<int> g_addQuatsCount{0};

// Raises the shared counter; true when it passed 97 and was reset to 0.
bool AdvanceAddQuatsCounter() {
    // compare_exchange_weak reloads current when another thread changed the counter or when it
    // fails spuriously, so the loop retries with the fresh value. Relaxed order is enough because
    // only the counter's own value matters. From 0, calls 1 to 97 count up, and the 98th resets to
    // 0 and returns true.
    int current = g_addQuatsCount.load(std::memory_order_relaxed);
    for (;;) {
        int next = current + 1;
        bool wrap = next > 97;
        if (wrap) next = 0;
        if (g_addQuatsCount.compare_exchange_weak(current, next, std::memory_order_relaxed)) return wrap;
    }
}

}  // namespace

MQuatLib::~MQuatLib() = default;

void MQuatLib::AxisToQuat(double axis[3], double phi, double q[4]) {
    // The axis is rescaled to unit length in the caller's array as well.
    double inv = 1.0 / std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    axis[0] *= inv;
    axis[1] *= inv;
    axis[2] *= inv;
    // phi is in radians. The quaternion holds sin(phi/2) times the axis and cos(phi/2), so phi =
    // pi about z gives (0, 0, 1, 0).
    double s = std::sin(phi / 2.0);
    q[0] = axis[0] * s;
    q[1] = axis[1] * s;
    q[2] = axis[2] * s;
    q[3] = std::cos(phi / 2.0);
}

void MQuatLib::AddQuats(const double q1[4], const double q2[4], double out[4]) {
    // Computed into locals first so that out may alias q1 or q2.
    double w = q1[3] * q2[3] - (q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2]);
    // u2 x u1
    double cx = q2[1] * q1[2] - q2[2] * q1[1];
    double cy = q2[2] * q1[0] - q2[0] * q1[2];
    double cz = q2[0] * q1[1] - q2[1] * q1[0];
    // With the cross term u2 x u1, this is the Hamilton product q2 q1: the rotation of q1 followed
    // by that of q2.
    double x = q1[3] * q2[0] + q2[3] * q1[0] + cx;
    double y = q1[3] * q2[1] + q2[3] * q1[1] + cy;
    double z = q1[3] * q2[2] + q2[3] * q1[2] + cz;
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
    // Every 98th call across the program scales the result back to unit length.
    if (AdvanceAddQuatsCounter()) NormalizeQuat(out);
}

void MQuatLib::NegateQuat(const double q[4], double out[4]) {
    // Negating only the vector part gives the conjugate, which for a unit quaternion is the
    // inverse rotation.
    out[0] = -q[0];
    out[1] = -q[1];
    out[2] = -q[2];
    out[3] = q[3];
}

void MQuatLib::NormalizeQuat(double q[4]) {
    double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i) q[i] /= len;
}

void MQuatLib::Slerp(const double q1[4], const double q2[4], double t, double out[4]) {
    double b[4] = {q2[0], q2[1], q2[2], q2[3]};
    double c = q1[0] * b[0] + q1[1] * b[1] + q1[2] * b[2] + q1[3] * b[3];
    // q and -q are the same rotation. Flipping q2 when the dot product is negative makes the blend
    // take the shorter arc.
    if (c < 0.0) {
        for (double& v : b) v = -v;
        c = -c;
    }
    double s0, s1;
    // When q1 and q2 are nearly equal, sin(omega) is near zero, so a linear blend replaces the
    // division. t = 0 still gives q1, and t = 1 gives q2 or its negation.
    if (1.0 - c > 1e-10) {
        double omega = std::acos(c);
        double sinOmega = std::sin(omega);
        s0 = std::sin((1.0 - t) * omega) / sinOmega;
        s1 = std::sin(t * omega) / sinOmega;
    } else {
        s0 = 1.0 - t;
        s1 = t;
    }
    double a[4] = {q1[0], q1[1], q1[2], q1[3]};
    for (int i = 0; i < 4; ++i) out[i] = s0 * a[i] + s1 * b[i];
}

void MQuatLib::BuildRotMatrix(double M[4][4], const double q[4]) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // The layout is for row vectors. With q = (0, 0, sqrt(1/2), sqrt(1/2)), a quarter turn about
    // z, row 0 is (0, 1, 0, 0), so (1, 0, 0) times M is (0, 1, 0).
    M[0][0] = 1.0 - 2.0 * (y * y + z * z);
    M[0][1] = 2.0 * (x * y + z * w);
    M[0][2] = 2.0 * (z * x - y * w);
    M[0][3] = 0.0;
    M[1][0] = 2.0 * (x * y - z * w);
    M[1][1] = 1.0 - 2.0 * (z * z + x * x);
    M[1][2] = 2.0 * (y * z + x * w);
    M[1][3] = 0.0;
    M[2][0] = 2.0 * (z * x + y * w);
    M[2][1] = 2.0 * (y * z - x * w);
    M[2][2] = 1.0 - 2.0 * (y * y + x * x);
    M[2][3] = 0.0;
    M[3][0] = 0.0;
    M[3][1] = 0.0;
    M[3][2] = 0.0;
    M[3][3] = 1.0;
}

void MQuatLib::MatrixToQuat(const double M[4][4], double q[4]) {
    double tr = M[0][0] + M[1][1] + M[2][2];
    // Reads M in BuildRotMatrix's layout. With a positive trace s = 2w, and M[1][2] - M[2][1] =
    // 4xw, so multiplying by f = 1/(4w) gives x back.
    if (tr > 0.0) {
        double s = std::sqrt(tr + 1.0);
        double f = 0.5 / s;
        q[3] = s * 0.5;
        q[0] = (M[1][2] - M[2][1]) * f;
        q[1] = (M[2][0] - M[0][2]) * f;
        q[2] = (M[0][1] - M[1][0]) * f;
        return;
    }
    static constexpr int kNext[3] = {1, 2, 0};
    // Otherwise the largest diagonal entry picks the component i taken from the root, which keeps
    // s away from zero. The other components follow from sums and differences of off-diagonal
    // pairs, and component i comes out positive.
    int i = 0;
    if (M[1][1] > M[0][0]) i = 1;
    if (M[2][2] > M[i][i]) i = 2;
    int j = kNext[i];
    int k = kNext[j];
    double s = std::sqrt(M[i][i] - (M[j][j] + M[k][k]) + 1.0);
    double r[4];
    r[i] = s * 0.5;
    double f = std::fabs(s) >= 1e-12 ? 0.5 / s : s;
    r[3] = (M[j][k] - M[k][j]) * f;
    r[j] = (M[i][j] + M[j][i]) * f;
    r[k] = (M[i][k] + M[k][i]) * f;
    for (int n = 0; n < 4; ++n) q[n] = r[n];
}

double MQuatLib::TbProjectToSphere(double r, double x, double y) {
    // Points near the centre get their height on the sphere of radius r; farther out the height
    // falls off as t^2 / d on a hyperbola. At d = 0 the height is r.
    double d = std::sqrt(x * x + y * y);
    if (d < r * 0.7071067690849304) return std::sqrt(r * r - d * d);  // on the sphere
    double t = r / 1.4142135381698608;                                // on the hyperbola
    return t * t / d;
}

void MQuatLib::Trackball(double q[4], double p1x, double p1y, double p2x, double p2y) {
    // Equal points give the identity quaternion (0, 0, 0, 1).
    if (p1x == p2x && p1y == p2y) {
        q[0] = q[1] = q[2] = 0.0;
        q[3] = 1.0;
        return;
    }
    // The ball of size 0.8f: r^2, r*sqrt(1/2) and r^2/2 as exact doubles.
    auto height = [](double x, double y) {
        double d = std::sqrt(x * x + y * y);
        if (d < 0.5656854236973139) return std::sqrt(0.6400000190734865 - d * d);
        return 0.32000002048987736 / d;
    };
    double p1[3] = {p1x, p1y, height(p1x, p1y)};
    double p2[3] = {p2x, p2y, height(p2x, p2y)};
    // The rotation axis is p2 cross p1, perpendicular to both lifted points.
    double axis[3] = {p2[1] * p1[2] - p2[2] * p1[1], p2[2] * p1[0] - p2[0] * p1[2], p2[0] * p1[1] - p2[1] * p1[0]};
    if (!(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] > 0.0)) {
        // Parallel sphere points (or an axis too short to normalise): no
        // rotation between them.
        q[0] = q[1] = q[2] = 0.0;
        q[3] = 1.0;
        return;
    }
    double dx = p1[0] - p2[0], dy = p1[1] - p2[1], dz = p1[2] - p2[2];
    double t = std::sqrt(dx * dx + dy * dy + dz * dz) / 1.600000023841858;
    if (t > 1.0) t = 1.0;
    if (t < -1.0) t = -1.0;
    // The angle is twice the arcsine of the clamped t, and AxisToQuat normalises the local axis.
    AxisToQuat(axis, 2.0 * std::asin(t), q);
}

}  // namespace zel::lib
