// The control state: what the user changed (collapsed panels, a window's
// place and size, command checks, the children's own state) as an element
// tree that mirrors the control tree by name, kept in a state file per
// window and in presets.

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ZCommand.h"
#include "base/ZException.h"
#include "base/ZFormatScanner.h"
#include "base/ZFormatter.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZSafeFileName.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZFile.h"
#include "io/ZModule.h"
#include "io/ZXMLItem.h"

namespace {

// SaveState and LoadState share these spellings; a changed one would no longer find what existing
// state files hold.
const ZHashedName kKeyCollapsed("collapsed");
const ZHashedName kKeyWindowPos("WindowPos");
const ZHashedName kKeyWindowSize("WindowSize");
const ZHashedName kKeyMaximized("maximized");

ZString FormatPair(int32_t x, int32_t y) {
    return ZFormatter(ZString("{0.6},{1.6}")).Arg(x).Arg(y).Text();
}

// Two numbers separated by a comma, or else by a semicolon; missing ones are 0.
ZPoint ScanPair(const ZString& text) {
    ZPoint p;
    try {
        ZFormatScanner comma(ZString("{0},{1}"), text);
        // Decides which separator the text uses: "120,80" has two fields here, while "120;80"
        // falls through to the second scan.
        if (comma.fieldsFound >= 2) {
            comma.ReadInt(p.x).ReadInt(p.y);
            return p;
        }
        ZFormatScanner(ZString("{0};{1}"), text).ReadInt(p.x).ReadInt(p.y);
    } catch (const ZException&) {
        // A text the scanner refuses counts as the numbers read so far.
    }
    return p;
}

// Checks the range before rounding, because the result of lround is not defined for values it
// cannot hold. A value that is not a number becomes 0, and 1e12 becomes 2147483647.
int32_t ClampToInt(double value) {
    constexpr double low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    if (!(value >= low)) return value != value ? 0 : (int32_t)low;
    return value >= high ? (int32_t)high : (int32_t)std::lround(value);
}

// Falls back to 1 for a missing style or an unusable scale, so callers can divide by the result.
double StyleScale(const ZControl& control) {
    ZStyle* style = control.GetScaledStyle();
    const double scale = style ? style->GetScale() : 1.0;
    return scale > 0 ? scale : 1.0;
}

// State elements are matched to children by name, so a nameless child could not be found again.
bool TakesPartInState(const ZControl* child) {
    return child->flags.enableSaveState && !child->name.IsEmpty();
}

// Lets SaveState drop an element it added for a child that had nothing to store, but keep one that
// still carries content.
bool IsEmptyElement(const ZXMLItem& element) {
    return element.GetAttributeCount() == 0 && element.GetSubItemCount() == 0 && element.GetValue().IsEmpty();
}

int32_t ReadInt(ZXMLItem& element, const ZHashedName& key, int32_t fallback) {
    if (!element.HasAttribute(key)) return fallback;
    // Takes no key: it reads the attribute that HasAttribute has just found, so no other lookup on
    // the element may come between the two.
    return element.GetAttribute().ToInt();
}

// Moves an extent that ends past high back to end there, then one that
// starts before low to start there, and cuts it to the range's length.
void FitInto(int32_t& start, int32_t& length, int32_t low, int32_t high) {
    // Calculated in 64 bits because a stored start near the limit of int32_t would overflow when
    // the length is added.
    int64_t s = start;
    if (s + length - 1 > high) s = (int64_t)high - length + 1;
    // For a range from 0 to 1919, start 1800 with length 400 moves to 1520. A length of 2500 moves
    // to -580, is set to 0 here and then cut to 1920.
    start = (int32_t)std::max<int64_t>(s, low);
    length = (int32_t)std::min<int64_t>(length, (int64_t)high - low + 1);
}

} // namespace

ZString ZControlModule::GetUserDataFile(const ZString& file) {
    return ZModule::GetDataPath_File_User(file, false);
}

// --- Saving ---

