// The built-in style as the build packs it: the resource library around
// "zstyle", the default style made from it without any system font, the
// definition at several scales with every element it must give, the icons,
// cursor images and keyboard masks, and the packing giving the same bytes
// twice. Also writes a contact sheet of the icons and cursors for people to
// look at (generated/style/contact-sheet.png in the build tree).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "base/ZLock.h"
#include "graphics/ZSystemFonts.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZLibraryState.h"
#include "io/ZZlibStream.h"
#include "platform/shell/Spawn.h"
#include "tests/gui/styles/StyleTestLibrary.h"

namespace {

// The length is passed on, so zero bytes inside the block do not cut the string short.
std::string BlockBytes(const ZBuiltInBlock& block) {
    return std::string((const char*)block.data, (size_t)block.size);
}

// The style library "zstyle" of the built-in library, read afresh.
std::unique_ptr<ZResourceLibrary> StyleLibrary() {
    // The library is packed twice over: the block loads as an outer library, and the stream of its
    // "zstyle" resource loads as the inner one that is returned. The outer library and the stream
    // end with this function, so the result must not point into either of them.
    ZResourceLibrary builtIn;
    ZMemoryStream block;
    const ZBuiltInBlock data = GetBuiltInResourceLibrary();
    block.Attach(data.data, data.size);
    builtIn.LoadFromMemory(block);
    auto library = std::make_unique<ZResourceLibrary>();
    library->LoadSmall(builtIn.FindResource(ZString("zstyle")).GetStream());
    return library;
}

// A textured style handed the built-in library with "Resize" set, its
// definition read.
std::unique_ptr<ZTexturedStyle> ReadStyle(double resize) {
    auto style = std::make_unique<ZTexturedStyle>();
    std::unique_ptr<ZResourceLibrary> library = StyleLibrary();
    // "Resize" has to stand in the definition before ReadDefinition runs, because the scale is
    // taken from it there. With 1.5 the style then reports a scale of 1.5.
    library->definition.SetAttribute("Resize", ZVariant::FromDouble(resize));
    // The style owns the library from here on, which is why the pointer is released and not just
    // lent.
    style->SetResources(library.release());
    style->ReadDefinition(nullptr);
    return style;
}

// Unpacks one table entry and lends the unpacked stream to the callback. Both streams live on this
// stack frame, so the callback has to read all it wants before it returns and must not keep the
// reference.
template <class Read> void Inflate(const ZStyleImageData& entry, Read&& read) {
    ZMemoryStream packed;
    packed.Attach(entry.data, entry.length);
    ZZlibStream inflate(&packed, false, 0);
    read(static_cast<ZStream&>(inflate));
}

// Counts the pixels that are not fully clear. The coverage is walked as one run of width times
// height bytes, one byte for a pixel and no padding between rows.
int32_t Covered(const ZAlphaMask& mask) {
    return (int32_t)std::count_if(mask.GetCoverage(), mask.GetCoverage() + mask.GetWidth() * mask.GetHeight(),
                                  [](uint8_t a) { return a > 0; });
}

// The built-in tables in place for one test.
struct ScopedBuiltInTables {
    // The image tables are shared by the whole process. The destructor puts empty tables back, not
    // the ones found before, so these scopes must not be nested. Declare one ahead of the style
    // that uses it, so that the style goes first.
    ScopedBuiltInTables() { SetStyleImageTables(GetBuiltInStyleImageTables()); }
    ~ScopedBuiltInTables() { SetStyleImageTables(ZStyleImageTables()); }
};

// Adds nothing to StyleHome. It gives these tests a suite name of their own and keeps the
// fixture's home folder, which the tests rely on for empty font folders and for scratch output.
class BuiltInStyle : public styletest::StyleHome {};

} // namespace

