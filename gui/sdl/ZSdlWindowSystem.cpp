#include "gui/sdl/ZSdlWindowSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xmmintrin.h>

#include "base/ZException.h"
#include "base/ZProcessorLevel.h"
#include "graphics/opengl/ZDrawerOpenGL.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/sdl/ZSurfaceRows.h"
#include "gui/system/ZCursorBitmap.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZStyle.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZClipboard.h"
#include "io/ZLibraryState.h"

namespace {
std::atomic<bool> failNextAttach{false};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// X11 keeps window sizes below 2^15: the limit of a window without one.
constexpr int32_t kNoSdlMaximum = 32767;

// The warning box: SDL's own, on stderr when it cannot be shown.
void ShowSdlWarning(const ZString& text) {
    const std::string utf8 = text.ToStdString();
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Warning", utf8.c_str(), nullptr) != 0)
        std::fprintf(stderr, "%s\n", utf8.c_str());
}

void SetHints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "4");
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "500");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A software window's surface is the X server's image, not an OpenGL
    // texture that SDL would make of it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The extension loader is built for GLX.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

// SDL's system cursor of a cursor kind; -1 for the bitmap cursor (14,
// 16 and above). Kind 13 hides the cursor.
int32_t SystemCursorOf(int32_t kind) {
    static const int8_t table[16] = {
        SDL_SYSTEM_CURSOR_ARROW,
        SDL_SYSTEM_CURSOR_WAIT,
        SDL_SYSTEM_CURSOR_CROSSHAIR,
        SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_HAND,
        SDL_SYSTEM_CURSOR_NO,
        SDL_SYSTEM_CURSOR_ARROW,
        SDL_SYSTEM_CURSOR_ARROW,
        SDL_SYSTEM_CURSOR_ARROW,
        SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_SIZENWSE,
        SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZEWE,
        -1,
        -1,
        SDL_SYSTEM_CURSOR_HAND,
    };
    return kind >= 0 && kind < 16 ? table[kind] : -1;
}

// SDL frees a window's surface at the first SDL_GetWindowSurface after its
// size changed (another size, or the same one again), wherever that call
// is made; a backing bitmap in it takes its pixels out while they are still
// there. SDL tells the change to its event watchers at once.
int LeaveChangedSurfaces(void* userdata, SDL_Event* event) {
    (void)userdata;
    if (event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED) return 1;
    if (SDL_Window* sdl = SDL_GetWindowFromID(event->window.windowID))
        if (auto* data = static_cast<ZSdlWindowData*>(SDL_GetWindowData(sdl, "ZSdlData")))
            data->LeaveSurface(true);
    return 1;
}

// The SDL cursor made from a bitmap cursor, kept in the cursor's own slots.
struct SdlBitmapCursor {
    static constexpr int32_t kTag = ZAttachmentTable<8>::Tag("W3CD");
    ~SdlBitmapCursor() {
        if (cursor) SDL_FreeCursor(cursor);
    }
    SDL_Cursor* cursor = nullptr;
};
} // namespace

const ZBitmap& GetProgramIcon() {
    static const ZBitmap icon = [] {
        constexpr int32_t kSize = 32;
        constexpr double kPi = 3.14159265358979323846;
        ZBitmap b;
        b.SetSize(ZSize{kSize, kSize});
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x) {
                // Outside the corners' quarter circles of radius 6: transparent.
                const double cx = std::clamp(x + 0.5, 6.0, kSize - 6.0);
                const double cy = std::clamp(y + 0.5, 6.0, kSize - 6.0);
                const bool inside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= 6.0;
                const double wave = 16.0 - 8.0 * std::sin(2.0 * kPi * (x + 0.5) / kSize);
                uint32_t c = 0u;
                if (inside) c = std::abs(y + 0.5 - wave) < 1.75 ? 0xFFF0A030u : 0xFF23384Au;
                b.GetRow(y)[x] = ZColor(c);
            }
        return b;
    }();
    return icon;
}

// --- The native record ---

