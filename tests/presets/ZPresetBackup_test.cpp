// The backup of every preset file below the data root into one archive and
// the restore of such an archive: files listed sorted and relative, bytes
// as on disk, older store names, the copy in "PRESETBACKUP" before a merge,
// the merge that replaces by name, new files with their folders, and
// archive paths that would leave the data root, hold '\' or name no presets
// file refused one by one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/ZFile.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZMemoryStream.h"
#include "presets/ZPresetBackup.h"
#include "tests/presets/PresetTestEnv.h"

namespace presettest {
namespace {

using testsupport::Z;

// Reads in binary mode, so line ends and control bytes come back unchanged. A file that cannot be
// opened gives an empty string, which fails a comparison with expected text.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Entries by path, for archives the writer makes from a test's own definition.
class BytesSource : public ZLibraryFileSource {
public:
    std::unique_ptr<ZStream> OpenSource(ZXMLItem& item) override {
        // An item without a path has no bytes to offer, which is told by null instead of an empty
        // stream.
        if (!item.FindAttribute(ZHashedName("path"))) return nullptr;
        auto stream = std::make_unique<ZMemoryStream>();
        const std::string& bytes = files[item.GetAttributeText(ZHashedName("path")).ToStdString()];
        stream->Write(bytes.data(), (int64_t)bytes.size());
        // Writing leaves the position at the end; without going back to the start a reader would
        // get nothing.
        stream->Seek(0, 0);
        return stream;
    }
    std::map<std::string, std::string> files;
};

// The data root is a subfolder of the temporary folder, so a test can also see what is written
// beside it.
class PresetBackup : public ::testing::Test {
protected:
    std::string Root() { return home.temp.Path() + "/root"; }
    void Put(const std::string& relative, const std::string& bytes) {
        WriteAt(Root() + "/" + relative, bytes);
    }
    // An archive of the entries, in this order.
    std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
        // The bytes are kept by path, so two entries with the same path would both get the bytes
        // of the later one. The counter gives each archive a file of its own.
        BytesSource source;
        ZXMLItem definition(Z("PresetBackup"));
        for (const auto& [path, bytes] : entries) {
            definition.AddSubItem(Z("file"))->SetAttribute(ZHashedName("path"), ZVariant(Z(path)));
            source.files[path] = bytes;
        }
        const std::string file = home.temp.Path() + "/crafted" + std::to_string(++archives) + ".presetbackup";
        ZLargeResourceLibrary::WriteFile(Z(file), definition, source, 3);
        return file;
    }
    // Lists the names directly below the root in stored order, joined by blanks, so one string
    // shows both which presets are there and their order.
    std::string NamesIn(const std::string& path) {
        ZXMLItem tree;
        tree.LoadFile(Z(path));
        std::string out;
        for (ZXMLItem* item = tree.GetFirstSubItem(); item; item = item->GetNext())
            out += (out.empty() ? "" : " ") + item->GetAttributeText(ZHashedName("name")).ToStdString();
        return out;
    }

