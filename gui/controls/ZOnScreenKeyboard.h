#pragma once
// ZOnScreenKeyboard: clickable keys that type into a target edit, for touch
// screens and mouse-only use. The keys follow the edit's character filter:
// letter rows, a number block, Backspace and Delete (and Tab and Enter for a
// multi-line edit) and a foldable "Symbols" panel with the capitalisation
// mode and punctuation rows. Character keys send character events, the
// special keys a key press and release, so the edit treats them exactly as
// real keys, filter and maximum length included.

#include <cstdint>
#include <memory>

#include "base/ZCharSet.h"
#include "graphics/ZAlphaMask.h"
#include "gui/tree/ZControl.h"

class ZButton;
class ZCheckBoxGroup;
class ZEdit;
class ZLayout;

class ZOnScreenKeyboard : public ZControl {
public:
    // The groups a filter asks for (ZCharSet::GetKinds).
    enum KeyGroups : uint8_t {
        kLetters = 1,
        kDigits = 2,
        kPunctuation = 4,
        kSomeLetters = 8,
        kSymbols = 16,
    };
    // Where a key keeps its value (a character or a virtual-key code).
    static constexpr int32_t kKeyValueTag = ZAttachmentTable<16>::Tag("OSKV");

    ZOnScreenKeyboard(ZControl* parent, const ZString& name, const ZCharSet* filter, bool multiLine);
    ~ZOnScreenKeyboard() override;

    // One row of character keys in the parent's last layout; keys the filter
    // refuses are disabled.
    void AddKeyRow(ZControl* parent, const char* keys, const ZCharSet* filter, int32_t leftMargin,
                   int32_t rightMargin);
    void OnCharacterKey(ZButton* key);
    void OnSpecialKey(ZButton* key);
    // The character a letter key types now (auto caps, caps lock).
    ZChar ChooseCase(ZChar key) const;

    // The capitalisation modes, as the check boxes of the "Symbols" panel
    // hold them (one ticked at a time).
    uint8_t autoCaps = 1;
    uint8_t capsLock = 0;
    std::unique_ptr<ZCheckBoxGroup> capsModes;
    ZAlphaMask enterIcon;
    ZAlphaMask backspaceIcon;
    ZLayout* editLayout = nullptr;
    ZLayout* buttonLayout = nullptr;
    ZEdit* targetEdit = nullptr;

private:
    ZControl* AddGroup(ZLayout* into, const char* name, int32_t ratioX);
    void AddSpacer(ZLayout* into);
    ZButton* AddSpecialKey(ZControl* group, const char* name, const char* caption, const ZAlphaMask* icon,
                           int32_t key);
    void AddSymbolsPanel(ZLayout* into, bool withLetters, uint8_t groups);
    // The three capitalisation check boxes, one ticked at a time.
    void AddCapsModes(ZControl* caps);
    void OnKeyClick(ZControlEventArgs& args);
    void Send(int32_t code, int32_t key, ZChar character, uint8_t modifiers);
};
