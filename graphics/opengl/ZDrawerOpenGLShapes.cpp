// ZDrawerOpenGL: lines, rectangles, round shapes, triangles, polylines,
// polygons and graphs.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "base/ZException.h"
#include "dsp/ZComplexPairs.h"
#include "graphics/opengl/ZDrawerOpenGL.h"
#include "graphics/software/ZPolygonLoops.h"
#include "platform/gl/GL.h"

namespace gl = platform::gl;

namespace {

// Per-vertex colours in OpenGL's byte order R, G, B, A.
uint32_t Opaque(ZColor c) {
    // Red goes into the lowest byte, so on a little-endian machine the bytes lie in memory as R,
    // G, B, A, the order glColorPointer reads. R 0x11, G 0x22, B 0x33, A 0xFF give 0xFF332211. The
    // alpha is the colour's own, so a translucent colour stays translucent.
    return (uint32_t)c.R() | (uint32_t)c.G() << 8 | (uint32_t)c.B() << 16 | (uint32_t)c.A() << 24;
}
uint32_t Transparent(ZColor c) {
    // Only the alpha byte is cleared. Keeping the red, green and blue lets an edge between the two
    // forms fade in alpha alone, without drifting towards black.
    return Opaque(c) & 0x00FFFFFFu;
}

void Send(ZColor c) {
    gl::Color4ub(c.R(), c.G(), c.B(), c.A());
}

ZRect Ordered(ZRect r) {
    // Swaps crossed edges, so callers may take left <= right and top <= bottom as given. All four
    // edges are inclusive.
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

} // namespace

// Sets the state for a shape in one colour. It has to run before glBegin, since OpenGL rejects
// blend state changes between glBegin and glEnd.
void ZDrawerOpenGL::BeginShape(ZColor color, ZBlendMode mode) {
    StartDraw();
    Send(color);
    SetBlendMode(mode);
}

// Fills arcX and arcY with the n points strictly inside a quarter circle; the two end points are
// left to the callers, who put them exactly. The corner form measures from the corner of the
// bounding square, the other form from the centre. Both run from x near 0 to x near the radius.
void ZDrawerOpenGL::BuildQuarterArc(double radius, int32_t n, bool cornerForm) {
    arcX.SetCount(n);
    arcY.SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
        // Dividing by n + 1 keeps the angle off both 0 and 90 degrees. With n = 1 and radius 10
        // the single angle is 45 degrees: about (2.93, 2.93) in corner form and (7.07, 7.07) from
        // the centre.
        const double angle = (i + 1) * (std::numbers::pi / 2) / (n + 1);
        const double s = std::sin(angle), c = std::cos(angle);
        arcX[i] = cornerForm ? radius - radius * c : radius * s;
        arcY[i] = cornerForm ? radius - radius * s : radius * c;
    }
}

// --- Lines ---

void ZDrawerOpenGL::LineVertex(float x, float y, bool integer, const ZPen& pen) {
    // The first vertex opens a strip that stays open across calls until EndLineTo. Width and blend
    // mode cannot change inside glBegin and glEnd, so the whole run keeps those of its first pen;
    // later pens change only the colour.
    if (lineRunCount == 0) {
        BeginShape(pen.color, (ZBlendMode)pen.blendMode);
        gl::LineWidth((float)pen.width);
        gl::Begin(GL_LINE_STRIP);
    } else {
        Send(pen.color);
    }
    // Integer points arrive here as floats, which hold whole numbers exactly up to 16,777,216, so
    // the cast back gives the same coordinate within that range.
    if (integer)
        gl::Vertex2i((int32_t)x, (int32_t)y);
    else
        gl::Vertex2f(x, y);
    ++lineRunCount;
}

void ZDrawerOpenGL::LineTo(const ZPoint& point, const ZPen& pen) {
    LineVertex((float)point.x, (float)point.y, true, pen);
}

void ZDrawerOpenGL::LineToF(ZPointD point, const ZPen& pen) {
    LineVertex((float)point.x, (float)point.y, false, pen);
}

void ZDrawerOpenGL::EndLineTo() {
    // Only an open run is closed: a stray glEnd would leave an error behind.
    if (lineRunCount > 0) gl::End();
    // A count of zero marks that no strip is open, so the next LineTo begins a new one with its
    // own width and blend mode.
    lineRunCount = 0;
}

