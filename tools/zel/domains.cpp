/*
 * Reads a drawing (DXF through MDxfReader, any other file as a curve file), optionally nodes or
 * snaps its curves, builds the closed domains with MDomainMaker and MDomainGeometry, and reports
 * them as text or SVG. BuildDrawingDomains fills one DrawingDomains, which every printer and
 * writer here then only reads: the curves, their names by id, the geometry, area and perimeter per
 * domain, the ascending ids of curves in no domain, and the open ends. Names and mesher tags are
 * taken while the DXF reader still exists, because both draw on it. The reader and the drawn
 * curves are released before the domains are made. DomainFaces is shared by both SVG writers, so
 * domains get the same colours and numbers in each picture.
 */
#include "domains.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "args.h"
#include "zel/region/MCurveNoder.h"
#include "zel/region/MDomainGeometry.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/MDxfReader.h"
#include "zel/region/curve_file.h"
#include "zel/util/MColorGenerator.h"

namespace zel::tool {

namespace {

using lib::DM_CURVE;
using lib::DM_VTEX;

// The point halfway along the curve's length, where its label goes.
SvgPoint Middle(const MArray<DM_VTEX>& p) {
    // The first pass sums the total length. The second walks the segments until the one that holds
    // half of it and interpolates there. For (0,0),(4,0),(4,2): the length is 6, the half is 3,
    // and the first segment (4) reaches it at t = 0.75, giving (3,0).
    double len = 0;
    for (int k = 1; k < p.GetCount(); ++k)
        len += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
    double walked = 0;
    for (int k = 1; k < p.GetCount(); ++k) {
        const double seg = std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
        // Requiring seg > 0 skips zero-length segments, so the division below never divides by
        // zero.
        if (walked + seg >= len / 2 && seg > 0) {
            const double t = (len / 2 - walked) / seg;
            return {p[k - 1].x + t * (p[k].x - p[k - 1].x), p[k - 1].y + t * (p[k].y - p[k - 1].y)};
        }
        walked += seg;
    }
    // Reached when the curve has one point or every segment has zero length.
    return {p[0].x, p[0].y};
}

std::string Number(double v) {
    char t[32];
    // Ten significant digits with trailing zeros dropped: 2.5 prints as "2.5".
    std::snprintf(t, sizeof t, "%.10g", v);
    return t;
}

std::string PointText(const DM_VTEX& p) { return "(" + Number(p.x) + ", " + Number(p.y) + ")"; }

// "LINE 4, ARC 2" from counts.
std::string CountText(const MArray<lib::DXF_COUNT>& counts) {
    std::string s;
    for (const lib::DXF_COUNT& c : counts)
        s += (s.empty() ? "" : ", ") + std::string(c.what.GetString()) + " " +
             std::to_string(c.count);
    return s.empty() ? "none" : s;
}

std::string Lower(std::string s) {
    // Each char is cast to unsigned char first, because std::tolower on a negative char value is
    // undefined.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The asked-for layers (compared without case) that no curve read is on,
// as "A, B"; empty when each has one.
std::string MissingLayers(const lib::MDxfReader& reader, const std::vector<std::string>& layers) {
    // The reader holds each layer name once: one look per name.
    std::unordered_set<const char*> names;
    // The set holds pointers, so duplicates drop out by address. This relies on the reader storing
    // each name once.
    for (int i = 0; i < reader.GetSourceCount(); ++i) names.insert(reader.GetSourceLayer(i));
    std::set<std::string> seen;
    // Names are lowercased so the comparison with the asked-for layers ignores case.
    for (const char* n : names) seen.insert(Lower(n));
    std::string missing;
    for (const std::string& l : layers)
        if (!seen.count(Lower(l))) missing += (missing.empty() ? "" : ", ") + l;
    return missing;
}

// The layers of the drawing that hold curves, with their curve counts, as
// "A (12), B (3)"; read again without a layer filter.
std::string LayersOf(const std::string& file, double chord) {
    // A second reader with no layer added reads every layer, using the same chord tolerance as the
    // filtered read.
    lib::MDxfReader all;
    all.SetChordTolerance(chord);
    if (!all.ReadFile(file.c_str())) return "(cannot be read)";
    std::unordered_map<const char*, int> perName;  // each layer name is held once
    for (int i = 0; i < all.GetSourceCount(); ++i) ++perName[all.GetSourceLayer(i)];
    std::map<std::string, int> counts;
    // The std::map orders the layers alphabetically for the message.
    for (const auto& [name, n] : perName) counts[name] += n;
    std::string text;
    for (const auto& [name, n] : counts)
        text += (text.empty() ? "" : ", ") + name + " (" + std::to_string(n) + ")";
    return text.empty() ? "none" : text;
}

}  // namespace

bool IsDxfFile(const std::string& file) {
    // A name shorter than 4 characters cannot end in ".dxf". The test ignores case, so "PLAN.DXF"
    // counts.
    if (file.size() < 4) return false;
    return Lower(file.substr(file.size() - 4)) == ".dxf";
}

int ParseDrawingOption(const std::vector<std::string>& args, size_t& i, DrawingOptions& options,
                       std::string& error) {
    const std::string& a = args[i];
    // --node takes no value, so i is not moved.
    if (a == "--node") {
        options.node = true;
        return 1;
    }
    // Returning 0 leaves i untouched, so the caller can try its own options on args[i].
    if (a != "--snap" && a != "--layer" && a != "--chord") return 0;
    if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return -1;
    }
    // i now stands on the value, so the caller's step past the option also passes its value.
    const std::string& v = args[++i];
    // --layer may be repeated, and each use adds one layer to the filter.
    if (a == "--layer") {
        if (v.empty()) {
            error = "--layer needs a name";
            return -1;
        }
        options.layers.push_back(v);
        return 1;
    }
    const bool snap = a == "--snap";
    // --snap and --chord share one path through references to their own value and given flag.
    bool& given = snap ? options.snapGiven : options.chordGiven;
    double& value = snap ? options.snap : options.chord;
    if (given) {
        error = a + " given twice";
        return -1;
    }
    // Written as a negated test, so NaN also fails, since every comparison with NaN is false.
    // --snap accepts 0 (no snapping) and --chord needs a positive value: "--snap 0" passes,
    // "--chord 0" is rejected.
    if (!ParseNumber(v, value) || !(value > 0 || (snap && value == 0))) {
        error =
            a + (snap ? " needs a tolerance >= 0" : " needs a tolerance > 0") + ", not '" + v + "'";
        return -1;
    }
    given = true;
    return 1;
}

std::string CheckDrawingOptions(const std::string& file, const DrawingOptions& options) {
    // When both --chord and --layer are wrong for the file, only --chord is named.
    if (IsDxfFile(file) || (!options.chordGiven && options.layers.empty())) return "";
    return std::string(options.chordGiven ? "--chord" : "--layer") +
           " applies to DXF drawings (.dxf) only";
}

bool BuildDrawingDomains(const std::string& file, const DrawingOptions& options,
                         DrawingDomains& out, std::string& error) {
    // Reset first so nothing from an earlier call survives. On a false return out may be partly
    // filled.
    out = DrawingDomains{};
    auto step = [&](const std::string& what) {
        if (options.step) options.step(what);
    };
    step("reading " + file);
    MArray<DM_CURVE> drawn;
    // Of a DXF drawing: the sources of drawn, released once the curves are
    // named and tagged.
    auto reader = std::make_unique<lib::MDxfReader>();
    const lib::MDxfReader* dxf = nullptr;  // the reader once read
    MArray<lib::NODED_PIECE> pieces;      // when noded or snapped
    if (IsDxfFile(file)) {
        // The layer filter is set before ReadFile, so only those layers are read.
        for (const std::string& l : options.layers) reader->AddLayer(l.c_str());
        reader->SetChordTolerance(options.chord);
        if (!reader->ReadFile(file.c_str())) {
            error = reader->GetError().GetString();
            return false;
        }
        if (!options.layers.empty()) {
            std::string missing = MissingLayers(*reader, options.layers);
            if (!missing.empty()) {
                error = "no curve on layer " + missing +
                        "; the drawing's layers with curves: " + LayersOf(file, options.chord);
                return false;
            }
        }
        // drawn keeps the reader's order, so position i in drawn is the index GetCurveName(i)
        // expects in drawnName.
        drawn = std::move(reader->GetCurves());  // its sources stay with the reader
        dxf = reader.get();
        out.units = lib::MDxfReader::UnitName(reader->GetInsUnits());
        out.notes.push_back("entities read: " + CountText(reader->GetReadCounts()));
        out.notes.push_back("skipped: " + CountText(reader->GetSkippedCounts()));
        out.notes.push_back(
            "units: " + (out.units.empty() ? std::string("none given") : out.units) +
            "; chord tolerance " + Number(reader->GetChordTolerance()) +
            (reader->GetRaisedChordTolerance() > 0
                 ? " (raised from " + Number(reader->GetRaisedChordTolerance()) +
                       ", finer than this drawing's size allows)"
                 : std::string()));
        if (reader->GetCapRoundsLeftOut() > 0)
            out.notes.push_back("chord points where curves come near: " +
                                std::to_string(reader->GetCapRoundsLeftOut()) +
                                " round(s) left out (points too crowded or over the memory limit)");
    } else {
        CString why;
        if (!lib::read_curve_file(file.c_str(), drawn, why)) {
            error = why.GetString();
            return false;
        }
    }
    // The name of the curve at a position of drawn: its entity in a DXF
    // drawing, else its id.
    auto drawnName = [&](int i) -> std::string {
        if (dxf) return dxf->GetCurveName(i).GetString();
        return std::to_string(drawn[i].id);
    };
    // A positive snap alone also runs the noder, with noding switched off.
    if (options.node || options.snap > 0) {
        step((options.node ? "noding " : "snapping ") + std::to_string(drawn.GetCount()) + " curves");
        lib::MCurveNoder noder;
        noder.SetNode(options.node);
        noder.SetSnapTolerance(options.snap);
        noder.Run(drawn, out.curves, pieces);
        if (options.names) out.names.reserve(static_cast<size_t>(out.curves.GetCount()));
        // pieces[i] describes out.curves[i]: parent is its position in drawn. When a parent was
        // split, each piece gets a 1-based suffix, so the second of three pieces of X is named
        // "X(2)".
        for (int i = 0; i < out.curves.GetCount() && options.names; ++i) {
            const lib::NODED_PIECE& p = pieces[i];
            std::string name = drawnName(p.parent);
            if (p.pieces > 1) name += "(" + std::to_string(p.piece + 1) + ")";
            out.names[out.curves[i].id] = name;
        }
        out.notes.push_back(std::string(options.node ? "noded" : "snapped") + ": " +
                            std::to_string(noder.GetSplits()) + " cuts, " +
                            std::to_string(noder.GetSnapped()) + " end points moved, " +
                            std::to_string(noder.GetDuplicates()) + " duplicate pieces and " +
                            std::to_string(noder.GetDegenerate()) + " of no length dropped");
    } else {
        if (options.names) {
            out.names.reserve(static_cast<size_t>(drawn.GetCount()));
            for (int i = 0; i < drawn.GetCount(); ++i) out.names[drawn[i].id] = drawnName(i);
        }
        // Without noding, pieces stays empty and drawn is left empty by this move.
        out.curves = std::move(drawn);  // the curves drawn are the curves made
    }
    if (options.tags)
        lib::mesh_curve_tags(out.curves, pieces, pieces.IsEmpty() ? out.curves : drawn, dxf,
                             out.tags);
    // What was read is named and tagged: only the curves made from it are
    // needed from here on.
    dxf = nullptr;
    reader.reset();
    drawn = MArray<DM_CURVE>();

    step("making the domains of " + std::to_string(out.curves.GetCount()) + " curves");
    lib::MDomainGeometry& geometry = out.geometry;
    {
        // The maker is scoped to this block and destroyed once Build has taken the traced domains
        // into geometry.
        lib::MDomainMaker maker;  // released once its domains are traced
        lib::add_curves(maker, out.curves);
        maker.MakeDomain();
        geometry.Build(maker, out.curves);
    }
    // The maker's large arrays were kept for another make; there is none.
    array_memory::ReleaseKept();

    // Holds one id per ring entry, so an id appears as many times as rings use it.
    std::vector<uint32_t> used;  // sorted once all are in
    out.area.reserve(static_cast<size_t>(geometry.GetCount()));
    out.perimeter.reserve(static_cast<size_t>(geometry.GetCount()));
    auto use = [&](const lib::DM_RING& r) {
        for (const lib::DM_RING_CURVE& c : r.curves) used.push_back(c.id);
    };
    // Area and perimeter are pushed in domain order, so index i matches GetDomain(i).
    for (const lib::DM_DOMAIN_SHAPE& shape : geometry.GetDomains()) {
        use(shape.outer);
        for (const lib::DM_RING& h : shape.holes) use(h);
        out.area.push_back(shape.area);
        out.perimeter.push_back(shape.perimeter);
    }
    // The curves' ids (mostly in order already) less the ids used, both
    // sorted: one merge instead of a search per curve.
    std::sort(used.begin(), used.end());
    std::vector<uint32_t> ids;
    ids.reserve(static_cast<size_t>(out.curves.GetCount()));
    for (const DM_CURVE& c : out.curves) ids.push_back(c.id);
    // The sort is skipped when the ids are already ascending, and unique drops repeated ids.
    // set_difference needs both ranges sorted and yields them ascending, which WriteDomainSvg's
    // binary_search relies on. For ids {1,2,3,4} and used {1,1,2,4}, unused is {3}.
    if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::set_difference(ids.begin(), ids.end(), used.begin(), used.end(),
                        std::back_inserter(out.unused));

    step("looking for open curve ends");
    // Open ends are sought on the curves after noding or snapping, not on the curves as read.
    lib::MDomainGeometry::FindOpenEnds(out.curves, out.openEnds);
    return true;
}

void KeepUntilExit(DrawingDomains&& d) {
    static DrawingDomains* kept = nullptr;  // reachable to the end: not a leak
    // Frees what the previous call kept. On the first call kept is null, and deleting null does
    // nothing.
    delete kept;
    kept = new DrawingDomains(std::move(d));
}

std::string CurveName(const DrawingDomains& d, uint32_t id) {
    auto it = d.names.find(id);
    // A curve without a name, for example when names were not built, is shown by its id.
    return it != d.names.end() ? it->second : std::to_string(id);
}

std::string LoopText(const DrawingDomains& d, const lib::DM_RING& ring) {
    std::string s;
    for (const lib::DM_RING_CURVE& c : ring.curves) {
        if (!s.empty()) s += ' ';
        s += CurveName(d, c.id);
        s += c.forward ? '+' : '-';
    }
    return s;
}

void PrintDomains(FILE* f, const DrawingDomains& d, const char* indent) {
    for (const std::string& n : d.notes) std::fprintf(f, "%s%s\n", indent, n.c_str());
    // The unit carries a leading space and is empty when the drawing gives none. Areas get it with
    // "^2".
    const std::string unit = d.units.empty() ? "" : " " + d.units;
    std::fprintf(f, "%s%d curves, %d domains\n", indent, d.curves.GetCount(), d.geometry.GetCount());
    for (int i = 0; i < d.geometry.GetCount(); ++i) {
        const lib::DM_DOMAIN_SHAPE& shape = d.geometry.GetDomain(i);
        std::fprintf(f, "%sdomain %d: %s\n", indent, i + 1, LoopText(d, shape.outer).c_str());
        for (int h = 0; h < shape.holes.GetCount(); ++h)
            std::fprintf(f, "%s  hole %d: %s\n", indent, h + 1, LoopText(d, shape.holes[h]).c_str());
        std::fprintf(f, "%s  area %s%s, perimeter %s%s\n", indent, Number(d.area[i]).c_str(),
                     d.units.empty() ? "" : (unit + "^2").c_str(), Number(d.perimeter[i]).c_str(),
                     unit.c_str());
    }
    if (!d.unused.empty()) {
        std::fprintf(f, "%sin no domain:", indent);
        for (uint32_t id : d.unused) std::fprintf(f, " %s", CurveName(d, id).c_str());
        std::fprintf(f, "\n");
    }
    if (!d.openEnds.IsEmpty()) {
        std::fprintf(f, "%sopen ends: %d\n", indent, d.openEnds.GetCount());
        for (const lib::DM_OPEN_END& e : d.openEnds) {
            std::fprintf(f, "%s  %s at %s: ", indent, CurveName(d, e.curve).c_str(),
                         PointText(e.at).c_str());
            // A negative gap means no other open end was found to measure to.
            if (e.gap < 0)
                std::fprintf(f, "no other open end\n");
            else
                std::fprintf(f, "gap %s%s to %s at %s\n", Number(e.gap).c_str(), unit.c_str(),
                             CurveName(d, e.otherCurve).c_str(), PointText(e.other).c_str());
        }
    }
}

namespace {

// The domains as filled faces with their numbers; a domain whose outer loop
// is a hole of another domain fills that hole: it is hatched, so the hole
// reads as a hole with something inside.
std::vector<SvgShape> DomainFaces(const DrawingDomains& d, std::vector<SvgLabel>& labels,
                                  bool& anyInHole) {
    // A ring is reduced to the set of its curve ids, so two rings compare equal when they use the
    // same curves, whatever their start or direction.
    auto ids = [](const lib::DM_RING& r) {
        std::set<uint32_t> s;
        for (const lib::DM_RING_CURVE& c : r.curves) s.insert(c.id);
        return s;
    };
    // The ring as a closed polyline (first point repeated).
    auto polyline = [](const lib::DM_RING& r) {
        std::vector<SvgPoint> p;
        for (const DM_VTEX& v : r.points) p.push_back({v.x, v.y});
        if (!p.empty()) p.push_back(p.front());
        return p;
    };
    // The curve-id sets of every hole of every domain, used to spot domains that fill a hole.
    std::set<std::set<uint32_t>> holeLoops;
    for (const lib::DM_DOMAIN_SHAPE& shape : d.geometry.GetDomains())
        for (const lib::DM_RING& h : shape.holes) holeLoops.insert(ids(h));
    std::vector<SvgShape> shapes;
    // The fixed seed gives the same colour sequence, and so the same colours per domain number, on
    // every run.
    MColorGenerator colours(12345);
    anyInHole = false;
    for (int i = 0; i < d.geometry.GetCount(); ++i) {
        const lib::DM_DOMAIN_SHAPE& shape = d.geometry.GetDomain(i);
        const uint32_t c = colours.GetNextColor();  // 0x00BBGGRR
        char rgb[8];
        // Red sits in the low byte, so the bytes are taken low to high to write "#rrggbb". rgb
        // holds "#", six hex digits and the terminator.
        std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF,
                      (c >> 16) & 0xFF);
        SvgShape face;
        face.points = polyline(shape.outer);
        for (const lib::DM_RING& h : shape.holes) face.holes.push_back(polyline(h));
        // A domain whose outer ring uses exactly the curves of some hole is drawn opaque white and
        // hatched. Every other domain is filled with its colour at 0.55 opacity.
        const bool inHole = holeLoops.count(ids(shape.outer)) != 0;
        anyInHole = anyInHole || inHole;
        face.fill = inHole ? "white" : rgb;
        face.fillOpacity = inHole ? 1 : 0.55;
        face.hatched = inHole;
        face.stroke = "none";
        shapes.push_back(std::move(face));
        const DM_VTEX at = lib::MDomainGeometry::LabelPoint(shape);
        labels.push_back({{at.x, at.y}, std::to_string(i + 1), true});
    }
    return shapes;
}

}  // namespace

