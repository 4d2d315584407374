// The signal generator editor as a user meets it in a window: a drag on the
// waveform view (committed, or posted once to a host), the signal type menu
// of its right click chosen or closed through the menu itself, the knob's
// double click, the harmonic bars' columns, gaps and colours, and windows
// toggled away while their inner controls' changes are still queued.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "editors/generator/ZGeneratorShapeWindows.h"
#include "editors/generator/ZHarmonicsGeneratorWindow.h"
#include "editors/generator/ZParameterLink.h"
#include "editors/generator/ZSignalGeneratorAdvancedSettings.h"
#include "editors/generator/ZSignalGeneratorEditor.h"
#include "editors/graph/ZGraphEditor.h"
#include "editors/graph/ZWaveformView.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZGuiServices.h"
#include "tests/editors/generator/GeneratorWindowFixture.h"
#include "tests/editors/graph/GraphTestSupport.h"
#include "tests/support/TestInput.h"

namespace generatortest {
namespace {

class EditorViewTest : public GeneratorEditorTest {
protected:
    // A right click in the middle of the view, the click's post run; a
    // second apart, so that no two make a double click.
    void RightClickViewer(uint8_t modifiers) {
        headless->AdvanceTime(1000);
        headless->inputState = modifiers;
        Input().RightClick(testsupport::CentreOf(editor->Viewer), modifiers);
        ZPendingEventQueue::Global().ExecuteAll();
        headless->inputState = 0;
    }
};

TEST_F(EditorViewTest, ADragOnTheViewShiftsThePhaseByTheRule) {
    ZWaveformView* viewer = editor->Viewer;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Generator, &G());
    ASSERT_GT(viewer->Rect.right - viewer->Rect.left, 100);

    GeneratorEventCounter phases;
    G().Event(4).Connect(&phases, &GeneratorEventCounter::On);
    const ZPoint centre = testsupport::CentreOf(viewer);
    const int32_t width = viewer->Rect.right - viewer->Rect.left + 1;
    Input().Drag(centre, ZPoint{centre.x + width / 4, centre.y}, 1);
    // A quarter of the width is a quarter period, committed at once without a host.
    EXPECT_NEAR(G().target.phase, 0.25, 2.0 / width);
    EXPECT_DOUBLE_EQ(G().current.phase, G().target.phase);
    EXPECT_GE(phases.count, 1);
    EXPECT_EQ(editorChanges.count, phases.count);

    // With a host that applies the settings the view's change is posted, once.
    G().editorData = &host;
    G().assignable = true;
    GeneratorEventCounter posted;
    G().ChangedEvent().Connect(&posted, &GeneratorEventCounter::On);
    const double committed = G().current.phase;
    Input().Drag(centre, ZPoint{centre.x - width / 8, centre.y}, 2);
    EXPECT_DOUBLE_EQ(G().current.phase, committed);
    EXPECT_EQ(G().ChangedEvent().PendingCount(), 1);
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(posted.count, 1);
    G().editorData = nullptr;
}

TEST_F(EditorViewTest, TheMenuOfTheViewsRightClickChoosesThroughItsCloseEvent) {
    // Closed without a choice: nothing changes.
    RightClickViewer(0);
    ZPopupMenu* menu = editor->SignalTypeMenu.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetItems()->GetCount(), 16);
    // At scale 1 the pictures are 60 | 1 by 40 | 1.
    for (const auto& icon : editor->SignalTypeIcons) {
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetWidth(), 61);
        EXPECT_EQ(icon->GetHeight(), 41);
    }
    const int32_t changes = editorChanges.count;
    menu->resultValue = -1;
    menu->CloseMenu(2);
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_DOUBLE_EQ(G().target.position, 5);
    EXPECT_EQ(editorChanges.count, changes);

    // A second opening replaces the first menu; entry 13 is exactly "Saw".
    ZPopupMenu* first = menu;
    RightClickViewer(0);
    menu = editor->SignalTypeMenu.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu, first);
    EXPECT_EQ(ZCaptions::GetText(menu->GetMenuItem(13)->GetCaption(*menu, 0)).ToStdString(), "Saw");
    menu->SetCurrentItem(13, false);
    menu->ChooseCurrent();
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(G().target.position, 13.0);
    EXPECT_EQ(G().current.position, 13.0);
    EXPECT_EQ(editor->ShapeValue->Get(), 13.0);
    EXPECT_EQ(editorChanges.count, changes + 1);

    editor->SignalTypeMenu.reset();
    // The Shape knob's double click opens the menu too.
    ZControlEventArgs args;
    args.sender = editor->ShapeKnob;
    editor->ShapeKnob->OnDoubleClick().ExecuteImmediately(args);
    EXPECT_NE(editor->SignalTypeMenu, nullptr);
}

