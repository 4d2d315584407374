#pragma once
// A window module on the headless window system with the test style, a
// window made from a control and probe controls that record what reaches
// them; native events are handed to the window procedure as the loop would.
// The folders above gui/styles take the test style over the textured base
// (tests/gui/styles/TexturedWindowFixture.h).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZFile.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ZTestStyle.h"

namespace windowtest {

// The user's folders in a temporary folder: the manager reads "GPU.xml" there.
struct TempHome {
    testsupport::TempFolder folder;
    testsupport::ScopedEnv home{"HOME", folder.Path()};
    testsupport::ScopedEnv config{"XDG_CONFIG_HOME", folder.Sub("config")};
    testsupport::ScopedEnv data{"XDG_DATA_HOME", folder.Sub("data")};
    TempHome() { ResetSystemPathTable(); }
    ~TempHome() { ResetSystemPathTable(); }
};

// A control placed at a rectangle of its parent that records the codes its
// DispatchEvent and OnEvent see and answers what the test sets.
class Probe : public ZGenericControl {
public:
    Probe(ZControl* parent, const char* name, ZRect rect)
        : ZGenericControl(parent, ZString::FromNarrow(name)) {
        Position = ZPoint{rect.left, rect.top};
        Size = ZPoint{rect.Width(), rect.Height()};
        flags.sizeFollowsMinimum = false;
    }
    int32_t OnEvent(ZInputEvent& event) override {
        seen.push_back(event.code);
        events.push_back(event);
        const int32_t base = ZGenericControl::OnEvent(event);
        return answer ? answer : base;
    }
    int32_t DispatchEvent(ZControl* child, ZInputEvent& event) override {
        dispatched.push_back(event.code);
        return dispatchAnswer ? dispatchAnswer : ZGenericControl::DispatchEvent(child, event);
    }
    std::vector<int32_t> Mouse() const {
        std::vector<int32_t> codes;
        for (int32_t c : seen)
            if (c <= EventMiddleDoubleClick || c == EventMouseWheel) codes.push_back(c);
        return codes;
    }
    std::vector<int32_t> seen, dispatched;
    std::vector<ZInputEvent> events;
    int32_t answer = 0, dispatchAnswer = 0;
};

template <class Style> class WindowTestWith : public ::testing::Test {
protected:
    void SetUp() override {
        saved = GlobalSettings();
        module = std::make_unique<ZWindowsModule>();
        auto system = MakeSystem();
        headless = system.get();
        headless->SetTime(1000);
        style = new Style; // the manager deletes it with its last reference
        module->InitializeGui(nullptr, style, std::move(system));
        manager = ZWindows::Get();
        window = MakeWindow("W", ZPoint{300, 200});
    }
    void TearDown() override {
        windows.clear();
        window.reset();
        module.reset();
        GlobalSettings() = saved;
    }

    // The system the module runs on; a fixture may hand in a derived one.
    virtual std::unique_ptr<ZHeadlessWindowSystem> MakeSystem() {
        return std::make_unique<ZHeadlessWindowSystem>();
    }
    // A window of the size (pixels) without caption, not yet shown.
    std::unique_ptr<ZControl> MakeWindow(const char* name, ZPoint size, ZControl* owner = nullptr) {
        auto w = CreateWindowControl(owner ? owner : module->GetRootControl(), ZString::FromNarrow(name),
                                     ZString::FromNarrow(name), 0);
        w->CaptionType = 0;
        w->Size = size;
        w->flags.sizeFollowsMinimum = false;
        w->flags.autoSaveState = false;
        return w;
    }
    // Places the cursor at a point of the window's client area.
    void CursorAt(ZControl* w, ZPoint p) {
        const ZRect r = headless->GetWindowRect(w);
        headless->MoveCursor(ZPoint{r.left + p.x, r.top + p.y});
    }
    int32_t Mouse(int32_t code, ZPoint p, uint8_t buttons = 0, ZControl* w = nullptr) {
        w = w ? w : window.get();
        CursorAt(w, p);
        return headless->Dispatch(ZNativeEvent{
            .kind = ZNativeEvent::kInput, .window = w, .code = code, .point = p, .buttons = buttons});
    }
    int32_t Key(int32_t code, int32_t key, uint8_t modifiers = 0, ZControl* w = nullptr) {
        headless->inputState = modifiers;
        const int32_t r = headless->Dispatch(ZNativeEvent{
            .kind = ZNativeEvent::kInput, .window = w ? w : window.get(), .code = code, .key = key});
        headless->inputState = 0;
        return r;
    }
    int32_t Click(ZPoint p) {
        Mouse(EventLeftDown, p, kButtonLeft);
        return Mouse(EventLeftUp, p);
    }
    // Runs the pending click and change events.
    void RunPosted() { ZPendingEventQueue::Global().ExecuteAll(); }

    TempHome home;
    ZGlobalSettingValues saved;
    std::unique_ptr<ZWindowsModule> module;
    ZWindows* manager = nullptr;
    ZHeadlessWindowSystem* headless = nullptr;
    Style* style = nullptr;
    std::unique_ptr<ZControl> window;
    std::vector<std::unique_ptr<ZControl>> windows;
};

using WindowTest = WindowTestWith<ZTestStyle>;

// Counts the posted calls of a control's mouse events.
struct ClickCounter : ZEventReceiver {
    std::vector<ZPoint> clicks;
    void On(ZControlEventArgs& args) { clicks.push_back(args.point); }
};

} // namespace windowtest