ZSdlWindowData::~ZSdlWindowData() {
    if (gl) gl->ReleaseContext();
    gl.reset();
    openGLDrawer = nullptr;
    LeaveSurface(false);
    if (sdl) {
        SDL_SetWindowData(sdl, "ZSdlData", nullptr);
        SDL_DestroyWindow(sdl);
    }
}

void ZSdlWindowData::LeaveSurface(bool keepPixels) {
    if (backing.BorrowsPixels()) {
        if (keepPixels)
            backing.OwnPixels();
        else
            backing.Clear();
    }
    backingSurface = nullptr;
}

ZSdlWindowSystem::Data* ZSdlWindowSystem::SdlData(const ZControl* window) {
    return static_cast<Data*>(GetData(window));
}

std::unique_ptr<ZNativeWindowData> ZSdlWindowSystem::MakeData() {
    auto data = std::make_unique<Data>();
    data->openGLWindow = GlobalSettings().enableOpenGL != 0;
    if (data->openGLWindow) {
        ZDrawerOpenGL probe;
        // Without the library no window is made for it.
        if (!probe.PrepareWindows()) data->openGLWindow = false;
    }
    data->sdl = MakeSdlWindow(data->openGLWindow);
    if (!data->sdl && data->openGLWindow) {
        data->openGLWindow = false;
        data->sdl = MakeSdlWindow(false);
    }
    return data;
}

SDL_Window* ZSdlWindowSystem::MakeSdlWindow(bool openGL) {
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (!pending_.inTaskBar) flags |= SDL_WINDOW_SKIP_TASKBAR;
    if (openGL) flags |= SDL_WINDOW_OPENGL;
    const std::string title = pending_.title.ToStdString();
    return SDL_CreateWindow(title.c_str(), pending_.position.x, pending_.position.y,
                            std::max(pending_.size.width, 1), std::max(pending_.size.height, 1), flags);
}

// --- Start and end ---

std::unique_ptr<ZWindowSystem> ZSdlWindowSystem::Create() {
    SetHints();
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return std::make_unique<ZSdlWindowSystem>();
}

std::unique_ptr<ZWindowSystem> ZSdlWindowSystem::CreateForDisplay() {
    if (std::unique_ptr<ZWindowSystem> system = Create()) return system;
    std::fprintf(stderr, "No display: windows are kept by the headless window system.\n");
    auto headless = std::make_unique<ZHeadlessWindowSystem>();
    headless->standsInForDisplay = true;
    return headless;
}

ZSdlWindowSystem::ZSdlWindowSystem() = default;

ZSdlWindowSystem::~ZSdlWindowSystem() {
    if (clipboard_ && GetClipboardService() == clipboard_.get()) SetClipboardService(previousClipboard_);
    // The windows' contexts and SDL windows go before OpenGL's shared
    // resources, and those before SDL's video.
    for (ZControl* window : std::vector<ZControl*>(windows_))
        DestroyNativeWindow(window);
    ZDrawerOpenGL::ReleaseAllResources();
    for (SDL_Cursor*& cursor : systemCursors_)
        if (cursor) SDL_FreeCursor(cursor);
    if (userEvents_) SDL_DelEventWatch(&LeaveChangedSurfaces, this);
    if (previousWarningHook_) SetWarningMessageHook(previousWarningHook_);
    // SDL's video stays up for the process: the OpenGL library loaded into
    // it is the process's too, and a later window system uses both again.
}

ZWindowSystemDescription ZSdlWindowSystem::GetDescription() {
    return ZWindowSystemDescription{0, ZString("SDL native window-system")};
}

void ZSdlWindowSystem::Initialize(ZWindows* manager) {
    SetHints();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw ZException(ZString("Could not open the display. ") + ZString::FromUTF8(SDL_GetError()));
    }
    ZWindowSystemBase::Initialize(manager);
    userEvents_ = SDL_RegisterEvents(4);
    SDL_AddEventWatch(&LeaveChangedSurfaces, this);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
    SDL_StartTextInput();
    if (GlobalSettings().hdpi) systemScale_ = ReadDesktopScale();
    NoteScaledStylesChanged();
    previousWarningHook_ = SetWarningMessageHook(&ShowSdlWarning);
    clipboard_ = MakeSdlClipboard();
    previousClipboard_ = SetClipboardService(clipboard_.get());
}

