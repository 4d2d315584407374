#pragma once
// The cross cast from a control to one of the views it may implement, as the
// painters ask it for every control they paint. Where the view lies in a
// control depends on the control's class alone (a control has one ZControl
// base), so the class last met and its answer are kept per view and thread,
// and a run of controls of one class pays for one cast.

#include <cstddef>
#include <typeinfo>

#include "gui/tree/ZControl.h"

template <class View> View* CastToView(ZControl* control) {
    if (!control) return nullptr;
    struct Last {
        const std::type_info* type = nullptr;
        bool none = true;
        std::ptrdiff_t offset = 0;
    };
    thread_local Last last;
    const std::type_info* type = &typeid(*control);
    char* const at = reinterpret_cast<char*>(control);
    if (type != last.type) {
        View* view = dynamic_cast<View*>(control);
        last.type = type;
        last.none = !view;
        last.offset = view ? reinterpret_cast<char*>(view) - at : 0;
        return view;
    }
    return last.none ? nullptr : reinterpret_cast<View*>(at + last.offset);
}
