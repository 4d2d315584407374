#pragma once
// ZSdlWindowSystem: framework windows as SDL2 windows on X11. SDL's video
// stays on the GUI thread; other threads only post, which pushes an SDL user
// event to wake the loop. Each SDL event is translated into one of our
// native events (ZSdlEvents.cpp) and then handled by the same loop core as
// the headless system. A software window paints into the SDL window surface
// itself where the surface has our pixels' layout (its backing bitmap lies
// in the surface, and a present only hands the painted rectangle to the
// display), else copies the update rectangle of its backing bitmap into the
// surface; an OpenGL window paints a frame through its own context, sharing
// textures with the hidden 1 x 1 window of the OpenGL drawer.

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/ZArray.h"
#include "gui/windows/ZWindowSystemBase.h"

class ZClipboardService;
class ZDrawerOpenGL;
union SDL_Event;

// The virtual-key code of an SDL key: F1-F24 0x70-0x87, letters and digits
// by their upper-case character (letters by scancode where the layout gives
// no Latin letter), 0 for a key without one.
int32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode);
// The scale of an X resource text's "Xft.dpi" entry: max(dpi / 96, 1); 1
// without the entry.
double ScaleFromXResources(const char* resources);
// That scale for the X display's resources; 1 without a display.
double ReadDesktopScale();
// Where the pointer is now, on the screen and in the window's client area,
// asked of the X server itself. SDL answers from what its input events last
// said, and a drag source's pointer grab or another client's warp sends it
// none. False when the window is no X window or the pointer is on another
// screen.
bool QueryPointerOnX(SDL_Window* window, ZPoint& screen, ZPoint& inWindow);
// The program's built-in window icon, 32 x 32: a wave on a rounded square.
const ZBitmap& GetProgramIcon();
// The system clipboard through SDL (text formats only).
std::unique_ptr<ZClipboardService> MakeSdlClipboard();

// The native record of an SDL window.
class ZSdlWindowData : public ZNativeWindowData {
public:
    ~ZSdlWindowData() override;
    SDL_Window* sdl = nullptr;
    std::unique_ptr<ZDrawerOpenGL> gl; // the window's OpenGL drawer, when attached
    bool openGLWindow = false;         // made with SDL's OpenGL flag
    void* host = nullptr;              // the host handle of an embedded window (kept only)
    // The size of the first whole OpenGL frame shown, while the window keeps
    // it: the frame was the context's first binding to the window, so it
    // shows the window whole at that size (empty before, and for good once
    // the size changes: the driver may then show a frame at the old size).
    ZSize firstFrameSize;
    bool firstFrameShown = false;
    // The window surface the backing bitmap lies in; null while the bitmap
    // owns its pixels.
    SDL_Surface* BackingSurface() const { return backing.BorrowsPixels() ? backingSurface : nullptr; }
    // The backing bitmap takes its pixels out of the surface: a copy of
    // them, or none when they are gone with it.
    void LeaveSurface(bool keepPixels);
    SDL_Surface* backingSurface = nullptr;
};

class ZSdlWindowSystem : public ZWindowSystemBase {
public:
    // Opens SDL's video on the display; null (and SDL quit again) when none
    // opens.
    static std::unique_ptr<ZWindowSystem> Create();
    // The window manager's factory of the programs: the SDL system when a
    // display opens, else the headless system (saying so on stderr).
    static std::unique_ptr<ZWindowSystem> CreateForDisplay();
    ZSdlWindowSystem();
    ~ZSdlWindowSystem() override;

    int32_t GetFeatures() override { return 3; }
    ZWindowSystemDescription GetDescription() override;
    void Initialize(ZWindows* manager) override;
    ZRect GetMonitorWorkArea(const ZPoint* point) override;
    void CreateNativeWindow(ZControl* window, const ZString& title, bool inTaskBar, ZPoint position,
                            ZSize size, bool embedded) override;
    void DestroyNativeWindow(ZControl* window) override;
    void UpdateMonitorScale(ZControl* window, bool force) override;
    void SetParentHandle(ZControl* window, void* handle) override;
    void* GetNativeHandle(ZControl* window) override;
    void SetWindowTitle(ZControl* window) override;
    void SetWindowPosition(ZControl* window, ZPoint point) override;
    void SetWindowRect(ZControl* window, const ZRect& rect) override;
    void Maximize(ZControl* window) override;
    void Restore(ZControl* window) override;
    void Minimize(ZControl* window) override;
    bool IsMinimized(ZControl* window) override;
    void Show(ZControl* window) override;
    void Hide(ZControl* window) override;
    void Activate(ZControl* window) override;
    ZControl* GetForegroundWindow() override;
    int32_t ProcessPendingMessages() override;
    bool GetScreenShot(ZControl* window, ZBitmap& out) override;
    void SetMouseCapture(ZControl* window, bool capture) override;
    void SetCursor(ZControl* window, const ZCursorBitmap* cursor, int32_t kind) override;
    ZPoint GetCursorPos() override;
    ZPoint GetCursorPosInWindow(ZControl* window) override;
    bool SetCursorPosInWindow(ZControl* window, ZPoint point) override;
    uint8_t GetInputState() override;
    void PostNativeEvent(const ZNativeEvent& event) override;
    void Wake() override;

