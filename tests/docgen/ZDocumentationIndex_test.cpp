// Documentation pages of a window tree on the headless window system:
// index.htm against golden pages in every documentation mode, with and
// without the main-window flag; the images it writes; the framing texts;
// renewing a page; refused titles.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/ZPath.h"
#include "docgen/ZDocumentationGenerator.h"
#include "docgen/ZDocumentationIndex.h"
#include "graphics/ZBitmap.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"
#include "tests/docgen/DocumentationFixture.h"
#include "tests/support/CatchException.h"
#include "tests/support/GoldenImage.h"

namespace docgentest {

namespace fs = std::filesystem;

// Writes the documentation page of a fixture window and checks its bytes, its folder and its image
// files. A test builds the window tree, registers framing texts if it needs them, sets the mode
// and then calls Write, which runs the index writer and hands back the page as raw bytes. The page
// path stays in the fixture so that a test can also check where the page landed. Mode, main-window
// flag and texts must be set before Write, because the page is produced in that one call.
std::string GoldenPage(const std::string& name) {
    return std::string(TESSARAY_SOURCE_DIR) + "/tests/fixtures/docgen/" + name + ".htm";
}

// The page against its golden file; TESSARAY_UPDATE_GOLDENS=1 rewrites it.
void ExpectGoldenPage(const std::string& page, const std::string& name) {
    // In update mode the function returns before the comparison, so such a run rewrites the file
    // and proves nothing about the page. Binary mode keeps the page's CR LF line ends as they are,
    // which the byte comparison depends on.
    const std::string path = GoldenPage(name);
    if (testsupport::UpdatingGoldens()) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << page;
        return;
    }
    EXPECT_EQ(page, testsupport::ReadFileBytes(path)) << name;
}

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    // directory_iterator throws on a missing folder. Returning an empty set lets a caller check
    // that nothing was written, whether or not the folder was created.
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class DocumentationPages : public DocumentationTest {
protected:
    // Each framing text becomes an HTML comment holding its own key, so the page itself shows
    // which texts were written and in what order. Without this call the texts are absent and their
    // lines stay empty.
    static void SetTexts() {
        GetLibraryState().texts.Add(N("DTAGS"), N("<link rel=\"stylesheet\" href=\"doc.css\" />"));
        for (const char* key : {"DBEGIN", "DBEGINMAIN", "DENDMAIN", "DEND"})
            GetLibraryState().texts.Add(N(key), N(std::string("<!-- ") + key + " -->"));
    }
    // The return value is the page content, while the path goes to the page field. A second call
    // replaces that path.
    std::string Write() {
        page = WriteDocumentationIndex(window.get()).ToStdString();
        return testsupport::ReadFileBytes(page);
    }
    std::string page;
};

TEST_F(DocumentationPages, MatchTheGoldenPage) {
    Build();
    SetTexts();
    SetMode(1);
    window->flags.mainWindow = true;
    ExpectGoldenPage(Write(), "mode1-main");
    // The folder is named Mixer although the image files carry "Corvimont Mixer": the maker's name
    // is dropped for the page folder but not for the images.
    EXPECT_EQ(page, DocumentationRoot() + "/Mixer/index.htm");
}

