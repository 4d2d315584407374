/*
 * Packs a small source tree into library files, reads them back and compares every byte, then
 * repeats this with damaged, edited and hostile libraries. The fixture keeps the expected bytes
 * and the definition to pack in step; Build writes a library from them, and the tests open it,
 * look up items by path and drain, copy or extract the entries. The file layout they rely on is
 * entry bytes, stored definition, 16-byte digest, 8-byte definition size and 4-byte flags. The
 * preset merge service and the transform hook are global, so tests that set them clear them again
 * at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/ZProgressReporter.h"
#include "base/ZTaskQueue.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZLargeResourceLibrary.h"
#include "tests/io/StreamTestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::ReadFileBytes;

using testsupport::Z;

// Gives numbers as text, to be compared with std::to_string: the filesize of readme.txt reads
// "13".
std::string Attr(const ZXMLItem& item, const char* name) {
    return item.GetAttributeText(ZHashedName::FromNarrow(name)).ToStdString();
}

// Deterministic bytes that compress somewhat.
std::string Content(int seed, size_t size) {
    std::string s(size, 0);
    // The shifts and xors below turn only zero into zero, so a non-zero start never gets stuck.
    // The same seed gives the same bytes on every run.
    uint32_t x = 2463534242u + (uint32_t)seed;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Seven letters, a to g, carry less than three bits a byte, which leaves a compressor
        // something to gain.
        s[i] = (char)('a' + (x % 7));
    }
    return s;
}

// files maps each packed path to the bytes expected back, root is the definition handed to the
// writer, and temp holds the sources under src. Each test gets a new fixture, so it may change all
// three freely.
class LargeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // The map sorts by byte value, so the capital P comes first: Presets/Factory.presets,
        // bin/data/empty.dat, bin/plugin.so, readme.txt. The file items of root take this order,
        // and the expected extraction records depend on it.
        files = {{"readme.txt", "hello library"},
                 {"bin/plugin.so", Content(1, 70000)},
                 {"bin/data/empty.dat", ""},
                 {"Presets/Factory.presets", Content(2, 3000)}};
        for (auto& [path, bytes] : files)
            temp.WriteFile("src/" + path, bytes);
        root.SetName(Z("package"));
        // Only bin has a dir item. Presets and bin/data have none, so extraction must make those
        // folders when a file needs them.
        root.AddSubItem(Z("dir"))->SetAttribute(ZHashedName("path"), ZVariant(Z("bin")));
        for (auto& [path, bytes] : files)
            root.AddSubItem(Z("file"))->SetAttribute(ZHashedName("path"), ZVariant(Z(path)));
    }

    // The package holds files f0.bin, f1.bin, ... of these sizes alone, their
    // contents made from seed on.
    void UseFilesOfSizes(const std::vector<size_t>& sizes, int seed) {
        // root and files start over together. Sources written by SetUp stay under src, but root no
        // longer names them.
        root.Clear();
        root.SetName(Z("package"));
        files.clear();
        for (size_t i = 0; i < sizes.size(); ++i) {
            const std::string name = "f" + std::to_string(i) + ".bin";
            // Each file has its own seed, so a longer piece taken from the wrong entry shows as a
            // difference. With seed 10, f3.bin is made from 13.
            files[name] = Content((int)i + seed, sizes[i]);
            temp.WriteFile("src/" + name, files[name]);
            root.AddSubItem(Z("file"))->SetAttribute(ZHashedName("path"), ZVariant(Z(name)));
        }
    }

    // Packs root with contents read from the src folder. A second build under the same name
    // replaces the first library, so a test that needs several side by side passes its own names.
    std::string Build(uint32_t flags, const std::string& name = "lib.pkgz") {
        std::string path = temp.Sub(name);
        ZFolderFileSource source(Z(temp.Sub("src")));
        ZLargeResourceLibrary::WriteFile(Z(path), root, source, flags);
        return path;
    }

    // Rewrites the library with its definition changed by edit; the entries stay.
    void RewriteDefinition(const std::string& path, const std::function<void(ZXMLItem&)>& edit) {
        ZLargeResourceLibrary library;
        library.Open(Z(path));
        // GetDataEnd is where the entry bytes stop and the stored definition starts. Keeping
        // exactly the bytes before it leaves every entry at its old offset, so the filestart
        // values still hold.
        std::string data = ReadFileBytes(path).substr(0, (size_t)library.GetDataEnd());
        // The new definition has to be stored the way its trailer says, and the entries are still
        // packed the old way, so the old flags are used again.
        uint32_t flags = library.GetFlags();
        edit(library.GetDefinition());
        ZMemoryStream out;
        out.Write(data.data(), (int64_t)data.size());
        ZLargeResourceLibrary::WriteDefinitionAndTrailer(library.GetDefinition(), out, flags);
        // The library lets go of its file before that same file is written over.
        library.Close();
        // WriteFile takes a path relative to the temp folder, so the folder and the slash after it
        // are cut off: what remains of the default path is "lib.pkgz".
        temp.WriteFile(path.substr(temp.Path().size() + 1), Contents(out));
    }

    // Finds a file item by its exact path. Callers that dereference the result at once need the
    // path to be in the definition.
    static ZXMLItem* FileItem(ZXMLItem& definition, const std::string& path) {
        return definition.FindSubItemWithAttribute(Z("file"), ZHashedName("path"), Z(path));
    }

    testsupport::TempFolder temp;
    std::map<std::string, std::string> files;
    ZXMLItem root;
};

TEST_F(LargeLibrary, EveryFlagCombinationReadsBackAndExtracts) {
    // The flags also go into the names below, so each combination has a library and an output
    // folder of its own.
    const uint32_t cases[] = {0,
                              kZLibraryEntriesCompressed,
                              kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed,
                              kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed | kZLibraryBZip2,
                              kZLibraryEntriesCompressed | kZLibrarySequential,
                              kZLibraryEntriesCompressed | kZLibraryBZip2 | kZLibrarySequential,
                              kZLibraryDefinitionCompressed | kZLibraryScrambled};
    for (uint32_t flags : cases) {
        SCOPED_TRACE(flags);
        std::string path = Build(flags, "lib" + std::to_string(flags));
        ZLargeResourceLibrary library;
        library.Open(Z(path));
        EXPECT_EQ(library.GetFlags(), flags);
        EXPECT_EQ(library.GetDefinition().GetName(), "package");
        for (auto& [name, bytes] : files) {
            ZXMLItem* item = FileItem(library.GetDefinition(), name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_EQ(Attr(*item, "filesize"), std::to_string(bytes.size()));
            // Entries are read in two ways, one by one through a stream here and as a whole tree
            // by ExtractFiles below, and both must give the source bytes.
            auto entry = library.OpenFileStream(*item);
            EXPECT_EQ(Drain(*entry), bytes) << name;
        }
        std::string out = temp.Sub("out" + std::to_string(flags));
        // After the folder come the progress reporter, the root to extract (null takes the
        // library's own definition), the item that records what was made, and whether existing
        // presets files are merged.
        library.ExtractFiles(Z(out), nullptr, nullptr, nullptr, false);
        for (auto& [name, bytes] : files)
            EXPECT_EQ(ReadFileBytes(out + "/" + name), bytes) << name;
        EXPECT_TRUE(std::filesystem::is_directory(out + "/bin"));
        // The library is written under a ".part" name first; none may remain after a successful
        // write.
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
}

TEST_F(LargeLibrary, StoredEntriesLieUnchangedAtTheirStart) {
    std::string path = Build(0);
    std::string raw = ReadFileBytes(path);
    ZLargeResourceLibrary library;
    library.Open(Z(path));
    for (auto& [name, bytes] : files) {
        ZXMLItem* item = FileItem(library.GetDefinition(), name);
        // filestart counts from the start of the library file, so an uncompressed entry can be
        // compared in place.
        size_t start = std::stoul(Attr(*item, "filestart"));
        EXPECT_EQ(raw.substr(start, bytes.size()), bytes) << name;
    }
    // The trailer: stored definition size, then the flags.
    uint64_t size = 0;
    // The last 12 bytes are 8 of size and 4 of flags. memcpy is used because this offset need not
    // be aligned for a uint64_t.
    std::memcpy(&size, raw.data() + raw.size() - 12, 8);
    // The whole trailer is 28 bytes: digest 16, size 8, flags 4. What lies between GetDataEnd and
    // the trailer is the stored definition.
    EXPECT_EQ((int64_t)size, (int64_t)raw.size() - 28 - library.GetDataEnd());
}

TEST_F(LargeLibrary, ManyEntriesAreWrittenInBatchesOnTheTaskQueue) {
    for (int i = 0; i < 150; ++i) {
        std::string name = "many/f" + std::to_string(i);
        // Sizes run from 0 to 149 * 37 = 5513 bytes, so an empty entry is among them.
        files[name] = Content(i, (size_t)(i * 37));
        temp.WriteFile("src/" + name, files[name]);
        root.AddSubItem(Z("file"))->SetAttribute(ZHashedName("path"), ZVariant(Z(name)));
    }
    ZLargeResourceLibrary library;
    library.Open(Z(Build(kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed)));
    std::string out = temp.Sub("out");
    library.ExtractFiles(Z(out), nullptr, nullptr, nullptr, false);
    for (auto& [name, bytes] : files)
        ASSERT_EQ(ReadFileBytes(out + "/" + name), bytes) << name;
    // The queue is shared by the whole process; stopping its workers keeps their threads from
    // running on into later tests.
    ZTaskQueue::Global(0).StopWorkers();
}

// A source whose stream fails half way.
class FailingSource : public ZLibraryFileSource {
public:
    std::unique_ptr<ZStream> OpenSource(ZXMLItem& item) override {
        // Only file items have contents; package and dir items get no stream.
        if (item.GetName() != "file") return nullptr;
        return std::make_unique<Failing>();
    }
    class Failing : public ZStream {
    public:
        // The very first read throws, so opening the entry succeeds and the failure comes while
        // its bytes are being fetched.
        int64_t Read(void*, int64_t) override { throw ZException(ZString("Disk went away."), kZErrData); }
    };
};

TEST_F(LargeLibrary, AFailedEntryFailsTheWholeWrite) {
    // The first set of flags leaves the writer free to use the task queue, the second keeps it
    // sequential. Either way the source's own exception must reach the caller of Write with its
    // message unchanged.
    for (uint32_t flags : {(uint32_t)kZLibraryEntriesCompressed,
                           (uint32_t)(kZLibraryEntriesCompressed | kZLibrarySequential)}) {
        FailingSource source;
        ZMemoryStream out;
        try {
            ZLargeResourceLibrary::Write(root, out, source, flags);
            ADD_FAILURE() << "wrote a library with a failed entry";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(), "Disk went away.");
        }
    }
    ZTaskQueue::Global(0).StopWorkers();
}

TEST_F(LargeLibrary, DefinitionSizeIsCheckedBeforeAnythingIsRead) {
    struct Case {
        uint64_t size;
        std::string message;
    };
    // 2097153 is one byte over the 2 MiB limit and is refused by its number. 2097152 passes that
    // check, but the whole file is only about 73 KB. UINT64_MAX would be -1 as a signed value, so
    // the message also shows that the size is treated as unsigned.
    const Case cases[] = {
        {2097153, "Invalid large resource library format (incorrect definition size 2097153)."},
        {2097152, "Resource library file is corrupt."}, // within the limit, but not there
        {UINT64_MAX,
         "Invalid large resource library format (incorrect definition size 18446744073709551615)."},
    };
    std::string bytes = ReadFileBytes(Build(0));
    for (const Case& c : cases) {
        std::string damaged = bytes;
        // Only the size field changes; entries, definition, digest and flags stay as built, so the
        // size alone decides the outcome.
        std::memcpy(damaged.data() + damaged.size() - 12, &c.size, 8);
        std::string path = temp.WriteFile("damaged", damaged);
        ZLargeResourceLibrary library;
        ExpectZException([&] { library.Open(Z(path)); }, c.message, 0);
    }
}

// A library without entries: the stored definition and the trailer.
std::string LibraryAround(const std::string& stored, const std::string& digest, uint32_t flags) {
    std::string bytes = stored + digest;
    // The trailer records the stored length, which for a compressed definition is the packed size
    // and says nothing about how far it expands.
    const uint64_t size = stored.size();
    bytes.append((const char*)&size, 8);
    bytes.append((const char*)&flags, 4);
    return bytes;
}

TEST_F(LargeLibrary, ACompressedDefinitionMayNotExpandPastTheStoredLimit) {
    // A definition compressed once more expands within the 2 MiB limit of the
    // stored one. The bomb: a few hundred bytes that expand to 16 MiB of
    // zeros, with a digest that matches them, so nothing but the limit stops it.
    const std::string head = "<package pad=\"", tail = "\"/>";
    // head has 14 bytes and tail 3, so the padding is 2097152 - 17 = 2097135 and the expanded
    // definition is exactly as long as the limit. The second case adds one more x and must fail.
    const int64_t padToLimit =
        ZLargeResourceLibrary::kMaxDefinitionSize - (int64_t)(head.size() + tail.size());
    const struct Case {
        ByteRun run;
        bool opens;
    } cases[] = {
        {{head, 'x', padToLimit, tail}, true},
        {{head, 'x', padToLimit + 1, tail}, false},
        {{"", '\0', 16 << 20, ""}, false},
    };
    for (bool bzip2 : {true, false}) {
        const uint32_t flags = kZLibraryDefinitionCompressed | (bzip2 ? (uint32_t)kZLibraryBZip2 : 0u);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(bzip2 ? "bzip2 " : "zlib ") + std::to_string(c.run.count));
            const std::string stored = c.run.Compressed(bzip2);
            // Far below 2 MiB, so the check of the stored size cannot be what refuses a case; the
            // limit on expansion has to do it.
            EXPECT_LT(stored.size(), 70000u);
            std::string path = temp.WriteFile("bomb.pkgz", LibraryAround(stored, c.run.Digest(), flags));
            ZLargeResourceLibrary library;
            if (c.opens) {
                library.Open(Z(path));
                EXPECT_EQ(library.GetDefinition().GetName().ToStdString(), "package");
            } else {
                ExpectZException([&] { library.Open(Z(path)); }, "Resource library file is corrupt.", 0);
            }
        }
    }
}

TEST_F(LargeLibrary, AChangedDefinitionByteIsCorruptButAChangedEntryByteShowsOnlyWhenRead) {
    for (uint32_t flags : {0u, (uint32_t)kZLibraryDefinitionCompressed}) {
        std::string path = Build(flags);
        std::string bytes = ReadFileBytes(path);
        ZLargeResourceLibrary good;
        good.Open(Z(path));
        // The stored definition begins where the entry data ends, so this offset plus 5 falls
        // inside it.
        int64_t definitionAt = good.GetDataEnd();
        int64_t entryAt = std::stoll(Attr(*FileItem(good.GetDefinition(), "readme.txt"), "filestart"));
        good.Close();

        std::string damaged = bytes;
        // The xor always changes the byte. An uncompressed definition keeps its length, so it is
        // the digest that no longer matches.
        damaged[(size_t)definitionAt + 5] ^= 0x10;
        std::string damagedPath = temp.WriteFile("d1", damaged);
        ZLargeResourceLibrary library;
        try {
            library.Open(Z(damagedPath));
            ADD_FAILURE() << "opened a damaged definition";
        } catch (const ZException& e) {
            // A compressed definition may already fail to inflate.
            if (!(flags & kZLibraryDefinitionCompressed)) {
                EXPECT_EQ(e.GetMessage().ToStdString(), "Resource library file is corrupt.");
            }
        }

        damaged = bytes;
        // The entries are stored plain under both sets of flags, so the first letter h (0x68)
        // becomes i (0x69). The digest covers the definition and not the entries, so Open succeeds
        // and only the drained bytes differ.
        damaged[(size_t)entryAt] ^= 0x01;
        damagedPath = temp.WriteFile("d2", damaged);
        // This object has just failed to open another file; a failed Open must leave it fit for
        // the next one.
        library.Open(Z(damagedPath));
        auto entry = library.OpenFileStream(*FileItem(library.GetDefinition(), "readme.txt"));
        EXPECT_NE(Drain(*entry), files["readme.txt"]);
    }
}

TEST_F(LargeLibrary, AnyFlippedByteOrCutIsRefusedOrReadWithinBounds) {
    files = {{"a.txt", "hello hello hello"}, {"b.bin", Content(3, 300)}};
    ZXMLItem small(Z("package"));
    for (auto& [path, bytes] : files) {
        temp.WriteFile("small/" + path, bytes);
        small.AddSubItem(Z("file"))->SetAttribute(ZHashedName("path"), ZVariant(Z(path)));
    }
    // The plain form lets damage reach names and numbers directly, while the compressed form also
    // sends it through the decompressor.
    for (uint32_t flags : {0u, (uint32_t)(kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed)}) {
        ZMemoryStream packed;
        ZFolderFileSource source(Z(temp.Sub("small")));
        ZLargeResourceLibrary::Write(small, packed, source, flags | kZLibrarySequential);
        std::string bytes = Contents(packed);
        // Accepts two outcomes: a ZException, or a read in which no entry yields more than the
        // size its stream reports. Another kind of exception is not caught here and fails the
        // test.
        auto tryRead = [&](const std::string& damaged) {
            ZMemoryStream input;
            input.Attach(damaged.data(), (int64_t)damaged.size());
            ZLargeResourceLibrary library;
            try {
                library.ReadDefinition(input);
                // Visits the whole tree and opens the items that have a filestart; the others have
                // no entry bytes.
                ZXMLTreeIterator walk(&library.GetDefinition());
                while (walk.Next())
                    if (walk.GetCurrent()->HasAttribute(ZHashedName("filestart"))) {
                        auto entry = library.OpenFileStream(*walk.GetCurrent());
                        EXPECT_LE((int64_t)Drain(*entry).size(), entry->GetSize());
                    }
            } catch (const ZException&) {
            }
        };
        // Each position is tried twice, once with its byte changed and once with the library cut
        // just before it. 0x55 is not zero, so the byte always differs, and at position 0 the cut
        // leaves an empty input.
        for (size_t at = 0; at < bytes.size(); ++at) {
            std::string damaged = bytes;
            damaged[at] ^= 0x55;
            tryRead(damaged);
            tryRead(bytes.substr(0, at));
        }
    }
}

TEST_F(LargeLibrary, ShortFilesAndBadEntriesAreRefused) {
    // One byte short of the 28-byte trailer, the least that has to be read.
    std::string tiny = temp.WriteFile("tiny", std::string(27, 'x'));
    ZLargeResourceLibrary library;
    ExpectZException([&] { library.Open(Z(tiny)); }, "Could not read the required data from stream.", 256);

    struct Case {
        const char* attribute;
        int64_t value;
        uint32_t flags;
        std::string message;
    };
    // The library is about 73 KB, so 1 << 30 lies far beyond its data, and negative values must be
    // refused too. An oversized filesize is listed for stored entries only: for a compressed entry
    // it is the expanded size, which cannot be checked against offsets in the file.
    const Case cases[] = {
        {"filestart", 1 << 30, 0, "Resource library entry \"readme.txt\" lies outside the library's data."},
        {"filestart", -1, 0, "Resource library entry \"readme.txt\" lies outside the library's data."},
        {"filesize", 1 << 30, 0, "Resource library entry \"readme.txt\" lies outside the library's data."},
        {"filesize", -5, kZLibraryEntriesCompressed,
         "Resource library entry \"readme.txt\" lies outside the library's data."},
        {"filestart", 1 << 30, kZLibraryEntriesCompressed,
         "Resource library entry \"readme.txt\" lies outside the library's data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        std::string path = Build(c.flags);
        // The edited definition gets a new, matching digest, so Open accepts it and the check of
        // the entry itself is reached.
        RewriteDefinition(path, [&](ZXMLItem& definition) {
            FileItem(definition, "readme.txt")
                ->SetAttribute(ZHashedName::FromNarrow(c.attribute), ZVariant::FromInt64(c.value));
        });
        library.Open(Z(path));
        ExpectZException([&] { library.OpenFileStream(*FileItem(library.GetDefinition(), "readme.txt")); },
                         c.message, 256);
        // Extraction must refuse the same entry with the same message as opening it alone.
        ExpectZException([&] { library.ExtractFiles(Z(temp.Sub("x")), nullptr, nullptr, nullptr, false); },
                         c.message, 256);
    }

    std::string path = Build(0);
    RewriteDefinition(path, [](ZXMLItem& definition) {
        // A missing attribute is told apart from one out of range: the message names it and the
        // code is 0, not 256.
        FileItem(definition, "readme.txt")->RemoveAttribute(ZHashedName("filestart"));
    });
    library.Open(Z(path));
    ExpectZException([&] { library.OpenFileStream(*FileItem(library.GetDefinition(), "readme.txt")); },
                     "Could not find required attribute (filestart).", 0);
}

TEST_F(LargeLibrary, AnEntryThatEndsBeforeItsSizeIsNotExtractedAsWhole) {
    std::string path = Build(kZLibraryEntriesCompressed);
    RewriteDefinition(path, [&](ZXMLItem& definition) {
        // readme.txt expands to 13 bytes but now claims 500. Nothing in the offsets reveals that;
        // it shows when the stream ends early, and the short file must not pass as extracted.
        FileItem(definition, "readme.txt")->SetAttribute(ZHashedName("filesize"), ZVariant::FromInt64(500));
    });
    ZLargeResourceLibrary library;
    library.Open(Z(path));
    ExpectZException([&] { library.ExtractFiles(Z(temp.Sub("x")), nullptr, nullptr, nullptr, false); },
                     "Resource library entry \"readme.txt\" is incomplete.", 256);
}

TEST_F(LargeLibrary, EntryPathsMayNotLeaveTheDestination) {
    // One library whose own definition climbs out...
    {
        ZXMLItem definition(Z("package"));
        ZXMLItem* item = definition.AddSubItem(Z("file"));
        item->SetAttribute(ZHashedName("path"), ZVariant(Z("../evil.txt")));
        // srcpath tells the source which file to read, so packing succeeds while path, used on
        // extraction, points outside.
        item->SetAttribute(ZHashedName("srcpath"), ZVariant(Z("readme.txt")));
        std::string path = temp.Sub("bad.pkgz");
        ZFolderFileSource source(Z(temp.Sub("src")));
        ZLargeResourceLibrary::WriteFile(Z(path), definition, source, 0);
        ZLargeResourceLibrary library;
        library.Open(Z(path));
        // The destination sits one level down, so a path that climbs out by one ".." would land in
        // dest, still within the temp folder, where the check below looks for it.
        std::string out = temp.MakeFolder("dest/inner");
        ExpectZException(
            [&] { library.ExtractFiles(Z(out), nullptr, nullptr, nullptr, false); },
            "Resource library entry \"../evil.txt\" names a path outside the destination folder.", 256);
        EXPECT_FALSE(std::filesystem::exists(temp.Sub("dest/evil.txt")));
    }
    // ...and the other forms, handed in as the root to extract.
    ZLargeResourceLibrary library;
    library.Open(Z(Build(0)));
    ZXMLItem* readme = FileItem(library.GetDefinition(), "readme.txt");
    // Some of these, such as "./a.txt", would stay inside the destination and are refused all the
    // same: no "." or ".." part is accepted anywhere in a path. The explicit length 3 keeps the
    // zero byte, at which a plain literal would be cut to "a".
    const std::string cases[] = {"../evil.txt",
                                 "a/../../evil.txt",
                                 "/tmp/evil.txt",
                                 "./a.txt",
                                 "a/./b.txt",
                                 "..",
                                 std::string("a\0b", 3),
                                 ""};
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad);
        for (const char* kind : {"file", "dir"}) {
            ZXMLItem root(Z("package"));
            ZXMLItem* item = root.AddSubItem(ZString::FromNarrow(kind));
            item->SetAttribute(ZHashedName("path"), ZVariant(ZString::FromUTF8(bad)));
            // A valid start and size are borrowed from a real entry, so the path is the only thing
            // wrong with the item.
            item->SetAttribute(ZHashedName("filestart"), ZVariant(Z(Attr(*readme, "filestart"))));
            item->SetAttribute(ZHashedName("filesize"), ZVariant(Z(Attr(*readme, "filesize"))));
            std::string out = temp.MakeFolder("dest/inner");
            // The expected text takes the path through ZString and back, as the message does, so
            // the case with the zero byte compares equal.
            ExpectZException([&] { library.ExtractFiles(Z(out), nullptr, &root, nullptr, false); },
                             "Resource library entry \"" + ZString::FromUTF8(bad).ToStdString() +
                                 "\" names a path outside the destination folder.",
                             256);
            // The refusal comes before anything is made, so not even the folder "a" of "a/./b.txt"
            // may be left behind.
            EXPECT_TRUE(std::filesystem::is_empty(out));
            EXPECT_FALSE(std::filesystem::exists(temp.Sub("dest/evil.txt")));
        }
    }
}

TEST_F(LargeLibrary, ExtractionRecordsWhatItMadeAndAddsUpSizesAndCounts) {
    ZLargeResourceLibrary library;
    library.Open(Z(Build(kZLibraryEntriesCompressed | kZLibrarySequential)));
    ZXMLItem log(Z("log"));
    // The parent starts with values of its own, to show that extraction adds to them and does not
    // replace them.
    log.SetAttribute(ZHashedName("size"), ZVariant::FromInt64(100));
    log.SetAttribute(ZHashedName("count"), ZVariant::FromInt32(2));
    ZXMLItem* record = log.AddSubItem(Z("package"));
    std::string out = temp.Sub("out");
    library.ExtractFiles(Z(out), nullptr, nullptr, record, false);

    int64_t total = 0;
    for (auto& [name, bytes] : files)
        total += (int64_t)bytes.size();
    // The sizes are 3000 + 0 + 70000 + 13 = 73013 bytes in 4 files; the dir item adds to neither
    // sum. The parent log gets the same amounts on top of its own: 73113 and 6.
    EXPECT_EQ(Attr(*record, "size"), std::to_string(total));
    EXPECT_EQ(Attr(*record, "count"), "4");
    EXPECT_EQ(Attr(log, "size"), std::to_string(total + 100));
    EXPECT_EQ(Attr(log, "count"), "6");

    std::vector<std::string> made;
    for (ZXMLItem* it = record->GetFirstSubItem(); it; it = it->GetNext())
        made.push_back(it->GetName().ToStdString() + ":" + it->GetValue().ToString().ToStdString());
    // "bin" came from its "dir" item; Presets and bin/data were missing when their files came.
    EXPECT_EQ(made, (std::vector<std::string>{"dir:bin", "file:Presets/Factory.presets", "dir:Presets",
                                              "file:bin/data/empty.dat", "dir:bin/data", "file:bin/plugin.so",
                                              "file:readme.txt"}));

    // All folders exist the second time, so Presets and bin/data are not recorded again. The dir
    // item is still recorded, and so is each file, since it is written anew.
    ZXMLItem again(Z("again"));
    library.ExtractFiles(Z(out), nullptr, nullptr, &again, false);
    made.clear();
    for (ZXMLItem* it = again.GetFirstSubItem(); it; it = it->GetNext())
        made.push_back(it->GetName().ToStdString());
    EXPECT_EQ(made, (std::vector<std::string>{"dir", "file", "file", "file", "file"}));
}

// Stands in for the real merge: it drains the packed presets, stores them under the destination
// path and leaves the file on disk alone.
class RecordingMerge : public ZPresetMergeService {
public:
    void MergeInstalledPresets(ZStream& presets, ZProgressTarget*, const ZString& path, const ZDateTime&,
                               ZString&) override {
        merged[path.ToStdString()] = Drain(presets);
    }
    std::map<std::string, std::string> merged;
};

TEST_F(LargeLibrary, ExistingPresetFilesAreMergedNotReplaced) {
    ZLargeResourceLibrary library;
    library.Open(Z(Build(kZLibraryEntriesCompressed)));
    RecordingMerge merge;
    // The service is held by pointer and merge is a local, so it has to be unset before the test
    // returns.
    SetPresetMergeService(&merge);
    std::string out = temp.Sub("out");
    temp.WriteFile("out/Presets/Factory.presets", "mine");
    temp.WriteFile("out/readme.txt", "old readme");
    library.ExtractFiles(Z(out), nullptr, nullptr, nullptr, true);
    // The file keeps its old text because the service wrote nothing: extraction hands an existing
    // presets file over and does not write it itself. readme.txt shows that other files are
    // replaced even with merging on.
    EXPECT_EQ(ReadFileBytes(out + "/Presets/Factory.presets"), "mine");
    EXPECT_EQ(merge.merged[out + "/Presets/Factory.presets"], files["Presets/Factory.presets"]);
    EXPECT_EQ(ReadFileBytes(out + "/readme.txt"), "hello library");

    // A presets file that is not there yet is written as a new file.
    std::string fresh = temp.Sub("fresh");
    merge.merged.clear();
    // Same call into an empty destination: with nothing to merge into, the service must not be
    // called.
    library.ExtractFiles(Z(fresh), nullptr, nullptr, nullptr, true);
    EXPECT_TRUE(merge.merged.empty());
    EXPECT_EQ(ReadFileBytes(fresh + "/Presets/Factory.presets"), files["Presets/Factory.presets"]);
    SetPresetMergeService(nullptr);
}

TEST_F(LargeLibrary, PresetFilesLargerThanTheCeilingAreNotReadIntoMemory) {
    // A merged presets file is read whole into memory: a compressed entry
    // that expands past the ceiling is refused before any of it is read.
    temp.WriteFile("src/Presets/Factory.presets", std::string((size_t)kZMaxExpandedSize + 1, '\0'));
    ZLargeResourceLibrary library;
    library.Open(Z(Build(kZLibraryEntriesCompressed)));
    RecordingMerge merge;
    SetPresetMergeService(&merge);
    std::string out = temp.Sub("out");
    temp.WriteFile("out/Presets/Factory.presets", "mine");
    ExpectZException([&] { library.ExtractFiles(Z(out), nullptr, nullptr, nullptr, true); },
                     "The library entry \"Presets/Factory.presets\" is larger than " +
                         std::to_string(kZMaxExpandedSize) + " bytes.",
                     kZErrExpansion);
    // When the exception leaves, the service has not been called and the user's file is as it was.
    EXPECT_TRUE(merge.merged.empty());
    EXPECT_EQ(ReadFileBytes(out + "/Presets/Factory.presets"), "mine");
    SetPresetMergeService(nullptr);
}

// Keeps the last range set and the sum of the amounts added. SetValue is ignored, so progress
// reported that way would leave the sum short.
class RecordingBar : public ZProgressBarService {
public:
    void SetRange(double minimum, double maximum, double value, bool) override {
        range = {minimum, maximum, value};
    }
    void SetValue(double, bool) override {}
    void AddValue(double amount) override { added += amount; }
    std::vector<double> range;
    double added = 0;
};

TEST_F(LargeLibrary, ProgressCoversTheFileSizes) {
    ZLargeResourceLibrary library;
    library.Open(Z(Build(0)));
    RecordingBar bar;
    ZProgressReporter reporter;
    reporter.progressBar = &bar;
    library.ExtractFiles(Z(temp.Sub("out")), &reporter, nullptr, nullptr, false);
    double total = 0;
    for (auto& [name, bytes] : files)
        total += (double)bytes.size();
    // The range is 0 to 73013 and starts at 0, and the amounts add up to the same total. Doubles
    // hold whole numbers of this size exactly, so comparing for equality is sound.
    EXPECT_EQ(bar.range, (std::vector<double>{0, total, 0}));
    EXPECT_EQ(bar.added, total);
}

// Xors each byte with a state that goes up by one per byte and wraps after 255. From 0x5A the
// first bytes meet 0x5A, 0x5B, 0x5C; a second pass from the same state restores them, so one hook
// serves both writing and reading.
void XorHook(uint8_t* bytes, int64_t count, uint8_t* state) {
    for (int64_t i = 0; i < count; ++i)
        bytes[i] ^= (*state)++;
}

TEST_F(LargeLibrary, ScrambledLibrariesNeedTheSameTransformToRead) {
    SetZlibTransformHook(&XorHook, 0x5A);
    std::string path = Build(kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed | kZLibraryScrambled);
    ZLargeResourceLibrary library;
    library.Open(Z(path));
    EXPECT_EQ(Drain(*library.OpenFileStream(*FileItem(library.GetDefinition(), "bin/plugin.so"))),
              files["bin/plugin.so"]);
    // Removing the hook makes the next Open read the bytes untransformed, and also puts the global
    // setting back for later tests.
    SetZlibTransformHook(nullptr, 0);
    ZLargeResourceLibrary plain;
    EXPECT_THROW(plain.Open(Z(path)), ZException);
}

TEST_F(LargeLibrary, ReplacingAnOpenLibraryKeepsTheOpenOneReadable) {
    std::string path = Build(0);
    ZLargeResourceLibrary library;
    library.Open(Z(path));
    files["readme.txt"] = "changed";
    temp.WriteFile("src/readme.txt", "changed");
    // A rename gives the name to the new file, while the open library keeps the old one, with
    // offsets that still fit its definition.
    Build(0); // same name: written aside, renamed into place
    EXPECT_EQ(Drain(*library.OpenFileStream(*FileItem(library.GetDefinition(), "bin/plugin.so"))),
              files["bin/plugin.so"]);
    ZLargeResourceLibrary fresh;
    fresh.Open(Z(path));
    EXPECT_EQ(Drain(*fresh.OpenFileStream(*FileItem(fresh.GetDefinition(), "readme.txt"))), "changed");
}

TEST_F(LargeLibrary, FileItemsNameFoldersAndFiles) {
    ZStringArray paths;
    paths.Add(Z(temp.Sub("src/bin")));
    paths.Add(Z(temp.Sub("src/readme.txt")));
    ZXMLItem item(Z("package"));
    ZLargeResourceLibrary::AddFileItems(paths, item);
    // Two items for two paths: the folder becomes a single dir item, and the files inside it are
    // not listed. Each item carries the path as it was passed in.
    ASSERT_EQ(item.GetSubItemCount(), 2);
    EXPECT_EQ(item.GetFirstSubItem()->GetName(), "dir");
    EXPECT_EQ(Attr(*item.GetFirstSubItem(), "path"), temp.Sub("src/bin"));
    EXPECT_EQ(item.GetLastSubItem()->GetName(), "file");
}

} // namespace

TEST_F(LargeLibrary, SmallStoredEntriesCopyTheSameBytesInAnyOrder) {
    // Sizes around the read-ahead's limits (0, 1, 64 KiB and just over,
    // entries straddling each 256 KiB window) and a big one between them.
    const std::vector<size_t> sizes = {0,      1, 4095,  4096,   65535, 65536,   65537,
                                       200000, 3, 70000, 300000, 17,    1 << 20, 9};
    UseFilesOfSizes(sizes, 10);
    ZLargeResourceLibrary library;
    library.Open(Z(Build(0)));
    std::vector<std::string> names;
    // The map sorts names as text, so f10.bin to f13.bin come between f1.bin and f2.bin. Even the
    // first pass therefore jumps about, unlike the order in which root lists the entries.
    for (auto& [name, bytes] : files)
        names.push_back(name);
    std::vector<uint8_t> buffer(ZLargeResourceLibrary::kTransferSize);
    // In order, backwards, then every second one, each with a small buffer too.
    std::vector<std::string> order = names;
    order.insert(order.end(), names.rbegin(), names.rend());
    // Every second name leaves gaps between the entries read. With 14 names the order holds 14 +
    // 14 + 7 = 35 copies, all made through one open library, so nothing kept from an earlier copy
    // may leak into a later one.
    for (size_t i = 0; i < names.size(); i += 2)
        order.push_back(names[i]);
    for (int64_t bufferSize : {ZLargeResourceLibrary::kTransferSize, (int64_t)1000}) {
        for (const std::string& name : order) {
            SCOPED_TRACE(name + " " + std::to_string(bufferSize));
            auto entry = library.OpenFileStream(*FileItem(library.GetDefinition(), name));
            ASSERT_TRUE(entry->IsStoredInMapping());
            std::string copied;
            // CopyEntry passes the entry on in pieces no longer than the buffer and returns the
            // total. With 1000 bytes, the 4095-byte entry needs at least five pieces.
            const int64_t n = library.CopyEntry(
                *entry, buffer.data(), bufferSize, [&](const uint8_t* bytes, int64_t count) {
                    EXPECT_LE(count, bufferSize);
                    EXPECT_EQ(bytes, buffer.data()); // the pieces are read into the caller's buffer
                    copied.append((const char*)bytes, (size_t)count);
                });
            EXPECT_EQ(n, (int64_t)files[name].size());
            EXPECT_EQ(copied, files[name]);
        }
    }
}

TEST_F(LargeLibrary, LargeStoredEntriesCopiedIntoAFileAreTheirBytesFromAnyStart) {
    // Entries just over the read-ahead's limit, of whole and part buffers,
    // starting off and on page boundaries (the small ones between them), into
    // new files made either way, with bytes before and after; from a library
    // on the same file system and, where there is one, on another, which the
    // system does not copy between.
    const std::vector<size_t> sizes = {65537, 5, 1 << 20, 4091, (2 << 20) + 12345, 300000, 1, 70000};
    UseFilesOfSizes(sizes, 40);
    std::vector<std::string> libraries = {Build(0)};
    struct stat here {
    }, shm{};
    std::string other;
    // A different st_dev means another file system. If /dev/shm is absent or is the same one, the
    // test runs with the first library alone.
    if (::stat(temp.Path().c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 &&
        shm.st_dev != here.st_dev) {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array.
        char pattern[] = "/dev/shm/tz-library-XXXXXX";
        if (::mkdtemp(pattern)) {
            other = pattern;
            std::filesystem::copy_file(libraries[0], other + "/lib.pkgz");
            libraries.push_back(other + "/lib.pkgz");
        }
    }
    std::vector<uint8_t> buffer(ZLargeResourceLibrary::kTransferSize);
    for (const std::string& path : libraries) {
        ZLargeResourceLibrary library;
        library.Open(Z(path));
        for (bool made : {true, false})
            for (int64_t bufferSize : {ZLargeResourceLibrary::kTransferSize, (int64_t)100000})
                for (auto& [name, bytes] : files) {
                    SCOPED_TRACE(path + " " + name + (made ? " made " : " opened ") +
                                 std::to_string(bufferSize));
                    auto entry = library.OpenFileStream(*FileItem(library.GetDefinition(), name));
                    const ZString target = Z(temp.Sub("out.bin"));
                    ZFileStream file;
                    if (made)
                        ASSERT_TRUE(file.CreateNew(target));
                    else
                        file.Open(target, kZFileWrite | kZFileCreate);
                    // The leading byte makes the copy start at offset 1 of the target. The ">"
                    // written afterwards lands in the right place only if the copy has left the
                    // file position at its end.
                    file.Write("<", 1);
                    int64_t counted = 0;
                    // The callback gets byte counts alone, as the data goes straight to the file.
                    // The counts have to add up to the returned total, with no empty step
                    // reported.
                    const int64_t n =
                        library.CopyEntryInto(*entry, buffer.data(), bufferSize, file, [&](int64_t count) {
                            EXPECT_GT(count, 0);
                            EXPECT_LE(count, bufferSize);
                            counted += count;
                        });
                    file.Write(">", 1);
                    file.Close();
                    EXPECT_EQ(n, (int64_t)bytes.size());
                    EXPECT_EQ(counted, n);
                    EXPECT_EQ(ReadFileBytes(temp.Sub("out.bin")), "<" + bytes + ">");
                    // Each round starts without a target file, so nothing of a longer entry copied
                    // before can remain behind a shorter one.
                    std::filesystem::remove(temp.Sub("out.bin"));
                }
    }
    // This folder lies outside temp, so it has to be removed here.
    if (!other.empty()) std::filesystem::remove_all(other);
}
