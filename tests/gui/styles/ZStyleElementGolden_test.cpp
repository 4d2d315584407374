// Elements painted by the software drawer, compared with golden pictures.

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/styles/ZStyleElement.h"
#include "gui/tree/ZControl.h"
#include "tests/gui/styles/StyleElementTestHost.h"
#include "tests/support/GoldenImage.h"

namespace {

// Corners, edges and middle of a nine-part image told apart by colour, with
// a soft diagonal so that resampling shows.
TestPicture FramePicture(int side, int corner) {
    TestPicture p{side, side, {}};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // With side 16 and corner 4, columns and rows 0-3 and 12-15 count as edge; a pixel
            // that is edge in both directions is a corner.
            const bool edgeX = x < corner || x >= side - corner, edgeY = y < corner || y >= side - corner;
            uint32_t c = edgeX && edgeY ? 0xFFE04020u : edgeX || edgeY ? 0xFF2060E0u : 0xC0F0F0F0u;
            // The ramp is added to the whole pixel, so it raises blue and, past 255, carries one
            // into green; red and alpha stay as chosen.
            c += (uint32_t)((x + y) * 3);
            p.pixels.push_back(c);
        }
    return p;
}

// A strip of frames: frame f is a disc whose grey grows with f.
TestPicture DiscStrip(int side, int frames) {
    // Frames are stacked downwards: side 24 with 8 frames gives a picture of 24 x 192.
    TestPicture p{side, side * frames, {}};
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Doubled coordinates keep the centre, which lies between two pixels, in whole
                // numbers: side 24 runs from -23 to 23 in steps of 2.
                const int dx = 2 * x - side + 1, dy = 2 * y - side + 1;
                // The radius is one pixel short of half the side, leaving a transparent rim around
                // each disc.
                const bool inside = dx * dx + dy * dy <= (side - 2) * (side - 2);
                // Frame 0 gets 40 and frame 7 gets 215; past frame 8 the grey would no longer fit
                // its byte.
                const uint32_t g = (uint32_t)(40 + f * 25);
                p.pixels.push_back(inside ? 0xFF000000u | g << 16 | g << 8 | (g / 2) : 0x00000000u);
            }
    return p;
}

class ElementGolden : public ::testing::Test {
protected:
    StyleElementTestHost host;
    ZControl root;
    ZBitmap target{ZSize{64, 48}};
    ZDrawerToZBitmap drawer;

    void SetUp() override {
        root.flags.root = true;
        // Translucent and empty source pixels let this opaque grey through, so blending shows in
        // the pictures too.
        target.Fill(ZColor(0xFF303030));
        drawer.SetTarget(&target);
    }
    void Read(ZStyleElement& e, const std::string& xml, int32_t mode) {
        auto item = StyleElementTestHost::Element(xml);
        e.Read(*item, host, mode);
    }
};

TEST_F(ElementGolden, NinePartBorderAtScaleOnePointFive) {
    host.scale = 1.5;
    host.AddImage("frame", FramePicture(16, 4));
    ZStyleElement e;
    Read(e, "<b><normal><image id='frame' hcorner='4' vcorner='4'/></normal></b>", 1);
    // The 16-pixel source is already scaled by 1.5 once read, so the host needs its scale and
    // image before Read.
    ASSERT_EQ(e.states[kStateNormal].images[0]->bitmap.GetSize(), (ZSize{24, 24}));
    e.Paint(&root, drawer, ZRect{3, 5, 60, 42}, kControlEnabled, true);
    testsupport::ExpectGolden(target, "styles", "nine_part_border_1_5");
}

TEST_F(ElementGolden, ColorizedStripFrame) {
    host.AddImage("strip", DiscStrip(24, 8));
    ZStyleElement e;
    Read(e, "<knob><normal changecolorbycolorize='255'><image id='strip'/></normal></knob>", -1);
    double value = 0.43, origin = 0;
    e.BindValue(&value, &origin, false, false, std::numbers::pi / 4);
    // The tint belongs to the control handed to Paint, not to the element, and has to be set
    // before painting.
    root.ColorizeTint = ZColor(0xFF20A040);
    e.Paint(&root, drawer, ZRect{4, 4, 43, 43}, kControlEnabled, true);
    testsupport::ExpectGolden(target, "styles", "colorized_strip_frame");
}

TEST_F(ElementGolden, ArcBetweenOriginAndValue) {
    // Two frames, of grey 40 and 65, are enough to tell them apart.
    host.AddImage("strip", DiscStrip(32, 2));
    ZStyleElement e;
    Read(e, "<arc><normal><image id='strip'/></normal></arc>", 1);
    double value = 0.8, origin = 0.25;
    e.BindValue(&value, &origin, false, true, std::numbers::pi / 4);
    e.Paint(&root, drawer, ZRect{8, 4, 47, 43}, kControlEnabled, true);
    testsupport::ExpectGolden(target, "styles", "arc_from_origin_to_value");
}

} // namespace
