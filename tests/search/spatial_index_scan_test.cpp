// Randomized checks that both point indexes answer exactly as a plain scan
// of every stored entry in visiting order would (boxes by z, y, x ascending,
// newest entry first within a box): same ids, same order, same tie winner,
// through bulk loads, alternating inserts and queries, deletions, entries
// inserted by box indices, duplicates and points on a lattice (many exact
// distance ties and points exactly at the tolerance).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "zel/search/MHHPointSpatialIndex.h"
#include "zel/search/MHashPointSpatialIndex.h"

using zel::lib::ICalcDist;
using zel::lib::MHashPointSpatialIndex;
using zel::lib::MHHPointSpatialIndex;

namespace {

struct Cloud final : ICalcDist {
    std::vector<std::array<double, 3>> pts{{0, 0, 0}};  // id 0 unused
    double CalcDist(uint64_t, uint64_t) const override { return 0; }
    double CalcSquareDist(const double p[3], uint64_t id) const override {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += (p[k] - pts[id][k]) * (p[k] - pts[id][k]);
        return s;
    }
    double CalcSquareDist(const float p[3], uint64_t id) const override {
        const double d[3] = {p[0], p[1], p[2]};
        return CalcSquareDist(d, id);
    }
};

// One stored entry as the scan sees it.
struct Stored {
    uint64_t id;
    int64_t box[3];
    uint32_t fine[3];  // fine cells (fine grid)
    long seq;          // insertion order
};

// Both indexes plus the list of what they hold, with the scan over it.
class Twin {
public:
    Twin(const double lo[3], const double hi[3], int division) {
        plain.SetBoundaryAndDivision(lo, hi, division);
        fine.SetBoundaryAndDivision(lo, hi, division);
    }

    void InsertPoint(const Cloud& c, uint64_t id) {
        const double* p = c.pts[id].data();
        Stored s{id, {}, {}, m_seq++};
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            s.box[a] = Trunc((p[a] - plain.GetOrigin(a)) / plain.GetBoxSize());
            inside = inside && s.box[a] >= 0 && s.box[a] < plain.GetBoxCount(a);
            s.fine[a] = FineCell((p[a] - fine.GetOrigin(a)) / fine.GetFineSize(a));
        }
        ASSERT_EQ(plain.Insert(p, id), inside ? 1 : 0);
        ASSERT_EQ(fine.Insert(p, id), inside ? 1 : 0);
        if (inside) m_stored.push_back(s);
    }
    void InsertBox(int ix, int iy, int iz, uint64_t id) {
        Stored s{id, {ix, iy, iz}, {}, m_seq++};
        const int idx[3] = {ix, iy, iz};
        for (int a = 0; a < 3; ++a)
            s.fine[a] = FineCell(static_cast<double>(idx[a]) * fine.GetBoxSize() / fine.GetFineSize(a));
        ASSERT_EQ(plain.Insert(ix, iy, iz, id), 1);
        ASSERT_EQ(fine.Insert(ix, iy, iz, id), 1);
        m_stored.push_back(s);
    }
    // Deletes from both; the scan removes the newest entry with the id in the point's box.
    void Delete(const Cloud& c, uint64_t id) {
        const double* p = c.pts[id].data();
        int64_t box[3];
        for (int a = 0; a < 3; ++a) box[a] = Trunc((p[a] - plain.GetOrigin(a)) / plain.GetBoxSize());
        auto it = std::find_if(m_stored.rbegin(), m_stored.rend(), [&](const Stored& s) {
            return s.id == id && std::equal(s.box, s.box + 3, box);
        });
        const int expect = it == m_stored.rend() ? 0 : 1;
        if (expect) m_stored.erase(std::next(it).base());
        ASSERT_EQ(plain.Delete(p, id), expect);
        ASSERT_EQ(fine.Delete(p, id), expect);
    }

