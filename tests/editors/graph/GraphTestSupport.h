#pragma once
// What the graph tests share: a drawer style whose every font is the box
// font (7 pixels a character, lines 12 high), so label sizes are sums.

#include <string>

#include "base/ZCaption.h"
#include "graphics/ZDrawerServices.h"
#include "gui/markup/ZCaptions.h"
#include "tests/support/ZBoxFont.h"
#include "tests/support/ZRecordingDrawer.h"

namespace graphtest {

struct BoxFontStyle : ZDrawerStyle {
    testsupport::ZBoxFont font;
    ZFont* GetFont(int32_t, ZDrawerControl*) override { return &font; }
};

// A recording drawer that measures with the box font.
class MeasuringDrawer : public ZRecordingDrawer {
public:
    MeasuringDrawer(int32_t width = 400, int32_t height = 300)
        : ZRecordingDrawer(width, height, nullptr, &style) {}
    BoxFontStyle style;
};

inline std::string Text(const ZCaptionPtr& caption) {
    return ZCaptions::GetText(caption).ToStdString();
}

} // namespace graphtest
