// The item list: entries from a value, "item" elements or code; cells that
// tile the client rectangle in a row or a grid (a column count below 1 taken
// as 1); measuring; the selection gradient and the hot tint; clicks, keys
// and the right-button reset; the bound selection; state; and a new entry
// source replacing an owned one (deleted once) or a borrowed one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ZItemListControl.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/RecordingMenus.h"
#include "tests/gui/controls/ValueControlFixture.h"
#include "tests/support/TestText.h"
#include "tests/support/ZRecordingDrawer.h"

namespace itemlisttest {

using controltest::ValueControlTest;
using testsupport::N;

// Keeps the colours of the fills and gradients.
class FillDrawer : public ZRecordingDrawer {
public:
    using ZRecordingDrawer::ZRecordingDrawer;
    // Each call goes into two records: its name and rectangle as text in the inherited call list,
    // and its colour in colors. The blend mode is dropped, so a test using this drawer cannot tell
    // one mode from another.
    void FillRectangle(ZRect r, ZColor color, ZBlendMode) override {
        Add("Fill", Text(r));
        colors.push_back(color);
    }
    // A gradient adds two colours for one recorded call, so an index into colors is not an index
    // into calls. The integer argument and the blend mode are not kept.
    void FillRectangleGradient(ZRect r, ZColor a, ZColor b, int32_t, ZBlendMode) override {
        Add("Gradient", Text(r));
        colors.push_back(a);
        colors.push_back(b);
    }
    // Colours in drawing order, one for a plain fill and two for a gradient. Nothing clears it, so
    // a test that indexes it from zero needs a new drawer for each paint.
    std::vector<ZColor> colors;
};

// Fixture for the list tests. The lists it makes are children of the test window, so the raw
// pointers it hands out are good until ClearWindow or DeleteChildren runs.
class ItemLists : public ValueControlTest {
protected:
    // With owns left at true the list takes over the value, which is why callers pass a released
    // or newly allocated pointer. The list is watched from here on, so counter sees the changes
    // and loads it announces.
    ZItemListControl* Make(ZParameterValue* value, bool owns = true, bool fill = true) {
        auto* list = Place(new ZItemListControl(window.get(), N("L"), value, owns, fill));
        counter.Watch(list);
        return list;
    }
    // Lays the window out at the size, which the list fills.
    void LayOut(ZItemListControl* list, int32_t width, int32_t height) {
        // The size has to be set before Show, which brings about the layout that gives the entries
        // their rectangles.
        window->Size = ZPoint{width, height};
        Show();
        // Right and bottom are inclusive, so a window 300 wide gives a client rectangle ending at
        // 299. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(Rect(list->ClientRect), Rect(ZRect{0, 0, width - 1, height - 1}));
    }
    // Rectangles are compared as "left,top,right,bottom" text, the same form the drawer records,
    // so expected values can be written as plain strings.
    static std::string Rect(const ZRect& r) { return ZRecordingDrawer::Text(r); }
};

TEST_F(ItemLists, AListFilledFromAValueShowsItsStepsAndFollowsIt) {
    ZItemListControl* list = Make(Waves(2).release());
    ASSERT_EQ(list->GetCount(), 5);
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(ZCaptions::GetText(list->items[(size_t)k].caption).ToStdString(),
                  controltest::kWaveNames[k]);
        EXPECT_EQ(ZCaptions::Fields(list->items[(size_t)k].caption.Get()).alignment, 0);
        // The window has not been laid out yet, so the entries exist without a cell.
        EXPECT_TRUE(list->items[(size_t)k].rect.IsEmpty());
    }
    EXPECT_EQ(list->GetSelected(), 2);
    // The number is changed behind the list's back; the list is then told to catch up through
    // Actualise.
    list->GetValue()->SetItem(4);
    list->Actualise();
    EXPECT_EQ(list->GetSelected(), 4);
    // Change events are posted, so the queue must run before a count of zero proves that following
    // the value announces nothing.
    RunPosted();
    EXPECT_EQ(counter.changes, 0);
}

