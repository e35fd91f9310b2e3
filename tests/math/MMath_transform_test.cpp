// Rotation and translation matrices, point rotation, inverses, mirrors,
// coordinate systems and orthonormal bases of MMath, in both precisions where
// both exist.
#include "MMath_test_support.h"

using namespace mmath_test;

// Empty typed fixture: TYPED_TEST_SUITE with Precisions runs every TYPED_TEST of this suite once
// with float and once with double.
template <class T> class MMathTransform : public ::testing::Test {};
TYPED_TEST_SUITE(MMathTransform, Precisions);

namespace {

// 3x3 determinant by cofactor expansion along the first row, with every product taken in double so
// the check adds no float rounding of its own; for the identity it is 1 * (1 * 1 - 0) - 0 + 0 = 1.
template <class T> double Det3(const T (&M)[3][3]) {
    return double(M[0][0]) * (double(M[1][1]) * M[2][2] - double(M[1][2]) * M[2][1]) -
           double(M[0][1]) * (double(M[1][0]) * M[2][2] - double(M[1][2]) * M[2][0]) +
           double(M[0][2]) * (double(M[1][0]) * M[2][1] - double(M[1][1]) * M[2][0]);
}

// R is a proper rotation: R R^T = I and det R = 1.
template <class T> void ExpectRotation(const T (&R)[3][3], double tol) {
    // Every pair of rows is compared, each row with itself included, so both unit length and
    // mutual orthogonality are checked; orthonormal rows alone still allow a reflection with
    // determinant -1, which the determinant check rules out.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) dot += double(R[i][k]) * R[j][k];
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, tol) << "rows " << i << ", " << j;
        }
    EXPECT_NEAR(Det3(R), 1.0, tol);
}

// Rodrigues' formula in double: v cos t + (k x v) sin t + k (k . v)(1 - cos t).
void Rodrigues(const double axis[3], double deg, const double v[3], double out[3]) {
    // Scaling the axis to unit length k makes any nonzero length give the same rotation, so the
    // tests can feed the library unnormalised random axes and still compare.
    double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    double k[3] = {axis[0] / len, axis[1] / len, axis[2] / len};
    double t = deg * M_PI / 180, c = std::cos(t), s = std::sin(t);
    double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    // Example: axis (0, 0, 2) gives k = (0, 0, 1); at 90 degrees c = 0 and s = 1, so v = (1, 0, 0)
    // has k . v = 0 and k x v = (0, 1, 0), and the result is (0, 1, 0).
    for (int i = 0; i < 3; ++i) out[i] = v[i] * c + kxv[i] * s + k[i] * kv * (1 - c);
}

// v turned by the 4x4 rotation matrix about the axis, through the matrix
// functions.
template <class T> void MakeMatrix4dThenApply(const T axis[3], T deg, const T v[3], T out[3]) {
    // The vector tests show MultiplyMatrix4dAndVector3d applies only the upper-left 3x3, so this
    // is the pure rotation of v with no translation part.
    T M[4][4];
    MMath::MakeMatrix4dToRotateAboutAxis(M, axis, deg);
    MMath::MultiplyMatrix4dAndVector3d(M, v, out);
}

// The inverse by its definition: the adjugate (cofactors from 3x3
// determinants of the minors, expanded along their first row) over the
// determinant expanded along the first row of A.
double MinorByDefinition(const double A[4][4], int r, int c) {
    // Copies the 3x3 left after deleting row r and column c; mi advances only on kept rows and mj
    // only on kept columns, so the nine kept entries land in order.
    double m[3][3];
    for (int i = 0, mi = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0, mj = 0; j < 4; ++j)
            if (j != c) m[mi][mj++] = A[i][j];
        ++mi;
    }
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
// Used only on matrices the library has already reported invertible, and compared bit for bit with
// InverseMatrix4d, so regrouping the arithmetic here, such as dividing by det instead of
// multiplying by 1 / det, can change last bits and break that comparison.
void InverseByDefinition(const double A[4][4], double out[4][4]) {
    double det = 0.0;
    // Determinant by expansion along row 0, with signs +, -, +, - for columns 0 to 3.
    for (int j = 0; j < 4; ++j) det += ((j % 2) ? -1.0 : 1.0) * A[0][j] * MinorByDefinition(A, 0, j);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = (((i + j) % 2) ? -1.0 : 1.0) * MinorByDefinition(A, j, i) * (1.0 / det);
}

}  // namespace

