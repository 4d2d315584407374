// The demo catalogue as the catalogue code reads it: served over loopback
// (by the test server and by nginx), loaded through the real catalogue
// functions, every package opened as a large resource library and checked
// against what the generator says it wrote, every block list against its file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZInstallerDefinition.h"
#include "installer/ZPackageDefinitions.h"
#include "installer/ZServerClient.h"
#include "io/ZFile.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/installer/InstallerTestEnv.h"
#include "tests/support/CatchException.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TestHttpServer.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace installertest {
namespace {

using democatalogue::DemoCatalogue;
using democatalogue::DemoCatalogueOptions;
using democatalogue::DemoPackage;
using testsupport::NginxServer;
using testsupport::ReadFileBytes;
using testsupport::TestHttpServer;

// A line break at the very end adds no empty line, so "Empty\n0\nmd5\n" gives three lines. The
// line counts of the block lists depend on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every file below root with its bytes, by relative path.
std::map<std::string, std::string> TreeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            tree[std::filesystem::relative(entry.path(), root).string()] =
                ReadFileBytes(entry.path().string());
    // The keys are relative to the root, so trees written to different folders can be compared
    // directly.
    return tree;
}

// The "file" entries of a package definition by their paths below the package folder.
void CollectEntries(ZXMLItem& element, const std::string& prefix, std::map<std::string, ZXMLItem*>& out) {
    // Goes down through the folders and extends the prefix at each step, so a file "b" in a folder
    // "a" gets the key "a/b". Other elements, such as "copy", are passed over. The map holds plain
    // pointers into the definition, so the library that owns it must outlive the map.
    for (ZXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext()) {
        std::string name = child->GetAttributeText(ZHashedName("name"), ZString()).ToStdString();
        if (child->GetName().CompareNoCase("file") == 0) out[prefix + name] = child;
        if (child->GetName().CompareNoCase("dir") == 0) CollectEntries(*child, prefix + name + "/", out);
    }
}

std::string ReadEntry(ZLargeResourceLibrary& library, ZXMLItem& entry) {
    auto stream = library.OpenFileStream(entry);
    std::string bytes((size_t)stream->GetSize(), '\0');
    // Expects a single read to deliver the whole entry. A short read is reported as a failure, but
    // the buffer is still returned at full size.
    EXPECT_EQ(stream->Read(bytes.data(), (int64_t)bytes.size()), (int64_t)bytes.size());
    return bytes;
}

// Each test has the generator write a tree, and the DemoCatalogue it returns says what should be
// in it. The serving tests point both hosts at a server, call LoadCatalogue() and then compare
// with CheckLoaded(); the others read the written files directly.
class DemoCatalogueTest : public InstallerTest {
protected:
    void LoadCatalogue() { StartCatalogue(productList); }

