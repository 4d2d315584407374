#pragma once
// A preset owner for the manager's tests: it writes its "gain" into presets
// and records what it was given to load and to save, whether the tree's
// root carried the preset mark meanwhile, and what the presets menu asked
// it for.

#include <memory>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZPresetTarget.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"

namespace presettest {

class RecordingOwner : public ZPresetTarget {
public:
    bool NeedsFullPresetForCaption() override { return fullPresetForCaption; }
    bool ReadPresetName(ZXMLItem& element, ZString& caption, ZControl*) override {
        captionsFromPacked.push_back(element.FindAttribute(ZHashedName("compressed")) != nullptr);
        return ReadPresetNameAttribute(element, caption);
    }
    // With pictures on, a 4 x 2 picture whose red is the preset's gain.
    bool AddPresetPicture(ZXMLItem& element, ZCaptionPtr& caption, ZControl*) override {
        if (!pictures) return false;
        if (element.GetAttributeText(ZHashedName("gain")).ToStdString() == "broken")
            throw ZException(ZString("Value doesn't have correct format."));
        auto picture = std::make_unique<ZBitmap>(ZSize{4, 2});
        const int red = element.GetAttributeText(ZHashedName("gain")).ToInt();
        picture->Fill(ZColor(0xFF000000u | ((uint32_t)(red & 255) << 16)));
        ZCaptions::SetOwnedBitmap(caption.Edit(), std::move(picture));
        return true;
    }
    bool SavePreset(ZXMLItem& element, int32_t number, ZControl*, bool silent,
                    const ZString& proposal) override {
        saves.push_back(std::to_string(number) + (silent ? "|silent|" : "|asked|") + proposal.ToStdString());
        if (throwOnSave) throw ZException(ZString::FromNarrow(throwOnSave));
        if (!acceptSave) return false;
        element.SetAttribute(ZHashedName("gain"), ZVariant(gain));
        return true;
    }
    bool LoadPreset(ZXMLItem& element) override {
        ZXMLItem* root = &element;
        while (root->GetParent())
            root = root->GetParent();
        markedWhileLoading.push_back((root->marks & ZPresetManager::kPresetMark) != 0);
        loaded.push_back(element.GetAttributeText(ZHashedName("name")).ToStdString() + "|" +
                         element.GetAttributeText(ZHashedName("gain")).ToStdString());
        if (throwOnLoad) throw ZException(ZString("refused"));
        if (!answer) return false;
        gain = element.GetAttributeText(ZHashedName("gain"));
        return true;
    }

    ZString gain{"0.5"};
    bool answer = true;
    bool throwOnLoad = false;
    const char* throwOnSave = nullptr; // the message SavePreset throws
    bool acceptSave = true;            // false: the naming was cancelled
    std::vector<std::string> saves;    // "number|silent|proposal" or "number|asked|proposal"
    bool fullPresetForCaption = false;
    bool pictures = false;
    std::vector<std::string> loaded;
    std::vector<bool> markedWhileLoading;
    std::vector<bool> captionsFromPacked;
};

} // namespace presettest
