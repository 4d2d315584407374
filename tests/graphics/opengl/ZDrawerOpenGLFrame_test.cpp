// Contexts and frames: the shared global context, the framebuffer object
// and its sizes, scaling, screenshots in both GPU modes, the overlay, work
// for a context on a helper thread.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZDrawerServices.h"
#include "platform/gl/GLContext.h"
#include "tests/graphics/opengl/GLTestHarness.h"
#include "tests/graphics/software/DrawerTestUtil.h"

using namespace gltest;

namespace {

ZBitmap Rows(int32_t w, int32_t h) {
    ZBitmap b(ZSize{w, h});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = ZColor(0xFF000000u | (uint32_t)(40 * y + 1) << 8 | (uint32_t)(60 * x + 2));
    return b;
}

// A 6 x 5 mask holding a disc, for the text-mask way of drawing.
void SmallDisc(ZAlphaMask& mask) {
    mask.SetSize({6, 5});
    mask.Fill(0);
    mask.FillCircle({3, 2}, 2, 200);
}

// The magnification filter last set before the frame's last glBegin.
int CopyFilter(const CallRecorder& recorder) {
    int filter = -1;
    for (const Call& c : recorder.calls) {
        if (c.name == "glTexParameteri" && c.args[1] == GL_TEXTURE_MAG_FILTER) filter = (int)c.args[2];
    }
    return filter;
}

} // namespace

TEST_F(GLTest, FramebufferKeepsTheFrameUntilTheSizeChanges) {
    auto window = Open(100, 30);
    ASSERT_TRUE(window->attached);
    ASSERT_TRUE(window->drawer.HasFramebuffer());
    EXPECT_TRUE(window->GetFullRepaint());
    ZOpenGLTexture::NonPowerOfTwoTextures = false;
    CallRecorder recorder;
    window->Paint([](ZDrawer&) {});
    EXPECT_TRUE(window->GetFullRepaint());
    EXPECT_EQ(window->drawer.GetFramebufferTextureSize(), (ZSize{128, 64}));
    // The copy samples the logical share of the texture, bottom-up.
    const auto coords = recorder.Named("glTexCoord2f");
    ASSERT_EQ(coords.size(), 4u);
    EXPECT_EQ(coords[0].args, (std::vector<double>{0, 30.0f / 64}));
    EXPECT_EQ(coords[1].args, (std::vector<double>{100.0f / 128, 30.0f / 64}));
    EXPECT_EQ(coords[2].args, (std::vector<double>{100.0f / 128, 0}));

    // Unchanged: nothing cleared, only the changed rectangles repainted.
    recorder.Clear();
    window->Paint([](ZDrawer&) {});
    EXPECT_FALSE(window->GetFullRepaint());
    EXPECT_EQ(recorder.Count("glClear"), 0);
    EXPECT_EQ(recorder.Count("glTexImage2D"), 0);

    window->width = 130;
    window->Paint([](ZDrawer&) {});
    EXPECT_TRUE(window->GetFullRepaint());
    EXPECT_EQ(window->drawer.GetFramebufferTextureSize(), (ZSize{256, 64}));
    EXPECT_EQ(recorder.Count("glTexImage2D"), 1);
}

TEST_F(GLTest, ScaledFramesMagnifyLinearly) {
    auto window = Open(101, 10);
    ASSERT_TRUE(window->attached);
    CallRecorder recorder;
    window->Paint([](ZDrawer&) {}, 1.5);
    EXPECT_EQ(window->drawer.GetPhysicalSize(), (ZSize{152, 15}));
    EXPECT_EQ(window->drawer.GetWidth(), 152);
    EXPECT_EQ(CopyFilter(recorder), GL_LINEAR);
    recorder.Clear();
    window->Paint([](ZDrawer&) {});
    EXPECT_EQ(CopyFilter(recorder), GL_NEAREST);
}

