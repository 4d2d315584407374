/*
 * Checks which bitmap a path is given as its icon, and that repeated lookups return the same
 * object. A folder takes the nearest .directoryicon found in itself or a parent, and otherwise a
 * built-in picture for a special or plain folder; a file is matched by its extension. The tests
 * compare pointers rather than pixels, so they depend on icons staying cached between calls.
 * Folder trees are made in temporary folders, and the special-folder cases also redirect HOME and
 * reset the path table around each test.
 */
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZFileIcon.h"
#include "io/ZFile.h"
#include "tests/graphics/ImageFileTestUtil.h"
#include "tests/support/TempFolder.h"

using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

ZBitmap* Icon(const std::string& path) {
    return GetFileIcon(ZString::FromUTF8(path));
}

ZBitmap* Builtin(ZFileIconKind kind) {
    return GetFileIconBitmap(kind);
}

TEST(FileIcon, BuiltinPicturesAreThirtyTwoPixelZimgImagesAtDensityTwo) {
    for (int32_t k = 0; k < (int32_t)ZFileIconKind::Count; ++k) {
        const ZStoredImage image = GetFileIconImage((ZFileIconKind)k);
        // Asserted rather than expected, because the next line reads four bytes from the data.
        ASSERT_GT(image.size, 36);
        EXPECT_EQ(std::string((const char*)image.data, 4), "ZIMG");
        ZBitmap* b = Builtin((ZFileIconKind)k);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetSize(), (ZSize{32, 32})) << k;
        EXPECT_EQ(b->resolution, 2) << k;
        EXPECT_EQ(Builtin((ZFileIconKind)k), b) << "read once and kept";
        // Counts fully opaque pixels out of 1024, so a blank or almost transparent picture fails.
        int opaque = 0;
        for (int i = 0; i < 32 * 32; ++i)
            opaque += b->GetPixels()[i].A() == 255;
        EXPECT_GT(opaque, 100) << k;
        // Compares each pair once: kind 3 is checked against 0, 1 and 2. All 4096 bytes must match
        // for two pictures to count as the same.
        for (int32_t other = 0; other < k; ++other)
            EXPECT_NE(std::memcmp(b->GetPixels(), Builtin((ZFileIconKind)other)->GetPixels(), 32 * 32 * 4), 0)
                << k << " looks like " << other;
    }
}

TEST(FileIcon, FolderPictureIsFoundGoingUpAndKept) {
    TempFolder tmp;
    tmp.MakeFolder("top/middle/deep");
    WriteSolidPng(tmp.Sub("top/.directoryicon"), 24, 20, 10, 20, 30, 255);
    ZBitmap* icon = Icon(tmp.Sub("top/middle/deep"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetSize(), (ZSize{24, 20}));
    // The written colour as ARGB: alpha 255 is FF, then 10, 20, 30 are 0A, 14, 1E.
    EXPECT_EQ(icon->At(0, 0).value, 0xFF0A141Eu);
    EXPECT_EQ(icon->resolution, 2) << "wider than 19 pixels";
    EXPECT_EQ(Icon(tmp.Sub("top/middle/deep")), icon);
    EXPECT_EQ(Icon(tmp.Sub("top/middle")), icon);
    EXPECT_EQ(Icon(tmp.Sub("top")), icon);
    // The nearest picture wins.
    WriteSolidPng(tmp.Sub("top/middle/.directoryicon"), 19, 19, 1, 1, 1, 255);
    // The same folder was already answered with the picture from "top", so a result remembered by
    // starting folder alone would be stale here. The walk has to notice the new, closer file.
    ZBitmap* nearer = Icon(tmp.Sub("top/middle/deep"));
    ASSERT_NE(nearer, nullptr);
    EXPECT_NE(nearer, icon);
    EXPECT_EQ(nearer->resolution, 1) << "19 pixels wide stays at density 1";
    // Files do not look for folder pictures.
    const std::string file = tmp.WriteFile("top/middle/notes.txt", "x");
    EXPECT_EQ(Icon(file), Builtin(ZFileIconKind::Text));
}

TEST(FileIcon, UnreadableFolderPictureGivesNull) {
    TempFolder tmp;
    tmp.MakeFolder("broken/inner");
    // A correct PNG signature with no image behind it: the file is found but cannot be decoded.
    // The result is then null, not the plain folder picture.
    tmp.WriteFile("broken/.directoryicon", "\x89PNG\r\n\x1a\n but then nothing");
    EXPECT_EQ(Icon(tmp.Sub("broken/inner")), nullptr);
    EXPECT_EQ(Icon(tmp.Sub("broken/inner")), nullptr) << "a failure is not cached as a picture";
}

TEST(FileIcon, FoldersWhoseNamesDifferByCaseKeepTheirOwnPictures) {
    TempFolder tmp;
    // Needs a case-sensitive file system; elsewhere both names are one folder and the second
    // picture overwrites the first.
    tmp.MakeFolder("Music");
    tmp.MakeFolder("music");
    WriteSolidPng(tmp.Sub("Music/.directoryicon"), 8, 8, 255, 0, 0, 255);
    WriteSolidPng(tmp.Sub("music/.directoryicon"), 8, 8, 0, 0, 255, 255);
    ZBitmap* upper = Icon(tmp.Sub("Music"));
    ZBitmap* lower = Icon(tmp.Sub("music"));
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper->At(0, 0).R(), 255);
    EXPECT_EQ(lower->At(0, 0).B(), 255);
}

