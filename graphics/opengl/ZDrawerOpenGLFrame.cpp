// ZDrawerOpenGL: contexts, frames, the framebuffer object, screenshots and
// the release of every OpenGL resource.

#include <atomic>
#include <cmath>
#include <functional>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawerWindow.h"
#include "graphics/opengl/ZDrawerOpenGL.h"
#include "graphics/opengl/ZOpenGLTexture.h"
#include "platform/gl/GL.h"

namespace gl = platform::gl;

namespace {

// A changed rectangle larger than this share (one in ...) of the window is
// shown by a swap.
constexpr int64_t kWholeSwapShare = 8;

// Process-wide, released only by ReleaseAllResources: the hidden window
// whose context holds the texture namespace every window's context shares.
gl::NativeWindow hiddenWindow = nullptr;
gl::Context globalContext = nullptr;

[[noreturn]] void Fail(const char* text) {
    throw ZException(ZString::FromNarrow(text) + ZString::FromNarrow(gl::LastErrorText()));
}

GLuint MakeWarmUpTexture(GLint format) {
    const uint8_t pixels[4 * 4 * 4] = {};
    GLuint name = 0;
    gl::GenTextures(1, &name);
    gl::BindTexture(GL_TEXTURE_2D, name);
    gl::TexImage2D(GL_TEXTURE_2D, 0, format, 4, 4, 0, format == GL_ALPHA ? GL_ALPHA : GL_BGRA,
                   GL_UNSIGNED_BYTE, pixels);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    return name;
}

void TexturedSquare(GLuint texture) {
    gl::BindTexture(GL_TEXTURE_2D, texture);
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(0, 0);
    gl::Vertex2f(0, 0);
    gl::TexCoord2f(1, 0);
    gl::Vertex2f(4, 0);
    gl::TexCoord2f(1, 1);
    gl::Vertex2f(4, 4);
    gl::TexCoord2f(0, 1);
    gl::Vertex2f(0, 4);
    gl::End();
    gl::BindTexture(GL_TEXTURE_2D, 0);
}

// Mesa's software driver compiles code for each way of drawing (a colour for
// the whole shape or one per vertex, plain, textured or a smoothed line, and
// the blend) in the context that first draws it, on the thread that draws: a
// window's first frame compiled five pieces of 6-8 ms each, which the
// driver's disk cache does not keep. Drawn here once each, off screen, while
// the window is still being built, they are ready for its first frame. The
// costly ones first: the frame stops the work where it has got to.
void DrawEachWayOnce(const std::atomic<bool>& stop, bool framebufferObjects) {
    GLuint target = 0, targetTexture = 0;
    if (framebufferObjects) {
        gl::GenFramebuffers(1, &target);
        gl::BindFramebuffer(GL_FRAMEBUFFER, target);
        gl::GenTextures(1, &targetTexture);
        gl::BindTexture(GL_TEXTURE_2D, targetTexture);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        gl::DrawBuffers(1, &drawBuffer);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    gl::Viewport(0, 0, 64, 64);
    gl::Scissor(0, 0, 64, 64);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Ortho(0, 64, 64, 0, 0, 1);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::Translatef(0.5f, 0.5f, 0);
    ZDrawerOpenGL::SetFixedState();
    ZDrawerOpenGL::SetBlendMode(kBlendAlphaBlend);
    const GLuint mask = MakeWarmUpTexture(GL_ALPHA), image = MakeWarmUpTexture(GL_RGBA);
    const std::function<void()> ways[] = {
        // A filled rectangle.
        [] {
            gl::Color4ub(0, 0, 0, 128);
            gl::Begin(GL_QUADS);
            gl::Vertex2f(0, 0);
            gl::Vertex2f(4, 0);
            gl::Vertex2f(4, 4);
            gl::Vertex2f(0, 4);
            gl::End();
        },
        // An outline.
        [] {
            gl::LineWidth(1);
            gl::Begin(GL_LINE_LOOP);
            gl::Vertex2i(0, 0);
            gl::Vertex2i(4, 0);
            gl::Vertex2i(4, 4);
            gl::End();
        },
        // A gradient.
        [] {
            gl::Begin(GL_QUADS);
            gl::Color4ub(0, 0, 0, 128);
            gl::Vertex2f(0, 0);
            gl::Vertex2f(4, 0);
            gl::Color4ub(255, 255, 255, 128);
            gl::Vertex2f(4, 4);
            gl::Vertex2f(0, 4);
            gl::End();
        },
        // Text and masks.
        [mask] {
            gl::Color4ub(0, 0, 0, 128);
            TexturedSquare(mask);
        },
        // A line run whose points carry their colours.
        [] {
            gl::Begin(GL_LINE_STRIP);
            gl::Vertex2i(0, 0);
            gl::Color4ub(255, 255, 255, 128);
            gl::Vertex2i(4, 4);
            gl::End();
        },
        // Bitmaps, then the frame's copy into the window: these two take less
        // (their kinds of vertices have been met above).
        [image] {
            gl::Color4ub(255, 255, 255, 128);
            TexturedSquare(image);
        },
        [target, targetTexture] {
            if (!target) return;
            gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl::Disable(GL_SCISSOR_TEST);
            gl::Disable(GL_BLEND);
            gl::BlendFunc(GL_ONE, GL_ZERO);
            gl::Color4ub(255, 255, 255, 255);
            gl::BindTexture(GL_TEXTURE_2D, targetTexture);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            TexturedSquare(targetTexture);
        },
    };
    for (const std::function<void()>& draw : ways) {
        if (stop) break;
        draw();
        // Drawn, and so compiled, now rather than with the next state change.
        gl::Flush();
    }
    const GLuint textures[3] = {mask, image, targetTexture};
    gl::DeleteTextures(targetTexture ? 3 : 2, textures);
    if (target) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::DeleteFramebuffers(1, &target);
    }
}

} // namespace

