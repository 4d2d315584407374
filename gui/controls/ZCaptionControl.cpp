#include "gui/controls/ZCaptionControl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "base/ZEvent.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/markup/ZCaptionPlain.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZSiblingMeasure.h"
#include "gui/tree/ZStyle.h"
#include "values/ZColorPair.h"

namespace {
ZRect Intersect(const ZRect& a, const ZRect& b) {
    return ZRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// Control types 0 ("empty") and 1 ("nobackground") draw no body of the style.
constexpr int32_t kLastPlainType = 1;

// The caption lock held for a scope, taken on the section itself: every
// measure takes it, and the general guard reaches it through a virtual
// call out of line.
class CaptionHold {
public:
    explicit CaptionHold(ZCriticalSection& section) : section_(section) {
        section_.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep);
    }
    ~CaptionHold() { section_.Unlock(ZLock::kExclusive); }
    CaptionHold(const CaptionHold&) = delete;
    CaptionHold& operator=(const CaptionHold&) = delete;

private:
    ZCriticalSection& section_;
};
} // namespace

// --- ZCaptionControl ---

ZCaptionControl::ZCaptionControl(ZControl* parent, const ZString& name, const ZCaptionPtr& shown)
    : ZControl(parent, name), caption(shown) {}

ZCaptionControl::ZCaptionControl(ZControl* parent, const ZString& name, ZCaptionPtr&& shown)
    : ZControl(parent, name), caption(std::move(shown)) {}

ZCaptionControl::~ZCaptionControl() {
    // No other thread may reach a control that is going: the lock only
    // orders letting go of the turned text, which few controls have.
    if (!vertical_) return;
    AcquireLock lock(captionLock);
    vertical_.reset();
}

void ZCaptionControl::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    AcquireLock lock(captionLock);
    ZCaptions::ReadProperties(caption.Edit(), element);
}

void ZCaptionControl::ReleasePaintCache() {
    ZControl::ReleasePaintCache();
    AcquireLock lock(captionLock);
    // Rendered again with the font and scale in use next time. The kept
    // layout stays: it is compared with the face, font fields, text and room
    // it is used with, so a style read again with the same fonts keeps it.
    if (vertical_) vertical_->mask.Clear();
}

void ZCaptionControl::DropKeptCaption() {
    AcquireLock lock(captionLock);
    if (kept_) kept_->Clear();
}

std::unique_ptr<ZDrawer> ZCaptionControl::CreateMeasuringDrawer() {
    return ::CreateMeasuringDrawer(this);
}

std::unique_ptr<ZDrawer> CreateMeasuringDrawer(ZControl* control) {
    ZControl* window = control->GetWindow();
    if (window && window->PaintContext) return window->PaintContext->CreateDrawer(control);
    return std::make_unique<ZDrawerToZBitmap>(control, control->GetScaledStyle());
}

ZCaptionPtr ZCaptionControl::GetCaption(ZDrawer* drawer, ZSize available) {
    AcquireLock lock(captionLock);
    return ShownCaption(drawer, available);
}

const ZCaptionPtr& ZCaptionControl::ShownCaption(ZDrawer* drawer, ZSize available) {
    (void)drawer, (void)available;
    return caption;
}

ZCaptionPtr ZCaptionControl::GetCaption() const {
    AcquireLock lock(captionLock);
    return caption;
}

void ZCaptionControl::RenderVerticalText() {
    if (!vertical_) return;
    ZAlphaMask& mask = vertical_->mask;
    if (vertical_->text.IsEmpty() || (mask.GetWidth() > 0 && mask.GetHeight() > 0)) return;
    if (ZFont* font = GetFont()) font->RenderRotatedText(vertical_->text, mask, vertical_->left);
    caption = CreateMaskCaption(&mask, 1, 0);
}

// A caption that wraps, in a control given room for more than one line, is
// as narrow as that room allows: its least width is then the widest of its
// wrapped lines, not its whole text on one line.
namespace {
int32_t RoomFor(ZStyle* style, ZSiblingMeasure* run, int32_t least) {
    if (!style || least == 0) return least;
    return run ? run->ScaleY(style, least) : style->ScaleY(least);
}
} // namespace

