// Value records shared across the library: plain structures of doubles with
// no constructor, passed by reference or pointer.
#pragma once

struct T_POINT2D {
    double x, y;
};

struct T_POINT3D {
    double x, y, z;
};

// A directed segment; the four doubles follow each other with no gap, so the
// record can be read as two T_POINT2D.
struct T_LINE2D {
    double x1, y1, x2, y2;
};

// Axis-aligned rectangle; a point is inside only when strictly between both
// pairs of bounds.
struct T_REGION2D {
    double minx, miny, maxx, maxy;
};

// 2D transform on row vectors (x, y, 1), row by row; translation in the third row.
struct T_MATRIX_3X3 {
    double m[9];
};

struct T_MATRIX_1X3 {
    double m[3];
};

static_assert(sizeof(T_LINE2D) == 2 * sizeof(T_POINT2D));
