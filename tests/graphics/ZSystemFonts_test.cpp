/*
 * Checks how a family name and a style are resolved to a font file, inside the folders set up by
 * the FontFolders fixture. A scan builds a sorted list in memory and a list cache on disk, while a
 * lookup stores its answer in a second cache under a key made of family and style. Calling
 * ResetSystemFonts plays the part of a new process: the list in memory goes, the cache files stay.
 * The steps within a test therefore depend on their order, since each one works on the list and
 * caches that the steps before it left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/ZException.h"
#include "graphics/ZSystemFonts.h"
#include "io/ZXMLItem.h"
#include "tests/graphics/FontTestUtil.h"

namespace {

using fonttest::FontFolders;

// With fallback left at true a missing style is answered by another file of the family; with false
// the same request throws, and the exception passes through to the caller.
ZSystemFontDescriptor Lookup(const char* name, bool bold, bool italic, bool fallback = true) {
    ZSystemFontDescriptor out;
    GetSystemFontDescriptor(ZString::FromUTF8(name), bold, italic, fallback, out);
    return out;
}

std::string FileName(const ZSystemFontDescriptor& d) {
    return std::filesystem::path(d.path.ToStdString()).filename().string();
}

// The marker in brackets differs from the messages expected below, so a call that fails to throw
// shows up as a plain text mismatch. Exceptions of other types are not caught here.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const ZException& e) {
        return e.GetMessage().ToStdString();
    }
    return "(no exception)";
}

TEST(ZSystemFontKey, KeepsLettersAndDigitsAndAddsTheStyle) {
    EXPECT_EQ(MakeFontLookupKey("Sans Mono 2", true, false).ToStdString(), "SansMono2B0");
    EXPECT_EQ(MakeFontLookupKey("sansmono2", false, true).ToStdString(), "sansmono20I");
    // C3 A9 is the UTF-8 form of one accented letter; it is dropped along with the hyphen and the
    // exclamation mark, so the key holds plain ASCII letters and digits.
    EXPECT_EQ(MakeFontLookupKey(ZString::FromUTF8("Caf\xC3\xA9-Bold!"), true, true).ToStdString(),
              "CafBoldBI");
}

TEST_F(FontFolders, FoldersInOrderAndTheUserFolderOnlyWhenPresent) {
    ZStringArray folders = GetSystemFontFolders();
    ASSERT_EQ(folders.Count(), 3);
    EXPECT_EQ(folders[0].ToStdString(), tmp.Sub("data/Corvimont/Fonts"));
    EXPECT_EQ(folders[1].ToStdString(), tmp.Sub("sys/fonts"));
    EXPECT_EQ(folders[2].ToStdString(), tmp.Sub("nowhere/fonts"));
    // Creating the folder between two calls shows that its presence is checked anew on each call,
    // and that it is added at the end.
    tmp.MakeFolder("data/fonts");
    folders = GetSystemFontFolders();
    ASSERT_EQ(folders.Count(), 4);
    EXPECT_EQ(folders[3].ToStdString(), tmp.Sub("data/fonts"));
}

TEST_F(FontFolders, ScanReadsNamesAsFcScanDoesAndSkipsWhatIsNoFont) {
    ReScanSystemFonts();
    const auto& list = GetSystemFontList();
    ASSERT_EQ(list.Count(), 7); // the random bytes are no font
    std::vector<std::string> seen;
    for (const ZSystemFontDescriptor* d : list) {
        // Folding both flags into the name lets one vector comparison check names, styles and sort
        // order together.
        seen.push_back(d->family.ToStdString() + (d->bold ? " B" : "") + (d->italic ? " I" : ""));
        // fc-scan's family, with the style joined unless it is a plain one
        // (the regular weight under any of its names).
        const std::string names = fonttest::FcScanNames(d->path.ToStdString());
        // The text before the bar is the family and the text after it the style.
        const std::string family = names.substr(0, names.find('|'));
        const std::string style = names.substr(names.find('|') + 1);
        // Bold and Italic count as plain because the flags already carry them. "Bold Italic" and
        // "Oblique" do not, so they become part of the family name, as in "Liberation Sans Bold
        // Italic".
        const bool plain = style == "Regular" || style == "Book" || style == "Normal" || style == "Roman" ||
                           style == "Bold" || style == "Italic";
        EXPECT_EQ(d->family.ToStdString(), plain ? family : family + " " + style) << d->path.ToStdString();
    }
    // Sorted: family without regard to case, regular, bold, italic, bold italic.
    EXPECT_EQ(seen, (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans B", "DejaVu Sans Oblique I",
                                              "Liberation Sans", "Liberation Sans B", "Liberation Sans I",
                                              "Liberation Sans Bold Italic B I"}));
    // A second scan replaces the list.
    ReScanSystemFonts();
    EXPECT_EQ(GetSystemFontList().Count(), 7);
}

TEST_F(FontFolders, FirstLookupScansAndWritesBothCachesThenTheCacheAnswers) {
    // Nothing may be cached yet, or the files found further down would not prove that this lookup
    // wrote them.
    EXPECT_FALSE(std::filesystem::exists(ListCachePath()));
    const ZSystemFontDescriptor bold = Lookup("Liberation Sans", true, false);
    EXPECT_EQ(bold.path.ToStdString(), SystemFont("liberation", "LiberationSans-Bold.ttf"));
    EXPECT_EQ(bold.family.ToStdString(), "Liberation Sans");
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    ASSERT_TRUE(std::filesystem::exists(ListCachePath()));
    ASSERT_TRUE(std::filesystem::exists(LookupCachePath()));

    // A new process: no list in memory. The key is known, so nothing is scanned;
    // another spelling of the family shares the key.
    ResetSystemFonts();
    // This spelling gives the key liberationsansB0 while LiberationSansB0 is stored, so the hit
    // needs a match that ignores case.
    const ZSystemFontDescriptor again = Lookup("liberation-sans", true, false);
    EXPECT_EQ(again.path, bold.path);
    // The descriptor returns the family as the caller spelled it, not the name read from the font.
    EXPECT_EQ(again.family.ToStdString(), "liberation-sans");
    // A scan would have filled the list, so zero entries show that the lookup cache alone gave the
    // answer.
    EXPECT_EQ(GetSystemFontList().Count(), 0);

    ZXMLItem root;
    root.LoadFile(ZString::FromUTF8(LookupCachePath()));
    EXPECT_EQ(root.GetName().ToStdString(), "ZSystemFontCache");
    EXPECT_EQ(root.GetAttributeText("LiberationSansB0").ToStdString(), bold.path.ToStdString());
}

TEST_F(FontFolders, StylesFallBackToTheFamilysFirstFile) {
    // An exact style wins; otherwise the first file of the family in list order answers. DejaVu
    // Sans holds a regular and a bold file, so bold italic gets the regular one, which sorts
    // first.
    struct Case {
        const char* family;
        bool bold, italic;
        const char* file;
    } cases[] = {
        {"Liberation Sans", false, false, "LiberationSans-Regular.ttf"},
        {"LIBERATION SANS", false, true, "LiberationSans-Italic.ttf"},
        {"Liberation Sans", true, false, "LiberationSans-Bold.ttf"},
        // The bold italic file has its own family by its style name.
        {"Liberation Sans", true, true, "LiberationSans-Regular.ttf"},
        {"Liberation Sans Bold Italic", true, true, "LiberationSans-BoldItalic.ttf"},
        // DejaVu names its regular style "Book", which is regular all the same.
        {"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {"DejaVu Sans", true, false, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", true, true, "DejaVuSans.ttf"},
        {"DejaVu Sans Oblique", false, true, "DejaVuSans-Oblique.ttf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileName(Lookup(c.family, c.bold, c.italic)), c.file) << c.family << c.bold << c.italic;
    // A fallback answer is stored under the style that was asked for: the bold italic key BI
    // points to the regular file.
    ZXMLItem root;
    root.LoadFile(ZString::FromUTF8(LookupCachePath()));
    EXPECT_EQ(root.GetAttributeText("LiberationSansBI").ToStdString(),
              SystemFont("liberation", "LiberationSans-Regular.ttf"));
}

TEST_F(FontFolders, MissingFamiliesAndStylesAreReported) {
    // Fallback is on here and still cannot help, because it chooses among files of the same family
    // and there are none.
    EXPECT_EQ(Message([] { Lookup("No Such Family", false, false); }),
              "Font No Such Family was not found in the system.");
    EXPECT_EQ(Message([] { Lookup("Liberation Sans", true, true, false); }),
              "Font Liberation Sans was not found in the system with correct styles.");
    // The slanted file is listed as "DejaVu Sans Oblique", so the family "DejaVu Sans" itself has
    // no italic.
    EXPECT_EQ(Message([] { Lookup("DejaVu Sans", false, true, false); }),
              "Font DejaVu Sans was not found in the system with correct styles.");
    // Book is a plain style and is never joined to the family, so this name matches nothing.
    EXPECT_EQ(Message([] { Lookup("DejaVu Sans Book", false, false); }),
              "Font DejaVu Sans Book was not found in the system.");
    // The regular face by the plain family, without falling back.
    EXPECT_EQ(FileName(Lookup("DejaVu Sans", false, false, false)), "DejaVuSans.ttf");
}

TEST_F(FontFolders, ARememberedFileThatIsGoneIsResolvedAgain) {
    const std::string bold = SystemFont("liberation", "LiberationSans-Bold.ttf");
    EXPECT_EQ(Lookup("Liberation Sans", true, false).path.ToStdString(), bold);
    // The path is now both in the lookup cache and in the list in memory, and the next lookup must
    // trust neither.
    std::filesystem::remove(bold);
    const ZSystemFontDescriptor now = Lookup("Liberation Sans", true, false);
    EXPECT_EQ(FileName(now), "LiberationSans-Regular.ttf");
    ZXMLItem root;
    root.LoadFile(ZString::FromUTF8(LookupCachePath()));
    EXPECT_EQ(root.GetAttributeText("LiberationSansB0"), now.path);
    // One fewer than the seven files of a full scan, so the lookup scanned the folders again
    // instead of reusing the old list.
    EXPECT_EQ(GetSystemFontList().Count(), 6);
}

TEST_F(FontFolders, TheListCacheSparesKnownFilesAndFollowsTheFolders) {
    ReScanSystemFonts();
    ZXMLItem cache;
    cache.LoadFile(ZString::FromUTF8(ListCachePath()));
    ASSERT_EQ(cache.GetName().ToStdString(), "ZSystemFontCacheAll");
    ASSERT_EQ(cache.GetSubItemCount(), 7);
    for (ZXMLItem* item = cache.GetFirstSubItem(); item; item = item->GetNext()) {
        const std::string path = item->GetAttributeText("Path").ToStdString();
        const bool boldItalic = path.find("BoldItalic") != std::string::npos;
        EXPECT_EQ(item->HasAttribute("I"), boldItalic || path.find("-Italic") != std::string::npos ||
                                               path.find("Oblique") != std::string::npos)
            << path;
        if (path.find("Regular") != std::string::npos) {
            EXPECT_FALSE(item->HasAttribute("B"));
        }
        if (boldItalic) {
            EXPECT_EQ(item->GetRequiredAttribute("B").GetType(), ZVariant::kInt8);
        }
        // Known files are not opened again: what the cache says stands.
        if (path.find("LiberationSans-Regular") != std::string::npos)
            item->SetAttribute("Face", ZString("Cached Name"));
        // A missing attribute and a zero value must both read as "not set"; the list below shows
        // this file with neither flag.
        if (boldItalic) {
            item->RemoveAttribute("I");
            item->SetAttribute("B", ZVariant::FromInt8(0));
        }
    }
    cache.SaveZBXFile(ZString::FromUTF8(ListCachePath()), false);

    // The next process: one file gone, one new.
    std::filesystem::remove(SystemFont("dejavu", "DejaVuSans-Bold.ttf"));
    Copy(fonttest::kLiberation, "LiberationMono-Regular.ttf", "more");
    // Dropping the list leaves the edited cache file as the one source for the changed name and
    // flags.
    ResetSystemFonts();
    ReScanSystemFonts();
    std::vector<std::string> families;
    for (const ZSystemFontDescriptor* d : GetSystemFontList())
        families.push_back(d->family.ToStdString() + (d->bold ? " B" : "") + (d->italic ? " I" : ""));
    // Sorting uses the cached name, which puts "Cached Name" ahead of the DejaVu files.
    EXPECT_EQ(families, (std::vector<std::string>{"Cached Name", "DejaVu Sans", "DejaVu Sans Oblique I",
                                                  "Liberation Mono", "Liberation Sans B", "Liberation Sans I",
                                                  "Liberation Sans Bold Italic"}));
    ZXMLItem rewritten;
    rewritten.LoadFile(ZString::FromUTF8(ListCachePath()));
    EXPECT_EQ(rewritten.GetSubItemCount(), 7); // the gone file dropped, the new one added
}

TEST_F(FontFolders, DamagedCachesNeverFailALookup) {
    tmp.WriteFile("config/Corvimont/SystemFonts11.cache", "garbage that is no item tree");
    tmp.WriteFile("config/Corvimont/SystemFonts11all.cache", "\x01\x02\x03");
    EXPECT_EQ(FileName(Lookup("Liberation Sans", false, true)), "LiberationSans-Italic.ttf");
    EXPECT_EQ(GetSystemFontList().Count(), 7);
    // A cache that cannot be written: the answer comes all the same.
    std::filesystem::remove(LookupCachePath());
    // A folder under the cache's name makes writing the file impossible. The file has to be
    // removed first, since a folder cannot be created over it.
    std::filesystem::create_directories(LookupCachePath());
    EXPECT_EQ(FileName(Lookup("Liberation Sans", true, false)), "LiberationSans-Bold.ttf");
}

} // namespace
