// Domain maker: vertex and curve helpers, loop arrays, turning and walking.
#include "zel/region/MDomainMaker_internal.h"

namespace zel::lib {

// Gets the angle from the arc tangent of dy/dx, scaled by MMathFunc::m_trang. For dx > 0 a
// negative result is lifted by 360. For dx < 0 the result is shifted by 180, which covers the left
// half-plane. Example: (-1, 1) and (1, -1) have the same slope but land 180 apart.
double MDomainMaker::Util_CalcAngle(double dx, double dy) {
    double a;
    if (dx == 0) {
        // A vertical difference takes 90 upward and 270 downward; the zero vector takes 0.
        a = dy == 0 ? 0.0 : (dy > 0 ? 90.0 : 270.0);
    } else if (dx > 0) {
        a = std::atan(dy / dx) * MMathFunc::m_trang;
        if (a < 0) a += 360.0;
    } else {
        a = std::atan(dy / dx) * MMathFunc::m_trang + 180.0;
    }
    // Differences that overflow (inf / inf) give no direction: count them as 0
    // so that the angle order stays a strict order.
    return std::isnan(a) ? 0.0 : a;
}

// Appends the far end of every curve at vtex without clearing out first. An out-of-range vtex
// appends nothing.
void MDomainMaker::Util_GetConnectedVtexIdx(int vtex, zel::MArray<int>& out) {
    if (vtex < 0 || vtex >= VtexCurvArray.GetCount()) return;
    for (int c : VtexCurvArray[vtex]) out.Add(FarEnd(c, vtex));
}

int MDomainMaker::Util_IsPointInSurf(double x, double y, DM_SURF_SUB& loop) {
    return PointInVtexLoop(x, y, loop.VtexArray, VtexCoordArray);
}

// A point counts as inside only when it lies in the outer vertex loop and in none of the holes.
int MDomainMaker::Util_IsPointInSurf(double x, double y, DM_SURF& surf) {
    if (!PointInVtexLoop(x, y, surf.VtexArray, VtexCoordArray)) return 0;
    for (DM_SURF_SUB& hole : surf.SubArray)
        if (Util_IsPointInSurf(x, y, hole)) return 0;
    return 1;
}

// Sets d[i] to 1 when curve i is walked from its second end to its first. Curve i is walked that
// way when its first end also touches curve i + 1. Example: A(1→2), B(3→2) gives A 0; B's first
// end 3 does not touch A, so B gets 1.
void MDomainMaker::Util_FillCurvDirArrayInSurf(DM_SURF& loop) {
    zel::MArray<int>& c = loop.CurvArray;
    zel::MArray<int>& d = loop.CurvDirArray;
    d.RemoveAll();
    const int n = c.GetCount();
    if (n == 0) return;
    auto start = [&](int i) { return CurvEndArray[c[i]].first; };
    auto end = [&](int i) { return CurvEndArray[c[i]].second; };
    auto touches = [&](int vtex, int i) { return vtex == start(i) || vtex == end(i); };
    if (n == 1) {
        d.Add(!loop.VtexArray.IsEmpty() && start(0) != loop.VtexArray[0] ? 1 : 0);
        return;
    }
    // Two curves joining the same pair of vertices close a loop by themselves. The first runs
    // forward, and the second runs reversed when both share an orientation.
    if (n == 2 && ((start(0) == start(1) && end(0) == end(1)) ||
                   (start(0) == end(1) && end(0) == start(1)))) {
        d.Add(0);
        d.Add(start(0) == start(1) ? 1 : 0);
        return;
    }
    for (int i = 0; i + 1 < n; ++i) d.Add(touches(start(i), i + 1) ? 1 : 0);
    d.Add(touches(start(n - 1), n - 2) ? 0 : 1);
}

// Lists the loop's vertices in walking order. When the direction flags still do not match the
// curves after refilling, the list stays empty.
void MDomainMaker::Util_FillVtexArrayInSurf(DM_SURF& loop) {
    zel::MArray<int>& v = loop.VtexArray;
    const zel::MArray<int>& c = loop.CurvArray;
    v.RemoveAll();
    if (loop.CurvDirArray.GetCount() != c.GetCount()) Util_FillCurvDirArrayInSurf(loop);
    if (loop.CurvDirArray.GetCount() != c.GetCount()) return;
    const zel::MArray<int>& d = loop.CurvDirArray;
    const int n = c.GetCount();
    auto from = [&](int i) { return FromVtex(c[i], d[i]); };
    auto to = [&](int i) { return FromVtex(c[i], d[i] == 0 ? 1 : 0); };
    if (n == 0) return;
    if (n == 1) {
        v.Add(from(0));
        v.Add(to(0));
    } else if (n == 2) {
        v.Add(from(0));
        v.Add(to(0));
        // A two-curve loop ends where it started, so the first curve's start vertex closes the
        // list.
        v.Add(from(0));
    } else {
        for (int i = 0; i < n; ++i) v.Add(from(i));
        v.Add(to(n - 1));
    }
}

int MDomainMaker::Sub2_FindConnectedLoop(int startCurv, int reverse, bool ccw, const DM_SURF& stop,
                                         DM_SURF& path, DM_SURF& cycle, int& status,
                                         IntSet* excluded) {
    return Walk(startCurv, reverse, ccw, &stop, path, cycle, status, excluded, nullptr);
}

int MDomainMaker::Walk(int startCurv, int reverse, bool ccw, const DM_SURF* stop, DM_SURF& path,
                       DM_SURF& cycle, int& status, IntSet* excluded, std::vector<int>* taken) {
    if (startCurv < 0 || startCurv >= CurvEndArray.GetCount()) return 0;
    // The stop test compares each vertex's mark with this walk's stamp, so marks left with other
    // stamps do not stop the walk.
    const uint32_t stamp = Rings::NextStamp(*this);
    if (stop) {
        const int nv = VtexCoordArray.GetCount();
        const int count = stop->VtexArray.GetCount();
        const int* sv = stop->VtexArray.GetData();
        for (int k = 0; k < count; ++k)
            if (sv[k] >= 0 && sv[k] < nv) {
                m_stopMark[sv[k]] = stamp;
                // The last entry gets no position, so a vertex repeated at the list's end keeps
                // its first position.
                if (k + 1 < count) m_stopPos[sv[k]] = k;
            }
    }
    // The walk passes over excluded curves and over curves IsSide reports.
    return Rings::WalkWith(
        *this, stamp, startCurv, reverse, ccw, [&](int v) { return m_stopMark[v] == stamp; }, path,
        cycle, status, [this, excluded](int c) { return InSet(excluded, c) || IsSide(c); }, taken);
}

int MDomainMaker::NextCurv(int inCurv, int atStart, bool clockwise, IntSet* excluded,
                           int& nextVtex) const {
    return Rings::Turn(
        *this, inCurv, atStart, clockwise, [excluded](int c) { return InSet(excluded, c); },
        nextVtex);
}

void MDomainMaker::Sub3_FindCCWVtexIdx(int inCurv, int atStart, int& nextVtex, int& nextCurv,
                                       bool clockwise, IntSet* excluded) {
    nextCurv = NextCurv(inCurv, atStart, clockwise, excluded, nextVtex);
    // nextVtex is set to -1 whenever no next curve is found, whatever Turn left in it.
    if (nextCurv < 0) nextVtex = -1;
}

}  // namespace zel::lib
