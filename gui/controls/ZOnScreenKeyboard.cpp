/*
 * Builds rows of buttons and turns clicks on them into input events for targetEdit. The
 * constructor picks key groups from the filter's kinds and places them in layouts; a key's value
 * travels as an attachment on its button. A click goes through OnKeyClick to OnCharacterKey or
 * OnSpecialKey, and both end in Send, which calls the edit's OnEvent directly. ChooseCase decides
 * the case of a letter from the text around the caret and from autoCaps and capsLock, which two
 * check boxes write through shared bindings. targetEdit starts as null, and clicks are dropped
 * until it is set.
 */
#include "gui/controls/ZOnScreenKeyboard.h"

#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZCollapsibleContainer.h"
#include "gui/controls/ZEdit.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"

namespace {

constexpr int32_t kKeyboardTypeEmpty = 0;
constexpr int32_t kKeyFont = 5;
// 23 = 1 + 2 + 4 + 16: kLetters, kDigits, kPunctuation and kSymbols. kSomeLetters (8) is not
// needed, since kLetters alone brings up the letter rows.
constexpr int32_t kAllGroups = 23;
// Set to 1 by AddSpecialKey and not set on character keys; OnKeyClick routes a click by it.
constexpr int32_t kSpecialTag = ZAttachmentTable<16>::Tag("OSKS");

// A child that holds other controls and takes no input of its own.
ZControl* MakeKeyContainer(ZControl* parent, const char* name) {
    auto* c = new ZGenericControl(parent, ZString::FromNarrow(name));
    c->flags.tabStop = false;
    c->ControlType = kKeyboardTypeEmpty;
    c->flags.useParentHelp = true;
    c->flags.noRepaintOnFocus = true;
    return c;
}

// Compares code ranges directly, so the result does not depend on the locale.
bool IsAsciiLetterOrDigit(ZChar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

ZOnScreenKeyboard::ZOnScreenKeyboard(ZControl* parent, const ZString& name, const ZCharSet* filter,
                                     bool multiLine)
    : ZControl(parent, name) {
    ControlType = kKeyboardTypeEmpty;
    capsModes = std::make_unique<ZCheckBoxGroup>();
    LoadBuiltInMask(enterIcon, ZBuiltInMask::kEnter);
    LoadBuiltInMask(backspaceIcon, ZBuiltInMask::kBackspace);

    ZLayout* keys = nullptr;
    // The order of creation differs by mode. A single-line edit gets a top strip and the keys take
    // the horizontal linear layout; a multi-line edit takes that linear layout itself, made last,
    // and the keys move to a bottom strip above or beside the button strip's layout.
    if (!multiLine) {
        editLayout = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop);
        buttonLayout = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
        keys = ZLayout::Make<ZLinearLayout>(this, ZLinearLayout::kHorizontal);
    } else {
        buttonLayout = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
        keys = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
        editLayout = ZLayout::Make<ZLinearLayout>(this, ZLinearLayout::kHorizontal);
    }

    // Without a filter all four main groups are on. The panel test below then passes as well,
    // because 23 & 22 is 22.
    const uint8_t groups = filter ? filter->GetKinds() : kAllGroups;
    const bool withLetters = (groups & (kLetters | kSomeLetters)) != 0;
    if (withLetters) {
        ZControl* letters = AddGroup(keys, "Letters", 10);
        AddKeyRow(letters, "QWERTYUIOP", filter, 0, 0);
        AddKeyRow(letters, "ASDFGHJKL", filter, 10, 10);
        AddKeyRow(letters, "ZXCVBNM", filter, 20, 30);
        ZControl* bar = MakeKeyContainer(letters, "SpacebarContainer");
        // AddGroup has just given the group its vertical layout, so back() is valid here and the
        // bar lands below the three letter rows.
        letters->Layouts.back()->InsertControl(bar);
        ZLayout::Make<ZOccupyBorderLayout>(bar, 30, 0, 40, 0);
        auto* space = new ZButton(bar, ZString("Spacebar"), ZCaptionPtr(ZString()));
        space->flags.tabStop = false;
        // The space bar has no special tag, so it is typed as a character. ChooseCase leaves it
        // alone because it lies outside 'A' to 'Z'.
        space->attachments.SetValue(kKeyValueTag, ' ');
        space->OnClick.Connect(this, &ZOnScreenKeyboard::OnKeyClick);
        bar->SetClientControl(space);
        AddSpacer(keys);
    }
    if (groups & kDigits) {
        ZControl* numbers = AddGroup(keys, "Numbers", 3);
        // Without the letter rows the number block stands nearly alone, so it gets a minimum width
        // of its own.
        if (!withLetters) numbers->MinClientSize.x = 150;
        for (const char* row : {"789", "456", "123", ".0-"})
            AddKeyRow(numbers, row, filter, 0, 0);
    }
    AddSpacer(keys);
    ZControl* special = AddGroup(keys, "SpecKeys2", 0);
    AddSpecialKey(special, "BackSpace", "Backspace", &backspaceIcon, kKeyBack);
    AddSpecialKey(special, "Delete", "Delete", nullptr, kKeyDelete);
    if (multiLine) {
        AddSpecialKey(special, "Tab", "Tab", nullptr, kKeyTab);
        AddSpecialKey(special, "Enter", "Enter", &enterIcon, kKeyReturn);
    }
    // The three bits make 22. A filter of digits only (2) gives 2 & 22 = 2 and no panel; letters
    // only (1) still gives a panel, because the capitalisation boxes live in it.
    const uint8_t symbolBits = kDigits | kPunctuation | kSymbols;
    if (withLetters || (groups & symbolBits) == symbolBits) {
        AddSpacer(keys);
        AddSymbolsPanel(keys, withLetters, groups);
    }
}

ZOnScreenKeyboard::~ZOnScreenKeyboard() {
    capsModes->Free();
}

// Returns a container whose last layout is vertical. AddKeyRow and AddSpecialKey insert into
// Layouts.back(), so they rely on this layout being there.
ZControl* ZOnScreenKeyboard::AddGroup(ZLayout* into, const char* name, int32_t ratioX) {
    ZControl* group = MakeKeyContainer(this, name);
    group->LayoutRatio.x = ratioX;
    ZLayout::Make<ZLinearLayout>(group, ZLinearLayout::kVertical);
    into->InsertControl(group);
    return group;
}

void ZOnScreenKeyboard::AddSpacer(ZLayout* into) {
    auto* spacer = new ZGenericControl(this, ZString());
    spacer->ControlType = kKeyboardTypeEmpty;
    spacer->flags.tabStop = false;
    spacer->MinClientSize = ZPoint{8, 8};
    // A zero ratio keeps the gap out of the sharing of spare space, which goes by LayoutRatio.
    spacer->LayoutRatio = ZPoint{0, 0};
    into->InsertControl(spacer);
}

// The group must already have a layout, because the button goes into Layouts.back() without a
// check. The key is a key code for OnSpecialKey, not a character.
ZButton* ZOnScreenKeyboard::AddSpecialKey(ZControl* group, const char* name, const char* caption,
                                          const ZAlphaMask* icon, int32_t key) {
    const ZCaptionPtr shown = icon
                                  ? CreateTextMaskCaption(caption, icon, 0, 1)
                                  : ZCaptionPtr(ZString::FromNarrow(caption), kTextCenterV | kTextSingleLine);
    auto* button = new ZButton(group, ZString::FromNarrow(name), shown);
    button->flags.tabStop = false;
    button->attachments.SetValue(kKeyValueTag, key);
    button->attachments.SetValue(kSpecialTag, 1);
    button->OnClick.Connect(this, &ZOnScreenKeyboard::OnKeyClick);
    group->Layouts.back()->InsertControl(button);
    return button;
}

// The row is a container of its own, indented by the two margins, and its keys sit in a horizontal
// layout. Unlike AddSpecialKey, this accepts a parent without layouts; the row is then created but
// not inserted anywhere.
void ZOnScreenKeyboard::AddKeyRow(ZControl* parent, const char* keys, const ZCharSet* filter,
                                  int32_t leftMargin, int32_t rightMargin) {
    ZControl* line = MakeKeyContainer(parent, "ButtonLine");
    if (!parent->Layouts.empty()) parent->Layouts.back()->InsertControl(line);
    ZLayout::Make<ZOccupyBorderLayout>(line, leftMargin, 0, rightMargin, 0);
    ZLayout* row = ZLayout::Make<ZLinearLayout>(line, ZLinearLayout::kHorizontal);
    for (const char* k = keys; *k; ++k) {
        // Going through uint8_t stops a byte above 127 from being sign-extended where char is
        // signed.
        const ZChar ch = (ZChar)(uint8_t)*k;
        ZString caption;
        caption.AppendChar(ch);
        auto* key = new ZButton(line, ZString(), ZCaptionPtr(caption, kTextCenterV | kTextSingleLine));
        key->FontIndex = kKeyFont;
        key->flags.tabStop = false;
        key->attachments.SetValue(kKeyValueTag, ch);
        key->OnClick.Connect(this, &ZOnScreenKeyboard::OnKeyClick);
        row->InsertControl(key);
        // A refused key is disabled, not left out, so the row keeps its length and the other keys
        // their places. A null filter leaves the whole row enabled.
        if (filter && !filter->Contains(ch)) key->SetEnabled(false);
    }
}

void ZOnScreenKeyboard::AddSymbolsPanel(ZLayout* into, bool withLetters, uint8_t groups) {
    auto* panel = new ZCollapsibleContainer(this, ZString("RightPanel"), ZString("Symbols"), 0, 1);
    // The panel starts folded.
    panel->BindCollapsed(ZValueRef<bool>(true));
    into->InsertControl(panel);
    ZControl* content = panel->content;
    ZLayout::Make<ZLinearLayout>(content, ZLinearLayout::kVertical);
    // The two blocks depend on separate conditions. The constructor calls this only when at least
    // one of them holds, so the panel is not empty.
    if (withLetters) {
        ZControl* caps = MakeKeyContainer(content, "SpecKeys1");
        caps->LayoutRatio.x = 0;
        ZLayout::Make<ZLinearLayout>(caps, ZLinearLayout::kVertical);
        content->Layouts.back()->InsertControl(caps);
        ZControl* filler = MakeKeyContainer(caps, "Filler");
        caps->Layouts.back()->InsertControl(filler);
        AddCapsModes(caps);
    }
    const uint8_t symbolBits = kDigits | kPunctuation | kSymbols;
    if ((groups & symbolBits) == symbolBits) {
        ZControl* chars = MakeKeyContainer(content, "SpecChar");
        chars->LayoutRatio.x = 0;
        ZLayout::Make<ZLinearLayout>(chars, ZLinearLayout::kVertical);
        content->Layouts.back()->InsertControl(chars);
        // No filter is passed, so these keys are enabled whatever the filter says about single
        // characters; the check above on the three kinds is the only gate.
        for (const char* row : {"+-/*=%", ".,!?:;", "`\"@#$~", "<>()[]"})
            AddKeyRow(chars, row, nullptr, 0, 0);
    }
}

// --- Keys ---

ZChar ZOnScreenKeyboard::ChooseCase(ZChar k) const {
    // Letter keys store capitals, so k itself is the upper-case answer: 'Q' is 81 and 81 + 32 =
    // 113 is 'q'. Digits, signs and the space come out the same either way.
    const ZChar lower = (k >= 'A' && k <= 'Z') ? (ZChar)(k + 32) : k;
    if (autoCaps && targetEdit) {
        // The character before the insertion point decides: a letter or a
        // digit continues a word, a sentence end or the start of the text
        // begins a new one.
        const ZString& text = targetEdit->GetTextRef();
        int32_t at = targetEdit->caret;
        // Typing replaces a selection, so the character before its start counts, not the one
        // before the caret.
        if (targetEdit->HasSelection()) {
            int32_t first, last;
            targetEdit->GetSelection(first, last);
            at = first;
        }
        // Spaces, commas and other signs are skipped. After "Hi, " the scan passes the space and
        // the comma and stops at 'i', giving lower case; after "Hi. " it stops at the full stop
        // and gives a capital. The min keeps the index inside the text if the caret lies beyond
        // its end, and a caret at 0 skips the loop.
        for (int32_t i = std::min(at, text.Length()) - 1; i >= 0; --i) {
            const ZChar c = text[i];
            if (IsAsciiLetterOrDigit(c)) return lower;
            if (c == '.' || c == '!' || c == '?') return k;
        }
        return k;
    }
    // Reached only when auto caps is off or there is no target, so autoCaps wins if both fields
    // are set.
    return capsLock ? k : lower;
}

void ZOnScreenKeyboard::Send(int32_t code, int32_t key, ZChar character, uint8_t modifiers) {
    if (!targetEdit) return;
    ZInputEvent event;
    event.target = targetEdit;
    event.code = code;
    event.key = key;
    event.character = character;
    // The pointer and the held buttons are read only from a native, visible window; otherwise the
    // event carries a zero point and just the modifiers passed in.
    const bool shown = Window && Window->flags.native && Window->flags.visible;
    event.point = shown ? GetMousePositionInWindow() : ZPoint();
    // Modifiers really held on the keyboard are merged with those the key asks for.
    event.buttons = (uint8_t)((shown ? GetInputState() : 0) | modifiers);
    targetEdit->OnEvent(event);
}

void ZOnScreenKeyboard::OnCharacterKey(ZButton* key) {
    Send(EventChar, 0, ChooseCase((ZChar)key->attachments.GetValue(kKeyValueTag)), 0);
}

void ZOnScreenKeyboard::OnSpecialKey(ZButton* key) {
    const int32_t k = (int32_t)key->attachments.GetValue(kKeyValueTag);
    // Tab is sent with Ctrl on both the press and the release, so the edit sees a matching pair.
    const uint8_t extra = k == kKeyTab ? kModifierCtrl : 0;
    Send(EventKeyDown, k, 0, extra);
    Send(EventKeyUp, k, 0, extra);
}

void ZOnScreenKeyboard::OnKeyClick(ZControlEventArgs& args) {
    // A sender that is not a ZButton gives null here and the click is ignored.
    auto* key = dynamic_cast<ZButton*>(static_cast<ZControl*>(args.sender));
    if (!key) return;
    if (key->attachments.GetValue(kSpecialTag))
        OnSpecialKey(key);
    else
        OnCharacterKey(key);
}

// The container must already have a layout for the boxes. Two boxes share the bytes ChooseCase
// reads, so ticking one takes effect at the next key without a handler.
void ZOnScreenKeyboard::AddCapsModes(ZControl* caps) {
    struct Mode {
        const char* name;
        const char* caption;
        // The "Disabled" box has no field to write: when it is the ticked one, autoCaps and
        // capsLock are both 0 and ChooseCase returns lower case.
        uint8_t* state; // none: a value of the box's own
    };
    const Mode modes[] = {
        {"AutoCapsLock", " Auto Caps ", &autoCaps},
        {"CapsLock", " Caps Lock ", &capsLock},
        {"NoCapsLock", " Disabled ", nullptr},
    };
    for (const Mode& m : modes) {
        const ZCheckStateBinding binding =
            m.state ? ZCheckStateBinding::Share(m.state) : ZCheckStateBinding();
        auto* box = new ZCheckBox(caps, ZString::FromNarrow(m.name),
                                  ZCaptionPtr(ZString::FromNarrow(m.caption), kTextCenterV | kTextSingleLine),
                                  binding);
        box->flags.tabStop = false;
        caps->Layouts.back()->InsertControl(box);
        capsModes->Add(box);
    }
}
