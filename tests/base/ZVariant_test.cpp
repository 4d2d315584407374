/*
 * Fixes the value rules of ZVariant, from conversion and printing to copying and comparison, and
 * the way ZPool hands out records. Text and Str carry UTF-8 into and out of variants, so the
 * tables can state inputs and results as plain literals. The pool cases check order of reuse,
 * alignment and use from several threads. The last one ties both halves together, since the
 * ZBuffer records that variants own come from a pool.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>
#include <vector>

#include "base/ZException.h"
#include "base/ZPool.h"
#include "base/ZVariant.h"

namespace {

std::string Str(const ZVariant& v) {
    return v.ToString().ToStdString();
}
ZVariant Text(const char* utf8) {
    return ZVariant(ZString::FromUTF8(utf8));
}

TEST(Variant, ToBoolOfTextsAndNumbers) {
    struct Case {
        ZVariant v;
        bool expected;
    };
    // Texts count by their leading number, so "abc" is false. 256 and 1 << 40 have zero low bits
    // and would turn false if cut to a byte or to 32 bits first. 0.5 would turn false if rounded
    // first. Doubles have a tolerance: 1e-11 counts as zero, -1e-10 does not.
    const std::vector<Case> cases = {
        {Text("0"), false},
        {Text("abc"), false},
        {Text(""), false},
        {Text("1"), true},
        {Text("-3"), true},
        {Text("256"), true},
        {ZVariant::FromDouble(1e-11), false},
        {ZVariant::FromDouble(-1e-10), true},
        {ZVariant::FromFloat(0.5f), true},
        {ZVariant::FromInt8(0), false},
        {ZVariant::FromInt64(1LL << 40), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.ToBool(), c.expected) << Str(c.v);
}

TEST(Variant, IntegerConversionsRoundHalfToEvenAndCutToWidth) {
    // A half goes to the even neighbour: 2.5 gives 2, while 3.5 gives 4.
    EXPECT_EQ(ZVariant::FromDouble(2.5).ToInt(), 2);
    EXPECT_EQ(ZVariant::FromDouble(3.5).ToInt(), 4);
    EXPECT_EQ(ZVariant::FromFloat(-0.5f).ToInt(), 0);
    EXPECT_EQ(ZVariant::FromDouble(-2.5).ToInt64(), -2);
    EXPECT_EQ(ZVariant::FromDouble(5e9).ToInt64(), 5000000000LL);
    // Narrowing keeps the low bits: 70000 - 65536 = 4464. The text and the double below give the
    // same, the double after rounding to 70000.
    EXPECT_EQ(ZVariant::FromInt32(70000).ToInt16(), 4464);
    EXPECT_EQ(ZVariant::FromInt64(0x100000005LL).ToInt(), 5);
    EXPECT_EQ(ZVariant::FromInt8(-1).ToInt64(), -1);
    EXPECT_EQ(ZVariant::FromInt16(-300).ToInt(), -300);
    EXPECT_EQ(ZVariant::FromDouble(70000.4).ToInt16(), 4464);
    EXPECT_EQ(ZVariant::FromDouble(1e300).ToInt(), INT32_MIN); // outside the range
    // Reading stops at the first character that is no digit; with no number in front the result is
    // 0.
    EXPECT_EQ(Text("-42abc").ToInt(), -42);
    EXPECT_EQ(Text("x1").ToInt64(), 0);
    EXPECT_EQ(Text("70000").ToInt16(), 4464);
    EXPECT_EQ(Text("12345678901").ToInt64(), 12345678901LL);
}

TEST(Variant, FloatingConversions) {
    // A comma is accepted as the decimal separator too.
    EXPECT_DOUBLE_EQ(Text("2,5").ToDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Text("1.25e2").ToDouble(), 125.0);
    EXPECT_DOUBLE_EQ(ZVariant::FromInt32(-7).ToDouble(), -7.0);
    EXPECT_FLOAT_EQ(ZVariant::FromDouble(0.1).ToFloat(), 0.1f);
    EXPECT_DOUBLE_EQ(ZVariant::FromFloat(0.5f).ToDouble(), 0.5);
}

TEST(Variant, ToStringForms) {
    struct Case {
        ZVariant v;
        const char* text;
    };
    // Floats print with six fixed decimals, so -1e-7 becomes zero and must lose its sign. Doubles
    // print with up to twelve significant digits, so 1e15 needs an exponent.
    const std::vector<Case> cases = {
        {ZVariant::FromFloat(1.0f), "1.000000"},
        {ZVariant::FromFloat(0.5f), "0.500000"},
        {ZVariant::FromFloat(1e-7f), "0.000000"},
        {ZVariant::FromFloat(-1e-7f), "0.000000"},
        {ZVariant::FromDouble(1.0), "1"},
        {ZVariant::FromDouble(0.5), "0.5"},
        {ZVariant::FromDouble(1.0 / 3.0), "0.333333333333"},
        {ZVariant::FromDouble(1e15), "1e+15"},
        {ZVariant::FromInt8(-1), "-1"},
        {ZVariant::FromInt64(-42), "-42"},
        {ZVariant::FromInt32(INT32_MIN), "-2147483648"},
        {Text("caf\xC3\xA9"), "caf\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(c.v), c.text);
}

TEST(Variant, BufferPrintsAsDollarBase64) {
    ZVariant v;
    v.SetBufferRecord(std::make_unique<ZBuffer>("abc", 3), false);
    EXPECT_EQ(v.GetType(), ZVariant::kBuffer);
    EXPECT_EQ(Str(v), "$YWJj");
    EXPECT_FALSE(v.ToBool());
    EXPECT_EQ(v.ToInt(), 0);
    EXPECT_EQ(v.ToDouble(), 0.0);
    std::string bytes(1000, '\xFF');
    v.SetBufferRecord(std::make_unique<ZBuffer>(bytes.data(), 1000), false);
    std::string text = Str(v);
    // 1000 bytes are 333 groups of three and one byte over, so 334 groups of four characters,
    // 1336, after the dollar sign. The single byte over is what brings two padding signs.
    EXPECT_EQ(text.size(), 1u + 1336u);
    EXPECT_EQ(text.find('='), text.size() - 2);
}

TEST(Variant, EmptinessOfTextsBuffersAndNumbers) {
    EXPECT_TRUE(ZVariant().IsEmpty());
    EXPECT_FALSE(Text("a").IsEmpty());
    EXPECT_FALSE(ZVariant::FromInt32(0).IsEmpty());
    ZVariant v;
    v.SetBufferRecord(std::make_unique<ZBuffer>(), false);
    EXPECT_TRUE(v.IsEmpty());
    // A null record leaves a text variant, not a buffer variant without a buffer.
    v.SetBufferRecord(nullptr, false);
    EXPECT_EQ(v.GetType(), ZVariant::kText);
}

TEST(Variant, CopiesAreDeep) {
    ZVariant a;
    a.SetBufferRecord(std::make_unique<ZBuffer>("xyz", 3), true);
    ZVariant b(a);
    ASSERT_NE(b.GetBuffer(), nullptr);
    // Each variant owns its record; sharing one would free it twice.
    EXPECT_NE(b.GetBuffer(), a.GetBuffer());
    EXPECT_EQ(b.GetBuffer()->Compare(*a.GetBuffer()), 0);
    EXPECT_TRUE(b.IsCompressed());
    ZVariant c = Text("text");
    // Assigning across types must drop the old content: here the text is emptied, and further down
    // the buffer goes.
    c = a;
    EXPECT_EQ(c.GetType(), ZVariant::kBuffer);
    EXPECT_TRUE(c.GetText().IsEmpty());
    c = Text("again");
    EXPECT_EQ(c.GetBuffer(), nullptr);
    EXPECT_EQ(Str(c), "again");
    ZVariant moved(std::move(a));
    EXPECT_EQ(Str(moved), Str(b));
    c = c; // self-assignment keeps the value
    EXPECT_EQ(Str(c), "again");
}

TEST(Variant, CompareSameTypes) {
    // Plain subtraction would overflow 32 bits here and turn the sign around, so the order has to
    // come from a real comparison.
    EXPECT_GT(ZVariant::FromInt32(2147483647).Compare(ZVariant::FromInt32(-2147483647 - 1)), 0);
    EXPECT_LT(ZVariant::FromInt32(-2147483647 - 1).Compare(ZVariant::FromInt32(2147483647)), 0);
    EXPECT_LT(ZVariant::FromInt64(-5).Compare(ZVariant::FromInt64(3)), 0);
    EXPECT_EQ(ZVariant::FromInt16(7).Compare(ZVariant::FromInt16(7)), 0);
    // Small integers return the difference, -3 - 4 = -7, so callers may rely on the sign but not
    // on -1 or 1.
    EXPECT_EQ(ZVariant::FromInt8(-3).Compare(ZVariant::FromInt8(4)), -7);
    // Doubles closer than the tolerance are equal: 1e-11 apart gives 0, 1e-9 apart gives -1.
    EXPECT_EQ(ZVariant::FromDouble(1.0).Compare(ZVariant::FromDouble(1.0 + 1e-11)), 0);
    EXPECT_EQ(ZVariant::FromDouble(1.0).Compare(ZVariant::FromDouble(1.0 + 1e-9)), -1);
    EXPECT_EQ(ZVariant::FromFloat(2.0f).Compare(ZVariant::FromFloat(1.0f)), 1);
    EXPECT_EQ(Text("caf\xC3\xA9").Compare(Text("cafe")), 0); // accents fold
    EXPECT_NE(Text("Cafe").Compare(Text("cafe")), 0);
    ZVariant a, b;
    a.SetBufferRecord(std::make_unique<ZBuffer>("ab", 2), false);
    b.SetBufferRecord(std::make_unique<ZBuffer>("abc", 3), false);
    // The shorter buffer is a prefix of the longer one and sorts before it.
    EXPECT_EQ(a.Compare(b), -1);
}

TEST(Variant, CompareAcrossTypes) {
    // The mixed pair is compared with the same tolerance, as the two differ by 1e-11.
    EXPECT_EQ(ZVariant::FromInt32(1).Compare(ZVariant::FromDouble(1.00000000001)), 0);
    EXPECT_LT(Text("10").Compare(ZVariant::FromInt32(9)), 0); // "10" against "9" as texts
    EXPECT_GT(ZVariant::FromInt64(3).Compare(ZVariant::FromFloat(2.5f)), 0);
}

TEST(Pool, HandsOutDistinctRecordsAndReusesTheLastFreed) {
    ZPool pool(40, 256);
    std::set<void*> seen;
    std::vector<void*> records;
    for (int i = 0; i < 50; ++i) {
        void* r = pool.Allocate();
        // 40 is no multiple of 16, so records packed end to end would fail this.
        EXPECT_EQ((uintptr_t)r % 16, 0u);
        EXPECT_TRUE(seen.insert(r).second);
        // Fills the whole record, so one that overlapped the pool's free records would spoil later
        // allocations.
        std::memset(r, 0xAB, 40);
        records.push_back(r);
    }
    pool.Free(records[3]);
    pool.Free(records[7]);
    // The record freed last comes back first: 7, then 3.
    EXPECT_EQ(pool.Allocate(), records[7]);
    EXPECT_EQ(pool.Allocate(), records[3]);
    pool.Free(nullptr);
}

TEST(Pool, IsSafeAcrossThreads) {
    ZPool pool(24);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool] {
            std::vector<void*> mine;
            // Each thread frees what it took, which keeps all four working on the shared free
            // records at once.
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 20; ++i)
                    mine.push_back(pool.Allocate());
                for (void* r : mine)
                    pool.Free(r);
                mine.clear();
            }
        });
    for (auto& t : threads)
        t.join();
    // There is no value to compare; a race would show as a crash or a hang before this point.
    SUCCEED();
}

TEST(Pool, BufferRecordsComeFromTheBufferPool) {
    auto record = std::make_unique<ZBuffer>("data", 4);
    // Kept for comparing addresses; it is not read through after the reset.
    ZBuffer* raw = record.get();
    record.reset();
    auto again = std::make_unique<ZBuffer>();
    EXPECT_EQ(again.get(), raw); // the record just freed is handed out first
    ZBufferArray array;
    array.Add(std::make_unique<ZBuffer>("a", 1));
    static const char kept[] = "borrowed";
    auto borrowed = std::make_unique<ZBuffer>();
    // The record points at static bytes it does not own, so clearing the array must leave them
    // alone.
    borrowed->Borrow(kept, 8);
    array.Add(std::move(borrowed));
    array.Clear(false, true);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_STREQ(kept, "borrowed");
}

} // namespace
