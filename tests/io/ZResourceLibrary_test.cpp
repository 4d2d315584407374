/*
 * Checks a container that packs many resources into one data block, described by an XML definition
 * that gives each one an id, an offset and a size. Build fills a library in memory and Saved turns
 * it into bytes, while Stored lays the bytes out by hand so that plain or broken definitions can
 * be tried. LoadSmall passes either kind through a memory stream into a library, from which the
 * tests find resources by id and drain their streams.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/ZResourceLibrary.h"
#include "io/ZZlibStream.h"
#include "tests/io/StreamTestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::Z;

struct Entry {
    const char* id;
    std::string bytes;
    bool compress;
};

// Finish writes out what the compressor still holds, so it has to come before the output is read.
std::string Deflate(const std::string& bytes) {
    ZMemoryStream out;
    ZZlibStream zlib(&out, true, 100);
    zlib.Write(bytes.data(), (int64_t)bytes.size());
    zlib.Finish();
    zlib.Close();
    return Contents(out);
}

// Fills a library's definition and data block the way a packer would.
void Build(ZResourceLibrary& library, const std::vector<Entry>& entries) {
    // Offsets count from the start of the shared data block, and each is the block's size before
    // the entry is appended. Plain entries "alpha" and "beta" would get offset 0 with size 5 and
    // offset 5 with size 4.
    library.definition.SetName(Z("solution"));
    ZXMLItem* list = library.definition.GetOrAddSubItem(Z("resources"));
    std::string data;
    for (const Entry& e : entries) {
        std::string stored = e.compress ? Deflate(e.bytes) : e.bytes;
        // The loader picks entries by an element name that begins with "resource", so the id can
        // follow as a suffix.
        ZXMLItem* item = list->AddSubItem(ZString("resource") + Z(e.id));
        item->SetAttribute("id", ZVariant(Z(e.id)));
        item->SetAttribute("offset", ZVariant::FromInt64((int64_t)data.size()));
        // The size is that of the stored bytes, after compression, because it marks a range in the
        // data block.
        item->SetAttribute("size", ZVariant::FromInt64((int64_t)stored.size()));
        if (e.compress) item->SetAttribute("compressed", ZVariant::FromInt8(1));
        data += stored;
    }
    library.data = ZBuffer(data.data(), (int64_t)data.size());
}

std::string Saved(const ZResourceLibrary& library) {
    ZMemoryStream stream;
    library.SaveSmall(stream);
    return Contents(stream);
}

// A stored library from a definition written as text and a data block.
std::string Stored(const std::string& definitionText, const std::string& data) {
    // The header is 12 bytes: four zero bytes, the definition's size at 4 and the data's size at
    // 8, both as 32-bit numbers in the machine's byte order. For "<lib/>" and "abc" the whole is
    // 12 + 6 + 3 = 21 bytes.
    std::string out(12, '\0');
    uint32_t d = (uint32_t)definitionText.size(), n = (uint32_t)data.size();
    std::memcpy(&out[4], &d, 4);
    std::memcpy(&out[8], &n, 4);
    return out + definitionText + data;
}

// The stream is gone when this returns, yet callers go on to read resources, so a library loaded
// this way must not depend on the stream.
void LoadSmall(ZResourceLibrary& library, const std::string& bytes) {
    ZMemoryStream stream;
    Fill(stream, bytes);
    library.LoadSmall(stream);
}

} // namespace

TEST(ZResourceLibrary, SaveAndLoadRestoreEveryResource) {
    ZResourceLibrary library;
    std::string big(5000, 'z');
    Build(library, {{"zstyle", "style bytes", false}, {"logo.png", big, true}, {"empty", "", false}});
    std::string bytes = Saved(library);
    EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0'));
    uint32_t d = 0, n = 0;
    std::memcpy(&d, bytes.data() + 4, 4);
    std::memcpy(&n, bytes.data() + 8, 4);
    EXPECT_EQ(n, (uint32_t)library.data.Size());
    // Nothing may follow the data block: header, definition and data account for the whole output.
    EXPECT_EQ(bytes.size(), 12u + d + n);
    EXPECT_EQ(bytes.substr(12, 2), "x\xDA"); // the definition is compressed ZBX

    ZResourceLibrary back;
    LoadSmall(back, bytes);
    ASSERT_EQ(back.GetResourceCount(), 3);
    EXPECT_EQ(back.definition.GetName(), "solution");
    EXPECT_EQ(Drain(back.FindResource(Z("zstyle")).GetStream()), "style bytes");
    ZResource& logo = back.FindResource(Z("logo.png"));
    EXPECT_TRUE(logo.IsCompressed());
    EXPECT_FALSE(back.FindResource(Z("zstyle")).IsCompressed());
    // The same bytes every time the stream is asked for.
    EXPECT_EQ(Drain(logo.GetStream()), big);
    EXPECT_EQ(Drain(logo.GetStream()), big);
    // An empty entry that comes last starts exactly at the end of the data block. Such an offset
    // is valid with size 0.
    EXPECT_EQ(Drain(back.FindResource(Z("empty")).GetStream()), "");
    // A memory stream is attached straight to the stored bytes. That works for plain entries only;
    // a compressed one is refused, since the caller would get packed bytes.
    EXPECT_EQ(Drain(back.FindResource(Z("zstyle")).GetMemoryStream()), "style bytes");
    ExpectZException([&] { logo.GetMemoryStream(); },
                     "Attempt to attach compressed resource using memory-stream.", 0);
}

TEST(ZResourceLibrary, IdsIgnoreCaseAndTheFirstWins) {
    ZResourceLibrary library;
    Build(library, {{"Icon", "first", false}, {"ICON", "second", false}});
    ZResourceLibrary back;
    LoadSmall(back, Saved(library));
    EXPECT_TRUE(back.HasResource(Z("icon")));
    EXPECT_EQ(Drain(back.FindResource(Z("iCoN")).GetStream()), "first");
    EXPECT_FALSE(back.HasResource(Z("icons")));
    ExpectZException([&] { back.FindResource(Z("missing")); }, "Cannot find requested resource (missing).",
                     0);
}

TEST(ZResourceLibrary, ReadsDefinitionsInAnyStoredForm) {
    ZResourceLibrary library;
    // The definition may also be stored as plain XML text, without compression. Offset 2 and size
    // 3 cut "abc" out of "..abc..", and compressed="0" means the same as leaving the attribute
    // out.
    LoadSmall(library, Stored("<lib><resources><resourceA id=\"a\" offset=\"2\" size=\"3\" compressed=\"0\"/>"
                              "<other id=\"skipped\"/></resources></lib>",
                              "..abc.."));
    ASSERT_EQ(library.GetResourceCount(), 1);
    EXPECT_EQ(Drain(library.FindResource(Z("a")).GetStream()), "abc");
    EXPECT_FALSE(library.HasResource(Z("skipped")));
    EXPECT_EQ(library.GetResource(0).element->GetName(), "resourceA");
}

TEST(ZResourceLibrary, DefinitionWithoutResourcesHasNoEntries) {
    ZResourceLibrary library;
    LoadSmall(library, Stored("<lib style=\"dark\"/>", "data"));
    EXPECT_EQ(library.GetResourceCount(), 0);
    // Neither an empty id nor the name of the root element may be taken for a resource.
    EXPECT_FALSE(library.HasResource(Z("")));
    EXPECT_FALSE(library.HasResource(Z("lib")));
}

TEST(ZResourceLibrary, RefusesBrokenIndexEntries) {
    // Each entry follows a good one that covers all six bytes of "sixsix". 4 + 3 = 7 runs past the
    // end, and offset 7 is refused even with size 0. The two largest values add up to 4294967294,
    // which wraps to -2 in a signed 32-bit sum and would then look small enough. The first entry
    // lacks both size and offset, and the size is the one reported.
    struct Case {
        const char* entry;
        const char* message;
    } cases[] = {
        {"<resources id=\"x\"/>", "Could not find required attribute (size)."},
        {"<resource offset=\"0\" size=\"1\"/>", "Could not find required attribute (id)."},
        {"<resource id=\"x\" offset=\"0\"/>", "Could not find required attribute (size)."},
        {"<resource id=\"x\" size=\"1\"/>", "Could not find required attribute (offset)."},
        {"<resource id=\"x\" offset=\"4\" size=\"3\"/>", "Data range not available."},
        {"<resource id=\"x\" offset=\"7\" size=\"0\"/>", "Data range not available."},
        {"<resource id=\"x\" offset=\"-1\" size=\"2\"/>", "Data range not available."},
        {"<resource id=\"x\" offset=\"2\" size=\"-1\"/>", "Data range not available."},
        {"<resource id=\"x\" offset=\"2147483647\" size=\"2147483647\"/>", "Data range not available."},
    };
    for (const Case& c : cases) {
        ZResourceLibrary library;
        std::string definition =
            std::string("<lib><resources><resource id=\"ok\" offset=\"0\" size=\"6\"/>") + c.entry +
            "</resources></lib>";
        // Loading throws in the middle of the index, so the library is left partly filled on
        // purpose.
        ExpectZException([&] { LoadSmall(library, Stored(definition, "sixsix")); }, c.message, 0);
        // The entries before the broken one stay usable.
        ASSERT_EQ(library.GetResourceCount(), 1) << c.entry;
        EXPECT_EQ(Drain(library.FindResource(Z("ok")).GetStream()), "sixsix");
    }
}

TEST(ZResourceLibrary, TruncatedStreamsFailToRead) {
    std::string good = Stored("<lib/>", "abc");
    // The full input has 21 bytes. Cuts at 0, 3 and 11 end inside the header, 14 inside the
    // definition and 19 inside the data, and all must give the same error.
    for (size_t cut : {0u, 3u, 11u, 14u, 19u}) {
        ZResourceLibrary library;
        ExpectZException([&] { LoadSmall(library, good.substr(0, cut)); },
                         "Could not read the required data from stream.", 256);
    }
    // Sizes near 4 GiB in a short stream are refused without being allocated.
    std::string huge(12, '\xFF');
    // Both size fields read 0xFFFFFFFF, that is 4294967295, while only four bytes follow the
    // header.
    ZResourceLibrary library;
    ExpectZException([&] { LoadSmall(library, huge + "tiny"); },
                     "Could not read the required data from stream.", 256);
}

TEST(ZResourceLibrary, LoadFromMemoryBorrowsTheDataInPlace) {
    ZResourceLibrary built;
    Build(built, {{"a", "alpha", false}, {"b", "beta", true}});
    std::string bytes = Saved(built);
    ZMemoryStream source;
    // Attach uses the caller's bytes without a copy and the library then borrows from them, so
    // `bytes` has to outlive both.
    source.Attach(bytes.data(), (int64_t)bytes.size());
    ZResourceLibrary library;
    library.LoadFromMemory(source);
    EXPECT_TRUE(library.data.IsBorrowed());
    // The data block is stored last, so it starts at the end of the bytes minus its size. Equal
    // pointers prove that nothing was copied.
    EXPECT_EQ((const char*)library.data.Data(), bytes.data() + bytes.size() - library.data.Size());
    EXPECT_EQ(Drain(library.FindResource(Z("a")).GetStream()), "alpha");
    // A compressed entry can be unpacked from borrowed data as well.
    EXPECT_EQ(Drain(library.FindResource(Z("b")).GetStream()), "beta");

    ZMemoryStream shortSource;
    // One byte less cuts into the data block, which must be noticed in this way of loading too.
    shortSource.Attach(bytes.data(), (int64_t)bytes.size() - 1);
    ExpectZException([&] { library.LoadFromMemory(shortSource); },
                     "Could not read the required data from stream.", 256);
}

TEST(ZResourceLibrary, LoadsFilesAndClears) {
    testsupport::TempFolder folder;
    ZResourceLibrary built;
    Build(built, {{"font", "glyphs", true}});
    std::string path = folder.WriteFile("app.zrf", Saved(built));
    ZResourceLibrary library;
    library.LoadFile(Z(path.c_str()));
    EXPECT_EQ(Drain(library.FindResource(Z("font")).GetStream()), "glyphs");
    // Clearing has to drop the index, the data and the definition together; the index describes
    // ranges of the data and would be meaningless without it.
    library.Clear();
    EXPECT_EQ(library.GetResourceCount(), 0);
    EXPECT_EQ(library.data.Size(), 0);
    EXPECT_EQ(library.definition.GetSubItemCount(), 0);
    // Equal addresses show that both calls return the one shared store.
    EXPECT_EQ(&GetGlobalResourceStore(), &GetGlobalResourceStore());
}
