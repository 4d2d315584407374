/*
 * Implements a counted, process-wide GUI manager and the program module that creates it on first
 * use and deletes it with the last module. A module starts through InitializeGui(): the window
 * system first, then the root control, then the style, whose reference is kept in the manager's
 * list until CloseZWindows() gives it back. Timer ticks run posted events, invalidate the
 * registered tick controls and flush the listed windows, all under the GUI lock. ManagerLock()
 * covers the manager pointer, its count and the styles, while listsLock_ covers the tick controls.
 */
#include "gui/tree/ZWindows.h"

#include <algorithm>
#include <atomic>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "base/ZRequestPump.h"
#include "graphics/opengl/ZDrawerOpenGL.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZStyle.h"
#include "io/ZFile.h"
#include "io/ZLibraryState.h"
#include "io/ZXMLItem.h"
#include "platform/perf/FloatControl.h"

namespace {
// Set and cleared under ZWindows::ManagerLock(); read without it, as every
// style lookup asks for the window system.
std::atomic<ZWindows*> manager{nullptr};
// These hooks are installed through static setters. Each user loads the pointer once into a local,
// so a change from another thread cannot fall between the null test and the call.
std::atomic<ZWindows::WindowSystemFactory> windowSystemFactory{nullptr};
std::atomic<ZWindows::StyleFactory> styleFactory{nullptr};
std::atomic<ZWindowsModule::DefaultStyleMaker> defaultStyleMaker{nullptr};
} // namespace

// The lock is created on first use and not deleted, so modules destroyed during program exit can
// still take it.
ZCriticalSection& ZWindows::ManagerLock() {
    static ZCriticalSection* lock = new ZCriticalSection;
    return *lock;
}

ZWindows* ZWindows::Get() {
    return manager.load(std::memory_order_acquire);
}

ZWindowSystem* ZWindows::GetWindowSystemOrNull() {
    ZWindows* m = Get();
    return m ? m->GetWindowSystem() : nullptr;
}

// --- Construction ---

ZWindows::ZWindows() : timer_(*this) {
    // A silent run waits without a loop: it serves the GUI thread's requests.
    SetRequestPump(&ZWindows::ServiceRequests);
    // The settings must be read before the timer starts, since its period comes from them.
    ReadGlobalSettings();
    timer_.Start(GlobalSettings().GetTickPeriod());
}

ZWindows::~ZWindows() {
    SetRequestPump(nullptr);
    // No new tick may begin during the teardown, as OnTimer() works on the windows whose resources
    // go next.
    timer_.Stop();
    // The OpenGL contexts hang on the windows' native side: they go first.
    ZDrawerOpenGL::ReleaseAllResources();
    // Reset by hand, so the window system is destroyed while the window, style and tick lists
    // still exist. Member destruction would take those lists first.
    windowSystem_.reset();
}

ZString ZWindows::GetGlobalSettingsPath() {
    return ZModule::GetDataPath_File_User(ZString("GPU.xml"), false);
}

void ZWindows::ReadGlobalSettings() {
    try {
        ZXMLItem root;
        root.LoadFile(GetGlobalSettingsPath());
        ZGlobalSettings(kGlobalSettingsRead, root);
        // HasAttribute() must run before GetAttribute(), which takes no name and reads the
        // attribute just found. A missing attribute gives 0, so a file that loads also clears the
        // flags it does not mention.
        const auto flag = [&root](const char* name) -> int32_t {
            return root.HasAttribute(ZHashedName::FromNarrow(name)) ? root.GetAttribute().ToInt() : 0;
        };
        documentationMode = flag("Doc");
        compatibilityCheck = (uint8_t)flag("CompatibilityCheck");
        secretFeatures = (uint8_t)flag("SecretFeatures");
        testFeatures = (uint8_t)flag("TestFeatures");
        toolbarAlways = (uint8_t)flag("ToolbarAlways");
    } catch (const ZException&) {
        // No file or an unreadable one: the built-in values stay.
    }
}

// The existing file is loaded first, so that the new values are written into its item and not into
// an empty one.
void ZWindows::SaveGlobalSettings() {
    const ZString path = GetGlobalSettingsPath();
    ZXMLItem root(ZString("GPU"));
    try {
        root.LoadFile(path);
    } catch (const ZException&) {
        // A failed load may have left part of a tree behind, so the item is emptied and named
        // again before writing.
        root.Clear();
        root.SetName(ZString("GPU"));
    }
    ZGlobalSettings(kGlobalSettingsWrite, root);
    root.SaveXMLFile(path, false);
    // Starting the timer again makes a changed tick period take effect at once.
    timer_.Start(GlobalSettings().GetTickPeriod());
}

