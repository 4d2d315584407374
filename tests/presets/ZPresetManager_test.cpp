// The preset store (paths, read order, write-back, change cache, the
// unreadable store) and the rebuild into packed presets.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/ZDateTime.h"
#include "io/ZBX.h"
#include "io/ZFile.h"
#include "io/ZMemoryStream.h"
#include "presets/ZPresetManager.h"
#include "tests/presets/PresetTestEnv.h"

namespace presettest {
namespace {

using testsupport::ReadFileBytes;
using testsupport::Z;

// Checks the preset store without a window: how RebuildTree turns plain presets into packed ones,
// and how a manager chooses, reads, caches and writes its files. The rebuild tests pass XML text
// straight to the static functions and compare a one-line picture of the resulting tree. The store
// tests write files into a temporary home first and then let one or two managers load them. Where
// the change cache matters, the file time is set by hand after each write, because the cache goes
// by size and second.
std::string PictureOfRebuilt(const std::string& xml, int32_t expectedResult) {
    ZXMLItem root;
    LoadText(root, xml);
    EXPECT_EQ(ZPresetManager::RebuildTree(root), expectedResult) << xml;
    return Picture(root);
}

// Looks at the first four bytes only, and asks for more than four so that a bare magic does not
// pass. The length is given explicitly, so the magic needs no terminating zero.
bool IsUncompressedZbx(const std::string& bytes) {
    return bytes.size() > 4 && bytes.compare(0, 4, std::string((const char*)kZBXMagic, 4)) == 0;
}

TEST(PresetRebuild, PacksAPlainPresetInTheStoredOrderAndUnpacksToTheSameElement) {
    // Holds the values that are easily lost in packing: an empty info, a Favourite of 0 and an
    // exchange index that is a date in text form.
    const std::string plain =
        "<preset name=\"Init\" gain=\"0.5\" info=\"\" Favourite=\"0\" "
        "ExchangeIndex=\"2024-03-09 09:05:07\"><state x=\"1\"><inner/></state></preset>";
    ZXMLItem root;
    LoadText(root, "<zenvelopepresets>" + plain +
                       "<preset gain=\"1\" info=\"by me\" name=\"Second\"/></zenvelopepresets>");
    // Both presets were plain, hence 2.
    EXPECT_EQ(ZPresetManager::RebuildTree(root), 2);
    ZXMLItem* first = root.GetFirstSubItem();
    // The attributes outside the buffer are not copies: the empty info is gone, Favourite reads 1
    // for a stored 0 and the date reads 0. The exact values sit in the buffer, and unpacking
    // brings them back.
    EXPECT_EQ(Picture(*first), "preset[name=Init compressed:8=1 Favourite:8=1 ExchangeIndex:32=0]=<buffer>");
    EXPECT_TRUE(first->GetValue().IsCompressed());
    EXPECT_EQ(Picture(*first->GetNext()), "preset[name=Second info=by me compressed:8=1]=<buffer>");

    ZXMLItem unpacked;
    ZPresetManager::ExpandPreset(*first, unpacked);
    EXPECT_EQ(Picture(unpacked), PictureOfText(plain));
    // A plain preset expands to a deep copy.
    ZXMLItem plainItem, copy;
    LoadText(plainItem, plain);
    ZPresetManager::ExpandPreset(plainItem, copy);
    EXPECT_EQ(Picture(copy), PictureOfText(plain));
    // A second rebuild has nothing left to do.
    EXPECT_EQ(ZPresetManager::RebuildTree(root), 0);
}

TEST(PresetRebuild, PacksAsTextXmlWhileZbxIsDisabled) {
    ZXMLItem root;
    LoadText(root, "<r><preset name=\"a\" g=\"1\"/></r>");
    // The switch applies to the whole process, so it is set back straight after the rebuild and
    // later tests pack as usual.
    SetDisableZBX(true);
    EXPECT_EQ(ZPresetManager::RebuildTree(root), 1);
    SetDisableZBX(false);
    ZMemoryStream plain;
    root.GetFirstSubItem()->WriteValueTo(plain);
    // XML text begins with an angle bracket, which shows what form the preset has inside its
    // buffer.
    EXPECT_EQ(plain.Data()[0], '<');
}

TEST(PresetRebuild, DropsEmptyNamelessPresetsStopsAtOnesWithContentAndFlattensTheExchangeFolder) {
    // The result is not a plain count of changes. It is 0 when empty presets were dropped, as in
    // the second case, and 0 when the walk stopped half way, as in the third, although preset a
    // had been packed by then. Dissolving the exchange folder gives 1.
    struct Case {
        const char* xml;
        int32_t result;
        const char* picture;
    } cases[] = {
        // Already packed, and an exchange folder without sub-folders: untouched.
        {"<r><preset name=\"a\" compressed=\"1\"/><Directory Name=\"ONLINE EXCHANGE\"><preset name=\"b\" "
         "compressed=\"1\"/></Directory></r>",
         0, "r{preset[name=a compressed=1] Directory[Name=ONLINE EXCHANGE]{preset[name=b compressed=1]}}"},
        {"<r><preset/><Directory Name=\"x\"><preset/></Directory><preset name=\"a\" compressed=\"1\"/></r>",
         0, "r{Directory[Name=x] preset[name=a compressed=1]}"},
        // The walk stops at settings without a name; what was packed stays packed.
        {"<r><preset name=\"a\" g=\"1\"/><preset><state/></preset><preset name=\"b\" g=\"2\"/></r>", 0,
         "r{preset[name=a compressed:8=1]=<buffer> preset{state} preset[name=b g=2]}"},
        // Sub-folders A (1, 2, B (3)) and C (4) dissolve into 1, 2, 4, 3.
        {"<r><Directory Name=\"ONLINE EXCHANGE\" Timestamp=\"t\"><Directory Name=\"A\"><preset name=\"1\" "
         "compressed=\"1\"/><preset name=\"2\" compressed=\"1\"/><Directory Name=\"B\"><preset name=\"3\" "
         "compressed=\"1\"/></Directory></Directory><Directory Name=\"C\"><preset name=\"4\" "
         "compressed=\"1\"/></Directory></Directory><Directory Name=\"Other\"><Directory "
         "Name=\"Kept\"/></Directory></r>",
         1,
         "r{Directory[Name=ONLINE EXCHANGE Timestamp=t]{preset[name=1 compressed=1] preset[name=2 "
         "compressed=1] "
         "preset[name=4 compressed=1] preset[name=3 compressed=1]} "
         "Directory[Name=Other]{Directory[Name=Kept]}}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureOfRebuilt(c.xml, c.result), c.picture) << c.xml;
}

TEST(PresetRebuild, SharedAttributesComeFromThePresetThenItsOwnFolderUntilOneIsMissing) {
    ZXMLItem root;
    // SharedAttribute2 is missing. The numbers are taken from 0 upwards and end at the first gap,
    // so folder3 is not copied although it is there. For number 0 the preset's own value wins over
    // folder0.
    LoadText(root, "<r><Directory Name=\"f\" SharedAttribute0=\"folder0\" SharedAttribute1=\"folder1\" "
                   "SharedAttribute3=\"folder3\"><preset name=\"p\" SharedAttribute0=\"own0\"/><Directory "
                   "Name=\"sub\"><preset name=\"q\"/></Directory></Directory></r>");
    ZXMLItem* folder = root.GetFirstSubItem();
    ZXMLItem unpacked("preset");
    ZPresetManager::CopySharedAttributes(*folder->GetFirstSubItem(), unpacked);
    EXPECT_EQ(Picture(unpacked), "preset[SharedAttribute0=own0 SharedAttribute1=folder1]");
    ZXMLItem inSubFolder("preset");
    // Only the folder directly around a preset is asked. The folder sub has no shared attributes,
    // and those of f above it are not inherited, so q gets none.
    ZPresetManager::CopySharedAttributes(*folder->GetLastSubItem()->GetFirstSubItem(), inSubFolder);
    EXPECT_EQ(Picture(inSubFolder), "preset");
}

// Gives each test a home of its own and the three paths a manager of the class zenvelope can read
// from. The member home has to stay first: members are initialised in the order of declaration,
// and the paths are asked from it.
class PresetStore : public ::testing::Test {
protected:
    PresetHome home;
    std::string store = home.UserFile("zenvelope.presets");
    std::string legacy = home.UserFile("zenvelopepresets.xml");
    std::string global = home.GlobalFile("zenvelope.presets");

    // Goes over the direct children of the root and not into folders. Every name ends in a
    // semicolon, so an empty result means there were no children.
    static std::string Names(ZPresetManager& manager) {
        std::string names;
        for (ZXMLItem* p = manager.GetPresets().GetFirstSubItem(); p; p = p->GetNext())
            names += p->GetAttributeText(ZHashedName("name")).ToStdString() + ";";
        return names;
    }
    // Only the middle one of the three times, the last write, is given; TimeOf reads the same one
    // back.
    static void SetTime(const std::string& path, const ZDateTime& time) {
        ZFile::SetFileTimes(Z(path), nullptr, &time, nullptr);
    }
    static ZDateTime TimeOf(const std::string& path) {
        ZDateTime written;
        ZFile::GetFileTimes(Z(path), nullptr, &written, nullptr);
        return written;
    }
};

TEST_F(PresetStore, PathsFollowTheClassOrTheExplicitStore) {
    ZPresetManager manager(Z("zenvelope"));
    EXPECT_EQ(manager.GetStorePath(false).ToStdString(), store);
    EXPECT_EQ(manager.GetStorePath(true).ToStdString(), global);
    EXPECT_EQ(manager.GetLegacyStorePath().ToStdString(), legacy);
    EXPECT_EQ(manager.GetStoreFileName().ToStdString(), "zenvelope.presets");

    std::string own = home.temp.Sub("own/Mine.presets");
    // With an explicit store the user and machine-wide paths are one and the same file, and there
    // is no legacy path to fall back on.
    ZPresetManager explicitStore(Z("zenvelope"), Z(own));
    EXPECT_EQ(explicitStore.GetStorePath(false).ToStdString(), own);
    EXPECT_EQ(explicitStore.GetStorePath(true).ToStdString(), own);
    EXPECT_EQ(explicitStore.GetLegacyStorePath().ToStdString(), "");
    EXPECT_EQ(explicitStore.GetStoreFileName().ToStdString(), "Mine.presets");

    // Without a class there is no store and nothing happens.
    ZPresetManager none;
    none.LoadPresets();
    EXPECT_EQ(none.Save(), 0);
    EXPECT_EQ(none.Reload(), 0);
    EXPECT_EQ(none.GetStorePath(false).ToStdString(), "");
}

TEST_F(PresetStore, AStoreWithPlainPresetsIsRebuiltAndWrittenBackAsUncompressedZbx) {
    WriteAt(store, "<zenvelopepresets><Directory Name=\"Pads\"><preset name=\"Warm\" g=\"1\"/></Directory>"
                   "</zenvelopepresets>");
    ZPresetManager manager(Z("zenvelope"));
    manager.LoadPresets();
    EXPECT_TRUE(manager.GetPresets().marks & ZPresetManager::kPresetMark);
    // Nothing has been saved yet: loading alone rewrote the file, because it contained a plain
    // preset.
    EXPECT_TRUE(IsUncompressedZbx(ReadFileBytes(store)));
    // A separate tree reads the file, so the check is on what was written and not on what the
    // manager holds in memory.
    ZXMLItem stored;
    stored.LoadFile(Z(store));
    EXPECT_EQ(Picture(stored),
              "zenvelopepresets{Directory[Name=Pads]{preset[name=Warm compressed:8=1]=<buffer>}}");

    // Save writes the same form and marks the tree again.
    manager.GetPresets().marks = 0;
    // This preset has a name and no settings. The name is enough for it to be packed, whereas a
    // preset with neither is dropped by the rebuild.
    manager.GetPresets().AddSubItem(Z("preset"))->SetAttribute(ZHashedName("name"), ZVariant(Z("New")));
    EXPECT_NE(manager.Save(), 0);
    EXPECT_TRUE(manager.GetPresets().marks & ZPresetManager::kPresetMark);
    EXPECT_TRUE(IsUncompressedZbx(ReadFileBytes(store)));
    stored.LoadFile(Z(store));
    EXPECT_EQ(Picture(*stored.GetLastSubItem()), "preset[name=New compressed:8=1]=<buffer>");
}

TEST_F(PresetStore, WithoutAUserStoreTheLegacyThenTheMachineWideStoreIsRead) {
    // The machine-wide store is the last choice, so it is put in place first and the better
    // candidates are added one at a time.
    WriteAt(global, "<zenvelopepresets><preset name=\"global\" compressed=\"1\"/></zenvelopepresets>");
    ZPresetManager manager(Z("zenvelope"));
    manager.LoadPresets();
    EXPECT_EQ(Names(manager), "global;");

    // A legacy store wins over the machine-wide one and is reread every time,
    // since the missing user store never matches the cache.
    WriteAt(legacy, "<zenvelopepresets><preset name=\"old\" g=\"1\"/></zenvelopepresets>");
    manager.LoadPresets();
    EXPECT_EQ(Names(manager), "old;");
    // Read as it stands: neither rebuilt nor written back.
    EXPECT_EQ(Picture(*manager.GetPresets().GetFirstSubItem()), "preset[name=old g=1]");
    EXPECT_FALSE(std::filesystem::exists(store));
    WriteAt(legacy, "<zenvelopepresets><preset name=\"older\" g=\"1\"/></zenvelopepresets>");
    manager.LoadPresets();
    EXPECT_EQ(Names(manager), "older;");

    // The first save makes the user store; the legacy file stays as it was.
    std::string legacyBytes = ReadFileBytes(legacy);
    EXPECT_NE(manager.Save(), 0);
    EXPECT_TRUE(IsUncompressedZbx(ReadFileBytes(store)));
    EXPECT_EQ(ReadFileBytes(legacy), legacyBytes);
    // The user store exists by now, so the legacy file is no longer looked at and this preset must
    // not turn up.
    WriteAt(legacy, "<zenvelopepresets><preset name=\"ignored\"/></zenvelopepresets>");
    manager.Reload();
    EXPECT_EQ(Names(manager), "older;");

    // A legacy store that cannot be read falls through to the machine-wide one.
    std::filesystem::remove(store);
    WriteAt(legacy, "$\n");
    // A new manager starts without a tree or cache from the loads above.
    ZPresetManager fresh(Z("zenvelope"));
    fresh.LoadPresets();
    EXPECT_EQ(Names(fresh), "global;");
}

TEST_F(PresetStore, AnUnreadableUserStoreIsKeptBesideTheStoreBeforeTheNextSave) {
    // A Base64 line that decodes to nothing: no form of the loader takes it.
    const std::string broken = "$\n";
    WriteAt(store, broken);
    WriteAt(legacy, "<zenvelopepresets><preset name=\"old\"/></zenvelopepresets>");
    ZPresetManager manager(Z("zenvelope"));
    manager.LoadPresets();
    // No other file stands in for a store that exists.
    EXPECT_EQ(Names(manager), "");
    manager.GetPresets().AddSubItem(Z("preset"))->SetAttribute(ZHashedName("name"), ZVariant(Z("New")));
    manager.Save();
    // The broken bytes are kept under the added ending, and the new store takes over the original
    // name.
    EXPECT_EQ(ReadFileBytes(store + ".unreadable"), broken);
    EXPECT_TRUE(IsUncompressedZbx(ReadFileBytes(store)));

    // An older copy is replaced; a readable store leaves the copy alone.
    const std::string brokenAgain = "$\n\n";
    // One line break longer than the first broken text, so the two copies can be told apart.
    WriteAt(store, brokenAgain);
    EXPECT_EQ(manager.Reload(), 1);
    manager.Save();
    EXPECT_EQ(ReadFileBytes(store + ".unreadable"), brokenAgain);
    // The store is readable since the save before, so this one makes no copy; a copy made
    // regardless would replace the broken bytes with good ones.
    manager.Save();
    EXPECT_EQ(ReadFileBytes(store + ".unreadable"), brokenAgain);
}

TEST_F(PresetStore, TheChangeCacheRereadsOnlyWhenSizeOrSecondDiffers) {
    // Both texts have the same length; the presets are packed, so nothing is written back.
    const std::string first = "<zenvelopepresets><preset name=\"aaaa\" compressed=\"1\"/></zenvelopepresets>";
    const std::string second =
        "<zenvelopepresets><preset name=\"bbbb\" compressed=\"1\"/></zenvelopepresets>";
    // One letter more than the other two, so here the size alone gives the change away.
    const std::string longer =
        "<zenvelopepresets><preset name=\"ccccc\" compressed=\"1\"/></zenvelopepresets>";
    WriteAt(store, first);
    // The time is set by hand, since the real time of a write could fall in the same second or the
    // next one.
    ZDateTime stamp = ZDateTime::FromText(Z("2025-06-01 12:00:00"));
    SetTime(store, stamp);
    // Manager b is the one whose cache is observed; a stays as it is until it saves at the end.
    ZPresetManager a(Z("zenvelope")), b(Z("zenvelope"));
    a.LoadPresets();
    b.LoadPresets();
    EXPECT_EQ(Names(b), "aaaa;");

    // Same size, same second: not noticed.
    WriteAt(store, second);
    SetTime(store, stamp);
    b.LoadPresets();
    EXPECT_EQ(Names(b), "aaaa;");
    // One second later: reread.
    ZDateTime later = ZDateTime::FromText(Z("2025-06-01 12:00:01"));
    // Only the time changes here. The text with bbbb has been in the file since the step before
    // and is noticed now.
    SetTime(store, later);
    b.LoadPresets();
    EXPECT_EQ(Names(b), "bbbb;");
    // Another size in the same second: reread.
    WriteAt(store, longer);
    SetTime(store, later);
    b.LoadPresets();
    EXPECT_EQ(Names(b), "ccccc;");

    // A save by one manager reaches the other.
    a.LoadPresets();
    a.GetPresets().AddSubItem(Z("preset"))->SetAttribute(ZHashedName("name"), ZVariant(Z("added")));
    a.Save();
    b.LoadPresets();
    EXPECT_EQ(Names(b), "ccccc;added;");
}

TEST_F(PresetStore, AnEmptyRootIsRereadWhateverTheCacheSays) {
    // The blanks pad this text to 28 characters, the length of filled, so the size cannot reveal
    // the change.
    const std::string empty = "<zenvelopepresets         />";
    const std::string filled = "<zenvelopepresets Note=\"1\"/>";
    ASSERT_EQ(empty.size(), filled.size());
    WriteAt(store, empty);
    ZDateTime stamp = ZDateTime::FromText(Z("2025-06-01 12:00:00"));
    SetTime(store, stamp);
    ZPresetManager manager(Z("zenvelope"));
    manager.LoadPresets();
    EXPECT_EQ(Picture(manager.GetPresets()), "zenvelopepresets");
    WriteAt(store, filled);
    // Size and second both match the first load, so the cache alone would skip the file. It is
    // read again because the tree in memory is empty.
    SetTime(store, stamp);
    manager.LoadPresets();
    EXPECT_EQ(Picture(manager.GetPresets()), "zenvelopepresets[Note=1]");
    // The time is still the one set by hand, which shows that loading did not write the file back.
    EXPECT_EQ(TimeOf(store).ToText().ToStdString(), "2025-06-01 12:00:00");
}

} // namespace
} // namespace presettest
