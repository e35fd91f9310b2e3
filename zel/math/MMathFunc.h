// zel::lib::MMathFunc: static-only geometry in double precision: vectors and
// direction angles, distances, lines and planes, areas, centroids and solid
// volumes, an n x n inverse, rotations, coordinate-system conversions, 4x4
// helpers and the projection of points onto analytic surfaces.
//
// Conventions:
// - Points and vectors are 3 doubles (2D forms take x, y or use the first two
//   components). Angles are in degrees unless the name says radian.
// - Results are int 1/0 (bool for the surface projections). Outputs that an
//   operation clears first stay cleared on failure; otherwise outputs are left
//   unchanged on failure.
// - Tolerances: 1e-8 for values, 1e-12 for squared lengths, and the
//   host-adjustable m_NormalZero (initially 1e-15), read at every call.
// - Vector, matrix and projection outputs may alias their inputs; the line
//   and plane intersections clear their outputs first, so theirs may not.
// The angle constants m_pi, m_trang and m_trrad are computed at library load.
// Stateless apart from those public statics; any thread (m_NormalZero is
// written by the host's thread only).
#pragma once
#include "zel/export.h"
#include "zel/frame/MVector.h"

namespace zel::lib {

class ZEL_API MMathFunc {
public:
    MMathFunc() = default;
    virtual ~MMathFunc();

    static double m_pi;          // 4 * atan(1.0)
    static double m_trang;       // 180 / m_pi, degrees per radian
    static double m_trrad;       // m_pi / 180, radians per degree
    static double m_NormalZero;  // 1e-15 until the host changes it

    // ---- scalar tests and helpers ----
    static int IsZero(double x);             // -1e-8 < x < 1e-8
    static int IsZero(const double v[3]);    // x^2 + y^2 + z^2 < 1e-12
    static int IsEqual(double a, double b);  // -1e-8 < a - b < 1e-8
    static double NonZero();                 // 1e-8
    static double SquareNonZero();           // 1e-12
    static void MakeNonZero(double& x);      // |x| < 1e-8 becomes +1e-8
    static void MakeNonZero(double v[3]);    // squared length < 1e-12 becomes (0, 0, 1e-8)
    static int mathAbs(int x);
    static double mathAbs(double x);   // clears the sign bit
    static double mathSqrt(double x);  // sqrt(max(x, 0))
    static double mathSin(double x);   // snapped to 0, 1, -1 within m_NormalZero
    static double mathCos(double x);
    static double mathLerp(double a, double b, double t);
    static void mathLerp(const double a[3], const double b[3], double t, double out[3]);
    // Empirical open-air temperature for a month, day, p and h.
    static double calOpenAirTemperature(int month, int day, double p, double h);

