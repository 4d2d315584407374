#pragma once
// ZDrawerOpenGL: the drawer that paints a window through OpenGL (fixed
// function, immediate mode). The window system owns one per native window
// and calls, in this order: AttachToWindow, InitializeForWindow once, then
// for every paint BeginFrame, the paint pass through the drawer, EndFrame;
// GetScreenShot for a picture of the window; ReleaseContext before the
// native window goes; ReleaseAllResources once at GUI shutdown.
//
// Every bitmap and mask is drawn as a textured quad (ZOpenGLTexture), the
// clip rectangle is the scissor rectangle and a blend mode is one of six
// blend functions. Between BeginFrame and EndFrame the drawer's context is
// current on the GUI thread; outside a frame no context is.
//
// Thin lines are smoothed by OpenGL; filled round shapes get soft edges
// from coverage masks up to radius 64 and from a feathered rim above.

#include <array>
#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZDrawer.h"
#include "platform/gl/GLContext.h"

class ZDrawerWindow;
class ZOpenGLTexture;
struct ZPolygonEdge;

class ZDrawerOpenGL : public ZDrawer {
public:
    using ZDrawer::StretchBlt;

    ZDrawerOpenGL(ZDrawerControl* control = nullptr, ZDrawerStyle* style = nullptr);
    ~ZDrawerOpenGL() override;

    // --- Contexts and frames ---

    // The library and the window attributes; the window system calls it
    // before it makes a window that is to carry a context. False with the
    // last error text set on failure.
    bool PrepareWindows();
    bool AttachToWindow(platform::gl::NativeWindow window);
    // Makes the process-wide hidden window and global context on first use,
    // then the window's own context sharing the global one's textures.
    // False with the last error text set on failure.
    bool CreateContext(platform::gl::NativeWindow window);
    // Once per window after a successful attach: maximum texture size,
    // extension loader, framebuffer object (not in GPU mode 2). Leaves no
    // context current; a helper thread then draws each way of drawing once
    // in the window's context (unless WarmUpContexts is off), stopped when
    // the context is next made current.
    void InitializeForWindow(ZDrawerWindow* window, int32_t gpuMode);
    static bool WarmUpContexts;
    // Makes the window's context current (when there is one), then deletes
    // the pending texture names.
    void MakeCurrent();
    void ReleaseContext();
    // 0 no usable framebuffer object, 1 bound and unchanged, 2 bound and
    // (re)sized.
    int32_t PrepareFramebuffer();
    void BeginFrame(ZSize logicalSize, const double scale[2]);
    void EndFrame();
    // Ends a frame whose paint changed only the rectangle (logical pixels,
    // inclusive) of the kept framebuffer object: only that rectangle is
    // copied into the window, without a swap, when the window already shows
    // the rest of that frame (a frame repainted whole, scaled, overlaid or
    // captured, or a library without the partial copy, presents whole).
    void EndFrame(const ZRect& changed);
    // Fills the target at the physical size and returns true when the
    // window's pixels can be read now (from the framebuffer object).
    // Without one the back buffer is only defined before a swap: the
    // capture is armed, the next EndFrame fills the target before it
    // presents, and the caller must paint that frame; returns false.
    bool GetScreenShot(ZBitmap& target);
    bool IsCaptureArmed() const { return capture != nullptr; }
    // Every texture, the pending names, the global context and the hidden
    // window.
    static void ReleaseAllResources();

    bool HoldsContext() const { return context != nullptr; }
    bool HasFramebuffer() const { return framebuffer != 0; }
    const ZString& GetLastError() const { return lastError; }
    ZSize GetPhysicalSize() const { return {physicalWidth, physicalHeight}; }
    ZSize GetFramebufferTextureSize() const { return {framebufferWidth, framebufferHeight}; }
    uint32_t GetFramebufferTexture() const { return framebufferTexture; }
    // The drawer that answers the style questions and keeps the control state
    // (the window's software drawer); without one they answer from this
    // drawer's own style.
    void SetInnerDrawer(ZDrawer* drawer) { inner = drawer; }

    // --- The drawing interface ---

