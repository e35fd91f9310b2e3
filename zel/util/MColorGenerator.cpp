/*
 * Produces a sequence of distinct colours: each constructor seeds a private LCG and draws a random
 * starting hue, and GetNextColor steps the hue by the golden constant, draws saturation and value,
 * and converts them through HsvToColor.
 */
#include "zel/util/MColorGenerator.h"

#include <cmath>

#include "zel/platform/tickcount.h"

namespace zel {

namespace {

constexpr double kGoldenStep = 0.618033988749895;

double Clamp01(double x) {
    // The negated test sends NaN to 0.
    if (!(x > 0.0)) return 0.0;  // also NaN
    return x < 1.0 ? x : 1.0;
}

// Truncates, so 1.0 maps to 255 and 0.5 to 127.
uint32_t Channel(double c) { return static_cast<uint32_t>(static_cast<int>(c * 255.0)) & 0xFFu; }

}  // namespace

MColorGenerator::MColorGenerator() : MColorGenerator(platform::GetTickCount()) {}

// m_state is initialised before m_hue, so the first four random numbers make the starting hue.
MColorGenerator::MColorGenerator(uint32_t seed) : m_state(seed), m_hue(0.0) { m_hue = RandomFraction(); }

MColorGenerator::~MColorGenerator() = default;

int MColorGenerator::Rand() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFFu);
}

double MColorGenerator::RandomFraction() {
    const double base = 32768.0;
    double r1 = Rand(), r2 = Rand(), r3 = Rand(), r4 = Rand();
    // Even with all digits 32767 the sum is 1 - 32768^-4, so the result stays below 1.
    return r1 / base + r2 / (base * base) + r3 / (base * base * base) + r4 / (base * base * base * base);
}

uint32_t MColorGenerator::GetNextColor() {
    double h = m_hue + kGoldenStep;
    m_hue = h - std::floor(h);
    double saturation = RandomFraction();
    double value = 0.6 + 0.4 * RandomFraction();
    return HsvToColor(m_hue, saturation, value);
}

uint32_t MColorGenerator::HsvToColor(double hue, double saturation, double value) {
    const double h = Clamp01(hue), s = Clamp01(saturation), v = Clamp01(value);
    double r, g, b;
    // Example: h = 0.25 gives g 1, r (1/3 - 0.25) * 6 = 0.5, b 0; h in [0, 1/6] falls to the last
    // branch.
    if (h > 1.0 / 6 && h <= 2.0 / 6) {
        g = 1, r = (2.0 / 6 - h) * 6, b = 0;
    } else if (h > 2.0 / 6 && h <= 3.0 / 6) {
        g = 1, b = (h - 2.0 / 6) * 6, r = 0;
    } else if (h > 3.0 / 6 && h <= 4.0 / 6) {
        b = 1, g = (4.0 / 6 - h) * 6, r = 0;
    } else if (h > 4.0 / 6 && h <= 5.0 / 6) {
        b = 1, r = (h - 4.0 / 6) * 6, g = 0;
    } else if (h > 5.0 / 6) {
        r = 1, b = (1 - h) * 6, g = 0;
    } else {
        r = 1, g = h * 6, b = 0;
    }
    // Blends from white (s = 0) to the pure hue (s = 1), then scales by v.
    auto shade = [s, v](double c) { return (s * c + 1 - s) * v; };
    return Channel(shade(r)) | (Channel(shade(g)) << 8) | (Channel(shade(b)) << 16);
}

}  // namespace zel
