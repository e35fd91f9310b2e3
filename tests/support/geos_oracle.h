// GEOS (its C API) as an independent oracle for planar geometry in tests:
// noding a set of segments and polygonizing them into faces. Link a test
// executable with zel_test_use_geos(<target>) in tests/CMakeLists.txt.
#pragma once
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace zel_test {

// A straight segment from (x1, y1) to (x2, y2).
struct GeosSegment {
    double x1, y1, x2, y2;
};

// One GEOS context per oracle; every call frees what it creates.
class GeosOracle {
public:
    GeosOracle() : m_ctx(GEOS_init_r()) {
        if (!m_ctx) throw std::runtime_error("GEOS_init_r failed");
    }
    ~GeosOracle() { GEOS_finish_r(m_ctx); }
    GeosOracle(const GeosOracle&) = delete;
    GeosOracle& operator=(const GeosOracle&) = delete;

    // The segments split at every crossing and touching point (GEOSNode): the
    // pieces are straight segments that meet only at their ends. Zero-length
    // input segments are dropped.
    std::vector<GeosSegment> Node(const std::vector<GeosSegment>& segs) const {
        std::vector<GEOSGeometry*> lines = Lines(segs);
        std::vector<GeosSegment> out;
        if (lines.empty()) return out;
        GEOSGeometry* all = GEOSGeom_createCollection_r(m_ctx, GEOS_MULTILINESTRING, lines.data(),
                                                        static_cast<unsigned>(lines.size()));
        GEOSGeometry* noded = GEOSNode_r(m_ctx, all);
        GEOSGeom_destroy_r(m_ctx, all);  // owns the lines
        if (!noded) throw std::runtime_error("GEOSNode_r failed");
        for (int i = 0, n = GEOSGetNumGeometries_r(m_ctx, noded); i < n; ++i) {
            const GEOSCoordSequence* seq =
                GEOSGeom_getCoordSeq_r(m_ctx, GEOSGetGeometryN_r(m_ctx, noded, i));
            unsigned size = 0;
            GEOSCoordSeq_getSize_r(m_ctx, seq, &size);
            for (unsigned k = 0; k + 1 < size; ++k) {
                GeosSegment s{};
                GEOSCoordSeq_getXY_r(m_ctx, seq, k, &s.x1, &s.y1);
                GEOSCoordSeq_getXY_r(m_ctx, seq, k + 1, &s.x2, &s.y2);
                out.push_back(s);
            }
        }
        GEOSGeom_destroy_r(m_ctx, noded);
        return out;
    }

    // Area and boundary length (holes included) of a polygonized face.
    struct Face {
        double area, length;
    };

    // Polygonizes the segments (GEOSPolygonize: they must already be noded)
    // and answers every face's area and length (holes included), by
    // ascending area.
    std::vector<Face> Faces(const std::vector<GeosSegment>& segs) const {
        std::vector<GEOSGeometry*> lines = Lines(segs);
        std::vector<Face> faces;
        GEOSGeometry* polys =
            GEOSPolygonize_r(m_ctx, lines.data(), static_cast<unsigned>(lines.size()));
        for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(m_ctx, g);
        if (!polys) throw std::runtime_error("GEOSPolygonize_r failed");
        for (int i = 0, n = GEOSGetNumGeometries_r(m_ctx, polys); i < n; ++i) {
            Face f{};
            GEOSArea_r(m_ctx, GEOSGetGeometryN_r(m_ctx, polys, i), &f.area);
            GEOSLength_r(m_ctx, GEOSGetGeometryN_r(m_ctx, polys, i), &f.length);
            faces.push_back(f);
        }
        GEOSGeom_destroy_r(m_ctx, polys);
        std::sort(faces.begin(), faces.end(),
                  [](const Face& a, const Face& b) { return a.area < b.area; });
        return faces;
    }

    // Polygonizes the segments (GEOSPolygonize: they must already be noded)
    // and answers the area of every face, holes taken out, ascending.
    std::vector<double> FaceAreas(const std::vector<GeosSegment>& segs) const {
        std::vector<double> areas;
        for (const Face& f : Faces(segs)) areas.push_back(f.area);
        return areas;
    }

    // A polygon from rings of (x, y) points (first not repeated; the first
    // ring the shell, the others holes): its area, length and validity.
    struct PolygonFacts {
        double area = 0, length = 0;
        bool valid = false;
    };
    template <class Ring>
    PolygonFacts Polygon(const std::vector<const Ring*>& rings) const {
        GEOSGeometry* poly = MakePolygon(rings);
        PolygonFacts f;
        GEOSArea_r(m_ctx, poly, &f.area);
        GEOSLength_r(m_ctx, poly, &f.length);
        f.valid = GEOSisValid_r(m_ctx, poly) == 1;
        GEOSGeom_destroy_r(m_ctx, poly);
        return f;
    }

    // The area of the union of polygons, each given as Polygon takes it.
    template <class Ring>
    double UnionArea(const std::vector<std::vector<const Ring*>>& polygons) const {
        std::vector<GEOSGeometry*> made;
        for (const auto& rings : polygons) made.push_back(MakePolygon(rings));
        GEOSGeometry* all = GEOSGeom_createCollection_r(m_ctx, GEOS_MULTIPOLYGON, made.data(),
                                                        static_cast<unsigned>(made.size()));
        GEOSGeometry* u = GEOSUnaryUnion_r(m_ctx, all);
        GEOSGeom_destroy_r(m_ctx, all);  // owns the polygons
        if (!u) throw std::runtime_error("GEOSUnaryUnion_r failed");
        double area = 0;
        GEOSArea_r(m_ctx, u, &area);
        GEOSGeom_destroy_r(m_ctx, u);
        return area;
    }

private:
    template <class Ring>
    GEOSGeometry* MakePolygon(const std::vector<const Ring*>& rings) const {
        std::vector<GEOSGeometry*> made;
        for (const Ring* r : rings) {
            const unsigned n = static_cast<unsigned>(r->GetCount());
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(m_ctx, n + 1, 2);
            for (unsigned k = 0; k <= n; ++k)
                GEOSCoordSeq_setXY_r(m_ctx, seq, k, (*r)[k % n].x, (*r)[k % n].y);
            made.push_back(GEOSGeom_createLinearRing_r(m_ctx, seq));
        }
        return GEOSGeom_createPolygon_r(m_ctx, made[0], made.data() + 1,
                                        static_cast<unsigned>(made.size() - 1));
    }

    std::vector<GEOSGeometry*> Lines(const std::vector<GeosSegment>& segs) const {
        std::vector<GEOSGeometry*> lines;
        lines.reserve(segs.size());
        for (const GeosSegment& s : segs) {
            if (s.x1 == s.x2 && s.y1 == s.y2) continue;
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(m_ctx, 2, 2);
            GEOSCoordSeq_setXY_r(m_ctx, seq, 0, s.x1, s.y1);
            GEOSCoordSeq_setXY_r(m_ctx, seq, 1, s.x2, s.y2);
            lines.push_back(GEOSGeom_createLineString_r(m_ctx, seq));
        }
        return lines;
    }

    GEOSContextHandle_t m_ctx;
};

}  // namespace zel_test
