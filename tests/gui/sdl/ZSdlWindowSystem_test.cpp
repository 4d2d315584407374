// The SDL window system on a real X display (Xvfb under scripts/test.sh):
// windows made, shown, moved and resized; software frames compared on the
// screen (xwd), in the SDL surface and in the window's bitmap; OpenGL frames
// read back; input from xdotool, events pushed from other threads and files
// dropped by another X client, translated into native events; the clipboard
// against xclip. Without a display the tests skip, unless TESSARAY_REQUIRE_GL
// makes that a failure.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/ZException.h"
#include "base/ZRequestPump.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/ZTextLayout.h"
#include "graphics/opengl/ZDrawerOpenGL.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZClipboard.h"
#include "io/ZFile.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "platform/gl/GL.h"
#include "tests/gui/sdl/XWindow.h"
#include "tests/gui/windows/WindowFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XDisplay.h"
#include "tests/support/XdndSource.h"

// SDL's desktop-bus connection keeps allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace sdltest {

using testsupport::DisplayLock;
using testsupport::RunCommand;

// The numbers of a property that xprop prints ("NAME = 1, 2, 3").
std::vector<uint32_t> Numbers(const std::string& text) {
    std::vector<uint32_t> out;
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return out;
    const char* p = text.c_str() + equals + 1;
    for (;;) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(p, &end, 10);
        if (end == p) break;
        out.push_back((uint32_t)value);
        p = end;
        while (*p == ',' || *p == ' ')
            ++p;
    }
    return out;
}

// A binary PPM (P6, maxval 255, or 65535 with 8-bit samples times 257) as
// 0xFFRRGGBB pixels.
bool ReadPpm(const std::string& bytes, int& width, int& height, std::vector<uint32_t>& pixels) {
    size_t at = 0;
    const auto token = [&]() -> std::string {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            } else if (isspace((unsigned char)bytes[at])) {
                ++at;
            } else {
                break;
            }
        }
        const size_t start = at;
        while (at < bytes.size() && !isspace((unsigned char)bytes[at]))
            ++at;
        return bytes.substr(start, at - start);
    };
    if (token() != "P6") return false;
    width = std::atoi(token().c_str());
    height = std::atoi(token().c_str());
    const int maxval = std::atoi(token().c_str());
    if (maxval != 255 && maxval != 65535) return false;
    const size_t step = maxval == 255 ? 1 : 2; // the high byte of a 16-bit sample
    ++at;
    if (width <= 0 || height <= 0 || bytes.size() < at + (size_t)width * height * 3 * step) return false;
    pixels.resize((size_t)width * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at + i * 3 * step);
        pixels[i] = 0xFF000000u | (uint32_t)p[0] << 16 | (uint32_t)p[step] << 8 | p[2 * step];
    }
    return true;
}

// The pixels of a bitmap region that differ from the other image in red,
// green or blue.
int32_t CountDifferent(const ZBitmap& bitmap, const std::vector<uint32_t>& other, int otherWidth) {
    int32_t wrong = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            wrong += ((bitmap.GetRow(y)[x].value ^ other[(size_t)y * otherWidth + x]) & 0xFFFFFF) != 0;
    return wrong;
}

using windowtest::TempHome;

// A window that paints a fixed pattern: fills, a gradient, a one-pixel
// grid and a line of DejaVu text; `shade` changes one small square.
class Pattern : public ZGenericControl {
public:
    Pattern(ZControl* parent, ZFont* font) : ZGenericControl(parent, ZString("Pattern")), font(font) {
        flags.sizeFollowsMinimum = false;
    }
    void Paint(ZDrawer* drawer) override {
        const int32_t w = Size.x, h = Size.y;
        ZBitmap image;
        image.SetSize(ZSize{w, h});
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t c = 0xFF203040u;
                if (x >= 10 && x < 100 && y >= 10 && y < 60) c = 0xFFE02010u;
                if (y >= 70 && y < 110)
                    c = 0xFF000000u | (uint32_t)(x * 255 / std::max(w - 1, 1)) << 16 | 0x80u;
                if (x >= 110 && y >= 10 && y < 60 && (x % 8 == 0 || y % 8 == 0)) c = 0xFFFFFFFFu;
                if (x >= 200 && x < 210 && y >= 20 && y < 30) c = shade;
                image.GetRow(y)[x] = ZColor(c);
            }
        drawer->BitBlt(ZRect{0, 0, w - 1, h - 1}, image, ZPoint{0, 0}, 255, kBlendCopy);
        if (font)
            drawer->AlignedTextOut(*font, ZRect{10, 120, w - 11, h - 11}, ZString("Tessaray 1234"),
                                   kTextCenter | kTextCenterV, ZColor(0xFFF0F0F0u), kBlendAlphaBlend);
        if (onPaint) onPaint();
    }
    // Keys and characters reach a control through OnEvent; OnInput sees the mouse.
    int32_t OnEvent(ZInputEvent& event) override {
        if (onKeys && IsKeyEventCode(event.code)) onKeys(event);
        return ZGenericControl::OnEvent(event);
    }
    ZFont* font;
    uint32_t shade = 0xFF00FF00u;
    std::function<void(const ZInputEvent&)> onKeys;
    std::function<void()> onPaint;
};

// The system with its queue open to the tests.
class TestSdl : public ZSdlWindowSystem {
public:
    using ZSdlWindowSystem::PresentSoftware;
    using ZWindowSystemBase::TakeNativeEvent;
    // Translates what SDL has queued and takes every native event.
    std::vector<ZNativeEvent> Drain() {
        while (PumpEvents() > 0) {
        }
        std::vector<ZNativeEvent> events;
        ZNativeEvent e;
        while (TakeNativeEvent(e))
            events.push_back(e);
        return events;
    }
};

std::vector<std::string> warnings;
void RecordWarning(const ZString& text) {
    warnings.push_back(text.ToStdString());
}

