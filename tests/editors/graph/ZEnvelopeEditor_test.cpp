// The envelope editor panel and window: enabling by envelope, percent
// grids, minimum sizes, the forwarded change event, presets, and the
// window's Cancel that puts the envelope back.

#include <gtest/gtest.h>

#include <memory>

#include "editors/graph/ZEnvelopeEditor.h"
#include "tests/editors/graph/GraphEditorFixture.h"
#include "tests/editors/graph/GraphTestSupport.h"
#include "tests/support/TestInput.h"

namespace envelopeeditortest {

// Tests set count back to 0 before the step they measure, so that earlier edits do not count.
struct OnChangeCounter : ZEventReceiver {
    void On(ZNotifyEventArgs&) { ++count; }
    int32_t count = 0;
};

// The envelope belongs to the fixture, not to the panel or window under test, so it can be looked
// at after they are gone.
class EnvelopeEditorTest : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        GlobalSettings().enableOpenGL = 0;
        envelope.SetLock(&lock);
    }
    // The last layout takes the panel. A null envelope is allowed; minimum ends up as the smallest
    // client size in both directions.
    ZEnvelopeEditorPanel* MakePanel(ZEnvelope* e, int32_t minimum = 0) {
        auto* panel =
            new ZEnvelopeEditorPanel(window.get(), ZString("Panel"), e, ZString("Shape"), minimum, 1);
        window->Layouts.back()->InsertControl(panel);
        return panel;
    }
    // Both label helpers need a grid with at least one tick: with none, LastLabel would ask for
    // index -1.
    static std::string FirstLabel(const ZGraphGrid& g) { return graphtest::Text(g.GetTick(0).caption); }
    static std::string LastLabel(const ZGraphGrid& g) {
        return graphtest::Text(g.GetTick(g.GetTickCount() - 1).caption);
    }

    // Declared before the envelope that points to it, so it is destroyed after the envelope.
    ZReadWriteLock lock;
    ZEnvelope envelope;
};

TEST_F(EnvelopeEditorTest, PanelWithoutEnvelopeIsDisabledAndKeepsTheDefaultGrids) {
    ZEnvelopeEditorPanel* panel = MakePanel(nullptr);
    EXPECT_FALSE(panel->flags.enabled);
    ASSERT_NE(panel->graphEditor, nullptr);
    EXPECT_TRUE(panel->graphEditor->name.Equals(ZString("EnvelopeEditorGraph")));
    EXPECT_EQ(panel->graphEditor->xGrid, nullptr);
    EXPECT_EQ(panel->graphEditor->leftGrid, nullptr);
    EXPECT_EQ(panel->ClientControl, panel->graphEditor);
    // Although null was passed in, the layer holds an envelope, and the presets work on the layer
    // from the start.
    EXPECT_NE(panel->layer.GetEnvelope(), nullptr);
    EXPECT_EQ(panel->presets.GetOwner(), &panel->layer);
    EXPECT_TRUE(panel->presets.GetClassName().Equals(ZString("zenvelope")));
    EXPECT_GT(panel->presets.GetCommandCount(), 0);
    EXPECT_EQ(panel->graphEditor->GetLayers().size(), 1u);
    Show();

    // An envelope later enables it; null again disables it with a fresh one.
    panel->SetEnvelope(&envelope);
    EXPECT_TRUE(panel->flags.enabled);
    EXPECT_EQ(panel->layer.GetEnvelope(), &envelope);
    // Null has to let go of the caller's envelope; the layer goes on with another one that has no
    // points.
    panel->SetEnvelope(nullptr);
    EXPECT_FALSE(panel->flags.enabled);
    EXPECT_NE(panel->layer.GetEnvelope(), &envelope);
    EXPECT_EQ(panel->layer.GetEnvelope()->Count(), 0);
}

