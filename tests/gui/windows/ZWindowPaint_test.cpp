// A window on the headless system, painted through the test style: the
// paint pass, invalidation, the window manager's tick and module, and the
// global settings file.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "graphics/ZDrawer.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"
#include "platform/perf/FloatControl.h"
#include "tests/gui/windows/WindowFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ZTestStyle.h"

namespace {

// A control that fills itself with its colour and records the clip of each paint.
class Swatch : public ZGenericControl {
public:
    // A solid block of colour whose place and size come from a rectangle with inclusive edges:
    // {10, 10, 59, 39} gives 50 x 30. Each paint logs its clip, which lets a test tell whether the
    // control was painted and which part of it.
    Swatch(ZControl* parent, ZColor color, ZRect rect) : ZGenericControl(parent, ZString("S")), color(color) {
        Position = ZPoint{rect.left, rect.top};
        Size = ZPoint{rect.Width(), rect.Height()};
        flags.sizeFollowsMinimum = false;
    }
    void Paint(ZDrawer* drawer) override {
        // Logged before the throw, so a paint that fails still leaves its clip behind.
        clips.push_back(drawer->GetClipRect());
        if (throwForeign) throw std::runtime_error("foreign");
        ZBitmap solid;
        solid.SetSize(ZSize{Size.x, Size.y});
        // The product is taken in 64 bits, so a large size cannot overflow the 32-bit coordinates.
        for (int64_t i = 0; i < (int64_t)Size.x * Size.y; ++i)
            solid.GetPixels()[i] = color;
        drawer->BitBlt(ZRect{0, 0, Size.x - 1, Size.y - 1}, solid, ZPoint{0, 0}, 255, kBlendCopy);
    }
    ZColor color;
    std::vector<ZRect> clips;
    bool throwForeign = false;
};

using windowtest::TempHome;

// Record is a free function with no object to write to, so the texts land here. The vector
// outlives a test and must be cleared before use.
std::vector<std::string> reported;
void Record(const ZString& text) {
    reported.push_back(text.ToStdString());
}

// Builds a whole GUI on the headless system: the module with its manager, a window of 200 x 100,
// swatches a and b in it and c inside b. SetUp ends with a first paint, so a test starts with
// nothing pending and with that paint still in the logs. Nothing happens by itself afterwards:
// time moves by AdvanceTime, and messages run in ProcessPendingMessages.
class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global to the process; TearDown puts them back once the module is gone.
        saved = GlobalSettings();
        module = std::make_unique<ZWindowsModule>();
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        // The module takes over the system below, so this plain pointer is the test's access to it
        // and is valid only while the manager lives.
        headless = system.get();
        headless->SetTime(1000);
        style = new ZTestStyle; // the manager deletes it with its last reference
        module->InitializeGui(nullptr, style, std::move(system));
        window.reset(new ZGenericControl(module->GetRootControl(), ZString("W")));
        window->Size = ZPoint{200, 100};
        window->flags.sizeFollowsMinimum = false;
        a = new Swatch(window.get(), ZColor(0xFFFF0000), ZRect{10, 10, 59, 39});
        b = new Swatch(window.get(), ZColor(0xFF00FF00), ZRect{100, 20, 139, 59});
        // Placed relative to b: 5, 5 in b is 105, 25 in the window.
        c = new Swatch(b, ZColor(0xFF0000FF), ZRect{5, 5, 14, 14});
        // The position 50, 60 does not last: the relayout below centres the window.
        headless->CreateNativeWindow(window.get(), ZString("W"), true, ZPoint{50, 60}, ZSize{200, 100},
                                     false);
        ZWindows::Get()->AddWindow(window.get());
        window->RelayoutWindow();
        headless->Show(window.get());
        Paint();
    }
    void TearDown() override {
        // The window sits under the module's root control, so it goes first. A test may already
        // have reset both; resetting an empty pointer does nothing.
        window.reset();
        module.reset();
        GlobalSettings() = saved;
    }
    // A tick's flush and the paint it causes.
    int32_t Paint() {
        // Invalidation only gathers a pending rectangle in the window. The flush hands it to the
        // system, and processing the messages then brings the paint; without the flush there would
        // be nothing to process.
        window->FlushInvalidRect();
        return headless->ProcessPendingMessages();
    }
    void ClearLogs() {
        style->painted.clear();
        // Touches all three swatches, so it must not be called once a test has deleted one of
        // them.
        for (Swatch* s : {a, b, c})
            s->clips.clear();
    }

    TempHome home;
    ZGlobalSettingValues saved;
    std::unique_ptr<ZWindowsModule> module;
    ZHeadlessWindowSystem* headless = nullptr;
    ZTestStyle* style = nullptr;
    std::unique_ptr<ZGenericControl> window;
    Swatch *a, *b, *c;
};