bool ZDrawerOpenGL::WarmUpContexts = true;
int32_t ZDrawerOpenGL::DrawsPerFlush = 64;

ZDrawerOpenGL::ZDrawerOpenGL(ZDrawerControl* control, ZDrawerStyle* style) : ZDrawer(control, style) {}

ZDrawerOpenGL::~ZDrawerOpenGL() {
    ReleaseContext();
}

bool ZDrawerOpenGL::PrepareWindows() {
    lastError = ZString();
    if (gl::LoadLibrary() && gl::SetWindowAttributes()) return true;
    lastError =
        ZString::FromNarrow("Error opening OpenGL library. ") + ZString::FromNarrow(gl::LastErrorText());
    return false;
}

bool ZDrawerOpenGL::AttachToWindow(gl::NativeWindow nativeWindow) {
    return CreateContext(nativeWindow);
}

bool ZDrawerOpenGL::CreateContext(gl::NativeWindow nativeWindow) {
    lastError = ZString();
    try {
        if (!gl::LoadLibrary()) Fail("Error opening OpenGL library. ");
        CreateGlobalObjects();
        CreateWindowContext(nativeWindow);
        return true;
    } catch (const ZException& e) {
        lastError = e.GetMessage();
        window = nullptr;
        return false;
    }
}

void ZDrawerOpenGL::CreateGlobalObjects() {
    if (globalContext) return;
    if (!gl::SetWindowAttributes()) Fail("Error retrieving OpenGL pixel format. ");
    if (!hiddenWindow) hiddenWindow = CreateBackgroundWindow();
    globalContext = gl::CreateContext(hiddenWindow, false);
    if (!globalContext) Fail("Error creating global OpenGL context. ");
    const bool usable = gl::MakeCurrent(hiddenWindow, globalContext);
    gl::ReleaseCurrent();
    if (!usable) {
        gl::DeleteContext(globalContext);
        globalContext = nullptr;
        Fail("Error initializing global device context. ");
    }
    ZOpenGLTexture::QueueNames = true;
}