    // The package list matches what the generator wrote, and every package
    // and block list downloads from the download host byte for byte.
    void CheckLoaded(const DemoCatalogue& catalogue) {
        EXPECT_TRUE(ui.boxes.empty());
        // The loop pairs both lists by index, so a different count must end the check here.
        ASSERT_EQ(state->catalogue.packageItems.Count(), (int32_t)catalogue.packages.size());
        for (size_t i = 0; i < catalogue.packages.size(); ++i) {
            const DemoPackage& expected = catalogue.packages[i];
            ZPackageItem& item = *state->catalogue.GetPackageItem((int32_t)i);
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(item.name.ToStdString(), expected.name);
            EXPECT_EQ(item.GetURL().ToStdString(), expected.serverPath);
            EXPECT_EQ(item.currentVersion.ToStdString(), expected.version);
            // The item keeps its size as a float, so the expected size is rounded the same way
            // before comparing.
            EXPECT_EQ(item.size, (float)expected.size);
            EXPECT_EQ(item.IsSharedEffectsPackage(), expected.sharedEffects);

            ZMemoryStream package, md5;
            // An empty text means that the download succeeded; anything else is the error.
            ASSERT_EQ(DownloadFile(*state, item.GetURL(), package, true), "");
            ASSERT_EQ(DownloadFile(*state, item.GetMD5URL(), md5, true), "");
            EXPECT_EQ(package.GetSize(), expected.size);
            // Compared as a plain condition, so a mismatch does not print the whole binary package
            // into the test log.
            EXPECT_TRUE(std::string((const char*)package.Data(), (size_t)package.Size()) ==
                        ReadFileBytes(expected.file));
            EXPECT_EQ(std::string((const char*)md5.Data(), (size_t)md5.Size()),
                      ReadFileBytes(expected.md5File));
        }
        // The order of the packages matters: the shared effects package has to be the last one and
        // the kernel the first.
        EXPECT_TRUE(state->catalogue.GetPackageItem(state->catalogue.packageItems.Count() - 1)
                        ->IsSharedEffectsPackage());
        ZPackageItem& kernel = *state->catalogue.GetPackageItem(0);
        EXPECT_EQ(kernel.catalogueElement->GetAttributeText(ZHashedName("archenabled")), "1");
        EXPECT_EQ(InstalledKernelVersion.Get().ToStdString(), catalogue.kernelVersion);
        // No brace may be left over, so macros inside the value of another macro must have been
        // replaced as well.
        for (const char* macro : {"{destination}", "{userpresets}", "{vst3}"})
            EXPECT_EQ(state->ApplyPathSubstitution(ZString::FromNarrow(macro)).Find(ZString("{")), -1)
                << macro;
    }

    ZXMLItem productList;
};

TEST_F(DemoCatalogueTest, LoadsThroughTheCatalogueFromTheTestServer) {
    TestHttpServer catalogueHost, downloadHost;
    DemoCatalogueOptions options;
    // The address goes into the generated addon list, so the download server has to be running
    // before the tree is written.
    options.server = downloadHost.HostAndPort();
    // Requests ask for paths below /download/, and the test server maps them straight onto
    // folders, hence the "download" level in the tree.
    DemoCatalogue catalogue = democatalogue::WriteDemoCatalogue(temp.Sub("served/download"), options);
    catalogueHost.ServeFolder(temp.Sub("served"));
    downloadHost.ServeFolder(temp.Sub("served"));
    state->catalogueHost = ZServerAddress::FromText(ZString::FromUTF8(catalogueHost.HostAndPort()));
    // Loading starts with the catalogue server for both, so the different download host expected
    // below can only come from the addon list.
    state->downloadHost = state->catalogueHost;
    LoadCatalogue();
    EXPECT_EQ(state->downloadHost.ToText().ToStdString(), downloadHost.HostAndPort());
    CheckLoaded(catalogue);
    // The binary definition was the one read.
    EXPECT_EQ(LogText().find("re-downloading"), std::string::npos);
    EXPECT_EQ(catalogue.packages.front().definitionName, "Kernel");
    EXPECT_EQ(catalogue.Find("user_presets_byplugin")->folder, "user_presets_byplugin");
    EXPECT_EQ(catalogue.Find("RURIrirari_binx64")->folder, "PKG/RURIrirari/binx64");
}

TEST_F(DemoCatalogueTest, LoadsThroughTheCatalogueFromNginx) {
    if (NginxServer::FindBinary().empty()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh)";
    temp.MakeFolder("served");
    // nginx has to be started first, because its address is part of the tree that is written next.
    NginxServer nginx(temp.Sub("served"));
    DemoCatalogueOptions options;
    options.server = nginx.HostAndPort();
    options.bigPackageMiB = 2;
    // Unlike with the test server, the tree lies directly in the served folder, while the requests
    // still begin with /download/. The nginx setup therefore maps that prefix onto the folder.
    DemoCatalogue catalogue = democatalogue::WriteDemoCatalogue(temp.Sub("served"), options);
    state->catalogueHost = ZServerAddress::FromText(ZString::FromUTF8(nginx.HostAndPort()));
    state->downloadHost = state->catalogueHost;
    LoadCatalogue();
    CheckLoaded(catalogue);
    // The space after ".pkgz" matters: without it the request for the ".pkgz.md5" block list would
    // match too.
    EXPECT_NE(nginx.AccessLog().find("GET /download/PKG/RURIrirari/binx64/RURIrirari_binx64_17.00.01.pkgz "),
              std::string::npos);
}

