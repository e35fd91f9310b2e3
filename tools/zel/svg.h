// SVG pictures written by the zel front end: one writer for every command
// that draws (polygons and their triangles, domains and their curves).
// Drawing coordinates turn y upwards and scale the longer side to 800 units.
//
// Labels stay inside the picture and apart: each is placed at its point when
// that spot is free, else at the nearest free spot around it (with a thin
// leader line when it moved away), so no label covers another or is cut off
// at the edge. Badges (domain numbers) are placed first.
#pragma once
#include <string>
#include <vector>

#include "zel/region/MRgn.h"

namespace zel::tool {

struct SvgPoint {
    double x, y;
};

struct SvgShape {
    std::vector<SvgPoint> points;
    bool closed = true;          // polygon (true) or polyline (false)
    std::string fill = "none";   // fill colour, "none" for outlines
    std::string stroke = "#1b2a3a";  // outline colour, "none" for none
    double strokeWidth = 1;
    bool markVertices = false;   // a small dot on each point
    std::vector<std::vector<SvgPoint>> holes;  // rings cut out of the fill (even-odd rule)
    double fillOpacity = 1;
    bool dashed = false;
    bool hatched = false;        // diagonal hatching over the fill
};

// A text at a drawing point, kept readable over lines by a white halo; a
// badge is a bold number in a white disc.
struct SvgLabel {
    SvgPoint at;
    std::string text;
    bool badge = false;
};

// What goes around the drawing: a scale bar in the drawing's unit (empty:
// "units") and lines of legend text below it.
struct SvgFrame {
    bool scaleBar = false;
    std::string unit;
    std::vector<std::string> legend;
};

// Writes the shapes, in order (later ones on top), then the labels, then the
// frame, to path. False when the file cannot be written.
bool WriteSvg(const std::string& path, const std::vector<SvgShape>& shapes,
              const std::vector<SvgLabel>& labels = {}, const SvgFrame& frame = {});

// A polygon (outline with its corners marked) over the triangles of rgn.
bool WriteTriangulationSvg(const std::string& path, const std::vector<lib::MRgn::tagPOINT>& polygon,
                           const lib::MRgn& rgn);

// A round length (1, 2 or 5 times a power of ten) near a fifth of span.
double ScaleBarLength(double span);

}  // namespace zel::tool