void ZSdlWindowSystem::FailNextOpenGLAttach(bool fail) {
    failNextAttach = fail;
}

// --- Windows ---

void ZSdlWindowSystem::CreateNativeWindow(ZControl* window, const ZString& title, bool inTaskBar,
                                          ZPoint position, ZSize size, bool embedded) {
    pending_ = Pending{title, embedded ? ZPoint() : position, size, inTaskBar && !embedded};
    ForgetPointer();
    ZWindowSystemBase::CreateNativeWindow(window, title, inTaskBar, position, size, embedded);
    Data* data = SdlData(window);
    if (!data) return;
    if (data->openGLWindow && !data->openGLDrawer) {
        // The attach failed: the window paints in software, on a window
        // made without OpenGL.
        SDL_DestroyWindow(data->sdl);
        data->openGLWindow = false;
        data->sdl = MakeSdlWindow(false);
    }
    if (!data->sdl) {
        ShowFatalMessage(
            ZString("Sorry, your system is out of resources.\n\nInformation: Could not create a window."));
        return;
    }
    SDL_SetWindowData(data->sdl, "ZControl", window);
    SDL_SetWindowData(data->sdl, "ZSdlData", data);
    const ZBitmap& icon = GetProgramIcon();
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<ZColor*>(icon.GetPixels()), icon.GetWidth(), icon.GetHeight(), 32, icon.GetWidth() * 4,
            SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(data->sdl, surface);
        SDL_FreeSurface(surface);
    }
}

bool ZSdlWindowSystem::AttachOpenGL(ZControl* window, ZNativeWindowData& record) {
    Data& data = static_cast<Data&>(record);
    if (!data.openGLWindow || !data.sdl) return false;
    if (failNextAttach.exchange(false)) throw ZException(ZString("The OpenGL driver refused the window."));
    auto drawer = std::make_unique<ZDrawerOpenGL>();
    drawer->SetInnerDrawer(data.windowDrawer.get());
    if (!drawer->AttachToWindow(data.sdl)) throw ZException(drawer->GetLastError());
    data.gl = std::move(drawer);
    data.openGLDrawer = data.gl.get();
    InstallOpenGLPaintContext(window, data.gl.get());
    return true;
}

void ZSdlWindowSystem::DestroyNativeWindow(ZControl* window) {
    ForgetPointer();
    if (captured_ == window) captured_ = nullptr;
    if (dropTarget_ == window) {
        dropTarget_ = nullptr;
        dropping_.clear();
    }
    ZWindowSystemBase::DestroyNativeWindow(window);
}

SDL_Window* ZSdlWindowSystem::GetSdlWindow(ZControl* window) const {
    Data* data = SdlData(window);
    return data ? data->sdl : nullptr;
}

ZControl* ZSdlWindowSystem::FindWindow(uint32_t windowId) const {
    SDL_Window* sdl = SDL_GetWindowFromID(windowId);
    if (!sdl) return nullptr;
    auto* window = static_cast<ZControl*>(SDL_GetWindowData(sdl, "ZControl"));
    return GetData(window) ? window : nullptr;
}

void* ZSdlWindowSystem::GetNativeHandle(ZControl* window) {
    return GetSdlWindow(window);
}

void ZSdlWindowSystem::SetParentHandle(ZControl* window, void* handle) {
    // Embedding only keeps the host: nothing reparents an SDL window here.
    if (Data* data = SdlData(window)) data->host = handle;
}

void ZSdlWindowSystem::SetWindowTitle(ZControl* window) {
    if (Data* data = SdlData(window); data && data->sdl) {
        ZMessageLoopCounter counter(*this, true);
        SDL_SetWindowTitle(data->sdl, GetWindowTitle(window).ToStdString().c_str());
    }
}

