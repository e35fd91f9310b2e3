// Records of the domain maker: vertex positions and closed loops of curves.
//
// A loop of n curves holds n curves in walking order (CurvArray), n + 1
// vertex indices with the first repeated at the end (VtexArray; curve i runs
// from vertex i to vertex i + 1), and per curve the walking direction
// (CurvDirArray: 0 from the curve's start vertex to its end vertex, 1 the
// other way), which is empty when it was never filled. A domain is an outer
// loop plus its holes.
#pragma once
#include "zel/frame/MArray.h"

namespace zel::lib {

struct DM_VTEX {
    double x, y;
};

// One closed loop.
struct DM_SURF_SUB {
    zel::MArray<int> VtexArray;
    zel::MArray<int> CurvArray;
    zel::MArray<int> CurvDirArray;
};

// One domain: its outer loop (counter-clockwise) and its holes (clockwise).
struct DM_SURF {
    zel::MArray<int> VtexArray;
    zel::MArray<int> CurvArray;
    zel::MArray<int> CurvDirArray;
    zel::MArray<DM_SURF_SUB> SubArray;
};

}  // namespace zel::lib
