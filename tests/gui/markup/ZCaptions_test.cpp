// Captions: their fields and setters, layout attributes, copies, and
// measuring and drawing with DejaVu Sans into small bitmaps.

#include "gui/markup/ZCaptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/ZClamp.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZTextLayout.h"
#include "gui/markup/ZCaptionPlain.h"
#include "gui/markup/ZStmlDocument.h"
#include "io/ZXMLItem.h"
#include "tests/gui/markup/MarkupTestStyle.h"
#include "tests/support/ZRecordingDrawer.h"

namespace {

using markuptest::MarkupTest;

using Attributes = std::vector<std::pair<const char*, const char*>>;

// A caption read from an element with the attributes.
ZCaptionPtr Read(const Attributes& attributes) {
    // Going through an element, and not through the setters, puts the attribute names themselves
    // under test. The table below spells some of them "Text" and "ICON" and expects the same
    // fields as for the lower-case names, so the lookup has to ignore case.
    ZXMLItem element;
    for (auto [name, value] : attributes)
        element.SetAttribute(ZHashedName(ZString::FromUTF8(name)), ZVariant(ZString::FromUTF8(value)));
    // The holder starts empty; Edit() gives a caption that may be changed, ReadProperties fills it
    // in place, and returning the holder keeps that caption alive for the checks.
    ZCaptionPtr holder;
    ZCaptions::ReadProperties(holder.Edit(), element);
    return holder;
}

TEST(ZCaptions, ReadPropertiesTable) {
    // One row holds the attributes and the values they must leave behind. An image kind of -1
    // means no image, a font of -1 means none was chosen, and 5 is the default alignment.
    // "right,bottom" gives 2 + 8 = 10. An unknown font or alignment name gives 0, which differs
    // from leaving the attribute out.
    struct Case {
        Attributes attributes;
        uint16_t flags;
        int32_t imageKind, image, font, alignment;
    } cases[] = {
        {{{"text", "Install"}}, kCaptionText, -1, -1, -1, 5},
        // "stml" wins over text, icon and bitmap.
        {{{"stml", "<b>x</b>"}, {"icon", "add"}, {"text", "t"}}, kCaptionDocument, -1, -1, -1, 5},
        // "icon" wins over "bitmap"; unknown names give index 0.
        {{{"Text", "t"}, {"icon", "add"}, {"bitmap", "notice"}}, kCaptionText | kCaptionImage, 2, 12, -1, 5},
        {{{"text", "t"}, {"ICON", "nosuchicon"}}, kCaptionText | kCaptionImage, 2, 0, -1, 5},
        {{{"text", "t"}, {"bitmap", "question"}}, kCaptionText | kCaptionImage, 3, 3, -1, 5},
        // Without text no image is read.
        {{{"icon", "add"}}, 0, -1, -1, -1, 5},
        {{{"font", "large2"}, {"alignment", "right,bottom"}}, 0, -1, -1, 5, 10},
        {{{"font", "nosuchfont"}, {"alignment", "nosuchalignment"}}, 0, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        const ZCaptionPtr holder = Read(c.attributes);
        const ZCaptionFields& f = ZCaptions::Fields(holder.Get());
        // The label of a failure is just the first attribute's name, so the three rows that begin
        // with "text" print alike; the flags and numbers in the message tell them apart.
        const std::string name = c.attributes.begin()->first;
        EXPECT_EQ(ZCaptions::Flags(holder.Get()), c.flags) << name;
        EXPECT_EQ(ZCaptions::ImageKind(holder.Get()), c.imageKind) << name;
        // The index of a standard icon lives on the caption itself, that of a standard bitmap in
        // its fields, so the kind decides where to look. For kind -1 neither index is compared.
        if (c.imageKind == 2) {
            EXPECT_EQ(holder->stdIcon, c.image) << name;
        } else if (c.imageKind == 3) {
            EXPECT_EQ(f.stdBitmap, c.image) << name;
        }
        EXPECT_EQ(f.fontIndex, c.font) << name;
        EXPECT_EQ(f.alignment, c.alignment) << name;
    }
    // The two borders set a flag bit apiece, while the space between text and image sets none: the
    // flags must equal exactly the two border bits although spaceBetween has been read as 9.
    const ZCaptionPtr borders =
        Read({{"borderx", "7"}, {"bordery", "3"}, {"spacebetweentextandbitmap", "9"}});
    const ZCaptionFields& f = ZCaptions::Fields(borders.Get());
    EXPECT_EQ(f.borderX, 7);
    EXPECT_EQ(f.borderY, 3);
    EXPECT_EQ(f.flags, kCaptionBorderX | kCaptionBorderY);
    EXPECT_EQ(f.spaceBetween, 9);
    // The markup's runs are there.
    const ZCaptionPtr markup = Read({{"stml", "<b>bold</b>"}});
    // An assertion that ends the test, because the next line reads through this pointer.
    ASSERT_NE(ZCaptions::Fields(markup.Get()).document, nullptr);
    EXPECT_EQ(ZCaptions::Fields(markup.Get()).document->children.size(), 1u);
}

// Sets nearly everything a caption holds, resets it and then checks two groups: alignment, borders
// and explicit colour must survive, while text, icon, font index and flags go back to their
// defaults. A field added to the caption has to be placed in one of the two groups.
TEST(ZCaptions, ResetKeepsAlignmentColourAndBorders) {
    ZCaption c;
    ZCaptions::SetAlignment(c, 10);
    ZCaptions::SetBorders(c, 4, 6);
    ZCaptions::Fields(c).explicitColor = ZColor(0xFF112233u);
    ZCaptions::Fields(c).fontIndex = 3;
    ZCaptions::SetText(c, ZString("text"));
    ZCaptions::SetStdIcon(c, 5);
    // 24 is 8 + 16. After the reset the layout must read 8, so the 16 bit set here has to be gone.
    c.textAlignment = 24;
    ZCaptions::Reset(c);
    const ZCaptionFields& f = ZCaptions::Fields(c);
    EXPECT_EQ(f.alignment, 10);
    EXPECT_EQ(f.borderX, 4);
    EXPECT_EQ(f.borderY, 6);
    EXPECT_EQ(f.explicitColor.value, 0xFF112233u);
    EXPECT_EQ(f.fontIndex, -1);
    EXPECT_EQ(f.flags, 0);
    EXPECT_TRUE(c.text.IsEmpty());
    EXPECT_EQ(c.stdIcon, -1);
    EXPECT_EQ(c.textAlignment, 8);
    // SetStml keeps the single-line bit of the text layout for its document.
    c.textAlignment = 0x18;
    ZCaptions::SetStml(c, ZString("<p>a</p>"));
    // The document takes its single-line state from textAlignment at the moment SetStml runs, so
    // the layout has to be set before the markup. The alignment of 10 from the start of the test
    // is still there after both Reset and SetStml.
    EXPECT_TRUE(ZCaptions::Fields(c).document->IsSingleLine());
    EXPECT_EQ(ZCaptions::Fields(c).alignment, 10);
}

TEST(ZCaptions, EmptyAndTextOnly) {
    ZCaptionPtr none;
    EXPECT_TRUE(ZCaptions::IsEmpty(none));
    ZCaptionPtr text(ZString("a"));
    EXPECT_FALSE(ZCaptions::IsEmpty(text));
    EXPECT_TRUE(ZCaptions::IsTextOnly(text));
    // A text callback that gives nothing is empty.
    ZCaptionPtr call;
    // The two questions treat a callback differently. IsEmpty goes by the text the callback gives,
    // here nothing, so the caption is empty; IsTextOnly goes by the callback being there, so the
    // answer is no whatever it would give.
    ZCaptions::SetTextCallback(call.Edit(), [](ZString& out, const ZCaptionPtr&) { out.Clear(); });
    EXPECT_TRUE(ZCaptions::IsEmpty(call));
    EXPECT_FALSE(ZCaptions::IsTextOnly(call));
    ZCaptionPtr icon = ZCaptionPtr::FromStdIcon(3);
    EXPECT_FALSE(ZCaptions::IsEmpty(icon));
    EXPECT_FALSE(ZCaptions::IsTextOnly(icon));
    ZCaptionPtr bordered(ZString("a"));
    // Borders of its own are enough to stop a caption from being text only, even with plain text
    // and no image.
    ZCaptions::SetBorders(bordered.Edit(), 1, 1);
    EXPECT_FALSE(ZCaptions::IsTextOnly(bordered));
    EXPECT_FALSE(ZCaptions::IsEmpty(ZCaptions::FromStml(ZString(""))));
}

TEST(ZCaptions, TheGroupMarkIsFoundWhereFindFindsIt) {
    // The table mixes whole marks with near misses: a '#' at either end, one blank missing, two
    // '#' together, tabs in place of blanks, and several marks, of which the first must be found.
    // The general Find is the reference, so no positions are written out by hand.
    const char* const texts[] = {"",         "#",      " # ",          "# ",      " #",        "a # b",
                                 "a #b # c", "a ## b", " ## # ",       "#  # x",  "a # b # c", "x #",
                                 "# y",      "  #  ",  "\xc3\xa9 # e", "a\t#\tb", "## # ##",   "a  #"};
    for (const char* text : texts) {
        const std::string padded = std::string(70, 'w') + text; // longer than the inline room
        for (const ZString& s : {ZString::FromUTF8(text), ZString::FromUTF8(padded)}) {
            SCOPED_TRACE(s.ToStdString());
            EXPECT_EQ(ZCaptions::FindGroupMark(s), s.Find(ZTextRef(" # ")));
        }
    }
    // The position is that of the blank before the '#', not of the '#' itself: "Basic" takes
    // places 0 to 4, so the mark starts at 5.
    EXPECT_EQ(ZCaptions::FindGroupMark(ZString("Basic # Sine")), 5); // a literal, read as bytes
    EXPECT_EQ(ZCaptions::FindGroupMark(ZString("Basic #Sine")), -1);
}

TEST(ZCaptions, TheGroupMarkIsFoundAtEveryPlaceOfShortTexts) {
    // Texts are searched eight bytes at a time: a mark or a lone '#' at each
    // place of every length around those words, in bytes and in wide units
    // (a euro sign first).
    for (int32_t n = 1; n <= 26; ++n)
        for (int32_t at = 0; at < n; ++at) {
            // Two texts are made for a place. The lone '#' has no blanks around it and must not be
            // found; the mark needs three places and is left out where it would run past the end.
            // With n = 4 and at = 1 they are "w#ww" and "w # "; with at = 2 the second stays
            // "wwww".
            std::string lone(n, 'w'), mark(n, 'w');
            lone[at] = '#';
            if (at + 3 <= n) mark.replace(at, 3, " # ");
            for (const std::string& text : {lone, mark, "\xe2\x82\xac" + lone, "\xe2\x82\xac" + mark}) {
                SCOPED_TRACE(text);
                const ZString s = ZString::FromUTF8(text.c_str());
                EXPECT_EQ(ZCaptions::FindGroupMark(s), s.Find(ZTextRef(" # ")));
            }
        }
}

TEST(ZCaptions, TheInlineMarkTestMasksEachLength) {
    // A '#' at each place of texts up to the inline room and past it, and
    // one left behind a shorter length.
    for (int32_t n = 0; n <= 18; ++n)
        for (int32_t at = 0; at <= n; ++at) {
            // Here at runs up to n itself, so that length 0 is tried once as well. Where the three
            // characters of the mark do not fit, the text stays without one and both functions
            // must say so.
            std::string text(n, 'w');
            if (at + 3 <= n) text.replace(at, 3, " # ");
            ZString s = ZString::FromUTF8(text.c_str());
            SCOPED_TRACE(text);
            EXPECT_EQ(zcaptionplain::HasGroupMark(s), ZCaptions::FindGroupMark(s) >= 0);
            if (n > 0 && at + 3 <= n) {
                // Cutting to at + 2 keeps the first blank and the '#' and drops the second blank.
                // With n = 5 and at = 1, "w # w" becomes "w #". A test that looked at characters
                // past the length could still see the whole mark, so this catches a wrong mask.
                s.SetLength(at + 2); // the mark cut after its '#'
                EXPECT_EQ(zcaptionplain::HasGroupMark(s), ZCaptions::FindGroupMark(s) >= 0);
            }
        }
}

TEST(ZCaptions, ATextsBordersAddAsTheWideClampDoes) {
    // The lengths sit where adding a border just passes the ends of the range. INT32_MAX - 17 with
    // a border of 9 gives 18 more, one past the maximum, and must stop at INT32_MAX; INT32_MIN + 3
    // with -9 must stop at INT32_MIN.
    const int32_t lengths[] = {0, 1, 96, INT32_MAX - 17, INT32_MAX, -5, INT32_MIN + 3, INT32_MIN};
    // The largest border is 1 << 29 because it is doubled before the call: 1 << 30 still fits in
    // 32 bits, so the multiplication itself cannot overflow and just the addition is under test.
    const int32_t borders[] = {0, 9, -9, 1 << 29, -(1 << 29)};
    for (int32_t length : lengths)
        for (int32_t border : borders) {
            SCOPED_TRACE(std::to_string(length) + " " + std::to_string(border));
            EXPECT_EQ(zcaptionplain::PlusBorders(length, 2 * border),
                      ClampToInt32((int64_t)length + 2 * border));
        }
}

TEST(ZCaptions, TextsThroughHolders) {
    ZCaptionPtr first(ZString("Install # now"));
    EXPECT_EQ(ZCaptions::GetDisplayText(first), "Install now");
    EXPECT_EQ(ZCaptions::GetText(first), "Install # now");
    // A '#' without a blank on both sides is ordinary text and stays; each full mark shrinks to
    // one blank. "a #b # c # d" therefore loses two '#' and keeps the one before the b.
    EXPECT_EQ(ZCaptions::GetDisplayText(ZCaptionPtr(ZString("a #b # c # d"))), "a #b c d");

    // A callback's text; copy on write leaves the other holder as it was,
    // and the callback survives a text set on either.
    int calls = 0;
    // The callback is handed the holder it is asked for and so can build on the stored text, which
    // is how one callback gives different results for two captions. The counter is captured by
    // reference, so copies of the callback add to the same number.
    ZCaptions::SetTextCallback(first.Edit(), [&calls](ZString& out, const ZCaptionPtr& holder) {
        ++calls;
        out = ZString("from callback ") + holder->text;
    });
    // Both holders share one caption here. Setting the text through the holder must first give
    // second a caption of its own, with the callback copied along; otherwise first would change
    // too.
    ZCaptionPtr second = first;
    ZCaptions::SetText(second, ZString("second"));
    EXPECT_FALSE(second.SharesWith(first));
    EXPECT_EQ(ZCaptions::GetText(first), "from callback Install # now");
    EXPECT_EQ(ZCaptions::GetText(second), "from callback second");
    // One call per GetText and none for copying the holder or setting the text: the callback runs
    // when the text is wanted, not earlier.
    EXPECT_EQ(calls, 2);
    // ZCaptions::SetText on the caption itself clears the callback.
    ZCaptions::SetText(second.Edit(), ZString("plain"));
    EXPECT_EQ(ZCaptions::GetText(second), "plain");
    EXPECT_EQ(ZCaptions::GetText(first), "from callback Install # now");
}

TEST(ZCaptions, CopiesShareAnOwnedBitmapAndCloneTheRest) {
    // Custom content whose one value can be changed after a copy, to tell a clone from a shared
    // object. The measuring methods just return that value; this test does not paint or measure.
    struct Content : ZCaptionCustomContent {
        int value = 1;
        std::unique_ptr<ZCaptionCustomContent> Clone() const override {
            return std::make_unique<Content>(*this);
        }
        void Paint(const ZCaptionPtr&, ZDrawer&, const ZRect&, uint8_t) override {}
        void Measure(const ZCaptionPtr&, ZDrawer&, int32_t& w, int32_t& h) override { w = h = value; }
        bool CanWrap(ZDrawer&) override { return true; }
        int32_t GetWidthForHeight(const ZCaptionPtr&, ZDrawer&, int32_t) override { return value; }
        int32_t GetHeightForWidth(const ZCaptionPtr&, ZDrawer&, int32_t, int32_t*) override { return value; }
        int32_t GetMinimumWidth(const ZCaptionPtr&, ZDrawer&) override { return value; }
        int32_t GetNaturalHeight(const ZCaptionPtr&, ZDrawer&) override { return value; }
    };
    auto source = std::make_unique<ZCaption>();
    auto bitmap = std::make_unique<ZBitmap>(ZSize{3, 2});
    // A plain pointer kept before ownership moves into the caption. It allows checking that the
    // captions show this very bitmap, and it stays valid as long as one of them holds it.
    const ZBitmap* shown = bitmap.get();
    ZCaptions::SetOwnedBitmap(*source, std::move(bitmap));
    ZCaptions::SetCustomContent(*source, std::make_unique<Content>());
    auto copy = std::make_unique<ZCaption>(*source);
    // Both show the bitmap; it lives while either does.
    EXPECT_EQ(ZCaptions::Fields(*copy).bitmap, shown);
    // The count of two is the source and its copy. Dropping the copy next must leave the bitmap
    // with the source, which the read of its width through the plain pointer then relies on.
    EXPECT_EQ(ZCaptions::Fields(*source).ownedBitmap.use_count(), 2);
    copy.reset();
    EXPECT_EQ(ZCaptions::Fields(*source).bitmap, shown);
    EXPECT_EQ(ZCaptions::Fields(*source).ownedBitmap.get(), shown);
    EXPECT_EQ(shown->GetWidth(), 3);
    // Owned custom content is cloned.
    ZCaption second(*source);
    // The cast holds because this test put a Content there itself. Writing 5 to the clone and
    // still reading 1 from the source shows that the two captions do not share the object.
    static_cast<Content*>(ZCaptions::Fields(second).content)->value = 5;
    EXPECT_EQ(static_cast<Content*>(ZCaptions::Fields(*source).content)->value, 1);
    // A document is copied block by block.
    ZCaption doc;
    ZCaptions::SetStml(doc, ZString("<p>a</p><p>b</p>"));
    ZCaption docCopy(doc);
    ASSERT_NE(ZCaptions::Fields(docCopy).document, nullptr);
    EXPECT_NE(ZCaptions::Fields(docCopy).document.get(), ZCaptions::Fields(doc).document.get());
    EXPECT_EQ(ZCaptions::Fields(docCopy).document->children.size(), 2u);
}

// Fields made in a caller's memory read as any fields, are found again
// without being made twice, go back once with the caption that holds them
// (also from another thread), and a copy's fields are the heap's.
TEST(ZCaptions, FieldsInGivenMemoryGoBackWithTheirCaption) {
    // The counters are static so that the lambdas of the memory table can use them without
    // capturing anything, and atomic because the last release happens on another thread. They are
    // set to 0 again on the next line, since statics outlive one run of the test.
    static std::atomic<int> taken{0}, given{0};
    taken = given = 0;
    static const ZCaptionPtr::BlockMemory memory{[](size_t bytes) -> void* {
                                                     ++taken;
                                                     return ::operator new(bytes);
                                                 },
                                                 [](void* p, size_t) {
                                                     ++given;
                                                     ::operator delete(p);
                                                 }};
    auto bitmap = std::make_unique<ZBitmap>(ZSize{2, 2});
    {
        ZCaptionPtr holder(ZString("a.wav"), 0, memory);
        // The first request for changeable fields takes a second piece from the given memory,
        // after the one for the caption's block. The requests that follow, with or without the
        // memory, must find the same fields, which is why the count stays at two.
        ZCaptionFields& placed = ZCaptions::Fields(holder.Edit(), memory);
        EXPECT_EQ(&ZCaptions::Fields(holder.Edit(), memory), &placed);
        EXPECT_EQ(&ZCaptions::Fields(holder.Edit()), &placed);
        EXPECT_EQ(placed.alignment, ZCaption::kDefaultAlignment);
        // The kind field already reads as a bitmap before an image is set. It means nothing
        // without the image flag, so code should ask ImageKind, which gives -1 for a caption
        // without an image.
        EXPECT_EQ(placed.imageKind, kCaptionBitmap);
        EXPECT_EQ(taken, 2); // the block and the fields
        ZCaptions::SetBitmap(holder.Edit(), bitmap.get());
        ZCaptions::SetAlignment(holder.Edit(), 4);
        EXPECT_EQ(ZCaptions::ImageKind(holder.Get()), kCaptionBitmap);
        EXPECT_EQ(ZCaptions::Fields(holder.Get()).bitmap, bitmap.get());

        // A copy must not draw on the given memory, as it may outlive whatever owns that memory.
        // Its fields have another address and equal values, and taken does not move.
        ZCaption copy(holder.Get());
        EXPECT_NE(&ZCaptions::Fields(copy), &placed);
        EXPECT_EQ(ZCaptions::Fields(copy).bitmap, bitmap.get());
        EXPECT_EQ(ZCaptions::Fields(copy).alignment, 4);
        EXPECT_EQ(taken, 2);

        // A second reference keeps the caption alive when holder is emptied, so the last one is
        // let go inside the thread. The join makes sure that release is over before given is read:
        // one for the block and one for the fields.
        ZCaptionPtr shared = holder;
        holder = ZCaptionPtr();
        std::thread([held = std::move(shared)]() mutable { held = ZCaptionPtr(); }).join();
        EXPECT_EQ(given, 2);
    }
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(given, 2);
}

// Shared fields read as each caption's own, one copy for equal fields, none
// for fields holding more than values; a change gives that caption a copy
// of its own and leaves the others and the shared copy as they were; a copy
// of a caption shares them; a caption let go of (on any thread) frees
// nothing of them; a table of them holds a limited number.
TEST(ZCaptions, SharedFieldsAreEveryCaptionsOwnUntilOneChanges) {
    auto bitmap = std::make_unique<ZBitmap>(ZSize{2, 2});
    // This caption is the pattern: the shared copy is made from its values and is a separate
    // object, so the pattern keeps its own fields and can be looked up again at the end.
    ZCaption like;
    ZCaptions::SetBitmap(like, bitmap.get());
    ZCaptions::SetAlignment(like, 1);
    const ZCaptionFields* shared = ZCaptions::SharedFields(ZCaptions::Fields(like));
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, &ZCaptions::Fields(like));
    ZCaption same;
    ZCaptions::SetBitmap(same, bitmap.get());
    ZCaptions::SetAlignment(same, 1);
    EXPECT_EQ(ZCaptions::SharedFields(ZCaptions::Fields(same)), shared);
    // Changing a caption after it was used for a lookup must not reach the shared copy. Its new
    // alignment of 2 makes it a different value, so the next lookup gives another pointer.
    ZCaptions::SetAlignment(same, 2);
    const ZCaptionFields* other = ZCaptions::SharedFields(ZCaptions::Fields(same));
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, shared);
    {
        // These three hold a function, a document or an owned object. Such fields cannot be
        // compared and handed out as plain values, and the answer for them is null, which callers
        // have to expect.
        ZCaption withCallback, withDocument, withOwnedBitmap;
        ZCaptions::SetTextCallback(withCallback, [](ZString& text, const ZCaptionPtr&) { text = "x"; });
        ZCaptions::SetStml(withDocument, ZString("<p>a</p>"));
        ZCaptions::SetOwnedBitmap(withOwnedBitmap, std::make_unique<ZBitmap>(ZSize{1, 1}));
        for (const ZCaption* c : {&withCallback, &withDocument, &withOwnedBitmap})
            EXPECT_EQ(ZCaptions::SharedFields(ZCaptions::Fields(*c)), nullptr);
    }

