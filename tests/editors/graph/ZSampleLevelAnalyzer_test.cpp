// The sample level analyzer over a window of the headless system: its
// controls, loading through the file window (answered by the modal
// answerer) with sox-made files, Rebuild on the Part's cases (100 points a
// second, silence at MinY, a file shorter than the end marker, the start
// marker moved, start after end), the marker and knob changes, a float WAV
// with NaN samples, a window shorter than one sample and a rate of 0.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/ZDateTime.h"
#include "editors/graph/ZEnvelopeGraph.h"
#include "editors/graph/ZSampleLevelAnalyzer.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZKnob.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/markup/ZCaptions.h"
#include "tests/editors/graph/AudioViewFixture.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"

namespace {

using testsupport::FindControl;
using testsupport::ModalAnswerer;

// Searches depth first and returns the first control whose caption text matches, or null. Each
// child is tested before its own children, and controls without a caption are still searched
// through. The root itself is not tested.
ZControl* FindByCaption(ZControl* root, const char* text) {
    for (ZControl* child : root->GetChildren()) {
        auto* captioned = dynamic_cast<ZCaptionControl*>(child);
        if (captioned && ZCaptions::GetText(captioned->caption).ToStdString() == text) return child;
        if (ZControl* found = FindByCaption(child, text)) return found;
    }
    return nullptr;
}

// Fixture with an analyzer that writes its points into the envelope shown by graph. Tests fill the
// analyzer's samples through Load, which goes through the file window, or through Use, which does
// without it, and then look at the envelope's points.
class LevelAnalyzer : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        envelope.SetLock(&lock);
        // Limits other than 0 and 1 make the scaling visible: the loudest span must land on 0.75
        // and silence on 0.25.
        envelope.MinY = 0.25, envelope.MaxY = 0.75;
        envelope.ResetToLine(0.5, 0.5);
        graph.SetEnvelope(&envelope, false);
        analyzer = std::make_unique<ZSampleLevelAnalyzer>(window.get(), &graph);
    }
    void TearDown() override {
        // The analyzer was created with the fixture's window, so it goes before the base class
        // clears up.
        analyzer.reset();
        DialogTest::TearDown();
    }
    // sox without dither, so that silence stays 0.
    std::string Sox(const std::string& name, int32_t rate, int32_t channels,
                    const std::vector<std::string>& effects) {
        // The -n stands for a null input, so the sound comes from the effects alone. The options
        // before the path describe the file written: its rate, channels and 16 bits.
        std::vector<std::string> arguments = {"-D",
                                              "-n",
                                              "-r",
                                              std::to_string(rate),
                                              "-c",
                                              std::to_string(channels),
                                              "-b",
                                              "16",
                                              folder.Sub(name + ".wav")};
        arguments.insert(arguments.end(), effects.begin(), effects.end());
        // A failed run is reported, but the path is returned all the same, so later checks in the
        // test may fail as well.
        EXPECT_TRUE(audiotest::RunTool("sox", arguments)) << name;
        return folder.Sub(name + ".wav");
    }
    // LoadFile with the file window answered by choosing the path.
    void Load(const std::string& path) {
        // The answer has to be in place before LoadFile, which does not return until the file
        // window is closed.
        ModalAnswerer answerer(*headless);
        answerer.Then("File_SampleLevelAnalyzerLoad", [path](ZHeadlessWindowSystem&, ZControl* w) {
            auto* files = dynamic_cast<ZFileSelectionWindow*>(w);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->GetTitle().ToStdString(), "Convert audio level into graph");
            files->selector->SelectPath(ZString::FromUTF8(path));
            ZControlEventArgs args;
            // Runs the OK handler directly, so no layout or mouse position is needed.
            files->okButton->OnClick.ExecuteImmediately(args);
        });
        analyzer->LoadFile();
        // Fails if the file window never came up, which the points alone would not reveal.
        EXPECT_TRUE(answerer.Done());
    }
    // Samples straight into the analyzer, as a load leaves them.
    void Use(int32_t channels, int32_t length, double rate, float (*value)(int32_t, int32_t)) {
        // UpdateAfterLoad comes before Rebuild, as after a real load. The value argument is a
        // plain function pointer, so the lambdas passed in cannot capture anything.
        audioviewtest::FillSamples(analyzer->samples, channels, length, rate, value);
        analyzer->UpdateAfterLoad();
        analyzer->Rebuild();
    }
    std::vector<double> Xs() const {
        std::vector<double> out;
        for (int32_t i = 0; i < envelope.Count(); ++i)
            out.push_back(envelope[i].x);
        return out;
    }
    // The largest Y of the points, or -1e300 if there are none, which no expected level can match.
    double MaxPointY() const {
        double m = -1e300;
        for (int32_t i = 0; i < envelope.Count(); ++i)
            m = std::max(m, envelope[i].y);
        return m;
    }

    testsupport::TempFolder folder;
    ZReadWriteLock lock;
    ZEnvelope envelope;
    ZEnvelopeGraph graph;
    std::unique_ptr<ZSampleLevelAnalyzer> analyzer;
};