void ZDrawerOpenGL::CreateWindowContext(gl::NativeWindow nativeWindow) {
    window = nativeWindow;
    if (!gl::IsOpenGLWindow(nativeWindow) || !gl::SetWindowAttributes())
        Fail("Error initializing OpenGL pixel format. ");
    // A new context shares with the current one: the global context.
    if (!gl::MakeCurrent(hiddenWindow, globalContext)) {
        gl::ReleaseCurrent();
        Fail("Error joining OpenGL context to global. ");
    }
    // Made on the hidden window (the same pixel format), so that the window
    // is first bound by its first frame: Mesa's software driver keeps the
    // size a window had when first bound through the swaps that follow a
    // resize, and a window is laid out to its size after it is made.
    context = gl::CreateContext(hiddenWindow, true);
    if (!context) {
        gl::ReleaseCurrent();
        Fail("Error creating OpenGL context. ");
    }
}

void ZDrawerOpenGL::SetFullRepaint(bool on) {
    if (owningWindow) owningWindow->SetFullRepaint(on);
}

void ZDrawerOpenGL::InitializeForWindow(ZDrawerWindow* ownerWindow, int32_t gpuMode) {
    owningWindow = ownerWindow;
    // Nothing here draws: the hidden window serves (see CreateWindowContext).
    if (context) gl::MakeCurrent(hiddenWindow, context);
    ZOpenGLTexture::DeletePendingTextures();
    GLint maxSize = 0;
    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ZOpenGLTexture::MaxTextureSize = maxSize;
    if (maxSize <= 2048) ZOpenGLTexture::NonPowerOfTwoTextures = false;
    if (!gl::InitExtensions()) {
        ZOpenGLTexture::NonPowerOfTwoTextures = true;
        SetFullRepaint(true);
    } else {
        SetFullRepaint(true);
        if (maxSize > 4096 && gl::HasFramebufferObjects() && gpuMode != 2) CreateFramebuffer(gpuMode);
    }
    if (framebuffer) gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::ReleaseCurrent();
    if (context && WarmUpContexts)
        gl::StartContextWork(hiddenWindow, context,
                             [framebufferObjects = framebuffer != 0](const std::atomic<bool>& stop) {
                                 DrawEachWayOnce(stop, framebufferObjects);
                             });
}

void ZDrawerOpenGL::CreateFramebuffer(int32_t) {
    while (gl::GetError() != GL_NO_ERROR) {
    }
    gl::GenFramebuffers(1, &framebuffer);
    if (gl::GetError() != GL_NO_ERROR) framebuffer = 0;
    if (!framebuffer) return;
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl::GenTextures(1, &framebufferTexture);
    if (gl::GetError() != GL_NO_ERROR) {
        gl::DeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
        framebufferTexture = 0;
        return;
    }
    gl::BindTexture(GL_TEXTURE_2D, framebufferTexture);
    if (PrepareFramebuffer() == 0) SetFullRepaint(true);
}

void ZDrawerOpenGL::MakeCurrent() {
    if (context) gl::MakeCurrent(window, context);
    ZOpenGLTexture::DeletePendingTextures();
}

int32_t ZDrawerOpenGL::PrepareFramebuffer() {
    if (!framebuffer) return 0;
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    int32_t width = logicalWidth, height = logicalHeight;
    if (!ZOpenGLTexture::NonPowerOfTwoTextures) {
        width = std::max(64, RoundUpToPowerOfTwo(width));
        height = std::max(64, RoundUpToPowerOfTwo(height));
    }
    if (width == framebufferWidth && height == framebufferHeight) return 1;
    framebufferWidth = width;
    framebufferHeight = height;
    gl::BindTexture(GL_TEXTURE_2D, framebufferTexture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebufferTexture, 0);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    gl::DrawBuffers(1, &drawBuffer);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return 2;
    // Abandoned for good: the drawer paints into the back buffer from now on.
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::DeleteFramebuffers(1, &framebuffer);
    ZOpenGLTexture::QueueTextureName(framebufferTexture);
    framebuffer = 0;
    framebufferTexture = 0;
    return 0;
}

