// The presets bar: the commands a manager registers with an editor's panel,
// their handlers, the refreshing of the Presets button, the presets menu and
// the toggling of the preset window.

#include <memory>

#include "base/ZException.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZPresetTarget.h"
#include "io/ZMemoryStream.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetTree.h"
#include "values/ZNameLists.h"

using namespace preset_tree;

namespace {

// Where the bar's buttons stand among a panel's commands. The numbers are
// bytes; the caption bar sorts them as the signed bytes they are stored as.
constexpr int32_t kOrderPresets = 156;
// Stored as a signed byte, 156 becomes -100, 157 becomes -99 and 166 becomes -90. The sequence is
// kept, but these buttons sort before commands whose number is 0 or higher.
constexpr int32_t kOrderPrevious = 157;
constexpr int32_t kOrderNext = 158;
constexpr int32_t kOrderRandomPreset = 159;
constexpr int32_t kOrderSave = 160;
constexpr int32_t kOrderCreate = 161;
constexpr int32_t kOrderClipboard = 165;
constexpr int32_t kOrderRandomizer = 166;

// The menu's fixed entries, after the presets' own results 0, 1, 2, ...
constexpr int64_t kEntryAdd = 100000;
// ShowPresetsMenu takes any result below kEntryAdd for a preset's index, so new fixed entries must
// be numbered above it and the menu's preset limit must stay below it.
constexpr int64_t kEntryPresets = 100001;
constexpr int64_t kEntryEdit = 100002;

// Text captions are one line, centred vertically.
constexpr int32_t kTextCaptionFlags = 24;
constexpr int32_t kNameCaptionWidth = 320;
constexpr uint8_t kNameCaptionRatio = 100;

// Shared by the managers of the program. While it is null, ToggleWindow has no window to open and
// returns.
ZPresetWindowMaker windowMaker = nullptr;

int32_t Icon(const char* name) {
    return GetStdIconIndex(ZString::FromNarrow(name));
}

ZCaptionPtr IconCaption(const char* name) {
    return ZCaptionPtr::FromStdIcon(Icon(name));
}

// The control a handler acts on: the button that sent the click, else the
// panel that holds the command.
ZControl* ContextOf(const ZCommandEventArgs& args) {
    // The cast takes it for granted that the sender is a control, so whoever raises these events
    // must pass nothing else. The result may be null when there is neither a sender nor a command
    // with an owner.
    if (args.sender) return static_cast<ZControl*>(args.sender);
    return args.command ? args.command->owner : nullptr;
}

} // namespace

void SetPresetWindowMaker(ZPresetWindowMaker maker) {
    windowMaker = maker;
}

// --- The Presets command ---

ZPresetBarCommand::~ZPresetBarCommand() {
    // By now the derived part of the command is gone, so receivers should use the sender for its
    // address alone, as OnBarCommandDestroyed does.
    ZEventArgs args;
    args.sender = this;
    Destroyed.ExecuteImmediately(args);
}

ZPresetsCommand::ZPresetsCommand(ZPresetManager* manager, const ZCaptionPtr& caption)
    : ZPresetBarCommand(ZString("Presets"), caption), manager(manager) {}

// --- Building the bar ---

ZPresetBarCommand* ZPresetManager::AddBarCommand(ZControl* panel, ZPresetBarCommand* command, int32_t order,
                                                 void (ZPresetManager::*handler)(ZCommandEventArgs&),
                                                 const char* help) {
    // The list keeps a plain pointer, while the panel becomes the owner below. The Destroyed event
    // is what takes a command off this list before the pointer goes stale.
    commands.Add(command);
    // The Presets command has a Destroyed handler of its own, attached in AddPresetsBar. The
    // comparison works only because presetsCommand is set before this method is called for it.
    if (command != presetsCommand) command->Destroyed.Attach(this, &ZPresetManager::OnBarCommandDestroyed);
    command->order = (int8_t)(uint8_t)order;
    if (handler) command->OnExecute.Attach(this, handler);
    panel->AddCommand(std::unique_ptr<ZCommand>(command));
    // Ownership has passed to the panel by now, so this and the returned pointer rely on the panel
    // keeping the command alive.
    if (help) command->helpText = ZString::FromNarrow(help);
    return command;
}

