#pragma once
// The installer's progress windows (loading offline data, the self-update
// download) as the framework's progress dialog. The installer's levels,
// captions and values map onto the dialog's setters one to one; the window
// title is the options' title and level 0 starts without a text. Every call
// runs on the GUI thread (a worker's call waits for it), and the dialog's
// cancellation reaches the caller.

#include <memory>

#include "installer/ZInstallerUi.h"

class ZControl;

// A dialog owned by the parent's window, not yet shown. Where nobody can
// see a window (no display) a progress window that shows nothing.
std::unique_ptr<ZUiProgressDialog> CreateInstallerProgressDialog(ZControl* parent,
                                                                 const ZUiProgressOptions& options);
