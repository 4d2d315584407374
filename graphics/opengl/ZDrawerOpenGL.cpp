// ZDrawerOpenGL: the drawing operations: clip and scissor, blend functions,
// the textured blits, the text, the single pixel.

#include "graphics/opengl/ZDrawerOpenGL.h"

#include <algorithm>
#include <cmath>

#include "base/ZException.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "graphics/opengl/ZOpenGLTexture.h"
#include "platform/gl/GL.h"

namespace gl = platform::gl;

namespace {

void SendColor(ZColor color) {
    gl::Color4ub(color.R(), color.G(), color.B(), color.A());
}

// White leaves the texture's own colours as they are when it is multiplied by the current colour,
// so only the alpha fades the picture.
void SendBlitColor(uint8_t alpha) {
    gl::Color4ub(255, 255, 255, alpha);
}

} // namespace

// --- Style questions and control state: the inner drawer answers, or the own style without one ---

ZAlphaMask* ZDrawerOpenGL::GetIcon(int32_t index) {
    // The qualified call goes straight to the base class; an unqualified one would be dispatched
    // back here and recurse without end. The same holds for the forwarding methods that follow.
    return inner ? inner->GetIcon(index) : ZDrawer::GetIcon(index);
}

ZBitmap* ZDrawerOpenGL::GetBitmap(int32_t index) {
    return inner ? inner->GetBitmap(index) : ZDrawer::GetBitmap(index);
}

ZFont* ZDrawerOpenGL::GetFont(int32_t index) {
    return inner ? inner->GetFont(index) : ZDrawer::GetFont(index);
}

ZColor ZDrawerOpenGL::GetColor(int32_t index) {
    return inner ? inner->GetColor(index) : ZDrawer::GetColor(index);
}

ZColor ZDrawerOpenGL::AdjustColor(ZColor color) {
    return inner ? inner->AdjustColor(color) : ZDrawer::AdjustColor(color);
}

int32_t ZDrawerOpenGL::GetMetric(int32_t index) {
    return inner ? inner->GetMetric(index) : ZDrawer::GetMetric(index);
}

int32_t ZDrawerOpenGL::ScaleX(int32_t length) {
    return inner ? inner->ScaleX(length) : ZDrawer::ScaleX(length);
}

int32_t ZDrawerOpenGL::ScaleY(int32_t length) {
    return inner ? inner->ScaleY(length) : ZDrawer::ScaleY(length);
}

uint8_t ZDrawerOpenGL::GetControlState() {
    return inner ? inner->GetControlState() : ZDrawer::GetControlState();
}

// Writes to the same drawer that GetControlState reads from, so a state set here is the one
// answered there.
void ZDrawerOpenGL::SetControlState(uint8_t state) {
    if (inner)
        inner->SetControlState(state);
    else
        ZDrawer::SetControlState(state);
}

// --- Shared steps ---

void ZDrawerOpenGL::SetClipRect(const ZRect& rect) {
    // Only records the clip. ApplyScissor sends it with the next draw, so several changes between
    // two draws cost one GL call, and setting the same rectangle costs none.
    if (rect == clip) return;
    clip = rect;
    scissorChanged = true;
}

// Turns the clip, with inclusive edges counted from the top, into GL's origin and size counted
// from the bottom. With a height of 600 and rows 10 to 19, the scissor starts at 600 - 1 - 19 =
// 580 and is 10 high. The result also depends on the framebuffer, the scale and the heights, but
// only the flag triggers a new calculation, so code that changes those must set it.
void ZDrawerOpenGL::ApplyScissor() {
    if (!scissorChanged) return;
    scissorChanged = false;
    ZRect r = clip;
    int32_t height = framebuffer ? logicalHeight : physicalHeight;
    // A framebuffer is addressed in logical pixels; a scaled window needs its clip converted to
    // physical ones.
    if (!framebuffer && scaled) {
        r = ZRect{RoundToNearest(r.left * scaleX), RoundToNearest(r.top * scaleY),
                  RoundToNearest(r.right * scaleX), RoundToNearest(r.bottom * scaleY)};
        height = physicalHeight;
    }
    // An empty clip shows nothing; a negative size would be refused and
    // leave the previous scissor in force.
    gl::Scissor(r.left, height - 1 - r.bottom, std::max(0, r.right - r.left + 1),
                std::max(0, r.bottom - r.top + 1));
}