// The block starts with a header of three 32-bit words: a zero, then the lengths of the two parts
// that follow. The second length is that of the resource data, as the comparison with the entry's
// size further down shows.
TEST_F(BuiltInStyle, TheBuiltInLibraryHoldsTheStyleAtOffsetZero) {
    const std::string bytes = BlockBytes(GetBuiltInResourceLibrary());
    // The copy below reads twelve bytes, so a shorter block has to end the test here.
    ASSERT_GE(bytes.size(), 12u);
    uint32_t words[3];
    std::memcpy(words, bytes.data(), sizeof words);
    EXPECT_EQ(words[0], 0u);
    // Nothing may stand between the parts or after them. With lengths of 200 and 5000, for
    // example, the block has to be exactly 5212 bytes.
    EXPECT_EQ(12u + words[1] + words[2], bytes.size());

    ZResourceLibrary builtIn;
    ZMemoryStream block;
    block.Attach(bytes.data(), (int64_t)bytes.size());
    builtIn.LoadFromMemory(block);
    EXPECT_EQ(builtIn.definition.GetName().ToStdString(), "solution");
    ZXMLItem* list = builtIn.definition.FindSubItem(ZString("resources"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetSubItemCount(), 1);
    ZXMLItem* entry = list->GetFirstSubItem();
    EXPECT_EQ(entry->GetName().ToStdString(), "resource");
    EXPECT_EQ(styletest::AttributeText(*entry, "id"), "zstyle");
    EXPECT_EQ(styletest::AttributeText(*entry, "offset"), "0");
    // The only resource starts at offset 0 and is as long as the whole data part, so the data part
    // is the style library and nothing else.
    EXPECT_EQ(styletest::AttributeText(*entry, "size"), std::to_string(words[2]));

    // The style file in the build tree is the same library.
    const std::string zstyle(std::string((const char*)builtIn.data.Data(), (size_t)builtIn.data.Size()));
    EXPECT_EQ(styletest::ReadBytes(TESSARAY_STYLE_DIR "/Lumeno.zstyle"), zstyle);

    // Handed to the library, the global store holds it.
    InstallBuiltInStyle();
    // The library has to be handed over before the subsystems start; the tests here that use the
    // installed style keep this order.
    GetLibraryState().InitZLibrarySubSystems();
    EXPECT_TRUE(GetGlobalResourceStore().HasResource(ZString("zstyle")));
    EXPECT_EQ(GetStyleImageTables().largeIcons, GetBuiltInStyleImageTables().largeIcons);
    // This test installs the tables through InstallBuiltInStyle and has no ScopedBuiltInTables to
    // take them away again, so it empties them itself.
    SetStyleImageTables(ZStyleImageTables());
}

TEST_F(BuiltInStyle, DefaultStyleNeedsNoSystemFontAndNoStyleFolder) {
    // Scans again so that the list shows this fixture's home and not fonts found under another
    // one. Without an empty list the test would prove nothing about the embedded fonts.
    ZFont::ReScanSystemFonts();
    ASSERT_EQ(GetSystemFontList().Count(), 0); // the home's font folders are empty
    InstallBuiltInStyle();
    GetLibraryState().InitZLibrarySubSystems();
    InstallTexturedStyles();
    {
        // The inner block ends the module before the factory, the style maker and the image tables
        // are taken away below.
        ZWindowsModule module;
        module.SetDataName(ZString("App"));
        // The null in second place is where a caller can hand in a style of its own. Leaving it
        // null makes the module create the default style, which is what this test is after.
        module.InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
        auto* style = dynamic_cast<ZTexturedStyle*>(module.style);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->resourcesHandedIn, 1);
        EXPECT_FALSE(std::filesystem::exists(StyleFolder()));
        // Goes through every font of the style, since a single one that fell back on a system font
        // would break the promise in the test's name.
        for (int32_t i = 0; i < kStyleFontCount; ++i) {
            ZFont* font = style->GetFont(i, nullptr);
            ASSERT_NE(font->GetFace(), nullptr) << i;
            EXPECT_FALSE(font->GetFace()->shared) << i; // embedded, not a system font
        }
        // Asked a second time because creating the module and fetching the faces must not have
        // brought system fonts into the list either.
        EXPECT_EQ(GetSystemFontList().Count(), 0);
    }
    // The factory and the style maker are process-wide like the tables, so they are reset for the
    // tests that run after this one.
    ZWindows::SetStyleFactory(nullptr);
    ZWindowsModule::SetDefaultStyleMaker(nullptr);
    SetStyleImageTables(ZStyleImageTables());
}

