/*
 * Tests how the installer definition gets into the catalogue and how folder macros are built from
 * it. Loading asks a local test server for the binary form and turns to the text form if the bytes
 * cannot be read; offline it reads a copy from the user's folder instead. The macro tests fill the
 * definition directly from XML, call CreatePathMacros and look at two lists, names and values,
 * that share their indexes. ApplyPathSubstitution then uses those lists, so the macros have to be
 * created or added before a path is expanded.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ZPath.h"
#include "installer/ZInstallerDefinition.h"
#include "tests/installer/InstallerTestEnv.h"
#include "tests/support/TestHttpServer.h"

namespace installertest {
namespace {

using testsupport::TestHttpServer;

// Has two child elements, directory and files. The loading tests expect that count of 2, so adding
// an element here changes their results.
const char kDefinitionXml[] =
    "<InstallerDefinition version=\"3\">"
    "<directory id=\"vstdir\" default=\"{userdocuments}/VST\" defaultprefix=\"{userdocuments}\"/>"
    "<files path=\"RURIrirari/binx64\" name=\"Kernel\"/>"
    "</InstallerDefinition>";

const char kZbxFailed[] =
    "Could not download file InstallerDefinition.zbx.\nPlease check your internet connection.\n\n";
const char kInstallFailed[] =
    "Could not download file InstallerDefinition.install.\nPlease check your internet connection.\n\n";
const char kFallbackLine[] =
    "Could not load file InstallerDefinition.zbx, re-downloading InstallerDefinition.install instead ...";

class LoadDefinitionTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        // The server is a member and so already exists when SetUp runs. The base SetUp has to come
        // first, because this line writes through the state.
        state->catalogueHost = ZServerAddress::FromText(ZString::FromUTF8(server.HostAndPort()));
    }
    ZXMLItem& Definition() { return state->catalogue.installerDefinition; }
    TestHttpServer server;
};

TEST_F(LoadDefinitionTest, ReadsTheBinaryFormFromTheCatalogueHost) {
    server.AddFile("/download/ZInstallerDefinition.zbx", ZbxOf(kDefinitionXml, true));
    LoadInstallerDefinition(*state);
    EXPECT_EQ(Definition().GetName(), "InstallerDefinition");
    EXPECT_NE(Definition().FindSubItem(ZString("files")), nullptr);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(server.RequestCount(), 1u);
}

// The server has no files here and answers 404. The box shows the message followed by the HTTP
// reason, while in the log the line ends right after the message. A failed download must not try
// the text form, hence the single request.
TEST_F(LoadDefinitionTest, AFailedDownloadShowsTheBoxAndLeavesTheDefinitionEmpty) {
    LoadInstallerDefinition(*state);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, "error");
    EXPECT_EQ(ui.boxes[0].title, "");
    EXPECT_EQ(ui.boxes[0].text, std::string(kZbxFailed) + "Cannot download the file. HTTP/1.0 404 Not Found");
    EXPECT_NE(LogText().find(std::string(kZbxFailed) + "\r\n"), std::string::npos);
    EXPECT_EQ(Definition().GetSubItemCount(), 0);
    EXPECT_EQ(server.RequestCount(), 1u); // no fallback for a failed download
}

TEST_F(LoadDefinitionTest, SilentModeOnlyLogs) {
    state->run.SilentMode = 1;
    LoadInstallerDefinition(*state);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_NE(LogText().find(kZbxFailed), std::string::npos);
}

TEST_F(LoadDefinitionTest, AnUnreadableBinaryFormFallsBackToTheTextForm) {
    server.AddFile("/download/ZInstallerDefinition.zbx", "this is not a ZBX document");
    server.AddFile("/download/ZInstallerDefinition.install", kDefinitionXml);
    LoadInstallerDefinition(*state);
    EXPECT_TRUE(LogHasLine(kFallbackLine));
    EXPECT_EQ(Definition().GetName(), "InstallerDefinition");
    EXPECT_EQ(Definition().GetSubItemCount(), 2);
    EXPECT_EQ(server.LastRequest().Path(), "/download/ZInstallerDefinition.install");
    EXPECT_TRUE(ui.boxes.empty());
}

// The binary form arrives but cannot be read, and the text form is missing. The single box names
// the text form, so the unreadable binary form shows up in no box of its own.
TEST_F(LoadDefinitionTest, AFailedFallbackShowsItsOwnBox) {
    server.AddFile("/download/ZInstallerDefinition.zbx", "garbage");
    LoadInstallerDefinition(*state);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              std::string(kInstallFailed) + "Cannot download the file. HTTP/1.0 404 Not Found");
    EXPECT_NE(LogText().find(kInstallFailed), std::string::npos);
}

TEST_F(LoadDefinitionTest, OfflineReadsTheLocalCopy) {
    state->offlineMode = true;
    temp.WriteFile("home/.config/Corvimont/Downloader/ZInstallerDefinition.zbx",
                   ZbxOf(kDefinitionXml, false));
    LoadInstallerDefinition(*state);
    EXPECT_EQ(Definition().GetSubItemCount(), 2);
    EXPECT_TRUE(LogHasLine("\nFile InstallerDefinition.zbx loaded successfully.\n"));
    EXPECT_EQ(server.RequestCount(), 0u);
}

// Offline, a missing local copy is not an error: no box, no request and no fallback line, just an
// empty definition.
TEST_F(LoadDefinitionTest, OfflineWithoutALocalCopyStaysQuietlyEmpty) {
    state->offlineMode = true;
    LoadInstallerDefinition(*state);
    EXPECT_EQ(Definition().GetSubItemCount(), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(LogText().find(kFallbackLine), std::string::npos);
}

class PathMacroTest : public InstallerTest {
protected:
    // The value of a macro, or "<none>".
    std::string Macro(const char* name) const {
        // The index found among the names is used for the values, so both lists must grow
        // together. The lookup ignores case, and a negative result means that there is no such
        // macro.
        int32_t i = state->catalogue.pathMacroNames.FindNoCase(ZString::FromUTF8(name));
        return i < 0 ? "<none>" : state->catalogue.pathMacroValues[i].ToStdString();
    }
    static std::string Sys(int32_t index) { return GetSystemPath(index).ToStdString(); }
};

// Fixes the layout of both lists: folder i takes the entries 3i, 3i + 1 and 3i + 2, so folder 4
// takes 12, 13 and 14. The 21 folders fill 0 to 62, which puts {.exe} at 63 and makes 64 entries
// in all.
TEST_F(PathMacroTest, EverySpecialFolderGivesThreeMacrosThenTheExecutableExtension) {
    CreatePathMacros(*state);
    ASSERT_EQ(state->catalogue.pathMacroNames.Count(), 3 * 21 + 1);
    ASSERT_EQ(state->catalogue.pathMacroValues.Count(), 3 * 21 + 1);
    for (int32_t i = 0; i < 21; ++i) {
        std::string name = kSystemFolderMacroNames[i];
        EXPECT_EQ(state->catalogue.pathMacroNames[3 * i].ToStdString(), "{" + name + "32}");
        EXPECT_EQ(state->catalogue.pathMacroNames[3 * i + 1].ToStdString(), "{" + name + "}");
        EXPECT_EQ(state->catalogue.pathMacroNames[3 * i + 2].ToStdString(), "{" + name + "64}");
        EXPECT_EQ(state->catalogue.pathMacroValues[3 * i + 1].ToStdString(), Sys(i)) << name;
    }
    EXPECT_EQ(state->catalogue.pathMacroNames[63], "{.exe}");
    EXPECT_EQ(Macro("{.exe}"), kExecutableExtension);
    EXPECT_EQ(Macro("{userdata}"), temp.Sub("home/.config/Corvimont"));
    EXPECT_EQ(Macro("{logs}"), "<none>");
}

TEST_F(PathMacroTest, OnlyTheThirtyTwoBitMacroKeepsX86) {
    std::string documents = temp.MakeFolder("home/My Documents (x86)");
    ScopedEnv env("XDG_DOCUMENTS_DIR", documents);
    // Has to come after the variable is set and before the macros are built, so that they are made
    // from the new documents folder.
    ResetSystemPathTable();
    CreatePathMacros(*state);
    EXPECT_EQ(Macro("{userdocuments32}"), documents);
    EXPECT_EQ(Macro("{userdocuments}"), temp.Sub("home/My Documents"));
    EXPECT_EQ(Macro("{userdocuments64}"), temp.Sub("home/My Documents"));
}

// Of the six elements four become macros, at indexes 64 to 67. The element with windows 0 is left
// out, and the one without a default causes the single error box. The destination macro ignores
// its own default and gets a folder under the program files. A default that does not begin with
// its prefix is kept as it is.
TEST_F(PathMacroTest, DirectoryElementsAddMacrosWhenAvailable) {
    LoadXmlText(state->catalogue.installerDefinition,
                "<d>"
                "<directory id=\"vst\" default=\"{userdocuments}/VST\" defaultprefix=\"{USERDOCUMENTS}\"/>"
                "<directory id=\"gone\" windows=\"0\" default=\"/x\" defaultprefix=\"\"/>"
                "<directory id=\"kept\" default=\"/opt/plain\" defaultprefix=\"{temp}\"/>"
                "<directory id=\"DESTINATION\" default=\"/anywhere\" defaultprefix=\"\"/>"
                "<directory id=\"broken\" defaultprefix=\"\"/>"
                "<directory id=\"last\" windows=\"2\" default=\"{vst}/Sub\" defaultprefix=\"{vst}\"/>"
                "</d>");
    CreatePathMacros(*state);
    EXPECT_EQ(state->catalogue.pathMacroNames.Count(), 64 + 4);
    EXPECT_EQ(Macro("{vst}"), Sys(4) + "/VST");
    EXPECT_EQ(Macro("{gone}"), "<none>");
    EXPECT_EQ(Macro("{kept}"), "/opt/plain");
    EXPECT_EQ(Macro("{destination}"), Sys(5) + "/Corvimont");
    EXPECT_EQ(Macro("{last}"), Sys(4) + "/VST/Sub"); // earlier directory macros expand later prefixes
    EXPECT_EQ(state->catalogue.pathMacroNames[64], "{vst}");
    EXPECT_EQ(state->catalogue.pathMacroNames[67], "{last}");

    // Availability is written back to the element itself, so an element that was left out of the
    // lists still carries a 0.
    ZXMLItem* gone = state->catalogue.installerDefinition.FindSubItemWithAttribute(
        ZString("directory"), ZHashedName("id"), ZVariant(ZString("gone")));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->GetAttributeText(ZHashedName("Available")), "0");
    ZXMLItem* vst = state->catalogue.installerDefinition.FindSubItem(ZString("directory"));
    EXPECT_EQ(vst->GetAttributeText(ZHashedName("Available")), "1");

    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Could not find required attribute (default).");
}

TEST_F(PathMacroTest, RebuildingStartsFromEmptyLists) {
    CreatePathMacros(*state);
    CreatePathMacros(*state);
    EXPECT_EQ(state->catalogue.pathMacroNames.Count(), 64);
}

TEST_F(PathMacroTest, ExpansionIgnoresCase) {
    CreatePathMacros(*state);
    ZString lower = state->ApplyPathSubstitution(ZString("{programfiles}/x"));
    EXPECT_EQ(lower.ToStdString(), Sys(5) + "/x");
    EXPECT_EQ(state->ApplyPathSubstitution(ZString("{PROGRAMFILES}/x")), lower);
    EXPECT_EQ(state->ApplyPathSubstitution(ZString("{unknown}/x")), "{unknown}/x");
}

// Both entries stay in the lists, and the search from the front finds the first one. An added
// macro therefore cannot replace an earlier one. AddPathMacro takes the name without braces.
TEST_F(PathMacroTest, AMacroNamedTwiceExpandsByTheEarlierEntry) {
    AddPathMacro(*state, ZString("twice"), ZString("first"));
    AddPathMacro(*state, ZString("twice"), ZString("second"));
    EXPECT_EQ(state->ApplyPathSubstitution(ZString("{twice}")), "first");
}

// Each replacement brings the macro back, so expansion without a limit would not end. The check
// asks just for a result longer than one character and leaves the number of rounds open.
TEST_F(PathMacroTest, AValueHoldingItsOwnNameStillEnds) {
    AddPathMacro(*state, ZString("loop"), ZString("a{loop}"));
    ZString expanded = state->ApplyPathSubstitution(ZString("{loop}"));
    EXPECT_GT(expanded.Length(), 1);
}

} // namespace
} // namespace installertest
