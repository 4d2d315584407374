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
#include <thread>
#include <vector>

#include "gui/controls/ZListBox.h"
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

// Items and their order keys come from chunks shared by every list: an item
// stays whole wherever it goes (taken out of its list, kept past the list,
// put into another list, made or freed on another thread) while chunks of
// freed items go back. The address sanitizer sees a freed item's memory as
// poisoned.
TEST_F(FileListRefresh, ItemsStayWholeWhereverTheyGoAndWheneverTheyEnd) {
    for (int32_t i = 0; i < 700; ++i) // more items than one chunk holds
        Write("Take " + std::to_string(i) + ".wav");
    ZFileList* list = Add(false, true);
    Show();
    list->SetPath(Folder(), nullptr);
    ASSERT_EQ(list->GetCount(), 700);
    ZListItemPointers& array = *list->GetItemArray()->GetArray();
    // Taken out by hand: the first, one in the middle and the last.
    std::vector<std::unique_ptr<ZListItem>> taken;
    for (const int32_t at : {699, 350, 0}) {
        taken.emplace_back(list->GetFileItem(at));
        array.RemoveAt(at, true);
    }
    // Another folder's listing frees every other item of the list.
    disk.MakeFolder("e");
    disk.WriteFile("e/Other.wav", "x");
    list->SetPath(ZString::FromUTF8(disk.Sub("e")), nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    // Into a plain list box, which frees the items itself, after the file
    // list is gone.
    ClearWindow();
    auto box = std::make_unique<ZListBox>(window.get(), ZString("Box"), ZListBox::kOwnItemList);
    const std::vector<std::string> names = {"Take 699.wav", "Take 350.wav", "Take 0.wav"};
    for (size_t i = 0; i < taken.size(); ++i) {
        auto* item = static_cast<ZFileListItem*>(taken[i].get());
        EXPECT_EQ(item->GetName().ToStdString(), names[i]);
        EXPECT_EQ(item->GetCaption(*box, 0).Get().text.ToStdString(), names[i]);
        box->AddItem(std::move(taken[i]));
    }
    // Renamed there: a new order key replaces the old one.
    static_cast<ZFileListItem*>(box->GetItem(1))->SetNames(ZString("Renamed.wav"), ZString("Renamed.wav"));
    EXPECT_EQ(box->GetItem(1)->CompareText(ZString("renamed.wav")), 0);
    box.reset();
    // Made on another thread and freed here, made here and freed there.
    std::vector<std::unique_ptr<ZFileListItem>> made;
    std::thread([&] {
        for (int32_t i = 0; i < 600; ++i)
            made.push_back(std::make_unique<ZFileListItem>(ZString("a.wav"), ZString("a"), false, nullptr));
    }).join();
    ASSERT_EQ(made.size(), 600u);
    EXPECT_EQ(made[599]->GetDisplayName().ToStdString(), "a");
    made.clear();
    for (int32_t i = 0; i < 600; ++i)
        made.push_back(std::make_unique<ZFileListItem>(ZString("b.wav"), ZString("b"), true, nullptr));
    std::thread([&] { made.clear(); }).join();
    EXPECT_TRUE(made.empty());
}

// The column count measures the file items' captions where they lie and any
// other item's through its GetCaption, as a plain list box measures them.
TEST_F(FileListRefresh, ColumnsOfFileItemsAndOtherItemsAreAPlainListBoxsColumns) {
    for (int32_t i = 0; i < 30; ++i)
        Write("Take " + std::to_string(i) + ".wav");
    ZFileList* list = Add(false, true);
    Show();
    list->SetPath(Folder(), nullptr);
    // A plain list box of the same width with copies of the same captions.
    auto box = std::make_unique<ZListBox>(window.get(), ZString("Box"), ZListBox::kOwnItemList);
    box->SetFlag(ZListBox::kComputeColumnCount, true);
    box->ClientRect = list->ClientRect;
    const auto expectSameColumns = [&](const char* what) {
        SCOPED_TRACE(what);
        box->GetItemArray()->GetArray()->Clear();
        for (int32_t i = 0; i < list->GetCount(); ++i)
            box->AddItem(std::make_unique<ZListItem>(list->GetItem(i)->GetCaption(*list, 0)));
        box->Actualise();
        EXPECT_EQ(list->GetColumnCount(), box->GetColumnCount());
        EXPECT_EQ(list->GetColumnWidth(), box->GetColumnWidth());
    };
    list->Actualise();
    expectSameColumns("file items");
    const int32_t columns = list->GetColumnCount();
    EXPECT_GT(columns, 1);
    // A wider item of another kind, added by hand, counts with its own caption.
    list->AddItem(std::make_unique<ZListItem>(ZCaptionPtr(ZString::FromUTF8(std::string(40, 'M')))));
    list->Actualise();
    const int32_t columnsWithWideItem = list->GetColumnCount();
    expectSameColumns("a wide plain item");
    list->GetItemArray()->GetArray()->RemoveAt(list->GetCount() - 1);
    list->SetPath(Folder(), nullptr);
    EXPECT_LT(columnsWithWideItem, columns);
    EXPECT_EQ(list->GetColumnCount(), columns);
    expectSameColumns("the plain item gone");
}

// Of files with one icon only the widest name's caption is measured whole;
// names a caption does not sum from their advances, and folders, each. The
// column count must follow the same widest caption as a plain list box's at
// every width around the step from one column to two.
TEST_F(FileListRefresh, TheWidestCaptionIsAPlainListBoxsForEveryKindOfName) {
    struct Box : ZListBox {
        using ZListBox::ZListBox;
        int32_t Widest() { return MeasureWidestCaption(GetCount()); }
    };
    const ZFileFilter wav(ZString("wav"));
    std::string omegas;
    for (int i = 0; i < 40; ++i)
        omegas += "\xCE\xA9";
    const struct Case {
        const char* what;
        std::vector<std::string> files, folders;
        const ZFileFilter* filter;
        bool showFolders, icons;
    } cases[] = {
        {"a narrow long name and a wide short one",
         {"iiiiiiiiiiiiiiiiiiii.wav", "MMMMMMMMMM.wav", "x.wav"},
         {},
         nullptr,
         false,
         true},
        {"the widest of each icon",
         {"WWWWWWW.txt", "WWWWWW.wav", "WWWWW.png", "WWWWWWW", "a.txt"},
         {},
         nullptr,
         false,
         true},
        // Shown as "a b c d e f g h": the widest name is not the widest caption.
        {"the widest name holds \" # \"",
         {"a # b # c # d # e # f # g # h.wav", "abcdefghijklmnop.wav", "a.wav"},
         {},
         nullptr,
         false,
         true},
        {"a line feed in the widest name",
         {"two\nlines of a rather long name.txt", "one.txt", "two.txt"},
         {},
         nullptr,
         false,
         true},
        {"an empty shown name", {".wav", "a.wav", "bb.wav"}, {}, &wav, false, true},
        {"the widest is a folder",
         {"a.wav", "bb.wav"},
         {"A folder of a long long name", "f"},
         nullptr,
         true,
         true},
        {"no icons", {"MMMMMMMMMM.wav", "iiiiiiiiiiiiiiiiiiii.wav", "a # b.wav"}, {}, nullptr, false, false},
        // Characters past 255 are not among the kept advances; a tab and
        // signs below 32 are. (This font has no glyphs past 255.)
        {"characters past 255 in the longest name",
         {omegas + ".wav", "WW.wav", "a.wav"},
         {},
         nullptr,
         false,
         true},
        {"characters of every range",
         {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D.wav",
          "tab\there\x01 and there.wav", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.wav",
          "#.wav", "a #.wav", "# b.wav"},
         {},
         nullptr,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearWindow();
        fs::remove_all(disk.Sub("d"));
        disk.MakeFolder("d");
        for (const std::string& name : c.files)
            Write(name);
        for (const std::string& name : c.folders)
            disk.MakeFolder("d/" + name);
        ZFileList* list = Add(c.showFolders, c.icons);
        Show();
        list->SetPath(Folder(), c.filter);
        ASSERT_GE(list->GetCount(), 2);
        auto box = std::make_unique<Box>(window.get(), ZString("Box"), ZListBox::kOwnItemList);
        box->SetFlag(ZListBox::kComputeColumnCount, true);
        for (int32_t i = 0; i < list->GetCount(); ++i)
            box->AddItem(std::make_unique<ZListItem>(list->GetItem(i)->GetCaption(*list, 0)));
        const int32_t widest = box->Widest();
        ASSERT_GT(widest, 0);
        for (int32_t width = 2 * widest; width <= 2 * widest + 100; ++width) {
            list->ClientRect.right = list->ClientRect.left + width - 1;
            box->ClientRect = list->ClientRect;
            list->Actualise();
            box->Actualise();
            ASSERT_EQ(list->GetColumnCount(), box->GetColumnCount()) << "at " << width;
        }
    }
}

} // namespace filelistrefreshtest