// ---- rotations and translations ----

// The rotation matrices take the library's cosine and sine of the angle,
// snapped, exactly as MMath::Cos and MMath::Sin answer them one at a time.
TYPED_TEST(MMathTransform, RotationMatricesUseTheLibrarysCosineAndSine) {
    using T = TypeParam;
    Random rnd;
    // The angle is converted to radians here in T and compared with ASSERT_EQ, so rad has to round
    // exactly like the radians used inside MakeMatrix3dToRotateAboutZAxis; changing this constant
    // or the order of the multiplication can fail the test with no change to the library.
    const T deg2rad = std::is_same_v<T, float> ? T(0.017453292f) : T(0.017453292519943295);
    for (int i = 0; i < 20000; ++i) {
        // Whole and half degrees (snapped values) as well as arbitrary angles.
        const T deg = i % 4 == 0 ? T(std::round(rnd.Uniform(-1440, 1440)) / 2) : T(rnd.Uniform(-1e4, 1e4));
        T M[3][3];
        MMath::MakeMatrix3dToRotateAboutZAxis(M, deg);
        const T rad = deg * deg2rad;
        // For a rotation about z column 0 is (cos, sin, 0), as the quarter-turn matrix in
        // QuarterTurns shows; ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(M[0][0], MMath::Cos(rad)) << deg;
        ASSERT_EQ(M[1][0], MMath::Sin(rad)) << deg;
    }
}