class SdlWindows : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        display = std::make_unique<DisplayLock>();
        saved = GlobalSettings();
        GlobalSettings().enableOpenGL = 0;
        InitFontLibrary();
        {
            ZFileStream file(ZString::FromUTF8("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                             kZFileRead);
            font = std::make_unique<ZFont>();
            font->LoadFromData(file, false, false, 20, 0);
        }
        module = std::make_unique<ZWindowsModule>();
        auto made = std::make_unique<TestSdl>();
        sdl = made.get();
        module->InitializeGui(nullptr, nullptr, std::move(made));
        // No box may wait for a click under Xvfb.
        SetWarningMessageHook(&RecordWarning);
        warnings.clear();
    }
    void TearDown() override {
        if (!module) return;
        window.reset();
        module.reset();
        font.reset();
        DoneFontLibrary();
        GlobalSettings() = saved;
        display.reset();
    }
    // A 320 x 200 window at (40, 30), shown and painted.
    // The test window's title, its process's own: a window of a test before
    // may linger on the shared display for a moment after its process let
    // the display go.
    static const std::string& Title() {
        static const std::string title = "tz-sdl-test-" + std::to_string(getpid());
        return title;
    }
    Pattern* MakeWindow(const char* title = nullptr) {
        if (!title) title = Title().c_str();
        window = std::make_unique<Pattern>(module->GetRootControl(), font.get());
        window->Position = ZPoint{40, 30};
        window->Size = ZPoint{320, 200};
        sdl->CreateNativeWindow(window.get(), ZString::FromUTF8(title), true, ZPoint{40, 30}, ZSize{320, 200},
                                false);
        ZWindows::Get()->AddWindow(window.get());
        window->flags.moveToScreenCentre = false;
        window->RelayoutWindow();
        return window.get();
    }
    // Pixels of the window's kept frame that the screen (read by xwd) shows
    // otherwise; -1 when either cannot be read or the window is not 320 wide.
    int32_t FrameDiffersFromTheScreen() {
        ZBitmap frame;
        int width = 0, height = 0;
        std::vector<uint32_t> screen;
        if (!sdl->GetScreenShot(window.get(), frame) || !Capture(width, height, screen) || width != 320)
            return -1;
        return CountDifferent(frame, screen, width);
    }
    // An OpenGL window at (40, 30) made at 16 x 16, before any layout; false
    // without an OpenGL drawer.
    bool MakeOpenGLWindowBeforeItsLayout() {
        GlobalSettings().enableOpenGL = 1;
        window = std::make_unique<Pattern>(module->GetRootControl(), font.get());
        window->Position = ZPoint{40, 30};
        window->Size = ZPoint{16, 16};
        sdl->CreateNativeWindow(window.get(), ZString::FromUTF8(Title()), true, ZPoint{40, 30}, ZSize{16, 16},
                                false);
        if (!ZWindowSystemBase::GetData(window.get())->openGLDrawer) return false;
        ZWindows::Get()->AddWindow(window.get());
        window->flags.moveToScreenCentre = false;
        return true;
    }
    void Paint() {
        window->FlushInvalidRect();
        for (int i = 0; i < 4; ++i)
            sdl->ProcessPendingMessages();
    }
    // Runs the system's loop until the condition holds or five seconds have
    // passed; whether it holds.
    template <class Condition> bool RunUntil(Condition done) {
        const uint32_t deadline = SDL_GetTicks() + 5000;
        while (!done() && SDL_GetTicks() < deadline) {
            SDL_WaitEventTimeout(nullptr, 10);
            sdl->ProcessPendingMessages();
        }
        return done();
    }
    // Shows, paints and activates the window; true once it has the
    // keyboard focus.
    bool ShowFocused() {
        sdl->Show(window.get());
        Paint();
        sdl->Activate(window.get());
        return RunUntil([&] { return sdl->GetForegroundWindow() == window.get(); });
    }
    // The window's pixels as xwd reads them from the X server. (xwdtopnm
    // reads Xvfb's DirectColor dumps with the bytes of a pixel reversed;
    // ImageMagick reads them right.)
    bool Capture(int& width, int& height, std::vector<uint32_t>& pixels) {
        return ReadPpm(RunCommand("xwd -silent -id " + XWindowId() + " | convert xwd:- -depth 8 ppm:-"),
                       width, height, pixels);
    }
    // The test window's X window, for xwd and xprop.
    std::string XWindowId() { return testsupport::XWindowIdOf(sdl->GetSdlWindow(window.get())); }
    // The window's SDL surface as 0xFFRRGGBB pixels.
    std::vector<uint32_t> SurfacePixels(int& width) {
        SDL_Surface* s = SDL_GetWindowSurface(sdl->GetSdlWindow(window.get()));
        std::vector<uint32_t> out;
        if (!s) return out;
        width = s->w;
        out.resize((size_t)s->w * s->h);
        SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                          out.data(), s->w * 4);
        return out;
    }
    void ExpectOpenGLFrameLikeSoftware();
    void ExpectScreenEqualsBitmap() {
        ZBitmap& backing = ZWindowSystemBase::GetData(window.get())->backing;
        int width = 0, height = 0;
        std::vector<uint32_t> screen;
        ASSERT_TRUE(Capture(width, height, screen));
        ASSERT_EQ(width, backing.GetWidth());
        ASSERT_EQ(height, backing.GetHeight());
        EXPECT_EQ(CountDifferent(backing, screen, width), 0);
        int surfaceWidth = 0;
        const std::vector<uint32_t> surface = SurfacePixels(surfaceWidth);
        ASSERT_EQ(surfaceWidth, backing.GetWidth());
        EXPECT_EQ(CountDifferent(backing, surface, surfaceWidth), 0);
        ZBitmap shot;
        ASSERT_TRUE(sdl->GetScreenShot(window.get(), shot));
        int32_t opaque = 0;
        for (int64_t i = 0; i < (int64_t)shot.GetWidth() * shot.GetHeight(); ++i)
            opaque += shot.GetPixels()[i].A() == 255;
        EXPECT_EQ(opaque, shot.GetWidth() * shot.GetHeight());
        EXPECT_EQ(CountDifferent(shot, screen, width), 0);
    }

    std::unique_ptr<DisplayLock> display;
    TempHome home;
    ZGlobalSettingValues saved;
    std::unique_ptr<ZFont> font;
    std::unique_ptr<ZWindowsModule> module;
    TestSdl* sdl = nullptr;
    std::unique_ptr<Pattern> window;
};

TEST_F(SdlWindows, WindowsAreMadeHiddenBorderlessAndFollowOurRectangles) {
    EXPECT_EQ(sdl->GetDescription().name.ToStdString(), "SDL native window-system");
    MakeWindow();
    SDL_Window* native = sdl->GetSdlWindow(window.get());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(sdl->GetNativeHandle(window.get()), native);
    EXPECT_EQ(sdl->FindWindow(SDL_GetWindowID(native)), window.get());
    const uint32_t flags = SDL_GetWindowFlags(native);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(flags & SDL_WINDOW_OPENGL); // "Enable" 0
    EXPECT_FALSE(sdl->IsWindowVisible(window.get()));

    sdl->Show(window.get());
    EXPECT_TRUE(sdl->IsWindowVisible(window.get()));
    EXPECT_FALSE(SDL_GetWindowFlags(native) & SDL_WINDOW_HIDDEN);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(native, &x, &y);
    SDL_GetWindowSize(native, &w, &h);
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{40, 30, 320, 200}));

    // The built-in icon, as the window manager reads it.
    const std::vector<uint32_t> icon =
        Numbers(RunCommand("xprop -id " + XWindowId() + " -notype -f _NET_WM_ICON 32c _NET_WM_ICON"));
    const ZBitmap& built = GetProgramIcon();
    ASSERT_EQ(icon.size(), 2u + 32 * 32);
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    int32_t unequal = 0;
    for (int32_t i = 0; i < 32 * 32; ++i)
        unequal += icon[2 + i] != built.GetPixels()[i].value;
    EXPECT_EQ(unequal, 0);
    EXPECT_EQ(built.GetRow(0)[0].A(), 0); // a rounded corner
    EXPECT_EQ(built.GetRow(16)[16].value, 0xFFF0A030u);

    // Our rectangle, and the size limits a window manager's resize keeps to.
    window->MinimumSize = ZPoint{200, 150};
    window->MaximumSize = ZPoint{600, ZControl::kNoMaximum};
    sdl->SetWindowRect(window.get(), ZRect{100, 120, 499, 419});
    SDL_GetWindowPosition(native, &x, &y);
    SDL_GetWindowSize(native, &w, &h);
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{100, 120, 400, 300}));
    EXPECT_EQ(sdl->GetWindowRect(window.get()), (ZRect{100, 120, 499, 419}));
    int limits[4] = {};
    SDL_GetWindowMinimumSize(native, &limits[0], &limits[1]);
    SDL_GetWindowMaximumSize(native, &limits[2], &limits[3]);
    EXPECT_EQ((std::array<int, 4>{limits[0], limits[1], limits[2], limits[3]}),
              (std::array<int, 4>{200, 150, 600, 32767}));
    // Our own moves and sizes do not come back as events.
    for (const ZNativeEvent& e : sdl->Drain())
        EXPECT_FALSE(e.kind == ZNativeEvent::kMove || e.kind == ZNativeEvent::kSize);

    // The work area is the display's usable area, inclusive.
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_EQ(sdl->GetWindowWorkArea(window.get()),
              (ZRect{usable.x, usable.y, usable.x + usable.w - 1, usable.y + usable.h - 1}));
    sdl->Maximize(window.get());
    SDL_GetWindowSize(native, &w, &h);
    EXPECT_EQ((std::array<int, 2>{w, h}), (std::array<int, 2>{usable.w, usable.h}));
    sdl->Restore(window.get());
    EXPECT_EQ(sdl->GetWindowRect(window.get()), (ZRect{100, 120, 499, 419}));

    sdl->Hide(window.get());
    EXPECT_FALSE(sdl->IsWindowVisible(window.get()));
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_HIDDEN);
    sdl->DestroyNativeWindow(window.get());
    EXPECT_EQ(sdl->GetSdlWindow(window.get()), nullptr);
}