ZPresetsCommand* ZPresetManager::AddPresetsBar(ZControl* panel, int32_t showNameArg, bool menuMode,
                                               bool random, bool arrows) {
    // Remembered for RefreshPresetsButton, which does nothing for a bar that shows no preset name.
    showName = showNameArg > 0;
    auto* presetsButton = new ZPresetsCommand(this, IconCaption("presets"));
    presetsCommand = presetsButton;
    presetsButton->Destroyed.Attach(this, &ZPresetManager::OnPresetsCommandDestroyed);
    if (showNameArg > 0) {
        presetsButton->largeCaption = MakeNameCaption(false);
        presetsButton->flags2 |= ZCommand::kFlag2LargeCaption;
        presetsButton->layoutRatio = kNameCaptionRatio;
        presetsButton->maximumWidth = kNameCaptionWidth;
    }
    AddBarCommand(panel, presetsButton, kOrderPresets,
                  menuMode ? &ZPresetManager::OnPresetsMenuClicked : &ZPresetManager::OnPresetsClicked,
                  "<name><img icon=presets /> Presets</name> button displays a window where you can load and "
                  "manage available presets. Hold <control>Ctrl</control> when clicking to load a random "
                  "preset instead.");
    // Follows the rightmost button, so that the spacer lands at the end of the group: on Presets
    // itself without arrows and random, on Next with arrows only. Save is not recorded because
    // Create comes after it whenever it is added.
    ZCommand* last = presetsButton;
    if (arrows) {
        AddBarCommand(panel, new ZPresetBarCommand(ZString("Previous"), IconCaption("lefttriangle")),
                      kOrderPrevious, &ZPresetManager::OnPreviousClicked,
                      "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset.");
        last =
            AddBarCommand(panel, new ZPresetBarCommand(ZString("Next"), IconCaption("righttriangle")),
                          kOrderNext, &ZPresetManager::OnNextClicked,
                          "<name><img icon=righttriangle> Right arrow</name> button loads the next preset.");
    }
    if (random)
        last = AddBarCommand(panel, new ZPresetBarCommand(ZString("Random"), IconCaption("randomize")),
                             kOrderRandomPreset, &ZPresetManager::OnRandomPresetClicked,
                             "<name><img icon=randomize> Randomize</name> button loads a random preset.");
    if (arrows && showNameArg > 0) {
        if (SecretFeaturesOn())
            AddBarCommand(panel, new ZPresetBarCommand(ZString("Save"), IconCaption("save")), kOrderSave,
                          &ZPresetManager::OnSaveClicked,
                          "<name><img icon=save> Save</name> button replaces the current preset.");
        last = AddBarCommand(panel, new ZPresetBarCommand(ZString("Create"), IconCaption("add")),
                             kOrderCreate, &ZPresetManager::OnCreateClicked, nullptr);
    }
    last->flags2 |= ZCommand::kFlag2Spacer;
    return presetsButton;
}

void ZPresetManager::AddCopyPasteButtons(ZControl* panel) {
    AddBarCommand(panel, new ZPresetBarCommand(ZString("Copy"), IconCaption("clipboardcopy")),
                  kOrderClipboard, &ZPresetManager::OnCopyClicked,
                  "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system "
                  "clipboard.");
    ZCommand* paste = AddBarCommand(
        panel, new ZPresetBarCommand(ZString("Paste"), IconCaption("clipboardpaste")), kOrderClipboard,
        &ZPresetManager::OnPasteClicked,
        "<name><img icon=clipboardpaste> Paste</name> button loads the settings from the system "
        "clipboard.");
    paste->flags2 |= ZCommand::kFlag2Spacer;
}

