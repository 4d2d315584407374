/*
 * Tests the wrappers around device contexts, pens, brushes, regions and bitmaps, partly by the
 * pixels they leave and partly by the device's own call log. The log shows how inclusive
 * coordinates become the device's extents and exclusive edges, how tiles are cut, and which
 * handles are released or deleted. Counts of live handles before and after show that nothing
 * leaks. A tool or bitmap is selected into a context, used and deselected before it goes away. The
 * failure tests arm one device call to fail and check the exception that the wrapper throws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZGdi.h"
#include "graphics/software/ZGdiSystemBitmaps.h"
#include "tests/support/CatchException.h"

namespace {

using Log = std::vector<std::string>;
using testsupport::CatchZException;

// A section of its own selected into a memory context, through the wrappers.
struct Surface {
    // The bitmap owns the new section, and CreateDC selects it into dc, so whatever is drawn
    // through dc lands in pixels that At can read.
    Surface(int32_t w, int32_t h, uint32_t fill = 0) : bitmap(NewSection(w, h, fill), true) {
        bitmap.CreateDC(dc);
    }
    // This body runs before the members are destroyed, so the section is selected out while both
    // still exist. Then dc goes first, being declared last, and the bitmap frees its section after
    // it.
    ~Surface() { dc.DeselectObject(bitmap); }
    // Static, so that a test can make a section without a context and set the clip before calling
    // CreateDC.
    static platform::GdiObject NewSection(int32_t w, int32_t h, uint32_t fill) {
        std::vector<ZColor> pixels((size_t)w * h, ZColor(fill));
        return CreateGdiBitmap32(w, h, pixels.data());
    }
    // Reads the section's memory directly instead of asking the device. The index relies on 32-bit
    // rows that follow each other without gaps, top row first.
    uint32_t At(int x, int y) const {
        platform::GdiBitmapInfo info;
        platform::GetBitmapInfo(bitmap.GetHandle(), info);
        return static_cast<const uint32_t*>(info.bits)[y * info.width + x];
    }
    ZGdiBitmap bitmap;
    ZDeviceContext dc;
};

// Records the device's calls for the life of the object.
struct CallLog {
    CallLog() { platform::GdiSetCallLog(true); }
    ~CallLog() { platform::GdiSetCallLog(false); }
    // The lines of the named call only.
    Log Take(const std::string& name) {
        Log out;
        // Taking the log empties it whole, so lines of other calls are lost as well. A test that
        // needs two kinds of call from one stretch of drawing can ask for only one of them.
        for (const std::string& line : platform::GdiTakeCallLog())
            if (line.compare(0, name.size() + 1, name + " ") == 0 || line == name) out.push_back(line);
        return out;
    }
};

// The wrapper's right and bottom edges belong to the shape, while the device's do not. Passing 9
// as 10 puts the pen's border on pixel 9 and leaves pixel 10 untouched.
TEST(ZGdi, RectangleAddsOneToRightAndBottom) {
    Surface s(12, 12, 0);
    ZGdiPen pen(1, ZColor(0x0000FF), platform::kGdiPenSolid);
    ZGdiBrush brush(ZColor(0x00FF00));
    s.dc.SelectObject(pen);
    s.dc.SelectObject(brush);
    CallLog log;
    s.dc.Rectangle(0, 0, 9, 9);
    EXPECT_EQ(log.Take("Rectangle"), (Log{"Rectangle 0 0 10 10"}));
    EXPECT_EQ(s.At(9, 9), 0xFF0000FFu);
    EXPECT_EQ(s.At(9, 0), 0xFF0000FFu);
    EXPECT_EQ(s.At(5, 5), 0xFF00FF00u);
    EXPECT_EQ(s.At(10, 10), 0u);
    s.dc.RoundRect(1, 2, 3, 4, 7, 8);
    s.dc.Ellipse(1, 2, 3, 4);
    s.dc.DrawFocusRect(1, 2, 3, 4);
    EXPECT_EQ(log.Take("RoundRect"), (Log{"RoundRect 1 2 4 5 7 8"}));
    // Empty although Ellipse was called above, because the previous Take already removed its line.
    EXPECT_EQ(log.Take("Ellipse"), Log{});
    s.dc.DeselectObject(brush);
    s.dc.DeselectObject(pen);
    // The extreme edge stays inside int32.
    s.dc.Rectangle(0, 0, INT32_MAX, INT32_MAX);
    // Adding one to INT32_MAX would overflow, so the edge stays at the largest value.
    EXPECT_EQ(log.Take("Rectangle"), (Log{"Rectangle 0 0 2147483647 2147483647"}));
}

TEST(ZGdi, AlphaBlendPassesExtentsAndSkipsEmptyDestinations) {
    Surface src(4, 4, 0xFF102030u), dst(8, 8);
    CallLog log;
    // The right edge 4 lies left of 5, so the width is 4 - 5 + 1 = 0 and the device is not called.
    dst.dc.AlphaBlend(5, 4, 4, 9, src.dc, 0, 0, 3, 3, 255, 1);
    dst.dc.AlphaBlend(2, 2, 5, 3, src.dc, 1, 1, 2, 3, 128, 0);
    // Extents are last - first + 1: columns 2 to 5 and rows 2 to 3 give 4 by 2, and the source's 1
    // to 2 and 1 to 3 give 2 by 3.
    EXPECT_EQ(log.Take("AlphaBlend"), (Log{"AlphaBlend 2 2 4 2 1 1 2 3 128 0"}));
    // The source rectangle must lie inside its surface, as the device demands.
    ZException e = CatchZException([&] { dst.dc.AlphaBlend(0, 0, 3, 3, src.dc, 2, 2, 5, 5, 255, 1); });
    EXPECT_EQ(e.GetMessage(), ZString("GDI operation error."));
    EXPECT_EQ(e.GetCode(), 768);
}

TEST(ZGdi, TiledDownCutsTheLastTile) {
    Surface src(6, 6), dst(12, 12);
    CallLog log;
    // The source is 4 rows high and the destination 10, which makes tiles of 4, 4 and 2 rows. The
    // last tile cuts the source to 2 rows as well, so nothing is scaled downwards, while across, 3
    // columns are stretched to 5.
    dst.dc.AlphaBlendTiledV(1, 0, 5, 9, src.dc, 2, 1, 4, 4, 255, 1);
    EXPECT_EQ(log.Take("AlphaBlend"),
              (Log{"AlphaBlend 1 0 5 4 2 1 3 4 255 1", "AlphaBlend 1 4 5 4 2 1 3 4 255 1",
                   "AlphaBlend 1 8 5 2 2 1 3 2 255 1"}));
    // The same rule turned sideways: 7 columns split into 4 and 3, and the single source row is
    // stretched over both destination rows.
    dst.dc.AlphaBlendTiledH(0, 1, 6, 2, src.dc, 0, 0, 3, 0, 255, 1);
    EXPECT_EQ(log.Take("AlphaBlend"),
              (Log{"AlphaBlend 0 1 4 2 0 0 4 1 255 1", "AlphaBlend 4 1 3 2 0 0 3 1 255 1"}));
}

TEST(ZGdi, TiledBothWaysRowsOuterColumnsInner) {
    Surface src(3, 3), dst(7, 7);
    CallLog log;
    // Seven pixels split into 3, 3 and 1 on each axis, which gives nine calls. Where both axes
    // end, only one pixel is left.
    dst.dc.AlphaBlendTiled(0, 0, 6, 6, src.dc, 0, 0, 2, 2, 200, 1);
    EXPECT_EQ(log.Take("AlphaBlend"),
              (Log{"AlphaBlend 0 0 3 3 0 0 3 3 200 1", "AlphaBlend 3 0 3 3 0 0 3 3 200 1",
                   "AlphaBlend 6 0 1 3 0 0 1 3 200 1", "AlphaBlend 0 3 3 3 0 0 3 3 200 1",
                   "AlphaBlend 3 3 3 3 0 0 3 3 200 1", "AlphaBlend 6 3 1 3 0 0 1 3 200 1",
                   "AlphaBlend 0 6 3 1 0 0 3 1 200 1", "AlphaBlend 3 6 3 1 0 0 3 1 200 1",
                   "AlphaBlend 6 6 1 1 0 0 1 1 200 1"}));
}

TEST(ZGdi, TiledFormsEndAtOnceForEmptySourcesAndSkipInvisibleTiles) {
    Surface src(3, 3), dst(4, 4);
    CallLog log;
    // A source without rows or columns would never advance.
    dst.dc.AlphaBlendTiled(0, 0, 3, 3, src.dc, 0, 0, -1, 2, 255, 1);
    dst.dc.AlphaBlendTiledV(0, 0, 3, 3, src.dc, 0, 2, 2, 1, 255, 1);
    dst.dc.AlphaBlendTiledH(0, 0, 3, 3, src.dc, 2, 0, 1, 2, 255, 1);
    EXPECT_EQ(log.Take("AlphaBlend"), Log{});
    // One-pixel tiles over a destination two billion pixels across: only
    // the tiles on the surface are drawn, from the same phase.
    dst.dc.AlphaBlendTiled(INT32_MIN + 1, INT32_MIN + 1, INT32_MAX, INT32_MAX, src.dc, 0, 0, 1, 1, 255, 1);
    const Log calls = log.Take("AlphaBlend");
    // The source is 2 by 2 and INT32_MIN + 1 is odd, so tiles start on odd coordinates. On a 4 by
    // 4 surface those at -1, 1 and 3 are visible on each axis, 3 * 3 = 9. The first keeps its full
    // size although it begins outside.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0], "AlphaBlend -1 -1 2 2 0 0 2 2 255 1");
}

TEST(ZGdi, CreateDCSelectsAClipRegionOnlyForAPartialClip) {
    CallLog log;
    {
        Surface whole(5, 4);
        EXPECT_EQ(log.Take("CreateRectRgn"), Log{});
    }
    ZGdiBitmap bitmap(Surface::NewSection(5, 4, 0), true);
    bitmap.clip = {1, 1, 3, 2};
    ZDeviceContext dc;
    bitmap.CreateDC(dc);
    // The inclusive clip {1, 1, 3, 2} becomes a region with exclusive edges 4 and 3.
    EXPECT_EQ(log.Take("CreateRectRgn"), (Log{"CreateRectRgn 1 1 4 3"}));
    ZGdiBrush brush(ZColor(0xABCDEF));
    // The null pen draws no border, so every painted pixel comes from the brush. The rectangle
    // reaches far outside the bitmap, which leaves the region alone to limit it.
    ZGdiPen pen(1, ZColor(0), platform::kGdiPenNull);
    dc.SelectObject(brush);
    dc.SelectObject(pen);
    dc.Rectangle(-100, -100, 100, 100);
    platform::GdiBitmapInfo info;
    platform::GetBitmapInfo(bitmap.GetHandle(), info);
    const uint32_t* px = static_cast<const uint32_t*>(info.bits);
    int painted = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            if (px[y * 5 + x]) {
                ++painted;
                EXPECT_TRUE(x >= 1 && x <= 3 && y >= 1 && y <= 2) << x << "," << y;
            }
    // The clip holds 3 columns by 2 rows, so 6 shows that it was filled completely as well as not
    // exceeded.
    EXPECT_EQ(painted, 6);
    // The pen and the brush are declared after dc and so are destroyed before it; they have to be
    // selected out while it still exists.
    dc.DeselectObject(pen);
    dc.DeselectObject(brush);
    dc.DeselectObject(bitmap);
}

// Stands in for a window's pixels.
class TestWindow : public platform::GdiWindowSurface {
public:
    ZColor* GetPixels() override { return pixels; }
    ZSize GetSize() const override { return {2, 2}; }
    ZColor pixels[4] = {};
};

// A context got from the screen or a window must go back through ReleaseDC, one the wrapper
// created through DeleteDC, and a foreign one not at all. Inner scopes end each wrapper's life
// before the log is read.
TEST(ZGdi, EachContextGoesBackTheWayItCame) {
    const int64_t live = platform::GdiLiveHandleCount();
    CallLog log;
    {
        ZDeviceContext screen(nullptr);
        EXPECT_EQ(screen.GetRecord()->kind, 1);
        screen.Rectangle(0, 0, 5, 5); // no screen surface here: nothing to draw on
    }
    EXPECT_EQ(log.Take("ReleaseDC"), (Log{"ReleaseDC 0"}));
    TestWindow window;
    {
        ZDeviceContext dc(&window);
        ZGdiBrush brush(ZColor(0x123456));
        dc.SelectObject(brush);
        dc.Rectangle(0, 0, 1, 1);
        dc.DeselectObject(brush);
    }
    // The rectangle covers the 2 by 2 window exactly, so each pixel is border and the brush's
    // colour does not show.
    EXPECT_EQ(window.pixels[3].value, 0xFF000000u); // the stock black pen
    EXPECT_EQ(log.Take("ReleaseDC"), (Log{"ReleaseDC 1"}));
    {
        ZDeviceContext memory;
        memory.CreateCompatible();
    }
    EXPECT_EQ(log.Take("DeleteDC"), (Log{"DeleteDC"}));
    platform::GdiDC foreign = platform::CreateCompatibleDC(nullptr);
    {
        ZDeviceContext wrapped;
        wrapped.WrapForeign(foreign);
        ZDeviceContext other;
        other.CreateCompatibleWith(wrapped);
        EXPECT_EQ(other.GetRecord()->owned, 1);
        EXPECT_EQ(wrapped.GetRecord()->owned, 0);
    }
    // The log was emptied just before, so the one deletion is that of the compatible context; the
    // wrapped one adds none.
    EXPECT_EQ(log.Take("DeleteDC").size(), 1u);
    EXPECT_TRUE(platform::DeleteDC(foreign)); // still alive: the wrapper left it alone
    EXPECT_EQ(platform::GdiLiveHandleCount(), live);
}

TEST(ZGdi, TheStockHollowBrushIsNeverDeleted) {
    const int64_t live = platform::GdiLiveHandleCount();
    CallLog log;
    for (int i = 0; i < 3; ++i) {
        ZGdiBrush hollow;
        EXPECT_EQ(hollow.GetHandle(), platform::GetStockObject(platform::kGdiHollowBrush));
        EXPECT_EQ(hollow.GetRecord()->owned, 0);
    }
    EXPECT_EQ(log.Take("DeleteObject"), Log{});
    // Still usable after every wrapper went.
    Surface s(3, 3, 0x11111111u);
    ZGdiBrush hollow;
    s.dc.SelectObject(hollow);
    s.dc.Rectangle(0, 0, 2, 2);
    // In a 3 by 3 rectangle, (1, 1) is the only inner pixel. A hollow brush leaves it as it was,
    // while the stock pen blackens the border.
    EXPECT_EQ(s.At(1, 1), 0x11111111u);
    EXPECT_EQ(s.At(0, 0), 0xFF000000u);
    s.dc.DeselectObject(hollow);
    EXPECT_EQ(platform::GdiLiveHandleCount(), live + 2); // the surface's section and context
}

// An object's record keeps the handle it displaced, and deselecting selects that handle again.
// Nested selections must therefore be undone in reverse order.
TEST(ZGdi, SelectRemembersAndDeselectRestores) {
    Surface s(2, 2);
    ZGdiBrush a(ZColor(0x0000AA)), b(ZColor(0x0000BB));
    s.dc.SelectObject(a);
    s.dc.SelectObject(b);
    EXPECT_EQ(b.GetRecord()->previousSelection, a.GetHandle());
    // Selects a again, because b displaced it. The next deselection then puts back whatever was
    // current before a.
    s.dc.DeselectObject(b); // a is current again
    s.dc.Rectangle(0, 0, 1, 1);
    s.dc.DeselectObject(a);
    EXPECT_EQ(b.GetRecord()->previousSelection, a.GetHandle()); // the remembered value stays
    ZGdiObject empty(nullptr, true);
    ZException e = CatchZException([&] { s.dc.SelectObject(empty); });
    EXPECT_EQ(e.GetMessage(), ZString("Specified GDI object is not initialized."));
    ZGdiObject never;
    e = CatchZException([&] { s.dc.DeselectObject(never); });
    EXPECT_EQ(e.GetMessage(), ZString("Specified GDI object is not initialized."));
    DeselectGdiObject(empty, s.dc); // a record without a handle: nothing to select back
}

// One row of the failure table: the device call to fail, the wrapper call that runs into it, and
// the message and code expected. An empty name arms nothing, for an error that the wrapper finds
// by itself.
struct FailureCase {
    const char* fail;
    std::function<void(ZDeviceContext& dc, ZDeviceContext& source)> call;
    const char* message;
    int32_t code;
};

TEST(ZGdi, EveryFailureHasItsMessageAndCode) {
    const char* op = "GDI operation error.";
    const FailureCase cases[] = {
        {"GetDC", [](ZDeviceContext& dc, ZDeviceContext&) { dc.CreateForWindow(nullptr); },
         "Could create device context for a window.", 0},
        {"CreateCompatibleDC", [](ZDeviceContext& dc, ZDeviceContext&) { dc.CreateCompatible(); },
         "Could not create device context compatible with desktop.", 0},
        {"CreateCompatibleDC", [](ZDeviceContext& dc, ZDeviceContext& s) { dc.CreateCompatibleWith(s); },
         "Could not close a device context.", 0},
        {"SelectObject",
         [](ZDeviceContext& dc, ZDeviceContext&) {
             ZGdiBrush brush(ZColor(0));
             dc.SelectObject(brush);
         },
         op, 768},
        {"SelectClipRgn",
         [](ZDeviceContext& dc, ZDeviceContext&) {
             ZGdiRegion region(0, 0, 1, 1, true);
             dc.SelectClipRegion(region);
         },
         op, 768},
        {"",
         [](ZDeviceContext& dc, ZDeviceContext&) {
             ZGdiRegion region(0, 0, 1, 1, true);
             // Releasing the region leaves it without a handle, so the wrapper refuses it before
             // any clip is selected.
             region.Release();
             dc.SelectClipRegion(region);
         },
         "Specified clipping region not initialized.", 0},
        {"Rectangle", [](ZDeviceContext& dc, ZDeviceContext&) { dc.Rectangle(0, 0, 1, 1); }, op, 768},
        {"DrawFocusRect", [](ZDeviceContext& dc, ZDeviceContext&) { dc.DrawFocusRect(0, 0, 1, 1); }, op, 768},
        {"RoundRect", [](ZDeviceContext& dc, ZDeviceContext&) { dc.RoundRect(0, 0, 1, 1, 1, 1); }, op, 768},
        {"Ellipse", [](ZDeviceContext& dc, ZDeviceContext&) { dc.Ellipse(0, 0, 1, 1); }, op, 768},
        {"BitBlt",
         [](ZDeviceContext& dc, ZDeviceContext& s) { dc.BitBlt(0, 0, 1, 1, s, 0, 0, platform::kGdiSrcCopy); },
         op, 768},
        {"StretchBlt",
         [](ZDeviceContext& dc, ZDeviceContext& s) {
             dc.StretchBlt(0, 0, 1, 1, s, 0, 0, 1, 1, platform::kGdiSrcCopy);
         },
         op, 768},
        {"AlphaBlend",
         [](ZDeviceContext& dc, ZDeviceContext& s) { dc.AlphaBlend(0, 0, 0, 0, s, 0, 0, 0, 0, 255, 1); }, op,
         768},
        {"AlphaBlend",
         [](ZDeviceContext& dc, ZDeviceContext& s) { dc.AlphaBlendTiled(0, 0, 3, 3, s, 0, 0, 0, 0, 255, 1); },
         op, 768},
        {"CreatePen",
         [](ZDeviceContext&, ZDeviceContext&) { ZGdiPen pen(1, ZColor(0), platform::kGdiPenSolid); },
         "Could not create system pen.", 0},
        {"CreateSolidBrush", [](ZDeviceContext&, ZDeviceContext&) { ZGdiBrush brush(ZColor(0)); },
         "Could not create solid brush.", 0},
        {"GetStockObject", [](ZDeviceContext&, ZDeviceContext&) { ZGdiBrush hollow; },
         "Could not create hollow brush.", 0},
        {"CreateRectRgn", [](ZDeviceContext&, ZDeviceContext&) { ZGdiRegion r(0, 0, 1, 1, true); },
         "Could not create rectangular region.", 0},
        {"CreateEllipticRgn", [](ZDeviceContext&, ZDeviceContext&) { ZGdiRegion r(0, 0, 1, 1, false); },
         "Could not create rectangular region.", 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(std::string(c.fail) + " " + c.message);
        Surface dst(2, 2), src(2, 2);
        // Armed after both surfaces exist; otherwise building them, which also creates and selects
        // objects, could use up the failure meant for the call under test.
        platform::GdiFailNext(c.fail);
        ZException e = CatchZException([&] { c.call(dst.dc, src.dc); });
        // Disarms the failure, so that a case which did not use it cannot upset the surfaces'
        // destructors or the next case.
        platform::GdiFailNext("");
        EXPECT_EQ(e.GetMessage(), ZString::FromNarrow(c.message));
        EXPECT_EQ(e.GetCode(), c.code);
        EXPECT_EQ(e.GetContext(), ZString());
    }
}

TEST(ZGdi, CreateDCFailureReleasesTheContext) {
    const int64_t live = platform::GdiLiveHandleCount();
    {
        ZGdiBitmap bitmap(Surface::NewSection(3, 3, 0), true);
        // A clip smaller than the bitmap is needed to reach SelectClipRgn at all, since a full
        // clip selects no region.
        bitmap.clip = {0, 0, 1, 1};
        ZDeviceContext dc;
        platform::GdiFailNext("SelectClipRgn");
        // The context and the region already exist when the selection fails. The live count at the
        // end shows that both were given back, along with the section.
        EXPECT_THROW(bitmap.CreateDC(dc), ZException);
        EXPECT_FALSE(dc.IsInitialized());
    }
    EXPECT_EQ(platform::GdiLiveHandleCount(), live);
}

TEST(ZGdi, SystemBitmapsOfZBitmapThroughTheWrappers) {
    InstallGdiSystemBitmapService();
    {
        ZBitmap target;
        target.CreateDirectGdiBitmap({4, 3});
        target.Fill(0xFF000000u);
        ZBitmap source(ZSize{2, 2});
        source.Fill(0x80FFFFFFu);
        ZGdiBitmap targetGdi(*target.GetGdiBitmap());
        ZGdiBitmap sourceGdi(*source.UpdateAlphaGdiBitmap());
        EXPECT_EQ(targetGdi.width, 4);
        // The wrapper only borrows the handle; the section still belongs to the ZBitmap and
        // outlives the wrapper.
        EXPECT_EQ(targetGdi.GetRecord()->owned, 0);
        target.SetClipRect({1, 0, 2, 2});
        // Made after the clip was set, so its clip field carries the bitmap's clip on to CreateDC.
        // There it becomes a region that spares columns 0 and 3 from the tiles below.
        ZGdiBitmap clipped(*target.GetGdiBitmap());
        EXPECT_EQ(clipped.clip, (ZRect{1, 0, 2, 2}));
        ZDeviceContext dc, sourceDc;
        clipped.CreateDC(dc);
        sourceGdi.CreateDC(sourceDc);
        dc.AlphaBlendTiled(0, 0, 3, 2, sourceDc, 0, 0, 1, 1, 255, 1);
        sourceDc.DeselectObject(sourceGdi);
        dc.DeselectObject(clipped);
        EXPECT_EQ(target.At(0, 0).value, 0xFF000000u);
        EXPECT_EQ(target.At(1, 1).value, 0xFF808080u); // 128 + div255(0 * 127)
        EXPECT_EQ(target.At(3, 0).value, 0xFF000000u);
        // A plain-memory system bitmap has no device handle.
        SetSystemBitmapService(nullptr);
        ZBitmap plain;
        plain.CreateDirectGdiBitmap({2, 2});
        ZGdiBitmap none(*plain.GetGdiBitmap());
        EXPECT_FALSE(none.IsInitialized());
    }
    SetSystemBitmapService(nullptr);
}

} // namespace