TEST_F(SdlWindows, SoftwareFramesReachTheScreenAsTheBitmapHasThem) {
    MakeWindow();
    sdl->Show(window.get());
    Paint();
    ExpectScreenEqualsBitmap();
    // The pattern is there: the red block, the grid, the gradient's ends.
    const ZBitmap& backing = ZWindowSystemBase::GetData(window.get())->backing;
    EXPECT_EQ(backing.GetRow(20)[20].value & 0xFFFFFF, 0xE02010u);
    EXPECT_EQ(backing.GetRow(16)[120].value & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(backing.GetRow(80)[319].value & 0xFFFFFF, 0xFF0080u);

    // After a resize: a new bitmap, the whole window painted again.
    window->Size = ZPoint{360, 220};
    sdl->SetWindowRect(window.get(), ZRect{40, 30, 399, 249});
    window->Repaint();
    Paint();
    ASSERT_EQ(ZWindowSystemBase::GetData(window.get())->backing.GetWidth(), 360);
    ExpectScreenEqualsBitmap();

    // One small invalidation: only that square is painted and copied.
    window->shade = 0xFF0000FFu;
    ZRect square{200, 20, 210, 30};
    window->InvalidateRect(square);
    Paint();
    EXPECT_EQ(ZWindowSystemBase::GetData(window.get())->backing.GetRow(25)[205].value, 0xFF0000FFu);
    ExpectScreenEqualsBitmap();
}

// A software window whose surface has our pixels' layout paints into the
// surface itself. It keeps the last frame for partial repaints, follows the
// surface SDL makes anew for every size (larger, smaller, and the same size
// again after another, where the new surface may lie where the old one did),
// and shows the same pixels as a bitmap of its own did.
TEST_F(SdlWindows, ASoftwareWindowPaintsInItsSurfaceAcrossSizesAndShows) {
    MakeWindow();
    SDL_Window* native = sdl->GetSdlWindow(window.get());
    ZBitmap& backing = ZWindowSystemBase::GetData(window.get())->backing;
    int32_t paints = 0;
    window->onPaint = [&] { ++paints; };
    const auto inSurface = [&] {
        SDL_Surface* s = SDL_GetWindowSurface(native);
        return s && backing.BorrowsPixels() && backing.GetPixels() == s->pixels &&
               s->w == backing.GetWidth() && s->h == backing.GetHeight();
    };
    const auto resize = [&](int32_t w, int32_t h) {
        window->Size = ZPoint{w, h};
        sdl->SetWindowRect(window.get(), ZRect{40, 30, 40 + w - 1, 30 + h - 1});
    };
    sdl->Show(window.get());
    Paint();
    ASSERT_TRUE(inSurface());
    ExpectScreenEqualsBitmap();
    EXPECT_EQ(backing.GetRow(20)[20].value & 0xFFFFFF, 0xE02010u);

    // A partial repaint after the whole frame: the rest is the kept frame.
    window->shade = 0xFF0000FFu;
    ZRect square{200, 20, 210, 30};
    window->InvalidateRect(square);
    paints = 0;
    Paint();
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(inSurface());
    EXPECT_EQ(backing.GetRow(25)[205].value, 0xFF0000FFu);
    ExpectScreenEqualsBitmap();

    for (const ZSize size : {ZSize{360, 220}, ZSize{300, 180}}) {
        SCOPED_TRACE(size.width);
        resize(size.width, size.height);
        window->Repaint();
        Paint();
        ASSERT_EQ(backing.GetWidth(), size.width);
        EXPECT_TRUE(inSurface());
        ExpectScreenEqualsBitmap();
    }

    // Another size and back before the next paint; the display's exposes
    // are dropped, so that only the square is painted again. Reading the
    // surface makes SDL free the old one before the paint.
    std::vector<uint32_t> before(300 * 180);
    std::memcpy(before.data(), backing.GetPixels(), before.size() * 4);
    resize(400, 250);
    resize(300, 180);
    sdl->Drain();
    int surfaceWidth = 0;
    SurfacePixels(surfaceWidth);
    ASSERT_EQ(backing.GetWidth(), 300);
    EXPECT_EQ(CountDifferent(backing, before, 300), 0);
    window->shade = 0xFF00FF00u;
    window->InvalidateRect(square);
    Paint();
    ASSERT_TRUE(inSurface());
    std::vector<uint32_t> expected = before;
    for (int32_t y = 20; y <= 30; ++y)
        for (int32_t x = 200; x <= 210; ++x)
            expected[(size_t)y * 300 + x] = backing.GetRow(y)[x].value;
    EXPECT_EQ(backing.GetRow(25)[205].value, 0xFF00FF00u);
    EXPECT_EQ(CountDifferent(backing, expected, 300), 0);
    const std::vector<uint32_t> surface = SurfacePixels(surfaceWidth);
    ASSERT_EQ(surfaceWidth, 300);
    EXPECT_EQ(CountDifferent(backing, surface, 300), 0);

    // Hidden, changed, shown again: the shown window is painted and shown whole.
    sdl->Hide(window.get());
    window->shade = 0xFFFF00FFu;
    window->InvalidateRect(square);
    Paint();
    sdl->Show(window.get());
    Paint();
    EXPECT_TRUE(inSurface());
    EXPECT_EQ(backing.GetRow(25)[205].value, 0xFFFF00FFu);
    ExpectScreenEqualsBitmap();

    // The window goes, and its bitmap lets go of the surface first.
    sdl->DestroyNativeWindow(window.get());
    EXPECT_EQ(sdl->GetSdlWindow(window.get()), nullptr);
}

// Large rectangles take the streaming copy: its unaligned starts, its
// vector and pixel tails, and rows that lie end to end in both images.
TEST_F(SdlWindows, PresentedRectanglesReachTheSurfaceExactly) {
    constexpr int32_t kW = 1000, kH = 600;
    window = std::make_unique<Pattern>(module->GetRootControl(), nullptr);
    window->Size = ZPoint{kW, kH};
    sdl->CreateNativeWindow(window.get(), ZString("tz-sdl-present"), true, ZPoint{0, 0}, ZSize{kW, kH},
                            false);
    window->flags.moveToScreenCentre = false;
    window->RelayoutWindow();
    sdl->Show(window.get());
    ZBitmap& backing = ZWindowSystemBase::GetData(window.get())->backing;
    backing.SetSize(ZSize{kW, kH});
    std::vector<uint32_t> expected((size_t)kW * kH, 0);
    struct Case {
        ZRect rect;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, kW - 1, kH - 1}, "the whole frame as one run"},
        {{3, 5, kW - 1, 400}, "an unaligned start to the right edge"},
        {{1, 0, 997, kH - 1}, "an unaligned start and a pixel tail"},
        {{64, 10, 64 + 514, 590}, "an aligned start, vector and pixel tails"},
        {{-20, 100, kW + 100, 500}, "clipped to whole rows: one run from the middle"},
        {{5, 5, 50, 50}, "a small rectangle"},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++seed;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                backing.GetRow(y)[x] = ZColor(0xFF000000u | ((uint32_t)(x * 7 + y * 131) * seed & 0xFFFFFFu));
        sdl->PresentSoftware(window.get(), c.rect);
        const int32_t left = std::max(c.rect.left, 0), right = std::min(c.rect.right, kW - 1);
        const int32_t top = std::max(c.rect.top, 0), bottom = std::min(c.rect.bottom, kH - 1);
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x)
                expected[(size_t)y * kW + x] = backing.GetRow(y)[x].value & 0xFFFFFFu;
        int surfaceWidth = 0;
        std::vector<uint32_t> surface = SurfacePixels(surfaceWidth);
        ASSERT_EQ(surfaceWidth, kW);
        ASSERT_EQ(surface.size(), expected.size());
        int32_t wrong = 0;
        for (size_t i = 0; i < surface.size(); ++i)
            wrong += (surface[i] & 0xFFFFFFu) != expected[i];
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SdlWindows, EventsPushedFromOtherThreadsAreTranslated) {
    MakeWindow();
    sdl->Show(window.get());
    sdl->Drain();
    const uint32_t id = SDL_GetWindowID(sdl->GetSdlWindow(window.get()));
    window->flags.acceptsDroppedFiles = true;
    testsupport::TempFolder folder;
    std::thread pusher([&] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
        // A finger down and up at the window's centre; a mouse event made
        // from a touch is left out.
        e = SDL_Event{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.windowID = id;
        e.tfinger.fingerId = 7;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.25f;
        SDL_PushEvent(&e);
        e.type = SDL_FINGERUP;
        SDL_PushEvent(&e);
        e = SDL_Event{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = id;
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&e);
        // Text outside the BMP: two character events.
        e = SDL_Event{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", "a\xF0\x9D\x84\x9E");
        SDL_PushEvent(&e);
        // A drop of three files, one of them relative.
        const std::string names[3] = {folder.Sub("one.wav"), folder.Sub("two words.wav"),
                                      "relative/three.wav"};
        e = SDL_Event{};
        e.type = SDL_DROPBEGIN;
        e.drop.windowID = id;
        SDL_PushEvent(&e);
        for (const std::string& name : names) {
            e.type = SDL_DROPFILE;
            e.drop.file = SDL_strdup(name.c_str());
            SDL_PushEvent(&e);
        }
        e.type = SDL_DROPCOMPLETE;
        e.drop.file = nullptr;
        SDL_PushEvent(&e);
    });
    pusher.join();
    std::vector<std::string> seen;
    std::vector<ZString> dropped;
    for (const ZNativeEvent& e : sdl->Drain()) {
        ASSERT_EQ(e.window, window.get());
        if (e.kind == ZNativeEvent::kClose) seen.push_back("close");
        if (e.kind == ZNativeEvent::kTouch)
            seen.push_back("touch " + std::to_string(e.code) + " " + std::to_string(e.point.x) + "," +
                           std::to_string(e.point.y) + " " + std::to_string(e.pointerId) + " " +
                           std::to_string(e.pointerFlags));
        if (e.kind == ZNativeEvent::kInput)
            seen.push_back("input " + std::to_string(e.code) + " " + std::to_string(e.character));
        if (e.kind == ZNativeEvent::kDropFiles) {
            seen.push_back("drop");
            dropped = e.files;
        }
    }
    // The finger on the screen: the window's place plus the finger's.
    EXPECT_EQ(seen, (std::vector<std::string>{"close", "touch 0 200,80 7 20", "touch 2 200,80 7 16",
                                              "input 15 97", "input 15 55348", "input 15 56606", "drop"}));
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(dropped[0].ToStdString(), folder.Sub("one.wav"));
    EXPECT_EQ(dropped[1].ToStdString(), folder.Sub("two words.wav"));
    EXPECT_EQ(dropped[2].ToStdString(), "relative/three.wav");

    // A window that takes no files refuses a drop.
    window->flags.acceptsDroppedFiles = false;
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = id;
    e.drop.file = SDL_strdup("/tmp/x.wav");
    SDL_PushEvent(&e);
    e.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    SDL_PushEvent(&e);
    EXPECT_TRUE(sdl->Drain().empty());
}

// A control that takes dropped files and keeps their names.
class DropCatcher : public ZGenericControl {
public:
    explicit DropCatcher(ZControl* parent) : ZGenericControl(parent, ZString("Catcher")) {
        flags.sizeFollowsMinimum = false;
        flags.acceptsDroppedFiles = true;
    }
    bool AcceptFiles(const ZStringArray& files) override {
        for (int32_t i = 0; i < files.Count(); ++i)
            received.push_back(files[i].ToStdString());
        return true;
    }
    std::vector<std::string> received;
};

// Another client drops through the desktop's drag protocol while the pointer
// has moved without SDL hearing of it: warped by another client, or carried
// by a drag source that holds the pointer grab. The control under the
// pointer's real place takes the files, not the one under the place SDL
// saw last.
TEST_F(SdlWindows, ADropGoesToTheControlUnderThePointersRealPlace) {
    MakeWindow("tz-sdl-drop");
    ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kHorizontal);
    auto* left = new DropCatcher(window.get());
    auto* right = new DropCatcher(window.get());
    window->Layouts.back()->InsertControl(left);
    window->Layouts.back()->InsertControl(right);
    window->flags.acceptsDroppedFiles = true;
    window->RelayoutWindow();
    ASSERT_TRUE(ShowFocused());
    ASSERT_EQ(window->DeepestChildAt(ZPoint{80, 100}, true), left);
    ASSERT_EQ(window->DeepestChildAt(ZPoint{240, 100}, true), right);
    const ZRect rect = sdl->GetWindowRect(window.get());
    const int x = rect.left + 240, y = rect.top + 100;
    testsupport::TempFolder folder;
    const std::string dropped = folder.WriteFile("two words.wav", "x");

    for (const bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "carried under the source's grab" : "warped by another client");
        left->received.clear();
        right->received.clear();
        // SDL sees the pointer come over the left control.
        ASSERT_TRUE(sdl->SetCursorPosInWindow(window.get(), ZPoint{80, 100}));
        sdl->Drain();
        int sdlX = 0, sdlY = 0;
        SDL_GetGlobalMouseState(&sdlX, &sdlY);
        ASSERT_EQ((std::array<int, 2>{sdlX, sdlY}), (std::array<int, 2>{rect.left + 80, rect.top + 100}));
        if (!drag) {
            ASSERT_TRUE(xdndtest::WarpPointer(x, y));
            EXPECT_EQ(sdl->GetCursorPos(), (ZPoint{x, y}));
            EXPECT_EQ(sdl->GetCursorPosInWindow(window.get()), (ZPoint{240, 100}));
        }
        std::string result = "not finished";
        std::atomic<bool> done{false};
        std::thread source([&] {
            result = xdndtest::DropFiles({dropped}, x, y, 4, drag);
            done = true;
        });
        RunUntil([&] { return done.load() && (!left->received.empty() || !right->received.empty()); });
        source.join();
        EXPECT_EQ(result, "");
        EXPECT_EQ(right->received, (std::vector<std::string>{dropped}));
        EXPECT_TRUE(left->received.empty());
    }
}