TEST_F(DocumentationPages, FrameTheirBodyByModeAndMainWindowFlag) {
    Build();
    SetTexts();
    // One row for each mode and flag pair. The flag changes the framing in modes 0, 1 and 3 but
    // makes no difference in mode 2, which is also the one mode without used controls. Mode 0
    // alone leaves out the subwindow sections.
    struct Case {
        int32_t mode;
        bool mainWindow;
        const char* opening; // the lines between <body> and the first section
        const char* closing; // the lines between the sections and </body>
        bool subwindow, usedControls;
    } cases[] = {
        {0, false, "", "", false, true},
        {0, true, "", "<!-- DBEGINMAIN -->|<!-- DENDMAIN -->|<!-- DEND -->", false, true},
        {1, false, "<!-- DBEGIN -->", "", true, true},
        {1, true, "<!-- DBEGIN -->|<!-- DBEGINMAIN -->", "<!-- DENDMAIN -->|<!-- DEND -->", true, true},
        {2, false, "<!-- DBEGIN -->", "", true, false},
        {2, true, "<!-- DBEGIN -->", "", true, false},
        {3, false, "<!-- DBEGIN -->", "", true, true},
        {3, true, "<!-- DBEGIN -->", "<!-- DENDMAIN -->|<!-- DEND -->", true, true},
    };
    // The same window serves all eight runs. Both the mode and the flag are set afresh on each
    // pass, so no row depends on the one before it.
    for (const Case& c : cases) {
        SetMode(c.mode);
        window->flags.mainWindow = c.mainWindow;
        const std::string text = Write();
        // The 8 is the length of "<body>" plus CR LF, so body points at the first framing line.
        const size_t body = text.find("<body>\r\n") + 8;
        // Sections begin with bare LF characters while framing lines end in CR LF. That difference
        // is what lets lines() below pick out the framing.
        const size_t first = text.find("\n\n\n<div class=\"container1\">\n<h1>", body);
        const size_t last = text.rfind("</div>") + 6;
        // The CR LF lines of a part, joined by "|".
        auto lines = [](std::string part) {
            std::string joined;
            bool firstLine = true;
            for (size_t at; (at = part.find("\r\n")) != std::string::npos; part.erase(0, at + 2)) {
                // The flag, not an empty joined string, decides about the separator, because an
                // empty first line still counts: "\r\n</body>\r\n" must give "|</body>".
                joined += (firstLine ? "" : "|") + part.substr(0, at);
                firstLine = false;
            }
            return joined;
        };
        const std::string label = std::to_string(c.mode) + (c.mainWindow ? " main" : "");
        EXPECT_EQ(lines(text.substr(body, first - body)), c.opening) << label;
        // Sections end without a line end: "</body>" follows the last one
        // directly unless the "Used controls" section stands between.
        const std::string closing = std::string(c.usedControls ? "|" : "") +
                                    (std::string(c.closing).empty() ? "" : std::string(c.closing) + "|") +
                                    "</body>";
        EXPECT_EQ(lines(text.substr(last, text.size() - last)), closing) << label;
        // Comparing the search result with the expected flag checks both directions: the section
        // must be there when the row says so and must be missing when it does not.
        EXPECT_EQ(text.find("<div class=\"subwindow\">") != std::string::npos, c.subwindow) << label;
        EXPECT_EQ(text.find("<h2>Used controls</h2>") != std::string::npos, c.usedControls) << label;
    }
}

TEST_F(DocumentationPages, WriteOneImageForEachShownControl) {
    Build();
    SetMode(1);
    Write();
    // The set comparison is exact, so an extra image fails the test just as a missing one does.
    const std::string images = DocumentationRoot() + "/Mixer/images";
    // Caption commands show as their buttons; only the first knob
    // supplies the knob's "Used controls" image.
    const std::set<std::string> expected{"Corvimont Mixer.png",
                                         "Corvimont Mixer_Main.png",
                                         "Corvimont Mixer_Main_CaptionPanel_Reset.png",
                                         "Corvimont Mixer_Main_CaptionPanel_Store.png",
                                         "Corvimont Mixer_Main_Pan.png",
                                         "Corvimont Mixer_Main_Open.png",
                                         "Corvimont Mixer_Main_Dot.png",
                                         "Corvimont Mixer_Main_Gain.png",
                                         "Corvimont Mixer_Main_Swatch.png",
                                         "Corvimont Mixer_Quiet.png",
                                         "Corvimont Mixer_Quiet_Note.png",
                                         "Settings.png",
                                         "Settings_Hint.png",
                                         "CONTROLS_Corvimont Mixer_Main_Pan.png"};
    EXPECT_EQ(FilesIn(images), expected);

    // The knob's image holds its label above it; the window's is the whole window.
    const ZControl* label = gain->Companion;
    // The expected image is the smallest rectangle around knob and label: the leftmost and
    // rightmost edges of the two give its width, and the label's top to the knob's bottom gives
    // its height.
    const int32_t left = std::min(gain->Origin.x, label->Origin.x);
    const int32_t right = std::max(gain->Origin.x + gain->GetEffectiveSize().width,
                                   label->Origin.x + label->GetEffectiveSize().width);
    // The height below is measured from the label's top, which is right only while the label sits
    // above the knob. The assertion stops the test if the fixture's layout changes that.
    ASSERT_LT(label->Origin.y, gain->Origin.y);
    EXPECT_EQ(PngSizeOf(images + "/Corvimont Mixer_Main_Gain.png"),
              (ZSize{right - left, gain->Origin.y + gain->GetEffectiveSize().height - label->Origin.y}));
    EXPECT_EQ(PngSizeOf(images + "/Corvimont Mixer.png"), (ZSize{360, 560}));
    EXPECT_EQ(PngSizeOf(images + "/Corvimont Mixer_Main_Dot.png"), (ZSize{5, 5}));
    // The counter must stand at exactly one after the single Write, so a run that triggers it
    // twice fails here.
    EXPECT_EQ(opener->opened, 1);
}

