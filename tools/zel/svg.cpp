#include "svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>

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

constexpr double kDrawing = 800;   // the drawing's longer side
constexpr double kMargin = 16;     // around the drawing, inside the picture
constexpr double kFont = 12;       // label font size
constexpr double kBadgeFont = 14;  // domain number font size
// From a text's middle to its baseline, in font sizes (digits and capitals
// of sans-serif fonts are about 0.7 high); set explicitly because viewers
// differ in how they read dominant-baseline.
constexpr double kBaseline = 0.35;

struct Box {
    double x0, y0, x1, y1;
    double Overlap(const Box& o) const {
        const double w = std::min(x1, o.x1) - std::max(x0, o.x0);
        const double h = std::min(y1, o.y1) - std::max(y0, o.y0);
        return w > 0 && h > 0 ? w * h : 0;
    }
};

// Width of a text in sans-serif at a font size: a generous average advance,
// so that the estimate errs on the wide side.
double TextWidth(const std::string& text, double font) {
    size_t chars = 0;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;  // UTF-8 lead bytes
    return 0.62 * font * static_cast<double>(chars);
}

// Buffered SVG text: numbers are formatted as printf's %.Nf and %g would
// format them (std::to_chars with a precision promises exactly that), without
// printf's cost per call, which dominates the writing of large pictures.
class SvgText {
public:
    explicit SvgText(FILE* f) : m_f(f) { m_buf.reserve(kFlushAt + 1024); }
    ~SvgText() { Flush(); }
    SvgText(const SvgText&) = delete;
    SvgText& operator=(const SvgText&) = delete;

    SvgText& operator<<(std::string_view s) {
        m_buf.append(s);
        if (m_buf.size() >= kFlushAt) Flush();
        return *this;
    }
    // printf("%.*f", digits, v)
    SvgText& Fixed(double v, int digits) { return Number(v, std::chars_format::fixed, digits); }
    // printf("%g", v)
    SvgText& General(double v) { return Number(v, std::chars_format::general, 6); }
    // An attribute: a space, name="v" with v as %.*f.
    SvgText& Attr(std::string_view name, double v, int digits = 3) {
        *this << " " << name << "=\"";
        return Fixed(v, digits) << "\"";
    }
    // The x y pair of a point, each as %.3f, with sep between and after.
    SvgText& Pair(double x, double y, char sep, char after) {
        Fixed(x, 3);
        m_buf += sep;
        Fixed(y, 3);
        m_buf += after;
        return *this;
    }
    // Everything so far to the file; false once a write has failed.
    bool Flush() {
        if (!m_buf.empty() && std::fwrite(m_buf.data(), 1, m_buf.size(), m_f) != m_buf.size())
            m_failed = true;
        m_buf.clear();
        return !m_failed;
    }

private:
    static constexpr size_t kFlushAt = 1 << 20;
    SvgText& Number(double v, std::chars_format format, int precision) {
        char text[400];  // the longest fixed form of a double, with room to spare
        const auto r = std::to_chars(text, text + sizeof text, v, format, precision);
        if (r.ec == std::errc()) return *this << std::string_view(text, static_cast<size_t>(r.ptr - text));
        return *this << "0";  // unreachable: text holds any double
    }
    FILE* m_f;
    std::string m_buf;
    bool m_failed = false;
};

