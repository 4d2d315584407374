// Listing a folder again keeps the items of entries listed again: the list
// must then be what a new list of the folder shows, item by item (names,
// shown names, kinds, captions, icons, states), in the same order and the
// same columns, after every kind of change of the folder, of the filter and
// of the items.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/dialogs/ZFileList.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZFileFilter.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/TempFolder.h"

namespace filelistrefreshtest {

namespace fs = std::filesystem;

// What a list shows, item by item, and its rows and columns.
struct Shown {
    struct Item {
        std::string name, display, captionText;
        bool folder = false;
        const void* icon = nullptr;
        const void* captionBitmap = nullptr;
        int32_t stdIcon = -1;
        uint8_t state = 0;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;
    int32_t columns = 0, columnWidth = 0, rows = 0, rowHeight = 0;
    bool operator==(const Shown&) const = default;
};

std::string Describe(const Shown& shown) {
    std::string out = std::to_string(shown.columns) + " columns of " + std::to_string(shown.columnWidth) +
                      ", " + std::to_string(shown.rows) + " rows:";
    for (const auto& item : shown.items)
        out += " " + item.name + (item.folder ? "/" : "") + "=" + item.display + "(" +
               std::to_string(item.state) + ")";
    return out;
}

Shown Look(ZFileList* list) {
    Shown shown;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        ZFileListItem* item = list->GetFileItem(i);
        const ZCaptionPtr caption = item->GetCaption(*list, item->GetState());
        const ZCaptionFields& fields = ZCaptions::Fields(caption.Get());
        shown.items.push_back({item->GetName().ToStdString(), item->GetDisplayName().ToStdString(),
                               caption.Get().text.ToStdString(), item->IsFolder(), nullptr, fields.bitmap,
                               caption.Get().stdIcon, list->GetItemState(i)});
        shown.items.back().icon = fields.bitmap;
    }
    shown.columns = list->GetColumnCount();
    shown.columnWidth = list->GetColumnWidth();
    shown.rows = list->rowCount;
    shown.rowHeight = list->rowHeight;
    return shown;
}

class FileListRefresh : public dialogtest::DialogTest {
protected:
    ZFileList* Add(bool showFolders, bool icons) {
        auto* list = new ZFileList(window.get(), ZString("Files"), showFolders, icons);
        list->flags.sizeFollowsMinimum = false;
        window->Layouts.back()->AddControl(list);
        return list;
    }
    ZString Folder() const { return ZString::FromUTF8(disk.Sub("d")); }
    // A new list of the folder beside the refreshed one, with the same
    // settings, compared with it; the new one goes again.
    void ExpectAsNew(ZFileList* refreshed, const ZFileFilter* filter, bool showFolders, bool icons) {
        // Outside the layout, with the refreshed one's rectangle.
        auto fresh = std::make_unique<ZFileList>(window.get(), ZString("New"), showFolders, icons);
        fresh->ClientRect = refreshed->ClientRect;
        fresh->SetPath(Folder(), filter);
        const Shown a = Look(refreshed), b = Look(fresh.get());
        EXPECT_TRUE(a == b) << "refreshed: " << Describe(a) << "\nnew:       " << Describe(b);
    }
    void Write(const std::string& name) { disk.WriteFile("d/" + name, name); }
    void Remove(const std::string& name) { fs::remove_all(disk.Sub("d/" + name)); }