// --- Window system ---

void ZWindows::SetWindowSystemFactory(WindowSystemFactory factory) {
    windowSystemFactory = factory;
}

void ZWindows::SetWindowSystem(std::unique_ptr<ZWindowSystem> system) {
    // With a system already installed, the one passed in is destroyed on return, because the
    // parameter owns it.
    if (windowSystem_) return;
    if (!system) {
        WindowSystemFactory factory = windowSystemFactory.load();
        if (factory) system = factory();
    }
    // The program picks its systems; the framework knows none of them.
    if (!system) throw ZException(ZString("No window system is installed."));
    windowSystem_ = std::move(system);
    try {
        // The member is set before this call, so code that runs inside Initialize() can already
        // reach the system through the manager. After a ZException the member is empty again and a
        // later call can try anew.
        windowSystem_->Initialize(this);
    } catch (const ZException&) {
        windowSystem_.reset();
        throw;
    }
    // The tick runs on the clock of the system now installed.
    timer_.Start(GlobalSettings().GetTickPeriod());
}

// --- Styles ---

void ZWindows::SetStyleFactory(StyleFactory factory) {
    styleFactory = factory;
}

// Takes one reference for the caller, to be given back with ReleaseStyle(). CreateStyle() and
// MakeStyleWritable() call this with ManagerLock() already held, so the lock has to allow the same
// thread in again.
void ZWindows::RegisterStyle(ZStyle* style) {
    AcquireLock lock(ManagerLock());
    ++style->referenceCount;
    styles_.push_back(style);
}

// A count going from 2 to 1 leaves the style listed; from 1 to 0 it is unlisted and deleted, so
// the caller must drop its pointer afterwards.
void ZWindows::ReleaseStyle(ZStyle* style) {
    AcquireLock lock(ManagerLock());
    if (--style->referenceCount > 0) return;
    auto it = std::find(styles_.begin(), styles_.end(), style);
    if (it != styles_.end()) styles_.erase(it);
    delete style;
}

// The lock is held from the search to the registration, so two threads asking for equal settings
// cannot both miss and make a style each. Either way the caller gets one reference. Null settings
// skip the search, and without a factory the result is null.
ZStyle* ZWindows::CreateStyle(ZWindowsModule* module, ZXMLItem* settings) {
    AcquireLock lock(ManagerLock());
    if (settings)
        for (ZStyle* style : styles_)
            if (style->SettingsEqual(*settings)) {
                ++style->referenceCount;
                return style;
            }
    StyleFactory factory = styleFactory.load();
    if (!factory) return nullptr;
    ZStyle* style = factory(module, settings);
    if (style) RegisterStyle(style);
    return style;
}

// The caller must go on with the returned pointer, which is the same style when nobody shares it
// and a registered copy otherwise. In the second case the caller's reference to the old style has
// been given up.
ZStyle* ZWindows::MakeStyleWritable(ZStyle* style, bool keepStyleCaches) {
    if (keepStyleCaches) {
        AcquireLock lock(ManagerLock());
        // A shared style is about to be replaced by a copy, so the caches can be kept only when
        // this is the sole reference.
        keepStyleCaches = style->referenceCount <= 1;
    }
    for (ZControl* window : windows_)
        if (window->GetStyle() == style) {
            // A scaled copy of the style is dropped by the next read, and
            // with it what its caption bars point at.
            window->RescaleAll(keepStyleCaches && window->GetScaledStyle() == style);
            if (windowSystem_) windowSystem_->ReleaseWindowCaches(window);
        }
    AcquireLock lock(ManagerLock());
    if (style->referenceCount <= 1) return style;
    ZStyle* copy = style->Clone();
    RegisterStyle(copy);
    // The caller's reference leaves the old style. The count was above 1, so it cannot reach 0
    // here: a style with 3 references keeps 2.
    --style->referenceCount;
    // The settings travel to the copy through an XML item, and the copy then reads its definition
    // for the same owner.
    ZXMLItem settings(ZString("StyleConfiguration"));
    style->SaveSettings(settings);
    copy->LoadSettings(settings);
    copy->ReadDefinition(style->GetOwner());
    return copy;
}