// Places labels one by one: at the anchor when the spot is free, else at
// the first free spot on rings of growing radius around it; when none is
// free within reach, where it overlaps placed labels least. Every spot
// lies inside the picture.
//
// Placed boxes are filed in a grid of square cells over the picture, so a
// spot is weighed against the boxes near it only. Overlaps are summed in
// placing order, as a scan of every placed box would sum them, so the
// choice between two spots never depends on the filing. A spot already
// covered by kCrowded or more (labels piled on labels, as in a drawing with
// far more curves than the picture can name) is not weighed further: such
// spots lose to any spot covered less, and when every spot within reach is
// that crowded the label stays at its anchor. This keeps placing linear in
// the number of labels however crowded the picture is.
//
// A crowded spot is mostly recognised without weighing a box: a raster of
// small square pixels holds, for each pixel, the area of it that placed
// boxes cover (overlaps added up, rounded down). The pixels lying whole
// inside a spot hold no more than the area the spot is covered by, so a
// spot whose pixels reach kCrowded with room to spare is crowded however
// its overlaps would sum. In a picture where labels pile up, that settles
// nearly every spot with a read or two; any other spot is weighed as above.
class LabelPlacer {
public:
    LabelPlacer(double width, double height)
        : m_w(width), m_h(height), m_cols(Cells(width)), m_rows(Cells(height)),
          m_cells(static_cast<size_t>(m_cols) * static_cast<size_t>(m_rows)),
          m_pixelCols(Pixels(width)), m_pixelRows(Pixels(height)),
          m_cover(static_cast<size_t>(m_pixelCols) * static_cast<size_t>(m_pixelRows)) {
        for (int k = 0; k < kSteps; ++k) {
            const double a = 2 * M_PI * k / kSteps;
            m_cos[k] = std::cos(a);
            m_sin[k] = std::sin(a);
        }
    }

