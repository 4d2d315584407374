/*
 * Turns three parameter controls into distinct kinds mainly through constructor settings: a
 * control type number, the hot state, and layout ratios or minimum sizes. Value handling stays in
 * the base class, and measuring the knob and locating the slider's text are left to the style. The
 * knob alone adds state, a label that markup or a caller sets through SetLabel. The knob's methods
 * here take captionLock before touching that label.
 */
#include "gui/controls/ZKnob.h"

#include "graphics/ZTextLayout.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

// --- Knob ---

ZKnob::ZKnob(ZControl* parent, const ZString& name, ZParameterValue* boundValue, bool ownsValue)
    : ZParameterControl(parent, name, boundValue, ownsValue) {
    ControlType = 14;
    flags.showsHotState = true;
    LayoutRatio = Pair{100, 0};
}

ZKnob::~ZKnob() {
    // The label is dropped while the lock is held, because the member's own destructor runs after
    // this body and takes no lock.
    AcquireLock lock(captionLock);
    label = ZCaptionPtr();
}

void ZKnob::ReadProperties(ZXMLItem& element) {
    // The call names ZValueControl rather than the direct base, so reading added in
    // ZParameterControl would not run for knobs.
    ZValueControl::ReadProperties(element);
    // GetAttribute takes no name and relies on the lookup just made by HasAttribute, so keep the
    // two together.
    if (element.HasAttribute(ZHashedName("label")))
        SetLabel(ZCaptionPtr(element.GetAttribute().ToString(), kTextSingleLine | kTextCenterV));
}

void ZKnob::SetLabel(const ZCaptionPtr& newLabel) {
    {
        // The inner block releases the lock before Invalidate is called.
        AcquireLock lock(captionLock);
        label = newLabel;
        CaptionChanged(label);
        // The alignment is overwritten whatever the caller passed; ReadProperties, for example,
        // omits kTextCenter and gains it here.
        label.Edit().textAlignment = kTextSingleLine | kTextCenterV | kTextCenter;
    }
    Invalidate();
}

void ZKnob::GetOwnName(ZCaptionPtr& out) {
    AcquireLock lock(captionLock);
    out = label;
}

void ZKnob::MeasureContent(int32_t& width, int32_t& height) {
    width = height = 0;
    // Without a style the content measures 0 by 0.
    if (ZStyle* style = GetScaledStyle()) style->MeasureKnobTexts(this, width, height);
}

uint8_t ZKnob::GetResizable(uint8_t* bits) {
    return *bits = 1;
}

bool ZKnob::IsEntryArea(ZPoint point) {
    // The comparison is strict: on a knob 40 high, x = 40 still belongs to the dial and x = 41 is
    // the first entry column.
    return RectContainsPoint(ClientRect, point) && point.x > GetEffectiveSize().height;
}

void ZKnob::WriteHelp(ZXMLItem& element) {
    ZParameterControl::WriteHelp(element);
    WriteValueControlTexts(element, "Knob", "Knob simulates physical knobs used to edit various values.");
}

// --- Value button ---

ZValueButton::ZValueButton(ZControl* parent, const ZString& name, ZParameterValue* boundValue, bool ownsValue)
    : ZParameterControl(parent, name, boundValue, ownsValue) {
    ControlType = 19;
    flags.showsHotState = true;
    LayoutRatio.y = 0;
    showValueBar = true;
    captionAlphaMetric = GetStyleMetricIndex(ZString("UnitAlphaValueButton"));
    captionColorMetric = GetStyleMetricIndex(ZString("UnitColorizeValueButton"));
    alpha = 180;
}

uint8_t ZValueButton::GetResizable(uint8_t* bits) {
    return *bits = 1;
}

void ZValueButton::WriteHelp(ZXMLItem& element) {
    ZParameterControl::WriteHelp(element);
    WriteValueControlTexts(
        element, "Value button",
        "Value button is an alternative to the knobs and its main advantage is that it is very "
        "small. In some cases the button simply serves as a clickable item and a menu is shown "
        "when clicked. However the mouse wheel and other controls still do work.");
}

// --- Vertical slider ---

ZVTracker::ZVTracker(ZControl* parent, const ZString& name, ZParameterValue* boundValue, bool ownsValue)
    : ZParameterControl(parent, name, boundValue, ownsValue) {
    ControlType = 12;
    flags.showsHotState = true;
    LayoutRatio.x = 0;
    MinClientSize.y = 80;
}

uint8_t ZVTracker::GetResizable(uint8_t* bits) {
    return *bits = 1;
}

bool ZVTracker::IsEntryArea(ZPoint point) {
    ZStyle* style = GetScaledStyle();
    // Without a style there is no text rectangle to test, so a click never opens typed entry.
    return style && RectContainsPoint(style->GetVTrackerRect(this), point);
}

void ZVTracker::WriteHelp(ZXMLItem& element) {
    ZParameterControl::WriteHelp(element);
    WriteValueControlTexts(
        element, "Vertical slider",
        "Vertical slider is used in special cases, where the value has vertical meaning. It's "
        "operated the same way as knobs and value buttons, mainly using vertical dragging.");
}
