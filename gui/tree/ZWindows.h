#pragma once
// ZWindows: the window manager, one per process, shared and counted by the
// GUI modules. It owns the window system, lists the windows that have a
// native window and the styles in use, drives the tick that runs posted
// events and flushes repaints, and reads the global settings file
// "GPU.xml". ZWindowsModule is the module of every program with a GUI: it
// owns the root control (the parent of the top-level windows) and the
// module's style.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZEvent.h"
#include "base/ZLock.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"
#include "io/ZModule.h"

class ZStyle;
class ZWindowSystem;
class ZWindowsModule;
class ZXMLItem;

class ZWindows : public ZEventReceiver {
public:
    ZWindows();
    ~ZWindows() override;
    ZWindows(const ZWindows&) = delete;
    ZWindows& operator=(const ZWindows&) = delete;

    // The manager; none before the first module and after the last.
    static ZWindows* Get();
    static ZWindowSystem* GetWindowSystemOrNull();
    // Guards the manager pointer, its reference count and the style list.
    static ZCriticalSection& ManagerLock();

    // Installs the given window system unless one is installed; without one
    // the manager's own from an earlier start, else one from the factory
    // (ZSdlWindowSystem::CreateForDisplay for the programs); without either
    // a ZException. Then Initialize; a failure there removes it again and
    // propagates.
    void SetWindowSystem(std::unique_ptr<ZWindowSystem> system);
    ZWindowSystem* GetWindowSystem() const { return windowSystem_.get(); }
    // Makes the window system when none is given; null for none.
    using WindowSystemFactory = std::unique_ptr<ZWindowSystem> (*)();
    static void SetWindowSystemFactory(WindowSystemFactory factory);

    // --- Styles ---
    void RegisterStyle(ZStyle* style);
    void ReleaseStyle(ZStyle* style);
    // A listed style with equal settings, or a new one from the style factory.
    ZStyle* CreateStyle(ZWindowsModule* module, ZXMLItem* settings);
    // Releases the caches of the style's windows and gives a shared style a
    // copy of its own. keepStyleCaches, for settings that change colours
    // only, keeps the style's own caches (caption bars) of the windows that
    // use the style itself; a copy made here is read afresh and keeps none.
    ZStyle* MakeStyleWritable(ZStyle* style, bool keepStyleCaches = false);
    // What MakeStyleWritable kept, released after all.
    void ReleaseKeptStyleCaches(ZStyle* style);
    void UpdateStyle(ZStyle* style);
    using StyleFactory = ZStyle* (*)(ZWindowsModule* module, ZXMLItem* settings);
    static void SetStyleFactory(StyleFactory factory);

    // --- Windows and the tick ---
    void AddWindow(ZControl* window);
    void RemoveWindow(ZControl* window);
    bool IsWindowListed(const ZControl* window) const;
    const std::vector<ZControl*>& GetWindows() const { return windows_; }
    bool IsAnyWindowVisible();
    // The control is invalidated on every tick until it is removed or destroyed.
    void AddTickControl(ZControl* control);
    void RemoveTickControl(ZControl* control);
    void OnTimer();
    ZTimer& GetTimer() { return timer_; }
    // Runs the queued requests of other threads (where no loop runs).
    static int32_t ServiceRequests();
    // Rewrites "GPU.xml" from the settings in force and restarts the tick.
    void SaveGlobalSettings();
    static ZString GetGlobalSettingsPath();

    int32_t GetForcedCursor() const { return forcedCursor; }
    // --- The wait cursor (ZWaitCursor.cpp) ---
    // Forces the wait cursor (kind 1) over every window; the foreground
    // window shows it at once.
    void ForceWaitCursor();
    // Ends a forced cursor; the foreground window shows its own again.
    void ClearForcedCursor();
    // Forces the cursor kind (-1 none) and lets the foreground window show it.
    void SetForcedCursor(int32_t kind);
    // The scale of the primary monitor; 1 without a window system.
    double GetSystemScale() const;

