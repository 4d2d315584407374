/*
 * Shows a colour on a button and, for the editing kind, opens a modal colour editor on a click.
 * After construction the colour changes through SetColor, which repaints only when the assignment
 * reports true. While the editor is open, its changes come back through OnEditorChange and are
 * applied and posted at once; closing it with anything but OK restores the colour from before.
 */
#include "editors/ZColorSelectButton.h"

#include "editors/ZColorEditor.h"
#include "editors/ZValueBinding.h"
#include "graphics/ZDrawer.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

const ZHashedName kButtonColorKey("color");
constexpr int32_t kOutlineInset = 4;
constexpr int32_t kFillInset = 5;
constexpr int32_t kEditorWindowFlags = 1;
constexpr int32_t kCaptionNormal = 2;
constexpr int32_t kControlTypeWindow = 2;

ZRect Inset(const ZRect& r, int32_t by) {
    return ZRect{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

} // namespace

ZColorSelectButton::ZColorSelectButton(ZControl* parent, const ZString& name,
                                       const ZValueRef<ZColor>& colorRef, Kind kind)
    : ZButton(parent, name, ZCaptionPtr()), color(colorRef), kind(kind) {
    // An own colour that was not given as valid starts as kNoColor rather than as whatever the
    // reference holds.
    if (color.HoldsOwn() && !colorRef.valid) color.value = ZColor(kNoColor);
}

ZColorSelectButton::~ZColorSelectButton() = default;

void ZColorSelectButton::SetColor(const ZValueRef<ZColor>& reference) {
    if (AssignBinding(color, reference)) Invalidate();
}

void ZColorSelectButton::ReadProperties(ZXMLItem& element) {
    ZButton::ReadProperties(element);
    if (element.FindAttribute(kButtonColorKey))
        SetColor(ZValueRef<ZColor>(HexTextToColor(element.GetAttributeText(kButtonColorKey))));
}

void ZColorSelectButton::MeasureContent(int32_t& width, int32_t& height) {
    ZStyle* style = GetScaledStyle();
    width = style ? style->ScaleX(32) : 32;
    height = style ? style->ScaleY(16) : 16;
}

void ZColorSelectButton::Paint(ZDrawer* drawer) {
    const ZColor frame = GetStyleColor(1);
    drawer->Rectangle(Inset(ClientRect, kOutlineInset), frame, kBlendAlphaBlend);
    // The colour's own alpha is not shown: a transparent colour stays visible.
    ZColor fill = color.Get();
    fill.SetA(frame.A());
    const ZRect inner = Inset(ClientRect, kFillInset);
    if (!inner.IsEmpty()) drawer->FillRectangle(inner, fill, kBlendAlphaBlend);
}

bool ZColorSelectButton::SaveState(ZXMLItem& element) {
    ZControl::SaveState(element);
    element.SetAttribute(kButtonColorKey, ZVariant(ColorToHexText(color.Get())));
    return true;
}

void ZColorSelectButton::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    const ZString text = element.GetAttributeText(kButtonColorKey, ColorToHexText(color.Get()));
    SetColor(ZValueRef<ZColor>(HexTextToColor(text)));
}

void ZColorSelectButton::Click(ZPoint point) {
    ZButton::Click(point);
    if (kind == kEditing) EditColor();
}

void ZColorSelectButton::EditColor() {
    const ZColor start = color.Get();
    // The editor gets a colour of its own and not this button's binding, so edits reach the button
    // through OnEditorChange.
    ZColorEditor editor(GetWindowRoot(this), ZString("ColorEditor"), InvalidOwn(ZColor(kNoColor)));
    editor.AddCancelButton(0);
    editor.CreateWindow(this, ZString("Select a color"), kEditorWindowFlags, ZPoint(), ZPoint{1, 1}, 0);
    editor.ControlType = kControlTypeWindow;
    editor.SetCaptionType(kCaptionNormal);
    editor.RelayoutWindow();
    // The last argument puts the starting colour into the editor's previous box, so a click there
    // goes back to it.
    editor.SetColor(ZValueRef<ZColor>(start), true, true);
    editor.OnChange().Connect(this, &ZColorSelectButton::OnEditorChange);
    // The pointer refers to a local object, so it must be cleared on both ways out of ShowModal,
    // before the editor is destroyed.
    editor_ = &editor;
    int32_t result = kModalCancel;
    try {
        result = editor.ShowModal();
    } catch (...) {
        editor_ = nullptr;
        // An exception restores the colour as a cancel does, but posts nothing.
        SetColor(ZValueRef<ZColor>(start));
        throw;
    }
    editor_ = nullptr;
    SetColor(ZValueRef<ZColor>(result == kModalOk ? editor.GetColor() : start));
    // Posted after a cancel too, since listeners may have followed the live changes and must hear
    // of the return to the start.
    PostOnChange();
}

void ZColorSelectButton::OnEditorChange(ZNotifyEventArgs&) {
    if (!editor_) return;
    SetColor(ZValueRef<ZColor>(editor_->GetColor()));
    PostOnChange();
}