// The script the demo and the download benchmark serve the tree with.
TEST_F(DemoCatalogueTest, LoadsThroughTheCatalogueFromTheServeScript) {
    if (NginxServer::FindBinary().empty()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh)";
    // The tree is written before the script has picked a port, so the options keep their defaults
    // here.
    DemoCatalogue catalogue = democatalogue::WriteDemoCatalogue(temp.Sub("served"), DemoCatalogueOptions());
    int port =
        democatalogue::ServeCatalogueFolder(TESSARAY_SOURCE_DIR, temp.Sub("served"), temp.Sub("nginx"));
    // Zero means that the script did not start a server. The nginx error log is added to the
    // failure, and nothing further is tried.
    ASSERT_GT(port, 0) << ReadFileBytes(temp.Sub("nginx/error.log"));
    state->catalogueHost = ZServerAddress::FromText(ZString::FromUTF8("127.0.0.1:" + std::to_string(port)));
    state->downloadHost = state->catalogueHost;
    LoadCatalogue();
    // A fatal failure in CheckLoaded() ends only that function, so the test still reaches the stop
    // below and does not leave nginx running.
    CheckLoaded(catalogue);
    // A second start on the same state folder is refused; stop ends nginx.
    EXPECT_EQ(democatalogue::ServeCatalogueFolder(TESSARAY_SOURCE_DIR, temp.Sub("served"), temp.Sub("nginx")),
              0);
    democatalogue::StopServingCatalogue(TESSARAY_SOURCE_DIR, temp.Sub("nginx"));
    ZMemoryStream after;
    // A non-empty result is the download error, which shows that nothing answers on the port any
    // more.
    EXPECT_NE(DownloadFile(*state, ZString("/download/PRODUCTSX.xml"), after, false), "");
}

