#pragma once
// ZDrawer: the drawing interface through which every control paints, made
// for one control and one paint pass. The software drawer renders into a
// ZBitmap, the OpenGL drawer into a window.
//
// Drawing operations (BitBlt onwards) never throw to their caller: each
// implementation catches at its boundary (CatchAll in base/ZException.h). The
// clip operations and the style queries do not catch.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZColor.h"
#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "graphics/ZDrawerServices.h"
#include "graphics/ZImage.h"
#include "graphics/ZTextLayout.h"

class ZAlphaMask;
class ZBitmap;
class ZFont;
class ZKeptTextLayout;

// The attributes of a line.
struct ZPen {
    ZColor color;
    int32_t width = 1;
    int32_t blendMode = kBlendAlphaBlend; // ZBlendMode
};

// A destination in floating-point pixels.
struct ZRectD {
    double left = 0, top = 0, right = 0, bottom = 0;
};

using ZPointArray = ZSmallArray<ZPoint, 32, true>;
using ZPointDArray = ZSmallArray<ZPointD, 32, true>;

// A small shape of a batch: FillRectangle's rectangle, or FillCircle's or
// Circle's centre and radius.
struct ZSmallShape {
    enum Kind : int32_t { kFillRectangle, kFillCircle, kCircle };
    Kind kind = kFillRectangle;
    ZColor color;
    ZRect rect;
    ZPoint centre;
    int32_t radius = 0;
};

// Colours of a horizontal graph by position along its curve (0 at its start).
class ZColorSource {
public:
    virtual ~ZColorSource() = default;
    // True when the curve colour equals the base colour.
    virtual bool IsUniform() const = 0;
    virtual ZColor& GetCurveColor(ZColor& out, float position) = 0;
    virtual ZColor& GetBaseColor(ZColor& out, float position) = 0;
    // Multiplies both alphas by the factor, limited to 0..255 and truncated.
    virtual void ScaleAlpha(float factor) = 0;
};

// AlignedTextOut takes the layout flags of graphics/ZTextLayout.h.

// Directions of FillRectangleGradient and FillRectangleGradientMirrored.
enum ZGradientDirection : int32_t { kGradientLeftToRight = 1, kGradientTopToBottom = 2 };

// Kinds of FillGradient, in the order style definitions name them.
enum ZGradientKind : int32_t {
    kGradientVertical = 0,
    kGradientVerticalInverted,
    kGradientVerticalDouble,
    kGradientVerticalDoubleInverted,
    kGradientHorizontal,
    kGradientHorizontalInverted,
    kGradientHorizontalDouble,
    kGradientHorizontalDoubleInverted,
};

// Shapes of PaintFrame, in the order style definitions name them.
enum ZFrameShape : int32_t {
    kFrameNormal = 0,
    kFrameRound,
    kFrameRoundExterior,
    kFrameRoundLeftLine,
    kFrameRoundRightLine,
    kFrameRoundLeftRightLine,
    kFrameRoundTopLine,
    kFrameRoundBottomLine,
    kFrameRoundTopBottomLine,
    kFrameTriangle,
    kFrameTriangleExterior,
};

// How a frame is painted: a fill and a border in one of eleven shapes.
struct ZFrameStyle {
    ZRect rect; // outer rectangle, inclusive
    ZBlendMode borderMode = kBlendAlphaBlend;
    ZBlendMode fillMode = kBlendAlphaBlend;
    int32_t borderWidth = 1;
    int32_t cornerSize = 0; // radius of a round shape, chamfer of a triangle
    ZColor borderColor;     // alpha 0: no border
    ZColor fillColor;       // alpha 0: no fill
    ZColor fillColor2;      // equal to fillColor: a plain fill; else the gradient's second colour
    int32_t gradientKind = kGradientVertical; // a ZGradientKind, see FillGradient
    int32_t shape = kFrameNormal;             // a ZFrameShape, see PaintFrame
};

