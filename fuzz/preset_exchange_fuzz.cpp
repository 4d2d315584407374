// Fuzz target: the online preset exchange's reply after its "OK" line. The
// input's first line is the exchange folder's "Timestamp" from the last
// exchange; every further line is a preset in hexadecimal of any stored
// form. The lines go through the exchange's own processing (hex to bytes,
// bytes to a tree, its "ExchangeIndex" against the timestamp, a copy into
// the folder, the debug log), then the folder is written as a store would
// be. Every line is added, counted as seen before or reported; the folder
// grows by exactly the presets added, none of them a favourite.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetTree.h"

namespace {

int64_t LastExchange(ZStream& reply) {
    ZString line;
    if (!ZStream::ReadTextLine(reply, line)) return std::numeric_limits<int64_t>::min();
    try {
        return ZDateTime::FromText(line).ToMicroseconds();
    } catch (const ZException&) {
        // Without a readable timestamp every preset counts as new.
        return std::numeric_limits<int64_t>::min();
    }
}

// The lines as the exchange reads them, from the stream's position.
int32_t CountNonEmptyLines(ZStream& reply) {
    int32_t lines = 0;
    ZString line;
    while (ZStream::ReadTextLine(reply, line))
        lines += line.Trimmed().IsEmpty() ? 0 : 1;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZMemoryStream reply;
    reply.Attach(data, (int64_t)size);
    const int64_t after = LastExchange(reply);
    const int64_t firstLineEnd = reply.GetPosition();

    ZXMLItem store(ZString("zenvelopepresets"));
    ZXMLItem* folder = store.AddSubItem(ZString("Directory"));
    folder->SetAttribute(preset_tree::kFolderName, ZVariant(ZString("ONLINE EXCHANGE")));
    folder->AddSubItem(ZString("preset"))->SetAttribute(preset_tree::kName, ZVariant(ZString("Earlier")));
    const int32_t before = folder->GetSubItemCount();

    ZMemoryStream log;
    const ZPresetManager::ExchangeReply result =
        ZPresetManager::AddExchangedPresets(*folder, reply, after, &log);

    if (result.added < 0 || result.already < 0) __builtin_trap();
    if (folder->GetSubItemCount() != before + result.added) __builtin_trap();
    // Every non-empty line is added, seen before or reported.
    reply.Seek(firstLineEnd, kZSeekStart);
    const int32_t lines = CountNonEmptyLines(reply);
    if (result.added + result.already > lines) __builtin_trap();
    if (result.errors.IsEmpty() && result.added + result.already != lines) __builtin_trap();
    int32_t position = 0;
    for (ZXMLItem* item = folder->GetFirstSubItem(); item; item = item->GetNext(), ++position)
        if (position >= before && item->FindAttribute(preset_tree::kFavourite)) __builtin_trap();
    if (result.added == 0 && log.GetSize() != 0) __builtin_trap();

    ZMemoryStream written;
    try {
        ZPresetManager::RebuildTree(store);
        store.SaveZBX(written, true);
    } catch (const ZException&) {
        // Names the reader took may be refused by the writer.
    }
    return 0;
}
