// Bitmaps that share their pixels (ZBitmap::ShareFrom): whichever holder
// writes, by any writer, gets a copy of its own, and the other keeps its
// pixels as they were.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"
#include "tests/graphics/BitmapTestUtil.h"

namespace {

// Every pixel differs, the alpha too, and some pixels are transparent.
ZBitmap MakeSource() {
    ZBitmap b(ZSize{6, 5});
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            b.At(x, y) = ZColor((uint32_t)((x + y) % 4 == 0 ? 0 : 40 * x + 30 * y) << 24 |
                                (0x102030u * (x + 1) + (uint32_t)y * 0x050301u));
    b.ClearChanged();
    return b;
}

ZBitmap MakePalettedSource() {
    ZBitmap b;
    b.SetSizePalettedBlock(ZSize{4, 3});
    for (int i = 0; i < 256; ++i)
        b.GetPalette()[i] = ZColor(0x80000000u | (uint32_t)i * 0x010203u);
    for (int i = 0; i < 12; ++i)
        b.GetIndices()[i] = (uint8_t)(i * 7);
    return b;
}

// What a bitmap holds: size, form, pixels or palette and indices.
std::vector<uint32_t> Contents(const ZBitmap& b) {
    std::vector<uint32_t> out{(uint32_t)b.GetWidth(), (uint32_t)b.GetHeight(), b.IsPaletted() ? 1u : 0u};
    const size_t n = (size_t)b.GetWidth() * (size_t)b.GetHeight();
    if (b.IsPaletted()) {
        for (int i = 0; i < 256; ++i)
            out.push_back(b.GetPalette()[i].value);
        for (size_t i = 0; i < n; ++i)
            out.push_back(b.GetIndices()[i]);
    } else if (b.GetPixels()) {
        for (size_t i = 0; i < n; ++i)
            out.push_back(b.GetPixels()[i].value);
    }
    return out;
}

struct Writer {
    const char* name;
    std::function<void(ZBitmap&)> write;
};

// Writers of 32-bit pixels: the bitmap's own operations and its non-const
// accessors (through which readers decode into it and drawers draw).
std::vector<Writer> TrueColorWriters() {
    const ZBitmap brush = MakeCoordinateBitmap(3, 3);
    return {
        {"GetPixels", [](ZBitmap& b) { b.GetPixels()[7] = ZColor(0x12345678); }},
        {"GetRow", [](ZBitmap& b) { b.GetRow(2)[1] = ZColor(0x12345678); }},
        {"At", [](ZBitmap& b) { b.At(5, 4) = ZColor(0x12345678); }},
        {"SetSize to its own size", [](ZBitmap& b) { b.SetSize(b.GetSize()), b.GetPixels()[0] = ZColor(1); }},
        {"Fill", [](ZBitmap& b) { b.Fill(ZColor(0xFF00FF00)); }},
        {"FillRect",
         [](ZBitmap& b) {
             ZRect r{1, 1, 3, 2};
             b.FillRect(r, ZColor(0xFF0000FF));
         }},
        {"CopyRect",
         [brush](ZBitmap& b) {
             ZRect r{0, 0, 2, 2};
             b.CopyRect(r, brush, ZPoint{});
         }},
        {"CopyRect from itself",
         [](ZBitmap& b) {
             ZRect r{0, 0, 2, 2};
             b.CopyRect(r, b, ZPoint{3, 2});
         }},
        {"CopyRectWithAlpha",
         [brush](ZBitmap& b) {
             ZRect r{1, 0, 3, 2};
             b.CopyRectWithAlpha(r, brush, ZPoint{}, ZColor(0x80000000));
         }},
        {"SetAlpha", [](ZBitmap& b) { b.SetAlpha(17); }},
        {"Invert", [](ZBitmap& b) { b.Invert(); }},
        {"InvertColorValues", [](ZBitmap& b) { b.InvertColorValues(); }},
        {"AdjustContrastBrightness", [](ZBitmap& b) { b.AdjustContrastBrightness(1.5, 0.1); }},
        {"AdjustHSV", [](ZBitmap& b) { b.AdjustHSV(0.2, 0.1, 0.1); }},
        {"AdjustSaturation", [](ZBitmap& b) { b.AdjustSaturation(20, 0.5f); }},
        {"Colorize",
         [](ZBitmap& b) {
             ZColorizeSettings s;
             s.enabled = 1;
             s.tint = ZColor(0xC0FF8000);
             b.Colorize(s);
         }},
        {"FillTransparentColors", [](ZBitmap& b) { b.FillTransparentColors(); }},
        {"ReadAlpha",
         [](ZBitmap& b) {
             std::vector<uint8_t> alpha(30, 99);
             ZMemoryStream m;
             m.Attach(alpha.data(), (int64_t)alpha.size());
             b.ReadAlpha(m);
         }},
        {"AddRowDeltas", [](ZBitmap& b) { b.AddRowDeltas(2); }},
        {"FlipVertical", [](ZBitmap& b) { b.FlipVertical(); }},
        {"RotateRight", [](ZBitmap& b) { b.RotateRight(); }},
        {"Resize",
         [](ZBitmap& b) {
             b.Resize(ZSize{9, 4}, 2);
         }},
        {"HalveFrom itself", [](ZBitmap& b) { b.HalveFrom(b); }},
        {"StretchFrom",
         [brush](ZBitmap& b) {
             ZRect r{0, 0, 4, 3};
             b.StretchFrom(r, brush, 0, 0, 2, 2, ZColor(0xFF000000), 1);
         }},
        {"BlendVerticalSpan", [](ZBitmap& b) { b.BlendVerticalSpan(2, 0, 4, ZColor(0x80FF0000)); }},
        {"AverageLine",
         [](ZBitmap& b) {
             b.AverageLine({0, 0}, {5, 4}, ZColor(0xFF00FF00), 200);
         }},
        {"AverageHorizontalSpan",
         [](ZBitmap& b) { b.AverageHorizontalSpan(0, 1, 5, ZColor(0x8000FF00), 200); }},
        {"CurveLineTo",
         [](ZBitmap& b) {
             b.penPosition = {0, 4};
             b.CurveLineTo({5, 0}, ZColor(0xFFFFFF00), 240);
         }},
    };
}

std::vector<Writer> PalettedWriters() {
    return {
        {"GetPalette", [](ZBitmap& b) { b.GetPalette()[7] = ZColor(0x12345678); }},
        {"GetIndices", [](ZBitmap& b) { b.GetIndices()[3] = 200; }},
        {"SetSizePalettedBlock to its own size",
         [](ZBitmap& b) { b.SetSizePalettedBlock(b.GetSize()), b.GetIndices()[0] = 1; }},
        {"Fill", [](ZBitmap& b) { b.Fill(ZColor(0xFF00FF00)); }},
        {"Invert", [](ZBitmap& b) { b.Invert(); }},
        {"SetAlpha", [](ZBitmap& b) { b.SetAlpha(3); }},
        {"FlipVertical", [](ZBitmap& b) { b.FlipVertical(); }},
        {"RotateRight", [](ZBitmap& b) { b.RotateRight(); }},
        {"ToTrueColor", [](ZBitmap& b) { b.ToTrueColor(); }},
    };
}

// For each writer, either holder writing: the writer's holder ends as a
// copy written alone would, the other as it was.
void CheckWriters(const ZBitmap& source, const std::vector<Writer>& writers) {
    const std::vector<uint32_t> before = Contents(source);
    for (const Writer& w : writers) {
        ZBitmap expected(source);
        w.write(expected);
        const std::vector<uint32_t> written = Contents(expected);
        ASSERT_NE(written, before) << w.name << " writes nothing: the case shows no fault";
        for (bool storeWrites : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (storeWrites ? ", the first holder writing" : ""));
            ZBitmap store(source), record;
            record.ShareFrom(store);
            ASSERT_TRUE(record.SharesPixelsWith(store));
            ZBitmap& writer = storeWrites ? store : record;
            ZBitmap& other = storeWrites ? record : store;
            w.write(writer);
            EXPECT_FALSE(writer.SharesPixelsWith(other));
            EXPECT_EQ(Contents(writer), written);
            EXPECT_EQ(Contents(other), before);
            // The one left alone writes in place from now on.
            other.Fill(ZColor(0x01020304));
            EXPECT_EQ(Contents(writer), written);
        }
    }
}

