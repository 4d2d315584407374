#pragma once
// ZCaptionControl: the base of every control whose content is one shared
// caption (text or markup, an icon, a bitmap or a mask). The caption is
// replaced from worker threads (status texts of the install engine) while
// the GUI thread measures and paints, so every read and replacement of it,
// and all work on the turned text, happens under the caption lock.
//
// The statics are the plainest members of the family: they show a caption
// and take no input. AddLabeledControl pairs a control with a label in a
// two-column grid, the way dialogs and panels lay out their fields.

#include <cstdint>
#include <memory>
#include <utility>

#include "base/ZCaption.h"
#include "base/ZLock.h"
#include "graphics/ZAlphaMask.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZControlInline.h"

class ZDrawer;

class ZCaptionControl : public ZControl {
public:
    // A caller's own caption moves in without touching the shared count,
    // and without a holder of its own on the way.
    ZCaptionControl(ZControl* parent, const ZString& name, const ZCaptionPtr& caption);
    ZCaptionControl(ZControl* parent, const ZString& name, ZCaptionPtr&& caption);
    [[gnu::always_inline]] ZCaptionControl(ZControl* parent, NamedAfter, ZCaptionPtr&& shown)
        : ZControl(parent, NamedAfter{}), caption(std::move(shown)) {}
    template <class Set>
    [[gnu::always_inline]] ZCaptionControl(ZControl* parent, NamedAfter, ZCaptionPtr&& shown, Set&& set)
        : ZControl(parent, NamedAfter{}, std::forward<Set>(set)), caption(std::move(shown)) {}
    ~ZCaptionControl() override;

    void ReadProperties(ZXMLItem& element) override;
    void ReleasePaintCache() override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    int32_t ComputePlasticSize(int32_t axis, int32_t proposed) override;
    bool PaintStyleParts(ZDrawer* drawer) override;
    void Paint(ZDrawer* drawer) override;

    // Called under the caption lock with the member just replaced.
    virtual void CaptionChanged(ZCaptionPtr& member) { (void)member; }
    // The caption to measure and paint: drawer and room may be absent (0 x 0).
    ZCaptionPtr GetCaption(ZDrawer* drawer, ZSize available);
    // The same, read under the caption lock and valid while it is held.
    virtual const ZCaptionPtr& ShownCaption(ZDrawer* drawer, ZSize available);
    // The member itself, read without the lock.
    virtual ZCaptionPtr* GetCaptionRef() { return &caption; }

    // The caption shown, as a new reference.
    ZCaptionPtr GetCaption() const;
    // Replaces the caption and repaints; safe from any thread.
    void SetCaption(const ZCaptionPtr& newCaption);
    using ZControl::SetCaption; // a window's title
    // The same without the repaint.
    void AssignCaption(const ZCaptionPtr& newCaption);
    // Shows the text turned a quarter (counter-clockwise reads bottom to
    // top); an empty text stops rendering it.
    void SetVerticalText(const ZString& text, bool counterClockwise);
    // The turned text's pixels (the caption shows them); none before the
    // first SetVerticalText.
    const ZAlphaMask* GetVerticalMask() const { return vertical_ ? &vertical_->mask : nullptr; }
    // Forgets the text layout and placement kept from the last paint (the
    // next paint lays the caption out anew).
    void DropKeptCaption();

    // The drawer that measuring uses: the window's paint context lends one,
    // else a software drawer without a surface; both read the control's
    // scaled style, which plain captions are measured from without one.
    std::unique_ptr<ZDrawer> CreateMeasuringDrawer();