// A control that notes the enter and leave events it gets.
class HoverLog : public ZGenericControl {
public:
    HoverLog(ZControl* parent, const char* name, std::vector<std::string>& seen)
        : ZGenericControl(parent, ZString::FromUTF8(name)), name(name), seen(seen) {}
    int32_t OnEvent(ZInputEvent& event) override {
        if (event.code == EventMouseEnter || event.code == EventMouseLeave) {
            seen.push_back(name + (event.code == EventMouseEnter ? " enter " : " leave ") +
                           std::to_string(event.point.x) + "," + std::to_string(event.point.y));
            if (event.code == EventMouseEnter && onEnter) onEnter();
        }
        return ZGenericControl::OnEvent(event);
    }
    std::string name;
    std::vector<std::string>& seen;
    std::function<void()> onEnter;
};

// Every enter and leave event gives the pointer's place as the X server
// tells it (another client may have moved it since SDL's last event). One
// move that enters several nested controls asks the server once; outside
// that event, or once the window has moved, it is asked again.
TEST_F(SdlWindows, OneMoveAsksTheServerOnceForThePointerOfItsEnters) {
    MakeWindow();
    std::vector<std::string> seen;
    ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kHorizontal);
    auto* outer = new HoverLog(window.get(), "outer", seen);
    auto* right = new HoverLog(window.get(), "right", seen);
    window->Layouts.back()->InsertControl(outer);
    window->Layouts.back()->InsertControl(right);
    ZLayout::Make<ZLinearLayout>(outer, ZLinearLayout::kHorizontal);
    auto* inner = new HoverLog(outer, "inner", seen);
    outer->Layouts.back()->InsertControl(inner);
    window->RelayoutWindow();
    ASSERT_TRUE(ShowFocused());
    ASSERT_EQ(window->DeepestChildAt(ZPoint{80, 100}, true), inner);
    ASSERT_EQ(window->DeepestChildAt(ZPoint{240, 100}, true), right);
    const ZRect rect = sdl->GetWindowRect(window.get());
    // The real pointer over the right control; SDL is told of a move over
    // the inner one.
    ASSERT_TRUE(xdndtest::WarpPointer(rect.left + 240, rect.top + 100));
    sdl->Drain();
    // Where the pointer was while the window came up is of no interest.
    if (right->flags.hot) right->MouseLeave();
    seen.clear();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(sdl->GetSdlWindow(window.get()));
    e.motion.x = 80;
    e.motion.y = 100;
    SDL_PushEvent(&e);
    const int32_t asked = sdl->pointerQueries;
    // Up to and with the move; what came before it is handled first.
    ASSERT_GE(sdl->PumpEvents(), 1);
    while (sdl->ProcessOneItem()) {
    }
    // The window's own enter goes to the control under the real pointer.
    EXPECT_EQ(seen, (std::vector<std::string>{"right enter 240,100", "outer enter 240,100",
                                              "inner enter 240,100"}));
    EXPECT_EQ(sdl->pointerQueries - asked, 1);

    // Asked again after the event, and the answer is the server's new one.
    ASSERT_TRUE(xdndtest::WarpPointer(rect.left + 250, rect.top + 110));
    EXPECT_EQ(sdl->GetCursorPosInWindow(window.get()), (ZPoint{250, 110}));
    EXPECT_EQ(sdl->pointerQueries - asked, 2);

    // A handler that moves the window asks again within the same event.
    sdl->Drain();
    outer->MouseLeave();
    seen.clear();
    ZPoint before, after;
    inner->onEnter = [&] {
        before = inner->GetMousePositionInWindow();
        sdl->SetWindowPosition(window.get(), ZPoint{rect.left + 10, rect.top});
        after = inner->GetMousePositionInWindow();
    };
    SDL_PushEvent(&e);
    ASSERT_GE(sdl->PumpEvents(), 1);
    while (sdl->ProcessOneItem()) {
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"outer enter 250,110", "inner enter 250,110"}));
    EXPECT_EQ(before, (ZPoint{250, 110}));
    EXPECT_EQ(after, (ZPoint{240, 110}));
}

