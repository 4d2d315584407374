// Fuzz target: step-sequence presets are imported, pasted and exchanged.
// The first byte holds options (bit 0: the sequence has shape types, as a
// signal generator's has); the rest is a document in any stored form, read
// as a step sequence. The count must land in 2..32, the quantization in
// 1..100, every type in 0..36 and every value be a number; written and read
// back, the sequence must be the same. A document the reader refuses (a
// ZException) leaves the sequence untouched.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/ZException.h"
#include "editors/graph/ZStepSequence.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {

struct Sequence {
    int32_t count = 8;
    double values[32] = {};
    int32_t quantization = 1;
    int32_t types[32] = {};

    void Check(bool withTypes) const {
        if (count < 2 || count > 32 || quantization < 1 || quantization > 100) __builtin_trap();
        for (int32_t i = 0; i < 32; ++i) {
            if (std::isnan(values[i])) __builtin_trap();
            if (withTypes && (types[i] < 0 || types[i] > 36)) __builtin_trap();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool withTypes = (data[0] & 1) != 0;
    ZMemoryStream input;
    input.Attach(data + 1, (int64_t)size - 1);
    ZXMLItem item;
    try {
        item.Load(input);
    } catch (const ZException&) {
        return 0;
    }
    Sequence read;
    ZXMLSerializeContext reading{0, &item};
    try {
        SerializeStepSequence(reading, read.count, read.values, read.quantization,
                              withTypes ? read.types : nullptr);
    } catch (const ZException&) {
        // A legacy sub-item without its "value" refuses the preset, which
        // leaves the sequence as it was.
        const Sequence fresh;
        if (read.count != fresh.count || read.quantization != fresh.quantization ||
            std::memcmp(read.values, fresh.values, sizeof(read.values)) != 0 ||
            std::memcmp(read.types, fresh.types, sizeof(read.types)) != 0)
            __builtin_trap();
        return 0;
    }
    read.Check(withTypes);

    ZXMLItem written(ZString("preset"));
    ZXMLSerializeContext writing{ZXMLSerializeContext::kWriting, &written};
    SerializeStepSequence(writing, read.count, read.values, read.quantization,
                          withTypes ? read.types : nullptr);
    Sequence back;
    ZXMLSerializeContext again{0, &written};
    SerializeStepSequence(again, back.count, back.values, back.quantization,
                          withTypes ? back.types : nullptr);
    back.Check(withTypes);
    if (back.count != read.count || back.quantization != read.quantization) __builtin_trap();
    for (int32_t i = 0; i < 32; ++i) {
        const bool sameValue =
            back.values[i] == read.values[i] || (std::isinf(read.values[i]) && back.values[i] == 0);
        if (!sameValue) __builtin_trap();
        if (withTypes && i < read.count && back.types[i] != read.types[i]) __builtin_trap();
    }
    return 0;
}
