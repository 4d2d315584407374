#pragma once
// A textured style read from a test definition (images made by convert,
// the DejaVu font embedded) and controls that paint through it into a
// bitmap with the software drawer, headless; test controls that offer the
// views the style reads of check boxes, scroll bars, progress bars, value
// controls and knob texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZLock.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZControlViews.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/styles/ZValueControlView.h"
#include "gui/tree/ZControl.h"
#include "tests/gui/styles/StyleElementTestHost.h"
#include "tests/gui/styles/StyleTestLibrary.h"
#include "tests/support/TestText.h"

namespace stylepaint {

// A control of a type, placed with a size, that records its own painting.
class TestControl : public ZGenericControl {
public:
    TestControl(ZControl* parent, int32_t type, ZSize size) : ZGenericControl(parent, ZString("c")) {
        ControlType = type;
        Size = ZPoint{size.width, size.height};
    }
    void Paint(ZDrawer* drawer) override {
        (void)drawer;
        ++ownPaints;
    }
    int32_t ownPaints = 0;
};

class TestValueControl : public TestControl, public ZValueControlView {
public:
    using TestControl::TestControl;
    bool ShowsValueButton() const override { return valueButton; }
    int32_t GetValueCount() const override { return (int32_t)positions.size(); }
    double GetValuePosition(int32_t i) const override { return positions[(size_t)i]; }
    double GetDefaultPosition(int32_t i) const override { return defaults[(size_t)i]; }

    bool valueButton = false;
    std::vector<double> positions, defaults;
};

class TestKnob : public TestValueControl, public ZKnobTextView {
public:
    using TestValueControl::TestValueControl;
    ZCriticalSection& GetCaptionLock() override { return lock; }
    void RefreshValueText() override { ++refreshed; }
    const ZCaptionPtr& GetNameCaption() const override { return name; }
    const ZCaptionPtr& GetValueCaption() const override { return valueText; }
    bool ShowsValueText() const override { return showsValueText; }
    bool ValueTextOverflows() const override { return overflows; }

    ZCriticalSection lock;
    ZCaptionPtr name{ZString("Gain")};
    ZCaptionPtr valueText{ZString("-6.0 dB")};
    bool showsValueText = true;
    bool overflows = false;
    int32_t refreshed = 0;
};

class TestCheckBox : public TestControl, public ZCheckBoxView {
public:
    using TestControl::TestControl;
    int32_t GetCheckState() const override { return state; }
    bool IsRadioButton() const override { return radio; }
    const ZCaptionPtr* GetStateCaption(int32_t s) const override {
        return s >= 0 && s < 3 && hasOwn[s] ? &own[s] : nullptr;
    }
    int32_t state = 0;
    bool radio = false;
    bool hasOwn[3] = {};
    ZCaptionPtr own[3];
};

class TestScrollBar : public TestControl, public ZScrollBarView {
public:
    using TestControl::TestControl;
    bool HandleMouse(int32_t arrowLength, ZInputEvent&) override {
        arrows.push_back(arrowLength);
        return true;
    }
    int32_t GetCursorKind(int32_t arrowLength, ZPoint) override {
        arrows.push_back(arrowLength);
        return 9;
    }
    void UpdateThumb(int32_t arrowLength, int32_t minimumLength) override {
        arrows.push_back(arrowLength);
        minimums.push_back(minimumLength);
    }
    int32_t GetThumbStart() const override { return start; }
    int32_t GetThumbEnd() const override { return end; }

    int32_t start = 0, end = -1;
    std::vector<int32_t> arrows, minimums;
};

class TestProgress : public TestControl, public ZProgressView {
public:
    using TestControl::TestControl;
    double GetFraction() const override { return fraction; }
    double fraction = 0;
};

class StylePaint : public styletest::StyleHome {
protected:
    void SetUp() override {
        StyleHome::SetUp();
        root.flags.root = true;
        parent = std::make_unique<TestControl>(&root, 3, ZSize{400, 300});
    }
    void TearDown() override {
        parent.reset();
        style.reset();
        StyleHome::TearDown();
    }

    // Reads the definition with these elements and images; controls made
    // from now on paint through it.
    void Load(const std::string& items, const std::vector<styletest::Resource>& images = {},
              const std::string& attributes = "") {
        std::vector<styletest::Resource> resources = images;
        resources.push_back({"font", styletest::DejaVuBytes()});
        resources.push_back({"on", MaskBytes(8, 8, 255)});
        resources.push_back({"off", MaskBytes(8, 8, 0)});
        resources.push_back({"grayed", MaskBytes(8, 8, 128)});
        style->SetResources(
            styletest::MakeLibrary(styletest::Definition(attributes, items), resources).release());
        style->ReadDefinition(nullptr);
        parent->Style = style.get();
    }

    // A control of the type under the parent panel.
    template <class Control = TestControl> Control* Make(int32_t type, ZSize size) {
        auto* c = new Control(parent.get(), type, size); // the parent owns it
        c->Style = style.get();
        return c;
    }

    // The control painted alone by the style into a bitmap of its size over
    // the background; the style's answer in painted.
    ZBitmap& Paint(ZControl* control, ZColor background = ZColor(0xFF000000)) {
        const ZSize size = control->GetEffectiveSize();
        target = ZBitmap(size);
        target.Fill(background);
        ZDrawerToZBitmap drawer(control, style.get());
        drawer.SetTarget(&target);
        drawer.SetClipRect(ZRect{0, 0, size.width - 1, size.height - 1});
        painted = style->PaintControl(control, &drawer);
        return target;
    }

    // A drawer over the target for the item painters, with the control's state.
    std::unique_ptr<ZDrawerToZBitmap> DrawerFor(ZControl* control, ZSize size,
                                                ZColor background = ZColor(0xFF000000)) {
        target = ZBitmap(size);
        target.Fill(background);
        auto drawer = std::make_unique<ZDrawerToZBitmap>(control, style.get());
        drawer->SetTarget(&target);
        drawer->SetClipRect(ZRect{0, 0, size.width - 1, size.height - 1});
        return drawer;
    }

    // Pixels of exactly that colour inside the rectangle.
    int32_t Count(const ZRect& r, ZColor colour) const {
        int32_t n = 0;
        for (int32_t y = r.top; y <= r.bottom; ++y)
            for (int32_t x = r.left; x <= r.right; ++x)
                n += target.At(x, y) == colour;
        return n;
    }

    std::unique_ptr<ZTexturedStyle> style = std::make_unique<ZTexturedStyle>();
    ZControl root;
    std::unique_ptr<TestControl> parent;
    ZBitmap target;
    bool painted = false;
};

// An element of plain rectangles: fill colour, no gradient, no border.
inline std::string Plain(const std::string& name, const std::string& colour, const std::string& extra = "") {
    return "<" + name + " color='" + colour + "' gradient='0' " + extra + "/>";
}

} // namespace stylepaint
