// The preset manager as an owner meets it: browse order, IDs, stepping with
// its wrap rule, random presets, loading under the preset mark, root presets
// and the clipboard round trip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZRandom.h"
#include "gui/tree/ZPresetTarget.h"
#include "io/ZClipboard.h"
#include "presets/ZPresetManager.h"
#include "tests/presets/PresetTestEnv.h"
#include "tests/presets/RecordingOwner.h"

namespace presettest {
namespace {

using testsupport::Z;

// Each test gives the manager a store written as XML and follows what reaches the recording owner
// and the current preset.
class PresetBrowse : public ::testing::Test {
protected:
    // A store at an explicit path holding the XML's tree, read by the manager.
    void UseStore(const std::string& xml) {
        // A new file each time: the change cache may not see a rewrite within the second.
        path = home.temp.Path() + "/store" + std::to_string(++stores) + ".presets";
        WriteAt(path, xml);
        // The explicit path selects the store file. A test may call this several times; the
        // manager and the current preset stay the same, so tests set the ID they start from.
        manager.Setup(&owner, Z("zenvelope"), nullptr, Z(path));
        manager.LoadPresets();
    }
    // Goes through the same flat list that stepping and IDs are based on, so the names come in
    // browse order.
    std::vector<std::string> BrowseNames() {
        ZPresetManager::PresetList list;
        ZPresetManager::CollectPresets(manager.GetPresets(), list, true);
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.Count(); ++i)
            names.push_back(list.At(i)->GetAttributeText(ZHashedName("name")).ToStdString());
        return names;
    }
    std::string CurrentId() { return manager.GetCurrentPreset().id.ToStdString(); }

