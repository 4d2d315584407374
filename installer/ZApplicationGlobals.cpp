/*
 * Defines the shared values and the two pieces of logic that go with them: locked access to a text
 * and the ordering of version parts. These objects are built during static initialization, so
 * initializers in other source files must not rely on them.
 */
#include "installer/ZApplicationGlobals.h"

const ZString ProgramName("Tessaray");
const ZString ProgramVersion("01.18");
ZGuardedText InstalledKernelVersion;

const ZString RewriteFailedMessage(
    "<b>Could not rewrite file</b><p><p singleline=1>{0}<p><p>Make sure all applications have been closed. "
    "Try "
    "switching off your DAW or restarting your computer and trying again.<p><p>Click <cred>Try again</cred> "
    "to "
    "retry installing the file.<p>Click <cred>Ignore</cred> to continue without installing the file.<p>Click "
    "<cred>Cancel</cred> to abort the installation.<p><p>Consider cancelling the installation and running "
    "the "
    "installer and installation again. You can also try to use the repair installaton function. If it won't "
    "help, please contact our support.<p><p><i>Error: {1}");

ZString ZGuardedText::Get() const {
    AcquireLock guard(lock_);
    return text_;
}

void ZGuardedText::Set(const ZString& text) {
    AcquireLock guard(lock_);
    text_ = text;
}

// "02" against "01b" gives 1 by number alone; "01b" against "01" ties at 1 and wins by its suffix.
// Characters after the third are ignored, and a suffix of 0x80 or above turns negative, sorting
// before ASCII letters.
int32_t CompareVersionCodes(const ZString& a, const ZString& b) {
    auto number = [](const ZString& part) { return part.Length() < 2 ? 0 : part.Left(2).ToInt(); };
    int32_t na = number(a), nb = number(b);
    if (na != nb) return na < nb ? -1 : 1;
    bool sa = a.Length() > 2, sb = b.Length() > 2;
    if (!sa || !sb) return sa == sb ? 0 : (sa ? 1 : -1);
    int8_t ca = (int8_t)(uint8_t)a.CharAt(2), cb = (int8_t)(uint8_t)b.CharAt(2);
    return ca == cb ? 0 : (ca < cb ? -1 : 1);
}
