#pragma once
// ZException: the one exception class of the framework, thrown by value.

#include <exception>

#include "base/ZString.h"

class ZFormatter;

// Codes of failure kinds used across the framework.
enum ZExceptionCode : int32_t {
    kZErrGeneral = 0,
    kZErrNotImplemented = 1,
    kZErrInvalidArgument = 2,
    kZErrData = 256,
    kZErrOpen = 257,
    kZErrNotInitialized = 258,
    kZErrExpansion = 259, // compressed data expanding past its limit
    kZErrRefused = 260,   // outside data naming what it may not (a path leaving its folder)

    kZErrNetwork = 512,
    kZErrHttpReply = 513,
    kZErrDrawing = 768,
};

class ZException {
public:
    ZException(const ZString& context, const ZString& message, int32_t code)
        : context(context), message(message), code(code) {}
    // The framework's own failures leave the context empty.
    ZException(const ZString& message, int32_t code = 0) : message(message), code(code) {}
    // The message is the formatter's finished text (base/ZFormatter.h).
    ZException(const ZString& context, const ZFormatter& message, int32_t code);
    ZException(const ZFormatter& message, int32_t code = 0);
    ZException(const ZException&) = default;
    ZException& operator=(const ZException&) = default;
    virtual ~ZException() = default;

    const ZString& GetMessage() const { return message; }
    const ZString& GetContext() const { return context; }
    int32_t GetCode() const { return code; }

    ZString context;
    ZString message;
    int32_t code = 0;
};

// Last-resort display when no window exists. Goes through a replaceable hook
// (stderr by default) until the dialogs exist.
void ShowWarningMessage(const ZString& text);
using ZWarningHook = void (*)(const ZString& text);
ZWarningHook SetWarningMessageHook(ZWarningHook hook);
extern volatile uint8_t WarningBoxOpen;

// Diagnostic sink of the catch-all rule: receives the text and discards it
// unless a hook is installed (tests install one).
void ReportUnknownException(const ZString& text);
using ZUnknownExceptionHook = void (*)(const ZString& text);
ZUnknownExceptionHook SetUnknownExceptionHook(ZUnknownExceptionHook hook);

// The system's text for the calling thread's last error (errno), or
// "No error description available.".
ZString GetLastErrorText();
ZString GetErrorText(int err);

// Builds "SYSTEM EXCEPTION! <where>" and reports it.
void ReportSystemException(const char* where);

// The catch-all rule for operations that must not fail: a ZException is
// dropped, anything else is reported as "SYSTEM EXCEPTION! <where>".
// Returns true when the body completed.
template <class F> bool CatchAll(const char* where, F&& body) {
    try {
        body();
        return true;
    } catch (const ZException&) {
        // Dropped by the rule above; the caller learns of it from the result.
    } catch (...) {
        ReportSystemException(where);
    }
    return false;
}
