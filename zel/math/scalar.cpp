#include "zel/math/scalar.h"

#include <cmath>

namespace zel::lib {

bool is_zero(double x) { return std::fabs(x) < 1e-8; }
bool is_not_zero(double x) { return std::fabs(x) > 1e-8; }
bool isequal(double a, double b) { return std::fabs(a - b) < 1e-8; }
bool is_equal3(double a, double b, double c) { return std::fabs(a - b) <= 1e-8 && std::fabs(a - c) < 1e-8; }
bool approximate(double a, double b, double tol) { return b - tol <= a && a <= b + tol; }

void chop(double& x) {
    if (std::fabs(x) < 1e-8) x = 0.0;
}

// Truncation of a value outside the int range is undefined in C++; such
// values saturate to the nearest int and NaN gives 0.
static int TruncateToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(x);
}

int round_off(double x) {
    int n = TruncateToInt(x);
    return (x - n > 0.49999999 && n < 2147483647) ? n + 1 : n;
}

int round_up(double x) {
    int n = TruncateToInt(x);
    return (x - n > 1e-8 && n < 2147483647) ? n + 1 : n;
}

double degree(double rad) { return rad * 180.0 / (4.0 * std::atan(1.0)); }
double radian(double deg) { return 4.0 * std::atan(1.0) * deg / 180.0; }

double factorial(int n) {
    double r = 1.0;
    // From 171 on the product is infinite; stopping there gives the same
    // result without walking down from a huge n.
    for (int k = n; k >= 2 && r != HUGE_VAL; --k) r *= k;
    return r;
}

double maximum3(double a, double b, double c) {
    double m = a > b ? a : b;
    return m > c ? m : c;
}

double minimum3(double a, double b, double c) {
    double m = a < b ? a : b;
    return m < c ? m : c;
}

void bound3(double a, double b, double c, double& min, double& max) {
    min = minimum3(a, b, c);
    max = maximum3(a, b, c);
}

}  // namespace zel::lib