    std::atomic<int32_t> referenceCount{0};
    int64_t ignoreUntil = 0;
    int64_t hideTime = 0;
    int32_t forcedCursor = -1;
    int32_t sizeStep = 1;
    bool quitAfterLastWindow = false;
    int32_t documentationMode = 0;
    uint8_t compatibilityCheck = 0, secretFeatures = 0, testFeatures = 0, toolbarAlways = 0;
    ZEvent<ZNotifyEventArgs> documentationEvent;
    ZControl* dragSource = nullptr;
    ZString draggedName;

private:
    class TickTimer : public ZTimer {
    public:
        explicit TickTimer(ZWindows& owner) : owner_(owner) {}
        void OnTimer() override { owner_.OnTimer(); }
        // The handlers attached to the manager's timer.
        void RunHandlers() { ZTimer::OnTimer(); }

    private:
        ZWindows& owner_;
    };
    void ReadGlobalSettings();

    TickTimer timer_;
    std::unique_ptr<ZWindowSystem> windowSystem_;
    std::vector<ZControl*> windows_;
    std::vector<ZStyle*> styles_; // guarded by ManagerLock(); each entry holds one reference
    ZCriticalSection listsLock_;  // guards tickControls_
    std::vector<ZControl*> tickControls_;
};

// Forces the wait cursor for its lifetime (on every way out of a long
// operation); nothing without a window manager.
class ZWaitCursorGuard {
public:
    ZWaitCursorGuard();
    ~ZWaitCursorGuard();
    ZWaitCursorGuard(const ZWaitCursorGuard&) = delete;
    ZWaitCursorGuard& operator=(const ZWaitCursorGuard&) = delete;
};

class ZWindowsModule : public ZModule {
public:
    ZWindowsModule();
    ~ZWindowsModule() override;

    // The window system, the root control and the style; a second call keeps
    // what the first made.
    ZWindowsModule* InitializeGui(ZXMLItem* styleSettings, ZStyle* readyStyle,
                                  std::unique_ptr<ZWindowSystem> windowSystem);
    void CloseZWindows();
    void UpdateStyle(ZStyle* style);

    // --- The default style and the style settings file ---

    // Makes (or renews) the module's style through the installed maker; a
    // listed or new style from the manager when none is installed.
    void CreateDefaultStyle(ZXMLItem* settings);
    using DefaultStyleMaker = void (*)(ZWindowsModule& module, ZXMLItem* settings);
    static void SetDefaultStyleMaker(DefaultStyleMaker maker);
    // "StyleSettingsV13.cfg" in the module's own user data folder, or in the
    // user data root (the common file).
    ZString GetStyleSettingsPath(bool ownFile) const;
    // Loads the settings file into the item: the module's own when it keeps
    // one and it exists (state 1), else the common one (state 0). Returns 1
    // when the common file stood in for the own one. Load errors propagate.
    int32_t LoadStyleSettings(ZXMLItem& item);
    // Names the item "StyleConfiguration" and lets the style write into it.
    void WriteStyleConfiguration(ZXMLItem& item);
    // Writes the settings file anew: a choice below 0 follows the own-file
    // flag, 0 is the common file, others the module's own.
    void SaveStyleSettings(int32_t choice);
    ZControl* GetRootControl() const { return rootControl.get(); }
    ZStyle* GetStyle() const { return style; }

    std::unique_ptr<ZControl> rootControl;
    ZStyle* style = nullptr; // one reference in the manager's list
    int32_t styleSettingsState = 0;
    ZControl* modalWindow = nullptr;
    bool ownStyleSettings = true;
    bool writeStyleConfigurationAtStart = false;

private:
    // Gives the root control this module's style as the default.
    class RootModule : public ZControlModule {
    public:
        explicit RootModule(ZWindowsModule& owner) : owner_(owner) {}
        ZStyle* GetDefaultStyle() override { return owner_.style; }
        ZControl* GetRootControl() override { return owner_.rootControl.get(); }
        ZControl* GetModalWindow() override { return owner_.modalWindow; }
        ZString GetUserDataFile(const ZString& file) override {
            return owner_.GetModuleDataPath_File_User(file, false);
        }
        ZString GetModuleName() override { return owner_.GetName(); }

    private:
        ZWindowsModule& owner_;
    };
    RootModule controlModule_{*this};
};
