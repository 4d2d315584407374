#pragma once
// Answers the modal loops of a test on the headless system's idle hook.
// Each window has a script, keyed by its name or its title: whenever its
// loop runs out of work, the next step of its script runs (inject events,
// move the clock on, click a named control, press a key, end the loop with
// a value; clicks and keys come a user's reaction time later). A
// loop whose script has no step left ends with 2 and fails the test naming
// the window; a budget of idle passes keeps any test from hanging.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gui/tree/ZControl.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "tests/support/TestInput.h"

namespace testsupport {

class ModalAnswerer {
public:
    using Step = std::function<void(ZHeadlessWindowSystem& system, ZControl* window)>;
    // A user's clicks and keys come this long after the loop ran out of
    // work; input right after a window was hidden is dropped.
    static constexpr int64_t kReactionMs = 200;

    explicit ModalAnswerer(ZHeadlessWindowSystem& system, int32_t budget = 200)
        : system_(system), budget_(budget) {
        system_.onIdle = [this](ZHeadlessWindowSystem& s, ZControl* modal) { return OnIdle(s, modal); };
    }
    ~ModalAnswerer() { system_.onIdle = nullptr; }
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    // A step of the window's script. The key "" answers the application loop.
    ModalAnswerer& Then(const std::string& window, Step step) {
        scripts_[window].push_back(std::move(step));
        return *this;
    }
    // Presses and releases the left button over the named control's middle.
    ModalAnswerer& Click(const std::string& window, const std::string& control, uint8_t modifiers = 0) {
        return Then(window, [control, modifiers](ZHeadlessWindowSystem& s, ZControl* w) {
            ZControl* target = FindControl(w, control.c_str());
            if (!target) {
                ADD_FAILURE() << "window \"" << Describe(w) << "\" has no control \"" << control << "\"";
                w->EndModal(2);
                return;
            }
            s.AdvanceTime(kReactionMs);
            TestInput(s, w, TestInput::Queued).ClickControl(target, modifiers);
        });
    }
    ModalAnswerer& PressKey(const std::string& window, int32_t key, uint8_t modifiers = 0) {
        return Then(window, [key, modifiers](ZHeadlessWindowSystem& s, ZControl* w) {
            s.AdvanceTime(kReactionMs);
            TestInput(s, w, TestInput::Queued).PressKey(key, modifiers);
        });
    }
    ModalAnswerer& Inject(const std::string& window, ZNativeEvent event) {
        return Then(window, [event](ZHeadlessWindowSystem& s, ZControl* w) {
            ZNativeEvent e = event;
            if (!e.window) e.window = w;
            s.Inject(e);
        });
    }
    ModalAnswerer& Advance(const std::string& window, int64_t ms) {
        return Then(window, [ms](ZHeadlessWindowSystem& s, ZControl*) { s.AdvanceTime(ms); });
    }
    ModalAnswerer& End(const std::string& window, int32_t value) {
        return Then(window, [value](ZHeadlessWindowSystem&, ZControl* w) { w->EndModal(value); });
    }

    // The windows whose loops asked, one entry per step taken.
    std::vector<std::string> asked;
    int32_t passes = 0;
    bool Done() const {
        for (const auto& [key, steps] : scripts_)
            if (!steps.empty()) return false;
        return true;
    }

    // The window's name, or its title when it has no name.
    static std::string Describe(ZControl* window) {
        if (!window) return std::string();
        return window->name.IsEmpty() ? window->GetTitle().ToStdString() : window->name.ToStdString();
    }

private:
    bool OnIdle(ZHeadlessWindowSystem& s, ZControl* modal) {
        const std::string name = modal ? modal->name.ToStdString() : std::string();
        const std::string title = modal ? modal->GetTitle().ToStdString() : std::string();
        if (++passes > budget_) {
            ADD_FAILURE() << "the loop of window \"" << Describe(modal) << "\" used up the budget of "
                          << budget_ << " idle passes";
            return false;
        }
        auto it = scripts_.find(name);
        if ((it == scripts_.end() || it->second.empty()) && modal) it = scripts_.find(title);
        if (it == scripts_.end() || it->second.empty()) {
            if (modal)
                ADD_FAILURE() << "the modal loop of window \"" << Describe(modal)
                              << "\" has no step left: it ends with 2";
            return false;
        }
        Step step = std::move(it->second.front());
        it->second.pop_front();
        asked.push_back(it->first);
        step(s, modal);
        return true;
    }

    ZHeadlessWindowSystem& system_;
    int32_t budget_;
    std::map<std::string, std::deque<Step>> scripts_;
};

// Runs the work on a worker thread while the calling thread, recorded as the
// GUI thread for the time, serves the system's loop (the requests the worker
// hands to the GUI thread, and the modal loops they open) until the work is
// done; at most about five seconds of idle waiting.
inline void RunOnWorker(ZHeadlessWindowSystem& system, const std::function<void()>& work) {
    ZControl::SetGuiThread(std::this_thread::get_id());
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        system.Wake();
    });
    for (int32_t i = 0; i < 500 && !done; ++i) {
        system.ProcessPendingMessages();
        system.WaitForPosted(10);
    }
    worker.join();
    ZControl::ClearGuiThread();
}

} // namespace testsupport
