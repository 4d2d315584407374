// The demonstration window: a window built from its layout description
// (side, grid and linear layouts, labels, trackers with values, a panel and
// buttons), its arrangement, and its picture through the software drawer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZElementCreators.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/gui/windows/WindowFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"
#include "tests/support/ZTestStyle.h"
#include "values/ZUnitValues.h"

namespace demowindow {

using testsupport::N;

// Paints each kind of control plainly: the window and panels as filled
// boxes, labels as text, trackers as a bar from the value's origin to its
// position with the value's text, everything else as a framed button.
class DemoStyle : public ZTestStyle {
public:
    // The stream lives only inside this constructor, so the font has to be loaded here and the
    // file must exist at this path on the machine that runs the tests. The text in the golden
    // picture is drawn with this face, so another font would change the picture.
    DemoStyle() {
        ZFileStream stream(N("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), kZFileRead);
        font.LoadFromData(stream, false, false, 11, 0);
    }
    // Both arguments are ignored, so the same font serves whatever control and index is asked for.
    // The pointer refers to a member: the caller must not delete it, and it is valid only as long
    // as the style lives.
    ZFont* GetFont(int32_t, ZDrawerControl*) override { return &font; }

    // Every call records the control first and then paints by ControlType in coordinates local to
    // the control, with 0,0 at its top left corner. It returns true for each kind, including those
    // that fall into the default branch.
    bool PaintControl(ZControl* c, ZDrawer* d) override {
        painted.push_back(c);
        // The right and bottom edges of a ZRect are inclusive here, hence the minus one: a control
        // 60 wide and 16 high covers 0 to 59 and 0 to 15.
        const ZRect all{0, 0, c->Size.x - 1, c->Size.y - 1};
        const uint8_t centred = kTextCenter | kTextCenterV | kTextSingleLine;
        switch (c->ControlType) {
        case 2: { // window
            d->FillRectangle(all, ZColor(0xFF202830), kBlendCopy);
            // A caption height of zero or less means no title bar, so neither the bar nor its text
            // is drawn. A height of 20 fills rows 0 to 19.
            const int32_t title = GetCaptionMetric(2, c->CaptionType, true);
            if (title > 0) {
                d->FillRectangle(ZRect{0, 0, all.right, title - 1}, ZColor(0xFF384858), kBlendCopy);
                d->AlignedTextOut(font, ZRect{0, 0, all.right, title - 1}, c->CaptionText, centred,
                                  ZColor(0xFFF0F4F8), kBlendAlphaBlend);
            }
            break;
        }
        case 3: // panel
            d->FillRectangle(all, ZColor(0xFF2C3A48), kBlendCopy);
            d->Rectangle(all, ZColor(0xFF4A6078), kBlendCopy);
            break;
        case 7: // label
            d->AlignedTextOut(font, all, c->CaptionText, kTextCenterV | kTextSingleLine, ZColor(0xFFE0E8F0),
                              kBlendAlphaBlend);
            break;
        case 11: { // tracker
            d->FillRectangle(all, ZColor(0xFF151C24), kBlendCopy);
            // The cast yields null for a control that holds no value, and a holder may still have
            // no value set. In both cases only the dark background is painted.
            auto* holder = dynamic_cast<ZGenericValueControl*>(c);
            if (holder && holder->value) {
                // Origin and position are used as fractions of the width. In a tracker 101 wide,
                // an origin of 0.5 and a position of 0.25 give a = 50 and b = 25, so the bar
                // covers columns 25 to 50.
                const double origin = holder->value->GetOriginPosition(), at = holder->value->GetPosition();
                const int32_t a = (int32_t)(origin * (c->Size.x - 1)), b = (int32_t)(at * (c->Size.x - 1));
                // The value may lie on either side of its origin, so min and max put the edges in
                // order; without them a value below its origin would give a rectangle with left
                // greater than right. The bar keeps two rows free above and below.
                d->FillRectangle(ZRect{std::min(a, b), 2, std::max(a, b), all.bottom - 2}, ZColor(0xFF3090D0),
                                 kBlendCopy);
                d->AlignedTextOut(font, all, holder->value->GetText(), centred, ZColor(0xFFFFFFFF),
                                  kBlendAlphaBlend);
            }
            break;
        }
        default: // buttons and the rest
            d->FillRectangle(all, ZColor(0xFF50627A), kBlendCopy);
            d->Rectangle(all, ZColor(0xFF8CA0B8), kBlendCopy);
            d->AlignedTextOut(font, all, c->CaptionText, centred, ZColor(0xFFFFFFFF), kBlendAlphaBlend);
            break;
        }
        return true;
    }

    ZFont font;
};

// Fixture that brings up the whole window module on the headless system, loads the layout
// description into a window and shows it, so that each test starts with a window already arranged
// and painted. Tests find controls through Named and compare edges through RectOf.
class DemoWindow : public ::testing::Test {
protected:
    // The order matters: the font library comes before the style, which loads a font in its
    // constructor, and the module with its root control comes before the window built on that
    // root.
    void SetUp() override {
        InitFontLibrary();
        // A copy of the process-wide settings is taken before the module starts, so that TearDown
        // can undo whatever the module or the test changes in them.
        saved = GlobalSettings();
        module = std::make_unique<ZWindowsModule>();
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        // The raw pointer has to be taken now, because the unique_ptr is moved into the module
        // below and is null afterwards. The module owns the system; headless only refers to it.
        headless = system.get();
        style = new DemoStyle; // the manager deletes it with its last reference
        module->InitializeGui(nullptr, style, std::move(system));

        layout.LoadFile(
            ZString::FromUTF8(std::string(TESSARAY_SOURCE_DIR) + "/tests/fixtures/gui/demo-window.xml"));
        window = std::make_unique<ZGenericControl>(module->GetRootControl(), ZString());
        window->ControlType = 2;
        window->ReadProperties(layout);
        window->flags.sizeFollowsMinimum = false;
        // The native window gets the size that ReadProperties has just given the control, so the
        // description must be read before this call.
        headless->CreateNativeWindow(window.get(), window->CaptionText, true, ZPoint{40, 30},
                                     ZSize{window->Size.x, window->Size.y}, false);
        ZWindows::Get()->AddWindow(window.get());
        window->RelayoutWindow();
        headless->Show(window.get());
        // Pending invalid areas are flushed and queued messages handled before the test body runs,
        // so a test sees a settled window and not one with painting still to come.
        window->FlushInvalidRect();
        headless->ProcessPendingMessages();
    }
    // Teardown runs against the order of construction: the window goes before the module that owns
    // its root control, the settings are restored once the module can no longer change them, and
    // the font library closes last.
    void TearDown() override {
        window.reset();
        module.reset();
        GlobalSettings() = saved;
        DoneFontLibrary();
    }
    // Searches depth first: each child is compared before its own subtree, and the first match in
    // child order wins. The starting control itself is not compared, so Named("Demo") finds
    // nothing although the window has that name. Returns null when there is no match.
    ZControl* Named(const char* name, ZControl* from = nullptr) {
        from = from ? from : window.get();
        for (ZControl* c : from->Children) {
            if (c->name == N(name)) return c;
            if (ZControl* found = Named(name, c)) return found;
        }
        return nullptr;
    }
    // Gives the control's inclusive rectangle: an origin of 10 with a size of 16 ends at 25.
    // Origin counts from the window and not from the parent, which the comparison of Reset with
    // Left depends on. A missing name fails the test but does not stop it; an empty rectangle is
    // returned.
    ZRect RectOf(const char* name) {
        ZControl* c = Named(name);
        EXPECT_NE(c, nullptr) << name;
        return c ? ZRect{c->Origin.x, c->Origin.y, c->Origin.x + c->Size.x - 1, c->Origin.y + c->Size.y - 1}
                 : ZRect();
    }

    windowtest::TempHome home;
    ZGlobalSettingValues saved;
    std::unique_ptr<ZWindowsModule> module;
    ZHeadlessWindowSystem* headless = nullptr;
    DemoStyle* style = nullptr;
    ZXMLItem layout;
    // Owned by the fixture although its parent is the module's root control, so it must be reset
    // before the module.
    std::unique_ptr<ZGenericControl> window;
};

// Checks the tree before any geometry: names, layout membership, parents, and the concrete value
// class and range behind each tracker.
TEST_F(DemoWindow, BuildsItsTreeWithValues) {
    EXPECT_EQ(window->name, N("Demo"));
    EXPECT_EQ(window->CaptionText, N("Demonstration"));
    // An ASSERT, because the next three lines index the vector and would read past its end if a
    // layout were missing.
    ASSERT_EQ(window->Layouts.size(), 3u);
    EXPECT_EQ(window->Layouts[0]->Count(), 1);
    EXPECT_EQ(window->Layouts[1]->Count(), 8);
    EXPECT_EQ(window->Layouts[2]->Count(), 2);
    // The three layouts hold 1 + 8 + 2 = 11 controls. The twelfth descendant is the Reset button,
    // which belongs to the panel and to no layout.
    EXPECT_EQ(window->CountDescendants(), 12);
    struct Expected {
        const char* name;
        double min, max, value;
    } values[] = {
        {"Volume", 0, 1, 0.8}, {"Panorama", -1, 1, -0.5}, {"Mix", 0, 1, 0.3}, {"Cutoff", 20, 20000, 1000}};
    for (const Expected& e : values) {
        auto* tracker = dynamic_cast<ZGenericValueControl*>(Named(e.name));
        ASSERT_NE(tracker, nullptr) << e.name;
        // The cast to the numeric base reaches min, max and the current value whatever the
        // concrete class is; the concrete classes are checked after the loop.
        auto* value = dynamic_cast<ZNumericValue<double>*>(tracker->value.get());
        ASSERT_NE(value, nullptr) << e.name;
        EXPECT_EQ(value->min, e.min) << e.name;
        EXPECT_EQ(value->max, e.max) << e.name;
        // The limits are compared exactly, while the current value may differ by a few units in
        // the last place, as EXPECT_DOUBLE_EQ allows.
        EXPECT_DOUBLE_EQ(value->Get(), e.value) << e.name;
    }
    // The inner cast cannot be null here, since the loop above has already asserted that each of
    // the four trackers exists and holds a value.
    EXPECT_NE(dynamic_cast<ZVolumeValue*>(dynamic_cast<ZGenericValueControl*>(Named("Volume"))->value.get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<ZPanoramaValue*>(dynamic_cast<ZGenericValueControl*>(Named("Panorama"))->value.get()),
        nullptr);
    EXPECT_NE(dynamic_cast<ZPercentValue*>(dynamic_cast<ZGenericValueControl*>(Named("Mix"))->value.get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<ZFrequencyValue*>(dynamic_cast<ZGenericValueControl*>(Named("Cutoff"))->value.get()),
        nullptr);
    // The button inside the panel element is the panel's child, in no layout.
    EXPECT_EQ(Named("Reset")->Parent, Named("Left"));
    EXPECT_EQ(Named("Reset")->OwnerLayout, nullptr);
}

// Compares edges relative to each other, with few fixed numbers. As edges are inclusive, a strict
// less-than means that two controls share no row or column.
TEST_F(DemoWindow, ArrangesItsLayouts) {
    const ZRect title = RectOf("Title"), volumeLabel = RectOf("VolumeLabel"), volume = RectOf("Volume"),
                panLabel = RectOf("PanoramaLabel"), cutoff = RectOf("Cutoff"), left = RectOf("Left"),
                apply = RectOf("Apply"), reset = RectOf("Reset");
    // The top strip first, the grid's rows below it, the horizontal row in the rest.
    EXPECT_LT(title.bottom, volumeLabel.top);
    EXPECT_EQ(volumeLabel.top, volume.top);
    EXPECT_LT(volumeLabel.right, volume.left);
    EXPECT_EQ(volumeLabel.left, panLabel.left);
    EXPECT_LT(volume.bottom, panLabel.top);
    EXPECT_LT(cutoff.bottom, left.top);
    EXPECT_EQ(left.top, apply.top);
    EXPECT_LT(left.right, apply.left);
    // Labels and trackers do not grow upward; the panel takes the width the button leaves.
    EXPECT_EQ(volume.bottom - volume.top + 1, 16);
    EXPECT_EQ(apply.right - apply.left + 1, 60);
    // The row reaches the right and bottom edges of the window: in a window of 320 by 200 the
    // button ends at column 319 and the panel at row 199.
    EXPECT_EQ(apply.right, window->Size.x - 1);
    EXPECT_EQ(left.bottom, window->Size.y - 1);
    // The loose button sits at its position inside the panel.
    EXPECT_EQ(reset.left, left.left + 6);
    EXPECT_EQ(reset.top, left.top + 4);
}

TEST_F(DemoWindow, PaintsAsItsGoldenPicture) {
    ZBitmap shot;
    // An ASSERT, because the size and picture checks below mean nothing without a screenshot. The
    // size is checked on its own first, so a wrong size shows up as numbers and not only as a
    // differing picture.
    ASSERT_TRUE(headless->GetScreenShot(window.get(), shot));
    EXPECT_EQ(shot.GetWidth(), 320);
    EXPECT_EQ(shot.GetHeight(), 200);
    testsupport::ExpectGolden(shot, "gui", "demo-window");
}

// Feeds extreme lengths through the same XML path as a real description and checks that they are
// clamped while being read, before the arrangement adds them up.
TEST_F(DemoWindow, LengthsBeyondAnyScreenAreBoundedAndArrange) {
    // Lengths near the ends of int32 would overflow the arrangement's sums.
    const std::string text =
        R"(<window><horizontal><label id="Wide" sizex="2147483647" sizey="-2147483648" )"
        R"(posx="-2147483648" layoutborderx="2147483647" minclientsizey="99999999"/>)"
        R"(<button id="Next" layoutborderx="-2147483648"/></horizontal>)"
        R"(<occupyborder x1="2147483647" y1="-2147483648" layoutspace="2147483647"/></window>)";
    ZMemoryStream stream;
    stream.Write(text.data(), (int64_t)text.size());
    // Writing leaves the position at the end of the stream, so it must go back to the start or the
    // parser would find nothing to read.
    stream.Seek(0, kZSeekStart);
    ZXMLItem element;
    element.LoadXML(stream);
    auto wide = std::make_unique<ZGenericControl>(module->GetRootControl(), ZString());
    wide->flags.autoSaveState = false;
    wide->ReadProperties(element);
    ZControl* label = Named("Wide", wide.get());
    ASSERT_NE(label, nullptr);
    // Clamping keeps the sign: 2147483647 becomes kMaxLayoutLength and -2147483648 becomes
    // -kMaxLayoutLength.
    EXPECT_EQ(label->Size, (ZPoint{kMaxLayoutLength, -kMaxLayoutLength}));
    EXPECT_EQ(label->Position.x, -kMaxLayoutLength);
    EXPECT_EQ(label->LayoutBorder.x, kMaxLayoutLength);
    // 99999999 fits an int32 easily and is clamped all the same, so the bound applies to large
    // ordinary lengths as well as to the ends of the type.
    EXPECT_EQ(label->MinClientSize.y, kMaxLayoutLength);
    EXPECT_EQ(Named("Next", wide.get())->LayoutBorder.x, -kMaxLayoutLength);
    wide->RelayoutWindow();
    // The label alone is kMaxLayoutLength wide, so the arranged window must be at least that wide.
    // A sum that wrapped round to a negative number would fail here.
    EXPECT_GE(wide->Size.x, kMaxLayoutLength);
}

} // namespace demowindow