// Without the handler a click does nothing by itself, and the caller can attach its own to the
// returned command.
ZCommand* ZPresetManager::AddRandomButton(ZControl* panel, bool textCaption, bool attachHandler) {
    const ZCaptionPtr caption =
        textCaption ? ZCaptionPtr(ZString("Random"), kTextCaptionFlags) : IconCaption("randomize");
    ZCommand* command =
        AddBarCommand(panel, new ZPresetBarCommand(ZString("Random"), caption), kOrderRandomizer,
                      attachHandler ? &ZPresetManager::OnRandomizeClicked : nullptr,
                      "<name><img icon=randomize> Random</name> button generates random settings using the "
                      "existing presets.");
    command->flags2 |= ZCommand::kFlag2Spacer;
    return command;
}

void ZPresetManager::AddPresetControls(ZControl* panel, int32_t showNameArg, bool textCaption) {
    // The random button is registered first, yet it stands after the others, because the order
    // numbers decide the place: 166 against 156 to 161 for the bar and 165 for the clipboard.
    AddRandomButton(panel, textCaption, true);
    AddPresetsBar(panel, showNameArg, false, true, true);
    AddCopyPasteButtons(panel);
}

ZCaptionPtr ZPresetManager::MakeNameCaption(bool markSingleLine) const {
    const bool named = !current->name.IsEmpty();
    ZCaptionPtr caption =
        ZCaptions::FromTextAndIcon(named ? current->name : buttonText, Icon("presets"), kImageLeft);
    // The one-line layout is used only for a preset's name. The general button text keeps the
    // default layout even when a single line is asked for.
    caption.Edit().textAlignment = markSingleLine && named ? kTextCaptionFlags : ZCaption::kDefaultTextLayout;
    return caption;
}

void ZPresetManager::RefreshPresetsButton() {
    // This return also skips the enabling below, so the commands of a bar without a name keep the
    // state they had.
    if (!presetsCommand || !showName) return;
    const ZCaptionPtr caption = MakeNameCaption(true);
    presetsCommand->largeCaption = caption;
    // Without a store every command on the list is disabled, the clipboard and random buttons
    // included if they were added through this manager.
    const bool enabled = HasStore();
    for (int32_t i = 0; i < commands.Count(); ++i) {
        if (enabled)
            commands[i]->flags |= ZCommand::kFlagEnabled;
        else
            commands[i]->flags &= (uint8_t)~ZCommand::kFlagEnabled;
    }
    // The command may have no button at the moment; the new caption then rests on the command
    // alone.
    if (ZControl* button = presetsCommand->button) {
        ZStandardControls::Get().SetLargeCaption(button, caption);
        button->Repaint();
    }
}

// --- Handlers ---

void ZPresetManager::OnPresetsClicked(ZCommandEventArgs& args) {
    if (!HasStore()) return;
    ZControl* context = ContextOf(args);
    if (context && (context->GetInputState() & kModifierCtrl))
        LoadRandomPreset(context);
    else
        ToggleWindow(context, false);
}

void ZPresetManager::OnPresetsMenuClicked(ZCommandEventArgs& args) {
    ZControl* context = ContextOf(args);
    // The menu deals with loading and adding itself and returns 0 for both, as it does when
    // nothing is chosen. As Edit is not offered here, any other result asks for the window.
    if (ShowPresetsMenu(context, false) != 0) ToggleWindow(context, false);
}

void ZPresetManager::OnPreviousClicked(ZCommandEventArgs& args) {
    StepPreset(ContextOf(args), -1);
}

void ZPresetManager::OnNextClicked(ZCommandEventArgs& args) {
    StepPreset(ContextOf(args), 1);
}

void ZPresetManager::OnRandomPresetClicked(ZCommandEventArgs& args) {
    LoadRandomPreset(ContextOf(args));
}

void ZPresetManager::OnSaveClicked(ZCommandEventArgs& args) {
    StoreCurrentPreset(ContextOf(args), false);
}

