#include "svg.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace zel::tool {

bool WriteSvg(const std::string& path, const std::vector<SvgShape>& shapes) {
    double minx = std::numeric_limits<double>::max(), miny = minx;
    double maxx = std::numeric_limits<double>::lowest(), maxy = maxx;
    for (const auto& s : shapes)
        for (const auto& p : s.points) {
            minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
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
        std::fprintf(f,
                     "<%s fill=\"%s\" stroke=\"%s\" stroke-width=\"%g\" stroke-linejoin=\"round\" "
                     "points=\"",
                     s.closed ? "polygon" : "polyline", s.closed ? s.fill : "none", s.stroke,
                     s.strokeWidth);
        for (const auto& p : s.points) std::fprintf(f, "%.3f,%.3f ", X(p.x), Y(p.y));
        std::fprintf(f, "\"/>\n");
        if (s.markVertices) {
            std::fprintf(f, "<g fill=\"#c0392b\">\n");
            for (const auto& p : s.points)
                std::fprintf(f, "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"4\"/>\n", X(p.x), Y(p.y));
            std::fprintf(f, "</g>\n");
        }
    }
    std::fprintf(f, "</svg>\n");
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

bool WriteTriangulationSvg(const std::string& path, const std::vector<lib::MRgn::tagPOINT>& polygon,
                           const lib::MRgn& rgn) {
    std::vector<SvgShape> shapes;
    for (const auto& t : rgn.GetTriangles())
        shapes.push_back({{{t.a.x, t.a.y}, {t.b.x, t.b.y}, {t.c.x, t.c.y}}, true, "#cfe3f7", "#4a7fb5", 1, false});
    SvgShape outline{{}, true, "none", "#1b2a3a", 3, true};
    for (const auto& p : polygon) outline.points.push_back({p.x, p.y});
    shapes.push_back(outline);
    return WriteSvg(path, shapes);
}

}  // namespace zel::tool