TEST_F(SdlWindows, AnotherThreadWakesAWaitingModalLoop) {
    MakeWindow();
    sdl->Show(window.get());
    Paint();
    std::thread ender([&] {
        // Shown from another thread: posted, done by the GUI thread.
        sdl->Show(window.get());
        sdl->EndModalLoop(window.get(), 1);
    });
    sdl->RunModalLoop(window.get());
    ender.join();
    EXPECT_EQ(window->ModalResult, 1);
}

// Waits for the display's events until the test has what it expects or a
// few seconds have passed; what the window system translated meanwhile.
std::vector<ZNativeEvent> Collect(TestSdl& sdl, size_t inputs) {
    std::vector<ZNativeEvent> events;
    const uint32_t deadline = SDL_GetTicks() + 5000;
    size_t seen = 0;
    while (seen < inputs && SDL_GetTicks() < deadline) {
        SDL_WaitEventTimeout(nullptr, 100);
        for (const ZNativeEvent& e : sdl.Drain()) {
            events.push_back(e);
            seen += e.kind == ZNativeEvent::kInput;
        }
    }
    return events;
}

TEST_F(SdlWindows, RealInputBecomesExactNativeInput) {
    MakeWindow();
    ASSERT_TRUE(ShowFocused());
    // A click, a double click 30 pixels further (beyond the double-click
    // radius), the wheel up and down, a key with its character.
    RunCommand(
        "xdotool mousemove 50 40 click 1 mousemove 80 40 click --repeat 2 --delay 60 1 click 4 click 5 "
        "key a");
    std::vector<std::string> seen;
    for (const ZNativeEvent& e : Collect(*sdl, 13)) {
        if (e.kind != ZNativeEvent::kInput) continue;
        const int32_t value = e.code == EventMouseWheel ? e.wheel
                              : e.code == EventChar     ? e.character
                              : IsKeyEventCode(e.code)  ? e.key
                                                        : e.buttons;
        seen.push_back(std::to_string(e.code) + " " + std::to_string(e.point.x) + "," +
                       std::to_string(e.point.y) + " " + std::to_string(value));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "9 10,10 0",     // moved in
                        "0 10,10 1",     // left down, the left button held
                        "3 10,10 0",     // left up
                        "9 40,10 0",     //
                        "0 40,10 1",     //
                        "3 40,10 0",     //
                        "6 40,10 1",     // the second press: a double click
                        "3 40,10 0",     //
                        "10 40,10 120",  // a notch up
                        "10 40,10 -120", // a notch down
                        "13 0,0 65",     // the key A
                        "15 0,0 97",     // its character
                        "14 0,0 65",     //
                    }));
    // Moving the cursor ourselves gives no move event.
    EXPECT_TRUE(sdl->SetCursorPosInWindow(window.get(), ZPoint{100, 100}));
    EXPECT_EQ(sdl->GetCursorPosInWindow(window.get()), (ZPoint{100, 100}));
    EXPECT_EQ(sdl->GetCursorPos(), (ZPoint{140, 130}));
    for (const ZNativeEvent& e : sdl->Drain())
        EXPECT_FALSE(e.kind == ZNativeEvent::kInput && e.code == 9);
}

