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

// A cursor image with its hot spot, kept by the style per cursor kind. A
// window system keeps the native cursor it makes from the image in the
// attachment slots, so that each image is turned into one only once.
struct ZCursorBitmap {
    ZBitmap* bitmap = nullptr;
    ZPoint hotSpot;
    int32_t alphaThreshold = 50; // pixels below it are transparent
    ZAttachmentTable<8> attachments;
};

struct ZStyleDescription {
    int32_t kind = 0;
    int32_t filled = 0;
    ZString className;
    ZString description;
};

// Colour indexes of GetColor; 5 to 9 are their dark-text alternatives.
enum ZStyleColor : int32_t {
    kColorText = 0,
    kColorShape = 1,
    kColorRed = 2,
    kColorGreen = 3,
    kColorBlue = 4
};
constexpr int32_t kStyleColorCount = 10;
constexpr int32_t kStyleMetricCount = 50;
constexpr int32_t kControlTypeCount = 25;

// Metric indexes that the control base reads.
enum ZStyleMetric : int32_t {
    kMetricDefLayoutSpace = 4,
    kMetricDefGridLayoutSpace = 5,
    kMetricWindowBorderSizeX = 24,
    kMetricWindowBorderSizeY = 25,
};

class ZStyle : public ZEventReceiver, public ZDrawerStyle {
public:
    ZStyle() = default;
    ZStyle(const ZStyle&) = delete;
    ZStyle& operator=(const ZStyle&) = delete;