    // Every query kind at p with tolerance t, against the scan.
    void Check(const Cloud& c, const double p[3], double t) {
        const std::vector<const Stored*> order = Visiting(p, t);
        const double t2 = t * t;
        std::vector<uint64_t> within;
        uint64_t nearest = 0, nearestFine = 0;
        double best = t2, bestFine = 2 * t2;
        int64_t fineLo[3], fineHi[3];
        for (int a = 0; a < 3; ++a) {
            fineLo[a] = Trunc((p[a] - t - fine.GetOrigin(a)) / fine.GetFineSize(a));
            fineHi[a] = Trunc((p[a] + t - fine.GetOrigin(a)) / fine.GetFineSize(a));
        }
        for (const Stored* s : order) {
            const double d = c.CalcSquareDist(p, s->id);
            if (t2 >= d) within.push_back(s->id);
            if (d < best) best = d, nearest = s->id;
            bool inFine = true;
            for (int a = 0; a < 3; ++a) inFine = inFine && s->fine[a] >= fineLo[a] && s->fine[a] <= fineHi[a];
            if (inFine && d < bestFine) bestFine = d, nearestFine = s->id;
        }
        zel::MList<uint64_t> found;
        EXPECT_EQ(plain.FindWithinTol(p, t, found, &c), static_cast<int>(within.size()));
        EXPECT_EQ(std::vector<uint64_t>(found.begin(), found.end()), within);
        EXPECT_EQ(plain.ExistDuplicate(p, t, &c), within.empty() ? 0 : 1);
        EXPECT_EQ(plain.FindNearest(p, t, &c), nearest);
        EXPECT_EQ(fine.FindNearest(p, t, &c), nearestFine);

        // The float form: the scan measured from the float point.
        const float pf[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        std::vector<uint64_t> withinF;
        for (const Stored* s : Visiting(pf, t))
            if (t2 >= c.CalcSquareDist(pf, s->id)) withinF.push_back(s->id);
        plain.FindWithinTol(pf, t, found, &c);
        EXPECT_EQ(std::vector<uint64_t>(found.begin(), found.end()), withinF);
    }

    size_t Size() const { return m_stored.size(); }

    MHashPointSpatialIndex plain;
    MHHPointSpatialIndex fine;

private:
    static int64_t Trunc(double v) {
        if (std::isnan(v)) return -1;
        return static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
    }
    static uint32_t FineCell(double v) { return static_cast<uint32_t>(std::clamp<int64_t>(Trunc(v), 0, 1023)); }

    // Stored entries in the query's box range, in visiting order.
    template <class P>
    std::vector<const Stored*> Visiting(const P p[3], double t) const {
        int64_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            const double pa = static_cast<double>(p[a]);
            hi[a] = std::min<int64_t>(Trunc((pa + t - plain.GetOrigin(a)) / plain.GetBoxSize()), plain.GetBoxCount(a) - 1);
            lo[a] = std::max<int64_t>(Trunc((pa - t - plain.GetOrigin(a)) / plain.GetBoxSize()), 0);
        }
        std::vector<const Stored*> out;
        for (const Stored& s : m_stored) {
            bool in = true;
            for (int a = 0; a < 3; ++a) in = in && s.box[a] >= lo[a] && s.box[a] <= hi[a];
            if (in) out.push_back(&s);
        }
        std::sort(out.begin(), out.end(), [](const Stored* a, const Stored* b) {
            const auto ka = std::array<int64_t, 4>{a->box[2], a->box[1], a->box[0], -a->seq};
            const auto kb = std::array<int64_t, 4>{b->box[2], b->box[1], b->box[0], -b->seq};
            return ka < kb;
        });
        return out;
    }

    std::vector<Stored> m_stored;
    long m_seq = 0;
};

// How the points of a case are drawn.
enum class Layout { Lattice, Clustered, Flat };

struct Case {
    const char* name;
    Layout layout;
    int points;
    int division;
    double tols[3];
};