bool ZControl::SaveState(ZXMLItem& element) {
    // Tells the caller whether anything was written for this control or below it; the parent uses
    // that to decide whether the child's element may go.
    bool wrote = false;
    if (flags.collapsable) {
        element.SetAttribute(kKeyCollapsed, ZVariant::FromInt8(IsCollapsed() ? 1 : 0));
        wrote = true;
    }
    if (IsWindow()) {
        if (flags.saveWindowPosition) {
            element.SetAttribute(kKeyWindowPos, ZVariant(FormatPair(Position.x, Position.y)));
            wrote = true;
        }
        if (flags.saveWindowSize) {
            const ZSize size = GetEffectiveSize();
            const double scale = StyleScale(*this);
            // Stored without the style's scale, so that the size fits again under another one: 900
            // pixels at a scale of 1.5 are written as 600. LoadWindowPlacement multiplies it back.
            // The position is stored in plain pixels.
            element.SetAttribute(kKeyWindowSize, ZVariant(FormatPair(ClampToInt(size.width / scale),
                                                                     ClampToInt(size.height / scale))));
            // The element may hold an earlier state, as with a preset saved again, so the mark has
            // to be removed and not just left unwritten.
            if (flags.native && IsMaximized())
                element.SetAttribute(kKeyMaximized, ZVariant::FromInt8(1));
            else
                element.RemoveAttribute(kKeyMaximized);
            wrote = true;
        }
    }
    if (!flags.saveSubControlState) return wrote;
    for (const auto& command : Commands())
        if (command->IsCheckable()) {
            element.SetAttribute(ZHashedName(command->name),
                                 ZVariant::FromInt8(command->IsChecked() ? 1 : 0));
            wrote = true;
        }
    for (ZControl* child : Children) {
        if (!TakesPartInState(child)) continue;
        // The child needs an element to write into before it is known whether it has anything to
        // save; hence the clean-up after the call.
        ZXMLItem* sub = element.GetOrAddSubItem(child->name);
        if (child->SaveState(*sub))
            wrote = true;
        else if (IsEmptyElement(*sub))
            sub->Delete();
    }
    return wrote;
}

// --- Loading ---

void ZControl::LoadState(ZXMLItem& element) {
    // A missing attribute counts as expanded. This runs before the window placement, which depends
    // on whether the window is collapsed.
    if (flags.collapsable) SetCollapsed(ZValueRef<bool>(ReadInt(element, kKeyCollapsed, 0) != 0));
    if (flags.saveSubControlState)
        for (const auto& command : Commands())
            if (command->IsCheckable() && element.HasAttribute(ZHashedName(command->name)))
                command->SetChecked(element.GetAttribute().ToInt() != 0);
    if (IsWindow() && (flags.saveWindowPosition || flags.saveWindowSize)) LoadWindowPlacement(element);
    if (!flags.saveSubControlState) return;
    // Walks a copy of the list, because restoring a child may change Children and would invalidate
    // the iteration.
    for (ZControl* child : std::vector<ZControl*>(Children)) {
        if (!TakesPartInState(child)) continue;
        if (ZXMLItem* sub = element.FindSubItem(child->name))
            child->LoadState(*sub);
        else
            child->OnStateMissing();
    }
}

void ZControl::LoadWindowPlacement(ZXMLItem& element) {
    // A maximized window takes neither its stored position nor its stored size.
    if (CanMaximize() && ReadInt(element, kKeyMaximized, 0) != 0) {
        Maximize();
        flags.positionRestored = true;
        return;
    }
    const bool hasPosition = element.HasAttribute(kKeyWindowPos);
    const ZPoint at = hasPosition ? ScanPair(element.GetAttribute().ToString()) : Position;
    if (!hasPosition && !element.HasAttribute(kKeyWindowSize)) return;
    // SetSizeRequest below raises the size to MinimumSize, which therefore has to be up to date.
    if (!flags.minimumSizeValid) UpdateMinimumSize();
    ZSize size{Size.x, Size.y};
    // Looked up again because the test above skips this lookup when a position is stored, and
    // GetAttribute returns what was found last.
    if (element.HasAttribute(kKeyWindowSize)) {
        const ZPoint stored = ScanPair(element.GetAttribute().ToString());
        const double scale = StyleScale(*this);
        size = ZSize{ClampToInt(stored.x * scale), ClampToInt(stored.y * scale)};
    }
    int32_t x = at.x, y = at.y;
    if (ZWindowSystem* system = ZWindows::GetWindowSystemOrNull()) {
        const ZPoint corner{x, y};
        // The monitor is chosen by the stored corner, not by the window's present place, so a
        // window returns to the screen it was on. Without a window system the stored values are
        // used as they are.
        const ZRect area = system->GetMonitorWorkArea(&corner);
        if (!area.IsEmpty()) {
            FitInto(x, size.width, area.left, area.right);
            FitInto(y, size.height, area.top, area.bottom);
        }
    }
    Position = Pair{x, y};
    // The collapsed size is not part of the file. It is taken afresh from the style's minimum,
    // while the stored size goes to Size.
    if (IsCollapsed())
        if (ZStyle* style = GetScaledStyle()) {
            const ZSize least = style->GetMinimumSize(this);
            CollapsedSize = Pair{least.width, least.height};
        }
    SetSizeRequest(Pair{size.width, size.height});
    if (flags.native) ApplyWindowRect();
    // Not set when just a size was stored, since the position is then the one the window already
    // had.
    if (hasPosition) flags.positionRestored = true;
}