void ZDrawerOpenGL::Line(const ZPoint& from, const ZPoint& to, const ZPen& pen) {
    BeginShape(pen.color, (ZBlendMode)pen.blendMode);
    // The width has to be set ahead of glBegin; inside the pair OpenGL would report an error and
    // ignore it.
    gl::LineWidth((float)pen.width);
    gl::Begin(GL_LINES);
    gl::Vertex2i(from.x, from.y);
    gl::Vertex2i(to.x, to.y);
    gl::End();
}

void ZDrawerOpenGL::LineF(ZPointD from, ZPointD to, const ZPen& pen) {
    BeginShape(pen.color, (ZBlendMode)pen.blendMode);
    gl::LineWidth((float)pen.width);
    gl::Begin(GL_LINES);
    gl::Vertex2f((float)from.x, (float)from.y);
    gl::Vertex2f((float)to.x, (float)to.y);
    gl::End();
}

// --- Rectangles ---

void ZDrawerOpenGL::Rectangle(ZRect rect, ZColor color, ZBlendMode mode) {
    const ZRect r = Ordered(rect);
    BeginShape(color, mode);
    gl::LineWidth(1);
    // A line loop joins the last corner to the first, so four vertices are enough for four sides.
    gl::Begin(GL_LINE_LOOP);
    gl::Vertex2i(r.left, r.top);
    gl::Vertex2i(r.right, r.top);
    gl::Vertex2i(r.right, r.bottom);
    gl::Vertex2i(r.left, r.bottom);
    gl::End();
}

void ZDrawerOpenGL::FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) {
    const ZRect r = Ordered(rect);
    BeginShape(color, mode);
    gl::Begin(GL_QUADS);
    // Whole coordinates stand for pixel centres, so the quad reaches half a pixel beyond each
    // inclusive edge. The rectangle 0, 0, 9, 9 spans -0.5 to 9.5 and covers 10 x 10 pixels, and
    // one with equal edges still fills a pixel.
    gl::Vertex2f(r.left - 0.5f, r.top - 0.5f);
    gl::Vertex2f(r.right + 0.5f, r.top - 0.5f);
    gl::Vertex2f(r.right + 0.5f, r.bottom + 0.5f);
    gl::Vertex2f(r.left - 0.5f, r.bottom + 0.5f);
    gl::End();
}

void ZDrawerOpenGL::FillRectangleGradient(ZRect r, ZColor first, ZColor second, int32_t direction,
                                          ZBlendMode mode) {
    // Unlike FillRectangle, crossed edges are not swapped here: such a rectangle draws nothing.
    // Swapping would also leave open which side gets the first colour.
    if (r.right < r.left || r.bottom < r.top) return;
    StartDraw();
    SetBlendMode(mode);
    const bool across = direction == 1;
    gl::Begin(GL_QUADS);
    Send(first);
    gl::Vertex2f(r.left - 0.5f, r.top - 0.5f);
    // The corners go top left, top right, bottom right, bottom left. Direction 1 gives first,
    // second, second, first, a blend from left to right; any other value gives first, first,
    // second, second, a blend from top to bottom.
    Send(across ? second : first);
    gl::Vertex2f(r.right + 0.5f, r.top - 0.5f);
    Send(second);
    gl::Vertex2f(r.right + 0.5f, r.bottom + 0.5f);
    Send(across ? first : second);
    gl::Vertex2f(r.left - 0.5f, r.bottom + 0.5f);
    gl::End();
}

void ZDrawerOpenGL::RoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) {
    // From here on the radius is at least 1, which the arc loops and the vertex count rely on.
    if (radius <= 0) return Rectangle(rect, color, mode);
    CatchAll("ZDrawerOpenGL::RoundRectangle", [&] {
        const int32_t R = radius;
        BeginShape(color, mode);
        gl::LineWidth(1);
        BuildQuarterArc(R, R, true);
        // Four arcs of R points each, plus the two ends of each of the four straight sides, make
        // 4R + 8 vertices of two floats. R = 5 gives 28 vertices and 56 floats. The count must
        // match the puts below, because put does not check the bounds.
        vertices.SetCount(2 * (4 * R + 8));
        float* v = vertices.Data();
        auto put = [&v](double x, double y) {
            *v++ = (float)x;
            *v++ = (float)y;
        };
        const double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
        // The outline runs clockwise on the screen from the left end of the top side. Each arc has
        // to continue where the side before it stopped, so every second corner swaps arcX and arcY
        // to walk the same points in the other direction.
        put(l + R, t);
        put(r - R, t);
        for (int32_t i = 0; i < R; ++i)
            put(r - arcY[i], t + arcX[i]);
        put(r, t + R);
        put(r, b - R);
        for (int32_t i = 0; i < R; ++i)
            put(r - arcX[i], b - arcY[i]);
        put(r - R, b);
        put(l + R, b);
        for (int32_t i = 0; i < R; ++i)
            put(l + arcY[i], b - arcX[i]);
        put(l, b - R);
        put(l, t + R);
        for (int32_t i = 0; i < R; ++i)
            put(l + arcX[i], t + arcY[i]);
        gl::VertexPointer(2, GL_FLOAT, 0, vertices.Data());
        // The loop closes from the end of the top left arc back to the first vertex. OpenGL reads
        // the array during the call, so the shared vertices buffer is free for the next shape
        // afterwards.
        gl::DrawArrays(GL_LINE_LOOP, 0, 4 * R + 8);
    });
}

