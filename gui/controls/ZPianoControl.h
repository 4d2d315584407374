#pragma once
// ZPianoControl: a keyboard of MIDI notes (128 keys by default, key 0 the C
// of octave -1) on which the user marks keys with the mouse. One selected
// key is marked, a shared integer an owner binds; or an owner hands it
// per-key marks, and per-key highlights (notes that sound). The keyboard
// fits its width (style 0), keeps its natural size and scrolls with two
// border buttons (style 1), or is scrolled and zoomed by a horizontal zoomer
// (style 2 without, 3 with zoom buttons; higher styles behave as 3). The
// wheel scrolls and, with Ctrl, zooms.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZColor.h"
#include "base/ZEvent.h"
#include "gui/tree/ZControl.h"
#include "values/ZValue.h"

class ZRepeaterButton;
class ZZoomer;

// A colour of the style by index, unless the explicit colour has alpha.
struct ZPianoColor {
    int32_t index = 0;
    ZColor color{0};
};

class ZPianoControl : public ZControl {
public:
    enum ScrollingStyle : int32_t { kFitted = 0, kBorderButtons = 1, kZoomer = 2, kZoomerWithButtons = 3 };
    static constexpr int32_t kOctaveWidth = 112;
    static constexpr int32_t kMaxZoom = 16;

    // Where each of an octave's 12 keys ends, in pixels at zoom 1 and scale
    // 1: its upper strip (x0), the white part below (x1); and which are black.
    static const int32_t kUpperEdges[12];
    static const int32_t kLowerEdges[12];
    static const bool kBlackKeys[12];

    ZPianoControl(ZControl* parent, const ZString& name, int32_t scrollingStyle);
    ~ZPianoControl() override;

    // Width: 1 when a zoomer scrolls, else the keyboard at its zoom; height
    // the scale of 56 plus keyHeight.
    void MeasureContent(int32_t& width, int32_t& height) override;
    uint8_t GetResizable(uint8_t* bits) override;
    void UpdateStyle() override;
    void Paint(ZDrawer* drawer) override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    int32_t OnEvent(ZInputEvent& event) override;

    // Binds or sets the selected key; when it changed, repaints and, with
    // ensureVisible, scrolls it into view.
    void BindSelectedKey(const ZValueRef<int32_t>& key, bool ensureVisible);
    // Scrolls so that the key is in view, centred when it was outside.
    void EnsureKeyVisible(int32_t key);
    // The view's start, in pixels at zoom 1.
    void ScrollTo(int32_t position);
    int32_t GetScrollPosition();
    // Tells the zoomer the keyboard's length and the page the client shows.
    void UpdateZoomer();
    // The key whose hit rectangle of the last painting holds the point
    // (control coordinates); -1 for none.
    int32_t KeyAtPoint(ZPoint point) const;
    // Marks or selects the key under the point, then posts keyClicked.
    void ClickKey(ZPoint point);

    // Per-key marks: an owner's array of at least keyCount bytes (kept by the
    // owner), or one the piano makes and frees. None returns to selectedKey.
    void UseMarks(uint8_t* shared);
    uint8_t* CreateMarks();
    void UseHighlights(uint8_t* shared);
    uint8_t* CreateHighlights();

    ZZoomer* GetZoomer() const { return zoomer; }
    ZRepeaterButton* GetLeftButton() const { return leftButton; }
    ZRepeaterButton* GetRightButton() const { return rightButton; }
    bool IsFitted() const { return fitted; }
    // The full keyboard's length in pixels at zoom 1.
    int32_t GetKeyboardLength() const;

    int32_t hotKey = -1;
    ZValueRef<int32_t> scrollPosition{0}; // used without a zoomer
    ZValueRef<int32_t> selectedKey{0};    // the marked key without marks
    ZValueRef<int32_t> zoom{1};           // 1 to 16, changed through the zoomer's requests
    std::vector<ZRect> upperRects;        // hit areas of the last painting
    std::vector<ZRect> lowerRects;        // empty for black keys
    uint8_t* marks = nullptr;
    uint8_t* highlights = nullptr;
    const char* const* octaveNames = nullptr; // one per octave, instead of "C-1", "C0", ...
    ZEvent<ZNotifyEventArgs> keyClicked;      // posted after every left press on the keyboard
    ZPianoColor markColor{kColorRed};
    ZPianoColor highlightColor{kColorBlue};
    ZPianoColor markHighlightColor{kColorGreen};
    bool showLabels = true;
    bool centerSelectedKey = false; // a layout pass scrolls the selected key into view
    int32_t firstOctave = -1;
    int32_t keyCount = 128;
    int32_t keyHeight = 0; // when positive, the keys take only the lowest part of the client

private:
    struct Geometry;
    int32_t Scale(int32_t length) const;
    void PaintKeys(ZDrawer& drawer, const Geometry& g);
    void PaintLabel(ZDrawer& drawer, const Geometry& g, int32_t octave, int32_t right);
    ZColor KeyColor(ZDrawer& drawer, int32_t key, uint8_t shapeAlpha) const;
    void OnBorderButton(ZControlEventArgs& args);
    void OnZoomInRequested(ZNotifyEventArgs& args);
    void OnZoomOutRequested(ZNotifyEventArgs& args);
    int32_t OnWheel(ZInputEvent& event);

    ZZoomer* zoomer = nullptr; // children, owned through the tree
    ZRepeaterButton* leftButton = nullptr;
    ZRepeaterButton* rightButton = nullptr;
    std::unique_ptr<uint8_t[]> ownedMarks_;
    std::unique_ptr<uint8_t[]> ownedHighlights_;
    bool fitted = false;
    bool zoomerStyle = false;
};
