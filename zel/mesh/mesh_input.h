// The mesher's input from domain geometry: each domain's rings as MESH_RINGs
// whose edges carry the curve they lie on and, for curves drawn as arcs, the
// circle, so that quadratic meshes put their mid-side nodes on the arc.
//
// Tags are looked up by the ids the domain maker was given. A curve lies on
// a circle when the DXF entity it was read from is an ARC or a CIRCLE, or when
// it is a curved polyline segment (a bulge); the centre is that of the circle
// through the first, a middle and the last point of the curve as read (before
// noding: the reader's points lie on the circle, a noded piece's cut points
// only on its chords). A closed curve takes its points at a third and two
// thirds instead of the middle and last.
//
// Stateless; any thread.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/frame/MHashMap.h"
#include "zel/mesh/MMesher.h"
#include "zel/region/MCurveNoder.h"
#include "zel/region/MDomainGeometry.h"
#include "zel/region/MDxfReader.h"

namespace zel::lib {

// Ring edge tags by curve id.
using MESH_CURVE_TAGS = zel::MHashMap<uint32_t, MESH_RING_EDGE>;

// The centre of the circle through the curve's points as described above;
// false when it has fewer than three points or they lie (nearly) on a line.
ZEL_API bool mesh_arc_centre(const zel::MArray<DM_VTEX>& points, DM_VTEX& centre);

// Tags of the curves given to the domain maker. drawn are the reader's
// curves, and reader the reader that read them (their sources at the same
// positions), or null when they come from elsewhere (no arcs then); pieces
// are the noder's (curve i is a piece of drawn[pieces[i].parent]), or empty
// when the curves are the reader's own. Every curve gets its id; arcs also
// their circle.
ZEL_API void mesh_curve_tags(const zel::MArray<DM_CURVE>& curves,
                             const zel::MArray<NODED_PIECE>& pieces,
                             const zel::MArray<DM_CURVE>& drawn, const MDxfReader* reader,
                             MESH_CURVE_TAGS& tags);

// One domain's rings with every edge tagged: from tags by its curve id, or
// (an id without a tag) with the id alone, straight.
ZEL_API void mesh_domain_rings(const DM_DOMAIN_SHAPE& shape, const MESH_CURVE_TAGS& tags,
                               MESH_RING& outer, zel::MArray<MESH_RING>& holes);

// Adds every domain of the geometry to the mesher in order, so that mesher
// domain i is geometry domain i. 1, or 0 when the mesher refused one (its
// error says why; the domains before it stay added).
ZEL_API int add_mesh_domains(MMesher& mesher, const MDomainGeometry& geometry,
                             const MESH_CURVE_TAGS& tags);

}  // namespace zel::lib
