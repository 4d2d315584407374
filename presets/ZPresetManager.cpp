/*
 * Loads a class's preset store into one element tree, keeps its presets packed and writes it back.
 * Loading picks the file, rebuilds the tree and remembers the file's size and write time, by which
 * a later load can tell that nothing changed. A store file that exists but cannot be read is
 * flagged, and the next save copies it aside before overwriting it. Saving rebuilds first too, so
 * presets added in plain form are packed before they reach the file.
 */
#include "presets/ZPresetManager.h"

#include "base/ZException.h"
#include "base/ZPath.h"
#include "io/ZFile.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

namespace {

// Dissolves every sub-folder of the online exchange folder into it, deepest
// last, so that it ends holding presets only. True when one was dissolved.
bool FlattenExchangeFolder(ZXMLItem& root) {
    ZXMLItem* exchange = root.FindSubItemWithAttribute(ZString("Directory"), kFolderName,
                                                       ZVariant(ZString("ONLINE EXCHANGE")));
    if (!exchange) return false;
    bool dissolved = false;
    ZXMLItem* item = exchange->GetFirstSubItem();
    while (item) {
        if (!IsFolder(*item)) {
            item = item->GetNext();
            continue;
        }
        // Its sub-items land at the end, so the scan reaches them in turn.
        item->MoveSubItemsTo(*exchange);
        // Read after the move, not before. If folder A is the exchange folder's last item and
        // holds preset 1 and folder B, both now follow A and the scan goes on with them; taken
        // earlier, next would be null and B would stay.
        ZXMLItem* next = item->GetNext();
        item->Delete();
        item = next;
        dissolved = true;
    }
    return dissolved;
}

// Turns a named plain preset into its packed form: the whole element as
// uncompressed ZBX (text XML while ZBX is disabled), zlib-compressed in the value.
void PackPreset(ZXMLItem& preset) {
    // These are read out first because Clear below removes them. They are repeated outside the
    // packed value, so they can be read without unpacking the preset.
    ZString name = preset.GetRequiredAttribute(kName).ToString();
    ZString info = preset.GetAttributeText(kInfo);
    bool favourite = preset.FindAttribute(kFavourite) != nullptr;
    bool exchange = preset.FindAttribute(kExchangeIndex) != nullptr;
    ZMemoryStream plain;
    // The full element has to be in the stream before it is cleared; this is the copy that
    // ExpandPreset brings back.
    preset.SaveZBX(plain, false);
    uint8_t marks = preset.marks;
    preset.Clear();
    preset.marks = marks;
    preset.SetAttribute(kName, ZVariant(name));
    if (!info.IsEmpty()) preset.SetAttribute(kInfo, ZVariant(info));
    preset.SetAttribute(kCompressed, ZVariant::FromInt8(1));
    if (favourite) preset.SetAttribute(kFavourite, ZVariant::FromInt8(1));
    // Outside, the index is always 0 and only its presence tells something; the real number stays
    // in the packed copy.
    if (exchange) preset.SetAttribute(kExchangeIndex, ZVariant::FromInt32(0));
    preset.SetValueData(plain.Data(), plain.Size(), true);
}

// Cache probes report anything but a ZException and go on.
constexpr const char* kCacheProbe = "LoadXML test cache";

} // namespace

void AppendLogLine(ZString& log, const ZString& line) {
    // The line break goes in front, so "a" and then "b" give two lines with no break after the
    // last.
    if (!log.IsEmpty()) log.Append(ZString("\n"));
    log.Append(line);
}

ZPresetManager::ZPresetManager(const ZString& className, const ZString& storePath) {
    Setup(className, storePath);
}

void ZPresetManager::Setup(const ZString& newClassName, const ZString& newStorePath) {
    // The same pair, ignoring case, keeps the loaded tree. Otherwise the tree is emptied, which
    // makes the next LoadPresets read a file without asking the cache.
    if (newClassName.EqualsNoCase(className) && newStorePath.EqualsNoCase(explicitPath)) return;
    className = newClassName;
    explicitPath = newStorePath;
    presets.Clear();
    storeUnreadable = false;
    ClosePresetWindow();
}

// --- Store paths ---

ZString ZPresetManager::GetStoreFileName() const {
    if (!explicitPath.IsEmpty()) return GetFileName(explicitPath);
    // Class "Synth" gives "Synth.presets" here and "Synthpresets.xml" as the legacy name.
    return className + ".presets";
}

ZString ZPresetManager::GetLegacyStoreFileName() const {
    return className + "presets.xml";
}

ZString ZPresetManager::GetStorePath(bool machineWide) const {
    if (!HasStore()) return ZString();
    // An explicit path wins over both locations, so machineWide makes no difference then.
    if (!explicitPath.IsEmpty()) return explicitPath;
    if (machineWide) return ZModule::GetDataPath_File_Global(GetStoreFileName());
    return ZModule::GetDataPath_File_User(GetStoreFileName(), false);
}

ZString ZPresetManager::GetLegacyStorePath() const {
    if (!HasStore() || !explicitPath.IsEmpty()) return ZString();
    return ZModule::GetDataPath_File_User(GetLegacyStoreFileName(), false);
}

// --- Reading and writing ---

void ZPresetManager::ReadAndRebuild(const ZString& path) {
    presets.SetName(className + "presets");
    presets.LoadFile(path);
    // The file is written back only when the rebuild reports a change; a store already in packed
    // form is just read.
    if (RebuildTree(presets) != 0) presets.SaveZBXFile(path, false);
}

