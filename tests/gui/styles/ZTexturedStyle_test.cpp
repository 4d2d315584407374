// The textured style: the choice of its style file, settings with the style
// name, handed-in libraries, copies for other screen scales, the window
// module's default style and the style settings file.

#include "gui/styles/ZTexturedStyle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZFile.h"
#include "platform/kernel/Files.h"
#include "tests/gui/styles/StyleTestLibrary.h"
#include "tests/gui/styles/TexturedWindowFixture.h"

namespace {

using styletest::Definition;
using styletest::LoadXml;
using styletest::MakeLibrary;
using styletest::MessageOf;

// Gives the bytes of a complete style file. An empty image argument leaves the img resource out
// altogether, so tests that load a picture must pass one.
std::string StyleBytes(const std::string& attributes = "", const std::string& font = styletest::DejaVuBytes(),
                       const std::string& image = "") {
    std::vector<styletest::Resource> resources = {{"font", font}};
    if (!image.empty()) resources.push_back({"img", image});
    return styletest::Saved(*MakeLibrary(Definition(attributes), resources));
}

class TexturedStyle : public styletest::StyleHome {};

// What a read of the style gives: the library, the colours, metrics, fonts'
// faces and a picture.
std::string OutcomeOf(ZTexturedStyle& style) {
    // The saved library carries the definition as it stands after the read, so leftovers in the
    // definition from an earlier read make the texts differ even where colours and metrics agree.
    std::string out = styletest::Saved(style.GetResources());
    for (const ZColor& c : style.effectiveMainColors)
        out += "|" + std::to_string(c.value);
    for (int32_t i = 0; i < kStyleMetricCount; ++i)
        out += "," + std::to_string(style.metrics[i]);
    for (ZFont& font : style.fonts) {
        ZFontFace* face = font.GetFace();
        // Entries without a face are passed over, which keeps the text comparable for styles that
        // don't fill every font.
        if (!face) continue;
        // Line height and the advance of W stand for the face: they are cheap to compare and tell
        // one font file from another.
        out +=
            ";" + std::to_string(face->GetLineHeight()) + "," + std::to_string(face->GetGlyph('W')->advance);
    }
    ZBitmap image;
    style.LoadBitmapResource(image, ZString("img"), false);
    // One pixel is enough because the test pictures are of one solid colour. The style file must
    // hold an img resource, as pixel 0 is read without asking for the size.
    out += "#" + std::to_string(image.GetPixels()[0].value);
    return out + "|" + std::to_string(style.invertColors) + style.styleName.ToStdString();
}

// The style file's stamp once it has settled (a few seconds at most).
void WaitUntilSettled(const std::string& path) {
    platform::FileStamp stamp;
    // At most 500 rounds of 10 ms, so 5 seconds. A stamp that can't be read counts as not settled
    // and is tried again.
    for (int i = 0; i < 500 && !(platform::GetFileStamp(path, stamp) && stamp.settled); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A failed ASSERT_TRUE leaves only this helper; the calling test records the failure and
    // carries on.
    ASSERT_TRUE(stamp.settled) << path;
}

} // namespace

TEST_F(TexturedStyle, LoadSettingsChoosesTheStyleFile) {
    const std::string good = StyleBytes();
    // The cases fix an order of choice: the named style, then Lumeno, then the first .zstyle by
    // name, and a .zrf only when there is no .zstyle. With b.zstyle, a.zstyle and 0.zrf the answer
    // is a, although 0 sorts first.
    struct Case {
        std::vector<std::string> files;
        std::string style;  // the "Style" attribute; "-" for none
        std::string loaded; // the style name, or the error
    } cases[] = {
        {{"Lumeno.zstyle", "a.zstyle"}, "-", "Lumeno"},
        {{"Lumeno.zstyle", "a.zstyle"}, "", "Lumeno"},
        {{"Lumeno.zstyle", "a.zstyle"}, "a", "a"},
        {{"Lumeno.zstyle"}, "Missing", "Lumeno"},
        {{"b.zstyle", "a.zstyle", "0.zrf"}, "-", "a"},
        {{"c.zrf", "b.zrf"}, "Missing", "b"},
        {{"Lumeno.zstyle", "broken.zstyle"}, "broken", "Lumeno"}, // fails to load: silently Lumeno
        // A name that would leave the style folder counts as none.
        {{"Lumeno.zstyle", "a.zstyle"}, "../styles0/a", "Lumeno"},
        {{"Lumeno.zstyle", "a.zstyle"}, "sub/a", "Lumeno"},
        {{}, "-", "No styles are available. Please reinstall the software."},
        {{"readme.txt"}, "a", "No styles are available. Please reinstall the software."},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own folder, styles0, styles1 and so on. The first one holds a.zstyle,
        // so in a later case the name ../styles0/a points to a real file that a plain joining of
        // paths would load.
        const std::string folder = home.MakeFolder("styles" + std::to_string(n++));
        home.WriteFile("styles0/sub/a.zstyle", good);
        // WriteFile takes a path relative to the home folder, so the home path and its slash are
        // cut off: home/styles3 becomes styles3.
        for (const std::string& f : c.files)
            home.WriteFile(folder.substr(home.Path().size() + 1) + "/" + f,
                           f == "broken.zstyle" ? "junk" : good);
        ZTexturedStyle style;
        style.styleFolderOverride = ZString::FromUTF8(folder);
        ZXMLItem settings;
        // A dash leaves the attribute out, while an empty string sets it to an empty name; both
        // have to end at Lumeno.
        if (c.style != "-") settings.SetAttribute("Style", ZVariant(ZString::FromUTF8(c.style)));
        // Throwing the loaded name folds success and failure into one string: MessageOf returns
        // either the style name or the text of the load error, and the table needs a single column
        // for both.
        const std::string error = MessageOf([&] {
            style.LoadSettings(settings);
            throw ZException(style.styleName);
        });
        EXPECT_EQ(error, c.loaded) << c.style;
        // After a load the caught text is the style name itself, so a library is expected. After a
        // failure the text is the error message, which differs from the name, and no library may
        // be held.
        EXPECT_EQ(style.HasResources(), error == style.styleName.ToStdString()) << c.style;
    }
}

TEST_F(TexturedStyle, ANameWithAZeroCountsAsNone) {
    WriteStyleFile("Lumeno.zstyle", StyleBytes());
    WriteStyleFile("a.zstyle", StyleBytes());
    ZTexturedStyle style;
    ZXMLItem settings;
    // The explicit count 3 keeps the zero and the x in the string. Since a.zstyle exists, a name
    // cut off at the zero would load a; Lumeno shows that the whole name was refused.
    settings.SetAttribute("Style", ZVariant(ZString::FromNarrowCount("a\0x", 3)));
    style.LoadSettings(settings);
    EXPECT_EQ(style.styleName.ToStdString(), "Lumeno");
}

TEST_F(TexturedStyle, SavedSettingsNameTheStyleAndCompareWithoutCase) {
    WriteStyleFile("Lumeno.zstyle", StyleBytes("MainColor0='102030FF'"));
    ZTexturedStyle style;
    ZXMLItem settings;
    LoadXml(settings, "<s Style='Missing' Resize='1.25'/>");
    style.LoadSettings(settings);
    // The colour is known only after this read: it comes from the style file's definition, not
    // from the settings, and still has to turn up in what is saved.
    style.ReadDefinition(nullptr);
    ZXMLItem saved;
    style.SaveSettings(saved);
    // The style that was really loaded is saved, not the missing one that was asked for.
    EXPECT_EQ(styletest::AttributeText(saved, "Style"), "Lumeno");
    EXPECT_EQ(styletest::AttributeText(saved, "Resize"), "1.25");
    EXPECT_EQ(styletest::AttributeText(saved, "MainColor0"), "102030FF");
    EXPECT_TRUE(style.SettingsEqual(saved));
    // Only the case of the name differs here, so the settings still count as equal; a different
    // name below does not.
    saved.SetAttribute("Style", ZVariant(ZString("LUMENO")));
    EXPECT_TRUE(style.SettingsEqual(saved));
    saved.SetAttribute("Style", ZVariant(ZString("Other")));
    EXPECT_FALSE(style.SettingsEqual(saved));
    EXPECT_EQ(styletest::AttributeText(style.settingsCopy, "Style"), "Missing"); // the item as given
}

// Loading the settings again reads the style file again; a file of the same
// bytes takes back the library it gave. Whatever the file and the settings
// did before, the style ends as a style made afresh for them: the library's
// definition and data, the colours and metrics read, and the fonts' faces
// and a picture (the embedded font files and pictures of two styles are as
// long, at the same place).
TEST_F(TexturedStyle, AStyleFileReadAgainGivesWhatItsBytesGive) {
    const auto outcome = [](ZTexturedStyle& style) { return OutcomeOf(style); };
    std::string regular = styletest::DejaVuBytes(), bold = styletest::DejaVuBytes("DejaVuSans-Bold.ttf");
    const size_t longer = std::max(regular.size(), bold.size());
    // Zero bytes pad the shorter font file, so that neither the length nor the position inside the
    // library can tell regular from bold. A cache keyed on those alone would hand back the wrong
    // face.
    regular.resize(longer, '\0'), bold.resize(longer, '\0');
    // Two pictures of one length, decoded through the store of decoded images.
    const std::string red = styletest::SolidImage(home, 4, 4, "#ff0000", "tga"),
                      blue = styletest::SolidImage(home, 4, 4, "#0000ff", "tga");
    // The pictures need equal lengths for the same reason as the fonts; without this the check on
    // the shared image store would prove little.
    ASSERT_EQ(red.size(), blue.size());
    // The steps build on each other: one style object runs through them all, and a null file
    // leaves on disk what the step before wrote. Moving a step changes what the following ones
    // test.
    struct Step {
        const char* what;
        const char* file;       // the style file's attributes; null: unchanged
        const char* settings;   // the settings item
        const char* otherStyle; // another style file written and chosen; null: none
        bool changes;           // the outcome is not the last one
        bool boldFont = false;  // the files' embedded font and picture: the bold one and blue
    } steps[] = {
        {"first read", "MainColor0='102030FF'", "<s MainColor1='405060FF' InvertColors='1'/>", nullptr, true},
        {"settings taken away", nullptr, "<s/>", nullptr, true},
        {"another colour", nullptr, "<s MainColor2='708090FF' Resize='1.25'/>", nullptr, true},
        {"a byte of the file", "MainColor0='102031FF'", "<s/>", nullptr, true},
        {"a longer file", "MainColor0='102031FF' InvertColors='1'", "<s/>", nullptr, true},
        {"the same bytes written again", "MainColor0='102031FF' InvertColors='1'", "<s/>", nullptr, false},
        {"another style file", nullptr, "<s Style='b'/>", "MainColor3='A0B0C0FF'", true},
        {"back to the first", nullptr, "<s MainColor1='405060FF'/>", nullptr, true},
        {"another font file", "MainColor0='102031FF' InvertColors='1'", "<s MainColor1='405060FF'/>", nullptr,
         true, true},
        {"the first font file again", "MainColor0='102031FF' InvertColors='1'", "<s MainColor1='405060FF'/>",
         nullptr, true},
        // The definition set back over what the reads before added and changed.
        {"inverted and resized by the settings", nullptr,
         "<s InvertColors='1' Resize='1.5' MainColor4='10203040'/>", nullptr, true},
        {"the settings before again", nullptr, "<s MainColor1='405060FF'/>", nullptr, true},
    };
    ZTexturedStyle style;
    std::string last;
    for (const Step& step : steps) {
        if (step.file)
            WriteStyleFile("Lumeno.zstyle",
                           StyleBytes(step.file, step.boldFont ? bold : regular, step.boldFont ? blue : red));
        // b.zstyle stays in the folder for the later steps, but without a Style attribute they go
        // back to Lumeno.
        if (step.otherStyle) WriteStyleFile("b.zstyle", StyleBytes(step.otherStyle, regular, red));
        ZXMLItem settings;
        LoadXml(settings, step.settings);
        style.LoadSettings(settings);
        style.ReadDefinition(nullptr);
        // A new style loaded from the same file and settings is the reference; anything the
        // long-lived style kept from earlier steps shows up as a difference from it.
        ZTexturedStyle fresh;
        fresh.LoadSettings(settings);
        fresh.ReadDefinition(nullptr);
        const std::string now = outcome(style);
        EXPECT_EQ(now, outcome(fresh)) << step.what;
        // The store of decoded pictures is shared: the picture must be the file's own.
        ZBitmap picture;
        style.LoadBitmapResource(picture, ZString("img"), false);
        // The value holds alpha, red, green and blue from the top byte down, so #0000ff reads as
        // 0xFF0000FF and #ff0000 as 0xFFFF0000.
        EXPECT_EQ(picture.GetPixels()[0].value, step.boldFont ? 0xFF0000FFu : 0xFFFF0000u) << step.what;
        // This guards against a style that never changes, or changes for nothing. The first step
        // compares with an empty text and so always counts as a change; only writing the same
        // bytes again must not.
        EXPECT_EQ(now != last, step.changes) << step.what;
        last = now;
    }
}

// A style file that has not changed since it settled is not read again; any
// change to it is seen, also one of the same length that keeps its write time.
TEST_F(TexturedStyle, ASettledStyleFileIsReadAgainAfterAChange) {
    const std::string red = styletest::SolidImage(home, 4, 4, "#ff0000", "tga");
    // The two files differ in one digit of MainColor0, 102030FF against 102031FF, so their lengths
    // are equal and can't give the change away.
    const std::string first = StyleBytes("MainColor0='102030FF'", styletest::DejaVuBytes(), red),
                      second = StyleBytes("MainColor0='102031FF'", styletest::DejaVuBytes(), red);
    ASSERT_EQ(first.size(), second.size());
    const std::string path = WriteStyleFile("Lumeno.zstyle", first);
    struct Step {
        const char* what;
        const char* bytes; // "first" or "second"; null: the file as it is
        bool keepWriteTime = false;
    } steps[] = {
        {"first read", nullptr},
        {"unchanged", nullptr},
        {"other bytes of the same length", "second"},
        {"unchanged after the change", nullptr},
        {"the first bytes with the write time kept", "first", true},
        {"the second bytes with the write time kept", "second", true},
    };
    ZTexturedStyle style;
    for (const Step& step : steps) {
        // The wait stands before the write, not after it: the unchanged rounds load a settled
        // file, while the rounds that write load straight after the change.
        WaitUntilSettled(path);
        if (step.bytes) {
            // Taken before the file is written, because the write replaces the time that is to be
            // put back.
            platform::FileStamp before;
            ASSERT_TRUE(platform::GetFileStamp(path, before));
            WriteStyleFile("Lumeno.zstyle", std::string(step.bytes) == "first" ? first : second);
            if (step.keepWriteTime) {
                // UTIME_OMIT leaves the access time alone. The write time is in nanoseconds and is
                // split into seconds and the rest: 5000000007 gives 5 and 7.
                const timespec times[2] = {
                    {0, UTIME_OMIT},
                    {(time_t)(before.written / 1000000000), (long)(before.written % 1000000000)}};
                // Length and write time now equal those of the file before, so a style that
                // compared only these two would keep the old library and fail the comparison
                // below.
                ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            }
        }
        ZXMLItem settings;
        LoadXml(settings, "<s MainColor1='405060FF'/>");
        style.LoadSettings(settings);
        style.ReadDefinition(nullptr);
        ZTexturedStyle fresh;
        fresh.LoadSettings(settings);
        fresh.ReadDefinition(nullptr);
        EXPECT_TRUE(OutcomeOf(style) == OutcomeOf(fresh)) << step.what; // long texts: told by the step
    }
}

TEST_F(TexturedStyle, HandedInLibraryIgnoresLoadSettings) {
    ZTexturedStyle style;
    // The style owns the library after SetResources; the raw pointer is kept only to check that
    // the same object is still in place later.
    ZResourceLibrary* library =
        MakeLibrary(Definition("Resize='1.5'"), {{"font", styletest::DejaVuBytes()}}).release();
    style.SetResources(library);
    ZXMLItem settings;
    LoadXml(settings, "<s Style='a' Resize='3'/>");
    style.LoadSettings(settings);
    // The same address means that LoadSettings neither looked for style a nor replaced the
    // library. The scale below is 1.5 from the definition, not 3 from the settings.
    EXPECT_EQ(&style.GetResources(), library);
    style.ReadDefinition(nullptr);
    EXPECT_DOUBLE_EQ(style.GetScale(), 1.5);
    ZStyleDescription description;
    style.GetDescription(description);
    EXPECT_EQ(description.filled, 1);
    EXPECT_EQ(description.className.ToStdString(), "ZTexturedStyle");
    EXPECT_EQ(description.description.ToStdString(), "Universal textured style using XML definition");
    // The caller owns the clone, hence the unique_ptr; the cast checks that it has the derived
    // type and is not a plain ZStyle.
    std::unique_ptr<ZStyle> clone(style.Clone());
    EXPECT_NE(dynamic_cast<ZTexturedStyle*>(clone.get()), nullptr);
}

// --- Scaled copies, on windows of the headless system ---

namespace {

// Adds the font library to the window fixture. The styles are locals of the test bodies, so they
// and their scaled copies are gone before TearDown closes that library.
class ScaledCopies : public windowtest::TexturedWindowTest {
protected:
    void SetUp() override {
        windowtest::TexturedWindowTest::SetUp();
        InitFontLibrary();
    }
    void TearDown() override {
        // The window fixture goes first, while the font library is still open; this mirrors the
        // order in SetUp.
        windowtest::TexturedWindowTest::TearDown();
        DoneFontLibrary();
    }
    // Setting the system scale is not enough: the window must also take it over from its monitor,
    // since GetScaledStyle is asked with the window.
    void ScreenScale(double scale) {
        headless->SetSystemScale(scale);
        headless->UpdateMonitorScale(window.get(), true);
    }
};

} // namespace

TEST_F(ScaledCopies, OnePerScaleSharingTheLibrary) {
    ZTexturedStyle style;
    style.SetResources(
        MakeLibrary(Definition("Resize='1.25'"), {{"font", styletest::DejaVuBytes()}}).release());
    style.ReadDefinition(module.get());
    // With the screen not yet scaled no copy is needed and the style answers for itself.
    EXPECT_EQ(style.GetScaledStyle(window.get()), &style);
    ScreenScale(2.0);
    ZStyle* copy = style.GetScaledStyle(window.get());
    ASSERT_NE(copy, &style);
    // The second call at the same scale returns the same object, so callers may ask repeatedly
    // without making more copies.
    EXPECT_EQ(style.GetScaledStyle(window.get()), copy);
    // The copy multiplies the style's own Resize by the screen scale: 1.25 times 2.0 is 2.5.
    EXPECT_DOUBLE_EQ(copy->GetScale(), 2.5);
    auto* textured = static_cast<ZTexturedStyle*>(copy);
    EXPECT_EQ(&textured->GetResources(), &style.GetResources());
    EXPECT_EQ(styletest::AttributeText(style.GetResources().definition, "Resize"), "1.25"); // set back
    ScreenScale(3.0);
    EXPECT_NE(style.GetScaledStyle(window.get()), copy);
    // One copy for 2.0 and one for 3.0; the unscaled case is served by the style itself and takes
    // no entry.
    EXPECT_EQ(style.scaledCopies.size(), 2u);
    // Reading the definition again drops the copies; the library stays.
    style.ReadDefinition(module.get());
    EXPECT_TRUE(style.scaledCopies.empty());
    // The screen still stands at 3.0, yet the style keeps its own scale; only copies carry the
    // screen's factor.
    EXPECT_DOUBLE_EQ(style.GetScale(), 1.25);
}

TEST_F(ScaledCopies, FromSettingsAndAFailedCopyAnswersTheStyle) {
    testsupport::TempFolder folder;
    const std::string file = folder.WriteFile("Lumeno.zstyle", StyleBytes());
    ZTexturedStyle style;
    style.styleFolderOverride = ZString::FromUTF8(folder.Path());
    ZXMLItem settings;
    style.LoadSettings(settings);
    style.ReadDefinition(module.get());
    ScreenScale(1.5);
    ZStyle* copy = style.GetScaledStyle(window.get());
    ASSERT_NE(copy, &style);
    EXPECT_DOUBLE_EQ(copy->GetScale(), 1.5);
    // The copy runs at 1.5, but that factor must not stay behind in the settings of the style it
    // was made from, or the next copy would be scaled twice.
    EXPECT_EQ(styletest::AttributeText(style.settingsCopy, "Resize"), "1");
    // Without any style file a new copy cannot load: the style answers.
    ZFile::Delete(ZString::FromUTF8(file));
    ScreenScale(2.0);
    EXPECT_EQ(style.GetScaledStyle(window.get()), &style);
    // The factor is taken back on the failing path too, not only after a copy was made.
    EXPECT_EQ(styletest::AttributeText(style.settingsCopy, "Resize"), "1");
}

// --- The default style of the window module and the settings file ---

namespace {

// Runs a window module against a temporary home folder. The style makers and the global resource
// store are shared by the whole process, so TearDown has to put back whatever SetUp and BuiltIn
// installed.
class DefaultStyle : public styletest::StyleHome {
protected:
    void SetUp() override {
        StyleHome::SetUp();
        module = std::make_unique<ZWindowsModule>();
        // The data name becomes the App folder in the path of the own settings file, so OwnFile
        // depends on it.
        module->SetDataName(ZString("App"));
        InstallTexturedStyles();
    }
    void TearDown() override {
        // The module goes first because it holds the style, whose fonts need the font library that
        // StyleHome::TearDown closes.
        module.reset();
        ZWindows::SetStyleFactory(nullptr);
        ZWindowsModule::SetDefaultStyleMaker(nullptr);
        GetGlobalResourceStore().Clear();
        StyleHome::TearDown();
    }
    // Wraps a whole style library as the zstyle resource of an outer library and loads that into
    // the global store. Call it before CreateDefaultStyle, which looks there for a built-in style.
    void BuiltIn(const std::string& attributes) {
        // The bytes live in a member rather than a local, so they remain valid until after
        // TearDown has cleared the store.
        builtIn = styletest::Saved(*MakeLibrary("<solution/>", {{"zstyle", StyleBytes(attributes)}}));
        ZMemoryStream stream;
        stream.Attach(builtIn.data(), (int64_t)builtIn.size());
        GetGlobalResourceStore().LoadSmall(stream);
    }
    std::string OwnFile() const { return home.Sub("config/Corvimont/App/StyleSettingsV13.cfg"); }
    std::string CommonFile() const { return home.Sub("config/Corvimont/StyleSettingsV13.cfg"); }
    // The cast is unchecked and relies on InstallTexturedStyles having set the maker; it gives
    // null while the module has no style.
    ZTexturedStyle* Style() const { return static_cast<ZTexturedStyle*>(module->style); }

