// The file list on real temporary folders: what a filter shows and how,
// the order, finding names among case twins, the delete and rename
// operations answered by the modal answerer (real deletions and renames
// happen inside the temporary folder only), and the layout element.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ZArray.h"
#include "base/ZPath.h"
#include "graphics/ZFileIcon.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZFileFilter.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestInput.h"

namespace filelisttest {

using testsupport::ModalAnswerer;
namespace fs = std::filesystem;

// Runs a file list against real files in a temporary folder and checks what it shows, sorts,
// finds, deletes and renames. A test first writes files and folders below "d" on the disk, then
// calls Make, which puts a new list in the window and reads the folder. What the list holds is a
// snapshot: a file removed behind its back keeps its row. Order is checked either against
// spelled-out rows or, for generated names, by ExpectSortedAsTheItemsCompare; operations that open
// a modal dialog need their answers queued before they start.
class FileList : public dialogtest::DialogTest {
protected:
    // A list alone in the window, shown, on the folder "d" of the disk.
    ZFileList* Make(const ZFileFilter* filter, bool showFolders = false, bool icons = false) {
        // Emptying the window first lets one test call Make several times, as the filter cases do.
        // A pointer from an earlier Make is not to be used after the next one, and no test here
        // does so.
        ClearWindow();
        auto* list = new ZFileList(window.get(), ZString("Files"), showFolders, icons);
        list->flags.sizeFollowsMinimum = false;
        window->Layouts.back()->AddControl(list);
        Show();
        // The folder is read here, so files have to be written before Make. The filter goes in as
        // a plain pointer; callers keep it alive for as long as they work with the list.
        list->SetPath(ZString::FromUTF8(disk.Sub("d")), filter);
        return list;
    }
    // The shown names, '|' between them.
    static std::string Shown(ZFileList* list) {
        // Built from the display names, so a hidden extension is missing here too; GetName has to
        // be asked for the real file name. An empty list gives an empty string.
        std::string out;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            out += (i ? "|" : "") + list->GetFileItem(i)->GetDisplayName().ToStdString();
        return out;
    }
    // Each file holds its own name as its content, so Files({"a.wav"}) writes "a.wav" into
    // d/a.wav.
    void Files(std::initializer_list<const char*> names) {
        for (const char* name : names)
            disk.WriteFile(std::string("d/") + name, name);
    }
    // The list's sort gives the order the same merge sort gives by the items'
    // own comparison (the natural order is not transitive for every name:
    // runs of signs and white space).
    static void ExpectSortedAsTheItemsCompare(ZFileList* list) {
        // The items are noted before SortEntries moves them, so that both sorts start from the
        // same order. Where the comparison is not transitive, the result depends on the starting
        // order and on the merge steps, not on the comparison alone.
        std::vector<const ZFileListItem*> expected;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            expected.push_back(list->GetFileItem(i));
        // True means that a belongs after b; two items that compare equal give false and so ask
        // for no exchange.
        ZMergeSort(expected.data(), (int32_t)expected.size(),
                   [](const ZFileListItem* a, const ZFileListItem* b) { return a->CompareForOrder(*b) > 0; });
        list->SortEntries();
        // Without equal counts the index into expected could run past its end. What is compared
        // below are item addresses, so two items of the same name must also come out in the same
        // order. A failing ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(list->GetCount(), (int32_t)expected.size());
        for (int32_t i = 0; i < list->GetCount(); ++i)
            ASSERT_EQ(list->GetFileItem(i), expected[(size_t)i])
                << i << ": \"" << list->GetFileItem(i)->GetName().ToStdString() << "\" where \""
                << expected[(size_t)i]->GetName().ToStdString() << "\" belongs";
    }

