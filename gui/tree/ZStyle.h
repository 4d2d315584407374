#pragma once
// ZStyle: what everything that draws or lays out a control asks about its
// look (colours, fonts, icons, metrics, borders, captions, scaling) and the
// painter of the parts the style draws itself. The interface gives the
// defaults of the optional operations; a concrete style implements the rest.
// A drawer reaches the same operations through ZDrawerStyle.

#include <atomic>
#include <cstdint>

#include "base/ZAttachmentTable.h"
#include "base/ZColor.h"
#include "base/ZEvent.h"
#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "graphics/ZDrawerServices.h"
#include "gui/system/ZCursorBitmap.h"

class ZAlphaMask;
class ZBitmap;
class ZCommand;
class ZControl;
class ZDrawer;
class ZFont;
class ZResourceLibrary;
class ZStream;
class ZStringArray;
class ZXMLItem;
struct ZInputEvent;

struct ZStyleDescription {
    int32_t kind = 0;
    int32_t filled = 0;
    ZString className;
    ZString description;
};

constexpr int32_t kControlTypeCount = 25;

class ZStyle : public ZEventReceiver, public ZDrawerStyle {
public:
    ZStyle() = default;
    ZStyle(const ZStyle&) = delete;
    ZStyle& operator=(const ZStyle&) = delete;