std::array<double, 3> Draw(Layout layout, std::mt19937_64& rng, const std::vector<std::array<double, 3>>& centres) {
    std::uniform_int_distribution<int> cell(0, 32);
    std::normal_distribution<double> g(0, 0.15);
    std::uniform_real_distribution<double> u(0, 4);
    switch (layout) {
        case Layout::Lattice:  // multiples of 1/8: exact ties everywhere
            return {cell(rng) / 8.0, cell(rng) / 8.0, cell(rng) / 8.0};
        case Layout::Flat:
            return {u(rng), u(rng), 1.0};
        case Layout::Clustered:
        default: {
            const auto& ce = centres[rng() % centres.size()];
            return {std::clamp(ce[0] + g(rng), 0.0, 4.0), std::clamp(ce[1] + g(rng), 0.0, 4.0),
                    std::clamp(ce[2] + g(rng), 0.0, 4.0)};
        }
    }
}

}  // namespace

TEST(PointSpatialIndexScan, AnswersAsAScanOfEveryEntry) {
    const Case cases[] = {
        {"lattice", Layout::Lattice, 3000, 3, {0.125, 0.25, 0.6}},
        {"clustered", Layout::Clustered, 6000, 9, {0.01, 0.05, 0.3}},
        {"flat", Layout::Flat, 2000, 15, {0.02, 0.2, 0.0}},
        {"one box of thousands", Layout::Lattice, 3000, 1, {0.125, 0.25, 0.6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::mt19937_64 rng(2024);
        std::vector<std::array<double, 3>> centres;
        std::uniform_real_distribution<double> u(0, 4);
        for (int i = 0; i < 4; ++i) centres.push_back({u(rng), u(rng), u(rng)});
        const double lo[3] = {0, 0, k.layout == Layout::Flat ? 1.0 : 0.0};
        const double hi[3] = {4, 4, k.layout == Layout::Flat ? 1.0 : 4.0};
        Cloud c;
        Twin twin(lo, hi, k.division);
        auto newPoint = [&] {
            c.pts.push_back(Draw(k.layout, rng, centres));
            return c.pts.size() - 1;
        };
        auto query = [&](int n) {
            for (int q = 0; q < n; ++q) {
                // Half the queries at stored points (exact duplicates), half anywhere.
                std::array<double, 3> p = q % 2 ? c.pts[1 + rng() % (c.pts.size() - 1)] : Draw(k.layout, rng, centres);
                twin.Check(c, p.data(), k.tols[q % 3]);
            }
        };

        // Bulk load, with repeated ids and repeated points, then queries.
        for (int i = 0; i < k.points / 3; ++i) {
            const uint64_t id = newPoint();
            twin.InsertPoint(c, id);
            if (i % 7 == 0) twin.InsertPoint(c, id);  // the same id twice
            if (i % 11 == 0) {                        // another id at the same place
                c.pts.push_back(c.pts[id]);
                twin.InsertPoint(c, c.pts.size() - 1);
            }
        }
        query(300);

        // Alternating inserts, deletions and queries, with entries filed by box indices.
        for (int step = 0; step < 4000; ++step) {
            const int op = static_cast<int>(rng() % 6);
            if (op <= 1) {
                twin.InsertPoint(c, newPoint());
            } else if (op == 2) {
                twin.Delete(c, 1 + rng() % (c.pts.size() - 1));
            } else if (op == 3 && step % 5 == 0) {
                const uint64_t id = newPoint();
                twin.InsertBox(static_cast<int>(rng() % twin.plain.GetBoxCount(0)),
                               static_cast<int>(rng() % twin.plain.GetBoxCount(1)),
                               static_cast<int>(rng() % twin.plain.GetBoxCount(2)), id);
            } else {
                query(1);
            }
            if (::testing::Test::HasFailure()) return;
        }
        // Delete most entries (the index drops them in bulk), then query again.
        for (uint64_t id = 1; id < c.pts.size(); ++id)
            if (id % 4 != 0) twin.Delete(c, id);
        query(200);
        // Many more points after that (filed together with the survivors), then queries.
        for (int i = 0; i < k.points; ++i) twin.InsertPoint(c, newPoint());
        query(100);
    }
}