TEST_F(SdlWindows, TheClipboardIsSharedWithOtherPrograms) {
    MakeWindow();
    // Text from another client, with each kind of line end.
    RunCommand("printf 'a\\r\\nb\\rc\\nd' | xclip -selection clipboard >/dev/null 2>&1");
    // xclip takes the selection once it runs in the background; until then
    // the display's clipboard may still hold what a test before left there.
    RunUntil([] {
        try {
            return GetClipboardText().ToStdString() == "a\nb\nc\nd";
        } catch (const ZException&) {
            return false;
        }
    });
    EXPECT_EQ(GetClipboardText().ToStdString(), "a\nb\nc\nd");

    // Ours, read by xclip while this thread answers its request.
    SetClipboardText(ZString::FromUTF8("ours \xE2\x9C\x93"));
    std::string read;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        read = RunCommand("xclip -o -selection clipboard");
        done = true;
    });
    EXPECT_TRUE(RunUntil([&] { return done.load(); }));
    reader.join();
    EXPECT_EQ(read, "ours \xE2\x9C\x93");

    // A tree copied in binary form pastes back equal.
    ZXMLItem preset(ZString("Preset"));
    preset.SetAttribute(ZHashedName::FromNarrow("name"), ZVariant(ZString("Warm pad")));
    preset.AddSubItem(ZString("Osc"))->SetAttribute(ZHashedName::FromNarrow("wave"), ZVariant::FromInt32(3));
    preset.CopyToClipboard(true);
    EXPECT_EQ(GetClipboardText().ToStdString()[0], '$');
    ZXMLItem pasted;
    pasted.PasteFromClipboard();
    ZMemoryStream a, b;
    preset.SaveXML(a, false, false);
    pasted.SaveXML(b, false, false);
    EXPECT_EQ(ZStream::ReadAllText(b, true).ToStdString(), ZStream::ReadAllText(a, true).ToStdString());
    // Only the text formats are kept.
    ZBuffer out;
    const ZException e = [&] {
        try {
            SetClipboardBytes(2, ZBuffer("xy", 2));
        } catch (const ZException& caught) {
            return caught;
        }
        return ZException(ZString("none"));
    }();
    EXPECT_EQ(e.GetMessage().ToStdString().rfind("Error accessing system clipboard. ", 0), 0u);
}

// The pattern drawn by the software drawer alone.
ZBitmap SoftwarePattern(Pattern& pattern) {
    ZBitmap bitmap;
    bitmap.SetSize(ZSize{pattern.Size.x, pattern.Size.y});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&bitmap);
    drawer.SetClipRect(ZRect{0, 0, pattern.Size.x - 1, pattern.Size.y - 1});
    pattern.Paint(&drawer);
    return bitmap;
}

TEST_F(SdlWindows, OpenGLWindowsReadBackWhatTheSoftwareDrawerPaints) {
    // Mode 1 reads the framebuffer object; mode 2 has none and reads the
    // back buffer of a frame painted for it, before it is shown.
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        GlobalSettings().enableOpenGL = mode;
        ExpectOpenGLFrameLikeSoftware();
        window.reset();
    }
}

void SdlWindows::ExpectOpenGLFrameLikeSoftware() {
    MakeWindow();
    SDL_Window* native = sdl->GetSdlWindow(window.get());
    ASSERT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_OPENGL);
    ASSERT_NE(ZWindowSystemBase::GetData(window.get())->openGLDrawer, nullptr);
    sdl->Show(window.get());
    Paint();
    ZBitmap shot;
    ASSERT_TRUE(sdl->GetScreenShot(window.get(), shot));
    ASSERT_EQ(shot.GetSize(), (ZSize{320, 200}));
    const ZBitmap expected = SoftwarePattern(*window);
    int32_t far = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            const ZColor a = shot.GetRow(y)[x], b = expected.GetRow(y)[x];
            for (int c = 0; c < 3; ++c)
                far += std::abs(a.Channel(c) - b.Channel(c)) > 24;
        }
    // Text edges may differ a little; fills, gradient and grid do not.
    EXPECT_LT(far, 320 * 200 / 100) << far;
    EXPECT_TRUE(warnings.empty());
    const bool framebuffer =
        static_cast<ZDrawerOpenGL*>(ZWindowSystemBase::GetData(window.get())->openGLDrawer)->HasFramebuffer();
    EXPECT_EQ(framebuffer, GlobalSettings().enableOpenGL == 1);
}