    PresetHome home;
    int archives = 0;
};

TEST_F(PresetBackup, TheArchiveHoldsEveryPresetsFileAsOnDisk) {
    Put("Zeta/zeta.presets", "<zetapresets><preset name=\"Z\"/></zetapresets>");
    // These bytes are no readable preset tree. They show that the backup copies a file without
    // loading it.
    Put("Alpha/alpha.presets", "binary\x01\x02");
    Put("Alpha/alphapresets.xml", "<old/>");
    // Copies kept by an earlier restore are presets files below the root as well, and are archived
    // like the others.
    Put("PRESETBACKUP/Alpha/alpha.presets", "kept");
    Put("Alpha/readme.txt", "no");
    const std::string archive = home.temp.Path() + "/all.presetbackup";
    // Three of the five files are taken: the older store name and the text file are left out. The
    // list is sorted by path, not by the order in which the files were written.
    const ZPresetBackupReport report = BackupPresetFiles(Z(Root()), Z(archive));
    EXPECT_EQ(report.Text().ToStdString(),
              "Backup has been successful, processed 3 preset files:\n\nAlpha/alpha.presets, "
              "PRESETBACKUP/Alpha/alpha.presets, Zeta/zeta.presets");
    ZLargeResourceLibrary library;
    library.Open(Z(archive));
    ZXMLItem& definition = library.GetDefinition();
    EXPECT_EQ(definition.GetName().ToStdString(), "PresetBackup");
    ASSERT_EQ(definition.GetSubItemCount(), 3);
    ZXMLItem* first = definition.GetFirstSubItem();
    EXPECT_EQ(first->GetAttributeText(ZHashedName("path")).ToStdString(), "Alpha/alpha.presets");
    auto entry = library.OpenFileStream(*first);
    ZMemoryStream bytes;
    CopyStream(*entry, bytes);
    EXPECT_EQ(std::string((const char*)bytes.Data(), (size_t)bytes.Size()), "binary\x01\x02");
    // The entry's stream is released before the library it was opened from is closed.
    entry.reset();
    library.Close();

    // An empty data root gives an empty archive.
    std::filesystem::remove_all(Root());
    std::filesystem::create_directories(Root());
    // The archive path is used a second time. An empty root counts as success with 0 files, not as
    // an error.
    EXPECT_EQ(BackupPresetFiles(Z(Root()), Z(archive)).Text().ToStdString(),
              "Backup has been successful, processed 0 preset files:\n\n");
}

TEST_F(PresetBackup, RestoreMergesKeepsACopyAndCreatesWhatIsMissing) {
    // A is in both files with different values and Mine only here, so the result shows replacing
    // and keeping at once.
    Put("Synth/synth.presets",
        "<synthpresets><preset name=\"A\" v=\"old\"/><preset name=\"Mine\"/></synthpresets>");
    const std::string archive = Archive({
        {"Synth/synth.presets",
         "<synthpresets><preset name=\"A\" v=\"new\"/><preset name=\"B\"/></synthpresets>"},
        {"Fresh/Deep/freshpresets.xml", "<freshpresets><preset name=\"F\"/></freshpresets>"},
    });
    const ZPresetRestoreReport report = RestorePresetFiles(Z(Root()), Z(archive));
    // The entry "freshpresets.xml" is reported and written under the current store name,
    // "fresh.presets". The order is that of the archive, not sorted.
    EXPECT_EQ(report.Text().ToStdString(), "Restore has been successful, processed 2 preset files:\n\n"
                                           "Synth/synth.presets, Fresh/Deep/fresh.presets");
    // A is replaced where it stood, Mine stays, and B comes last.
    EXPECT_EQ(NamesIn(Root() + "/Synth/synth.presets"), "A Mine B");
    // The copy still has the old value of A, so it was taken before the merge changed the file.
    EXPECT_EQ(ReadAll(Root() + "/PRESETBACKUP/Synth/synth.presets"),
              "<synthpresets><preset name=\"A\" v=\"old\"/><preset name=\"Mine\"/></synthpresets>");
    // Without an existing file there is nothing to merge: the folders are created and the entry's
    // bytes are written unchanged.
    EXPECT_EQ(ReadAll(Root() + "/Fresh/Deep/fresh.presets"),
              "<freshpresets><preset name=\"F\"/></freshpresets>");

    // The same archive again: the same presets, every name listed again.
    const ZPresetRestoreReport again = RestorePresetFiles(Z(Root()), Z(archive));
    // The count is of entries handled, not of changes. Replacing by name keeps a repeated restore
    // from doubling presets.
    EXPECT_EQ(again.processed.Count(), 2);
    EXPECT_EQ(NamesIn(Root() + "/Synth/synth.presets"), "A Mine B");
}

TEST_F(PresetBackup, EntriesThatWouldLeaveTheDataRootAreRefusedOneByOne) {
    // The relative and the absolute entry both lead to this one file, so a single check for its
    // existence covers the two.
    const std::string outside = home.temp.Path() + "/outside.presets";
    const std::string archive = Archive({
        {"../outside.presets", "evil"},
        {outside, "evil"},
        {"a\\b.presets", "evil"},
        {"Synth/run.sh", "evil"},
        {"Good/good.presets", "<goodpresets/>"},
    });
    const ZPresetRestoreReport report = RestorePresetFiles(Z(Root()), Z(archive));
    // A refused entry does not end the restore: the four bad ones come first and the good one
    // after them is still written.
    EXPECT_EQ(report.written, 1);
    EXPECT_EQ(report.processed.Join(ZTextRef(", ")).ToStdString(), "Good/good.presets");
    const std::string errors = report.errors.ToStdString();
    // The errors name each refused entry in quotes, with the path exactly as the archive holds it.
    for (const std::string& name : {std::string("../outside.presets"), outside, std::string("a\\b.presets"),
                                    std::string("Synth/run.sh")})
        EXPECT_NE(errors.find("\"" + name + "\""), std::string::npos) << name;
    EXPECT_FALSE(std::filesystem::exists(outside));
    // The refusal comes before any folder is made, so "Synth" does not exist. There is no backup
    // folder either, because the good entry had no file to replace.
    EXPECT_FALSE(std::filesystem::exists(Root() + "/Synth"));
    EXPECT_FALSE(std::filesystem::exists(Root() + "/PRESETBACKUP"));
    // One error is enough for the report to open with the errors, although a file was restored.
    EXPECT_EQ(report.Text().ToStdString().rfind("There have been errors:\n\n", 0), 0u);
}

} // namespace
} // namespace presettest
