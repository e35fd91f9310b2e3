// Scalar helpers of zel::lib: zero and equality tests with the fixed
// tolerance 1e-8, rounding, angle conversion and small utilities. Stateless;
// any thread.
#pragma once
#include "zel/export.h"

namespace zel::lib {

ZEL_API bool is_zero(double x);                         // |x| < 1e-8
ZEL_API bool is_not_zero(double x);                     // |x| > 1e-8
ZEL_API bool isequal(double a, double b);               // |a - b| < 1e-8
ZEL_API bool is_equal3(double a, double b, double c);   // |a - b| <= 1e-8 and |a - c| < 1e-8
ZEL_API bool approximate(double a, double b, double tol);  // b - tol <= a <= b + tol
ZEL_API void chop(double& x);                           // x = 0 when |x| < 1e-8
ZEL_API int round_off(double x);  // truncate; +1 when the remainder > 0.49999999
ZEL_API int round_up(double x);   // truncate; +1 when the remainder > 1e-8
ZEL_API double degree(double rad);
ZEL_API double radian(double deg);
ZEL_API double factorial(int n);  // 1.0 for n < 2, else n * (n - 1) * ... * 2 in doubles
ZEL_API double maximum3(double a, double b, double c);
ZEL_API double minimum3(double a, double b, double c);
ZEL_API void bound3(double a, double b, double c, double& min, double& max);

}  // namespace zel::lib