void ZWindows::ReleaseKeptStyleCaches(ZStyle* style) {
    for (ZControl* window : windows_)
        if (window->GetStyle() == style) window->ReleaseKeptStyleCaches();
}

void ZWindows::UpdateStyle(ZStyle* style) {
    // Lowered for the time of the restyling and raised again below. The two must stay paired, and
    // the raise sits after CatchAll() so that an exception caught there does not skip it.
    --ZPendingMessageSwitch;
    CatchAll("ZWindows::UpdateStyle", [&] {
        // Runs over a copy of the list, so a window that opens or closes meanwhile does not upset
        // the iteration.
        for (ZControl* window : std::vector<ZControl*>(windows_)) {
            if (window->GetStyle() == style)
                window->Restyle();
            else
                window->Repaint();
        }
    });
    ++ZPendingMessageSwitch;
}

// --- Windows and the tick ---

void ZWindows::AddWindow(ZControl* window) {
    if (!IsWindowListed(window)) windows_.push_back(window);
}

void ZWindows::RemoveWindow(ZControl* window) {
    std::erase(windows_, window);
}

bool ZWindows::IsWindowListed(const ZControl* window) const {
    return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

bool ZWindows::IsAnyWindowVisible() {
    for (ZControl* window : windows_)
        if (windowSystem_ && windowSystem_->IsWindowVisible(window)) return true;
    return false;
}

void ZWindows::AddTickControl(ZControl* control) {
    AcquireLock lock(listsLock_);
    if (std::find(tickControls_.begin(), tickControls_.end(), control) == tickControls_.end())
        tickControls_.push_back(control);
    // The flag mirrors membership in the list and changes under the same lock.
    control->flags.tickRegistered = true;
}

void ZWindows::RemoveTickControl(ZControl* control) {
    AcquireLock lock(listsLock_);
    auto it = std::find(tickControls_.begin(), tickControls_.end(), control);
    if (it != tickControls_.end()) tickControls_.erase(it);
    control->flags.tickRegistered = false;
}

// The order within a tick matters: handlers and posted events run first, then the tick controls
// are invalidated, and the flush comes last, so that changes made earlier in the tick are painted
// in the same one.
void ZWindows::OnTimer() {
    // Tested before the GUI lock is taken, so ticks that arrive while the box is open return
    // without waiting for it.
    if (WarningBoxOpen) return;
    AcquireLock gui(ZGuiLock());
    platform::SetDenormalsAreZero(true);
    platform::SetFlushToZero(true);
    CatchAll("ZWindows::OnTimer", [&] {
        timer_.RunHandlers();
        ZPendingEventQueue::Global().ExecuteAll();
        std::vector<ZControl*> controls;
        {
            AcquireLock lock(listsLock_);
            // Only the copy is made under the lock. Invalidate() runs without it, and controls may
            // join or leave the list meanwhile.
            controls = tickControls_;
        }
        for (ZControl* control : controls) {
            bool listed;
            {
                AcquireLock lock(listsLock_);
                listed =
                    std::find(tickControls_.begin(), tickControls_.end(), control) != tickControls_.end();
            }
            // A control that left the list during this tick may be gone.
            if (listed) control->Invalidate();
        }
        for (ZControl* window : std::vector<ZControl*>(windows_))
            window->FlushInvalidRect();
    });
}

// Serves requests until none is left, including those that arrive during the loop, and returns how
// many ran.
int32_t ZWindows::ServiceRequests() {
    int32_t n = 0;
    while (ZGuiRequests::ServiceOne())
        ++n;
    return n;
}

// --- Module ---

ZWindowsModule::ZWindowsModule() {
    AcquireLock lock(ZWindows::ManagerLock());
    // The release store pairs with the acquire load in Get(), so a reader without the lock sees a
    // fully built manager.
    if (!manager.load(std::memory_order_relaxed)) manager.store(new ZWindows, std::memory_order_release);
    ++manager.load(std::memory_order_relaxed)->referenceCount;
}

ZWindowsModule::~ZWindowsModule() {
    // Must come before the count drops, since giving back the style needs a living manager.
    CloseZWindows();
    {
        AcquireLock lock(ZWindows::ManagerLock());
        ZWindows* m = manager.load(std::memory_order_relaxed);
        if (m && --m->referenceCount == 0) {
            delete m;
            manager.store(nullptr, std::memory_order_release);
        }
    }
    if (rootControl) rootControl->CloseIfOpen();
    rootControl.reset();
}

// Each step is skipped when its result already exists. A failure is shown and thrown on without
// undoing the finished steps, so another call continues from there.
ZWindowsModule* ZWindowsModule::InitializeGui(ZXMLItem* styleSettings, ZStyle* readyStyle,
                                              std::unique_ptr<ZWindowSystem> windowSystem) {
    try {
        ZWindows* m = ZWindows::Get();
        m->SetWindowSystem(std::move(windowSystem));
        if (!rootControl) {
            rootControl = std::make_unique<ZControl>();
            rootControl->flags.root = true;
            // The control points at a member of this module, so it must not outlive the module.
            rootControl->Module = &controlModule_;
        }
        if (!style) {
            if (readyStyle) {
                style = readyStyle;
                // The module takes its own reference, which CloseZWindows() gives back.
                m->RegisterStyle(style);
                style->ReadDefinition(static_cast<ZModule*>(this));
            } else {
                CreateDefaultStyle(styleSettings);
            }
        }
        if (writeStyleConfigurationAtStart && styleSettingsState < 0) SaveStyleSettings(-1);
    } catch (const ZException& e) {
        ZString text("Could not initialize the GUI subsystem.\n\nError: ");
        text.Append(e.GetMessage());
        ShowFatalMessage(text);
        throw;
    }
    return this;
}

void ZWindowsModule::CloseZWindows() {
    CatchAll("ZWindowsModule::CloseZWindows", [&] {
        // The controls go before the style, because the root control's module hands that style out
        // as the default.
        if (rootControl) {
            rootControl->CloseIfOpen();
            rootControl.reset();
        }
        if (style) {
            if (ZWindows* m = ZWindows::Get()) m->ReleaseStyle(style);
            style = nullptr;
        }
    });
}

void ZWindowsModule::UpdateStyle(ZStyle* newStyle) {
    ZStyle* s = newStyle ? newStyle : style;
    if (s)
        if (ZWindows* m = ZWindows::Get()) m->UpdateStyle(s);
}

// --- The default style and the style settings file ---

void ZWindowsModule::SetDefaultStyleMaker(DefaultStyleMaker maker) {
    defaultStyleMaker = maker;
}

void ZWindowsModule::CreateDefaultStyle(ZXMLItem* settings) {
    if (DefaultStyleMaker maker = defaultStyleMaker.load()) {
        maker(*this, settings);
        return;
    }
    if (!style)
        if (ZWindows* m = ZWindows::Get()) style = m->CreateStyle(this, settings);
}

ZString ZWindowsModule::GetStyleSettingsPath(bool ownFile) const {
    const ZString folder = GetDataPath_User(ownFile ? GetDataName() : ZString(), false);
    return CombinePath(folder, ZString("StyleSettingsV13.cfg"));
}

// The state is set only after a load succeeds, so a load error leaves the old value. With
// ownStyleSettings set and no own file, the result is 1 and the state 0; with the own file
// present, the result is 0 and the state 1.
int32_t ZWindowsModule::LoadStyleSettings(ZXMLItem& item) {
    if (ownStyleSettings) {
        const ZString own = GetStyleSettingsPath(true);
        if (FileExists(own)) {
            item.LoadFile(own);
            styleSettingsState = 1;
            return 0;
        }
    }
    item.LoadFile(GetStyleSettingsPath(false));
    styleSettingsState = 0;
    return ownStyleSettings ? 1 : 0;
}

void ZWindowsModule::WriteStyleConfiguration(ZXMLItem& item) {
    item.SetName(ZString("StyleConfiguration"));
    if (style) style->SaveSettings(item);
}

void ZWindowsModule::SaveStyleSettings(int32_t choice) {
    ZXMLItem item;
    WriteStyleConfiguration(item);
    // With ownStyleSettings true, -1 gives the own file; 0 gives the common file and 1 the own
    // file whatever the flag says.
    const bool ownFile = choice < 0 ? ownStyleSettings : choice != 0;
    item.SaveXMLFile(GetStyleSettingsPath(ownFile), false);
}
