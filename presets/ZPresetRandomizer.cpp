// The randomiser: new settings mixed from presets drawn at random, and random
// preset names from two word lists.

#include <algorithm>
#include <cmath>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "base/ZRandom.h"
#include "gui/tree/ZPresetTarget.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

namespace {

bool CoinToss() {
    return (NextRandom() & 1) != 0;
}

ZXMLItem* FindTopFolder(ZXMLItem& root, const char* name) {
    return root.FindSubItemWithAttribute(ZString("Directory"), kFolderName,
                                         ZVariant(ZString::FromNarrow(name)));
}

int32_t IntAttribute(const ZXMLItem& item, const ZHashedName& name, int32_t absent) {
    ZXMLAttribute* attribute = item.FindAttribute(name);
    return attribute ? attribute->value.ToString().ToInt() : absent;
}

// Weights below 0 count as 0, and the sum is taken in 64 bits, so the
// choice always lands on an item.
int32_t ChooseByWeight(const ZXMLItemPointerArray& items, const ZHashedName& weightName) {
    // An item without the weight attribute counts as 100. When the weights add up to 0, r is 0 as
    // well and the first item is taken.
    int64_t sum = 0;
    for (int32_t i = 0; i < items.Count(); ++i)
        sum += std::max(0, IntAttribute(*items.At(i), weightName, 100));
    int64_t r = sum > 0 ? (int64_t)(NextRandom() % (uint64_t)sum) : sum;
    for (int32_t i = 0; i < items.Count(); ++i) {
        const int64_t weight = std::max(0, IntAttribute(*items.At(i), weightName, 100));
        if (weight >= r) return i;
        r -= weight;
    }
    // An empty list would give -1 here, so callers check the count first.
    return items.Count() - 1;
}

void CopyOwnSharedAttributes(const ZXMLItem& from, ZXMLItem& to) {
    // The numbers must run from 0 without a gap: the first one missing ends the copy, and later
    // ones are not looked for.
    for (int32_t n = 0; n <= 99; ++n) {
        ZHashedName name(ZString("SharedAttribute") + ZString::FromInteger(n));
        ZXMLAttribute* shared = from.FindAttribute(name);
        if (!shared) break;
        to.SetAttribute(name, shared->value);
    }
}

// How many further presets are mixed into the first. A folder's own "Iterations" wins; otherwise
// the number grows slowly with the presets left. With multi, 2 left give 2 passes, 10 give 5, and
// 16 or more give 8. Without it, 10 left give 2 (10 to the power 0.4 is about 2.5), and large
// stores stop at 7.
int32_t PassCount(const ZXMLItem& folder, int32_t left, bool multi) {
    static const ZHashedName kIterations("Iterations");
    if (folder.FindAttribute(kIterations)) return IntAttribute(folder, kIterations, 0);
    if (multi) return std::max(std::min(left, 3), std::min(left / 2, 8));
    return std::clamp((int32_t)std::pow((double)left, 0.4), 1, 7);
}

} // namespace

