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
#include <functional>
#include <optional>
#include <vector>

#include "base/ZArray.h"
#include "base/ZCaption.h"
#include "base/ZCommand.h"
#include "base/ZDateTime.h"
#include "base/ZEvent.h"
#include "base/ZString.h"
#include "io/ZXMLItem.h"
#include "presets/ZCurrentPreset.h"

class ZControl;
class ZPresetManager;
struct ZNotifyEventArgs;
class ZPresetTarget;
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

// A command of a presets bar. The panel it is registered with owns it;
// Destroyed tells its manager when the panel deletes it, so the manager
// never touches a command that is gone.
class ZPresetBarCommand : public ZCommand {
public:
    ZPresetBarCommand(const ZString& name, const ZCaptionPtr& caption) : ZCommand(name, caption) {}
    ~ZPresetBarCommand() override;

    ZEvent<ZEventArgs> Destroyed; // sender: the command
};

// The bar's "Presets" command.
class ZPresetsCommand : public ZPresetBarCommand {
public:
    ZPresetsCommand(ZPresetManager* manager, const ZCaptionPtr& caption);

    ZPresetManager* manager; // not owned; null once the manager is gone
};

// Makes the preset window of a manager over a parent control, not yet shown;
// the preset window's code installs it. Without one no window opens.
using ZPresetWindowMaker = ZControl* (*)(ZPresetManager& manager, ZControl* parent);
void SetPresetWindowMaker(ZPresetWindowMaker maker);

// The presets of one class as an owner (an editor, a control, the signal
// generator) meets them: the store, the current preset, stepping, random
// presets and the clipboard. GUI thread only.
class ZPresetManager : public ZEventReceiver {
public:
    // The browse list: presets in the order Previous and Next walk them.
    using PresetList = ZXMLItemPointerArray;

    // MergeInstalledPresets: the target was made anew as a copy of the shipped data.
    static constexpr int32_t kShippedCopied = 2147483647;
    // The mark on a tree's root that tells element readers they read a preset.
    static constexpr uint8_t kPresetMark = ZXMLItem::kMark0;

    // The results of ShowPresetsMenu besides 0: the caller opens the preset
    // window or the owner's editor.
    static constexpr int32_t kMenuShowWindow = 1;
    static constexpr int32_t kMenuEdit = 255;
    // The presets menu lists at most this many presets.
    static constexpr int32_t kMenuPresetLimit = 100;

    ZPresetManager() = default;
    explicit ZPresetManager(const ZString& className, const ZString& storePath = ZString());
    // Closes and deletes an open preset window first.
    ~ZPresetManager() override;
    ZPresetManager(const ZPresetManager&) = delete;
    ZPresetManager& operator=(const ZPresetManager&) = delete;

    // Owner and refresh control are always taken; a new class or store path
    // (compared without case) empties the tree, and the next operation reads
    // the store.
    void Setup(ZPresetTarget* owner, const ZString& className, ZControl* refreshControl,
               const ZString& storePath);
    // As above, keeping the owner and refresh control.
    void Setup(const ZString& className, const ZString& storePath);
    const ZString& GetClassName() const { return className; }
    ZXMLItem& GetPresets() { return presets; }
    ZPresetTarget* GetOwner() const { return owner; }

    // --- The current preset and browsing ---
    // Owners may point the manager at a record of their own (their saved
    // state keeps it); null goes back to the manager's.
    void SetCurrentPresetRecord(ZCurrentPreset* record) { current = record ? record : &ownCurrent; }
    ZCurrentPreset& GetCurrentPreset() { return *current; }
    // A folder's own presets in element order, then its folders by "Name"
    // without case (stably), each the same way; at the top level the first
    // "Randomizer" and "Randomizer Multi" folders are left out unless the
    // window manager's "SecretFeatures" is on.
    static void CollectPresets(ZXMLItem& folder, PresetList& list, bool topLevel);
    // The folder names from the top level down and the preset's, joined by '~'.
    static ZString GetPresetPath(ZXMLItem& preset);
    // The path of a named preset; "~" and the index in the list for a nameless one.
    static ZString GetPresetID(ZXMLItem& preset, const PresetList& list);
    // The index in the list of the preset the ID names; -1 when none.
    static int32_t FindPresetIndex(ZXMLItem& root, const PresetList& list, const ZString& id);
    // Hands the stored preset (unpacked) to the owner under the preset mark;
    // the owner's answer. A packed value that does not read throws.
    bool LoadPreset(ZXMLItem& stored, ZControl* context);
    void AfterPresetLoaded();
    // step -1: previous, +1: next, wrapping; false when there is no preset.
    bool StepPreset(ZControl* context, int32_t step);
    // A preset other than the current one when ten draws find one.
    bool LoadRandomPreset(ZControl* context);
    // The index-th preset directly below the root; throws when there is none.
    ZXMLItem& FindRootPreset(int32_t index);
    // That preset in full (unpacked with its shared attributes) into destination.
    void GetPresetAt(int32_t index, ZXMLItem& destination);
    // The owner's settings to the clipboard: "$" and Base64 of compressed ZBX,
    // XML text with Alt held. False on any failure.
    bool ClipboardCopy(ZControl* context);
    // The clipboard's stored form to the owner as it is. False on any failure.
    bool ClipboardPaste(ZControl* context);

