/*
 * Reads a preset's name, and names a new preset from the proposal, a numbered default or the
 * installed prompt, changing the element only once the naming is confirmed.
 */
#include "gui/tree/ZPresetTarget.h"

#include "io/ZXMLItem.h"

#include <atomic>

namespace {

// Atomic, since it is set and read without a lock.
std::atomic<ZPresetNamePrompt> g_namePrompt{nullptr};

const ZHashedName& NameKey() {
    static const ZHashedName key("name");
    return key;
}

const ZHashedName& InfoKey() {
    static const ZHashedName key("info");
    return key;
}

} // namespace

void SetPresetNamePrompt(ZPresetNamePrompt prompt) {
    g_namePrompt.store(prompt);
}

bool ReadPresetNameAttribute(ZXMLItem& presetElement, ZString& caption) {
    const ZXMLAttribute* name = presetElement.FindAttribute(NameKey());
    if (!name) return false;
    const ZString text = name->value.ToString();
    caption = text.IsEmpty() ? ZString("Unnamed preset") : text;
    return true;
}

bool WritePresetNameAndInfo(ZPresetTarget&, ZXMLItem& presetElement, int32_t number, ZControl* parent,
                            bool silent, const ZString& proposedName) {
    if (silent) return true;
    // Widened before adding 1, so the largest int32_t does not overflow; number 0 gives "Preset
    // 1".
    ZString name = proposedName.IsEmpty()
                       ? ZString("Preset ") + ZString::FromSignedInteger(int64_t(number) + 1)
                       : proposedName;
    ZString info = presetElement.GetAttributeText(InfoKey());
    // Loaded once, so installing another prompt meanwhile does not change the one this loop calls.
    if (const ZPresetNamePrompt prompt = g_namePrompt.load()) {
        do {
            if (!prompt(parent, ZString("Enter the name of the new preset"), name, ZString("Information"),
                        info))
                return false;
        } while (name.IsEmpty());
    }
    presetElement.SetAttribute(NameKey(), ZVariant(name));
    presetElement.SetAttribute(InfoKey(), ZVariant(info));
    return true;
}
