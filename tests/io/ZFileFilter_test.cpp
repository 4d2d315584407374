/*
 * Checks how a file filter, a list of described entries with extensions, decides on a path and
 * which extension it offers as the default. Entries are searched in the order they were added,
 * while the extensions inside an entry are sorted without regard to case. Much depends on telling
 * three situations apart: no entry, an entry without extensions, and an entry holding an empty
 * extension.
 */
#include <gtest/gtest.h>

#include "io/ZFileFilter.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::Z;

// An empty list accepts any name, but an empty item, as in "wav;", accepts only names without an
// extension, "song." among them. The extension is looked for in the last path component, so
// "old.wav/readme" has none. Spaces are kept as part of the extension.
TEST(FileFilter, AcceptsByExtension) {
    struct Case {
        const char* list;
        const char* path;
        bool accepted;
    } cases[] = {
        {"", "readme", true},
        {"", "a/b.anything", true},
        {"wav;mp3", "a/B.WAV", true},
        {"wav;mp3", "x.Mp3", true},
        {"wav;mp3", "x.wave", false},
        {"wav;mp3", "x.wav.bak", false},
        {"wav;mp3", "readme", false},
        {"wav;mp3", "song.", false},
        {"wav;mp3", "old.wav/readme", false},
        {"wav;", "readme", true},
        {"wav;", "song.", true},
        {"wav;;mp3", "readme", true},
        {" wav", "x.wav", false},
        {" wav", "x. wav", true},
        {"wav", "x.wáv", true}, // accents compare as their base letters
    };
    for (const auto& c : cases) {
        ZFileFilter f(Z(c.list));
        EXPECT_EQ(f.Accepts(Z(c.path)), c.accepted) << c.list << " / " << c.path;
    }
}

// The default is the first extension after sorting, not the first one written: "png;jpg" gives
// jpg. An empty item counts and sorts to the front, so "wav;" has two extensions and an empty
// default.
TEST(FileFilter, ExtensionsAreSortedAndCounted) {
    struct Case {
        const char* list;
        int32_t count;
        const char* defaultExtension;
    } cases[] = {
        {"wav", 1, "wav"},
        {"", 0, ""},
        {"wav;", 2, ""},
        {"png;jpg", 2, "jpg"},
        {"Zip;alpha;Beta", 3, "alpha"},
    };
    for (const auto& c : cases) {
        ZFileFilter f(Z(c.list));
        EXPECT_EQ(f.GetExtensionCount(), c.count) << c.list;
        EXPECT_EQ(f.GetDefaultExtension(), Z(c.defaultExtension)) << c.list;
    }
    ZFileFilter f(Z("c;A;b"));
    const ZStringArray& e = f.GetEntry(0).extensions;
    ASSERT_EQ(e.Count(), 3);
    EXPECT_EQ(e.At(0), "A");
    EXPECT_EQ(e.At(1), "b");
    EXPECT_EQ(e.At(2), "c");
}

TEST(FileFilter, FirstMatchingEntryWins) {
    ZFileFilter specificFirst(Z("Audio"), Z("wav"));
    specificFirst.Add(Z("All"), Z(""));
    EXPECT_EQ(specificFirst.FindEntry(Z("png"))->description, "All");
    EXPECT_EQ(specificFirst.FindEntry(Z("WAV"))->description, "Audio");

    // An entry without extensions matches everything, so placed first it hides the entries behind
    // it.
    ZFileFilter catchAllFirst(Z("All"), Z(""));
    catchAllFirst.Add(Z("Audio"), Z("wav"));
    EXPECT_EQ(catchAllFirst.FindEntry(Z("wav"))->description, "All");

    ZFileFilter none(Z("Audio"), Z("wav"));
    none.Add(Z("Images"), Z("png;jpg"));
    EXPECT_EQ(none.FindEntry(Z("jpg"))->description, "Images");
    EXPECT_EQ(none.FindEntry(Z("txt")), nullptr);
    EXPECT_EQ(none.GetEntryCount(), 2);
}

TEST(FileFilter, DefaultExtensionSkipsEntriesWithoutExtensions) {
    ZFileFilter f(Z("All"), Z(""));
    f.Add(Z("Images"), Z("png;jpg"));
    EXPECT_EQ(f.GetDefaultExtension(), "jpg");
    EXPECT_EQ(f.GetExtensionCount(), 2);
}

// Without entries nothing is accepted, which is the opposite of having one entry with an empty
// list.
TEST(FileFilter, AClearedFilterAcceptsNothingUntilAnEntryIsAdded) {
    ZFileFilter f(Z("All"), Z(""));
    f.Add(Z("Images"), Z("png"));
    f.Clear();
    EXPECT_EQ(f.GetEntryCount(), 0);
    EXPECT_FALSE(f.Accepts(Z("any.png")));
    EXPECT_EQ(f.GetDefaultExtension(), "");
    f.Add(Z("Audio"), Z("wav"));
    EXPECT_TRUE(f.Accepts(Z("x.wav")));
    EXPECT_EQ(f.GetEntry(0).description, "Audio");
    ZFileFilter empty;
    EXPECT_EQ(empty.GetEntryCount(), 0);
    EXPECT_FALSE(empty.Accepts(Z("readme")));
    // A copied entry keeps its extensions as they are, the empty one too.
    ZFileFilter source(Z("Audio"), Z("wav;"));
    // The copied entry holds "wav" and the empty extension. Had the empty one been lost, "readme"
    // would be refused and the count would be 1.
    empty.Add(source.GetEntry(0));
    EXPECT_EQ(empty.GetEntry(0).description, "Audio");
    EXPECT_TRUE(empty.Accepts(Z("readme")));
    EXPECT_FALSE(empty.Accepts(Z("x.mp3")));
    EXPECT_EQ(empty.GetExtensionCount(), 2);
}

TEST(FileFilter, SharedFiltersNameTheirKinds) {
    EXPECT_EQ(GetAudioFileFilter().GetEntry(0).description, "Audio files");
    EXPECT_TRUE(GetAudioFileFilter().Accepts(Z("take.FLAC")));
    EXPECT_TRUE(GetImageFileFilter().Accepts(Z("a/icon.zimg")));
    EXPECT_TRUE(GetTextFileFilter().Accepts(Z("manual.pdf")));
    EXPECT_FALSE(GetTextFileFilter().Accepts(Z("manual.png")));
    EXPECT_EQ(GetModelFileFilter().GetExtensionCount(), 1);
}

} // namespace
