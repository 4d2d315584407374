// Documentation runs: the converter and the viewer as fake programs first on
// PATH that record what they get, a missing converter, a converter that
// writes nothing, refused names; and one real run of wkhtmltopdf whose
// first page, rendered by pdftoppm, shows the documented colour box.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "docgen/ZDocumentationIndex.h"
#include "docgen/ZDocumentationRun.h"
#include "graphics/ZBitmap.h"
#include "platform/shell/Spawn.h"
#include "tests/docgen/DocumentationFixture.h"
#include "tests/support/XDisplay.h"

namespace docgentest {

namespace fs = std::filesystem;

// Runs the whole chain from window to opened PDF with shell scripts in place of the outside
// programs. Run narrows PATH to a private bin folder, starts the generation and returns the text
// of the last dialog, empty when none appeared. The scripts write their arguments and working
// folder into files under tools, and the tests read these back through Lines. A converter script
// must be in place before Run, unless its absence is what the test is about.
class DocumentationRuns : public DocumentationTest {
protected:
    void SetUp() override {
        DocumentationTest::SetUp();
        bin = tools.MakeFolder("bin");
        // The viewer script writes one argument per line, so a test can compare them one by one
        // and need not care about blanks in paths.
        WriteTool("xdg-open", "printf '%s\\n' \"$@\" > \"" + tools.Sub("opened") + "\"\n");
    }
    void WriteTool(const std::string& name, const std::string& body) {
        const std::string path = tools.WriteFile("bin/" + name, "#!/bin/sh\n" + body);
        // Without the execute bit the script could not be started as a program.
        chmod(path.c_str(), 0755);
    }
    // A converter that records its arguments and folder and writes a small PDF.
    void FakeConverter(bool writesPdf) {
        std::string body =
            "printf '%s\\n' \"$@\" > \"" + tools.Sub("argv") + "\"\npwd > \"" + tools.Sub("cwd") + "\"\n";
        // The empty loop leaves the last argument in $last, which is the PDF path. The doubled
        // percent signs are for the shell's printf, so the file holds "%PDF-1.4" and "%%EOF".
        if (writesPdf) body += "for last; do :; done\nprintf '%%PDF-1.4\\n%%%%EOF\\n' > \"$last\"\n";
        WriteTool("wkhtmltopdf", body);
    }
    std::vector<std::string> Lines(const std::string& file) {
        // The viewer is not waited for: give it time to write its whole line.
        std::string text = testsupport::ReadFileBytes(tools.Sub(file)), line;
        // Waits at most 1000 times 10 ms, about ten seconds, for a final line end. After that,
        // whatever is there is used and the comparison fails in the test.
        for (int i = 0; i < 1000 && (text.empty() || text.back() != '\n'); ++i) {
            usleep(10000);
            text = testsupport::ReadFileBytes(tools.Sub(file));
        }
        std::vector<std::string> lines;
        // A line is kept only when its line end is reached, so an unfinished last line is left
        // out.
        for (char c : text)
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else
                line += c;
        return lines;
    }
    std::string Run() {
        // PATH holds nothing but bin, so a converter installed on the machine cannot be picked up
        // by accident. The scripts therefore use shell commands or absolute paths.
        testsupport::ScopedEnv path("PATH", bin);
        // Cleared first because a test may call Run several times, and an old message would look
        // like a new one.
        dialogs.asked.clear();
        GenerateDocumentation(window.get());
        return dialogs.asked.empty() ? std::string() : dialogs.asked.back().ToStdString();
    }
    // PDFs go beside the page root, one level above the page folders.
    std::string PdfFolder() const { return fs::path(DocumentationRoot()).parent_path().string(); }