void ZDrawerOpenGL::BeginFrame(ZSize logicalSize, const double scale[2]) {
    if (context) gl::MakeCurrent(window, context);
    ZOpenGLTexture::DeletePendingTextures();
    logicalWidth = logicalSize.width;
    logicalHeight = logicalSize.height;
    scaleX = scale[0];
    scaleY = scale[1];
    scaled = std::fabs(scaleX - 1) >= 1e-10 || std::fabs(scaleY - 1) >= 1e-10;
    physicalWidth = RoundToNearest(logicalWidth * scaleX);
    physicalHeight = RoundToNearest(logicalHeight * scaleY);
    frameWhole = PrepareFramebuffer() != 1;
    SetFullRepaint(frameWhole);
    clip = ZRect{0, 0, logicalWidth - 1, logicalHeight - 1};
    scissorChanged = true;
    drawsSinceFlush = 0;
    ApplyScissor();
    const int32_t viewWidth = framebuffer ? logicalWidth : physicalWidth;
    const int32_t viewHeight = framebuffer ? logicalHeight : physicalHeight;
    gl::Viewport(0, 0, viewWidth, viewHeight);
    gl::Scissor(0, 0, viewWidth, viewHeight);
    if (!framebuffer) {
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    // y grows downwards, one unit a logical pixel, integers at pixel centres.
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Ortho(0, logicalWidth, logicalHeight, 0, 0, 1);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::Translatef(0.5f, 0.5f, 0);
    SetFixedState();
    scissorChanged = false;
}

void ZDrawerOpenGL::SetFixedState() {
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_STENCIL_TEST);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Enable(GL_BLEND);
    gl::Enable(GL_POINT_SMOOTH);
    gl::Enable(GL_LINE_SMOOTH);
    gl::Disable(GL_POLYGON_SMOOTH);
    gl::Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl::Hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl::Enable(GL_TEXTURE_2D);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl::EnableClientState(GL_VERTEX_ARRAY);
    gl::DisableClientState(GL_COLOR_ARRAY);
}

void ZDrawerOpenGL::EndFrame() {
    const bool overlay = owningWindow && owningWindow->WantsOverlay();
    if (framebuffer) CopyFramebufferToWindow();
    if (overlay) PaintOverlay();
    if (capture) TakeCapture();
    gl::Flush();
    gl::SwapWindow(window);
    gl::ReleaseCurrent();
    windowShowsFrame = framebuffer != 0 && !overlay;
}

void ZDrawerOpenGL::EndFrame(const ZRect& changed) {
    if (!PresentChanged(changed)) EndFrame();
}

bool ZDrawerOpenGL::PresentChanged(const ZRect& changed) {
    // The rest of the window must already show this frame's pixels: a
    // swap leaves the back buffer undefined, so only the changed rectangle
    // is drawn into it and copied out.
    if (!framebuffer || frameWhole || !windowShowsFrame || scaled || capture ||
        (owningWindow && owningWindow->WantsOverlay()) || !gl::CanCopyBackToWindow(window))
        return false;
    const ZRect r{std::max(changed.left, 0), std::max(changed.top, 0),
                  std::min(changed.right, physicalWidth - 1), std::min(changed.bottom, physicalHeight - 1)};
    // The partial copy reaches the display server without shared memory: a
    // large part is shown sooner by a swap of the whole frame.
    if (!r.IsEmpty() &&
        (int64_t)r.Width() * r.Height() * kWholeSwapShare > (int64_t)physicalWidth * physicalHeight)
        return false;
    if (!r.IsEmpty()) {
        CopyFramebufferToWindow(&r);
        gl::Flush();
        gl::CopyBackToWindow(window, r.left, physicalHeight - 1 - r.bottom, r.right - r.left + 1,
                             r.bottom - r.top + 1);
    }
    gl::ReleaseCurrent();
    return true;
}

void ZDrawerOpenGL::CopyFramebufferToWindow(const ZRect* part) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, physicalWidth, physicalHeight);
    SetClipRect(ZRect{0, 0, physicalWidth - 1, physicalHeight - 1});
    scissorChanged = true;
    ApplyScissor();
    gl::LoadIdentity();
    gl::BlendFunc(GL_ONE, GL_ZERO);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    if (part) {
        // The same quad, cut to the rectangle.
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(part->left, physicalHeight - 1 - part->bottom, part->right - part->left + 1,
                    part->bottom - part->top + 1);
    }
    DrawFramebufferQuad();
}