bool WriteMeshSvg(const std::string& path, const DrawingDomains& d, const lib::MMesh& mesh,
                  const std::vector<std::string>& legend) {
    std::vector<SvgLabel> labels;
    bool anyInHole = false;
    // The domain faces go first in shapes, followed by the triangles and then the boundary sides.
    std::vector<SvgShape> shapes = DomainFaces(d, labels, anyInHole);
    const MArray<DM_VTEX>& n = mesh.GetNodes();
    auto at = [&](int k) { return SvgPoint{n[k].x, n[k].y}; };
    const bool quadratic = mesh.GetOrder() == 2;
    for (const lib::MESH_TRIANGLE& t : mesh.GetTriangles()) {
        SvgShape tri;
        for (int s = 0; s < 3; ++s) {
            tri.points.push_back(at(t.node[s]));
            // For a second-order mesh, the mid node of side s is pushed right after corner s, so
            // the outline runs corner, mid node, next corner. A negative mid index is skipped.
            if (quadratic && t.node[3 + s] >= 0) tri.points.push_back(at(t.node[3 + s]));
        }
        tri.stroke = "#1b2a3a";
        tri.strokeWidth = 0.35;
        shapes.push_back(std::move(tri));
    }
    for (const lib::MESH_EDGE& e : mesh.GetEdges()) {
        SvgShape side;
        side.closed = false;
        side.points.push_back(at(e.node[0]));
        // A boundary side is an open polyline from node 0 to node 1, through its mid node when
        // there is one.
        if (quadratic && e.node[2] >= 0) side.points.push_back(at(e.node[2]));
        side.points.push_back(at(e.node[1]));
        side.stroke = "black";
        side.strokeWidth = 1.2;
        shapes.push_back(std::move(side));
    }
    SvgFrame frame;
    frame.scaleBar = true;
    frame.unit = d.units;
    frame.legend = legend;
    // This line comes after the caller's legend lines.
    frame.legend.push_back("circled: domains numbered as listed; bold: sides on the drawn curves");
    return WriteSvg(path, shapes, labels, frame);
}

