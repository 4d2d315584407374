// The colour of graph elements from a style colour index, as a preset file
// may give any index: the style's colours 0 to 9, the custom colour and the
// factor on them, and the neutral colour for every other index.

#include "gui/styles/ZGraphColor.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/software/ZDrawerToZBitmap.h"
#include "tests/support/ZTexturedTestStyle.h"

namespace {

TEST(GraphColor, StyleIndexesCustomColoursAndTheNeutralColour) {
    ZTexturedTestStyle style; // colour i is opaque i x 111111
    style.colors[3] = ZColor(0x80333333u);
    ZDrawerToZBitmap drawer(nullptr, &style);
    struct Case {
        int32_t index;
        uint32_t custom;
        float factor;
        uint32_t expected;
    } cases[] = {
        {2, 0x00FFFFFF, 1.0f, 0xFF222222}, {9, 0x00FFFFFF, 0.5f, 0x7F999999},
        {0, 0x00FFFFFF, 0.0f, 0x01000000}, // custom alpha 0 and factor 0: still alpha 1
        {3, 0xFF00FF00, 1.0f, 0x8000FF00}, // (255 + 1) x 128 >> 8
        {3, 0x40FF0000, 0.0f, 0x01FF0000}, {-1, 0x00FFFFFF, 1.0f, 0},
        {10, 0xFF00FF00, 1.0f, 0},         {INT32_MAX, 0x00FFFFFF, 1.0f, 0},
        {INT32_MIN, 0x80FF0000, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveGraphColor(&drawer, c.index, ZColor(c.custom), c.factor).value, c.expected)
            << c.index << " " << std::hex << c.custom;
    // Without a drawer the style colour is opaque black; the index is checked all the same.
    EXPECT_EQ(ResolveGraphColor(nullptr, 4, ZColor(0x00FFFFFFu), 1.0f).value, 0xFF000000u);
    EXPECT_EQ(ResolveGraphColor(nullptr, 12, ZColor(0x00FFFFFFu), 1.0f).value, 0u);
}

} // namespace
