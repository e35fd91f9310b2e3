// Domain maker: the division of outer loops into faces on linked rings.
#include "zel/region/MDomainMaker_internal.h"

namespace zel::lib {

// A split in the array form copies both pieces and marks every vertex of the
// loop being split, so dividing a loop into F faces costs about F times its
// length. The ring form holds each piece as linked entries: a split relinks
// the loop at the two ends of the path, adds the path's entries to both
// pieces and renumbers the entries of the smaller piece, so it costs the path
// and the smaller piece. Whether a vertex lies on the piece being split is read
// from the entries chained at the vertex. The rings hold exactly the arrays
// the array form builds, so every step decides as it does there; a split the
// rings do not cover (a path back to its own start, a piece of fewer than
// three curves) is made by the array form on the piece's arrays, and pieces
// that come out as a loop of three or more curves go back into rings.

int MDomainMaker::Rings::AddNode(int curv, int dir, int vtex, int piece) {
    const int x = static_cast<int>(nodes.size());
    nodes.push_back(Node{curv, dir, vtex, -1, -1, piece, vhead[vtex]});
    vhead[vtex] = x;
    return x;
}

bool MDomainMaker::Rings::RingShaped(const DM_SURF& s) const {
    const int n = s.CurvArray.GetCount();
    const int nv = m.VtexCoordArray.GetCount();
    bool ring = rings && n >= 3 && s.VtexArray.GetCount() == n + 1 &&
                s.VtexArray[n] == s.VtexArray[0] &&
                (s.CurvDirArray.IsEmpty() || s.CurvDirArray.GetCount() == n);
    for (int k = 0; ring && k < n; ++k) ring = s.VtexArray[k] >= 0 && s.VtexArray[k] < nv;
    return ring;
}

int MDomainMaker::Rings::AddPiece(DM_SURF&& s) {
    const int id = static_cast<int>(pieces.size());
    pieces.emplace_back();
    Piece& p = pieces.back();
    const int n = s.CurvArray.GetCount();
    if (!RingShaped(s)) {
        p.arrays = std::move(s);
        return id;
    }
    p.ring = true;
    p.dirs = !s.CurvDirArray.IsEmpty();
    p.count = n;
    p.head = static_cast<int>(nodes.size());
    for (int k = 0; k < n; ++k)
        AddNode(s.CurvArray[k], p.dirs ? s.CurvDirArray[k] : 0, s.VtexArray[k], id);
    for (int k = 0; k < n; ++k) {
        nodes[p.head + k].next = p.head + (k + 1) % n;
        nodes[p.head + k].prev = p.head + (k + n - 1) % n;
    }
    p.arrays.SubArray = std::move(s.SubArray);
    return id;
}

// The piece's arrays; a piece in ring form is read out of its ring, which it
// leaves for good.
DM_SURF MDomainMaker::Rings::TakeArrays(int id) {
    Piece& p = pieces[id];
    DM_SURF out = std::move(p.arrays);
    if (!p.ring) return out;
    p.ring = false;
    const int n = p.count;
    out.VtexArray.SetSize(n + 1);
    out.CurvArray.SetSize(n);
    out.CurvDirArray.SetSize(p.dirs ? n : 0);
    int x = p.head;
    for (int k = 0; k < n; ++k, x = nodes[x].next) {
        out.VtexArray[k] = nodes[x].vtex;
        out.CurvArray[k] = nodes[x].curv;
        if (p.dirs) out.CurvDirArray[k] = nodes[x].dir;
    }
    out.VtexArray[n] = out.VtexArray[0];
    return out;
}

int MDomainMaker::Rings::DivideArrays(int id, int& a, int& b) {
    DM_SURF S = TakeArrays(id), A, B;
    const int r = m.Sub1_DivideDomain(S, A, B);
    if (!r) {
        pieces[id].arrays = std::move(S);  // a face: kept as the array form left it
        return 0;
    }
    a = AddPiece(std::move(A));
    b = AddPiece(std::move(B));
    return 1;
}

// Directions from the curves alone, as Util_FillCurvDirArrayInSurf fills them
// for a loop of three or more curves.
void MDomainMaker::Rings::FillDirs(Piece& p) {
    auto touches = [&](int vtex, int curv) {
        return vtex == m.CurvEndArray[curv].first || vtex == m.CurvEndArray[curv].second;
    };
    int x = p.head;
    for (int k = 0; k < p.count; ++k, x = nodes[x].next) {
        Node& e = nodes[x];
        const int start = m.CurvEndArray[e.curv].first;
        e.dir = k + 1 < p.count ? (touches(start, nodes[e.next].curv) ? 1 : 0)
                                : (touches(start, nodes[e.prev].curv) ? 0 : 1);
    }
    p.dirs = true;
}

// The entry of piece id at vertex v that comes last from the piece's head.
int MDomainMaker::Rings::LastEntryAt(int id, int v) const {
    int found = -1, count = 0;
    for (int x = vhead[v]; x >= 0; x = nodes[x].vnext)
        if (nodes[x].piece == id) {
            found = x;
            ++count;
        }
    if (count <= 1) return found;
    const Piece& p = pieces[id];
    int x = nodes[p.head].prev;
    for (int k = 0; k < p.count; ++k, x = nodes[x].prev)
        if (nodes[x].vtex == v) return x;
    return -1;
}

int MDomainMaker::Rings::DividePiece(int id, int& a, int& b) {
    if (!pieces[id].ring) return DivideArrays(id, a, b);
    IntSet U;
    for (const DM_SURF_SUB& h : pieces[id].arrays.SubArray) m.ExcludeHole(h, U);
    auto onPiece = [&](int v) {
        for (int x = vhead[v]; x >= 0; x = nodes[x].vnext)
            if (nodes[x].piece == id) return true;
        return false;
    };
    const int n = pieces[id].count;
    int x = pieces[id].head;
    for (int i = 0; i < n; ++i, x = nodes[x].next) {
        const Node& e = nodes[x];
        const Node& f = nodes[e.next];
        const int bv = f.vtex;
        const int inner = InnerCurvAt(m, e.vtex, bv, e.curv, f.curv, U);
        if (inner < 0) continue;

        DM_SURF P, cycle;
        int status = 0;
        if (!WalkWith(
                m, NextStamp(m), inner, m.CurvEndArray[inner].first != bv ? 1 : 0, false, onPiece,
                P, cycle, status, [&](int c) { return U.Contains(c) || m.IsSide(c); }, nullptr))
            return 0;

        if (status != 1) {
            DM_SURF_SUB hole;
            DM_SURF B;
            HangingSplit(m, P, std::move(cycle), U, hole, B);
            pieces[id].arrays.SubArray.Add(hole);
            a = id;
            b = AddPiece(std::move(B));
            return 1;
        }

        if (!pieces[id].dirs) FillDirs(pieces[id]);
        m.Util_FillCurvDirArrayInSurf(P);
        const int mm = P.CurvArray.GetCount();
        const int s = P.VtexArray[0];
        const int t = P.VtexArray[mm];
        const int xs = s == t ? -1 : LastEntryAt(id, s);
        const int xt = s == t ? -1 : LastEntryAt(id, t);
        if (xs < 0 || xt < 0) return DivideArrays(id, a, b);
        // A takes the boundary from s up to t and the path back; B the
        // boundary from t up to s and the path. Both runs are measured
        // together, so that only the shorter one is walked to its end.
        int lenA = -1, lenB = -1;
        for (int p = xs, q = xt, k = 0;; p = nodes[p].next, q = nodes[q].next, ++k) {
            if (p == xt) {
                lenA = k;
                lenB = n - k;
                break;
            }
            if (q == xs) {
                lenB = k;
                lenA = n - k;
                break;
            }
        }
        if (lenA + mm < 3 || lenB + mm < 3) return DivideArrays(id, a, b);
        m.MarkSides(P.CurvArray);

        // The smaller piece (A on a tie) takes a new number; the larger keeps id.
        const bool smallA = lenA <= lenB;
        const int fresh = static_cast<int>(pieces.size());
        const int idA = smallA ? fresh : id, idB = smallA ? id : fresh;
        zel::MArray<DM_SURF_SUB> holes = std::move(pieces[id].arrays.SubArray);
        pieces.emplace_back();
        for (int k = 0, y = smallA ? xs : xt; k < (smallA ? lenA : lenB); ++k, y = nodes[y].next)
            nodes[y].piece = fresh;

        const int endA = nodes[xt].prev, endB = nodes[xs].prev;
        auto link = [&](int from, int to) {
            nodes[from].next = to;
            nodes[to].prev = from;
        };
        int tail = endA;
        for (int j = 0; j < mm; ++j) {
            const int y = AddNode(P.CurvArray[mm - 1 - j], 1 - P.CurvDirArray[mm - 1 - j],
                                  P.VtexArray[mm - j], idA);
            link(tail, y);
            tail = y;
        }
        link(tail, xs);
        tail = endB;
        for (int j = 0; j < mm; ++j) {
            const int y = AddNode(P.CurvArray[j], P.CurvDirArray[j], P.VtexArray[j], idB);
            link(tail, y);
            tail = y;
        }
        link(tail, xt);

        for (int k : {idA, idB}) {
            Piece& q = pieces[k];
            q.ring = q.dirs = true;
            q.head = k == idA ? xs : xt;
            q.count = (k == idA ? lenA : lenB) + mm;
        }
        if (!holes.IsEmpty()) {
            const Piece& T = pieces[fresh];
            zel::MArray<int> tv;
            tv.SetSize(T.count + 1);
            int y = T.head;
            for (int k = 0; k < T.count; ++k, y = nodes[y].next) tv[k] = nodes[y].vtex;
            tv[T.count] = tv[0];
            HandOverHoles(holes, tv, smallA, m.VtexCoordArray, [&](bool inA, int k) {
                zel::MArray<DM_SURF_SUB>& to = pieces[inA ? idA : idB].arrays.SubArray;
                to.SetSize(to.GetCount() + 1);
                to[to.GetCount() - 1] = std::move(holes[k]);
            });
        }
        a = idA;
        b = idB;
        return 1;
    }
    return 0;
}

void MDomainMaker::Rings::Reset() {
    // Many entries: clear every vertex's chain in one sweep; few: only the
    // chains of the vertices they start at.
    if (nodes.size() > vhead.size() / 4)
        std::fill(vhead.begin(), vhead.end(), -1);
    else
        for (const Node& e : nodes) vhead[e.vtex] = -1;
    nodes.clear();
    pieces.clear();
}

void MDomainMaker::MarkSides(const zel::MArray<int>& curves) {
    if (m_sideStamp == 0) return;
    for (int c : curves) m_sideMark[static_cast<size_t>(c)] = m_sideStamp;
}

void MDomainMaker::Rings::Divide(const DM_SURF& outer, zel::MArray<DM_SURF>& out) {
    // A loop without holes none of whose vertices has a third curve has no
    // curve inside it to split along (no vertex of it has more than two free
    // curves): it is one face as it stands, and its ring is not built.
    const bool plain = outer.SubArray.IsEmpty() && RingShaped(outer);
    if (plain) {
        const int n = outer.CurvArray.GetCount();
        bool bare = true;
        for (int k = 0; bare && k < n; ++k)
            bare = m.VtexCurvArray[outer.VtexArray[k]].GetCount() <= 2;
        if (bare) {
            out.Add(outer);
            return;
        }
    }
    Reset();
    // A new stamp for the sides of this division, taken back when it ends.
    const size_t nc = static_cast<size_t>(m.CurvIdArray.GetCount());
    if (m.m_sideMark.size() < nc) m.m_sideMark.resize(nc, 0);
    if (++m.m_sideRounds == 0) {  // wrapped: clear the old marks
        std::fill(m.m_sideMark.begin(), m.m_sideMark.end(), 0);
        m.m_sideRounds = 1;
    }
    m.m_sideStamp = m.m_sideRounds;
    struct EndDivision {
        MDomainMaker& m;
        ~EndDivision() { m.m_sideStamp = 0; }
    } endDivision{m};
    m.MarkSides(outer.CurvArray);
    const int first = out.GetCount();
    auto append = [&out](DM_SURF&& f) {
        out.SetSize(out.GetCount() + 1);
        out[out.GetCount() - 1] = std::move(f);
    };
    // Nor is it built for a loop without holes that no curve leaves into
    // its inside: the ring's first look for a curve to split along, vertex
    // by vertex from its head, is made on the loop's arrays, with the sides
    // marked as for the ring, and finding none leaves the loop one face.
    // (InnerCurvAt changes nothing but U, which the ring's look starts anew.)
    if (plain) {
        const int n = outer.CurvArray.GetCount();
        IntSet U;
        bool splits = false;
        for (int k = 0; k < n && !splits; ++k)
            splits = InnerCurvAt(m, outer.VtexArray[k], outer.VtexArray[k + 1], outer.CurvArray[k],
                                 outer.CurvArray[(k + 1) % n], U) >= 0;
        if (!splits) {
            append(DM_SURF(outer));
            return;
        }
    }
    const long long cap = 10LL * m.CurvIdArray.GetCount();
    long long counter = 0;
    std::vector<int> work{AddPiece(DM_SURF(outer))};
    for (;;) {
        std::vector<int> next;
        std::vector<int> kept;
        for (int id : work) {
            if (++counter > cap) {
                // Past the bound the division may never end: the loop stays
                // whole, and the curves inside it are left to the scan.
                out.SetSize(first);
                append(DM_SURF(outer));
                return;
            }
            int a = -1, b = -1;
            if (DividePiece(id, a, b)) {
                next.push_back(a);
                next.push_back(b);
            } else {
                kept.push_back(id);
            }
        }
        for (int id : kept) append(TakeArrays(id));
        if (next.empty()) return;
        work = std::move(next);
    }
}

}  // namespace zel::lib
