#pragma once
// An envelope graph menu over the envelope graph fixture, with the dialogs
// installed and the shared random state seeded; the menu is built for a
// target list and shown only where a test clicks into it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZRandom.h"
#include "editors/graph/ZEnvelopeGraphMenu.h"
#include "gui/controls/ZButton.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/markup/ZCaptions.h"
#include "tests/editors/graph/EnvelopeGraphFixture.h"
#include "tests/support/TestInput.h"

namespace envmenufixture {

// The first button whose caption reads the text.
inline ZButton* ButtonCaptioned(ZControl* root, const std::string& text) {
    for (ZControl* child : root->GetChildren()) {
        if (auto* b = dynamic_cast<ZButton*>(child);
            b && ZCaptions::GetText(b->caption).ToStdString() == text)
            return b;
        if (ZButton* found = ButtonCaptioned(child, text)) return found;
    }
    return nullptr;
}

class EnvelopeMenuTest : public envgraphtest::EnvelopeGraphTest {
protected:
    void SetUp() override {
        EnvelopeGraphTest::SetUp();
        InstallDialogs();
        RandomState = 0x1234;
    }
    void TearDown() override {
        menu.reset();
        ZDialogService::Set(nullptr);
        EnvelopeGraphTest::TearDown();
    }
    // n points from x 0 to 0.9 by 0.1, y 0.5.
    void MakePoints(int32_t n) {
        envelope.points.Clear();
        for (int32_t i = 0; i < n; ++i)
            envelope.InsertPoint(i, ZEnvelopePoint(i * 0.1, 0.5, 0));
    }
    void Open(std::vector<int32_t> list, int32_t flag = 1, ZPoint click = ZPoint{}) {
        menu.reset();
        targets.Clear();
        for (int32_t i : list)
            targets.Add(i);
        menu = std::make_unique<ZEnvelopeGraphMenu>(editor, &layer, &click, &targets, flag);
    }
    std::vector<int32_t> Targets() const { return std::vector<int32_t>(targets.begin(), targets.end()); }
    void ShowMenu() {
        menu->Size = ZPoint{500, 900};
        Show(menu.get());
    }
    void ClickCaptioned(const std::string& caption) {
        ZButton* b = ButtonCaptioned(menu.get(), caption);
        ASSERT_NE(b, nullptr) << caption;
        headless->AdvanceTime(200);
        testsupport::TestInput(*headless, menu.get()).ClickControl(b);
        RunPosted(); // a button's click is posted
        headless->AdvanceTime(200);
    }

    ZEnvelopeGraph::TargetList targets;
    std::unique_ptr<ZEnvelopeGraphMenu> menu;
};

} // namespace envmenufixture
