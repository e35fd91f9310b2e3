// Exact geometric predicates: orientation and in-circle tests whose sign is
// always right for the doubles given.
//
// Each test first evaluates its determinant in floating point and keeps that
// value when a bound on its rounding error shows the sign is certain; only
// when it is not (nearly collinear or nearly co-circular points) is the
// determinant evaluated exactly, with the products and sums kept as
// expansions (sums of non-overlapping doubles), which give its exact sign.
// So no tolerance ever decides whether points are collinear or co-circular:
// a zero result means exactly that.
//
// Inputs must be finite. The sign is exact as long as the products the
// determinants are made of neither overflow nor underflow: non-zero
// coordinate differences between about 1e-140 and 1e150 for orientation,
// between about 1e-70 and 1e75 for the in-circle test (its terms are
// products of four differences).
//
// Stateless; any thread.
#pragma once
#include "zel/export.h"

namespace zel::lib {

// Sign-exact orientation of c against the directed line a -> b: > 0 when a,
// b, c turn counter-clockwise (c left of a -> b), < 0 clockwise, exactly 0
// when the three points are collinear. The magnitude approximates twice the
// signed area of the triangle abc.
ZEL_API double orient_2d(const double a[2], const double b[2], const double c[2]);

// Sign-exact in-circle test: > 0 when d lies strictly inside the circle
// through a, b, c given counter-clockwise, < 0 when it lies outside, exactly 0
// when the four points are co-circular (for a clockwise a, b, c the sign
// flips). The magnitude approximates the lifted 4x4 determinant.
ZEL_API double in_circle_2d(const double a[2], const double b[2], const double c[2],
                            const double d[2]);

}  // namespace zel::lib