TEST_F(Windows, AWindowPaintsItsTreeIntoItsBitmap) {
    // Parents come before their children and siblings in the order they were created, so c ends up
    // on top of b.
    EXPECT_EQ(style->painted, (std::vector<ZControl*>{window.get(), a, b, c}));
    ZBitmap shot;
    ASSERT_TRUE(headless->GetScreenShot(window.get(), shot));
    ASSERT_EQ(shot.GetWidth(), 200);
    ASSERT_EQ(shot.GetHeight(), 100);
    // The golden image: black window, red and green swatches, blue inside green.
    int32_t wrong = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            // The tests run from back to front and the last match wins, as in the painting: a
            // point in c is also in b and ends up blue.
            uint32_t expected = 0xFF000000;
            if (x >= 10 && x <= 59 && y >= 10 && y <= 39) expected = 0xFFFF0000;
            if (x >= 100 && x <= 139 && y >= 20 && y <= 59) expected = 0xFF00FF00;
            if (x >= 105 && x <= 114 && y >= 25 && y <= 34) expected = 0xFF0000FF;
            // Counted and checked once, so a broken image gives one failure and not up to 20000.
            wrong += shot.GetPixels()[y * 200 + x].value != expected;
        }
    EXPECT_EQ(wrong, 0);
    // A new size makes the bitmap anew and paints the whole window.
    style->painted.clear();
    window->Size = ZPoint{150, 80};
    window->Repaint();
    Paint();
    ASSERT_TRUE(headless->GetScreenShot(window.get(), shot));
    EXPECT_EQ(shot.GetWidth(), 150);
    EXPECT_EQ(shot.GetHeight(), 80);
    // Row 15, column 15 lies in the red swatch; the row length is now the new width of 150.
    EXPECT_EQ(shot.GetPixels()[15 * 150 + 15].value, 0xFFFF0000u);
}

TEST_F(Windows, InvalidationMergesClipsAndSkipsHiddenControls) {
    ClearLogs();
    a->Invalidate();
    // With exclusive edges a is {10, 10, 60, 40} and c is {105, 25, 115, 35}; the union takes its
    // right edge from c and its bottom from a.
    c->Invalidate();
    // Two rectangles far apart: one pending rectangle over both (exclusive edges).
    EXPECT_EQ(window->PendingInvalidRect, (ZRect{10, 10, 115, 40}));
    EXPECT_EQ(Paint(), 1);
    // The merged rectangle also crosses b and the window, but only the controls that were marked
    // dirty paint.
    EXPECT_EQ(style->painted, (std::vector<ZControl*>{a, c}));
    EXPECT_EQ(c->clips, (std::vector<ZRect>{{0, 0, 9, 9}}));

    ClearLogs();
    ZRect r{-10, -10, 9, 9}; // partly outside: only the part inside is repainted
    a->InvalidateRect(r);
    // The caller's rectangle is itself cut to the control.
    EXPECT_EQ(r, (ZRect{0, 0, 9, 9}));
    Paint();
    EXPECT_EQ(a->clips, (std::vector<ZRect>{{0, 0, 9, 9}}));
    ZRect empty;
    a->InvalidateRect(empty);
    EXPECT_EQ(window->PendingFlag, 0);

    ClearLogs();
    // Hidden after it was marked: the pass must skip c and still empty its dirty rectangle, or the
    // old mark would linger until c is shown again.
    c->Invalidate();
    c->flags.visible = false;
    b->Invalidate();
    Paint();
    EXPECT_EQ(style->painted, (std::vector<ZControl*>{b}));
    EXPECT_TRUE(c->DirtyRect.IsEmpty());

    // A parent repaints its children where it is dirty.
    ClearLogs();
    c->flags.visible = true;
    ZRect part{0, 0, 9, 9};
    b->InvalidateRect(part);
    Paint();
    EXPECT_EQ(style->painted, (std::vector<ZControl*>{b, c}));
    // The dirty part of b is 0 to 9 and c begins at 5, so 5 to 9 overlap, which is 0 to 4 in c's
    // own coordinates.
    EXPECT_EQ(c->clips, (std::vector<ZRect>{{0, 0, 4, 4}}));

    // In whole-window repaint every displayed control paints each pass.
    ClearLogs();
    window->flags.wholeWindowRepaint = true;
    a->Invalidate();
    Paint();
    EXPECT_EQ(style->painted, (std::vector<ZControl*>{window.get(), a, b, c}));
}

