/*
 * Checks that a ZVariant takes over a small string's text, and that appending first turns a number
 * or buffer into its printed form.
 */
#include <gtest/gtest.h>

#include "base/ZVariant.h"

TEST(ZVariantText, SetTextTakesASmallStringsStorage) {
    ZSmallString text;
    text.AppendNarrow("a text longer than the inline room", 34);
    ZVariant value = ZVariant::FromInt32(5);
    value.SetText(std::move(text));
    EXPECT_EQ(value.GetType(), ZVariant::kText);
    EXPECT_EQ(value.ToString(), "a text longer than the inline room");
}

TEST(ZVariantText, AppendTextJoinsPiecesAndTurnsOtherTypesIntoText) {
    ZVariant value(ZString("x"));
    value.AppendText(ZTextRef(" y"));
    EXPECT_EQ(value.ToString(), "x y");
    ZVariant number = ZVariant::FromInt8(-1);
    number.AppendText(ZTextRef("0"));
    EXPECT_EQ(number.GetType(), ZVariant::kText);
    EXPECT_EQ(number.ToString(), "-10");
    ZVariant buffer;
    buffer.SetBufferRecord(std::make_unique<ZBuffer>("abc", 3), false);
    buffer.AppendText(ZTextRef("!"));
    // The three bytes print as a dollar sign and their base64 form YWJj; the piece follows, and
    // the buffer record is gone.
    EXPECT_EQ(buffer.ToString(), "$YWJj!");
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
}
