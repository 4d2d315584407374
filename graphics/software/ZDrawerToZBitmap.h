#pragma once
// ZDrawerToZBitmap: the drawer that renders in software into a ZBitmap, the
// target. Every drawing operation catches at its boundary (CatchAll), draws
// nothing into a missing, empty or paletted target, and sets the target's
// changed flag once when it writes pixels. Mode AlphaBlend into a target with
// a system bitmap goes through the device (graphics/software/ZGdi.h); every
// other case runs the mode's loop.
//
// Built so far: the frame, the clip slots, the plain, pattern, masked,
// stretched, one-axis, rotated and arc blits, the aligned text and the
// rectangle shapes. The other operations draw nothing yet.

#include <cstdint>

#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"

class ZDrawerToZBitmap : public ZDrawer {
public:
    using ZDrawer::StretchBlt;

    // No target: the owner sets it before drawing and keeps it alive.
    explicit ZDrawerToZBitmap(ZDrawerControl* control = nullptr, ZDrawerStyle* style = nullptr);

    void SetTarget(ZBitmap* bitmap) { target = bitmap; }
    ZBitmap* GetTarget() const { return target; }

    // True when the source may be drawn: not empty, and its premultiplied
    // copy for the device made or still current. The copy is a cache of the
    // source's pixels, so a const source gets one too.
    bool PrepareBitmap(const ZBitmap& source);

    // 0 without a drawable target.
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    ZRect GetClipRect() override;
    void SetClipRect(const ZRect& rect) override;
    void PatBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha, ZBlendMode mode) override;
    void BitBlt(ZRect rect, const ZBitmap& source, ZPoint origin, uint8_t alpha, ZBlendMode mode) override;

    // No device path: always the target's pixels.
    void AlphaMask(ZRect rect, const ZAlphaMask& mask, ZPoint origin, ZColor color, ZBlendMode mode) override;
    // Copy goes through the device when both bitmaps have a system bitmap;
    // otherwise bilinear, the source rectangle's corner pixels on the
    // destination's.
    void StretchBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                    ZBlendMode mode) override;
    void StretchBltH(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                     ZBlendMode mode) override;
    void StretchBltV(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                     ZBlendMode mode) override;
    // Neither has a device path.
    void RotatedBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, float angle, uint8_t alpha,
                    ZBlendMode mode) override;
    void StretchBltArc(ZRect rect, const ZBitmap& source, ZRect sourceRect, double angle1, double angle2,
                       uint8_t alpha, ZBlendMode mode) override;
    // The glyphs are cut by the clip only, not by the rectangle.
    void AlignedTextOut(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout, ZColor color,
                        ZBlendMode mode) override;
    // The run counter: LineTo and LineToF raise it, EndLineTo clears it.
    void LineTo(const ZPoint&, const ZPen&) override { ++lineRunCount; }
    void Line(const ZPoint&, const ZPoint&, const ZPen&) override {}
    void LineToF(ZPointD, const ZPen&) override { ++lineRunCount; }
    void LineF(ZPointD, ZPointD, const ZPen&) override {}
    void EndLineTo() override { lineRunCount = 0; }
    // The rectangle shapes (ZDrawerRectangles.cpp) put their own copy of
    // the rectangle in order first. The outline goes through the device in
    // Copy and in AlphaBlend of alpha 240 or more when the target has a
    // system bitmap; the rounded shapes only when useSystemCurves is set too.
    // The fills never do.
    void Rectangle(ZRect rect, ZColor color, ZBlendMode mode) override;
    void FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) override;
    // Strips through this drawer's FillRectangle, coloured from the
    // rectangle's own edge whatever the clip.
    void FillRectangleGradient(ZRect rect, ZColor first, ZColor second, int32_t direction,
                               ZBlendMode mode) override;
    // A negative radius counts as 0.
    void RoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) override;
    void FillRoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) override;
    void Circle(ZPoint, int32_t, ZColor, ZBlendMode) override {}
    void FillCircle(ZPoint, int32_t, ZColor, ZBlendMode) override {}
    void FillTriangle(ZPoint, ZPoint, ZPoint, ZColor, ZBlendMode) override {}
    void PolyLine(const ZPointArray&, const ZPen&, const ZPoint&) override {}
    void PolyLineF(const ZPointDArray&, const ZPen&, const ZPoint&) override {}
    void FillPolygon(const ZPointArray&, ZColor, ZBlendMode, const ZPoint&) override {}
    void FillPolygon(const ZPointDArray&, ZColor, ZBlendMode, const ZPoint&) override {}
    void PaintHorizontalPolyLine(const ZPointDArray&, const ZPen&, const ZPoint&) override {}
    void PaintHorizontalGraph(ZPointDArray&, int32_t, ZColorSource&, ZBlendMode, const ZPoint&) override {}
    void PaintHorizontalIntervalGraph(ZPointDArray&, const ZPointDArray&, ZColor, ZBlendMode,
                                      const ZPoint&) override {}
    void SetPixel(const ZPoint&, ZColor) override {}

    // The curved shapes may go to the target's device context (window
    // drawers); 0 for drawers that paint code makes for a bitmap.
    uint8_t useSystemCurves = 0;
    int32_t lineRunCount = 0;

private:
    // The target when it has 32-bit pixels, else null.
    ZBitmap* DrawableTarget() const;
    // StretchBltH and StretchBltV: Loop the mode's loop, tiled the device's
    // banded AlphaBlend.
    template <template <int32_t> class Loop, class Tiled>
    void OneAxisBlt(const char* where, ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                    ZBlendMode mode, Tiled tiled);

    ZBitmap* target = nullptr;
};