void ZDrawerOpenGL::StartDraw() {
    // Mesa's software driver rasterises a frame only when it is flushed: a
    // window's whole frame was sent in 30-40 ms with the other processor
    // idle, then rasterised in 15-20 ms more before the swap.
    if (DrawsPerFlush > 0 && ++drawsSinceFlush >= DrawsPerFlush) {
        drawsSinceFlush = 0;
        gl::Flush();
    }
    ApplyScissor();
}

void ZDrawerOpenGL::SetBlendMode(ZBlendMode mode) {
    switch (mode) {
    case kBlendModulate:
        // The destination is multiplied by the source: white leaves it, black blackens it. The
        // source alpha does not weaken the effect.
        gl::BlendFunc(GL_ZERO, GL_SRC_COLOR);
        break;
    case kBlendCopy:
        gl::BlendFunc(GL_ONE, GL_ZERO);
        break;
    case kBlendInvert:
        // Gives source times (1 - destination), so a white source inverts what is there and a
        // black one gives black.
        gl::BlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        break;
    case kBlendAdd:
        // Adds the source weighted by its alpha to an unweakened destination; GL holds the sum at
        // full brightness.
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case kBlendSubtract:
        // Gives destination times (1 - source), a darkening rather than a true difference: 200
        // under a source of 51 becomes 200 * 0.8 = 160.
        gl::BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        break;
    default: // the other modes, None included, blend by alpha
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

// Rectangles name their last pixel, while texture coordinates name edges, hence the added one:
// pixels 0 to 15 span the edges 0 to 16.
ZDrawerOpenGL::TexRect ZDrawerOpenGL::TexCoords(const ZOpenGLTexture& d, const ZRect& s) const {
    return TexRect{d.U(s.left), d.V(s.top), d.U(s.right + 1.0), d.V(s.bottom + 1.0)};
}

// Acts on the texture currently bound, so the bind must come first. GL keeps the filter with the
// texture object, and the same texture may be drawn at another size next time, so both filters are
// set on each draw. Nearest needs the texture's permission and enlargement in both directions;
// stretching along one axis only stays linear.
void ZDrawerOpenGL::SetFilter(const ZOpenGLTexture& d, bool enlarged) {
    const GLint filter = (d.flags & ZOpenGLTexture::kNearestAllowed) && enlarged ? GL_NEAREST : GL_LINEAR;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

void ZDrawerOpenGL::DrawTexturedQuad(const ZRect& r, const ZRect& s, const ZOpenGLTexture* d,
                                     ZBlendMode mode) {
    // Without a texture nothing is drawn, and neither the flush counter nor the scissor is
    // touched.
    if (!d) return;
    StartDraw();
    SetBlendMode(mode);
    gl::BindTexture(GL_TEXTURE_2D, d->name);
    // Both rectangles have inclusive edges, so the missing ones cancel out and equal sizes do not
    // count as enlarged.
    SetFilter(*d, r.right - r.left > s.right - s.left && r.bottom - r.top > s.bottom - s.top);
    const TexRect t = TexCoords(*d, s);
    // The half pixels cover the destination pixels whole under the
    // model-view's half-pixel shift.
    gl::Begin(GL_QUADS);
    gl::TexCoord2f((float)t.left, (float)t.top);
    // A rectangle from 0 to 9 runs from -0.5 to 9.5 and so covers ten pixels. The current colour
    // applies to all four corners and is not set here, so callers send it beforehand.
    gl::Vertex2f(r.left - 0.5f, r.top - 0.5f);
    gl::TexCoord2f((float)t.right, (float)t.top);
    gl::Vertex2f(r.right + 0.5f, r.top - 0.5f);
    gl::TexCoord2f((float)t.right, (float)t.bottom);
    gl::Vertex2f(r.right + 0.5f, r.bottom + 0.5f);
    gl::TexCoord2f((float)t.left, (float)t.bottom);
    gl::Vertex2f(r.left - 0.5f, r.bottom + 0.5f);
    gl::End();
    // Unbinding keeps this texture from affecting later primitives that send no texture
    // coordinates, such as the point in SetPixel.
    gl::BindTexture(GL_TEXTURE_2D, 0);
}

void ZDrawerOpenGL::DrawTexturedQuadF(const ZRectD& r, const ZRect& s, const ZOpenGLTexture* d,
                                      ZBlendMode mode) {
    if (!d) return;
    StartDraw();
    SetBlendMode(mode);
    gl::BindTexture(GL_TEXTURE_2D, d->name);
    // Asks for more than the integer version does: for source pixels 0 to 15, a destination from 0
    // to 16 gives 16 > 16 and stays linear, while one reaching 16.5 counts as enlarged.
    SetFilter(*d, r.right - r.left > s.right - s.left + 1 && r.bottom - r.top > s.bottom - s.top + 1);
    const TexRect t = TexCoords(*d, s);
    gl::Begin(GL_QUADS);
    gl::TexCoord2f((float)t.left, (float)t.top);
    gl::Vertex2f((float)(r.left - 0.5), (float)(r.top - 0.5));
    gl::TexCoord2f((float)t.right, (float)t.top);
    gl::Vertex2f((float)(r.right + 0.5), (float)(r.top - 0.5));
    gl::TexCoord2f((float)t.right, (float)t.bottom);
    gl::Vertex2f((float)(r.right + 0.5), (float)(r.bottom + 0.5));
    gl::TexCoord2f((float)t.left, (float)t.bottom);
    gl::Vertex2f((float)(r.left - 0.5), (float)(r.bottom + 0.5));
    gl::End();
    gl::BindTexture(GL_TEXTURE_2D, 0);
}

// --- Blits ---

void ZDrawerOpenGL::PatBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                           ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::PatBlt", [&] {
        SendBlitColor(alpha);
        // The blits that repeat the picture pass true here, the others false. Their coordinates
        // then count from 0 instead of from the source rectangle's corner: a 16 pixel wide tile
        // over 100 pixels gets 0 to 99 and shows 6.25 times.
        const ZOpenGLTexture* d = ZOpenGLTexture::Get(source, sourceRect, true);
        // One texel a pixel, repeating from the destination's corner.
        DrawTexturedQuad(rect, ZRect{0, 0, rect.right - rect.left, rect.bottom - rect.top}, d, mode);
    });
}