    testsupport::TempFolder disk;
};

TEST_F(FileListRefresh, AfterEveryChangeOfTheFolderTheListIsWhatANewListShows) {
    for (int32_t i = 0; i < 40; ++i)
        Write("Take " + std::to_string(i) + (i % 3 == 0 ? ".wav" : i % 3 == 1 ? ".mp3" : ".txt"));
    disk.MakeFolder("d/Alpha");
    disk.MakeFolder("d/beta.wav");
    const ZFileFilter two(ZString("wav;mp3")), one(ZString("wav"));
    for (const bool showFolders : {false, true})
        for (const bool icons : {false, true}) {
            SCOPED_TRACE(std::string(showFolders ? "folders" : "no folders") + (icons ? ", icons" : ""));
            ClearWindow();
            ZFileList* list = Add(showFolders, icons);
            Show();
            const ZFileFilter* filter = &two;
            list->SetPath(Folder(), filter);
            ExpectAsNew(list, filter, showFolders, icons);
            struct Step {
                const char* what;
                std::function<void()> change;
            } steps[] = {
                {"nothing changed", [] {}},
                {"a file added", [&] { Write("Take 7b.wav"); }},
                {"a file removed", [&] { Remove("Take 3.wav"); }},
                {"a case twin added", [&] { Write("take 6.WAV"); }},
                {"a file renamed on disk",
                 [&] { fs::rename(disk.Sub("d/Take 6.wav"), disk.Sub("d/Take 66.wav")); }},
                {"a long name added", [&] { Write(std::string(60, 'W') + ".wav"); }},
                {"the long name replaced by a short one (as many items)",
                 [&] {
                     Remove(std::string(60, 'W') + ".wav");
                     Write("Take 99.wav");
                 }},
                {"many files added",
                 [&] {
                     for (int32_t i = 100; i < 160; ++i)
                         Write("Take " + std::to_string(i) + ".mp3");
                 }},
                {"a folder added and one removed",
                 [&] {
                     disk.MakeFolder("d/Gamma");
                     Remove("Alpha");
                 }},
                {"a file replaced by a folder of its name",
                 [&] {
                     Remove("Take 9.wav");
                     disk.MakeFolder("d/Take 9.wav");
                 }},
                {"one extension: names shown without it", [&] { filter = &one; }},
                {"two extensions again", [&] { filter = &two; }},
                {"no filter", [&] { filter = nullptr; }},
                {"everything removed",
                 [&] {
                     fs::remove_all(disk.Sub("d"));
                     disk.MakeFolder("d");
                 }},
                {"files again", [&] { Write("Take 1.wav"), Write("Take 2.mp3"); }},
            };
            auto itemsNow = [&] {
                std::set<const ZFileListItem*> now;
                for (int32_t i = 0; i < list->GetCount(); ++i)
                    now.insert(list->GetFileItem(i));
                return now;
            };
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                step.change();
                list->SetPath(Folder(), filter);
                ExpectAsNew(list, filter, showFolders, icons);
                // Once more with nothing changed: every item is kept.
                const std::set<const ZFileListItem*> before = itemsNow();
                list->SetPath(Folder(), filter);
                ExpectAsNew(list, filter, showFolders, icons);
                EXPECT_EQ(itemsNow(), before);
            }
            // Back to the first folder's state for the next settings.
            fs::remove_all(disk.Sub("d"));
            for (int32_t i = 0; i < 40; ++i)
                Write("Take " + std::to_string(i) + (i % 3 == 0 ? ".wav" : i % 3 == 1 ? ".mp3" : ".txt"));
            disk.MakeFolder("d/Alpha");
            disk.MakeFolder("d/beta.wav");
        }
}

TEST_F(FileListRefresh, AFewEntriesAddedOrRemovedLeaveTheOtherItemsKept) {
    for (int32_t i = 0; i < 200; ++i)
        Write("Take " + std::to_string(i) + ".wav");
    ZFileList* list = Add(false, true);
    Show();
    list->SetPath(Folder(), nullptr);
    auto kept = [&](const std::function<void()>& change) {
        std::set<const ZFileListItem*> before;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            before.insert(list->GetFileItem(i));
        change();
        list->SetPath(Folder(), nullptr);
        int32_t same = 0;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            same += before.count(list->GetFileItem(i)) != 0;
        ExpectAsNew(list, nullptr, false, true);
        return same;
    };
    EXPECT_GE(kept([&] { Write("Take 1000.wav"), Write("Take 1001.wav"); }), 190);
    EXPECT_GE(kept([&] { Remove("Take 5.wav"), Remove("Take 50.wav"), Remove("Take 150.wav"); }), 190);
    EXPECT_GE(kept([&] {
                  Remove("Take 7.wav");
                  Write("Take 7000.wav");
              }),
              190);
}