// --- Geometry ---

ZRect ZSdlWindowSystem::GetMonitorWorkArea(const ZPoint* point) {
    // The display that holds the point, else the nearest one: a window saved
    // on a monitor that is gone comes back on one that is there.
    int display = 0;
    if (point) {
        int64_t best = -1;
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
            SDL_Rect b;
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            const int64_t dx =
                std::max<int64_t>({(int64_t)b.x - point->x, (int64_t)point->x - (b.x + b.w - 1), 0});
            const int64_t dy =
                std::max<int64_t>({(int64_t)b.y - point->y, (int64_t)point->y - (b.y + b.h - 1), 0});
            const int64_t distance = dx * dx + dy * dy;
            if (best < 0 || distance < best) {
                best = distance;
                display = i;
            }
        }
    }
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(display, &r) != 0) return ZRect();
    return ZRect{r.x, r.y, r.x + r.w - 1, r.y + r.h - 1};
}

void ZSdlWindowSystem::UpdateMonitorScale(ZControl* window, bool force) {
    // One scale for every display on this system.
    Data* data = SdlData(window);
    if (!data || !GlobalSettings().hdpi) return;
    const double old = data->scale;
    if (!force && std::abs(old - systemScale_) < 1e-10) return;
    data->scale = systemScale_;
    NoteScaledStylesChanged();
    RescaleWindow(window, old, systemScale_);
}

void ZSdlWindowSystem::ApplyRect(ZControl* window) {
    Data* data = SdlData(window);
    if (!data || !data->sdl) return;
    ForgetPointer();
    if (!data->embedded) SDL_SetWindowPosition(data->sdl, data->rect.left, data->rect.top);
    // The limits a window manager's resize keeps to; SDL would hold our own
    // sizes to them too, so they never cut the rectangle we set.
    const int32_t width = data->rect.Width(), height = data->rect.Height();
    if (data->firstFrameSize != ZSize{width, height}) data->firstFrameSize = ZSize();
    const SizeLimits limits = GetSizeLimits(window);
    const int32_t minWidth = std::clamp(limits.minimum.width, 1, std::max(width, 1));
    const int32_t minHeight = std::clamp(limits.minimum.height, 1, std::max(height, 1));
    const auto most = [](int32_t pixels, int32_t least) {
        if (pixels == SizeLimits::kNoMaximum) return kNoSdlMaximum;
        return std::clamp(pixels, least, kNoSdlMaximum);
    };
    // SDL refuses a maximum below the minimum in force: the old one goes first.
    SDL_SetWindowMinimumSize(data->sdl, 1, 1);
    SDL_SetWindowMaximumSize(data->sdl, most(limits.maximum.width, std::max(width, minWidth)),
                             most(limits.maximum.height, std::max(height, minHeight)));
    SDL_SetWindowMinimumSize(data->sdl, minWidth, minHeight);
    SDL_SetWindowSize(data->sdl, width, height);
}

void ZSdlWindowSystem::SetWindowPosition(ZControl* window, ZPoint point) {
    ZWindowSystemBase::SetWindowPosition(window, point);
    ApplyRect(window);
}

void ZSdlWindowSystem::SetWindowRect(ZControl* window, const ZRect& rect) {
    ZWindowSystemBase::SetWindowRect(window, rect);
    ApplyRect(window);
}

void ZSdlWindowSystem::Maximize(ZControl* window) {
    // Maximizing stays ours: the work area filled, the system's state normal.
    ZWindowSystemBase::Maximize(window);
}

void ZSdlWindowSystem::Restore(ZControl* window) {
    ForgetPointer();
    Data* data = SdlData(window);
    if (data && data->sdl && data->minimized) SDL_RestoreWindow(data->sdl);
    ZWindowSystemBase::Restore(window);
}

void ZSdlWindowSystem::Minimize(ZControl* window) {
    ForgetPointer();
    ZWindowSystemBase::Minimize(window);
    if (Data* data = SdlData(window); data && data->sdl) SDL_MinimizeWindow(data->sdl);
}