void ZDrawerOpenGL::BitBlt(ZRect rect, const ZBitmap& source, ZPoint origin, uint8_t alpha, ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::BitBlt", [&] {
        // Cuts the destination to what the source has right of and below the origin. With a source
        // 50 wide, origin.x 10 and rect.left 100, the right edge is at most 100 + 50 - 10 - 1 =
        // 139, which is 40 pixels. The source rectangle is then derived from the cut one, so both
        // have the same size and nothing is scaled.
        rect.right = std::min(rect.right, rect.left + source.GetWidth() - origin.x - 1);
        rect.bottom = std::min(rect.bottom, rect.top + source.GetHeight() - origin.y - 1);
        ZRect sourceRect{origin.x, origin.y, origin.x + rect.right - rect.left,
                         origin.y + rect.bottom - rect.top};
        SendBlitColor(alpha);
        const ZOpenGLTexture* d = ZOpenGLTexture::Get(source, sourceRect, false);
        DrawTexturedQuad(rect, sourceRect, d, mode);
    });
}

void ZDrawerOpenGL::AlphaMask(ZRect rect, const ZAlphaMask& mask, ZPoint origin, ZColor color,
                              ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::AlphaMask", [&] {
        // Edges are inclusive, so the two rectangles miss each other only when the smaller right
        // edge lies left of the larger left one: with a clip ending at 99, a mask starting at 100
        // gives 99 < 100 and is skipped. Testing before ZOpenGLTexture::Get spares hidden glyphs
        // of a long text the texture lookup.
        if (std::min(rect.right, clip.right) < std::max(rect.left, clip.left) ||
            std::min(rect.bottom, clip.bottom) < std::max(rect.top, clip.top))
            return;
        rect.right = std::min(rect.right, rect.left + mask.GetWidth() - origin.x - 1);
        rect.bottom = std::min(rect.bottom, rect.top + mask.GetHeight() - origin.y - 1);
        const ZRect sourceRect{origin.x, origin.y, origin.x + rect.right - rect.left,
                               origin.y + rect.bottom - rect.top};
        // The mask takes its colour from the vertex colour, so one texture serves text of any
        // colour.
        SendColor(color);
        DrawTexturedQuad(rect, sourceRect, ZOpenGLTexture::Get(mask), mode);
    });
}