class ZDrawer {
public:
    // Remembers the control and its style (neither owned), the control's
    // state flags as they are now, and the halo strength the style gives the
    // control's text when the control wants a halo. Without a style the
    // queries get the defaults of ZDrawerStyle and no halo is drawn.
    ZDrawer(ZDrawerControl* control, ZDrawerStyle* style);
    virtual ~ZDrawer();
    ZDrawer(const ZDrawer&) = delete;
    ZDrawer& operator=(const ZDrawer&) = delete;

    // --- The operations, in slot order ---

    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual ZAlphaMask* GetIcon(int32_t index);
    virtual ZBitmap* GetBitmap(int32_t index);
    // -1 asks for the control's own font.
    virtual ZFont* GetFont(int32_t index);
    virtual ZColor GetColor(int32_t index);
    virtual ZColor AdjustColor(ZColor color);
    virtual int32_t GetMetric(int32_t index);
    virtual int32_t ScaleX(int32_t length);
    virtual int32_t ScaleY(int32_t length);
    virtual uint8_t GetControlState();
    virtual void SetControlState(uint8_t state);
    virtual ZRect GetClipRect() = 0;
    virtual void SetClipRect(const ZRect& rect) = 0;
    // Repeats the source rectangle over the destination.
    virtual void PatBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                        ZBlendMode mode) = 0;
    // A destination-sized area from the source origin, cut to the source.
    virtual void BitBlt(ZRect rect, const ZBitmap& source, ZPoint origin, uint8_t alpha, ZBlendMode mode) = 0;
    // The colour with the mask's values as coverage.
    virtual void AlphaMask(ZRect rect, const ZAlphaMask& mask, ZPoint origin, ZColor color,
                           ZBlendMode mode) = 0;
    virtual void StretchBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                            ZBlendMode mode) = 0;
    // Rounds the destination to whole pixels (ties to even) and stretches.
    virtual void StretchBlt(ZRectD rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                            ZBlendMode mode);
    // AlphaMask and BitBlt with the destination (and colour) by reference;
    // they always forward.
    virtual void AlphaMaskRef(const ZRect& rect, const ZAlphaMask& mask, ZPoint origin, const ZColor& color,
                              ZBlendMode mode) final;
    virtual void BitBltRef(const ZRect& rect, const ZBitmap& source, ZPoint origin, uint8_t alpha,
                           ZBlendMode mode) final;
    virtual void StretchBltH(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                             ZBlendMode mode) = 0;
    virtual void StretchBltV(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                             ZBlendMode mode) = 0;
    // Turned counter-clockwise on the screen by a positive angle (radians).
    virtual void RotatedBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, float angle, uint8_t alpha,
                            ZBlendMode mode) = 0;
    // Only inside the sector between the angles, measured from straight down,
    // clockwise on the screen.
    virtual void StretchBltArc(ZRect rect, const ZBitmap& source, ZRect sourceRect, double angle1,
                               double angle2, uint8_t alpha, ZBlendMode mode) = 0;
    virtual void AlignedTextOut(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout,
                                ZColor color, ZBlendMode mode) = 0;
    virtual void LineTo(const ZPoint& point, const ZPen& pen) = 0;
    virtual void Line(const ZPoint& from, const ZPoint& to, const ZPen& pen) = 0;
    virtual void LineToF(ZPointD point, const ZPen& pen) = 0;
    virtual void LineF(ZPointD from, ZPointD to, const ZPen& pen) = 0;
    virtual void EndLineTo() = 0;
    virtual void Rectangle(ZRect rect, ZColor color, ZBlendMode mode) = 0;
    virtual void FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) = 0;
    // Left to right for kGradientLeftToRight, top to bottom otherwise.
    virtual void FillRectangleGradient(ZRect rect, ZColor first, ZColor second, int32_t direction,
                                       ZBlendMode mode) = 0;
    virtual void RoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) = 0;
    virtual void FillRoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) = 0;
    virtual void Circle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) = 0;
    virtual void FillCircle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) = 0;
    virtual void FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor color, ZBlendMode mode) = 0;
    virtual void PolyLine(const ZPointArray& points, const ZPen& pen, const ZPoint& offset) = 0;
    virtual void PolyLineF(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) = 0;
    virtual void FillPolygon(const ZPointArray& points, ZColor color, ZBlendMode mode,
                             const ZPoint& offset) = 0;
    virtual void FillPolygon(const ZPointDArray& points, ZColor color, ZBlendMode mode,
                             const ZPoint& offset) = 0;
    virtual void PaintHorizontalPolyLine(const ZPointDArray& points, const ZPen& pen,
                                         const ZPoint& offset) = 0;
    // The points may be appended to while drawing but are left as received.
    virtual void PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& colors,
                                      ZBlendMode mode, const ZPoint& offset) = 0;
    virtual void PaintHorizontalIntervalGraph(ZPointDArray& upper, const ZPointDArray& lower, ZColor color,
                                              ZBlendMode mode, const ZPoint& offset) = 0;
    // Stores the colour at a point inside the clip rectangle.
    virtual void SetPixel(const ZPoint& point, ZColor color) = 0;

    // --- Beyond the slots ---

    // AlignedTextOut, which a drawer may draw from the kept layout: laid out
    // there again only when the font, text, flags or the rectangle it ends
    // up at differ from what it holds. The same pixels as AlignedTextOut;
    // drawers that keep nothing simply call it.
    virtual void AlignedTextOutKept(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout,
                                    ZColor color, ZBlendMode mode, ZKeptTextLayout& kept);
    // Runs of LineToF one after another, each ended by EndLineTo: run r
    // through the points from ends[r - 1] (0 for the first) to ends[r]. A
    // curve's pieces in one call, which a drawer may draw at once with the
    // pixels the calls give.
    virtual void LineToFRuns(const ZPointD* points, const int32_t* ends, int32_t runs, const ZPen& pen);
    // The shapes one after another in one mode, as their FillRectangle,
    // FillCircle and Circle calls draw them: markers and handles in one call,
    // which a drawer may draw at once with the pixels the calls give.
    virtual void DrawSmallShapes(const ZSmallShape* shapes, int32_t count, ZBlendMode mode);

    // --- Composite painters, made of the slots above ---

    // By layout: Stretch, HPattern (stretched down, repeated across),
    // VPattern (stretched across, repeated down) or Pattern; bit 2 set draws
    // nothing. Throws for any other layout.
    void DrawBitmapLayout(const ZRect& rect, const ZBitmap& bitmap, const ZRect& sourceRect, uint32_t layout,
                          uint8_t alpha, ZBlendMode mode);
    // A nine-part bitmap: corners at their size (scaled when the destination
    // is too small or scale is not 1), edges and middle by their layouts.
    // Borders are the left-and-right width and the top-and-bottom height.
    void DrawBitmapBorders(const ZRect& rect, const ZBitmap& bitmap, const ZRect& sourceRect, ZSize borders,
                           int32_t middleLayout, int32_t horizontalLayout, int32_t verticalLayout,
                           uint8_t alpha, ZBlendMode mode, double scale);
    // The border sizes for the destination: scaled, and shrunk to fit.
    static void FitBorders(const ZRect& rect, bool& scaled, ZSize& borders, double scale);
    // One-pixel strips inside the clip, across for kGradientLeftToRight, else down;
    // each strip's colour measured from the rectangle's own edge.
    void PaintGradientLine(const ZRect& rect, ZColor first, ZColor second, int32_t direction,
                           ZBlendMode mode);
    // The inverted kinds swap the colours, the double kinds mirror about the
    // middle. Other kinds draw nothing.
    void FillGradient(const ZRect& rect, ZColor first, ZColor second, int32_t kind, ZBlendMode mode);
    void FillRectangleGradientMirrored(const ZRect& rect, ZColor edge, ZColor middle, int32_t direction,
                                       ZBlendMode mode);
    void PaintSideBarsV(const ZFrameStyle& frame, int32_t inset, bool left, bool right);
    void PaintSideBarsH(const ZFrameStyle& frame, int32_t inset, bool top, bool bottom);
    void PaintFrame(const ZFrameStyle& frame);
    // The mask's source rectangle (or the given size of it) in the colour,
    // shrunk with its aspect kept when larger than the destination and placed
    // by the flags: 1 left, 2 right, 4 full width, 8 top, 0x10 bottom, 0x20
    // full height, centred otherwise. At its own size through AlphaMask, else
    // its tinted bitmap stretched. The rectangle drawn, or (0, 0, -1, -1)
    // when there is nothing to draw.
    ZRect DrawAlphaMaskFitted(const ZRect& rect, const ZAlphaMask& mask, const ZRect& sourceRect,
                              uint32_t flags, ZColor color, ZBlendMode mode, const ZSize* size = nullptr);
    // The bitmap as captions fit it (graphics/ZDrawerCaption.cpp): the
    // source's extent (or the given size less one) shrunk with its aspect
    // kept when it exceeds the destination's, placed by the same flags;
    // copied when unscaled, else stretched. The result spans left..left +
    // extent; (0, 0, -1, -1) and nothing drawn for an extent of 0 or less.
    ZRect DrawBitmapFitted(const ZRect& rect, const ZBitmap& bitmap, const ZRect& sourceRect, uint32_t flags,
                           uint8_t alpha, ZBlendMode mode, const ZSize* size = nullptr);
    // The text as every caption draws it: nothing for a colour of alpha 0 or
    // a font without a face; a halo in the inverted colour one pixel right
    // and down first when the font's lines are 11 pixels or more and the
    // halo strength gives it an alpha. Exceptions end the drawing here.
    // With kept layouts (both or neither) the text and its halo are drawn
    // through AlignedTextOutKept.
    void AlignedTextOutWithHalo(const ZFont& font, const ZRect& rect, const ZString& text, uint8_t layout,
                                ZColor color, ZBlendMode mode, ZKeptTextLayout* kept = nullptr,
                                ZKeptTextLayout* keptHalo = nullptr);

    // --- What the drawer was made for ---

    ZDrawerControl* GetControl() const { return control; }
    ZDrawerStyle* GetStyle() const { return style; }
    uint8_t GetTextShadowAlpha() const { return textShadowAlpha; }

