// Element-wise operations, products, normalisation and directions of MMath,
// in both precisions.
#include "MMath_test_support.h"

using namespace mmath_test;

// Same empty typed fixture, run once for float and once for double.
template <class T> class MMathVector : public ::testing::Test {};
TYPED_TEST_SUITE(MMathVector, Precisions);

TYPED_TEST(MMathVector, ElementWiseResults) {
    using T = TypeParam;
    T a[3], b[3], out[3];
    Set(a, {1, 2, 3});
    Set(b, {4, -5, 6});
    MMath::AddVector3d(a, b, out);
    ExpectNear(out, {5, -3, 9}, 0, "add");
    MMath::SubVector3d(a, b, out);
    ExpectNear(out, {-3, 7, -3}, 0, "sub");
    MMath::CrossVector3d(a, b, out);
    // Worked cross product: (2 * 6 - 3 * (-5), 3 * 4 - 1 * 6, 1 * (-5) - 2 * 4) = (27, 6, -13);
    // zero tolerances hold because every value in this test is exact in both precisions.
    ExpectNear(out, {27, 6, -13}, 0, "cross");
    // Dot product 4 - 10 + 18 = 12.
    EXPECT_EQ(MMath::DotVector3d(a, b), T(12));
    MMath::GetVectorFromTwoPoints3d(a, b, out);
    ExpectNear(out, {3, -7, 3}, 0, "q - p");
    MMath::GetMidPointBetweenTwoPoints3d(a, b, out);
    ExpectNear(out, {2.5, -1.5, 4.5}, 0, "mid");
    // Lerp is a + t (b - a): 1 + 0.25 * 3 = 1.75, and likewise for y and z.
    MMath::LerpTwoPoints3d(a, b, T(0.25), out);
    ExpectNear(out, {1.75, 0.25, 3.75}, 0, "lerp");
    EXPECT_NEAR(MMath::GetDistanceBetweenTwoPoints3d(a, b), std::sqrt(67.0), Tol<T>());
    // Squared distance 9 + 49 + 9 = 67; only the distance itself, sqrt(67), is inexact and needs a
    // tolerance.
    EXPECT_EQ(MMath::GetSquareDistanceBetweenTwoPoints3d(a, b), T(67));
    // 2, 3, 6 gives a length of exactly 7.
    EXPECT_EQ(MMath::GetVectorDistance3d(T(2), T(3), T(6)), T(7));

    T p[2], q[2], o2[2];
    Set(p, {1, 1});
    Set(q, {4, 5});
    EXPECT_EQ(MMath::GetDistanceBetweenTwoPoints2d(p, q), T(5));
    EXPECT_EQ(MMath::GetDistanceBetweenTwoPoints2d(T(1), T(1), T(4), T(5)), T(5));
    EXPECT_EQ(MMath::GetSquareDistanceBetweenTwoPoints2d(p, q), T(25));
    EXPECT_EQ(MMath::DotVector2d(p, q), T(9));
    // Negates each component.
    MMath::InverseVector2d(p, o2);
    ExpectNear(o2, {-1, -1}, 0, "inverse");
    // Moves p by (2, -3): (1, 1) becomes (3, -2).
    MMath::TranslatePoint2d(p, T(2), T(-3));
    ExpectNear(p, {3, -2}, 0, "translate");
}

