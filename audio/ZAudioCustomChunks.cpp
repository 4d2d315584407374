/*
 * Walks a WAVE stream chunk by chunk and keeps a copy of each one that is neither format nor
 * sample data, while NoteSpecialChunk picks out the sampler and instrument fields. The data chunk
 * is skipped on the way and its position remembered, so that the stream can be put back there at
 * the end.
 */
#include "audio/ZAudioCustomChunks.h"

#include <cstring>

#include "audio/ZAudioSamples.h"
#include "audio/ZWaveFormat.h"
#include "io/ZStream.h"

void ZAudioCustomChunks::Load(ZStream& stream) {
    Chunks.clear();
    ReadWaveHeader(stream);
    if (stream.IsEnd()) return;
    int64_t dataPosition = -1;
    while (!stream.IsEnd()) {
        uint8_t id[4];
        if (stream.Read(id, 4) < 4) ThrowInvalidAudioFile("No chunk identifier found.");
        const bool isData = std::memcmp(id, "data", 4) == 0;
        if (isData) dataPosition = stream.GetPosition();
        uint8_t sizeBytes[4];
        if (stream.Read(sizeBytes, 4) < 4) ThrowInvalidAudioFile("No unknown chunk length found.");
        // Read as signed, so a size of 2 GB or more turns negative and is refused below.
        int64_t size = (int32_t)ReadLE32(sizeBytes);
        if (size < 0) ThrowInvalidAudioFile("The file format seems to be broken.");
        if (!isData) size = (size + 1) & ~int64_t(1);
        if (isData || std::memcmp(id, "fmt ", 4) == 0) {
            stream.Seek(size, 1);
            continue;
        }
        // Leaves the loop without an error: the records gathered so far stay and the stream still
        // returns to the data chunk.
        if (size > kMaxChunkSize) break;
        std::vector<uint8_t> record((size_t)size + 8, 0);
        std::memcpy(record.data(), id, 4);
        WriteLE32(record.data() + 4, (uint32_t)size);
        // A chunk cut short by the end of the file keeps zeros for what is missing.
        stream.Read(record.data() + 8, size);
        NoteSpecialChunk(id, record.data() + 8, size);
        Chunks.push_back(std::move(record));
    }
    if (dataPosition >= 0) stream.Seek(dataPosition, 0);
}

void ZAudioCustomChunks::NoteSpecialChunk(const uint8_t* id, const uint8_t* payload, int64_t size) {
    if (size <= 0) return;
    if (std::memcmp(id, "smpl", 4) == 0) {
        std::memcpy(Smpl, payload, (size_t)(size < 36 ? size : 36));
        HasSmpl = 1;
        // Offset 28 of the sampler chunk holds the number of loops; the loop records begin after
        // the 36 fixed bytes.
        if (ReadLE32(Smpl + 28) != 0) {
            if (size >= 37) {
                // Copies no more of the first loop than the payload holds: a size of 50 gives 14
                // of the 24 bytes.
                const int64_t end = size < 60 ? size : 60;
                std::memcpy(FirstLoop, payload + 36, (size_t)(end - 36));
            }
            HasLoop = 1;
        }
    } else if (std::memcmp(id, "inst", 4) == 0) {
        std::memcpy(Inst, payload, (size_t)(size < 7 ? size : 7));
        HasInst = 1;
    }
}
