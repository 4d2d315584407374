// tessaray_driven: the program as `tessaray` starts it (the same services,
// the same module, the same window system on the display), with one thread
// more that plays the user at its window: it looks at the window through the
// GUI thread's request queue, takes a screenshot through the window system,
// and gives its input as SDL events pushed into the program's event queue,
// as the display would. What it saw goes to a report file; the test reads
// that, the exit status and the files the program left.
//
//   TESSARAY_DRIVER_SCENARIO  "close": look at the window, then press "Close";
//                             "install": choose DemoSynth, press
//                             "INSTALL / CHANGE", answer every box with its
//                             first button until the install has finished,
//                             then press "Close";
//                             "measure": as "close", noting when the window
//                             was first seen shown and painted ("shown_ns",
//                             the monotonic clock), when its first frame with
//                             the window complete was presented
//                             ("first_present_ns", noted on the GUI thread at
//                             the present itself), and timing whole-window
//                             repaints against the repaint after the pointer
//                             enters "Repair installation" (for the start-up
//                             benchmark).
//   TESSARAY_DRIVER_OUT       folder for "report.txt" and "window.png".
//   TESSARAY_DRIVER_COMPARE_FRAMES  with "measure": the screen's pixels of the
//                             window (XGetImage) read at that first present
//                             are compared with those read when "shown_ns" is
//                             noted and with the screenshot, over the window
//                             and over the catalogue's plug-in panels
//                             ("..._differs": pixels and the rectangle around
//                             them); that frame goes to "first_present.png".

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ZInstallerWindow.h"
#include "app/ZPluginsTab.h"
#include "app/ZProgramStart.h"
#include "app/ZTabsPanel.h"
#include "graphics/ZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZTabSet.h"
#include "gui/markup/ZCaptions.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZWindows.h"
#include "io/ZLibraryState.h"

// Last: X's macros (None, Status, ...) would reach the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// SDL's desktop-bus connection keeps allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Report {
public:
    explicit Report(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}
    ~Report() {
        if (file_) std::fclose(file_);
    }
    void Line(const std::string& line) {
        if (!file_) return;
        std::fprintf(file_, "%s\n", line.c_str());
        std::fflush(file_);
    }

private:
    FILE* file_;
};

// Runs the call on the GUI thread, this thread waiting for its result.
template <class Result> Result OnGui(const std::function<Result()>& call) {
    Result result{};
    // Once the run has ended there is no GUI thread to ask.
    if (ZGuiRequests::IsGuiThread()) return result;
    ZGuiRequests::Run([&] { result = call(); });
    return result;
}