    PresetHome home;
    int stores = 0;
    std::string path;
    RecordingOwner owner;
    ZPresetManager manager;
};

// Folders sort as Bass, the randomizer ones, z. Inside Bass its own D comes first, then B1 with E
// before b2 with F, because case does not count. R1 and R2 are hidden, while "r" and the second
// Randomizer's R3 stay.
TEST_F(PresetBrowse, OwnPresetsFirstThenFoldersByNameWithoutCaseAndHiddenRandomizers) {
    UseStore("<zenvelopepresets>"
             "<preset name=\"A\"/><preset name=\"B\"/>"
             "<Directory Name=\"z\"><preset name=\"C\"/></Directory>"
             "<Directory Name=\"Randomizer\"><preset name=\"R1\"/></Directory>"
             "<Directory Name=\"Bass\"><preset name=\"D\"/>"
             "  <Directory Name=\"b2\"><preset name=\"F\"/></Directory>"
             "  <Directory Name=\"B1\"><preset name=\"E\"/></Directory></Directory>"
             "<Directory Name=\"randomizer\"><preset name=\"r\"/></Directory>"
             "<Directory Name=\"Randomizer Multi\"><preset name=\"R2\"/></Directory>"
             "<Directory Name=\"Randomizer\"><preset name=\"R3\"/></Directory>"
             "</zenvelopepresets>");
    // Only the first folder of each randomiser name is hidden, compared with case.
    EXPECT_EQ(BrowseNames(), (std::vector<std::string>{"A", "B", "D", "E", "F", "r", "R3", "C"}));
}

TEST_F(PresetBrowse, IdsNameFoldersDownToThePresetAndIndexNamelessOnes) {
    // Top stands last in the file but second in the list, since the root's own presets come before
    // those in folders.
    UseStore("<zenvelopepresets><preset gain=\"1\"/>"
             "<Directory Name=\"F1\"><Directory Name=\"F2\"><preset name=\"P\"/></Directory></Directory>"
             "<Directory Name=\"T~x\"><preset name=\"Q\"/></Directory>"
             "<preset name=\"Top\"/></zenvelopepresets>");
    ZPresetManager::PresetList list;
    ZXMLItem& root = manager.GetPresets();
    ZPresetManager::CollectPresets(root, list, true);
    ASSERT_EQ(list.Count(), 4); // nameless, Top, P, Q
    // A preset without a name cannot be found by name, so its ID is '~' and its index in this
    // list. Such an ID holds only as long as the list keeps its order.
    EXPECT_EQ(ZPresetManager::GetPresetID(*list.At(0), list).ToStdString(), "~0");
    EXPECT_EQ(ZPresetManager::GetPresetID(*list.At(1), list).ToStdString(), "Top");
    EXPECT_EQ(ZPresetManager::GetPresetID(*list.At(2), list).ToStdString(), "F1~F2~P");

    // After a leading '~' comes a list index: "~3" is the last of four, "~4" and "~-1" are out of
    // range, and "~x" reads as 0. Other IDs need the whole path in exact case, so "top" and "F1~P"
    // find nothing.
    const struct {
        const char* id;
        int32_t index;
    } cases[] = {
        {"", -1},       {"~0", 0},         {"~3", 3},     {"~4", -1},     {"~-1", -1},
        {"~x", 0},      {"Top", 1},        {"top", -1},   {"F1~F2~P", 2}, {"F1~P", -1},
        {"F1~F2~", -1}, {"Missing~P", -1}, {"T~x~Q", -1}, // a '~' in a name no longer finds it
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZPresetManager::FindPresetIndex(root, list, Z(c.id)), c.index) << c.id;
}

TEST_F(PresetBrowse, StepsWrapAtBothEndsAndStartFromNothingForAnUnknownId) {
    UseStore("<zenvelopepresets><preset name=\"P0\"/><preset name=\"P1\"/><preset name=\"P2\"/>"
             "<preset name=\"P3\"/></zenvelopepresets>");
    // An unknown or empty ID counts as index -1. One step back gives -2, and adding the four
    // presets gives 2, so P2 and not the last one. From P0 it is -1 + 4 = 3, which is P3.
    const struct {
        const char* current;
        int32_t step;
        const char* expected;
    } cases[] = {
        {"", +1, "P0"},   {"", -1, "P2"},   {"P3", +1, "P0"},      {"P0", -1, "P3"},
        {"P1", +1, "P2"}, {"P1", -1, "P0"}, {"Deleted", +1, "P0"}, {"Deleted", -1, "P2"},
    };
    for (const auto& c : cases) {
        // Only the ID is set; the step looks it up and then fills in both the ID and the name.
        manager.GetCurrentPreset().id = Z(c.current);
        EXPECT_TRUE(manager.StepPreset(nullptr, c.step));
        EXPECT_EQ(CurrentId(), c.expected) << c.current << " " << c.step;
        EXPECT_EQ(manager.GetCurrentPreset().name.ToStdString(), c.expected);
    }
    // Two presets: Previous from nothing gives the first.
    UseStore("<zenvelopepresets><preset name=\"X\"/><preset name=\"Y\"/></zenvelopepresets>");
    // The same rule with two presets: -1 - 1 + 2 = 0, which is X.
    manager.GetCurrentPreset().id = ZString();
    EXPECT_TRUE(manager.StepPreset(nullptr, -1));
    EXPECT_EQ(CurrentId(), "X");
}

TEST_F(PresetBrowse, AStepSetsTheCurrentPresetEvenWhenTheOwnerRefuses) {
    UseStore("<zenvelopepresets><preset name=\"P0\" gain=\"2\"/></zenvelopepresets>");
    // The owner answers false to the load. The step still returns true and moves the current
    // preset, but the event stays out, as it tells of loads the owner accepted.
    owner.answer = false;
    int loadedEvents = 0;
    // A local class cannot use the test's own variables, so the counter is reached through a
    // pointer.
    struct Counter : ZEventReceiver {
        int* count;
        void On(ZEventArgs&) { ++*count; }
    } counter;
    counter.count = &loadedEvents;
    manager.PresetLoaded.Connect(&counter, &Counter::On);
    EXPECT_TRUE(manager.StepPreset(nullptr, +1));
    EXPECT_EQ(CurrentId(), "P0");
    EXPECT_EQ(owner.gain.ToStdString(), "0.5");
    EXPECT_EQ(loadedEvents, 0);
    owner.answer = true;
    // With a single preset the step from index 0 wraps back to 0, so P0 is loaded again, this time
    // with success.
    EXPECT_TRUE(manager.StepPreset(nullptr, +1));
    EXPECT_EQ(owner.gain.ToStdString(), "2");
    EXPECT_EQ(loadedEvents, 1);
}

TEST_F(PresetBrowse, PackedPresetsLoadUnpackedUnderTheMarkWithSharedAttributes) {
    UseStore("<zenvelopepresets><Directory Name=\"F\" SharedAttribute0=\"s0\">"
             "<preset name=\"Packed\" gain=\"3\"><state/></preset></Directory></zenvelopepresets>");
    // Reading the store packed it.
    ZXMLItem& folder = *manager.GetPresets().GetFirstSubItem();
    ZXMLItem& stored = *folder.GetFirstSubItem();
    ASSERT_TRUE(stored.FindAttribute(ZHashedName("compressed")));

    // Reads the folder's shared attribute from the element it is given. The preset has none of its
    // own, so "s0" shows that the folder's attributes are put on the unpacked preset before the
    // owner sees it.
    struct SharedReader : RecordingOwner {
        bool LoadPreset(ZXMLItem& element) override {
            shared = element.GetAttributeText(ZHashedName("SharedAttribute0")).ToStdString();
            return RecordingOwner::LoadPreset(element);
        }
        std::string shared;
    } reader;
    // The same store is set up again with another owner. The reference to the stored preset is
    // used afterwards, so the test needs the loaded tree to survive this call.
    manager.Setup(&reader, Z("zenvelope"), nullptr, Z(path));
    EXPECT_TRUE(manager.LoadPreset(stored, nullptr));
    EXPECT_EQ(reader.loaded.back(), "Packed|3");
    EXPECT_EQ(reader.shared, "s0");
    // The owner climbs from the element it was given to the topmost parent, so for an unpacked
    // preset the mark must be found there.
    EXPECT_TRUE(reader.markedWhileLoading.back());

    // A plain preset is marked on the store's root, and the mark is cleared
    // again even when the owner throws.
    ZXMLItem& plain = *manager.GetPresets().AddSubItem(Z("preset"));
    plain.SetAttribute(ZHashedName("gain"), ZVariant(Z("4")));
    reader.throwOnLoad = true;
    // The owner's exception does not reach the caller; it becomes a false result.
    EXPECT_FALSE(manager.LoadPreset(plain, nullptr));
    EXPECT_TRUE(reader.markedWhileLoading.back());
    EXPECT_EQ(manager.GetPresets().marks & ZPresetManager::kPresetMark, 0);

    // A packed preset whose value is gone throws to the caller.
    stored.SetValueData(nullptr, 0, false);
    EXPECT_THROW(manager.LoadPreset(stored, nullptr), ZException);
}

TEST_F(PresetBrowse, RandomPresetsAvoidTheCurrentOneWhenThereIsAnother) {
    UseStore("<zenvelopepresets><preset name=\"Only\"/></zenvelopepresets>");
    // The random state is set by hand, which makes the choice repeatable.
    RandomState = 12345;
    manager.GetCurrentPreset().id = Z("Only");
    // The current preset is the only one there is, so it may be picked again.
    EXPECT_TRUE(manager.LoadRandomPreset(nullptr));
    EXPECT_EQ(CurrentId(), "Only");

    UseStore("<zenvelopepresets><preset name=\"One\"/><preset name=\"Two\"/></zenvelopepresets>");
    // Twenty seeds, because a single one could give Two by chance even if the current preset were
    // not left out.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        RandomState = seed;
        // Unlike the lookup of an ID, where "top" does not find "Top", this comparison ignores
        // case.
        manager.GetCurrentPreset().id = Z("one"); // compared without case
        EXPECT_TRUE(manager.LoadRandomPreset(nullptr));
        EXPECT_EQ(CurrentId(), "Two") << seed;
    }
    UseStore("<zenvelopepresets/>");
    // With an empty list both calls return false and nothing is loaded.
    EXPECT_FALSE(manager.LoadRandomPreset(nullptr));
    EXPECT_FALSE(manager.StepPreset(nullptr, 1));
}