    int32_t GetWidth() override { return physicalWidth; }
    int32_t GetHeight() override { return physicalHeight; }
    ZAlphaMask* GetIcon(int32_t index) override;
    ZBitmap* GetBitmap(int32_t index) override;
    ZFont* GetFont(int32_t index) override;
    ZColor GetColor(int32_t index) override;
    ZColor AdjustColor(ZColor color) override;
    int32_t GetMetric(int32_t index) override;
    int32_t ScaleX(int32_t length) override;
    int32_t ScaleY(int32_t length) override;
    uint8_t GetControlState() override;
    void SetControlState(uint8_t state) override;
    ZRect GetClipRect() override { return clip; }
    // Not clamped to the surface.
    void SetClipRect(const ZRect& rect) override;
    void PatBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha, ZBlendMode mode) override;
    void BitBlt(ZRect rect, const ZBitmap& source, ZPoint origin, uint8_t alpha, ZBlendMode mode) override;
    void AlphaMask(ZRect rect, const ZAlphaMask& mask, ZPoint origin, ZColor color, ZBlendMode mode) override;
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
    // A run holds glBegin open until EndLineTo: a later pen's width and
    // mode wait for the next run, its colour goes with each vertex.
    void LineTo(const ZPoint& point, const ZPen& pen) override;
    void Line(const ZPoint& from, const ZPoint& to, const ZPen& pen) override;
    void LineToF(ZPointD point, const ZPen& pen) override;
    void LineF(ZPointD from, ZPointD to, const ZPen& pen) override;
    void EndLineTo() override;
    void Rectangle(ZRect rect, ZColor color, ZBlendMode mode) override;
    void FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) override;
    void FillRectangleGradient(ZRect rect, ZColor first, ZColor second, int32_t direction,
                               ZBlendMode mode) override;
    void RoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) override;
    // Corners up to radius 64 from masks made once per radius, larger ones
    // from a strip of vertical spans.
    void FillRoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) override;
    void Circle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override;
    // Up to radius 64 a mask made once per radius; larger a polygon with a
    // one-pixel feathered rim.
    void FillCircle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override;
    // Each corner moved half a pixel outwards along its edges.
    void FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor color, ZBlendMode mode) override;
    void PolyLine(const ZPointArray& points, const ZPen& pen, const ZPoint& offset) override;
    // Wider than one pixel: a solid band with a soft fringe on each side.
    void PolyLineF(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) override;
    // Any outline, covering the pixels the software drawer covers.
    void FillPolygon(const ZPointArray& points, ZColor color, ZBlendMode mode, const ZPoint& offset) override;
    void FillPolygon(const ZPointDArray& points, ZColor color, ZBlendMode mode,
                     const ZPoint& offset) override;
    void PaintHorizontalPolyLine(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) override;
    // A non-uniform source gives the baseline its base colour at each position.
    void PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& colors, ZBlendMode mode,
                              const ZPoint& offset) override;
    // As many pairs as both curves hold.
    void PaintHorizontalIntervalGraph(ZPointDArray& upper, const ZPointDArray& lower, ZColor color,
                                      ZBlendMode mode, const ZPoint& offset) override;
    // Alpha blending whatever the mode.
    void SetPixel(const ZPoint& point, ZColor color) override;

    // n points of a quarter circle of radius r, ends left out, into the arc
    // buffers: (r sin, r cos), or in corner form (r - r cos, r - r sin).
    void BuildQuarterArc(double radius, int32_t n, bool cornerForm);
    // One normal a point into the normals buffer: the bisector of the
    // neighbouring segments' normals (unless they nearly cancel), times width.
    void ComputePolylineNormals(const ZPointDArray& points, double width);
    const ZAlignedArray<double>& GetNormals() const { return normals; }
    const ZAlignedArray<float>& GetVertices() const { return vertices; }
    const ZAlphaMask& GetCornerMask(int32_t radius) const { return cornerMasks[radius - 1]; }
    const ZAlphaMask& GetCircleMask(int32_t radius) const { return circleMasks[radius - 1]; }

    // Sends the clip rectangle as the scissor when it changed since.
    void ApplyScissor();
    // Draws of a frame between two flushes (0: none before its end).
    static int32_t DrawsPerFlush;
    static void SetBlendMode(ZBlendMode mode);
    // The state every frame starts from.
    static void SetFixedState();

