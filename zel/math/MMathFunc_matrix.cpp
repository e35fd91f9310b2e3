// Matrix inverse, rotations, coordinate-system conversions and 4x4 helpers
// of MMathFunc.
#include <cmath>

#include "zel/math/MMath.h"
#include "zel/math/MMathFunc.h"

namespace zel::lib {

namespace {

// M is a row-major n x n array; row src times factor is added to row dst.
void AddRow(double* M, int n, int dst, int src, double factor) {
    for (int c = 0; c < n; ++c) M[dst * n + c] += factor * M[src * n + c];
}

void ScaleRow(double* M, int n, int row, double pivot) {
    for (int c = 0; c < n; ++c) M[row * n + c] /= pivot;
}

// Removes rounding residue near zero, such as a cosine that should be exactly zero, so rotated
// coordinates come out exact.
double Snap10(double v) { return std::fabs(v) < 1e-10 ? 0.0 : v; }

void Snap10(double& x, double& y, double& z) {
    x = Snap10(x);
    y = Snap10(y);
    z = Snap10(z);
}

}  // namespace

// Gauss-Jordan inversion on row-major arrays. A is overwritten and reduced towards the identity,
// and each row operation is repeated on inv so that inv ends as the inverse. Example:
// [[0,1],[1,0]] adds row 1 to row 0, eliminates, scales and back-substitutes, giving
// [[0,1],[1,0]].
int MMathFunc::mathMxInverse(double* A, int n, double* inv) {
    if (n <= 0) return 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) inv[r * n + c] = (r == c) ? 1.0 : 0.0;
    for (int i = 0; i < n; ++i) {
        // Instead of swapping rows, a row at or below i with a nonzero entry in column i is added
        // to row i. The search runs upward from the last row and may stop at row i itself, which
        // then doubles.
        if (std::fabs(A[i * n + i]) < 1e-12) {
            int r = n - 1;
            while (r >= i && A[r * n + i] == 0.0) --r;
            // Every entry from row i down in column i is zero, so A is singular. A and inv are
            // then left half reduced.
            if (r < i) return 0;
            AddRow(A, n, i, r, 1.0);
            AddRow(inv, n, i, r, 1.0);
        }
        double pivot = A[i * n + i];
        // A tiny pivot can cancel against the row added to it.
        if (pivot == 0.0) return 0;
        ScaleRow(A, n, i, pivot);
        ScaleRow(inv, n, i, pivot);
        for (int r = i + 1; r < n; ++r) {
            double f = A[r * n + i];
            if (f == 0.0) continue;
            AddRow(A, n, r, i, -f);
            AddRow(inv, n, r, i, -f);
        }
    }
    // Back substitution: with the upper triangle's diagonal already 1, the entries above each
    // pivot are cleared from the last column leftward.
    for (int i = n - 1; i > 0; --i) {
        for (int r = i - 1; r >= 0; --r) {
            double f = A[r * n + i];
            if (f == 0.0) continue;
            AddRow(A, n, r, i, -f);
            AddRow(inv, n, r, i, -f);
        }
    }
    for (int k = 0; k < n * n; ++k)
        if (std::fabs(inv[k]) < 1e-12) inv[k] = 0.0;
    return 1;
}

void MMathFunc::mathRotateX(double deg, double& x, double& y, double& z) {
    // deg is scaled by m_trrad before mathCos and mathSin. A positive sine turns +y towards +z,
    // and x is unchanged.
    double c = mathCos(deg * m_trrad), s = mathSin(deg * m_trrad);
    double ny = c * y - s * z, nz = s * y + c * z;
    y = ny;
    z = nz;
    Snap10(x, y, z);
}

void MMathFunc::mathRotateY(double deg, double& x, double& y, double& z) {
    double c = mathCos(deg * m_trrad), s = mathSin(deg * m_trrad);
    double nx = c * x + s * z, nz = -s * x + c * z;
    x = nx;
    z = nz;
    Snap10(x, y, z);
}

void MMathFunc::mathRotateZ(double deg, double& x, double& y, double& z) {
    double c = mathCos(deg * m_trrad), s = mathSin(deg * m_trrad);
    double nx = c * x - s * y, ny = s * x + c * y;
    x = nx;
    y = ny;
    Snap10(x, y, z);
}

