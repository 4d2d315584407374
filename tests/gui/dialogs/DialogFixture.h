#pragma once
// The controls' window fixture with the dialogs installed and the window
// shown, so that boxes and dialogs have a window to go over.

#include <string>

#include "gui/controls/ZEdit.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZStmlDocument.h"
#include "gui/markup/ZStmlElements.h"
#include "gui/tree/ZGuiServices.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/ModalAnswerer.h"

namespace dialogtest {

class DialogTest : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        InstallDialogs();
        Show();
    }
    void TearDown() override {
        ZDialogService::Set(nullptr);
        ControlTest::TearDown();
    }
};

// An edit dialog answered with the text and "Ok".
inline void AnswerEditDialog(testsupport::ModalAnswerer& answerer, const std::string& text) {
    answerer.Then("EditDialog", [text](ZHeadlessWindowSystem&, ZControl* w) {
        auto* dialog = dynamic_cast<ZEditDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->edit->SetText(ZString::FromUTF8(text));
    });
    answerer.Click("EditDialog", "Ok");
}

// The text of a markup caption's paragraphs, as the user reads it.
inline void CollectText(const ZStmlElement& element, std::string& out) {
    if (const auto* paragraph = dynamic_cast<const ZStmlParagraph*>(&element))
        for (const ZStmlRun& run : paragraph->runs)
            out += run.text.ToStdString();
    if (const auto* container = dynamic_cast<const ZStmlContainer*>(&element))
        for (const auto& child : container->children)
            CollectText(*child, out);
}
inline std::string MarkupText(const ZCaptionPtr& caption) {
    std::string out;
    const ZCaptionFields& fields = ZCaptions::Fields(caption.Get());
    if (fields.document) CollectText(*fields.document, out);
    return out;
}

} // namespace dialogtest