TEST_F(Windows, AForeignExceptionEndsThePaintPassOnly) {
    ClearLogs();
    reported.clear();
    // The old hook is kept and put back after the paint, so other tests report as before.
    const ZUnknownExceptionHook old = SetUnknownExceptionHook(&Record);
    a->throwForeign = true;
    a->Invalidate();
    b->Invalidate();
    Paint();
    SetUnknownExceptionHook(old);
    EXPECT_EQ(reported, (std::vector<std::string>{"SYSTEM EXCEPTION! ZControl::PerformPaintDispatch"}));
    // Both were dirty, but a comes first in the order, so b never got its turn.
    EXPECT_TRUE(b->clips.empty()); // the pass ended
    a->throwForeign = false;
    b->Invalidate();
    Paint();
    // The failed pass must not block later ones: b paints again, and this is its first clip since
    // the logs were cleared.
    EXPECT_EQ(b->clips.size(), 1u);
}

TEST_F(Windows, RelayoutCentresOnceAndAsksTheSystem) {
    EXPECT_FALSE(window->flags.moveToScreenCentre); // centred at the first relayout
    // The centre of the work area is 959, 539; half of 200 x 100 taken off gives 859, 489.
    EXPECT_EQ(window->Position, (ZPoint{859, 489}));
    EXPECT_EQ(headless->GetWindowRect(window.get()), (ZRect{859, 489, 1058, 588}));
    EXPECT_EQ(window->GetWorkAreaSizeScaled(), (ZSize{1920, 1080}));
    headless->SetSystemScale(2.0);
    headless->RefreshScale(window.get());
    EXPECT_EQ(headless->GetWindowScale(window.get()), 2.0);
    EXPECT_EQ(window->Size, (ZPoint{400, 200})); // rescaled with the monitor
    // The scaled work area is the real one divided by the scale, 1920 / 2 by 1080 / 2, while the
    // window's own size was multiplied by it.
    EXPECT_EQ(window->GetWorkAreaSizeScaled(), (ZSize{960, 540}));
    // Input right after a hide is dropped for 100 ms.
    headless->AdvanceTime(5);
    headless->Hide(window.get());
    EXPECT_EQ(ZWindows::Get()->hideTime, headless->GetTime());
    EXPECT_EQ(ZWindows::Get()->ignoreUntil, headless->GetTime() + 100);
    headless->Show(window.get());
    // A window that may not be maximized is restored by its relayout.
    headless->Maximize(window.get());
    window->HelpFlags = 0;
    window->RelayoutWindow();
    EXPECT_FALSE(headless->IsMaximized(window.get()));
}

struct Flag : ZEventReceiver {
    std::atomic<int> runs{0};
    void On(ZNotifyEventArgs&) { ++runs; }
};

