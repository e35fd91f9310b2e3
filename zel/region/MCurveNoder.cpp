// Snapping and noding of drawn curves before the domain maker.
#include "zel/region/MCurveNoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zel/region/grid_cells.h"

namespace zel::lib {

namespace {

using Polyline = std::vector<DM_VTEX>;

bool Same(DM_VTEX a, DM_VTEX b) { return a.x == b.x && a.y == b.y; }

double Cross(DM_VTEX o, DM_VTEX a, DM_VTEX b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Parameter of p's projection on a-b (a != b).
double Along(DM_VTEX p, DM_VTEX a, DM_VTEX b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
}

bool Less(DM_VTEX a, DM_VTEX b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// The crossing point of two segments that cross properly, computed from the
// segments in a fixed order and direction, so that the same two segments give
// the same point bit for bit whichever curves they belong to.
DM_VTEX Crossing(DM_VTEX a, DM_VTEX b, DM_VTEX c, DM_VTEX d) {
    if (Less(b, a)) std::swap(a, b);
    if (Less(d, c)) std::swap(c, d);
    if (Less(c, a) || (Same(a, c) && Less(d, b))) {
        std::swap(a, c);
        std::swap(b, d);
    }
    const double d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    const double t = d3 / (d3 - d4);
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// A box in the sweep: a segment (curve, k) or an end point (rep, curve = -1).
struct Item {
    double minx, maxx, miny, maxy;
    int curve;  // -1 for an end point
    int k;      // segment from point k to k + 1, or the end point's number
};

// Pairs of items whose boxes overlap, by a sweep along x.
template <class F>
void OverlappingPairs(std::vector<Item>& items, F&& visit) {
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.minx < b.minx; });
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        for (size_t j = i + 1; j < items.size() && items[j].minx <= a.maxx; ++j) {
            const Item& b = items[j];
            if (b.miny <= a.maxy && a.miny <= b.maxy) visit(a, b);
        }
    }
}

Item SegmentItem(const Polyline& p, int curve, int k) {
    const DM_VTEX a = p[k], b = p[k + 1];
    return {
        std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), curve, k};
}

}  // namespace

void MCurveNoder::SetSnapTolerance(double tolerance) {
    m_snap = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0;
}

