// The textbook ear clipping over a position-based active list, with the
// region's own Snip scanning every active point for each candidate: the
// reference that MRgn's triangulation must reproduce triangle for triangle.
// Shared by the region tests and the triangulation benchmark.
#pragma once
#include <vector>

#include "zel/region/MRgn.h"

namespace zel::testing {

class PlainEarClipping : public zel::lib::MRgn {
public:
    // 1 and the triangles on success; 0 and no triangles when no ear is found.
    int Run(const tagPOINT* points, int n, std::vector<tagTRIANGLE>& out) const {
        out.clear();
        if (n < 3) return 0;
        const std::vector<tagPOINT> pts(points, points + n);
        std::vector<int> V(n);
        const bool ccw = CalcArea(pts) > 0;
        for (int i = 0; i < n; ++i) V[i] = ccw ? i : n - 1 - i;
        int nv = n, attempts = 2 * nv;
        for (int v = nv - 1; nv > 2;) {
            if (attempts-- <= 0) {
                out.clear();
                return 0;
            }
            int u = v;
            if (u >= nv) u = 0;
            v = u + 1;
            if (v >= nv) v = 0;
            int w = v + 1;
            if (w >= nv) w = 0;
            if (Snip(pts, u, v, w, nv, V.data())) {
                out.push_back({pts[V[u]], pts[V[v]], pts[V[w]]});
                for (int s = v, t = v + 1; t < nv; ++s, ++t) V[s] = V[t];
                --nv;
                attempts = 2 * nv;
            }
        }
        return 1;
    }
};

}  // namespace zel::testing