class ScreenShots : public GLTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ScreenShots, TopRowFirstOpaqueAndReadBeforeTheSwap) {
    auto window = Open(3, 2, GetParam());
    ASSERT_TRUE(window->attached);
    const ZBitmap rows = Rows(3, 2);
    auto paint = [&](ZDrawer& d) { d.BitBlt({0, 0, 2, 1}, rows, {0, 0}, 255, kBlendCopy); };
    window->Paint(paint);
    CallRecorder recorder;
    ZBitmap shot;
    const bool now = window->drawer.GetScreenShot(shot);
    EXPECT_EQ(now, GetParam() == 1);
    EXPECT_EQ(window->drawer.IsCaptureArmed(), !now);
    if (!now) {
        window->Paint(paint);
        const int read = recorder.IndexOf("glReadPixels");
        ASSERT_GE(read, 0);
        EXPECT_LT(read, recorder.IndexOf("SDL_GL_SwapWindow"));
        EXPECT_FALSE(window->drawer.IsCaptureArmed());
    }
    ASSERT_EQ(shot.GetSize(), (ZSize{3, 2}));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(shot.At(x, y).value, rows.At(x, y).value) << x << "," << y;
    // With no context current outside the frame.
    EXPECT_EQ(recorder.calls.back().name, "SDL_GL_MakeCurrent(none)");
}

INSTANTIATE_TEST_SUITE_P(GpuModes, ScreenShots, ::testing::Values(1, 2));

TEST_F(GLTest, WindowsShareTheGlobalTextures) {
    auto first = Open(6, 4);
    auto second = Open(6, 4, 2);
    ASSERT_TRUE(first->attached && second->attached);
    const ZBitmap rows = Rows(6, 4);
    auto paint = [&](ZDrawer& d) { d.BitBlt({0, 0, 5, 3}, rows, {0, 0}, 255, kBlendCopy); };
    CallRecorder recorder;
    const ZBitmap a = first->PaintAndShoot(paint);
    const ZBitmap b = second->PaintAndShoot(paint);
    EXPECT_EQ(Uploads(recorder), 1);
    EXPECT_EQ(drawertest::PixelsOf(a), drawertest::PixelsOf(rows));
    EXPECT_EQ(drawertest::PixelsOf(b), drawertest::PixelsOf(rows));
}

TEST_F(GLTest, GpuModeTwoPaintsTheBackBufferWhole) {
    auto window = Open(8, 8, 2);
    ASSERT_TRUE(window->attached);
    EXPECT_FALSE(window->drawer.HasFramebuffer());
    for (int frame = 0; frame < 2; ++frame) {
        CallRecorder recorder;
        window->Paint([](ZDrawer&) {});
        EXPECT_TRUE(window->GetFullRepaint());
        EXPECT_EQ(recorder.Count("glClear"), 1);
    }
}

TEST_F(GLTest, OverlayCoversTheWindowInTheStyleColour) {
    auto window = Open(4, 4, 2);
    ASSERT_TRUE(window->attached);
    ZBitmap black(ZSize{4, 4});
    black.Fill(ZColor(0xFF000000u));
    window->overlay = ZColor(0x80FF0000u);
    const ZBitmap shot = window->PaintAndShoot([&](ZDrawer& d) {
        d.BitBlt({0, 0, 3, 3}, black, {0, 0}, 255, kBlendCopy);
    });
    EXPECT_NEAR(shot.At(1, 2).R(), 128, 2);
    EXPECT_EQ(shot.At(1, 2).G(), 0);
}

TEST_F(GLTest, FailedContextsSayWhyAndTheSlotsForwardToTheInnerDrawer) {
    ZDrawerOpenGL drawer;
    ASSERT_TRUE(drawer.PrepareWindows());
    SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 4, 4, SDL_WINDOW_HIDDEN);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(drawer.AttachToWindow(plain));
    EXPECT_FALSE(drawer.HoldsContext());
    EXPECT_EQ(drawer.GetLastError().ToStdString().rfind("Error initializing OpenGL pixel format. ", 0), 0u)
        << drawer.GetLastError().ToStdString();
    SDL_DestroyWindow(plain);

    struct MetricStyle : ZDrawerStyle {
        int32_t GetMetric(int32_t index) override { return index * 2; }
    } style;
    ZDrawerToZBitmap inner(nullptr, &style);
    EXPECT_EQ(drawer.GetMetric(5), 0);
    drawer.SetInnerDrawer(&inner);
    EXPECT_EQ(drawer.GetMetric(5), 10);
}