// The OpenGL calls a frame makes, by name, with their numbers.
struct FrameCalls : platform::gl::Recorder {
    FrameCalls() { platform::gl::SetRecorder(this); }
    ~FrameCalls() override { platform::gl::SetRecorder(nullptr); }
    void OnCall(const char* name, const double* args, int32_t count) override {
        std::string call = name;
        for (int32_t i = 0; i < count; ++i)
            call += " " + std::to_string((int)args[i]);
        calls.push_back(call);
    }
    int32_t Count(const std::string& prefix) const {
        return (int32_t)std::count_if(calls.begin(), calls.end(),
                                      [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
    std::vector<std::string> calls;
};

// With the framebuffer object kept, a change repaints only its rectangle,
// and only that rectangle is copied to the window (no swap): the screen, the
// kept frame and a frame painted whole afterwards have the same pixels.
TEST_F(SdlWindows, AnOpenGLWindowShowsOnlyTheChangedRectangleOfItsKeptFrame) {
    GlobalSettings().enableOpenGL = 1;
    MakeWindow();
    auto* drawer = static_cast<ZDrawerOpenGL*>(ZWindowSystemBase::GetData(window.get())->openGLDrawer);
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(drawer->HasFramebuffer());
    sdl->Show(window.get());
    Paint();
    // The first frames are whole; then the window records its changes.
    window->Invalidate();
    Paint();
    ASSERT_FALSE(window->flags.wholeWindowRepaint);

    window->shade = 0xFFFF00FFu;
    ZRect square{200, 20, 209, 29};
    FrameCalls frame;
    window->InvalidateRect(square);
    Paint();
    EXPECT_EQ(frame.Count("SDL_GL_SwapWindow"), 0);
    // OpenGL counts rows from the bottom: 200 - 1 - 29.
    EXPECT_EQ(frame.Count("glXCopySubBufferMESA"), 1);
    EXPECT_EQ(frame.Count("glXCopySubBufferMESA 200 170 10 10"), 1);
    ZBitmap kept;
    ASSERT_TRUE(sdl->GetScreenShot(window.get(), kept));
    EXPECT_EQ(kept.GetRow(25)[205].value | 0xFF000000u, 0xFFFF00FFu);
    int width = 0, height = 0;
    std::vector<uint32_t> screen;
    ASSERT_TRUE(Capture(width, height, screen));
    ASSERT_EQ(width, 320);
    EXPECT_EQ(CountDifferent(kept, screen, width), 0);

    // Painted whole again: not a pixel differs.
    window->Invalidate();
    Paint();
    ZBitmap whole;
    ASSERT_TRUE(sdl->GetScreenShot(window.get(), whole));
    EXPECT_EQ(CountDifferent(whole, screen, width), 0);
    int32_t same = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x)
            same += whole.GetRow(y)[x].value == kept.GetRow(y)[x].value;
    EXPECT_EQ(same, 320 * 200);

    // A new size repaints whole; a change made while that frame is painted
    // is painted by the next one.
    window->Size = ZPoint{330, 200};
    window->RelayoutWindow();
    window->onPaint = [&] {
        window->onPaint = nullptr;
        window->shade = 0xFF00FFFFu;
        window->InvalidateRect(square);
    };
    window->Invalidate();
    Paint();
    Paint();
    ZBitmap later;
    ASSERT_TRUE(sdl->GetScreenShot(window.get(), later));
    EXPECT_EQ(later.GetRow(25)[205].value | 0xFF000000u, 0xFF00FFFFu);
}

// A window is made before it is laid out to its size: its first frame, one
// paint and no event of the display's, covers the whole window on the
// screen (Mesa's software driver took the size of a window's first binding,
// 16 x 16 here, and kept it through the swap that followed).
TEST_F(SdlWindows, AnOpenGLWindowLaidOutAfterItWasMadeShowsItsFirstFrameWhole) {
    ASSERT_TRUE(MakeOpenGLWindowBeforeItsLayout());
    window->Size = ZPoint{320, 200};
    window->RelayoutWindow();
    sdl->Show(window.get());
    window->FlushInvalidRect();
    sdl->UpdateWindow(window.get());
    ZBitmap frame;
    ASSERT_TRUE(sdl->GetScreenShot(window.get(), frame));
    ASSERT_EQ(frame.GetSize(), (ZSize{320, 200}));
    int width = 0, height = 0;
    std::vector<uint32_t> screen;
    ASSERT_TRUE(Capture(width, height, screen));
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 200);
    EXPECT_EQ(CountDifferent(frame, screen, width), 0);
}

// The display exposes a window when it is mapped. An expose that has come in
// before the window's first frame, a whole one, is shown asks for nothing
// that frame does not show, and would cost a whole frame more (a swap with
// llvmpipe): the frame drops it, and the window's other events stay queued
// in their order. An expose that comes after the frame still repaints.
TEST_F(SdlWindows, AWholeOpenGLFrameDropsTheExposesReceivedBeforeItIsShown) {
    GlobalSettings().enableOpenGL = 1;
    MakeWindow();
    ASSERT_NE(ZWindowSystemBase::GetData(window.get())->openGLDrawer, nullptr);
    sdl->Show(window.get());
    const uint32_t id = SDL_GetWindowID(sdl->GetSdlWindow(window.get()));
    const auto queued = [id] {
        SDL_PumpEvents();
        SDL_Event events[64];
        const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        std::vector<int> kinds;
        for (int i = 0; i < n; ++i)
            if (events[i].window.windowID == id) kinds.push_back(events[i].window.event);
        return kinds;
    };
    const auto exposed = [](const std::vector<int>& kinds) {
        return std::count(kinds.begin(), kinds.end(), (int)SDL_WINDOWEVENT_EXPOSED) > 0;
    };
    const uint32_t deadline = SDL_GetTicks() + 5000;
    while (!exposed(queued()) && SDL_GetTicks() < deadline)
        SDL_Delay(5);
    std::vector<int> before = queued();
    ASSERT_TRUE(exposed(before));
    // The first frame, painted before the loop has read the expose.
    window->FlushInvalidRect();
    sdl->UpdateWindow(window.get());
    before.erase(std::remove(before.begin(), before.end(), (int)SDL_WINDOWEVENT_EXPOSED), before.end());
    const std::vector<int> after = queued();
    ASSERT_GE(after.size(), before.size());
    EXPECT_FALSE(exposed(after));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    Paint();
    EXPECT_EQ(FrameDiffersFromTheScreen(), 0);

    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = id;
    FrameCalls later;
    ASSERT_EQ(SDL_PushEvent(&expose), 1);
    Paint();
    EXPECT_EQ(later.Count("SDL_GL_SwapWindow") + later.Count("glXCopySubBufferMESA"), 1);
}

// A window is made, then laid out to its size and shown; the display tells
// that size once the window is mapped, mostly after the first frame. That
// frame was the context's first binding to the window and showed it whole
// at that size, so the news repaints nothing; a size that changes after the
// first frame still repaints the window.
TEST_F(SdlWindows, AnOpenGLWindowsOwnSizeToldAfterItsFirstFrameRepaintsNothing) {
    ASSERT_TRUE(MakeOpenGLWindowBeforeItsLayout());
    const uint32_t id = SDL_GetWindowID(sdl->GetSdlWindow(window.get()));
    // Waits until SDL has queued the window's size change to width x height.
    const auto sizeQueued = [id](int width, int height) {
        const uint32_t deadline = SDL_GetTicks() + 5000;
        while (SDL_GetTicks() < deadline) {
            SDL_PumpEvents();
            SDL_Event events[64];
            const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
            for (int i = 0; i < n; ++i)
                if (events[i].window.windowID == id &&
                    events[i].window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                    events[i].window.data1 == width && events[i].window.data2 == height)
                    return true;
            SDL_Delay(5);
        }
        return false;
    };
    const auto invalid = [this] { return ZWindowSystemBase::GetData(window.get())->invalid; };
    window->Size = ZPoint{320, 200};
    window->RelayoutWindow();
    sdl->Show(window.get());
    window->FlushInvalidRect();
    sdl->UpdateWindow(window.get());
    ASSERT_TRUE(invalid().IsEmpty());
    ASSERT_TRUE(sizeQueued(320, 200));
    sdl->Drain();
    EXPECT_TRUE(invalid().IsEmpty());
    EXPECT_EQ(FrameDiffersFromTheScreen(), 0);

    // Another size, as a window manager's resize would tell it, repaints;
    // from then on the first size repaints too.
    const auto tell = [&](int w, int h) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.windowID = id;
        e.window.data1 = w;
        e.window.data2 = h;
        SDL_PushEvent(&e);
        sdl->Drain();
        const ZRect told = invalid();
        sdl->UpdateWindow(window.get());
        return told;
    };
    EXPECT_EQ(tell(330, 210), (ZRect{0, 0, 329, 209}));
    EXPECT_EQ(tell(320, 200), (ZRect{0, 0, 319, 199}));

    window->Size = ZPoint{300, 180};
    window->RelayoutWindow();
    window->FlushInvalidRect();
    sdl->UpdateWindow(window.get());
    ASSERT_TRUE(invalid().IsEmpty());
    ASSERT_TRUE(sizeQueued(300, 180));
    sdl->Drain();
    EXPECT_EQ(invalid(), (ZRect{0, 0, 299, 179}));
}

