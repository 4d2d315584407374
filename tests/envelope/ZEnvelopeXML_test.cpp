/*
 * Exercises Serialize in both directions: one call reads or writes depending on the context's
 * flag, 0 for reading and kWriting for writing. The helpers wrap that call, so a test either
 * parses a text and checks the envelope that comes out, or fills an envelope and checks which
 * attributes appear. Much of what is pinned is what gets left out, because reading must derive a
 * missing attribute the way writing assumed. A plain line shrinks to a single code, and a saved
 * range is applied only inside marked preset documents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/ZLock.h"
#include "envelope/ZCompiledEnvelope.h"
#include "envelope/ZControlPoint.h"
#include "envelope/ZEnvelope.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/support/CatchException.h"
#include "tests/support/ParseXml.h"

namespace {

std::unique_ptr<ZXMLItem> Parse(const std::string& text) {
    return testsupport::ParseXml(text);
}

// The tests that leave normalize on expect adjusted points, such as an x of 5 that comes back as
// 1. The round trip passes false and compares the points as they were stored.
void Read(ZEnvelope& e, ZXMLItem& item, bool normalize = true) {
    ZXMLSerializeContext context{0, &item};
    e.Serialize(context, normalize);
}

std::unique_ptr<ZXMLItem> Write(ZEnvelope& e) {
    auto item = std::make_unique<ZXMLItem>(ZString("env"));
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, item.get()};
    e.Serialize(context);
    return item;
}

// Attribute names in order, for checking what is written.
std::vector<std::string> Names(const ZXMLItem& item) {
    std::vector<std::string> names;
    for (ZXMLAttribute* a = item.GetFirstAttribute(); a; a = a->next)
        names.push_back(ZString(a->name.name).ToStdString());
    return names;
}

// Begins with a fresh point, so a field whose attribute is missing shows what reading makes of its
// absence.
ZEnvelopePoint ReadPoint(const std::string& attributes) {
    auto item = Parse("<Point " + attributes + "/>");
    ZEnvelopePoint p;
    ZXMLSerializeContext context{0, item.get()};
    SerializeEnvelopePoint(context, p);
    return p;
}

// Takes the point by value because SerializeEnvelopePoint works on a reference it may also fill;
// the caller's point stays as it was for the next step.
std::unique_ptr<ZXMLItem> WritePoint(ZEnvelopePoint p) {
    auto item = std::make_unique<ZXMLItem>(ZString("Point"));
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, item.get()};
    SerializeEnvelopePoint(context, p);
    return item;
}

void ExpectSamePoints(const ZEnvelope& a, const ZEnvelope& b, double tolerance) {
    // A failed ASSERT leaves only this helper, which is enough to keep the loop from indexing past
    // the shorter envelope.
    ASSERT_EQ(a.Count(), b.Count());
    for (int32_t i = 0; i < a.Count(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, tolerance) << i;
        EXPECT_NEAR(a[i].y, b[i].y, tolerance) << i;
        EXPECT_NEAR(a[i].c, b[i].c, tolerance) << i;
        EXPECT_NEAR(a[i].cx, b[i].cx, tolerance) << i;
        EXPECT_NEAR(a[i].SmoothX1, b[i].SmoothX1, tolerance) << i;
        EXPECT_NEAR(a[i].SmoothX2, b[i].SmoothX2, tolerance) << i;
        EXPECT_EQ(a[i].flags, b[i].flags) << i;
        EXPECT_EQ(a[i].type, b[i].type) << i;
        EXPECT_EQ(a[i].smoothingType, b[i].smoothingType) << i;
    }
}

// An envelope with every kind of attribute set.
void MakeRich(ZEnvelope& e) {
    // The range is not among the attributes Write produces, so whoever reads this envelope back
    // has to set MaxX and MinY again.
    e.MaxX = 2;
    e.MinY = -1;
    e.mode = ZEnvelope::kModeBells;
    e.SnapToGridY = true;
    e.OverrideUnitsX = 7;
    e.Assignable = false;
    const struct {
        double x, y, c, cx, s1, s2;
        int32_t type, smoothing;
        uint32_t flags;
    } points[] = {
        {0, -1, 0, 0, 0, 0, 1, 0, 0x8D},
        {0.3, 0.25, 0.5, -0.25, 0.3, 0.9, 3, 1, 0x88},
        {0.7, 0.75, -0.1, 0, 0.4, 0.6, 2, 0, 0x8C},
        {1.2, 0.1, 0.3, 0, 0, 0, 11, 0, 0x20},
        {2, 1, 0, 0, 0, 0, 1, 0, 0x8D},
    };
    for (const auto& q : points) {
        ZEnvelopePoint p(q.x, q.y, q.c);
        p.cx = q.cx;
        p.SmoothX1 = q.s1;
        p.SmoothX2 = q.s2;
        p.type = q.type;
        p.smoothingType = q.smoothing;
        p.flags = q.flags;
        e.InsertPoint(e.Count(), p);
    }
}

} // namespace

// A type's number is its index in the table, so reordering entries would change the meaning of
// stored numbers; names, flags and some descriptions are pinned by position.
TEST(ZEnvelopeXML, TypeTable) {
    const char* names[] = {"Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Double 2", "Smooth 1",
                           "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};
    const int32_t flags[] = {6, 6, 6, 3, 6, 6, 4, 4, 2, 2, 2, 2, 2};
    for (int i = 0; i < kControlPointTypeCount; ++i) {
        EXPECT_STREQ(ControlPointTypeTable[i].name, names[i]);
        EXPECT_EQ(ControlPointTypeTable[i].flags, flags[i]);
    }
    EXPECT_STREQ(ControlPointTypeTable[2].description, "Very slow, very high curvature freedom.");
    EXPECT_STREQ(ControlPointTypeTable[7].description, ControlPointTypeTable[6].description);
    EXPECT_STREQ(ControlPointTypeTable[10].description, "Saw, curvature controls the number of saw teeth.");
}

TEST(ZEnvelopeXML, CompactFormOfALine) {
    ZEnvelope e;
    e.MinY = -2;
    e.MaxY = 2;
    e.ResetToLine(e.MinY, e.MaxY);
    auto item = Write(e);
    EXPECT_EQ(Names(*item), (std::vector<std::string>{"ENVPRESET"}));
    // The code 8 stands for a line from the minimum to the maximum, here -2 to 2.
    EXPECT_EQ(item->FindAttribute("ENVPRESET")->value.ToInt(), 8);
    // The low two bits choose the start level and the next two the end level: 0 is the minimum, 2
    // the maximum, and 1 and 3 both the middle. Code 6 is 2 + 4, so the line starts at 2 and ends
    // at 0; code 12 is 3 shifted up by two, so it ends at 0 as well.
    const struct {
        int32_t code;
        double y0, y1;
    } codes[] = {{8, -2, 2}, {0, -2, -2}, {1, 0, -2},  {3, 0, -2},
                 {2, 2, -2}, {4, -2, 0},  {12, -2, 0}, {6, 2, 0}};
    for (const auto& c : codes) {
        ZEnvelope back;
        back.MinY = -2;
        back.MaxY = 2;
        // Mode and grid snapping are moved off their defaults first, so the checks below prove
        // that reading a compact code resets them and not merely that they were never touched.
        back.mode = ZEnvelope::kModeBells;
        back.SnapToGridX = true;
        auto doc = Parse("<e ENVPRESET=\"" + std::to_string(c.code) + "\"/>");
        const int32_t before = back.GetChangeCounter();
        Read(back, *doc);
        ASSERT_EQ(back.Count(), 2) << c.code;
        EXPECT_EQ(back[0].y, c.y0) << c.code;
        EXPECT_EQ(back[1].y, c.y1) << c.code;
        EXPECT_EQ(back[0].flags, 0x8Du);
        EXPECT_EQ(back.mode, ZEnvelope::kModeNormal);
        EXPECT_FALSE(back.SnapToGridX);
        EXPECT_NE(back.GetChangeCounter(), before);
        int32_t written;
        // A line read from a code must itself still qualify as plain, or it could not be written
        // back compactly.
        EXPECT_TRUE(back.GetCompactCode(written));
    }
    // The compact form does not keep the flags of the points.
    e[0].flags = 0x9D;
    // The last point may even lack the 0x80 bit, while the first point loses the compact form
    // without it, as the next check shows.
    e[1].flags = 0x08;
    int32_t code;
    EXPECT_TRUE(e.GetCompactCode(code));
    e[0].flags = 0x0C; // not integral: no longer plain
    EXPECT_FALSE(e.GetCompactCode(code));
    // With the 0x80 bit back on the first point, the end level is what rules the line out: 0.5 is
    // neither -2, 0 nor 2.
    e[0].flags = 0x8C;
    e[1].y = 0.5;
    EXPECT_FALSE(e.GetCompactCode(code));
}

TEST(ZEnvelopeXML, PointAttributesAndDefaults) {
    ZEnvelopePoint p(0.5, 0.25, 0.5);
    // Type is omitted when it equals what reading would derive: 2 for a point with curvature, 1
    // for one without. With c at 0.5, type 2 therefore goes unwritten, while type 1 has to be
    // spelled out as "Mode 2".
    p.type = 2;
    auto item = WritePoint(p);
    EXPECT_EQ(Names(*item), (std::vector<std::string>{"x", "y", "c", "FlagsB"}));
    EXPECT_EQ(ReadPoint("x=\"0.5\" c=\"0.5\"").type, 2);
    p.type = 1;
    EXPECT_EQ(WritePoint(p)->GetAttributeText("Type"), ZString("Mode 2"));
    // A curvature below 1e-10 is not written, so the type decides by that.
    p.c = 5e-11;
    // The roles swap here: with c dropped, reading would derive type 1, so now type 2 is the one
    // that must be written.
    p.type = 2;
    item = WritePoint(p);
    EXPECT_EQ(item->GetAttributeText("Type"), ZString("Mode 3"));
    EXPECT_EQ(item->FindAttribute("c"), nullptr);
    p.type = 1;
    EXPECT_EQ(WritePoint(p)->FindAttribute("Type"), nullptr);

    ZEnvelopePoint locked(0, 0, 0);
    locked.SmoothX1 = 0.3;
    locked.SmoothX2 = 0.9;
    item = WritePoint(locked);
    EXPECT_EQ(Names(*item), (std::vector<std::string>{"FlagsB", "SmoothX1"}));
    // FlagsB 12 makes SmoothX2 follow SmoothX1 on reading, so the 0.9 in the text gives way to
    // 0.3. That is why writing can leave SmoothX2 out.
    ZEnvelopePoint back = ReadPoint("SmoothX1=\"0.3\" SmoothX2=\"0.9\" FlagsB=\"12\"");
    EXPECT_EQ(back.SmoothX2, 0.3);

    // Curvatures are clamped to -1 to 1. Of FlagsB only the low byte counts: -116 is 0x8C and
    // 1021, or 0x3FD, becomes 0xFD. FlagsB wins over the older Flags, which gains 0x80 when it is
    // used, so 3 turns into 0x83; without either the flags are 0x0C, and fixed adds bit 0. An
    // unknown Type gives 1 even beside a curvature, where a missing one would give 2.
    const struct {
        const char* attributes;
        uint32_t flags;
        double c, cx;
        int32_t type, smoothing;
    } cases[] = {
        {"c=\"1.7\" cx=\"-3\"", 0x0C, 1, -1, 2, 0},
        {"Flags=\"3\"", 0x83, 0, 0, 1, 0},
        {"fixed=\"1\"", 0x0D, 0, 0, 1, 0},
        {"FlagsB=\"-116\" Flags=\"3\"", 0x8C, 0, 0, 1, 0},
        {"FlagsB=\"1021\"", 0xFD, 0, 0, 1, 0},
        {"Type=\"stairs\" SmoothingType=\"mode 2\"", 0x0C, 0, 0, 8, 1},
        {"Type=\"nothing\" SmoothingType=\"\" c=\"0.2\"", 0x0C, 0.2, 0, 1, 0},
    };
    for (const auto& c : cases) {
        ZEnvelopePoint q = ReadPoint(c.attributes);
        EXPECT_EQ(q.flags, c.flags) << c.attributes;
        EXPECT_EQ(q.c, c.c) << c.attributes;
        EXPECT_EQ(q.cx, c.cx) << c.attributes;
        EXPECT_EQ(q.type, c.type) << c.attributes;
        EXPECT_EQ(q.smoothingType, c.smoothing) << c.attributes;
    }
}

TEST(ZEnvelopeXML, NumbersThatAreNotFiniteCountAsAbsent) {
    // Covers the spelled-out forms as well as numbers too large for a double, such as 1e999. With
    // c counted as absent, the derived type is 1.
    ZEnvelopePoint p = ReadPoint("x=\"nan\" y=\"inf\" c=\"-inf\" cx=\"1e999\" SmoothX1=\"NAN\" FlagsB=\"0\" "
                                 "SmoothX2=\"-1e400\"");
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.c, 0);
    EXPECT_EQ(p.cx, 0);
    EXPECT_EQ(p.SmoothX1, 0);
    EXPECT_EQ(p.SmoothX2, 0);
    EXPECT_EQ(p.type, 1);

    // In ZBX a NaN double arrives as a number.
    ZXMLItem item(ZString("Point"));
    // Set as a double rather than text, so the value reaches the point without passing through the
    // text parser, and the finite check has to hold there too.
    item.SetAttribute("x", ZVariant::FromDouble(std::nan("")));
    item.SetAttribute("y", ZVariant::FromDouble(0.5));
    ZEnvelopePoint q;
    ZXMLSerializeContext context{0, &item};
    SerializeEnvelopePoint(context, q);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0.5);

    auto doc = Parse("<e MinX=\"nan\" MaxX=\"inf\" MinY=\"0\" MaxY=\"2\"><Point x=\"0.5\" y=\"1\"/>"
                     "<Point x=\"nan\" y=\"1.5\"/></e>");
    // The mark turns on range mapping. MinX and MaxX are not finite and count as absent, so x
    // stays unmapped, while y is mapped from 0 to 2.
    doc->marks |= ZXMLItem::kMark0;
    ZEnvelope e;
    Read(e, *doc);
    ASSERT_EQ(e.Count(), 2);
    // The NaN x reads as 0 and is lifted to the point before it.
    EXPECT_EQ(e[0].x, 0.5);
    EXPECT_EQ(e[1].x, 0.5);
    // Half of the saved y values 1 and 1.5, since the saved range is two wide.
    EXPECT_EQ(e[0].y, 0.5);
    EXPECT_EQ(e[1].y, 0.75);
    ZCompiledEnvelope compiled(e);
    EXPECT_TRUE(std::isfinite(compiled.GetValue(0.25)));
}

TEST(ZEnvelopeXML, ModesAndOlderForms) {
    const struct {
        const char* doc;
        int32_t mode;
    } cases[] = {
        {"<e Mode=\"bells\"/>", 2},    {"<e Mode=\"Drawing\"/>", 1},
        {"<e Mode=\"Nope\"/>", 0},     {"<e Mode=\"Bells\" DrawingMode=\"0\"/>", 0},
        {"<e DrawingMode=\"1\"/>", 1},
    };
    // DrawingMode is the older form and overrides Mode when both are present: "Bells" with
    // DrawingMode 0 ends as 0. An unknown Mode name also gives 0.
    for (const auto& c : cases) {
        ZEnvelope e;
        auto doc = Parse(c.doc);
        Read(e, *doc);
        EXPECT_EQ(e.mode, c.mode) << c.doc;
    }
    ZEnvelope e;
    // The Other element sits between two equal points to show that sub-items of another name are
    // skipped and do not keep the duplicates apart.
    auto doc = Parse("<e Assignable=\"0\" SnapToGridX=\"1\" OverrideUnitsY=\"4\"><Point x=\"0.2\"/>"
                     "<Point x=\"0.5\" y=\"0.5\" fixed=\"1\"/><Other x=\"0.9\"/>"
                     "<Point x=\"0.5\" y=\"0.5\" fixed=\"1\"/><Point x=\"0.5\" y=\"0.5\" fixed=\"1\"/></e>");
    Read(e, *doc);
    EXPECT_FALSE(e.Assignable);
    EXPECT_TRUE(e.SnapToGridX);
    EXPECT_FALSE(e.SnapToGridY);
    EXPECT_EQ(e.OverrideUnitsY, 4);
    ASSERT_EQ(e.Count(), 2); // three alike read as one
    EXPECT_EQ(e[0].x, 0.2);
    EXPECT_EQ(e[1].flags, 0x0Du);
}

TEST(ZEnvelopeXML, PresetRangeIsMappedOnlyInPresetDocuments) {
    const std::string text = "<e MinX=\"0\" MaxX=\"10\" MinY=\"-1\" MaxY=\"1\"><Point x=\"5\" y=\"0\"/>"
                             "<Point x=\"10\" y=\"1\"/></e>";
    ZEnvelope plain;
    auto doc = Parse(text);
    Read(plain, *doc);
    EXPECT_EQ(plain[0].x, 1); // clamped, not mapped
    EXPECT_EQ(plain[0].y, 0);

    ZXMLItem root(ZString("preset"));
    // The mark goes on the root, not on the envelope's own item, so the read has to find it on an
    // ancestor.
    root.marks |= ZXMLItem::kMark0;
    // Without release() the temporary unique_ptr would delete the item at the end of the statement
    // and leave inner dangling.
    ZXMLItem* inner = Parse(text).release();
    root.AppendSubItem(inner);
    ZEnvelope mapped;
    Read(mapped, *inner);
    // x 5 on 0 to 10 and y 0 on -1 to 1 both lie halfway, so both give 0.5.
    EXPECT_DOUBLE_EQ(mapped[0].x, 0.5);
    EXPECT_DOUBLE_EQ(mapped[0].y, 0.5);
    EXPECT_DOUBLE_EQ(mapped[1].x, 1);

    // An empty saved range leaves that axis as it is.
    doc = Parse("<e MinX=\"3\" MaxX=\"3\" MinY=\"0\" MaxY=\"2\"><Point x=\"0.25\" y=\"1\"/></e>");
    doc->marks |= ZXMLItem::kMark0;
    ZEnvelope empty;
    Read(empty, *doc);
    EXPECT_EQ(empty[0].x, 0.25);
    // The other axis is still mapped: 1 on 0 to 2 is 0.5.
    EXPECT_EQ(empty[0].y, 0.5);
}

TEST(ZEnvelopeXML, RoundTripsThroughTextAndZBX) {
    ZEnvelope e;
    MakeRich(e);
    auto item = Write(e);
    EXPECT_EQ(Names(*item),
              (std::vector<std::string>{"Assignable", "Mode", "SnapToGridY", "OverrideUnitsX"}));
    ZXMLItem* second = item->GetFirstSubItem()->GetNext();
    EXPECT_EQ(Names(*second), (std::vector<std::string>{"x", "y", "c", "cx", "Type", "FlagsB",
                                                        "SmoothingType", "SmoothX1", "SmoothX2"}));
    for (bool zbx : {false, true}) {
        ZMemoryStream stream;
        if (zbx)
            item->SaveZBX(stream, true);
        else
            item->SaveXML(stream, false, false);
        // Saving leaves the stream positioned after the data, so loading needs it back at the
        // start.
        stream.Seek(0, kZSeekStart);
        ZXMLItem loaded;
        loaded.Load(stream);
        ZEnvelope back;
        // Supplies by hand the range that the document does not carry.
        back.MaxX = 2;
        back.MinY = -1;
        Read(back, loaded, false);
        EXPECT_EQ(back.mode, e.mode);
        EXPECT_FALSE(back.Assignable);
        EXPECT_TRUE(back.SnapToGridY);
        EXPECT_EQ(back.OverrideUnitsX, 7);
        // The binary form must return each double exactly; the text form is allowed a rounding
        // error of 1e-11.
        ExpectSamePoints(back, e, zbx ? 0 : 1e-11);
    }
}

TEST(ZEnvelopeXML, LockIsExclusiveToReadAndSharedToWrite) {
    ZEnvelope e;
    ZReadWriteLock lock;
    e.SetLock(&lock);
    // A plain line is used so that the ENVPRESET attribute can prove the write went through while
    // the reader held the lock.
    e.ResetToLine(0, 1);
    ASSERT_TRUE(lock.Lock(false, 0, false)); // a reader holds it
    auto item = Write(e);                    // shared: fine beside a reader
    EXPECT_NE(item->FindAttribute("ENVPRESET"), nullptr);
    // Reading into the envelope needs the lock exclusively, so this hold has to end first.
    lock.Unlock(0);
    auto doc = Parse("<e Mode=\"Bells\"/>");
    Read(e, *doc);
    EXPECT_EQ(e.mode, 2);
    // Succeeds only if Read gave its exclusive lock back.
    EXPECT_TRUE(lock.Lock(false, 1, false));
    lock.Unlock(1);
}

TEST(ZEnvelopeXML, ShapeTexts) {
    // Curvature types show c as a percentage, with -12.5 shown as -12, and type 3 puts cx before
    // c. The counted shapes agree with 64 times c squared and at least 1: 0.25 gives 4, 0.5 gives
    // 16, and both 0.1 and 0 give 1, which takes the singular noun. Types 6 and 7 have no text.
    const struct {
        int32_t type;
        double c, cx;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {1, 0.5, 0, 0x8C, "50%"},
        {2, -0.125, 0, 0x8C, "-12%"},
        {8, 0.25, 0, 0x8C, "4 stairs"},
        {8, 0.1, 0, 0x8C, "1 stair"},
        {9, 0.1, 0, 0x0C, "1 pulse"},
        {10, 0.5, 0, 0x8C, "16 teeth"},
        {11, 1, 0, 0x8C, "64 triangles"},
        {12, 0, 0, 0x8C, "1 wave"},
        {3, -0.5, 0.25, 0x8C, "25% x -50%"},
        {6, 0.5, 0, 0x8C, ""},
        {7, 0.5, 0, 0x8C, ""},
    };
    for (const auto& c : cases) {
        ZEnvelopePoint p(0, 0, c.c);
        p.type = c.type;
        p.cx = c.cx;
        p.flags = c.flags;
        EXPECT_EQ(GetShapeText(p).ToStdString(), c.text) << c.type << " " << c.c;
    }
}