void ZDrawerOpenGL::FillRoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) {
    CatchAll("ZDrawerOpenGL::FillRoundRectangle", [&] {
        const ZRect r = Ordered(rect);
        // The limit leaves at least one row and one column between opposite corners. A rectangle
        // 10 wide and 6 high allows at most (6 - 1) / 2 = 2, which leaves two rows for the middle
        // band.
        const int32_t R = std::min(radius, (std::min(r.Width(), r.Height()) - 1) / 2);
        if (R < 1) return FillRectangle(r, color, mode);
        if (R <= 64) {
            // One mask is kept for each radius from 1 to 64, in slot R - 1, and built on first
            // use; a size of zero marks a slot not yet built. It holds a whole rounded square of
            // 2R x 2R, so each quadrant is one corner.
            ZAlphaMask& mask = cornerMasks[R - 1];
            if (mask.GetWidth() == 0 || mask.GetHeight() == 0) {
                mask.SetSize({2 * R, 2 * R});
                mask.Fill(0);
                mask.FillRoundRectangle({0, 0, 2 * R - 1, 2 * R - 1}, R, 255);
            }
            // The point after the mask selects the quadrant: {0, 0} is top left, {0, R} bottom
            // left, {R, 0} top right and {R, R} bottom right. Each target is exactly R x R, so
            // mask and screen match pixel for pixel.
            AlphaMask({r.left, r.top, r.left + R - 1, r.top + R - 1}, mask, {0, 0}, color, mode);
            AlphaMask({r.left, r.bottom - R + 1, r.left + R - 1, r.bottom}, mask, {0, R}, color, mode);
            AlphaMask({r.right - R + 1, r.top, r.right, r.top + R - 1}, mask, {R, 0}, color, mode);
            AlphaMask({r.right - R + 1, r.bottom - R + 1, r.right, r.bottom}, mask, {R, R}, color, mode);
            // The top bar, the bottom bar and the middle band touch neither each other nor the
            // corners. An overlap would blend a translucent colour twice and show as a darker or
            // denser strip. The limit on R also keeps their edges in order, as FillRectangle would
            // swap crossed ones and paint them.
            FillRectangle({r.left + R, r.top, r.right - R, r.top + R - 1}, color, mode);
            FillRectangle({r.left + R, r.bottom - R + 1, r.right - R, r.bottom}, color, mode);
            FillRectangle({r.left, r.top + R, r.right, r.bottom - R}, color, mode);
            return;
        }
        BeginShape(color, mode);
        BuildQuarterArc(R, R, true);
        // The outline is moved out by half a pixel on each side to cover the inclusive edge pixels
        // in full, as in FillRectangle.
        const double x0 = r.left - 0.5, y0 = r.top - 0.5, x1 = r.right + 0.5, y1 = r.bottom + 0.5;
        // Larger corners are filled as upright spans from left to right, each giving a top and a
        // bottom vertex to one triangle strip. There are 2R + 2 spans: the two outer sides and R
        // for each half, thus 4R + 4 vertices.
        vertices.SetCount(2 * (4 * R + 4));
        float* v = vertices.Data();
        auto span = [&v](double x, double top, double bottom) {
            *v++ = (float)x;
            *v++ = (float)top;
            *v++ = (float)x;
            *v++ = (float)bottom;
        };
        span(x0, y0 + R, y1 - R);
        for (int32_t i = 0; i < R; ++i)
            span(x0 + arcX[i], y0 + arcY[i], y1 - arcY[i]);
        // On the right half arcY serves as the distance from the side. It shrinks as i grows, so x
        // keeps rising and the strip never folds back. The wide flat part is the quad between the
        // last left span and the first right one.
        for (int32_t i = 0; i < R; ++i)
            span(x1 - arcY[i], y0 + arcX[i], y1 - arcX[i]);
        span(x1, y0 + R, y1 - R);
        gl::VertexPointer(2, GL_FLOAT, 0, vertices.Data());
        gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4 * R + 4);
    });
}