    // --- The presets bar (ZPresetsBar.cpp) ---
    // Registers the bar's commands with the panel, whose caption bar shows
    // them as buttons: Presets (with showName > 0 wide, showing the current
    // preset's name), with arrows Previous and Next, with random a random
    // preset, then (arrows and showName > 0) Save under "SecretFeatures" and
    // Create. menuMode makes Presets open the presets menu.
    ZPresetsCommand* AddPresetsBar(ZControl* panel, int32_t showName, bool menuMode, bool random,
                                   bool arrows);
    void AddCopyPasteButtons(ZControl* panel);
    // The randomiser's "Random", as the text or the icon.
    ZCommand* AddRandomButton(ZControl* panel, bool textCaption, bool attachHandler);
    // The editors' set: the randomiser, the bar, copy and paste.
    void AddPresetControls(ZControl* panel, int32_t showName, bool textCaption);
    // Shows the current preset's name on the Presets button and enables the
    // commands by whether there is a store.
    void RefreshPresetsButton();
    ZPresetsCommand* GetPresetsCommand() const { return presetsCommand; }
    int32_t GetCommandCount() const { return commands.Count(); }
    ZCommand* GetCommand(int32_t index) const { return commands[index]; }
    // Shown on the Presets button while no preset is current.
    const ZString& GetButtonText() const { return buttonText; }

    // A popup menu of the presets directly below the root, "Add", "Presets"
    // and, when offered, "Edit": 0 when done (a preset loaded or added, or
    // nothing chosen), kMenuShowWindow or kMenuEdit.
    int32_t ShowPresetsMenu(ZControl* parent, bool offerEdit);
    // The menu captions of the first presets directly below the root; with
    // pictures, each entry's caption with the owner's picture of the preset
    // (none where the owner gives none).
    void CollectMenuCaptions(ZControl* parent, ZStringArray& captions, int32_t maximum,
                             std::vector<std::optional<ZCaptionPtr>>* pictures = nullptr);
    // The owner's caption of a stored preset (unpacked first when the owner
    // needs the whole preset); without an owner the "name" rule. False when
    // the preset has no caption to show. With a picture holder, it becomes
    // the caption with the owner's picture of the preset when the owner
    // makes one, and stays empty otherwise.
    bool ReadPresetCaption(ZXMLItem& preset, ZString& caption, ZControl* parent,
                           std::optional<ZCaptionPtr>* picture = nullptr);

    // The commands' handlers; each acts on the control that sent the event.
    void OnPresetsClicked(ZCommandEventArgs& args);
    void OnPresetsMenuClicked(ZCommandEventArgs& args);
    void OnPreviousClicked(ZCommandEventArgs& args);
    void OnNextClicked(ZCommandEventArgs& args);
    void OnRandomPresetClicked(ZCommandEventArgs& args);
    void OnSaveClicked(ZCommandEventArgs& args);
    void OnCreateClicked(ZCommandEventArgs& args);
    void OnCopyClicked(ZCommandEventArgs& args);
    void OnPasteClicked(ZCommandEventArgs& args);
    void OnRandomizeClicked(ZCommandEventArgs& args);
    void OnPresetsCommandDestroyed(ZEventArgs& args);

    // --- The preset window ---
    // A folder item of the window's tree (presets/ZPresetFolderTree.h).
    class ZPresetTree;
    // Closes a shown preset window; otherwise makes a new one (the maker's),
    // deletes an older one and shows the new one, modeless when asked or when
    // the parent's window is.
    void ToggleWindow(ZControl* parent, bool modeless);
    // The open preset window, or null.
    ZControl* GetPresetWindow() const { return presetWindow; }
    // Closes and deletes an open preset window.
    void ClosePresetWindow();

    // --- The online exchange (ZPresetExchange.cpp) ---
    // The longest preset text a submission sends, in hexadecimal characters.
    static constexpr int64_t kMaxExchangeText = 8388608;
    // The most reply bytes an exchange takes in.
    static constexpr int64_t kMaxExchangeReply = int64_t(64) << 20;
    struct ExchangeReply {
        int32_t added = 0;   // presets newer than the last exchange, added
        int32_t already = 0; // presets downloaded before
        ZString errors;      // one message a line, for the lines that did not read
    };
    // Submits the preset (none: only downloads) and adds the service's
    // presets that are newer than the last exchange to the folder
    // "ONLINE EXCHANGE"; the number added. Shows its questions, reports and
    // failures itself. A submission the service did not accept leaves the
    // preset's marks as they were.
    int32_t OnlineExchange(ZXMLItem* preset, ZControl* parent);
    // The service: the maker's web address and "zonlinepresetexchangev11.php".
    static ZString GetExchangeAddress();
    // The reply's preset lines (hexadecimal of a stored tree, one a line)
    // whose "ExchangeIndex" is later than after (microseconds), appended to
    // the folder without "Favourite"; with a log, each added line there.
    static ExchangeReply AddExchangedPresets(ZXMLItem& folder, ZStream& lines, int64_t after, ZStream* log);

