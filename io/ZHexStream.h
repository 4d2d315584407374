#pragma once
// ZHexStream: bytes become uppercase hexadecimal text on the way to another
// stream, and hexadecimal text read from it becomes bytes again.

#include "io/ZStream.h"

class ZHexStream : public ZStream {
public:
    // The target belongs to the caller.
    explicit ZHexStream(ZStream* target = nullptr) : target(target) {}

    void Attach(ZStream* newTarget) { target = newTarget; }

    void Write(const void* bytes, int64_t count) override;
    // An odd last character is dropped.
    int64_t Read(void* buffer, int64_t count) override;
    // Offsets and origins are in characters of the target.
    int64_t Seek(int64_t offset, int32_t origin) override { return target->Seek(offset, origin); }
    int64_t GetPosition() override { return target->GetPosition() / 2; }
    void Flush() override { target->Flush(); }
    bool IsEnd() override { return target->IsEnd(); }
    int64_t GetSize() override { return target->GetSize() / 2; }
    bool IsOpen() override { return target != nullptr; }

private:
    ZStream* target;
};
