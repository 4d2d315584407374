#pragma once
// ZControlAcceptFilesT: a control that takes files dropped on it from the
// desktop and hands them, as one list of full paths, to its OnFilesDropped
// event. The control and its window carry the accept-files mark: the window
// routes a drop to the marked control under the drop point, and the
// window's own AcceptFiles takes nothing, so only a drop on the control
// itself reaches the event.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZCaption.h"
#include "base/ZEvent.h"
#include "base/ZString.h"
#include "gui/tree/ZControl.h"

// The record of a drop: the control as sender and the dropped paths.
struct ZFilesDroppedEventArgs : ZEventArgs {
    const ZStringArray* files = nullptr;
};

template <class Base> class ZControlAcceptFilesT : public Base {
public:
    ZControlAcceptFilesT(ZControl* parent, const ZString& name) : Base(parent, name, ZCaptionPtr()) {
        MarkAccepting();
    }
    ZControlAcceptFilesT(ZControl* parent, const ZString& name, const ZCaptionPtr& caption)
        : ZControlAcceptFilesT(parent, name) {
        this->SetCaption(caption);
    }

    // Refuses an empty list and a disabled control (it or a parent); a
    // handler that fails makes the drop count as not taken.
    bool AcceptFiles(const ZStringArray& files) override {
        if (files.Count() == 0 || !this->IsEnabled()) return false;
        if (!OnFilesDropped.HasHandlers()) return true;
        ZFilesDroppedEventArgs args;
        args.sender = this;
        args.files = &files;
        return OnFilesDropped.ExecuteImmediately(args);
    }

    ZEvent<ZFilesDroppedEventArgs> OnFilesDropped;

private:
    void MarkAccepting() {
        this->flags.acceptsDroppedFiles = true;
        if (ZControl* window = this->GetWindow()) window->flags.acceptsDroppedFiles = true;
    }
};