    auto first = std::make_unique<ZCaptionPtr>(ZString("a.wav"), 24);
    ZCaptionPtr second(ZString("b.wav"), 24);
    ZCaptions::ShareFields(first->Edit(), *shared);
    ZCaptions::ShareFields(second.Edit(), *shared);
    EXPECT_EQ(&ZCaptions::Fields(first->Get()), shared);
    EXPECT_EQ(ZCaptions::ImageKind(second.Get()), kCaptionBitmap);
    // The pattern had a bitmap and no text, so its fields bring just the image bit. The text bit
    // comes from the caption's own text, which is what lets one set of fields serve captions with
    // different texts.
    EXPECT_EQ(ZCaptions::Flags(second.Get()), kCaptionImage | kCaptionText);
    EXPECT_EQ(ZCaptions::Fields(second.Get()).bitmap, bitmap.get());
    ZCaption copy(first->Get());
    // Reading through a const caption leaves the fields shared. Asking for changeable ones, as the
    // call with memory further down does, gives the caption a copy of its own, so the address
    // would no longer match.
    EXPECT_EQ(&ZCaptions::Fields(std::as_const(copy)), shared);
    // The inline share of kept fields gives a new caption the same, and
    // letting that caption go leaves the kept fields.
    {
        ZCaptionPtr third(ZString("c.wav"), 24);
        ZCaptions::ShareKeptFields(third.Edit(), shared);
        EXPECT_EQ(&ZCaptions::Fields(third.Get()), shared);
        EXPECT_EQ(ZCaptions::Flags(third.Get()), kCaptionImage | kCaptionText);
    }
    EXPECT_EQ(shared->bitmap, bitmap.get());