TEST_F(Windows, TheTickRunsPostedEventsAndFlushesRepaints) {
    ZWindows* manager = ZWindows::Get();
    // 25 ms is 1000 / 40, the default rate.
    EXPECT_EQ(manager->GetTimer().GetPeriod(), 25);
    Flag flag;
    ZEvent<ZNotifyEventArgs> event;
    event.Connect(&flag, &Flag::On);
    // Posting from another thread only queues the event. The join makes sure it is in the queue
    // before the messages are processed, so the zero below is about the missing tick and not about
    // timing.
    std::thread worker([&] {
        ZNotifyEventArgs args;
        event.Post(&ZPendingEventQueue::Global(), args);
    });
    worker.join();
    headless->ProcessPendingMessages();
    EXPECT_EQ(flag.runs, 0); // not before the tick
    ClearLogs();
    manager->AddTickControl(a);
    // Both modes are switched off by hand, so finding them on afterwards shows that the tick sets
    // them.
    platform::SetFlushToZero(false);
    platform::SetDenormalsAreZero(false);
    headless->AdvanceTime(25);
    headless->ProcessPendingMessages(); // the tick, then the paint it flushed
    EXPECT_EQ(flag.runs, 1);
    EXPECT_EQ(style->painted, (std::vector<ZControl*>{a}));
    EXPECT_TRUE(platform::IsFlushToZero() && platform::AreDenormalsZero());
    delete a; // a destroyed tick control leaves the list
    // One more tick with a gone: a pointer left in the list would be used here.
    headless->AdvanceTime(25);
    headless->ProcessPendingMessages();
}

TEST_F(Windows, ModulesShareOneManager) {
    ZWindows* manager = ZWindows::Get();
    {
        // Lives only in this block. Its end drops the count from 2 to 1, and the manager must
        // survive that.
        ZWindowsModule second;
        EXPECT_EQ(ZWindows::Get(), manager);
        EXPECT_EQ(manager->referenceCount, 2);
        second.InitializeGui(nullptr, nullptr, nullptr); // the installed system stays
        EXPECT_EQ(manager->GetWindowSystem(), headless);
    }
    EXPECT_EQ(ZWindows::Get(), manager);
    ZControl* root = module->GetRootControl();
    // A second initialization of the same module changes nothing: root control and style stay as
    // they were.
    module->InitializeGui(nullptr, nullptr, nullptr);
    EXPECT_EQ(module->GetRootControl(), root);
    EXPECT_EQ(module->GetStyle(), style);
    window.reset();
    module.reset();
    // The last module takes the manager with it.
    EXPECT_EQ(ZWindows::Get(), nullptr);
}

// --- Global settings ---

class Settings : public ::testing::Test {
protected:
    void SetUp() override { saved = GlobalSettings(); }
    void TearDown() override { GlobalSettings() = saved; }
    ZGlobalSettingValues saved;
    TempHome temp;
    // Refers into temp and so has to be declared after it.
    testsupport::TempFolder& home = temp.folder;
};

// Changes the element in place and returns it, so calls can be nested to set several attributes.
ZXMLItem& With(ZXMLItem& e, const char* name, const char* value) {
    e.SetAttribute(ZHashedName::FromNarrow(name), ZVariant(ZString::FromNarrow(value)));
    return e;
}