// A shared built-in style made writable (the style configuration does it)
// cannot reload a file: the copy gets its own library and stands alone.
TEST_F(BuiltInStyle, AWritableCopyNeedsNoStyleFile) {
    InstallBuiltInStyle();
    GetLibraryState().InitZLibrarySubSystems();
    InstallTexturedStyles();
    {
        ZWindowsModule module;
        module.SetDataName(ZString("App"));
        module.InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
        auto* shared = dynamic_cast<ZTexturedStyle*>(module.style);
        ASSERT_NE(shared, nullptr);
        // The extra reference is what makes the style shared. The test then expects
        // MakeStyleWritable to return another object instead of the style itself.
        ++shared->referenceCount; // a second holder
        ZStyle* writable = ZWindows::Get()->MakeStyleWritable(shared);
        auto* copy = dynamic_cast<ZTexturedStyle*>(writable);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, shared);
        EXPECT_FALSE(std::filesystem::exists(StyleFolder()));
        // Compares addresses: two styles with one library between them would pass the size check
        // below and still change each other.
        ASSERT_NE(&copy->GetResources(), &shared->GetResources());
        EXPECT_EQ(copy->GetResources().data.Size(), shared->GetResources().data.Size());
        EXPECT_DOUBLE_EQ(copy->GetScale(), shared->GetScale());
        EXPECT_NE(copy->GetFont(0, nullptr)->GetFace(), nullptr);
        // Changing the copy leaves the shared style as it was.
        const std::string before = styletest::AttributeText(shared->GetResources().definition, "Resize");
        copy->GetResources().definition.SetAttribute("Resize", ZVariant::FromDouble(2.5));
        EXPECT_EQ(styletest::AttributeText(shared->GetResources().definition, "Resize"), before);
        ZWindows::Get()->ReleaseStyle(copy);
        // The copy has just been released, so the module must hold the shared style by the time it
        // is destroyed at the end of this block.
        module.style = shared;
    }
    ZWindows::SetStyleFactory(nullptr);
    ZWindowsModule::SetDefaultStyleMaker(nullptr);
    SetStyleImageTables(ZStyleImageTables());
}

TEST_F(BuiltInStyle, DefinitionReadsAtEveryScale) {
    ScopedBuiltInTables tables;
    for (double resize : {1.0, 1.5, 2.0}) {
        // Declared outside the assertion because the macro runs its statement in a scope of its
        // own, where a variable declared inside would be lost.
        std::unique_ptr<ZTexturedStyle> style;
        ASSERT_NO_THROW(style = ReadStyle(resize)) << resize;
        // The expected sizes below go through the style's own ScaleX and ScaleY, so any rounding
        // is the same on both sides. A width of 48 is 72 at scale 1.5, but a height of 13 comes to
        // 19.5 there.
        EXPECT_DOUBLE_EQ(style->GetScale(), resize);
        // Fonts and message images grow with the scale.
        EXPECT_DOUBLE_EQ(style->fonts[0].GetFace()->GetHeight(), style->ScaleY(13)) << resize;
        EXPECT_EQ(style->GetStdBitmap(0, nullptr, 0)->GetWidth(), style->ScaleX(48)) << resize;
        EXPECT_EQ(style->GetStdIcon(12, nullptr, 0)->GetHeight(), style->ScaleY(13)) << resize;
    }
}

