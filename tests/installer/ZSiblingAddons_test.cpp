#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "base/ZProgressReporter.h"
#include "installer/ZSiblingAddons.h"
#include "io/ZHashStream.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZModule.h"
#include "presets/ZPresetTreeMerger.h"
#include "tests/installer/InstallerTestEnv.h"
#include "tests/support/TestText.h"

namespace installertest {
namespace {

using testsupport::Z;

std::string Lowered(std::string s) {
    for (char& c : s)
        c = (char)tolower(c);
    return s;
}

// A progress bar and caption that record what the reporter tells them.
class RecordingBar : public ZProgressBarService, public ZStatusCaptionService {
public:
    // Values are cut to whole numbers so that calls compare as plain text: a range for a 5000 byte
    // file reads "range 0 4999 0".
    void SetRange(double minimum, double maximum, double value, bool) override {
        calls.push_back("range " + std::to_string((int64_t)minimum) + " " + std::to_string((int64_t)maximum) +
                        " " + std::to_string((int64_t)value));
    }
    void SetValue(double value, bool) override { calls.push_back("value " + std::to_string((int64_t)value)); }
    void AddValue(double amount) override { calls.push_back("add " + std::to_string((int64_t)amount)); }
    void AssignCaption(const ZString& caption, int32_t) override {
        captions.push_back(caption.ToStdString());
    }
    void Repaint() override {}

    // Bar calls and captions are kept in separate lists, so the order between a call and a caption
    // cannot be read from them.
    std::vector<std::string> calls;
    std::vector<std::string> captions;
};

// Keeps the preset names both trees had when the merge was asked for.
class CapturingMerger : public ZPresetTreeMerger {
public:
    int32_t MergePresets(ZXMLItem& target, ZXMLItem& source, int32_t index, int32_t mode, bool keywords,
                         bool contentKeys) override {
        // The flags are stored as 0 or 1 beside the two numbers, so one vector comparison covers
        // all four options.
        options = {index, mode, keywords, contentKeys};
        // Names have to be taken before the copy below, which adds the source's presets to the
        // target.
        targetNames = Names(target);
        sourceNames = Names(source);
        // Stands in for the merge: the target takes the source's presets.
        target.CopySubItems(source, &target);
        return source.CountItemsNamed(ZString("preset"));
    }
    // Returns the names in document order, which the tests rely on when they compare whole lists.
    static std::vector<std::string> Names(ZXMLItem& tree) {
        ZXMLItemPointerArray presets;
        tree.CollectItemsNamed(ZString("preset"), presets);
        std::vector<std::string> names;
        for (ZXMLItem* p : presets)
            names.push_back(p->GetAttributeText(ZHashedName("name")).ToStdString());
        return names;
    }
    std::vector<int> options;
    std::vector<std::string> targetNames, sourceNames;
};

class AddonTest : public InstallerTest {
protected:
    // One object serves as both bar and caption, so each message the reporter passes on ends up in
    // the same recorder.
    void SetUp() override {
        InstallerTest::SetUp();
        reporter.progressBar = &bar;
        reporter.statusControl = &bar;
        // The data folder the installers are expected to use, placed inside the temporary home so
        // that a test leaves the user's own settings alone.
        dataRoot = temp.Sub("home/.config/Corvimont");
    }

    // A large resource library made from XML text; "file" items take their
    // bytes from the map by "srcpath", else by "path".
    std::string Build(const std::string& name, const std::string& definition,
                      const std::map<std::string, std::string>& files) {
        for (auto& [path, bytes] : files)
            temp.WriteFile("src-" + name + "/" + path, bytes);
        // Makes sure the source folder exists even when the map is empty and the loop wrote
        // nothing.
        temp.MakeFolder("src-" + name);
        ZXMLItem root;
        LoadXmlText(root, definition);
        std::string path = temp.Sub("addons/" + name);
        temp.MakeFolder("addons");
        ZFolderFileSource source(Z(temp.Sub("src-" + name)));
        // The path depends on the name alone, so a test that builds the same name in a loop
        // replaces the library on each pass.
        ZLargeResourceLibrary::WriteFile(Z(path), root, source, kZLibraryEntriesCompressed);
        return path;
    }

