/*
 * Builds 2D affine transforms in the flat nine-entry T_MATRIX_3X3 and composes them by matrix
 * product, so a composite transform is a chain of elementary ones. Rotation about a point and
 * mirroring in a line are each composed from translations, rotations and a scale. Rotate and
 * Mirror build such a matrix and apply it to one point with ApplyMatrix2D. Line angles come from
 * MMathFunc's normalisation and cross angle, converted to radians where a matrix needs them.
 */
#include "zel/math/MMatrixLib.h"

#include <cmath>

#include "zel/math/MMathFunc.h"

namespace zel::lib {

T_MATRIX_3X3& MMatrixLib::IdentityM2D(T_MATRIX_3X3& m) {
    // All nine entries are cleared before the diagonal is set, so nothing left in m survives.
    for (double& v : m.m) v = 0.0;
    m.m[0] = m.m[4] = m.m[8] = 1.0;
    return m;
}

T_MATRIX_3X3& MMatrixLib::TransM2D(T_MATRIX_3X3& m, double tx, double ty) {
    IdentityM2D(m);
    m.m[6] = tx;
    m.m[7] = ty;
    return m;
}

T_MATRIX_3X3& MMatrixLib::ScaleM2D(T_MATRIX_3X3& m, double sx, double sy) {
    IdentityM2D(m);
    m.m[0] = sx;
    m.m[4] = sy;
    return m;
}

T_MATRIX_3X3& MMatrixLib::RotateM2D(T_MATRIX_3X3& m, double rad) {
    for (double& v : m.m) v = 0.0;
    double c = std::cos(rad), s = std::sin(rad);
    m.m[0] = c;
    // With row vectors, x' = x*c - y*s and y' = x*s + y*c, so a positive angle turns +x towards
    // +y.
    m.m[1] = s;
    m.m[3] = -s;
    m.m[4] = c;
    m.m[8] = 1.0;
    return m;
}

T_MATRIX_3X3& MMatrixLib::RotateM2D(T_MATRIX_3X3& m, double rad, double cx, double cy) {
    T_MATRIX_3X3 toOrigin, rot, back;
    // Left to right: move the centre to the origin, rotate, move back. Writing into m is allowed
    // because Mul33x33 goes through a temporary.
    TransM2D(toOrigin, -cx, -cy);
    RotateM2D(rot, rad);
    TransM2D(back, cx, cy);
    Mul33x33(m, toOrigin, rot);
    return Mul33x33(m, m, back);
}

T_MATRIX_3X3& MMatrixLib::MirrorM2D(T_MATRIX_3X3& m, double x1, double y1, double x2, double y2) {
    // Moves (x1, y1) to the origin, turns the line onto +x, negates y, turns back and moves back.
    // For the line from (0, 0) to (1, 1), theta is pi/4 and (1, 0) maps to (0, 1).
    double theta = CalcAngleRadLineAndAxisX(x1, y1, x2, y2);
    T_MATRIX_3X3 step;
    TransM2D(m, -x1, -y1);
    Mul33x33(m, m, RotateM2D(step, -theta));
    Mul33x33(m, m, ScaleM2D(step, 1.0, -1.0));
    Mul33x33(m, m, RotateM2D(step, theta));
    return Mul33x33(m, m, TransM2D(step, x1, y1));
}

T_MATRIX_3X3& MMatrixLib::Mul33x33(T_MATRIX_3X3& out, const T_MATRIX_3X3& A,
                                   const T_MATRIX_3X3& B) {
    T_MATRIX_3X3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[3 * i + j] =
                A.m[3 * i] * B.m[j] + A.m[3 * i + 1] * B.m[3 + j] + A.m[3 * i + 2] * B.m[6 + j];
    out = r;
    return out;
}

T_MATRIX_1X3& MMatrixLib::Mul13x33(T_MATRIX_1X3& out, const T_MATRIX_1X3& v,
                                   const T_MATRIX_3X3& M) {
    T_MATRIX_1X3 r;
    for (int j = 0; j < 3; ++j)
        r.m[j] = v.m[0] * M.m[j] + v.m[1] * M.m[3 + j] + v.m[2] * M.m[6 + j];
    out = r;
    return out;
}

void MMatrixLib::ApplyMatrix2D(double x, double y, const T_MATRIX_3X3& m, double& ox, double& oy) {
    // Column 2 (m2, m5, m8) is not read: the matrix is taken as affine.
    double nx = x * m.m[0] + y * m.m[3] + m.m[6];
    double ny = x * m.m[1] + y * m.m[4] + m.m[7];
    ox = nx;
    oy = ny;
}

void MMatrixLib::Rotate(double x, double y, double deg, double cx, double cy, double& ox,
                        double& oy) {
    T_MATRIX_3X3 m;
    ApplyMatrix2D(x, y, RotateM2D(m, ConvDeg2Rad(deg), cx, cy), ox, oy);
}

void MMatrixLib::Mirror(double x, double y, double x1, double y1, double x2, double y2, double& ox,
                        double& oy) {
    T_MATRIX_3X3 m;
    ApplyMatrix2D(x, y, MirrorM2D(m, x1, y1, x2, y2), ox, oy);
}

double MMatrixLib::CalcAngleDegLineAndAxisX(double x1, double y1, double x2, double y2) {
    double dir[3] = {0.0, 0.0, 0.0};
    if (!MMathFunc::mathNormalize(x2 - x1, y2 - y1, dir[0], dir[1])) return 0.0;
    const double xAxis[3] = {1.0, 0.0, 0.0};
    // dir[2] stays 0, so both vectors lie in the xy-plane. The angle is negated when the direction
    // points below the x axis.
    double deg = MMathFunc::mathCrossAngle(dir, xAxis);
    return dir[1] < 0.0 ? -deg : deg;
}

double MMatrixLib::CalcAngleRadLineAndAxisX(double x1, double y1, double x2, double y2) {
    return ConvDeg2Rad(CalcAngleDegLineAndAxisX(x1, y1, x2, y2));
}

double MMatrixLib::ConvDeg2Rad(double deg) { return deg * MMathFunc::m_pi / 180.0; }

}  // namespace zel::lib