TEST(FileIcon, ThreadsAskingAtOnceShareOnePicturePerFolder) {
    // Many threads ask for the pictures of new folders at the same moment:
    // each folder must still be read once, and every asker get that one copy.
    TempFolder tmp;
    constexpr int kFolders = 24, kThreads = 8;
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = "f" + std::to_string(f);
        tmp.MakeFolder(folder);
        // The red channel carries the folder number, 0 to 23, so a picture handed out for the
        // wrong folder shows up below.
        WriteSolidPng(tmp.Sub(folder + "/.directoryicon"), 64, 64, (uint8_t)f, 0, 0, 255);
    }
    // Sized in full before any thread starts. Each thread writes only its own row, so no lock is
    // needed.
    std::vector<std::vector<ZBitmap*>> seen(kThreads, std::vector<ZBitmap*>(kFolders));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Holds every thread until all eight have arrived, so that their first lookups
            // collide.
            start.arrive_and_wait();
            for (int f = 0; f < kFolders; ++f)
                seen[t][f] = Icon(tmp.Sub("f" + std::to_string(f)));
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int f = 0; f < kFolders; ++f) {
        ASSERT_NE(seen[0][f], nullptr) << f;
        EXPECT_EQ(seen[0][f]->At(0, 0).R(), f);
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t][f], seen[0][f]) << "folder " << f << " thread " << t;
        EXPECT_EQ(Icon(tmp.Sub("f" + std::to_string(f))), seen[0][f]);
    }
}

// HOME in a temporary folder, the special-folder table filled from it.
class SpecialFolderIcons : public ::testing::Test {
protected:
    void SetUp() override { ResetSystemPathTable(); }
    void TearDown() override { ResetSystemPathTable(); }

    // Must stay declared before the variables below: members are initialised in declaration order,
    // and HOME takes its value from this folder's path.
    TempFolder home;
    ScopedEnv h{"HOME", home.Path()};
    ScopedEnv doc{"XDG_DOCUMENTS_DIR", nullptr};
    ScopedEnv dl{"XDG_DOWNLOAD_DIR", nullptr};
    ScopedEnv desk{"XDG_DESKTOP_DIR", nullptr};
};

TEST_F(SpecialFolderIcons, SpecialFoldersGetTheirOwnPictures) {
    struct Case {
        const char* folder;
        ZFileIconKind kind;
    } cases[] = {
        {"", ZFileIconKind::Profile},
        {"Documents", ZFileIconKind::Documents},
        {"Downloads", ZFileIconKind::Downloads},
        {"Desktop", ZFileIconKind::Desktop},
        {"Music", ZFileIconKind::Folder},
        {"Documents/sub", ZFileIconKind::Folder},
    };
    for (const Case& c : cases) {
        // The empty name stands for the home folder itself, which already exists. "Documents/sub"
        // expects the plain picture because a special picture is not inherited by subfolders.
        const std::string path = *c.folder ? home.MakeFolder(c.folder) : home.Path();
        EXPECT_EQ(Icon(path), Builtin(c.kind)) << c.folder;
    }
    // A folder picture above a special folder takes precedence.
    WriteSolidPng(home.Sub(".directoryicon"), 4, 4, 0, 0, 0, 255);
    EXPECT_NE(Icon(home.Sub("Documents")), Builtin(ZFileIconKind::Documents));
}

TEST(FileIcon, FilesGetPicturesByExtensionInFilterOrder) {
    TempFolder tmp;
    // The names cover upper-case extensions, several dots (only "jpeg" counts in "a.tar.jpeg"),
    // and a missing or empty extension, which gives the general file picture.
    struct Case {
        const char* name;
        ZFileIconKind kind;
    } cases[] = {
        {"take.wav", ZFileIconKind::Audio},   {"song.FLAC", ZFileIconKind::Audio},
        {"photo.png", ZFileIconKind::Image},  {"skin.zimg", ZFileIconKind::Image},
        {"a.tar.jpeg", ZFileIconKind::Image}, {"readme.txt", ZFileIconKind::Text},
        {"manual.pdf", ZFileIconKind::Text},  {"data.bin", ZFileIconKind::File},
        {"noextension", ZFileIconKind::File}, {"trailingdot.", ZFileIconKind::File},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Icon(tmp.WriteFile(c.name, "x")), Builtin(c.kind)) << c.name;
        // The "absent" folder is never created, so the kind must come from the name alone.
        EXPECT_EQ(Icon(tmp.Sub(std::string("absent/") + c.name)), Builtin(c.kind)) << c.name;
    }
}

TEST(FileIcon, WalkUpEndsAtTheRoot) {
    // No picture anywhere above: the walk must stop at "/" and give a folder picture.
    ZBitmap* root = Icon("/");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetSize(), (ZSize{32, 32}));
}

} // namespace