    // ---- vectors ----
    static void Add(double a[3], const double b[3]);       // a += b
    static void Subtract(double a[3], const double b[3]);  // a -= b
    static void Add(const double a[3], const double b[3], double out[3]);
    static double* VectorAdd(const double a[3], const double b[3], double out[3]);
    static double* VectorSubtract(const double a[3], const double b[3], double out[3]);
    static void Multiply(double v[3], double s);
    static void Multiply(const double v[3], double s, double out[3]);
    static double* VectorMult(const double v[3], double s, double out[3]);
    static void Copy(double x, double y, double z, double out[3]);
    static void Copy(const double* src, double* dst, int n);  // n doubles
    static double Length(const double v[3]);
    // Lengths and distances; the mathLength forms take the square root of the
    // sum clamped at 0.
    static double mathLength(double x, double y, double z);
    static double mathLength(double x1, double y1, double x2, double y2);
    static double mathLength(double x1, double y1, double z1, double x2, double y2, double z2);
    static double mathLength(const double p[3], const double q[3]);
    static double mathDistanceToPoint(const double p[3], const double q[3]);
    static double PointSquareDistance(const double p[3], const double q[3]);
    static double Dot(const double a[3], const double b[3]);
    // Dot products clamped to [-1, 1]: the cosine between unit vectors.
    static double mathDot(double ux, double uy, double vx, double vy);
    static double mathDot(const double a[3], const double b[3]);
    static double* VectorCross(const double a[3], const double b[3], double out[3]);
    static void mathVecCross(const double a[3], const double b[3], double out[3]);
    static void mathMid(const double a[3], const double b[3], double out[3]);
    static void mathReverse(const double v[3], double out[3]);
    static void mathReverse(double v[3]);
    static void mathGetVectorDirectionPoint(const double p[3], const double dir[3], double t,
                                            double out[3]);  // p + t * dir
    // (b - a) x (c - a), not normalised.
    static void mathNormal(const double a[3], const double b[3], const double c[3], double out[3]);
    static void mathNormal(const double a[3], const double b[3], double out[3]);  // a x b
    static void mathDir(const double a[3], const double b[3], double out[3]);     // a - b
    // a + c - b: the fourth corner of the parallelogram a, b, c.
    static void Get4thPoint(const double a[3], const double b[3], const double c[3], double out[3]);
    // v / |v| in place, without a zero test; returns v.
    static double* VectorNormalise(double v[3]);
    // Normalisation with rescaling: a vector shorter than 1e-6 is first
    // multiplied by 1000; the components are then divided by the length
    // whatever it is. 1 when that length is >= 1e-10, else 0 (the vector then
    // holds the quotients, possibly not finite). Normalize2 works on v[0], v[1].
    static int Normalize(double v[3]);
    static int Normalize2(double v[2]);
    // Outputs cleared first; 0 when the length < m_NormalZero, else the unit
    // vector and 1.
    static int mathNormalize(double x, double y, double& nx, double& ny);
    static int mathNormalize(double x, double y, double z, double& nx, double& ny, double& nz);
    // 0 when |v| < m_NormalZero (out unchanged), else out = v / |v| and 1.
    static int mathNormalize(const double v[3], double out[3]);

    // ---- angles ----
    // Direction angle of (x, y) in [0, 360); 0 for (0, 0).
    static double GetAngle(double x, double y);
    // Angle of the line from (x1, y1) to (x2, y2); 0 when the points are
    // closer than 0.001. full != 0: the direction angle in [0, 360); full == 0:
    // the inclination of the line in [-90, 90], a vertical line giving 90
    // when the second point lies above and -90 otherwise.
    static double GetAngle(double x1, double y1, double x2, double y2, int full);
    // Direction angle in radians of q - p (x, y), counter-clockwise from the
    // x-axis in [0, 2*pi): acos of the unit direction's x component, and 2*pi
    // minus that for directions below the x-axis. Coincident points give 0.
    static double GetRadian(const double p[2], const double q[2]);
    // A unit direction perpendicular to v in out; 0 (out unchanged) when every
    // component of v is below 1e-12 in magnitude.
    static int GetRefDir(const double v[3], double out[3]);
    // acos(ux*vx + uy*vy) in degrees; the vectors are taken as unit vectors.
    static double mathCrossAngle2D(double ux, double uy, double vx, double vy);
    // Unsigned angle in degrees between two vectors; 0 when either is shorter
    // than m_NormalZero.
    static double mathCrossAngle(const double a[3], const double b[3]);
    static double mathCrossAngle(double ax, double ay, double az, double bx, double by, double bz);
    static double mathCrossAngleNormalize(const double a[3], const double b[3]);
    // acos(a . b) in degrees (unit vectors), positive when the z component of
    // a x b is > 0, else negated (0 and 180 come out as -0 and -180).
    static double mathCrossAngle2D(const double a[3], const double b[3]);
    // mathCrossAngleNormalize(a, b), negated when the first of the components
    // z, x, y of a x b larger than 1e-10 in magnitude is negative (the y
    // component decides when none is).
    static double mathCrossAngleNormalizeWithSign(const double a[3], const double b[3]);
    // Angle in [0, 360): the unsigned angle, or 360 minus it when ref points
    // more than 90 degrees away from a x b.
    static double mathCrossAngle(const double a[3], const double b[3], const double ref[3]);
    // Two angles of (x, y, z): a1 about the x-axis (negated elevation in the
    // y-z plane, 0 for a vector along x) and a2 = asin(x / |v|).
    static void mathVec2Ang(double x, double y, double z, double& a1, double& a2);
    // Orientation of three points: 1 counter-clockwise, -1 clockwise, 0 when
    // |det| < 1e-10.
    static int math_ccw(double x1, double y1, double x2, double y2, double x3, double y3);