    ZCaptionPtr caption; // guarded by captionLock
    mutable ZCriticalSection captionLock;
    bool measureWidth = true;
    bool measureHeight = true;
    uint8_t alpha = 255;

protected:
    // Asks the processor for this control's own fields (those after
    // ZControl's), which painting the caption reads, ahead of the style
    // parts painted before it.
    void PrefetchCaption() const;
    // The caption control's own measurement, without what derived classes add.
    void MeasureCaption(int32_t& width, int32_t& height);
    // MeasureCaption for a run of siblings when the shown caption is plain
    // text measured from the style; false, with nothing given, otherwise.
    bool MeasureCaptionInRun(ZSiblingMeasure& run, ZStyle* style, int32_t& width, int32_t& height);
    // MeasureCaptionInRun's kept font for siblings one after another of a
    // class whose Control::ShowsMember(c) tells that its shown caption is
    // the member (a ZSiblingRun).
    template <class Control>
    static size_t MeasureCaptionRun(ZControl* const* at, ZControl* const* end, ZSiblingMeasure& run,
                                    size_t leaf);
    // Renders the turned text when it has no pixels yet; under captionLock.
    void RenderVerticalText();

private:
    // The turned text and its pixels, made by the first SetVerticalText:
    // few controls turn their text.
    struct VerticalText {
        ZString text;
        ZAlphaMask mask;
        bool left = true;
    };
    // Both guarded by captionLock, and made when first needed, so that the
    // many captioned controls never painted or turned (the steps of a choice
    // window) stay small.
    std::unique_ptr<VerticalText> vertical_;
    // The shown caption's text layout and placement from the last paint.
    std::unique_ptr<ZKeptCaption> kept_;
    // What a caption replaced off the GUI thread leaves to it.
    void OnCaptionFollowUp(ZNotifyEventArgs& args);
    // The least client height scaled: the room a wrapping caption fills.
    int32_t CaptionRoom(ZStyle* style, ZSiblingMeasure* run) const;
    // Under the caption lock.
    bool MeasurePlainCaption(const ZCaptionPtr& member, ZStyle* style, ZSiblingMeasure* run, int32_t& width,
                             int32_t& height);
    ZLazyEvent<ZNotifyEventArgs> captionFollowUp_;
};

class ZStatic : public ZCaptionControl {
public:
    // Without keepLayoutRatio the static takes no free width.
    ZStatic(ZControl* parent, const ZString& name, const ZCaptionPtr& caption, bool keepLayoutRatio = true);
    // The same inline with the name left empty and the caption moved in,
    // set(*this) run on the static's defaults before it is linked (ZControl's
    // NamedAfter constructor): for the lists that make thousands in a row.
    template <class Set>
    [[gnu::always_inline]] ZStatic(ZControl* parent, NamedAfter, ZCaptionPtr&& shown, Set&& set)
        : ZCaptionControl(parent, NamedAfter{}, std::move(shown), [&set](ZControl& control) {
              SetStaticDefaults(control);
              set(control);
          }) {
        alpha = 180;
    }
    bool MeasureContentInRun(ZSiblingMeasure* run, ZStyle* style, int32_t& width, int32_t& height) override;
    ZSiblingRun MeasureRun() const override;
    static bool ShowsMember(const ZStatic&) { return true; }

private:
    // What both constructors give a static before its caption's own fields.
    static void SetStaticDefaults(ZControl& control) {
        control.ControlType = 7;
        control.flags.tabStop = false;
        control.flags.noRepaintOnFocus = true;
        control.flags.upperCaseText = false;
    }
};

class ZLabel : public ZStatic {
public:
    ZLabel(ZControl* parent, const ZString& name, const ZCaptionPtr& caption, bool keepLayoutRatio = true);
    void MeasureContent(int32_t& width, int32_t& height) override;
    // Fills its row and centres its one line of text.
    void SetCentered();
};

class ZMultiLineStatic : public ZStatic {
public:
    // The text wraps: the single-line flag is taken out of the layout flags.
    ZMultiLineStatic(ZControl* parent, const ZString& name, const ZString& text, int32_t textLayout);
};

// A caption over a filled rectangle of one colour.
class ZColorBox : public ZCaptionControl {
public:
    ZColorBox(ZControl* parent, const ZString& name);
    void MeasureContent(int32_t& width, int32_t& height) override;
    void Paint(ZDrawer* drawer) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;

    int32_t colorIndex = 1; // the style colour used while color is transparent
    uint8_t fillAlpha = 255;
    ZColor color{0x00FFFFFFu}; // alpha 0: colorIndex instead
    int32_t cornerRadius = 0;
    int32_t inset = 0; // distance of the fill from every side
    bool linkCursor = false;
};

// The drawer that measuring for the control uses: its window's paint
// context lends one, else a software drawer without a surface.
std::unique_ptr<ZDrawer> CreateMeasuringDrawer(ZControl* control);
// A new label named after the control, placed with the control in the
// parent's last layout (a new two-column grid when it has none).
ZLabel* AddLabeledControl(ZControl* parent, const ZCaptionPtr& labelCaption, ZControl* control);
// A caption showing only the mask (not owned) in a style colour.
ZCaptionPtr CreateMaskCaption(const ZAlphaMask* mask, int32_t colorIndex, uint8_t imageFlags);
// A caption of the text with the mask (not owned) beside it at the position.
ZCaptionPtr CreateTextMaskCaption(const char* text, const ZAlphaMask* mask, int32_t colorIndex,
                                  int32_t imagePosition);
