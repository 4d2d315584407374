// The harmonics generator window and the detection mode value: the knob
// table, the analyzer's controls following the loaded sample, the host rule
// (one pending change, "Random seed" committing anyway), the seed draw, the
// file analysed and a failing one keeping the previous sample, and the
// silent reload of the stored path: a FIFO, a device, a missing or broken
// file leave the buffer empty and the window builds at once.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/ZRandom.h"
#include "editors/generator/ZHarmonicsGeneratorWindow.h"
#include "editors/graph/ZGraphEditor.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZSwitcher.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "tests/editors/generator/GeneratorWindowFixture.h"
#include "values/ZNumericValue.h"
#include "values/ZUnitValues.h"

namespace generatortest {
namespace {

// --- The detection mode value ---

TEST(DetectionModeValue, NamesDefaultClampAndTexts) {
    // The 7 lies outside the range on purpose. Share makes the value work on this very variable,
    // so binding alone already rewrites it, before any Get or Set.
    int32_t mode = 7;
    ZDetectionModeValue value(ZValueRef<int32_t>::Share(&mode));
    EXPECT_EQ(mode, 2); // clamped into 0..2 when bound
    EXPECT_EQ(value.defaultIndex, 2);
    EXPECT_EQ(value.name.ToStdString(), "value");
    const char* names[] = {"Quick", "Accurate by detection", "Accurate by pitch"};
    ASSERT_EQ(value.GetItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ZCaptions::GetText(value.GetItemCaption(i)).ToStdString(), names[i]);

    int32_t low = -4;
    ZDetectionModeValue clampedLow(ZValueRef<int32_t>::Share(&low));
    EXPECT_EQ(low, 0);
    // With no variable given, the value keeps its own and starts at the default index 2.
    ZDetectionModeValue own;
    EXPECT_EQ(own.Get(), 2);

    // Parsed by name in any case; unknown and empty names read as the last.
    struct Parse {
        // The rows build on each other: each one starts from the index the row before it left,
        // beginning at 2. "quick" moves 2 to 0 and reports a change, then "Quick" finds 0 already
        // there and reports none. Reordering the rows means working out the changed column again.
        const char* text;
        int32_t index;
        bool changed;
    } parses[] = {{"quick", 0, true},    {"Quick", 0, false}, {"ACCURATE BY DETECTION", 1, true},
                  {"nonsense", 2, true}, {"", 2, false},      {"Accurate by detection", 1, true}};
    for (const Parse& p : parses) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(value.SetFromText(ZString::FromNarrow(p.text)), p.changed);
        EXPECT_EQ(mode, p.index);
        EXPECT_EQ(value.GetText().ToStdString(), names[p.index]);
        // TextToNormalized is expected to return the item's index itself, so "Accurate by
        // detection" gives 1 and not 0.5.
        EXPECT_DOUBLE_EQ(value.TextToNormalized(ZString::FromNarrow(p.text)), p.index);
    }
    // The text at a position: clamp(round(3x - 0.5), 0, 2).
    struct At {
        double x;
        int32_t index;
    } ats[] = {{-1, 0}, {0, 0}, {0.3, 0}, {0.34, 1}, {0.5, 1}, {0.66, 1}, {0.67, 2}, {1, 2}, {3, 2}};
    // The pairs sit on both sides of each step. For 0.3 the formula rounds 0.4 down to 0, for 0.34
    // it rounds 0.52 up to 1; 0.66 gives 1.48 and stays at 1, 0.67 gives 1.51 and reaches 2. For
    // -1 and 3 the clamp decides.
    for (const At& a : ats)
        EXPECT_EQ(value.NormalizedToText(a.x).ToStdString(), names[a.index]) << a.x;
}

// The default and the value are read separately. A default without a value sets both, a value
// without a default that names an item sets both too, and when both are given each keeps its own.
// With neither, the bound variable is left alone.
TEST(DetectionModeValue, LoadsDefaultAndValueByName) {
    struct Case {
        const char* xml;
        int32_t value, def;
    } cases[] = {{R"(<v id="m" default="Quick"/>)", 0, 0},
                 {R"(<v value="Accurate by detection"/>)", 1, 1},
                 {R"(<v default="Quick" value="Accurate by pitch"/>)", 2, 0},
                 {R"(<v value="whatever"/>)", 2, 2},
                 {R"(<v/>)", 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Starting at 1, which is neither the default nor the first item, shows whether LoadXML
        // wrote the variable: the bare element has to leave the 1 in place.
        int32_t mode = 1;
        ZDetectionModeValue value(ZValueRef<int32_t>::Share(&mode));
        value.LoadXML(*testsupport::ParseXml(c.xml));
        EXPECT_EQ(mode, c.value);
        EXPECT_EQ(value.defaultIndex, c.def);
    }
}

// --- The window ---

class HarmonicsWindowTest : public GeneratorWindowTest {
protected:
    // The window was built on a raw pointer to the generator, so it is destroyed first, before the
    // base fixture does its own clean-up.
    void TearDown() override {
        harmonics.reset();
        GeneratorWindowTest::TearDown();
    }
    // Builds the window on the fixture's current generator and shows it. A second call replaces
    // the window, but the new one is constructed before the old one is destroyed, so both exist
    // for a moment.
    ZHarmonicsGeneratorWindow* Open() {
        harmonics = std::make_unique<ZHarmonicsGeneratorWindow>(generator.get(), owner);
        owner->OnChange().Connect(&ownerChanges, &NotifyCounter::On);
        harmonics->Size = ZPoint{900, 700};
        Show(harmonics.get());
        return harmonics.get();
    }
    // A missing name, or a control of another kind, is recorded as a failure but does not end the
    // test: null comes back, and the caller goes on with it.
    ZValueControl* Value(const char* name) {
        auto* control = dynamic_cast<ZValueControl*>(Find(harmonics.get(), name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // A knob turned by the user: the value moves and the change is announced.
    void Turn(const char* name, const char* text) {
        ZValueControl* control = Value(name);
        // SetFromText moves the value without running the change handlers, which is why
        // ExecuteOnChange follows. The ASSERT leaves only this helper when it fails; the calling
        // test goes on.
        ASSERT_TRUE(control->GetValue()->SetFromText(ZString::FromNarrow(text)));
        control->ExecuteOnChange();
    }
    // Counts the change notices still waiting in the queue without running them, so a test can
    // look at them before it calls ExecuteAll.
    int32_t PendingChanges() { return generator->ChangedEvent().PendingCount(); }
    // The connection belongs to the generator of the moment. A test that replaces the generator
    // has to call this again.
    void Listen() { generator->ChangedEvent().Connect(&changes, &GeneratorEventCounter::On); }
    // The stored path as presets and settings bring it.
    static void NamePath(ZXMLItem& preset, const std::string& path) {
        preset.SetAttribute(ZHashedName("SampleFilePath"), ZVariant(ZString::FromUTF8(path)));
    }

    std::unique_ptr<ZHarmonicsGeneratorWindow> harmonics;
    NotifyCounter ownerChanges;
    GeneratorEventCounter changes;
};

TEST_F(HarmonicsWindowTest, WindowAndKnobTable) {
    Open();
    EXPECT_EQ(harmonics->name.ToStdString(), "SignalGenerator_Harmonics_Generator");
    EXPECT_EQ(harmonics->GetTitle().ToStdString(), "Harmonics generator");
    EXPECT_FALSE(harmonics->flags.saveSubControlState);
    EXPECT_EQ(harmonics->Presets.GetClassName().ToStdString(), "ZOscillator_HarmonicGenerator");
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // "begins with this text". The rest of the help is left unchecked.
    EXPECT_EQ(
        harmonics->HelpText.ToStdString().rfind("<name>Harmonics generator</name> is a powerful tool", 0),
        0u);
    ASSERT_NE(harmonics->CloseButton, nullptr);

    struct Row {
        const char* name;
        const char* label;
        double min, max, def;
    } rows[] = {{"Harmonicity", "Harmonicity", -1, 1, 0.5},
                {"Slope", "Slope", -1, 1, -0.5},
                {"Fullness", "Fullness", 0, 1, 0.5},
                {"FundamentalMinimum", "Fundamental", 0, 1, 0.75},
                {"Sharpen", "Sharpen", -1, 1, 0},
                {"Noise", "Noise", 0, 1, 0},
                {"Clean", "Clean", 0, 1, 0},
                {"Compress", "Compress", 0, 1, 0},
                {"Harmonize", "Harmonize", 0, 1, 0},
                {"SampleRatio", "Sample ratio", 0, 1, 1},
                {"SampleAveraging", "Averaging", 1, 256, 1}};
    // Each row is looked up by name and its limits are read from the value behind the knob, so the
    // table checks the value's own range and not just what the knob displays.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* knob = dynamic_cast<ZKnob*>(Value(row.name));
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(ZCaptions::GetText(knob->label).ToStdString(), row.label);
        auto* value = dynamic_cast<ZNumericValue<double>*>(knob->GetValue());
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->min, row.min);
        EXPECT_DOUBLE_EQ(value->max, row.max);
        EXPECT_DOUBLE_EQ(value->defaultValue, row.def);
        EXPECT_DOUBLE_EQ(value->origin, 0); // no knob of this window has a centre
        EXPECT_EQ(knob->HelpText.ToStdString().rfind("<name>", 0), 0u);
    }
    ZValueControl* averaging = Value("SampleAveraging");
    EXPECT_NE(dynamic_cast<ZSquareLawValue*>(averaging->GetValue()), nullptr);
    // The setting is written directly on the generator and read back through the knob's value,
    // which proves that the two are bound. 12.34 is shown with one decimal, hence "12.3x".
    generator->harmonicsSample.sampleAveraging = 12.34;
    EXPECT_EQ(averaging->GetValue()->GetText().ToStdString(), "12.3x");

    auto* mode = dynamic_cast<ZSwitcher*>(Find(harmonics.get(), "DetectionMode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_NE(dynamic_cast<ZDetectionModeValue*>(mode->GetValue()), nullptr);
    ASSERT_NE(mode->Companion, nullptr);
    EXPECT_EQ(ZCaptions::GetText(dynamic_cast<ZLabel*>(mode->Companion)->caption).ToStdString(),
              "Detection mode");

    struct ButtonRow {
        const char* name;
        const char* caption;
    } buttons[] = {{"NewSeed", "Random seed"}, {"File", "Load file"}};
    for (const ButtonRow& b : buttons) {
        auto* button = dynamic_cast<ZButton*>(Find(harmonics.get(), b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(ZCaptions::GetText(button->caption).ToStdString(), b.caption);
    }
    ASSERT_NE(harmonics->LogEdit, nullptr);
    EXPECT_EQ(harmonics->LogEdit->name.ToStdString(), "Log");
    EXPECT_TRUE(harmonics->LogEdit->IsReadOnly());

    struct Graph {
        ZGraphEditor* graph;
        const char* name;
        const char* caption;
    } graphs[] = {{harmonics->SampleGraph, "Sample", "Sample"},
                  {harmonics->PeriodGraph, "SamplePeriod", "Period"}};
    for (const Graph& g : graphs) {
        SCOPED_TRACE(g.name);
        ASSERT_NE(g.graph, nullptr);
        EXPECT_EQ(g.graph->name.ToStdString(), g.name);
        EXPECT_EQ(g.graph->GetTitle().ToStdString(), g.caption);
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // between the macro's arguments.
        EXPECT_EQ(g.graph->MinClientSize, (ZControl::Pair{250, 150}));
        EXPECT_EQ(g.graph->leftGrid, &harmonics->AmplitudeGrid);
        EXPECT_DOUBLE_EQ(g.graph->leftMin, -1);
        EXPECT_DOUBLE_EQ(g.graph->leftMax, 1);
        EXPECT_EQ(g.graph->viewFlags & ZGraphEditor::kLabelsX, 0);
    }
    // The vectors are compared in order, so the position mark has to come before the sample layer
    // in the list.
    EXPECT_EQ(harmonics->SampleGraph->GetLayers(),
              (std::vector<ZGraphLayer*>{&harmonics->PositionMark, &harmonics->SampleLayer}));
    EXPECT_EQ(harmonics->PeriodGraph->GetLayers(), (std::vector<ZGraphLayer*>{&harmonics->PeriodLayer}));
    EXPECT_EQ(harmonics->PositionMark.colorIndex, 2);
    // The mark holds the address of the setting and no copy, so a move of the mark is a change of
    // samplePosition itself.
    EXPECT_EQ(harmonics->PositionMark.Value, &generator->harmonicsSample.samplePosition);
    // -100 % to 100 % in steps of 50.
    const ZGraphGrid& grid = harmonics->AmplitudeGrid;
    // An empty grid has to stop the test here, because the tick lookups below use index 0 and the
    // count minus 1.
    ASSERT_GT(grid.GetTickCount(), 0);
    EXPECT_EQ(ZCaptions::GetText(grid.GetTick(0).caption).ToStdString(), "-100%");
    EXPECT_EQ(ZCaptions::GetText(grid.GetTick(grid.GetTickCount() - 1).caption).ToStdString(), "100%");
    for (const char* name : {"Generator", "PostProcessor", "SampleAnalyzer"})
        EXPECT_EQ(Find(harmonics.get(), name)->HelpText.ToStdString().rfind("<name>", 0), 0u) << name;
}

TEST_F(HarmonicsWindowTest, WithoutASampleTheAnalyzerIsHidden) {
    for (bool available : {false, true}) {
        SCOPED_TRACE(available);
        // The flag is set without any sample in the buffer, to keep two conditions apart: the
        // ratio knob follows sampleAvailable, while the analyzer's controls follow SampleLoaded.
        generator->harmonicsSample.sampleAvailable = available;
        Open();
        EXPECT_FALSE(harmonics->SampleLoaded());
        EXPECT_EQ(harmonics->SampleRatioKnob->flags.visible, available);
        // The casts give the braces a single element type, which the range loop needs in order to
        // deduce its list.
        for (ZControl* hidden :
             {(ZControl*)harmonics->AveragingKnob, (ZControl*)harmonics->DetectionModeSwitcher,
              harmonics->DetectionModeSwitcher->Companion}) {
            EXPECT_FALSE(hidden->flags.visible) << hidden->name.ToStdString();
        }
        // These three are disabled as well as hidden, so both flags are checked.
        for (ZControl* off : {(ZControl*)harmonics->SampleGraph, (ZControl*)harmonics->PeriodGraph,
                              (ZControl*)harmonics->LogEdit}) {
            EXPECT_FALSE(off->flags.visible) << off->name.ToStdString();
            EXPECT_FALSE(off->IsEnabled()) << off->name.ToStdString();
        }
    }
}

TEST_F(HarmonicsWindowTest, KnobsCommitUnlessAHostTakesThemAndTheSeedAlwaysCommits) {
    struct Case {
        // Only an assignable host holds a knob's change back. Without a host, or with one that
        // does not assign, the change goes straight from the target to the current settings.
        bool host, assignable, commits;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host << c.assignable);
        // Each case gets a generator of its own, so the settings one case turned do not reach the
        // next. The host and the listener have to be attached again each time, and before the
        // window opens.
        generator = std::make_unique<ZSignalGenerator>();
        if (c.host) AttachHost(c.assignable);
        Listen();
        Open();
        GeneratorEventCounter settingsEvents;
        generator->Event(16).Connect(&settingsEvents, &GeneratorEventCounter::On);
        // Cleared after opening, so that only the two turns below are counted.
        ownerChanges.count = 0;
        const float before = generator->currentHarmonics.magnitude[3];
        Turn("Slope", "40");
        Turn("Fullness", "90");
        EXPECT_DOUBLE_EQ(generator->targetHarmonics.Slope, 0.4);
        // Compared as booleans so that one line serves all cases: the new slope is in the current
        // settings exactly when the case commits.
        EXPECT_EQ(generator->currentHarmonics.Slope == 0.4, c.commits);
        // The generator is marked as changed and its harmonics as out of date in each case, even
        // when the host keeps the change from being committed.
        EXPECT_TRUE(generator->changed);
        EXPECT_TRUE(generator->harmonicsDirty);
        EXPECT_EQ(settingsEvents.count, 2);
        EXPECT_EQ(ownerChanges.count, 2);
        // Two turns were announced, but the second finds the first still waiting and adds nothing.
        // The run that follows therefore calls the listener once.
        EXPECT_EQ(PendingChanges(), 1); // one run pending at most
        ZPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(changes.count, 1);
        if (c.commits) {
            EXPECT_NE(generator->currentHarmonics.magnitude[3], before);
        }

        // "Random seed" commits in every case.
        harmonics->NewSeed();
        // In the last case the slope was still waiting in the target. Drawing a seed commits the
        // whole target, so the slope arrives in the current settings along with the seed.
        EXPECT_DOUBLE_EQ(generator->currentHarmonics.Slope, 0.4);
        EXPECT_EQ(PendingChanges(), 1);
        ZPendingEventQueue::Global().ExecuteAll();
        // The window goes before the next round replaces the generator it points to.
        harmonics.reset();
        changes.count = 0;
    }
}

TEST_F(HarmonicsWindowTest, TheSeedIsTheNextDrawOfTheSharedGenerator) {
    Open();
    // The random state is shared by the whole process. It is kept here and put back at the end, so
    // that this test does not alter the sequence for other users.
    const uint64_t saved = RandomState.load();
    uint64_t state = 0x123456789ABCull;
    RandomState = state;
    // The draw is predicted by stepping the local copy. The shared state keeps the starting value,
    // and NewSeed has to take the same step from it.
    const uint32_t expected = StepRandom(state);
    // A draw of 2^32 - 1 is the one that turns into 0, so the plain comparison below needs any
    // other number.
    ASSERT_NE(expected, 0xFFFFFFFFu);
    harmonics->NewSeed();
    EXPECT_EQ(generator->harmonicsSample.seed, (int64_t)expected);

    // A state whose next draw is 2^32 - 1 gives the seed 0: step back from
    // 0xFFFFFFFF0000 through the inverse of the multiplier modulo 2^48.
    const uint64_t a = 0x5DEECE66Dull, mask = 0xFFFFFFFFFFFFull;
    // Newton's iteration for the inverse. The multiplier is 1 modulo 4, so the starting value 1 is
    // right in its lowest 2 bits, and each round doubles that: 4, 8, 16, 32, 64. Five rounds
    // already cover the 48 bits. Unsigned overflow does no harm, since 2^48 divides 2^64.
    uint64_t inverse = 1;
    for (int i = 0; i < 6; ++i)
        inverse = (inverse * (2 - a * inverse)) & mask;
    ASSERT_EQ((a * inverse) & mask, 1u);
    // Solves a * s + 11 = 0xFFFFFFFF0000 modulo 2^48 for the state s. The step from s then ends in
    // a state whose upper 32 bits are all ones.
    RandomState = ((0xFFFFFFFF0000ull - 11) * inverse) & mask;
    harmonics->NewSeed();
    EXPECT_EQ(generator->harmonicsSample.seed, 0);
    RandomState = saved;
}

TEST_F(HarmonicsWindowTest, AnalysingAFileAndAFailingOneThatKeepsTheSample) {
    // One second of sound, which comes out as the 44100 samples expected below.
    const std::string saw = Sox("saw.wav", {"1", "sawtooth", "100"});
    // The first 30 bytes hold the 12 byte file header, the 8 byte header of the format chunk and
    // 10 bytes of its body, fewer than the 16 a format needs.
    disk.WriteFile("cut.wav", testsupport::ReadFileBytes(saw).substr(0, 30));
    Open();
    Listen();
    {
        // The answers are queued before the call, because AnalyseAudioFile returns only after its
        // file window has been answered. Done then tells that the expected window really came up.
        ModalAnswerer answerer(*headless);
        Pick(answerer, saw, "Analyse audio file");
        harmonics->AnalyseAudioFile();
        EXPECT_TRUE(answerer.Done());
    }
    // A reference, so the checks further down see the settings as the later loads leave them.
    ZHarmonicsSampleSettings& hs = generator->harmonicsSample;
    EXPECT_TRUE(harmonics->SampleLoaded());
    EXPECT_EQ(hs.sample.Length, 44100);
    EXPECT_EQ(hs.sampleFilePath.ToStdString(), saw);
    EXPECT_EQ(harmonics->SampleLayer.GetSource(), &hs.sample);
    EXPECT_TRUE(hs.sampleAvailable) << hs.analysisText.ToStdString();
    EXPECT_EQ(harmonics->LogEdit->GetText().ToStdString(), hs.analysisText.ToStdString());
    EXPECT_FALSE(hs.analysisText.IsEmpty());
    for (ZControl* shown : {(ZControl*)harmonics->AveragingKnob, (ZControl*)harmonics->DetectionModeSwitcher,
                            (ZControl*)harmonics->SampleGraph, (ZControl*)harmonics->LogEdit,
                            (ZControl*)harmonics->SampleRatioKnob})
        EXPECT_TRUE(shown->flags.visible) << shown->name.ToStdString();
    EXPECT_EQ(PendingChanges(), 1);
    // Emptied here so that the count of 0 after the broken file speaks for that file alone.
    ZPendingEventQueue::Global().ExecuteAll();

    // A broken file is reported and the analysed sample stays as it was.
    const float first = hs.sample.Channel(0)[100];
    {
        ModalAnswerer answerer(*headless);
        Pick(answerer, disk.Sub("cut.wav"), "Analyse audio file");
        std::string error;
        // The error window comes after the file window, so its answer is queued after the pick.
        // The text it showed is kept for the comparison below.
        AnswerError(answerer, &error);
        harmonics->AnalyseAudioFile();
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(error, "Error loading file \"" + disk.Sub("cut.wav") + "\".");
    }
    EXPECT_EQ(hs.sample.Length, 44100);
    // A buffer cleared or refilled by the failed load would show up in the length or in this
    // sample.
    EXPECT_EQ(hs.sample.Channel(0)[100], first);
    EXPECT_EQ(hs.sampleFilePath.ToStdString(), saw);
    EXPECT_TRUE(harmonics->AveragingKnob->flags.visible);
    EXPECT_EQ(PendingChanges(), 0);

    // Moving the marker analyses again and regenerates.
    hs.samplePosition = 0.6;
    // The mark's event is raised by hand. The position was written first, because the analysis has
    // to find the new value in the settings.
    ZNotifyEventArgs moved;
    harmonics->PositionMark.Changed.ExecuteImmediately(moved);
    EXPECT_EQ(PendingChanges(), 1);

    // A random preset drops the sample and hides the analyzer.
    harmonics->PostProcessRandomPreset();
    EXPECT_FALSE(harmonics->SampleLoaded());
    EXPECT_FALSE(harmonics->AveragingKnob->flags.visible);
    EXPECT_FALSE(harmonics->SampleGraph->flags.visible);
    // The ratio knob does not depend on the loaded sample: it has to agree with sampleAvailable,
    // whichever way the preset left that flag.
    EXPECT_EQ(harmonics->SampleRatioKnob->flags.visible, hs.sampleAvailable);
}

TEST_F(HarmonicsWindowTest, PresetsReloadTheNamedFileSilently) {
    const std::string saw = Sox("saw.wav", {"0.5", "sawtooth", "100"});
    // Cut inside its format chunk.
    disk.WriteFile("cut.wav", testsupport::ReadFileBytes(saw).substr(0, 30));
    const std::string fifo = disk.Sub("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Open();

    // The order matters. A file that loads comes before the FIFO and again before the device, so
    // each of these two has to empty a buffer that was full and not merely leave it empty.
    struct Case {
        std::string path;
        bool loads;
    } cases[] = {{saw, true},
                 {fifo, false},
                 {disk.Sub("missing.wav"), false},
                 {disk.Sub("cut.wav"), false},
                 {saw, true},
                 {"/dev/zero", false},
                 {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A reader stuck on the FIFO would wait for a writer: one comes after
        // a while, so that a fault fails the test instead of hanging it.
        std::atomic<bool> done{false};
        // The guard looks at the flag every 100 ms for up to 50 rounds, about 5 seconds, and
        // leaves early once the load is finished.
        std::thread guard([&] {
            for (int i = 0; i < 50 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (done) return;
            // Opened without blocking, the call fails at once when nobody reads the FIFO, so the
            // guard cannot get stuck itself. When a reader is waiting, the open lets it go on.
            const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        });
        const auto start = std::chrono::steady_clock::now();
        ZXMLItem preset;
        NamePath(preset, c.path);
        // Loading succeeds even when the named file cannot be read. No answers are queued here, as
        // the reload is meant to ask and report nothing.
        EXPECT_TRUE(harmonics->LoadPreset(preset));
        done = true;
        guard.join();
        // The limit lies below the guard's 5 seconds, so a load that needed the guard to set it
        // free fails here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        ZHarmonicsSampleSettings& hs = generator->harmonicsSample;
        // The path is kept whether or not the file loaded, so the setting is not lost along with
        // the sample.
        EXPECT_EQ(hs.sampleFilePath.ToStdString(), c.path);
        EXPECT_EQ(harmonics->SampleLoaded(), c.loads);
        if (!c.loads) {
            // Never half filled.
            EXPECT_EQ(hs.sample.Length, 0);
            EXPECT_EQ(hs.sample.StoredChannels(), 0);
        } else {
            EXPECT_EQ(hs.sample.Length, 22050);
        }
        EXPECT_EQ(harmonics->AveragingKnob->flags.visible, c.loads);
        EXPECT_EQ(harmonics->SampleGraph->flags.visible, c.loads);
        ZPendingEventQueue::Global().ExecuteAll();
    }

    // A window built on a generator whose settings name the FIFO comes up at once.
    harmonics.reset();
    // Only the path is left in the settings, so any sample found after opening would have to come
    // from the window's own reload.
    generator->harmonicsSample.sample.Clear();
    generator->harmonicsSample.sampleFilePath = ZString::FromUTF8(fifo);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> done{false};
    std::thread guard([&] {
        for (int i = 0; i < 50 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done) return;
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    });
    Open();
    // Set before the join, or the join would wait until the guard has finished its 5 seconds.
    done = true;
    guard.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_FALSE(harmonics->SampleLoaded());
}

TEST_F(HarmonicsWindowTest, PresetsHoldTheGeneratorSettingsAlone) {
    Open();
    generator->targetHarmonics.Noise = 0.3;
    generator->harmonicsSample.seed = 1234;
    ZXMLItem preset;
    ASSERT_TRUE(harmonics->SavePreset(preset, 1, harmonics.get(), true, ZString("Mine")));
    // Everything is moved before loading: the noise and the seed, which the preset has to bring
    // back, and the skew and the position, which it has to leave alone.
    generator->targetHarmonics.Noise = 0;
    generator->harmonicsSample.seed = 1;
    generator->target.skew = 0.2;
    generator->target.position = 3;
    ASSERT_TRUE(harmonics->LoadPreset(preset));
    EXPECT_DOUBLE_EQ(generator->targetHarmonics.Noise, 0.3);
    // Without a host the loaded settings are committed too and do not wait in the target.
    EXPECT_DOUBLE_EQ(generator->currentHarmonics.Noise, 0.3);
    EXPECT_EQ(generator->harmonicsSample.seed, 1234);
    EXPECT_DOUBLE_EQ(generator->target.skew, 0.2);
    EXPECT_DOUBLE_EQ(generator->target.position, 3);
    // The knob's caption has to match the text of its value, which shows that loading refreshed
    // the controls.
    EXPECT_EQ(ZCaptions::GetText(Value("Noise")->GetCaption()).ToStdString(),
              Value("Noise")->GetValue()->GetText().ToStdString());
}

} // namespace
} // namespace generatortest