// --- Circles ---

void ZDrawerOpenGL::PutCirclePoints(double cx, double cy, double radius, int32_t n, int32_t start,
                                    int32_t step) {
    // Start and step count vertices, not floats. Step 2 with start 0 or 1 writes only the even or
    // the odd vertices, which lets FillCircle interleave two rings. The caller must have sized the
    // buffer and built the arc from the centre, for the same radius and n.
    float* v = vertices.Data() + 2 * start;
    auto put = [&](double x, double y) {
        v[0] = (float)x;
        v[1] = (float)y;
        v += 2 * step;
    };
    // Writes 4n + 4 points clockwise on the screen: top, right, bottom and left exactly, with n
    // arc points after each. Quarters two and four swap arcX and arcY, so that each goes on from
    // the axis point just written.
    put(cx, cy - radius);
    for (int32_t i = 0; i < n; ++i)
        put(cx + arcX[i], cy - arcY[i]);
    put(cx + radius, cy);
    for (int32_t i = 0; i < n; ++i)
        put(cx + arcY[i], cy + arcX[i]);
    put(cx, cy + radius);
    for (int32_t i = 0; i < n; ++i)
        put(cx - arcX[i], cy + arcY[i]);
    put(cx - radius, cy);
    for (int32_t i = 0; i < n; ++i)
        put(cx - arcY[i], cy - arcX[i]);
}

void ZDrawerOpenGL::Circle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) {
    // A radius of zero or less becomes one pixel, so the code below can count on R >= 1.
    if (radius <= 0) return SetPixel(centre, color);
    CatchAll("ZDrawerOpenGL::Circle", [&] {
        const int32_t R = radius;
        BeginShape(color, mode);
        gl::LineWidth(1);
        BuildQuarterArc(R, R, false);
        // Four axis points and four arcs of R points, the number PutCirclePoints writes for n = R.
        vertices.SetCount(2 * (4 * R + 4));
        PutCirclePoints(centre.x, centre.y, R, R, 0, 1);
        gl::VertexPointer(2, GL_FLOAT, 0, vertices.Data());
        gl::DrawArrays(GL_LINE_LOOP, 0, 4 * R + 4);
    });
}

void ZDrawerOpenGL::FillCircle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) {
    if (radius <= 0) return SetPixel(centre, color);
    CatchAll("ZDrawerOpenGL::FillCircle", [&] {
        const int32_t R = radius;
        if (R <= 64) {
            ZAlphaMask& mask = circleMasks[R - 1];
            if (mask.GetWidth() == 0 || mask.GetHeight() == 0) {
                // The circle includes its centre row and column, so the mask has an odd side: R =
                // 3 gives 7 x 7 with the centre at (3, 3). As with the corners, slot R - 1 is
                // filled once and reused for any colour.
                mask.SetSize({2 * R + 1, 2 * R + 1});
                mask.Fill(0);
                mask.FillCircle({R, R}, R, 255);
            }
            AlphaMask({centre.x - R, centre.y - R, centre.x + R, centre.y + R}, mask, {0, 0}, color, mode);
            return;
        }
        BeginShape(color, mode);
        // The rim is one pixel wide and centred on the radius: full colour up to R - 0.5, then
        // fading to nothing at R + 0.5. For R = 100 that is 99.5 to 100.5.
        const double inner = R - 0.5, outer = R + 0.5;
        // The strip holds an inner and an outer vertex for every ring point, and two more to close
        // it. R = 100 gives a ring of 404 and a strip of 810.
        const int32_t ring = 4 * R + 4, strip = 2 * ring + 2;
        BuildQuarterArc(inner, R, false);
        vertices.SetCount(2 * strip);
        PutCirclePoints(centre.x, centre.y, inner, R, 0, 2);
        // Scaling the arc keeps its angles, so each outer point lies straight outwards from its
        // inner partner.
        for (int32_t i = 0; i < R; ++i) {
            arcX[i] *= outer / inner;
            arcY[i] *= outer / inner;
        }
        PutCirclePoints(centre.x, centre.y, outer, R, 1, 2);
        // Repeats the first inner and outer vertex, four floats, at the end; without them the rim
        // would have a gap just before the top of the circle.
        std::copy(vertices.Data(), vertices.Data() + 4, vertices.Data() + 2 * (strip - 2));
        colors.SetCount(strip);
        for (int32_t i = 0; i < strip; ++i)
            colors[i] = i % 2 == 0 ? Opaque(color) : Transparent(color);
        // The disc inside, then the rim fading outwards.
        gl::VertexPointer(2, GL_FLOAT, 16, vertices.Data());
        // The stride of 16 bytes steps over two vertices of two floats, so only the inner ring is
        // read from the interleaved buffer. No colour array is on yet, so the disc takes the
        // colour set by BeginShape. A circle is convex, as GL_POLYGON requires.
        gl::DrawArrays(GL_POLYGON, 0, ring);
        DrawStrip(vertices.Data(), strip, colors.Data());
    });
}