// In double the snapped sine and cosine make quarter turns exact; in float
// pi / 2 itself is off by 4.4e-8, above the snapping tolerance.
TYPED_TEST(MMathTransform, QuarterTurns) {
    using T = TypeParam;
    // Zero tolerance in double demands exact 0 and +-1 entries; float gets 1e-7 because its 90
    // degrees in radians is not exactly pi / 2.
    const double tol = std::is_same_v<T, float> ? 1e-7 : 0.0;
    T M[3][3];
    MMath::MakeMatrix3dToRotateAboutZAxis(M, T(90));
    const T z90[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    ExpectMatrixNear<T, 3>(M, z90, tol);

    // The horizontal-axis form with the x-axis is the rotation about x.
    MMath::MakeMatrix3dToRotateAboutZAxis(M, T(1), T(0), T(1), T(0));
    const T x90[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    ExpectMatrixNear<T, 3>(M, x90, 0);

    T M4[4][4];
    MMath::MakeMatrix4dToRotateAboutZAxis(M4, T(90));
    const T z90x4[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear<T, 4>(M4, z90x4, tol);
    // Only the upper-left 3x3 of the 4x4 horizontal-axis form is compared, exactly, with the 3x3
    // rotation about x.
    MMath::MakeMatrix4dToRotateAboutZAxis(M4, T(1), T(0), T(1), T(0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(M4[i][j], x90[i][j]);

    T p[2] = {1, 0};
    // In place: (1, 0) turned a quarter turn becomes (0, 1).
    MMath::RotatePoint2d(p, T(90));
    ExpectNear(p, {0, 1}, tol);
    T q[2] = {2, 1}, pivot[2] = {1, 1};
    // About a pivot: (2, 1) - (1, 1) = (1, 0) turns to (0, 1), and adding the pivot back gives (1,
    // 2).
    MMath::RotatePoint2d(q, pivot, T(90));
    ExpectNear(q, {1, 2}, tol, "about a pivot");
}

// Double only and with zero tolerance: at 90 degrees the x and y rotation matrices must hold exact
// 0 and +-1 entries.
TEST(MMathTransformDouble, RotationsAboutTheCoordinateAxes) {
    double X[3][3], Y[3][3], X4[4][4], Y4[4][4];
    MMath::MakeMatrix3dToRotateAboutXAxis(X, 90);
    MMath::MakeMatrix3dToRotateAboutYAxis(Y, 90);
    const double x90[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, y90[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    ExpectMatrixNear<double, 3>(X, x90, 0);
    ExpectMatrixNear<double, 3>(Y, y90, 0);
    MMath::MakeMatrix4dToRotateAboutXAxis(X4, 90);
    MMath::MakeMatrix4dToRotateAboutYAxis(Y4, 90);
    // Spot checks: X4[2][1] = 1 sends y to z, Y4[0][2] = 1 sends z to x, the homogeneous corner is
    // 1 and the translation column is 0.
    EXPECT_EQ(X4[2][1], 1.0);
    EXPECT_EQ(Y4[0][2], 1.0);
    EXPECT_EQ(X4[3][3], 1.0);
    EXPECT_EQ(Y4[0][3], 0.0);

    // Right-hand rule: x -> y about z, y -> z about x, z -> x about y.
    struct Case {
        // Each point rotation has two overloads under one name; these two pointer types select the
        // array form and the form taking three components by reference.
        void (*rotate)(double*, double);
        void (*rotate_xyz)(double&, double&, double&, double);
        double from[3], to[3];
    };
    const Case cases[] = {
        {MMath::RotatePointAboutZAxis, MMath::RotatePointAboutZAxis, {1, 0, 0}, {0, 1, 0}},
        {MMath::RotatePointAboutXAxis, MMath::RotatePointAboutXAxis, {0, 1, 0}, {0, 0, 1}},
        {MMath::RotatePointAboutYAxis, MMath::RotatePointAboutYAxis, {0, 0, 1}, {1, 0, 0}},
    };
    // Each case runs both overloads on the same start point and requires exact results from both.
    for (const Case& c : cases) {
        double p[3] = {c.from[0], c.from[1], c.from[2]};
        c.rotate(p, 90);
        ExpectNear(p, {c.to[0], c.to[1], c.to[2]}, 0);
        double x = c.from[0], y = c.from[1], z = c.from[2];
        c.rotate_xyz(x, y, z, 90);
        EXPECT_EQ(x, c.to[0]);
        EXPECT_EQ(y, c.to[1]);
        EXPECT_EQ(z, c.to[2]);
    }

    double x = 2, y = 0, z = 0;
    // The expected values match a quarter turn about the line through (1, 0, 0) parallel to z: (2,
    // 0, 0) is offset (1, 0, 0) from it, the offset turns to (0, 1, 0), and adding (1, 0, 0) back
    // gives (1, 1, 0).
    MMath::RotatePointAboutAxis(x, y, z, 1, 0, 0, 0, 0, 1, 90);
    EXPECT_NEAR(x, 1, 1e-15);
    EXPECT_NEAR(y, 1, 1e-15);
    x = 2, y = 0, z = 0;
    // With (0, 0, 5) the result matches a quarter turn about z: (2, 0, 0) goes to (0, 2, 0); only
    // y is checked.
    MMath::RotatePointAboutAxis(x, y, z, 0, 0, 5, 90);
    EXPECT_NEAR(y, 2, 1e-15);
}

TYPED_TEST(MMathTransform, AxisRotationIsAProperRotationAgreeingWithRodrigues) {
    using T = TypeParam;
    Random rnd;
    // Axes drawn per component from [-3, 3) are not normalised, so every library function below
    // must cope with arbitrary axis length; angles span +-360 degrees.
    for (int i = 0; i < 200; ++i) {
        T axis[3], M[3][3], M4[4][4];
        rnd.Fill(axis, -3, 3);
        const T deg = T(rnd.Uniform(-360, 360));
        MMath::MakeMatrix3dToRotateAboutAxis(M, axis, deg);
        // 10 * Tol gives 2e-4 for float and 1e-11 for double.
        ExpectRotation(M, 10 * Tol<T>());
        T turned[3];
        MMath::MultiplyMatrix3dAndVector3d(M, axis, turned);
        // The axis is the rotation's fixed vector, so M times the axis must return it; 1e-4 is
        // absolute, for components up to 3 in size.
        ExpectNear(turned, {axis[0], axis[1], axis[2]}, 1e-4, "axis stays");

        T v[3];
        rnd.Fill(v, -5, 5);
        // The reference gets the same rounded inputs widened to double, so only the library's
        // arithmetic in T differs from it.
        const double axis_d[3] = {axis[0], axis[1], axis[2]}, v_d[3] = {v[0], v[1], v[2]};
        double want[3];
        Rodrigues(axis_d, deg, v_d, want);
        MMath::MultiplyMatrix3dAndVector3d(M, v, turned);
        ExpectNear(turned, {want[0], want[1], want[2]}, 1e-4, "Rodrigues");

        // The point forms use the same rotation, about the origin or a pivot.
        T p[3] = {v[0], v[1], v[2]}, pivot[3], q[3];
        MMath::RotatePointAboutAxis(p, axis, deg);
        ExpectNear(p, {want[0], want[1], want[2]}, 1e-4, "RotatePointAboutAxis");
        // ... to the last bit: the matrix applied by the matrix functions.
        MakeMatrix4dThenApply(axis, deg, v, q);
        // EXPECT_EQ, not EXPECT_NEAR: the point rotation must give exactly the bits of building
        // the 4x4 matrix and applying it.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], q[k]) << "bitwise, component " << k;
        rnd.Fill(pivot, -5, 5);
        // q = v + pivot; turned about the pivot it must end at the origin result want plus the
        // pivot.
        MMath::AddVector3d(v, pivot, q);
        MMath::RotatePointAboutAxis(q, pivot, axis, deg);
        ExpectNear(q, {want[0] + pivot[0], want[1] + pivot[1], want[2] + pivot[2]}, 1e-4, "about a pivot");

        // The 4x4 form must embed the 3x3 matrix bit for bit, with zeros in the last row and
        // column and 1 in the corner.
        MMath::MakeMatrix4dToRotateAboutAxis(M4, axis, deg);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(M4[r][3], T(0));
            EXPECT_EQ(M4[3][r], T(0));
            for (int c = 0; c < 3; ++c) EXPECT_EQ(M4[r][c], M[r][c]);
        }
        EXPECT_EQ(M4[3][3], T(1));
    }
    // An axis of length 5e-9, a length NormalizeVector3d rejects in the vector tests, yields
    // exactly the identity even at 30 degrees.
    T tiny[3] = {0, 5e-9, 0}, M[3][3], I[3][3];
    MMath::MakeMatrix3dToRotateAboutAxis(M, tiny, T(30));
    MMath::MakeIdentityMatrix3d(I);
    ExpectMatrixNear<T, 3>(M, I, 0);
}

TYPED_TEST(MMathTransform, TinyAnglesLeaveThePointAlone) {
    using T = TypeParam;
    T axis[3] = {1, 2, 3}, p[3] = {4, 5, 6};
    // 5e-9 degrees leaves the point exactly unchanged in both precisions, while 1e-3 degrees must
    // move x, so the cut-off for ignoring an angle lies between them.
    MMath::RotatePointAboutAxis(p, axis, T(5e-9));
    ExpectNear(p, {4, 5, 6}, 0);
    MMath::RotatePointAboutAxis(p, axis, T(1e-3));
    EXPECT_NE(p[0], T(4));
}

TYPED_TEST(MMathTransform, AligningTheZAxisWithADirection) {
    using T = TypeParam;
    struct Case {
        double x, y, z;
        double diag[3];  // expected diagonal when the axis lies on z
    };
    // With no angle the matrix turns z onto the axis direction; for axes on z it is diagonal: +z
    // gives the identity, -z gives diag(1, -1, -1), a half turn about x, and an x of 5e-9 beside z
    // = -1 is treated as lying on z, exactly.
    for (const Case& c : {Case{0, 0, -2, {1, -1, -1}}, Case{0, 0, 3, {1, 1, 1}}, Case{5e-9, 0, -1, {1, -1, -1}}}) {
        T axis[3], M[3][3];
        Set(axis, {c.x, c.y, c.z});
        MMath::MakeMatrix3dToRotateAboutAxis(M, axis);
        const T want[3][3] = {{T(c.diag[0]), 0, 0}, {0, T(c.diag[1]), 0}, {0, 0, T(c.diag[2])}};
        ExpectMatrixNear<T, 3>(M, want, 0);
    }

    Random rnd;
    for (int i = 0; i < 200; ++i) {
        T axis[3], unit[3], M[3][3], M4[4][4];
        rnd.Fill(axis, -4, 4);
        // The first sample is forced to (1, 0, 0) so an axis lying on a coordinate axis other than
        // z is covered too.
        if (i == 0) Set(axis, {1, 0, 0});
        // unit is the normalised axis the third column should equal; M itself is built from the
        // unnormalised axis.
        MMath::NormalizeVector3d(axis, unit);
        MMath::MakeMatrix3dToRotateAboutAxis(M, axis);
        ExpectRotation(M, 10 * Tol<T>());
        const T z[3] = {0, 0, 1};
        T turned[3];
        // M times (0, 0, 1) is the third column of M, so this checks that z is turned onto the
        // axis direction.
        MMath::MultiplyMatrix3dAndVector3d(M, z, turned);
        ExpectNear(turned, {unit[0], unit[1], unit[2]}, 10 * Tol<T>(), "third column");
        MMath::MakeMatrix4dToRotateAboutAxis(M4, axis);
        EXPECT_EQ(M4[2][2], M[2][2]);
        EXPECT_EQ(M4[3][3], T(1));
    }
}

TYPED_TEST(MMathTransform, Translations) {
    using T = TypeParam;
    T M[3][3], v[3] = {1, 2, 1}, out[3];
    // Homogeneous 2D translation: (1, 2, 1) becomes (1 + 10, 2 - 5, 1) = (11, -3, 1).
    MMath::MakeMatrix3dToTranslate2d(M, T(10), T(-5));
    MMath::MultiplyMatrix3dAndVector3d(M, v, out);
    ExpectNear(out, {11, -3, 1}, 0);
    T M4[4][4];
    // The 4x4 translation sits in the last column, with the bottom row (0, 0, 0, 1).
    MMath::MakeMatrix4dToTranslate3d(M4, T(1), T(2), T(3));
    EXPECT_EQ(M4[0][3], T(1));
    EXPECT_EQ(M4[1][3], T(2));
    EXPECT_EQ(M4[2][3], T(3));
    EXPECT_EQ(M4[3][3], T(1));
    EXPECT_EQ(M4[3][0], T(0));
}

// ---- inverses ----

TYPED_TEST(MMathTransform, Inverse3dTimesTheMatrixIsTheIdentity) {
    using T = TypeParam;
    Random rnd;
    T I[3][3];
    MMath::MakeIdentityMatrix3d(I);
    for (int i = 0; i < 200; ++i) {
        T A[3][3], inv[3][3], prod[3][3];
        for (auto& row : A) rnd.Fill(row, -1, 1);
        // Entries from [-1, 1) with |det| under 0.05 are skipped so A * inv stays within 100 * Tol
        // (2e-3 float, 1e-10 double).
        if (std::fabs(Det3(A)) < 0.05) continue;
        // A return of 1 reports that an inverse was written.
        ASSERT_EQ(MMath::InverseMatrix3d(A, inv), 1);
        MMath::MultiplyMatrix3dAndMatrix3d(A, inv, prod);
        ExpectMatrixNear<T, 3>(prod, I, 100 * Tol<T>());
        // The one-argument form overwrites A and must match the two-argument result exactly.
        MMath::InverseMatrix3d(A);
        ExpectMatrixNear<T, 3>(A, inv, 0);
    }
}

TYPED_TEST(MMathTransform, NearlySingular3dGivesTheZeroMatrix) {
    using T = TypeParam;
    // A determinant of 5e-9 counts as singular: both forms return 0 and write the zero matrix over
    // the 7s, whereas InverseMatrix4d leaves its output untouched, as Inverse4d checks.
    T A[3][3] = {{T(5e-9), 0, 0}, {0, 1, 0}, {0, 0, 1}}, out[3][3], Z[3][3];
    for (auto& row : out) Set(row, {7, 7, 7});
    MMath::MakeZeroMatrix3d(Z);
    EXPECT_EQ(MMath::InverseMatrix3d(A, out), 0);
    ExpectMatrixNear<T, 3>(out, Z, 0);
    EXPECT_EQ(MMath::InverseMatrix3d(A), 0);
    ExpectMatrixNear<T, 3>(A, Z, 0);
}

TEST(MMathTransformDouble, Inverse4d) {
    Random rnd;
    double I[4][4];
    MMath::MakeIdentityMatrix4d(I);
    for (int i = 0; i < 200; ++i) {
        double A[4][4], inv[4][4], prod[4][4];
        for (auto& row : A) rnd.Fill(row, -1, 1);
        // Matrices the library reports singular are skipped rather than filtered by a determinant
        // bound.
        if (MMath::InverseMatrix4d(A, inv) == 0) continue;
        MMath::MultiplyMatrix4dAndMatrix4d(A, inv, prod);
        // Both A inv and inv A must be the identity within 1e-8.
        ExpectMatrixNear<double, 4>(prod, I, 1e-8);
        MMath::MultiplyMatrix4dAndMatrix4d(inv, A, prod);
        ExpectMatrixNear<double, 4>(prod, I, 1e-8);
        double want[4][4];
        InverseByDefinition(A, want);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(inv[r][c], want[r][c]) << "bitwise, " << r << ", " << c;
        MMath::InverseMatrix4d(A);
        ExpectMatrixNear<double, 4>(A, inv, 0);
    }

    // A rigid transform: rotation and translation undone.
    double T4[4][4], R4[4][4], M[4][4], inv[4][4], p[4] = {1, 2, 3, 1}, q[4], back[4];
    const double axis[3] = {1, 1, 0};
    MMath::MakeMatrix4dToRotateAboutAxis(R4, axis, 33.0);
    MMath::MakeMatrix4dToTranslate3d(T4, 5.0, -6.0, 7.0);
    // Column convention: T4 * R4 rotates first and then translates; inv must undo both for a point
    // with w = 1.
    MMath::MultiplyMatrix4dAndMatrix4d(T4, R4, M);
    ASSERT_EQ(MMath::InverseMatrix4d(M, inv), 1);
    MMath::MultiplyMatrix4dAndVector4d(M, p, q);
    MMath::MultiplyMatrix4dAndVector4d(inv, q, back);
    ExpectNear(back, {1, 2, 3, 1}, 1e-12);

    // Singular (two equal rows): nothing is written, in either form.
    double S[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 3, 4}, {0, 0, 0, 1}}, out[4][4], copy[4][4];
    // The 7s are a sentinel showing the output is left unwritten.
    for (auto& row : out) Set(row, {7, 7, 7, 7});
    MMath::CopyMatrix4d(S, copy);
    EXPECT_EQ(MMath::InverseMatrix4d(S, out), 0);
    for (auto& row : out) ExpectNear(row, {7, 7, 7, 7}, 0);
    EXPECT_EQ(MMath::InverseMatrix4d(S), 0);
    // The in-place form also leaves S unchanged when it returns 0.
    ExpectMatrixNear<double, 4>(S, copy, 0);
}

// ---- mirrors ----

TYPED_TEST(MMathTransform, MirrorsThroughCoordinatePlanes) {
    using T = TypeParam;
    T p[3] = {1, 2, 3};
    // Plane z = 1: z = 3 goes to 2 * 1 - 3 = -1.
    MMath::MirrorPointThroughXYPlane3d(p, T(1));
    ExpectNear(p, {1, 2, -1}, 0);
    // Plane x = -2: x = 1 goes to 2 * (-2) - 1 = -5.
    MMath::MirrorPointThroughYZPlane3d(p, T(-2));
    ExpectNear(p, {-5, 2, -1}, 0);
    // Plane y = 0: y = 2 goes to -2.
    MMath::MirrorPointThroughZXPlane3d(p, T(0));
    ExpectNear(p, {-5, -2, -1}, 0);
}

TEST(MMathTransformDouble, MirrorsThroughLines) {
    struct Case {
        double ax, ay, bx, by, px, py, x, y;
    };
    // Worked case y = x / 2 + 1: the line is x - 2y + 2 = 0, (0, 6) gives -10, divided by 1 + 4
    // that is -2, and p - 2 * (-2) * (1, -2) = (4, -2); with a equal to b there is no line and p
    // stays put.
    const Case cases[] = {
        {2, 0, 2, 5, 5, 1, -1, 1},     // vertical x = 2
        {0, 1, 7, 1, 3, 4, 3, -2},     // horizontal y = 1
        {0, 0, 1, 1, 1, 0, 0, 1},      // y = x
        {0, 1, 2, 2, 0, 6, 4, -2},     // y = x / 2 + 1
        {3, 3, 3, 3, 1, 2, 1, 2},      // no line: unchanged
    };
    for (const Case& c : cases) {
        const double a[2] = {c.ax, c.ay}, b[2] = {c.bx, c.by};
        double p[2] = {c.px, c.py};
        MMath::MirrorPointThroughAxis2d(p, a, b);
        ExpectNear(p, {c.x, c.y}, 1e-12);
        // A mirror is its own inverse, so a second call must restore the start point.
        MMath::MirrorPointThroughAxis2d(p, a, b);
        ExpectNear(p, {c.px, c.py}, 1e-12, "twice");
    }

    double p[2] = {3, 5};
    // Line y = 2 sends y = 5 to 2 * 2 - 5 = -1; then line x = 1 sends x = 3 to -1.
    MMath::MirrorPointThroughXAxis2d(p, 2);
    ExpectNear(p, {3, -1}, 1e-12);
    MMath::MirrorPointThroughYAxis2d(p, 1);
    ExpectNear(p, {-1, -1}, 1e-12);
    // The coordinate axes themselves are mirror lines like any other.
    double q[2] = {3, 5};
    MMath::MirrorPointThroughXAxis2d(q, 0);
    ExpectNear(q, {3, -5}, 1e-12, "x-axis");
    MMath::MirrorPointThroughYAxis2d(q, 0);
    ExpectNear(q, {-3, -5}, 1e-12, "y-axis");
}

// ---- coordinate systems ----

TYPED_TEST(MMathTransform, CoordinateSystemsRoundTrip) {
    using T = TypeParam;
    // Local x along global y, local y along global -x.
    const T ucs[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    T p[3] = {1, 2, 3}, local[3], global[3];
    // Each local coordinate is p dotted with a row of ucs, so (1, 2, 3) gives (2, -1, 3); UCS2GCS
    // sums the rows weighted by those coordinates, 2 (0, 1, 0) - (-1, 0, 0) + 3 (0, 0, 1) = (1, 2,
    // 3).
    MMath::GCS2UCS(p, ucs, local);
    ExpectNear(local, {2, -1, 3}, 0);
    MMath::UCS2GCS(local, ucs, global);
    ExpectNear(global, {1, 2, 3}, 0);
    const T ucs2[2][2] = {{0, 1}, {-1, 0}};
    T p2[2] = {1, 2};
    // The two-argument 2D forms work in place.
    MMath::GCS2UCS(p2, ucs2);
    ExpectNear(p2, {2, -1}, 0);
    MMath::UCS2GCS(p2, ucs2);
    ExpectNear(p2, {1, 2}, 0);

    Random rnd;
    for (int i = 0; i < 100; ++i) {
        T axis[3], M[3][3], q[3], orig[3];
        rnd.Fill(axis, -1, 1);
        // The rows of a rotation matrix form an orthonormal frame, so the round trip must return
        // the point; 1e-3 is absolute, for coordinates up to 100.
        MMath::MakeMatrix3dToRotateAboutAxis(M, axis, T(rnd.Uniform(0, 360)));
        rnd.Fill(q, -100, 100);
        MMath::CopyVector3d(q, orig);
        MMath::GCS2UCS(q, M);
        // Each local coordinate is the projection on one axis row.
        EXPECT_NEAR(q[1], MMath::DotVector3d(orig, M[1]), 1e-3);
        MMath::UCS2GCS(q, M);
        ExpectNear(q, {orig[0], orig[1], orig[2]}, 1e-3);

        T N[2][2], r[2], r0[2];
        const T deg = T(rnd.Uniform(0, 360));
        T x[2] = {1, 0}, y[2] = {0, 1};
        MMath::RotatePoint2d(x, deg);
        MMath::RotatePoint2d(y, deg);
        // The rotated unit x and y become the rows of the 2D frame N.
        N[0][0] = x[0], N[0][1] = x[1], N[1][0] = y[0], N[1][1] = y[1];
        rnd.Fill(r, -100, 100);
        MMath::CopyVector2d(r, r0);
        // Output and input are the same array here, so these forms must read r fully before
        // writing.
        MMath::GCS2UCS(r, N, r);
        MMath::UCS2GCS(r, N, r);
        ExpectNear(r, {r0[0], r0[1]}, 1e-3);
    }
}

TYPED_TEST(MMathTransform, GramSchmidt) {
    using T = TypeParam;
    T a[3] = {2, 0, 0}, b[3] = {3, 4, 0}, e1[3], e2[3];
    // e1 is a normalised, (1, 0, 0); b minus its part along e1 is (3, 4, 0) - 3 (1, 0, 0) = (0, 4,
    // 0), normalised to (0, 1, 0).
    EXPECT_EQ(MMath::GramSchmidtOrthonormalBasis3d(a, b, e1, e2), 1);
    ExpectNear(e1, {1, 0, 0}, 0);
    ExpectNear(e2, {0, 1, 0}, 0);

    T tiny[3] = {0, 0, 1e-9};
    Set(e1, {7, 7, 7});
    Set(e2, {7, 7, 7});
    // a of length 1e-9 is rejected with 0 and neither output is written.
    EXPECT_EQ(MMath::GramSchmidtOrthonormalBasis3d(tiny, b, e1, e2), 0);
    ExpectNear(e1, {7, 7, 7}, 0);
    ExpectNear(e2, {7, 7, 7}, 0);

    Random rnd;
    for (int i = 0; i < 100; ++i) {
        rnd.Fill(a, -5, 5);
        rnd.Fill(b, -5, 5);
        // ASSERT_EQ on 1 relies on the fixed seed never drawing a and b close enough to parallel
        // to be rejected.
        ASSERT_EQ(MMath::GramSchmidtOrthonormalBasis3d(a, b, e1, e2), 1);
        EXPECT_NEAR(MMath::GetVectorDistance3d(e1), 1, 10 * Tol<T>());
        EXPECT_NEAR(MMath::GetVectorDistance3d(e2), 1, 10 * Tol<T>());
        EXPECT_NEAR(MMath::DotVector3d(e1, e2), 0, 10 * Tol<T>());
    }
}