// The expected edges equal index * size / count in whole numbers, each cell ending one pixel
// before the next begins. Three cells in 100 pixels start at 0, 33 and 66 and end at 32, 65 and
// 99, so there is no gap or overlap. In a grid the row count is rounded up: 7 entries in 3 columns
// take 3 rows, and the last row is left partly empty.
TEST_F(ItemLists, CellsTileTheClientRectangle) {
    struct Case {
        int32_t count;
        bool grid;
        int32_t columns;
        int32_t width, height;
        std::vector<std::string> rects;
    } cases[] = {
        {7,
         true,
         3,
         90,
         60,
         {"0,0,29,19", "30,0,59,19", "60,0,89,19", "0,20,29,39", "30,20,59,39", "60,20,89,39", "0,40,29,59"}},
        {3, false, 1, 100, 20, {"0,0,32,19", "33,0,65,19", "66,0,99,19"}},
        {3, true, 0, 30, 46, {"0,0,29,14", "0,15,29,29", "0,30,29,45"}}, // no columns: one
        {2, true, -4, 10, 30, {"0,0,9,14", "0,15,9,29"}},                // likewise
        // The pixels left over by the division are spread over the columns and rows.
        {4, true, 2, 31, 31, {"0,0,14,14", "15,0,30,14", "0,15,14,30", "15,15,30,30"}},
    };
    for (const Case& k : cases) {
        ClearWindow();
        ZItemListControl* list = Make(nullptr);
        for (int32_t i = 0; i < k.count; ++i)
            list->AddItem(ZCaptionPtr(N(std::to_string(i))));
        // Both settings go in before LayOut, because the cells are worked out during the layout.
        list->gridLayout = k.grid;
        list->columns = k.columns;
        LayOut(list, k.width, k.height);
        std::vector<std::string> got;
        for (const auto& entry : list->items)
            got.push_back(Rect(entry.rect));
        EXPECT_EQ(got, k.rects) << k.count << " in " << k.columns;
    }
}