bool ZSdlWindowSystem::IsMinimized(ZControl* window) {
    Data* data = SdlData(window);
    return data && data->minimized;
}

void ZSdlWindowSystem::Show(ZControl* window) {
    const bool away = std::this_thread::get_id() != guiThread_ && guiThread_ != std::thread::id();
    ZWindowSystemBase::Show(window);
    if (away) return; // the GUI thread shows it when the posted request comes
    ForgetPointer();
    Data* data = SdlData(window);
    if (!data || !data->sdl) return;
    SDL_ShowWindow(data->sdl);
    InvalidateRect(window, ZRect{0, 0, data->rect.Width(), data->rect.Height()});
}

void ZSdlWindowSystem::Hide(ZControl* window) {
    ForgetPointer();
    ZWindowSystemBase::Hide(window);
    if (Data* data = SdlData(window); data && data->sdl) SDL_HideWindow(data->sdl);
}

void ZSdlWindowSystem::Activate(ZControl* window) {
    Data* data = SdlData(window);
    if (!data || !data->sdl) return;
    ZMessageLoopCounter counter(*this, true);
    ForgetPointer();
    SDL_CaptureMouse(SDL_FALSE);
    SDL_RaiseWindow(data->sdl);
    if (SDL_GetKeyboardFocus() != data->sdl) SDL_SetWindowInputFocus(data->sdl);
}

ZControl* ZSdlWindowSystem::GetForegroundWindow() {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    return focus ? FindWindow(SDL_GetWindowID(focus)) : nullptr;
}

// --- Painting ---

