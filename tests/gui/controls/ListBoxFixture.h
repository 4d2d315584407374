#pragma once
// The list box fixture: the controls' window with the list metrics of the
// test style (rows at least 16 high, check boxes of 10), lists of numbered
// items ("Item 0", "Item 1", ...) and a recorder of the list events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/controls/ZListBox.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/markup/ZNameTables.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"

namespace listboxtest {

constexpr int32_t kMinRow = 16;
constexpr int32_t kCheckSize = 10;

// What a list posted or ran, once the pending events ran.
struct ListEvents : ZEventReceiver {
    int32_t selections = 0;
    int32_t activations = 0;
    std::vector<ZListItem*> checked;
    std::vector<std::pair<int32_t, int32_t>> moving, moved;

    void OnSelection(ZNotifyEventArgs&) { ++selections; }
    void OnActivated(ZNotifyEventArgs&) { ++activations; }
    void OnCheck(ZNotifyEventArgs& args) { checked.push_back(reinterpret_cast<ZListItem*>(args.argument)); }
    void OnMoving(ZItemMoveEventArgs& args) { moving.emplace_back(args.from, args.to); }
    void OnMoved(ZItemMoveEventArgs& args) { moved.emplace_back(args.from, args.to); }
    void Watch(ZListBox* list, bool activation = true) {
        list->SelectionChanged.Connect(this, &ListEvents::OnSelection);
        if (activation) list->ItemActivated.Connect(this, &ListEvents::OnActivated);
        list->ItemCheckChanged.Connect(this, &ListEvents::OnCheck);
        list->ItemMoving.Connect(this, &ListEvents::OnMoving);
        list->ItemMoved.Connect(this, &ListEvents::OnMoved);
    }
};

class ListBoxTest : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Metric("DefaultListBoxItemHeight") = kMinRow;
        Metric("ListBoxItemCheckBoxSize") = kCheckSize;
    }
    int32_t& Metric(const char* name) { return style->metrics[GetStyleMetricIndex(testsupport::N(name))]; }

    // A list of the window's layout with its own items "Item 0" to "Item n-1".
    ZListBox* AddList(int32_t count, uint8_t flags = 0, const char* name = "List") {
        auto* list = new ZListBox(window.get(), testsupport::N(name), ZListBox::kOwnItemList);
        list->listFlags |= flags;
        window->Layouts.back()->InsertControl(list);
        for (int32_t i = 0; i < count; ++i)
            list->AddItem(NewItem(i));
        return list;
    }
    static std::unique_ptr<ZListItem> NewItem(int32_t i) {
        return std::make_unique<ZListItem>(ZCaptionPtr(testsupport::N("Item " + std::to_string(i))));
    }
    // The selected indices.
    static std::vector<int32_t> Selected(ZListBox* list) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->GetItem(i)->IsSelected()) out.push_back(i);
        return out;
    }
    // The item texts in list order.
    static std::vector<std::string> Order(ZListBox* list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetItem(i)->GetText().ToStdString());
        return out;
    }
    // The middle of an item, in window coordinates.
    static ZPoint ItemPoint(ZListBox* list, int32_t index, int32_t dx = 0) {
        const ZRect r = list->GetItemRect(index);
        return ZPoint{list->Origin.x + (r.left + r.right) / 2 + dx, list->Origin.y + (r.top + r.bottom) / 2};
    }
    // The middle of an item's check box, in window coordinates.
    static ZPoint CheckPoint(ZListBox* list, int32_t index) {
        const ZRect r = list->GetCheckBoxRect(index);
        return ZPoint{list->Origin.x + (r.left + r.right) / 2, list->Origin.y + (r.top + r.bottom) / 2};
    }
};

} // namespace listboxtest