// --- The bars' columns and colours ---

// Bar colour 1 opaque, highlight 4 three quarters opaque.
struct BarColours : graphtest::BoxFontStyle {
    ZColor GetColor(int32_t index, ZDrawerControl*, uint8_t) override {
        return ZColor(index == 4 ? 0xC0F0A000u : 0xFF204060u);
    }
};

// Every filled rectangle with its colour.
class FillRecorder : public ZRecordingDrawer {
public:
    FillRecorder() : ZRecordingDrawer(1200, 600, nullptr, &colours) {}
    struct Fill {
        ZRect rect;
        ZColor colour;
    };
    void FillRectangle(ZRect r, ZColor c, ZBlendMode mode) override {
        ZRecordingDrawer::FillRectangle(r, c, mode);
        fills.push_back(Fill{r, c});
    }
    BarColours colours;
    std::vector<Fill> fills;
};

TEST_F(EditorViewTest, BarsFillTheirColumnsWithAGapAndOctavesStandOut) {
    ZGraphEditor* graph = editor->MagnitudesEditor;
    ZHarmonicBarsLayer& bars = editor->MagnitudesLayer;
    ASSERT_DOUBLE_EQ(graph->xStart.Get(), 0);
    ASSERT_DOUBLE_EQ(graph->xEnd.Get(), 1);
    ASSERT_DOUBLE_EQ(graph->yStart.Get(), 0);
    ASSERT_DOUBLE_EQ(graph->yEnd.Get(), 1);
    const int32_t L = 10, T = 20, B = 220; // 199 interior rows
    for (int32_t j = 0; j < 256; ++j)
        bars.values[j] = 0.5f;
    const ZColor bar = ZColor::FromARGB(220, 0x20, 0x40, 0x60);    // alpha 256 * 220 / 256
    const ZColor octave = ZColor::FromARGB(220, 74, 83, 76);       // 52 / 256 of the highlight
    const ZColor background = ZColor::FromARGB(75, 0xF0, 0xA0, 0); // alpha 193 * 100 / 256
    const int32_t top = B - 1 - 99, bottom = B - 1;                // half of 199 rows above the baseline

    struct Case {
        int32_t harmonics, interior; // interior pixels P = R - L - 1
        int32_t fills;
    } cases[] = {{8, 800, 12}, {200, 300, 208}, {64, 63, 0}, {64, 64, 71}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.harmonics);
        SCOPED_TRACE(c.interior);
        G().harmonicsSample.count = c.harmonics;
        graph->plot = ZRect{L, T, L + c.interior + 1, B};
        FillRecorder drawer;
        bars.Paint(graph, &drawer);
        ASSERT_EQ((int32_t)drawer.fills.size(), c.fills);
        if (c.fills == 0) continue;
        const double H = (double)c.interior / c.harmonics;
        size_t at = 0;
        for (int32_t j = 0; j < c.harmonics; ++j) {
            const int32_t a = (int32_t)(j * H), b = (int32_t)((j + 1) * H);
            const bool isOctave = ((j + 1) & j) == 0;
            if (isOctave) {
                // The whole column first, in the octave background.
                EXPECT_EQ(drawer.fills[at].rect, (ZRect{L + 1 + a, T + 1, L + b, B - 1})) << j;
                EXPECT_EQ(drawer.fills[at].colour, background) << j;
                ++at;
            }
            // Two pixels or more: one pixel off each side; narrower: the whole column.
            const int32_t inset = b - a >= 2 ? 1 : 0;
            EXPECT_EQ(drawer.fills[at].rect, (ZRect{L + 1 + a + inset, top, L + b - inset, bottom})) << j;
            EXPECT_EQ(drawer.fills[at].colour, isOctave ? octave : bar) << j;
            ++at;
        }
    }
}

