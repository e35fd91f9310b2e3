// The closed domains of a drawing read from a curve file or a DXF drawing, as
// the zel front end prints and draws them (zel domain, zel demo).
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "svg.h"
#include "zel/frame/MArray.h"
#include "zel/mesh/MMesh.h"
#include "zel/mesh/mesh_input.h"
#include "zel/region/MDomainGeometry.h"
#include "zel/region/curve_file.h"

namespace zel::tool {

// How a drawing is read and prepared before its domains are built.
struct DrawingOptions {
    bool node = false;                // split curves where they cross or touch
    double snap = 0;                  // join end points closer than this (0: none)
    std::vector<std::string> layers;  // DXF: only these layers (empty: all)
    double chord = 0;                 // DXF: chord tolerance (0: relative to the drawing)
    bool snapGiven = false, chordGiven = false;
    // What the caller reads besides the domains: the curves' names (curve
    // lists, JSON, drawings) and the ring edge tags the mesher takes. A
    // table of domains reads neither, and on a large drawing each costs
    // allocations for every curve.
    bool names = true, tags = true;
    // Told what is being done ("reading plan.dxf", ...) as the work goes on;
    // may be empty.
    std::function<void(const std::string&)> step;
};

// Reads the drawing option at args[i] (--node, --snap TOL, --layer NAME,
// --chord TOL), moving i past its value: 1 when it was one, 0 when args[i] is
// something else, -1 with error set when its value is missing or wrong or
// it was given twice.
int ParseDrawingOption(const std::vector<std::string>& args, size_t& i, DrawingOptions& options,
                       std::string& error);
// "" when the options suit the file, else why not (--chord and --layer
// apply to DXF drawings only).
std::string CheckDrawingOptions(const std::string& file, const DrawingOptions& options);

// True when the file is read as a DXF drawing (its name ends in .dxf, in any
// case), else it is a curve file.
bool IsDxfFile(const std::string& file);

// One loop of a domain: its curves in walking order (ids and names), whether
// each is walked from its first point to its last, and the closed polyline
// it traces.
struct DrawingDomains {
    MArray<lib::DM_CURVE> curves;                     // as given to the maker
    std::unordered_map<uint32_t, std::string> names;  // curve id -> what the user drew
    // The domains: per domain its outer ring (counter-clockwise), its holes,
    // the curves each walks, its area and perimeter.
    lib::MDomainGeometry geometry;
    std::vector<double> area, perimeter;  // per domain, holes subtracted / included
    std::vector<uint32_t> unused;         // ids of curves in no domain, ascending
    MArray<lib::DM_OPEN_END> openEnds;    // curve ends that meet no other curve's end
    std::vector<std::string> notes;       // what reading and preparing did, one line each
    std::string units;                    // unit of the coordinates ("mm"), or empty
    lib::MESH_CURVE_TAGS tags =
        lib::MESH_CURVE_TAGS();  // ring edge tags for the mesher (arcs with their circle)
};

bool BuildDrawingDomains(const std::string& file, const DrawingOptions& options,
                         DrawingDomains& out, std::string& error);

// "1+ 2- 3+": the loop's curve names, + walked forward, - backward.
// Holds the domains until the process exits, for a command about to end:
// the exit returns their memory at once, where freeing a large drawing's
// curves, names and rings block by block costs a noticeable part of the
// command. A later call frees what the one before kept.
void KeepUntilExit(DrawingDomains&& d);

// What the user drew as the curve of this id (its id when it has no name).
std::string CurveName(const DrawingDomains& d, uint32_t id);

// A ring's curves by name, each followed by + (walked from its first point)
// or - (from its last).
std::string LoopText(const DrawingDomains& d, const lib::DM_RING& ring);

// The notes, the counts, each domain with its holes, area and perimeter, the
// curves in no domain and the open ends, one line each, every line starting
// with indent.
void PrintDomains(FILE* f, const DrawingDomains& d, const char* indent = "");

// The domains filled, the mesh's triangles over them (6-node sides through
// their mid nodes) and the boundary sides bold, with a legend line per
// entry of legend. False when path cannot be written.
bool WriteMeshSvg(const std::string& path, const DrawingDomains& d, const lib::MMesh& mesh,
                  const std::vector<std::string>& legend);

// zel domain mesh (cmd_mesh.cpp): args as given to zel domain, "mesh" first.
int RunDomainMesh(const std::vector<std::string>& args);

// How the domains of a drawing are meshed (cmd_mesh.cpp).
struct MeshSettings {
    double minAngle = 20;  // degrees
    double maxArea = 0;    // 0: no bound
    double maxEdge = 0;    // 0: no bound
    int order = 1;
};
// What meshing did: the mesher's report and the time it took.
struct MeshOutcome {
    lib::MESH_REPORT report{};
    double seconds = 0;
};
// Meshes all domains of d at once. False with error set when the drawing has
// no domain or the mesher refuses it.
bool MeshDomains(const DrawingDomains& d, const MeshSettings& settings, lib::MMesh& mesh,
                 MeshOutcome& outcome, std::string& error);
// The counts, angles, misses and time, one line each, starting with indent.
void PrintMeshOutcome(FILE* f, const DrawingDomains& d, const MeshSettings& settings,
                      const lib::MMesh& mesh, const MeshOutcome& outcome, const char* indent = "");
// The legend line of a mesh picture.
std::string MeshLegend(const MeshSettings& settings, const MeshOutcome& outcome);

// Faces filled (holes cut out), curves drawn over them and labelled with
// their names; curves in no domain dashed. False when path cannot be written.
bool WriteDomainSvg(const std::string& path, const DrawingDomains& d);

}  // namespace zel::tool