// Picks a source folder, mixes presets drawn from it in a temporary item and loads that through
// the owner. Returns the number of variants, or 0 without a store or when a mix did not load.
int32_t ZPresetManager::Randomize() {
    if (!HasStore()) return 0;
    LoadPresets();
    const ZHashedName weightName(ZString("Probability") + randomizerSuffix);

    bool multi = false;
    ZXMLItem* folder = FindTopFolder(presets, "Randomizer");
    // With both folders present the toss decides between them. If only one exists it is used
    // whatever the toss says, except that a lone multi folder is reached through the missing first
    // one.
    if (!folder || CoinToss()) {
        if (ZXMLItem* multiFolder = FindTopFolder(presets, "Randomizer Multi")) {
            folder = multiFolder;
            multi = true;
        }
    }
    bool postProcess = true;
    // Without a randomiser folder the whole store is the source. Only direct subfolders count as
    // groups; a folder with none is drawn from as it is.
    ZXMLItem* collection = folder ? folder : &presets;
    if (folder) {
        ZXMLItemPointerArray groups;
        for (ZXMLItem* item = folder->GetFirstSubItem(); item; item = item->GetNext())
            if (IsFolder(*item)) groups.Add(item);
        if (groups.Count() > 0) {
            collection = groups.At(ChooseByWeight(groups, weightName));
            postProcess = IntAttribute(*collection, ZHashedName("AllowPostProcessing"), 1) != 0;
        }
    }

    PresetList left;
    CollectPresets(*collection, left, false);
    const int32_t n = left.Count();
    bool loaded = false;
    if (n >= 2) {
        // Only the first preset in the list is asked for the weight attribute: if it has one, the
        // whole list is drawn by weight, otherwise each preset has the same chance.
        const int32_t first = left.At(0)->FindAttribute(weightName) ? ChooseByWeight(left, weightName)
                                                                    : (int32_t)(NextRandom() % (uint32_t)n);
        ZXMLItem result;
        ExpandPreset(*left.At(first), result);
        left.RemoveAt(first);
        if (IntAttribute(*collection, ZHashedName("Merge"), 1) != 0) {
            const int32_t passes = PassCount(*collection, left.Count(), multi);
            // Drawn presets leave the list, so none is mixed in twice. The count is tested on each
            // pass because "Iterations" may exceed it, and the draw below divides by it.
            for (int32_t pass = 0; pass < passes && left.Count() > 0; ++pass) {
                const int32_t drawn = (int32_t)(NextRandom() % (uint32_t)left.Count());
                ZXMLItem other;
                ExpandPreset(*left.At(drawn), other);
                left.RemoveAt(drawn);
                result.RandomMerge(other, true);
                CopyOwnSharedAttributes(other, result);
            }
        }
        // Copied after the passes, so the folder's shared attributes win over those of the
        // presets.
        CopyOwnSharedAttributes(*collection, result);
        result.GetOrAddSubItem(ZString("ActivePreset"))
            ->SetAttribute(ZHashedName("Edit"), ZVariant::FromInt8(1));
        // The mark is set only for the load. The catch swallows the exception, so the line that
        // clears the mark is reached after a failure too.
        result.marks |= kPresetMark;
        try {
            loaded = owner && owner->LoadPreset(result);
        } catch (const ZException&) {
            loaded = false;
        }
        result.marks &= (uint8_t)~kPresetMark;
    }

    // From here on the steps run even when nothing was loaded: the current name and id are cleared
    // and the event is sent before the result is checked.
    current->name = ZString();
    current->id = ZString();
    RefreshPresetsButton();
    if (postProcess && owner) owner->PostProcessRandomPreset();
    ZEventArgs args;
    args.sender = this;
    Randomized.ExecuteImmediately(args);
    // A store of fewer than two presets loads nothing and still counts its variants.
    if (n >= 2 && !loaded) return 0;
    if (n >= 2) AfterPresetLoaded();
    // n was taken before the draws shortened the list: 5 presets count as 5 variants, or 25 with
    // multi.
    return multi ? n * n : n;
}

// --- Random names ---

ZString ReadRandomWord(int32_t list) {
    const ZString path =
        ZModule::GetDataPath_File_User(ZString("WORDLIST") + ZString::FromInteger(list) + ".txt", false);
    ZFileStream file(path, kZFileRead);
    const int64_t size = file.GetSize();
    // An empty list has no line to draw from.
    if (size <= 0) throw ZException(ZString("Could not load a line from stream."), kZErrData);
    // The offset may fall inside a line, so the first read only finishes that line and the second
    // fetches a whole one. With "warm" and "deep" on two lines, offset 2 drops "rm" and gives
    // "deep".
    file.Seek((int64_t)(NextRandom() % (uint64_t)size), kZSeekStart);
    ZStream::ReadRequiredLine(file);
    ZString word = ZStream::ReadRequiredLine(file);
    word.TrimLeft();
    word.TrimRight();
    return word;
}

// Joins a word from each list, lowers it all and raises the first letter: "DARK" and "Pad" give
// "Dark pad". A ZException from either list gives the current date and time as the name instead.
ZString ZPresetManager::MakeRandomPresetName() {
    try {
        const ZString second = ReadRandomWord(2);
        const ZString first = ReadRandomWord(1);
        ZString name = first + " " + second;
        name.MakeLower();
        if (!name.IsEmpty() && name.CharAt(0) >= 'a' && name.CharAt(0) <= 'z') {
            ZString head = name.Left(1);
            head.MakeUpper();
            name = head + name.Mid(1, name.Length() - 1);
        }
        return name;
    } catch (const ZException&) {
        return ZDateTime::Now().ToText();
    }
}
