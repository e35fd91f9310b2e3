// zel::MColorGenerator: an endless sequence of well-separated display colours
// (one per load case, group, ...). Each colour advances the hue by the golden
// ratio conjugate 0.618033988749895 (modulo 1), so consecutive hues are far
// apart and never repeat; saturation is random, and the value (brightness)
// is random in [0.6, 1), so every colour stays clearly visible.
//
// Randomness comes from a generator of the object's own, a 15-bit linear
// congruential sequence (x = x * 214013 + 2531011 modulo 2^32, numbers are
// bits 16 to 30 of x, 0 to 32767), seeded with the tick count by the default
// constructor. Two generators seeded alike produce the same sequence, however
// their calls interleave, and the process's rand() is left alone.
//
// Colours are 32-bit values with red in the lowest byte, green in the next
// and blue in the third. Used by the thread that owns the object.
#pragma once
#include <cstdint>

#include "zel/export.h"

namespace zel {

class ZEL_API MColorGenerator {
public:
    MColorGenerator();                        // seeded with the tick count
    explicit MColorGenerator(uint32_t seed);  // a reproducible sequence
    virtual ~MColorGenerator();

    uint32_t GetNextColor();
    // The hue of the last colour (before the first: the random start), in [0, 1).
    double GetHue() const { return m_hue; }

    // A hue, saturation and value in [0, 1] (clamped; NaN reads as 0) as a
    // colour: hue 0 red, 1/3 green, 2/3 blue, through the sixths of the circle.
    static uint32_t HsvToColor(double hue, double saturation, double value);

private:
    int Rand();               // 0 to 32767
    double RandomFraction();  // four numbers as base-32768 digits: [0, 1)

    uint32_t m_state;
    double m_hue;
};

}  // namespace zel
