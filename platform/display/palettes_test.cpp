// The standard palettes the display's modes start with.
#include "pc/picture.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

// Checks the sizes and sample entries of both palettes as final 8-bit colours, after the 6-bit
// levels are widened.
TEST(Palette, StandardEntries) {
    const auto& p16 = standard_16_colours();
    ASSERT_EQ(p16.size(), 16u);
    EXPECT_EQ(p16[7], (Rgb{170, 170, 170}));
    EXPECT_EQ(p16[14], (Rgb{255, 255, 85}));
    const auto& p = standard_256_colours();
    ASSERT_EQ(p.size(), 256u);
    EXPECT_EQ(p[16], (Rgb{0, 0, 0}));
    EXPECT_EQ(p[31], (Rgb{255, 255, 255}));
    EXPECT_EQ(p[32], (Rgb{0, 0, 255}));
    EXPECT_EQ(p[40], (Rgb{255, 0, 0}));
    // Entry 124 is 32 + 3*24 + 20: block 3, hue 20, whose level 28 widens to 113.
    EXPECT_EQ(p[124], (Rgb{0, 113, 113}));
    EXPECT_EQ(p[125], (Rgb{0, 85, 113}));
    EXPECT_EQ(p[255], (Rgb{0, 0, 0}));
}

} // namespace
} // namespace pc