void ZPresetManager::LoadPresets() {
    if (!HasStore()) return;
    ZString path = GetStorePath(false);
    storePath = path;
    // The cache is asked only when the tree holds something; an empty tree is read every time.
    if (presets.GetAttributeCount() > 0 || presets.GetSubItemCount() > 0) {
        bool current = false;
        // A probe that fails counts as changed.
        CatchAll(kCacheProbe, [&] {
            // Size and write time must both match for the tree in memory to be kept.
            if (cachedSize == ZFile::GetSize(path)) {
                ZDateTime written;
                ZFile::GetFileTimes(path, nullptr, &written, nullptr);
                current = written.ToMicroseconds() == cachedTime.ToMicroseconds();
            }
        });
        if (current) return;
    }
    try {
        ReadAndRebuild(path);
        storeUnreadable = false;
    } catch (const ZException&) {
        // Only a missing file leads on to the legacy store and then the machine-wide one.
        // storePath stays the normal path even then, so the next Save writes there and not to the
        // file that was read.
        if (FileExists(path)) {
            // Kept as the failed read left it; no other file stands in for it.
            storeUnreadable = true;
        } else {
            try {
                presets.LoadFile(GetLegacyStorePath());
            } catch (const ZException&) {
                ZString machineWide = GetStorePath(true);
                try {
                    if (FileExists(machineWide)) presets.LoadFile(machineWide);
                } catch (const ZException&) {
                    // No store at all: the tree stays empty.
                }
            }
        }
    }
    presets.marks |= kPresetMark;
    RefreshFileCache();
}

void ZPresetManager::KeepUnreadableStore() {
    // For "Synth.presets" the copy is "Synth.presets.unreadable". The flag is dropped only after
    // the copy, so a copy that throws leaves it set and Save does not get to the write.
    if (!storeUnreadable) return;
    // The user's presets in that file would be lost with the next write.
    if (ZFile::IsFile(storePath)) ZFile::CopyFile(storePath, storePath + ".unreadable");
    storeUnreadable = false;
}

// The copy of an unreadable store has to come before the write that replaces it. The cache is
// refreshed last, so the next LoadPresets takes the file just written as unchanged.
int32_t ZPresetManager::Save() {
    if (!HasStore()) return 0;
    if (storePath.IsEmpty()) storePath = GetStorePath(false);
    presets.marks |= kPresetMark;
    RebuildTree(presets);
    KeepUnreadableStore();
    presets.SaveZBXFile(storePath, false);
    return RefreshFileCache();
}

// Reads the file whatever the cache says, and tries neither the legacy nor the machine-wide store
// when that fails.
int32_t ZPresetManager::Reload() {
    if (!HasStore()) return 0;
    storePath = GetStorePath(false);
    try {
        ReadAndRebuild(storePath);
        storeUnreadable = false;
    } catch (const ZException&) {
        storeUnreadable = FileExists(storePath);
    }
    presets.marks |= kPresetMark;
    return RefreshFileCache();
}

// Returns 1 once both size and time are stored, and 0 without a store, for a negative size or when
// a probe fails.
int32_t ZPresetManager::RefreshFileCache() {
    if (!HasStore()) return 0;
    int32_t refreshed = 0;
    CatchAll(kCacheProbe, [&] {
        cachedSize = ZFile::GetSize(storePath);
        if (cachedSize < 0) return;
        ZDateTime written;
        ZFile::GetFileTimes(storePath, nullptr, &written, nullptr);
        cachedTime = written;
        refreshed = 1;
    });
    return refreshed;
}

// --- Single presets ---

void ZPresetManager::ExpandPreset(const ZXMLItem& stored, ZXMLItem& destination) {
    // The attribute's presence decides, not its value.
    if (stored.FindAttribute(kCompressed)) {
        ZMemoryStream plain;
        stored.WriteValueTo(plain);
        destination.Load(plain);
    } else {
        destination.CopyFrom(stored);
    }
}

void ZPresetManager::CopySharedAttributes(const ZXMLItem& stored, ZXMLItem& unpacked) {
    const ZXMLItem* folder = stored.GetParent();
    // The preset's own value goes before the folder's, and the first number found in neither ends
    // the loop. If the preset has 0 and the folder has 0, 1 and 3, the result is 0 from the preset
    // and 1 from the folder; 3 is not reached.
    for (int32_t n = 0; n <= 99; ++n) {
        ZHashedName name(ZString("SharedAttribute") + ZString::FromInteger(n));
        if (ZXMLAttribute* own = stored.FindAttribute(name))
            unpacked.SetAttribute(name, own->value);
        else if (ZXMLAttribute* shared = folder ? folder->FindAttribute(name) : nullptr)
            unpacked.SetAttribute(name, shared->value);
        else
            break;
    }
}

// --- Rebuild ---

int32_t ZPresetManager::RebuildTree(ZXMLItem& root) {
    // Counts as one change however many folders were dissolved; each preset packed below adds one
    // more.
    int32_t result = FlattenExchangeFolder(root) ? 1 : 0;
    ZXMLItem* item = &root;
    while (item) {
        if (!IsPreset(*item)) {
            item = NextInTree(item, &root, true);
            continue;
        }
        // Found before the item is changed, since it may be deleted or have its sub-items cleared
        // below.
        ZXMLItem* next = NextInTree(item, &root, false);
        if (!item->FindAttribute(kName)) {
            // Settings without a name cannot be packed; the tree stays readable.
            if (item->GetAttributeCount() > 0 || item->GetSubItemCount() > 0) return 0;
            // An empty preset without a name is removed without being counted, so this alone
            // causes no write. The root belongs to the caller and is left in place.
            if (item != &root) item->Delete();
        } else if (!item->FindAttribute(kCompressed)) {
            PackPreset(*item);
            ++result;
        }
        item = next;
    }
    return result;
}
