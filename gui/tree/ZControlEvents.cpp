// Change notification of controls.

#include "base/ZException.h"
#include "gui/tree/ZControl.h"

ZControlEvents ZControl::noEvents_;

// The handlers run inside CatchAll, with this control as the sender.
void ZControl::ExecuteOnChange(intptr_t argument) {
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = argument;
    CatchAll("ExecuteOnChange", [&] { EventsToRaise().OnChange.ExecuteImmediately(args); });
}

// Hands the arguments to the global queue instead of executing the event here as ExecuteOnChange
// does.
void ZControl::PostOnChange(intptr_t argument) {
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = argument;
    EventsToRaise().OnChange.Post(&ZPendingEventQueue::Global(), args);
}