// Results are formed in temporaries: an output may be one of the inputs.
TYPED_TEST(MMathVector, OutputMayAliasAnInput) {
    using T = TypeParam;
    T a[3], b[3];
    Set(a, {1, 2, 3});
    Set(b, {4, -5, 6});
    MMath::CrossVector3d(a, b, a);
    ExpectNear(a, {27, 6, -13}, 0, "cross into a");

    T A[3][3] = {{1, 2, 0}, {0, 1, 0}, {3, 0, 1}}, B[3][3] = {{2, 0, 0}, {1, 1, 0}, {0, 0, 1}};
    const T AB[3][3] = {{4, 2, 0}, {1, 1, 0}, {6, 0, 1}};
    // Product written into A: row 0 of the result is (1 * 2 + 2 * 1, 2 * 1, 0) = (4, 2, 0), which
    // needs A's row 0 intact after the first entry is computed.
    MMath::MultiplyMatrix3dAndMatrix3d(A, B, A);
    ExpectMatrixNear<T, 3>(A, AB, 0);

    T M[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, v[3];
    Set(v, {1, 2, 3});
    // M turns (1, 2, 3) to (-2, 1, 3) while overwriting v.
    MMath::MultiplyMatrix3dAndVector3d(M, v, v);
    ExpectNear(v, {-2, 1, 3}, 0, "M v into v");
}

TYPED_TEST(MMathVector, MatrixProductsFollowTheColumnConvention) {
    using T = TypeParam;
    T A[4][4], B[4][4], I[4][4], out[4][4];
    Random rnd;
    for (auto& row : A) rnd.Fill(row, -2, 2);
    MMath::MakeIdentityMatrix4d(I);
    MMath::MultiplyMatrix4dAndMatrix4d(A, I, out);
    ExpectMatrixNear<T, 4>(out, A, 0);
    // Doubling is exact in binary, so 2A - A and A + A match A and 2A with zero tolerance.
    MMath::ScaleMatrix4d(A, T(2), B);
    MMath::SubMatrix4d(B, A, out);
    ExpectMatrixNear<T, 4>(out, A, 0);
    MMath::AddMatrix4d(A, A, out);
    ExpectMatrixNear<T, 4>(out, B, 0);

    // Translation in the last column moves a 4-vector with w = 1 ...
    T M[4][4], v4[4], o4[4];
    MMath::MakeMatrix4dToTranslate3d(M, T(10), T(20), T(30));
    Set(v4, {1, 2, 3, 1});
    MMath::MultiplyMatrix4dAndVector4d(M, v4, o4);
    ExpectNear(o4, {11, 22, 33, 1}, 0, "4x4 times 4-vector");
    // ... but not a 3-vector: only the upper-left 3x3 acts on it.
    T v3[3], o3[3];
    Set(v3, {1, 2, 3});
    // Same translation matrix, but a 3-vector has no w, so it comes back unchanged.
    MMath::MultiplyMatrix4dAndVector3d(M, v3, o3);
    ExpectNear(o3, {1, 2, 3}, 0, "4x4 times 3-vector");

    T R[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, back[3][3];
    // Embedding puts R in the upper-left 3x3 and fills the last row and column with 0 except a 1
    // in the corner; copying back must return R exactly.
    MMath::CopyMatrix3dToMatrix4d(R, M);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(M[3][i], T(i == 3 ? 1 : 0));
        EXPECT_EQ(M[i][3], T(i == 3 ? 1 : 0));
    }
    MMath::CopyMatrix4dToMatrix3d(M, back);
    ExpectMatrixNear<T, 3>(back, R, 0);
}

TYPED_TEST(MMathVector, NormalisationRejectsLengthsWithinTheZeroTolerance) {
    using T = TypeParam;
    struct Case {
        double x, y, z;
        int ok;
        double ux, uy, uz;  // expected output, or the sentinel when rejected
    };
    // 5e-9 is rejected and 2e-8 accepted, so the zero tolerance lies between them; a rejected
    // vector returns 0, leaves the copying outputs at 7 and the in-place vector as it was.
    const Case cases[] = {
        {0, 0, 5e-9, 0, 7, 7, 7},
        {0, 0, 2e-8, 1, 0, 0, 1},
        {0, 0, -2e-8, 1, 0, 0, -1},
        {3, 0, 4, 1, 0.6, 0, 0.8},
        {0, 0, 0, 0, 7, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ", " << c.z << ")");
        T v[3], out[3];
        Set(v, {c.x, c.y, c.z});
        Set(out, {7, 7, 7});
        EXPECT_EQ(MMath::NormalizeVector3d(v, out), c.ok);
        // Tol is needed because results such as 0.6 and 0.8 are not exact in binary.
        ExpectNear(out, {c.ux, c.uy, c.uz}, Tol<T>(), "copying form");
        EXPECT_EQ(MMath::NormalizeVector3d(v), c.ok);
        ExpectNear(v, {c.ok ? c.ux : c.x, c.ok ? c.uy : c.y, c.ok ? c.uz : c.z}, Tol<T>(), "in place");
        T ox = 7, oy = 7, oz = 7;
        EXPECT_EQ(MMath::NormalizeVector3d(T(c.x), T(c.y), T(c.z), ox, oy, oz), c.ok);
        EXPECT_NEAR(oz, c.uz, Tol<T>());

        // The 2D forms on (z, x).
        T w[2], w2[2];
        // (z, x) has the same length as the 3D case, so ok and the expected values carry over: (3,
        // 0, 4) becomes (4, 3), normalised to (0.8, 0.6).
        Set(w, {c.z, c.x});
        Set(w2, {7, 7});
        EXPECT_EQ(MMath::NormalizeVector2d(w, w2), c.ok);
        ExpectNear(w2, {c.uz, c.ux}, Tol<T>(), "2D");
        T wx = 7, wy = 7;
        EXPECT_EQ(MMath::NormalizeVector2d(T(c.z), T(c.x), wx, wy), c.ok);
        EXPECT_NEAR(wx, c.uz, Tol<T>());
        EXPECT_EQ(MMath::NormalizeVector2d(w), c.ok);
    }
}

TYPED_TEST(MMathVector, DirectionsAndNormals) {
    using T = TypeParam;
    T p[3], q[3], r[3], out[3];
    Set(p, {1, 1, 1});
    Set(q, {1, 1, 4});
    Set(out, {7, 7, 7});
    // (1, 1, 4) - (1, 1, 1) = (0, 0, 3) normalises exactly to (0, 0, 1); equal points return 0 and
    // leave out untouched.
    EXPECT_EQ(MMath::GetDirectionFromTwoPoints3d(p, q, out), 1);
    ExpectNear(out, {0, 0, 1}, 0);
    Set(out, {7, 7, 7});
    EXPECT_EQ(MMath::GetDirectionFromTwoPoints3d(p, p, out), 0);
    ExpectNear(out, {7, 7, 7}, 0, "untouched");
    T p2[2] = {1, 1}, q2[2] = {4, 5}, o2[2];
    EXPECT_EQ(MMath::GetDirectionFromTwoPoints2d(p2, q2, o2), 1);
    // (4, 5) - (1, 1) = (3, 4), length 5, gives (0.6, 0.8).
    ExpectNear(o2, {0.6, 0.8}, Tol<T>());

    // The normal of three points follows the right-hand rule and does not
    // depend on the edge lengths.
    Set(p, {0, 0, 5});
    Set(q, {100, 0, 5});
    Set(r, {0, 0.01, 5});
    // (q - p) x (r - p) = (100, 0, 0) x (0, 0.01, 0) = (0, 0, 1), unit length despite the very
    // unequal edges.
    MMath::GetNormalVector3d(p, q, r, out);
    ExpectNear(out, {0, 0, 1}, Tol<T>());
    T a[3], b[3];
    Set(a, {0, 3, 0});
    Set(b, {2, 0, 0});
    // (0, 3, 0) x (2, 0, 0) = (0, 0, -6), normalised to (0, 0, -1).
    MMath::GetNormalVector3d(a, b, out);
    ExpectNear(out, {0, 0, -1}, Tol<T>(), "two-vector form");
    // Collinear points: the zero cross product is written and stays zero.
    Set(r, {50, 0, 5});
    Set(out, {7, 7, 7});
    // With r on the line through p and q the cross product is zero, and that zero vector replaces
    // the 7s in out.
    MMath::GetNormalVector3d(p, q, r, out);
    ExpectNear(out, {0, 0, 0}, 0, "collinear");
}