int32_t ZCaptionControl::CaptionRoom(ZStyle* style, ZSiblingMeasure* run) const {
    return RoomFor(style, run, MinClientSize.y);
}

[[gnu::always_inline]] inline bool ZCaptionControl::MeasurePlainCaption(const ZCaptionPtr& member,
                                                                        ZStyle* style, ZSiblingMeasure* run,
                                                                        int32_t& width, int32_t& height) {
    // Plain text that keeps to one line or fills its room (most captions)
    // is measured from the style the measuring drawer would read, without
    // making one.
    return ZCaptions::MeasurePlainText(member.Get(), style, this, width, height,
                                       run ? run->Captions() : nullptr) &&
           ((member->textAlignment & kTextSingleLine) || height >= CaptionRoom(style, run));
}

void ZCaptionControl::MeasureCaption(int32_t& width, int32_t& height) {
    if (!measureWidth && !measureHeight) return;
    const CaptionHold lock(captionLock);
    if (vertical_) RenderVerticalText();
    // Plain text is measured from the member in place; a drawer's measure
    // may run a text callback, so it holds a reference of its own.
    const ZCaptionPtr& member = ShownCaption(nullptr, ZSize{0, 0});
    int32_t w = 0, h = 0;
    if (flags.plastic) {
        const ZCaptionPtr shown = member;
        std::unique_ptr<ZDrawer> drawer = CreateMeasuringDrawer();
        w = ZCaptions::GetMinimumWidth(shown, *drawer);
        h = ZCaptions::GetTextHeight(shown, *drawer);
    } else {
        ZStyle* style = GetScaledStyle();
        ZSiblingMeasure* run = ZSiblingMeasure::current;
        if (!MeasurePlainCaption(member, style, run, w, h)) {
            const int32_t least = CaptionRoom(style, run);
            const ZCaptionPtr shown = member;
            std::unique_ptr<ZDrawer> drawer = CreateMeasuringDrawer();
            ZCaptions::MeasureForRoom(shown, *drawer, least, w, h);
        }
    }
    if (measureWidth) width = w;
    if (measureHeight) height = h;
}

bool ZCaptionControl::MeasureCaptionInRun(ZSiblingMeasure& run, ZStyle* style, int32_t& width,
                                          int32_t& height) {
    if (!measureWidth || !measureHeight || flags.plastic) return false;
    const CaptionHold lock(captionLock);
    if (vertical_) return false;
    const ZCaptionPtr& member = ShownCaption(nullptr, ZSize{0, 0});
    const ZCaption& shown = member.Get();
    ZCaptions::PlainTextParts* parts = run.Captions();
    ZSiblingMeasure::Font& kept = run.font;
    // The font the style gave the caption before it, of the same fields in
    // the same style, for a control of the same font and case.
    if (kept.fields && kept.fields == shown.content.get() && kept.fields == parts->fields &&
        style == parts->style && kept.controlFont == FontIndex && kept.upperText == flags.upperCaseText) {
        return zcaptionplain::MeasureKept(shown, *parts, kept.font, kept.upperCase, run.widths, width,
                                          height) &&
               ((shown.textAlignment & kTextSingleLine) || height >= CaptionRoom(style, &run));
    }
    if (!MeasurePlainCaption(member, style, &run, width, height)) return false;
    if (style && parts->fields && parts->fields == shown.content.get() && parts->style == style) {
        const int32_t index = ZCaptions::Fields(shown).fontIndex;
        ZSiblingMeasure::Font next{parts->fields, FontIndex, flags.upperCaseText, false, nullptr};
        if (style->GetFontRule(index == -1 ? FontIndex : index, this, next.font, next.upperCase)) kept = next;
    }
    return true;
}

namespace {
// Both of the neighbouring flags set, in one load.
[[gnu::always_inline]] inline bool MeasuresBoth(const ZCaptionControl& c) {
    if (&c.measureHeight != &c.measureWidth + 1) return c.measureWidth && c.measureHeight;
    uint16_t both;
    std::memcpy(&both, &c.measureWidth, sizeof both);
    return both == 0x0101;
}
} // namespace

