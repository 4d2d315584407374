/*
 * Runs the edit cycle of the style's settings window. The constructor takes a snapshot of the
 * settings, the handlers funnel into ApplySettings with flags telling a request for default
 * colours from a loaded preset, and OnCancel loads the snapshot back. A style shared with others
 * is replaced by a private copy before settings go into it, so the writable step comes first, the
 * load second and ReapplyStyle last. MakeStyleWritableForSettings leaves styleCachesKept_ behind
 * for the next ReapplyStyle, which uses and clears it.
 */
#include "gui/styles/ZBaseStyleConfiguration.h"

#include <algorithm>

#include "base/ZException.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"

namespace {

// The root control of the parent's window module, under which windows live.
ZControl* RootOf(ZControl* parent) {
    ZControl* root = nullptr;
    if (parent)
        root = parent->flags.root ? parent : parent->Module ? parent->Module->GetRootControl() : nullptr;
    // Throwing here, while the base class is being constructed, stops a null parent before the
    // constructor body reads parent->flags.
    if (!root)
        throw ZException(ZString("A window needs the root control of a window module."),
                         kZErrInvalidArgument);
    return root;
}

// Null when the style is null, has no owner or belongs to another kind of module; callers then
// leave the module's style alone.
ZWindowsModule* OwnerModuleOf(ZStyle* style) {
    auto* module = static_cast<ZModule*>(style ? style->GetOwner() : nullptr);
    return dynamic_cast<ZWindowsModule*>(module);
}

} // namespace

ZBaseStyleConfiguration::ZBaseStyleConfiguration(ZControl* parent, ZStyle* style)
    : ZControl(RootOf(parent), ZString("ZBaseStyleConfiguration")) {
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(), ZString("Style configuration"), 1,
                 ZPoint(), ZPoint{1, 1}, 0);
    flags.autoSaveState = true;
    flags.saveWindowSize = false;
    flags.saveSubControlState = false;
    flags.popup = false;
    SetStyle(style);
    // Taken before the preset handler is connected, so no change applied through this window is in
    // it.
    if (style) style->SaveSettings(snapshot);
    styleSettings.target.style = dynamic_cast<ZTexturedStyleBase*>(style);
    if (ZPresetStore* store = styleSettings.GetStore())
        store->presetLoaded.Connect(this, &ZBaseStyleConfiguration::OnPresetLoaded);
}

void ZBaseStyleConfiguration::OnPresetLoaded(ZEventArgs& args) {
    (void)args;
    ApplySettings(false, true);
}

void ZBaseStyleConfiguration::OnDefaultColorsAction(ZNotifyEventArgs& args) {
    (void)args;
    ApplySettings(true, false);
}

void ZBaseStyleConfiguration::OnSettingChanged(ZNotifyEventArgs& args) {
    (void)args;
    ApplySettings(false, false);
}

void ZBaseStyleConfiguration::MakeStyleWritable() {
    ZWindowsModule* module = OwnerModuleOf(GetStyle());
    ZWindows* manager = ZWindows::Get();
    // The manager may return another object than the one passed in, so the result has to be stored
    // back in the module.
    if (module && module->style && manager) module->style = manager->MakeStyleWritable(module->style);
    // A measure under way keeps no answer for the style replaced.
    NoteScaledStylesChanged();
}

bool ZBaseStyleConfiguration::MakeStyleWritableForSettings(ZXMLItem* settings) {
    ZWindowsModule* module = OwnerModuleOf(GetStyle());
    ZWindows* manager = ZWindows::Get();
    auto* style = module && manager ? dynamic_cast<ZTexturedStyle*>(module->style) : nullptr;
    // Cleared first, so an answer from an earlier call cannot reach the next ReapplyStyle.
    styleCachesKept_ = false;
    // A shared style is copied, and the copy is read afresh.
    if (!style || style != GetStyle() || style->referenceCount > 1 || !style->SettingsChangeNothing()) {
        styleCachesKept_ =
            style && style == GetStyle() && settings && style->SettingsChangeOnlyColors(*settings);
        if (styleCachesKept_)
            module->style = manager->MakeStyleWritable(module->style, true);
        else
            MakeStyleWritable();
        // Needed for the branch that calls the manager directly; MakeStyleWritable has already
        // noted the change itself.
        NoteScaledStylesChanged();
        return false;
    }
    // What RescaleAll does but the release of the caches.
    for (ZControl* window : manager->GetWindows())
        if (window->GetStyle() == style) {
            window->ResetMouseTracking();
            window->ResetAutoSizes();
            window->flags.minimumSizeValid = false;
        }
    return true;
}

void ZBaseStyleConfiguration::ReapplyStyle(bool makeWritable, bool readAgain) {
    ZStyle* style = GetStyle();
    if (makeWritable) MakeStyleWritable();
    ZPresetStore* store = styleSettings.GetStore();
    ZControl* presets = store ? store->GetPresetWindow() : nullptr;
    if (presets && !presets->IsDisplayed()) presets = nullptr;
    // Measured before the style is read again, because the restyling below may resize the preset
    // window.
    const ZPoint before = presets ? ZPoint(presets->Size) : ZPoint();
    if (style && readAgain) style->ReadDefinition(style->GetOwner());
    if (styleCachesKept_) {
        styleCachesKept_ = false;
        auto* read = dynamic_cast<ZTexturedStyle*>(style);
        ZWindows* manager = ZWindows::Get();
        if (manager && (!read || !readAgain || !read->LastReadKeptGeometry()))
            manager->ReleaseKeptStyleCaches(style);
    }
    changed = 1;
    if (ZWindows* manager = ZWindows::Get()) manager->UpdateStyle(style);
    // The scheme list keeps the size the user gave it, growing when the new look needs more.
    if (presets && presets->IsDisplayed()) {
        // The larger value wins per axis: a list 300 wide that restyles to 260 goes back to 300,
        // while one that needs 340 stays at 340.
        presets->SetSize(ZPoint{std::max(before.x, presets->Size.x), std::max(before.y, presets->Size.y)});
        presets->ActivateWindow();
    } else {
        ActivateWindow();
    }
}

// The style is made private before the snapshot is loaded, so other users of a shared style do not
// receive it; the definition is then read again before the window closes.
void ZBaseStyleConfiguration::OnCancel() {
    MakeStyleWritable();
    if (ZStyle* style = GetStyle()) style->LoadSettings(snapshot);
    ReapplyStyle(true);
    EndModal(2);
}