TEST(ZBitmapShare, AWrittenHolderNeverChangesTheOthersPixels) {
    CheckWriters(MakeSource(), TrueColorWriters());
    CheckWriters(MakePalettedSource(), PalettedWriters());
}

TEST(ZBitmapShare, SharesLikeAnAssignAndOutlivesEitherHolder) {
    const ZBitmap source = MakeSource();
    ZBitmap record(ZSize{2, 2});
    record.SetClipRect({0, 0, 0, 0});
    record.ClearChanged();
    {
        ZBitmap store(source);
        store.SetClipRect({1, 1, 2, 2});
        record.ShareFrom(store);
        EXPECT_EQ(std::as_const(record).GetPixels(), std::as_const(store).GetPixels());
        EXPECT_EQ(record.GetClipRect(), (ZRect{0, 0, 5, 4}));
        EXPECT_TRUE(record.IsChanged());
        ZBitmap third;
        third.ShareFrom(record);
        EXPECT_TRUE(third.SharesPixelsWith(store));
        third.Clear();
        EXPECT_TRUE(record.SharesPixelsWith(store));
    }
    // The store gone, the record holds the pixels alone and writes in place.
    EXPECT_EQ(Contents(record), Contents(source));
    const ZColor* held = std::as_const(record).GetPixels();
    record.At(0, 0) = ZColor(5);
    EXPECT_EQ(std::as_const(record).GetPixels(), held);
    // Taken over, the sharing goes along; copies are copies.
    ZBitmap store(source), moved;
    record.ShareFrom(store);
    moved.TakeOver(record);
    EXPECT_TRUE(moved.SharesPixelsWith(store));
    ZBitmap copy(moved);
    EXPECT_FALSE(copy.SharesPixelsWith(store));
    EXPECT_EQ(Contents(copy), Contents(source));
    store.Clear();
    EXPECT_EQ(Contents(moved), Contents(source));
}