void ZDrawerOpenGL::DrawStrip(const float* v, int32_t count, const uint32_t* c) {
    // With colours, v and c must both hold count entries; with null the strip is drawn in the
    // current colour.
    if (c) {
        gl::EnableClientState(GL_COLOR_ARRAY);
        gl::ColorPointer(4, GL_UNSIGNED_BYTE, 0, c);
    }
    gl::VertexPointer(2, GL_FLOAT, 0, v);
    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, count);
    // Switched off again at once, or the next shape that relies on the current colour would read
    // this array instead.
    if (c) gl::DisableClientState(GL_COLOR_ARRAY);
}

// --- Triangles and polygons ---

void ZDrawerOpenGL::FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor color, ZBlendMode mode) {
    BeginShape(color, mode);
    auto unit = [](ZPoint from, ZPoint to) {
        const double dx = to.x - from.x, dy = to.y - from.y, length = std::sqrt(dx * dx + dy * dy);
        // Two equal points give a zero vector instead of a division by zero; that side then simply
        // adds nothing to the shift of its corners.
        return length > 0 ? ZPointD{dx / length, dy / length} : ZPointD{0, 0};
    };
    const ZPointD ab = unit(a, b), bc = unit(b, c), ca = unit(c, a);
    // Moves a corner outwards by half the difference of the directions arriving and leaving. For
    // (0, 0), (10, 0), (0, 10) the first corner has incoming (0, -1) and outgoing (1, 0), and so
    // moves to (-0.5, -0.5). This covers the border pixels, whichever way round the points run.
    auto vertex = [](ZPoint p, ZPointD incoming, ZPointD outgoing) {
        gl::Vertex2f((float)(p.x + (incoming.x - outgoing.x) / 2),
                     (float)(p.y + (incoming.y - outgoing.y) / 2));
    };
    gl::Begin(GL_TRIANGLES);
    vertex(a, ca, ab);
    vertex(b, ab, bc);
    vertex(c, bc, ca);
    gl::End();
}

void ZDrawerOpenGL::PolyLine(const ZPointArray& points, const ZPen& pen, const ZPoint& offset) {
    // Fewer than three points draw nothing; PolyLineF and the graphs below keep the same limit.
    if (points.Count() < 3) return;
    BeginShape(pen.color, (ZBlendMode)pen.blendMode);
    gl::LineWidth((float)pen.width);
    gl::Begin(GL_LINE_STRIP);
    for (int32_t i = 0; i < points.Count(); ++i)
        gl::Vertex2i(points[i].x + offset.x, points[i].y + offset.y);
    gl::End();
}

void ZDrawerOpenGL::FillPolygon(const ZPointArray& points, ZColor color, ZBlendMode mode,
                                const ZPoint& offset) {
    CatchAll("ZDrawerOpenGL::FillPolygon", [&] {
        ZPolygonEdgeList edges;
        // Both overloads turn their points, shifted by the offset, into the same kind of edge
        // list, so whole and fractional outlines share one fill.
        zpolygon::BuildEdges(edges, points, offset);
        FillEdges(edges, color, mode);
    });
}

void ZDrawerOpenGL::FillPolygon(const ZPointDArray& points, ZColor color, ZBlendMode mode,
                                const ZPoint& offset) {
    CatchAll("ZDrawerOpenGL::FillPolygon", [&] {
        ZPolygonEdgeList edges;
        zpolygon::BuildEdges(edges, points, offset);
        FillEdges(edges, color, mode);
    });
}

