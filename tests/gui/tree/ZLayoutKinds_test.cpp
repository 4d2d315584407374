/*
 * Checks how three kinds of layout place the members of a window and what least size they report:
 * one that files members in corners and along edges, one that shows a single member at a time, and
 * one that keeps margins. Arrange takes the room available, moves the members and returns the room
 * left over, while ComputeMinimumSize adds what the layout needs to the accumulators. Rectangles
 * include their last pixel, so 0 to 199 is 200 wide.
 */
#include "gui/tree/ZLayoutKinds.h"

#include <gtest/gtest.h>

#include <memory>

#include "io/ZXMLItem.h"
#include "tests/support/CatchException.h"
#include "tests/support/ZTestStyle.h"

namespace {

class LayoutKinds : public ::testing::Test {
protected:
    void SetUp() override {
        root.flags.root = true;
        style.metrics[kMetricDefLayoutSpace] = 4;
        window = std::make_unique<ZGenericControl>(&root, ZString("W"));
        window->Style = &style;
    }
    ZGenericControl* Member(int32_t width, int32_t height) {
        auto* c = new ZGenericControl(window.get(), ZString("M"));
        // Both sizes are the same, so the expected numbers do not depend on which one a layout
        // measures. The ratio of 0 keeps a member from stretching unless a test asks for it.
        c->Size = c->MinimumSize = ZPoint{width, height};
        c->LayoutRatio = ZPoint{0, 0};
        return c;
    }
    ZControl root;
    ZTestStyle style;
    // Declared last so that it is destroyed first, while the style it points to and its parent
    // still exist.
    std::unique_ptr<ZGenericControl> window;
};

TEST_F(LayoutKinds, CornerWithOnlyATopMember) {
    auto* corner = ZLayout::Make<ZCornerLayout>(window.get());
    // This changes only the corner layout's own gap. The edge keeps the 4 of the style, so the
    // rest begins at 12 + 4 + 2 = 18.
    corner->layoutSpace = 2;
    ZGenericControl* top = Member(30, 12);
    top->LayoutRatio.x = 100;
    top->LayoutPlacement = 1 | 4;
    corner->FileControl(top, 5);
    EXPECT_EQ(top->OwnerLayout, corner->GetEdge(5));
    // The strip is the row and its gap (12 + 4); the corner layout adds its own gap.
    EXPECT_EQ(corner->Arrange(window.get(), ZRect{0, 0, 199, 99}), (ZRect{0, 18, 199, 99}));
    EXPECT_EQ(top->Position, (ZPoint{0, 0}));
    EXPECT_EQ(top->Size.x, 200); // full width
}

TEST_F(LayoutKinds, CornersReplaceAndCentreTheirControls) {
    auto* corner = ZLayout::Make<ZCornerLayout>(window.get());
    ZGenericControl* first = Member(10, 10);
    ZGenericControl* second = Member(10, 10);
    ZGenericControl* left = Member(20, 30);
    second->LayoutPlacement = 5;
    corner->FileControl(first, 1);
    // A corner holds one control, so filing the second one lets go of the first. Filing also
    // resets the placement from 5 to 0.
    corner->FileControl(second, 1);
    corner->FileControl(left, 4);
    EXPECT_EQ(corner->GetCorner(1), second);
    EXPECT_EQ(first->OwnerLayout, nullptr);
    EXPECT_EQ(second->LayoutPlacement, 0);
    const ZRect rest = corner->Arrange(window.get(), ZRect{0, 0, 199, 99});
    // On the left 20 + 4 for the strip and 4 for the corner gap make 28; at the top 10 + 4 make
    // 14; on the right 199 - 10 - 4 is 185. Nothing is filed at the bottom, which stays at 99.
    EXPECT_EQ(rest, (ZRect{28, 14, 185, 99})); // strips plus the corner gap 4
    EXPECT_EQ(second->Position, (ZPoint{190, 0}));
    ZLayoutAccumulators acc;
    corner->ComputeMinimumSize(window.get(), acc);
    EXPECT_EQ(acc.consumedWidth, 24 + 10 + 4); // left strip (20 + gap), the corner column and a gap
    EXPECT_EQ(acc.consumedHeight, 10 + 4);
    delete second; // a control that goes leaves its corner empty
    EXPECT_EQ(corner->GetCorner(1), nullptr);
}

TEST_F(LayoutKinds, CornerTargetsFromTheElement) {
    auto* corner = ZLayout::Make<ZCornerLayout>(window.get());
    ZGenericControl* m = Member(5, 5);
    ZXMLItem element(ZString("control"));
    ZException missing = testsupport::CatchZException([&] { corner->ReadControlProperties(m, element); });
    EXPECT_EQ(missing.GetMessage().ToStdString(), "Could not find required attribute (target).");
    // Index 4 is the left edge, not a corner, so "corner4" is refused. Both failures must leave
    // the member without a layout.
    element.SetAttribute(ZHashedName::FromNarrow("target"), ZVariant(ZString("corner4")));
    ZException bad = testsupport::CatchZException([&] { corner->ReadControlProperties(m, element); });
    EXPECT_EQ(bad.GetMessage().ToStdString(), "Invalid target for corner layout.");
    EXPECT_EQ(m->OwnerLayout, nullptr);
    element.SetAttribute(ZHashedName::FromNarrow("target"), ZVariant(ZString("BOTTOM")));
    element.SetAttribute(ZHashedName::FromNarrow("space"), ZVariant(ZString("7")));
    corner->ReadControlProperties(m, element);
    EXPECT_EQ(m->OwnerLayout, corner->GetEdge(7));
    EXPECT_EQ(m->LayoutSpace, 7);
}

TEST_F(LayoutKinds, OverlayPlacesTheFirstVisibleAndMeasuresAll) {
    auto* overlay = ZLayout::Make<ZOverlayLayout>(window.get());
    ZGenericControl* a = Member(80, 10);
    ZGenericControl* b = Member(20, 40);
    ZGenericControl* c = Member(30, 30);
    for (ZControl* m : {(ZControl*)a, (ZControl*)b, (ZControl*)c})
        overlay->AddControl(m);
    // The hidden members still count for the least size: the width of 80 comes from the hidden one
    // and the height of 40 from the visible one. Showing another member therefore needs no more
    // room.
    a->flags.visible = c->flags.visible = false;
    ZLayoutAccumulators acc;
    overlay->ComputeMinimumSize(window.get(), acc);
    EXPECT_EQ(acc.innerMinimumWidth, 80);
    EXPECT_EQ(acc.innerMinimumHeight, 40);
    b->LayoutPlacement = 16;
    EXPECT_TRUE(overlay->Arrange(window.get(), ZRect{5, 5, 104, 54}).IsEmpty());
    EXPECT_EQ(b->Position, (ZPoint{5, 5}));
    EXPECT_EQ(b->Size, (ZPoint{100, 50}));
    // With no member visible nothing is used up, and the whole rectangle goes back to the caller.
    b->flags.visible = false;
    EXPECT_EQ(overlay->Arrange(window.get(), ZRect{5, 5, 104, 54}), (ZRect{5, 5, 104, 54}));
}

TEST_F(LayoutKinds, OccupyBorderKeepsMarginsAndNeverInverts) {
    ZOccupyBorderLayout border(window.get(), 10, 5, 10, 5);
    EXPECT_EQ(border.Arrange(window.get(), ZRect{0, 0, 199, 99}), (ZRect{10, 5, 189, 94}));
    // Margins are in style units, so at scale 2 the left margin of 10 takes 20 pixels and the
    // right edge moves to 199 - 20 = 179.
    style.scale = 2.0;
    EXPECT_EQ(border.Arrange(window.get(), ZRect{0, 0, 199, 99}), (ZRect{20, 10, 179, 89}));
    border.right = 1000;
    // Doubled by the scale, this margin no longer fits in an int32_t. The oversized right margin
    // stops at the left edge, 20, so one pixel of width remains.
    border.bottom = -2000000000; // any margin from a file
    const ZRect r = border.Arrange(window.get(), ZRect{0, 0, 199, 99});
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_EQ(r.right, 20);
    ZXMLItem element(ZString("occupyborder"));
    element.SetAttribute(ZHashedName::FromNarrow("y2"), ZVariant(ZString("9")));
    element.SetAttribute(ZHashedName::FromNarrow("x1"), ZVariant(ZString("3")));
    border.ReadProperties(element);
    EXPECT_EQ(border.left, 3);
    EXPECT_EQ(border.bottom, 9);
    // Back at scale 1 the consumed sizes are the plain sums of opposite margins, 10 + 10 and 5 +
    // 5.
    style.scale = 1.0;
    ZOccupyBorderLayout small(window.get(), 10, 5, 10, 5);
    ZLayoutAccumulators acc;
    small.ComputeMinimumSize(window.get(), acc);
    EXPECT_EQ(acc.consumedWidth, 20);
    EXPECT_EQ(acc.consumedHeight, 10);
    EXPECT_EQ(acc.innerMinimumWidth, 0);
    EXPECT_EQ(acc.innerMinimumHeight, 10);
}

} // namespace
