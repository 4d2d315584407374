// The parts of ZVariant that work through streams.

#include "io/ZVariantBuffer.h"

#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZZlibStream.h"

void SetVariantBuffer(ZVariant& value, const void* data, int64_t size, bool compress) {
    // Emptied first, so a size of zero or less leaves an empty text, not an empty buffer.
    value.SetText(ZString());
    if (size <= 0) return;
    ZMemoryStream bytes;
    if (compress) {
        ZZlibStream zlib(&bytes, true, 100);
        zlib.Write(data, size);
        // The packed data must be complete in the memory stream before DetachAsBuffer takes it.
        zlib.Finish();
        zlib.Close();
    } else {
        bytes.Write(data, size);
    }
    value.SetBufferRecord(bytes.DetachAsBuffer(), compress);
}

int64_t ReadVariantBuffer(const ZVariant& value, ZStream& target, bool decompressText, bool dollarMode,
                          int64_t maxCount) {
    const int32_t type = value.GetType();
    // Numbers are refused, while other types that are neither buffer nor text give 0 further down.
    if (type >= ZVariant::kInt64 && type <= ZVariant::kDouble)
        throw ZException(ZString("Not a buffer variant."), kZErrGeneral);
    if (type == ZVariant::kBuffer) {
        const ZBuffer* buffer = value.GetBuffer();
        if (!buffer) return 0;
        if (!value.IsCompressed()) {
            int64_t n = std::min(buffer->Size(), maxCount);
            if (n > 0) target.Write(buffer->Data(), n);
            // A negative maxCount writes nothing and returns 0.
            return std::max<int64_t>(n, 0);
        }
        ZMemoryStream packed;
        packed.Attach(buffer->Data(), buffer->Size());
        ZZlibStream zlib(&packed, false, 100);
        // The caller's count bounds the copy, and the ceiling any count.
        zlib.SetExpansionLimit(kZMaxExpandedSize);
        return CopyStream(zlib, target, maxCount);
    }
    if (type != ZVariant::kText) return 0;
    ZMemoryStream decoded;
    ZStream::WriteBase64(decoded, ZString(value.GetText()), dollarMode);
    decoded.Seek(0, kZSeekStart);
    if (decompressText) {
        // Inflated into memory first, so the target receives nothing from data that turns out not
        // to be zlib halfway through.
        ZMemoryStream inflated;
        bool isZlib = true;
        try {
            ZZlibStream zlib(&decoded, false, 100);
            zlib.SetExpansionLimit(kZMaxExpandedSize);
            CopyStream(zlib, inflated, maxCount);
        } catch (const ZException& e) {
            // Passing the limit on the expanded size must stay an error; otherwise the packed
            // bytes would be delivered as if they were the value.
            if (e.GetCode() == kZErrExpansion) throw;
            // Not zlib data: the decoded bytes are the value.
            isZlib = false;
        }
        if (isZlib) {
            inflated.Seek(0, kZSeekStart);
            // No count is needed here, as maxCount already bounded the inflating.
            return CopyStream(inflated, target);
        }
        // The failed attempt may have consumed part of the decoded bytes, so they are read again
        // from the start.
        decoded.Seek(0, kZSeekStart);
    }
    return CopyStream(decoded, target, maxCount);
}