void ZDrawerOpenGL::FillEdges(ZPolygonEdgeList& edges, ZColor color, ZBlendMode mode) {
    // OpenGL fills convex outlines only, and by its own pixel rule: the spans
    // of the software drawer's scan conversion (non-zero rule, both ends of a
    // span included) go out as one-row quads instead, so a window looks the
    // same whichever drawer paints it.
    const ZRect visible{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, logicalWidth - 1),
                        std::min(clip.bottom, logicalHeight - 1)};
    // The buffer is emptied first because its count doubles as the number of floats collected so
    // far.
    vertices.SetCount(0);
    zscan::ScanConverter converter(edges, visible);
    converter.Run([&](int32_t y, int32_t left, int32_t right) {
        // A span includes both end pixels, hence half a pixel more on each side. Row 5 from column
        // 10 to 19 becomes the quad 9.5 to 19.5 by 4.5 to 5.5.
        const float l = (float)left - 0.5f, r = (float)right + 0.5f;
        const float t = (float)y - 0.5f, b = (float)y + 0.5f;
        const int32_t n = vertices.Count();
        // A span below one of the same columns lengthens its quad.
        if (n >= 8 && vertices[n - 8] == l && vertices[n - 6] == r && vertices[n - 3] == t) {
            // In the last quad n - 3 and n - 1 are its two bottom values. If row 6 has the same
            // columns as row 5, the bottom moves from 5.5 to 6.5 and no quad is added. Values
            // ending in .5 are exact in a float at screen sizes, so comparing with == works. Only
            // the latest quad is tried, so rows with several spans get a quad for each.
            vertices[n - 3] = vertices[n - 1] = b;
            return;
        }
        vertices.SetCount(n + 8);
        // Taken after the resize, since a pointer from before it might refer to storage that has
        // been replaced.
        float* v = vertices.Data() + n;
        const float quad[8] = {l, t, r, t, r, b, l, b};
        std::copy(quad, quad + 8, v);
    });
    // A polygon wholly outside the visible area leaves the drawing state untouched.
    if (vertices.Count() == 0) return;
    BeginShape(color, mode);
    gl::VertexPointer(2, GL_FLOAT, 0, vertices.Data());
    gl::DrawArrays(GL_QUADS, 0, vertices.Count() / 2);
}

// --- Polylines and graphs ---

void ZDrawerOpenGL::ComputePolylineNormals(const ZPointDArray& points, double width) {
    // Leaves in normals one vector per point, as x, y pairs, at right angles to the line and of
    // length width. The steps work in place and depend on their order: directions, unit length,
    // rotation, averaging, unit length again, scaling.
    const int32_t n = points.Count();
    normals.SetCount(2 * n);
    if (n < 2) return;
    double* N = normals.Data();
    // Slot i holds the segment that arrives at point i, so slot 0 stays open until the copy below
    // gives it the first segment's direction.
    for (int32_t i = 1; i < n; ++i) {
        N[2 * i] = points[i].x - points[i - 1].x;
        N[2 * i + 1] = points[i].y - points[i - 1].y;
    }
    NormalizeVectors2D(N + 2, N + 2, n - 1);
    N[0] = N[2];
    N[1] = N[3];
    RotateComplex90D(N, N, n);
    // Each inner point adds the normals of its two segments. Going upwards is essential: slot i +
    // 1 must still hold its own segment's normal when slot i reads it. The last point has one
    // segment only and keeps that normal.
    for (int32_t i = 1; i <= n - 2; ++i) {
        const double sx = N[2 * i] + N[2 * i + 2], sy = N[2 * i + 1] + N[2 * i + 3];
        // Where the line doubles back the two normals nearly cancel, and normalising their sum
        // would give a random direction; the arriving segment's normal is kept instead. A right
        // angle with (0, 1) and (1, 0) sums to (1, 1), passes the test and becomes about (0.71,
        // 0.71).
        if (std::fabs(sx) + std::fabs(sy) > 0.5) {
            N[2 * i] = sx;
            N[2 * i + 1] = sy;
        }
    }
    if (n > 2) NormalizeVectors2D(N + 2, N + 2, n - 2);
    if (std::fabs(width - 1) >= 1e-10)
        for (int32_t i = 0; i < 2 * n; ++i)
            N[i] *= width;
}

