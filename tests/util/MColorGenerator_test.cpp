/*
 * Checks the colour generator. Each GetNextColor call moves the hue on by the golden-ratio step
 * and returns a packed colour with the top byte clear. Generators given the same seed produce the
 * same sequence, and the default constructor takes its seed from the tick count. HsvToColor is
 * checked on its own against fixed colours.
 */
#include "zel/util/MColorGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zel/platform/tickcount.h"

using zel::MColorGenerator;

namespace {

std::vector<uint32_t> Take(MColorGenerator& g, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(g.GetNextColor());
    return out;
}

// Colours are packed as 0x00BBGGRR: red in the low byte and blue in bits 16 to 23.
int Red(uint32_t c) { return c & 0xFF; }
int Green(uint32_t c) { return (c >> 8) & 0xFF; }
int Blue(uint32_t c) { return (c >> 16) & 0xFF; }

}  // namespace

TEST(MColorGenerator, GeneratorsSeededAlikeGiveOneSequence) {
    // Created within one tick: retry until both constructions fall in the same millisecond.
    bool compared = false;
    // There are up to 1000 tries. A try counts only if the tick did not change across both
    // constructions, so both generators got the same seed.
    for (int attempt = 0; attempt < 1000 && !compared; ++attempt) {
        uint32_t before = zel::platform::GetTickCount();
        MColorGenerator a, b;
        if (zel::platform::GetTickCount() != before) continue;
        EXPECT_EQ(a.GetHue(), b.GetHue());
        EXPECT_EQ(Take(a, 50), Take(b, 50));
        compared = true;
    }
    ASSERT_TRUE(compared);

    // Each generator has its own sequence: interleaved calls do not disturb it.
    MColorGenerator x(42), y(42), z(43);
    std::vector<uint32_t> xs, ys;
    for (int i = 0; i < 30; ++i) {
        xs.push_back(x.GetNextColor());
        z.GetNextColor();
        ys.push_back(y.GetNextColor());
    }
    EXPECT_EQ(xs, ys);
    EXPECT_NE(Take(z, 30), Take(x, 30));
}

TEST(MColorGenerator, EveryColourStepsTheHueByTheGoldenRatioAndShowsIt) {
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
        MColorGenerator g(seed);
        double hue = g.GetHue();
        ASSERT_GE(hue, 0.0);
        ASSERT_LT(hue, 1.0);
        for (int i = 0; i < 200; ++i) {
            uint32_t c = g.GetNextColor();
            // The step is the golden-ratio fraction 0.618..., and floor wraps the hue back into
            // [0, 1). The test compares the hue exactly.
            double want = hue + 0.618033988749895;
            want -= std::floor(want);
            ASSERT_EQ(g.GetHue(), want) << "seed " << seed << " colour " << i;
            hue = want;
            EXPECT_EQ(c >> 24, 0u);
            // The brightest channel carries the value (at least 0.6), the
            // darkest the grey share; which is which follows the sixth of the circle.
            int r = Red(c), gr = Green(c), b = Blue(c);
            // The sixth is capped at 5 in case hue times 6 comes out as 6. The 152 leaves one step
            // below 0.6 * 255 = 153 for truncation.
            int sixth = std::min(5, static_cast<int>(hue * 6));
            const int* maxCh[6] = {&r, &gr, &gr, &b, &b, &r};
            const int* minCh[6] = {&b, &b, &r, &r, &gr, &gr};
            EXPECT_GE(*maxCh[sixth], 152) << "hue " << hue;
            EXPECT_GE(*maxCh[sixth], std::max({r, gr, b}) - 1) << "hue " << hue;
            EXPECT_LE(*minCh[sixth], std::min({r, gr, b}) + 1) << "hue " << hue;
        }
    }
}

TEST(MColorGenerator, HsvToColorFollowsTheSixthsOfTheHueCircle) {
    struct Case {
        double h, s, v;
        uint32_t want;
    } cases[] = {
        {0.0, 1, 1, 0x0000FF},        {1.0 / 6, 1, 1, 0x00FFFF},    {2.0 / 6, 1, 1, 0x00FF00},
        {0.5, 1, 1, 0xFFFF00},        {4.0 / 6, 1, 1, 0xFF0000},    {5.0 / 6, 1, 1, 0xFF00FF},
        {1.0, 1, 1, 0x0000FF},        {0.25, 1, 1, 0x00FF7F},       {0.0, 0, 0.5, 0x7F7F7F},
        {0.0, 0.5, 1, 0x7F7FFF},      {0.75, 1, 0.2, 0x330019},     {-0.5, 2, 3, 0x0000FF},
        {NAN, NAN, 1, 0xFFFFFF},
    };
    // Channels are truncated, so 0.5 * 255 = 127.5 gives 0x7F. Hue 1.0 gives red like 0.0, and h
    // -0.5 with s 2 and v 3 also gives full red. NaN hue and saturation with value 1 give white.
    for (const Case& c : cases)
        EXPECT_EQ(MColorGenerator::HsvToColor(c.h, c.s, c.v), c.want) << c.h << " " << c.s << " " << c.v;
}
