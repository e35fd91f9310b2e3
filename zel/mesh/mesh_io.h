// Mesh files: an MMesh written for finite-element tools.
//
// - write_mesh_msh: Gmsh MSH 4.1, ASCII. One surface entity per domain, in
//   the physical group of that domain (2D, tag = domain position + 1, named
//   "domain N"); one curve entity per curve tag in the physical group of
//   that curve (1D, tag = the curve id, named "curve ID"). Boundary edges
//   without a curve (0) or with an id above 2147483647 (not a Gmsh tag)
//   belong to no group and are left out, as Gmsh leaves such elements out.
//   Triangles are elements of type 2 (3-node) or 9 (6-node), boundary edges
//   of type 1 or 8; a side shared by two domains is written once.
//   All nodes are written in one block on the first surface entity.
// - write_mesh_vtu: VTK XML unstructured grid, ASCII. Triangles as cells of
//   type 5 (3-node) or 22 (6-node), with cell data "domain" (position + 1)
//   and "quality" (the triangle's smallest angle in degrees).
// - write_mesh_table: the plain node/element text table of docs/mesh-table.md.
// - write_mesh_file: one of them by the name's suffix (.msh, .vtu, .txt, in
//   any case).
// Node order of 6-node elements is the one of MMesh (corners, then the
// mid-side nodes of the sides 0-1, 1-2, 2-0), which is also MSH's and VTK's.
// Coordinates are written with 17 significant digits, so they read back bit
// for bit. Every file is replaced atomically (a temporary file renamed over
// it): a failed write leaves the old file whole. Node and element numbers in
// the files start at 1.
//
// Each answers 1, or 0 with error set ("cannot write PATH: reason", or the
// mesh's fault: a node number out of range). Stateless; any thread.
#pragma once
#include "zel/export.h"
#include "zel/mesh/MMesh.h"
#include "zel/platform/CString.h"

namespace zel::lib {

ZEL_API int write_mesh_msh(const char* path, const MMesh& mesh, zel::CString& error);
ZEL_API int write_mesh_vtu(const char* path, const MMesh& mesh, zel::CString& error);
ZEL_API int write_mesh_table(const char* path, const MMesh& mesh, zel::CString& error);
ZEL_API int write_mesh_file(const char* path, const MMesh& mesh, zel::CString& error);

// The smallest angle of a triangle of the mesh, in degrees.
ZEL_API double mesh_triangle_quality(const MMesh& mesh, int triangle);

}  // namespace zel::lib
