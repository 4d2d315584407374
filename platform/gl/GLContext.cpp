/*
 * Sets up OpenGL through SDL and controls which thread holds a context. The order is LoadLibrary,
 * SetWindowAttributes, a window, CreateContext, MakeCurrent and then InitExtensions, since each
 * step relies on those before it. One helper thread at a time may borrow a context through
 * StartContextWork; functions that create, bind or delete contexts join it first. Failures are
 * left in SDL's error text, including those found here or reported by the extension loader.
 */
#include "platform/gl/GLContext.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdlib>
#include <thread>

#include "platform/gl/GL.h"

namespace platform::gl {

namespace {

// Set only after full success, so a failed LoadLibrary can be tried again.
bool libraryLoaded = false;

// The helper thread of StartContextWork; joined at the latest when the
// process ends.
struct ContextWork {
    std::thread thread;
    std::atomic<bool> stop{false};
    // Destroying a std::thread that is still joinable ends the program, so the helper is stopped
    // and joined first.
    ~ContextWork() { Finish(false); }
    void Finish(bool letEnd) {
        // False before the first start and after a join, which makes repeated calls harmless.
        if (!thread.joinable()) return;
        // Only a request: the join below lasts until the work looks at the flag and returns.
        if (!letEnd) stop = true;
        thread.join();
    }
};
ContextWork contextWork;

// Context switches and presents go to the recorder too: tests check that a
// capture is read before the swap and that no context stays current.
void Note(const char* name) {
    if (Recorder* r = GetRecorder()) r->OnCall(name, nullptr, 0);
}

} // namespace

const char* LastErrorText() {
    return SDL_GetError();
}

bool LoadLibrary() {
    if (libraryLoaded) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // The driver is picked during the initialization below, so the hint has to be set before
        // it.
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) return false;
    libraryLoaded = true;
    return true;
}

// SDL holds these values for the process and reads them when a window or context is made, so they
// do not affect a window that already exists. The first refusal ends the loop, with the earlier
// settings left in place.
bool SetWindowAttributes() {
    const struct {
        SDL_GLattr attribute;
        int value;
    } settings[] = {
        {SDL_GL_RED_SIZE, 8},     {SDL_GL_GREEN_SIZE, 8},
        {SDL_GL_BLUE_SIZE, 8},    {SDL_GL_ALPHA_SIZE, 0},
        {SDL_GL_DEPTH_SIZE, 16},  {SDL_GL_STENCIL_SIZE, 0},
        {SDL_GL_DOUBLEBUFFER, 1}, {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY},
    };
    for (const auto& s : settings)
        if (SDL_GL_SetAttribute(s.attribute, s.value) != 0) return false;
    return true;
}

bool IsOpenGLWindow(NativeWindow window) {
    if (!window) {
        // SDL has not failed here, so the text is set by hand to give LastErrorText a reason.
        SDL_SetError("no window");
        return false;
    }
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) return true;
    SDL_SetError("the window was not made for OpenGL");
    return false;
}

NativeWindow CreateHiddenWindow() {
    return SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_UTILITY);
}

void DestroyWindow(NativeWindow window) {
    if (window) SDL_DestroyWindow(window);
}

// With share, the context to share with must be current on the calling thread at this point.
Context CreateContext(NativeWindow window, bool share) {
    FinishContextWork();
    if (SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0) != 0) return nullptr;
    Context context = SDL_GL_CreateContext(window);
    // The attribute stays set in SDL until changed; clearing it keeps later contexts from sharing
    // unasked.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (context) ReleaseCurrent();
    return context;
}

bool MakeCurrent(NativeWindow window, Context context) {
    FinishContextWork();
    Note("SDL_GL_MakeCurrent");
    return SDL_GL_MakeCurrent(window, context) == 0;
}

void ReleaseCurrent() {
    Note("SDL_GL_MakeCurrent(none)");
    SDL_GL_MakeCurrent(nullptr, nullptr);
}

void SwapWindow(NativeWindow window) {
    Note("SDL_GL_SwapWindow");
    SDL_GL_SwapWindow(window);
}

namespace {
using CopySubBuffer = void (*)(Display*, ::Window, int, int, int, int);

// The entry point, asked of the library once; null without the extension.
CopySubBuffer CopySubBufferEntry() {
    // The first answer is kept for the whole process, null included, so the library must be loaded
    // before anyone asks.
    static const CopySubBuffer entry =
        reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    return entry;
}

bool X11Window(NativeWindow window, Display*& display, ::Window& x11) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own to know the layout of the struct, so it must be
    // filled in before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return false;
    display = info.info.x11.display;
    x11 = info.info.x11.window;
    return true;
}
} // namespace

bool CanCopyBackToWindow(NativeWindow window) {
    Display* display = nullptr;
    ::Window x11 = 0;
    return CopySubBufferEntry() && X11Window(window, display, x11);
}

void CopyBackToWindow(NativeWindow window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (Recorder* r = GetRecorder()) {
        const double args[4] = {(double)x, (double)y, (double)width, (double)height};
        r->OnCall("glXCopySubBufferMESA", args, 4);
    }
    Display* display = nullptr;
    ::Window x11 = 0;
    // Makes the same checks as CanCopyBackToWindow and copies nothing when either fails.
    if (CopySubBuffer copy = CopySubBufferEntry(); copy && X11Window(window, display, x11))
        copy(display, x11, x, y, width, height);
}

void DeleteContext(Context context) {
    // The helper might still have this very context current.
    FinishContextWork();
    if (context) SDL_GL_DeleteContext(context);
}

void StartContextWork(NativeWindow window, Context context,
                      std::function<void(const std::atomic<bool>& stop)> work) {
    // The old thread must be joined before the flag is cleared, or it could miss its request to
    // stop. Assigning to a std::thread that is still joinable would also end the program.
    contextWork.Finish(false);
    contextWork.stop = false;
    contextWork.thread = std::thread([window, context, work = std::move(work)] {
        SetThreadRecorded(false);
        // Calls SDL directly because MakeCurrent here would finish the context work, making the
        // thread join itself. If binding fails, the work is skipped and the thread just ends.
        if (SDL_GL_MakeCurrent(window, context) == 0) {
            work(contextWork.stop);
            SDL_GL_MakeCurrent(nullptr, nullptr);
        }
        // SDL keeps the current context per thread; a thread it did not
        // start must give that back itself.
        SDL_TLSCleanup();
    });
}

void FinishContextWork(bool letEnd) {
    contextWork.Finish(letEnd);
}

bool InitExtensions() {
    // The compatibility profile reports its extensions the old way; without
    // this the loader leaves entry points of core functions unset.
    glewExperimental = GL_TRUE;
    // Needs a current context, since the loader asks it for its version and entry points.
    const GLenum result = glewInit();
    // The loader's probing may leave an error behind that is not ours.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (result != GLEW_OK) {
        // Moves the loader's message into SDL's error text, so that LastErrorText covers this
        // failure too. It is passed as an argument so that a percent sign in it is not taken as a
        // format.
        SDL_SetError("%s", reinterpret_cast<const char*>(glewGetErrorString(result)));
        return false;
    }
    return true;
}

bool HasFramebufferObjects() {
    // The pointers are tested beside the extension flag; glDrawBuffers is not part of that
    // extension and needs its own test.
    return GLEW_ARB_framebuffer_object && glGenFramebuffers && glBindFramebuffer && glFramebufferTexture2D &&
           glCheckFramebufferStatus && glDrawBuffers;
}

} // namespace platform::gl