// The one call a measure makes gives what the overhang and the size for the
// client give together, for every type (those with sizes of their own, and
// past the table), caption and border, at two scales.
TEST_F(BuiltInStyle, TheSizeAroundAnAreaIsTheSizeForTheAreaWidenedToTheOverhang) {
    ScopedBuiltInTables tables;
    for (double resize : {1.0, 2.0}) {
        std::unique_ptr<ZTexturedStyle> style = ReadStyle(resize);
        ZControl root;
        root.flags.root = true;
        auto owned = std::make_unique<ZGenericControl>(&root, ZString("c")); // gone before the root
        ZGenericControl* control = owned.get();
        // Valid types end at kControlTypeCount - 1, so the last two rounds ask for types that lie
        // past the table.
        for (int32_t type = 0; type <= kControlTypeCount + 1; ++type)
            for (int32_t captionType : {0, 1})
                for (bool windowBorder : {false, true})
                    for (int32_t variant : {0, 1})
                        for (ZSize area : {ZSize{0, 0}, ZSize{1, 2}, ZSize{37, 15}}) {
                            SCOPED_TRACE(testing::Message()
                                         << resize << " type " << type << " caption " << captionType
                                         << " border " << windowBorder << " variant " << variant << " area "
                                         << area.width << "x" << area.height);
                            // One control is set up anew for each combination. All the fields have
                            // to be in place before the overhang is asked for, because it is
                            // worked out from the control.
                            control->ControlType = type;
                            control->CaptionType = captionType;
                            control->flags.windowBorder = windowBorder;
                            const ZSize overhang = style->GetBorderOverhang(control);
                            // Each side is widened on its own. If the overhang were 6 by 0, an
                            // area of 1 by 2 would become 6 by 2, while 37 by 15 would stay as it
                            // is. The empty area turns into the overhang itself.
                            const ZSize wide{std::max(area.width, overhang.width),
                                             std::max(area.height, overhang.height)};
                            EXPECT_EQ(style->GetSizeAroundArea(control, area, variant),
                                      style->GetSizeForClient(control, wide, variant));
                        }
    }
}

