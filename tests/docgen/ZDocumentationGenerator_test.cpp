// The window documentation on its own: names documented once, nested
// windows and heading levels, sections that write nothing, image names
// and their numbering, and the frame's window screenshots.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "docgen/ZDocumentationGenerator.h"
#include "docgen/ZDocumentationScreenshots.h"
#include "editors/generator/ZSignalGeneratorEditor.h"
#include "editors/graph/ZGraphEditor.h"
#include "editors/graph/ZGraphLayer.h"
#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "tests/docgen/DocumentationFixture.h"

namespace docgentest {

namespace fs = std::filesystem;

// Sends the documentation into a memory stream and the images into a temporary folder, so the
// tests can compare the written text and list the files.
class WindowDocumentation : public DocumentationTest {
protected:
    void SetUp() override {
        DocumentationTest::SetUp();
        run.Output = &out;
        run.ImagesFolder = testsupport::Z(images.Path());
    }
    std::string Written() const { return std::string((const char*)out.Data(), (size_t)out.Size()); }
    std::set<std::string> Images() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(images.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping hits count too.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // Panels nested depth deep in the window, each with help.
    void BuildNested(int depth) {
        // The help texts are markup inside an XML attribute, so their own tags are written as
        // entities.
        std::string xml = "<w>";
        for (int i = 0; i < depth; ++i)
            xml += "<panel id=\"P" + std::to_string(i) + "\" help=\"&lt;name&gt;Level " + std::to_string(i) +
                   "&lt;/name&gt; nests.\"><vertical>";
        xml += "<static caption=\"Leaf\"/>";
        for (int i = 0; i < depth; ++i)
            xml += "</vertical></panel>";
        xml += "</w>";
        ZControl::CreateChildren(window.get(), *testsupport::ParseXml(xml), true);
        window->SetHelp(N("<name>Top</name> is the window."));
        Picture(ZPoint{300, 300});
    }

    // Declared before run, which keeps a pointer to it, so run is destroyed first.
    ZMemoryStream out;
    testsupport::TempFolder images;
    ZDocumentationGenerator run;
};

TEST_F(WindowDocumentation, DocumentsEachNameOnceButHashEveryTime) {
    BuildNested(1);
    run.DocumentWindow(window.get(), ZString(), -1, false);
    // Adds no name: the first call, given an empty name, already recorded the window under this
    // one.
    run.DocumentWindow(window.get(), N("w"), -1, false);
    const size_t once = Written().size();
    EXPECT_GT(once, 0u);
    EXPECT_EQ(run.DocumentedNames.Count(), 1);
    run.DocumentWindow(window.get(), N("#"), -1, false);
    run.DocumentWindow(window.get(), N("#"), -1, false);
    // The first run is headed by the window's name, the others by the help's.
    EXPECT_EQ(Count(Written(), "<h1>W</h1>"), 1u);
    EXPECT_EQ(Count(Written(), "<h1>Top</h1>"), 2u);
    // The two calls with "#" wrote their sections without adding a name, which is why they could
    // repeat.
    EXPECT_EQ(run.DocumentedNames.Count(), 1);
    // A finished run must leave neither its screenshot nor an exclusive window behind.
    EXPECT_EQ(run.Screenshot, nullptr);
    EXPECT_EQ(ZExclusiveWindow, nullptr);
}

TEST_F(WindowDocumentation, HeadingsGoDownToLevelFiveInNestedContainers) {
    // The window and seven panels make eight levels, three more than there are heading levels.
    BuildNested(7);
    run.DocumentWindow(window.get(), N("#"), -1, false);
    const std::string text = Written();
    EXPECT_EQ(text.find("\n\n\n<div class=\"container1\">\n<h1>Top</h1>\n"), 0u) << text;
    for (int level = 2; level <= 5; ++level)
        EXPECT_EQ(Count(text, "<div class=\"container" + std::to_string(level) + "\">\n<h" +
                                  std::to_string(level) + ">Level " + std::to_string(level - 2) + "</h"),
                  1u)
            << level;
    // Levels 3 to 6 all land on heading level five, which makes four.
    EXPECT_EQ(Count(text, "<div class=\"container5\">\n<h5>"), 4u);
    // Each container must be closed. The centred image blocks add closing tags of their own, so
    // they are taken off.
    EXPECT_EQ(Count(text, "<div class=\"container"), Count(text, "</div>") - Count(text, "<div align"));
    EXPECT_EQ(run.HeadingLevel, 1);
    EXPECT_EQ(run.Depth, 0);
}

TEST_F(WindowDocumentation, ANestedWindowIsASubwindowWithoutContainer) {
    BuildNested(1);
    // Set by hand, as if an enclosing window were being documented; above zero the outer container
    // gives way to the subwindow block.
    run.Depth = 1;
    run.DocumentWindow(window.get(), ZString(), 1, false);
    const std::string text = Written();
    EXPECT_EQ(text.find("<div class=\"subwindow\">\r\n\n<h1>Top</h1>\n"), 0u) << text;
    EXPECT_NE(text.find("<div class=\"container2\">\n<h2>Level 0</h2>"), std::string::npos);
    // Six characters of closing tag and two of line end.
    EXPECT_EQ(text.substr(text.size() - 8), "</div>\r\n");
    EXPECT_FALSE(run.InSubwindow);
}

TEST_F(WindowDocumentation, GraphLayersDocumentTheirWindowsOnePageDeeper) {
    // Writes nothing and just records the depth at which the editor calls it.
    struct Layer : ZGraphLayer {
        void Document(ZGraphEditor*, ZDocumentationGenerator* run) override { depths.push_back(run->Depth); }
        std::vector<int32_t> depths;
    } layer;
    auto* editor = new ZGraphEditor(window.get(), N("Graph"));
    editor->AddLayer(&layer, false);
    SetMode(1);
    // The layer has to see 3, and the editor has to put 2 back when it is done.
    run.Depth = 2;
    editor->Document(&run);
    EXPECT_EQ(layer.depths, (std::vector<int32_t>{3}));
    EXPECT_EQ(run.Depth, 2);
    SetMode(0);
}

TEST_F(WindowDocumentation, TheSignalGeneratorEditorDocumentsItsHarmonicsPanel) {
    auto* editor = new ZSignalGeneratorEditor(window.get(), N("Generator"));
    window->Layouts.back()->InsertControl(editor);
    window->SetHelp(N("<name>Top</name> is the window."));
    Picture(ZPoint{800, 500});
    // The documentation mode is switched on around the call alone, so the checks below see the
    // editor in normal use.
    SetMode(1);
    editor->Document(&run);
    SetMode(0);
    const std::string text = Written();
    // The panel of the harmonics mode, with the help of its two graphs.
    EXPECT_NE(text.find("Magnitudes graph"), std::string::npos) << text;
    EXPECT_NE(text.find("Phases graph"), std::string::npos);
    // Back in shape mode afterwards.
    EXPECT_EQ(editor->GetGenerator().mode, 0);
    EXPECT_TRUE(editor->ModePanels[0]->flags.visible);
    // The harmonics panel was shown for the documentation and must be hidden again.
    EXPECT_FALSE(editor->ModePanels[1]->flags.visible);
}

TEST_F(WindowDocumentation, HelpThatIsOnlyANameWritesNoSection) {
    window->SetHelp(N("<name>w</name>"));
    auto* quiet = new ZGenericControl(window.get(), N("Quiet"));
    // The tag is recognised in capitals too; without the name nothing is left of this help, so it
    // writes no section.
    quiet->SetHelp(N("<NAME>Quiet</NAME>"));
    Picture(ZPoint{100, 80});
    run.DocumentWindow(window.get(), ZString(), -1, false);
    EXPECT_EQ(Written(), "");
    // Forced: the large screenshot alone.
    run.DocumentWindow(window.get(), N("#"), -1, true);
    // The shown width is three quarters of the window's: 100 gives 75. The child stays out even
    // when forced.
    EXPECT_EQ(Written(), "<p></p>\n\n\n<div class=\"container1\">\n<h1>w</h1>\n<div align=\"center\"><img "
                         "class=\"mainscreenshot\"  src=\"images/W.png\" width=\"75\" /></div>\n</div>");
}

TEST_F(WindowDocumentation, DescendantHelpCountsHiddenChildrenButNotTheControlsOwn) {
    auto* outer = new ZGenericControl(window.get(), N("Outer"));
    outer->SetHelp(N("own"));
    // The control's own help does not count, or every documented leaf would claim to have helpful
    // children.
    EXPECT_FALSE(HasDescendantHelp(outer));
    auto* inner = new ZGenericControl(outer, N("Inner"));
    auto* deep = new ZGenericControl(inner, N("Deep"));
    deep->flags.visible = false;
    EXPECT_FALSE(HasDescendantHelp(outer));
    deep->SetHelp(N("deep"));
    // The help is found two levels down, past a child that has none, and although its control is
    // hidden.
    EXPECT_TRUE(HasDescendantHelp(outer));
    EXPECT_TRUE(HasDescendantHelp(window.get()));
    EXPECT_FALSE(HasDescendantHelp(deep));
}

TEST_F(WindowDocumentation, ImagesAreNamedByTheirPathAndNumbered) {
    ZBitmap shot(ZSize{40, 20});
    // Stands in for the picture of the whole window, from which the images of the controls are
    // cut; run merely borrows it.
    run.Screenshot = &shot;
    auto* named = new ZGenericControl(window.get(), N("A/B"));
    named->Size = ZControl::Pair{10, 6};
    // With an empty window name the paths begin at the control; otherwise they would start with
    // the window's name and an underscore.
    window->name = ZString();
    auto* unnamed = new ZGenericControl(window.get(), ZString());
    unnamed->Size = ZControl::Pair{6, 4};
    // The slash is dropped from the name. The first image has no number, the repeats get 0 and 1,
    // and a prefix makes a new name that starts afresh. Widths are three quarters, with halves
    // going to even: 7.5 gives 8 and 4.5 gives 4.
    struct Case {
        ZControl* control;
        const char* prefix;
        const char* attributes;
    } cases[] = {
        {named, "", " src=\"images/AB.png\" width=\"8\" "},
        {named, "", " src=\"images/AB0.png\" width=\"8\" "},
        {named, "", " src=\"images/AB1.png\" width=\"8\" "},
        {named, "CONTROLS_", " src=\"images/CONTROLS_AB.png\" width=\"8\" "},
        {unnamed, "", " src=\"images/.png\" width=\"4\" "},
        {unnamed, "", " src=\"images/0.png\" width=\"4\" "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveControlScreenshot(c.control, run, N(c.prefix)).ToStdString(), c.attributes);
    // The file keeps the full size; the smaller width applies to the page alone.
    EXPECT_EQ(PngSizeOf(images.Path() + "/AB.png"), (ZSize{10, 6}));

    // A long path name is cut to 250 characters less the folder's length.
    auto* longName = new ZGenericControl(window.get(), N(std::string(300, 'x')));
    longName->Size = ZControl::Pair{2, 2};
    const size_t kept = 250 - images.Path().size();
    // The expected name is also capped at 56 characters, and that cap decides while the folder
    // path is shorter than 194.
    EXPECT_EQ(SaveControlScreenshot(longName, run, ZString()).ToStdString(),
              " src=\"images/" + std::string(std::min<size_t>(kept, 56), 'x') + ".png\" width=\"2\" ");

    // No screenshot, or nothing to show: no file and no attributes.
    const size_t files = Images().size();
    auto* empty = new ZGenericControl(window.get(), N("Empty"));
    EXPECT_EQ(SaveControlScreenshot(empty, run, ZString()).ToStdString(), "");
    ZBitmap none;
    run.Screenshot = &none;
    EXPECT_EQ(SaveControlScreenshot(named, run, ZString()).ToStdString(), "");
    // The same number of files as before shows that neither call wrote an image.
    EXPECT_EQ(Images().size(), files);
}

TEST_F(WindowDocumentation, CommandNamesWithASlashAreRefused) {
    ZBitmap shot(ZSize{40, 20});
    run.Screenshot = &shot;
    auto* control = new ZGenericControl(window.get(), N("C"));
    // The control takes over the command; the returned pointer is used further down to rename it.
    ZCommand* command = control->AddCommand(std::make_unique<ZCommand>(N("../x"), ZCaptionPtr(N("X"))));
    const ZException e =
        testsupport::CatchZException([&] { SaveCommandImage(control, command, run, ZString()); });
    // Control names merely lose their slash, but a command name with one is refused, since "../x"
    // would lead out of the images folder.
    EXPECT_EQ(e.GetMessage().ToStdString(), "Invalid documentation name \"../x\".");
    // The name is checked before anything is written.
    EXPECT_TRUE(Images().empty());
    command->name = N("Plain");
    // The image name joins window, control and command with underscores.
    EXPECT_EQ(SaveCommandImage(control, command, run, ZString()).ToStdString(),
              " src=\"images/W_C_Plain.png\" ");
}

TEST_F(WindowDocumentation, WindowScreenshotsAreNumberedPerProduct) {
    module->SetName(N("Corvimont Tessaray"));
    Picture(ZPoint{30, 20});
    // The first word of the module name is left out of both the folder and the file names.
    const std::string folder =
        ZModule::GetDataPath_File_User(N("SCREENSHOTS"), false).ToStdString() + "/Tessaray";
    SaveWindowScreenshot(window.get());
    EXPECT_TRUE(fs::exists(folder + "/Tessaray00.png"));
    EXPECT_EQ(PngSizeOf(folder + "/Tessaray00.png"), (ZSize{30, 20}));
    SaveWindowScreenshot(window.get());
    EXPECT_TRUE(fs::exists(folder + "/Tessaray01.png"));
    // Takes all numbers that are still free, with files that are no PNG images.
    for (int n = 2; n < 100; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/Tessaray%02d.png", n);
        std::ofstream(folder + name) << "x";
    }
    SaveWindowScreenshot(window.get());
    // With no number free the last one is written over. The size can be read, so the placeholder
    // has been replaced by a real image.
    EXPECT_EQ(PngSizeOf(folder + "/Tessaray99.png"), (ZSize{30, 20}));
    EXPECT_FALSE(fs::exists(folder + "/Tessaray100.png"));
    EXPECT_EQ(ZWindows::Get()->GetForcedCursor(), -1);
    EXPECT_TRUE(dialogs.asked.empty());

    // A failure is shown, and the cursor is released all the same.
    module->SetName(N("a/b"));
    // The slash makes the module name unusable as a file name; the error ends in a dialog box and
    // does not reach the caller as an exception.
    SaveWindowScreenshot(window.get());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].ToStdString(), "Error: Invalid documentation name \"a/b\".");
    EXPECT_EQ(ZWindows::Get()->GetForcedCursor(), -1);
}

} // namespace docgentest