    // ---- distances, lines and planes ----
    // Squared distance from p to the line ab; t is the parameter of the foot
    // (0 at a, 1 at b). No zero test on |b - a|.
    static double PointLineSquareDistance3D(const double p[3], const double a[3], const double b[3],
                                            double& t, double foot[3]);
    // Distance from p to the straight line through a and b (|p - a| when a
    // and b coincide).
    static double mathDistanceFromIntersectPointToLine(const double a[3], const double b[3],
                                                       const double p[3]);
    // |A x + B y + C z + D| / |(A, B, C)|; -1.0 when |(A, B, C)| < m_NormalZero.
    static double mathDistanceToPlane(double A, double B, double C, double D, double x, double y,
                                      double z);
    static double mathDistanceToPlaneWithSign(double A, double B, double C, double D, double x,
                                              double y, double z);
    // Normalised line equation a x + b y + c = 0 through p and q (x, y).
    static int mathLineEq2D(const double p[2], const double q[2], double& a, double& b, double& c);
    // Foot of the perpendicular from p on the line through (x1, y1) and
    // (x2, y2); returns its distance t from (x1, y1) along the line's unit
    // direction. A line shorter than m_NormalZero gives the foot (x1, y1), 0.
    static double mathPLCrossPoint2D(double x1, double y1, double x2, double y2, double px,
                                     double py, double& fx, double& fy);
    // Foot of the perpendicular from p on the line o + t d, t = ((p - o) . d) /
    // |d|^2. 0 (foot o, t 0) when |d| < m_NormalZero, else 1.
    static int mathPLCrossPoint(double ox, double oy, double oz, double dx, double dy, double dz,
                                double px, double py, double pz, double& fx, double& fy,
                                double& fz);
    static int mathPLCrossPoint(double ox, double oy, double oz, double dx, double dy, double dz,
                                double px, double py, double pz, double& fx, double& fy, double& fz,
                                double& t);
    // Distance from p to the segment ab (the foot clamped to the segment).
    static double mathDistanceToLine(const double a[3], const double b[3], const double p[3]);
    // Intersection (X, Y) of the lines p1p2 and p3p4, cleared first. 0 when a
    // line is shorter than m_NormalZero or the unit directions are parallel
    // (|cross| < 1e-4). With segments != 0 the point must also lie on both
    // segments, within 1e-7 of each segment's length beyond its ends.
    static int mathIntersectLine2D(double x1, double y1, double x2, double y2, double x3, double y3,
                                   double x4, double y4, double& X, double& Y, int segments);
    // 3D lines p1p2 and q1q2 (out cleared first): 0 when a line is shorter
    // than m_NormalZero, the lines are parallel (|d1 x d2| < 1e-4, unit
    // directions) or their distance dist exceeds tol; else out is the point of
    // the second line nearest the first and 1.
    static int mathIntersectLine(const double p1[3], const double p2[3], const double q1[3],
                                 const double q2[3], double tol, double& dist, double out[3]);
    // The segment form: the point must also lie on both segments, within 1e-7
    // of each segment's length beyond its ends.
    static int mathIntersectLine2(const double p1[3], const double p2[3], const double q1[3],
                                  const double q2[3], double tol, double& dist, double out[3]);
    // Distance between the straight lines p1p2 and q1q2; -1.0 when a line is
    // shorter than m_NormalZero or the lines are parallel.
    static double mathDistanceLine(const double p1[3], const double p2[3], const double q1[3],
                                   const double q2[3]);
    // Point where the line p + t dir meets the plane through q with normal n
    // (out cleared first). dir and n are normalised in place. 0 when the line
    // is within 1e-7 (cosine) of parallel to the plane.
    static int mathIntersectPointToPlane(double dir[3], const double p[3], double n[3],
                                         const double q[3], double out[3]);
    // Plane A x + B y + C z + D = 0 through p with normal n (normalised in
    // place); always 1.
    static int mathPlaneEquation(const double p[3], double n[3], double& A, double& B, double& C,
                                 double& D);
    // Plane through three points with unit normal; 0 (outputs 0) when they are
    // collinear.
    static int mathPlaneEquation(const double p[3], const double q[3], const double r[3], double& A,
                                 double& B, double& C, double& D);
    // The unit vector v with its component along the unit normal n removed;
    // 0 when 1 - |n . v| < 1e-7 (v along n).
    static int project_on_plane_vector(const double n[3], const double v[3], double out[3]);