TEST_F(EnvelopeEditorTest, PanelPercentGridsMinimumSizeAndForwardedChanges) {
    // Labels are the values times 100: x from 0 to 2 reads 0% to 200%, y from -1 to 1 reads -100%
    // to 100%.
    envelope.MinX = 0, envelope.MaxX = 2, envelope.MinY = -1, envelope.MaxY = 1;
    ZEnvelopeEditorPanel* panel = MakePanel(&envelope, 300);
    EXPECT_TRUE(panel->flags.enabled);
    EXPECT_EQ(panel->graphEditor->xGrid, &panel->xPercentGrid);
    EXPECT_EQ(FirstLabel(panel->xPercentGrid), "0%");
    EXPECT_EQ(LastLabel(panel->xPercentGrid), "200%");
    EXPECT_EQ(FirstLabel(panel->yPercentGrid), "-100%");
    EXPECT_EQ(LastLabel(panel->yPercentGrid), "100%");
    EXPECT_EQ(panel->graphEditor->MinClientSize, (ZControl::Pair{300, 300}));
    EXPECT_DOUBLE_EQ(panel->graphEditor->xMax, 2);

    OnChangeCounter changes;
    panel->OnChange().Connect(&changes, &OnChangeCounter::On);
    // The notification starts at the layer, so the count of 1 shows that the panel passes it on
    // exactly once.
    panel->layer.NotifyPointChanged(0);
    EXPECT_EQ(changes.count, 1);

    // The first panel goes before the second is made, so only one at a time hangs on the envelope;
    // the old pointer is not used after this.
    ClearWindow();
    ZEnvelopeEditorPanel* small = MakePanel(&envelope, 0);
    EXPECT_EQ(small->graphEditor->MinClientSize, (ZControl::Pair{0, 0}));
}

class EnvelopeEditorWindowTest : public EnvelopeEditorTest {
protected:
    // The points have to be in place before the window is made, because its backup is expected to
    // hold all three. The counter is connected after construction and misses whatever fires during
    // it.
    void SetUp() override {
        EnvelopeEditorTest::SetUp();
        envelope.InsertPoint(0, ZEnvelopePoint(0, 0.2, 0));
        envelope.InsertPoint(1, ZEnvelopePoint(0.5, 0.5, 0));
        envelope.InsertPoint(2, ZEnvelopePoint(1, 0.8, 0));
        envelope.Update();
        editorWindow = std::make_unique<ZEnvelopeEditor>(window.get(), ZString("EnvelopeEditor"),
                                                         ZString("Shape"), &envelope);
        editorWindow->OnChange().Connect(&changes, &OnChangeCounter::On);
        editorWindow->Size = ZPoint{600, 600};
        Show(editorWindow.get());
    }
    void TearDown() override {
        // The window goes while the headless system still stands. It also has to go before
        // changes, its event receiver, which is declared after it and so would be destroyed first.
        editorWindow.reset();
        EnvelopeEditorTest::TearDown();
    }
    // Drags the middle point up by 40 pixels.
    void DragMiddlePoint() {
        ZEnvelopeGraph& layer = editorWindow->layer;
        ZGraphEditor* graph = editorWindow->graphEditor;
        // PixelX and PixelY count from the editor's corner, while the input wants window points,
        // so Origin is added.
        const ZPoint at{graph->Origin.x + TruncateToInt32(layer.PixelX(envelope[1].x)),
                        graph->Origin.y + TruncateToInt32(layer.PixelY(envelope[1].y))};
        testsupport::TestInput in(*headless, editorWindow.get());
        // Smaller pixel y means a larger value, so this drag of four steps raises the point's y.
        in.Drag(at, ZPoint{at.x, at.y - 40}, 4);
    }

    std::unique_ptr<ZEnvelopeEditor> editorWindow;
    OnChangeCounter changes;
};

