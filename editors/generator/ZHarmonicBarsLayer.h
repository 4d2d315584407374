#pragma once
// ZHarmonicBarsLayer: the harmonic magnitudes or phases of a signal
// generator as bars in a graph editor, harmonics along x. Octaves (the 1st,
// 2nd, 4th, 8th harmonic ...) stand out on a background of their own and
// carry turned labels ("Fundamental", "+1 oct", ...), whose images are kept
// between paints. A left drag sets the bars it crosses; with Ctrl it moves
// the bar under the press finely (0.1 % of the range a pixel, the pointer
// held still); the right button resets or offers the default menu, as the
// global "RightClickDefault" says.

#include <cstdint>
#include <map>
#include <memory>

#include "base/ZEvent.h"
#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "editors/graph/ZGraphLayer.h"
#include "graphics/ZAlphaMask.h"

class ZHarmonicBarsLayer : public ZValueGraphLayer {
public:
    static constexpr int32_t kPointerCount = 16;
    struct PointerState {
        bool leftHeld = false;
        bool rightHeld = false;
        int32_t lockedIndex = -1;
    };
    // A turned label and the text it shows.
    struct CachedLabel {
        ZAlphaMask mask;
        ZString text;
    };

    ZHarmonicBarsLayer();
    ~ZHarmonicBarsLayer() override;

    void Paint(ZGraphEditor* editor, ZDrawer* drawer) override;
    int32_t OnEvent(ZGraphEditor* editor, ZInputEvent& event) override;
    int32_t GetCursorAt(ZGraphEditor* editor, ZPoint point, ZControl* window) override;

    // The bar back at the default, announced, the editor invalidated.
    void ResetValue(ZGraphEditor* editor, int32_t index);
    // The label of harmonic j: "Fundamental", "+n oct" on octaves, else empty.
    static ZString LabelOf(int32_t j);
    int32_t Count() const { return count ? *count : 0; }
    // The harmonic under the x fraction, or -1.
    int32_t HarmonicAt(double fraction) const;
    const CachedLabel* FindLabel(int32_t j) const;
    // How often a label image was rendered, for the cache's tests.
    int32_t labelRenders = 0;

    float* values = nullptr;
    int32_t* count = nullptr;
    double minimum = 0, maximum = 1;
    double defaultValue = 0;
    int32_t steps = 1;
    int32_t barColourIndex = 1, highlightColourIndex = 4;
    uint8_t barAlpha = 220;
    std::map<int32_t, std::unique_ptr<CachedLabel>> labelCache;
    PointerState pointers[kPointerCount];
    ZPoint lastPoint;
    ZEvent<ZNotifyEventArgs> changed; // argument: the harmonic index

private:
    void Notify(int32_t index);
    int32_t OnLeftDrag(ZGraphEditor* editor, ZInputEvent& event, PointerState& state, ZPoint at, int32_t k);
    int32_t OnRightRule(ZGraphEditor* editor, ZInputEvent& event, PointerState& state, int32_t k);
    void PaintLabel(ZDrawer* drawer, int32_t j, const ZRect& rect, ZColor barColour, int32_t inset);
};