template <class Control>
size_t ZCaptionControl::MeasureCaptionRun(ZControl* const* at, ZControl* const* end, ZSiblingMeasure& run,
                                          size_t leaf) {
    // The caption before's kept font, of the same fields in the same style,
    // for a control of the same font and case: a member's own checks alone.
    // The fields are the run's kept parts', read where they are compared: a
    // value held for the whole loop would take a register its pointer, end
    // or kept leaf needs.
    struct Caption {
        ZSiblingMeasure& run;
        zcaptionplain::KeptRun kept;
        ZStyle* style;
        // The run's line height fills the room of a text that wraps: the
        // key's least client height, so the room, is every member's.
        bool roomFilled;
        [[gnu::always_inline]] bool operator()(ZControl& member, int32_t& width, int32_t& height) const {
            // The leaf's key has proved the member's flags and font index.
            Control& c = static_cast<Control&>(member);
            ZCaptionControl& self = c;
            if (!MeasuresBoth(self)) return false;
            const CaptionHold lock(self.captionLock);
            if (self.vertical_ || !Control::ShowsMember(c)) return false;
            const ZCaption& shown = self.caption.Get();
            if (run.font.fields != shown.content.get()) return false;
            if ((roomFilled || (shown.textAlignment & kTextSingleLine)) &&
                zcaptionplain::RunSize(shown, kept, run.widths, width, height)) [[likely]]
                return true;
            // Read again (the same caption, under the lock): the fast path
            // keeps nothing of it across the call.
            const ZCaption& again = self.caption.Get();
            return zcaptionplain::MeasureKept(again, run.captions, kept.font, kept.upperCase, run.widths,
                                              width, height) &&
                   ((again.textAlignment & kTextSingleLine) || height >= self.CaptionRoom(style, &run));
        }
    };
    const ZSiblingMeasure::Font& font = run.font;
    // Held as one pointer, not as the run and the index GCC would keep both of.
    const ZSiblingMeasure::Leaf* kept = &run.leaves[leaf];
    asm("" : "+r"(kept));
    const ZSiblingMeasure::LeafKey& key = kept->key;
    if (!font.fields || font.fields != run.captions.fields || kept->style != run.captions.style ||
        key.plastic || font.controlFont != key.fontIndex || font.upperText != key.upperCaseText)
        return 0;
    const zcaptionplain::KeptRun sizes =
        zcaptionplain::BeginKeptRun(run.captions, font.font, font.upperCase, run.widths);
    bool roomFilled = sizes.height >= RoomFor(kept->style, &run, key.minClientSize.y);
    asm("" : "+r"(roomFilled)); // decided here, not again for each member
    const Caption caption{run, sizes, kept->style, roomFilled};
    return run.MeasureRun(at, end, *kept, caption);
}
template size_t ZCaptionControl::MeasureCaptionRun<ZStatic>(ZControl* const*, ZControl* const*,
                                                            ZSiblingMeasure&, size_t);
template size_t ZCaptionControl::MeasureCaptionRun<ZButton>(ZControl* const*, ZControl* const*,
                                                            ZSiblingMeasure&, size_t);

void ZCaptionControl::MeasureContent(int32_t& width, int32_t& height) {
    MeasureCaption(width, height);
}

int32_t ZCaptionControl::ComputePlasticSize(int32_t axis, int32_t proposed) {
    AcquireLock lock(captionLock);
    std::unique_ptr<ZDrawer> drawer = CreateMeasuringDrawer();
    const ZCaptionPtr shown = GetCaption(nullptr, ZSize{0, 0});
    // Axis 0 asks for the width that goes with the proposed height.
    return axis == 0 ? ZCaptions::GetWidthForHeight(shown, *drawer, proposed)
                     : ZCaptions::GetHeightForWidth(shown, *drawer, proposed);
}

void ZCaptionControl::PrefetchCaption() const {
    const char* self = reinterpret_cast<const char*>(this);
    for (size_t at = sizeof(ZControl); at < sizeof(ZCaptionControl); at += 64)
        __builtin_prefetch(self + at);
}

