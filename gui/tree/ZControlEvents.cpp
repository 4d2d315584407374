// Change notification of controls.

#include "base/ZException.h"
#include "gui/tree/ZControl.h"

ZControlEvents ZControl::noEvents_;

ZControlEvents& ZControl::Events() {
    if (ZControlEvents* events = ExistingEvents()) return *events;
    // Two threads asking at once keep the first block made.
    auto* made = new ZControlEvents;
    ZControlEvents* expected = nullptr;
    if (events_.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return *made;
    delete made;
    return *expected;
}

void ZControl::ExecuteOnChange(intptr_t argument) {
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = argument;
    CatchAll("ExecuteOnChange", [&] { EventsToRaise().OnChange.ExecuteImmediately(args); });
}

void ZControl::PostOnChange(intptr_t argument) {
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = argument;
    EventsToRaise().OnChange.Post(&ZPendingEventQueue::Global(), args);
}
