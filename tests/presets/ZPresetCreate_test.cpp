// Creating presets (folder paths, the naming step), storing over the current
// preset, and the rule that tidies a typed preset name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZException.h"
#include "gui/tree/ZPresetTarget.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetNames.h"
#include "tests/presets/PresetTestEnv.h"

namespace presettest {
namespace {

using testsupport::Z;

// Names through the framework's naming step, then writes its "gain".
class NamingOwner : public ZPresetTarget {
public:
    bool ReadPresetName(ZXMLItem& element, ZString& caption, ZControl*) override {
        return ReadPresetNameAttribute(element, caption);
    }
    bool SavePreset(ZXMLItem& element, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposal) override {
        // The naming step runs first. When the prompt is cancelled it returns false and the
        // element gets neither "gain" nor "state".
        if (!WritePresetNameAndInfo(*this, element, number, parent, silent, proposal)) return false;
        element.SetAttribute(ZHashedName("gain"), ZVariant(gain));
        // The child is left empty, so a store over an older preset shows whether that preset's own
        // "state" content was dropped.
        element.AddSubItem(Z("state"));
        // A refusal comes only after the element has been filled, so the manager has to discard a
        // complete preset, not an empty one.
        return answer;
    }
    bool LoadPreset(ZXMLItem&) override { return true; }

    ZString gain{"0.5"};
    bool answer = true;
};

// The name prompt's script: each answer a name, or null for Cancel.
std::vector<const char*> g_answers;
// Both lists are globals and outlive a test, so a test that reads them clears or sets them first.
std::vector<std::string> g_offered;

// Records the name it was offered, then takes the front answer. A script that has run out counts
// as Cancel, which ends a prompt that would otherwise ask again for ever.
bool ScriptedPrompt(ZControl*, const ZString&, ZString& name, const ZString&, ZString& info) {
    g_offered.push_back(name.ToStdString());
    const char* answer = g_answers.empty() ? nullptr : g_answers.front();
    if (!g_answers.empty()) g_answers.erase(g_answers.begin());
    if (!answer) return false;
    name = Z(answer);
    info = Z("typed info");
    return true;
}

class PresetCreate : public ::testing::Test {
protected:
    // The store file is written before Setup receives its path.
    void SetUp() override {
        path = home.temp.Path() + "/store.presets";
        WriteAt(path, "<zenvelopepresets/>");
        manager.Setup(&owner, Z("zenvelope"), nullptr, Z(path));
    }
    // The prompt is set for the whole process. Without this reset the next test would still be
    // answered by the script.
    void TearDown() override { SetPresetNamePrompt(nullptr); }
    // The stored tree as the file holds it, presets unpacked to their names.
    std::string StoredShape() {
        ZXMLItem stored;
        stored.LoadFile(Z(path));
        return Shape(stored);
    }
    // Recurses through the folders in stored order, parted by blanks: a folder "Warm" holding
    // "Soft" and "Other" gives "Warm{Soft Other}". Folders carry their name in "Name", presets in
    // "name".
    static std::string Shape(ZXMLItem& item) {
        std::string out;
        for (ZXMLItem* c = item.GetFirstSubItem(); c; c = c->GetNext()) {
            if (!out.empty()) out += " ";
            if (c->GetName() == Z("Directory"))
                out += c->GetAttributeText(ZHashedName("Name")).ToStdString() + "{" + Shape(*c) + "}";
            else
                out += c->GetAttributeText(ZHashedName("name")).ToStdString();
        }
        return out;
    }