// Does nothing for the control itself but passes the news down, so that descendants which do react
// to a missing state are reached.
void ZControl::OnStateMissing() {
    for (ZControl* child : std::vector<ZControl*>(Children))
        if (TakesPartInState(child)) child->OnStateMissing();
}

// --- The state file ---

ZString ZControl::GetStateFileName() const {
    // The files belong to the window module: a tree built without one keeps none.
    if (!Module) return ZString();
    // The file is found by the window's name alone, so windows whose names give the same safe part
    // share one state file.
    return Module->GetUserDataFile(
        ZFormatter(ZString("Window_{0}.winstate")).Arg(SafeFileNamePart(name)).Text());
}

// Returns 0 when the file was written and 1 when there is no file name or an exception of the
// library occurred. The root is new each time, so nothing from an earlier file is merged in.
int32_t ZControl::SaveStateFile() {
    try {
        const ZString path = GetStateFileName();
        if (path.IsEmpty()) return 1;
        ZXMLItem root(ZString("ControlState"));
        SaveState(root);
        root.SaveZBXFile(path, false);
        return 0;
    } catch (const ZException&) {
        // A state that cannot be written leaves the window as it is next time.
        return 1;
    }
}

// Returns 0 when a state was applied and 1 otherwise, which includes a window that has no file
// yet. The file is read completely before the first control is touched.
int32_t ZControl::LoadStateFile() {
    try {
        const ZString path = GetStateFileName();
        if (path.IsEmpty() || !FileExists(path)) return 1;
        ZXMLItem root;
        root.LoadFile(path);
        LoadState(root);
        return 0;
    } catch (const ZException&) {
        // An unreadable state file leaves the window as laid out.
        return 1;
    }
}

// --- Presets ---

bool ZControl::SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                          const ZString& proposedName) {
    // A refusal here ends the save before any state is written to the preset.
    if (!WritePresetNameAndInfo(*this, presetElement, number, parent, silent, proposedName)) return false;
    const bool saveSub = flags.saveSubControlState;
    // A preset includes the children even if the control does not save them in its state file. The
    // old setting comes back on both ways out.
    flags.saveSubControlState = true;
    try {
        SaveState(*presetElement.GetOrAddSubItem(ZString("state")));
    } catch (...) {
        flags.saveSubControlState = saveSub;
        throw;
    }
    flags.saveSubControlState = saveSub;
    return true;
}

bool ZControl::LoadPreset(ZXMLItem& presetElement) {
    ZControl* window = Window ? Window : this;
    // While this flag is off, Repaint and the resizing in SetCollapsed return early, so the many
    // changes of a load lead to one repaint at the end.
    const bool laidOut = window->flags.windowLaidOut;
    const bool collapsed = IsCollapsed();
    // A copy of all flags, of which restore puts back three. Copying everything back would also
    // undo what the load has rightly changed.
    const ZControlFlags kept = flags;
    window->flags.windowLaidOut = false;
    flags.saveSubControlState = true;
    flags.saveWindowPosition = false;
    flags.saveWindowSize = false;
    // A preset restores no window placement and never expands or collapses the control.
    auto restore = [&] {
        flags.saveSubControlState = kept.saveSubControlState;
        flags.saveWindowPosition = kept.saveWindowPosition;
        flags.saveWindowSize = kept.saveWindowSize;
        // Must run while the window still counts as not laid out; otherwise undoing the collapse
        // would resize it.
        if (IsCollapsed() != collapsed) SetCollapsed(ZValueRef<bool>(collapsed));
    };
    try {
        // A preset without this element gets an empty one, and the children then receive
        // OnStateMissing.
        LoadState(*presetElement.GetOrAddSubItem(ZString("state")));
    } catch (...) {
        restore();
        window->flags.windowLaidOut = laidOut;
        throw;
    }
    restore();
    Actualise();
    window->flags.windowLaidOut = laidOut;
    Repaint();
    return true;
}