TEST_F(BuiltInStyle, EveryElementHasContentAndEveryTypeItsRecord) {
    std::unique_ptr<ZResourceLibrary> library = StyleLibrary();
    ZXMLItem& root = library->definition;
    // Given by the definition itself, not added empty by the reader.
    for (const char* name : {"fonts",
                             "colors",
                             "contentrendering",
                             "window",
                             "panel",
                             "control",
                             "edit",
                             "value",
                             "selector",
                             "menu",
                             "button",
                             "captionbutton",
                             "radiobutton",
                             "checkbox",
                             "tracker",
                             "progressbar",
                             "knob",
                             "rotator",
                             "hscrollbar",
                             "vscrollbar",
                             "tabset",
                             "menubar",
                             "controlcheckbox",
                             "listcontrol",
                             "treecontrol",
                             "splitter"}) {
        ZXMLItem* element = root.FindSubItem(ZString::FromNarrow(name));
        ASSERT_NE(element, nullptr) << name;
        // An element that is present but has neither attributes nor children counts as missing.
        EXPECT_GT(element->GetAttributeCount() + element->GetSubItemCount(), 0) << name;
    }
    // Every image, mask and font it names is in the library.
    std::set<std::string> named;
    // Walks the whole definition with a stack of its own and gathers the resource names in a set,
    // so a name used many times is looked up once.
    std::vector<ZXMLItem*> todo{&root};
    while (!todo.empty()) {
        ZXMLItem* item = todo.back();
        todo.pop_back();
        // GetAttribute takes no name: it returns the attribute that the HasAttribute call right
        // before it found. The two calls have to stay together.
        for (const char* attribute : {"id", "iconon", "iconoff", "icongrayed"})
            if (item->HasAttribute(ZHashedName::FromNarrow(attribute)))
                named.insert(item->GetAttribute().ToString().ToStdString());
        // The "resources" list is left out because its entries carry an "id" as well. With them in
        // the set, the library would be checked against its own list and not against what the
        // elements use.
        for (ZXMLItem* sub = item->GetFirstSubItem(); sub; sub = sub->GetNext())
            if (!sub->GetName().Equals(ZString("resources"))) todo.push_back(sub);
    }
    // Guards the loop below, which would pass without checking anything if the walk had found no
    // names.
    EXPECT_GE(named.size(), 30u);
    for (const std::string& id : named)
        EXPECT_TRUE(library->HasResource(ZString::FromUTF8(id))) << id;

    ScopedBuiltInTables tables;
    std::unique_ptr<ZTexturedStyle> style = ReadStyle(1.0);
    // Type 7 is the one type in this range expected to have no element of its own. Types 0 and 1
    // are not checked.
    for (int32_t type = 2; type < kControlTypeCount; ++type)
        EXPECT_EQ(style->records.types[type].typeElement != nullptr, type != 7) << "control type " << type;
    const ZStyleRecords& r = style->records;
    EXPECT_GT(r.button.element.states[kStateNormal].images.Count(), 0);
    EXPECT_GT(r.window.large.captionHeight, 0);
    EXPECT_GT(r.panel.normal.captionHeight, 0);
    // The check box width here and the 48 by 48 bitmaps below are unscaled sizes, which hold
    // because the style was read at scale 1.
    EXPECT_EQ(r.checkBox.on.states[kStateNormal].rect.width, 14);
    EXPECT_GT(Covered(r.itemCheckIcons.on), 0);
    EXPECT_GT(Covered(r.itemCheckIcons.off), 0);
    EXPECT_GT(Covered(r.itemCheckIcons.grayed), 0);
    for (int32_t i = 0; i < kStyleBitmapCount; ++i)
        EXPECT_EQ(style->GetStdBitmap(i, nullptr, 0)->GetSize(), (ZSize{48, 48})) << i;

    // Both knob strips hold 32 square frames; the knob's alpha, kept apart
    // as frame differences, decodes to a value arc that grows with the value.
    for (const ZKnobStyle* knob : {&r.knob, &r.rotator}) {
        // The frames are stacked from top to bottom, so a strip 40 pixels wide has to be 1280
        // high.
        const ZBitmap& strip = knob->image.states[kStateNormal].images[0]->bitmap;
        EXPECT_EQ(strip.GetHeight(), 32 * strip.GetWidth());
    }
    const ZBitmap& strip = r.knob.image.states[kStateNormal].images[0]->bitmap;
    const int32_t side = strip.GetWidth();
    // Counts the fully opaque pixels of one frame, which starts at row frame * side. Each
    // comparison adds 0 or 1.
    auto opaque = [&](int32_t frame) {
        int32_t n = 0;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                n += strip.At(x, frame * side + y).A() == 255;
        return n;
    };
    // More than a third of the first frame has to be solid. With a side of 30 that is more than
    // 300 of its 900 pixels.
    EXPECT_GT(opaque(0), side * side / 3);
    EXPECT_EQ(strip.At(0, 0).A(), 0); // the corners stay clear
    // This is the bottom right corner of frame 31, the last one. As the alpha is kept as
    // differences between frames, an error carried along the strip could show up here.
    EXPECT_EQ(strip.At(side - 1, 32 * side - 1).A(), 0);
}

