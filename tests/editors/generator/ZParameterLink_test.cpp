// The editor's knobs and the host's parameters they are linked with: a
// knob lets go of a parameter that went away or that the editor was told
// to forget, a second host takes the knobs over whole, a knob whose
// attachment table has no room stays as it was, and the parameter posts
// its deferred update once per queue run.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "base/ZException.h"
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
    int32_t Changes() const {
        return changes[0].count + changes[1].count + changes[2].count + changes[3].count;
    }
    int32_t InputCount() const {
        return inputs[0].count + inputs[1].count + inputs[2].count + inputs[3].count;
    }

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
            knob->OnInput().ExecuteImmediately(input);
        }
    }
    // What each knob holds under the link's tag, looked at as a parameter.
    std::vector<double> LinkedPositions() {
        std::vector<double> positions;
        for (ZKnob* knob : knobs)
            if (ZHostParameter* parameter = GetLinkedParameter(knob))
                positions.push_back(parameter->position);
        return positions;
    }

    ZSignalGeneratorEditor* editor = nullptr;
    std::vector<ZKnob*> knobs;
};

// Both ways of losing the parameters: the editor told to forget the host,
// and the host's parameters destroyed under linked knobs (ASan sees a knob
// that still reaches them).
TEST_F(ParameterLinkTest, KnobsLetGoOfParametersForgottenOrGone) {
    {
        HostParameters first;
        editor->AttachHost(&first.host);
        EXPECT_EQ(LinkedPositions().size(), 4u);
        editor->AttachHost(nullptr);
        EXPECT_TRUE(LinkedPositions().empty());
        UseKnobs();
        EXPECT_EQ(first.Changes(), 0);
        EXPECT_EQ(first.InputCount(), 0);
    }
    {
        auto second = std::make_unique<HostParameters>();
        editor->AttachHost(&second->host);
        UseKnobs();
        EXPECT_EQ(second->Changes(), 4);
        second.reset();
    }
    EXPECT_TRUE(LinkedPositions().empty());
    UseKnobs();
    ZPendingEventQueue::Global().ExecuteAll();
    // Linking again afterwards works as on a fresh knob.
    HostParameters third;
    editor->AttachHost(&third.host);
    UseKnobs();
    EXPECT_EQ(third.Changes(), 4);
    EXPECT_EQ(third.InputCount(), 4);
}

TEST_F(ParameterLinkTest, ASecondHostTakesTheKnobsOverWhole) {
    HostParameters first, second;
    editor->AttachHost(&first.host);
    editor->AttachHost(&second.host);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GetLinkedParameter(knobs[i]), second.owned[i].get());
    UseKnobs();
    EXPECT_EQ(first.Changes(), 0);
    EXPECT_EQ(first.InputCount(), 0);
    EXPECT_EQ(second.Changes(), 4);
    EXPECT_EQ(second.InputCount(), 4);

    // The first host's parameters going now leave the second host's links alone.
    for (auto& parameter : first.owned)
        parameter.reset();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GetLinkedParameter(knobs[i]), second.owned[i].get());

    // Linking the same parameter again changes nothing: one change per turn.
    editor->AttachHost(&second.host);
    UseKnobs();
    EXPECT_EQ(second.Changes(), 8);
    EXPECT_EQ(second.InputCount(), 8);

    // A host without a smoothness parameter: that knob is linked with nothing.
    ZSignalGeneratorHost partial = second.host;
    partial.smoothness = nullptr;
    editor->AttachHost(&partial);
    EXPECT_EQ(GetLinkedParameter(editor->SmoothKnob), nullptr);
    UseKnobs();
    EXPECT_EQ(second.changes[3].count, 2);
    EXPECT_EQ(second.changes[0].count, 3);
}

// A table with every slot taken by other tags refuses the link and the knob
// stays unlinked; one free slot is room enough.
TEST_F(ParameterLinkTest, AKnobWithAFullAttachmentTableStaysAsItWas) {
    // A knob of its own, so that only the link listens to it.
    auto* knob = new ZKnob(owner, ZString("Loose"), nullptr, false);
    knobs = {knob};
    const auto freeSlots = [knob] {
        int32_t n = 0;
        for (int32_t i = 0; i < 16; ++i)
            if (knob->attachments.At(i).tag == ZAttachmentTable<16>::kFree) ++n;
        return n;
    };
    std::vector<int32_t> filled;
    for (int32_t tag = 1; freeSlots() > 0; ++tag) {
        if (knob->attachments.Has(tag)) continue;
        knob->attachments.SetValue(tag, tag);
        filled.push_back(tag);
    }
    ASSERT_FALSE(filled.empty());

    HostParameters host;
    EXPECT_THROW(LinkParameterControl(host.owned[0].get(), knob), ZException);
    EXPECT_EQ(GetLinkedParameter(knob), nullptr);
    UseKnobs();
    EXPECT_EQ(host.changes[0].count, 0);
    EXPECT_EQ(host.inputs[0].count, 0);
    for (int32_t tag : filled)
        EXPECT_EQ(knob->attachments.GetValue(tag), tag);

    // One slot freed: the link fits whole.
    knob->attachments.Remove(filled.back());
    LinkParameterControl(host.owned[0].get(), knob);
    EXPECT_EQ(GetLinkedParameter(knob), host.owned[0].get());
    knob->ExecuteOnChange();
    EXPECT_EQ(host.changes[0].count, 1);
    UnlinkParameterControl(knob);
    EXPECT_EQ(GetLinkedParameter(knob), nullptr);
    knob->ExecuteOnChange();
    EXPECT_EQ(host.changes[0].count, 1);
    // The knob goes first: the parameter keeps nothing of it.
    LinkParameterControl(host.owned[0].get(), knob);
    delete knob;
    knobs.clear();
    host.owned[0]->NotifyChanged();
    host.owned[0].reset();
}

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