    // The change splits first from the others: it gets its own fields with alignment 4 and the
    // same bitmap, while the shared copy keeps 1 and second still points to it.
    ZCaptions::SetAlignment(first->Edit(), 4);
    EXPECT_NE(&ZCaptions::Fields(first->Get()), shared);
    EXPECT_EQ(ZCaptions::Fields(first->Get()).alignment, 4);
    EXPECT_EQ(ZCaptions::Fields(first->Get()).bitmap, bitmap.get());
    EXPECT_EQ(shared->alignment, 1);
    EXPECT_EQ(&ZCaptions::Fields(second.Get()), shared);
    static const ZCaptionPtr::BlockMemory memory{[](size_t bytes) { return ::operator new(bytes); },
                                                 [](void* p, size_t) { ::operator delete(p); }};
    // A caption with shared fields that asks for changeable ones in given memory gets new ones
    // there, filled with the shared values, so the bitmap and alignment 1 are carried over.
    ZCaptionFields& placed = ZCaptions::Fields(copy, memory);
    EXPECT_NE(&placed, shared);
    EXPECT_EQ(placed.bitmap, bitmap.get());
    EXPECT_EQ(placed.alignment, 1);

    // Fields not made shared are copied, not taken.
    ZCaptionFields loose;
    loose.alignment = 8;
    ZCaption given;
    ZCaptions::ShareFields(given, loose);
    EXPECT_NE(&ZCaptions::Fields(std::as_const(given)), &loose);
    EXPECT_EQ(ZCaptions::Fields(std::as_const(given)).alignment, 8);