TEST_F(DocumentationPages, WithoutTextsTheFramingLeavesEmptyLines) {
    Build();
    SetMode(1);
    window->flags.mainWindow = true;
    const std::string text = Write();
    // A missing text still gets its line end. The empty line after the title belongs to DTAGS, and
    // the two after <body> belong to DBEGIN and DBEGINMAIN.
    EXPECT_NE(text.find("<title>Mixer</title>\r\n\r\n</head>\r\n<body>\r\n\r\n\r\n"), std::string::npos);
    // The 13 characters are two CR LF pairs, the 7 of "</body>" and its own CR LF. The two pairs
    // are the empty DENDMAIN and DEND lines.
    EXPECT_EQ(text.substr(text.size() - 13), "\r\n\r\n</body>\r\n");
}

TEST_F(DocumentationPages, AWindowWithAnOwnerHasNoUsedControls) {
    Build();
    SetMode(1);
    // Passing the fixture's window as the first argument makes it the owner, which is the
    // condition under test.
    auto owned = CreateWindowControl(window.get(), N("Owned"), N("Owned"), 0);
    owned->CaptionType = 0;
    owned->flags.sizeFollowsMinimum = false;
    owned->SetHelp(N("<name>Owned</name> is a dialog."));
    owned->Size = ZPoint{80, 40};
    owned->ShowWindow();
    const std::string text = testsupport::ReadFileBytes(WriteDocumentationIndex(owned.get()).ToStdString());
    // In mode 1 the fixture's own window does get this heading, with either value of the
    // main-window flag.
    EXPECT_EQ(text.find("Used controls"), std::string::npos);
    // Shows that a page was really written, since an empty text would pass the check above too.
    EXPECT_NE(text.find("<h1>Owned</h1>"), std::string::npos);
}

TEST_F(DocumentationPages, ASecondRunRenewsThePageAndItsImages) {
    Build();
    Write();
    const std::string images = DocumentationRoot() + "/Mixer/images";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // second run starts.
    std::ofstream(images + "/stale.png") << "old";
    Write();
    EXPECT_FALSE(fs::exists(images + "/stale.png"));
    EXPECT_TRUE(fs::exists(images + "/Corvimont Mixer_Main.png"));
    // The second run must take the same image names again and not step aside to a numbered one.
    EXPECT_FALSE(fs::exists(images + "/Corvimont Mixer_Main0.png"));
}