    ~ZStyle() override;                                                    // 0
    virtual ZStyleDescription& GetDescription(ZStyleDescription& out) = 0; // 1
    virtual void LoadResources(ZStream& stream) = 0;                       // 2
    virtual ZStyle* GetScaledStyle(ZControl* window) {
        (void)window;
        return this;
    }                                                                 // 3
    virtual void SetResources(ZResourceLibrary* library) = 0;         // 4
    virtual void SaveResources(ZStream& stream) = 0;                  // 5
    virtual ZString& GetStyleFolder(ZString& out);                    // 6
    virtual void EnumerateStyles(ZStringArray& out) { (void)out; }    // 7
    virtual void LoadSettings(ZXMLItem& settings) { (void)settings; } // 8
    virtual void SaveSettings(ZXMLItem& settings) { (void)settings; } // 9
    virtual bool SettingsEqual(ZXMLItem& settings) {
        (void)settings;
        return false;
    }                                                            // 10
    virtual ZStyle* Clone();                                     // 11
    virtual void ReadDefinition(void* owner) { owner_ = owner; } // 12
    virtual ZControl* CreateSettingsPanel(ZControl* parent) {
        (void)parent;
        return nullptr;
    } // 13
    // 14 to 18 are the drawer's questions (ZDrawerStyle): GetStdIcon,
    // GetStdBitmap, GetFont, then GetCursorImage, then GetColor.
    ZAlphaMask* GetStdIcon(int32_t index, ZDrawerControl* control, uint8_t state) override = 0; // 14
    ZBitmap* GetStdBitmap(int32_t index, ZDrawerControl* control, uint8_t state) override = 0;  // 15
    ZFont* GetFont(int32_t index, ZDrawerControl* control) override = 0;                        // 16
    // The style's image of a cursor kind (it keeps the record); none when it has none.
    virtual ZCursorBitmap* GetCursorImage(int32_t kind, ZControl* control, uint8_t state) = 0; // 17
    ZColor GetColor(int32_t index, ZDrawerControl* control, uint8_t state) override = 0;       // 18
    virtual ZColor GetOverlayColor(ZControl* window) {
        (void)window;
        return ZColor(0);
    }                                                                            // 19
    virtual ZColor AdjustColor(ZColor color, ZControl* control, uint8_t state) { // 20
        (void)control, (void)state;
        return color;
    }
    int32_t GetMetric(int32_t index) override = 0; // 21
    uint8_t GetTextShadowAlpha(ZDrawerControl* control) override {
        (void)control;
        return 255;
    }                                                                                        // 22
    virtual void SetCaptionTop(ZControl* control, ZRect& rect) = 0;                          // 23
    virtual int32_t AddBorderWidth(ZControl* control, bool vertical, int32_t length) = 0;    // 24
    virtual int32_t RemoveBorderWidth(ZControl* control, bool vertical, int32_t length) = 0; // 25
    virtual int32_t GetClientRect(ZControl* control, ZRect& frame, ZRect& client) = 0;       // 26
    virtual bool IsTooSmallForCaption(ZControl* control, ZSize size) = 0;                    // 27
    virtual ZSize GetBorderOverhang(ZControl* control) = 0;                                  // 28
    virtual ZPoint GetLayoutBorder(ZControl* control) {
        (void)control;
        return ZPoint();
    }                                                                                             // 29
    virtual ZSize GetMinimumSize(ZControl* control) = 0;                                          // 30
    virtual void CollapseWindowHeight(ZControl* window) = 0;                                      // 31
    virtual ZControl* GetCommandButton(ZCommand* command) = 0;                                    // 32
    int32_t ScaleX(int32_t length) override { return ScaleLength(length, GetScale()); }           // 33
    int32_t ScaleY(int32_t length) override { return ScaleLength(length, GetScale()); }           // 34
    virtual double GetScale() { return 1.0; }                                                     // 35
    virtual ZSize GetSizeForClient(ZControl* control, ZSize client, int32_t variant) = 0;         // 36
    virtual void AttachControlCache(ZControl* control) = 0;                                       // 37
    virtual int32_t HandleInputEvent(ZControl* control, ZInputEvent& event) = 0;                  // 38
    virtual void UpdateInversion(ZControl* control) { (void)control; }                            // 39
    virtual bool PaintControl(ZControl* control, ZDrawer* drawer) = 0;                            // 40
    virtual void DetachControlCache(ZControl* control) = 0;                                       // 41
    virtual void SpareHook(ZControl* control) { (void)control; }                                  // 42
    virtual double GetTrackerValue(ZControl* control, int32_t coordinate) = 0;                    // 43
    virtual ZRect GetTrackerRect(ZControl* control) = 0;                                          // 44
    virtual ZRect GetVTrackerRect(ZControl* control) = 0;                                         // 45
    virtual void MeasureKnobTexts(ZControl* control, int32_t& extraWidth, int32_t& extraHeight) { // 46
        (void)control;
        extraWidth = extraHeight = 0;
    }
    virtual ZColor GetValueColor(ZControl* control, bool flag) {
        (void)control, (void)flag;
        return ZColor(0);
    } // 47
    virtual ZColor GetSelectorColor(ZControl* control, bool flag) {
        (void)control, (void)flag;
        return ZColor(0);
    } // 48
    virtual ZColor GetBarMeterColor(ZControl* control) {
        (void)control;
        return ZColor(0);
    }                                                                         // 49
    virtual bool ScrollBarClick(ZControl* scrollBar, ZInputEvent& event) = 0; // 50
    virtual int32_t ScrollBarHitTest(ZControl* scrollBar, ZPoint point) = 0;  // 51
    virtual void PaintItemCheck(ZControl* control, ZDrawer* drawer, uint32_t itemFlags,
                                const ZRect& rect) = 0; // 52
    virtual bool PaintItemBackground(ZControl* control, ZDrawer* drawer, const ZRect& rect,
                                     uint32_t itemFlags,
                                     bool isCurrent) = 0; // 53
    virtual void PaintTreeBox(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t x, int32_t y,
                              bool open) = 0; // 54
    virtual void PaintTreeLine(ZControl* control, ZDrawer* drawer, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2) = 0;                                                  // 55
    virtual bool PaintTab(ZControl* control, ZDrawer* drawer, const ZRect& rect, bool flag) = 0; // 56
    virtual bool PaintMenuBarItem(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t index,
                                  bool flag) = 0; // 57
    virtual void PaintSplitter(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t index,
                               bool flag) = 0; // 58

    // The drawer's contrast question is slot 20.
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