TEST_F(BuiltInStyle, IconsCursorsAndKeyboardMasksDecode) {
    const ZStyleImageTables& tables = GetBuiltInStyleImageTables();
    // The entries are unpacked straight from the tables here, without a style, so the process-wide
    // tables need not be set yet.
    for (const auto& [table, size] : {std::pair{tables.smallIcons, 16}, std::pair{tables.largeIcons, 32}})
        for (int32_t i = 0; i < kStyleIconCount; ++i) {
            ZAlphaMask mask;
            ASSERT_NO_THROW(Inflate(table[i], [&](ZStream& s) { mask.Read(s); })) << size << " icon " << i;
            EXPECT_EQ(mask.GetSize(), (ZSize{size, size})) << i;
            // The limit is one full row of pixels: more than 16 of the 256 in a small icon and
            // more than 32 of the 1024 in a large one.
            EXPECT_GT(Covered(mask), size) << size << " icon " << i << " is (nearly) empty";
        }

    ScopedBuiltInTables scoped;
    std::unique_ptr<ZTexturedStyle> style = ReadStyle(1.0);
    for (int32_t kind = 0; kind < kStyleCursorCount; ++kind) {
        ZCursorBitmap* cursor = style->GetCursorImage(kind, nullptr, 0);
        ASSERT_NE(cursor->bitmap, nullptr) << kind;
        const ZBitmap& image = *cursor->bitmap;
        EXPECT_GE(image.GetWidth(), 40) << kind;
        EXPECT_GE(image.GetHeight(), 40) << kind;
        EXPECT_EQ(cursor->hotSpot, GetStyleCursorHotSpot(kind));
        // The cursor points where its hot spot is.
        EXPECT_GT(image.At(cursor->hotSpot.x, cursor->hotSpot.y).A(), 0) << "cursor " << kind;
    }
    // Kinds 14 and 15 share one image. The pointers are compared, so two equal copies would fail.
    EXPECT_EQ(tables.cursors[15].data, tables.cursors[14].data);

    const struct {
        ZBuiltInMask mask;
        ZSize size;
    } masks[] = {{ZBuiltInMask::kKeyboard, {19, 11}},
                 {ZBuiltInMask::kEnter, {24, 12}},
                 {ZBuiltInMask::kBackspace, {20, 5}}};
    for (const auto& m : masks) {
        ZAlphaMask mask;
        ASSERT_TRUE(LoadBuiltInMask(mask, m.mask));
        EXPECT_EQ(mask.GetSize(), m.size);
        // The size alone would also be right for a blank mask, so some pixels have to be covered
        // too.
        EXPECT_GT(Covered(mask), 10);
    }
}

