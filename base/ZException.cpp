#include "base/ZException.h"

#include "base/ZFormatter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

volatile uint8_t WarningBoxOpen = 0;

namespace {
void WarningToStderr(const ZString& text) {
    std::string s = text.ToStdString();
    std::fprintf(stderr, "Warning: %s\n", s.c_str());
    std::fflush(stderr);
}
std::atomic<ZWarningHook> g_warningHook{&WarningToStderr};
std::atomic<ZUnknownExceptionHook> g_unknownHook{nullptr};
} // namespace

ZWarningHook SetWarningMessageHook(ZWarningHook hook) {
    return g_warningHook.exchange(hook ? hook : &WarningToStderr);
}

void ShowWarningMessage(const ZString& text) {
    WarningBoxOpen = 1;
    try {
        g_warningHook.load()(text);
    } catch (...) {
        // The warning hook is where failures are told; one that fails itself
        // has nowhere further to go, and the box flag must still clear.
    }
    WarningBoxOpen = 0;
}

ZUnknownExceptionHook SetUnknownExceptionHook(ZUnknownExceptionHook hook) {
    return g_unknownHook.exchange(hook);
}

void ReportUnknownException(const ZString& text) {
    ZUnknownExceptionHook hook = g_unknownHook.load();
    if (!hook) return;
    try {
        hook(text);
    } catch (...) {
        // The last resort of reporting: a hook that fails has no one left to tell.
    }
}

void ReportSystemException(const char* where) {
    try {
        ReportUnknownException(ZFormatter("SYSTEM EXCEPTION! {0}").Append(ZString::FromNarrow(where)).Text());
    } catch (...) {
        // Making the text failed (no memory): nothing is left to report with.
    }
}

ZString GetErrorText(int err) {
    if (err == 0) return ZString("No error description available.");
    char buf[256];
    // GNU strerror_r returns the text, which may not live in buf.
    const char* text = strerror_r(err, buf, sizeof buf);
    if (!text || !*text) return ZString("No error description available.");
    return ZString::FromUTF8(text);
}

ZString GetLastErrorText() {
    return GetErrorText(errno);
}
