// The editor's knobs and the host's parameters they are linked with: the
// parameter posts its deferred update once per queue run.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "editors/generator/ZParameterLink.h"
#include "editors/generator/ZSignalGeneratorEditor.h"
#include "gui/controls/ZKnob.h"
#include "tests/editors/generator/GeneratorWindowFixture.h"

namespace generatortest {
namespace {

// A host's four parameters, each counting the changes and inputs it gets.
struct HostParameters {
    HostParameters() {
        for (int32_t i = 0; i < 4; ++i) {
            owned[i] = std::make_unique<ZHostParameter>();
            owned[i]->ChangeEvent.Connect(&changes[i], &NotifyCounter::On);
            owned[i]->InputEvent.Connect(&inputs[i], &Inputs::On);
        }
        host = ZSignalGeneratorHost{owned[0].get(), owned[1].get(), owned[2].get(), owned[3].get()};
    }
    struct Inputs : ZEventReceiver {
        void On(ZInputEventArgs&) { ++count; }
        int32_t count = 0;
    };
    int32_t Changes() const { return changes[0].count + changes[1].count + changes[2].count + changes[3].count; }
    int32_t InputCount() const { return inputs[0].count + inputs[1].count + inputs[2].count + inputs[3].count; }

    std::unique_ptr<ZHostParameter> owned[4];
    NotifyCounter changes[4];
    Inputs inputs[4];
    ZSignalGeneratorHost host;
};

class ParameterLinkTest : public GeneratorWindowTest {
protected:
    void SetUp() override {
        GeneratorWindowTest::SetUp();
        InstallGeneratorEditorControls();
        auto layout = testsupport::ParseXml(R"(<w><signalgeneratoreditor id="Gen"/></w>)");
        ZControl::CreateChildren(window.get(), *layout, true);
        editor = dynamic_cast<ZSignalGeneratorEditor*>(Find(window.get(), "Gen"));
        ASSERT_NE(editor, nullptr);
        knobs = {editor->ShapeKnob, editor->CustomKnob, editor->StepKnob, editor->SmoothKnob};
    }
    void TearDown() override {
        if (editor) editor->AttachHost(nullptr);
        GeneratorWindowTest::TearDown();
    }
    // Each knob changes and handles one input event.
    void UseKnobs() {
        for (ZKnob* knob : knobs) {
            knob->ExecuteOnChange();
            ZInputEventArgs input;
            input.sender = knob;
            input.event.code = EventLeftDown;
            knob->OnInput.ExecuteImmediately(input);
        }
    }
    // What each knob holds under the link's tag, looked at as a parameter.
    std::vector<double> LinkedPositions() {
        std::vector<double> positions;
        for (ZKnob* knob : knobs)
            if (ZHostParameter* parameter = GetLinkedParameter(knob)) positions.push_back(parameter->position);
        return positions;
    }

    ZSignalGeneratorEditor* editor = nullptr;
    std::vector<ZKnob*> knobs;
};

TEST_F(ParameterLinkTest, AChangeFromTheKnobPostsTheDeferredUpdateOnce) {
    HostParameters host;
    NotifyCounter updates;
    host.owned[0]->UpdateEvent.Connect(&updates, &NotifyCounter::On);
    editor->AttachHost(&host.host);
    ZPendingEventQueue::Global().ExecuteAll();
    editor->ShapeKnob->ExecuteOnChange();
    editor->ShapeKnob->ExecuteOnChange();
    // The change runs at once; the update waits for the queue, posted once.
    EXPECT_EQ(host.changes[0].count, 2);
    EXPECT_EQ(updates.count, 0);
    EXPECT_EQ(host.owned[0]->UpdateEvent.PendingCount(), 1);
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(updates.count, 1);
    // The host's own change notice is no knob change: nothing posted.
    host.owned[0]->NotifyChanged();
    EXPECT_EQ(host.owned[0]->UpdateEvent.PendingCount(), 0);

    // A parameter that goes with its update still queued leaves the queue.
    editor->ShapeKnob->ExecuteOnChange();
    EXPECT_EQ(host.owned[0]->UpdateEvent.PendingCount(), 1);
    host.owned[0].reset();
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(updates.count, 1);
}

} // namespace
} // namespace generatortest