void ZDrawerOpenGL::PolyLineF(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) {
    const int32_t n = points.Count();
    if (n < 3) return;
    CatchAll("ZDrawerOpenGL::PolyLineF", [&] {
        StartDraw();
        const ZBlendMode mode = (ZBlendMode)pen.blendMode;
        // Thin pens go out as an OpenGL line strip. This also keeps half above zero in the
        // division further down.
        if (pen.width <= 1) {
            Send(pen.color);
            SetBlendMode(mode);
            gl::LineWidth((float)pen.width);
            vertices.SetCount(2 * n);
            for (int32_t i = 0; i < n; ++i) {
                vertices[2 * i] = (float)(points[i].x + offset.x);
                vertices[2 * i + 1] = (float)(points[i].y + offset.y);
            }
            gl::VertexPointer(2, GL_FLOAT, 0, vertices.Data());
            gl::DrawArrays(GL_LINE_STRIP, 0, n);
            return;
        }
        SetBlendMode(mode);
        // half is where the solid core ends and reach stretches the same normal to the outer end
        // of the fringe. Width 4 gives a core of 1.5 to each side and a reach of about 1.67, so
        // the fringe ends at 2.5, one pixel further out.
        const double half = pen.width / 2.0 - 0.5, reach = (pen.width / 2.0 + 0.5) / half;
        ComputePolylineNormals(points, half);
        vertices.SetCount(4 * n);
        colors.SetCount(2 * n);
        // A fringe on each side (sign), then the core between them.
        for (double side : {1.0, -1.0}) {
            for (int32_t i = 0; i < n; ++i) {
                const double qx = points[i].x + offset.x, qy = points[i].y + offset.y;
                const double nx = side * normals[2 * i], ny = side * normals[2 * i + 1];
                // The even vertex is the outer, transparent one, the odd vertex lies on the core's
                // edge in full colour. The strip between them softens the edge.
                vertices[4 * i] = (float)(qx + nx * reach);
                vertices[4 * i + 1] = (float)(qy + ny * reach);
                vertices[4 * i + 2] = (float)(qx + nx);
                vertices[4 * i + 3] = (float)(qy + ny);
                colors[2 * i] = Transparent(pen.color);
                colors[2 * i + 1] = Opaque(pen.color);
            }
            DrawStrip(vertices.Data(), 2 * n, colors.Data());
        }
        // OpenGL leaves the current colour undefined after drawing with a colour array, so it is
        // sent again before the core.
        Send(pen.color);
        for (int32_t i = 0; i < n; ++i) {
            const double qx = points[i].x + offset.x, qy = points[i].y + offset.y;
            vertices[4 * i] = (float)(qx + normals[2 * i]);
            vertices[4 * i + 1] = (float)(qy + normals[2 * i + 1]);
            vertices[4 * i + 2] = (float)(qx - normals[2 * i]);
            vertices[4 * i + 3] = (float)(qy - normals[2 * i + 1]);
        }
        DrawStrip(vertices.Data(), 2 * n, nullptr);
    });
}

void ZDrawerOpenGL::PaintHorizontalPolyLine(const ZPointDArray& points, const ZPen& pen,
                                            const ZPoint& offset) {
    const int32_t n = points.Count();
    if (n < 3) return;
    if (pen.width <= 1) return PolyLineF(points, pen, offset);
    CatchAll("ZDrawerOpenGL::PaintHorizontalPolyLine", [&] {
        BeginShape(pen.color, (ZBlendMode)pen.blendMode);
        const float half = pen.width / 2.0f - 0.5f;
        // Core bars: top at 4i + 1, bottom at 4i + 3.
        vertices.SetCount(4 * n);
        // This pointer is used down to the last draw, so vertices must not be resized in between.
        // The fringe therefore has its own buffer, and ComputePolylineNormals writes only to
        // normals.
        float* core = vertices.Data();
        for (int32_t i = 0; i < n; ++i) {
            const float x = (float)(points[i].x + offset.x), y = (float)(points[i].y + offset.y);
            // Each point becomes an upright bar, both ends at the same x, whatever the slope of
            // the line. For width 3 half is 1, so y = 20 gives 19 to 21.
            core[4 * i] = core[4 * i + 2] = x;
            core[4 * i + 1] = y - half;
            core[4 * i + 3] = y + half;
        }
        // One pixel a point: the bars are widened until neighbours overlap,
        // so a steep step stays a solid line.
        auto cover = [core](int32_t into, int32_t from) {
            float& top = core[4 * into + 1];
            float& bottom = core[4 * into + 3];
            const float otherTop = core[4 * from + 1], otherBottom = core[4 * from + 3];
            // Takes in the neighbour's whole bar. With width 3 and neighbours at y = 0 and 10, the
            // bars are -1 to 1 and 9 to 11; after covering, the second reaches from -1 to 11 and
            // closes the gap.
            top = std::min({top, otherTop, otherBottom});
            bottom = std::max({bottom, otherTop, otherBottom});
        };
        // Only the first two points are compared to detect a spacing of one pixel. Each pass
        // spreads the bars by one point, and the passes alternate between right and left, so width
        // 3 makes one of each.
        if (points[1].x == points[0].x + 1)
            for (int32_t k = 2; k <= pen.width; ++k) {
                // The loops run against the direction of spreading, so each bar reads its
                // neighbour as it was before this pass. The other order would carry one tall bar
                // along the whole line.
                if (k % 2 == 0)
                    for (int32_t i = n - 2; i >= 0; --i)
                        cover(i + 1, i);
                else
                    for (int32_t i = 0; i <= n - 2; ++i)
                        cover(i, i + 1);
            }
        ComputePolylineNormals(points, 1);
        otherVertices.SetCount(4 * n);
        colors.SetCount(2 * n);
        for (int32_t i = 0; i < n; ++i) {
            colors[2 * i] = Opaque(pen.color);
            colors[2 * i + 1] = Transparent(pen.color);
        }
        float* fringe = otherVertices.Data();
        for (double side : {-1.0, 1.0}) {
            // Picks which float of the bar the fringe starts from. It runs in full colour from
            // there to a transparent vertex one unit away along the normal.
            const int32_t edge = side < 0 ? 1 : 3; // the top or the bottom of a bar
            for (int32_t i = 0; i < n; ++i) {
                fringe[4 * i] = core[4 * i];
                fringe[4 * i + 1] = core[4 * i + edge];
                fringe[4 * i + 2] = (float)(core[4 * i] + side * normals[2 * i]);
                fringe[4 * i + 3] = (float)(core[4 * i + edge] + side * normals[2 * i + 1]);
            }
            DrawStrip(fringe, 2 * n, colors.Data());
        }
        DrawStrip(core, 2 * n, nullptr);
    });
}

