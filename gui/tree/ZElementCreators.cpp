/*
 * Turns the element names of a GUI description into live layouts and controls. Two constant tables
 * drive it: RegisterElementCreators makes one creator object per table row, and a creator's Create
 * builds its object under the given parent and then reads the element, children included. Control
 * classes arrive through BindElementCreator, which fills a slot array shared by the whole program.
 * Create looks its slot up anew each time, so a class may be bound before or after registration,
 * but binding affects only elements built later.
 */
#include "gui/tree/ZElementCreators.h"

#include <atomic>
#include <iterator>

#include "base/ZException.h"

#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZGuiTypeRegistry.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "io/ZXMLItem.h"
#include "values/ZValue.h"

namespace {

// --- Layout elements ---

using LayoutMaker = ZLayout* (*)(ZControl* owner);

struct LayoutKind {
    const char* name;
    LayoutMaker make;
};

// The direction is a template argument because a LayoutMaker receives nothing but the owner: each
// instance is an ordinary function with its direction built in.
template <class L, int32_t Direction> ZLayout* Directed(ZControl* owner) {
    return ZLayout::Make<L>(owner, Direction);
}

// The position of a row is its index in GetElementName and its place in the registration order, so
// moving a row renumbers elements.
const LayoutKind kLayouts[] = {
    {"grid", [](ZControl* o) -> ZLayout* { return ZLayout::Make<ZGridLayout>(o, 1); }},
    {"top", Directed<ZSideLayout, ZSideLayout::kTop>},
    {"left", Directed<ZSideLayout, ZSideLayout::kLeft>},
    {"right", Directed<ZSideLayout, ZSideLayout::kRight>},
    {"bottom", Directed<ZSideLayout, ZSideLayout::kBottom>},
    {"corner", [](ZControl* o) -> ZLayout* { return ZLayout::Make<ZCornerLayout>(o); }},
    {"vertical", Directed<ZLinearLayout, ZLinearLayout::kVertical>},
    {"horizontal", Directed<ZLinearLayout, ZLinearLayout::kHorizontal>},
    {"overlay", [](ZControl* o) -> ZLayout* { return ZLayout::Make<ZOverlayLayout>(o, true); }},
    {"occupyborder",
     [](ZControl* o) -> ZLayout* { return ZLayout::Make<ZOccupyBorderLayout>(o, 0, 0, 0, 0); }},
};
constexpr int32_t kLayoutCount = (int32_t)std::size(kLayouts);

// The flag a layout creator is given is not used: a layout inside a layout
// element is one more layout of the same control.
class LayoutCreator : public ZGuiElementCreator {
public:
    // Only a reference is kept, so kind must be a row of the static table and not a temporary.
    explicit LayoutCreator(const LayoutKind& kind)
        : ZGuiElementCreator(ZString::FromNarrow(kind.name)), kind_(kind) {}
    void Create(ZControl* parent, ZXMLItem& element, bool) override {
        ZLayout* layout = kind_.make(parent);
        // The properties come before the children: a grid empties its cells when it reads its
        // column count, which would drop children already placed.
        layout->ReadProperties(element);
        ZControl::CreateChildren(parent, element, true);
    }

private:
    const LayoutKind& kind_;
};

// --- Control elements ---

enum : uint16_t {
    // Distinct bits, combined per row. ApplySettings handles all but kHoldsValue and kNeedsLayout,
    // which Create reads itself.
    kNoTabStop = 1,
    kNoFocusRepaint = 2,
    kParentHelp = 4,
    kShowsHot = 8,
    kHoldsValue = 16, // the generic stand-in keeps the element's values
    kRatioX0 = 32,
    kRatioY0 = 64,
    kRatioY100 = 128,
    kPlacement1 = 256,
    // An attached control of this element needs a layout in its parent: without
    // one the creator fails rather than leave the control where nothing places it.
    kNeedsLayout = 512,
};

// Type 0 is a real setting, used by "container", so the unset mark of controlType has to be
// negative.
struct ControlKind {
    const char* name;
    int8_t controlType; // -1: as constructed
    uint16_t bits;
    int16_t minClientHeight; // 0: as constructed
    int8_t font;             // -1: as constructed
};

constexpr uint16_t kQuiet = kNoTabStop | kNoFocusRepaint;

// Rows are tied by position to boundMakers and, shifted by kLayoutCount, to GetElementName:
// "control" is row 0 here but element 10 there. The "vtracker" row reads as type 12, horizontal
// ratio 0, hot state shown, a generic value control while unbound, minimum client height 80, font
// as constructed.
const ControlKind kControls[] = {
    {"control", -1, 0, 0, -1},
    {"panel", 3, kQuiet, 0, -1},
    {"display", 5, 0, 0, -1},
    {"editor", 6, 0, 0, -1},
    {"container", 0, kQuiet | kParentHelp, 0, -1},
    {"static", 7, kQuiet | kRatioX0, 0, -1},
    {"label", 7, kQuiet | kRatioX0 | kRatioY0 | kPlacement1, 0, -1},
    {"multilinestatic", -1, 0, 0, -1},
    {"button", -1, 0, 0, -1},
    {"repeaterbutton", -1, 0, 0, -1},
    {"checkbox", -1, 0, 0, -1},
    {"comboedit", -1, 0, 0, -1},
    {"edit", -1, 0, 0, -1},
    {"multilineedit", -1, kRatioY100, 0, -1},
    {"tabset", -1, 0, 0, -1},
    {"listbox", -1, 0, 0, -1},
    {"treecontrol", -1, 0, 0, -1},
    {"menubar", 24, kRatioY0 | kShowsHot, 0, -1},
    {"progressbar", -1, 0, 0, -1},
    {"scrollbar", 16, 0, 0, -1},
    {"tracker", 11, kRatioY0 | kShowsHot | kHoldsValue, 0, -1},
    {"vtracker", 12, kRatioX0 | kShowsHot | kHoldsValue, 80, -1},
    {"rotator", 13, kHoldsValue, 0, 4},
    {"knob", -1, kHoldsValue, 0, -1},
    {"valuebutton", 19, kRatioY0 | kShowsHot | kHoldsValue, 0, -1},
    {"zoomer", -1, 0, 0, -1},
    {"splitter", -1, 0, 0, -1},
    {"switcher", -1, kHoldsValue, 0, -1},
    {"selector", -1, kHoldsValue, 0, -1},
    {"directorytree", -1, 0, 0, -1},
    {"coloreditor", -1, 0, 0, -1},
    {"colorselectbutton", -1, 0, 0, -1},
    {"filelistbox", -1, kNeedsLayout, 0, -1},
    {"fileselector", -1, kNeedsLayout, 0, -1},
    {"grapheditor", -1, kNeedsLayout, 0, -1},
    {"signalgeneratoreditor", -1, kNeedsLayout, 0, -1},
    {"vector2deditor", -1, 0, 0, -1},
};
constexpr int32_t kControlCount = (int32_t)std::size(kControls);
// Adding or removing a row needs kElementNames changed with it; the tables now give 10 + 37 = 47.
static_assert(kLayoutCount + kControlCount == ZGuiTypeRegistry::kElementNames);

// The classes bound to the control elements, by their place in kControls.
std::atomic<ZControlMaker> boundMakers[kControlCount];

// Runs after construction and before ReadProperties, so a kind's settings replace the
// constructor's, and what the element itself sets replaces both.
void ApplySettings(ZControl& c, const ControlKind& kind) {
    if (kind.controlType >= 0) c.ControlType = kind.controlType;
    if (kind.bits & kNoTabStop) c.flags.tabStop = false;
    if (kind.bits & kNoFocusRepaint) c.flags.noRepaintOnFocus = true;
    if (kind.bits & kParentHelp) c.flags.useParentHelp = true;
    if (kind.bits & kShowsHot) c.flags.showsHotState = true;
    if (kind.bits & kRatioX0) c.LayoutRatio.x = 0;
    if (kind.bits & kRatioY0) c.LayoutRatio.y = 0;
    if (kind.bits & kRatioY100) c.LayoutRatio.y = 100;
    if (kind.bits & kPlacement1) c.LayoutPlacement = 1;
    if (kind.minClientHeight > 0) c.MinClientSize.y = kind.minClientHeight;
    if (kind.font >= 0) c.FontIndex = kind.font;
}

class ControlCreator : public ZGuiElementCreator {
public:
    explicit ControlCreator(int32_t index)
        : ZGuiElementCreator(ZString::FromNarrow(kControls[index].name)), index_(index) {}

