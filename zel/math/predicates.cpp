#include "zel/math/predicates.h"

namespace zel::lib {
namespace {

// Half the distance from 1 to the next double: the relative rounding error
// of one operation.
constexpr double kEps = 0x1p-53;
// Error bounds of the floating-point determinants: when |det| exceeds the
// bound times the sum of the magnitudes of its terms, its sign is right.
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;
// 2^27 + 1: splits a double into two halves of 26 significant bits each.
constexpr double kSplitter = 134217729.0;

// x + y == a + b exactly, x the rounded sum.
inline void TwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// The same when |a| >= |b| (or a is 0).
inline void FastTwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    y = b - (x - a);
}

// x + y == a - b exactly.
inline void TwoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

inline void Split(double a, double& hi, double& lo)
{
    const double c = kSplitter * a;
    const double big = c - a;
    hi = c - big;
    lo = a - hi;
}

// x + y == a * b exactly (no overflow or underflow), x the rounded product.
inline void TwoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    double ahi, alo, bhi, blo;
    Split(a, ahi, alo);
    Split(b, bhi, blo);
    const double e1 = x - ahi * bhi;
    const double e2 = e1 - alo * bhi;
    const double e3 = e2 - ahi * blo;
    y = alo * blo - e3;
}

// An exact value as a sum of doubles that do not overlap, in increasing
// magnitude, zeros dropped (a zero value keeps one term 0). The sign of
// the value is the sign of the last term.
template <int N>
struct Expansion {
    double t[N];
    int n = 0;
    double Top() const { return t[n - 1]; }
};

// a - b, exactly.
Expansion<2> Diff(double a, double b)
{
    Expansion<2> h;
    double x, y;
    TwoDiff(a, b, x, y);
    if (y != 0) h.t[h.n++] = y;
    h.t[h.n++] = x;
    return h;
}

// h = e + f: the terms of both merged by magnitude and summed from the
// smallest, each rounding error kept as a term of its own. h has room for
// en + fn terms and is neither e nor f.
int SumTerms(const double* e, int en, const double* f, int fn, double* h)
{
    int ei = 0, fi = 0, hn = 0;
    // The smaller in magnitude of the next terms of e and f.
    auto next = [&]() {
        if (fi >= fn) return e[ei++];
        if (ei >= en) return f[fi++];
        const double a = e[ei], b = f[fi];
        if ((b > a) == (b > -a)) {
            ++ei;
            return a;
        }
        ++fi;
        return b;
    };
    double q = next();
    while (ei < en || fi < fn) {
        double sum, err;
        TwoSum(q, next(), sum, err);
        q = sum;
        if (err != 0) h[hn++] = err;
    }
    if (q != 0 || hn == 0) h[hn++] = q;
    return hn;
}

template <int NE, int NF>
Expansion<NE + NF> Sum(const Expansion<NE>& e, const Expansion<NF>& f)
{
    Expansion<NE + NF> h;
    h.n = SumTerms(e.t, e.n, f.t, f.n, h.t);
    return h;
}

// e * b.
template <int NE>
Expansion<2 * NE> Scale(const Expansion<NE>& e, double b)
{
    Expansion<2 * NE> h;
    double q, err;
    TwoProduct(e.t[0], b, q, err);
    if (err != 0) h.t[h.n++] = err;
    for (int i = 1; i < e.n; ++i) {
        double hi, lo, sum;
        TwoProduct(e.t[i], b, hi, lo);
        TwoSum(q, lo, sum, err);
        if (err != 0) h.t[h.n++] = err;
        FastTwoSum(hi, sum, q, err);
        if (err != 0) h.t[h.n++] = err;
    }
    if (q != 0 || h.n == 0) h.t[h.n++] = q;
    return h;
}