// Draws every icon and cursor onto a sheet: the 16-pixel icons, the 32-pixel
// ones, then the cursors with their hot spots marked in red.
TEST_F(BuiltInStyle, ContactSheet) {
    const ZStyleImageTables& tables = GetBuiltInStyleImageTables();
    // The grid has 23 * 6 = 138 places for each icon size. The table must not outgrow it, because
    // stamp writes to the sheet without clipping.
    constexpr int32_t kColumns = 23, kIconRows = 6;
    const int32_t width = kColumns * 40 + 8;
    // The icon rows are 16 + 12 and 32 + 12 pixels high and the two cursor rows 60 each, which
    // makes 8 + 168 + 264 + 120 + 8 = 568 pixels.
    ZBitmap sheet(ZSize{width, 8 + kIconRows * 28 + kIconRows * 44 + 2 * 60 + 8});
    sheet.Fill(ZColor(0xFF30343Cu));
    // Blends light grey over the sheet by the mask's coverage. A channel of 0x30 under a coverage
    // of 128 becomes (48 * 127 + 230 * 128) / 255 = 139.
    auto stamp = [&](const ZAlphaMask& mask, int32_t x0, int32_t y0) {
        for (int32_t y = 0; y < mask.GetHeight(); ++y)
            for (int32_t x = 0; x < mask.GetWidth(); ++x) {
                const int32_t a = mask.At(x, y);
                ZColor& p = sheet.At(x0 + x, y0 + y);
                for (int ch = 0; ch < 3; ++ch)
                    p.SetChannel(ch, (uint8_t)((p.Channel(ch) * (255 - a) + 0xE6 * a) / 255));
            }
    };
    int32_t top = 8;
    for (const auto& [table, size] : {std::pair{tables.smallIcons, 16}, std::pair{tables.largeIcons, 32}}) {
        for (int32_t i = 0; i < kStyleIconCount; ++i) {
            ZAlphaMask mask;
            Inflate(table[i], [&](ZStream& s) { mask.Read(s); });
            // Icons fill the grid row by row. Small icon 25 lands in column 2 of row 1, at x = 8 +
            // 80 = 88 and y = 8 + 28 = 36.
            stamp(mask, 8 + (i % kColumns) * 40, top + (i / kColumns) * (size + 12));
        }
        // Moves below the block just drawn: from 8 to 176 after the small icons and to 440 after
        // the large ones, where the cursors start.
        top += kIconRows * (size + 12);
    }
    for (int32_t kind = 0; kind < kStyleCursorCount; ++kind) {
        ZBitmap cursor;
        Inflate(tables.cursors[kind], [&](ZStream& s) { cursor.LoadTGA(s, true); });
        // Eight cursors to a row in cells of 60 pixels, so kind 9 stands at x = 68, y = 500. The
        // sheet has room for two such rows.
        const int32_t x0 = 8 + (kind % 8) * 60, y0 = top + (kind / 8) * 60;
        for (int32_t y = 0; y < cursor.GetHeight(); ++y)
            for (int32_t x = 0; x < cursor.GetWidth(); ++x) {
                const ZColor c = cursor.At(x, y);
                ZColor& p = sheet.At(x0 + x, y0 + y);
                const int32_t a = c.A();
                // The cursor's colour is multiplied by its alpha here, so the image is taken as
                // not premultiplied.
                for (int ch = 0; ch < 3; ++ch)
                    p.SetChannel(ch, (uint8_t)((p.Channel(ch) * (255 - a) + c.Channel(ch) * a) / 255));
            }
        const ZPoint hot = GetStyleCursorHotSpot(kind);
        // Marked after the cursor is drawn, or the image would cover the red pixel.
        sheet.At(x0 + hot.x, y0 + hot.y) = ZColor(0xFFFF0000u);
    }
    const std::string path = TESSARAY_STYLE_DIR "/contact-sheet.png";
    sheet.SavePNGFile(ZString::FromUTF8(path));
    // Reading the file back shows that a PNG was really written. Only its size is compared, since
    // the picture itself is for people to judge.
    ZBitmap back;
    back.LoadPNGFile(ZString::FromUTF8(path));
    EXPECT_EQ(back.GetSize(), sheet.GetSize());
}

// Drawing and packing again gives the bytes the build made.
TEST_F(BuiltInStyle, TwoBuildsGiveIdenticalBytes) {
    // The second run writes into the fixture's home, so the build's own files stay untouched and
    // can be compared with.
    const std::string out = home.Sub("again");
    const std::string source = TESSARAY_SOURCE_DIR "/resources/style";
    // Starts at -1 so that an exit code nobody filled in does not pass for success.
    int exitCode = -1;
    ASSERT_EQ(
        platform::SpawnProgram(TESSARAY_STYLEGEN, {source + "/shapes", out + "/images"}, "", true, exitCode),
        0);
    ASSERT_EQ(exitCode, 0);
    // The packer reads the images that the generator has just written, so this step cannot run
    // first. The start of the program and its exit code are checked separately.
    ASSERT_EQ(platform::SpawnProgram(TESSARAY_STYLEPACK,
                                     {source + "/definition.xml", out + "/images", TESSARAY_DEJAVU_DIR,
                                      source + "/DejaVu-copyright.txt", out},
                                     "", true, exitCode),
              0);
    ASSERT_EQ(exitCode, 0);
    for (const char* file : {"Lumeno.zstyle", "ZBuiltInLibraryData.cpp", "ZBuiltInImageData.cpp"}) {
        const std::string again = styletest::ReadBytes(out + "/" + file);
        // Two files that both read as empty would compare equal below, so the new one has to have
        // content.
        EXPECT_FALSE(again.empty()) << file;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files in full when they
        // differ.
        EXPECT_TRUE(again == styletest::ReadBytes(std::string(TESSARAY_STYLE_DIR "/") + file)) << file;
    }
}
