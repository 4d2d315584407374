#pragma once
// ZDrawerToZBitmap: the drawer that renders in software into a ZBitmap, the
// target. Every drawing operation catches at its boundary (CatchAll), draws
// nothing into a missing, empty or paletted target, and sets the target's
// changed flag once when it writes pixels. On a target with a system bitmap
// the blits in AlphaBlend (the stretch in Copy too), and the shapes in Copy
// or in AlphaBlend of alpha 240 or more (the curved ones only with
// useSystemCurves), go through the device (graphics/software/ZGdi.h); every
// other case runs the mode's loop.
//
// Built: the frame, the clip slots, the plain, pattern, masked,
// stretched, one-axis, rotated and arc blits, the aligned text, the
// rectangle shapes, the lines, circles, polygons and graphs: every operation.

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
    void AlignedTextOutKept(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout, ZColor color,
                            ZBlendMode mode, ZKeptTextLayout& kept) override;
    // The lines (ZDrawerLines.cpp) are one pixel wide whatever the pen's
    // width. A run: the first LineTo or LineToF after EndLineTo only places
    // its pen (the target's penPosition or penPositionF), each later one
    // draws from its pen to the point and moves the pen there. Both raise
    // the shared run counter, EndLineTo clears it.
    void LineTo(const ZPoint& point, const ZPen& pen) override;
    void Line(const ZPoint& from, const ZPoint& to, const ZPen& pen) override;
    void LineToF(ZPointD point, const ZPen& pen) override;
    void LineF(ZPointD from, ZPointD to, const ZPen& pen) override;
    void EndLineTo() override { lineRunCount = 0; }
    // All the runs at once, with the pixels of their LineToF calls.
    void LineToFRuns(const ZPointD* points, const int32_t* ends, int32_t runs, const ZPen& pen) override;
    // Markers and handles made before go to their groups together, the
    // others to their own calls (ZDrawerShapes.cpp).
    void DrawSmallShapes(const ZSmallShape* shapes, int32_t count, ZBlendMode mode) override;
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
    // The circles (ZDrawerShapes.cpp) go through the device like the rounded
    // rectangles; the ring paints nothing above a radius of 46340.
    void Circle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override;
    void FillCircle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override;
    void FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor color, ZBlendMode mode) override;
    // Through the run segments, moving the target's pen positions.
    void PolyLine(const ZPointArray& points, const ZPen& pen, const ZPoint& offset) override;
    void PolyLineF(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) override;
    // The non-zero rule; double vertices truncated toward zero, and a vertex
    // that is not finite or leaves the 32-bit range fills nothing.
    void FillPolygon(const ZPointArray& points, ZColor color, ZBlendMode mode, const ZPoint& offset) override;
    void FillPolygon(const ZPointDArray& points, ZColor color, ZBlendMode mode,
                     const ZPoint& offset) override;
    // PolyLineF through this drawer's interface.
    void PaintHorizontalPolyLine(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) override;
    // Close the curve with points of their own and fill it through this
    // drawer's FillPolygon; the curve is given back with its count and
    // points, also when the fill or the colour source throws.
    void PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& colors, ZBlendMode mode,
                              const ZPoint& offset) override;
    void PaintHorizontalIntervalGraph(ZPointDArray& upper, const ZPointDArray& lower, ZColor color,
                                      ZBlendMode mode, const ZPoint& offset) override;
    // All four bytes, inside the clip; no mode.
    void SetPixel(const ZPoint& point, ZColor color) override;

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
