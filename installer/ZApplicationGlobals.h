#pragma once
// The application's process-wide values that the main window, the catalogue
// and the install engine share without passing them around: the program's
// name and version, the installed kernel version and one long message. The
// switches a run starts with are in ZRunOptions and the folders it works in
// in ZSettingsState, both held by the installer state; the log itself is
// io/ZLog.h.
//
// All are constants but InstalledKernelVersion, which is guarded by its own
// lock, since the worker moves it in silent mode.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZLock.h"
#include "base/ZString.h"

// "Tessaray".
extern const ZString ProgramName;
// The program's version text, compared with the newest listed version.
extern const ZString ProgramVersion;
// The markup shown when an installed file cannot be written; {0} the file's
// path, {1} the error message.
extern const ZString RewriteFailedMessage;

// A text that several threads read and write whole.
class ZGuardedText {
public:
    ZString Get() const;
    void Set(const ZString& text);
    bool IsEmpty() const { return Get().IsEmpty(); }

private:
    mutable ZCriticalSection lock_;
    ZString text_; // guarded by lock_
};

// The version of the package named "Kernel"; empty until one is known.
extern ZGuardedText InstalledKernelVersion;

// --- Version parts ---

// Compares two parts of a version text: the first two characters as a
// decimal number (a part shorter than two characters is 0 without suffix),
// then the third character, when present, as a suffix code (its low 8 bits
// as a signed byte); no suffix is less than any suffix. -1, 0 or 1.
int32_t CompareVersionCodes(const ZString& a, const ZString& b);