    void Create(ZControl* parent, ZXMLItem& element, bool intoLayout) override {
        const ControlKind& kind = kControls[index_];
        ZControl* control = nullptr;
        // An empty slot, or a maker that returns null, leads to the generic control below.
        if (ZControlMaker make = boundMakers[index_].load()) control = make(parent);
        if (!control) {
            if (kind.bits & kHoldsValue)
                control = new ZGenericValueControl(parent, ZString());
            else
                control = new ZGenericControl(parent, ZString());
        }
        ApplySettings(*control, kind);
        // The whole subtree is built before the control is placed.
        control->ReadProperties(element);
        // A control that became the parent's client control while its element was read is left out
        // of the layout.
        if (!intoLayout || parent->ClientControl == control) return;
        if (parent->Layouts.empty()) {
            if (!(kind.bits & kNeedsLayout)) return;
            // The control stays built, a loose child of the parent, as after a
            // failing ReadProperties.
            throw ZException(ZString("The element \"") + name + ZString("\" named \"") + control->name +
                                 ZString("\" cannot be placed: its parent has no layout."),
                             kZErrInvalidArgument);
        }
        ZLayout* layout = parent->Layouts.back().get();
        // Insertion must come first: a grid resets the spans to 1 by 1 when it takes a control, so
        // hspan and vspan read earlier would be lost.
        layout->InsertControl(control);
        layout->ReadControlProperties(control, element);
    }

private:
    // An index rather than a row pointer, because it selects both the kControls row and the
    // boundMakers slot.
    int32_t index_;
};

} // namespace