    std::thread([held = std::move(second)]() mutable { held = ZCaptionPtr(); }).join();
    first.reset();
    EXPECT_EQ(shared->bitmap, bitmap.get());
    EXPECT_EQ(ZCaptions::SharedFields(ZCaptions::Fields(like)), shared);

    // Each new value makes one more, until the table is full.
    int32_t made = 0;
    ZCaption more;
    // The loop may try one more than the limit and stops at the first refusal. The shared fields
    // made above already take places in the table, so fewer than the limit can be added. A full
    // table still finds what it holds, as the last check shows.
    for (int32_t i = 0; i <= ZCaptions::kMostSharedFields; ++i) {
        ZCaptions::Fields(more).spaceBetween = 1000 + i;
        if (!ZCaptions::SharedFields(ZCaptions::Fields(more))) break;
        ++made;
    }
    EXPECT_LT(made, ZCaptions::kMostSharedFields);
    EXPECT_EQ(ZCaptions::SharedFields(ZCaptions::Fields(like)), shared);
}

class ZCaptionDrawing : public MarkupTest {
protected:
    // A control that asks for text shadows. A drawer made with it draws halos, one made without a
    // control does not.
    struct ShadowControl : ZDrawerControl {
        bool DrawsTextShadow() const override { return true; }
    };
    using TextRecorder = markuptest::TextRecorder;

    // The expected sizes come straight from the font, without borders, so they do not depend on
    // the caption code they are compared with.
    int32_t LineHeight(int32_t font = 0) { return style->fonts[font]->GetFace()->GetLineHeight(); }
    int32_t TextWidth(const char* text, int32_t font = 0) {
        return style->fonts[font]->GetTextWidth(ZString::FromUTF8(text));
    }
    ZCaptionPtr TextAndIcon(const char* text, int32_t position) {
        // Icon 91 is the largest of the style's three bullets, 8 by 8 pixels, and that is the 8 in
        // the expected sizes of the tests below.
        return ZCaptions::FromTextAndIcon(ZString::FromUTF8(text), 91, position);
    }
    // The smallest rectangle of pixels that differ from the background.
    ZRect Drawn() const {
        // The box starts inside out, so the first differing pixel sets all four sides. Right and
        // bottom are the last drawn pixels themselves, not one past them. The colour compared with
        // must stay the one NewScene fills with.
        ZRect r{INT32_MAX, INT32_MAX, -1, -1};
        for (int32_t y = 0; y < target->GetHeight(); ++y)
            for (int32_t x = 0; x < target->GetWidth(); ++x)
                if (target->At(x, y) != ZColor(0xFF202830u)) {
                    r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x), r.bottom = std::max(r.bottom, y);
                }
        return r;
    }
};

// Text is measured as shown: its size in the caption's font plus the
// borders, with " # " shown as a blank and a callback's text in place of the
// stored one; text flagged but empty is one line high and has no width.
TEST_F(ZCaptionDrawing, TextMeasuresAsShownInItsFontWithTheBorders) {
    // Measuring needs a drawer with a target but paints nothing, so a tiny scene is enough.
    NewScene(4, 4);
    const auto caption = [](const char* text) { return ZCaptionPtr(ZString::FromUTF8(text)); };
    ZCaptionPtr bordered = caption("Install");
    ZCaptions::SetBorders(bordered.Edit(), 7, 1);
    ZCaptionPtr bold = caption("Install");
    ZCaptions::Fields(bold.Edit()).fontIndex = 1;
    ZCaptionPtr called = caption("stored");
    ZCaptions::SetTextCallback(called.Edit(),
                               [](ZString& text, const ZCaptionPtr&) { text = ZString("given"); });
    ZCaptionPtr flagged;
    ZCaptions::SetText(flagged.Edit(), ZString());
    struct Case {
        const char* name;
        ZCaptionPtr caption;
        const char* shown; // null: nothing shown, one line high
        int32_t font, bx, by;
    };
    const Case cases[] = {
        {"plain", caption("Install"), "Install", 0, 3, 2},
        {"borders", bordered, "Install", 0, 7, 1},
        {"font 1", bold, "Install", 1, 3, 2},
        {"group mark", caption("Basic # Sine"), "Basic Sine", 0, 3, 2},
        {"callback", called, "given", 0, 3, 2},
        {"flagged empty", flagged, nullptr, 0, 3, 2},
    };
    for (const Case& c : cases) {
        // Where nothing is shown the expected width is 0 although borders are added below. The
        // text width is therefore set to minus both borders: with bx = 3 it is -6, and -6 + 6
        // gives 0. The height is still one line plus its borders.
        const ZSize text = c.shown ? style->fonts[c.font]->GetTextSize(ZString::FromUTF8(c.shown))
                                   : ZSize{-2 * c.bx, LineHeight(c.font)};
        int32_t w = 0, h = 0;
        ZCaptions::Measure(c.caption, *drawer, w, h);
        EXPECT_EQ(w, text.width + 2 * c.bx) << c.name;
        EXPECT_EQ(h, text.height + 2 * c.by) << c.name;
    }
}