void ZDrawerOpenGL::StretchBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                               ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::StretchBlt", [&] {
        SendBlitColor(alpha);
        const ZOpenGLTexture* d = ZOpenGLTexture::Get(source, sourceRect, false);
        // Unlike BitBlt, neither rectangle is cut: the whole source rectangle is spread over the
        // whole destination.
        DrawTexturedQuad(rect, sourceRect, d, mode);
    });
}

void ZDrawerOpenGL::StretchBlt(ZRectD rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                               ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::StretchBlt", [&] {
        SendBlitColor(alpha);
        const ZOpenGLTexture* d = ZOpenGLTexture::Get(source, sourceRect, false);
        DrawTexturedQuadF(rect, sourceRect, d, mode);
    });
}

void ZDrawerOpenGL::StretchBltH(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                                ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::StretchBltH", [&] {
        SendBlitColor(alpha);
        const ZOpenGLTexture* d = ZOpenGLTexture::Get(source, sourceRect, true);
        // The width stretched, the rows repeated one texel a pixel.
        DrawTexturedQuad(rect, ZRect{0, 0, sourceRect.right - sourceRect.left, rect.bottom - rect.top}, d,
                         mode);
    });
}

void ZDrawerOpenGL::StretchBltV(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                                ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::StretchBltV", [&] {
        SendBlitColor(alpha);
        const ZOpenGLTexture* d = ZOpenGLTexture::Get(source, sourceRect, true);
        // The counterpart of StretchBltH. For a source 4 wide and 30 high over a destination 100
        // wide, the columns run from 0 to 99 and repeat 25 times, while the rows 0 to 29 are
        // stretched over the height.
        DrawTexturedQuad(rect, ZRect{0, 0, rect.right - rect.left, sourceRect.bottom - sourceRect.top}, d,
                         mode);
    });
}

void ZDrawerOpenGL::RotatedBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, float angle,
                               uint8_t alpha, ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::RotatedBlt", [&] {
        SendBlitColor(alpha);
        const ZOpenGLTexture* d = ZOpenGLTexture::Get(source, sourceRect, false);
        // Checked here because TexCoords and SetFilter below take the texture by reference.
        if (!d) return;
        StartDraw();
        SetBlendMode(mode);
        const TexRect t = TexCoords(*d, sourceRect);
        gl::BindTexture(GL_TEXTURE_2D, d->name);
        // Judged by the unrotated rectangle; the angle has no influence on the filter.
        SetFilter(*d, rect.right - rect.left > sourceRect.right - sourceRect.left &&
                          rect.bottom - rect.top > sourceRect.bottom - sourceRect.top);
        // The centre and half sizes include the half pixel borders: for 0 to 9 the centre is 4.5
        // and the half width 5, so an angle of 0 gives the corners -0.5 and 9.5 that
        // DrawTexturedQuad uses.
        const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
        const double hw = (rect.right - rect.left + 1) / 2.0, hh = (rect.bottom - rect.top + 1) / 2.0;
        const double s = std::sin((double)angle), c = std::cos((double)angle);
        auto corner = [&](double u, double v, double x, double y) {
            gl::TexCoord2f((float)u, (float)v);
            // The angle is in radians. As y grows downwards, a positive one turns
            // counter-clockwise on the screen: at a quarter turn the middle of the right side
            // moves to the top.
            gl::Vertex2f((float)(cx + x * c + y * s), (float)(cy - x * s + y * c));
        };
        gl::Begin(GL_QUADS);
        corner(t.left, t.top, -hw, -hh);
        corner(t.right, t.top, hw, -hh);
        corner(t.right, t.bottom, hw, hh);
        corner(t.left, t.bottom, -hw, hh);
        gl::End();
        gl::BindTexture(GL_TEXTURE_2D, 0);
    });
}