    // --- Creating and storing ---
    // The owner's settings, silently, as a new preset of that name; with
    // folderPath, "Pads/Warm/Soft" is Soft in Warm in Pads, folders made as
    // needed. Saved when asked; a refused save adds nothing.
    void CreatePreset(ZControl* parent, const ZString& name, bool folderPath, bool save);
    // A new top-level preset named by the user (the proposal, else
    // "Preset 1"); cancelling adds nothing.
    void NewPreset(ZControl* parent, const ZString& proposal);
    // The owner's settings over the current preset (randomiser folders
    // included), keeping its name and marks; throws "No preset is selected."
    // when the current ID names none.
    bool StoreCurrentPreset(ZControl* parent, bool normalizeName);

    // --- The randomiser ---
    // New settings mixed from presets drawn at random (from the "Randomizer"
    // or "Randomizer Multi" folder when there is one); the number of
    // variants, 0 when the owner refused the result. Empties the current preset.
    int32_t Randomize();
    // Appended to the names of the weight attributes the randomiser reads.
    void SetRandomizerSuffix(const ZString& suffix) { randomizerSuffix = suffix; }
    // "Word1 word2" from the word lists in the user data folder, else the
    // local date and time.
    static ZString MakeRandomPresetName();

    // Sender: the refresh control.
    ZEvent<ZEventArgs> PresetLoaded;
    // Sender: the manager.
    ZEvent<ZEventArgs> RandomPresetLoaded;
    // Sender: the manager.
    ZEvent<ZEventArgs> Randomized;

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
    // A new preset at the end of the folder, filled by the owner; removed
    // again (null) when the owner refuses.
    ZXMLItem* AddOwnersPreset(ZXMLItem& folder, ZControl* parent, bool silent, const ZString& proposal);
    // Keeps a copy of a store that could not be read before it is replaced.
    void KeepUnreadableStore();
    // A command of the bar registered with the panel and kept in the list.
    // Registers the command with the panel, which owns it from now on, and
    // keeps it in the list.
    ZPresetBarCommand* AddBarCommand(ZControl* panel, ZPresetBarCommand* command, int32_t order,
                                     void (ZPresetManager::*handler)(ZCommandEventArgs&), const char* help);
    // Another command of the bar was deleted by its panel.
    void OnBarCommandDestroyed(ZEventArgs& args);
    // The "presets" icon and the current preset's name, or the button text.
    ZCaptionPtr MakeNameCaption(bool markSingleLine) const;
    // The preset window was deleted by someone else (its owner window).
    void OnPresetWindowDestroyed(ZNotifyEventArgs& args);
    // The exchange after the question; accepted runs once the service said "OK".
    int32_t RunExchange(ZXMLItem* preset, ZControl* parent, const std::function<void()>& accepted);

    ZString className;
    ZString explicitPath;
    ZString randomizerSuffix;
    ZPresetTarget* owner = nullptr;     // not owned
    ZControl* refreshControl = nullptr; // not owned; may be null
    ZCurrentPreset ownCurrent;
    ZCurrentPreset* current = &ownCurrent;
    ZXMLItem presets;
    ZString storePath;
    int64_t cachedSize = 0;
    ZDateTime cachedTime;                        // 1980-01-01 00:00:00 until the first refresh
    bool storeUnreadable = false;                // the store path exists but its last read failed
    ZPresetsCommand* presetsCommand = nullptr;   // not owned: the panel owns its commands
    ZSmallArray<ZPresetBarCommand*, 8> commands; // every command of the bar, not owned
    bool showName = true;
    ZString buttonText{"Presets"};
    ZControl* presetWindow = nullptr; // owned
};

// A line of the word list "WORDLIST<list>.txt" in the user data folder,
// drawn with a chance in proportion to the length of the line before it;
// throws when the list cannot be read or the draw falls into its last line.
ZString ReadRandomWord(int32_t list);

// Installs the preset manager's merges as the merge services of the lower
// layers (the install engine, the library extraction, the addon installers).
// The program's entry points call it at start-up.
void InstallPresetMerges();
// Keeps the styles' colour schemes in the preset manager (part of InstallPresetMerges).
void InstallStyleSchemeStore();
// Makes the preset window the one ToggleWindow opens (part of InstallPresetMerges).
void InstallPresetWindow();
