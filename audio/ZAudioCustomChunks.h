#pragma once
// ZAudioCustomChunks: the extra chunks of a WAVE file, kept beside its
// samples so that a tool can write them back, with the sampler ("smpl") and
// instrument ("inst") chunks picked out.

#include <cstdint>
#include <vector>

class ZStream;

class ZAudioCustomChunks {
public:
    // Chunks above this size end the scan: nothing that large is metadata.
    static constexpr int32_t kMaxChunkSize = 1048576;

    // Reads every chunk but "fmt " and "data" from a WAVE stream at position
    // 0; the stream is left just after the data chunk's id when there is one.
    // Header and chunk errors throw the WAVE reader's messages.
    void Load(ZStream& stream);

    // Each record: the id as in the file, the size rounded up to even
    // (little-endian 32 bits), then that many payload bytes.
    std::vector<std::vector<uint8_t>> Chunks;
    uint8_t HasInst = 0;
    uint8_t HasSmpl = 0;
    uint8_t HasLoop = 0;
    uint8_t Inst[7] = {};
    uint8_t Smpl[36] = {};
    uint8_t FirstLoop[24] = {};

private:
    void NoteSpecialChunk(const uint8_t* id, const uint8_t* payload, int64_t size);
};
