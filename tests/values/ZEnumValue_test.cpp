/*
 * Checks the name lists, the enum values that choose from them and the factory that builds a value
 * from a layout element. The lists come first, against golden files and a table of counts and
 * fallbacks, because the later tests rely on their indices: the order of the names matters as much
 * as their spelling. Enum values are then moved by text, position, step and nudge, and saved and
 * loaded through a ZXMLItem. The golden files are read from the source tree, which must be present
 * when the tests run.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "tests/values/ValueTestUtil.h"
#include "values/ZDoubleValue.h"
#include "values/ZEnumValue.h"
#include "values/ZNameLists.h"
#include "values/ZValueTypes.h"

namespace {

using valuetest::Element;
using valuetest::Utf8;

// One name per line, with blank lines kept as empty names so that indices still match. A file that
// cannot be opened gives an empty list, which the caller's size check catches.
std::vector<std::string> GoldenNames(const char* list) {
    std::ifstream in(std::string(TESSARAY_SOURCE_DIR) + "/tests/fixtures/values/" + list + ".txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    return names;
}

TEST(ZNameLists, LongListsMatchTheirGoldenFiles) {
    for (const char* element : {"stdicon", "language", "country"}) {
        const ZNameList* list = FindNameList(element);
        ASSERT_NE(list, nullptr) << element;
        const std::vector<std::string> golden = GoldenNames(element);
        // Has to stop the test on a mismatch: the loop below indexes `golden` by the list's count
        // and would read past the end of a shorter file.
        ASSERT_EQ((int32_t)golden.size(), list->count) << element;
        for (int32_t i = 0; i < list->count; ++i)
            EXPECT_EQ(list->names[i], golden[i]) << element << " " << i;
    }
}

// Lower case at even positions, upper case at odd ones: "German" becomes "gErMaN". Characters that
// are not letters stay but still count as positions.
std::string Flip(const char* name) {
    std::string s = name;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::isalpha((unsigned char)s[i])) s[i] = i % 2 ? std::toupper(s[i]) : std::tolower(s[i]);
    return s;
}

// Every name of every list in three cases; prefixes, extensions and near
// misses give the fallback.
TEST(ZNameLists, FindEveryNameInAnyCase) {
    const ZNameList* lists = GetNameLists();
    const struct {
        const char* element;
        int32_t count, fallback;
    } expected[kNameListCount] = {
        {"stdicon", 138, 0},
        {"stdbitmap", 5, 0},
        {"stdcursor", 16, 0},
        {"stdfont", 8, 0},
        {"stdcolor", 5, 1},
        {"horizontalobjectlayout", 3, 1},
        {"verticalobjectlayout", 3, 1},
        {"language", 142, 31},
        {"country", 241, 0},
        {"threadpriority", 7, 3},
        {"controltype", 25, 2},
        {"captiontype", 4, 0},
        {"modalvalue", 5, 0},
        {"checkboxstate", 3, 0},
    };
    for (int32_t k = 0; k < kNameListCount; ++k) {
        const ZNameList& list = lists[k];
        // The table is matched by position, so a list added or moved in GetNameLists needs the
        // same change in `expected`; otherwise the counts would be compared with the wrong list.
        ASSERT_STREQ(list.element, expected[k].element);
        EXPECT_EQ(list.count, expected[k].count) << list.element;
        EXPECT_EQ(list.defaultIndex, expected[k].fallback) << list.element;
        EXPECT_EQ(list.lookup(ZString()), list.defaultIndex) << list.element;
        EXPECT_EQ(list.lookup(ZString("no such name")), list.defaultIndex) << list.element;
        for (int32_t i = 0; i < list.count; ++i) {
            const std::string name = list.names[i];
            // An empty name cannot be found by its text, since looking up an empty string has to
            // give the fallback, as checked above.
            if (name.empty()) continue;
            std::string upper = name, lower = name;
            for (char& c : upper)
                c = (char)std::toupper((unsigned char)c);
            for (char& c : lower)
                c = (char)std::tolower((unsigned char)c);
            for (const std::string& form : {name, upper, lower, Flip(name.c_str())})
                EXPECT_EQ(list.lookup(ZString::FromUTF8(form)), i) << list.element << " " << form;
            const int32_t fallback = list.defaultIndex;
            // Expects the fallback unless the text happens to be a name itself. Empty text never
            // counts as a name, so a name of one letter cut down to nothing must give the fallback
            // too.
            auto misses = [&](const std::string& text) {
                const int32_t found = list.lookup(ZString::FromUTF8(text));
                // A miss may be another name of the list ("no" is a prefix of "notice").
                bool isName = false;
                for (int32_t j = 0; j < list.count; ++j)
                    isName |= Utf8(ZString::FromUTF8(text)) == list.names[j] && !text.empty();
                if (!isName) {
                    EXPECT_EQ(found, fallback) << list.element << " '" << text << "'";
                }
            };
            // Cuts one byte, not one character. The name is not empty here, so size() - 1 cannot
            // wrap.
            misses(name.substr(0, name.size() - 1));
            misses(name + "x");
            misses(name + " ");
        }
    }
    EXPECT_EQ(GetCountryIndex(ZString("GERMANY")), GetCountryIndex(ZString("germany")));
    EXPECT_EQ(GetCountryIndex(ZString("Germ")), 0);
    EXPECT_EQ(GetThreadPriorityIndex(ZString("hIgH")), 4);
    EXPECT_EQ(GetLanguageIndex(ZString("Klingon")), 31);
    EXPECT_EQ(FindNameList("nothing"), nullptr);
}

// "value" alone also sets the default, and "default" alone also sets the value. An unknown name
// takes the list's fallback: "Fastest" gives 3 for both. With neither attribute the index stays 0
// while the default is the fallback, 31 for languages.
TEST(ZNamedEnumValue, LoadsNamesFromTheLayout) {
    struct Case {
        const char* xml;
        int32_t index, defaultIndex;
    } cases[] = {
        {"<value type=\"threadpriority\" value=\"HIGH\"/>", 4, 4},
        {"<value type=\"threadpriority\" value=\"Fastest\"/>", 3, 3},
        {"<value type=\"language\"/>", 0, 31},
        {"<value type=\"language\" default=\"german\" value=\"French\"/>", 37, 42},
        {"<value type=\"stdcolor\" default=\"blue\"/>", 4, 4},
        {"<value type=\"checkboxstate\" value=\"grayed\"/>", 2, 2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ZParameterValue> v = CreateLayoutValue(*Element(c.xml));
        ASSERT_NE(v, nullptr) << c.xml;
        auto* e = dynamic_cast<ZNamedEnumValue*>(v.get());
        ASSERT_NE(e, nullptr) << c.xml;
        EXPECT_EQ(e->Get(), c.index) << c.xml;
        EXPECT_EQ(e->defaultIndex, c.defaultIndex) << c.xml;
        EXPECT_TRUE(e->discrete);
        EXPECT_EQ(e->GetInputFilter()->GetKinds(), 23);
    }
    // Index 0 differs from the list's default 31, so the value starts away from its default and
    // the reset has something to change.
    ZNamedEnumValue language(ZValueRef<int32_t>(0), *FindNameList("language"));
    EXPECT_FALSE(language.IsDefault());
    EXPECT_TRUE(language.ResetToDefault());
    EXPECT_EQ(Utf8(language.GetText()), "English");
}

TEST(ZNamedEnumValue, PositionsAndSteps) {
    // The expected indices fit position * 3 - 0.5, rounded to the nearest with ties to even: 1/3
    // gives 0.5 and so item 0, 2/3 gives 1.5 and so item 2. Positions outside 0..1 end at the
    // first or last item.
    ZNamedEnumValue align(ZValueRef<int32_t>(0), *FindNameList("horizontalobjectlayout"));
    const struct {
        double position;
        int32_t index;
    } positions[] = {{0.3, 0}, {0.5, 1}, {0.7, 2}, {1.0 / 3, 0}, {2.0 / 3, 2}, {-5, 0}, {9, 2}};
    for (const auto& p : positions) {
        align.SetPosition(p.position);
        EXPECT_EQ(align.Get(), p.index) << p.position;
        EXPECT_EQ(Utf8(align.NormalizedToText(p.position)), Utf8(align.NameAt(p.index)));
    }
    for (int32_t i = 0; i < 3; ++i) {
        align.SetItem(i);
        // An item's own position must lead back to that item, or writing back a position just read
        // would change the choice.
        align.SetPosition(align.GetPosition());
        EXPECT_EQ(align.Get(), i);
    }
    // For a named list the result is the index itself, so "right" gives 2.0. ZEnumValue, tested
    // below, gives 1.0 for the last of its three names.
    EXPECT_EQ(align.TextToNormalized(ZString("Center")), 1.0);
    EXPECT_EQ(align.TextToNormalized(ZString("right")), 2.0);
    EXPECT_EQ(align.GetItemCount(), 3);
    EXPECT_EQ(Utf8(align.GetItemCaption(2)->text), "Right");
    EXPECT_EQ(align.GetItemCaption(2)->textAlignment, 24);

    align.SetItem(0);
    // Four units move one item; far too many stop at the last one.
    EXPECT_TRUE(align.Nudge(4));
    EXPECT_EQ(align.Get(), 1);
    EXPECT_TRUE(align.Nudge(400));
    EXPECT_EQ(align.Get(), 2);
    EXPECT_FALSE(align.Step(1, 5));
    // The lowest int32, written as a difference because 2147483648 does not fit an int. Stepping
    // by it must end at item 0 without wrapping.
    EXPECT_TRUE(align.Step(-2147483647 - 1, 0));
    EXPECT_EQ(align.Get(), 0);

    // An index whose name is empty is still valid: it shows no text and is kept, not replaced by
    // the fallback.
    ZNamedEnumValue cursor(ZValueRef<int32_t>(14), *FindNameList("stdcursor"));
    EXPECT_EQ(Utf8(cursor.GetText()), "");
    EXPECT_EQ(cursor.Get(), 14);
}

TEST(ZEnumValue, UsesItsOwnersNames) {
    static const char* const kNames[] = {"Quarter", "Eighth", "Sixteenth"};
    // 7 is beyond the three names and is clamped to 2, and the default takes the clamped index.
    ZEnumValue v(ZValueRef<int32_t>(7), 3, kNames);
    EXPECT_EQ(v.Get(), 2);
    EXPECT_EQ(v.defaultIndex, 2);
    EXPECT_TRUE(v.SetFromText(ZString("eighth")));
    EXPECT_EQ(v.Get(), 1);
    // Unknown text is refused here and the index stays, whereas an unknown name in a layout gives
    // the list's fallback.
    EXPECT_FALSE(v.SetFromText(ZString("Whole")));
    EXPECT_EQ(v.Get(), 1);
    EXPECT_EQ(v.TextToNormalized(ZString("SIXTEENTH")), 1.0);
    EXPECT_EQ(v.TextToNormalized(ZString("Whole")), 0.0);

    ZXMLItem item(ZString("state"));
    v.name = "Note";
    // The state holds the name and not the index, under the value's own name as attribute. Both
    // objects therefore need the same `name` for the exchange to meet.
    v.Exchange({ZValueExchange::kSave, &item});
    EXPECT_EQ(Utf8(item.GetAttributeText(ZHashedName("Note"))), "Eighth");
    ZEnumValue back(ZValueRef<int32_t>(0), 3, kNames);
    back.name = "Note";
    back.Exchange({0, &item});
    EXPECT_EQ(back.Get(), 1);

    // With no names at all the index is 0 and texts are empty; the null array must not be read.
    ZEnumValue empty(ZValueRef<int32_t>(5), 0, nullptr);
    EXPECT_EQ(empty.Get(), 0);
    EXPECT_EQ(Utf8(empty.GetText()), "");
    EXPECT_EQ(empty.GetPosition(), 0.0);
    EXPECT_EQ(Utf8(empty.NormalizedToText(0.5)), "");
}

TEST(ZValueTypes, CreatesEveryTypeByName) {
    const char* const order[kValueTypeCount] = {
        "int",
        "int32",
        "int64",
        "int16",
        "float",
        "double",
        "stepdouble",
        "percents",
        "signalgeneratorshape",
        "frequency",
        "frequencylog",
        "frequencylinear",
        "volume",
        "panorama",
        "pitch",
        "timems",
        "stdicon",
        "stdbitmap",
        "stdcursor",
        "stdfont",
        "stdcolor",
        "horizontalobjectlayout",
        "verticalobjectlayout",
        "language",
        "country",
        "threadpriority",
        "controltype",
        "captiontype",
        "modalvalue",
        "checkboxstate",
    };
    // The "id" attribute becomes the value's name. The order of the table is checked as well, so a
    // new type needs its place in `order`.
    for (int32_t i = 0; i < kValueTypeCount; ++i) {
        EXPECT_STREQ(GetValueTypes()[i].name, order[i]);
        const std::string xml = std::string("<value type=\"") + order[i] + "\" id=\"v\"/>";
        std::unique_ptr<ZParameterValue> v = CreateLayoutValue(*Element(xml.c_str()));
        ASSERT_NE(v, nullptr) << order[i];
        EXPECT_EQ(Utf8(ZString(v->name)), "v");
    }
    // An unknown type and a missing one both give a null pointer, so callers have to check the
    // result.
    EXPECT_EQ(CreateLayoutValue(*Element("<value type=\"color\"/>")), nullptr);
    EXPECT_EQ(CreateLayoutValue(*Element("<value/>")), nullptr);

    // "int32" is "int".
    auto a = CreateLayoutValue(*Element("<value type=\"int\" max=\"40\" value=\"7\"/>"));
    auto b = CreateLayoutValue(*Element("<value type=\"int32\" max=\"40\" value=\"7\"/>"));
    EXPECT_EQ(Utf8(a->GetText()), Utf8(b->GetText()));
    EXPECT_EQ(a->GetItemCount(), b->GetItemCount());
    EXPECT_FALSE(a->discrete);

    // A frequency starts at 20 Hz with the default 0.
    auto f = CreateLayoutValue(*Element("<value type=\"frequency\"/>"));
    // The default 0 lies below the range, so the value is clamped to 20 and does not equal its
    // default. The reset ends at 20 again for the same reason.
    EXPECT_FALSE(f->IsDefault());
    f->ResetToDefault();
    // A cast to a reference throws when the type is wrong, which fails the test without a null
    // check.
    EXPECT_EQ(dynamic_cast<ZDoubleValue&>(*f).Get(), 20.0);
    auto shape = CreateLayoutValue(*Element("<value type=\"signalgeneratorshape\"/>"));
    EXPECT_EQ(dynamic_cast<ZDoubleValue&>(*shape).Get(), 5.0);
}

} // namespace
