// Domain maker: splitting a loop along a path through it.
#include "zel/math/geometry.h"
#include "zel/region/MDomainMaker_internal.h"

namespace zel::lib {

void MDomainMaker::SplitPart(const DM_SURF& S, int from, int to, const DM_SURF& P, bool back,
                             bool walked, DM_SURF& part) {
    const int n = S.CurvArray.GetCount();
    const int m = P.CurvArray.GetCount();
    // S's stretch from `from` up to `to`, cyclically: at most two runs.
    const int run1 = (to > from ? to : n) - from;
    const int run2 = to > from ? 0 : to;
    const int boundary = run1 + run2;
    const int count = boundary + m;
    // Both pieces walk their curves as S and P do (P backwards for `back`):
    // the directions and vertices are taken over, which is what filling
    // them from the curves gives for such a loop of three or more curves.
    const bool take =
        walked && count >= 3 && P.CurvDirArray.GetCount() == m && P.VtexArray.GetCount() == m + 1;
    auto copyRuns = [&](const zel::MArray<int>& src, int* out) {
        std::copy(src.GetData() + from, src.GetData() + from + run1, out);
        std::copy(src.GetData(), src.GetData() + run2, out + run1);
    };
    zel::MArray<int>& c = part.CurvArray;
    c.SetSize(count);
    copyRuns(S.CurvArray, c.GetData());
    for (int j = 0; j < m; ++j) c[boundary + j] = P.CurvArray[back ? m - 1 - j : j];
    if (!take) {
        Util_FillCurvDirArrayInSurf(part);
        Util_FillVtexArrayInSurf(part);
        return;
    }
    zel::MArray<int>& d = part.CurvDirArray;
    zel::MArray<int>& v = part.VtexArray;
    d.SetSize(count);
    v.SetSize(count + 1);
    copyRuns(S.CurvDirArray, d.GetData());
    copyRuns(S.VtexArray, v.GetData());
    for (int j = 0; j < m; ++j) {
        d[boundary + j] = back ? 1 - P.CurvDirArray[m - 1 - j] : P.CurvDirArray[j];
        v[boundary + j] = back ? P.VtexArray[m - j] : P.VtexArray[j];
    }
    v[count] = v[0];
}

void MDomainMaker::ExcludeHole(const DM_SURF_SUB& h, IntSet& U) const {
    for (int c : h.CurvArray) U.SetAt(c, 1);
    // The hole's ring: from the first position of its last vertex on (before
    // it, the path that joins the ring). At each ring vertex the curves that
    // leave into the ring's inside lie inside the hole too; a walk skipping
    // the ring's curves there would turn into them. A hole ring runs
    // clockwise: its inside lies counter-clockwise after the curve back to
    // the previous ring vertex, up to the curve on to the next one.
    const zel::MArray<int>& V = h.VtexArray;
    const zel::MArray<int>& C = h.CurvArray;
    const int k = V.GetCount();
    if (k < 4 || C.GetCount() != k - 1) return;
    int r = 0;
    while (V[r] != V[k - 1]) ++r;
    const int m = k - 1 - r;  // ring curves C[r] .. C[k - 2]
    if (m < 3) return;
    std::vector<DM_VTEX> ring(static_cast<size_t>(k - r));
    for (int j = r; j < k; ++j) ring[static_cast<size_t>(j - r)] = VtexCoordArray[V[j]];
    if (!(ring_signed_area_2d(ring.data(), k - r) < 0)) return;
    for (int j = r; j + 1 < k; ++j) {
        const int v = V[j];
        const int in = C[j == r ? k - 2 : j - 1], out = C[j];
        const auto list = std::as_const(VtexCurvArray)[v];
        const int n = list.GetCount();
        if (n <= 2) continue;
        int p = -1;
        for (int i = 0; i < n; ++i)
            if (list[i] == in) {
                p = i;
                break;
            }
        if (p < 0) continue;
        for (int step = 1; step < n; ++step) {
            const int c = list[(p + step) % n];
            if (c == out) break;
            U.SetAt(c, 1);
        }
    }
}

int MDomainMaker::Rings::InnerCurvAt(MDomainMaker& m, int a, int b, int c1, int c2, IntSet& U) {
    if (FreeAt(m, b, U) <= 2) return -1;
    auto unitTowards = [&](int from, int to, double& ux, double& uy) {
        MMathFunc::mathNormalize(m.VtexCoordArray[to].x - m.VtexCoordArray[from].x,
                                 m.VtexCoordArray[to].y - m.VtexCoordArray[from].y, ux, uy);
    };
    // Curves that run along either boundary chord from b never split: nearly
    // parallel to it, with the far end of one on the other, exactly (drawn
    // one upon the other and not noded, a split along one would cut off a
    // face of no area). A curve that only starts in nearly the same direction
    // and leaves the chord still splits, however little it leaves it (ends
    // merged within the vertex window, or a line ending a rounding error
    // beside another): skipping it made the face it closes part of its
    // neighbour.
    double ax, ay, cx, cy;
    const int cEnd = m.FarEnd(c2, b);
    unitTowards(b, a, ax, ay);
    unitTowards(b, cEnd, cx, cy);
    auto alongChord = [&](int uEnd, double dx, double dy, int chordEnd) {
        double ux, uy;
        unitTowards(b, uEnd, ux, uy);
        if (ux * dx + uy * dy < kParallelCos) return false;
        // Collinear and pointing the same way: the shorter lies on the longer.
        const DM_VTEX& p = m.VtexCoordArray[b];
        const DM_VTEX& q = m.VtexCoordArray[chordEnd];
        const DM_VTEX& r = m.VtexCoordArray[uEnd];
        const double pb[2] = {p.x, p.y}, pq[2] = {q.x, q.y}, pr[2] = {r.x, r.y};
        return uEnd == chordEnd || orient_2d(pb, pq, pr) == 0;
    };
    for (int u : m.VtexCurvArray[b]) {
        if (u == c1 || u == c2 || U.Contains(u)) continue;
        const int uEnd = m.FarEnd(u, b);
        if (alongChord(uEnd, ax, ay, a) || alongChord(uEnd, cx, cy, cEnd)) U.SetAt(u, 1);
    }
    // Sharpest left turn at b: into the domain.
    int w = -1;
    const int inner = Turn(
        m, c1, m.CurvEndArray[c1].first != a ? 1 : 0, true,
        [&](int c) { return U.Contains(c) || (c != c2 && m.IsSide(c)); }, w);
    return inner < 0 || inner == c2 ? -1 : inner;
}

// Status 0 or 2: P ends in a cycle hanging inside the domain on a path from
// b. The cycle becomes a domain of its own and, with the end of the path that
// leads to it, a hole of the domain. That end is the chain of curves through
// vertices of two curves back from the cycle. When, at the cycle's first
// vertex, the turn after the cycle's last curve is not back along the path,
// further curves leave that vertex outside the cycle: the path is then no
// bridge (faces still to be found lie on both its sides) and the hole is the
// cycle alone.
void MDomainMaker::Rings::HangingSplit(MDomainMaker& m, DM_SURF& P, DM_SURF&& cycle, IntSet& U,
                                       DM_SURF_SUB& hole, DM_SURF& domain) {
    m.Util_FillCurvDirArrayInSurf(P);
    const int t = P.CurvArray.GetCount() - cycle.CurvArray.GetCount();
    int steps = 0;
    const int last = P.CurvArray[P.CurvArray.GetCount() - 1];
    int after = -1;
    if (t > 0 && m.NextCurv(last, m.CurvEndArray[last].first == P.VtexArray[t] ? 1 : 0, true, &U,
                            after) == P.CurvArray[t - 1]) {
        for (int j = t - 1; j >= 0; --j) {
            ++steps;
            if (FreeAt(m, m.FromVtex(P.CurvArray[j], P.CurvDirArray[j]), U) > 2) break;
        }
    }
    const int cut = t - steps;
    DropFront(P.CurvArray, cut);
    DropFront(P.VtexArray, cut);
    DropFront(P.CurvDirArray, cut);
    m.MarkSides(P.CurvArray);
    hole.VtexArray = P.VtexArray;
    hole.CurvArray = P.CurvArray;
    hole.CurvDirArray = P.CurvDirArray;
    domain = DM_SURF();
    domain.VtexArray = std::move(cycle.VtexArray);
    domain.CurvArray = std::move(cycle.CurvArray);
    domain.CurvDirArray = std::move(cycle.CurvDirArray);
    ReverseArrays(domain);
}

int MDomainMaker::Sub1_DivideDomain(DM_SURF& S, DM_SURF& A, DM_SURF& B) {
    IntSet U;
    for (const DM_SURF_SUB& h : S.SubArray) ExcludeHole(h, U);
    if (S.VtexArray.GetCount() < 2) return 0;
    const int n = S.CurvArray.GetCount();
    const int positions = std::min(n, S.VtexArray.GetCount() - 1);

    for (int i = 0; i < positions; ++i) {
        const int a = S.VtexArray[i];
        const int b = S.VtexArray[i + 1];
        const int inner =
            Rings::InnerCurvAt(*this, a, b, S.CurvArray[i], S.CurvArray[(i + 1) % n], U);
        if (inner < 0) continue;

        DM_SURF P, cycle;
        int status = 0;
        if (!Walk(inner, CurvEndArray[inner].first != b ? 1 : 0, false, &S, P, cycle, status, &U,
                  nullptr))
            return 0;

        if (status == 1) {
            // The path P runs through the domain from b to another boundary vertex.
            // Directions filled once stay right: S's curves do not change.
            if (S.CurvDirArray.GetCount() != n) Util_FillCurvDirArrayInSurf(S);
            Util_FillCurvDirArrayInSurf(P);
            const int s = P.VtexArray[0];
            const int e = P.VtexArray[P.VtexArray.GetCount() - 1];
            // A loop of three or more curves whose vertex list has one entry
            // more walks every curve from its vertex: the last curve that
            // starts at a vertex is at the vertex's last position in the
            // list, which the walk noted for its stop vertices (s and e).
            const bool walked =
                n >= 3 && S.VtexArray.GetCount() == n + 1 && S.CurvDirArray.GetCount() == n;
            int iS = -1, iE = -1;
            if (walked) {
                iS = m_stopPos[s];
                iE = m_stopPos[e];
            } else {
                for (int k = 0; k < n && k < S.CurvDirArray.GetCount(); ++k) {
                    const int from = FromVtex(S.CurvArray[k], S.CurvDirArray[k]);
                    if (from == s) iS = k;
                    if (from == e) iE = k;
                }
            }
            if (iS < 0 || iE < 0) return 0;
            MarkSides(P.CurvArray);
            A = DM_SURF();
            B = DM_SURF();
            SplitPart(S, iS, iE, P, true, walked, A);
            SplitPart(S, iE, iS, P, false, walked, B);
            const bool testA = A.VtexArray.GetCount() <= B.VtexArray.GetCount();
            HandOverHoles(S.SubArray, (testA ? A : B).VtexArray, testA, VtexCoordArray,
                          [&](bool inA, int k) { (inA ? A : B).SubArray.Add(S.SubArray[k]); });
            return 1;
        }

        DM_SURF_SUB hole;
        Rings::HangingSplit(*this, P, std::move(cycle), U, hole, B);
        A = S;
        A.SubArray.Add(hole);
        return 1;
    }
    return 0;
}

}  // namespace zel::lib
