// Geometry primitives of zel::lib: distances, angles, line and segment
// intersections, point-on-line and point-in-triangle tests, normals,
// projections, rotations and reflections, small fixed-size matrices,
// coordinate transforms, circles of a triangle, areas and element shrinkage.
//
// Points and vectors are arrays of 2 (2D) or 3 (3D) doubles; a matrix m[i][j]
// is row i, column j and acts on column vectors. Angles are in degrees; the
// functions convert with pi = 4 * atan(1.0) at each call. Fixed tolerances:
// 1e-8 for lengths and determinants, 0.99999999 for cosines, -1e-8 and
// 1.00000001 for segment parameters (a + t * (b - a) lies on segment ab when
// -1e-8 < t < 1.00000001), 1e+35 for a distance that cannot be formed, 0.001
// for the 3D line tests.
//
// Choices of this library:
// - rotation_matrix_about_general_axis_3d with p1 == p2 (axis shorter than
//   1e-8) writes the identity instead of a matrix of NaNs.
// - The matrix products and inverses compute into a temporary first, so the
//   output may be one of the inputs.
// - check_line_line_intersection_2d compares the signs of the signed areas
//   instead of multiplying them, so tiny or huge coordinates cannot underflow
//   or overflow the product into a wrong answer.
//
// Stateless; any thread.
#pragma once
#include "zel/export.h"