TEST_F(ZCaptionDrawing, MeasuresTextAndImage) {
    NewScene(4, 4);
    const int32_t line = LineHeight(), word = TextWidth("Install");
    // Borders 3 and 2 from the style's metrics 2 and 3; gaps 4 beside, 2 above.
    const ZCaptionPtr above = TextAndIcon("Install", kImageAbove);
    int32_t w = 0, h = 0;
    ZCaptions::Measure(above, *drawer, w, h);
    EXPECT_EQ(w, word + 6);
    // From the top: the icon's 8, one line, the gap of 2 for an image above, and two borders of 2.
    // A width of 500 leaves the text unwrapped, so the height for that width must come out the
    // same.
    EXPECT_EQ(h, 8 + line + 2 + 4);
    EXPECT_EQ(ZCaptions::GetHeightForWidth(above, *drawer, 500), h);
    int32_t widest = 0;
    ZCaptions::GetHeightForWidth(above, *drawer, 500, &widest);
    EXPECT_EQ(widest, w);
    EXPECT_EQ(ZCaptions::GetTextHeight(above, *drawer), h);

    const ZCaptionPtr beside = TextAndIcon("Install", kImageLeft);
    ZCaptions::Measure(beside, *drawer, w, h);
    EXPECT_EQ(w, 8 + 4 + word + 6);
    EXPECT_EQ(h, line + 4);
    EXPECT_EQ(ZCaptions::GetMinimumWidth(beside, *drawer), w);
    EXPECT_EQ(ZCaptions::GetWidthForHeight(beside, *drawer, h), w);

    // An empty text with an image beside: the line height for the text, and
    // the image alone for a width.
    const ZCaptionPtr empty = TextAndIcon("", kImageLeft);
    ZCaptions::Measure(empty, *drawer, w, h);
    // Measure counts the gap even without text: 8 + 4 + 6 = 18. The width for a height below
    // leaves it out, 8 + 6 = 14, and the height for a width is the icon with its borders, 12, not
    // the line's.
    EXPECT_EQ(w, 8 + 4 + 6);
    EXPECT_EQ(h, std::max(8, line) + 4);
    EXPECT_EQ(ZCaptions::GetHeightForWidth(empty, *drawer, 17), 8 + 4);
    EXPECT_EQ(ZCaptions::GetHeightForWidth(empty, *drawer, 300), 8 + 4);
    EXPECT_EQ(ZCaptions::GetWidthForHeight(empty, *drawer, 50), 8 + 6);

    // Wrapping: two words at the width of the first take two lines.
    const ZCaptionPtr two(ZString("Install now"));
    // Six is both side borders, so the room inside is exactly as wide as the first word and the
    // second has to go to a line of its own.
    EXPECT_EQ(ZCaptions::GetHeightForWidth(two, *drawer, TextWidth("Install") + 6), 2 * line + 4);
    EXPECT_TRUE(ZCaptions::CanWrap(two, *drawer));
    EXPECT_FALSE(ZCaptions::CanWrap(ZCaptionPtr(ZString("x"), 24), *drawer));
    EXPECT_FALSE(ZCaptions::CanWrap(ZCaptionPtr::FromStdIcon(90), *drawer));
    // Nothing at all: no width, the borders for a height.
    ZCaptions::Measure(ZCaptionPtr(), *drawer, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 4);
    // A document: its natural height, and the width for it.
    const ZCaptionPtr doc = ZCaptions::FromStml(ZString("<b>Bold</b> text"));
    ZCaptions::Measure(doc, *drawer, w, h);
    EXPECT_EQ(h, LineHeight() + 4);
    // The expected width adds a bold and a regular run that were measured separately, so one pixel
    // of difference is allowed.
    EXPECT_LE(std::abs(w - (TextWidth("Bold", 1) + TextWidth(" text") + 6)), 1);
}

TEST_F(ZCaptionDrawing, WidthForHeightMatchesTheWrappingSearch) {
    // Texts one line high take a short way when no second line fits; the
    // answer must be the search's for every text and height around that.
    NewScene(4, 4);
    const char* const texts[] = {"Page 12",   "Install",    "Install now and later", "a b",
                                 "Trailing ", "Two\nlines", "Tab\tbetween",          "Wide   blanks",
                                 " Leading",  "x",          "Ends\x01here\x01",      "W i d e  w o r d s"};
    const int32_t line = LineHeight();
    const int32_t by = ZCaptions::GetBorderY(ZCaptionPtr(ZString("x")).Get(), *drawer),
                  bx = ZCaptions::GetBorderX(ZCaptionPtr(ZString("x")).Get(), *drawer);
    for (const char* text : texts) {
        for (int32_t layout : {0, 1, 8, 24}) {
            const ZCaptionPtr caption(ZString::FromUTF8(text), layout);
            // The heights start at 0, below the two borders, so the search is also asked with a
            // negative room, and they run to four lines, enough for texts that wrap into several.
            for (int32_t height = 0; height <= 4 * line + 2 * by; ++height) {
                // The reference skips the caption code: the plain text source searches with the
                // displayed text and font 0, and the borders, taken off the height before, are
                // added to the width after.
                ZPlainTextSource source(ZCaptions::GetDisplayText(caption), style->fonts[0].get());
                const int32_t searched =
                    source.MeasureWidthForHeight(height - 2 * by, (uint8_t)layout) + 2 * bx;
                EXPECT_EQ(ZCaptions::GetWidthForHeight(caption, *drawer, height), searched)
                    << text << ", layout " << layout << ", height " << height;
            }
        }
    }
}

TEST_F(ZCaptionDrawing, AlignedPaintPlacesAsHeightThenWidthForIt) {
    // Painting an aligned caption places its content by the height for the
    // rectangle's width and the width for that height; one-line contents take
    // both from one layout. Text and images must land where the two measures
    // put them, for contents on one line, wrapped or not wrappable.
    ZAlphaMask tall;
    // At 40 pixels the mask is taller than a line, so here the image and not the text decides the
    // height, unlike with the icon of 8.
    tall.SetSize(ZSize{12, 40});
    auto withImage = [](const char* text, const ZAlphaMask* image, int32_t position) {
        ZCaptionPtr holder(ZString::FromUTF8(text));
        ZCaptions::SetMask(holder.Edit(), image);
        ZCaptions::Fields(holder.Edit()).imagePosition = position;
        return holder;
    };
    std::vector<std::pair<std::string, ZCaptionPtr>> captions;
    for (const char* text : {"ok", "Install now", "Trailing ", "Two\nlines", "Ends\x01", " Leading"})
        for (int32_t layout : {0, 1, 8, 24})
            captions.emplace_back(std::string(text) + ", layout " + std::to_string(layout),
                                  ZCaptionPtr(ZString::FromUTF8(text), layout));
    for (int32_t position : {kImageLeft, kImageRight, kImageAbove, kImageBelow}) {
        const std::string where = ", image at " + std::to_string(position);
        captions.emplace_back("icon beside Install" + where, TextAndIcon("Install now", position));
        captions.emplace_back("tall image beside Go" + where, withImage("Go on", &tall, position));
        captions.emplace_back("icon alone" + where, TextAndIcon("", position));
    }
    NewScene(4, 4);
    const int32_t full = TextWidth("Install now");
    for (const auto& [name, caption] : captions) {
        // The widths go from less than the two side borders, through ones that force a wrap, to
        // exactly the text with its borders (full + 6) and well beyond.
        for (int32_t width : {4, 20, full / 2, full + 6, full + 30, 300}) {
            for (int32_t code : {0, 1, 2, 8, 10}) {
                // Right and bottom belong to the rectangle, hence the -1: it is width pixels wide
                // and 60 high, the 60 used again in the placing below.
                const ZRect rect{10, 10, 10 + width - 1, 10 + 59};
                ZRecordingDrawer aligned(400, 200, nullptr, style.get());
                ZCaptions::Paint(caption, aligned, rect, code);

                ZRecordingDrawer measured(400, 200, nullptr, style.get());
                ZRect box = rect;
                const int32_t h = ZCaptions::GetHeightForWidth(caption, measured, width);
                const int32_t w = ZCaptions::GetWidthForHeight(caption, measured, h);
                // Content larger than the rectangle is limited to it, so the box cannot grow past
                // what Paint was given. Without a positive size there is nothing to place and the
                // whole rectangle stays.
                if (h > 0 && w > 0) ZCaptions::PlaceContent(box, code, std::min(width, w), std::min(60, h));
                // The default alignment fills its rectangle, so this paint does no placing of its
                // own. Both recorders must then hold the same calls in the same order.
                ZCaptions::Paint(caption, measured, box, ZCaption::kDefaultAlignment);
                EXPECT_EQ(aligned.calls, measured.calls) << name << ", width " << width << ", code " << code;
            }
        }
    }
}

TEST_F(ZCaptionDrawing, PlaceContentTable) {
    // The code has a horizontal and a vertical part: 0 centres, 1 fills and 2 goes right; 0
    // centres, 4 fills and 8 goes to the bottom. For code 0 the 10 by 10 content in 100 by 50
    // starts at (100 - 10) / 2 = 45 and (50 - 10) / 2 = 20. The default of 5 is 1 + 4 and fills
    // both ways.
    struct Case {
        int32_t code;
        ZRect placed;
    } cases[] = {
        {0, {45, 20, 54, 29}}, {1, {0, 20, 99, 29}},   {2, {90, 20, 99, 29}}, {4, {45, 0, 54, 49}},
        {8, {45, 40, 54, 49}}, {10, {90, 40, 99, 49}}, {5, {0, 0, 99, 49}},
    };
    for (const Case& c : cases) {
        ZRect r{0, 0, 99, 49};
        ZCaptions::PlaceContent(r, c.code, 10, 10);
        EXPECT_EQ(r, c.placed) << c.code;
    }
}