TEST_F(SdlWindows, AFailedOpenGLAttachFallsBackToSoftware) {
    GlobalSettings().enableOpenGL = 1;
    ZSdlWindowSystem::FailNextOpenGLAttach(true);
    MakeWindow();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Sorry, your system is out of GPU resources.", 0), 0u);
    EXPECT_NE(warnings[0].find("Information: The OpenGL driver refused the window."), std::string::npos);
    EXPECT_EQ(GlobalSettings().enableOpenGL, 0);
    EXPECT_EQ(ZWindowSystemBase::GetData(window.get())->openGLDrawer, nullptr);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl->GetSdlWindow(window.get())) & SDL_WINDOW_OPENGL);
    sdl->Show(window.get());
    Paint();
    ExpectScreenEqualsBitmap();
}

// What a control's OnInput handlers see.
struct InputLog : ZEventReceiver {
    std::vector<std::string> seen;
    void On(ZInputEventArgs& args) { Record(args.event); }
    void Record(const ZInputEvent& e) {
        if (e.code == EventMouseEnter || e.code == EventMouseLeave || e.code == EventWindowFocus) return;
        const int32_t value = e.code == EventMouseWheel ? e.wheel
                              : e.code == EventChar     ? e.character
                              : IsKeyEventCode(e.code)  ? e.key
                                                        : e.buttons;
        seen.push_back(std::to_string(e.code) + " " + std::to_string(e.point.x) + "," +
                       std::to_string(e.point.y) + " " + std::to_string(value));
    }
};

TEST_F(SdlWindows, RealInputReachesTheControlsAsInputEvents) {
    MakeWindow();
    InputLog log;
    window->OnInput().Connect(&log, &InputLog::On);
    window->onKeys = [&log](const ZInputEvent& e) { log.Record(e); };
    ASSERT_TRUE(ShowFocused());
    log.seen.clear();
    RunCommand("xdotool mousemove 50 40 click 1 mousemove 80 40 click --repeat 2 --delay 60 1 click 4 key a");
    RunUntil([&] { return log.seen.size() >= 13; });
    EXPECT_EQ(log.seen, (std::vector<std::string>{
                            "9 10,10 0",    // moved in
                            "0 10,10 1",    // left down
                            "3 10,10 0",    // left up
                            "9 40,10 0",    //
                            "0 40,10 1",    //
                            "3 40,10 0",    //
                            "6 40,10 1",    // a double click nobody consumes...
                            "0 40,10 1",    // ...comes again as a press, with the state as of it
                            "3 40,10 0",    //
                            "10 40,10 120", // a notch up, at the live point
                            "13 40,10 65",  // the key A at the mouse's place
                            "15 40,10 97",  // its character
                            "14 40,10 65",  //
                        }));
}

TEST_F(SdlWindows, AnUnconsumedAltF4ClosesTheWindow) {
    MakeWindow();
    ASSERT_TRUE(ShowFocused());
    // The window procedure sees Alt held with F4, though Alt is up again
    // by the time the loop handles it.
    RunCommand("xdotool key alt+F4");
    EXPECT_TRUE(RunUntil([&] { return !sdl->IsWindowVisible(window.get()); }));
    EXPECT_EQ(sdl->GetInputState() & kModifierAlt, 0);
}

TEST_F(SdlWindows, CursorsAreSystemCursorsOrTheStylesBitmapMadeOnce) {
    MakeWindow();
    sdl->Show(window.get());
    for (int32_t kind = 0; kind <= 12; ++kind) {
        sdl->SetCursor(window.get(), nullptr, kind);
        EXPECT_NE(SDL_GetCursor(), nullptr);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    }
    sdl->SetCursor(window.get(), nullptr, 13);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    ZBitmap image;
    image.SetSize(ZSize{16, 16});
    for (int32_t i = 0; i < 256; ++i)
        image.GetPixels()[i] = ZColor(i % 3 ? 0xFF102030u : 0x20FFFFFFu);
    ZCursorBitmap cursor;
    cursor.bitmap = &image;
    cursor.hotSpot = ZPoint{3, 4};
    for (int32_t kind : {14, 16, 20, 14}) {
        sdl->SetCursor(window.get(), &cursor, kind);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    }
    EXPECT_EQ(sdl->bitmapCursorsMade, 1);
    EXPECT_NE(cursor.attachments.GetObject(ZAttachmentTable<8>::Tag("W3CD")), nullptr);
    // With system cursors off, every kind shows the bitmap.
    sdl->systemCursors = false;
    sdl->SetCursor(window.get(), &cursor, 0);
    EXPECT_EQ(sdl->bitmapCursorsMade, 1);
}

TEST(SdlDisplay, WithoutADisplayTheHeadlessSystemServes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            TempHome home;
            ZWindows::SetWindowSystemFactory(&ZSdlWindowSystem::CreateForDisplay);
            ZWindowsModule module;
            module.InitializeGui(nullptr, nullptr, nullptr);
            const bool headless = dynamic_cast<ZHeadlessWindowSystem*>(ZWindows::GetWindowSystemOrNull());
            std::_Exit(headless ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "No display");
}

TEST(SilentRunService, TheWindowManagerServesRequestsWhileARunWaits) {
    EXPECT_EQ(PumpRequests(), 0);
    TempHome home;
    ZControl::SetGuiThread(std::this_thread::get_id());
    {
        ZWindowsModule module;
        auto made = std::make_unique<ZHeadlessWindowSystem>();
        ZHeadlessWindowSystem* headless = made.get();
        module.InitializeGui(nullptr, nullptr, std::move(made));
        // A worker's question waits for the GUI thread, which runs no loop.
        std::atomic<bool> answered{false};
        std::thread worker([&] { ZGuiRequests::Run([&] { answered = true; }); });
        int32_t served = 0;
        while (!answered && headless->WaitForPosted(5000))
            served += PumpRequests();
        worker.join();
        EXPECT_TRUE(answered);
        EXPECT_EQ(served, 1);
    }
    // Without the window manager nothing is run.
    ZGuiRequests::Post([] {});
    EXPECT_EQ(PumpRequests(), 0);
    EXPECT_TRUE(ZGuiRequests::ServiceOne());
    ZControl::ClearGuiThread();
}

TEST(SdlKeys, KeysMapToVirtualKeyCodes) {
    const struct {
        int32_t keycode, scancode, expected;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_5, SDL_SCANCODE_5, '5'},
        {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_F13, SDL_SCANCODE_F13, 0x7C},
        {SDLK_F24, SDL_SCANCODE_F24, 0x87},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0x12},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, 0x63},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
        {0x0444, SDL_SCANCODE_A, 'A'}, // a Cyrillic layout: the key's place
        {0x0439, SDL_SCANCODE_Q, 'Q'},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.keycode, c.scancode), c.expected) << c.keycode;
}

TEST(SdlDesktop, ScaleComesFromTheFontResolution) {
    EXPECT_EQ(ScaleFromXResources(nullptr), 1.0);
    EXPECT_EQ(ScaleFromXResources("Xft.antialias:\t1\nXft.dpi:\t144\n"), 1.5);
    EXPECT_EQ(ScaleFromXResources("Xft.dpi: 72\n"), 1.0); // never below 1
    EXPECT_EQ(ScaleFromXResources("Xcursor.size: 24\n"), 1.0);
}

} // namespace sdltest