TEST_F(EnvelopeEditorWindowTest, Contents) {
    ZGraphEditor* graph = editorWindow->graphEditor;
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->name.Equals(ZString("EnvelopeEditorGraph")));
    EXPECT_EQ(graph->MinClientSize, (ZControl::Pair{400, 400}));
    EXPECT_EQ(graph->HelpText.ToStdString(), "<name>Graph editor</name> lets you edit the envelope graph.");
    EXPECT_EQ(editorWindow->ClientControl, graph);
    EXPECT_EQ(editorWindow->layer.GetEnvelope(), &envelope);
    EXPECT_EQ(editorWindow->layerPointer, &editorWindow->layer);
    // The envelope is the caller's, so the layer must not carry the flag that would make it the
    // owner.
    EXPECT_EQ(editorWindow->layer.layerFlags & ZEnvelopeGraph::kOwnsEnvelope, 0);
    EXPECT_FALSE(editorWindow->flags.saveSubControlState);
    EXPECT_EQ(editorWindow->backup.Count(), 3);
    ASSERT_NE(editorWindow->cancelButton, nullptr);
    EXPECT_EQ(LastLabel(editorWindow->xPercentGrid), "100%");
    EXPECT_GT(editorWindow->presets.GetCommandCount(), 0);
    // The marker layer is there for derived windows only.
    EXPECT_EQ(graph->GetLayers().size(), 1u);
}

TEST_F(EnvelopeEditorWindowTest, CancelAfterADragRestoresAndFiresOnChangeOnce) {
    const double y = envelope[1].y;
    DragMiddlePoint();
    // Stops here when the drag had no effect; otherwise the check for the restored value would
    // pass without proving anything.
    ASSERT_GT(envelope[1].y, y + 0.01);
    const int32_t counter = envelope.GetChangeCounter();
    // The drag has fired changes of its own, and only what Cancel fires is to be counted.
    changes.count = 0;
    testsupport::TestInput in(*headless, editorWindow.get());
    in.ClickControl(editorWindow->cancelButton);
    EXPECT_DOUBLE_EQ(envelope[1].y, y);
    EXPECT_EQ(envelope.Count(), 3);
    // Putting the old points back counts as a change too, so code that compares the counter
    // notices it.
    EXPECT_NE(envelope.GetChangeCounter(), counter);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(EnvelopeEditorWindowTest, OkKeepsTheDraggedPoint) {
    const double y = envelope[1].y;
    DragMiddlePoint();
    const double dragged = envelope[1].y;
    ASSERT_GT(dragged, y + 0.01);
    // Ends the window without the Cancel button, so the backup must not be copied back.
    editorWindow->EndModal(1);
    EXPECT_DOUBLE_EQ(envelope[1].y, dragged);
    EXPECT_GT(changes.count, 0); // every edit reached OnChange
}

TEST_F(EnvelopeEditorWindowTest, TeardownLeavesTheCallersEnvelopeUnhooked) {
    // Checked first, so that the same checks after the reset show handlers removed rather than
    // handlers that were not there.
    ASSERT_TRUE(envelope.changeEvent.HasHandlers());
    ASSERT_TRUE(envelope.auxiliaryEvent.HasHandlers());
    editorWindow.reset();
    EXPECT_FALSE(envelope.changeEvent.HasHandlers());
    EXPECT_FALSE(envelope.auxiliaryEvent.HasHandlers());
    EXPECT_EQ(envelope.Count(), 3); // not the window's to delete
    ZEnvelopeEventArgs args;
    // Firing the event once more would call into the deleted window if a handler had stayed
    // behind.
    envelope.changeEvent.ExecuteImmediately(args);
}

TEST_F(EnvelopeEditorTest, PanelTeardownLeavesTheEnvelopeUnhooked) {
    MakePanel(&envelope, 0);
    Show();
    // Removes the panel while the envelope lives on, the same situation as for the window above.
    ClearWindow();
    EXPECT_FALSE(envelope.changeEvent.HasHandlers());
    EXPECT_FALSE(envelope.auxiliaryEvent.HasHandlers());
}

} // namespace envelopeeditortest