TEST_F(DemoCatalogueTest, PackagesHoldTheFilesTheGeneratorReports) {
    DemoCatalogueOptions options;
    options.bigPackageMiB = 3;
    DemoCatalogue catalogue = democatalogue::WriteDemoCatalogue(temp.Sub("tree"), options);
    std::vector<std::string> names;
    for (const DemoPackage& package : catalogue.packages)
        names.push_back(package.name);
    // CheckLoaded() relies on this order for the first and the last package.
    EXPECT_EQ(names, (std::vector<std::string>{"Kernel_binx64", "user_presets_byplugin", "Big_Data",
                                               "RURIrirari_binx64"}));

    for (const DemoPackage& package : catalogue.packages) {
        SCOPED_TRACE(package.name);
        ZLargeResourceLibrary library;
        library.Open(ZString::FromUTF8(package.file));
        ZXMLItem& definition = library.GetDefinition();
        std::map<std::string, ZXMLItem*> entries;
        CollectEntries(definition, "", entries);
        // The package's own folder: its entries one for one.
        size_t own = 0;
        for (const auto& file : package.files) {
            // A file bound for "{vst3}" has no entry of its own, since it is installed as a
            // renamed copy of the ".dll". Cutting the four letters of "vst3" and adding "dll"
            // turns "x.vst3" into "x.dll", the entry that holds its bytes. This needs a path with
            // a four-letter extension.
            bool copy = file.destination == "{vst3}";
            std::string entryPath = copy ? file.path.substr(0, file.path.size() - 4) + "dll" : file.path;
            // Must be fatal, as the lookup in the next line would otherwise insert a null pointer
            // and dereference it.
            ASSERT_TRUE(entries.count(entryPath)) << entryPath;
            ZXMLItem& entry = *entries[entryPath];
            std::string bytes = ReadEntry(library, entry);
            EXPECT_EQ(democatalogue::Md5Hex(bytes), file.md5) << file.path;
            EXPECT_EQ((int64_t)bytes.size(), file.size);
            // The generator does not keep the content of the big file, so that one is checked by
            // its sum and size only.
            if (!file.bytes.empty()) {
                EXPECT_TRUE(bytes == file.bytes) << file.path;
            }
            EXPECT_EQ(entry.GetAttributeText(ZHashedName("time")).ToStdString(), file.time);
            EXPECT_EQ(entry.GetAttributeText(ZHashedName("op")).ToStdString(), "create");
            EXPECT_FALSE(entry.HasAttribute(ZHashedName("demokey")));
            if (!copy) ++own;
        }
        // Copies share the entry of their ".dll" and are not counted, so equal numbers mean that
        // the package holds no entry the generator failed to report.
        EXPECT_EQ(own, entries.size());
        std::string root = definition.GetAttributeText(ZHashedName("name")).ToStdString();
        // The two kinds of package are told apart by the root name. One with "Plugins" in it
        // describes a VST3 copy, while the others must name their destination themselves.
        if (package.sharedEffects) {
            // A plug-in package whose VST3 copy renames the ".dll" files.
            EXPECT_NE(root.find("Plugins"), std::string::npos);
            ZXMLItem* copy = definition.FindSubItem(ZString("copy"));
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy->GetAttributeText(ZHashedName("name")).Find(ZString("(VST3)")), -1);
            ZXMLItem* extension = copy->FindSubItem(ZString("extension"));
            ASSERT_NE(extension, nullptr);
            EXPECT_EQ(extension->GetAttributeText(ZHashedName("src")), "dll");
            EXPECT_EQ(extension->GetAttributeText(ZHashedName("dst")), "vst3");
            EXPECT_EQ(package.files.size(), 4u);
        } else {
            EXPECT_EQ(root.find("Plugins"), std::string::npos);
            EXPECT_TRUE(definition.HasAttribute(ZHashedName("destination")));
        }
    }
    // The option is given in MiB, so 3 becomes 3 << 20, or 3145728 bytes.
    EXPECT_EQ(catalogue.Find("Big_Data")->files.at(0).size, 3 << 20);
    EXPECT_TRUE(catalogue.Find("Big_Data")->files.at(0).bytes.empty());
    EXPECT_EQ(catalogue.Find("Kernel_binx64")->files.at(1).bytes, "17.00.00\n");
    // An unknown name gives null, so a result of Find() may only be used directly for names known
    // to exist.
    EXPECT_EQ(catalogue.Find("nothing"), nullptr);
}

TEST_F(DemoCatalogueTest, BlockListsMatchTheirPackages) {
    DemoCatalogueOptions options;
    options.bigPackageMiB = 3;
    DemoCatalogue catalogue = democatalogue::WriteDemoCatalogue(temp.Sub("tree"), options);
    for (const DemoPackage& package : catalogue.packages) {
        SCOPED_TRACE(package.name);
        std::string bytes = ReadFileBytes(package.file);
        std::vector<std::string> lines = Lines(ReadFileBytes(package.md5File));
        // The list begins with the file name, the size in bytes and the word "md5", followed by
        // one sum per block. A package is never empty, so there are at least four lines.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], package.name + "_" + package.version + ".pkgz");
        EXPECT_EQ(lines[1], std::to_string(bytes.size()));
        EXPECT_EQ(lines[2], "md5");
        // Rounds up to whole blocks of 1 MiB: 3145729 bytes, one more than 3 MiB, give 4 blocks,
        // while exactly 3145728 give 3.
        size_t blocks = (bytes.size() + (1 << 20) - 1) >> 20;
        ASSERT_EQ(lines.size(), 3 + blocks);
        // The last block may be shorter, as substr() stops at the end of the data.
        for (size_t k = 0; k < blocks; ++k)
            EXPECT_EQ(lines[3 + k], democatalogue::Md5Hex(bytes.substr(k << 20, 1 << 20))) << k;
        EXPECT_EQ(ReadFileBytes(package.md5File), democatalogue::MakeBlockList(lines[0], bytes));
    }
    // The big file takes up at least its full 3 MiB in the package, so this test covers a list
    // with several blocks.
    EXPECT_GE(ZFile::GetSize(ZString::FromUTF8(catalogue.Find("Big_Data")->file)), 3 << 20);
    // A block list of nothing has its three lines only.
    EXPECT_EQ(democatalogue::MakeBlockList("Empty", ""), "Empty\n0\nmd5\n");
}