void ZPresetManager::OnCreateClicked(ZCommandEventArgs& args) {
    if (!HasStore()) return;
    ZControl* context = ContextOf(args);
    try {
        // A failure is shown to the user here and does not travel on into the code that raised the
        // click.
        CreatePreset(context, MakeRandomPresetName(), false, true);
    } catch (const ZException& e) {
        ShowErrorMessage(context, MessageText(e.GetMessage()));
    }
}

void ZPresetManager::OnCopyClicked(ZCommandEventArgs& args) {
    ClipboardCopy(ContextOf(args));
}

void ZPresetManager::OnPasteClicked(ZCommandEventArgs& args) {
    ClipboardPaste(ContextOf(args));
}

void ZPresetManager::OnRandomizeClicked(ZCommandEventArgs&) {
    Randomize();
}

void ZPresetManager::OnPresetsCommandDestroyed(ZEventArgs&) {
    presetsCommand = nullptr;
    // The rest of the list goes with the Presets command. When the other commands are destroyed
    // later, OnBarCommandDestroyed simply finds no match.
    commands.Clear(false, true);
}

void ZPresetManager::OnBarCommandDestroyed(ZEventArgs& args) {
    // Runs from the end, so that a removal does not shift the entries still to be visited.
    for (int32_t i = commands.Count() - 1; i >= 0; --i)
        if (static_cast<void*>(commands[i]) == args.sender) commands.RemoveAt(i);
}

// --- The presets menu ---

bool ZPresetManager::ReadPresetCaption(ZXMLItem& preset, ZString& caption, ZControl* parent,
                                       std::optional<ZCaptionPtr>* picture) {
    // Emptied first, so that a caller reusing the variable never sees the picture of an earlier
    // preset, whichever way this returns.
    if (picture) picture->reset();
    if (!owner) return ReadPresetNameAttribute(preset, caption);
    ZXMLItem full;
    ZXMLItem* shown = &preset;
    // The preset's value is loaded into a separate element only if the owner needs it for the
    // caption. The store's own element stays as it is, and shown may point to the local one
    // because it is not used beyond this method.
    if (owner->NeedsFullPresetForCaption() && preset.FindAttribute(kCompressed)) {
        ZMemoryStream plain;
        preset.WriteValueTo(plain);
        full.Load(plain);
        shown = &full;
    }
    // The result speaks of the name alone, so a failed picture does not change it. The preset
    // window leaves out a preset when this is false, whereas the menu ignores it.
    const bool named = owner->ReadPresetName(*shown, caption, parent);
    if (picture) {
        // A preset the owner cannot draw is listed by its name alone.
        try {
            ZCaptionPtr pictured(caption);
            if (owner->AddPresetPicture(*shown, pictured, parent)) *picture = std::move(pictured);
        } catch (const ZException&) {
            picture->reset();
        }
    }
    return named;
}

void ZPresetManager::CollectMenuCaptions(ZControl* parent, ZStringArray& captions, int32_t maximum,
                                         std::vector<std::optional<ZCaptionPtr>>* pictures) {
    if (!owner) return;
    for (ZXMLItem* item = presets.GetFirstSubItem(); item && captions.Count() < maximum;
         item = item->GetNext()) {
        if (!IsPreset(*item)) continue;
        ZString caption;
        std::optional<ZCaptionPtr> picture;
        // The result is ignored on purpose of the numbering: a skipped preset would shift the
        // indices of those after it, and FindRootPreset is later given such an index. Captions and
        // pictures grow in step for the same reason.
        ReadPresetCaption(*item, caption, parent, pictures ? &picture : nullptr);
        captions.Add(caption);
        if (pictures) pictures->push_back(std::move(picture));
    }
}