bool ZCaptionControl::PaintStyleParts(ZDrawer* drawer) {
    PrefetchCaption();
    if (ControlType > kLastPlainType) return ZControl::PaintStyleParts(drawer);
    if (!flags.highlightBackground) return true;
    ZColor fill = GetStyleColor(1);
    GetContrastingColor(fill);
    drawer->FillRectangle(ZRect{0, 0, Size.x - 1, Size.y - 1}, fill, kBlendAlphaBlend);
    return true;
}

void ZCaptionControl::Paint(ZDrawer* drawer) {
    const ZRect rect = Intersect(ClientRect, drawer->GetClipRect());
    if (rect.IsEmpty()) return;
    ZDrawerClip clip(drawer, rect, false);
    AcquireLock lock(captionLock);
    if (kept_)
        kept_->text.Prefetch(); // read only under the lock: the glyphs arrive while the caption is placed
    else
        kept_ = std::make_unique<ZKeptCaption>();
    RenderVerticalText();
    const ZCaptionPtr shown = GetCaption(drawer, ZSize{ClientRect.Width(), ClientRect.Height()});
    ZCaptions::Paint(shown, *drawer, ClientRect, -1, alpha, kept_.get());
}

void ZCaptionControl::AssignCaption(const ZCaptionPtr& newCaption) {
    AcquireLock lock(captionLock);
    // The new reference is taken before the old one goes, so the caption
    // already held survives being set again.
    ZCaptionPtr keep = newCaption;
    std::swap(caption, keep);
    CaptionChanged(caption);
}

void ZCaptionControl::SetCaption(const ZCaptionPtr& newCaption) {
    if (IsGuiThread()) {
        AcquireLock lock(captionLock);
        AssignCaption(newCaption);
        Invalidate();
        return;
    }
    // A worker's status text: the window is the GUI thread's, so only the
    // dirty rectangle is recorded here and the repaint runs when the queue
    // drains.
    AssignCaption(newCaption);
    {
        AcquireLock lock(PaintLock());
        ZControl::Invalidate();
    }
    captionFollowUp_.Connect(this, &ZCaptionControl::OnCaptionFollowUp);
    ZNotifyEventArgs args;
    args.sender = this;
    captionFollowUp_.PostOnce(&ZPendingEventQueue::Global(), args);
}

void ZCaptionControl::OnCaptionFollowUp(ZNotifyEventArgs& args) {
    (void)args;
    Invalidate();
}

void ZCaptionControl::SetVerticalText(const ZString& text, bool counterClockwise) {
    AcquireLock lock(captionLock);
    if (!vertical_) vertical_ = std::make_unique<VerticalText>();
    vertical_->text = text;
    vertical_->mask.Clear();
    vertical_->left = counterClockwise;
}

// --- Statics ---

ZStatic::ZStatic(ZControl* parent, const ZString& name, const ZCaptionPtr& shown, bool keepLayoutRatio)
    : ZCaptionControl(parent, name, shown) {
    SetStaticDefaults(*this);
    alpha = 180;
    if (!keepLayoutRatio) LayoutRatio.x = 0;
}

bool ZStatic::MeasureContentInRun(ZSiblingMeasure* run, ZStyle* style, int32_t& width, int32_t& height) {
    // A static's metrics, adjustment and resizability are the plain ones and
    // its content is its caption; a derived class may change any of them.
    static_assert(std::is_same_v<decltype(&ZStatic::GetResizable), decltype(&ZControl::GetResizable)>);
    if (!run) return MeasureClass() == typeid(ZStatic);
    return MeasureCaptionInRun(*run, style, width, height);
}

ZSiblingRun ZStatic::MeasureRun() const {
    return MeasureClass() == typeid(ZStatic) ? &MeasureCaptionRun<ZStatic> : nullptr;
}

ZLabel::ZLabel(ZControl* parent, const ZString& name, const ZCaptionPtr& shown, bool keepLayoutRatio)
    : ZStatic(parent, name, shown, keepLayoutRatio) {
    LayoutPlacement = 1;
    LayoutRatio = Pair{0, 0};
}