TEST_F(DemoCatalogueTest, TheSameOptionsWriteTheSameTree) {
    DemoCatalogueOptions options;
    // A fixed address keeps the addon list the same in both trees. Nothing is contacted in this
    // test.
    options.server = "127.0.0.1:8080";
    options.bigPackageMiB = 1;
    DemoCatalogue first = democatalogue::WriteDemoCatalogue(temp.Sub("a"), options);
    democatalogue::WriteDemoCatalogue(temp.Sub("b"), options);
    std::map<std::string, std::string> a = TreeOf(temp.Sub("a")), b = TreeOf(temp.Sub("b"));
    // Each package adds two files, itself and its block list, to six others; four packages make 14
    // files.
    EXPECT_EQ(a.size(), 6 + 2 * first.packages.size());
    ASSERT_EQ(a.size(), b.size());
    // With equal counts, finding each path of the first tree in the second with the same bytes
    // proves both trees equal. The count() test comes first so that a missing path is not inserted
    // by the lookup.
    for (const auto& [path, bytes] : a)
        EXPECT_TRUE(b.count(path) && b[path] == bytes) << path;
    // Served files carry one fixed time, too.
    for (const auto& [path, bytes] : a) {
        ZDateTime written;
        ZFile::GetFileTimes(ZString::FromUTF8(temp.Sub("b/" + path)), nullptr, &written, nullptr);
        EXPECT_EQ(written.ToText().ToStdString(), "2026-01-05 10:00:00") << path;
    }
    // Writing again over a tree replaces it with the same bytes.
    democatalogue::WriteDemoCatalogue(temp.Sub("a"), options);
    // The map of the second tree was read before the rewrite and serves as the reference.
    EXPECT_TRUE(TreeOf(temp.Sub("a")) == b);
    EXPECT_NE(a["PRODUCTSX.xml"].find("server=\"127.0.0.1:8080\""), std::string::npos);
}

TEST_F(DemoCatalogueTest, TheVersionListNamesTheRunningProgramSoAStartAtAWindowIsUpToDate) {
    DemoCatalogueOptions options;
    options.server = "127.0.0.1:8080";
    democatalogue::WriteDemoCatalogue(temp.Sub("served"), options);
    ZXMLItem list;
    list.LoadFile(ZString::FromUTF8(temp.Sub("served/TESSARAYDATABASE.xml")));
    ZXMLItem* group = list.GetFirstSubItem();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetAttributeText(ZHashedName("name")).ToStdString(), "AVAILABLE_VERSIONS_PC");
    // The last entry of the first group is the one that must match the running program, so new
    // versions belong at the end of the list.
    ASSERT_NE(group->GetLastSubItem(), nullptr);
    EXPECT_EQ(group->GetLastSubItem()->GetAttributeText(ZHashedName("version")), ProgramVersion);
}

TEST_F(DemoCatalogueTest, RefusesAServerThatIsNotAPlainHost) {
    // The name is written into a quoted XML attribute, where the first text would close the quotes
    // and add an attribute of its own. The others contain a slash, a space or an angle bracket,
    // none of which belongs in a host.
    for (const char* bad : {"a\" evil=\"1", "host/path", "two words", "x<y"}) {
        DemoCatalogueOptions options;
        options.server = bad;
        ZException e = testsupport::CatchZException(
            [&] { democatalogue::WriteDemoCatalogue(temp.Sub("refused"), options); });
        EXPECT_NE(e.GetMessage().ToStdString().find("Refused the download server"), std::string::npos) << bad;
    }
    // The refusal has to come before anything is written, so not even the target folder may exist.
    EXPECT_FALSE(std::filesystem::exists(temp.Sub("refused")));
}

} // namespace
} // namespace installertest
