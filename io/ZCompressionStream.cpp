/*
 * Holds what compressing streams share: the link to the inner stream, its ownership, the progress
 * fields that Attach resets, and the common errors. A derived stream calls Attach when opening and
 * Detach when closing.
 */
#include "io/ZCompressionStream.h"

#include "base/ZException.h"
#include "base/ZFormatter.h"

ZCompressionStream::~ZCompressionStream() {
    if (ownsInner) delete inner;
}

void ZCompressionStream::Flush() {
    if (inner) inner->Flush();
}

void ZCompressionStream::Attach(ZStream* newInner, bool compress) {
    // Reattaching the same stream must not delete it, since it is about to be used again.
    if (ownsInner && inner && inner != newInner) delete inner;
    compressing = compress ? 1 : 0;
    inner = newInner;
    total = 0;
    atEnd = 0;
}

void ZCompressionStream::Detach() {
    // An owned stream stays linked after closing, so that the destructor or the next Attach can
    // still delete it.
    if (!ownsInner) inner = nullptr;
}

void ZCompressionStream::ThrowInitFailed(bool compress) {
    throw ZException(compress ? ZString("Could not initialize deflating.")
                              : ZString("Could not initialize inflating."),
                     kZErrOpen);
}

void ZCompressionStream::ThrowInvalidContent(int32_t code) {
    throw ZException(ZString("Source compressed stream has invalid content."), code);
}

void ZCompressionStream::ThrowNotTerminated(const char* library) {
    throw ZException(ZFormat(ZString("{0} stream has not been terminated."), library), kZErrData);
}

void ZCompressionStream::ThrowExpansion() const {
    throw ZException(ZFormatter(ZString("Compressed data expands beyond {0} bytes.")).Arg(expansionLimit),
                     kZErrExpansion);
}
