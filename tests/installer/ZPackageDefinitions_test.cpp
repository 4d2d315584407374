/*
 * Checks how the XML of the installer definition becomes the list of packages and which Kernel
 * build is enabled for the machine. Most tests go through the fixture's Load, which puts the XML
 * and an architecture index into the shared state before running LoadPackageDefinitions, as the
 * choice depends on both. They then read the package items, the "archenabled" attributes, the log
 * and the message boxes. Two tests call SelectKernelType directly on a single element to pin down
 * its bounds and its count.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ZException.h"
#include "base/ZProcessorLevel.h"
#include "installer/ZPackageDefinitions.h"
#include "tests/installer/InstallerTestEnv.h"

namespace installertest {
namespace {

// Two builds that meet at avx2: archmax excludes its level and archmin includes it, so exactly one
// fits any index. The different case of "avx2" and "AVX2" is deliberate, as level names are
// matched without regard to case.
const char kKernelPair[] = "<d>"
                           "<files path=\"RURIrirari/binx64\" name=\"Kernel\" archmax=\"avx2\"/>"
                           "<files path=\"RURIrirari/binx64avx2\" name=\"Kernel\" archmin=\"AVX2\"/>"
                           "</d>";

class PackageDefinitionsTest : public InstallerTest {
protected:
    void Load(const std::string& definition, int32_t architecture) {
        LoadXmlText(state->catalogue.installerDefinition, definition);
        state->architectureIndex = architecture;
        LoadPackageDefinitions(*state);
    }
    // The cast is unchecked and i must be within the list, so tests assert the count first where
    // it is in doubt.
    ZPackageItem& Item(int32_t i) { return *static_cast<ZPackageItem*>(state->catalogue.packageItems[i]); }
    // Gives "-" when the attribute is absent, which keeps "not looked at" apart from "0", switched
    // off.
    std::string ArchEnabled(int32_t i) {
        return Item(i)
            .catalogueElement->GetAttributeText(ZHashedName("archenabled"), ZString("-"))
            .ToStdString();
    }
};

// The two product folders gain "PKG/" while the other paths stay as they are. The name drops a
// leading PKG in either case and joins the rest with '_', so pkg/Deep/Tree becomes Deep_Tree.
TEST(PackageNames, FolderAndNameOfAPath) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"RURIrirari/binx64", "PKG/RURIrirari/binx64", "RURIrirari_binx64"},
        {"ruriRIRARIMac/bin", "PKG/ruriRIRARIMac/bin", "ruriRIRARIMac_bin"},
        {"Plugins/Effects", "Plugins/Effects", "Plugins_Effects"},
        {"Single", "Single", "Single"},
        {"pkg/Deep/Tree", "pkg/Deep/Tree", "Deep_Tree"},
    };
    for (const Case& c : cases) {
        ZString folder = GetPackageFolder(ZString::FromUTF8(c.path));
        EXPECT_EQ(folder, ZString::FromUTF8(c.folder)) << c.path;
        EXPECT_EQ(GetPackageName(folder), ZString::FromUTF8(c.name)) << c.path;
    }
}

TEST_F(PackageDefinitionsTest, EveryFilesElementBecomesAJoinedPackage) {
    LoadXmlText(state->catalogue.packageDatabase,
                "<db><packages name=\"Plugins_Effects\"><v version=\"17.00.00\"/></packages></db>");
    // Saved before the load, so that the package can be joined to an existing state by its name.
    ZXMLItem* saved = state->settings.packageSettings.AddSubItem(ZString("item"));
    saved->SetAttribute(ZHashedName("name"), ZVariant(ZString("Plugins_Effects")));
    saved->SetAttribute(ZHashedName("Installed"), ZVariant::FromInt8(1));
    Load("<d><directory id=\"x\" default=\"\" defaultprefix=\"\"/>"
         "<files path=\"Plugins/Effects\" flags=\"gbypluginname\"/>"
         "<files path=\"Extras\"/></d>",
         7);
    // Two, not three: the directory element in the definition makes no package.
    ASSERT_EQ(state->catalogue.packageItems.Count(), 2);
    ZPackageItem& effects = Item(0);
    EXPECT_EQ(effects.name, "Plugins_Effects");
    EXPECT_EQ(effects.folder, "Plugins/Effects");
    EXPECT_EQ(effects.flags, "gbypluginname");
    // Compares pointers: the package must use the saved element itself, not an equal one.
    EXPECT_EQ(effects.settingsElement, saved);
    EXPECT_EQ(effects.installed, 1);
    ASSERT_NE(effects.databaseEntry, nullptr);
    EXPECT_EQ(effects.databaseEntry->GetAttributeText(ZHashedName("name")), "Plugins_Effects");

    ZPackageItem& extras = Item(1);
    EXPECT_EQ(extras.flags, "");
    // A package unknown to the database is still listed; its entry is simply null.
    EXPECT_EQ(extras.databaseEntry, nullptr);
    ASSERT_NE(extras.settingsElement, nullptr);
    EXPECT_EQ(extras.settingsElement->GetAttributeText(ZHashedName("name")), "Extras");
    // One saved element was reused and one was created for Extras.
    EXPECT_EQ(state->settings.packageSettings.GetSubItemCount(), 2);
    EXPECT_TRUE(LogHasLine("\nDetected architecture index: 7"));
}

TEST_F(PackageDefinitionsTest, ReloadingReplacesTheList) {
    Load("<d><files path=\"A\"/><files path=\"B\"/></d>", 7);
    LoadPackageDefinitions(*state);
    // Still 2 and not 4, so the list is emptied before it is filled again.
    EXPECT_EQ(state->catalogue.packageItems.Count(), 2);
    EXPECT_EQ(state->settings.packageSettings.GetSubItemCount(), 2); // the saved states are reused
}

TEST_F(PackageDefinitionsTest, UnsafePathsAreRefusedAndTheRestLoads) {
    // Covers empty and absolute paths, "." and ".." parts, empty parts, a trailing slash, a
    // backslash and a control character. "PKG/../../x" shows that the PKG prefix earns no
    // exception.
    const char* unsafe[] = {"",   "/abs/pkg", "..",   ".",           "a/../b",   "a//b",
                            "a/", "a/./b",    "a\\b", "PKG/../../x", "Tab\tName"};
    std::string definition = "<d>";
    for (const char* p : unsafe)
        definition += std::string("<files path=\"") + p + "\"/>";
    definition += "<files path=\"Good/One\"/></d>";
    Load(definition, 7);
    // All 11 unsafe paths are left out, yet they do not keep the good one after them from loading.
    ASSERT_EQ(state->catalogue.packageItems.Count(), 1);
    EXPECT_EQ(Item(0).name, "Good_One");
    for (const char* p : unsafe)
        EXPECT_TRUE(
            LogHasLine(std::string("Refused the package path \"") + p + "\" of the installer definition."))
            << p;
}

// A missing path attribute is treated differently from an empty one: it throws and ends the load
// instead of being logged and skipped.
TEST_F(PackageDefinitionsTest, AFilesElementWithoutPathStopsTheLoad) {
    LoadXmlText(state->catalogue.installerDefinition, "<d><files name=\"x\"/></d>");
    try {
        LoadPackageDefinitions(*state);
        FAIL() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Could not find required attribute (path).");
    }
}

TEST_F(PackageDefinitionsTest, TheKernelBuildIsChosenByTheArchitectureIndex) {
    struct Case {
        int32_t architecture;
        const char* first;
        const char* second;
    } cases[] = {{7, "0", "1"}, {8, "0", "1"}, {6, "1", "0"}, {0, "1", "0"}};
    for (const Case& c : cases) {
        ui.boxes.clear();
        Load(kKernelPair, c.architecture);
        EXPECT_EQ(ArchEnabled(0), c.first) << c.architecture;
        EXPECT_EQ(ArchEnabled(1), c.second) << c.architecture;
        EXPECT_TRUE(ui.boxes.empty()) << c.architecture;
    }
    EXPECT_TRUE(LogHasLine("Using kernel type: archmax=avx2"));
    EXPECT_TRUE(LogHasLine("Using kernel type: archmin=avx2"));
}

// sse2 is index 1 and avx is index 6, so the element fits when 1 <= level < 6: level 5 is in,
// level 6 is out.
TEST_F(PackageDefinitionsTest, BoundsAreInclusiveBelowAndExclusiveAbove) {
    for (int32_t level = 0; level <= 8; ++level) {
        ZXMLItem element(ZString("files"));
        element.SetAttribute(ZHashedName("archmin"), ZVariant(ZString("SSE2")));
        element.SetAttribute(ZHashedName("archmax"), ZVariant(ZString("avx")));
        state->architectureIndex = level;
        int32_t count = 0;
        SelectKernelType(*state, element, count);
        bool fits = level >= 1 && level <= 5;
        EXPECT_EQ(count, fits ? 1 : 0) << level;
        EXPECT_EQ(element.GetAttributeText(ZHashedName("archenabled")), fits ? "1" : "0") << level;
    }
}

TEST_F(PackageDefinitionsTest, OtherSystemsAndUnknownNames) {
    struct Case {
        const char* attributes;
        const char* enabled; // "-": untouched
        int32_t count;
    } cases[] = {
        {"", "-", 0},
        {"mac=\"1\" archmin=\"sse2\"", "0", 0},
        {"mac=\"0\" archmin=\"sse2\"", "1", 1},
        {"archmin=\"neon\"", "1", 1}, // an unknown name is index 0: admits every machine
        {"archmax=\"neon\"", "0", 0}, // ... and none as an upper bound
    };
    for (const Case& c : cases) {
        ZXMLItem element;
        LoadXmlText(element, std::string("<files ") + c.attributes + "/>");
        // Index 4 is above sse2, so in the mac="1" case only the mac attribute can be what
        // switches the build off.
        state->architectureIndex = 4;
        int32_t count = 0;
        SelectKernelType(*state, element, count);
        EXPECT_EQ(element.GetAttributeText(ZHashedName("archenabled"), ZString("-")).ToStdString(), c.enabled)
            << c.attributes;
        EXPECT_EQ(count, c.count) << c.attributes;
    }
}

// At index 7 no kernel fits: K/a and K/b need avx512, and K/c asks for at least 7 but below 6. The
// fallback then enables the kernel whose archmax is avx2, disregarding its archmin. "KERNEL" shows
// that the element name is matched without regard to case.
TEST_F(PackageDefinitionsTest, NoFittingKernelIsReportedAndTheBuildBelowAvx2IsTaken) {
    Load("<d>"
         "<files path=\"K/a\" name=\"Kernel\" archmin=\"avx512\"/>"
         "<files path=\"K/b\" name=\"KERNEL\" archmax=\"avx2\" archmin=\"avx512\"/>"
         "<files path=\"K/c\" name=\"Kernel\" archmin=\"avx2\" archmax=\"avx\"/>"
         "<files path=\"K/d\" name=\"Kernel\" mac=\"1\" archmax=\"avx2\"/>"
         "<files path=\"K/e\" name=\"Other\" archmax=\"avx2\" archmin=\"avx512\"/>"
         "</d>",
         7);
    EXPECT_EQ(ArchEnabled(0), "0");
    EXPECT_EQ(ArchEnabled(1), "1"); // archmax avx2 wins
    EXPECT_EQ(ArchEnabled(2), "0");
    EXPECT_EQ(ArchEnabled(3), "0"); // the other system's build stays off
    EXPECT_EQ(ArchEnabled(4), "0"); // not a kernel
    ASSERT_EQ(ui.boxes.size(), 1u);
    const std::string& text = ui.boxes[0].text;
    // The text contains a <p> tag, so the box has to be shown as markup.
    EXPECT_TRUE(ui.boxes[0].markup);
    std::string expected =
        std::string("The installer couldn't find executables for the architecture of this machine. "
                    "Trying to use most suitable executables for this machine. Please contact our "
                    "support via ") +
        kSupportEmailAddress +
        " and send us information about this computer with this screenshot.<p>System information:" +
        GetInstructionSetReport().ToStdString();
    EXPECT_EQ(text, expected);
    // The message goes to the log as well as to the box.
    EXPECT_NE(LogText().find(expected), std::string::npos);
}

TEST_F(PackageDefinitionsTest, MoreThanOneFittingKernelIsAnInternalError) {
    // In silent mode the message must appear in the log only.
    state->run.SilentMode = 1;
    // Index 7 satisfies both minimums and neither build has an upper bound, so two kernels fit at
    // once.
    Load("<d><files path=\"K/a\" name=\"Kernel\" archmin=\"sse2\"/>"
         "<files path=\"K/b\" name=\"Kernel\" archmin=\"sse3\"/></d>",
         7);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_NE(
        LogText().find("Internal installer error - more than one executable matches architecture of this "
                       "machine. Trying to use"),
        std::string::npos);
}

} // namespace
} // namespace installertest