bool WriteDomainSvg(const std::string& path, const DrawingDomains& d) {
    std::vector<SvgLabel> labels;
    bool anyInHole = false;
    std::vector<SvgShape> shapes = DomainFaces(d, labels, anyInHole);
    for (const DM_CURVE& c : d.curves) {
        // binary_search needs d.unused ascending, which BuildDrawingDomains ensures.
        const bool in = !std::binary_search(d.unused.begin(), d.unused.end(), c.id);
        SvgShape curve;
        curve.closed = false;
        for (const DM_VTEX& p : c.points) curve.points.push_back({p.x, p.y});
        curve.stroke = in ? "black" : "#888";
        curve.strokeWidth = 1.5;
        curve.dashed = !in;
        shapes.push_back(std::move(curve));
        auto name = d.names.find(c.id);
        labels.push_back(
            {Middle(c.points), name != d.names.end() ? name->second : std::to_string(c.id)});
    }
    SvgFrame frame;
    frame.scaleBar = true;
    frame.unit = d.units;
    frame.legend.push_back("circled: domains numbered as listed; small text: curve names");
    // The hatch line appears only when DomainFaces found a domain filling a hole.
    if (anyInHole) frame.legend.push_back("hatched: a domain that fills a hole of another domain");
    if (!d.unused.empty()) frame.legend.push_back("dashed grey: curves in no domain");
    return WriteSvg(path, shapes, labels, frame);
}

}  // namespace zel::tool
