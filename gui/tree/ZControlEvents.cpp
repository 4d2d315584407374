// Change notification of controls.

#include "base/ZException.h"
#include "gui/tree/ZControl.h"

void ZControl::ExecuteOnChange(intptr_t argument) {
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = argument;
    CatchAll("ExecuteOnChange", [&] { OnChange.ExecuteImmediately(args); });
}

void ZControl::PostOnChange(intptr_t argument) {
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = argument;
    OnChange.Post(&ZPendingEventQueue::Global(), args);
}