    PresetHome home;
    std::string path;
    NamingOwner owner;
    // Declared after the owner and so destroyed before it, since Setup was given the owner's
    // address.
    ZPresetManager manager;
};

TEST_F(PresetCreate, FolderPathsMakeOrReuseFoldersComparedWithCase) {
    manager.CreatePreset(nullptr, Z("Pads/Warm/Soft"), true, true);
    manager.CreatePreset(nullptr, Z("Pads/Warm/Other"), true, true);
    manager.CreatePreset(nullptr, Z("pads/warm/Third"), true, true);
    // With false as the third argument the slash stays part of the name, so no folder "a" appears
    // in the shape below.
    manager.CreatePreset(nullptr, Z("a/b"), false, true); // taken whole
    EXPECT_EQ(StoredShape(), "Pads{Warm{Soft Other}} pads{warm{Third}} a/b");
    EXPECT_THROW(manager.CreatePreset(nullptr, ZString(), true, true), ZException);
    // Unsaved until the next save; a refusing owner adds nothing.
    manager.CreatePreset(nullptr, Z("Later"), false, false);
    // The last argument of the next call asks for a save, yet the file stays unchanged: neither
    // "Refused" nor the waiting "Later" gets written.
    owner.answer = false;
    manager.CreatePreset(nullptr, Z("Refused"), false, true);
    EXPECT_EQ(StoredShape(), "Pads{Warm{Soft Other}} pads{warm{Third}} a/b");
    manager.Save();
    // "Later" was kept in memory and arrives with this save, while "Refused" left nothing behind.
    EXPECT_EQ(StoredShape(), "Pads{Warm{Soft Other}} pads{warm{Third}} a/b Later");
    // Creating presets does not make any of them the current one.
    EXPECT_EQ(manager.GetCurrentPreset().id.ToStdString(), "");
}

TEST_F(PresetCreate, NewPresetsAreNamedByTheUserAndCancellingAddsNothing) {
    SetPresetNamePrompt(&ScriptedPrompt);
    g_offered.clear();
    g_answers = {"", "Mine"}; // an empty name asks again
    manager.NewPreset(nullptr, ZString());
    // Two prompts for one preset: the first offers the generated name, the second the empty name
    // that the first answer left.
    EXPECT_EQ(g_offered, (std::vector<std::string>{"Preset 1", ""}));
    g_answers = {nullptr};
    manager.NewPreset(nullptr, Z("Proposed"));
    // A proposal passed by the caller is offered in place of a generated name.
    EXPECT_EQ(g_offered.back(), "Proposed");
    EXPECT_EQ(StoredShape(), "Mine");
    ZXMLItem full;
    manager.GetPresetAt(0, full);
    EXPECT_EQ(full.GetAttributeText(ZHashedName("info")).ToStdString(), "typed info");
}

TEST_F(PresetCreate, StoringOverTheCurrentPresetKeepsItsNameAndMarksAndReachesRandomizerFolders) {
    WriteAt(path,
            "<zenvelopepresets><Directory Name=\"Randomizer\">"
            "<preset name=\"BASS LEAD\" info=\"i\" Favourite=\"1\" ExchangeIndex=\"0\" gain=\"1\" old=\"x\">"
            "<state><gone/></state></preset></Directory></zenvelopepresets>");
    // The file was rewritten behind the manager's back, so it has to be read again before the
    // preset can be found.
    manager.Reload();
    // The id joins folder and preset name with a tilde.
    manager.GetCurrentPreset().id = Z("Randomizer~BASS LEAD");
    owner.gain = Z("9");
    EXPECT_TRUE(manager.StoreCurrentPreset(nullptr, true));
    ZXMLItem full;
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    // Presets are stored packed, so the settings can be compared only after expanding. The path is
    // the first folder, then its first preset.
    ZPresetManager::ExpandPreset(*stored.GetFirstSubItem()->GetFirstSubItem(), full);
    // The settings the packed value held ("old") go with it; the marks stay.
    EXPECT_EQ(Picture(full), "preset[name=Bass lead info=i Favourite:8=1 ExchangeIndex:8=0 gain=9]{state}");

    // This id matches no preset in the store, which ends in the same error as having no selection.
    manager.GetCurrentPreset().id = Z("Nothing");
    try {
        manager.StoreCurrentPreset(nullptr, false);
        FAIL() << "no preset is current";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(), "No preset is selected.");
    }
}

TEST(PresetNames, TypedNamesAreTrimmedAndCapitalised) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  x5 synth", "X5 synth"},
        {"Soft Pad", "Soft Pad"},
        {"!!", "!!"},
        {"BASS LEAD", "Bass lead"},
        {"DX7 PIANO", "Dx7 piano"},
        {"bass LEAD", "Bass LEAD"},
        {"a--B", "A--b"},
        {"   ", ""},
        {"\tZ\n", "Z"},
        {"ÄBC", "Äbc"},
        {"äbc", "äbc"}, // only ASCII letters change case
    };
    // The rows include non-ASCII letters, hence FromUTF8. Capitals after the first letter are not
    // always lowered: "BASS LEAD" becomes "Bass lead", but "bass LEAD" keeps its second word.
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePresetName(ZString::FromUTF8(c.in)).ToStdString(), c.out) << c.in;
}

} // namespace
} // namespace presettest