// --- Text, pixel, plain fill ---

void ZDrawerOpenGL::AlignedTextOut(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout,
                                   ZColor color, ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::AlignedTextOut", [&] {
        if (!font.GetFace()) return;
        // The run keeps a bare pointer to the source, so the source must be declared first and
        // outlive it.
        ZPlainTextSource source(text, &font);
        ZTextRun run(rect, source, layout);
        ZTextRunItem item;
        while (run.Next(item)) {
            const ZAlphaMask* mask = item.glyphMask;
            // Blanks and empty glyphs have nothing to paint; the run has already moved the pen
            // past them.
            if (!mask) continue;
            // The rectangle is exactly the mask's size with inclusive edges, so AlphaMask cuts
            // nothing off and only its clip test can drop the glyph.
            AlphaMask(ZRect{item.glyphX, item.glyphY, item.glyphX + mask->GetWidth() - 1,
                            item.glyphY + mask->GetHeight() - 1},
                      *mask, ZPoint{0, 0}, color, mode);
        }
    });
}

void ZDrawerOpenGL::SetPixel(const ZPoint& point, ZColor color) {
    // Also brings a pending clip into force, which the point needs as much as a quad does.
    StartDraw();
    SendColor(color);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::Begin(GL_POINTS);
    // No half pixel is taken off here: the model-view shift moves the whole coordinate to the
    // pixel's centre.
    gl::Vertex2f((float)point.x, (float)point.y);
    gl::End();
}

// --- The arc: a fan from the centre to the rectangle's border ---

namespace {

// A corner of the fan: its place on the screen and the texture coordinate that belongs to it.
struct FanPoint {
    double x, y, u, v;
};

// The direction of an angle (from straight down, clockwise on the screen)
// projected onto the unit square, and the octant of the border it meets:
// 0 and 7 bottom, 1 and 2 left, 3 and 4 top, 5 and 6 right.
int32_t Octant(double angle) {
    // The factor is 4 / pi, so each octant is 45 degrees: an angle of 2.0 gives 2.55 and thus
    // octant 2. The clamp puts a full turn, which would give 8, into octant 7.
    return std::clamp((int32_t)std::floor(angle * 1.2732395447351628), 0, 7);
}

double Sign(double v) {
    return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
}

FanPoint EdgePoint(const ZRect& r, double ul, double vt, double ur, double vb, double angle) {
    double s = std::sin(angle), c = std::cos(angle);
    // So close to a diagonal both parts are set to exactly 1 or -1, so the point falls on the
    // corner whichever of the two adjoining octants is chosen.
    if (std::fabs(std::fabs(s) - std::fabs(c)) < 1e-8) {
        s = Sign(s);
        c = Sign(c);
    } else if (std::fabs(s) < std::fabs(c)) {
        // Dividing by the larger part makes it 1 or -1 and leaves the smaller one as the position
        // along that side.
        s /= std::max(std::fabs(c), 1e-10);
    } else {
        c /= std::max(std::fabs(s), 1e-10);
    }
    // Fractions of the rectangle from the left and the top. Angle 0 gives 0.5 and 1, the middle of
    // the bottom; a quarter turn gives 0 and 0.5, the middle of the left side. Where the sine is
    // half the cosine, fx is 0.25, a quarter of the way along the bottom.
    const double fx = 0.5 - s / 2, fy = 0.5 + c / 2;
    const double w = r.right - r.left, h = r.bottom - r.top;
    // The octant picks the side, whose own coordinate is fixed and lies half a pixel outside; the
    // fraction sets the place along it. The texture coordinate uses the same fraction, so the
    // picture stays undistorted.
    switch (Octant(angle)) {
    case 1:
    case 2:
        return {r.left - 0.5, r.top + h * fy + 0.5, ul, vt + (vb - vt) * fy};
    case 3:
    case 4:
        return {r.left + w * fx - 0.5, r.top - 0.5, ul + (ur - ul) * fx, vt};
    case 5:
    case 6:
        return {r.right + 0.5, r.top + h * fy - 0.5, ur, vt + (vb - vt) * fy};
    default:
        return {r.left + w * fx + 0.5, r.bottom + 0.5, ul + (ur - ul) * fx, vb};
    }
}

// The border's corners and edge middles, counter to the screen's clock from
// the bottom-left: fractions of the rectangle and half-pixel offsets.
constexpr double kCorners[8][4] = {
    {0, 1, -0.5, 0.5}, {0, 0.5, -0.5, 0}, {0, 0, -0.5, -0.5}, {0.5, 0, 0, -0.5},
    {1, 0, 0.5, -0.5}, {1, 0.5, 0.5, 0},  {1, 1, 0.5, 0.5},   {0.5, 1, 0, 0.5},
};

void SendFanPoint(const FanPoint& p) {
    gl::TexCoord2f((float)p.u, (float)p.v);
    gl::Vertex2f((float)p.x, (float)p.y);
}

} // namespace