void MMathFunc::mathRotate(double deg, double ax, double ay, double az, double& x, double& y,
                           double& z) {
    // A zero angle returns at once, without even the snap.
    if (deg == 0.0) return;
    // alpha turns the axis about x into the x-z plane, beta then about y onto z.
    double alpha = 0.0, beta = 0.0;
    double ryz = std::sqrt(ay * ay + az * az);
    // The axis need not be unit; only its ratios are used. A zero axis leaves alpha and beta at 0,
    // so the turn is about z.
    if (ryz >= 1e-15) {
        alpha = MMath::ASin(ay / ryz) * m_trang;
        if (az < 0.0) alpha = 180.0 - alpha;
    }
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len >= 1e-15) beta = MMath::ASin(ax / len) * m_trang;
    // The axis is aligned with z through alpha about x and -beta about y. The turn is then made
    // about z, and the alignment is undone in reverse order.
    if (alpha != 0.0) mathRotateX(alpha, x, y, z);
    if (beta != 0.0) mathRotateY(-beta, x, y, z);
    mathRotateZ(deg, x, y, z);
    if (beta != 0.0) mathRotateY(beta, x, y, z);
    if (alpha != 0.0) mathRotateX(-alpha, x, y, z);
    Snap10(x, y, z);
}

void MMathFunc::mathRotate(double deg, double cx, double cy, double cz, double ax, double ay,
                           double az, double& x, double& y, double& z) {
    if (deg == 0.0) return;
    // The point is shifted so that the centre is the origin, turned, and shifted back.
    x -= cx;
    y -= cy;
    z -= cz;
    mathRotate(deg, ax, ay, az, x, y, z);
    x += cx;
    y += cy;
    z += cz;
    Snap10(x, y, z);
}

void MMathFunc::mathTranUCS(const double ex[3], const double ey[3], const double ez[3], int n,
                            double pts[][3]) {
    for (int i = 0; i < n; ++i) {
        double* p = pts[i];
        // Each point is replaced by its dot products with ex, ey, ez. All three are evaluated
        // before Copy writes p, so the in-place update reads only old values.
        Copy(Dot(p, ex), Dot(p, ey), Dot(p, ez), p);
    }
}

void MMathFunc::mathGCS2UCS(double& x, double& y, double& z, const double M[3][3]) {
    // A copy is needed because x and y are overwritten before z is computed.
    const double p[3] = {x, y, z};
    x = Dot(M[0], p);
    y = Dot(M[1], p);
    z = Dot(M[2], p);
}

void MMathFunc::mathUCS2GCS(double& x, double& y, double& z, const double M[3][3]) {
    const double p[3] = {x, y, z};
    // Multiplies by the transpose of M, which is the inverse of mathGCS2UCS when M is orthonormal.
    x = M[0][0] * p[0] + M[1][0] * p[1] + M[2][0] * p[2];
    y = M[0][1] * p[0] + M[1][1] * p[1] + M[2][1] * p[2];
    z = M[0][2] * p[0] + M[1][2] * p[1] + M[2][2] * p[2];
}

void MMathFunc::mathGCS2UCS(double& x, double& y, const double M[2][2]) {
    double nx = M[0][0] * x + M[0][1] * y, ny = M[1][0] * x + M[1][1] * y;
    x = nx;
    y = ny;
}

void MMathFunc::mathGCS2UCS(double& x, double& y, const double M[2][2], double ox, double oy) {
    // The origin is removed before the matrix is applied; the UCS2GCS form applies the matrix
    // first and then adds the origin back, undoing this.
    x -= ox;
    y -= oy;
    mathGCS2UCS(x, y, M);
}

void MMathFunc::mathUCS2GCS(double& x, double& y, const double M[2][2]) {
    double nx = M[0][0] * x + M[1][0] * y, ny = M[0][1] * x + M[1][1] * y;
    x = nx;
    y = ny;
}

void MMathFunc::mathUCS2GCS(double& x, double& y, const double M[2][2], double ox, double oy) {
    mathUCS2GCS(x, y, M);
    x += ox;
    y += oy;
}

void MMathFunc::mathMxIdentity(double M[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) M[r][c] = (r == c) ? 1.0 : 0.0;
}

void MMathFunc::mathMxCopy(const double src[4][4], double dst[4][4]) {
    Copy(&src[0][0], &dst[0][0], 16);
}

void MMathFunc::mathMxMult(const double A[4][4], const double B[4][4], double C[4][4]) {
    // T is a temporary, so C may alias A or B. The product is A times B.
    double T[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += A[r][k] * B[k][c];
            T[r][c] = s;
        }
    mathMxCopy(T, C);
}

// v is a row vector times M. The temporary lets out alias v.
void MMathFunc::mathVecMult(const double v[4], const double M[4][4], double out[4]) {
    double t[4];
    for (int j = 0; j < 4; ++j) {
        double s = 0.0;
        for (int k = 0; k < 4; ++k) s += v[k] * M[k][j];
        t[j] = s;
    }
    Copy(t, out, 4);
}

}  // namespace zel::lib