int32_t ZPresetManager::ShowPresetsMenu(ZControl* parent, bool offerEdit) {
    if (!HasStore()) return 0;
    LoadPresets();
    ZStringArray captions;
    std::vector<std::optional<ZCaptionPtr>> pictures;
    CollectMenuCaptions(parent, captions, kMenuPresetLimit, &pictures);
    // A menu needs a window module to open in; without one nothing is chosen.
    if (!parent || !parent->Module || !parent->Module->GetRootControl()) return 0;
    // Stays at -1 when the menu is closed without a choice, as 0 already stands for the first
    // preset.
    int64_t chosen = -1;
    {
        // The inner block destroys the menu before the choice is carried out, so loading a preset
        // or opening a dialog does not happen with the menu still around.
        ZPopupMenu menu(parent, ZString("PresetsMenu"));
        for (int32_t i = 0; i < captions.Count(); ++i)
            if (pictures[(size_t)i])
                menu.AddItem(std::make_unique<ZPopupMenuItem>(*pictures[(size_t)i], i));
            else
                menu.AddItem(std::make_unique<ZPopupMenuItem>(captions.At(i), -1, i));
        menu.AddItem(std::make_unique<ZPopupMenuItem>(
            ZString("Add"), ZString("Creates a new preset using current settings."), Icon("add"), kEntryAdd));
        menu.AddItem(std::make_unique<ZPopupMenuItem>(
            ZString("Presets"), ZString("Displays a full presets window."), Icon("presets"), kEntryPresets));
        if (offerEdit)
            menu.AddItem(std::make_unique<ZPopupMenuItem>(ZString("Edit"),
                                                          ZString("Displays an editor for current settings."),
                                                          Icon("pencil"), kEntryEdit));
        if (menu.ShowModal() == 1) chosen = menu.resultValue;
    }
    if (chosen < 0) return 0;
    // With 3 presets the results 0, 1 and 2 load one of them, while 100000 and above are the fixed
    // entries.
    if (chosen < kEntryAdd) {
        LoadPreset(FindRootPreset((int32_t)chosen), parent);
        return 0;
    }
    if (chosen == kEntryAdd) {
        NewPreset(parent, ZString());
        return 0;
    }
    if (chosen == kEntryPresets) return kMenuShowWindow;
    if (chosen == kEntryEdit) return kMenuEdit;
    return 0;
}

// --- The preset window ---

void ZPresetManager::ToggleWindow(ZControl* parent, bool modeless) {
    if (presetWindow && presetWindow->IsDisplayed()) {
        ClosePresetWindow();
        return;
    }
    // The new window is made before the old one is closed, so if none can be made, a window that
    // exists but is not displayed is kept.
    ZControl* made = windowMaker ? windowMaker(*this, parent) : nullptr;
    if (!made) return;
    ClosePresetWindow();
    presetWindow = made;
    // Lets the manager forget the window when something else deletes it, so that the pointer is
    // not used afterwards.
    made->OnDestroy().Connect(this, &ZPresetManager::OnPresetWindowDestroyed);
    // A modeless parent window makes the preset window modeless too, even if the caller did not
    // ask for it.
    const ZControl* parentWindow = parent ? parent->GetWindow() : nullptr;
    if (modeless || (parentWindow && parentWindow->flags.modeless))
        made->ShowModeless();
    else
        made->ShowWindow();
}

void ZPresetManager::ClosePresetWindow() {
    ZControl* window = presetWindow;
    if (!window) return;
    // Cleared before closing and deleting, so that a second call arriving meanwhile returns at
    // once and the window is not deleted twice.
    presetWindow = nullptr;
    window->CloseIfOpen();
    delete window;
}

void ZPresetManager::OnPresetWindowDestroyed(ZNotifyEventArgs& args) {
    // The comparison keeps the late end of an earlier window from wiping out the pointer to a
    // newer one.
    if (args.sender == presetWindow) presetWindow = nullptr;
}

ZPresetManager::~ZPresetManager() {
    // The window was made for this manager and must go before it does.
    ClosePresetWindow();
    // The panel owns the command, which can therefore outlive the manager, so its pointer back is
    // cleared.
    if (presetsCommand) presetsCommand->manager = nullptr;
}
