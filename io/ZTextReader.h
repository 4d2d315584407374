#pragma once
// ZTextReader and ZTextWriter: a text codec and a byte buffer between text
// and a stream.

#include "base/ZTextCodec.h"
#include "io/ZStream.h"
#include "io/ZStreamWriteBuffer.h"

class ZTextReader : public ZTextByteSource {
public:
    ZTextReader() = default;
    // Runs Open; its failure passes on.
    ZTextReader(ZStream* source, const ZString& encoding, int64_t bufferSize);
    ZTextReader(const ZTextReader&) = delete;
    ZTextReader& operator=(const ZTextReader&) = delete;
    ~ZTextReader() override { Close(); }

    // Codec by name (its failure passes on), its byte-order mark read from
    // the source, an empty buffer of bufferSize bytes.
    void Open(ZStream* newSource, const ZString& encoding, int64_t bufferSize);
    void Close();

    // One line (see ZTextCodec::ReadLine); false at the end of the data.
    bool ReadLine(ZString& line) { return codec->ReadLine(*this, line); }
    const ZTextCodec* GetCodec() const { return codec; }

    int64_t ReadSource(void* bytes, int64_t count) override { return source->Read(bytes, count); }
    void ReadExact(void* bytes, int64_t count) override;

private:
    ZStream* source = nullptr;
    const ZTextCodec* codec = nullptr;
};

class ZTextWriter {
public:
    ZTextWriter() = default;
    ZTextWriter(ZStream* target, const ZString& encoding) { Open(target, encoding); }
    ZTextWriter(const ZTextWriter&) = delete;
    ZTextWriter& operator=(const ZTextWriter&) = delete;
    // Close; a failure there is not passed on.
    ~ZTextWriter();

    // Codec by name, its byte-order mark written to the target, a buffer of 1024 bytes.
    void Open(ZStream* newTarget, const ZString& encoding);
    // Writes the pending bytes, then forgets the codec and the target.
    void Close();

    void Write(const ZTextRef& text) { codec->Write(buffer, text); }
    // The text and a line feed.
    void WriteLine(const ZTextRef& text) { codec->WriteLine(buffer, text); }
    const ZTextCodec* GetCodec() const { return codec; }

private:
    ZStream* target = nullptr;
    ZStreamWriteBuffer buffer;
    const ZTextCodec* codec = nullptr;
};
