// A window of 500 controls at 1280 x 800 on the headless window system,
// painted through the software paint context: one 64 x 24 dirty rectangle
// against a repaint of the whole window. Each pass is the real path: the
// invalidation, the window's flush, the loop's paint item (collection, the
// controls' paints into their bitmaps, the copies into the window's bitmap).
// Prints the times and RATIO window_dirty_rect <whole / dirty> (target 20).
//
// On an X display (run it under xvfb-run): a 1920 x 1080 software frame
// shown by the SDL window system (the window's bitmap as the system
// prepares it before a paint: in the window surface where its format is
// ours, so that the present only hands the frame to the display) against
// SDL's own SDL_BlitSurface of the same pixels, from an image of their own,
// as a plain copy (in the surface's format, SDL_BLENDMODE_NONE, as the frame
// is opaque) plus SDL_UpdateWindowSurface, both in process; RATIO
// window_present <SDL's / ours> (target 1.0).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

namespace {

constexpr int32_t kWidth = 1280, kHeight = 800, kColumns = 25, kRows = 20;

// A control that covers itself with its own colour.
class Tile : public ZGenericControl {
public:
    Tile(ZControl* parent, ZRect rect, ZColor color) : ZGenericControl(parent, ZString("T")) {
        Position = ZPoint{rect.left, rect.top};
        Size = ZPoint{rect.Width(), rect.Height()};
        flags.sizeFollowsMinimum = false;
        solid.SetSize(ZSize{Size.x, Size.y});
        for (int64_t i = 0; i < (int64_t)Size.x * Size.y; ++i)
            solid.GetPixels()[i] = color;
    }
    void Paint(ZDrawer* drawer) override {
        drawer->BitBlt(ZRect{0, 0, Size.x - 1, Size.y - 1}, solid, ZPoint{0, 0}, 255, kBlendCopy);
    }
    ZBitmap solid;
};

struct Scene {
    Scene() {
        module = std::make_unique<ZWindowsModule>();
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        headless = system.get();
        module->InitializeGui(nullptr, nullptr, std::move(system));
        window = std::make_unique<ZGenericControl>(module->GetRootControl(), ZString("W"));
        window->Size = ZPoint{kWidth, kHeight};
        window->flags.sizeFollowsMinimum = false;
        const int32_t w = kWidth / kColumns, h = kHeight / kRows;
        for (int32_t r = 0; r < kRows; ++r)
            for (int32_t c = 0; c < kColumns; ++c)
                new Tile(window.get(), ZRect{c * w + 1, r * h + 1, c * w + w - 2, r * h + h - 2},
                         ZColor(0xFF000000u | (uint32_t)(r * 12) << 16 | (uint32_t)(c * 10) << 8 | 0x40));
        headless->CreateNativeWindow(window.get(), ZString("W"), true, ZPoint{0, 0}, ZSize{kWidth, kHeight},
                                     false);
        ZWindows::Get()->AddWindow(window.get());
        window->RelayoutWindow();
        headless->Show(window.get());
        Paint();
    }
    ~Scene() {
        window.reset();
        module.reset();
    }
    void Paint() {
        window->FlushInvalidRect();
        headless->ProcessPendingMessages();
    }
    std::unique_ptr<ZWindowsModule> module;
    ZHeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<ZGenericControl> window;
};

Scene& TheScene() {
    static Scene* scene = new Scene;
    return *scene;
}

void BM_WholeWindow(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        s.window->Invalidate();
        s.Paint();
    }
}
BENCHMARK(BM_WholeWindow)->Unit(benchmark::kMicrosecond);

void BM_DirtyRect(benchmark::State& state) {
    Scene& s = TheScene();
    int32_t step = 0;
    for (auto _ : state) {
        // Across tile edges, so that up to four tiles take part.
        const int32_t x = 40 + (step * 97) % 1100, y = 30 + (step * 53) % 700;
        ZRect r{x, y, x + 63, y + 23};
        s.window->InvalidateRect(r);
        s.Paint();
        ++step;
    }
}
BENCHMARK(BM_DirtyRect)->Unit(benchmark::kMicrosecond);

// The SDL system with its paint preparation and present open to the benchmark.
class PresentingSdl : public ZSdlWindowSystem {
public:
    using ZSdlWindowSystem::PrepareBacking;
    using ZSdlWindowSystem::PresentSoftware;
};

struct Screen {
    static constexpr int32_t kW = 1920, kH = 1080;
    Screen() {
        // Beside the headless scene's manager: this system is used on its own.
        sdl = std::make_unique<PresentingSdl>();
        sdl->Initialize(nullptr);
        root.flags.root = true;
        window = std::make_unique<ZGenericControl>(&root, ZString("P"));
        window->Size = ZPoint{kW, kH};
        window->flags.sizeFollowsMinimum = false;
        window->flags.moveToScreenCentre = false;
        // A software window, as the program makes with OpenGL switched off.
        const int32_t openGL = GlobalSettings().enableOpenGL;
        GlobalSettings().enableOpenGL = 0;
        sdl->CreateNativeWindow(window.get(), ZString("present"), true, ZPoint{0, 0}, ZSize{kW, kH}, false);
        GlobalSettings().enableOpenGL = openGL;
        window->RelayoutWindow();
        sdl->Show(window.get());
        sdl->PumpEvents();
        ZNativeWindowData& data = *ZWindowSystemBase::GetData(window.get());
        sdl->PrepareBacking(window.get(), data, ZSize{kW, kH});
        ZBitmap& frame = data.backing;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                frame.GetRow(y)[x] =
                    ZColor(0xFF000000u | (uint32_t)(x & 255) << 16 | (uint32_t)(y & 255) << 8 | 0x40);
        image = frame;
    }
    ZControl root;
    ZBitmap image; // the frame's pixels for SDL's blit
    std::unique_ptr<PresentingSdl> sdl;
    std::unique_ptr<ZGenericControl> window;
};

Screen* TheScreen() {
    static Screen* screen = std::getenv("DISPLAY") ? new Screen : nullptr;
    return screen;
}

void BM_PresentOurs(benchmark::State& state) {
    Screen* s = TheScreen();
    if (!s) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state)
        s->sdl->PresentSoftware(s->window.get(), ZRect{0, 0, Screen::kW - 1, Screen::kH - 1});
}
BENCHMARK(BM_PresentOurs)->Unit(benchmark::kMicrosecond);

void BM_PresentSdlBlit(benchmark::State& state) {
    Screen* s = TheScreen();
    if (!s) {
        state.SkipWithError("no X display");
        return;
    }
    SDL_Window* native = s->sdl->GetSdlWindow(s->window.get());
    // In the window surface's own format, so that SDL's blit is its plain copy.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(s->image.GetPixels(), Screen::kW, Screen::kH, 32, Screen::kW * 4,
                                           SDL_GetWindowSurface(native)->format->format);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
        SDL_BlitSurface(source, nullptr, SDL_GetWindowSurface(native), nullptr);
        SDL_UpdateWindowSurface(native);
    }
    SDL_FreeSurface(source);
}
BENCHMARK(BM_PresentSdlBlit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double whole = reporter.Best("BM_WholeWindow"), dirty = reporter.Best("BM_DirtyRect");
    if (whole > 0 && dirty > 0) std::printf("RATIO window_dirty_rect %.1f (target 20)\n", whole / dirty);
    const double ours = reporter.Best("BM_PresentOurs"), sdl = reporter.Best("BM_PresentSdlBlit");
    if (ours > 0 && sdl > 0) std::printf("RATIO window_present %.2f (target 1.0)\n", sdl / ours);
    benchmark::Shutdown();
    return 0;
}
