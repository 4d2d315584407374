// The view of a buffer that the curve painter reads.

#include <gtest/gtest.h>

#include "audio/ZAudioSamples.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZSampleCurves.h"

namespace {

// Each channel holds one constant level, so the column looked at does not matter and a mix-up of
// channels would show as swapped colours.
TEST(ZAudioSamples, HandsTheCurvePainterItsFloatChannels) {
    ZAudioSamples samples;
    samples.SetSize(2, 300);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 300; ++i)
            samples.Channel(c)[i] = c == 0 ? 0.5f : -0.5f;
    const ZSampleBufferView view = samples.GetSampleView();
    ASSERT_EQ(view.channelCount, 2);
    EXPECT_EQ(view.length, 300);
    // The same address, not just equal values: the view borrows the channel memory, so the samples
    // must outlive it.
    EXPECT_EQ(view.channels[1], samples.Channel(1));

    ZBitmap target(ZSize{30, 20});
    // Cleared first, so the colours found below can only come from the painter.
    target.Fill(ZColor(0));
    PaintSampleCurves(view, target, false, 0, 299, -1, 1, ZColor(0xFFFF0000u), ZColor(0xFF0000FFu), 0);
    EXPECT_EQ(target.At(12, 5).RGB(), 0xFF0000u);
    EXPECT_EQ(target.At(12, 15).RGB(), 0x0000FFu);
}

} // namespace