// The captions here measure 7 pixels a character and 12 in height, and the spacing adds 2 each
// way. "bbbbb" is the widest, so every cell is 37 by 14. A row of three needs 111 by 14; two
// columns need two rows, 74 by 28; a column count of 0 gives one column, 37 by 42.
TEST_F(ItemLists, MeasuringTakesTheWidestAndTallestCaptionPlusSpacing) {
    struct Case {
        bool grid;
        int32_t columns;
        int32_t width, height;
    } cases[] = {
        {false, 1, 3 * (7 * 5 + 2), 12 + 2},
        {true, 2, 2 * (7 * 5 + 2), 2 * (12 + 2)},
        {true, 0, 7 * 5 + 2, 3 * (12 + 2)}, // no columns: one
    };
    for (const Case& k : cases) {
        ClearWindow();
        ZItemListControl* list = Make(nullptr);
        for (const char* text : {"a", "bbbbb", "cc"})
            list->AddItem(ZCaptionPtr(N(text)));
        list->gridLayout = k.grid;
        list->columns = k.columns;
        Show();
        int32_t w = 0, h = 0;
        list->MeasureContent(w, h);
        EXPECT_EQ(w, k.width) << k.columns;
        EXPECT_EQ(h, k.height) << k.columns;
    }
    ClearWindow();
    // With no captions to measure, the list still asks for 16 by 16 instead of collapsing to
    // nothing.
    ZItemListControl* empty = Make(nullptr);
    Show();
    int32_t w = 0, h = 0;
    empty->MeasureContent(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
}

// The largest channel moves by the gradient amount and the others keep their ratio to it. For
// 200,100,50 the largest drops to 160, a factor of 0.8, giving 160,80,40; for 60,30,0 it rises to
// 100, giving 100,50,0. Black has no ratio to keep and becomes an even grey. In the last case 296
// & 255 is 40, so white goes from 255 to 215, which is D7.
TEST_F(ItemLists, TheSelectionGradientLightensDarkAndDarkensLightColours) {
    struct Case {
        uint32_t selection;
        int32_t gradient;
        uint32_t middle;
    } cases[] = {
        {0xFFC86432, 40, 0xFFA05028},  // 200,100,50 -> 160,80,40
        {0xFF3C1E00, 40, 0xFF643200},  // 60,30,0 -> 100,50,0
        {0xFF000000, 40, 0xFF282828},  // black -> grey 40
        {0x80FFFFFF, 296, 0x80D7D7D7}, // the low 8 bits only; alpha kept
    };
    for (const Case& k : cases)
        EXPECT_EQ(ZItemListControl::GradientMiddle(ZColor(k.selection), k.gradient).value, k.middle)
            << std::hex << k.selection;
}

TEST_F(ItemLists, PaintFillsTheSelectedAndTintsTheHotEntry) {
    const int32_t gradient = GetStyleMetricIndex(ZString("SelectorGradient"));
    ZItemListControl* list = Make(Waves(1).release());
    LayOut(list, 300, 20);
    // Set directly, so no mouse movement is needed. Five entries in 300 pixels are 60 wide each:
    // the selected entry 1 covers 60 to 119 and the hot entry 3 covers 180 to 239.
    list->hotItem = 3;
    for (int32_t g : {0, 40}) {
        style->metrics[gradient] = g;
        // A new drawer for each pass keeps the colour indices below starting at zero.
        FillDrawer drawer(300, 20, list, style);
        list->Paint(&drawer);
        const ZColor s = style->GetSelectorColor(list, false);
        std::vector<std::string> fills;
        for (const std::string& call : drawer.calls)
            if (call.rfind("Fill", 0) == 0 || call.rfind("Gradient", 0) == 0) fills.push_back(call);
        if (g == 0) {
            EXPECT_EQ(fills, (std::vector<std::string>{"Fill 60,0,119,19", "Fill 180,0,239,19"}));
        } else {
            // Mirrored about the middle: the edge colour at the top and bottom.
            EXPECT_EQ(fills, (std::vector<std::string>{"Gradient 60,0,119,9", "Gradient 60,10,119,19",
                                                       "Fill 180,0,239,19"}));
            // Index 1 is the second colour of the upper gradient, the one that meets the lower
            // half at the middle.
            EXPECT_EQ(drawer.colors[1], ZItemListControl::GradientMiddle(s, g));
        }
        EXPECT_EQ(drawer.colors[0], s);
        // The hot entry comes after the selected one, so its tint is the last colour recorded
        // whether or not a gradient was drawn.
        const ZColor hot = drawer.colors.back();
        EXPECT_EQ(hot.RGB(), s.RGB());
        // The tint is the selection colour at a small part of its alpha: for an alpha of 255, (255
        // * 30 + 30) >> 8 is 30.
        EXPECT_EQ(hot.A(), (s.A() * 30 + 30) >> 8);
    }
}

TEST_F(ItemLists, EntriesAddedAfterTheLayoutAreNeitherPaintedNorHit) {
    ZItemListControl* list = Make(nullptr);
    list->AddItem(ZCaptionPtr(N("a")));
    LayOut(list, 40, 20);
    // Adding an entry does not lay the list out again. The first entry keeps all 40 pixels, so x =
    // 30 still hits it, and x = 50 lies outside every cell and gives -1.
    list->AddItem(ZCaptionPtr(N("b")));
    EXPECT_TRUE(list->items[1].rect.IsEmpty());
    EXPECT_EQ(list->EntryAt(ZPoint{30, 5}), 0);
    EXPECT_EQ(list->EntryAt(ZPoint{50, 5}), -1);
}

TEST_F(ItemLists, ClicksSelectAndPostOneChange) {
    ZItemListControl* list = Make(Waves(1).release());
    LayOut(list, 300, 20);
    // Cells are 60 wide, so x = 70 falls in entry 1, which is selected from the start, and x = 250
    // in entry 4.
    const ZPoint onSecond = At(list, 70, 5), onFifth = At(list, 250, 5);
    Click(onSecond); // already selected
    RunPosted();
    EXPECT_EQ(counter.changes, 0);
    Click(onFifth);
    EXPECT_EQ(counter.changes, 0); // posted, not run at once
    RunPosted();
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(list->GetSelected(), 4);
    EXPECT_EQ(list->GetValue()->GetText().ToStdString(), "Noise");
    EXPECT_EQ(list->hotItem, 4);
}

// The cases run in order on one list, so each starts from the selection the previous one left, and
// the expected change count is a running total. At either end the selection stays put without
// wrapping, yet the key is still reported as handled.
TEST_F(ItemLists, LeftAndRightMoveTheSelectionAndAreAlwaysConsumed) {
    ZItemListControl* list = Make(Waves(4).release());
    struct Case {
        int32_t key;
        int32_t selected;
        int32_t changes;
        int32_t handled;
    } cases[] = {
        {kKeyRight, 4, 0, 1}, // the last: nothing, consumed
        {kKeyLeft, 3, 1, 1},  {kKeyLeft, 2, 2, 1}, {kKeyLeft, 1, 3, 1},
        {kKeyLeft, 0, 4, 1},  {kKeyLeft, 0, 4, 1}, // the first: nothing
        {kKeyRight, 1, 5, 1},
    };
    for (const Case& k : cases) {
        ZInputEvent e;
        e.target = window.get();
        e.code = EventKeyDown;
        e.key = k.key;
        EXPECT_EQ(list->OnEvent(e), k.handled);
        RunPosted();
        EXPECT_EQ(list->GetSelected(), k.selected) << k.key;
        EXPECT_EQ(counter.changes, k.changes);
        // The release of the key is consumed as well, although it moves nothing.
        e.code = EventKeyUp;
        EXPECT_EQ(list->OnEvent(e), 1);
    }
}

TEST_F(ItemLists, AnEmptyListIgnoresKeysAndPaintsNothing) {
    ZItemListControl* list = Make(nullptr);
    LayOut(list, 40, 20);
    ZInputEvent e;
    e.target = window.get();
    e.code = EventKeyDown;
    e.key = kKeyRight;
    EXPECT_EQ(list->OnEvent(e), 1);
    // The index stays at 0 even though there is no entry 0, so code using it must check the count
    // first.
    EXPECT_EQ(list->GetSelected(), 0);
    FillDrawer drawer(40, 20, list, style);
    list->Paint(&drawer);
    EXPECT_TRUE(drawer.calls.empty());
}

TEST_F(ItemLists, TheRightButtonResetAnnouncesAtOnceAndTheSelectionFollows) {
    controltest::RecordingMenus menus;
    ZStandardControls::Set(&menus);
    GlobalSettings().rightClickDefault = false;
    ZItemListControl* list = Make(Waves(0).release());
    list->GetValue()->SetItem(3);
    list->Actualise();
    LayOut(list, 300, 20);
    // The press carries the right-button flag and the release does not, since the button is
    // already up by then.
    Mouse(EventRightDown, At(list, 5, 5), kButtonRight | kModifierCtrl);
    Mouse(EventRightUp, At(list, 5, 5), kModifierCtrl);
    // Checked before the queue runs: unlike a click on an entry, the reset announces its change
    // directly.
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(list->GetSelected(), 0);
    RunPosted();
    EXPECT_EQ(counter.changes, 1); // the selection had already followed: nothing posted
    // Without a value the reset has nothing to reset.
    ClearWindow();
    ZItemListControl* bare = Make(nullptr);
    bare->AddItem(ZCaptionPtr(N("x")));
    bare->AddItem(ZCaptionPtr(N("y")));
    // Starting from 1 makes an unwanted reset visible, as it would move the selection to another
    // entry.
    bare->BindSelected(ZValueRef<int32_t>(1), false);
    ZInputEvent release;
    release.target = window.get();
    release.code = EventRightUp;
    bare->OnEvent(release);
    EXPECT_EQ(bare->GetSelected(), 1);
    // The recording menus are a local object, so the standard service has to be put back before
    // the test ends.
    ZStandardControls::Set(&GetStandardControlsService());
}

TEST_F(ItemLists, TheSelectionBindsToAnOutsideVariableAndIsLimited) {
    ZItemListControl* list = Make(nullptr);
    for (const char* t : {"a", "b", "c", "d"})
        list->AddItem(ZCaptionPtr(N(t)));
    // Lies beyond the four entries on purpose: binding limits it to 3 and writes that back into
    // the caller's variable. The list refers to this variable afterwards, so it must live as long
    // as the binding.
    int32_t mine = 9;
    list->BindSelected(ZValueRef<int32_t>::Share(&mine), true);
    EXPECT_EQ(mine, 3);
    EXPECT_EQ(list->GetSelected(), 3);
    // The -2 is limited to 0 and lands in mine, which shows that the earlier binding is still
    // written through.
    list->BindSelected(ZValueRef<int32_t>(-2), false);
    EXPECT_EQ(mine, 0);
    // Bound again to the same variable: nothing happens, nothing is posted.
    RunPosted();
    // Cleared after the queue has run, so changes posted by the earlier bindings are not counted
    // against the next call.
    counter.changes = 0;
    list->BindSelected(ZValueRef<int32_t>::Share(&mine), true);
    RunPosted();
    EXPECT_EQ(counter.changes, 0);
    // Back to its own number.
    list->BindSelected(ZValueRef<int32_t>(), false);
    EXPECT_TRUE(list->selected.HoldsOwn());
}

TEST_F(ItemLists, StateKeepsOnlyTheSelectedIndex) {
    ZItemListControl* list = Make(Waves(2).release());
    ZXMLItem saved(N("l"));
    EXPECT_TRUE(list->SaveState(saved));
    EXPECT_EQ(saved.GetSubItemCount(), 0);
    ASSERT_TRUE(saved.HasAttribute(ZHashedName("selected")));
    EXPECT_EQ(saved.GetAttribute().ToInt(), 2);
    struct Case {
        const char* xml;
        int32_t selected;
        int32_t loads;
    } cases[] = {
        {"<l selected=\"9\"/>", 4, 0},
        {"<l selected=\"-3\"/>", 0, 0},
        {"<l selected=\"2\"/>", 2, 0},
        {"<l value=\"Noise\"/>", 4, 1}, // no "selected": the value's own state, then the load event
    };
    for (const Case& k : cases) {
        // One list serves all the cases, so the load count starts again for each.
        counter.loads = 0;
        auto element = testsupport::ParseXml(k.xml);
        list->LoadState(*element);
        EXPECT_EQ(list->GetSelected(), k.selected) << k.xml;
        EXPECT_EQ(list->GetValue()->GetText().ToStdString(), controltest::kWaveNames[k.selected]) << k.xml;
        EXPECT_EQ(counter.loads, k.loads) << k.xml;
    }
}

TEST_F(ItemLists, ANewEntrySourceDeletesAnOwnedOneOnceAndLeavesABorrowedOne) {
    // Counts destructor runs in a counter outside the object, which makes a missing or a double
    // deletion show up as a wrong number.
    struct Tracked : ZEnumValue {
        explicit Tracked(int32_t* deaths)
            : ZEnumValue(ZValueRef<int32_t>(1), 5, controltest::kWaveNames), deaths(deaths) {}
        ~Tracked() override { ++*deaths; }
        int32_t* deaths;
    };
    int32_t deaths = 0;
    ZItemListControl* list = Make(new Tracked(&deaths), true);
    // A hot index set for the old entries must not survive the switch to new ones; it is expected
    // back at -1.
    list->hotItem = 2;
    auto borrowed = std::make_unique<Tracked>(&deaths);
    borrowed->SetItem(3);
    list->SetValueObject(borrowed.get(), false);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list->GetCount(), 5);
    EXPECT_EQ(list->GetSelected(), 3);
    EXPECT_EQ(list->hotItem, -1);
    // Passing null empties the list. The death count stays at 1 because the borrowed value still
    // belongs to the unique_ptr.
    list->SetValueObject(nullptr, false);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list->GetCount(), 0);
    list->SetValueObject(new Tracked(&deaths), true);
    // Deleting the list takes its owned value with it, bringing the count to 2. The borrowed one
    // dies last, when its own pointer is reset.
    window->DeleteChildren(0);
    EXPECT_EQ(deaths, 2);
    borrowed.reset();
    EXPECT_EQ(deaths, 3);
}

TEST_F(ItemLists, ItemElementsAddEntriesAfterThoseAlreadyThere) {
    ZItemListControl* list = Make(Waves().release());
    auto element = testsupport::ParseXml(
        "<selector><item>Left</item><value type=\"int\"/><item>Right</item></selector>");
    list->ReadProperties(*element);
    // Five entries come from the value and two from the elements, so the new ones sit at 5 and 6.
    // The "value" element between them adds no entry.
    ASSERT_EQ(list->GetCount(), 7);
    EXPECT_EQ(ZCaptions::GetText(list->items[5].caption).ToStdString(), "Left");
    EXPECT_EQ(ZCaptions::GetText(list->items[6].caption).ToStdString(), "Right");
    EXPECT_EQ(list->GetValue()->GetText().ToStdString(), "Sine"); // "value" is not read here
    uint8_t bits = 0;
    list->gridLayout = true;
    EXPECT_EQ(list->GetResizable(&bits), 3);
}

} // namespace itemlisttest