TEST_F(DocumentationPages, AClosedWindowEndsTheRun) {
    Build();
    // The window is hidden after it was built, so the run finds it closed and throws instead of
    // writing a page.
    window->Hide();
    const ZException e = testsupport::CatchZException([&] { WriteDocumentationIndex(window.get()); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Window has been unexpectedly closed.");
    EXPECT_EQ(e.code, 0);
    // The exclusive window must be given up on the exception path too, or it would still be set
    // after the failed run.
    EXPECT_EQ(ZExclusiveWindow, nullptr);
}

TEST_F(DocumentationPages, TitlesThatLeaveTheFolderAreRefusedBeforeAnythingIsWritten) {
    // The names fail in different ways: "Corvimont .." becomes ".." only once the maker's name is
    // dropped, and the blank name contains neither a dot nor a slash. Build is not called, because
    // the refusal comes before the content matters.
    for (const char* name : {"..", "Corvimont ..", "a/../../x", "   ", "."}) {
        window->name = testsupport::Z(name);
        const ZException e = testsupport::CatchZException([&] { WriteDocumentationIndex(window.get()); });
        EXPECT_NE(e.GetMessage().ToStdString().find("Invalid documentation name"), std::string::npos) << name;
    }
    EXPECT_TRUE(FilesIn(DocumentationRoot()).empty());
    EXPECT_FALSE(fs::exists(fs::path(DocumentationRoot()).parent_path().parent_path() / "x"));
}

TEST_F(DocumentationPages, TitlesAndNamesAreEscapedInThePage) {
    // The title already contains an entity. It counts as plain text, so its ampersand is escaped
    // again and "&amp;" comes out as "&amp;amp;".
    Build("Mix <b>&amp;");
    SetMode(0);
    const std::string text = Write();
    EXPECT_NE(text.find("<title>Mix &lt;b&gt;&amp;amp;</title>"), std::string::npos);
}

TEST_F(DocumentationPages, TestFeaturesWriteIntoTheFolderTheSettingsName) {
    ZWindows* manager = ZWindows::Get();
    // Settings and test features are shared by the whole process. The copies are taken when the
    // object is made, and the destructor puts them back even if the test leaves early through an
    // exception.
    struct Restore {
        ZGlobalSettingValues settings = GlobalSettings();
        uint8_t features = ZWindows::Get()->testFeatures;
        ~Restore() {
            GlobalSettings() = settings;
            ZWindows::Get()->testFeatures = features;
        }
    } restore;
    testsupport::TempFolder elsewhere;
    const std::string chosen = elsewhere.Sub("pages");
    // A null folder leaves the attribute out altogether, which is how the default folder is
    // tested.
    auto readSettings = [](const char* folder) {
        ZXMLItem root(N("GPU"));
        if (folder)
            root.SetAttribute(ZHashedName::FromNarrow("TestDocumentationFolder"),
                              ZVariant(ZString::FromNarrow(folder)));
        ZGlobalSettings(kGlobalSettingsRead, root);
    };
    // The standard folder is recorded with the features off, for comparison at the end of the
    // test.
    manager->testFeatures = 0;
    const std::string standard = DocumentationRoot();
    manager->testFeatures = 1;
    readSettings(nullptr);
    EXPECT_EQ(DocumentationRoot(),
              CombinePath(GetSystemPath(kSystemPathUserData), N("TestDocumentations/HTML")).ToStdString());
    readSettings(chosen.c_str());
    EXPECT_EQ(DocumentationRoot(), chosen);
    Build();
    SetMode(0);
    EXPECT_FALSE(Write().empty());
    // rfind with position 0 can match only at the start, so this checks that the page path begins
    // with the chosen folder.
    EXPECT_EQ(page.rfind(chosen + "/", 0), 0u) << page;
    // A relative folder would depend on where the program started.
    readSettings("pages/html");
    const ZException e = testsupport::CatchZException([] { GetDocumentationFolder(); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Documentation folder \"pages/html\" is not absolute.");
    // Saved only when it is not the default.
    for (const char* folder : {"", "/srv/pages"}) {
        GlobalSettings().testDocumentationFolder = ZString::FromNarrow(folder);
        ZXMLItem written(N("GPU"));
        ZGlobalSettings(kGlobalSettingsWrite, written);
        EXPECT_EQ(written.GetAttributeText(ZHashedName::FromNarrow("TestDocumentationFolder")).ToStdString(),
                  folder);
    }

    // With the features off again the folder in the settings is read but has no effect.
    manager->testFeatures = 0;
    readSettings(chosen.c_str());
    EXPECT_EQ(DocumentationRoot(), standard);
}

} // namespace docgentest
