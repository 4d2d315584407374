// The preset manager as an owner meets it: the current preset, the browse
// list and IDs, stepping, random presets and the clipboard.

#include <algorithm>
#include <memory>
#include <vector>

#include "base/ZException.h"
#include "base/ZRandom.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZPresetTarget.h"
#include "gui/tree/ZWindows.h"
#include "io/ZClipboard.h"
#include "io/ZMemoryStream.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

bool preset_tree::SecretFeaturesOn() {
    ZWindows* windows = ZWindows::Get();
    return windows && windows->secretFeatures != 0;
}

namespace {

// The first folder of that name directly below, names compared with case.
ZXMLItem* FindFolder(ZXMLItem& parent, const ZString& name) {
    for (ZXMLItem* item = parent.GetFirstSubItem(); item; item = item->GetNext())
        if (IsFolder(*item) && item->FindAttribute(kFolderName) &&
            item->GetAttributeText(kFolderName) == name)
            return item;
    return nullptr;
}

ZXMLItem* FindNamedPreset(ZXMLItem& folder, const ZString& name) {
    for (ZXMLItem* item = folder.GetFirstSubItem(); item; item = item->GetNext())
        if (IsPreset(*item) && item->FindAttribute(kName) && item->GetAttributeText(kName) == name)
            return item;
    return nullptr;
}

// The root of the tree an item is in.
ZXMLItem& TreeRoot(ZXMLItem& item) {
    ZXMLItem* root = &item;
    while (root->GetParent())
        root = root->GetParent();
    return *root;
}

} // namespace

void ZPresetManager::Setup(ZPresetTarget* newOwner, const ZString& newClassName, ZControl* newRefreshControl,
                           const ZString& newStorePath) {
    owner = newOwner;
    refreshControl = newRefreshControl;
    Setup(newClassName, newStorePath);
}

// --- Browse list and IDs ---

