#pragma once
// ZDrawerProxy: the drawer a control paints with when it draws straight
// into its window's drawer. Every coordinate is shifted by the control's
// origin before it is passed on; the size is the control's. The style
// questions (icons, fonts, colours, metrics, scaling, state) are answered
// by the drawer base for the control, through its window's scaled style.

#include <memory>

#include "graphics/ZDrawer.h"

class ZControl;
class ZStyle;

class ZDrawerProxy : public ZDrawer {
public:
    // A proxy for the control (may be null) and style that draws into inner
    // (not owned; without one it has no surface and draws nothing).
    ZDrawerProxy(ZControl* control, ZStyle* style, ZDrawer* inner);
    // The proxy the control paints with inside its window's drawer: offset
    // by its origin, sized as it is shown, with the halo its style gives it
    // when the control asks for one.
    static std::unique_ptr<ZDrawerProxy> ForControl(ZControl* control, ZDrawer* windowDrawer);

    void SetInner(ZDrawer* drawer) { inner_ = drawer; }
    ZDrawer* GetInner() const { return inner_; }
    void SetOffset(ZPoint offset) { offset_ = offset; }
    ZPoint GetOffset() const { return offset_; }
    // 0 reports the inner drawer's size less the offset.
    void SetSize(int32_t width, int32_t height) { width_ = width, height_ = height; }
    void SetTextShadowAlpha(uint8_t alpha) { textShadowAlpha = alpha; }

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    ZRect GetClipRect() override;
    void SetClipRect(const ZRect& rect) override;
    void PatBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha, ZBlendMode mode) override;
    void BitBlt(ZRect rect, const ZBitmap& source, ZPoint origin, uint8_t alpha, ZBlendMode mode) override;
    void AlphaMask(ZRect rect, const ZAlphaMask& mask, ZPoint origin, ZColor color, ZBlendMode mode) override;
    using ZDrawer::StretchBlt;
    void StretchBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                    ZBlendMode mode) override;
    void StretchBlt(ZRectD rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                    ZBlendMode mode) override;
    void StretchBltH(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                     ZBlendMode mode) override;
    void StretchBltV(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                     ZBlendMode mode) override;
    void RotatedBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, float angle, uint8_t alpha,
                    ZBlendMode mode) override;
    void StretchBltArc(ZRect rect, const ZBitmap& source, ZRect sourceRect, double angle1, double angle2,
                       uint8_t alpha, ZBlendMode mode) override;
    void AlignedTextOut(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout, ZColor color,
                        ZBlendMode mode) override;
    void AlignedTextOutKept(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout, ZColor color,
                            ZBlendMode mode, ZKeptTextLayout& kept) override;
    void LineTo(const ZPoint& point, const ZPen& pen) override;
    void Line(const ZPoint& from, const ZPoint& to, const ZPen& pen) override;
    void LineToF(ZPointD point, const ZPen& pen) override;
    void LineF(ZPointD from, ZPointD to, const ZPen& pen) override;
    void EndLineTo() override;
    // The runs' points moved by the offset, on to the inner drawer at once.
    void LineToFRuns(const ZPointD* points, const int32_t* ends, int32_t runs, const ZPen& pen) override;
    void Rectangle(ZRect rect, ZColor color, ZBlendMode mode) override;
    void FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) override;
    void FillRectangleGradient(ZRect rect, ZColor first, ZColor second, int32_t direction,
                               ZBlendMode mode) override;
    void RoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) override;
    void FillRoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) override;
    void Circle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override;
    void FillCircle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override;
    void FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor color, ZBlendMode mode) override;
    void PolyLine(const ZPointArray& points, const ZPen& pen, const ZPoint& offset) override;
    void PolyLineF(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) override;
    void FillPolygon(const ZPointArray& points, ZColor color, ZBlendMode mode, const ZPoint& offset) override;
    void FillPolygon(const ZPointDArray& points, ZColor color, ZBlendMode mode,
                     const ZPoint& offset) override;
    void PaintHorizontalPolyLine(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) override;
    void PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& colors, ZBlendMode mode,
                              const ZPoint& offset) override;
    void PaintHorizontalIntervalGraph(ZPointDArray& upper, const ZPointDArray& lower, ZColor color,
                                      ZBlendMode mode, const ZPoint& offset) override;
    void SetPixel(const ZPoint& point, ZColor color) override;

private:
    ZRect Shift(ZRect r) const {
        return ZRect{r.left + offset_.x, r.top + offset_.y, r.right + offset_.x, r.bottom + offset_.y};
    }
    ZPoint Shift(ZPoint p) const { return ZPoint{p.x + offset_.x, p.y + offset_.y}; }
    ZPointD Shift(ZPointD p) const { return ZPointD{p.x + offset_.x, p.y + offset_.y}; }

    ZDrawer* inner_;
    ZPoint offset_;
    int32_t width_ = 0, height_ = 0;
};
