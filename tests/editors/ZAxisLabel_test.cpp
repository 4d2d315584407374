// A new axis label before the axis code fills it, and a copy sharing its
// caption.

#include "editors/ZAxisLabel.h"

#include <gtest/gtest.h>

#include "base/ZCaption.h"
#include "gui/markup/ZCaptions.h"

namespace {

TEST(AxisLabel, ANewLabelHoldsAnEmptyCaptionOfItsOwn) {
    ZAxisLabel label;
    EXPECT_EQ(label.caption.ShareCount(), 1);
    EXPECT_TRUE(ZCaptions::GetText(label.caption).IsEmpty());
    EXPECT_EQ(label.value, 0.0);
    EXPECT_EQ(label.level, 0);
    EXPECT_EQ(label.marker, -1);
    EXPECT_EQ(label.size, 0);

    ZAxisLabel other;
    EXPECT_FALSE(other.caption.SharesWith(label.caption));
    other.Set(0.25, ZCaptionPtr("1 kHz", ZAxisLabel::kTextLayout), 2);
    ZAxisLabel copy = other;
    EXPECT_TRUE(copy.caption.SharesWith(other.caption));
    EXPECT_EQ(other.caption.ShareCount(), 2);
    EXPECT_EQ(ZCaptions::GetText(copy.caption).ToStdString(), "1 kHz");
    EXPECT_EQ(copy.level, 2);
}

} // namespace
