// The signal generator editor as a user meets it in a window: a drag on the
// waveform view (committed, or posted once to a host), the signal type menu
// of its right click chosen or closed through the menu itself, the knob's
// double click, and windows toggled away while their inner controls'
// changes are still queued.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "editors/generator/ZGeneratorShapeWindows.h"
#include "editors/generator/ZSignalGeneratorEditor.h"
#include "editors/graph/ZWaveformView.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "tests/editors/generator/GeneratorWindowFixture.h"
#include "tests/support/TestInput.h"

namespace generatortest {
namespace {

class EditorViewTest : public GeneratorWindowTest {
protected:
    void SetUp() override {
        GeneratorWindowTest::SetUp();
        InstallGeneratorEditorControls();
        auto layout = testsupport::ParseXml(R"(<w><signalgeneratoreditor id="Gen"/></w>)");
        ZControl::CreateChildren(window.get(), *layout, true);
        editor = dynamic_cast<ZSignalGeneratorEditor*>(Find(window.get(), "Gen"));
        ASSERT_NE(editor, nullptr);
        editor->OnChange.Connect(&editorChanges, &NotifyCounter::On);
        window->Size = ZPoint{900, 700};
        Show();
    }
    ZSignalGenerator& G() { return editor->GetGenerator(); }
    // A right click in the middle of the view, the click's post run; a
    // second apart, so that no two make a double click.
    void RightClickViewer(uint8_t modifiers) {
        headless->AdvanceTime(1000);
        headless->inputState = modifiers;
        Input().RightClick(testsupport::CentreOf(editor->Viewer), modifiers);
        ZPendingEventQueue::Global().ExecuteAll();
        headless->inputState = 0;
    }

    ZSignalGeneratorEditor* editor = nullptr;
    NotifyCounter editorChanges;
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
    editor->ShapeKnob->OnDoubleClick.ExecuteImmediately(args);
    EXPECT_NE(editor->SignalTypeMenu, nullptr);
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
                if (child->OnChange.HasHandlers()) {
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

} // namespace
} // namespace generatortest