TEST_F(LevelAnalyzer, BuildsItsWindowAndControls) {
    ZSampleLevelAnalyzer& a = *analyzer;
    EXPECT_EQ(a.name.ToStdString(), "SampleLevelAnalyzer");
    EXPECT_EQ(a.GetTitle().ToStdString(), "Convert audio level into graph");
    EXPECT_TRUE(a.IsWindow());
    EXPECT_NE(FindByCaption(&a, "Close"), nullptr);
    auto* file = dynamic_cast<ZButton*>(FindControl(&a, "File"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FindByCaption(&a, "Load file"), file);
    EXPECT_EQ(file->HelpText.ToStdString(),
              "<name>Load file</name> button lets you select an audio file to analyse.");
    auto* knob = dynamic_cast<ZKnob*>(FindControl(&a, "Detail"));
    ASSERT_NE(knob, nullptr);
    // A search from the end limited to position 0 tests whether the text begins with this
    // sentence; whatever follows it is not checked.
    EXPECT_EQ(knob->HelpText.ToStdString().rfind(
                  "<name>Detail</name> controls how the time interval represented by one point.", 0),
              0u);
    EXPECT_DOUBLE_EQ(a.detailValue.min, 0.0001);
    EXPECT_DOUBLE_EQ(a.detailValue.max, 1.0);
    EXPECT_DOUBLE_EQ(a.detailValue.defaultValue, 0.01);
    EXPECT_EQ(a.detailValue.FormatValue().ToStdString(), FormatMilliseconds(0.01).ToStdString());
    ZGraphEditor* editor = a.graphEditor;
    ASSERT_EQ(FindControl(&a, "Sample"), editor);
    // The editor stays hidden until a sample has been loaded.
    EXPECT_FALSE(editor->flags.visible);
    EXPECT_EQ(
        editor->HelpText.ToStdString(),
        "<name>Sample graph</name> shows the analyzed sample and contains a position marks which control "
        "the portion of the audio to be analyzed.");
    EXPECT_EQ(editor->GetLayers(), (std::vector<ZGraphLayer*>{&a.startMarker, &a.endMarker, &a.sampleLayer}));
    EXPECT_EQ(editor->MinClientSize.x, 250);
    EXPECT_EQ(editor->MinClientSize.y, 150);
    EXPECT_EQ(editor->xFormatter, &FormatMillisecondsLabel);
    EXPECT_EQ(editor->leftMin, -1);
    EXPECT_EQ(editor->leftMax, 1);
    EXPECT_EQ(editor->xGrid, &a.horizontalGrid);
    EXPECT_EQ(editor->leftGrid, &a.verticalGrid);
    // The time grid has no ticks yet, as there is no sample whose length it could divide. The
    // level grid does not depend on a file.
    EXPECT_EQ(a.horizontalGrid.GetTickCount(), 0);
    EXPECT_EQ(a.verticalGrid.GetTickCount(), 101); // a tick every percent
    EXPECT_EQ(a.startMarker.name.ToStdString(), "Start");
    EXPECT_EQ(a.endMarker.name.ToStdString(), "End");
    EXPECT_EQ(a.startMarker.Value, &a.startPosition);
    EXPECT_EQ(a.endMarker.Value, &a.endPosition);
    EXPECT_EQ(a.startMarker.LabelSide, 1);
    EXPECT_EQ(a.startMarker.LabelPosition, 0);
    EXPECT_EQ(a.endMarker.LabelSide, 255);
    EXPECT_EQ(a.endMarker.LabelPosition, 1);
    EXPECT_EQ(a.startMarker.colorIndex, 2);
    EXPECT_EQ(a.endMarker.colorIndex, 2);
    EXPECT_EQ(a.startPosition, 0);
    // Marker positions are seconds, so the first analysis covers the first second of a file.
    EXPECT_EQ(a.endPosition, 1);
}

TEST_F(LevelAnalyzer, RunsModallyUntilClosed) {
    // As the envelope menu runs it: load a file, move nothing, close.
    const std::string path = Sox("tone", 8000, 1, {"synth", "0.5", "sine", "300"});
    // ShowModal blocks until the window is closed, so all the steps are set up first. The
    // analyzer's window is answered twice: once to click File, and again after the file window to
    // click Close.
    ModalAnswerer answerer(*headless);
    answerer.Then("SampleLevelAnalyzer", [](ZHeadlessWindowSystem& s, ZControl* w) {
        s.AdvanceTime(ModalAnswerer::kReactionMs);
        testsupport::TestInput(s, w, testsupport::TestInput::Queued).ClickControl(FindControl(w, "File"));
    });
    answerer.Then("File_SampleLevelAnalyzerLoad", [path](ZHeadlessWindowSystem&, ZControl* w) {
        auto* files = dynamic_cast<ZFileSelectionWindow*>(w);
        ASSERT_NE(files, nullptr);
        files->selector->SelectPath(ZString::FromUTF8(path));
        ZControlEventArgs args;
        files->okButton->OnClick.ExecuteImmediately(args);
    });
    answerer.Then("SampleLevelAnalyzer", [](ZHeadlessWindowSystem& s, ZControl* w) {
        s.AdvanceTime(ModalAnswerer::kReactionMs);
        testsupport::TestInput(s, w, testsupport::TestInput::Queued).ClickControl(FindByCaption(w, "Close"));
    });
    analyzer->ShowModal();
    EXPECT_TRUE(answerer.Done());
    // 0.5 s at 8000 Hz are 4000 samples, and the default detail of 0.01 s takes 80 of them for a
    // point: 4000 / 80 = 50.
    EXPECT_EQ(envelope.Count(), 50);
    EXPECT_TRUE(analyzer->graphEditor->flags.visible);
}

TEST_F(LevelAnalyzer, AOneSecondSineGivesAHundredPointsUpToMaxY) {
    const std::string path = Sox("one", 48000, 1, {"synth", "1", "sine", "440"});
    Load(path);
    EXPECT_EQ(analyzer->filePath.ToStdString(), path);
    EXPECT_TRUE(analyzer->graphEditor->flags.visible);
    EXPECT_EQ(analyzer->sampleLayer.GetSource(), &analyzer->samples);
    EXPECT_DOUBLE_EQ(analyzer->graphEditor->xMax, 1.0);
    EXPECT_DOUBLE_EQ(analyzer->startMarker.maxX, 1.0);
    EXPECT_DOUBLE_EQ(analyzer->endMarker.maxX, 1.0);
    EXPECT_GT(analyzer->horizontalGrid.GetTickCount(), 10);
    ASSERT_EQ(envelope.Count(), 100);
    for (int32_t i = 0; i < 100; ++i) {
        // Spans of 480 samples over 0 .. 47999, the last sample.
        EXPECT_NEAR(envelope[i].x, i * 480.0 / 47999, 1e-12) << i;
        EXPECT_EQ(envelope[i].c, 0);
        // A 440 Hz sine peaks in every 10 ms span.
        EXPECT_GT(envelope[i].y, 0.74) << i;
    }
    // Levels are scaled by the loudest span, so that span lands exactly on MaxY whatever the
    // file's own volume.
    EXPECT_DOUBLE_EQ(MaxPointY(), 0.75);
    // Laid out: the row of "File" and "Detail" above the graph, "Close" below.
    Show(analyzer.get());
    ZGraphEditor* editor = analyzer->graphEditor;
    // ClientRect is inclusive, hence the 1 added before comparing with the minimum size.
    EXPECT_GE(editor->ClientRect.right - editor->ClientRect.left + 1, 250);
    EXPECT_GE(editor->ClientRect.bottom - editor->ClientRect.top + 1, 150);
    EXPECT_LT(FindControl(analyzer.get(), "File")->Origin.y, editor->Origin.y);
    EXPECT_LT(FindControl(analyzer.get(), "File")->Origin.x, FindControl(analyzer.get(), "Detail")->Origin.x);
    EXPECT_LT(FindControl(analyzer.get(), "Detail")->Origin.y, editor->Origin.y);
    EXPECT_GT(FindByCaption(analyzer.get(), "Close")->Origin.y, editor->Origin.y);
    // Cancelling the next file window leaves the points and the editor.
    const int32_t before = envelope.Count();
    ModalAnswerer answerer(*headless);
    // Ends the file window with the result 2 instead of choosing a file.
    answerer.End("File_SampleLevelAnalyzerLoad", 2);
    analyzer->LoadFile();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(envelope.Count(), before);
    // Cancelling still drops the samples loaded before and detaches them from the sample layer, so
    // the editor stays visible with no curve to show. The envelope alone keeps the earlier result.
    EXPECT_EQ(analyzer->samples.Length, 0);
    EXPECT_EQ(analyzer->sampleLayer.GetSource(), nullptr);
    EXPECT_TRUE(analyzer->graphEditor->flags.visible);
}

TEST_F(LevelAnalyzer, SilencePutsEveryPointAtMinY) {
    Load(Sox("silence", 48000, 1, {"trim", "0", "1"}));
    ASSERT_EQ(envelope.Count(), 100);
    // With every level at 0 there is no peak to scale by, so the points have to fall to MinY and
    // not become NaN from a division of 0 by 0.
    for (int32_t i = 0; i < envelope.Count(); ++i)
        EXPECT_DOUBLE_EQ(envelope[i].y, 0.25) << i;
}

TEST_F(LevelAnalyzer, AShortFileIsAnalysedToItsLastSample) {
    Use(1, 24000, 48000, [](int32_t, int32_t i) { return (float)((i % 480) / 480.0); });
    // End 1 s lies beyond the file: the last sample (23999) ends the walk.
    ASSERT_EQ(envelope.Count(), 50);
    EXPECT_NEAR(envelope[49].x, 49 * 480.0 / 23999, 1e-12);
    EXPECT_DOUBLE_EQ(MaxPointY(), 0.75);
}

TEST_F(LevelAnalyzer, MovingTheStartDropsTheEarlySpansAndSpreadsTheRest) {
    Use(1, 48000, 48000, [](int32_t, int32_t i) { return i < 24000 ? 1.0f : 0.5f; });
    ASSERT_EQ(envelope.Count(), 100);
    EXPECT_DOUBLE_EQ(envelope[0].y, 0.75);
    // The quieter half has half the peak level: 0.25 + 0.5 x 0.5 = 0.5.
    EXPECT_DOUBLE_EQ(envelope[99].y, 0.5);
    analyzer->startPosition = 0.5;
    // Setting the field raises no event, so Rebuild is called by hand.
    analyzer->Rebuild();
    ASSERT_EQ(envelope.Count(), 50);
    EXPECT_DOUBLE_EQ(envelope[0].x, 0.0);
    // X counts from the start marker: the window runs from sample 24000 to 47999, so the divisor
    // is 23999 and the remaining points spread over nearly the whole width again.
    EXPECT_NEAR(envelope[49].x, 49 * 480.0 / 23999, 1e-12);
    // Only the quieter half is left: it is scaled up to MaxY.
    EXPECT_DOUBLE_EQ(envelope[0].y, 0.75);
    // A start at or after the end gives no points.
    analyzer->startPosition = 1.0;
    analyzer->Rebuild();
    // An empty window clears the envelope. This differs from a sample rate of 0, which leaves the
    // points alone.
    EXPECT_EQ(envelope.Count(), 0);
}

TEST_F(LevelAnalyzer, MarkerDragsAndTheDetailKnobRebuild) {
    Use(1, 48000, 48000, [](int32_t, int32_t i) { return (float)std::sin(i * 0.06); });
    ASSERT_EQ(envelope.Count(), 100);
    // The knob's change (posted by the knob) runs Rebuild.
    auto* knob = dynamic_cast<ZKnob*>(FindControl(analyzer.get(), "Detail"));
    ASSERT_NE(knob, nullptr);
    analyzer->detailValue.Set(0.02);
    knob->ExecuteOnChange();
    // 0.02 s are 960 samples, and 48000 / 960 = 50.
    EXPECT_EQ(envelope.Count(), 50);
    // The end marker's Changed runs Rebuild.
    analyzer->endPosition = 0.5;
    ZNotifyEventArgs args;
    args.sender = &analyzer->endMarker;
    analyzer->endMarker.Changed.ExecuteImmediately(args);
    // The end now lies at sample 24000, and 24000 / 960 = 25. The end itself starts no further
    // span, or there would be a 26th point.
    EXPECT_EQ(envelope.Count(), 25);
}

TEST_F(LevelAnalyzer, NaNSamplesCountAsSilence) {
    // A float WAV of 0.1 s at 8000 Hz: 0.5 everywhere, NaN and infinity in
    // the second span.
    std::string payload;
    // At 8000 Hz a span has 80 samples, so samples 100 and 101 both fall into the second one,
    // 80..159.
    for (int32_t i = 0; i < 800; ++i) {
        float v = 0.5f;
        if (i == 100) v = std::numeric_limits<float>::quiet_NaN();
        if (i == 101) v = std::numeric_limits<float>::infinity();
        char bytes[4];
        // The bytes are copied in the machine's order. WAV data is little-endian, so this relies
        // on a little-endian host.
        std::memcpy(bytes, &v, 4);
        payload.append(bytes, 4);
    }
    const std::string path = folder.WriteFile(
        "nan.wav", audiotest::Wave(audiotest::FormatChunk(3, 1, 8000, 32) + audiotest::DataChunk(payload)));
    Load(path);
    ASSERT_EQ(analyzer->samples.Length, 800);
    // Loading keeps the NaN in the samples, so it is the level measurement that has to cope with
    // it.
    ASSERT_TRUE(std::isnan(analyzer->samples.Channel(0)[100]));
    ASSERT_EQ(envelope.Count(), 10);
    for (int32_t i = 0; i < envelope.Count(); ++i) {
        EXPECT_TRUE(std::isfinite(envelope[i].y)) << i;
        // The second span still has its 0.5 samples and therefore the same peak as the others. If
        // infinity counted as a peak, scaling by it would push the other points down to MinY.
        EXPECT_DOUBLE_EQ(envelope[i].y, 0.75) << i;
        EXPECT_NEAR(envelope[i].x, i * 80.0 / 799, 1e-12) << i;
    }
    // Nothing but NaN and infinity gives 0. One sample earlier, the 0.5 at index 99 is included
    // and becomes the peak.
    EXPECT_EQ(PeakLevel(analyzer->samples.Channel(0) + 100, 2), 0.0f);
    EXPECT_EQ(PeakLevel(analyzer->samples.Channel(0) + 99, 3), 0.5f);
}

TEST_F(LevelAnalyzer, AWindowShorterThanOneSampleStillEnds) {
    // 1000 Hz and the smallest detail: round(0.0001 x 1000) = 0 samples.
    analyzer->detail = 0.0001;
    Use(1, 1000, 1000, [](int32_t, int32_t i) { return (float)(i % 7) / 7; });
    // A span of 0 samples would never move forward, so at least one is taken. The starts run from
    // 0 to 998, as the last sample, 999, ends the window.
    EXPECT_EQ(envelope.Count(), 999); // one sample a point up to the last
    // A rate of 0 builds nothing: the envelope keeps its points.
    analyzer->samples.SampleRate = 0;
    analyzer->Rebuild();
    EXPECT_EQ(envelope.Count(), 999);
}

TEST_F(LevelAnalyzer, AFileThatCannotBeReadKeepsThePoints) {
    const int32_t before = envelope.Count();
    // The file has a RIFF header but breaks off right after the name of its format chunk, so
    // reading it fails.
    const std::string path = folder.WriteFile("broken.wav", "RIFF....WAVEfmt ");
    ModalAnswerer answerer(*headless);
    answerer.Then("File_SampleLevelAnalyzerLoad", [path](ZHeadlessWindowSystem&, ZControl* w) {
        auto* files = dynamic_cast<ZFileSelectionWindow*>(w);
        ASSERT_NE(files, nullptr);
        files->selector->SelectPath(ZString::FromUTF8(path));
        ZControlEventArgs args;
        files->okButton->OnClick.ExecuteImmediately(args);
    });
    // A second window follows the file window: the error message, which is closed with the result
    // 1.
    answerer.End("Error", 1);
    analyzer->LoadFile();
    EXPECT_TRUE(answerer.Done());
    // The starting line set in SetUp is still there, so a failed load does not clear the envelope.
    EXPECT_EQ(envelope.Count(), before);
    // Nothing has been loaded successfully yet, so the editor stays hidden.
    EXPECT_FALSE(analyzer->graphEditor->flags.visible);
}

} // namespace
