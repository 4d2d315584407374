#pragma once
// ZTestStyle: a style whose data the test sets (scale, metrics, colours,
// borders per control type, caption heights) and that records which
// controls it was asked to paint. It has no resources and paints nothing.
// ZTestStyleOn puts the same over another base of ZStyleRules (the textured
// base: tests/support/ZTexturedTestStyle.h).

#include <vector>

#include "gui/tree/ZControl.h"
#include "gui/tree/ZStyleRules.h"

template <class Base> class ZTestStyleOn : public Base {
public:
    ZTestStyleOn() {
        for (int32_t i = 0; i < kStyleColorCount; ++i)
            this->colors[i] = ZColor(0xFF000000u | (uint32_t)(i * 0x111111));
    }

    // --- Settable data beyond the base's ---
    ZPoint frameBorders[kControlTypeCount] = {};
    ZPoint contentBorders[kControlTypeCount] = {};
    int32_t captionHeights[4] = {0, 10, 14, 20}; // per caption type
    int32_t captionTopBorder = 0;                // added unless for a window
    uint8_t textShadowAlpha = 255;

    // --- What happened ---
    std::vector<ZControl*> painted;
    std::vector<ZControl*> attached;
    std::vector<ZControl*> detached;
    std::vector<ZControl*> collapsedWindows;
    bool paintAnswer = true;

    int32_t GetCaptionMetric(int32_t type, int32_t captionType, bool isWindow) override {
        const bool captioned =
            type == 2 || type == 3 || type == 4 || type == 5 || type == 6 || type == 17 || type == 23;
        if (!captioned || captionType < 1 || captionType > 3) return 0;
        return captionHeights[captionType] + (isWindow ? 0 : captionTopBorder);
    }
    ZPoint GetTypeBorder(int32_t type, int32_t variant) override {
        if (type < 0 || type >= kControlTypeCount) return ZPoint();
        return variant == 0 ? frameBorders[type] : contentBorders[type];
    }

    ZStyleDescription& GetDescription(ZStyleDescription& out) override {
        out.filled = 1;
        out.className = ZString("ZTestStyle");
        return out;
    }
    // Nothing to read: the test sets the data.
    void ReadDefinition(void* owner) override { ZStyle::ReadDefinition(owner); }
    void LoadResources(ZStream&) override {}
    void SetResources(ZResourceLibrary*) override {}
    void SaveResources(ZStream&) override {}
    ZAlphaMask* GetStdIcon(int32_t, ZDrawerControl*, uint8_t) override { return nullptr; }
    ZBitmap* GetStdBitmap(int32_t, ZDrawerControl*, uint8_t) override { return nullptr; }
    // The font of every index; none measures and draws no text.
    ZFont* font = nullptr;
    ZFont* GetFont(int32_t, ZDrawerControl*) override { return font; }
    // The cursor images the test gave, by kind.
    ZCursorBitmap* cursors[32] = {};
    ZCursorBitmap* GetCursorImage(int32_t kind, ZControl*, uint8_t) override {
        return kind >= 0 && kind < 32 ? cursors[kind] : nullptr;
    }
    uint8_t GetTextShadowAlpha(ZDrawerControl*) override { return textShadowAlpha; }
    void CollapseWindowHeight(ZControl* window) override {
        collapsedWindows.push_back(window);
        window->Size.y = 0;
        window->MinimumSize.y = 0;
    }
    ZControl* GetCommandButton(ZCommand*) override { return nullptr; }
    void AttachControlCache(ZControl* control) override { attached.push_back(control); }
    // The input hook answers this for the codes listed in consumedCodes.
    std::vector<int32_t> consumedCodes;
    int32_t HandleInputEvent(ZControl*, ZInputEvent& event) override {
        for (int32_t code : consumedCodes)
            if (code == event.code) return 1;
        return 0;
    }
    bool PaintControl(ZControl* control, ZDrawer*) override {
        painted.push_back(control);
        return paintAnswer;
    }
    void DetachControlCache(ZControl* control) override { detached.push_back(control); }
    // A tracker's track runs from trackStart (position 0) to trackEnd (1);
    // the text rectangles the trackers keep, empty unless the test sets them.
    int32_t trackStart = 0, trackEnd = 0;
    ZRect trackerTextRect{0, 0, -1, -1};
    ZRect vtrackerTextRect{0, 0, -1, -1};
    double GetTrackerValue(ZControl*, int32_t x) override {
        return trackEnd == trackStart ? 0 : (double)(x - trackStart) / (trackEnd - trackStart);
    }
    ZRect GetTrackerRect(ZControl*) override { return trackerTextRect; }
    ZRect GetVTrackerRect(ZControl*) override { return vtrackerTextRect; }
    // Scroll bars are controls of a higher layer: none here.
    bool ScrollBarClick(ZControl*, ZInputEvent&) override { return false; }
    int32_t ScrollBarHitTest(ZControl*, ZPoint) override { return 0; }
    // Item check boxes with their row flags, tree lines and open/close boxes, in painting order.
    struct ItemCheck {
        uint32_t flags;
        ZRect rect;
    };
    struct TreeBox {
        ZRect rect;
        bool open;
    };
    std::vector<ItemCheck> itemChecks;
    std::vector<ZRect> treeLines; // from (left, top) to (right, bottom)
    std::vector<TreeBox> treeBoxes;
    void PaintItemCheck(ZControl*, ZDrawer*, uint32_t flags, const ZRect& rect) override {
        itemChecks.push_back({flags, rect});
    }
    bool PaintItemBackground(ZControl*, ZDrawer*, const ZRect&, uint32_t, bool) override { return false; }
    void PaintTreeBox(ZControl*, ZDrawer*, const ZRect& rect, int32_t, int32_t, bool open) override {
        treeBoxes.push_back({rect, open});
    }
    void PaintTreeLine(ZControl*, ZDrawer*, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        treeLines.push_back(ZRect{x1, y1, x2, y2});
    }
    bool PaintTab(ZControl*, ZDrawer*, const ZRect&, bool) override { return false; }
    bool PaintMenuBarItem(ZControl*, ZDrawer*, const ZRect&, int32_t, bool) override { return false; }
    // Each splitter bar painted: its rectangle, 1 between rows or 2 between columns, highlighted.
    struct SplitterBar {
        ZRect rect;
        int32_t orientation;
        bool highlighted;
    };
    std::vector<SplitterBar> splitterBars;
    void PaintSplitter(ZControl*, ZDrawer*, const ZRect& rect, int32_t orientation,
                       bool highlighted) override {
        splitterBars.push_back(SplitterBar{rect, orientation, highlighted});
    }
};

class ZTestStyle : public ZTestStyleOn<ZStyleRules> {};