    testsupport::TempFolder tools;
    std::string bin;
};

TEST_F(DocumentationRuns, ConvertInThePageFolderAndOpenThePdf) {
    Build();
    SetMode(1);
    FakeConverter(true);
    EXPECT_EQ(Run(), "");
    const std::string pageFolder = DocumentationRoot() + "/Mixer";
    const std::string pdf = PdfFolder() + "/Mixer.pdf";
    // The page is passed as a bare "index.htm", which the converter finds only because it starts
    // in the page folder. The cwd check below covers that half.
    EXPECT_EQ(Lines("argv"),
              (std::vector<std::string>{"--zoom", "2", "--allow", pageFolder, "index.htm", pdf}));
    EXPECT_EQ(Lines("cwd"), std::vector<std::string>{pageFolder});
    EXPECT_EQ(Lines("opened"), std::vector<std::string>{pdf});
    EXPECT_TRUE(fs::exists(pdf));
    // No progress window is left behind.
    for (ZControl* w : ZWindows::Get()->GetWindows())
        EXPECT_TRUE(w == window.get() || !w->IsWindowVisible()) << w->name.ToStdString();
}

TEST_F(DocumentationRuns, ModeTwoWritesTheIntroduction) {
    // Both leading maker's names are dropped but the trailing blank stays, which is why the
    // expected file is "Mixer _intro.pdf".
    Build("Corvimont Corvimont Mixer ");
    SetMode(2);
    FakeConverter(true);
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(Lines("opened"), std::vector<std::string>{PdfFolder() + "/Mixer _intro.pdf"});
}

TEST_F(DocumentationRuns, WithoutTheConverterThePageStaysAndTheErrorIsShown) {
    // FakeConverter is not called, so bin holds just the viewer script and the lookup of the
    // converter fails.
    Build();
    SetMode(3);
    EXPECT_EQ(Run(), "Error: Could not execute file \"wkhtmltopdf\". No such file or directory");
    // The page is written before the converter is started, so it survives the failure.
    EXPECT_TRUE(fs::exists(DocumentationRoot() + "/Mixer/index.htm"));
    EXPECT_FALSE(fs::exists(tools.Sub("opened")));
}

TEST_F(DocumentationRuns, AConverterThatWritesNothingLeavesNothingToOpen) {
    Build();
    SetMode(1);
    FakeConverter(false);
    const std::string pdf = PdfFolder() + "/Mixer.pdf";
    // The converter script itself succeeds here. The error names the PDF because the failure shows
    // up when the result is to be opened.
    EXPECT_EQ(Run(), "Error: Could not execute file \"" + pdf + "\". No such file or directory");
    EXPECT_FALSE(fs::exists(tools.Sub("opened")));
}

TEST_F(DocumentationRuns, RefusedNamesTouchNothing) {
    Build();
    SetMode(1);
    FakeConverter(true);
    for (const char* name : {"../../Escape", "Corvimont ..", "a/b"}) {
        window->name = testsupport::Z(name);
        // Adding 10 to the pointer skips "Corvimont ", nine letters and a blank, since the message
        // quotes the name after the maker's name is gone. "Corvimont .." is thus reported as "..".
        EXPECT_EQ(Run(), std::string("Error: Invalid documentation name \"") +
                             (name + (name[0] == 'C' ? 10 : 0)) + "\".")
            << name;
    }
    // The converter script writes this file whenever it runs, so its absence shows that it was
    // never started.
    EXPECT_FALSE(fs::exists(tools.Sub("argv")));
    EXPECT_TRUE(fs::is_empty(DocumentationRoot()));
    EXPECT_FALSE(fs::exists(fs::path(DocumentationRoot()).parent_path().parent_path() / "Escape"));
}

TEST_F(DocumentationRuns, TheRealConverterShowsThePagesImages) {
    REQUIRE_DISPLAY();
    if (!fs::exists("/usr/bin/wkhtmltopdf") || !fs::exists("/usr/bin/pdftoppm")) {
        // With this variable set, a missing tool is a failure, so a machine meant to run the test
        // cannot skip it silently.
        if (std::getenv("TESSARAY_REQUIRE_GL"))
            FAIL() << "wkhtmltopdf or pdftoppm missing (scripts/install-deps.sh)";
        GTEST_SKIP() << "wkhtmltopdf or pdftoppm missing";
    }
    testsupport::DisplayLock display;
    Build();
    SetMode(1);
    // The real converter, bounded in time.
    WriteTool("wkhtmltopdf", "exec /usr/bin/timeout 120 /usr/bin/wkhtmltopdf \"$@\"\n");
    EXPECT_EQ(Run(), "");
    const std::string pdf = PdfFolder() + "/Mixer.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    const std::string png = tools.Sub("page");
    // Starts at -1 so that a value never filled in cannot pass for success.
    int exitCode = -1;
    ASSERT_EQ(platform::SpawnProgram("/usr/bin/pdftoppm",
                                     {"-png", "-r", "50", "-f", "1", "-l", "1", pdf, png}, std::string(),
                                     true, exitCode),
              0);
    ASSERT_EQ(exitCode, 0);
    std::string rendered;
    // pdftoppm adds a page number to the given prefix, and its digits can vary with the page
    // count, so the file is searched for by the prefix.
    for (const auto& entry : fs::directory_iterator(tools.Path()))
        if (entry.path().filename().string().rfind("page", 0) == 0) rendered = entry.path().string();
    ASSERT_FALSE(rendered.empty());
    ZBitmap page;
    page.LoadPNGFile(testsupport::Z(rendered));
    page.ToTrueColor();
    int64_t swatchPixels = 0;
    for (int32_t y = 0; y < page.GetHeight(); ++y)
        for (int32_t x = 0; x < page.GetWidth(); ++x) {
            const ZColor c = page.At(x, y);
            // Each channel may differ by up to 11, so red passes from 213 to 235. Conversion and
            // scaling can shift colours slightly.
            swatchPixels +=
                std::abs(c.R() - 0xE0) < 12 && std::abs(c.G() - 0x20) < 12 && std::abs(c.B() - 0xA0) < 12;
        }
    EXPECT_GT(swatchPixels, 20);
}

} // namespace docgentest