void ZDrawerOpenGL::PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& source,
                                         ZBlendMode mode, const ZPoint& offset) {
    const int32_t n = points.Count();
    if (n < 3) return;
    CatchAll("ZDrawerOpenGL::PaintHorizontalGraph", [&] {
        StartDraw();
        ZColor color;
        Send(source.GetBaseColor(color, 0.0f));
        SetBlendMode(mode);
        vertices.SetCount(4 * n);
        colors.SetCount(2 * n);
        const bool uniform = source.IsUniform();
        // t goes from 0 to (n - 1) / n and does not reach 1: four points give 0, 0.25, 0.5 and
        // 0.75.
        const float step = 1.0f / (float)n;
        for (int32_t i = 0; i < n; ++i) {
            const float t = (float)i * step;
            vertices[4 * i] = vertices[4 * i + 2] = (float)(points[i].x + offset.x);
            vertices[4 * i + 1] = (float)(points[i].y + offset.y);
            // The baseline moves with the offset just as the curve does, so the filled height
            // stays the same.
            vertices[4 * i + 3] = (float)(baseline + offset.y);
            colors[2 * i] = Opaque(source.GetCurveColor(color, t));
            // A uniform source gives both ends of a column the same colour; otherwise each column
            // blends from the curve colour down to the base colour.
            colors[2 * i + 1] =
                Opaque(uniform ? source.GetCurveColor(color, t) : source.GetBaseColor(color, t));
        }
        DrawStrip(vertices.Data(), 2 * n, colors.Data());
    });
}

void ZDrawerOpenGL::PaintHorizontalIntervalGraph(ZPointDArray& upper, const ZPointDArray& lower, ZColor color,
                                                 ZBlendMode mode, const ZPoint& offset) {
    // Never more pairs than the shorter curve holds.
    const int32_t n = std::min(upper.Count(), lower.Count());
    if (n < 3) return;
    CatchAll("ZDrawerOpenGL::PaintHorizontalIntervalGraph", [&] {
        BeginShape(color, mode);
        vertices.SetCount(4 * n);
        // Upper and lower points alternate in one strip and are paired by index, not by x. Points
        // of the longer curve beyond n are not drawn.
        for (int32_t i = 0; i < n; ++i) {
            vertices[4 * i] = (float)(upper[i].x + offset.x);
            vertices[4 * i + 1] = (float)(upper[i].y + offset.y);
            vertices[4 * i + 2] = (float)(lower[i].x + offset.x);
            vertices[4 * i + 3] = (float)(lower[i].y + offset.y);
        }
        gl::VertexPointer(2, GL_FLOAT, 0, vertices.Data());
        gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
    });
}