void ZLabel::MeasureContent(int32_t& width, int32_t& height) {
    MeasureCaption(width, height);
    static const int32_t labelSpace = GetStyleMetricIndex(ZString("LabelSpace"));
    if (!measureWidth) return;
    if (ZStyle* style = GetScaledStyle()) width += style->GetMetric(labelSpace);
}

void ZLabel::SetCentered() {
    LayoutRatio.x = 100;
    LayoutPlacement = 0;
    AcquireLock lock(captionLock);
    caption.Edit().textAlignment = kTextCenter | kTextCenterV | kTextSingleLine;
}

ZMultiLineStatic::ZMultiLineStatic(ZControl* parent, const ZString& name, const ZString& text,
                                   int32_t textLayout)
    : ZStatic(parent, name, ZCaptionPtr(text, textLayout & ~kTextSingleLine)) {
    LayoutRatio = Pair{100, 100};
}

// --- Colour box ---

ZColorBox::ZColorBox(ZControl* parent, const ZString& name)
    : ZCaptionControl(parent, name, ZCaptionPtr(ZString(), kTextCenterV | kTextSingleLine)) {
    ControlType = 1;
    flags.tabStop = false;
    flags.noRepaintOnFocus = true;
}

void ZColorBox::MeasureContent(int32_t& width, int32_t& height) {
    if (ZCaptions::IsEmpty(GetCaption())) {
        width = height = 1;
        return;
    }
    MeasureCaption(width, height);
}

void ZColorBox::Paint(ZDrawer* drawer) {
    const ZRect all = ClientRect;
    const ZRect fillRect{all.left + inset, all.top + inset, all.right - inset, all.bottom - inset};
    ZColor fill = color.A() != 0 ? color : GetStyleColor(colorIndex);
    const int32_t a = ((fill.A() + 1) * fillAlpha) >> 8;
    fill.SetA((uint8_t)(((a + 1) * GetStyleColor(1).A()) >> 8));
    if (!fillRect.IsEmpty()) {
        if (cornerRadius != 0)
            drawer->FillRoundRectangle(fillRect, cornerRadius, fill, kBlendAlphaBlend);
        else
            drawer->FillRectangle(fillRect, fill, kBlendAlphaBlend);
    }
    if (!ZCaptions::IsEmpty(GetCaption())) ZCaptionControl::Paint(drawer);
}

int32_t ZColorBox::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    if (linkCursor) return 4;
    return ZCaptionControl::GetCursorAt(point, custom);
}

// --- Labelled rows and mask captions ---

ZLabel* AddLabeledControl(ZControl* parent, const ZCaptionPtr& labelCaption, ZControl* control) {
    ZLayout* layout =
        parent->Layouts.empty() ? ZLayout::Make<ZGridLayout>(parent, 2) : parent->Layouts.back().get();
    ZString labelName = control->name;
    labelName.Append(ZString("Label"));
    auto* label = new ZLabel(parent, labelName, labelCaption, false);
    label->LayoutRatio = ZControl::Pair{0, 0};
    layout->InsertControl(label);
    control->LayoutRatio.x = 100;
    control->Companion = label;
    layout->InsertControl(control);
    return label;
}

ZCaptionPtr CreateMaskCaption(const ZAlphaMask* mask, int32_t colorIndex, uint8_t imageFlags) {
    ZCaptionPtr holder;
    ZCaption& c = holder.Edit();
    ZCaptions::SetMask(c, mask);
    ZCaptions::Fields(c).iconColorIndex = colorIndex;
    c.imageAlignment = imageFlags;
    return holder;
}

ZCaptionPtr CreateTextMaskCaption(const char* text, const ZAlphaMask* mask, int32_t colorIndex,
                                  int32_t imagePosition) {
    ZCaptionPtr holder;
    ZCaption& c = holder.Edit();
    ZCaptions::SetText(c, ZString::FromNarrow(text));
    ZCaptions::SetMask(c, mask);
    ZCaptionFields& f = ZCaptions::Fields(c);
    f.iconColorIndex = colorIndex;
    f.imagePosition = imagePosition;
    return holder;
}