    // The centre chosen for a box of w by h wanted at (x, y).
    SvgPoint Place(double x, double y, double w, double h) {
        SvgPoint best{x, y}, anchor{x, y};
        double bestCost = std::numeric_limits<double>::max();
        for (double r : {0.0, 6.0, 12.0, 18.0, 26.0, 36.0, 48.0, 64.0, 84.0, 110.0, 140.0}) {
            const int steps = r == 0 ? 1 : kSteps;
            for (int k = 0; k < steps; ++k) {
                const double cx = std::clamp(x + r * m_cos[k], w / 2 + 2, m_w - w / 2 - 2);
                const double cy = std::clamp(y - r * m_sin[k], h / 2 + 2, m_h - h / 2 - 2);
                if (r == 0) anchor = {cx, cy};
                const Box b{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
                if (SurelyCrowded(b)) continue;
                const double covered = Covered(b);
                if (covered >= kCrowded) continue;
                // Among free spots the nearest wins; a spot with overlap costs
                // far more than any distance.
                const double cost = covered * 1e6 + std::hypot(cx - x, cy - y);
                if (cost < bestCost) {
                    bestCost = cost;
                    best = {cx, cy};
                }
            }
            if (bestCost < 1e6) break;  // a free spot on this ring
        }
        if (bestCost == std::numeric_limits<double>::max()) best = anchor;  // crowded all round
        const Box placed{best.x - w / 2, best.y - h / 2, best.x + w / 2, best.y + h / 2};
        const uint32_t id = static_cast<uint32_t>(m_taken.size());
        m_taken.push_back(placed);
        m_seen.push_back(0);
        ForCells(placed, [&](std::vector<uint32_t>& cell) { cell.push_back(id); });
        Cover(placed);
        return best;
    }

private:
    static constexpr int kSteps = 16;    // spots on a ring
    static constexpr double kCell = 32;  // about a short label's width
    // Covered area (in picture units squared) from which a spot counts as
    // crowded: far beyond the touching edges that free spots tolerate.
    static constexpr double kCrowded = 64;
    // Raster pixel side: small beside the narrowest label (a digit, 11
    // units wide), so that every label box holds several whole pixels.
    static constexpr double kPixel = 4;
    // Raster areas are counted in 1/kAreaUnits units²; kProof of them (80
    // units²) prove a spot crowded: far enough above kCrowded that the
    // rounding of a sum of overlaps cannot bring it below.
    static constexpr double kAreaUnits = 256;
    static constexpr uint64_t kProof = static_cast<uint64_t>((kCrowded + 16) * kAreaUnits);

    static int Cells(double extent) {
        const double n = std::ceil(extent / kCell);
        return n >= 1 && n <= 4096 ? static_cast<int>(n) : 1;
    }
    static int Cell(double v, int count) {
        const double c = std::floor(v / kCell);
        if (!(c > 0)) return 0;
        return c >= count - 1 ? count - 1 : static_cast<int>(c);
    }
    template <class F>
    void ForCells(const Box& b, F&& f) {
        const int i1 = Cell(b.x1, m_cols), j1 = Cell(b.y1, m_rows);
        for (int j = Cell(b.y0, m_rows); j <= j1; ++j)
            for (int i = Cell(b.x0, m_cols); i <= i1; ++i)
                f(m_cells[static_cast<size_t>(j) * static_cast<size_t>(m_cols) + static_cast<size_t>(i)]);
    }

    // floor and ceil of v clamped to [0, 8192], without a library call each
    // (this runs for every spot weighed).
    static int Floor(double v) {
        return v > 0 ? static_cast<int>(std::min(v, 8192.0)) : 0;
    }
    static int Ceil(double v) {
        const int f = Floor(v);
        return f + (f < 8192 && static_cast<double>(f) < v);
    }
    static int Pixels(double extent) {
        const double n = std::ceil(extent / kPixel);
        return n >= 1 && n <= 8192 ? static_cast<int>(n) : 0;  // no raster for absurd sizes
    }
    // Adds the placed box b to the pixels it reaches into (pixel (i, j)
    // spans [i, i + 1] x [j, j + 1] times kPixel, a power of two, so the
    // pixel bounds are exact); each area is rounded down, one unit more for
    // the rounding of its product, so no pixel ever holds more than is
    // covered.
    void Cover(const Box& b) {
        const int i0 = Floor(b.x0 / kPixel), i1 = std::min(Ceil(b.x1 / kPixel), m_pixelCols);
        const int j0 = Floor(b.y0 / kPixel), j1 = std::min(Ceil(b.y1 / kPixel), m_pixelRows);
        for (int j = j0; j < j1; ++j) {
            const double h = std::min(b.y1, (j + 1) * kPixel) - std::max(b.y0, j * kPixel);
            if (!(h > 0)) continue;
            uint32_t* row = &m_cover[static_cast<size_t>(j) * static_cast<size_t>(m_pixelCols)];
            for (int i = i0; i < i1; ++i) {
                const double w = std::min(b.x1, (i + 1) * kPixel) - std::max(b.x0, i * kPixel);
                if (!(w > 0)) continue;
                const double units = std::floor(w * h * kAreaUnits) - 1;
                if (units > 0)
                    row[i] = static_cast<uint32_t>(
                        std::min<uint64_t>(row[i] + static_cast<uint64_t>(units), UINT32_MAX));
            }
        }
    }
    // True when the pixels lying whole inside b prove it covered by kCrowded
    // or more; false says nothing.
    bool SurelyCrowded(const Box& b) const {
        const int i0 = Ceil(b.x0 / kPixel), i1 = std::min(Floor(b.x1 / kPixel), m_pixelCols);
        const int j0 = Ceil(b.y0 / kPixel), j1 = std::min(Floor(b.y1 / kPixel), m_pixelRows);
        uint64_t covered = 0;
        for (int j = j0; j < j1; ++j) {
            const uint32_t* row = &m_cover[static_cast<size_t>(j) * static_cast<size_t>(m_pixelCols)];
            for (int i = i0; i < i1; ++i)
                if ((covered += row[i]) >= kProof) return true;
        }
        return false;
    }

    // The area of b covered by placed boxes, overlaps added in placing
    // order; kCrowded when that area is sure to reach kCrowded.
    double Covered(const Box& b) {
        ++m_query;
        m_hits.clear();
        double rough = 0;  // the same overlaps in filing order
        bool crowded = false;
        ForCells(b, [&](const std::vector<uint32_t>& cell) {
            for (uint32_t id : cell) {
                if (crowded) return;
                if (m_seen[id] == m_query) continue;  // a box filed in several cells
                m_seen[id] = m_query;
                const double o = m_taken[id].Overlap(b);
                if (o > 0) {
                    m_hits.push_back({id, o});
                    // Sums of the same few thousand positive terms in two
                    // orders differ far less than this margin.
                    rough += o;
                    crowded = rough >= 2 * kCrowded;
                }
            }
        });
        if (crowded) return kCrowded;
        std::sort(m_hits.begin(), m_hits.end(),
                  [](const Hit& p, const Hit& q) { return p.id < q.id; });
        double sum = 0;
        for (const Hit& hit : m_hits) sum += hit.overlap;
        return sum;
    }

    struct Hit {
        uint32_t id;
        double overlap;
    };
    double m_w, m_h;
    int m_cols, m_rows;
    std::vector<Box> m_taken;
    std::vector<std::vector<uint32_t>> m_cells;  // ids of the boxes reaching into each cell
    std::vector<uint64_t> m_seen;                // per box: the last query that met it
    uint64_t m_query = 0;
    std::vector<Hit> m_hits;
    int m_pixelCols, m_pixelRows;
    std::vector<uint32_t> m_cover;  // per pixel: the area placed boxes cover, in 1/kAreaUnits
    double m_cos[kSteps], m_sin[kSteps];
};

}  // namespace