// Numbers the layouts 0 to 9 and the controls 10 to 46; an index outside that range gives null.
const char* GetElementName(int32_t index) {
    if (index >= 0 && index < kLayoutCount) return kLayouts[index].name;
    if (index >= kLayoutCount && index < kLayoutCount + kControlCount)
        return kControls[index - kLayoutCount].name;
    return nullptr;
}

// Adds the creators in the order in which GetElementName counts them, so the two must change
// together.
void RegisterElementCreators(ZGuiTypeRegistry& registry) {
    for (const LayoutKind& kind : kLayouts)
        registry.AddElementType(std::make_unique<LayoutCreator>(kind));
    for (int32_t i = 0; i < kControlCount; ++i)
        registry.AddElementType(std::make_unique<ControlCreator>(i));
}

// Searches only the control names, ignoring case: a layout name or an unknown one returns false
// and changes nothing. Binding a name again replaces its maker, and a null maker brings the
// generic control back.
bool ZGuiTypeRegistry::BindElementCreator(const ZString& name, ZControlMaker maker) {
    for (int32_t i = 0; i < kControlCount; ++i)
        if (name.CompareNoCase(ZTextRef(kControls[i].name, (int32_t)std::strlen(kControls[i].name))) == 0) {
            boundMakers[i] = maker;
            return true;
        }
    return false;
}

// --- The generic value control ---

ZGenericValueControl::~ZGenericValueControl() = default;

void ZGenericValueControl::ReadProperties(ZXMLItem& element) {
    ZGenericControl::ReadProperties(element);
    // When a sub-element is repeated the last one wins, as each assignment destroys the value held
    // before.
    for (ZXMLItem* item = element.GetFirstSubItem(); item; item = item->GetNext()) {
        const bool isValue = item->GetName().CompareNoCase(ZTextRef("value")) == 0;
        if (!isValue && item->GetName().CompareNoCase(ZTextRef("maxvalue")) != 0) continue;
        // A type that is not registered leaves the control without that value.
        (isValue ? value : maxValue) = ZGuiTypeRegistry::Get().CreateValue(*item);
    }
}