void MCurveNoder::Run(const zel::MArray<DM_CURVE>& in, zel::MArray<DM_CURVE>& out,
                      zel::MArray<NODED_PIECE>& pieces) {
    m_snapped = m_splits = m_duplicates = m_degenerate = 0;
    std::vector<Polyline> pts;
    std::vector<int> src;
    for (int i = 0; i < in.GetCount(); ++i) {
        bool finite = in[i].points.GetCount() >= 2;
        for (const DM_VTEX& p : in[i].points)
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        if (!finite) {
            ++m_degenerate;
            continue;
        }
        pts.emplace_back(in[i].points.begin(), in[i].points.end());
        src.push_back(i);
    }
    const int n = static_cast<int>(pts.size());
    // Points where segment k of curve c must be cut, besides its ends.
    std::vector<std::vector<std::vector<DM_VTEX>>> cuts(n);
    for (int c = 0; c < n; ++c) cuts[c].resize(pts[c].size() - 1);

    if (m_snap > 0) {
        // End points to kept points: each joins the nearest kept point closer
        // than the tolerance, or is kept.
        std::vector<DM_VTEX> reps;
        std::vector<std::vector<std::pair<int, int>>> ends;  // rep -> (curve, point index)
        std::unordered_map<std::pair<int64_t, int64_t>, std::vector<int>, GridCellHash> grid;
        for (int c = 0; c < n; ++c) {
            for (int which = 0; which < 2; ++which) {
                const int idx = which == 0 ? 0 : static_cast<int>(pts[c].size()) - 1;
                DM_VTEX& p = pts[c][idx];
                const int64_t cx = GridCell(p.x, m_snap), cy = GridCell(p.y, m_snap);
                int best = -1;
                double bestD = m_snap;
                for (int64_t i = cx - 1; i <= cx + 1; ++i) {
                    for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                        auto it = grid.find({i, j});
                        if (it == grid.end()) continue;
                        for (int r : it->second) {
                            const double d = std::hypot(reps[r].x - p.x, reps[r].y - p.y);
                            if (d < m_snap && (best < 0 || d < bestD || (d == bestD && r < best))) {
                                bestD = d;
                                best = r;
                            }
                        }
                    }
                }
                if (best < 0) {
                    best = static_cast<int>(reps.size());
                    reps.push_back(p);
                    ends.emplace_back();
                    grid[{cx, cy}].push_back(best);
                } else if (!Same(p, reps[best])) {
                    ++m_snapped;
                    p = reps[best];
                }
                ends[best].push_back({c, idx});
            }
        }
        // Kept points closer than the tolerance to the inside of a segment
        // move onto it (the nearest), and the segment is cut there.
        std::vector<Item> items;
        for (int c = 0; c < n; ++c)
            for (int k = 0; k + 1 < static_cast<int>(pts[c].size()); ++k)
                items.push_back(SegmentItem(pts[c], c, k));
        for (int r = 0; r < static_cast<int>(reps.size()); ++r)
            items.push_back({reps[r].x - m_snap, reps[r].x + m_snap, reps[r].y - m_snap,
                             reps[r].y + m_snap, -1, r});
        struct Target {
            double d = INFINITY;
            int curve = -1, k = -1;
            DM_VTEX at{};
        };
        std::vector<Target> target(reps.size());
        OverlappingPairs(items, [&](const Item& a, const Item& b) {
            if ((a.curve < 0) == (b.curve < 0)) return;
            const Item& point = a.curve < 0 ? a : b;
            const Item& seg = a.curve < 0 ? b : a;
            const DM_VTEX p = reps[point.k];
            const DM_VTEX s0 = pts[seg.curve][seg.k], s1 = pts[seg.curve][seg.k + 1];
            if (Same(s0, s1) || std::hypot(p.x - s0.x, p.y - s0.y) < m_snap ||
                std::hypot(p.x - s1.x, p.y - s1.y) < m_snap)
                return;
            const double t = Along(p, s0, s1);
            if (!(t > 0 && t < 1)) return;
            const DM_VTEX q{s0.x + t * (s1.x - s0.x), s0.y + t * (s1.y - s0.y)};
            const double d = std::hypot(p.x - q.x, p.y - q.y);
            Target& best = target[point.k];
            if (d < m_snap &&
                (d < best.d || (d == best.d && (seg.curve < best.curve ||
                                                (seg.curve == best.curve && seg.k < best.k))))) {
                best = {d, seg.curve, seg.k, q};
            }
        });
        for (int r = 0; r < static_cast<int>(reps.size()); ++r) {
            const Target& t = target[r];
            if (t.curve < 0) continue;
            cuts[t.curve][t.k].push_back(t.at);
            for (auto [c, idx] : ends[r]) {
                if (!Same(pts[c][idx], t.at)) ++m_snapped;
                pts[c][idx] = t.at;
            }
        }
    }

    if (m_node) {
        std::vector<Item> items;
        for (int c = 0; c < n; ++c)
            for (int k = 0; k + 1 < static_cast<int>(pts[c].size()); ++k)
                items.push_back(SegmentItem(pts[c], c, k));
        OverlappingPairs(items, [&](const Item& s, const Item& u) {
            if (s.curve == u.curve) {
                const int last = static_cast<int>(pts[s.curve].size()) - 2;
                const int lo = std::min(s.k, u.k), hi = std::max(s.k, u.k);
                if (hi - lo <= 1) return;  // neighbours share their point
                if (lo == 0 && hi == last && Same(pts[s.curve].front(), pts[s.curve].back()))
                    return;  // the two ends of a closed curve
            }
            const DM_VTEX a = pts[s.curve][s.k], b = pts[s.curve][s.k + 1];
            const DM_VTEX c = pts[u.curve][u.k], d = pts[u.curve][u.k + 1];
            auto& cs = cuts[s.curve][s.k];
            auto& cu = cuts[u.curve][u.k];
            // q lies on the segment p0-p1 (known collinear): cut it there when
            // q is strictly inside.
            auto inside = [](DM_VTEX q, DM_VTEX p0, DM_VTEX p1) {
                if (Same(p0, p1) || Same(q, p0) || Same(q, p1)) return false;
                const double t = Along(q, p0, p1);
                return t > 0 && t < 1;
            };
            const double d1 = Cross(a, b, c), d2 = Cross(a, b, d);
            const double d3 = Cross(c, d, a), d4 = Cross(c, d, b);
            if (d1 == 0 && d2 == 0) {  // collinear: cut each at the other's ends
                if (inside(c, a, b)) cs.push_back(c);
                if (inside(d, a, b)) cs.push_back(d);
                if (inside(a, c, d)) cu.push_back(a);
                if (inside(b, c, d)) cu.push_back(b);
                return;
            }
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
                ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
                const DM_VTEX p = Crossing(a, b, c, d);
                cs.push_back(p);
                cu.push_back(p);
                return;
            }
            // Touching: an end of one lies on the inside of the other.
            if (d1 == 0 && inside(c, a, b)) cs.push_back(c);
            if (d2 == 0 && inside(d, a, b)) cs.push_back(d);
            if (d3 == 0 && inside(a, c, d)) cu.push_back(a);
            if (d4 == 0 && inside(b, c, d)) cu.push_back(b);
        });
    }

    // Crossing points of several segments through one point, computed pair
    // by pair, differ in their last bits; so may a crossing through a point
    // of a third curve. Cut points within a hair (1e-12 of the drawing's
    // largest coordinate) of a curve point or of an earlier cut point become
    // that point, so the pieces meet exactly and no sliver pieces appear.
    {
        double scale = 0;
        for (const Polyline& p : pts)
            for (const DM_VTEX& q : p) scale = std::max({scale, std::fabs(q.x), std::fabs(q.y)});
        const double hair = std::max(scale * 1e-12, 1e-300);
        std::unordered_map<std::pair<int64_t, int64_t>, std::vector<DM_VTEX>, GridCellHash> grid;
        auto find = [&](DM_VTEX q, bool add) {
            const int64_t cx = GridCell(q.x, hair), cy = GridCell(q.y, hair);
            for (int64_t i = cx - 1; i <= cx + 1; ++i) {
                for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                    auto it = grid.find({i, j});
                    if (it == grid.end()) continue;
                    for (const DM_VTEX& r : it->second)
                        if (std::fabs(r.x - q.x) <= hair && std::fabs(r.y - q.y) <= hair) return r;
                }
            }
            if (add) grid[{cx, cy}].push_back(q);
            return q;
        };
        bool anyCut = false;
        for (const auto& curve : cuts)
            for (const auto& seg : curve) anyCut = anyCut || !seg.empty();
        if (anyCut) {
            for (const Polyline& p : pts)
                for (const DM_VTEX& q : p)
                    if (Same(find(q, false), q)) find(q, true);
            for (auto& curve : cuts)
                for (auto& seg : curve)
                    for (DM_VTEX& q : seg) q = find(q, true);
        }
    }

    // Pieces between the cuts, without repeated points.
    struct Piece {
        Polyline points;
        int parent;
    };
    std::vector<Piece> all;
    for (int c = 0; c < n; ++c) {
        const Polyline& p = pts[c];
        const int segs = static_cast<int>(p.size()) - 1;
        std::vector<bool> cutAt(p.size(), false);  // cut at an existing point
        std::vector<std::vector<std::pair<double, DM_VTEX>>> inner(segs);
        for (int k = 0; k < segs; ++k) {
            for (const DM_VTEX& q : cuts[c][k]) {
                if (Same(q, p[k])) {
                    cutAt[k] = true;
                } else if (Same(q, p[k + 1])) {
                    cutAt[k + 1] = true;
                } else if (!Same(p[k], p[k + 1])) {
                    inner[k].push_back({std::clamp(Along(q, p[k], p[k + 1]), 0.0, 1.0), q});
                }
            }
            auto& v = inner[k];
            std::sort(v.begin(), v.end(), [](const auto& x, const auto& y) {
                return x.first < y.first ||
                       (x.first == y.first &&
                        (x.second.x < y.second.x ||
                         (x.second.x == y.second.x && x.second.y < y.second.y)));
            });
            v.erase(
                std::unique(v.begin(), v.end(),
                            [](const auto& x, const auto& y) { return Same(x.second, y.second); }),
                v.end());
        }
        Piece cur{{p[0]}, c};
        auto add = [&](DM_VTEX q) {
            if (!Same(cur.points.back(), q)) cur.points.push_back(q);
        };
        auto finish = [&](DM_VTEX start) {
            all.push_back(std::move(cur));
            cur = Piece{{start}, c};
        };
        for (int k = 0; k < segs; ++k) {
            for (const auto& [t, q] : inner[k]) {
                add(q);
                ++m_splits;
                finish(q);
            }
            add(p[k + 1]);
            if (cutAt[k + 1] && k + 1 < segs) {
                ++m_splits;
                finish(p[k + 1]);
            }
        }
        all.push_back(std::move(cur));
    }

    // Drop pieces of no length and repeated pieces.
    out.RemoveAll();
    pieces.RemoveAll();
    std::set<std::vector<double>> seen;
    std::vector<int> kept(in.GetCount(), 0);
    for (Piece& pc : all) {
        if (pc.points.size() < 2) {
            ++m_degenerate;
            continue;
        }
        std::vector<double> fwd, bwd;
        for (const DM_VTEX& q : pc.points) fwd.insert(fwd.end(), {q.x, q.y});
        for (auto it = pc.points.rbegin(); it != pc.points.rend(); ++it)
            bwd.insert(bwd.end(), {it->x, it->y});
        if (!seen.insert(std::min(fwd, bwd)).second) {
            ++m_duplicates;
            continue;
        }
        const int parent = src[pc.parent];
        DM_CURVE curve;
        curve.id = static_cast<uint32_t>(out.GetCount() + 1);
        curve.line = in[parent].line;
        for (const DM_VTEX& q : pc.points) curve.points.Add(q);
        out.Add(curve);
        pieces.Add({parent, kept[parent]++, 0});
    }
    for (NODED_PIECE& p : pieces) p.pieces = kept[p.parent];
}

}  // namespace zel::lib