// The bars' parameter menu as the user meets it: a right click on the graph
// runs the real popup menu modally, answered like a user would.
TEST_F(EditorViewTest, ARightClickOnTheBarsRunsTheParameterMenu) {
    ZControlEventArgs args;
    args.sender = editor->ModeButtons[1];
    editor->ModeButtons[1]->OnClick.ExecuteImmediately(args);
    G().harmonicsSample.count = 8;
    Show();
    ZGraphEditor* graph = editor->MagnitudesEditor;
    ASSERT_FALSE(graph->IsPlotEmpty());
    const ZRect& p = graph->plot;
    // The middle of bar 3 of 8.
    const ZPoint bar3{graph->Origin.x + p.left + 1 + (p.right - p.left - 1) * 7 / 16,
                      graph->Origin.y + (p.top + p.bottom) / 2};
    float* magnitudes = G().targetHarmonics.magnitude;
    const bool before = GlobalSettings().rightClickDefault;
    GlobalSettings().rightClickDefault = false;

    ModalAnswerer answerer(*headless);
    std::vector<int64_t> results;
    answerer.Then("", [&results](ZHeadlessWindowSystem&, ZControl* w) {
        auto* menu = dynamic_cast<ZPopupMenu*>(w);
        ASSERT_NE(menu, nullptr);
        for (int32_t i = 0; i < menu->GetCount(); ++i)
            results.push_back(menu->GetMenuItem(i)->resultValue);
        menu->SetCurrentItem(0, false);
        menu->ChooseCurrent();
    });
    magnitudes[3] = 0.8f;
    headless->AdvanceTime(1000);
    Input().RightClick(bar3);
    ZPendingEventQueue::Global().ExecuteAll();
    // "Default value" and, as the graph has help, "Help".
    EXPECT_EQ(results, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(magnitudes[3], 0.0f);
    EXPECT_EQ(G().currentHarmonics.magnitude[3], 0.0f);

    // "Help" shows the graph's help and leaves the bar.
    static ZControl* helpShown;
    helpShown = nullptr;
    SetControlHelpHook([](ZControl* control) { helpShown = control; });
    answerer.Then("", [](ZHeadlessWindowSystem&, ZControl* w) {
        auto* menu = dynamic_cast<ZPopupMenu*>(w);
        ASSERT_NE(menu, nullptr);
        menu->SetCurrentItem(1, false);
        menu->ChooseCurrent();
    });
    magnitudes[3] = 0.8f;
    headless->AdvanceTime(1000);
    Input().RightClick(bar3);
    SetControlHelpHook(nullptr);
    EXPECT_EQ(helpShown, graph);
    EXPECT_EQ(magnitudes[3], 0.8f);

    // Ctrl alone resets without a menu (the answerer has no step left).
    magnitudes[3] = 0.8f;
    headless->AdvanceTime(1000);
    headless->inputState = kModifierCtrl;
    Input().RightClick(bar3, kModifierCtrl);
    headless->inputState = 0;
    EXPECT_EQ(magnitudes[3], 0.0f);
    EXPECT_EQ(answerer.asked.size(), 2u);
    GlobalSettings().rightClickDefault = before;
}

// --- Host parameters ---

struct InputCounter : ZEventReceiver {
    void On(ZInputEventArgs& args) { codes.push_back(args.event.code); }
    std::vector<int32_t> codes;
};

// Counts its deletions, to see the attachment slot free what it held.
struct Held {
    explicit Held(int32_t* deleted) : deleted(deleted) {}
    ~Held() { ++*deleted; }
    int32_t* deleted;
};

TEST_F(EditorViewTest, LinkedKnobsPassTheirInputOnlyToParametersThatAskForIt) {
    ZHostParameter shape, custom, step, smooth;
    custom.flags = ZHostParameter::kTakesChanges; // no input
    // Something owned already sits under the link's tag: the link frees it.
    int32_t deleted = 0;
    editor->ShapeKnob->attachments.SetObject(ZHostParameter::kTag, new Held(&deleted), true);
    ZSignalGeneratorHost parameters{&shape, &custom, &step, &smooth};
    editor->AttachHost(&parameters);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(GetLinkedParameter(editor->ShapeKnob), &shape);
    EXPECT_EQ(GetLinkedParameter(editor->CustomKnob), &custom);

    InputCounter shapeInput, customInput;
    shape.InputEvent.Connect(&shapeInput, &InputCounter::On);
    custom.InputEvent.Connect(&customInput, &InputCounter::On);
    // The test style gives knobs no height of their own.
    for (ZKnob* knob : {editor->ShapeKnob, editor->CustomKnob})
        knob->MinClientSize = ZControl::Pair{40, 40};
    Show();
    for (ZKnob* knob : {editor->ShapeKnob, editor->CustomKnob}) {
        headless->AdvanceTime(1000);
        Input().ClickControl(knob);
    }
    // The press reached the shape parameter's input event, with its record.
    EXPECT_NE(std::find(shapeInput.codes.begin(), shapeInput.codes.end(), (int32_t)EventLeftDown),
              shapeInput.codes.end());
    EXPECT_TRUE(customInput.codes.empty());
    ZPendingEventQueue::Global().ExecuteAll();
    editor->AttachHost(nullptr);
}

// Changes that a window's inner controls posted still wait when the window
// is toggled away; the window and its controls die before the queue runs,
// and the queue must not reach them (ASan sees any use after the free).
TEST_F(EditorViewTest, WindowsToggledAwayWithTheirControlsChangesQueuedLeaveNothingBehind) {
    for (bool step : {true, false}) {
        SCOPED_TRACE(step);
        ZControl* w = nullptr;
        if (step) {
            editor->ToggleStepSequencer();
            w = editor->StepSequencer.get();
        } else {
            editor->ToggleCustomShapeEditor();
            w = editor->CustomShapeEditor.get();
        }
        ASSERT_NE(w, nullptr);
        // Every control of the window that someone listens to posts its
        // change, and the window its own.
        int32_t posted = 0;
        const std::function<void(ZControl*)> postAll = [&](ZControl* c) {
            for (ZControl* child : c->GetChildren()) {
                if (child->OnChange().HasHandlers()) {
                    child->PostOnChange();
                    ++posted;
                }
                postAll(child);
            }
        };
        postAll(w);
        w->PostOnChange();
        EXPECT_GT(posted, 0);
        EXPECT_GT(ZPendingEventQueue::Global().Count(), 0);
        const int32_t before = editorChanges.count;
        if (step)
            editor->ToggleStepSequencer();
        else
            editor->ToggleCustomShapeEditor();
        ASSERT_EQ(step ? (ZControl*)editor->StepSequencer.get() : (ZControl*)editor->CustomShapeEditor.get(),
                  nullptr);
        ZPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(editorChanges.count, before);
        EXPECT_EQ(ZPendingEventQueue::Global().Count(), 0);
    }
}

// The editor goes with every window and the menu open and changes of all of
// them queued, its generator's own change posted to a host too: nothing of
// it may run afterwards (ASan sees any use after the free).
TEST_F(EditorViewTest, AnEditorDestroyedWithItsWindowsOpenAndChangesQueuedLeavesNothingBehind) {
    G().editorData = &host;
    G().assignable = true;
    editor->ToggleAdvancedSettings();
    editor->ToggleHarmonicsGenerator();
    editor->ToggleStepSequencer();
    editor->ToggleCustomShapeEditor();
    editor->ShowSignalTypeMenu();
    ZControl* windows[] = {editor->AdvancedSettings.get(), editor->HarmonicsGenerator.get(),
                           editor->StepSequencer.get(), editor->CustomShapeEditor.get(),
                           editor->SignalTypeMenu.get()};
    for (ZControl* w : windows) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsDisplayed());
        w->PostOnChange();
    }
    editor->ShapeKnob->PostOnChange();
    editor->Viewer->PostOnChange();
    editor->ApplyOrDefer(); // the generator's change, posted for the host
    EXPECT_GT(ZPendingEventQueue::Global().Count(), 0);
    GeneratorEventCounter posted;
    G().ChangedEvent().Connect(&posted, &GeneratorEventCounter::On);
    const int32_t changes = editorChanges.count;
    delete editor;
    editor = nullptr;
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(posted.count, 0);
    EXPECT_EQ(editorChanges.count, changes);
    EXPECT_EQ(ZPendingEventQueue::Global().Count(), 0);
}