    std::string builtIn;
    std::unique_ptr<ZWindowsModule> module;
};

} // namespace

TEST_F(DefaultStyle, BuiltInStyleTakesTheSettingsIntoItsDefinition) {
    BuiltIn("MainColor0='112233FF'");
    ZXMLItem settings;
    LoadXml(settings, "<s Resize='2' InvertColors='1'/>");
    CreateDefaultStyle(*module, &settings);
    ASSERT_NE(Style(), nullptr);
    // A built-in style counts as handed in, which is why the settings are written into its
    // definition and why LoadSettings further down has no effect.
    EXPECT_EQ(Style()->resourcesHandedIn, 1);
    EXPECT_EQ(styletest::AttributeText(Style()->GetResources().definition, "Resize"), "2");
    EXPECT_DOUBLE_EQ(Style()->GetScale(), 2.0);
    EXPECT_EQ(Style()->invertColors, 1);
    EXPECT_EQ(Style()->GetOwner(), static_cast<ZModule*>(module.get()));
    // One reference, the module's own; creating the style must not leave an extra one behind.
    EXPECT_EQ(Style()->referenceCount.load(), 1);
    ZXMLItem later;
    LoadXml(later, "<s Resize='3'/>");
    Style()->LoadSettings(later); // a handed-in library keeps its settings
    EXPECT_EQ(styletest::AttributeText(Style()->GetResources().definition, "Resize"), "2");
    // No settings file exists here, yet the state is 0 with a built-in style; the same lack of
    // files gives -1 when the style comes from the style folder.
    EXPECT_EQ(module->styleSettingsState, 0);
}

TEST_F(DefaultStyle, CommonFileStandsInForTheOwnOneAndTheSettingsGoOnTop) {
    WriteStyleFile("Lumeno.zstyle", StyleBytes());
    home.WriteFile("config/Corvimont/StyleSettingsV13.cfg",
                   "<StyleConfiguration Style=\"Lumeno\" MainColor0=\"445566FF\" Resize=\"1.5\"/>");
    ZXMLItem settings;
    LoadXml(settings, "<s InvertColors='1'/>");
    CreateDefaultStyle(*module, &settings);
    ASSERT_NE(Style(), nullptr);
    EXPECT_EQ(module->styleSettingsState, 0);
    EXPECT_EQ(Style()->styleName.ToStdString(), "Lumeno");
    // The text puts alpha last and the value puts it first, so 445566FF becomes 0xFF445566.
    EXPECT_EQ(Style()->mainColors[0].value, 0xFF445566u);
    EXPECT_DOUBLE_EQ(Style()->resize, 1.5);
    EXPECT_EQ(Style()->invertColors, 1); // merged on top
}

TEST_F(DefaultStyle, OwnFileIsReadAloneWhenItExists) {
    WriteStyleFile("Lumeno.zstyle", StyleBytes());
    home.WriteFile("config/Corvimont/App/StyleSettingsV13.cfg", "<StyleConfiguration Resize=\"1.25\"/>");
    home.WriteFile("config/Corvimont/StyleSettingsV13.cfg", "<StyleConfiguration Resize=\"3\"/>");
    ZXMLItem settings;
    LoadXml(settings, "<s InvertColors='1'/>");
    CreateDefaultStyle(*module, &settings);
    // 1 stands for the own file. Its 1.25 wins over the 3 in the common file, which is not merged
    // in.
    EXPECT_EQ(module->styleSettingsState, 1);
    EXPECT_DOUBLE_EQ(Style()->resize, 1.25);
    EXPECT_EQ(Style()->invertColors, 0); // the settings only stand in with the common file
}

TEST_F(DefaultStyle, WithoutFilesTheSettingsServeAndAreWrittenAtStart) {
    WriteStyleFile("Lumeno.zstyle", StyleBytes());
    ZXMLItem settings;
    LoadXml(settings, "<s Resize='1.5'/>");
    module->writeStyleConfigurationAtStart = true;
    // InitializeGui makes the default style itself and then writes the settings, so
    // CreateDefaultStyle is not called here.
    module->InitializeGui(&settings, nullptr, std::make_unique<ZHeadlessWindowSystem>());
    ASSERT_NE(Style(), nullptr);
    // -1 says that neither file was found when the style was made; the file written afterwards
    // does not change it.
    EXPECT_EQ(module->styleSettingsState, -1);
    EXPECT_DOUBLE_EQ(Style()->resize, 1.5);
    ASSERT_TRUE(FileExists(ZString::FromUTF8(OwnFile())));
    ZXMLItem written;
    written.LoadFile(ZString::FromUTF8(OwnFile()));
    EXPECT_EQ(written.GetName().ToStdString(), "StyleConfiguration");
    // The settings named no style, so this name comes from the style file that was chosen.
    EXPECT_EQ(styletest::AttributeText(written, "Style"), "Lumeno");
    EXPECT_EQ(styletest::AttributeText(written, "Resize"), "1.5");
    EXPECT_FALSE(FileExists(ZString::FromUTF8(CommonFile())));
}

TEST_F(DefaultStyle, NoStyleAnywhere) {
    EXPECT_EQ(MessageOf([&] { CreateDefaultStyle(*module, nullptr); }),
              "No styles are available. Please reinstall the software.");
    // A failed creation leaves the module without a style rather than with a half-loaded one.
    EXPECT_EQ(module->style, nullptr);
    EXPECT_EQ(module->styleSettingsState, -1);
    // Without the textured style installed nothing can make one.
    ZWindows::SetStyleFactory(nullptr);
    // Both hooks are cleared, the factory and the default maker, so that no way of making a style
    // is left. The error then differs from the one for an empty style folder.
    ZWindowsModule::SetDefaultStyleMaker(nullptr);
    ZWindowsModule bare;
    EXPECT_EQ(MessageOf([&] { CreateDefaultStyle(bare, nullptr); }),
              "No style couldn't be created. Ensure you have any fonts installed in your operating system. "
              "Consider reinstalling the software and/or operating system.");
}

TEST_F(DefaultStyle, ARenewedStyleReadsTheSettingsFile) {
    WriteStyleFile("Lumeno.zstyle", StyleBytes());
    CreateDefaultStyle(*module, nullptr);
    ZStyle* first = module->style;
    home.WriteFile("config/Corvimont/App/StyleSettingsV13.cfg", "<StyleConfiguration Resize=\"2\"/>");
    // The second call loads the settings file into the existing style object, so pointers to it
    // stay valid and only its values change.
    CreateDefaultStyle(*module, nullptr);
    EXPECT_EQ(module->style, first); // not shared: kept
    EXPECT_DOUBLE_EQ(Style()->resize, 2.0);
    EXPECT_EQ(module->styleSettingsState, 1);
}

TEST_F(DefaultStyle, SettingsFileByChoice) {
    WriteStyleFile("Lumeno.zstyle", StyleBytes());
    CreateDefaultStyle(*module, nullptr);
    EXPECT_EQ(module->GetStyleSettingsPath(true).ToStdString(), OwnFile());
    EXPECT_EQ(module->GetStyleSettingsPath(false).ToStdString(), CommonFile());
    // 0 selects the common file and leaves the own one alone.
    module->SaveStyleSettings(0);
    EXPECT_TRUE(FileExists(ZString::FromUTF8(CommonFile())));
    EXPECT_FALSE(FileExists(ZString::FromUTF8(OwnFile())));
    // The own file is written for 7 just as for 1: the argument works as a yes or no.
    module->SaveStyleSettings(7);
    EXPECT_TRUE(FileExists(ZString::FromUTF8(OwnFile())));
    ZFile::Delete(ZString::FromUTF8(OwnFile()));
    module->ownStyleSettings = false;
    // With -1 the choice falls to ownStyleSettings. The own file was deleted just before, so its
    // absence shows that this save did not go there.
    module->SaveStyleSettings(-1);
    EXPECT_FALSE(FileExists(ZString::FromUTF8(OwnFile())));
    ZXMLItem read;
    // Without an own file the load falls back to the common one and reports 0.
    EXPECT_EQ(module->LoadStyleSettings(read), 0);
    EXPECT_EQ(styletest::AttributeText(read, "Style"), "Lumeno");
}
