// zel::lib::MQuatLib: unit-quaternion operations for interactive 3D rotation
// (axis-angle, composition, interpolation, 4x4 rotation matrices and the
// virtual trackball that turns a mouse drag into a rotation).
//
// A quaternion is double q[4] = (x, y, z, w): vector part first, scalar last.
// Angles are in radians. Rotation matrices are 4x4, m[row][column], laid out
// for row vectors (point times matrix).
//
// The trackball works in view coordinates scaled to [-1, 1]; the ball has the
// size r = 0.8 in single precision (0.800000011920929), and its derived
// constants are the exact double values of the single-precision numbers, so
// that a drag gives the same rotation bit for bit on every machine.
//
// AxisToQuat and NormalizeQuat do not test for zero length (a zero axis or a
// zero quaternion gives non-finite components). Trackball never hands a zero
// axis to AxisToQuat: a drag whose two sphere points are parallel answers the
// identity.
//
// Threads: every operation is pure except AddQuats, which advances one call
// counter shared by the whole library (every 98th composition renormalises its
// result). The counter is atomic, so concurrent callers never race on it and
// each 98th call, counted over all threads, renormalises.
#pragma once
#include "zel/export.h"

namespace zel::lib {

class ZEL_API MQuatLib {
public:
    virtual ~MQuatLib();

    // Normalises axis in place (times 1/|axis|), then q = (axis*sin(phi/2), cos(phi/2)).
    static void AxisToQuat(double axis[3], double phi, double q[4]);
    // The rotation q1 followed by q2 (q2*q1 in Hamilton's product).
    static void AddQuats(const double q1[4], const double q2[4], double out[4]);
    // out = (-x, -y, -z, w).
    static void NegateQuat(const double q[4], double out[4]);
    // q divided by its length, in place.
    static void NormalizeQuat(double q[4]);
    // Spherical linear interpolation along the shorter arc; not renormalised.
    static void Slerp(const double q1[4], const double q2[4], double t, double out[4]);
    static void BuildRotMatrix(double M[4][4], const double q[4]);
    // The quaternion of the rotation part (upper 3x3) of M.
    static void MatrixToQuat(const double M[4][4], double q[4]);
    // Height of a trackball of size r over (x, y): the sphere near the centre,
    // the hyperbolic sheet t^2/d further out.
    static double TbProjectToSphere(double r, double x, double y);
    // The rotation for a drag from (p1x, p1y) to (p2x, p2y).
    static void Trackball(double q[4], double p1x, double p1y, double p2x, double p2y);

private:
    MQuatLib() = default;
};

}  // namespace zel::lib