    ~ZStyle() override;
    virtual ZStyleDescription& GetDescription(ZStyleDescription& out) = 0;
    virtual void LoadResources(ZStream& stream) = 0;
    virtual ZStyle* GetScaledStyle(ZControl* window) {
        (void)window;
        return this;
    }
    virtual void SetResources(ZResourceLibrary* library) = 0;
    virtual void SaveResources(ZStream& stream) = 0;
    virtual ZString& GetStyleFolder(ZString& out);
    virtual void EnumerateStyles(ZStringArray& out) { (void)out; }
    virtual void LoadSettings(ZXMLItem& settings) { (void)settings; }
    virtual void SaveSettings(ZXMLItem& settings) { (void)settings; }
    virtual bool SettingsEqual(ZXMLItem& settings) {
        (void)settings;
        return false;
    }
    virtual ZStyle* Clone();
    virtual void ReadDefinition(void* owner) { owner_ = owner; }
    virtual ZControl* CreateSettingsPanel(ZControl* parent) {
        (void)parent;
        return nullptr;
    }
    // The drawer's questions (ZDrawerStyle) and the cursor image.
    ZAlphaMask* GetStdIcon(int32_t index, ZDrawerControl* control, uint8_t state) override = 0;
    ZBitmap* GetStdBitmap(int32_t index, ZDrawerControl* control, uint8_t state) override = 0;
    ZFont* GetFont(int32_t index, ZDrawerControl* control) override = 0;
    // The style's image of a cursor kind (it keeps the record); none when it has none.
    virtual ZCursorBitmap* GetCursorImage(int32_t kind, ZControl* control, uint8_t state) = 0;
    ZColor GetColor(int32_t index, ZDrawerControl* control, uint8_t state) override = 0;
    virtual ZColor GetOverlayColor(ZControl* window) {
        (void)window;
        return ZColor(0);
    }
    virtual ZColor AdjustColor(ZColor color, ZControl* control, uint8_t state) {
        (void)control, (void)state;
        return color;
    }
    int32_t GetMetric(int32_t index) override = 0;
    uint8_t GetTextShadowAlpha(ZDrawerControl* control) override {
        (void)control;
        return 255;
    }
    virtual void SetCaptionTop(ZControl* control, ZRect& rect) = 0;
    virtual int32_t AddBorderWidth(ZControl* control, bool vertical, int32_t length) = 0;
    virtual int32_t RemoveBorderWidth(ZControl* control, bool vertical, int32_t length) = 0;
    virtual int32_t GetClientRect(ZControl* control, ZRect& frame, ZRect& client) = 0;
    virtual bool IsTooSmallForCaption(ZControl* control, ZSize size) = 0;
    virtual ZSize GetBorderOverhang(ZControl* control) = 0;
    virtual ZPoint GetLayoutBorder(ZControl* control) {
        (void)control;
        return ZPoint();
    }
    virtual ZSize GetMinimumSize(ZControl* control) = 0;
    virtual void CollapseWindowHeight(ZControl* window) = 0;
    virtual ZControl* GetCommandButton(ZCommand* command) = 0;
    int32_t ScaleX(int32_t length) override { return ScaleLength(length, GetScale()); }
    int32_t ScaleY(int32_t length) override { return ScaleLength(length, GetScale()); }
    virtual double GetScale() { return 1.0; }
    virtual ZSize GetSizeForClient(ZControl* control, ZSize client, int32_t variant) = 0;
    // GetSizeForClient of the area widened to the border's overhang: a
    // measure's one question of every control, so a style may answer it in
    // one call.
    virtual ZSize GetSizeAroundArea(ZControl* control, ZSize area, int32_t variant) {
        const ZSize overhang = GetBorderOverhang(control);
        const ZSize wide{area.width > overhang.width ? area.width : overhang.width,
                         area.height > overhang.height ? area.height : overhang.height};
        return GetSizeForClient(control, wide, variant);
    }
    // Whether, for every control of this one's type, caption type and flags,
    // GetSizeAroundArea of variant 1 is the area widened to `least` plus
    // `add`: siblings measured one after another then ask once. False when
    // the style cannot say.
    struct LeafSizeRule {
        ZSize least, add;
    };
    virtual bool GetLeafSizeRule(ZControl* control, LeafSizeRule& rule) {
        (void)control, (void)rule;
        return false;
    }
    // The font GetFont gives the control for the index, and the upper-case
    // choice it sets on that font, the call's one effect, both following
    // from the index and the control's upper-case flag alone: false for a
    // style whose GetFont does more or other.
    virtual bool GetFontRule(int32_t index, const ZControl* control, ZFont*& font, bool& upperCase) {
        (void)index, (void)control, (void)font, (void)upperCase;
        return false;
    }
    virtual void AttachControlCache(ZControl* control) = 0;
    // True when AttachControlCache gives a control of this one's type and
    // caption type nothing, and so does nothing to one that holds none of
    // the style's caches (HoldsControlCache).
    virtual bool GivesNoControlCache(ZControl* control) {
        (void)control;
        return false;
    }
    virtual bool HoldsControlCache(ZControl* control) {
        (void)control;
        return true;
    }
    // The attachment tag of the object whose presence is HoldsControlCache's
    // whole answer, so that a run of controls can look for it inline;
    // kCacheAsked for a style that answers otherwise. A style overriding
    // HoldsControlCache answers this with it.
    static constexpr int32_t kCacheAsked = ZAttachmentTable<16>::kFree;
    virtual int32_t ControlCacheTag() { return kCacheAsked; }
    virtual int32_t HandleInputEvent(ZControl* control, ZInputEvent& event) = 0;
    virtual void UpdateInversion(ZControl* control) { (void)control; }
    virtual bool PaintControl(ZControl* control, ZDrawer* drawer) = 0;
    virtual void DetachControlCache(ZControl* control) = 0;
    // The control's cache kept through a release that changes no size or
    // font: it is left as one made again would be.
    virtual void KeepControlCache(ZControl* control) { (void)control; }
    virtual void SpareHook(ZControl* control) { (void)control; }
    virtual double GetTrackerValue(ZControl* control, int32_t coordinate) = 0;
    virtual ZRect GetTrackerRect(ZControl* control) = 0;
    virtual ZRect GetVTrackerRect(ZControl* control) = 0;
    virtual void MeasureKnobTexts(ZControl* control, int32_t& extraWidth, int32_t& extraHeight) {
        (void)control;
        extraWidth = extraHeight = 0;
    }
    virtual ZColor GetValueColor(ZControl* control, bool flag) {
        (void)control, (void)flag;
        return ZColor(0);
    }
    virtual ZColor GetSelectorColor(ZControl* control, bool flag) {
        (void)control, (void)flag;
        return ZColor(0);
    }
    virtual ZColor GetBarMeterColor(ZControl* control) {
        (void)control;
        return ZColor(0);
    }
    virtual bool ScrollBarClick(ZControl* scrollBar, ZInputEvent& event) = 0;
    virtual int32_t ScrollBarHitTest(ZControl* scrollBar, ZPoint point) = 0;
    virtual void PaintItemCheck(ZControl* control, ZDrawer* drawer, uint32_t itemFlags,
                                const ZRect& rect) = 0;
    virtual bool PaintItemBackground(ZControl* control, ZDrawer* drawer, const ZRect& rect,
                                     uint32_t itemFlags, bool isCurrent) = 0;
    virtual void PaintTreeBox(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t x, int32_t y,
                              bool open) = 0;
    virtual void PaintTreeLine(ZControl* control, ZDrawer* drawer, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2) = 0;
    virtual bool PaintTab(ZControl* control, ZDrawer* drawer, const ZRect& rect, bool flag) = 0;
    virtual bool PaintMenuBarItem(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t index,
                                  bool flag) = 0;
    virtual void PaintSplitter(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t index,
                               bool flag) = 0;

    // The drawer's contrast question is the style's AdjustColor.
    ZColor GetContrastColor(ZColor color, ZDrawerControl* control, uint8_t state) final {
        return AdjustColor(color, AsControl(control), state);
    }

    // The control a drawer paints for, when it is one of ours.
    static ZControl* AsControl(ZDrawerControl* control);

    std::atomic<int32_t> referenceCount{0}; // changed under the window manager's lock
    void* GetOwner() const { return owner_; }
    ZString styleFolderOverride;

protected:
    void* owner_ = nullptr; // the window module that made the style, not owned
};

// A measuring pass asks every control for its scaled style several times;
// while one runs (ZScaledStylePass, gui/tree/ZControl.h), the answer for a
// window and its style is kept. Whatever may give a window another scaled
// style for the same style says so here: a window's or the system's scale
// changed, a style's scaled copies dropped, read again for another scale,
// or a style deleted.
void NoteScaledStylesChanged();