// Names of signs, digits and white space whose natural order is not
// transitive: the refreshed list still orders as a new one, the same sort
// over the same listing.
TEST_F(FileListRefresh, NamesWithoutATransitiveOrderComeAsInANewList) {
    uint32_t state = 4242;
    auto next = [&](uint32_t range) { return ((state = state * 1103515245 + 12345) >> 16) % range; };
    const char* const parts[] = {"a", "A", "T", "0", "9", "1", "+", "-", " ", "\t", ".", "\xC3\xA9"};
    auto name = [&] {
        std::string out = next(2) ? "Take " : "take ";
        for (uint32_t j = 0, length = 1 + next(6); j < length; ++j)
            out += parts[next(sizeof parts / sizeof parts[0])];
        return out;
    };
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back(name());
        Write(names.back());
    }
    ZFileList* list = Add(true, true);
    Show();
    list->SetPath(Folder(), nullptr);
    ExpectAsNew(list, nullptr, true, true);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3; ++i)
            Write(name());
        for (int i = 0; i < 2; ++i)
            Remove(names[next((uint32_t)names.size())]);
        list->SetPath(Folder(), nullptr);
        ExpectAsNew(list, nullptr, true, true);
        // Sorted again by hand, then listed again unchanged.
        list->SortEntries();
        list->SetPath(Folder(), nullptr);
        ExpectAsNew(list, nullptr, true, true);
    }
}

TEST_F(FileListRefresh, AnEntryListedAgainKeepsItsItemInTheStateOfANewOne) {
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
        Write(name);
    ZFileList* list = Add(false, false);
    Show();
    list->SetPath(Folder(), nullptr);
    const ZFileListItem* first = list->GetFileItem(0);
    // Every state an item has, changed away from a new item's.
    list->SetFlag(ZListBox::kMultiSelect, true);
    list->SelectAll(true, false);
    list->SetItemCheck(1, 2, false);
    list->GetItem(2)->SetEnabled(false);
    list->GetItem(3)->SetHasCheckBox(false);
    list->GetItem(3)->userText = ZString("note");
    int deleted = 0;
    struct Counted {
        int* deleted;
        ~Counted() { ++*deleted; }
    };
    list->GetItem(0)->holders[1].Set(new Counted{&deleted}, true);
    list->SetCurrentItem(2, false);
    list->SetPath(Folder(), nullptr);
    EXPECT_EQ(list->GetFileItem(0), first) << "the entry's item is kept";
    EXPECT_EQ(deleted, 1) << "what the item held goes";
    EXPECT_EQ(list->GetCurrent(), 2) << "the current place stays, as with new items";
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        // A multi-selection list keeps its current item selected, as with new items.
        const uint8_t selected = i == 2 ? kItemSelected : 0;
        EXPECT_EQ(list->GetItemState(i), kItemEnabled | kItemHasCheckBox | selected) << i;
        EXPECT_TRUE(list->GetItem(i)->userText.IsEmpty()) << i;
        EXPECT_EQ(list->GetItem(i)->holders[1].GetKind(), ZListItemHolder::kEmpty) << i;
    }
    // Changed again after a listing that kept them: the next one resets them again.
    list->SetItemCheck(0, 1, false);
    list->SetItemSelected(3, true, false);
    list->SetPath(Folder(), nullptr);
    for (int32_t i = 0; i < list->GetCount(); ++i)
        EXPECT_EQ(list->GetItemState(i), kItemEnabled | kItemHasCheckBox | (i == 2 ? kItemSelected : 0)) << i;
}

TEST_F(FileListRefresh, RenamedItemsTakeTheirPlaceAtTheNextListing) {
    for (const char* name : {"Take 1.wav", "Take 2.wav", "Take 3.wav", "Take 10.wav"})
        Write(name);
    ZFileList* list = Add(false, true);
    Show();
    list->SetPath(Folder(), nullptr);
    // Renamed on disk and in the item alone, without a sort: the next
    // listing orders it anew.
    fs::rename(disk.Sub("d/Take 1.wav"), disk.Sub("d/Take 20.wav"));
    list->GetFileItem(0)->SetNames(ZString("Take 20.wav"), ZString("Take 20.wav"));
    list->SetPath(Folder(), nullptr);
    ExpectAsNew(list, nullptr, false, true);
    EXPECT_EQ(list->GetFileItem(3)->GetName().ToStdString(), "Take 20.wav");
    // An item renamed to a name the folder does not hold goes; the file's own item comes back.
    list->GetFileItem(1)->SetNames(ZString("elsewhere.wav"), ZString("elsewhere.wav"));
    list->SetPath(Folder(), nullptr);
    ExpectAsNew(list, nullptr, false, true);
    // An item removed from the array, and one put in its place.
    list->GetItemArray()->GetArray()->RemoveAt(0);
    list->SetPath(Folder(), nullptr);
    ExpectAsNew(list, nullptr, false, true);
    list->GetItemArray()->GetArray()->Move(0, 3);
    list->SetPath(Folder(), nullptr);
    ExpectAsNew(list, nullptr, false, true);
}

} // namespace filelistrefreshtest