private:
    struct TexRect {
        double left, top, right, bottom;
    };
    void CreateGlobalObjects();
    void CreateWindowContext(platform::gl::NativeWindow window);
    void CreateFramebuffer(int32_t gpuMode);
    // The whole framebuffer object drawn into the back buffer, or only the
    // part inside the rectangle (physical pixels).
    void CopyFramebufferToWindow(const ZRect* part = nullptr);
    void DrawFramebufferQuad();
    bool PresentChanged(const ZRect& changed);
    void PaintOverlay();
    void ReadPixels(ZBitmap& target, ZSize size);
    void TakeCapture();
    TexRect TexCoords(const ZOpenGLTexture& texture, const ZRect& source) const;
    void SetFilter(const ZOpenGLTexture& texture, bool enlarged);
    void DrawTexturedQuad(const ZRect& rect, const ZRect& sourceRect, const ZOpenGLTexture* texture,
                          ZBlendMode mode);
    void DrawTexturedQuadF(const ZRectD& rect, const ZRect& sourceRect, const ZOpenGLTexture* texture,
                           ZBlendMode mode);
    void DrawArcFan(const ZRect& rect, const TexRect& t, double low, double high);
    void SetFullRepaint(bool on);
    // Before each drawing call, outside glBegin and glEnd: the scissor, and
    // every DrawsPerFlush draws of a frame a flush, so that the driver's
    // threads rasterise what was drawn while the rest is still being sent.
    void StartDraw();
    void BeginShape(ZColor color, ZBlendMode mode);
    void LineVertex(float x, float y, bool integer, const ZPen& pen);
    // The 4n + 4 points of a circle (quarter arcs of n points between the
    // four axis points), from the top clockwise, into the vertex buffer at
    // every step-th pair from pair start.
    void PutCirclePoints(double cx, double cy, double radius, int32_t n, int32_t start, int32_t step);
    void DrawStrip(const float* vertices, int32_t count, const uint32_t* colors);
    // The spans of the polygon's edges (sorted in place) inside the clip.
    void FillEdges(ZAlignedArray<ZPolygonEdge>& edges, ZColor color, ZBlendMode mode);

    platform::gl::NativeWindow window = nullptr;
    platform::gl::Context context = nullptr;
    int32_t physicalWidth = 0, physicalHeight = 0;
    int32_t logicalWidth = 0, logicalHeight = 0;
    double scaleX = 1.0, scaleY = 1.0;
    bool scaled = false;
    ZDrawerWindow* owningWindow = nullptr;
    ZRect clip{0, 0, -1, -1};
    bool scissorChanged = false;
    int32_t lineRunCount = 0;
    int32_t drawsSinceFlush = 0; // of this frame
    uint32_t framebuffer = 0;
    uint32_t framebufferTexture = 0;
    int32_t framebufferWidth = 0, framebufferHeight = 0;
    bool frameWhole = true;        // this frame repaints the framebuffer object whole
    bool windowShowsFrame = false; // the window shows the framebuffer object's last frame whole
    // Reused by the shapes, never shrunk.
    ZAlignedArray<double> arcX, arcY;
    ZAlignedArray<double> normals;                // pairs
    ZAlignedArray<float> vertices, otherVertices; // pairs
    ZAlignedArray<uint32_t> colors;               // bytes R, G, B, A
    std::array<ZAlphaMask, 64> cornerMasks;       // radius k + 1
    std::array<ZAlphaMask, 64> circleMasks;       // radius k + 1
    ZDrawer* inner = nullptr;                     // not owned
    ZBitmap* capture = nullptr;                   // not owned; filled by the next EndFrame
    ZString lastError;
};

// The hidden 1 x 1 window whose context carries the process-wide one.
// Throws "Could not create temporary background window." when none can be
// made.
platform::gl::NativeWindow CreateBackgroundWindow();
// Destroys such a window; nothing for none.
void DestroyBackgroundWindow(platform::gl::NativeWindow window);