// e * f: the sum of e scaled by each term of f.
template <int NE, int NF>
Expansion<2 * NE * NF> Mul(const Expansion<NE>& e, const Expansion<NF>& f)
{
    Expansion<2 * NE * NF> h, spare;
    Expansion<2 * NE * NF>* acc = &h;
    Expansion<2 * NE * NF>* out = &spare;
    const Expansion<2 * NE> first = Scale(e, f.t[0]);
    for (int i = 0; i < first.n; ++i) acc->t[i] = first.t[i];
    acc->n = first.n;
    for (int j = 1; j < f.n; ++j) {
        // acc holds at most 2 * NE * j terms here, so the sum fits.
        const Expansion<2 * NE> part = Scale(e, f.t[j]);
        out->n = SumTerms(acc->t, acc->n, part.t, part.n, out->t);
        Expansion<2 * NE * NF>* t = acc;
        acc = out;
        out = t;
    }
    if (acc != &h) h = *acc;
    return h;
}

template <int N>
Expansion<N> Negate(Expansion<N> e)
{
    for (int i = 0; i < e.n; ++i) e.t[i] = -e.t[i];
    return e;
}

double OrientExact(const double a[2], const double b[2], const double c[2])
{
    const Expansion<2> acx = Diff(a[0], c[0]), acy = Diff(a[1], c[1]);
    const Expansion<2> bcx = Diff(b[0], c[0]), bcy = Diff(b[1], c[1]);
    return Sum(Mul(acx, bcy), Negate(Mul(acy, bcx))).Top();
}

double InCircleExact(const double a[2], const double b[2], const double c[2], const double d[2])
{
    const Expansion<2> adx = Diff(a[0], d[0]), ady = Diff(a[1], d[1]);
    const Expansion<2> bdx = Diff(b[0], d[0]), bdy = Diff(b[1], d[1]);
    const Expansion<2> cdx = Diff(c[0], d[0]), cdy = Diff(c[1], d[1]);
    auto lift = [](const Expansion<2>& x, const Expansion<2>& y) { return Sum(Mul(x, x), Mul(y, y)); };
    auto cross = [](const Expansion<2>& x1, const Expansion<2>& y1, const Expansion<2>& x2,
                    const Expansion<2>& y2) { return Sum(Mul(x1, y2), Negate(Mul(y1, x2))); };
    const auto aterm = Mul(lift(adx, ady), cross(bdx, bdy, cdx, cdy));
    const auto bterm = Mul(lift(bdx, bdy), cross(cdx, cdy, adx, ady));
    const auto cterm = Mul(lift(cdx, cdy), cross(adx, ady, bdx, bdy));
    return Sum(Sum(aterm, bterm), cterm).Top();
}

inline double Abs(double x) { return x < 0 ? -x : x; }

}  // namespace

double orient_2d(const double a[2], const double b[2], const double c[2])
{
    const double left = (a[0] - c[0]) * (b[1] - c[1]);
    const double right = (a[1] - c[1]) * (b[0] - c[0]);
    const double det = left - right;
    double magnitude;
    if (left > 0) {
        if (right <= 0) return det;
        magnitude = left + right;
    } else if (left < 0) {
        if (right >= 0) return det;
        magnitude = -left - right;
    } else {
        return det;
    }
    const double bound = kOrientBound * magnitude;
    if (det >= bound || -det >= bound) return det;
    return OrientExact(a, b, c);
}

double in_circle_2d(const double a[2], const double b[2], const double c[2], const double d[2])
{
    const double adx = a[0] - d[0], ady = a[1] - d[1];
    const double bdx = b[0] - d[0], bdy = b[1] - d[1];
    const double cdx = c[0] - d[0], cdy = c[1] - d[1];
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det =
        alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double magnitude = (Abs(bdxcdy) + Abs(cdxbdy)) * alift +
                             (Abs(cdxady) + Abs(adxcdy)) * blift +
                             (Abs(adxbdy) + Abs(bdxady)) * clift;
    const double bound = kInCircleBound * magnitude;
    if (det > bound || -det > bound) return det;
    return InCircleExact(a, b, c, d);
}

}  // namespace zel::lib