void ZPresetManager::CollectPresets(ZXMLItem& top, PresetList& list, bool topLevel) {
    ZXMLItem* hidden1 = nullptr;
    ZXMLItem* hidden2 = nullptr;
    if (topLevel && !SecretFeaturesOn()) {
        hidden1 = FindFolder(top, ZString("Randomizer"));
        hidden2 = FindFolder(top, ZString("Randomizer Multi"));
    }
    // Folders wait on a stack, the first to walk on top, so that stores
    // nested thousands deep need no deeper stack than flat ones.
    std::vector<ZXMLItem*> pending{&top};
    std::vector<ZXMLItem*> folders;
    while (!pending.empty()) {
        ZXMLItem* folder = pending.back();
        pending.pop_back();
        folders.clear();
        for (ZXMLItem* item = folder->GetFirstSubItem(); item; item = item->GetNext()) {
            if (IsPreset(*item))
                list.Add(item);
            else if (IsFolder(*item) && item != hidden1 && item != hidden2)
                folders.push_back(item);
        }
        // Names that are equal apart from case keep their stored order, so the list and the
        // numbered IDs built on it come out the same from one call to the next.
        std::stable_sort(folders.begin(), folders.end(), [](ZXMLItem* a, ZXMLItem* b) {
            return a->GetAttributeText(kFolderName).CompareNoCase(b->GetAttributeText(kFolderName)) < 0;
        });
        // Pushed in reverse, so that the alphabetically first folder is popped next: with Bass and
        // Lead the stack ends in Lead, Bass. Folders inside Bass then land above Lead, so a
        // folder's own presets come first and everything below it follows before the next folder.
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
}

// Prepends one folder name per level and stops before the root, which has no parent and no part in
// the path: "Warm" in Deep in Bass grows to "Deep~Warm" and then "Bass~Deep~Warm".
ZString ZPresetManager::GetPresetPath(ZXMLItem& preset) {
    ZString path = preset.GetAttributeText(kName);
    for (ZXMLItem* folder = preset.GetParent(); folder && folder->GetParent(); folder = folder->GetParent())
        path = folder->GetAttributeText(kFolderName) + "~" + path;
    return path;
}

// A preset without a name gets its place in the list, such as "~7"; that form holds only for a
// list with the same contents and order.
ZString ZPresetManager::GetPresetID(ZXMLItem& preset, const PresetList& list) {
    if (preset.FindAttribute(kName)) return GetPresetPath(preset);
    return ZString("~") + ZString::FromSignedInteger(list.IndexOf(&preset));
}

int32_t ZPresetManager::FindPresetIndex(ZXMLItem& root, const PresetList& list, const ZString& id) {
    if (id.IsEmpty()) return -1;
    if (id.CharAt(0) == '~') {
        const int32_t n = id.Mid(1, id.Length() - 1).ToInt();
        return n >= 0 && n < list.Count() ? n : -1;
    }
    // "Bass~Deep~Warm" is cut at 4 and 9, going down into Bass and then Deep; the rest from 10 is
    // the preset's name. An ID without '~' is looked up directly below the root.
    ZXMLItem* folder = &root;
    int32_t start = 0;
    for (;;) {
        const int32_t tilde = id.FindChar('~', start);
        if (tilde < 0) break;
        folder = FindFolder(*folder, id.Mid(start, tilde - start));
        if (!folder) return -1;
        start = tilde + 1;
    }
    ZXMLItem* preset = FindNamedPreset(*folder, id.Mid(start, id.Length() - start));
    return preset ? list.IndexOf(preset) : -1;
}

// --- Loading ---

bool ZPresetManager::LoadPreset(ZXMLItem& stored, ZControl* context) {
    (void)context; // owners read only the element
    if (!HasStore() || !owner) return false;
    std::unique_ptr<ZXMLItem> unpacked;
    ZXMLItem* preset = &stored;
    // The content is unpacked into a tree of its own, so the store keeps its compressed element.
    // That tree must live until the owner has read from it. A failure here lies outside the try
    // below and reaches the caller.
    if (stored.FindAttribute(kCompressed)) {
        unpacked = std::make_unique<ZXMLItem>();
        ZMemoryStream plain;
        stored.WriteValueTo(plain);
        unpacked->Load(plain);
        CopySharedAttributes(stored, *unpacked);
        preset = unpacked.get();
    }
    // For an unpacked preset the root is that temporary item, not the store. The mark is set for
    // the owner's call and taken off after it, whether the owner accepts or refuses.
    ZXMLItem& root = TreeRoot(*preset);
    root.marks |= kPresetMark;
    bool taken = false;
    try {
        taken = owner->LoadPreset(*preset);
    } catch (const ZException&) {
        taken = false; // an owner that throws has refused
    }
    root.marks &= (uint8_t)~kPresetMark;
    if (taken) AfterPresetLoaded();
    return taken;
}

// Shared by LoadPreset and ClipboardPaste, and run only after the owner took the settings. The
// listeners run before the control is measured and painted, so what they change is included.
void ZPresetManager::AfterPresetLoaded() {
    ZEventArgs args;
    args.sender = refreshControl;
    PresetLoaded.ExecuteImmediately(args);
    if (refreshControl) {
        refreshControl->UpdateMinimumSize();
        refreshControl->Repaint();
    }
}

bool ZPresetManager::StepPreset(ZControl* context, int32_t step) {
    if (!HasStore()) return false;
    LoadPresets();
    PresetList list;
    CollectPresets(presets, list, true);
    const int32_t n = list.Count();
    if (n == 0) return false;
    // An unknown current ID counts as -1, so a step of 1 goes to the first preset. With 5 presets,
    // stepping back from 0 gives -1, then 499, and 499 % 5 = 4, the last one. Without the shift
    // the remainder would be negative; if even 100 rounds are not enough, the first preset is
    // taken.
    int64_t a = (int64_t)FindPresetIndex(presets, list, current->id) + step;
    if (a < 0) {
        a += 100 * (int64_t)n;
        if (a < 1) a = 0;
    }
    ZXMLItem& chosen = *list.At((int32_t)(a % n));
    // The result is not used: a preset the owner refuses still becomes the current one, so the
    // next step goes on past it instead of trying it again.
    LoadPreset(chosen, context);
    current->id = GetPresetID(chosen, list);
    current->name = chosen.GetAttributeText(kName);
    RefreshPresetsButton();
    ClosePresetWindow();
    return true;
}

bool ZPresetManager::LoadRandomPreset(ZControl* context) {
    if (!HasStore()) return false;
    LoadPresets();
    PresetList list;
    CollectPresets(presets, list, true);
    const int32_t n = list.Count();
    if (n == 0) return false;
    int32_t index = 0;
    // Up to ten draws look for a preset other than the current one. With a single preset in the
    // list they can only hit that one, and it is loaded again.
    for (int draw = 0; draw < 10; ++draw) {
        index = (int32_t)(NextRandom() % (uint32_t)n);
        if (!GetPresetID(*list.At(index), list).EqualsNoCase(current->id)) break;
    }
    ZXMLItem& chosen = *list.At(index);
    LoadPreset(chosen, context);
    current->id = GetPresetID(chosen, list);
    current->name = chosen.GetAttributeText(kName);
    RefreshPresetsButton();
    ZEventArgs args;
    args.sender = this;
    RandomPresetLoaded.ExecuteImmediately(args);
    ClosePresetWindow();
    return true;
}

// Counts the presets directly below the root and skips the folders between them. CollectPresets
// lists the root's presets first, so the index is the same as in the browse list. A negative or
// too large index throws.
ZXMLItem& ZPresetManager::FindRootPreset(int32_t index) {
    int32_t seen = 0;
    for (ZXMLItem* item = presets.GetFirstSubItem(); item; item = item->GetNext())
        if (IsPreset(*item) && seen++ == index) return *item;
    throw ZException(ZString("Preset hasn't been found."));
}

void ZPresetManager::GetPresetAt(int32_t index, ZXMLItem& destination) {
    ZXMLItem& stored = FindRootPreset(index);
    if (stored.FindAttribute(kCompressed)) {
        ZMemoryStream plain;
        stored.WriteValueTo(plain);
        destination.Load(plain);
        CopySharedAttributes(stored, destination);
    } else {
        destination.CopyFrom(stored);
    }
}

// --- The clipboard ---

bool ZPresetManager::ClipboardCopy(ZControl* context) {
    if (!HasStore() || !owner) return false;
    return CatchAll("ZPresetManager::ClipboardCopy", [&] {
        ZXMLItem settings;
        settings.SetName(className);
        owner->SavePreset(settings, 0, context, true, ZString());
        const bool altHeld = context && (context->GetInputState() & kModifierAlt) != 0;
        settings.CopyToClipboard(!altHeld);
    });
}

bool ZPresetManager::ClipboardPaste(ZControl* context) {
    (void)context;
    if (!HasStore() || !owner) return false;
    // CatchAll only tells that nothing threw; taken keeps the owner's own answer, and the paste
    // succeeds only with both. The settings go straight to the owner, not into the store.
    bool taken = false;
    const bool completed = CatchAll("ZPresetManager::ClipboardPaste", [&] {
        ZXMLItem settings;
        settings.PasteFromClipboard();
        taken = owner->LoadPreset(settings);
        if (taken) AfterPresetLoaded();
    });
    return completed && taken;
}