    testsupport::TempFolder disk;
};

TEST_F(FileList, AFilterChoosesTheFilesAndOneExtensionIsNotShown) {
    Files({"b.wav", "A.wav", "c.txt", ".hidden.wav", "readme"});
    // The folder's name ends in the wanted extension, yet it is in none of the expected rows,
    // because Make leaves folders out unless asked.
    disk.MakeFolder("d/sub.wav");
    // With "wav" alone the rows lose their extension: A.wav shows as "A". As soon as the filter
    // has a second entry the full names are shown. The ';' at the end of "wav;" adds an entry
    // without text, which lets in "readme", a name without an extension, but not c.txt.
    struct Case {
        const char* extensions; // null: no filter
        const char* shown;
    } cases[] = {
        {"wav", ".hidden|A|b"},
        {"wav;txt", ".hidden.wav|A.wav|b.wav|c.txt"},
        {"wav;", ".hidden.wav|A.wav|b.wav|readme"},
        {"", ".hidden.wav|A.wav|b.wav|c.txt|readme"},
        {nullptr, ".hidden.wav|A.wav|b.wav|c.txt|readme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions ? c.extensions : "(none)");
        std::unique_ptr<ZFileFilter> filter;
        // A null entry makes no filter object, so the list gets a null pointer; that is a separate
        // path from a filter made of an empty text.
        if (c.extensions) filter = std::make_unique<ZFileFilter>(ZString::FromUTF8(c.extensions));
        ZFileList* list = Make(filter.get());
        EXPECT_EQ(Shown(list), c.shown);
    }
    // The rows are ".hidden|A|b", so row 1 is A.wav. The selected name and path must carry the
    // extension, since they name the file on disk, while the current display name must not.
    ZFileFilter wav(ZString("wav"));
    ZFileList* list = Make(&wav);
    EXPECT_EQ(list->GetFileItem(1)->GetName().ToStdString(), "A.wav") << "the name keeps its extension";
    list->SetCurrentItem(1, false);
    EXPECT_EQ(list->GetSelectedFileName().ToStdString(), "A.wav");
    EXPECT_EQ(list->GetSelectedFilePath().ToStdString(), disk.Sub("d/A.wav"));
    EXPECT_EQ(list->GetCurrentDisplayName().ToStdString(), "A");
}

TEST_F(FileList, FilesComeInNaturalOrderBeforeTheFolders) {
    // The expected order ignores case and reads digits as numbers: 1, 9, 10. X.wav and x.wav are
    // then equal, and the plain comparison puts the capital first. Both names have to exist side
    // by side, so the test needs a file system that tells case apart.
    Files({"Take 10.wav", "Take 9.wav", "x.wav", "X.wav", "take 1.wav"});
    for (const char* folder : {"d/zeta", "d/Alpha", "d/.git"})
        disk.MakeFolder(folder);
    ZFileList* list = Make(nullptr, true);
    EXPECT_EQ(Shown(list), "take 1.wav|Take 9.wav|Take 10.wav|X.wav|x.wav|.git|Alpha|zeta");
    // Five files take rows 0 to 4 and the three folders rows 5 to 7, although ".git" and "Alpha"
    // would come before "take 1.wav" by name.
    for (int32_t i = 0; i < list->GetCount(); ++i)
        EXPECT_EQ(list->GetFileItem(i)->IsFolder(), i >= 5) << i;
    list->SetCurrentItem(6, false);
    EXPECT_TRUE(list->GetSelectedFileName().IsEmpty()) << "a folder is no selected file";
    EXPECT_TRUE(list->GetSelectedFilePath().IsEmpty());
    EXPECT_EQ(list->GetCurrentDisplayName().ToStdString(), "Alpha");
    // A folder that cannot be listed shows nothing, silently.
    list->SetPath(ZString::FromUTF8(disk.Sub("missing")), nullptr);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(FileList, TheSortIsTheItemsOwnOrderAlsoWhereShownNamesAreTheSame) {
    // One extension is not shown: "a.wav" and "a.WAV" both show "a", and
    // their names decide; the order is CompareForOrder's over every pair.
    Files({"b 10.wav", "a.WAV", "B 2.wav", "a.wav", "b 2.wav", "A.wav", "a 1.wav", "a01.wav"});
    disk.MakeFolder("d/a");
    disk.MakeFolder("d/A 2");
    const ZFileFilter filter(ZString("wav"));
    ZFileList* list = Make(&filter, true);
    // Eight files and two folders. The count also proves that a.WAV passes the filter "wav", so
    // extensions are matched without regard to case.
    ASSERT_EQ(list->GetCount(), 10);
    // Neighbouring rows must compare strictly less: a result of 0 would mean two items whose order
    // is left to chance, which the shared display name "a" would produce if the names did not
    // decide.
    for (int32_t i = 0; i + 1 < list->GetCount(); ++i)
        EXPECT_LT(list->GetFileItem(i)->CompareForOrder(*list->GetFileItem(i + 1)), 0) << Shown(list);
}

TEST_F(FileList, NamesAreFoundExactlyFirstThenInNaturalOrder) {
    Files({"a.wav", "A.wav", "Take 1.wav"});
    ZFileList* list = Make(nullptr);
    ASSERT_EQ(Shown(list), "A.wav|a.wav|Take 1.wav");
    // "a.wav" must give row 1 although row 0, A.wav, is its natural equal and comes earlier; so an
    // exact match is looked for first. "take 01.WAV" matches no name exactly and is found by the
    // natural order, where case and leading zeros do not count. "Take 1" lacks the extension and
    // finds nothing.
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {{"a.wav", 1}, {"A.wav", 0}, {"take 01.WAV", 2}, {"Take 1", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(list->FindItem(ZString::FromUTF8(c.name)), c.index) << c.name;
    list->SelectItemByName(ZString("a.wav"), false);
    EXPECT_EQ(list->GetCurrent(), 1);
    list->SelectItemByName(ZString("nothing"), false);
    EXPECT_EQ(list->GetCurrent(), 1) << "an unknown name changes nothing";
    // In a multi-selection list the named item becomes the only selected one.
    list->SetFlag(ZListBox::kMultiSelect, true);
    // Selecting all rows first makes the check mean something: the first selected row can be 2
    // afterwards only if rows 0 and 1 were cleared.
    list->SelectAll(true, false);
    list->SelectItemByName(ZString("Take 1.wav"), false);
    EXPECT_EQ(list->GetCurrent(), 2);
    EXPECT_EQ(list->GetFirstSelected(), 2);
    EXPECT_FALSE(list->GetItem(0)->IsSelected());
}

TEST_F(FileList, ItemsGiveTheirNameCompareNaturallyAndMeasureTheirCaption) {
    ZFileList* list = Make(nullptr);
    // The name and the shown text differ here on purpose: the text and the comparisons below use
    // the name, the caption uses the shown text.
    ZFileListItem item(ZString("Take 10.wav"), ZString("Take 10"), false, nullptr);
    EXPECT_EQ(item.GetText().ToStdString(), "Take 10.wav");
    EXPECT_GT(item.CompareText(ZString("Take 9.wav")), 0) << "the digit run 10 comes after 9";
    EXPECT_LT(item.CompareText(ZString("Take 11.wav")), 0);
    // A result of 0 means naturally equal, not the same name: case and the leading zero are
    // ignored. Code that needs the one exact file must compare further.
    EXPECT_EQ(item.CompareText(ZString("take 010.WAV")), 0);
    EXPECT_EQ(ZCaptions::GetText(item.GetCaption(*list, 0)).ToStdString(), "Take 10");
    // One line of the box font, whatever the width.
    EXPECT_EQ(item.MeasureHeight(*list, 0, false), 12);
    EXPECT_EQ(item.MeasureHeight(*list, 20, false), 12);
    // A folder without an icon shows the standard folder icon; a file none.
    ZFileListItem folder(ZString("f"), ZString("f"), true, nullptr);
    EXPECT_EQ(ZCaptions::ImageKind(folder.GetCaption(*list, 0).Get()), kCaptionStdIcon);
    EXPECT_EQ(ZCaptions::ImageKind(item.GetCaption(*list, 0).Get()), -1);
}

// The sort compares prepared keys: their order must be the natural order
// of the display names in every case the comparison distinguishes.
TEST(FileListOrder, TheSortOrdersAsTheNaturalComparisonOfTheNames) {
    // The two comparisons need to agree in direction, not in size, so both are reduced to -1, 0 or
    // 1.
    auto sign = [](int32_t v) { return (v > 0) - (v < 0); };
    // The natural comparison decides first, the plain one breaks its ties. "Take 10" and "take
    // 010" are naturally equal, so it is their characters that settle the order.
    auto expected = [&](const ZString& a, const ZString& b) {
        const int32_t natural = a.CompareNatural(0, b, 0, 2147483647);
        return sign(natural != 0 ? natural : a.Compare(0, b, 0, 2147483647));
    };
    std::vector<ZString> names;
    // Small differences around one head: a digit run against a longer one, a sign or a tab in
    // place of a space, leading zeros, trailing space. The last three have numbers of 20 and 30
    // digits, which do not fit in 64 bits, so a key that stores the value as an integer cannot
    // tell them apart by itself.
    for (const char* text : {"",
                             "a",
                             "A",
                             "b",
                             "Take 9",
                             "Take 10",
                             "take 010",
                             "Take 10 ",
                             "Take 10a",
                             "Take 1 0",
                             "x-1",
                             "x+1",
                             "x--2",
                             "-5",
                             "+",
                             "1",
                             "01",
                             "1 2",
                             "1\t2",
                             "1  2",
                             "a1",
                             "a 1",
                             "a 01",
                             "a\t1",
                             "10",
                             "9",
                             "9z",
                             "Z",
                             "_",
                             "[",
                             "a.b",
                             "A.B",
                             "ab",
                             "a b",
                             "abc 123 def 45",
                             "abc 123 def 046",
                             "x 99999999999999999999",
                             "x 99999999999999999998",
                             "x 123456789012345678901234567890"})
        names.push_back(ZString::FromUTF8(text));
    // The accented names are near twins of "ete 10", and the euro sign does not fit in one byte,
    // so characters beyond ASCII and beyond 8 bits both take part.
    for (const char* text :
         {"\xC3\xA9t\xC3\xA9 2", "ete 10", "\xC3\x89T\xC3\x89 3", "\xC3\xA0 1", "\xE2\x82\xAC 5"})
        names.push_back(ZString::FromUTF8(text));
    // Texts kept as 8-bit literals compare through their other storage.
    for (ZString literal : {ZString("Take 9"), ZString("take 10"), ZString("Take 1 0"), ZString("a\t1")}) {
        // Guards the premise of this loop: if a literal were stored wide, the narrow path would go
        // untested without any other check failing.
        EXPECT_TRUE(literal.Ref().narrow);
        names.push_back(literal);
    }
    // Random names of the characters the comparison treats apart.
    const char16_t alphabet[] = u"aAzZ09185+- \t._\u00e9\u00c9\u00e0";
    // A fixed start value gives the same names in every run, so a failing pair can be reproduced.
    // The unsigned arithmetic wraps around by definition.
    uint32_t state = 12345;
    for (int i = 0; i < 400; ++i) {
        ZString name;
        // The upper 16 bits are used because the low bits of such a generator repeat after a few
        // steps. The remainder gives lengths of 0 to 8, so empty and repeated names occur as well.
        const int length = (int)((state = state * 1103515245 + 12345) >> 16) % 9;
        for (int j = 0; j < length; ++j) {
            state = state * 1103515245 + 12345;
            // The array size counts the closing zero of the literal; the -1 keeps it out of the
            // names.
            name.AppendChar((ZChar)alphabet[(state >> 16) % (sizeof alphabet / sizeof alphabet[0] - 1)]);
        }
        names.push_back(name);
    }
    // Each name is also its item's display name, so nothing but the name can influence the order,
    // and all items are files.
    std::vector<std::unique_ptr<ZFileListItem>> items;
    for (const ZString& name : names)
        items.push_back(std::make_unique<ZFileListItem>(name, name, false, nullptr));
    int checked = 0;
    // Every name meets every other in both directions and also itself, so a comparison that gives
    // "less" both ways, or a nonzero result for equal names, is caught too.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = 0; j < names.size(); ++j) {
            ASSERT_EQ(sign(items[i]->CompareForOrder(*items[j])), expected(names[i], names[j]))
                << "\"" << names[i].ToStdString() << "\" against \"" << names[j].ToStdString() << "\"";
            ++checked;
        }
    // Guards against a list of names that shrinks unnoticed: 39 + 5 + 4 + 400 names make 448 * 448
    // = 200,704 pairs.
    EXPECT_GT(checked, 100000);
}

// The list's sort takes shortcuts for names alike up to a number: it
// orders as the same sort by the items' own comparison, over names of every
// kind, many of them alike up to a run of digits, signs or white space.
TEST_F(FileList, TheSortOrdersAsTheItemsCompare) {
    // No files are written in this test; the list is filled by hand below, so names that no file
    // system would accept, such as the empty one, can take part.
    ZFileList* list = Make(nullptr);
    std::vector<ZString> names;
    for (const char* text : {"Take 7",
                             "Take 07",
                             "Take 7 b",
                             "Take 7b",
                             "take 7",
                             "Take  7",
                             "Take\t7",
                             "Take -7",
                             "Take +7",
                             "Take 7-1",
                             "Take 7 -1",
                             "Take",
                             "Take ",
                             "Take 99999999999999999999",
                             "Take 99999999999999999998",
                             "Take 123456789012345678",
                             "Take 123456789012345679",
                             "+5",
                             "-5",
                             "5",
                             "05 a",
                             "5 a",
                             "x 1 2",
                             "x 1 3",
                             "x 12",
                             "\xC3\xA9t\xC3\xA9 2",
                             "ete 10",
                             "\xC3\x89t\xC3\xA9 3",
                             "a",
                             "A",
                             ""})
        names.push_back(ZString::FromUTF8(text));
    uint32_t state = 777;
    // Moves the generator one step and returns 0 to range - 1. The range must not be 0, and since
    // 16 bits are left after the shift, one above 65,536 would never be used up.
    auto next = [&](uint32_t range) { return ((state = state * 1103515245 + 12345) >> 16) % range; };
    const char16_t alphabet[] = u"aAT09+- \t.\u00e9";
    for (int i = 0; i < 1500; ++i) {
        // The two heads differ in case alone, so they are alike to the natural comparison and
        // different to the plain one. Up to five random characters follow.
        ZString name = i % 2 ? ZString("Take ") : ZString("take ");
        for (uint32_t j = 0, length = next(6); j < length; ++j)
            name.AppendChar((ZChar)alphabet[next(sizeof alphabet / sizeof alphabet[0] - 1)]);
        names.push_back(name);
    }
    // 1,500 names draw from 3,000 numbers, so some numbers come up more than once, and every third
    // name has the tail " b.mp3" instead of ".wav".
    for (int i = 0; i < 1500; ++i)
        names.push_back(
            ZString::FromUTF8("Take " + std::to_string(next(3000)) + (i % 3 ? ".wav" : " b.mp3")));
    // About one item in nine becomes a folder, so the names also have to be split into files and
    // folders by the sort.
    for (const ZString& name : names)
        list->AddItem(std::make_unique<ZFileListItem>(name, name, (next(9) == 0), nullptr));
    ExpectSortedAsTheItemsCompare(list);
}

// A folder of names alike up to a number, each number once, is ordered by
// the numbers alone; near misses (a number twice, another head, a case
// twin, signs, a run too long to hold) by the whole comparison. Every set,
// added in a shuffled order, orders as the same merge sort by the items'
// own comparison.
TEST_F(FileList, NamesAlikeUpToTheirNumbersOrderAsTheItemsCompare) {
    uint32_t state = 99;
    auto next = [&](uint32_t range) { return ((state = state * 1103515245 + 12345) >> 16) % range; };
    // The step spreads the numbers: numbered("Dir ", 3, 500, "", 7) gives "Dir 3", "Dir 10" and so
    // on up to "Dir 3496".
    auto numbered = [](const char* head, int from, int count, const char* tail, int step = 1) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(head + std::to_string(from + i * step) + tail);
        return out;
    };
    auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The longest number in "numbers far apart" has 18 digits, the one in "a run too long to hold"
    // has 19, so the two cases stand on either side of that limit. In "a number twice", "Take
    // 07.wav" and "Take 7 b.mp3" both meet the "Take 7.wav" already there, so the numbers alone no
    // longer decide. Files and folders are separate sets: "Take 0.wav" and the folder "Take 0" may
    // share a number.
    const struct Case {
        const char* what;
        std::vector<std::string> files, folders;
    } cases[] = {
        {"one head, 2,000 numbers", numbered("Take ", 0, 2000, ".wav"), {}},
        {"files and folders of one head each", numbered("Take ", 5, 300, ""), numbered("Dir ", 0, 40, "")},
        {"one head for files and folders", numbered("Take ", 0, 200, ".wav"), numbered("Take ", 0, 50, "")},
        {"only folders", {}, numbered("Dir ", 3, 500, "", 7)},
        {"numbers far apart",
         {"Take 0", "Take 123456789012345678", "Take 5", "Take 99999", "Take 999999999999999999",
          "Take 4096"},
         {}},
        {"signs", {"Take -5", "Take +5", "Take 5", "Take -", "Take +", "Take 50", "Take -50", "Take 5-"}, {}},
        {"a number twice", joined(numbered("Take ", 0, 300, ".wav"), {"Take 07.wav", "Take 7 b.mp3"}), {}},
        {"another head", joined(numbered("Take ", 0, 300, ".wav"), {"Clip 3.wav", "Zoom 1.wav"}), {}},
        {"a case twin head", joined(numbered("Take ", 0, 300, ".wav"), {"take 301.wav", "TAKE 2.wav"}), {}},
        {"a run too long to hold", joined(numbered("Take ", 0, 300, ""), {"Take 1234567890123456789"}), {}},
        {"a name without a number", joined(numbered("Take ", 0, 300, ""), {"Take"}), {}},
        {"folders of two heads", numbered("Take ", 0, 50, ""),
         joined(numbered("Dir ", 0, 30, ""), {"Box 1"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZFileList* list = Make(nullptr);
        std::vector<std::pair<std::string, bool>> entries;
        for (const std::string& name : c.files)
            entries.emplace_back(name, false);
        for (const std::string& name : c.folders)
            entries.emplace_back(name, true);
        // Each step swaps the last open place with one of places 0 to i - 1, itself included. The
        // generator runs on from case to case, so a case inserted in the middle changes the
        // shuffles of those after it.
        for (size_t i = entries.size(); i > 1; --i)
            std::swap(entries[i - 1], entries[next((uint32_t)i)]);
        for (const auto& [name, folder] : entries) {
            const ZString text = ZString::FromUTF8(name);
            list->AddItem(std::make_unique<ZFileListItem>(text, text, folder, nullptr));
        }
        // A mismatch ends the helper alone, so the remaining cases still run, and the trace names
        // the case that failed.
        ExpectSortedAsTheItemsCompare(list);
    }
}

TEST_F(FileList, IconsComeFromTheIconLookupAndRaiseTheRows) {
    Files({"a.wav", "b.bin"});
    disk.MakeFolder("d/sub");
    ZFileList* plain = Make(nullptr, true, false);
    // Folder icons alone do not raise the rows: the height is set by the icons argument, not by
    // what the rows contain.
    EXPECT_EQ(plain->itemHeight, 0);
    EXPECT_EQ(ZCaptions::ImageKind(plain->GetFileItem(0)->caption.Get()), -1) << "files get no icon";
    EXPECT_TRUE(ZCaptions::Fields(plain->GetFileItem(2)->caption.Get()).bitmap != nullptr)
        << "folders always get theirs";
    ZFileList* withIcons = Make(nullptr, true, true);
    // Higher than the 12 that one line of text measures, to make room for the icon.
    EXPECT_EQ(withIcons->itemHeight, 18);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(ZCaptions::Fields(withIcons->GetFileItem(i)->caption.Get()).bitmap != nullptr) << i;
}

// A listed file takes the icon of its extension without the file system
// being asked again; what the listing found to be a folder (a link to one
// too, whatever its name) keeps the folder's lookup: each entry shows the
// icon GetFileIcon gives its path.
TEST_F(FileList, EachListedEntryShowsTheIconOfItsPath) {
    Files({"a.wav", "b.png", "c.txt", "d.bin"});
    disk.MakeFolder("d/clip.wav");
    disk.MakeFolder("elsewhere");
    // The link's target lies outside "d", so it is not listed itself, and the link's name ends
    // like an audio file to tempt a lookup by extension.
    std::filesystem::create_directory_symlink(disk.Sub("elsewhere"), disk.Sub("d/link.mp3"));
    ZFileList* list = Make(nullptr, true, true);
    // Four files, the folder clip.wav and the link.
    ASSERT_EQ(list->GetCount(), 6);
    int32_t folders = 0;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const ZFileListItem* item = list->GetFileItem(i);
        const ZString path = CombinePath(ZString::FromUTF8(disk.Sub("d")), item->GetName());
        EXPECT_EQ(ZCaptions::Fields(item->caption.Get()).bitmap, GetFileIcon(path))
            << item->GetName().ToStdString();
        folders += item->IsFolder();
    }
    // The folder clip.wav and the link: a link to a folder must be listed as a folder.
    EXPECT_EQ(folders, 2);
    // The loop above would also pass if the lookup gave one and the same icon for everything;
    // these two checks tie it to the audio and the folder icon.
    EXPECT_EQ(GetFileIcon(CombinePath(ZString::FromUTF8(disk.Sub("d")), ZString("a.wav"))),
              GetFileIconBitmap(ZFileIconKind::Audio));
    EXPECT_EQ(GetFileIcon(CombinePath(ZString::FromUTF8(disk.Sub("d")), ZString("clip.wav"))),
              GetFileIconBitmap(ZFileIconKind::Folder));
}

TEST_F(FileList, DeletingAsksFirstAndShowsTheNameAsText) {
    Files({"keep.txt", "x<y>&z.txt"});
    disk.MakeFolder("d/folder");
    ZFileList* list = Make(nullptr, true);
    // The Delete key below has to reach the list, so the list needs the focus.
    list->SetFocus();
    ASSERT_EQ(Shown(list), "keep.txt|x<y>&z.txt|folder");
    {
        // "No" keeps the file; the key counts as handled.
        list->SetCurrentItem(1, false);
        ModalAnswerer answerer(*headless);
        answerer.Then("Question", [](ZHeadlessWindowSystem&, ZControl* w) {
            auto* box = dynamic_cast<ZMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            // The file name contains characters that are markup in a caption. Put in without
            // escaping, they would be read as tags, and the exact name could not be found in the
            // text.
            const std::string shown = dialogtest::MarkupText(box->textStatic->caption);
            EXPECT_NE(shown.find("x<y>&z.txt"), std::string::npos) << shown;
            w->EndModal(kModalNo);
        });
        // The dialog is modal and is answered while this call runs, so the answer had to be queued
        // before the key. A result other than 0 says that the key was handled.
        EXPECT_NE(Key(EventKeyDown, kKeyDelete), 0);
        EXPECT_TRUE(answerer.Done());
        EXPECT_TRUE(fs::exists(disk.Sub("d/x<y>&z.txt")));
        EXPECT_EQ(list->GetCount(), 3);
    }
    {
        // "Yes" deletes it from disk and from the list.
        ModalAnswerer answerer(*headless);
        answerer.End("Question", kModalYes);
        // No row is set in this block: it relies on "No" having left row 1, the file with the
        // markup characters, current.
        EXPECT_NE(Key(EventKeyDown, kKeyDelete), 0);
        EXPECT_TRUE(answerer.Done());
        EXPECT_FALSE(fs::exists(disk.Sub("d/x<y>&z.txt")));
        EXPECT_EQ(Shown(list), "keep.txt|folder");
    }
    {
        // A folder item is not deleted, and nothing is asked.
        list->SetCurrentItem(1, false);
        // After the deletion row 1 is the folder. No answer is queued, and both ways in are tried:
        // the key and the direct call.
        ModalAnswerer answerer(*headless);
        EXPECT_NE(Key(EventKeyDown, kKeyDelete), 0);
        list->DeleteSelected();
        EXPECT_TRUE(fs::is_directory(disk.Sub("d/folder")));
    }
    {
        // A file gone meanwhile: the error is shown and the list keeps its item.
        list->SetCurrentItem(0, false);
        // Removed behind the list's back, so that the deletion itself fails after the question was
        // answered with "Yes". Two dialogs follow, and their answers are queued in that order.
        fs::remove(disk.Sub("d/keep.txt"));
        ModalAnswerer answerer(*headless);
        answerer.End("Question", kModalYes);
        answerer.Then("Error", [](ZHeadlessWindowSystem&, ZControl* w) {
            auto* box = dynamic_cast<ZMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_NE(
                ZCaptions::GetText(box->textStatic->caption).ToStdString().find("Could not delete file"),
                std::string::npos);
            w->EndModal(1);
        });
        list->DeleteSelected();
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(Shown(list), "keep.txt|folder");
    }
    // An empty list: nothing to ask, still handled.
    list->SetPath(ZString::FromUTF8(disk.Sub("d/folder")), nullptr);
    ModalAnswerer answerer(*headless);
    EXPECT_NE(Key(EventKeyDown, kKeyDelete), 0);
}

TEST_F(FileList, RenamingPutsTheExtensionBackAndRefusesNamesThatLeaveTheFolder) {
    Files({"A.wav", "other.wav", "notes.txt"});
    disk.MakeFolder("d/sub");
    ZFileFilter wav(ZString("wav"));
    ZFileList* list = Make(&wav);
    // The cases build on each other: each starts from the files, rows and current item the one
    // before left behind, so their order matters. A.wav becomes B.wav, then z.wav, which moves to
    // row 1; the refused names leave it there, and the last case renames z.wav. A new case must
    // state the rows and the current index as they stand at its place.
    struct Case {
        const char* name;
        const char* text; // typed into the dialog
        bool error;
        const char* shown; // the list afterwards
        int32_t current;
    } cases[] = {
        {"trimmed, extension put back", " B ", false, "B|other", 0},
        {"natural order after renaming", "z", false, "other|z", 1},
        {"an existing name", "other", true, "other|z", 1},
        {"empty", "  ", true, "other|z", 1},
        {"a step up", "../up", true, "other|z", 1},
        {"into a folder", "sub/in", true, "other|z", 1},
        {"a dot", ".", true, "other|z", 1},
        {"two dots", "..", true, "other|z", 1},
        {"markup characters", "a<b>&c", false, "a<b>&c|other", 0},
    };
    list->SelectItemByName(ZString("A.wav"), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswerer answerer(*headless);
        dialogtest::AnswerEditDialog(answerer, c.text);
        // The error box opens after the edit dialog closes, so its answer has to be queued second.
        if (c.error) answerer.End("Error", 1);
        list->RenameSelected();
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(Shown(list), c.shown);
        // The current row follows the renamed file to its new place: "z" moves from row 0 to row 1
        // behind "other".
        EXPECT_EQ(list->GetCurrent(), c.current);
    }
    // The disk is checked as well as the rows. ".wav" would be the trace of an empty name with the
    // extension put back, "up.wav" and "sub/in.wav" of names that left the folder. notes.txt is
    // hidden by the filter and must stay as it was.
    EXPECT_TRUE(fs::exists(disk.Sub("d/a<b>&c.wav")));
    EXPECT_TRUE(fs::exists(disk.Sub("d/other.wav")));
    EXPECT_TRUE(fs::exists(disk.Sub("d/notes.txt")));
    EXPECT_FALSE(fs::exists(disk.Sub("d/.wav")));
    EXPECT_FALSE(fs::exists(disk.Sub("up.wav")));
    EXPECT_FALSE(fs::exists(disk.Sub("d/sub/in.wav")));
    // Cancel changes nothing.
    ModalAnswerer answerer(*headless);
    answerer.Click("EditDialog", "Cancel");
    list->RenameSelected();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(Shown(list), "a<b>&c|other");
}

TEST_F(FileList, ToolButtonsRunTheOperations) {
    Files({"a.txt"});
    ZFileList* list = Make(nullptr);
    list->AddToolButtons(nullptr, false);
    // Shown again after the buttons were added, before their positions are compared below.
    Show();
    auto* rename = dynamic_cast<ZButton*>(testsupport::FindControl(list, "rename"));
    auto* remove = dynamic_cast<ZButton*>(testsupport::FindControl(list, "delete"));
    ASSERT_NE(rename, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(ZCaptions::GetText(rename->caption).ToStdString(), "Rename");
    EXPECT_EQ(ZCaptions::GetText(remove->caption).ToStdString(), "Delete");
    // The buttons are skipped by the Tab key.
    EXPECT_FALSE(rename->flags.tabStop);
    EXPECT_GT(remove->Position.x, rename->Position.x);
    EXPECT_GT(rename->Position.y, list->ClientRect.top) << "below the rows";
    ModalAnswerer answerer(*headless);
    answerer.End("Question", kModalYes);
    // The test selects no row, so a freshly filled list must already have a current one for the
    // button to act on. RunPosted then carries out what the click has posted, before the results
    // are checked.
    Input().ClickControl(remove);
    RunPosted();
    EXPECT_TRUE(answerer.Done());
    EXPECT_FALSE(fs::exists(disk.Sub("d/a.txt")));
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(FileList, TheElementMakesAnEmptyListWithIcons) {
    ClearWindow();
    // The element comes last among the window's children, which is why back() finds it.
    ZControl::CreateChildren(window.get(),
                             *controltest::ParseXml(R"(<w><filelistbox id="F" multiselect="1"/></w>)"), true);
    auto* list = dynamic_cast<ZFileList*>(window->Children.back());
    ASSERT_NE(list, nullptr);
    Show();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(list->GetPath().IsEmpty());
    // The XML gives just an id and multiselect, so the icon row height and the column flag below
    // come without being asked for.
    EXPECT_EQ(list->itemHeight, 18);
    EXPECT_TRUE(list->IsMultiSelect()) << "the list box attributes are read";
    EXPECT_TRUE(list->HasFlag(ZListBox::kComputeColumnCount));
}

} // namespace filelisttest