    std::string Read(const std::string& path) { return testsupport::ReadFileBytes(path); }
    bool Exists(const std::string& path) { return FileExists(Z(path)); }

    // The log keeps the addon's extension and adds its own: "Drums.brasslepack" is logged in
    // "Drums.brasslepack.xml".
    std::string InstallLog(const std::string& addonFile) {
        return Read(dataRoot + "/InstalledProducts/" + addonFile + ".xml");
    }

    // Declared before the reporter, which holds pointers to it, so it is destroyed after the
    // reporter.
    RecordingBar bar;
    ZProgressReporter reporter;
    std::string dataRoot;
};

// --- Brassle packs ---

class BrasslePackTest : public AddonTest {
protected:
    void SetUp() override {
        AddonTest::SetUp();
        factory = temp.Sub("factory");
        // InstallBrasslePack takes no destination. It finds the folder through this stored
        // setting, so the setting must be made before any install.
        SetBrassleFactoryPath(Z(factory));
        pack = Build(
            "Drums.brasslepack",
            "<pack><dir path=\"Kits\"/><file path=\"Kits/kick.wav\"/><file path=\"readme.txt\"/></pack>",
            {{"Kits/kick.wav", std::string(5000, 'k')}, {"readme.txt", "drums"}});
        // The finished library file, not its contents, is what the digest and the size in the
        // ".md5" file describe.
        bytes = Read(pack);
    }

    // The digest file lies beside the pack, with ".md5" added to the full name. It holds the
    // digest on the first line and the size in bytes on the second.
    void WriteDigestFile(const std::string& text) { temp.WriteFile("addons/Drums.brasslepack.md5", text); }

    // Turns the outcome into text, where an empty string means installed. Exceptions of other
    // types are not caught and fail the test.
    std::string Install() {
        try {
            InstallBrasslePack(&reporter, Z(pack), ZString("Drums"));
            return "";
        } catch (const ZException& e) {
            // The installer's error must arrive as a plain message with no code or context, since
            // the message alone already names the pack and the reason.
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetContext().IsEmpty());
            return e.GetMessage().ToStdString();
        }
    }

