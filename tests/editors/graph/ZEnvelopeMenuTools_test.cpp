// The menu's tools: the CSV line reader and the file's lines, the export
// bytes and the import through the file selection window (Replace off and
// on, the count message, an unwritable target), and the expression tool
// with its point count, half-typed formulas and values out of range.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "editors/graph/ZGraphExpressionDialog.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "io/ZMemoryStream.h"
#include "tests/editors/graph/EnvelopeMenuFixture.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"

namespace envmenutoolstest {

using envmenufixture::ButtonCaptioned;
using envmenufixture::EnvelopeMenuTest;
using testsupport::FindControl;
using testsupport::ModalAnswerer;

// Each line is parsed into x and y, and both values are compared just where the parser says it
// succeeded.
TEST(CSVPointsTest, LinesAndTheirSeparators) {
    struct Case {
        const char* line;
        bool parses;
        double x, y;
    };
    // The separator decides how a comma is read. In "0,275;0,2" the semicolon splits the line, so
    // both commas are decimal points. In "0,5,0,7" the first comma splits, which leaves x = 0 and
    // "5,0,7", read as 5.0 up to the next comma.
    const Case cases[] = {
        {"0,275;0,2", true, 0.275, 0.2},    {"0.5,0.7", true, 0.5, 0.7}, {"0.5\t0.7", true, 0.5, 0.7},
        {"0,5,0,7", true, 0, 5.0},          {"x;y", true, 0, 0},         {"-3;0.5", true, -3, 0.5},
        {"  0.25 ; 1e-1", true, 0.25, 0.1}, {"nan;0.5", true, 0, 0.5}, // no number counts as 0
        {"0.5;-nan", true, 0.5, 0},         {"0.5", false, 0, 0},        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -7, so a parser that reports success without writing both values fails
        // the comparison.
        double x = -7, y = -7;
        EXPECT_EQ(ParseCSVPoint(ZString::FromNarrow(c.line), x, y), c.parses) << c.line;
        // For a refused line the test makes no demand on what x and y hold.
        if (!c.parses) continue;
        EXPECT_DOUBLE_EQ(x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(y, c.y) << c.line;
    }
    EXPECT_EQ(FormatCSVPoint(0, 0.2).ToStdString(), "0.000000;0.200000");
    // At six decimals the tiny negative x rounds to zero, and the expected text has no minus sign
    // in front of it.
    EXPECT_EQ(FormatCSVPoint(-0.0000001, 12.5).ToStdString(), "0.000000;12.500000");
}

// Each case starts from the same three points, reads its text through a memory stream and compares
// the whole resulting envelope, not just the new points.
TEST(CSVPointsTest, ReadingClampsSortsAndCounts) {
    struct Case {
        const char* text;
        bool replace;
        std::vector<std::pair<double, double>> points;
        int32_t added;
    };
    // The count covers lines that gave a point. "0,5,0,7" parses to (0, 5) and y is held at 1.
    // "-3;0.5" is held at x = 0 and stays behind the earlier point at the same x. "no separator"
    // is skipped and not counted. Without replace, 0.6 lands between 0.5 and 0.8, while an empty
    // text with replace still clears the envelope.
    const Case cases[] = {
        {"0,275;0,2\n", true, {{0.275, 0.2}}, 1},
        {"0,5,0,7\n", true, {{0, 1}}, 1},
        {"x;y\n-3;0.5\n", true, {{0, 0}, {0, 0.5}}, 2},
        {"", true, {}, 0},
        {"no separator\n0.9;0.9\n", false, {{0.1, 0.1}, {0.5, 0.5}, {0.8, 0.8}, {0.9, 0.9}}, 1},
        {"0.6;0.6\r\n", false, {{0.1, 0.1}, {0.5, 0.5}, {0.6, 0.6}, {0.8, 0.8}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZEnvelope envelope;
        // These points must be gone after a replacing read and untouched after an adding one.
        // Inserting at Count() appends, so they start in ascending x.
        for (double x : {0.1, 0.5, 0.8})
            envelope.InsertPoint(envelope.Count(), ZEnvelopePoint(x, x, 0));
        ZMemoryStream file;
        // strlen leaves out the terminating zero, so the stream holds just the text's own bytes.
        file.Attach(c.text, (int64_t)std::strlen(c.text));
        EXPECT_EQ(ReadCSVPoints(envelope, file, c.replace), c.added);
        // The loop below indexes c.points with the envelope's indices, so a different count has to
        // end the test here.
        ASSERT_EQ(envelope.Count(), (int32_t)c.points.size());
        for (int32_t i = 0; i < envelope.Count(); ++i) {
            EXPECT_DOUBLE_EQ(envelope[i].x, c.points[i].first) << i;
            EXPECT_DOUBLE_EQ(envelope[i].y, c.points[i].second) << i;
        }
        // Points at 0.1, 0.5 and 0.8 are the starting ones, built with their own arguments. No
        // case reads one of these x values from its text, so every other point came from the
        // reader and must carry the flags and type of a new point.
        for (int32_t i = 0; i < envelope.Count(); ++i)
            if (envelope[i].x != 0.1 && envelope[i].x != 0.5 && envelope[i].x != 0.8) {
                EXPECT_EQ(envelope[i].flags, ZEnvelopePoint::kNewPointFlags);
                EXPECT_EQ(envelope[i].type, 1);
            }
    }
}

// Fixture for the file window. The windows open and end inside the menu call, so a test queues its
// answers with ModalAnswerer first, then calls the menu, then asks Done() whether all of them were
// used.
class CSVFileTest : public EnvelopeMenuTest {
protected:
    // ASSERT_NE needs a function returning void, so the mismatch is recorded with EXPECT_NE and
    // the result of the cast is handed on, null for a window of another type.
    static ZFileSelectionWindow* AsWindow(ZControl* w) {
        auto* window = dynamic_cast<ZFileSelectionWindow*>(w);
        EXPECT_NE(window, nullptr);
        return window;
    }
    // Runs the button's OnClick handlers directly, without going through mouse input.
    static void ClickOk(ZFileSelectionWindow* w) {
        ZControlEventArgs args;
        w->okButton->OnClick.ExecuteImmediately(args);
    }
    // Queues the check of a message box that appears later. The lambda copies the words, because
    // it runs after this function has returned and its reference parameters may be gone.
    static void ExpectBox(ModalAnswerer& answerer, const std::string& title, const std::string& words) {
        answerer.Then(title, [words](ZHeadlessWindowSystem&, ZControl* w) {
            auto* box = dynamic_cast<ZMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            std::string text = ZCaptions::GetText(box->textStatic->caption).ToStdString();
            // The caption's plain text and its markup text are joined, so the words are found in
            // whichever form the box uses.
            text += dialogtest::MarkupText(box->textStatic->caption);
            EXPECT_NE(text.find(words), std::string::npos) << text;
            w->EndModal(1);
        });
    }
    // Binary mode keeps "\r\n" as two bytes on every platform, which the export test depends on. A
    // file that cannot be opened gives an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testsupport::TempFolder disk;
};

// The typed name has no extension and the result is read from points.csv, so the export has to add
// it. The last line ends with CRLF as well.
TEST_F(CSVFileTest, ExportWritesSixDecimalsAndCRLF) {
    envelope.points.Clear();
    envelope.InsertPoint(0, ZEnvelopePoint(0, 0.2, 0));
    envelope.InsertPoint(1, ZEnvelopePoint(1, 0.7, 0));
    Open({0}, 0);
    ShowMenu();
    disk.MakeFolder("out");
    ModalAnswerer answerer(*headless);
    std::string title;
    // Export and import open a window of the same name; the title and the save mode tell them
    // apart.
    answerer.Then("File_ImportCSV", [&](ZHeadlessWindowSystem&, ZControl* w) {
        ZFileSelectionWindow* window = AsWindow(w);
        title = window->GetTitle().ToStdString();
        EXPECT_TRUE(window->IsSaveMode());
        window->selector->SelectPath(ZString::FromUTF8(disk.Sub("out")));
        window->fileNameField->SetText(ZString("points"));
        ClickOk(window);
    });
    // Taken after the menu is up, so that the comparison below covers just the export, which must
    // leave the envelope unchanged and send no change notice.
    const int32_t counter = envelope.GetChangeCounter();
    changes.indices.clear();
    menu->OnExportCSV();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(title, "Export a CSV file");
    EXPECT_EQ(Read(disk.Sub("out/points.csv")), "0.000000;0.200000\r\n1.000000;0.700000\r\n");
    EXPECT_EQ(envelope.GetChangeCounter(), counter);
    EXPECT_TRUE(changes.indices.empty());
}

TEST_F(CSVFileTest, ExportIntoWhatCannotBeWrittenShowsTheError) {
    MakePoints(2);
    Open({0}, 0);
    ShowMenu();
    // The chosen folder goes away before "Ok": the file cannot be created.
    disk.MakeFolder("out");
    ModalAnswerer answerer(*headless);
    answerer.Then("File_ImportCSV", [&](ZHeadlessWindowSystem&, ZControl* w) {
        ZFileSelectionWindow* window = AsWindow(w);
        window->selector->SelectPath(ZString::FromUTF8(disk.Sub("out")));
        window->fileNameField->SetText(ZString("points"));
        std::filesystem::remove_all(disk.Sub("out"));
        ClickOk(window);
    });
    // Queued second because the error box follows the file window.
    ExpectBox(answerer, "Error", "could not be created");
    menu->OnExportCSV();
    EXPECT_TRUE(answerer.Done());
    EXPECT_FALSE(std::filesystem::exists(disk.Sub("out/points.csv")));
}

// Both new points lie beyond the last old one at 0.2, so they end up last in either mode: 3 + 2 =
// 5 points with Replace off, 2 with it on. The second line of the file uses decimal commas.
TEST_F(CSVFileTest, ImportWithReplaceOffAndOn) {
    const std::string file = disk.WriteFile("in/points.txt", "0.35;0.2\n0,65;0,9\n");
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        MakePoints(3); // x 0, 0.1, 0.2
        Open({0}, 0);
        ShowMenu();
        ModalAnswerer answerer(*headless);
        answerer.Then("File_ImportCSV", [&](ZHeadlessWindowSystem&, ZControl* w) {
            ZFileSelectionWindow* window = AsWindow(w);
            EXPECT_EQ(window->GetTitle().ToStdString(), "Import a CSV file");
            auto* box = dynamic_cast<ZCheckBox*>(FindControl(window->custom, "Replace"));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetState(), 1); // on by default
            // rfind with start position 0 can match just at the beginning, so this tests that the
            // help text starts with these words.
            EXPECT_EQ(box->HelpText.ToStdString().rfind("<name>Replace existing points</name> option", 0),
                      0u);
            // The box opens switched on, so a toggle is needed just for the adding pass.
            if (!replace) box->Toggle();
            window->selector->SelectPath(ZString::FromUTF8(file));
            ClickOk(window);
        });
        ExpectBox(answerer, "Information", "2 points have been imported.");
        // Building the points and opening the menu may have left notices here. After clearing, the
        // import of two points must produce a single one, with index -1.
        changes.indices.clear();
        menu->OnImportCSV();
        EXPECT_TRUE(answerer.Done());
        ASSERT_EQ(envelope.Count(), replace ? 2 : 5);
        const int32_t last = envelope.Count() - 1;
        EXPECT_DOUBLE_EQ(envelope[last].x, 0.65);
        EXPECT_DOUBLE_EQ(envelope[last].y, 0.9);
        EXPECT_DOUBLE_EQ(envelope[last - 1].x, 0.35);
        EXPECT_EQ(changes.indices, std::vector<int32_t>{-1});
        // The targets were refilled: all points, none selected.
        EXPECT_EQ((int32_t)targets.Count(), envelope.Count());
        headless->AdvanceTime(200);
    }
    // Cancelling changes nothing.
    ModalAnswerer cancel(*headless);
    cancel.End("File_ImportCSV", 2);
    menu->OnImportCSV();
    // Two points are what the last pass, with Replace on, left behind.
    EXPECT_EQ(envelope.Count(), 2);
}

// --- The expression tool ---

TEST(GraphExpressionTest, FillsTheRangeAndHoldsValuesInIt) {
    // A row gives the formula, the number of points and the y range the values are held in.
    struct Case {
        const char* formula;
        int32_t count;
        double minY, maxY;
        std::vector<double> ys; // at the first points
    };
    // Point i lies at x = i / (count - 1), so 16 points step by 1/15. "2" is held at the upper end
    // 1, and "x-5" runs from -5 to -4 and is held at -1. In the last row the result that is no
    // number first becomes 0 and is then raised to the lower end 0.5.
    const Case cases[] = {
        {"x", 16, 0, 1, {0, 1.0 / 15, 2.0 / 15}},
        {"x", 2, 0, 1, {0, 1}},
        {"2", 3, 0, 1, {1, 1, 1}},
        {"x-5", 3, -1, 1, {-1, -1, -1}},
        {"sqrt(0-1-x)", 3, -1, 1, {0, 0, 0}}, // no number counts as 0
        {"sqrt(0-1)", 2, 0.5, 1, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        ZEnvelope envelope;
        // The range has to be set before the fill, which holds the values in it.
        envelope.MinY = c.minY, envelope.MaxY = c.maxY;
        ZGraphExpressionDialog::FillEnvelope(envelope, ZString::FromNarrow(c.formula), c.count);
        ASSERT_EQ(envelope.Count(), c.count);
        EXPECT_DOUBLE_EQ(envelope[0].x, 0);
        EXPECT_DOUBLE_EQ(envelope[c.count - 1].x, 1);
        for (size_t i = 0; i < c.ys.size(); ++i)
            EXPECT_NEAR(envelope[(int32_t)i].y, c.ys[i], 1e-12) << i;
        // Covers the points beyond the listed ys too.
        for (int32_t i = 0; i < envelope.Count(); ++i) {
            EXPECT_FALSE(std::isnan(envelope[i].y));
            EXPECT_EQ(envelope[i].flags, ZEnvelopePoint::kNewPointFlags);
        }
    }
    // The failing call also asks for 4 points, so an unchanged count shows that it neither emptied
    // the envelope nor appended to it.
    ZEnvelope kept;
    ZGraphExpressionDialog::FillEnvelope(kept, ZString("x"), 4);
    EXPECT_THROW(ZGraphExpressionDialog::FillEnvelope(kept, ZString("x*"), 4), ZException);
    EXPECT_EQ(kept.Count(), 4);
}

// The lambda works on the open dialog and watches the envelope change live; it ends inside
// OnExpressionEvaluator, so the checks after that call see the final curve.
TEST_F(EnvelopeMenuTest, ExpressionDialogRebuildsAsTheTextChanges) {
    MakePoints(3);
    Open({0}, 0);
    ShowMenu();
    ModalAnswerer answerer(*headless);
    answerer.Then("GraphExpression", [&](ZHeadlessWindowSystem& s, ZControl* w) {
        auto* dialog = dynamic_cast<ZGraphExpressionDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetTitle().ToStdString(), "Expression evaluator");
        auto* knob = dynamic_cast<ZKnob*>(FindControl(w, "Count"));
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(dialog->countValue->min, 2);
        EXPECT_EQ(dialog->countValue->max, 256);
        EXPECT_EQ(dialog->pointCount, 16);
        EXPECT_EQ(envelope.Count(), 3); // nothing built from an empty text
        s.AdvanceTime(200);
        testsupport::TestInput(s, w).Type("x");
        RunPosted(); // the edit's change is posted
        EXPECT_EQ(envelope.Count(), 16);
        EXPECT_DOUBLE_EQ(envelope[15].y, 1);
        // The text is now "x*", the formula for which FillEnvelope throws. The dialog has to
        // absorb that and keep the 16 points.
        testsupport::TestInput(s, w).Type("*");
        RunPosted();
        EXPECT_EQ(envelope.Count(), 16); // half typed: the last curve stays
        EXPECT_DOUBLE_EQ(envelope[15].y, 1);
        // The knob's change rebuilds with the text as it stands.
        dialog->edit->SetText(ZString("1-x"));
        // Set by hand, so the rebuild to five points comes from ExecuteOnChange below. With "1-x"
        // they fall from 1 to 0.
        dialog->pointCount = 5;
        knob->ExecuteOnChange();
        w->EndModal(2); // whichever button: the last curve stays
    });
    menu->OnExpressionEvaluator();
    EXPECT_TRUE(answerer.Done());
    ASSERT_EQ(envelope.Count(), 5);
    EXPECT_DOUBLE_EQ(envelope[0].y, 1);
    EXPECT_DOUBLE_EQ(envelope[4].y, 0);
    EXPECT_EQ((int32_t)targets.Count(), 5);
}

} // namespace envmenutoolstest

namespace envmenutoolstest {

// The menu is opened with {1}, yet all four indices are targets afterwards, which shows the refill
// once the analyzer has closed.
TEST_F(EnvelopeMenuTest, AnalyseAudioOpensTheLevelAnalyzerAndRefillsTheTargets) {
    MakePoints(4);
    Open({1}, 0);
    ShowMenu();
    ModalAnswerer answerer(*headless);
    std::string opened;
    answerer.Then("SampleLevelAnalyzer", [&](ZHeadlessWindowSystem&, ZControl* w) {
        opened = w->name.ToStdString();
        w->EndModal(1);
    });
    // Goes through the button with this caption, so its connection to the tool is tested as well.
    ClickCaptioned("Analyse audio");
    EXPECT_TRUE(answerer.Done());
    // The string stays empty if no window was answered.
    EXPECT_EQ(opened, "SampleLevelAnalyzer");
    EXPECT_EQ(Targets(), (std::vector<int32_t>{0, 1, 2, 3}));
}

} // namespace envmenutoolstest