// Polls the condition on the GUI thread until it holds or the time is up.
bool WaitOnGui(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (OnGui<bool>(condition)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

ZSdlWindowSystem* Sdl() {
    return dynamic_cast<ZSdlWindowSystem*>(ZWindows::GetWindowSystemOrNull());
}

// Where to click a control: its window's SDL id and the control's middle.
struct Target {
    uint32_t windowId = 0;
    int32_t x = 0, y = 0;
};

Target TargetOf(ZControl* control) {
    Target target;
    ZSdlWindowSystem* sdl = Sdl();
    if (!sdl || !control) return target;
    if (SDL_Window* native = sdl->GetSdlWindow(control->Window)) target.windowId = SDL_GetWindowID(native);
    const ZSize size = control->GetEffectiveSize();
    target.x = control->Origin.x + size.width / 2;
    target.y = control->Origin.y + size.height / 2;
    return target;
}

// A left click as the display gives it: the pointer moves there, the button
// goes down and up.
void PushClick(const Target& target) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = target.windowId;
    e.motion.x = target.x;
    e.motion.y = target.y;
    SDL_PushEvent(&e);
    std::this_thread::sleep_for(30ms);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = target.windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = target.x;
    e.button.y = target.y;
    SDL_PushEvent(&e);
    std::this_thread::sleep_for(60ms);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

std::string Text(const ZCaptionPtr& caption) {
    return ZCaptions::GetText(caption).ToStdString();
}

std::string StatusText() {
    auto* status = dynamic_cast<ZCaptionControl*>(MainWindow->GetControl(ZInstallerControl::StatusCaption));
    return status ? Text(status->GetCaption()) : std::string("(no status caption)");
}

// A message box shown over the window, if any.
ZMessageBox* ShownBox() {
    ZWindows* windows = ZWindows::Get();
    if (!windows) return nullptr;
    for (ZControl* window : windows->GetWindows())
        if (auto* box = dynamic_cast<ZMessageBox*>(window); box && box->IsWindowVisible()) return box;
    return nullptr;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The window's pixels as the X server has them (0xRRGGBB, rows top down);
// empty when they cannot be read.
std::vector<uint32_t> ScreenPixels(ZControl* window, int32_t& width, int32_t& height) {
    std::vector<uint32_t> pixels;
    ZSdlWindowSystem* sdl = Sdl();
    SDL_Window* native = sdl ? sdl->GetSdlWindow(window) : nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!native || !SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11) return pixels;
    SDL_GetWindowSize(native, &width, &height);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, (unsigned)width,
                              (unsigned)height, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize((size_t)width * (size_t)height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[(size_t)y * (size_t)width + (size_t)x] = (uint32_t)XGetPixel(image, x, y) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
}

// How many pixels of two frames of the given width differ within the
// rectangle, and the rectangle around them ("-1" when the frames cannot be
// compared).
std::string Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t width,
                      ZRect within = ZRect{0, 0, INT32_MAX, INT32_MAX}) {
    if (a.size() != b.size() || a.empty() || width <= 0) return "-1";
    int64_t count = 0;
    ZRect around{INT32_MAX, INT32_MAX, -1, -1};
    for (size_t i = 0; i < a.size(); ++i) {
        const int32_t x = (int32_t)(i % (size_t)width), y = (int32_t)(i / (size_t)width);
        if (a[i] == b[i] || x < within.left || x > within.right || y < within.top || y > within.bottom)
            continue;
        ++count;
        around = ZRect{std::min(around.left, x), std::min(around.top, y), std::max(around.right, x),
                       std::max(around.bottom, y)};
    }
    if (count == 0) return "0";
    return std::to_string(count) + " " + std::to_string(around.left) + " " + std::to_string(around.top) +
           " " + std::to_string(around.right) + " " + std::to_string(around.bottom);
}

// The first present of the main window at which it was complete and shown
// with no box over it: the frame a user waits for at the start. Noted on
// the GUI thread by the window system's present hook.
std::atomic<int64_t> firstPresentNs{0};
// Presents of the main window after that one.
std::atomic<int32_t> laterPresents{0};
bool compareFrames = false;
std::vector<uint32_t> firstPresentFrame;
int32_t firstPresentWidth = 0, firstPresentHeight = 0;

void NotePresent(ZControl* window) {
    if (!MainWindow || window != MainWindow) return;
    if (firstPresentNs.load(std::memory_order_relaxed) != 0) {
        laterPresents.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (!MainWindow->IsComplete() || !MainWindow->IsWindowVisible() || ShownBox()) return;
    firstPresentNs.store(NowNs());
    if (compareFrames) firstPresentFrame = ScreenPixels(window, firstPresentWidth, firstPresentHeight);
}

// Where the catalogue's plug-ins are shown: around their panels.
ZRect CatalogueRect() {
    ZRect around{INT32_MAX, INT32_MAX, -1, -1};
    for (const ZPluginsTab::EntryView& entry : MainWindow->pluginsTab->entries) {
        const ZControl* panel = MainWindow->PluginPanel(*entry.plugin);
        if (!panel) continue;
        const ZSize size = panel->GetEffectiveSize();
        around = ZRect{std::min(around.left, panel->Origin.x), std::min(around.top, panel->Origin.y),
                       std::max(around.right, panel->Origin.x + size.width - 1),
                       std::max(around.bottom, panel->Origin.y + size.height - 1)};
    }
    return around;
}

bool Blank(const ZBitmap& shot) {
    if (shot.GetWidth() == 0 || shot.GetHeight() == 0) return true;
    const ZColor first = shot.GetRow(0)[0];
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
            if (shot.GetRow(y)[x] != first) return false;
    return true;
}

class Driver {
public:
    Driver(std::string scenario, std::string out)
        : scenario_(std::move(scenario)), out_(std::move(out)), report_(out_ + "/report.txt") {}

    void Run() {
        // Until the program's run records its GUI thread, every thread would
        // count as it: a request would run here.
        const auto end = Clock::now() + 60s;
        while (ZGuiRequests::IsGuiThread() && Clock::now() < end)
            std::this_thread::sleep_for(20ms);
        if (!WaitForWindow()) return Fail("the main window did not open");
        report_.Line("step window open");
        if (!LookAtWindow()) return;
        if (scenario_ == "install" && !Install()) return;
        if (scenario_ == "measure") TimeRepaints();
        report_.Line("status " + OnGui<std::string>(StatusText));
        report_.Line("step close");
        PushClick(OnGui<Target>([] { return TargetOf(MainWindow->closeButton); }));
        report_.Line("step done");
    }

private:
    void Fail(const std::string& why) { report_.Line("error " + why); }

    // On the GUI thread, once the window is complete and shown: when it has
    // nothing left to paint its frame is on the screen now, else its
    // pending paint is presented first. Noted in the same request that saw
    // the window complete: by a second one the display's events for the
    // mapping (an expose, the size) have come and the window is painted
    // again, which the bare program it is compared with never waits for.
    void NoteShownFrame() {
        MainWindow->FlushInvalidRect();
        const ZNativeWindowData* data = ZWindowSystemBase::GetData(MainWindow);
        if (!data || !data->invalid.IsEmpty()) PaintPending();
        report_.Line("shown_ns " + std::to_string(NowNs()));
        report_.Line("first_present_ns " + std::to_string(firstPresentNs.load()));
        report_.Line("presents_before_shown " + std::to_string(laterPresents.load()));
        if (compareFrames) {
            int32_t width = 0, height = 0;
            const std::vector<uint32_t> shown = ScreenPixels(MainWindow, width, height);
            report_.Line("first_present_size " + std::to_string(firstPresentWidth) + " " +
                         std::to_string(firstPresentHeight));
            report_.Line("first_present_vs_shown_differs " + Differing(firstPresentFrame, shown, width));
            const ZRect catalogue = CatalogueRect();
            report_.Line("catalogue " + std::to_string(catalogue.left) + " " + std::to_string(catalogue.top) +
                         " " + std::to_string(catalogue.right) + " " + std::to_string(catalogue.bottom));
            report_.Line("first_present_vs_shown_catalogue_differs " +
                         Differing(firstPresentFrame, shown, width, catalogue));
        }
    }

    static void PaintPending() {
        MainWindow->FlushInvalidRect();
        Sdl()->ProcessPendingMessages();
    }

    // The pointer moved within the window through SDL's queue, and the paint
    // that follows.
    static void MovePointer(ZPoint point) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(Sdl()->GetSdlWindow(MainWindow));
        e.motion.x = point.x;
        e.motion.y = point.y;
        SDL_PushEvent(&e);
        Sdl()->ProcessPendingMessages();
        PaintPending();
    }

    // Whole-window repaints against the repaint after the pointer enters
    // "Repair installation" from a place where nothing reacts to it, in
    // rounds of one each (TESSARAY_DRIVER_ROUNDS, default 41), the order
    // alternating: the medians of both, the quartiles of the enter, and the
    // median of the rounds' ratios (a drift of the machine reaches both
    // sides of a round alike).
    void TimeRepaints() {
        const char* given = std::getenv("TESSARAY_DRIVER_ROUNDS");
        const int rounds = std::clamp(given ? std::atoi(given) : 41, 1, 100000);
        OnGui<bool>([this, rounds] {
            const Target button = TargetOf(MainWindow->pluginsTab->repairButton);
            const ZPoint away{button.x, MainWindow->tabsPanel->tabSet->Origin.y - 4};
            const auto us = [](Clock::time_point from) {
                return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
            };
            std::vector<double> whole, enter, ratio;
            for (int i = 0; i < rounds; ++i) {
                double w = 0, e = 0;
                for (int step = 0; step < 2; ++step) {
                    if ((step == 0) == (i % 2 == 0)) {
                        const auto t0 = Clock::now();
                        MainWindow->Invalidate();
                        PaintPending();
                        w = us(t0);
                    } else {
                        MovePointer(away);
                        const auto t0 = Clock::now();
                        MovePointer(ZPoint{button.x, button.y});
                        e = us(t0);
                    }
                }
                whole.push_back(w);
                enter.push_back(e);
                ratio.push_back(w / std::max(e, 1e-3));
            }
            const auto at = [](std::vector<double> v, double share) {
                std::sort(v.begin(), v.end());
                return v[std::min(v.size() - 1, (size_t)(share * (double)v.size()))];
            };
            report_.Line("repaint_whole_us " + std::to_string(at(whole, 0.5)));
            report_.Line("repaint_enter_us " + std::to_string(at(enter, 0.5)));
            report_.Line("repaint_enter_quartiles_us " + std::to_string(at(enter, 0.25)) + " " +
                         std::to_string(at(enter, 0.75)));
            report_.Line("repaint_ratio " + std::to_string(at(ratio, 0.5)));
            report_.Line("repaint_rounds " + std::to_string(rounds));
            return true;
        });
    }

    // A box that comes up while the window is built is noted and closed
    // with its first button, as a user would.
    bool WaitForWindow() {
        const auto end = Clock::now() + 90s;
        while (Clock::now() < end) {
            std::string box;
            Target button;
            const bool open = OnGui<bool>([&] {
                if (!MainWindow) return false;
                if (ZMessageBox* shown = ShownBox()) {
                    box = CaptionLogText(shown->textStatic->GetCaption()).ToStdString();
                    button = TargetOf(shown->GetButton(0));
                    return false;
                }
                if (!MainWindow->IsComplete() || !MainWindow->IsWindowVisible()) return false;
                if (scenario_ == "measure") NoteShownFrame();
                return true;
            });
            if (open) return true;
            if (!box.empty()) {
                report_.Line("startbox " + box);
                CloseBox(button);
            }
            std::this_thread::sleep_for(scenario_ == "measure" ? 2ms : 50ms);
        }
        return false;
    }

    bool LookAtWindow() {
        const bool ready = OnGui<bool>([this] {
            ZSdlWindowSystem* sdl = Sdl();
            if (!sdl) return false;
            const ZNativeWindowData* data = ZWindowSystemBase::GetData(MainWindow);
            report_.Line(std::string("opengl ") + (data && data->openGLDrawer ? "1" : "0"));
            const ZSize size = MainWindow->GetEffectiveSize();
            report_.Line("window " + std::to_string(size.width) + " " + std::to_string(size.height));
            ZTabSet& tabs = *MainWindow->tabsPanel->tabSet;
            for (int32_t i = 0; i < tabs.GetTabCount(); ++i) {
                ZRect r = tabs.GetTabCaptionRect(tabs.GetTabRect(i));
                r = ZRect{r.left + tabs.Origin.x, r.top + tabs.Origin.y, r.right + tabs.Origin.x,
                          r.bottom + tabs.Origin.y};
                report_.Line("tab " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                             std::to_string(r.right) + " " + std::to_string(r.bottom) + " " +
                             Text(tabs.GetTab(i)->caption));
            }
            for (const ZPluginsTab::EntryView& entry : MainWindow->pluginsTab->entries)
                report_.Line("plugin " + entry.plugin->name.ToStdString());
            return true;
        });
        if (!ready) {
            Fail("the window system is not SDL's");
            return false;
        }
        // The first frames may still be on their way.
        ZBitmap shot;
        const bool painted = WaitOnGui(
            [&] {
                shot = ZBitmap();
                return Sdl()->GetScreenShot(MainWindow, shot) && !Blank(shot);
            },
            20s);
        if (!painted) {
            Fail("the screenshot stayed blank");
            return false;
        }
        shot.SavePNGFile(ZString::FromUTF8(out_ + "/window.png"));
        if (compareFrames) {
            std::vector<uint32_t> kept((size_t)shot.GetWidth() * (size_t)shot.GetHeight());
            for (int32_t y = 0; y < shot.GetHeight(); ++y)
                for (int32_t x = 0; x < shot.GetWidth(); ++x)
                    kept[(size_t)y * (size_t)shot.GetWidth() + (size_t)x] =
                        shot.GetRow(y)[x].value & 0xFFFFFFu;
            report_.Line("first_present_vs_screenshot_differs " +
                         Differing(firstPresentFrame, kept, shot.GetWidth()));
            report_.Line("first_present_vs_screenshot_catalogue_differs " +
                         Differing(firstPresentFrame, kept, shot.GetWidth(), OnGui<ZRect>(CatalogueRect)));
            ZBitmap first;
            if (firstPresentFrame.size() == (size_t)firstPresentWidth * (size_t)firstPresentHeight)
                first.SetSize(ZSize{firstPresentWidth, firstPresentHeight});
            for (int32_t y = 0; y < first.GetHeight(); ++y)
                for (int32_t x = 0; x < first.GetWidth(); ++x)
                    first.GetRow(y)[x] = ZColor(
                        firstPresentFrame[(size_t)y * (size_t)firstPresentWidth + (size_t)x] | 0xFF000000u);
            first.SavePNGFile(ZString::FromUTF8(out_ + "/first_present.png"));
        }
        report_.Line("screenshot " + std::to_string(shot.GetWidth()) + " " +
                     std::to_string(shot.GetHeight()));
        return true;
    }

    bool Install() {
        ZPluginEntry* synth = OnGui<ZPluginEntry*>([] {
            for (ZPluginEntry* plugin : MainWindow->state.catalogue.pluginEntries)
                if (plugin->name.ToStdString() == "DemoSynth") return plugin;
            return (ZPluginEntry*)nullptr;
        });
        if (!synth) {
            Fail("no DemoSynth entry");
            return false;
        }
        PushClick(OnGui<Target>([synth] { return TargetOf(MainWindow->PluginPanel(*synth)); }));
        if (!WaitOnGui([synth] { return synth->IsSelected(); }, 10s)) {
            Fail("a click on DemoSynth did not select it");
            return false;
        }
        report_.Line("step selected");
        PushClick(OnGui<Target>([] { return TargetOf(MainWindow->pluginsTab->installChangeButton); }));
        // Every box gets its first button ("Yes", "Ok" or "Close") until the
        // one that tells the install has finished.
        const auto end = Clock::now() + 120s;
        bool finished = false;
        std::string lastStatus;
        while (Clock::now() < end) {
            struct Seen {
                std::string text;
                Target button;
                std::string status;
            };
            const Seen seen = OnGui<Seen>([] {
                Seen s;
                s.status = StatusText();
                if (ZMessageBox* box = ShownBox()) {
                    s.text = CaptionLogText(box->textStatic->GetCaption()).ToStdString();
                    s.button = TargetOf(box->GetButton(0));
                }
                return s;
            });
            if (seen.status != lastStatus) report_.Line("progress " + (lastStatus = seen.status));
            if (!seen.text.empty()) {
                report_.Line("box " + seen.text);
                if (seen.text.find("finished successfully") != std::string::npos) finished = true;
                CloseBox(seen.button);
            } else if (finished) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        Fail("the install did not finish");
        return false;
    }

    // A user reads the box, then clicks its button where it is now, and
    // clicks again when the box is still there a while later. The button's
    // place is read again before each click: a box seen the moment it shows
    // may not have its native window or its layout yet.
    void CloseBox(const Target& first) {
        Target button = first;
        for (int32_t click = 1; click <= 3; ++click) {
            std::this_thread::sleep_for(400ms);
            const std::optional<Target> now = OnGui<std::optional<Target>>([]() -> std::optional<Target> {
                ZMessageBox* box = ShownBox();
                if (!box) return std::nullopt;
                return TargetOf(box->GetButton(0));
            });
            if (!now) return;
            button = *now;
            PushClick(button);
            report_.Line("click " + std::to_string(click));
            if (WaitOnGui([] { return ShownBox() == nullptr; }, 3s)) return;
        }
    }

    std::string scenario_, out_;
    Report report_;
};

} // namespace

int main(int argc, char** argv) {
    InstallProgramServices();
    const char* scenario = std::getenv("TESSARAY_DRIVER_SCENARIO");
    const char* out = std::getenv("TESSARAY_DRIVER_OUT");
    if (scenario && out) {
        if (std::string(scenario) == "measure") {
            const char* compare = std::getenv("TESSARAY_DRIVER_COMPARE_FRAMES");
            compareFrames = compare && *compare && std::string(compare) != "0";
            ZWindowSystemBase::SetPresentHook(&NotePresent);
        }
        std::thread([driver = std::make_shared<Driver>(scenario, out)] { driver->Run(); }).detach();
    }
    return ZModuleMain(argc, argv);
}
