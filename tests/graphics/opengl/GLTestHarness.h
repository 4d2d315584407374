#pragma once
// The window system's part for the OpenGL drawer's tests: SDL windows made
// for OpenGL (hidden), attached and initialised, frames painted through the
// drawer, and a recorder of every OpenGL call. The tests run on X11 (the
// extension loader is built for GLX) with Mesa's software renderer; under
// scripts/test.sh that is Xvfb. Without a display they skip, unless
// TESSARAY_REQUIRE_GL is set, which makes a missing display a failure.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZDrawerWindow.h"
#include "graphics/opengl/ZDrawerOpenGL.h"
#include "graphics/opengl/ZOpenGLTexture.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "platform/gl/GL.h"

namespace gltest {

struct Call {
    std::string name;
    std::vector<double> args;
};

// Every OpenGL call while it lives.
class CallRecorder : public platform::gl::Recorder {
public:
    CallRecorder() { platform::gl::SetRecorder(this); }
    ~CallRecorder() override { platform::gl::SetRecorder(nullptr); }
    void OnCall(const char* name, const double* args, int32_t count) override {
        calls.push_back({name, std::vector<double>(args, args + count)});
    }
    int Count(const std::string& name) const {
        return (int)std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; });
    }
    std::vector<Call> Named(const std::string& name) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
    // Index of the first call of that name, or -1.
    int IndexOf(const std::string& name) const {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == name) return (int)i;
        return -1;
    }
    // The vertices of each glBegin .. glEnd, as (x, y) pairs.
    std::vector<std::vector<std::pair<double, double>>> Primitives(std::vector<int>* modes = nullptr) const {
        std::vector<std::vector<std::pair<double, double>>> out;
        bool open = false;
        for (const Call& c : calls) {
            if (c.name == "glBegin") {
                out.emplace_back();
                if (modes) modes->push_back((int)c.args[0]);
                open = true;
            } else if (c.name == "glEnd") {
                open = false;
            } else if (open && c.name == "glVertex2f") {
                out.back().push_back({c.args[0], c.args[1]});
            }
        }
        return out;
    }
    void Clear() { calls.clear(); }

    std::vector<Call> calls;
};

// Image uploads, leaving out the framebuffer's colour texture (GL_RGB).
inline int Uploads(const CallRecorder& recorder) {
    int n = 0;
    for (const Call& c : recorder.Named("glTexImage2D"))
        if (c.args[2] != GL_RGB) ++n;
    return n;
}

// A window of the tests' window system: the drawer attached to a hidden SDL
// window and initialised for it.
class TestWindow : public ZDrawerWindow {
public:
    TestWindow(int32_t width, int32_t height, int32_t gpuMode = 1) : width(width), height(height) {
        drawer.PrepareWindows();
        native = SDL_CreateWindow("tessaray test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                  height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        attached = native && drawer.AttachToWindow(native);
        if (attached) drawer.InitializeForWindow(this, gpuMode);
    }
    ~TestWindow() override {
        drawer.ReleaseContext();
        if (native) SDL_DestroyWindow(native);
    }

    bool WantsOverlay() override { return overlay.A() != 0; }
    ZColor GetOverlayColor() override { return overlay; }

    template <class F> void Paint(F&& paint, double scale = 1.0) {
        const double scales[2] = {scale, scale};
        drawer.BeginFrame(ZSize{width, height}, scales);
        paint(static_cast<ZDrawer&>(drawer));
        drawer.EndFrame();
    }
    // The window's pixels after painting: read at once from the framebuffer
    // object, or captured while the same frame is painted again.
    template <class F> ZBitmap PaintAndShoot(F&& paint, double scale = 1.0) {
        Paint(paint, scale);
        ZBitmap shot;
        if (!drawer.GetScreenShot(shot)) Paint(paint, scale);
        return shot;
    }

    int32_t width, height;
    SDL_Window* native = nullptr;
    bool attached = false;
    ZColor overlay{0};
    ZDrawerOpenGL drawer;
};

// The software drawer's pixels for the same calls.
template <class F> ZBitmap PaintInSoftware(int32_t width, int32_t height, F&& paint) {
    ZBitmap target(ZSize{width, height});
    target.Fill(ZColor(0xFF000000u));
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    paint(static_cast<ZDrawer&>(drawer));
    return target;
}

// The largest difference of a colour channel (alpha left out: the window
// has none).
inline int MaxColorDifference(const ZBitmap& a, const ZBitmap& b, ZPoint* where = nullptr) {
    if (a.GetSize() != b.GetSize()) return 256;
    int worst = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            for (int ch = 0; ch < 3; ++ch) {
                const int d = std::abs(a.At(x, y).Channel(ch) - b.At(x, y).Channel(ch));
                if (d > worst) {
                    worst = d;
                    if (where) *where = ZPoint{x, y};
                }
            }
    return worst;
}

// Starts SDL's video on X11 with Mesa's software renderer once a process.
inline bool DisplayOpens(std::string& why) {
    static std::string reason;
    static const bool opens = [] {
        setenv("SDL_VIDEODRIVER", "x11", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Rasteriser threads left running at exit can trip the leak
        // checker's stop-the-world; the tests' frames are tiny anyway.
        setenv("LP_NUM_THREADS", "0", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            reason = SDL_GetError();
            return false;
        }
        return true;
    }();
    why = reason;
    return opens;
}

class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!DisplayOpens(why)) {
            if (std::getenv("TESSARAY_REQUIRE_GL")) FAIL() << "no display for the OpenGL tests: " << why;
            GTEST_SKIP() << "no display for the OpenGL tests (run under xvfb-run): " << why;
        }
        ZOpenGLTexture::NonPowerOfTwoTextures = true;
    }
    void TearDown() override {
        // Images of the test die before the global context goes.
        ZDrawerOpenGL::ReleaseAllResources();
        ZOpenGLTexture::NonPowerOfTwoTextures = true;
    }
    // A window the test needs: a failure to make it fails the test.
    std::unique_ptr<TestWindow> Open(int32_t width, int32_t height, int32_t gpuMode = 1) {
        auto w = std::make_unique<TestWindow>(width, height, gpuMode);
        EXPECT_TRUE(w->attached) << w->drawer.GetLastError().ToStdString();
        return w;
    }
};

} // namespace gltest