    // --- Also for tests ---

    SDL_Window* GetSdlWindow(ZControl* window) const;
    ZControl* FindWindow(uint32_t windowId) const;
    // Translates the SDL events queued now, up to and with the first that
    // gives input, so that the input state answered while that input is
    // handled is the state as of it; the number translated.
    int32_t PumpEvents();
    // Translates one SDL event into native events (ZSdlEvents.cpp); true
    // when it queued mouse, key or touch input.
    bool TranslateEvent(const SDL_Event& event);
    // The first SDL user event type of ours (show, end modal, quit, wake).
    uint32_t GetUserEventBase() const { return userEvents_; }
    // While false every cursor kind shows the bitmap cursor.
    bool systemCursors = true;
    int32_t bitmapCursorsMade = 0;
    // The times the X server was asked where the pointer is.
    int32_t pointerQueries = 0;
    // Makes the next OpenGL attach fail as a driver would.
    static void FailNextOpenGLAttach(bool fail);

protected:
    std::unique_ptr<ZNativeWindowData> MakeData() override;
    bool AttachOpenGL(ZControl* window, ZNativeWindowData& data) override;
    void PaintOpenGL(ZControl* window, ZNativeWindowData& data, const ZRect& rect) override;
    bool PrepareBacking(ZControl* window, ZNativeWindowData& data, ZSize size) override;
    void PresentSoftware(ZControl* window, const ZRect& rect) override;
    bool WaitForWork(ZControl* modalWindow) override;

private:
    using Data = ZSdlWindowData;
    static Data* SdlData(const ZControl* window);
    SDL_Window* MakeSdlWindow(bool openGL);
    void ApplyRect(ZControl* window);
    void HandleWindowEvent(const SDL_Event& event);
    bool HandleInputEvent(const SDL_Event& event);
    void HandleDropEvent(const SDL_Event& event);
    void Queue(ZNativeEvent event);
    bool QueueTouch(const SDL_Event& event);
    void SetBitmapCursor(const ZCursorBitmap& cursor);
    void ForgetPointer() { pointerScope_ = 0; }

    // The pointer's place in a window as the X server last told it, kept on
    // the GUI thread for the rest of the event being handled: every enter
    // and leave that one move causes asks for it, and each asking is a round
    // trip to the server. pointerScope_ is the event scope it was asked in,
    // 0 when none is kept.
    std::atomic<uint64_t> pointerScope_{0};
    int64_t pointerAskedNs_ = 0;
    SDL_Window* pointerWindow_ = nullptr;
    ZPoint pointerInWindow_;

    // Creation parameters of the window being made (MakeData reads them).
    struct Pending {
        ZString title;
        ZPoint position;
        ZSize size;
        bool inTaskBar = true;
    } pending_;
    uint32_t userEvents_ = 0;
    std::atomic<bool> wakePending_{false};
    SDL_Cursor* systemCursors_[SDL_NUM_SYSTEM_CURSORS] = {};
    SDL_Cursor* shownCursor_ = nullptr;
    bool cursorHidden_ = false;
    uint8_t buttons_ = 0;    // mouse buttons held as of the event translated last
    uint16_t modifiers_ = 0; // SDL's modifier keys as of the key event translated last
    ZControl* captured_ = nullptr;
    ZControl* dropTarget_ = nullptr;
    std::vector<ZString> dropping_; // the names of the drop under way
    void (*previousWarningHook_)(const ZString&) = nullptr;
    std::unique_ptr<ZClipboardService> clipboard_;
    ZClipboardService* previousClipboard_ = nullptr;
};
