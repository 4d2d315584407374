#pragma once
// OpenGL contexts on SDL windows: the library, the attributes every window
// is made with (8-bit red, green and blue, no alpha, 16-bit depth, no
// stencil, double buffered, compatibility profile: the drawer uses immediate
// mode, quads, alpha textures and client arrays), a hidden window for the
// process-wide context, contexts that share one texture namespace, and the
// extension loader. Every failure leaves SDL's text in LastErrorText.

#include <atomic>
#include <cstdint>
#include <functional>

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

// Runs work on a helper thread with the context current there on the
// window (a context is current on one thread at a time); the work is handed
// a flag that asks it to end early. Calls made there are not recorded.
// Whatever work ran before is finished first. Making a context current,
// making one and deleting one finish the work first, so the GUI thread never
// meets it.
void StartContextWork(NativeWindow window, Context context,
                      std::function<void(const std::atomic<bool>& stop)> work);
// Waits for the work, asking it to stop first unless letEnd; nothing when
// none runs.
void FinishContextWork(bool letEnd = false);

// The extension loader for the current context. False when it fails.
bool InitExtensions();
// Framebuffer objects and their entry points, after InitExtensions.
bool HasFramebufferObjects();

} // namespace platform::gl
