// The folder tree and the file list in the program's default style, on
// temporary folders, painted headless by the software drawer and kept as
// golden pictures: the tree with its lines, open/close boxes, check boxes
// and tool buttons; the file list with its icons, a name holding markup
// characters, the current file and its tool buttons.

#include <gtest/gtest.h>

#include "graphics/ZBitmap.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/dialogs/ZFileList.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TempFolder.h"

namespace {

class FileSelectionGolden : public controltest::DefaultStyleTest {
protected:
    testsupport::TempFolder disk;
};

TEST_F(FileSelectionGolden, TheFolderTreeWithLinesCheckBoxesAndToolButtons) {
    for (const char* folder : {"Drums/Kicks", "Drums/Snares/Brushes", "Take 9", "Take 10/Comp", "Vocals"})
        disk.MakeFolder(folder);
    auto* tree =
        new ZDirectoryTreeControl(window.get(), ZString("tree"), ZString::FromUTF8(disk.Path()), false, true);
    tree->itemChecks = true;
    tree->minVisibleRows = 8;
    tree->AddToolButtons(nullptr, false);
    window->Layouts.back()->InsertControl(tree);
    tree->SelectPath(ZString::FromUTF8(disk.Sub("Drums/Snares")), false);
    tree->ToggleCheck(tree->FindNodeByPath(ZString("Drums/Kicks"), false));
    tree->ToggleCheck(tree->FindNodeByPath(ZString("Take 10"), false));
    ZBitmap picture = Picture(ZPoint{280, 260});
    testsupport::ExpectGolden(picture, "gui", "directorytree-lines-checks");
}

TEST_F(FileSelectionGolden, TheFileListWithIconsAndToolButtons) {
    for (const char* file : {"Take 9.wav", "Take 10.wav", "a<b>&c.wav", "notes.txt", "cover.png", "data.bin"})
        disk.WriteFile(file, file);
    disk.MakeFolder("Loops");
    auto* list = new ZFileList(window.get(), ZString("files"), true, true);
    list->minVisibleRows = 8;
    list->AddToolButtons(nullptr, false);
    window->Layouts.back()->InsertControl(list);
    list->SetPath(ZString::FromUTF8(disk.Path()), nullptr);
    list->SelectItemByName(ZString("Take 10.wav"), false);
    list->SetFocus();
    ZBitmap picture = Picture(ZPoint{240, 220});
    testsupport::ExpectGolden(picture, "gui", "filelist-icons-buttons");
}

} // namespace