TEST_F(Settings, ReadingTakesDefaultsAndBoundsTheTickRate) {
    ZXMLItem root(ZString("GPU"));
    ZGlobalSettings(kGlobalSettingsRead, With(With(root, "HDPI", "yes"), "FPS", "0"));
    const ZGlobalSettingValues& v = GlobalSettings();
    EXPECT_EQ(v.enableOpenGL, 1);
    EXPECT_FALSE(v.hdpi); // a word is no number
    EXPECT_EQ(v.GetTickPeriod(), 25);
    // The value for a missing attribute. It differs from the built-in 10000 that the saving test
    // finds in its file.
    EXPECT_EQ(v.sampleMaxMemory, 4000);
    EXPECT_EQ(v.sampleRoot.ToStdString(), GetDefaultSampleRoot().ToStdString());
    // The period is 1000 / fps in whole milliseconds, so 30 gives 33. Zero and negative rates take
    // 25, and 5000, which would round down to 0, is held at 1.
    const struct {
        int32_t fps, period;
    } rates[] = {{-5, 25}, {0, 25}, {20, 50}, {30, 33}, {1000, 1}, {5000, 1}};
    for (const auto& r : rates) {
        GlobalSettings().fps = r.fps;
        EXPECT_EQ(GlobalSettings().GetTickPeriod(), r.period) << r.fps;
    }
    ZXMLItem gone(ZString("GPU"));
    // A folder that does not exist is not taken over; the default root is used instead. The
    // existing folder below is accepted.
    ZGlobalSettings(kGlobalSettingsRead, With(gone, "SampleRoot", home.Sub("missing").c_str()));
    EXPECT_EQ(GlobalSettings().sampleRoot.ToStdString(), GetDefaultSampleRoot().ToStdString());
    ZXMLItem there(ZString("GPU"));
    ZGlobalSettings(kGlobalSettingsRead, With(there, "SampleRoot", home.Path().c_str()));
    EXPECT_EQ(GlobalSettings().sampleRoot.ToStdString(), home.Path());
}

TEST_F(Settings, SavingWritesWhatDiffersAndKeepsWhatItDoesNotKnow) {
    GlobalSettings() = ZGlobalSettingValues();
    const std::string path = ZWindows::GetGlobalSettingsPath().ToStdString();
    {
        ZWindowsModule module; // no file: built-in values
        module.InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
        EXPECT_EQ(GlobalSettings().enableOpenGL, 1); // the headless system never tries OpenGL
        ZWindows::Get()->SaveGlobalSettings();
    }
    ZXMLItem written;
    written.LoadFile(ZString::FromNarrow(path.c_str()));
    EXPECT_EQ(written.GetName().ToStdString(), "GPU");
    // Saving compares with the defaults for reading: 10000 is not 4000 and is written, while
    // Enable and FPS match theirs and are left out.
    EXPECT_EQ(written.GetAttributeText(ZHashedName::FromNarrow("SampleMaxMemory")).ToStdString(), "10000");
    EXPECT_FALSE(written.HasAttribute(ZHashedName::FromNarrow("Enable")));
    EXPECT_FALSE(written.HasAttribute(ZHashedName::FromNarrow("FPS")));

    // WriteFile wants a path inside the folder, so the folder's own path and the separator are cut
    // off.
    home.WriteFile(path.substr(home.Path().size() + 1),
                   "<GPU Doc=\"1\" Mine=\"x\" FPS=\"20\" Enable=\"0\" TabletMode=\"1\"/>");
    {
        ZWindowsModule module;
        ZWindows* manager = ZWindows::Get();
        // The file is read when the module is constructed; InitializeGui is not called in this
        // block. FPS 20 gives the period of 1000 / 20 = 50 below.
        EXPECT_EQ(manager->documentationMode, 1);
        EXPECT_EQ(manager->GetTimer().GetPeriod(), 50);
        EXPECT_EQ(GlobalSettings().enableOpenGL, 0);
        // Both go back to their defaults, so saving has to remove attributes that the file already
        // holds.
        GlobalSettings().tabletMode = false;
        GlobalSettings().fps = 40;
        manager->SaveGlobalSettings();
        // Saving also applies the new rate to the running timer: 1000 / 40 = 25.
        EXPECT_EQ(manager->GetTimer().GetPeriod(), 25);
    }
    ZXMLItem again;
    again.LoadFile(ZString::FromNarrow(path.c_str()));
    EXPECT_EQ(again.GetAttributeText(ZHashedName::FromNarrow("Doc")).ToStdString(), "1");
    EXPECT_EQ(again.GetAttributeText(ZHashedName::FromNarrow("Mine")).ToStdString(), "x");
    EXPECT_EQ(again.GetAttributeText(ZHashedName::FromNarrow("Enable")).ToStdString(), "0");
    EXPECT_FALSE(again.HasAttribute(ZHashedName::FromNarrow("TabletMode")));
    EXPECT_FALSE(again.HasAttribute(ZHashedName::FromNarrow("FPS")));
}

} // namespace
