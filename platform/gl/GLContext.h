#pragma once
// OpenGL contexts on SDL windows: the library, the attributes every window
// is made with (8-bit red, green and blue, no alpha, 16-bit depth, no
// stencil, double buffered, compatibility profile: the drawer uses immediate
// mode, quads, alpha textures and client arrays), a hidden window for the
// process-wide context, contexts that share one texture namespace, and the
// extension loader. Every failure leaves SDL's text in LastErrorText.

#include <cstdint>

struct SDL_Window;

namespace platform::gl {

using NativeWindow = SDL_Window*;
using Context = void*;

// SDL's text for the last failure (empty when it has none).
const char* LastErrorText();

// Starts SDL's video subsystem when nobody has (on X11 unless the
// environment names another driver: the extension loader is built for GLX)
// and loads the OpenGL library once. False on failure.
bool LoadLibrary();
// The attributes above, for the next window and context made. False when
// one is refused.
bool SetWindowAttributes();
// Whether a window was made for OpenGL.
bool IsOpenGLWindow(NativeWindow window);
// A hidden 1 x 1 OpenGL window; null on failure.
NativeWindow CreateHiddenWindow();
void DestroyWindow(NativeWindow window);

// A context for the window; with share, one that shares its textures with
// the context current now. SDL makes a new context current: it is released
// again, so that no context is current afterwards. Null on failure.
Context CreateContext(NativeWindow window, bool share);
bool MakeCurrent(NativeWindow window, Context context);
void ReleaseCurrent();
void SwapWindow(NativeWindow window);
// Whether CopyBackToWindow works for the window (GLX_MESA_copy_sub_buffer).
bool CanCopyBackToWindow(NativeWindow window);
// Shows a rectangle of the back buffer (OpenGL's bottom-up coordinates) in
// the window; the back buffer stays as it is.
void CopyBackToWindow(NativeWindow window, int32_t x, int32_t y, int32_t width, int32_t height);
void DeleteContext(Context context);

// The extension loader for the current context. False when it fails.
bool InitExtensions();
// Framebuffer objects and their entry points, after InitExtensions.
bool HasFramebufferObjects();

} // namespace platform::gl