    // ---- areas, centroid, volume ----
    // Triangle areas by Heron's formula (a collapsed triangle gives 0).
    static double mathArea2d(double x1, double y1, double x2, double y2, double x3, double y3);
    static double mathArea(const double a[3], const double b[3], const double c[3]);
    // Unsigned area of the polygon (xs[i], ys[i]), i < n; 0 for n <= 0.
    static double mathArea2d(int n, const double* xs, const double* ys);
    static double mathQuadArea(const double a[3], const double b[3], const double c[3],
                               const double d[3]);
    // Centroid and signed area (positive counter-clockwise) of a polygon;
    // outputs cleared first; 0 for n < 3 or a zero area.
    static int mathPolyCentroid(int n, const double* xs, const double* ys, double& cx, double& cy,
                                double& area);
    // Signed volume of a 4-node tetrahedron, 5-node pyramid (base 0..3, apex
    // 4), 6-node wedge (0 1 2 below, 3 4 5 above) or 8-node hexahedron (0..3
    // below, 4..7 above); positive when the lower face runs counter-clockwise
    // seen from the upper one (the tetrahedron: when (1-0) . ((2-0) x (3-0))
    // > 0). Other node counts give 0.0.
    static double mathVolume(int n, const double nodes[][3]);
    static double mathVolume(int n, const zel::MVector<double, 3>* nodes);

