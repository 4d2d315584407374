/*
 * Ties a text codec to a stream: the reader hands itself to the codec as the byte source, while
 * the writer collects encoded text in a buffer that Close passes on, so both need Open before any
 * line is read or written.
 */
#include "io/ZTextReader.h"

ZTextReader::ZTextReader(ZStream* source, const ZString& encoding, int64_t bufferSize) {
    Open(source, encoding, bufferSize);
}

void ZTextReader::Open(ZStream* newSource, const ZString& encoding, int64_t bufferSize) {
    const ZTextCodec& found = ZTextCodec::FindByName(encoding);
    // Set before ReadHeader, which reads through this object and so needs the source.
    source = newSource;
    found.ReadHeader(*this);
    codec = &found;
    buffer = ZBuffer(bufferSize);
    fill = 0;
    readPosition = 0;
}

void ZTextReader::Close() {
    codec = nullptr;
    source = nullptr;
}

void ZTextReader::ReadExact(void* bytes, int64_t count) {
    if (source->Read(bytes, count) < count) ThrowStreamReadError();
}

ZTextWriter::~ZTextWriter() {
    try {
        Close();
    } catch (...) {
        // A writer that must know the text arrived calls Close, which
        // throws; a destructor cannot, as it may run while unwinding.
    }
}

void ZTextWriter::Open(ZStream* newTarget, const ZString& encoding) {
    const ZTextCodec& found = ZTextCodec::FindByName(encoding);
    buffer.Open(newTarget, 1024);
    found.WriteHeader(buffer);
    target = newTarget;
    codec = &found;
}

void ZTextWriter::Close() {
    // Detach below clears the buffer's target, so a second Close, such as the destructor's, writes
    // nothing.
    if (buffer.GetTarget()) buffer.WritePending();
    codec = nullptr;
    target = nullptr;
    buffer.Detach();
}