private:
    void DrawBitmapCorners(const ZRect& rect, const ZBitmap& bitmap, const ZRect& sourceRect, ZSize source,
                           ZSize size, bool scaled, uint8_t alpha, ZBlendMode mode);
    void PaintFrameFill(const ZFrameStyle& frame);
    void PaintChamferedFrame(const ZFrameStyle& frame);
    void PaintRoundCornerFrame(const ZFrameStyle& frame);

protected:
    ZDrawerStyle& Style() const;

    ZDrawerControl* control;
    ZDrawerStyle* style;
    uint8_t controlState = 0;
    uint8_t textShadowAlpha = 0; // halo strength behind text; 0 draws none
};

// A run of float lines through the points moved by the offset, added to
// what is there (a graph's trace brightens where it crosses itself); fewer
// than two points draw nothing. The run is closed afterwards.
void DrawPolylineOffset(ZDrawer& drawer, const ZPointDArray& points, ZPointD offset, ZColor color);

// Narrows a drawer's clip for a scope and restores it at the end.
class ZDrawerClip {
public:
    ZDrawerClip(ZDrawer* drawer, const ZRect& rect, bool intersect);
    ~ZDrawerClip() { Restore(); }
    ZDrawerClip(const ZDrawerClip&) = delete;
    ZDrawerClip& operator=(const ZDrawerClip&) = delete;

    // With intersect, the rectangle cut to the clip saved at construction (not
    // to an earlier Set's); without, the rectangle itself. An empty result
    // sets nothing-visible and leaves the drawer's clip alone.
    void Set(const ZRect& rect, bool intersect);
    void Restore();
    // Callers skip their drawing while this holds.
    bool IsNothingVisible() const { return nothingVisible; }
    const ZRect& GetSavedRect() const { return saved; }

private:
    ZDrawer* drawer;
    ZRect saved;
    bool nothingVisible = false;
    bool clipSet = false;
};