namespace {

// Rows of 32-bit pixels into the window surface. A large frame is written
// with streaming stores (gui/sdl/ZSurfaceRows.h); rows that lie end to end on
// both sides are one run.
void CopyRowsToSurface(uint8_t* to, int32_t pitch, const ZColor* from, int32_t fromWidth, int32_t width,
                       int32_t height) {
    constexpr int64_t kStreamingBytes = 1 << 20;
    static ZSurfaceRunCopy* const stream = StreamingRunCopyForLevel(GetCPULevel());
    const bool streaming = (int64_t)width * height * 4 >= kStreamingBytes;
    size_t bytes = (size_t)width * 4;
    if (width == fromWidth && (size_t)pitch == bytes) {
        bytes *= (size_t)height;
        height = 1;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = to + (int64_t)y * pitch;
        const auto* in = reinterpret_cast<const uint8_t*>(from + (int64_t)y * fromWidth);
        if (streaming)
            stream(out, in, bytes);
        else
            std::memcpy(out, in, bytes);
    }
    if (streaming) _mm_sfence();
}

// A surface whose pixels are ours as they lie in memory: 32 bits, rows end
// to end, and no lock to take.
bool HoldsOurPixels(const SDL_Surface* surface) {
    return surface && surface->pixels && !SDL_MUSTLOCK(surface) && surface->pitch == surface->w * 4 &&
           (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
            surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

// SDL_FilterEvents' test: every event stays but the exposes of the window
// whose SDL id userdata points to.
int KeepAllButExposesOf(void* userdata, SDL_Event* event) {
    return event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_EXPOSED ||
           event->window.windowID != *static_cast<const uint32_t*>(userdata);
}

} // namespace

bool ZSdlWindowSystem::PrepareBacking(ZControl* window, ZNativeWindowData& record, ZSize size) {
    Data& data = static_cast<Data&>(record);
    SDL_Surface* bound = data.BackingSurface();
    SDL_Surface* surface =
        data.sdl && !data.openGLWindow && (data.visible || bound) ? SDL_GetWindowSurface(data.sdl) : nullptr;
    // Another surface: the pixels went with the old one.
    if (bound && surface != bound) data.LeaveSurface(false);
    const bool fits = HoldsOurPixels(surface) && surface->w == size.width && surface->h == size.height;
    if (data.BackingSurface()) {
        if (fits) return false;
        data.LeaveSurface(true);
    }
    if (!fits) return ZWindowSystemBase::PrepareBacking(window, record, size);
    // The bitmap moves into the surface with the frame it kept, or white as
    // a new bitmap is.
    const ZBitmap& kept = data.backing;
    const bool renewed =
        kept.GetWidth() != size.width || kept.GetHeight() != size.height || !kept.GetPixels();
    auto* to = static_cast<uint8_t*>(surface->pixels);
    if (renewed)
        std::memset(to, 0xFF, (size_t)surface->pitch * size.height);
    else
        CopyRowsToSurface(to, surface->pitch, kept.GetPixels(), size.width, size.width, size.height);
    data.backing.BorrowPixels(static_cast<ZColor*>(surface->pixels), size);
    data.backingSurface = surface;
    return renewed;
}

void ZSdlWindowSystem::PresentSoftware(ZControl* window, const ZRect& rect) {
    Data* data = SdlData(window);
    if (!data || !data->sdl || !data->visible) return;
    SDL_Surface* surface = SDL_GetWindowSurface(data->sdl);
    if (!surface) return;
    SDL_Surface* bound = data->BackingSurface();
    if (bound && surface != bound) {
        // SDL made another surface since the paint: the frame is gone.
        data->LeaveSurface(false);
        InvalidateWholeWindow(window);
        InvalidateRect(window, ZRect{0, 0, data->rect.Width(), data->rect.Height()});
        return;
    }
    const ZBitmap& from = data->backing;
    const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int32_t right = std::min({rect.right, from.GetWidth() - 1, surface->w - 1});
    const int32_t bottom = std::min({rect.bottom, from.GetHeight() - 1, surface->h - 1});
    if (right < left || bottom < top) return;
    const int32_t width = right - left + 1, height = bottom - top + 1;
    // A bitmap of its own is copied in; one painted in place is only shown.
    if (!bound) {
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        auto* to = static_cast<uint8_t*>(surface->pixels) + (int64_t)top * surface->pitch + left * 4;
        const ZColor* source = from.GetRow(top) + left;
        if (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
            surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
            // Our pixels lie in memory as the surface's: rows are copied as they are.
            CopyRowsToSurface(to, surface->pitch, source, from.GetWidth(), width, height);
        } else {
            SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, source, from.GetWidth() * 4,
                              surface->format->format, to, surface->pitch);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    const SDL_Rect area{left, top, width, height};
    SDL_UpdateWindowSurfaceRects(data->sdl, &area, 1);
}

void ZSdlWindowSystem::PaintOpenGL(ZControl* window, ZNativeWindowData& record, const ZRect& rect) {
    Data& data = static_cast<Data&>(record);
    const ZSize size = GetPaintSize(window);
    const double scale[2] = {1.0, 1.0};
    data.gl->BeginFrame(size, scale);
    // The drawer's framebuffer object keeps the last frame: while its size
    // stays, only the changed rectangles are painted and shown.
    const bool whole = data.GetFullRepaint();
    FollowFullRepaint(window, whole);
    PaintFrame(window);
    if (whole) {
        // An expose the display has sent by now came before this frame, which
        // shows the whole window: it asks for nothing more. With OpenGL its
        // repaint is a whole frame again (the window mapped as its first frame
        // was painted sends one).
        SDL_PumpEvents();
        uint32_t id = SDL_GetWindowID(data.sdl);
        SDL_FilterEvents(&KeepAllButExposesOf, &id);
        data.gl->EndFrame();
        if (!data.firstFrameShown) data.firstFrameSize = size;
        data.firstFrameShown = true;
        if (data.gl->HasFramebuffer()) EndFullRepaint(window);
        return;
    }
    // What was painted, and what the display asked for (an exposed part
    // shows the kept frame again).
    ZRect changed = GetPaintedArea(window);
    if (changed.IsEmpty())
        changed = rect;
    else if (!rect.IsEmpty())
        changed = ZRect{std::min(changed.left, rect.left), std::min(changed.top, rect.top),
                        std::max(changed.right, rect.right), std::max(changed.bottom, rect.bottom)};
    data.gl->EndFrame(changed);
}

bool ZSdlWindowSystem::GetScreenShot(ZControl* window, ZBitmap& out) {
    Data* data = SdlData(window);
    if (!data || !data->gl) return ZWindowSystemBase::GetScreenShot(window, out);
    if (data->gl->GetScreenShot(out)) return true;
    // Without a framebuffer object the next frame is read before it is shown.
    InvalidateWholeWindow(window);
    InvalidateRect(window, ZRect{0, 0, data->rect.Width(), data->rect.Height()});
    UpdateWindow(window);
    ZColor* p = out.GetPixels();
    for (int64_t i = 0, n = (int64_t)out.GetWidth() * out.GetHeight(); i < n; ++i)
        p[i] = ZColor(p[i].value | 0xFF000000u);
    return !data->gl->IsCaptureArmed();
}

// --- Cursor and mouse ---

void ZSdlWindowSystem::SetMouseCapture(ZControl* window, bool capture) {
    if (!GetSdlWindow(window)) return;
    ZMessageLoopCounter counter(*this, true);
    ForgetPointer();
    // SDL refuses without the focus; the window then keeps what it has.
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    captured_ = capture ? window : nullptr;
}

void ZSdlWindowSystem::SetCursor(ZControl* window, const ZCursorBitmap* cursor, int32_t kind) {
    if (!GetSdlWindow(window)) return;
    ZMessageLoopCounter counter(*this, true);
    if (kind == 13) {
        cursorHidden_ = true;
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (cursorHidden_) {
        cursorHidden_ = false;
        SDL_ShowCursor(SDL_ENABLE);
    }
    const int32_t system = systemCursors ? SystemCursorOf(kind) : -1;
    if (system < 0) {
        if (cursor && cursor->bitmap && cursor->bitmap->GetWidth() > 0) SetBitmapCursor(*cursor);
        return;
    }
    SDL_Cursor*& cached = systemCursors_[system];
    if (!cached) cached = SDL_CreateSystemCursor((SDL_SystemCursor)system);
    if (cached && cached != shownCursor_) {
        SDL_SetCursor(cached);
        shownCursor_ = cached;
    }
}

void ZSdlWindowSystem::SetBitmapCursor(const ZCursorBitmap& cursor) {
    // The cursor record is the style's; its slots keep what SDL made of it.
    auto& slots = const_cast<ZCursorBitmap&>(cursor).attachments;
    auto* made = static_cast<SdlBitmapCursor*>(slots.GetObject(SdlBitmapCursor::kTag));
    if (!made) {
        const ZBitmap& b = *cursor.bitmap;
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, b.GetWidth(), b.GetHeight(), 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) throw ZException(ZString("Could not create system cursor."));
        for (int32_t y = 0; y < b.GetHeight(); ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int32_t x = 0; x < b.GetWidth(); ++x) {
                const ZColor c = b.GetRow(y)[x];
                // Below the threshold transparent, else opaque in the pixel's colour.
                row[x] = c.A() < cursor.alphaThreshold ? 0u : (c.value | 0xFF000000u);
            }
        }
        auto owned = std::make_unique<SdlBitmapCursor>();
        owned->cursor = SDL_CreateColorCursor(surface, cursor.hotSpot.x, cursor.hotSpot.y);
        SDL_FreeSurface(surface);
        if (!owned->cursor) throw ZException(ZString("Could not create system cursor."));
        made = owned.get();
        slots.SetObject(SdlBitmapCursor::kTag, owned.release(), true);
        ++bitmapCursorsMade;
    }
    // The style may free its cursors: a bitmap cursor is set each time.
    SDL_SetCursor(made->cursor);
    shownCursor_ = nullptr;
}

// The pointer's real place (a drop takes the control under it): from the X
// server through any of our windows, else SDL's last known place.
ZPoint ZSdlWindowSystem::GetCursorPos() {
    ZMessageLoopCounter counter(*this, true);
    ZPoint screen, inWindow;
    for (ZControl* window : windows_)
        if (QueryPointerOnX(GetSdlWindow(window), screen, inWindow)) return screen;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return ZPoint{x, y};
}

ZPoint ZSdlWindowSystem::GetCursorPosInWindow(ZControl* window) {
    SDL_Window* sdl = GetSdlWindow(window);
    if (!sdl) return ZPoint();
    ZMessageLoopCounter counter(*this, true);
    // Within one event on the GUI thread the server is asked once; a handler
    // that runs long asks again.
    constexpr int64_t kPointerKeptNs = 2'000'000;
    const uint64_t scope = std::this_thread::get_id() == guiThread_ ? GetEventScope() : 0;
    const int64_t now = scope ? NowNs() : 0;
    if (scope && pointerScope_ == scope && pointerWindow_ == sdl && now - pointerAskedNs_ < kPointerKeptNs)
        return pointerInWindow_;
    ZPoint screen, inWindow;
    ++pointerQueries;
    if (QueryPointerOnX(sdl, screen, inWindow)) {
        if (scope) {
            pointerAskedNs_ = now;
            pointerWindow_ = sdl;
            pointerInWindow_ = inWindow;
            pointerScope_ = scope;
        }
        return inWindow;
    }
    int x = 0, y = 0;
    screen = GetCursorPos();
    SDL_GetWindowPosition(sdl, &x, &y);
    return ZPoint{screen.x - x, screen.y - y};
}

bool ZSdlWindowSystem::SetCursorPosInWindow(ZControl* window, ZPoint point) {
    SDL_Window* sdl = GetSdlWindow(window);
    if (!sdl) return false;
    ZMessageLoopCounter counter(*this, true);
    if (GetCursorPosInWindow(window) == point) return true;
    ForgetPointer();
    SDL_WarpMouseInWindow(sdl, point.x, point.y);
    // The move that the warp causes is no input of the user's.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    return true;
}

uint8_t ZSdlWindowSystem::GetInputState() {
    // As of the event translated last: SDL's own state is already that of
    // every event it has queued.
    uint8_t state = buttons_;
    if (modifiers_ & KMOD_CTRL) state |= kModifierCtrl;
    if (modifiers_ & KMOD_ALT) state |= kModifierAlt;
    if (modifiers_ & KMOD_SHIFT) state |= kModifierShift;
    return state;
}

// --- The loop ---

void ZSdlWindowSystem::PostNativeEvent(const ZNativeEvent& event) {
    ZWindowSystemBase::PostNativeEvent(event);
    Wake();
}

void ZSdlWindowSystem::Wake() {
    ZWindowSystemBase::Wake();
    // One wake event in the queue is enough.
    if (!userEvents_ || wakePending_.exchange(true)) return;
    SDL_Event e{};
    e.type = userEvents_ + 3;
    if (SDL_PushEvent(&e) != 1) wakePending_ = false;
}

int32_t ZSdlWindowSystem::ProcessPendingMessages() {
    if (ZPendingMessageSwitch.load() <= 0) return 0;
    // Each input is handled before the next is translated; the bound is
    // the loop core's.
    int32_t count = 0;
    for (;;) {
        const int32_t pumped = PumpEvents();
        count += ZWindowSystemBase::ProcessPendingMessages();
        if (pumped == 0 || count >= 1024) return count;
    }
}

int32_t ZSdlWindowSystem::PumpEvents() {
    int32_t n = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        ++n;
        if (TranslateEvent(event)) break;
    }
    return n;
}

bool ZSdlWindowSystem::WaitForWork(ZControl* modalWindow) {
    (void)modalWindow;
    if (HasPosted()) return true;
    const int64_t due = ZTimer::NextDue();
    const int64_t wait = due == INT64_MAX ? 100 : std::clamp<int64_t>(due - ZTimer::Now(), 0, 100);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, (int)wait) && !TranslateEvent(event)) PumpEvents();
    return true;
}