TEST_F(GLTest, TheBackgroundWindowIsAHiddenOneByOneOpenGLWindow) {
    SDL_Window* window = CreateBackgroundWindow();
    ASSERT_NE(window, nullptr);
    const uint32_t flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    DestroyBackgroundWindow(window);
    DestroyBackgroundWindow(nullptr);
}

// A window's first frame comes after the work that draws each way once in
// its context: the frame is the same as in a context without that work
// (let end, or stopped by the frame), so the work leaves nothing behind that
// a frame keeps.
TEST_F(GLTest, AFirstFrameIsTheSameWithTheContextsWarmUpOrWithout) {
    const ZBitmap rows = Rows(9, 7);
    ZAlphaMask mask;
    SmallDisc(mask);
    auto paint = [&](ZDrawer& d) {
        d.FillRectangle({0, 0, 39, 29}, ZColor(0xFF304050u), kBlendCopy);
        d.FillRectangle({2, 2, 20, 12}, ZColor(0x80F08020u), kBlendAlphaBlend);
        d.Rectangle({4, 14, 30, 26}, ZColor(0xC020F0A0u), kBlendAlphaBlend);
        d.FillRectangleGradient({22, 2, 37, 12}, ZColor(0xFFFF0000u), ZColor(0x400000FFu), 1,
                                kBlendAlphaBlend);
        d.AlphaMask({10, 16, 15, 20}, mask, {0, 0}, ZColor(0xFFFFFFFFu), kBlendAlphaBlend);
        d.BitBlt({28, 18, 36, 24}, rows, {0, 0}, 160, kBlendAlphaBlend);
        d.RoundRectangle({1, 1, 38, 28}, 4, ZColor(0xFF80FF80u), kBlendAlphaBlend);
        ZPen pen;
        pen.color = ZColor(0xFFFFFF00u);
        d.LineTo({5, 27}, pen);
        pen.color = ZColor(0x80FF00FFu);
        d.LineTo({35, 15}, pen);
        d.EndLineTo();
        d.SetPixel({38, 1}, ZColor(0xFF00FF00u));
    };
    struct Case {
        const char* what;
        bool warmUp, letEnd;
    };
    const Case cases[] = {{"without", false, false}, {"let end", true, true}, {"stopped", true, false}};
    std::vector<ZBitmap> shots;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZDrawerOpenGL::WarmUpContexts = c.warmUp;
        auto window = Open(40, 30);
        ZDrawerOpenGL::WarmUpContexts = true;
        ASSERT_TRUE(window->attached);
        platform::gl::FinishContextWork(c.letEnd);
        shots.push_back(window->PaintAndShoot(paint));
        EXPECT_EQ(shots.back().At(39, 29).value, 0xFF304050u);
        ZPoint at;
        EXPECT_EQ(MaxColorDifference(shots.back(), shots[0], &at), 0) << "at " << at.x << "," << at.y;
    }
}

