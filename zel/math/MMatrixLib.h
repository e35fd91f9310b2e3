// zel::lib::MMatrixLib: 3x3 matrices for 2D transforms of points written as
// row vectors (x, y, 1):
//   x' = x*m0 + y*m3 + m6,   y' = x*m1 + y*m4 + m7
// so the translation sits in m6, m7 and m8 is 1 for every transform built
// here. A product A * B applies A first, then B: products are written left to
// right in the order the transforms act.
//
// The builders fill the matrix they are given and return it, for chaining.
// Angles: RotateM2D takes radians; Rotate, CalcAngleDegLineAndAxisX and
// ConvDeg2Rad work in degrees as their names say.
//
// Stateless: any thread.
#pragma once
#include "zel/export.h"
#include "zel/frame/records.h"

namespace zel::lib {

class ZEL_API MMatrixLib {
public:
    static T_MATRIX_3X3& IdentityM2D(T_MATRIX_3X3& m);
    static T_MATRIX_3X3& TransM2D(T_MATRIX_3X3& m, double tx, double ty);
    static T_MATRIX_3X3& ScaleM2D(T_MATRIX_3X3& m, double sx, double sy);
    // Counter-clockwise by rad about the origin, or about (cx, cy).
    static T_MATRIX_3X3& RotateM2D(T_MATRIX_3X3& m, double rad);
    static T_MATRIX_3X3& RotateM2D(T_MATRIX_3X3& m, double rad, double cx, double cy);
    // Reflection about the line through (x1, y1) and (x2, y2); for coincident
    // points, about the horizontal line through (x1, y1).
    static T_MATRIX_3X3& MirrorM2D(T_MATRIX_3X3& m, double x1, double y1, double x2, double y2);

    // out = A * B; out may be A or B.
    static T_MATRIX_3X3& Mul33x33(T_MATRIX_3X3& out, const T_MATRIX_3X3& A, const T_MATRIX_3X3& B);
    // out = v * M; out may be v.
    static T_MATRIX_1X3& Mul13x33(T_MATRIX_1X3& out, const T_MATRIX_1X3& v, const T_MATRIX_3X3& M);
    // (ox, oy) = (x, y, 1) * m, first two components.
    static void ApplyMatrix2D(double x, double y, const T_MATRIX_3X3& m, double& ox, double& oy);

    // (x, y) rotated counter-clockwise by deg degrees about (cx, cy).
    static void Rotate(double x, double y, double deg, double cx, double cy, double& ox,
                       double& oy);
    // (x, y) mirrored about the line through (x1, y1) and (x2, y2).
    static void Mirror(double x, double y, double x1, double y1, double x2, double y2, double& ox,
                       double& oy);

    // Signed angle of the direction (x2 - x1, y2 - y1) from +x, in degrees in
    // (-180, 180]; 0 when the two points coincide (the direction cannot be
    // normalised).
    static double CalcAngleDegLineAndAxisX(double x1, double y1, double x2, double y2);
    static double CalcAngleRadLineAndAxisX(double x1, double y1, double x2, double y2);
    static double ConvDeg2Rad(double deg);  // deg * pi / 180

private:
    MMatrixLib() = default;
};

}  // namespace zel::lib