    std::string factory, pack, bytes;
};

TEST_F(BrasslePackTest, ATestedPackIsExtractedAndLogged) {
    // The digest matches in any letter case.
    WriteDigestFile(Lowered(Md5Hex(bytes)) + "\r\n" + std::to_string(bytes.size()) + "\r\n");
    EXPECT_EQ(Install(), "");
    EXPECT_EQ(Read(factory + "/Kits/kick.wav"), std::string(5000, 'k'));
    EXPECT_EQ(Read(factory + "/readme.txt"), "drums");
    ASSERT_FALSE(bar.captions.empty());
    EXPECT_EQ(bar.captions[0], "Testing pack Drums.brasslepack");
    // The range ends at the size minus one and starts at 0. It must be the first call, set before
    // any progress is added.
    EXPECT_EQ(bar.calls[0], "range 0 " + std::to_string(bytes.size() - 1) + " 0");
    // Extraction may set further captions, so this one is searched for in the whole list and not
    // expected at a fixed place.
    bool installing = false;
    for (const std::string& c : bar.captions)
        installing |= c == "Installing pack Drums.brasslepack";
    EXPECT_TRUE(installing);

    ZXMLItem log;
    LoadXmlText(log, InstallLog("Drums.brasslepack"));
    EXPECT_EQ(log.GetName(), "Installation");
    EXPECT_EQ(log.GetAttributeText(ZHashedName("type")), "Brassle");
    EXPECT_EQ(log.GetAttributeText(ZHashedName("name")), "Drums");
    ZXMLItem* record = log.FindSubItem(ZString("Brassle"));
    ASSERT_NE(record, nullptr);
    // The pack has three entries, but only the two files count; the "Kits" folder does not. Paths
    // are logged relative to the factory folder, as the pack spells them.
    EXPECT_EQ(record->GetAttributeText(ZHashedName("count")), "2");
    EXPECT_NE(record->FindSubItemWithValue(ZString("file"), ZString("Kits/kick.wav")), nullptr);
}

TEST_F(BrasslePackTest, AFailedTestExtractsNothing) {
    std::string size = std::to_string(bytes.size());
    std::string digest = Md5Hex(bytes);
    // A well-formed digest of different content, so the mismatch is found by comparing and not by
    // a format check.
    std::string wrongDigest = Md5Hex(bytes + "x");
    struct Case {
        std::string digestFile;
        std::string reason;
    };
    // Each case breaks one thing: a size one byte too large with the right digest, a wrong digest
    // with the right size, and a file that ends before the size line.
    const Case cases[] = {
        {digest + "\n" + std::to_string(bytes.size() + 1) + "\n", "Brassle pack is corrupt, size should be " +
                                                                      std::to_string(bytes.size() + 1) +
                                                                      " but is " + size + "."},
        {wrongDigest + "\n" + size + "\n",
         "Brassle pack is corrupt, MD5 does not match, should be " + wrongDigest + " but is " + digest + "."},
        {digest, "Could not load a line from stream."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        WriteDigestFile(c.digestFile);
        EXPECT_EQ(Install(), "Error installing pack '" + pack + "'.\n\n" + c.reason);
        // The test runs before extraction, so a refused pack leaves neither files nor a log
        // behind.
        EXPECT_FALSE(Exists(factory + "/readme.txt"));
        EXPECT_FALSE(Exists(dataRoot + "/InstalledProducts/Drums.brasslepack.xml"));
    }
}

TEST_F(BrasslePackTest, APackOfOneBlockAddsOneFullRead) {
    // Exactly 1 MiB: one full read moves the progress, then a read of 0 bytes ends.
    std::string block(1048576, 'b');
    pack = temp.WriteFile("addons/Block.brasslepack", block);
    // Digest and size are correct for the block, so the pack test passes and its progress can be
    // checked, although the block is no resource library.
    temp.WriteFile("addons/Block.brasslepack.md5", Md5Hex(block) + "\n1048576\n");
    std::string message = Install();
    // The digest passed: what fails is the library itself.
    EXPECT_EQ(message.find("Brassle pack is corrupt"), std::string::npos) << message;
    EXPECT_EQ(message.rfind("Error installing pack '" + pack + "'.\n\n", 0), 0u);
    int adds = 0;
    for (const std::string& c : bar.calls)
        if (c.rfind("add ", 0) == 0) {
            ++adds;
            EXPECT_EQ(c, "add 1048576");
        }
    // The closing read of 0 bytes must not show up as a further "add 0".
    EXPECT_EQ(adds, 1);
}

// The digest file is optional. When it is missing, the installer goes straight to extraction and
// shows no testing caption.
TEST_F(BrasslePackTest, WithoutADigestFileThePackIsNotTested) {
    EXPECT_EQ(Install(), "");
    EXPECT_EQ(Read(factory + "/readme.txt"), "drums");
    for (const std::string& c : bar.captions)
        EXPECT_EQ(c.find("Testing pack"), std::string::npos);
}

TEST_F(BrasslePackTest, EntriesOutsideTheFactoryFolderAreRefused) {
    // One path climbs directly, one is absolute, and one enters "Kits" before climbing two levels.
    // The source bytes come from "payload" through "srcpath", so the library itself is built
    // without trouble and only the destination is at fault.
    for (const char* path : {"../escape.txt", "/tmp/escape.txt", "Kits/../../escape.txt"}) {
        SCOPED_TRACE(path);
        pack = Build("Evil.brasslepack",
                     std::string("<pack><file path=\"") + path + "\" srcpath=\"payload\"/></pack>",
                     {{"payload", "evil"}});
        std::string message = Install();
        EXPECT_EQ(message.rfind("Error installing pack '" + pack + "'.\n\n", 0), 0u);
        EXPECT_NE(message.find("names a path outside the destination folder"), std::string::npos) << message;
    }
    // The factory folder lies directly in the temporary folder, so both climbing paths would have
    // put the file here.
    EXPECT_FALSE(Exists(temp.Sub("escape.txt")));
    EXPECT_FALSE(Exists(dataRoot + "/InstalledProducts/Evil.brasslepack.xml"));
}

TEST_F(AddonTest, TheFactoryFolderFallsBackAndIsStoredAbsolute) {
    // No configuration: the folder above the program files, joined with "Brassle".
    EXPECT_EQ(GetBrassleFactoryPath().ToStdString(), temp.Sub("home/.local/Brassle"));
    // A configuration without a "Path" attribute must behave like no configuration at all.
    temp.WriteFile("home/.config/Corvimont/BrassleConfig.xml", "<BrassleConfig/>");
    EXPECT_EQ(GetBrassleFactoryPath().ToStdString(), temp.Sub("home/.local/Brassle"));

    // The closing slash is dropped when the path is stored, so the value read back below has none.
    SetBrassleFactoryPath(Z(temp.Sub("drums/factory/")));
    ZXMLItem config;
    LoadXmlText(config, Read(dataRoot + "/BrassleConfig.xml"));
    EXPECT_EQ(config.GetName(), "BrassleConfig");
    EXPECT_EQ(config.GetAttributeText(ZHashedName("Path")).ToStdString(), temp.Sub("drums/factory"));
    EXPECT_EQ(GetBrassleFactoryPath().ToStdString(), temp.Sub("drums/factory"));
}

// --- Product addons ---

class ProductAddonTest : public AddonTest {
protected:
    void SetUp() override {
        AddonTest::SetUp();
        ui.sampleRoot = temp.MakeFolder("samples");
        SetPresetTreeMerger(&merger);
    }
    // The merger is registered through a plain pointer to a member of this fixture. It has to be
    // withdrawn here, before the fixture is destroyed, or the next install would reach a dead
    // object.
    void TearDown() override {
        SetPresetTreeMerger(nullptr);
        AddonTest::TearDown();
    }

    // The attributes follow "<product" directly, so a text that is not empty must begin with a
    // blank. Both source files are supplied each time, and the body decides which of them are
    // packed.
    std::string Product(const std::string& attributes, const std::string& body) {
        return Build("Strings.zproduct", "<product" + attributes + ">" + body + "</product>",
                     {{"dev/a.device", "device a"}, {"smp/s.wav", "sample s"}});
    }

    void Install(const std::string& path) {
        InstallFernwickAddon(*state, Z(path), &reporter, ZString("Strings"));
    }

    CapturingMerger merger;
};

// "path" is the place below the destination folder and "srcpath" the file to pack. Devices go to
// the plug-in's data folder, samples to the sample root.
const char kDevicesAndSamples[] =
    "<Devices><dir path=\"Keys\"/><file path=\"Keys/a.device\" srcpath=\"dev/a.device\"/>"
    "</Devices><Samples><file path=\"Strings/s.wav\" srcpath=\"smp/s.wav\"/></Samples>";

TEST_F(ProductAddonTest, TheDataFolderFollowsThePluginId) {
    struct Case {
        const char* attributes;
        const char* folder;
        const char* type;
    };
    // Without an id the addon belongs to Fernwick. That id matches in any letter case, yet the log
    // keeps the addon's own spelling, here "fernwick". Quillmod has a folder of its own, and
    // another id such as "Glass" gets "Devices" appended.
    const Case cases[] = {
        {"", "FernwickInstruments", "Fernwick"},
        {" PluginID=\"fernwick\"", "FernwickInstruments", "fernwick"},
        {" PluginID=\"Quillmod\"", "Corvimont Quillmod/ActivePresets", "Quillmod"},
        {" PluginID=\"Glass\"", "GlassDevices", "Glass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Install(Product(c.attributes, kDevicesAndSamples));
        EXPECT_EQ(Read(dataRoot + "/" + c.folder + "/Keys/a.device"), "device a");
        EXPECT_EQ(Read(ui.sampleRoot + "/Strings/s.wav"), "sample s");
        ZXMLItem log;
        LoadXmlText(log, InstallLog("Strings.zproduct"));
        EXPECT_EQ(log.GetAttributeText(ZHashedName("type")).ToStdString(), c.type);
        EXPECT_EQ(log.GetAttributeText(ZHashedName("name")), "Strings");
        ZXMLItem* devices = log.FindSubItem(ZString("Devices"));
        ZXMLItem* samples = log.FindSubItem(ZString("Samples"));
        ASSERT_TRUE(devices && samples);
        EXPECT_NE(devices->FindSubItemWithValue(ZString("file"), ZString("Keys/a.device")), nullptr);
        EXPECT_NE(samples->FindSubItemWithValue(ZString("file"), ZString("Strings/s.wav")), nullptr);
        // One device and one sample make 2. The "Keys" folder is not counted, and the total stands
        // on the log's root item.
        EXPECT_EQ(log.GetAttributeText(ZHashedName("count")), "2");
    }
    // These addons have no "Presets" section, so the merger must not be called in any of the
    // passes.
    EXPECT_TRUE(merger.options.empty());
}

TEST_F(ProductAddonTest, AnAddonWithNothingInItLogsOnlyItsName) {
    Install(Product("", ""));
    ZXMLItem log;
    LoadXmlText(log, InstallLog("Strings.zproduct"));
    // The two attributes are "type" and "name". Where nothing was installed, "count" and the
    // section items are left out and not written as zero or empty.
    EXPECT_EQ(log.GetAttributeCount(), 2);
    EXPECT_EQ(log.GetSubItemCount(), 0);
}

TEST_F(ProductAddonTest, PresetsAreMergedUnderNormalNamesIntoTheStore) {
    temp.WriteFile("home/.config/Corvimont/Fernwick.presets",
                   "<presets><preset name=\"  Old \t  One \"/></presets>");
    Install(Product(
        "", "<Presets><folder><preset name=\"\tNew   Pad \"/><preset name=\"Plain\"/></folder></Presets>"));
    // Index 0, mode 0 and both flags off.
    EXPECT_EQ(merger.options, (std::vector<int>{0, 0, 0, 0}));
    // Names are trimmed and inner runs of blanks and tabs become one blank, in the stored tree as
    // well as in the addon. This must happen before the merge, so that names differing only in
    // spacing look alike to the merger.
    EXPECT_EQ(merger.targetNames, std::vector<std::string>{"Old One"});
    EXPECT_EQ(merger.sourceNames, (std::vector<std::string>{"New Pad", "Plain"}));
    // Saved back as compressed ZBX.
    std::string stored = Read(dataRoot + "/Fernwick.presets");
    // Plain XML would begin with "<", so any other first character shows that the store was
    // converted when it was saved.
    EXPECT_NE(stored.substr(0, 1), "<");
    ZXMLItem store;
    store.LoadFile(Z(dataRoot + "/Fernwick.presets"));
    EXPECT_EQ(CapturingMerger::Names(store), (std::vector<std::string>{"Old One", "New Pad", "Plain"}));
}

TEST_F(ProductAddonTest, PresetsWithoutAStoreFail) {
    // The merger is registered but "Fernwick.presets" was never written. An addon cannot create
    // the store, and the failure comes before the install log is written.
    EXPECT_THROW(Install(Product("", "<Presets><preset name=\"a\"/></Presets>")), ZException);
    EXPECT_FALSE(Exists(dataRoot + "/InstalledProducts/Strings.zproduct.xml"));
}

TEST_F(ProductAddonTest, PluginIdsThatAreNotPlainNamesAreRefused) {
    // Separators are refused, and so are two dots in a row, even inside a name such as "x..y" that
    // would not climb anywhere.
    for (const char* id : {"../Escape", "a/b", "..", "x..y", "/abs"}) {
        SCOPED_TRACE(id);
        std::string path = Product(std::string(" PluginID=\"") + id + "\"", kDevicesAndSamples);
        try {
            Install(path);
            ADD_FAILURE() << "installed";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(), "The addon '" + path + "' names the plug-in \"" + id +
                                                        "\", which is not a plain name.");
        }
    }
    // Where "../Escape" would have led: one level above the data folder, with "Devices" appended.
    EXPECT_FALSE(Exists(temp.Sub("home/.config/EscapeDevices")));
    // The samples do not depend on the plug-in id, yet they must not be extracted either, so the
    // id is checked before anything is installed.
    EXPECT_FALSE(Exists(ui.sampleRoot + "/Strings"));
    EXPECT_FALSE(Exists(dataRoot + "/InstalledProducts/Strings.zproduct.xml"));
}

TEST_F(ProductAddonTest, DevicesOutsideTheirFolderAreRefused) {
    std::string path =
        Product("", "<Devices><file path=\"../../escape.device\" srcpath=\"dev/a.device\"/></Devices>");
    try {
        Install(path);
        ADD_FAILURE() << "installed";
    } catch (const ZException& e) {
        EXPECT_NE(e.GetMessage().ToStdString().find("names a path outside the destination folder"),
                  std::string::npos);
    }
    // Devices go to "FernwickInstruments" below the data folder. One step up is the data folder
    // and two steps up is ".config", so both places are checked.
    EXPECT_FALSE(Exists(dataRoot + "/escape.device"));
    EXPECT_FALSE(Exists(temp.Sub("home/.config/escape.device")));
}

TEST_F(ProductAddonTest, TheSampleRootIsAskedForWhenMissing) {
    std::string chosen = temp.MakeFolder("chosen");
    ui.sampleRoot.clear();
    // Scripted answers for the folder dialog. With the sample root empty, the install has to ask,
    // save the choice once and then extract the samples there.
    ui.folderAnswers = {chosen};
    Install(Product("", kDevicesAndSamples));
    EXPECT_EQ(ui.sampleRoot, chosen);
    EXPECT_EQ(ui.sampleRootSaves, 1);
    EXPECT_EQ(Read(chosen + "/Strings/s.wav"), "sample s");
    // The user is told why a folder is needed through one information box, whose text contains
    // markup and must be flagged as such.
    ASSERT_EQ(ui.BoxTexts("information").size(), 1u);
    EXPECT_TRUE(ui.boxes[0].markup);
    EXPECT_EQ(ui.boxes[0].text.rfind("<l1><cgreen>Sample root folder hasn't been selected yet", 0), 0u);
}

// The steps share one state and run in a fixed order: the cancelled attempt must leave the root
// empty, or the last step would return at once without asking.
TEST_F(ProductAddonTest, EnsureSampleRootOutcomes) {
    // Set already: nothing is shown.
    EnsureSampleRoot(*state);
    EXPECT_TRUE(ui.boxes.empty());

    // Cancelled: the install cannot go on.
    ui.sampleRoot.clear();
    try {
        EnsureSampleRoot(*state);
        ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Sample root folder needs to be specified first.");
    }
    // The exception must follow a real question to the user, so the dialog call has to be on
    // record.
    EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "ChooseFolder SampleRoot"), ui.calls.end());

    // Chosen but not saved: the error is shown and the root stays set.
    ui.folderAnswers = {"/data/samples"};
    // Saving fails after the folder was chosen. That must not throw, because the install can go on
    // with the chosen root.
    ui.sampleRootSaveError = "Could not save GPU.xml.";
    EnsureSampleRoot(*state);
    EXPECT_EQ(ui.sampleRoot, "/data/samples");
    ASSERT_EQ(ui.BoxTexts("error").size(), 1u);
    EXPECT_EQ(ui.BoxTexts("error")[0], "Could not save GPU.xml.");
    // The list of boxes also holds those from the cancelled attempt, so the error box is looked up
    // at the end.
    EXPECT_EQ(ui.boxes.back().title, "Error");
}

} // namespace
} // namespace installertest