TEST(ZBitmapShare, PixelsOfASystemBitmapAreCopied) {
    ZBitmap direct;
    direct.CreateDirectGdiBitmap(ZSize{3, 2});
    direct.Fill(ZColor(0xFF112233));
    ZBitmap record;
    record.ShareFrom(direct);
    EXPECT_FALSE(record.SharesPixelsWith(direct));
    EXPECT_NE(std::as_const(record).GetPixels(), std::as_const(direct).GetPixels());
    EXPECT_EQ(Contents(record), Contents(direct));
    ZBitmap empty;
    record.ShareFrom(empty);
    EXPECT_TRUE(record.IsEmpty());
}

// Holders on several threads letting go and writing at once: each ends
// with its own pixels, and the storage is freed exactly once (the
// sanitizers see a double or a missing free).
TEST(ZBitmapShare, HoldersOnSeveralThreads) {
    const ZBitmap source = MakeSource();
    const std::vector<uint32_t> before = Contents(source);
    for (int round = 0; round < 20; ++round) {
        auto* store = new ZBitmap(source);
        std::vector<ZBitmap> records(8);
        for (ZBitmap& r : records)
            r.ShareFrom(*store);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        std::vector<char> same(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            threads.emplace_back([&, i] {
                ready.fetch_add(1);
                while (ready.load() < (int)records.size()) {
                }
                if (i % 2) {
                    records[i].At(0, 0) = ZColor((uint32_t)i);
                    same[i] = records[i].At(0, 0).value == i && records[i].At(1, 0) == source.At(1, 0);
                } else {
                    same[i] = Contents(records[i]) == before;
                    records[i].Clear();
                }
            });
        delete store;
        for (std::thread& t : threads)
            t.join();
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_TRUE(same[i]) << "holder " << i;
    }
}

// A bitmap over memory it does not own: writes reach that memory, every copy
// and every size or assignment that replaces the pixels lets go of it (the
// memory is freed right after, so that a pointer kept into it shows under
// the address sanitizer), and OwnPixels keeps the pixels as they were.
TEST(ZBitmapShare, BorrowedPixelsAreLetGoByEveryCopyAndReplacement) {
    const ZBitmap source = MakeSource();
    const ZSize size = source.GetSize();
    struct Case {
        const char* what;
        // Leaves `kept` with what the test then expects, and `b` not borrowing.
        std::function<void(ZBitmap& b, ZBitmap& kept)> run;
        bool keepsSource; // kept holds the source's pixels
    };
    const Case cases[] = {
        {"a copy", [](ZBitmap& b, ZBitmap& kept) { kept = b, b.Clear(); }, true},
        {"a copy made",
         [](ZBitmap& b, ZBitmap& kept) {
             ZBitmap copy(b);
             b.Clear(), kept.TakeOver(copy);
         },
         true},
        {"a share", [](ZBitmap& b, ZBitmap& kept) { kept.ShareFrom(b), b.Clear(); }, true},
        {"taken over", [](ZBitmap& b, ZBitmap& kept) { kept.TakeOver(b); }, true},
        {"own pixels", [](ZBitmap& b, ZBitmap& kept) { b.OwnPixels(), kept.TakeOver(b); }, true},
        {"another size",
         [](ZBitmap& b, ZBitmap& kept) {
             b.SetSize(ZSize{3, 2}), kept.TakeOver(b);
         },
         false},
        {"assigned",
         [](ZBitmap& b, ZBitmap& kept) { b = MakeSource(), b.GetPixels()[0] = ZColor(9), kept.TakeOver(b); },
         false},
        {"shared into",
         [](ZBitmap& b, ZBitmap& kept) {
             ZBitmap other = MakeSource();
             b.ShareFrom(other), kept.TakeOver(b);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* memory = new ZColor[(size_t)size.width * size.height];
        ZBitmap b;
        b.BorrowPixels(memory, size);
        ASSERT_TRUE(b.BorrowsPixels());
        ASSERT_EQ(b.GetPixels(), memory);
        std::memcpy(b.GetPixels(), source.GetPixels(), (size_t)size.width * size.height * 4);
        EXPECT_EQ(Contents(b), Contents(source));
        ZBitmap kept;
        c.run(b, kept);
        EXPECT_FALSE(b.BorrowsPixels());
        EXPECT_FALSE(kept.BorrowsPixels());
        delete[] memory;
        if (c.keepsSource) EXPECT_EQ(Contents(kept), Contents(source));
        // Written after the memory went: its own pixels.
        if (kept.GetPixels()) kept.GetPixels()[0] = ZColor(0x01020304);
        EXPECT_EQ(Contents(ZBitmap(kept)), Contents(kept));
    }
}

} // namespace