// "Random" commits the new harmonics and posts them to a host; without a
// host that applies them the table is rendered at once, else it would keep
// the old harmonics.
TEST_F(EditorViewTest, RandomHarmonicsReachTheTableWithoutAHostAndArePostedWithOne) {
    ZControlEventArgs mode;
    mode.sender = editor->ModeButtons[1];
    editor->ModeButtons[1]->OnClick.ExecuteImmediately(mode);
    auto* random = dynamic_cast<ZButton*>(Find(editor, "Random"));
    ASSERT_NE(random, nullptr);
    const auto table = [this] { return std::vector<float>(G().Table(), G().Table() + 8192); };
    ZControlEventArgs click;
    click.sender = random;
    for (bool withHost : {false, true}) {
        SCOPED_TRACE(withHost);
        if (withHost) {
            G().editorData = &host;
            G().assignable = true;
        }
        // No harmonics render this: a random draw may well give the wave
        // the table held already (a lone fundamental), never this one.
        std::fill(G().table, G().table + 8192, 2.0f);
        const std::vector<float> before = table();
        random->OnClick.ExecuteImmediately(click);
        const std::vector<float> after = table();
        G().RenderTable();
        const std::vector<float> fresh = table();
        if (withHost) {
            // The host renders: the table waits for it.
            EXPECT_EQ(after, before);
        } else {
            EXPECT_NE(after, before);
            EXPECT_EQ(after, fresh);
        }
        ZPendingEventQueue::Global().ExecuteAll();
    }
    G().editorData = nullptr;
}

} // namespace
} // namespace generatortest