    // ---- matrices, rotation, coordinate systems ----
    // Inverse of the n x n row-major matrix A into inv by elimination; a
    // pivot below 1e-12 in magnitude is repaired by adding the last lower row
    // with a non-zero entry in that column. A is overwritten. 0 when A is
    // singular or n <= 0 (inv then holds partial work); entries of inv below
    // 1e-12 in magnitude are set to 0.
    static int mathMxInverse(double* A, int n, double* inv);
    // Right-handed rotation of (x, y, z) by deg about an axis; coordinates
    // below 1e-10 in magnitude are snapped to 0.
    static void mathRotateX(double deg, double& x, double& y, double& z);
    static void mathRotateY(double deg, double& x, double& y, double& z);
    static void mathRotateZ(double deg, double& x, double& y, double& z);
    // About the axis (ax, ay, az) through the origin, or through (cx, cy, cz).
    static void mathRotate(double deg, double ax, double ay, double az, double& x, double& y,
                           double& z);
    static void mathRotate(double deg, double cx, double cy, double cz, double ax, double ay,
                           double az, double& x, double& y, double& z);
    // Each of the n points becomes (p . ex, p . ey, p . ez).
    static void mathTranUCS(const double ex[3], const double ey[3], const double ez[3], int n,
                            double pts[][3]);
    // Global to local: M (rows = local axes) times the point; local to
    // global: the transpose. The 2D forms optionally subtract (GCS2UCS) or add
    // (UCS2GCS) the origin (ox, oy).
    static void mathGCS2UCS(double& x, double& y, double& z, const double M[3][3]);
    static void mathUCS2GCS(double& x, double& y, double& z, const double M[3][3]);
    static void mathGCS2UCS(double& x, double& y, const double M[2][2]);
    static void mathGCS2UCS(double& x, double& y, const double M[2][2], double ox, double oy);
    static void mathUCS2GCS(double& x, double& y, const double M[2][2]);
    static void mathUCS2GCS(double& x, double& y, const double M[2][2], double ox, double oy);
    // 4x4 helpers; C and out may alias the inputs.
    static void mathMxIdentity(double M[4][4]);
    static void mathMxCopy(const double src[4][4], double dst[4][4]);
    static void mathMxMult(const double A[4][4], const double B[4][4], double C[4][4]);
    static void mathVecMult(const double v[4], const double M[4][4], double out[4]);  // v M

    // ---- surface projections ----
    // Surfaces in their own frame, centred at the origin with the axis along
    // z: sphere of radius R; cylinder of radius R; cone of radius r0 at z = 0
    // and r1 at z = h; spheroid (x^2 + y^2) / a^2 + z^2 / c^2 = 1. The _normal
    // forms project along the surface normal (radially for sphere and
    // cylinder), the _mf_vector forms along dir (not normalised), taking the
    // intersection nearer to p. false (out unchanged) when there is no
    // projection, including when the result would not be finite.
    static bool project_on_plane_normal(const double p[3], const double a[3], const double b[3],
                                        const double c[3], double tol, double out[3]);
    // The plane A x + B y + C z = D (D on the right-hand side).
    static bool project_on_plane_normal(const double p[3], double A, double B, double C, double D,
                                        double tol, double out[3]);
    // Along dir onto the plane through a, b, c; false when dir is within
    // about 1 degree of the plane. The sixth argument is not read.
    static bool project_on_plane_mf_vector(const double p[3], const double dir[3],
                                           const double a[3], const double b[3], const double c[3],
                                           double ignored, double out[3]);
    // The same, false only when dir is within 1e-10 (cosine) of the plane.
    static bool project_on_plane_mf_vector_for_CuttingPlane(const double p[3], const double dir[3],
                                                            const double a[3], const double b[3],
                                                            const double c[3], double out[3]);
    static bool project_on_sphere_normal(const double p[3], double R, double tol, double out[3]);
    static bool project_on_sphere_mf_vector(const double p[3], const double dir[3], double R,
                                            double tol, double out[3]);
    // false when h <= 0 or p lies within tol of the axis; out keeps p.z.
    static bool project_on_cylinder_normal(const double p[3], double R, double h, double tol,
                                           double out[3]);
    // The fourth argument is not read.
    static bool project_on_cylinder_mf_vector(const double p[3], const double dir[3], double R,
                                              double ignored, double tol, double out[3]);
    // false when the foot lies outside the cone's slant segment.
    static bool project_on_cone_normal(const double p[3], double r0, double r1, double h,
                                       double tol, double out[3]);
    static bool project_on_cone_mf_vector(const double p[3], const double dir[3], double r0,
                                          double r1, double h, double tol, double out[3]);
    // Along the normal of the confocal spheroid through p; a point on the
    // axis goes to the pole on its side.
    static bool project_on_ellipsoid_normal(const double p[3], double a, double c, double tol,
                                            double out[3]);
    static bool project_on_ellipsoid_mf_vector(const double p[3], const double dir[3], double a,
                                               double c, double tol, double out[3]);
};

}  // namespace zel::lib