TEST_F(PresetBrowse, RootPresetsAreCountedDirectlyBelowTheRootOnly) {
    UseStore("<zenvelopepresets><Directory Name=\"F\"><preset name=\"In\"/></Directory></zenvelopepresets>");
    try {
        // The store has a preset, but inside a folder, so index 0 below the root does not exist
        // and the call throws.
        manager.FindRootPreset(0);
        FAIL() << "no root preset";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(), "Preset hasn't been found.");
    }
    UseStore("<zenvelopepresets><preset name=\"a\" gain=\"1\"/><Directory Name=\"F\"/>"
             "<preset name=\"b\" gain=\"2\"><state/></preset></zenvelopepresets>");
    ZXMLItem full;
    // The folder between the two presets is not counted, so index 1 is b. The caller's element
    // gets the preset unpacked: its state is back and the packing attribute is gone.
    manager.GetPresetAt(1, full);
    EXPECT_EQ(Picture(full), "preset[name=b gain=2]{state}");
    EXPECT_THROW(manager.GetPresetAt(2, full), ZException);
}

TEST_F(PresetBrowse, ClipboardRoundTripRestoresTheOwnersSettings) {
    UseStore("<zenvelopepresets/>");
    // The memory clipboard outlives a single test, so leftovers from another one are removed
    // first.
    GetMemoryClipboard().Clear();
    owner.gain = Z("0.75");
    // The copy asks the owner to save itself; the value travels as text in the stored form, which
    // starts with '$'.
    ASSERT_TRUE(manager.ClipboardCopy(nullptr));
    EXPECT_EQ(GetClipboardText().Left(1).ToStdString(), "$");
    // The owner's value is changed in between, so getting 0.75 back can only come from the paste.
    owner.gain = Z("0.1");
    EXPECT_TRUE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(owner.gain.ToStdString(), "0.75");
    EXPECT_FALSE(owner.markedWhileLoading.back()); // pasted settings carry no mark

    // Text that is no stored form changes nothing; a failing clipboard gives false.
    SetClipboardText(Z("no preset here"));
    EXPECT_FALSE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(owner.gain.ToStdString(), "0.75");
    // The fault stays set until it is cleared, so it is taken back after the check to keep later
    // clipboard use working.
    GetMemoryClipboard().setFault = ZMemoryClipboard::kOpenFails;
    EXPECT_FALSE(manager.ClipboardCopy(nullptr));
    GetMemoryClipboard().setFault = ZMemoryClipboard::kNoFault;
}

TEST(PresetBrowseWithoutStore, EveryOperationDoesNothing) {
    RecordingOwner owner;
    ZPresetManager manager;
    // Neither a store name nor a path is given. The calls that follow return false instead of
    // throwing, and the owner is never asked to load.
    manager.Setup(&owner, ZString(), nullptr, ZString());
    ZXMLItem preset;
    EXPECT_FALSE(manager.StepPreset(nullptr, 1));
    EXPECT_FALSE(manager.LoadRandomPreset(nullptr));
    EXPECT_FALSE(manager.LoadPreset(preset, nullptr));
    EXPECT_FALSE(manager.ClipboardCopy(nullptr));
    EXPECT_FALSE(manager.ClipboardPaste(nullptr));
    EXPECT_TRUE(owner.loaded.empty());
}

} // namespace
} // namespace presettest
