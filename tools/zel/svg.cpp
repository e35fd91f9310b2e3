#include "svg.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace zel::tool {

namespace {

// Label texts are ids and short names; the XML specials are escaped anyway.
std::string Escaped(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default: r += c;
        }
    }
    return r;
}

}  // namespace

bool WriteSvg(const std::string& path, const std::vector<SvgShape>& shapes,
              const std::vector<SvgLabel>& labels) {
    double minx = std::numeric_limits<double>::max(), miny = minx;
    double maxx = std::numeric_limits<double>::lowest(), maxy = maxx;
    auto grow = [&](const SvgPoint& p) {
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    };
    for (const auto& s : shapes) {
        for (const auto& p : s.points) grow(p);
        for (const auto& h : s.holes)
            for (const auto& p : h) grow(p);
    }
    if (minx > maxx) minx = maxx = miny = maxy = 0;
    const double w = maxx - minx, h = maxy - miny, side = std::max(w, h);
    const double scale = side > 0 ? 800.0 / side : 1.0, pad = 20.0;
    auto X = [&](double x) { return pad + (x - minx) * scale; };
    auto Y = [&](double y) { return pad + (maxy - y) * scale; };
    const double width = w * scale + 2 * pad, height = h * scale + 2 * pad;

    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                 "viewBox=\"0 0 %.3f %.3f\">\n"
                 "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
                 width, height, width, height);
    for (const auto& s : shapes) {
        const std::string fill = s.closed ? s.fill : "none";
        // Filled shapes are paths so holes can be cut out of them.
        const bool path = fill != "none";
        std::fprintf(f, "<%s fill=\"%s\"", path ? "path" : s.closed ? "polygon" : "polyline",
                     fill.c_str());
        if (s.fillOpacity < 1) std::fprintf(f, " fill-opacity=\"%g\"", s.fillOpacity);
        std::fprintf(f, " stroke=\"%s\" stroke-width=\"%g\" stroke-linejoin=\"round\"",
                     s.stroke.c_str(), s.strokeWidth);
        if (s.dashed) std::fprintf(f, " stroke-dasharray=\"5 4\"");
        if (!path) {
            std::fprintf(f, " points=\"");
            for (const auto& p : s.points) std::fprintf(f, "%.3f,%.3f ", X(p.x), Y(p.y));
        } else {
            // Outer ring and holes in one path; the even-odd rule cuts the
            // holes out whichever way each ring turns.
            std::fprintf(f, " fill-rule=\"evenodd\" d=\"");
            auto ring = [&](const std::vector<SvgPoint>& r) {
                for (size_t k = 0; k < r.size(); ++k)
                    std::fprintf(f, "%s%.3f %.3f ", k ? "L" : "M", X(r[k].x), Y(r[k].y));
                if (!r.empty()) std::fprintf(f, "Z ");
            };
            ring(s.points);
            for (const auto& hole : s.holes) ring(hole);
        }
        std::fprintf(f, "\"/>\n");
        if (s.markVertices) {
            std::fprintf(f, "<g fill=\"#c0392b\">\n");
            for (const auto& p : s.points)
                std::fprintf(f, "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"4\"/>\n", X(p.x), Y(p.y));
            std::fprintf(f, "</g>\n");
        }
    }
    for (const auto& l : labels)
        std::fprintf(f,
                     "<text x=\"%.3f\" y=\"%.3f\" font-family=\"sans-serif\" font-size=\"13\" "
                     "text-anchor=\"middle\" dominant-baseline=\"middle\" stroke=\"white\" "
                     "stroke-width=\"3\" paint-order=\"stroke\">%s</text>\n",
                     X(l.at.x), Y(l.at.y), Escaped(l.text).c_str());
    std::fprintf(f, "</svg>\n");
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

bool WriteTriangulationSvg(const std::string& path, const std::vector<lib::MRgn::tagPOINT>& polygon,
                           const lib::MRgn& rgn) {
    std::vector<SvgShape> shapes;
    for (const auto& t : rgn.GetTriangles()) {
        SvgShape tri;
        tri.points = {{t.a.x, t.a.y}, {t.b.x, t.b.y}, {t.c.x, t.c.y}};
        tri.fill = "#cfe3f7";
        tri.stroke = "#4a7fb5";
        shapes.push_back(std::move(tri));
    }
    SvgShape outline;
    for (const auto& p : polygon) outline.points.push_back({p.x, p.y});
    outline.strokeWidth = 3;
    outline.markVertices = true;
    shapes.push_back(std::move(outline));
    return WriteSvg(path, shapes);
}

}  // namespace zel::tool