void ZDrawerOpenGL::DrawFramebufferQuad() {
    gl::Color4ub(255, 255, 255, 255);
    gl::BindTexture(GL_TEXTURE_2D, framebufferTexture);
    const GLint filter = scaled ? GL_LINEAR : GL_NEAREST;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    const float u = (float)((double)logicalWidth / framebufferWidth);
    const float v = (float)((double)logicalHeight / framebufferHeight);
    const float w = (float)logicalWidth, h = (float)logicalHeight;
    // The texture's rows run bottom-up.
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(0, v);
    gl::Vertex2f(0, 0);
    gl::TexCoord2f(u, v);
    gl::Vertex2f(w, 0);
    gl::TexCoord2f(u, 0);
    gl::Vertex2f(w, h);
    gl::TexCoord2f(0, 0);
    gl::Vertex2f(0, h);
    gl::End();
    gl::BindTexture(GL_TEXTURE_2D, 0);
}

void ZDrawerOpenGL::PaintOverlay() {
    gl::Enable(GL_SCISSOR_TEST);
    gl::Enable(GL_BLEND);
    const ZColor color = owningWindow->GetOverlayColor();
    if (color.A() != 0)
        FillRectangle(ZRect{0, 0, physicalWidth - 1, physicalHeight - 1}, color, kBlendAlphaBlend);
}

void ZDrawerOpenGL::ReadPixels(ZBitmap& target, ZSize size) {
    target.SetSize(size);
    if (target.IsEmpty()) return;
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, size.width, size.height, GL_BGRA, GL_UNSIGNED_BYTE, target.GetPixels());
    // The rows arrive bottom first.
    target.SetAlpha(255);
    target.FlipVertical();
    target.SetChanged();
}

void ZDrawerOpenGL::TakeCapture() {
    ZBitmap* into = capture;
    capture = nullptr;
    CatchAll("ZDrawerOpenGL::GetScreenShot", [&] {
        gl::ReadBuffer(GL_BACK);
        ReadPixels(*into, ZSize{physicalWidth, physicalHeight});
    });
}

bool ZDrawerOpenGL::GetScreenShot(ZBitmap& target) {
    bool done = false;
    CatchAll("ZDrawerOpenGL::GetScreenShot", [&] {
        if (!context) return;
        if (!framebuffer) {
            // The back buffer is undefined after a swap: read it before the next one.
            target.SetSize(ZSize{physicalWidth, physicalHeight});
            capture = &target;
            return;
        }
        MakeCurrent();
        gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
        ZBitmap frame;
        ReadPixels(frame, ZSize{logicalWidth, logicalHeight});
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::ReleaseCurrent();
        if (frame.GetSize() == ZSize{physicalWidth, physicalHeight})
            target.TakeOver(frame);
        else
            target.ScaleFrom(frame, ZSize{physicalWidth, physicalHeight}, 1);
        target.SetChanged();
        done = true;
    });
    return done;
}

void ZDrawerOpenGL::ReleaseContext() {
    physicalWidth = physicalHeight = 0;
    windowShowsFrame = false;
    lineRunCount = 0;
    capture = nullptr;
    // The framebuffer object dies with its context; its texture belongs to
    // the shared namespace.
    ZOpenGLTexture::QueueTextureName(framebufferTexture);
    framebuffer = 0;
    framebufferTexture = 0;
    framebufferWidth = framebufferHeight = 0;
    if (context) {
        gl::ReleaseCurrent();
        gl::DeleteContext(context);
        context = nullptr;
    }
    window = nullptr;
}

void ZDrawerOpenGL::ReleaseAllResources() {
    ZOpenGLTexture::ReleaseAll();
    if (globalContext) {
        gl::MakeCurrent(hiddenWindow, globalContext);
        ZOpenGLTexture::DeletePendingTextures();
        gl::ReleaseCurrent();
        gl::DeleteContext(globalContext);
        globalContext = nullptr;
    }
    ZOpenGLTexture::QueueNames = false;
    DestroyBackgroundWindow(hiddenWindow);
    hiddenWindow = nullptr;
}

gl::NativeWindow CreateBackgroundWindow() {
    gl::NativeWindow window = gl::CreateHiddenWindow();
    if (!window) throw ZException(ZString("Could not create temporary background window."));
    return window;
}

void DestroyBackgroundWindow(gl::NativeWindow window) {
    gl::DestroyWindow(window);
}
