/*
 * Turns drawing calls into text that a test can compare as strings. An override formats its
 * coordinates with a Text overload, and Add appends the line to `calls`, so the list keeps the
 * order in which the code under test drew. Bitmaps, masks, colours, pens, alpha and blend modes
 * are dropped, so calls that differ only in those record the same line. Size and clip are plain
 * state that the drawing code reads back, and changing the clip leaves no record. Nothing here
 * empties the list: to look at a second pass alone, clear `calls` first.
 */
#pragma once
// ZRecordingDrawer: a drawer with a size and a clip rectangle that draws
// nothing and records, as text, each drawing call with the coordinates it
// received ("FillRectangle 1,2,3,4").

#include <string>
#include <vector>

#include "graphics/ZDrawer.h"

class ZRecordingDrawer : public ZDrawer {
public:
    // The clip starts as the whole area with inclusive right and bottom edges: 100 by 50 gives
    // 0,0,99,49, and a width of 0 gives a right edge of -1.
    ZRecordingDrawer(int32_t width, int32_t height, ZDrawerControl* control = nullptr,
                     ZDrawerStyle* style = nullptr)
        : ZDrawer(control, style), width(width), height(height), clip{0, 0, width - 1, height - 1} {}

    std::vector<std::string> calls;
    int32_t width, height;
    ZRect clip;

    // Writes the four edges, not a width and height, so expected texts must use right and bottom.
    static std::string Text(const ZRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    static std::string Text(const ZPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // "%g" keeps six significant digits and no trailing zeros: 2.50 becomes "2.5" and 1234567
    // becomes "1.23457e+06". Points that differ only beyond that record alike.
    static std::string Text(const ZPointD& p) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g,%g", p.x, p.y);
        return buffer;
    }
    // The space is added even when `where` is empty, so EndLineTo records "EndLineTo " with a
    // trailing blank that a comparison must include.
    void Add(const char* what, const std::string& where) { calls.push_back(std::string(what) + " " + where); }

    using ZDrawer::StretchBlt;
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    ZRect GetClipRect() override { return clip; }
    // Takes the rectangle as it is, without cutting it to the area. The recording calls never
    // consult it: a rectangle outside the clip is still recorded, uncut.
    void SetClipRect(const ZRect& rect) override { clip = rect; }
    void PatBlt(ZRect r, const ZBitmap&, ZRect, uint8_t, ZBlendMode) override { Add("PatBlt", Text(r)); }
    void BitBlt(ZRect r, const ZBitmap&, ZPoint, uint8_t, ZBlendMode) override { Add("BitBlt", Text(r)); }
    void AlphaMask(ZRect r, const ZAlphaMask&, ZPoint, ZColor, ZBlendMode) override {
        Add("AlphaMask", Text(r));
    }
    void StretchBlt(ZRect r, const ZBitmap&, ZRect, uint8_t, ZBlendMode) override {
        Add("StretchBlt", Text(r));
    }
    void StretchBltH(ZRect r, const ZBitmap&, ZRect, uint8_t, ZBlendMode) override {
        Add("StretchBltH", Text(r));
    }
    void StretchBltV(ZRect r, const ZBitmap&, ZRect, uint8_t, ZBlendMode) override {
        Add("StretchBltV", Text(r));
    }
    void RotatedBlt(ZRect r, const ZBitmap&, ZRect, float, uint8_t, ZBlendMode) override {
        Add("RotatedBlt", Text(r));
    }
    void StretchBltArc(ZRect r, const ZBitmap&, ZRect, double, double, uint8_t, ZBlendMode) override {
        Add("StretchBltArc", Text(r));
    }
    void AlignedTextOut(const ZFont&, ZRect r, const ZString&, uint8_t, ZColor, ZBlendMode) override {
        Add("AlignedTextOut", Text(r));
    }
    void LineTo(const ZPoint& p, const ZPen&) override { Add("LineTo", Text(p)); }
    void Line(const ZPoint& a, const ZPoint& b, const ZPen&) override {
        Add("Line", Text(a) + " " + Text(b));
    }
    void LineToF(ZPointD p, const ZPen&) override { Add("LineToF", Text(p)); }
    void LineF(ZPointD a, ZPointD b, const ZPen&) override { Add("LineF", Text(a) + " " + Text(b)); }
    void EndLineTo() override { Add("EndLineTo", ""); }
    void Rectangle(ZRect r, ZColor, ZBlendMode) override { Add("Rectangle", Text(r)); }
    void FillRectangle(ZRect r, ZColor, ZBlendMode) override { Add("FillRectangle", Text(r)); }
    void FillRectangleGradient(ZRect r, ZColor, ZColor, int32_t, ZBlendMode) override {
        Add("FillRectangleGradient", Text(r));
    }
    void RoundRectangle(ZRect r, int32_t, ZColor, ZBlendMode) override { Add("RoundRectangle", Text(r)); }
    void FillRoundRectangle(ZRect r, int32_t, ZColor, ZBlendMode) override {
        Add("FillRoundRectangle", Text(r));
    }
    // Only the centre is kept, so two circles of different size around one point give the same
    // line.
    void Circle(ZPoint c, int32_t, ZColor, ZBlendMode) override { Add("Circle", Text(c)); }
    void FillCircle(ZPoint c, int32_t, ZColor, ZBlendMode) override { Add("FillCircle", Text(c)); }
    void FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor, ZBlendMode) override {
        Add("FillTriangle", Text(a) + " " + Text(b) + " " + Text(c));
    }
    // Records the last argument alone, not the points of the array: lines of different shape with
    // the same `o` read the same.
    void PolyLine(const ZPointArray&, const ZPen&, const ZPoint& o) override { Add("PolyLine", Text(o)); }
    void PolyLineF(const ZPointDArray&, const ZPen&, const ZPoint& o) override { Add("PolyLineF", Text(o)); }
    void FillPolygon(const ZPointArray&, ZColor, ZBlendMode, const ZPoint& o) override {
        Add("FillPolygon", Text(o));
    }
    // Recorded with an F so that a test can tell this overload from the one with integer points.
    void FillPolygon(const ZPointDArray&, ZColor, ZBlendMode, const ZPoint& o) override {
        Add("FillPolygonF", Text(o));
    }
    void PaintHorizontalPolyLine(const ZPointDArray&, const ZPen&, const ZPoint& o) override {
        Add("PaintHorizontalPolyLine", Text(o));
    }
    void PaintHorizontalGraph(ZPointDArray&, int32_t, ZColorSource&, ZBlendMode, const ZPoint& o) override {
        Add("PaintHorizontalGraph", Text(o));
    }
    void PaintHorizontalIntervalGraph(ZPointDArray&, const ZPointDArray&, ZColor, ZBlendMode,
                                      const ZPoint& o) override {
        Add("PaintHorizontalIntervalGraph", Text(o));
    }
    void SetPixel(const ZPoint& p, ZColor) override { Add("SetPixel", Text(p)); }
};