TEST_F(ZCaptionDrawing, RightBottomPlacesTheTextInTheCorner) {
    NewScene(120, 60);
    ZCaptionPtr holder(ZString("ok"));
    ZCaptions::SetAlignment(holder.Edit(), 10);
    ZCaptions::Paint(holder, *drawer, {0, 0, 119, 59});
    const ZRect drawn = Drawn();
    // Inside the borders (3 and 2), in the lower right corner.
    EXPECT_LE(drawn.right, 119 - 3);
    // The last drawn column may lie up to two pixels inside the border, since a glyph can have
    // blank columns at its side.
    EXPECT_GE(drawn.right, 119 - 3 - 2);
    EXPECT_LE(drawn.bottom, 59 - 2);
    EXPECT_GE(drawn.top, 59 - 2 - LineHeight());
    EXPECT_GE(drawn.left, 119 - 3 - TextWidth("ok"));
}

TEST_F(ZCaptionDrawing, HaloFollowsTheLineHeight) {
    // DejaVu sizes whose lines are 10 and 12 pixels high.
    auto sized = [&](int32_t wanted) {
        // Line heights come from the font's own metrics, so the size that gives a wanted one is
        // searched in quarter steps. If none fits, a null pointer comes back and the assertion
        // below ends the test. It is written with its type because both returns of the lambda must
        // agree.
        for (double size = 6; size < 16; size += 0.25) {
            auto font = markuptest::LoadFont("DejaVuSans.ttf", size);
            if (font->GetFace()->GetLineHeight() == wanted) return font;
        }
        return std::unique_ptr<ZFont>();
    };
    auto ten = sized(10), twelve = sized(12);
    ASSERT_TRUE(ten && twelve);
    ShadowControl control;
    for (auto& [font, halo] :
         std::vector<std::pair<ZFont*, bool>>{{ten.get(), false}, {twelve.get(), true}}) {
        TextRecorder recorder(100, 40, &control, style.get());
        ASSERT_EQ(recorder.GetTextShadowAlpha(), 255);
        recorder.AlignedTextOutWithHalo(*font, {2, 3, 90, 30}, ZString("Halo"), 0, ZColor(0x80E0F0FFu),
                                        kBlendAlphaBlend);
        std::vector<std::string> expected;
        // The halo goes first so that the text lies over it. It is moved by one pixel both ways
        // and keeps the alpha of 80 with the colour inverted: E0F0FF becomes 1F0F00. Lines of 10
        // pixels get none, lines of 12 do.
        if (halo) expected.push_back("Text 3,4,91,31 801F0F00");
        expected.push_back("Text 2,3,90,30 80E0F0FF");
        EXPECT_EQ(recorder.calls, expected) << font->GetFace()->GetLineHeight();
    }
    // No halo without a strength, nothing at all for alpha 0.
    TextRecorder plain(100, 40, nullptr, style.get());
    plain.AlignedTextOutWithHalo(*twelve, {0, 0, 9, 9}, ZString("a"), 0, ZColor(0xFFFFFFFFu),
                                 kBlendAlphaBlend);
    EXPECT_EQ(plain.calls, std::vector<std::string>{"Text 0,0,9,9 FFFFFFFF"});
    TextRecorder faded(100, 40, &control, style.get());
    faded.AlignedTextOutWithHalo(*twelve, {0, 0, 9, 9}, ZString("a"), 0, ZColor(0x00FFFFFFu),
                                 kBlendAlphaBlend);
    EXPECT_TRUE(faded.calls.empty());
}

TEST_F(ZCaptionDrawing, AlphaZeroAndClipOutsideDrawNothing) {
    ShadowControl control;
    TextRecorder recorder(100, 40, &control, style.get());
    const ZCaptionPtr holder = TextAndIcon("Install", kImageLeft);
    ZCaptions::Paint(holder, recorder, {0, 0, 99, 39}, -1, 0);
    // The text and its halo are gone; the icon fades to alpha 0 as well.
    for (const std::string& call : recorder.calls)
        EXPECT_EQ(call.rfind("Text", 0), std::string::npos) << call;
    recorder.calls.clear();
    // The clip ends at 49,19 and the first caption starts at 60,25, so nothing may be recorded.
    // The second rectangle overlaps the clip from 10,5 to 49,19, so something is drawn and the
    // clip has to be put back afterwards.
    recorder.clip = {0, 0, 49, 19};
    ZCaptions::Paint(holder, recorder, {60, 25, 99, 39});
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(recorder.clip, (ZRect{0, 0, 49, 19}));
    // Inside, the clip is narrowed while painting and restored after.
    ZCaptions::Paint(holder, recorder, {10, 5, 99, 39});
    EXPECT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.clip, (ZRect{0, 0, 49, 19}));
}

TEST_F(ZCaptionDrawing, OnlyAlignedCaptionsMeasureWhilePainting) {
    // Content that counts how often it is asked for a width or a height and notes where it is
    // painted. It holds pointers to the test's variables, so clones report to the same place.
    struct Counting : ZCaptionCustomContent {
        int* measured;
        ZRect* painted;
        Counting(int* m, ZRect* p) : measured(m), painted(p) {}
        std::unique_ptr<ZCaptionCustomContent> Clone() const override {
            return std::make_unique<Counting>(*this);
        }
        void Paint(const ZCaptionPtr&, ZDrawer&, const ZRect& r, uint8_t) override { *painted = r; }
        void Measure(const ZCaptionPtr&, ZDrawer&, int32_t& w, int32_t& h) override { w = h = 10; }
        bool CanWrap(ZDrawer&) override { return false; }
        int32_t GetWidthForHeight(const ZCaptionPtr&, ZDrawer&, int32_t) override { return ++*measured, 10; }
        int32_t GetHeightForWidth(const ZCaptionPtr&, ZDrawer&, int32_t, int32_t*) override {
            return ++*measured, 10;
        }
        int32_t GetMinimumWidth(const ZCaptionPtr&, ZDrawer&) override { return 10; }
        int32_t GetNaturalHeight(const ZCaptionPtr&, ZDrawer&) override { return 10; }
    };
    NewScene(100, 50);
    int measured = 0;
    ZRect painted;
    ZCaptionPtr holder;
    ZCaptions::SetCustomContent(holder.Edit(), std::make_unique<Counting>(&measured, &painted));
    ZCaptions::Paint(holder, *drawer, {0, 0, 99, 49});
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(painted, (ZRect{3, 2, 96, 47})); // the rectangle less the borders
    ZCaptions::Paint(holder, *drawer, {0, 0, 99, 49}, 0);
    // One question for the height at the full width and one for the width at that height.
    EXPECT_EQ(measured, 2);
    // Centred: 10 + 6 wide and 10 + 4 high, borders off again.
    EXPECT_EQ(painted, (ZRect{45, 20, 54, 29}));
}

TEST_F(ZCaptionDrawing, TextExceptionsStopAtTheEntry) {
    // A drawer whose text output fails in one of two ways: with the library's own exception, or
    // with a foreign one once the switch is set.
    struct Throwing : ZRecordingDrawer {
        using ZRecordingDrawer::ZRecordingDrawer;
        bool foreign = false;
        void AlignedTextOut(const ZFont&, ZRect, const ZString&, uint8_t, ZColor, ZBlendMode) override {
            if (foreign) throw std::runtime_error("boom");
            throw ZException(ZString("drawing failed"));
        }
    };
    // Static because the hook is a lambda without captures, and cleared because the list would
    // otherwise keep entries from an earlier run in the same process.
    static std::vector<std::string> reported;
    reported.clear();
    const ZUnknownExceptionHook previous =
        SetUnknownExceptionHook([](const ZString& text) { reported.push_back(text.ToStdString()); });
    Throwing drawer(50, 20, nullptr, style.get());
    drawer.AlignedTextOutWithHalo(*style->fonts[0], {0, 0, 49, 19}, ZString("a"), 0, ZColor(0xFFFFFFFFu),
                                  kBlendAlphaBlend);
    // The library's own exception stops at the entry without a report; just the foreign one
    // reaches the hook, with the name of the entry in its text.
    EXPECT_TRUE(reported.empty());
    drawer.foreign = true;
    drawer.AlignedTextOutWithHalo(*style->fonts[0], {0, 0, 49, 19}, ZString("a"), 0, ZColor(0xFFFFFFFFu),
                                  kBlendAlphaBlend);
    // The hook belongs to the whole program, so the earlier one goes back before the assertion
    // below, which would leave the test at once on a failure.
    SetUnknownExceptionHook(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("SYSTEM EXCEPTION! ZDrawer::AlignedTextOut"), std::string::npos)
        << reported[0];
}

