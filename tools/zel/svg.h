// SVG pictures written by the zel front end: one writer for every command
// that draws (polygons and their triangles, domains and their curves).
// Drawing coordinates turn y upwards and scale the longer side to 800 units.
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
};

// A text centred on a drawing point, kept readable over lines by a white halo.
struct SvgLabel {
    SvgPoint at;
    std::string text;
};

// Writes the shapes, in order (later ones on top), then the labels, to path.
// False when the file cannot be written.
bool WriteSvg(const std::string& path, const std::vector<SvgShape>& shapes,
              const std::vector<SvgLabel>& labels = {});

// A polygon (outline with its corners marked) over the triangles of rgn.
bool WriteTriangulationSvg(const std::string& path, const std::vector<lib::MRgn::tagPOINT>& polygon,
                           const lib::MRgn& rgn);

}  // namespace zel::tool