void ZDrawerOpenGL::DrawArcFan(const ZRect& r, const TexRect& t, double low, double high) {
    const double w = r.right - r.left, h = r.bottom - r.top;
    gl::Begin(GL_TRIANGLE_FAN);
    // The pivot shared by all triangles of the fan. Texture, blending and colour must be in force
    // already; this method sends vertices only.
    SendFanPoint({r.left + w / 2, r.top + h / 2, (t.left + t.right) / 2, (t.top + t.bottom) / 2});
    SendFanPoint(EdgePoint(r, t.left, t.top, t.right, t.bottom, low));
    const int32_t last = std::min((int32_t)std::floor(high * 1.2732395447351628), 7);
    // Entry k of the table is the border point where octant k ends. Sending the ends between the
    // two angles keeps the fan on the border; a direct line would cut the corners off. From 0 to
    // 3.0, last is 3, so the bottom-left corner, the left middle and the top-left corner go
    // between the two edge points. Angles are expected between 0 and a full turn, because octants
    // are clamped rather than wrapped.
    for (int32_t k = Octant(low); k < last; ++k) {
        const double* c = kCorners[k];
        SendFanPoint({r.left + w * c[0] + c[2], r.top + h * c[1] + c[3], t.left + (t.right - t.left) * c[0],
                      t.top + (t.bottom - t.top) * c[1]});
    }
    SendFanPoint(EdgePoint(r, t.left, t.top, t.right, t.bottom, high));
    gl::End();
}

void ZDrawerOpenGL::StretchBltArc(ZRect rect, const ZBitmap& source, ZRect sourceRect, double angle1,
                                  double angle2, uint8_t alpha, ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::StretchBltArc", [&] {
        SendBlitColor(alpha);
        const ZOpenGLTexture* d = ZOpenGLTexture::Get(source, sourceRect, false);
        if (!d) return;
        StartDraw();
        SetBlendMode(mode);
        // The order of the angles does not matter, so an arc cannot run across the bottom: 6.0 and
        // 0.5 give the large sector from 0.5 to 6.0.
        const double low = std::min(angle1, angle2), high = std::max(angle1, angle2);
        // An arc without extent draws nothing; leaving before the bind means there is no texture
        // to unbind.
        if (high - low < 1e-10) return;
        const TexRect t = TexCoords(*d, sourceRect);
        gl::BindTexture(GL_TEXTURE_2D, d->name);
        SetFilter(*d, rect.right - rect.left > sourceRect.right - sourceRect.left &&
                          rect.bottom - rect.top > sourceRect.bottom - sourceRect.top);
        // The texture is laid out over the full rectangle, so the arc reveals a sector of the
        // picture instead of squeezing the picture into it.
        DrawArcFan(rect, t, low, high);
        gl::BindTexture(GL_TEXTURE_2D, 0);
    });
}