TEST_F(ZCaptionDrawing, BitmapsFitTheirBox) {
    ZRecordingDrawer recorder(200, 200, nullptr, style.get());
    // The extents here are right minus left, unlike a caption's rectangle. The source 0 to 40 by 0
    // to 20 is halved to 20 by 10 and centred at (20 - 10) / 2 = 5. The small one, 10 by 6, keeps
    // its size and goes to 5,7.
    const ZBitmap big(ZSize{41, 21}), small(ZSize{11, 7});
    // Larger than the box: shrunk with its aspect, centred.
    EXPECT_EQ(recorder.DrawBitmapFitted({0, 0, 20, 20}, big, {0, 0, 40, 20}, 0, 255, kBlendAlphaBlend),
              (ZRect{0, 5, 20, 15}));
    // Smaller: centred, copied unscaled.
    EXPECT_EQ(recorder.DrawBitmapFitted({0, 0, 20, 20}, small, {0, 0, 10, 6}, 0, 255, kBlendAlphaBlend),
              (ZRect{5, 7, 15, 13}));
    EXPECT_EQ(
        recorder.DrawBitmapFitted({0, 0, 20, 20}, small, {0, 0, 10, 6}, 2 | 0x10, 255, kBlendAlphaBlend),
        (ZRect{10, 14, 20, 20}));
    EXPECT_EQ(recorder.DrawBitmapFitted({0, 0, 20, 20}, small, {0, 0, 10, 6}, 4 | 8, 255, kBlendAlphaBlend),
              (ZRect{0, 0, 20, 6}));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"StretchBlt 0,5,20,15", "BitBlt 5,7,15,13",
                                                        "BitBlt 10,14,20,20", "StretchBlt 0,0,20,6"}));
    // Nothing for an empty destination or a source without extent.
    EXPECT_EQ(recorder.DrawBitmapFitted({0, 0, 0, 20}, small, {0, 0, 10, 6}, 0, 255, kBlendAlphaBlend),
              (ZRect{0, 0, -1, -1}));
    EXPECT_EQ(recorder.DrawBitmapFitted({0, 0, 20, 20}, small, {3, 3, 3, 6}, 0, 255, kBlendAlphaBlend),
              (ZRect{0, 0, -1, -1}));
}

TEST_F(ZCaptionDrawing, GetImageOfEveryKind) {
    NewScene(4, 4);
    ZBitmap own(ZSize{2, 2});
    ZAlphaMask mask;
    ZCaptionPtr h0 = ZCaptions::FromBitmap(&own), h1 = ZCaptions::FromMask(&mask),
                h2 = ZCaptionPtr::FromStdIcon(90);
    ZCaptionPtr h3, h4;
    ZCaptions::SetStdBitmap(h3.Edit(), 2);
    ZCaptions::SetImageCallback(h4.Edit(),
                                [&](const ZCaptionPtr&, ZDrawer&) -> const ZBitmap* { return &own; });
    EXPECT_EQ(ZCaptions::GetImage(h0, *drawer).bitmap, &own);
    EXPECT_EQ(ZCaptions::GetImage(h1, *drawer).mask, &mask);
    // The style numbers its three bullets from 89, so icon 90 is the one at index 1.
    EXPECT_EQ(ZCaptions::GetImage(h2, *drawer).mask, style->bullets[1].get());
    EXPECT_EQ(ZCaptions::GetImage(h3, *drawer).bitmap, style->bitmaps[2].get());
    EXPECT_EQ(ZCaptions::GetImage(h4, *drawer).bitmap, &own);
    ZCaptionPtr bad;
    // The kind is not one of those known, and the image flag is set by hand so that the lookup
    // does not stop at the missing flag but really meets the unknown kind. The result must be an
    // empty image.
    ZCaptions::Fields(bad.Edit()).imageKind = 9;
    ZCaptions::Fields(bad.Edit()).flags |= kCaptionImage;
    EXPECT_TRUE(ZCaptions::GetImage(bad, *drawer).IsEmpty());
    // A high-resolution image measures at its density.
    ZBitmap dense(ZSize{32, 16});
    dense.resolution = 2;
    ZCaptionImage image;
    image.bitmap = &dense;
    // Two pixels of the bitmap make one unit of layout, so 32 by 16 counts as 16 by 8.
    EXPECT_EQ(ZCaptions::ImageSize(*drawer, image), (ZSize{16, 8}));
}

TEST_F(ZCaptionDrawing, MeasureWidthIsMeasuresWidth) {
    // The width alone, summed from glyph advances for plain one-line text,
    // is Measure's width for every kind of content, image and border.
    NewScene(4, 4);
    ZBitmap plain(ZSize{20, 10}), dense(ZSize{32, 16});
    dense.resolution = 2;
    std::vector<std::pair<std::string, ZCaptionPtr>> captions;
    for (const char* text : {"Take 12.wav", "", "x", "Tab\tstop", "Ctrl\x01char", "Ends in blank ",
                             "Two\nlines", "a # b", "W"}) {
        for (int32_t font : {0, 1}) {
            const std::string name = std::string(text) + ", font " + std::to_string(font);
            ZCaptionPtr alone(ZString::FromUTF8(text), kTextSingleLine);
            ZCaptions::Fields(alone.Edit()).fontIndex = font;
            captions.emplace_back(name, alone);
            // The copies share the caption of alone until Edit() gives them their own, so the
            // changes below do not add up from one variant to the next.
            ZCaptionPtr bordered = alone;
            ZCaptions::SetBorders(bordered.Edit(), 7, 1);
            captions.emplace_back(name + ", borders 7", bordered);
            for (const ZBitmap* bitmap : {&plain, &dense})
                for (int32_t position : {kImageLeft, kImageRight, kImageAbove, kImageBelow}) {
                    ZCaptionPtr pictured = alone;
                    ZCaptions::SetBitmap(pictured.Edit(), bitmap);
                    ZCaptions::Fields(pictured.Edit()).imagePosition = position;
                    // The dense bitmap also gets a gap of its own, 9 instead of 0, so gap and
                    // density are both tried without doubling the table.
                    ZCaptions::Fields(pictured.Edit()).spaceBetween = bitmap == &dense ? 9 : 0;
                    captions.emplace_back(name + ", bitmap at " + std::to_string(position) +
                                              (bitmap == &dense ? " dense" : ""),
                                          pictured);
                }
            captions.emplace_back(name + ", icon",
                                  ZCaptions::FromTextAndIcon(ZString::FromUTF8(text), 91, 0));
        }
    }
    ZCaptionPtr called(ZString("stored"));
    ZCaptions::SetTextCallback(called.Edit(),
                               [](ZString& text, const ZCaptionPtr&) { text = ZString("given"); });
    captions.emplace_back("callback", called);
    captions.emplace_back("empty caption", ZCaptionPtr());
    captions.emplace_back("icon alone", ZCaptionPtr::FromStdIcon(91));
    for (const auto& [name, caption] : captions) {
        int32_t w = 0, h = 0;
        ZCaptions::Measure(caption, *drawer, w, h);
        EXPECT_EQ(ZCaptions::MeasureWidth(caption, *drawer), w) << name;
    }
}

