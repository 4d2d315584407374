/*
 * Puts a real graph editor into a headless window and lets tests watch it from two sides. A test
 * layer added to the editor notes the calls it gets and answers with values the test stored in its
 * fields. A recording drawer handed to the editor's Paint writes down text and fills and then
 * passes them to a software drawer, so one paint yields both a call list and a picture. The
 * fixture's SetUp has to run before anything touches the editor, and a test then sizes it with
 * ShowAt or UseClient before it relies on the plot.
 */
#pragma once
// A graph editor in a window of the headless system with the test style
// (box font, graph metrics set), drawn in software; a test layer that
// records what the editor asks of it; and a drawer that forwards to the
// software drawer while it records text and filled rectangles.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZZoomer.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZDrawerProxy.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"

namespace graphtest {

// Plain fields steer this layer: a test sets the answers beforehand and reads the counters
// afterwards.
struct TestLayer : ZValueGraphLayer {
    ~TestLayer() override = default;
    void Paint(ZGraphEditor*, ZDrawer*) override {
        ++paints;
        // Several layers may share one vector; their tags then stand in it in paint order. With
        // order null only the counter moves.
        if (order) order->push_back(tag);
        // A test that sets labelText has to set editorToLabel too, since the pointer is used here
        // without a null check.
        if (!labelText.empty()) editorToLabel->valueLabelText = ZString::FromUTF8(labelText);
    }
    int32_t OnEvent(ZGraphEditor*, ZInputEvent& event) override {
        events.push_back(event.code);
        return answer;
    }
    int32_t GetCursorAt(ZGraphEditor*, ZPoint, ZControl*) override { return cursor; }
    void WriteHelp(ZXMLItem& element, int32_t) override {
        // An empty helpName leaves the element untouched, which stands for a layer without help.
        if (helpName.empty()) return;
        element.SetAttribute(ZHashedName("controlname"), ZVariant(ZString::FromUTF8(helpName)));
        element.SetAttribute(ZHashedName("control"), ZVariant(ZString("Shows a curve. ")));
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString("Click to add a point.")));
    }
    void ResetToDefault(ZGraphEditor*) override { ++resets; }
    bool SaveState(ZXMLItem& element) override {
        element.SetAttribute(ZHashedName("v"), ZVariant::FromDouble(stateValue));
        return true;
    }
    void LoadState(ZXMLItem& element) override {
        stateValue = element.GetAttributeText(ZHashedName("v")).ToDouble();
    }

    int32_t paints = 0, resets = 0, answer = 0, cursor = -1, tag = 0;
    std::vector<int32_t>* order = nullptr;
    std::vector<int32_t> events;
    std::string helpName, labelText;
    ZGraphEditor* editorToLabel = nullptr;
    double stateValue = 0;
};

// Forwards to a software drawer of the editor's size and records the text
// and filled rectangles it passes on.
class RecordingSoftwareDrawer : public ZDrawerProxy {
public:
    struct TextCall {
        std::string text;
        ZRect rect;
        uint8_t layout;
    };
    // The base is constructed before the members, so it gets the address of a drawer that does not
    // exist yet. SetInner hands the address over again once software is built and has its target
    // and clip.
    explicit RecordingSoftwareDrawer(ZControl* control)
        : ZDrawerProxy(control, control->GetScaledStyle(), &software),
          picture(ZSize{control->Size.x, control->Size.y}), software(control, control->GetScaledStyle()) {
        software.SetTarget(&picture);
        // Clip rectangles include their right and bottom edge: a control 400 wide is clipped to
        // 0..399.
        software.SetClipRect(ZRect{0, 0, control->Size.x - 1, control->Size.y - 1});
        SetInner(&software);
    }
    // The call is recorded before it is forwarded and whatever the clip is, so text that leaves no
    // pixel in the picture is listed too.
    void AlignedTextOut(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout, ZColor color,
                        ZBlendMode mode) override {
        texts.push_back({text.ToStdString(), rect, layout});
        ZDrawerProxy::AlignedTextOut(font, rect, text, layout, color, mode);
    }
    // Text with a kept layout goes into the same list, so Texts does not depend on which of the
    // two calls the editor uses.
    void AlignedTextOutKept(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout, ZColor color,
                            ZBlendMode mode, ZKeptTextLayout& kept) override {
        texts.push_back({text.ToStdString(), rect, layout});
        ZDrawerProxy::AlignedTextOutKept(font, rect, text, layout, color, mode, kept);
    }
    void FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) override {
        fills.push_back(rect);
        fillColors.push_back(color);
        ZDrawerProxy::FillRectangle(rect, color, mode);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const TextCall& t : texts)
            out.push_back(t.text);
        return out;
    }

    // Declared before software, so it is built first and destroyed last; software draws into it.
    ZBitmap picture;
    ZDrawerToZBitmap software;
    std::vector<TextCall> texts;
    // Runs parallel to fillColors: entry i of both comes from the same FillRectangle call.
    std::vector<ZRect> fills;
    std::vector<ZColor> fillColors;
};

class GraphEditorTest : public controltest::ControlTest {
protected:
    // The base SetUp comes first, because it provides the window and the style used below.
    void SetUp() override {
        ControlTest::SetUp();
        GlobalSettings().enableOpenGL = 0;
        style->metrics[38] = 64;
        style->metrics[39] = 32;
        style->metrics[40] = 255;
        // The fixture keeps a plain pointer and does not delete the editor itself.
        editor = new ZGraphEditor(window.get(), testsupport::N("Graph"));
        window->Layouts.back()->InsertControl(editor);
    }
    void ShowAt(ZPoint size) {
        window->Size = size;
        Show();
    }
    // A fixed client rectangle, laid out again.
    void UseClient(ZRect client) {
        editor->ClientRect = client;
        // The client rectangle includes its last pixel and is taken to start at 0: right 399 and
        // bottom 299 give a size of 400 by 300.
        editor->Size = ZPoint{client.right + 1, client.bottom + 1};
        editor->UpdateLayout();
    }
    // The window point of the zoom fractions.
    ZPoint At(double fx, double fy) const {
        const ZRect& p = editor->plot;
        // fx counts from the left and fy from the bottom, so fy is subtracted. With a plot from 0
        // to 400, fx 0.25 gives 100.
        return ZPoint{editor->Origin.x + p.left + (int32_t)std::lround(fx * (p.right - p.left)),
                      editor->Origin.y + p.bottom - (int32_t)std::lround(fy * (p.bottom - p.top))};
    }
    ZPoint Local(ZPoint windowPoint) const {
        return ZPoint{windowPoint.x - editor->Origin.x, windowPoint.y - editor->Origin.y};
    }
    int32_t Wheel(ZPoint at, int32_t amount, uint8_t modifiers = 0) {
        // A new input object for each call, so the answer belongs to this wheel event and not to
        // an earlier one.
        testsupport::TestInput input(*headless, window.get());
        input.Wheel(at, amount, modifiers);
        return input.answer;
    }
    double XSize() const { return editor->xEnd.Get() - editor->xStart.Get(); }
    double YSize() const { return editor->yEnd.Get() - editor->yStart.Get(); }

    ZGraphEditor* editor = nullptr;
};

} // namespace graphtest
