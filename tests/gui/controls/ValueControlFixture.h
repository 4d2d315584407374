#pragma once
// The controls fixture with the values the value controls are tried on: an
// integer of five steps (0 to 4), a named enumeration ("Sine" ... "Noise")
// and a continuous double 0..1; and a counter of OnChange calls.

#include <gtest/gtest.h>

#include <memory>

#include "gui/controls/ZValueControl.h"
#include "tests/gui/controls/ControlFixture.h"
#include "values/ZDoubleValue.h"
#include "values/ZEnumValue.h"
#include "values/ZIntegerValue.h"

namespace controltest {

inline const char* const kWaveNames[] = {"Sine", "Saw", "Square", "Triangle", "Noise"};

// Counts OnChange and OnStateLoaded calls of the controls it listens to.
struct ValueEventCounter : ZEventReceiver {
    int32_t changes = 0;
    int32_t loads = 0;
    void OnChange(ZNotifyEventArgs&) { ++changes; }
    void OnLoaded(ZNotifyEventArgs&) { ++loads; }
    void Watch(ZControl* control) {
        control->OnChange().Connect(this, &ValueEventCounter::OnChange);
        control->OnStateLoaded().Connect(this, &ValueEventCounter::OnLoaded);
    }
};

class ValueControlTest : public ControlTest {
protected:
    static std::unique_ptr<ZIntegerValue> FiveSteps(int32_t at = 2) {
        return std::make_unique<ZIntegerValue>(ZValueRef<int32_t>(at), 0, 4);
    }
    static std::unique_ptr<ZEnumValue> Waves(int32_t at = 0) {
        return std::make_unique<ZEnumValue>(ZValueRef<int32_t>(at), 5, kWaveNames);
    }
    static std::unique_ptr<ZDoubleValue> Continuous(double at = 0.5) {
        return std::make_unique<ZDoubleValue>(ZValueRef<double>(at), 0.0, 1.0);
    }
    // Adds the control to the window's layout.
    template <class C> C* Place(C* control) {
        window->Layouts.back()->InsertControl(control);
        return control;
    }
    // The control's origin in the window plus the point.
    static ZPoint At(const ZControl* control, int32_t x, int32_t y) {
        return ZPoint{control->Origin.x + x, control->Origin.y + y};
    }

    ValueEventCounter counter;
};

} // namespace controltest