TEST_F(ZCaptionDrawing, PlainTextMeasuresWithoutADrawerAsWithOne) {
    // Text alone shown as stored is measured from the style and the control
    // as a drawer for them measures it; every other caption is refused.
    NewScene(4, 4);
    // Captions without a font index take the font of the control. Index 6 has a size unlike fonts
    // 0, 1 and 5, so falling back to the wrong font shows up in the sizes.
    struct FontSix : ZDrawerControl {
        int32_t GetFontIndex() const override { return 6; }
    } control;
    struct Case {
        std::string name;
        ZCaptionPtr caption;
        bool plain;
    };
    std::vector<Case> cases;
    for (const char* text : {"Take 12.wav", "x", "W", "Tab\tstop", "Ctrl\x01char", "Ends in blank ",
                             "Two\nlines", " lead", "\xc3\xa9t\xc3\xa9"})
        for (int32_t font : {-1, 0, 1, 5, 8}) {
            const std::string name = std::string(text) + ", font " + std::to_string(font);
            ZCaptionPtr alone(ZString::FromUTF8(text), kTextSingleLine);
            // In this table font 0 stands for a caption whose fields are left untouched, and -1
            // for one that has fields made with the default index written in. Index 8 lies past
            // the style's eight fonts, for which GetFont gives null.
            if (font != 0) ZCaptions::Fields(alone.Edit()).fontIndex = font;
            cases.push_back({name, alone, true});
            ZCaptionPtr bordered = alone;
            ZCaptions::SetBorders(bordered.Edit(), 7, 0);
            cases.push_back({name + ", borders 7 0", bordered, true});
            ZCaptionPtr wide = alone;
            // Just the horizontal border is the caption's own here, so the vertical one still has
            // to come from the style's metric.
            ZCaptions::Fields(wide.Edit()).flags |= kCaptionBorderX;
            ZCaptions::Fields(wide.Edit()).borderX = 5;
            cases.push_back({name + ", border x 5", wide, true});
            cases.push_back(
                {name + ", icon", ZCaptions::FromTextAndIcon(ZString::FromUTF8(text), 91, 0), false});
        }
    ZCaptionPtr flagged;
    ZCaptions::SetText(flagged.Edit(), ZString());
    cases.push_back({"flagged empty", flagged, true}); // one line high, no width
    ZCaptionPtr called(ZString("stored"));
    ZCaptions::SetTextCallback(called.Edit(),
                               [](ZString& text, const ZCaptionPtr&) { text = ZString("given"); });
    cases.push_back({"callback", called, false});
    cases.push_back({"group mark", ZCaptionPtr(ZString("Basic # Sine")), false});
    cases.push_back({"empty caption", ZCaptionPtr(), false});
    cases.push_back({"icon alone", ZCaptionPtr::FromStdIcon(91), false});
    ZBitmap bitmap(ZSize{20, 10});
    ZCaptionPtr pictured(ZString("Picture"));
    ZCaptions::SetBitmap(pictured.Edit(), &bitmap);
    cases.push_back({"bitmap", pictured, false});
    ZCaptionPtr document;
    ZCaptions::SetStml(document.Edit(), ZString("<b>Bold</b>"));
    cases.push_back({"document", document, false});
    // Without a style there are no fonts or metrics to ask for, and the measurement without a
    // drawer must still agree with the drawer that was given no style.
    for (ZDrawerStyle* from : {static_cast<ZDrawerStyle*>(style.get()), static_cast<ZDrawerStyle*>(nullptr)})
        for (int32_t border : {0, 3}) {
            // The two metrics differ by one, so mixing up the horizontal and vertical border is
            // noticed. The style belongs to this test's fixture, so the change does not reach
            // others.
            style->metrics[kMetricXBorderInZContent] = border;
            style->metrics[kMetricYBorderInZContent] = border + 1;
            ZDrawerToZBitmap measuring(&control, from);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name + (from ? "" : ", no style") + ", metric border " +
                             std::to_string(border));
                // -7 is a size no measurement gives. For a refused caption both values must still
                // be -7: the function answers false and leaves its outputs alone.
                int32_t w = -7, h = -7;
                ASSERT_EQ(ZCaptions::MeasurePlainText(c.caption.Get(), from, &control, w, h), c.plain);
                if (!c.plain) {
                    EXPECT_EQ(w, -7);
                    EXPECT_EQ(h, -7);
                    continue;
                }
                int32_t drawnW = 0, drawnH = 0;
                ZCaptions::Measure(c.caption, measuring, drawnW, drawnH);
                EXPECT_EQ(w, drawnW);
                EXPECT_EQ(h, drawnH);
            }
            // Kept fields read once for a run of captions: the same answers
            // as read for each, the caption's own text and icon still
            // checked, whichever caption of the run comes first.
            for (const Case& c : cases) {
                // Null for captions that cannot share their fields, such as those with a callback
                // or a document; they have no place in a run of captions with common fields.
                const ZCaptionFields* kept = ZCaptions::SharedFields(ZCaptions::Fields(c.caption.Get()));
                if (!kept) continue;
                ZCaptionPtr shared = c.caption;
                ZCaptions::ShareFields(shared.Edit(), *kept);
                ZCaptionPtr marked = shared, iconed = shared, emptied = shared;
                // Text and icon sit on the caption and not in its fields, so these three differ
                // from the plain one and still share its fields. That is the situation in which an
                // answer remembered from the fields alone would be wrong.
                marked.Edit().text = ZString("Basic # Sine");
                iconed.Edit().stdIcon = 91;
                emptied.Edit().text = ZString();
                const ZCaptionPtr run[] = {shared, marked, iconed, emptied, shared};
                for (size_t first = 0; first < std::size(run); ++first) {
                    // The parts are new for each starting place and then carried through the run,
                    // so whichever caption comes first fills them. Starting at 3 the order is
                    // emptied, shared, shared, marked, iconed.
                    ZCaptions::PlainTextParts parts;
                    for (size_t k = 0; k < std::size(run); ++k) {
                        const ZCaption& one = run[(first + k) % std::size(run)].Get();
                        SCOPED_TRACE(c.name + ", run from " + std::to_string(first) + ", caption " +
                                     std::to_string(k) + (from ? "" : ", no style"));
                        int32_t w = -7, h = -7, alone = -7, aloneH = -7;
                        const bool plain = ZCaptions::MeasurePlainText(one, from, &control, alone, aloneH);
                        // The same caption is measured with the carried parts and without them;
                        // the answer, the width and the height must agree, including the untouched
                        // -7 of a refusal.
                        ASSERT_EQ(ZCaptions::MeasurePlainText(one, from, &control, w, h, &parts), plain);
                        EXPECT_EQ(w, alone);
                        EXPECT_EQ(h, aloneH);
                    }
                }
            }
        }
}

TEST_F(ZCaptionDrawing, CaptionScene) {
    NewScene(200, 120);
    ShadowControl control;
    // A second drawer on the same picture. It differs by the control that asks for shadows, so
    // just the last caption, painted through it, gets a halo.
    ZDrawerToZBitmap haloDrawer(&control, style.get());
    haloDrawer.SetTarget(target.get());
    // Text with an icon left, centred; a bitmap above a text, in a fading
    // state; a right-bottom caption; a markup caption; a halo caption.
    ZCaptionPtr left = TextAndIcon("Install", kImageLeft);
    ZCaptions::SetAlignment(left.Edit(), 0);
    ZCaptions::Paint(left, *drawer, {0, 0, 99, 29});
    ZCaptionPtr above(ZString("Notice"));
    ZCaptions::SetText(above.Edit(), ZString("Notice"));
    ZCaptions::SetStdBitmap(above.Edit(), 4);
    ZCaptions::Fields(above.Edit()).imagePosition = kImageAbove;
    above.Edit().textAlignment = kTextCenter | kTextCenterV;
    ZCaptions::Paint(above, *drawer, {100, 0, 199, 39}, -1, 160);
    ZCaptionPtr corner(ZString("corner"), kTextRight);
    ZCaptions::SetAlignment(corner.Edit(), 10);
    ZCaptions::Fields(corner.Edit()).textColorIndex = 2;
    ZCaptions::Paint(corner, *drawer, {0, 30, 99, 69});
    ZCaptionPtr markup = ZCaptions::FromStml(ZString("<b>Markup</b> <cgreen>caption</cgreen> # sign"));
    ZCaptions::Fields(markup.Edit()).textColorIndex = -1;
    ZCaptions::Fields(markup.Edit()).explicitColor = ZColor(0xFFFFE080u);
    ZCaptions::Paint(markup, *drawer, {100, 40, 199, 79});
    ZCaptionPtr halo(ZString("Halo text"));
    ZCaptions::Fields(halo.Edit()).fontIndex = 4;
    ZCaptions::Paint(halo, haloDrawer, {0, 70, 199, 119}, 0);
    markuptest::ExpectGolden(*target, "captions");
}

} // namespace