namespace zel::lib {

// ---- distances ----
ZEL_API double distance_2d(double x1, double y1, double x2, double y2);
ZEL_API double distance_2d(const double p[2], const double q[2]);
ZEL_API double distance_3d(double x1, double y1, double z1, double x2, double y2, double z2);
ZEL_API double distance_3d(const double p[3], const double q[3]);
// Distance from p to the line through a and b. On a vertical or horizontal
// line (p within 1e-8 of it) the result is the distance to the nearer of a, b.
ZEL_API double distance_line_point_2d(const double a[2], const double b[2], const double p[2]);
// The same for the line through a with direction dir; a point on a vertical or
// horizontal line gives |p - a|.
ZEL_API double distance_line_point_2d_vec(const double a[2], const double dir[2],
                                          const double p[2]);
// |(b - a) x (p - a)| / |b - a|; 1e+35 when |b - a| < 1e-8.
ZEL_API double distance_line_point_3d(const double a[3], const double b[3], const double p[3]);
ZEL_API double distance_segment_point_2d(const double a[2], const double b[2], const double p[2]);
ZEL_API double distance_segment_point_3d(const double a[3], const double b[3], const double p[3]);
// |n . (p - a)| with n the unit normal of plane abc; 0 for a degenerate plane.
ZEL_API double distance_plane_point_3d(const double a[3], const double b[3], const double c[3],
                                       const double p[3]);
ZEL_API double distance_plane_point_normal_3d(const double a[3], const double b[3],
                                              const double c[3], const double p[3]);
// |(p - q) . n|, n taken as a unit normal as given.
ZEL_API double distance_plane_point_3d(const double n[3], const double q[3], const double p[3]);
// Distance between p and its projection along dir onto plane abc.
ZEL_API double distance_plane_point_vector_3d(const double a[3], const double b[3],
                                              const double c[3], const double dir[3],
                                              const double p[3]);

// ---- angles (degrees) ----
// Signed angle from u = (x1, y1) to v = (x2, y2) in (-180, 180], by the law of
// cosines; 0 when either vector is (nearly) zero.
ZEL_API double angle_2d(double x1, double y1, double x2, double y2);
ZEL_API double angle_2d(double ox, double oy, double px, double py, double qx, double qy);
ZEL_API double angle_2d(const double o[2], const double p[2], const double q[2]);
ZEL_API double angle_2d(const double u[2], const double v[2]);
// Smallest interior angle of the triangle abc, in degrees: at each corner the
// angle between its two sides from the cross and dot products (atan2), which
// stays exact for slivers; 0 when a side has no length.
ZEL_API double triangle_smallest_angle_2d(const double a[2], const double b[2], const double c[2]);
// Unsigned angle in [0, 180].
ZEL_API double angle_3d(double x1, double y1, double z1, double x2, double y2, double z2);
ZEL_API double angle_3d(const double u[3], const double v[3]);
ZEL_API double angle_3d(const double o[3], const double p[3], const double q[3]);
// Inverse of rotation_matrix_from_euler_angle: angles about x, y and z.
ZEL_API void euler_angle_from_rotation_matrix(const double M[3][3], double& ax, double& ay,
                                              double& az);

// ---- intersections and relations ----
// Segments ab and cd. t (along ab) and s (along cd) are written whenever the
// determinant test passes, also when the answer is false.
ZEL_API bool intersect_line_line_2d(double x1, double y1, double x2, double y2, double x3,
                                    double y3, double x4, double y4, double& t, double& s);
ZEL_API bool intersect_line_line_2d(const double a[2], const double b[2], const double c[2],
                                    const double d[2], double& t, double& s);
// On true out = a + t * (b - a).
ZEL_API bool intersect_line_line_2d(const double a[2], const double b[2], const double c[2],
                                    const double d[2], double out[2]);
// Straight lines through a, b and c, d, unbounded.
ZEL_API bool intersect_line_line_2d_extension(const double a[2], const double b[2],
                                              const double c[2], const double d[2], double out[2]);
// Proper crossing: each segment's ends strictly on opposite sides of the
// other's line. Touching and collinear overlap give false.
ZEL_API bool check_line_line_intersection_2d(const double a[2], const double b[2],
                                             const double c[2], const double d[2]);
ZEL_API bool intersect_line_line_3d(const double a[3], const double b[3], const double c[3],
                                    const double d[3], double out[3]);
// On true t = |a - X| / |b - a| and s = |c - X| / |d - c| for the crossing X.
ZEL_API bool intersect_line_line_3d(const double a[3], const double b[3], const double c[3],
                                    const double d[3], double& t, double& s);
ZEL_API bool intersect_line_line_3d_extension(const double a[3], const double b[3],
                                              const double c[3], const double d[3], double out[3]);
ZEL_API bool intersect_triangle_line_3d(const double a[3], const double b[3], const double c[3],
                                        const double p[3], const double q[3]);
// Segment pq against the triangles abc and acd.
ZEL_API bool intersect_quadrilateral_line_3d(const double a[3], const double b[3],
                                             const double c[3], const double d[3],
                                             const double p[3], const double q[3]);
ZEL_API bool are_coplanar_3d(const double a[3], const double b[3], const double c[3],
                             const double d[3], const double e[3], const double f[3], double tol);

// ---- points on lines and in triangles ----
// "on": p within 1e-8 of an end, or between the ends (cosine of a-p-b within
// tol of -1). "in": strictly between the ends; an end gives false.
ZEL_API bool is_on_line_2d(double ax, double ay, double bx, double by, double px, double py,
                           double tol);
ZEL_API bool is_on_line_2d(const double a[2], const double b[2], const double p[2], double tol);
ZEL_API bool is_on_line_3d(double ax, double ay, double az, double bx, double by, double bz,
                           double px, double py, double pz, double tol);
ZEL_API bool is_on_line_3d(const double a[3], const double b[3], const double p[3], double tol);
ZEL_API bool is_on_line_3d(const double a[3], const double b[3], double px, double py, double pz,
                           double tol);
ZEL_API bool is_in_line_2d(double ax, double ay, double bx, double by, double px, double py,
                           double tol);
ZEL_API bool is_in_line_2d(const double a[2], const double b[2], const double p[2], double tol);
ZEL_API bool is_in_line_2d(const double a[2], const double b[2], double px, double py, double tol);
ZEL_API bool is_in_line_3d(double ax, double ay, double az, double bx, double by, double bz,
                           double px, double py, double pz, double tol);
ZEL_API bool is_in_line_3d(const double a[3], const double b[3], const double p[3], double tol);
ZEL_API bool is_in_line_3d(const double a[3], const double b[3], double px, double py, double pz,
                           double tol);
// t = 0 or 1 at an end (within tol), else |p - a| / |b - a| when p lies inside.
ZEL_API bool is_on_segment_3d(const double a[3], const double b[3], const double p[3], double tol,
                              double& t);
// Near a corner or an edge (tol), else by the sum of the angles seen from p.
ZEL_API bool is_in_triangle_2d(const double a[2], const double b[2], const double c[2],
                               const double p[2], double tol);
// In the plane frame of the triangle; the distance of p from the plane is not tested.
ZEL_API bool is_in_triangle_3d(const double a[3], const double b[3], const double c[3],
                               const double p[3], double tol);

// ---- normals, projections and bases ----
ZEL_API double normal_2d(const double u[2], const double v[2]);  // u.x * v.y - u.y * v.x
ZEL_API void normal_3d(const double a[3], const double b[3], const double c[3], double out[3]);
ZEL_API void normal_3d(const double u[3], const double v[3], double out[3]);
ZEL_API void cross_product_3d(const double a[3], const double b[3], const double c[3],
                              double out[3]);
ZEL_API void cross_product_3d(const double u[3], const double v[3], double out[3]);
// e1 = unit(u) (left as it was when |u| <= 1e-8); e2 = v minus its e1 part,
// normalised when longer than 1e-8.
ZEL_API void gram_schmidt_orthonormal_basis_3d(const double u[3], const double v[3], double e1[3],
                                               double e2[3]);
ZEL_API void project_on_line(const double a[3], const double b[3], const double p[3],
                             double out[3]);
ZEL_API void project_on_plane_normal(const double a[3], const double b[3], const double c[3],
                                     double p[3]);
ZEL_API void project_on_plane_normal(const double n[3], const double q[3], double p[3]);
ZEL_API void project_on_plane_vector(const double a[3], const double b[3], const double c[3],
                                     const double dir[3], double p[3]);

// ---- rotations, reflections and transforms (in place unless an output is named) ----
ZEL_API void rotate_2d(double& x, double& y, double deg);
ZEL_API void rotate_2d(double p[2], double deg);
ZEL_API void rotate_2d(double p[2], const double pivot[2], double deg);
ZEL_API void rotate_about_x_axis_3d(double p[3], double deg);
ZEL_API void rotate_about_y_axis_3d(double p[3], double deg);
ZEL_API void rotate_about_z_axis_3d(double p[3], double deg);
ZEL_API void rotation_matrix_about_x_axis_3d(double M[3][3], double deg);
ZEL_API void rotation_matrix_about_y_axis_3d(double M[3][3], double deg);
ZEL_API void rotation_matrix_about_z_axis_3d(double M[3][3], double deg);
// Right-handed rotation by deg about the direction from p1 to p2.
ZEL_API void rotation_matrix_about_general_axis_3d(double M[3][3], const double p1[3],
                                                   const double p2[3], double deg);
ZEL_API void rotate_about_general_axis_3d(double p[3], const double p1[3], const double p2[3],
                                          double deg);
// M = Rz(az) * Ry(ay) * Rx(ax).
ZEL_API void rotation_matrix_from_euler_angle(double M[3][3], double ax, double ay, double az);
ZEL_API void mirror_2d(double p[2], const double a[2], const double b[2]);
ZEL_API void mirror_through_xy_plane(double p[3], double k);  // z = k - (z - k)
ZEL_API void mirror_through_yz_plane(double p[3], double k);  // x = k - (x - k)
ZEL_API void mirror_through_zx_plane(double p[3], double k);  // y = k - (y - k)
ZEL_API void mirror_matrix_through_xy_plane(double M[3][3]);
ZEL_API void mirror_matrix_through_yz_plane(double M[3][3]);
ZEL_API void mirror_matrix_through_zx_plane(double M[3][3]);
ZEL_API void translate_2d(double& x, double& y, double dx, double dy);
ZEL_API void translate_2d(double p[2], double dx, double dy);
ZEL_API void translate_3d(double p[3], double dx, double dy, double dz);
ZEL_API void transform_2d(double p[2], double dx, double dy, double deg);  // rotate, then translate
ZEL_API void inverse_transform_2d(double p[2], double dx, double dy,
                                  double deg);  // untranslate, then rotate back
ZEL_API void transform_3d(double p[3], const double origin[3],
                          const double M[3][3]);  // M * p + origin
ZEL_API void inverse_transform_3d(double p[3], const double origin[3], const double M[3][3]);

// ---- small matrices and vectors ----
ZEL_API void copy_matrix_2x2(const double source[2][2], double target[2][2]);
ZEL_API void copy_matrix_3x3(const double source[3][3], double target[3][3]);
ZEL_API void copy_vector_2x1(const double source[2], double target[2]);
ZEL_API void copy_vector_3x1(const double source[3], double target[3]);
ZEL_API void identity_matrix_2x2(double target[2][2]);
ZEL_API void identity_matrix_3x3(double target[3][3]);
ZEL_API void zero_matrix_2x2(double target[2][2]);
ZEL_API void zero_matrix_3x3(double target[3][3]);
ZEL_API void zero_vector_2x1(double target[2]);
ZEL_API void zero_vector_3x1(double target[3]);
ZEL_API void zero_vector_3x1(float target[3]);
ZEL_API void multiply_matrix_2x2_matrix_2x2(const double A[2][2], const double B[2][2],
                                            double C[2][2]);
ZEL_API void multiply_matrix_3x3_matrix_3x3(const double A[3][3], const double B[3][3],
                                            double C[3][3]);
ZEL_API void multiply_matrix_2x2_vector_2x1(const double A[2][2], const double v[2], double out[2]);
ZEL_API void multiply_matrix_3x3_vector_3x1(const double A[3][3], const double v[3], double out[3]);
ZEL_API void multiply_matrix_3x3_vector_3x1(const float A[3][3], const float v[3], float out[3]);
// The zero matrix when |det| < 1e-8.
ZEL_API void inverse_matrix_2x2(const double A[2][2], double out[2][2]);
ZEL_API void inverse_matrix_3x3(const double A[3][3], double out[3][3]);

// ---- areas, circles and element shapes ----
ZEL_API double triangle_area_2d(const double a[2], const double b[2], const double c[2]);  // Heron
ZEL_API double triangle_area_3d(const double a[3], const double b[3], const double c[3]);
// Positive when a, b, c run counter-clockwise.
ZEL_API double signed_triangle_area_2d(const double a[2], const double b[2], const double c[2]);
ZEL_API double quadrilateral_area_2d(const double a[2], const double b[2], const double c[2],
                                     const double d[2]);
ZEL_API double quadrilateral_area_3d(const double a[3], const double b[3], const double c[3],
                                     const double d[3]);
// Signed area of the ring through points[0] .. points[n - 1], the last joined
// back to the first (a ring stored closed, its first point repeated at the
// end, gives the same area): positive when the ring runs counter-clockwise.
// Point is any record with double members x and y. The shoelace sum is
// taken about the first point, so rings far from the origin keep their
// digits; fewer than three points give 0.
template <class Point>
double ring_signed_area_2d(const Point* points, int n) {
    if (n < 3) return 0.0;
    const double x0 = points[0].x, y0 = points[0].y;
    double sum = 0.0;
    for (int i = 1; i + 1 < n; ++i)
        sum += (points[i].x - x0) * (points[i + 1].y - y0) -
               (points[i + 1].x - x0) * (points[i].y - y0);
    return sum / 2;
}
// centre and r stay 0 for a (nearly) flat triangle.
ZEL_API void circumscribed_circle_2d(const double a[2], const double b[2], const double c[2],
                                     double centre[2], double& r);
// r is negative for a clockwise triangle.
ZEL_API void inscribed_circle_2d(const double a[2], const double b[2], const double c[2],
                                 double centre[2], double& r);
// Corners of a band of width w along ab: mode 1 centred on ab, 2 on its left,
// 3 on its right; any other mode writes nothing.
ZEL_API void line_rectangle_2d(const double a[2], const double b[2], int mode, double w,
                               double c1[2], double c2[2], double c3[2], double c4[2]);
// Nodes of 3 doubles move towards the element's centroid: x = m + (x - m) * f.
// Nothing happens when f < 1e-8 or f > 0.99999999.
ZEL_API void line_shrinkage(double p1[3], double p2[3], double f);
ZEL_API void triangle_shrinkage(double p1[3], double p2[3], double p3[3], double f);
ZEL_API void tetrahedron_shrinkage(double p1[3], double p2[3], double p3[3], double p4[3],
                                   double f);
ZEL_API void pentahedron_shrinkage(double p1[3], double p2[3], double p3[3], double p4[3],
                                   double p5[3], double p6[3], double f);
ZEL_API void hexahedron_shrinkage(double p1[3], double p2[3], double p3[3], double p4[3],
                                  double p5[3], double p6[3], double p7[3], double p8[3], double f);

}  // namespace zel::lib
