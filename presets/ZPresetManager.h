#pragma once
// ZPresetManager: the presets of one preset class (one kind of editor) kept
// in one store file in the user's data folder, shared by every program of
// the framework that edits that class. The store is a tree of "Directory"
// folders and "preset" elements below a root named after the class; presets
// are kept packed (a zlib buffer of the plain element) once the tree has been
// rebuilt. Also the merges that bring presets from outside into a tree: the
// restore, the import, the install-time merge of shipped presets and the
// addon installers all go through MergePresets.

#include <cstdint>

#include "base/ZDateTime.h"
#include "base/ZString.h"
#include "io/ZXMLItem.h"

class ZStream;
class ZWindow;

// The answer to the question whether a corrupt presets file may be rewritten.
enum class ZPresetAnswer : int32_t { Yes, No, Ignore };

// Asks the corrupt-file question of the install-time merge. The program wires
// it to its dialogs; a box closed without a button must answer No.
class ZPresetQuestion {
public:
    virtual ~ZPresetQuestion() = default;
    virtual ZPresetAnswer AskCorruptFile(ZWindow* parent, const ZString& text) = 0;
};
// Not owned; null goes back to the default, which writes the question to the
// log and answers No.
void SetPresetQuestion(ZPresetQuestion* question);

// Appends a line to a log text, with a line break before it unless the text is empty.
void AppendLogLine(ZString& log, const ZString& line);

class ZPresetManager {
public:
    // MergeInstalledPresets: the target was made anew as a copy of the shipped data.
    static constexpr int32_t kShippedCopied = 2147483647;
    // The mark on a tree's root that tells element readers they read a preset.
    static constexpr uint8_t kPresetMark = ZXMLItem::kMark0;

    ZPresetManager() = default;
    explicit ZPresetManager(const ZString& className, const ZString& storePath = ZString());
    ZPresetManager(const ZPresetManager&) = delete;
    ZPresetManager& operator=(const ZPresetManager&) = delete;

    // A new class or store path empties the tree; the next operation reads the store.
    void Setup(const ZString& className, const ZString& storePath);
    const ZString& GetClassName() const { return className; }
    ZXMLItem& GetPresets() { return presets; }

    // --- The store ---
    ZString GetStorePath(bool machineWide) const;
    ZString GetStoreFileName() const;
    ZString GetLegacyStoreFileName() const;
    ZString GetLegacyStorePath() const;
    // Brings the tree up to date with the user store (a size and a time query
    // when the file is unchanged since the last read or write).
    void LoadPresets();
    // Rebuilds and writes the tree to the store; the cache refresh's result.
    int32_t Save();
    // Rereads the user store whatever the cache says.
    int32_t Reload();
    // Non-zero when the store's size and last-write time were taken.
    int32_t RefreshFileCache();
    // The full plain element of a stored preset, packed or not.
    static void ExpandPreset(const ZXMLItem& stored, ZXMLItem& destination);
    static void CopySharedAttributes(const ZXMLItem& stored, ZXMLItem& unpacked);

    // --- Rebuild ---
    // Packs every named plain preset and flattens the exchange folder; the
    // number of presets packed (plus 1 when folders were dissolved), 0 when
    // nothing changed or a nameless preset with content stopped the walk.
    static int32_t RebuildTree(ZXMLItem& root);

    // --- Merges ---
    // Merges source into destination: mode 0 keeps, 1 replaces, 2 adds
    // duplicates; exchangeIndex >= 0 marks what is added or replaced. Returns
    // the number of presets added or replaced.
    static int32_t MergePresets(ZXMLItem& destination, ZXMLItem& source, int32_t exchangeIndex, int32_t mode,
                                bool keywordFolders, bool contentKeys);
    static ZString GetPresetNameKey(ZXMLItem& preset);
    static ZString GetPresetContentKey(ZXMLItem& preset);
    static void NormalizePresetNames(ZXMLItem& root);
    static int32_t SetExchangeIndex(ZXMLItem& folder, bool overwrite, const ZString& index);
    // Merges a shipped presets file into the user's file at target; see the
    // source for the results and the log lines.
    static int32_t MergeInstalledPresets(ZWindow* parent, const ZString& target, ZStream& shipped,
                                         const ZDateTime& time, ZString& log);

private:
    bool HasStore() const { return !className.IsEmpty() || !explicitPath.IsEmpty(); }
    // Reads path into the tree and writes it back when the rebuild packed something.
    void ReadAndRebuild(const ZString& path);
    // Keeps a copy of a store that could not be read before it is replaced.
    void KeepUnreadableStore();

    ZString className;
    ZString explicitPath;
    ZXMLItem presets;
    ZString storePath;
    int64_t cachedSize = 0;
    ZDateTime cachedTime;         // 1980-01-01 00:00:00 until the first refresh
    bool storeUnreadable = false; // the store path exists but its last read failed
};

// Installs the preset manager's merges as the merge services of the lower
// layers (the install engine, the library extraction, the addon installers).
// The program's entry points call it at start-up.
void InstallPresetMerges();
// Keeps the styles' colour schemes in the preset manager (part of InstallPresetMerges).
void InstallStyleSchemeStore();