// A frame of many draws is handed to the driver in parts, flushed between
// them: translucent shapes of every way of drawing, overlapping so that
// their order shows, give the same pixels flushed after every draw, after
// every few and only at the frame's end; no flush falls inside a line run
// or leaves an error behind, and the count starts again with each frame.
TEST_F(GLTest, AFrameFlushedInPartsIsTheSameAsOneFlushedAtItsEnd) {
    const ZBitmap rows = Rows(9, 7);
    ZAlphaMask mask;
    SmallDisc(mask);
    int draws = 0;
    auto paint = [&](ZDrawer& d) {
        draws = 0;
        d.FillRectangle({0, 0, 47, 35}, ZColor(0xFF203040u), kBlendCopy);
        ++draws;
        for (int i = 0; i < 40; ++i) {
            const int32_t x = (i * 7) % 36, y = (i * 5) % 26;
            const ZColor c((uint32_t)(0x60000000u | (uint32_t)(i * 0x0B1D37) % 0xFFFFFFu));
            d.FillRectangle({x, y, x + 9, y + 7}, c, kBlendAlphaBlend);
            d.AlphaMask({x + 2, y + 1, x + 7, y + 5}, mask, {0, 0}, ZColor(0xC0FFFFFFu), kBlendAlphaBlend);
            ZPen pen;
            pen.color = c;
            d.LineTo({x, y + 8}, pen);
            pen.color = ZColor(0x80FF00FFu);
            d.LineTo({x + 11, y}, pen);
            d.LineTo({x + 4, y + 9}, pen);
            d.EndLineTo();
            d.BitBlt({x + 3, y + 3, x + 11, y + 9}, rows, {0, 0}, 140, kBlendAlphaBlend);
            d.FillRectangleGradient({y, x % 20, y + 12, x % 20 + 6}, c, ZColor(0x400000FFu), 1,
                                    kBlendAlphaBlend);
            d.RoundRectangle({x + 1, y + 2, x + 13, y + 10}, 3, ZColor(0x9080FF80u), kBlendAlphaBlend);
            d.SetPixel({x + 5, y + 5}, ZColor(0xFF00FF00u));
            draws += 7;
        }
    };
    auto window = Open(48, 36);
    ASSERT_TRUE(window->attached);
    const int32_t kept = ZDrawerOpenGL::DrawsPerFlush;
    std::vector<ZBitmap> shots;
    // 100 twice: a count carried over from the frame before would flush
    // the second frame once more.
    for (const int32_t every : {0, 1, 7, kept, 100, 100}) {
        SCOPED_TRACE(every);
        ZDrawerOpenGL::DrawsPerFlush = every;
        CallRecorder recorder;
        shots.push_back(window->PaintAndShoot(paint));
        ZDrawerOpenGL::DrawsPerFlush = kept;
        // The frame's own flush before its swap, and one every so many draws.
        const int parts = every > 0 ? draws / every : 0;
        EXPECT_EQ(recorder.Count("glFlush"), parts + 1);
        window->drawer.MakeCurrent();
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        platform::gl::ReleaseCurrent();
        ZPoint at;
        EXPECT_EQ(MaxColorDifference(shots.back(), shots[0], &at), 0) << "at " << at.x << "," << at.y;
    }
    EXPECT_GT(draws, 2 * kept);
}

// Work for a context runs on its own thread with the context current there;
// making the context current on this thread waits for the work and stops
// it, and the recorder sees none of the work's calls.
TEST_F(GLTest, ContextWorkHoldsTheContextUntilItIsMadeCurrentAndIsNotRecorded) {
    SDL_Window* window = CreateBackgroundWindow();
    ASSERT_NE(window, nullptr);
    platform::gl::Context context = platform::gl::CreateContext(window, false);
    ASSERT_NE(context, nullptr) << platform::gl::LastErrorText();
    CallRecorder recorder;
    std::atomic<bool> started{false}, heldIt{false}, stopped{false};
    platform::gl::StartContextWork(window, context, [&](const std::atomic<bool>& stop) {
        heldIt = SDL_GL_GetCurrentContext() == context;
        platform::gl::ClearColor(0, 0, 0, 1);
        platform::gl::Clear(GL_COLOR_BUFFER_BIT);
        started = true;
        while (!stop)
            SDL_Delay(1);
        stopped = true;
    });
    while (!started)
        SDL_Delay(1);
    EXPECT_TRUE(platform::gl::MakeCurrent(window, context)) << platform::gl::LastErrorText();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(heldIt);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), context);
    EXPECT_EQ(recorder.Count("glClear"), 0);
    EXPECT_EQ(recorder.Count("glClearColor"), 0);
    platform::gl::ReleaseCurrent();

    // Let end, the work runs to its end.
    std::atomic<int> steps{0};
    platform::gl::StartContextWork(window, context, [&](const std::atomic<bool>& stop) {
        for (int i = 0; i < 20 && !stop; ++i) {
            SDL_Delay(1);
            ++steps;
        }
    });
    platform::gl::FinishContextWork(true);
    EXPECT_EQ(steps, 20);
    platform::gl::DeleteContext(context);
    DestroyBackgroundWindow(window);
}