double ScaleBarLength(double span) {
    if (!(span > 0)) return 0;
    const double target = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    for (double m : {5.0, 2.0, 1.0})
        if (m * power <= target) return m * power;
    return power;
}


bool WriteSvg(const std::string& path, const std::vector<SvgShape>& shapes,
              const std::vector<SvgLabel>& labels, const SvgFrame& frame) {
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
    const double scale = side > 0 ? kDrawing / side : 1.0;
    // Labels at the drawing's edge need room beside it: half the widest
    // label, within bounds, on the left and right; a line's height above
    // and below.
    double widest = 0;
    for (const auto& l : labels) widest = std::max(widest, TextWidth(l.text, kFont));
    const double padX = kMargin + std::min(widest / 2, 90.0), padY = kMargin + kFont;
    auto X = [&](double x) { return padX + (x - minx) * scale; };
    auto Y = [&](double y) { return padY + (maxy - y) * scale; };
    const double width = std::max(w * scale + 2 * padX, 320.0);
    const double drawingHeight = h * scale + 2 * padY;
    const double frameHeight =
        (frame.scaleBar ? 36.0 : 0.0) + 18.0 * static_cast<double>(frame.legend.size());
    const double height = drawingHeight + frameHeight + (frameHeight > 0 ? 8 : 0);

    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    SvgText out(f);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    out.Fixed(width, 0) << "\" height=\"";
    out.Fixed(height, 0) << "\" viewBox=\"0 0 ";
    out.Pair(width, height, ' ', '"')
        << ">\n"
           "<defs><pattern id=\"hatch\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" "
           "stroke=\"#555\" stroke-width=\"1.2\"/></pattern></defs>\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    auto ring = [&](const std::vector<SvgPoint>& r) {
        for (size_t k = 0; k < r.size(); ++k) (out << (k ? "L" : "M")).Pair(X(r[k].x), Y(r[k].y), ' ', ' ');
        if (!r.empty()) out << "Z ";
    };
    for (const auto& s : shapes) {
        const std::string fill = s.closed ? s.fill : "none";
        // Filled shapes are paths so holes can be cut out of them.
        const bool path = fill != "none" || s.hatched;
        out << "<" << (path ? "path" : s.closed ? "polygon" : "polyline") << " fill=\"" << fill << "\"";
        if (s.fillOpacity < 1) (out << " fill-opacity=\"").General(s.fillOpacity) << "\"";
        out << " stroke=\"" << s.stroke << "\" stroke-width=\"";
        out.General(s.strokeWidth) << "\" stroke-linejoin=\"round\"";
        if (s.dashed) out << " stroke-dasharray=\"5 4\"";
        if (!path) {
            out << " points=\"";
            for (const auto& p : s.points) out.Pair(X(p.x), Y(p.y), ',', ' ');
        } else {
            // Outer ring and holes in one path; the even-odd rule cuts the
            // holes out whichever way each ring turns.
            out << " fill-rule=\"evenodd\" d=\"";
            ring(s.points);
            for (const auto& hole : s.holes) ring(hole);
        }
        out << "\"/>\n";
        if (s.hatched && s.closed) {
            out << "<path fill=\"url(#hatch)\" fill-rule=\"evenodd\" stroke=\"none\" d=\"";
            ring(s.points);
            for (const auto& hole : s.holes) ring(hole);
            out << "\"/>\n";
        }
        if (s.markVertices) {
            out << "<g fill=\"#c0392b\">\n";
            for (const auto& p : s.points)
                (out << "<circle").Attr("cx", X(p.x)).Attr("cy", Y(p.y)) << " r=\"4\"/>\n";
            out << "</g>\n";
        }
    }

    // Badges first, so that names make way for them.
    LabelPlacer placer(width, drawingHeight);
    std::vector<const SvgLabel*> order;
    for (const auto& l : labels)
        if (l.badge) order.push_back(&l);
    for (const auto& l : labels)
        if (!l.badge) order.push_back(&l);
    for (const SvgLabel* l : order) {
        const double ax = X(l->at.x), ay = Y(l->at.y);
        if (l->badge) {
            const double r = std::max(11.0, TextWidth(l->text, kBadgeFont) / 2 + 5);
            const SvgPoint c = placer.Place(ax, ay, 2 * r, 2 * r);
            (out << "<circle").Attr("cx", c.x).Attr("cy", c.y).Attr("r", r, 1)
                << " fill=\"white\" stroke=\"#1b2a3a\" stroke-width=\"1.5\"/>\n<text";
            out.Attr("x", c.x).Attr("y", c.y + kBaseline * kBadgeFont);
            (out << " font-family=\"sans-serif\" font-size=\"").General(kBadgeFont)
                << "\" font-weight=\"bold\" text-anchor=\"middle\">" << Escaped(l->text) << "</text>\n";
            continue;
        }
        const double tw = TextWidth(l->text, kFont) + 4, th = kFont * 1.3;
        const SvgPoint c = placer.Place(ax, ay, tw, th);
        if (std::hypot(c.x - ax, c.y - ay) > th) {
            // Moved away from its point: a leader from the point to the
            // label's nearer edge.
            const double ex = std::clamp(ax, c.x - tw / 2, c.x + tw / 2);
            const double ey = std::clamp(ay, c.y - th / 2, c.y + th / 2);
            (out << "<line").Attr("x1", ax).Attr("y1", ay).Attr("x2", ex).Attr("y2", ey)
                << " stroke=\"#777\" stroke-width=\"0.8\"/><circle";
            out.Attr("cx", ax).Attr("cy", ay) << " r=\"1.6\" fill=\"#777\"/>\n";
        }
        (out << "<text").Attr("x", c.x).Attr("y", c.y + kBaseline * kFont);
        (out << " font-family=\"sans-serif\" font-size=\"").General(kFont)
            << "\" text-anchor=\"middle\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\">"
            << Escaped(l->text) << "</text>\n";
    }

    double y = drawingHeight + 4;
    if (frame.scaleBar && w > 0) {
        const double length = ScaleBarLength(w), bar = length * scale, x0 = padX;
        const std::string unit = frame.unit.empty() ? "units" : frame.unit;
        char text[64];
        std::snprintf(text, sizeof text, "%g %s", length, unit.c_str());
        char bars[1024];
        std::snprintf(bars, sizeof bars,
                      "<g stroke=\"#1b2a3a\" stroke-width=\"1.5\"><line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" "
                      "y2=\"%.3f\"/><line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\"/>"
                      "<line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\"/></g>\n"
                      "<rect x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"5\" fill=\"#1b2a3a\"/>\n"
                      "<text x=\"%.3f\" y=\"%.3f\" font-family=\"sans-serif\" font-size=\"%g\">",
                      x0, y + 10, x0 + bar, y + 10, x0, y + 4, x0, y + 16, x0 + bar, y + 4, x0 + bar, y + 16,
                      x0, y + 7.5, bar / 2, x0 + bar + 8, y + 14, kFont);
        out << bars << Escaped(text) << "</text>\n";
        y += 36;
    }
    for (const std::string& line : frame.legend) {
        (out << "<text").Attr("x", padX).Attr("y", y + 12);
        (out << " font-family=\"sans-serif\" font-size=\"").General(kFont) << "\">" << Escaped(line)
            << "</text>\n";
        y += 18;
    }
    out << "</svg>\n";
    const bool ok = out.Flush() && !std::ferror(f);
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
