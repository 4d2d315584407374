// Package install and uninstall against real packages built from small XML
// trees, with temporary plug-in and data folders and a recording host.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "installer/ZPackageInstall.h"
#include "installer/ZPackageInstallParts.h"
#include "io/ZFile.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/installer/EngineTestKit.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

using testsupport::CatchZException;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;

namespace {

using testsupport::Z;

// Entries carry their bytes in a "content" attribute, which the source takes
// away; "filesize" and "filestart" are then written by the library.
class ContentSource : public ZLibraryFileSource {
public:
    // Works as a one-time handover: the bytes are copied into a string first, then the attribute
    // is removed, so the definition written into the package no longer carries them. An item
    // without "content", such as a dir, copy or execute element, gives nullptr and so has no
    // stream of its own.
    std::unique_ptr<ZStream> OpenSource(ZXMLItem& item) override {
        // GetAttribute() on the next line takes no name and reads the attribute this lookup has
        // just found, so the two calls have to stay together and in this order.
        if (!item.HasAttribute(ZHashedName("content"))) return nullptr;
        std::string bytes = item.GetAttribute().ToString().ToStdString();
        item.RemoveAttribute(ZHashedName("content"));
        auto stream = std::make_unique<ZMemoryStream>();
        stream->Write(bytes.data(), (int64_t)bytes.size());
        // Writing leaves the position at the end, so without this step a reader would start behind
        // the last byte and find nothing.
        stream->Seek(0, kZSeekStart);
        return stream;
    }
};

// Goes through a memory stream because LoadXML reads from a stream; the rewind after the write
// lets it start at the first byte. The caller owns the tree.
std::unique_ptr<ZXMLItem> ParseXml(const std::string& xml) {
    ZMemoryStream stream;
    stream.Write(xml.data(), (int64_t)xml.size());
    stream.Seek(0, kZSeekStart);
    auto root = std::make_unique<ZXMLItem>();
    root->LoadXML(stream);
    return root;
}

// The file lands in the temporary folder as the name plus ".pkgz", so two calls with the same name
// use the same path and the later package takes the place of the earlier one. WriteFile draws each
// entry's bytes from a ContentSource, which strips the "content" attributes from this local tree
// as it goes.
std::string BuildPackage(const TempFolder& temp, const std::string& name, const std::string& xml) {
    auto root = ParseXml(xml);
    ContentSource source;
    std::string path = temp.Sub(name + ".pkgz");
    ZLargeResourceLibrary::WriteFile(Z(path), *root, source, kZLibrarySequential);
    return path;
}

// Uses lstat, not stat, so a link is judged by itself: a dangling link counts as existing, and a
// test that expects "gone" also notices a link that was left behind.
bool EntryExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Compares the whole recorded line behind its "log:" prefix, so leading spaces count: "    Not
// deleting..." with four spaces matches only when it was logged with four.
bool Logged(const ZPackageHost& host, const std::string& line) {
    for (int32_t i = 0; i < host.recorded.Count(); ++i)
        if (host.recorded[i].ToStdString() == "log:" + line) return true;
    return false;
}

// Log lines and boxes share the one recorded list and are told apart by prefix. rfind with
// position 0 can match only at the start, so a log line that merely mentions "box:" is not
// counted.
int BoxCount(const ZPackageHost& host) {
    int n = 0;
    for (int32_t i = 0; i < host.recorded.Count(); ++i)
        if (host.recorded[i].ToStdString().rfind("box:", 0) == 0) ++n;
    return n;
}

// The same text as the "time" attribute of the entries below, so a written file's time can be
// compared through ToText() and an existing file can be given exactly the entry's time.
constexpr char kTime[] = "2024-03-09 09:05:07";

// Gives each test its own temporary folder, host and installer. The paths set here are only names:
// the constructor creates none of the folders, so a test that finds one afterwards knows that it,
// or an install, made it.
class PackageInstall : public ::testing::Test {
protected:
    PackageInstall() : installer(host) {
        // The pause is a setting outside the fixture object, set to 0 here so that tests which run
        // into failing file operations do not wait between attempts. The destructor has to set it
        // back for tests that do not use this fixture.
        SetFileRetryPause(0);
        host.vstPath = Z(temp.Sub("vst"));
        host.recordFolder = Z(temp.Sub("data/Uninstall"));
        // The DataRoot test relies on this being one level below "appdata": files of the older
        // layout lie in the parent and are expected to move in here.
        host.userDataRoot = Z(temp.Sub("appdata/Corvimont"));
        host.registerFile = Z(temp.Sub("user/InstallerComponents.xml"));
        // Names and values are parallel arrays, so each name must be followed by its value at the
        // same index. With these three, "%DEST%/sub" in a package stands for the folder "dest/sub"
        // of the temporary folder.
        host.macroNames.Add(ZString("%DEST%"));
        host.macroValues.Add(Z(temp.Sub("dest")));
        host.macroNames.Add(ZString("%VST3%"));
        host.macroValues.Add(Z(temp.Sub("vst3")));
        host.macroNames.Add(ZString("%AAX%"));
        host.macroValues.Add(Z(temp.Sub("aax")));
    }

    // Builds the package file at once and leaves the other request fields at their defaults; a
    // test that needs a definition name, a version or components sets them on the returned value.
    ZPackageRequest Request(const std::string& name, const std::string& xml) {
        ZPackageRequest request;
        request.name = Z(name);
        request.localFile = Z(BuildPackage(temp, name, xml));
        return request;
    }

    ~PackageInstall() override { SetFileRetryPause(100); }

    // The order of these members matters: the installer is constructed from the host, so the host
    // has to be declared before it, and on destruction the installer goes first and the temporary
    // folder last.
    TempFolder temp;
    ZPackageHost host;
    ZPackageInstaller installer;
};

// The "create" entries hold 12 bytes ("synth-binary") and 11 bytes ("vst3-binary"), which the size
// check of the first test builds on. The "leave" entry is there to be passed over, and the tests
// expect the package's own files in the VST folder, not in the destination named "unused".
const char kPlugins[] = R"X(<package name="Plugins" destination="unused">
  <file name="Synth.so" op="create" time="2024-03-09 09:05:07" content="synth-binary"/>
  <dir name="Synth.vst3" op="create">
    <file name="module.so" op="create" time="2024-03-09 09:05:07" content="vst3-binary"/>
  </dir>
  <file name="readme.txt" op="leave" time="2024-03-09 09:05:07" content="keep"/>
  <copy name="Plugins (VST3)" destination="%VST3%"/>
  <copy name="Plugins (AAX)" destination="%AAX%"/>
</package>)X";

TEST_F(PackageInstall, InstallsIntoEnabledPluginFoldersAndWritesTheRecordFirst) {
    // With AAX off the second copy must have no effect at all, which is why the test later checks
    // that even the "aax" folder was not created.
    installer.installAAX = 0;
    ZPackageRequest request = Request("Plugins", kPlugins);
    // The first flag chooses the direction: false installs from localFile, true uninstalls by the
    // record that an earlier install left in the record folder.
    InstallPackage(installer, request, false, false, 0.5f);

    EXPECT_TRUE(request.installed);
    EXPECT_EQ(ReadFileBytes(temp.Sub("vst/Synth.so")), "synth-binary");
    EXPECT_EQ(ReadFileBytes(temp.Sub("vst/Synth.vst3/module.so")), "vst3-binary");
    EXPECT_EQ(ReadFileBytes(temp.Sub("vst3/Synth.vst3/module.so")), "vst3-binary");
    EXPECT_FALSE(EntryExists(temp.Sub("vst/readme.txt")));
    EXPECT_FALSE(EntryExists(temp.Sub("aax")));
    // The written file carries the entry's time.
    ZDateTime written;
    ZFile::GetFileTimes(Z(temp.Sub("vst/Synth.so")), nullptr, &written, nullptr);
    EXPECT_EQ(written.ToText().ToStdString(), kTime);

    ZXMLItem record;
    record.LoadFile(Z(temp.Sub("data/Uninstall/Plugins.state")));
    EXPECT_EQ(record.GetAttributeText(ZHashedName("enabled")).ToStdString(), "1");
    EXPECT_EQ(record.GetAttributeText(ZHashedName("currentpath")).ToStdString(), temp.Sub("vst"));
    // Two counted entries ("leave" is not), for the package folder and the VST3 copy.
    EXPECT_EQ(installer.totalFiles, 4);
    EXPECT_EQ(installer.doneFiles, 4);
    // One target takes 12 + 11 = 23 bytes in 2 files. The VST folder and the VST3 copy make two
    // targets, hence 46 bytes and 4 files; the 4 bytes of "keep" are in neither number.
    EXPECT_TRUE(Logged(host, "Current total size 46 (46 B), files 4"));
}

TEST_F(PackageInstall, AnEntryThatEndsBeforeItsSizeFailsTheInstall) {
    // Compressed entries, then the definition rewritten to promise more bytes
    // than the entry holds.
    const std::string path = temp.Sub("Short.pkgz");
    {
        auto root = ParseXml(R"X(<package name="Short Plugins" destination="unused">
  <file name="Synth.so" op="create" time="2024-03-09 09:05:07" content="synth-binary"/>
</package>)X");
        ContentSource source;
        ZLargeResourceLibrary::WriteFile(Z(path), *root, source,
                                         kZLibrarySequential | kZLibraryEntriesCompressed);
        ZLargeResourceLibrary library;
        library.Open(Z(path));
        // Keeps only the entry bytes in front of the definition. They stay at the same offsets, so
        // the "filestart" values in the definition remain right when a changed definition is
        // appended behind them.
        std::string data = ReadFileBytes(path).substr(0, (size_t)library.GetDataEnd());
        // Read while the library is still open and handed on to the new trailer, so the rewritten
        // file describes its entries as compressed just as the first one did.
        const uint32_t flags = library.GetFlags();
        // The entry really holds the 12 bytes of "synth-binary"; the definition now promises 500,
        // so reading comes to the end of the entry 488 bytes early.
        library.GetDefinition().GetFirstSubItem()->SetAttribute(ZHashedName("filesize"),
                                                                ZVariant::FromInt64(500));
        ZMemoryStream out;
        out.Write(data.data(), (int64_t)data.size());
        ZLargeResourceLibrary::WriteDefinitionAndTrailer(library.GetDefinition(), out, flags);
        // Closed before the same path is written again. The definition belongs to the library, so
        // it has to be written to the memory stream before this call.
        library.Close();
        temp.WriteFile("Short.pkgz", std::string((const char*)out.Data(), (size_t)out.Size()));
    }
    ZPackageRequest request;
    request.name = Z("ShortPlugins");
    request.localFile = Z(path);
    const ZException failure =
        CatchZException([&] { InstallPackage(installer, request, false, false, 0.5f); });
    EXPECT_EQ(failure.GetMessage().ToStdString(),
              "Resource library entry \"" + temp.Sub("vst/Synth.so") + "\" is incomplete.");
    // The exception leaves the installer before the request is marked, so a caller can rely on
    // "installed" being true only after a complete install.
    EXPECT_FALSE(request.installed);
}

// An uninstall takes its files from the record but its targets from the switches as they stand
// now. With VST off, the VST copy therefore stays on disk although the record lists it, while the
// VST3 copy is removed.
TEST_F(PackageInstall, UninstallFollowsTheCurrentSwitchesAndKeepsPresetFiles) {
    const char xml[] = R"X(<package name="Plugins" destination="unused">
  <file name="Synth.so" op="create" time="2024-03-09 09:05:07" content="a"/>
  <file name="userpresets.xml" op="create" time="2024-03-09 09:05:07" content="p"/>
  <copy name="Plugins (VST3)" destination="%VST3%"/>
</package>)X";
    ZPackageRequest request = Request("Plugins", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    // This file appears in no record, so the uninstall must leave it alone even though it lies in
    // a folder that is being cleared.
    temp.WriteFile("vst3/user-file.txt", "mine");

    installer.installVST = 0; // the user switched VST off since
    InstallPackage(installer, request, true, false, 0.0f);
    EXPECT_FALSE(request.installed);
    EXPECT_TRUE(EntryExists(temp.Sub("vst/Synth.so")));
    EXPECT_FALSE(EntryExists(temp.Sub("vst3/Synth.so")));
    // Listed in the record like Synth.so, yet kept because its name marks it as a presets file,
    // which may hold the user's own work by now.
    EXPECT_TRUE(EntryExists(temp.Sub("vst3/userpresets.xml")));
    EXPECT_TRUE(EntryExists(temp.Sub("vst3/user-file.txt")));
    EXPECT_TRUE(Logged(host, "    Not deleting the file, since it is a presets file"));
}

TEST_F(PackageInstall, UninstallWithoutRecordFailsAndLogsTheException) {
    // No localFile is set, as an uninstall starts from the record and none exists for this name.
    // The failure has to show twice: as an exception to the caller and as a log line made of "
    // Exception " and the same message.
    ZPackageRequest request;
    request.name = ZString("Missing");
    ZException e = CatchZException([&] { InstallPackage(installer, request, true, false, 0.0f); });
    bool logged = false;
    for (int32_t i = 0; i < host.recorded.Count(); ++i)
        if (host.recorded[i].ToStdString() == "log:  Exception " + e.GetMessage().ToStdString())
            logged = true;
    EXPECT_TRUE(logged);
}

TEST_F(PackageInstall, KernelPackageSetsTheInstalledVersionAndCaption) {
    // The package has no entries, so what the test sees comes from the request alone: the
    // definition name "kernel" and the version.
    ZPackageRequest request = Request("Kernel", R"X(<package name="Kernel" destination="%DEST%"/>)X");
    request.definitionName = ZString("kernel");
    request.version = ZString("17.02.03");
    InstallPackage(installer, request, false, false, 0.0f);
    // The third part of the version is dropped: "17.02.03" becomes "17.02", and the caption is
    // built from the same shortened text.
    EXPECT_EQ(host.installedVersion.ToStdString(), "17.02");
    EXPECT_EQ(host.versionCaption.ToStdString(), "Plugin v17.02");
}

TEST_F(PackageInstall, UserPresetPackageWithComponentsRecordsItemDetection) {
    const char xml[] = R"X(<package name="user_presets_byplugin" destination="%DEST%">
  <file name="SynthMB presets.xml" op="create" time="2024-03-09 09:05:07" content="1"/>
  <file name="Other presets.xml" op="create" time="2024-03-09 09:05:07" content="2"/>
</package>)X";
    ZPackageRequest request = Request("user_presets_byplugin", xml);
    // The list of components filters the files: "SynthMB presets.xml" belongs to a listed
    // component and is written, "Other presets.xml" belongs to none and is left out.
    request.components.Add(ZString("SynthMB"));
    InstallPackage(installer, request, false, false, 0.0f);
    ZXMLItem record;
    record.LoadFile(Z(temp.Sub("data/Uninstall/user_presets_byplugin.state")));
    EXPECT_EQ(record.GetAttributeText(ZHashedName("detectitems")).ToStdString(), "1");
    EXPECT_EQ(record.GetAttributeText(ZHashedName("detectitemsnoMBpostfix")).ToStdString(), "1");
    EXPECT_TRUE(EntryExists(temp.Sub("dest/SynthMB presets.xml")));
    EXPECT_FALSE(EntryExists(temp.Sub("dest/Other presets.xml")));
}

// A request's name becomes part of the record's file name, so a name with a path in it, or an
// empty one, must not be used as it is.
TEST_F(PackageInstall, RefusesUnsafePackageNames) {
    for (const char* name : {"../evil", "a/b", ""}) {
        ZPackageRequest request;
        request.name = Z(name);
        CatchZException([&] { InstallPackage(installer, request, true, false, 0.0f); });
    }
    // The place that "../evil" would lead to when joined to the record folder:
    // "data/Uninstall/../evil.state" is "data/evil.state".
    EXPECT_FALSE(EntryExists(temp.Sub("data/evil.state")));
}

// Each package puts a good entry before the stray one. If entries were checked one by one while
// installing, ok.txt would already be on disk when the stray entry is met, so its absence shows
// that the whole package is checked first.
TEST_F(PackageInstall, AnEntryOutsideTheDestinationFailsThePackageBeforeAnythingIsWritten) {
    temp.WriteFile("victim.txt", "precious");
    struct Case {
        const char* name;
        const char* entry; // the stray entry, after a good one
        // The entry name expected in the message. For the climbing folder that is the folder's own
        // name "..", not the file inside it, since the folder is already reason enough to refuse.
        const char* named;
    };
    const Case cases[] = {
        {"climbing", R"X(<file name="../escaped.txt" op="create" time="2024-03-09 09:05:07" content="x"/>)X",
         "../escaped.txt"},
        {"absolute",
         R"X(<file name="/tmp/absolute.txt" op="create" time="2024-03-09 09:05:07" content="x"/>)X",
         "/tmp/absolute.txt"},
        {"backslash", R"X(<file name="..\up.txt" op="create" time="2024-03-09 09:05:07" content="x"/>)X",
         "..\\up.txt"},
        {"a folder climbing",
         R"X(<dir name=".." op="create"><file name="up.txt" op="create" time="2024-03-09 09:05:07" content="x"/></dir>)X",
         ".."},
        {"a deletion outside", R"X(<file name="../victim.txt" op="delete"/>)X", "../victim.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = std::string(R"X(<package name="Extras" destination="%DEST%">
  <file name="ok.txt" op="create" time="2024-03-09 09:05:07" content="ok"/>)X") +
                          c.entry + "</package>";
        // The package name is the same in each round, so the file is written over. No round leaves
        // ok.txt or a record behind, which keeps the checks below valid for the next one.
        ZPackageRequest request = Request("Extras", xml);
        ZException e = CatchZException([&] { InstallPackage(installer, request, false, false, 0.0f); });
        EXPECT_EQ(e.GetCode(), kZErrRefused);
        EXPECT_NE(e.GetMessage().ToStdString().find(std::string("names the entry \"") + c.named + "\""),
                  std::string::npos)
            << e.GetMessage().ToStdString();
        EXPECT_FALSE(request.installed);
        EXPECT_FALSE(EntryExists(temp.Sub("escaped.txt")));
        EXPECT_FALSE(EntryExists(temp.Sub("up.txt")));
        EXPECT_FALSE(EntryExists(temp.Sub("dest/ok.txt")));
        EXPECT_FALSE(EntryExists(temp.Sub("data/Uninstall/Extras.state")));
        EXPECT_EQ(ReadFileBytes(temp.Sub("victim.txt")), "precious");
    }

    // A tampered record deletes nothing, outside the destination or in it.
    ZPackageRequest request = Request("Extras", R"X(<package name="Extras" destination="%DEST%">
  <file name="ok.txt" op="create" time="2024-03-09 09:05:07" content="ok"/></package>)X");
    // A proper install, needed for a genuine record with ok.txt in it, which is then given a
    // further entry by hand.
    InstallPackage(installer, request, false, false, 0.0f);
    ZXMLItem record;
    std::string recordPath = temp.Sub("data/Uninstall/Extras.state");
    record.LoadFile(Z(recordPath));
    // Added behind the genuine entry. An uninstall that checked entries only as it reached them
    // would delete ok.txt before it came to this one; the last line of the test shows that it does
    // not.
    ZXMLItem* entry = record.AddSubItem(ZString("file"));
    entry->SetAttribute(ZHashedName("name"), ZString("../victim.txt"));
    entry->SetAttribute(ZHashedName("op"), ZString("create"));
    record.SaveXMLFile(Z(recordPath), false);
    EXPECT_EQ(CatchZException([&] { InstallPackage(installer, request, true, false, 0.0f); }).GetCode(),
              kZErrRefused);
    EXPECT_EQ(ReadFileBytes(temp.Sub("victim.txt")), "precious");
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/ok.txt")), "ok");
}

TEST_F(PackageInstall, NothingIsWrittenOrRemovedThroughALinkBelowTheDestination) {
    const std::string xml = R"X(<package name="Linked" destination="%DEST%">
  <dir name="sub" op="create"><file name="a.txt" op="create" time="2024-03-09 09:05:07" content="a"/></dir>
  <file name="b.txt" op="create" time="2024-03-09 09:05:07" content="b"/>
</package>)X";
    std::string elsewhere = temp.MakeFolder("elsewhere");
    temp.WriteFile("elsewhere/a.txt", "theirs");
    temp.MakeFolder("dest");
    // The link stands exactly where the package wants its "sub" folder, so a.txt would be written
    // over the file of the same name in "elsewhere".
    ASSERT_EQ(::symlink(elsewhere.c_str(), temp.Sub("dest/sub").c_str()), 0);
    ZPackageRequest request = Request("Linked", xml);
    ZException e = CatchZException([&] { InstallPackage(installer, request, false, false, 0.0f); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "The folder " + temp.Sub("dest/sub") +
                                                " below the install folder " + temp.Sub("dest") +
                                                " is a link; nothing is installed or removed through it.");
    EXPECT_FALSE(request.installed);
    EXPECT_EQ(ReadFileBytes(elsewhere + "/a.txt"), "theirs");

    // Installed for real, then the folder is swapped for a link: the
    // uninstall removes nothing through it.
    ASSERT_EQ(::unlink(temp.Sub("dest/sub").c_str()), 0);
    InstallPackage(installer, request, false, false, 0.0f);
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/sub/a.txt")), "a");
    // The installed folder is moved away as a whole and a link to it put in its place. The path in
    // the record still leads to an existing a.txt, so only the check for links can keep the
    // uninstall from deleting it.
    ASSERT_EQ(::rename(temp.Sub("dest/sub").c_str(), temp.Sub("elsewhere/sub").c_str()), 0);
    ASSERT_EQ(::symlink(temp.Sub("elsewhere/sub").c_str(), temp.Sub("dest/sub").c_str()), 0);
    // The returned exception is not looked at, because what counts here is the state on disk
    // afterwards.
    CatchZException([&] { InstallPackage(installer, request, true, false, 0.0f); });
    EXPECT_EQ(ReadFileBytes(temp.Sub("elsewhere/sub/a.txt")), "a");
    EXPECT_TRUE(EntryExists(temp.Sub("elsewhere/sub")));
}

// Contrast with a linked folder, which makes the install fail: a link in the place of a file is
// handled as the thing to be replaced or removed, and the file it names keeps its bytes.
TEST_F(PackageInstall, ALinkWhereAFileGoesIsReplacedOrRemovedNeverFollowed) {
    const std::string xml = R"X(<package name="Files" destination="%DEST%">
  <file name="b.txt" op="create" time="2024-03-09 09:05:07" content="b"/>
</package>)X";
    std::string target = temp.WriteFile("elsewhere/target.txt", "theirs");
    temp.MakeFolder("dest");
    ASSERT_EQ(::symlink(target.c_str(), temp.Sub("dest/b.txt").c_str()), 0);
    ZPackageRequest request = Request("Files", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    struct stat info;
    // lstat looks at the entry itself. With stat the check for a regular file would also succeed
    // if the link were still there and led to one.
    ASSERT_EQ(::lstat(temp.Sub("dest/b.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/b.txt")), "b");
    EXPECT_EQ(ReadFileBytes(target), "theirs");

    // Puts a link back where the installed file was, so the uninstall meets a link at a path its
    // record lists as a file. The link has to go and its target has to stay.
    ASSERT_EQ(::unlink(temp.Sub("dest/b.txt").c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), temp.Sub("dest/b.txt").c_str()), 0);
    InstallPackage(installer, request, true, false, 0.0f);
    EXPECT_FALSE(EntryExists(temp.Sub("dest/b.txt")));
    EXPECT_EQ(ReadFileBytes(target), "theirs");
}

// The rule about links covers what lies below the install folder, not the folder itself: a user
// may have placed the whole folder elsewhere through a link, and the files then arrive in the real
// one.
TEST_F(PackageInstall, AnInstallFolderThatIsALinkIsInstalledInto) {
    std::string real = temp.MakeFolder("real-dest");
    ASSERT_EQ(::symlink(real.c_str(), temp.Sub("dest").c_str()), 0);
    ZPackageRequest request = Request("Through", R"X(<package name="Through" destination="%DEST%">
  <dir name="sub" op="create"><file name="a.txt" op="create" time="2024-03-09 09:05:07" content="a"/></dir>
</package>)X");
    InstallPackage(installer, request, false, false, 0.0f);
    EXPECT_EQ(ReadFileBytes(real + "/sub/a.txt"), "a");
}

// A destination counts only when it is one of the host's folders or lies below one. "elsewhere"
// exists and could be written to, but it is neither, so the install and the uninstall refuse it
// with the same message.
TEST_F(PackageInstall, DestinationsOutsideTheInstallFoldersAreRefused) {
    temp.WriteFile("elsewhere/keep.txt", "precious");
    std::string elsewhere = temp.Sub("elsewhere");
    std::string refused = "Refusing destination folder \"" + elsewhere + "\".";
    std::string head = "<package name=\"Stray\" destination=\"" + elsewhere + "\">";
    ZPackageRequest request = Request("Stray", head + "<file name=\"new.txt\" op=\"create\" time=\"" + kTime +
                                                   "\" content=\"x\"/></package>");
    EXPECT_EQ(CatchZException([&] { InstallPackage(installer, request, false, false, 0.0f); }).GetMessage(),
              Z(refused));
    EXPECT_FALSE(EntryExists(elsewhere + "/new.txt"));

    // A record that names it removes nothing there.
    temp.WriteFile("data/Uninstall/Stray.state", head + "<file name=\"keep.txt\" op=\"create\"/></package>");
    EXPECT_EQ(CatchZException([&] { InstallPackage(installer, request, true, false, 0.0f); }).GetMessage(),
              Z(refused));
    EXPECT_EQ(ReadFileBytes(elsewhere + "/keep.txt"), "precious");

    // A folder below an install folder is one too.
    ZPackageRequest below = Request("Below", R"X(<package name="Below" destination="%DEST%/sub/deeper">
  <file name="in.txt" op="create" time="2024-03-09 09:05:07" content="in"/></package>)X");
    InstallPackage(installer, below, false, false, 0.0f);
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/sub/deeper/in.txt")), "in");
}

// --- Components and destinations ---

TEST_F(PackageInstall, ComponentsFollowTheSwitchesAndCustomFolders) {
    auto root = ParseXml(R"X(<package name="my plugins">
  <copy name="X (VST3)" destination="%VST3%" currentpath="/old3"/>
  <copy name="X (AAX)" destination="%AAX%" currentpath="/oldaax"/>
  <copy name="X (VST3) (AAX)" destination="%VST3%"/>
  <copy name="Other" destination="%DEST%" enabled="1" currentpath="/keep"/>
</package>)X");
    // The root's name contains "plugins", so it goes by the VST switch and gets enabled "0". The
    // first copy goes by VST3 and takes the custom folder in place of "/old3"; the second goes by
    // AAX and is switched off, but keeps "/oldaax".
    installer.installVST = 0;
    installer.installAAX = 0;
    host.vst3CustomPath = ZString("/custom/vst3");
    UpdateSelectedComponentsAndPaths(installer, *root);
    ZXMLItem* copy = root->GetFirstSubItem();
    EXPECT_EQ(root->GetAttributeText(ZHashedName("enabled")).ToStdString(), "0");
    EXPECT_FALSE(root->HasAttribute(ZHashedName("currentpath")));
    EXPECT_EQ(copy->GetAttributeText(ZHashedName("currentpath")).ToStdString(), "/custom/vst3");
    copy = copy->GetNext();
    EXPECT_EQ(copy->GetAttributeText(ZHashedName("enabled")).ToStdString(), "0");
    EXPECT_EQ(copy->GetAttributeText(ZHashedName("currentpath")).ToStdString(), "/oldaax");
    copy = copy->GetNext();
    // Named "(VST3) (AAX)" and still enabled although AAX is off, so the VST3 mark is enough for a
    // copy that carries both.
    EXPECT_EQ(copy->GetAttributeText(ZHashedName("enabled")).ToStdString(), "1");
    copy = copy->GetNext();
    // "Other" carries none of the marks, so neither the switches nor the custom folders touch the
    // path it already has.
    EXPECT_EQ(copy->GetAttributeText(ZHashedName("currentpath")).ToStdString(), "/keep");
}

TEST_F(PackageInstall, PathSubstitutionExpandsNestedMacrosAndEndsOnSelfReference) {
    // Empties both arrays together, so that the names and values added below pair up from index 0.
    host.macroNames = ZStringArray();
    host.macroValues = ZStringArray();
    host.macroNames.Add(ZString("%A%"));
    host.macroValues.Add(ZString("%b%/a"));
    host.macroNames.Add(ZString("%B%"));
    host.macroValues.Add(ZString("/root"));
    // Names match whatever their case, and replaced text is searched again: "%a%/x" becomes
    // "%b%/a/x", and that becomes "/root/a/x".
    EXPECT_EQ(host.ApplyPathSubstitution(ZString("%a%/x")).ToStdString(), "/root/a/x");
    host.macroNames.Add(ZString("%LOOP%"));
    host.macroValues.Add(ZString("x%LOOP%"));
    // Each replacement brings the macro back with one more "x" before it, so replacing until
    // nothing is left would not end. The test asks only that the call returns with some text, not
    // how many rounds it makes.
    ZString result = host.ApplyPathSubstitution(ZString("%loop%"));
    EXPECT_GT(result.Length(), 0);
}

// --- Install plan ---

TEST_F(PackageInstall, OnlyOncePackageIsRegisteredAndThenSkipped) {
    const char xml[] = R"X(<package name="Foo-Bar 2.0" destination="%DEST%" onlyonce="1">
  <file name="a.txt" op="create" time="2024-03-09 09:05:07" content="a"/>
</package>)X";
    ZPackageRequest request = Request("FooBar", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    ZXMLItem reg;
    reg.LoadFile(host.registerFile);
    // The register keeps the name as an attribute with only its letters and digits: "Foo-Bar 2.0"
    // loses the dash, the space and the dot and becomes "FooBar20".
    EXPECT_EQ(reg.GetAttributeText(ZHashedName("FooBar20")).ToStdString(), "1");
    // Without this deletion a second install could not be told from a skipped one, as a.txt would
    // be there either way.
    ZFile::Delete(Z(temp.Sub("dest/a.txt")));
    InstallPackage(installer, request, false, false, 0.0f);
    EXPECT_FALSE(EntryExists(temp.Sub("dest/a.txt")));
}

TEST_F(PackageInstall, ExecuteRunsOnlyAnInstalledFileWithSplitArguments) {
    // The entities stand for line breaks, quotes and a ">", so the installed script prints each of
    // its arguments followed by "|" into out.txt in its working folder.
    const char xml[] = R"X(<package name="Tools" destination="%DEST%">
  <dir name="bin" op="create">
    <file name="run.sh" op="create" time="2024-03-09 09:05:07" content="#!/bin/sh&#10;printf '%s|' &quot;$@&quot; &gt; out.txt&#10;"/>
  </dir>
  <execute params="a  b">bin/run.sh</execute>
</package>)X";
    ZPackageRequest request = Request("Tools", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    // Two spaces between "a" and "b" make three arguments, "a", an empty one and "b", hence
    // "a||b|". The place of out.txt shows that the program runs in its own folder, "dest/bin".
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/bin/out.txt")), "a||b|");

    // A program the package did not install is refused.
    temp.WriteFile("dest/other.sh", "#!/bin/sh\ntouch ran\n");
    // other.sh exists in the install folder and would create "ran" there, but no entry of this
    // package put it there; being present on disk is not enough to be run.
    const char bad[] = R"X(<package name="Bad" destination="%DEST%"><execute>other.sh</execute></package>)X";
    ZPackageRequest badRequest = Request("Bad", bad);
    ZException e = CatchZException([&] { InstallPackage(installer, badRequest, false, false, 0.0f); });
    EXPECT_NE(e.GetMessage().ToStdString().find("Could not execute file"), std::string::npos);
    EXPECT_FALSE(EntryExists(temp.Sub("dest/ran")));
}

TEST(PackageInstallRecord, InstalledFilesKnowWholeNamesOnly) {
    ZPackageInstaller::InstalledFiles files;
    EXPECT_FALSE(files.Contains("/d/bin/run.sh"));
    // Chosen so that a loose comparison would fail: one name is the beginning of another, and two
    // end in the same "/a".
    for (const char* name : {"/d/bin/run.sh", "/d/bin/run.sh.bak", "/d/a", "/d/x/a"})
        files.Add(name);
    // The explicit length keeps the zero byte in the name; without it the string would end there.
    // Neither this name nor the shorter "/d/n" may be known afterwards.
    files.Add(std::string("/d/n\0ul", 6)); // the system would see "/d/n"
    struct Case {
        std::string name;
        bool known;
    } cases[] = {
        {"/d/bin/run.sh", true},
        {"/d/bin/run.sh.bak", true},
        {"/d/a", true},
        {"/d/x/a", true},
        {"/d/bin/run", false},
        {"/bin/run.sh", false},
        {"/d/bin", false},
        {"d/a", false},
        {"/a", false},
        {"/d/x", false},
        {"", false},
        {"/d/n", false},
        {std::string("/d/n\0ul", 6), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files.Contains(c.name), c.known) << c.name;
    files.Clear();
    EXPECT_FALSE(files.Contains("/d/a"));
}

// --- File operations ---

TEST_F(PackageInstall, IgnoreSubDirsFlattensFoldersWithoutDots) {
    // A folder without a dot in its name is dropped from the path, so Presets/p.txt arrives as
    // p.txt. Plugin.vst3 has a dot and is kept whole, including "Contents" inside it, which has
    // none. "Later" comes after it to show that flattening resumes once the dotted folder is left.
    const char xml[] = R"X(<package name="Extras" destination="%DEST%" ignoresubdirs="1">
  <dir name="Presets" op="create"><file name="p.txt" op="create" time="2024-03-09 09:05:07" content="p"/></dir>
  <dir name="Plugin.vst3" op="create">
    <dir name="Contents" op="create"><file name="m.so" op="create" time="2024-03-09 09:05:07" content="m"/></dir>
  </dir>
  <dir name="Later" op="create"><file name="l.txt" op="create" time="2024-03-09 09:05:07" content="l"/></dir>
</package>)X";
    ZPackageRequest request = Request("Extras", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    EXPECT_TRUE(EntryExists(temp.Sub("dest/p.txt")));
    EXPECT_TRUE(EntryExists(temp.Sub("dest/Plugin.vst3/Contents/m.so")));
    EXPECT_TRUE(EntryExists(temp.Sub("dest/l.txt")));
    EXPECT_FALSE(EntryExists(temp.Sub("dest/Later")));
}

TEST_F(PackageInstall, CopiesMapExtensionsAndAaxBinariesGoInsideTheBundle) {
    const char xml[] = R"X(<package name="Plugins">
  <file name="Synth.bin" op="create" time="2024-03-09 09:05:07" content="b"/>
  <copy name="S (AAX)" destination="%AAX%"><extension src="bin" dst="aaxplugin"/></copy>
</package>)X";
    // Leaves the AAX copy as the target under test, so the file has to go through the extension
    // mapping and the bundle layout.
    installer.installVST = 0;
    ZPackageRequest request = Request("Plugins", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    // The mapping turns Synth.bin into Synth.aaxplugin, and that name is used twice: for the
    // bundle folder and for the binary under Contents/x64.
    EXPECT_EQ(ReadFileBytes(temp.Sub("aax/Synth.aaxplugin/Contents/x64/Synth.aaxplugin")), "b");
    InstallPackage(installer, request, true, false, 0.0f);
    // The uninstall works out the same path again and also removes the folders it leaves empty, up
    // to the bundle itself.
    EXPECT_FALSE(EntryExists(temp.Sub("aax/Synth.aaxplugin")));
}

TEST_F(PackageInstall, RewritableZeroLeavesExistingFilesAndIdenticalFilesAreSkipped) {
    const char xml[] = R"X(<package name="Extras" destination="%DEST%">
  <dir name="keep" op="create" rewritable="0">
    <file name="k.txt" op="create" time="2024-03-09 09:05:07" content="new"/>
    <file name="state.zDevice" op="create" time="2024-03-09 09:05:07" content="new"/>
  </dir>
  <file name="same.txt" op="update" time="2024-03-09 09:05:07" content="same"/>
</package>)X";
    temp.WriteFile("dest/keep/k.txt", "old");
    temp.WriteFile("dest/keep/state.zDevice", "old");
    // As long as the entry's "same" (4 bytes) but in capitals, so the content afterwards tells
    // whether the file was skipped or written again.
    temp.WriteFile("dest/same.txt", "SAME");
    ZDateTime time = ZDateTime::FromText(ZString(kTime));
    // Has to come after the file is written, since writing sets the modification time to the
    // present.
    ZFile::SetFileTimes(Z(temp.Sub("dest/same.txt")), nullptr, &time, nullptr);
    ZPackageRequest request = Request("Extras", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/keep/k.txt")), "old");
    // The folder's rewritable="0" protects k.txt, but a .zDevice file is replaced all the same.
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/keep/state.zDevice")), "new");
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/same.txt")), "SAME"); // same time and size: current
    EXPECT_EQ(installer.doneFiles, 2);

    // The same time with another size is rewritten after a note.
    temp.WriteFile("dest/same.txt", "SAME+");
    ZFile::SetFileTimes(Z(temp.Sub("dest/same.txt")), nullptr, &time, nullptr);
    InstallPackage(installer, request, false, false, 0.0f);
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/same.txt")), "same");
    EXPECT_TRUE(Logged(host,
                       "        Note: file size is not matching, installed 4, current 5. Proceeding with "
                       "installation."));
}

TEST_F(PackageInstall, ExistingPresetFilesAreMergedThroughTheMerger) {
    const char xml[] = R"X(<package name="Extras" destination="%DEST%">
  <file name="Zpresets.xml" op="create" time="2024-03-09 09:05:07" content="shipped"/>
  <file name="new presets.xml" op="create" time="2024-03-09 09:05:07" content="fresh"/>
</package>)X";
    temp.WriteFile("dest/Zpresets.xml", "user");
    // The host gets only the address of this local object, so the installs that use it have to run
    // inside this test.
    ZPresetMerger merger;
    host.presetMerger = &merger;
    ZPackageRequest request = Request("Extras", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    ASSERT_EQ(merger.calls.Count(), 1);
    // The call is recorded as the path and the number of bytes offered: "shipped" has 7. This
    // merger changes nothing on disk, so the file still reads "user", which shows that the
    // installer did not write it directly. The second presets file did not exist and is simply
    // created.
    EXPECT_EQ(merger.calls[0].ToStdString(), temp.Sub("dest/Zpresets.xml") + ":7");
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/Zpresets.xml")), "user");
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/new presets.xml")), "fresh");
}

// A non-empty folder where a file must go cannot be replaced: the retry box
// decides, whatever the user's rights (the tests run as root too).
TEST_F(PackageInstall, RetryBoxAnswersIgnoreRetryAndCancel) {
    const char xml[] = R"X(<package name="Extras" destination="%DEST%">
  <file name="blocked" op="create" time="2024-03-09 09:05:07" content="x"/>
  <file name="after.txt" op="create" time="2024-03-09 09:05:07" content="y"/>
</package>)X";
    // Creating the inner file makes "blocked" a folder with something in it.
    temp.WriteFile("dest/blocked/inside.txt", "z");
    ZPackageRequest request = Request("Extras", xml);

    // Answer 1 tries again and fails in the same way, which brings up a second box; answer 2
    // passes over the file and the install goes on to after.txt. That makes two boxes in all.
    host.boxAnswers = {1, 2}; // try again, then ignore
    InstallPackage(installer, request, false, false, 0.0f);
    EXPECT_EQ(BoxCount(host), 2);
    EXPECT_EQ(ReadFileBytes(temp.Sub("dest/after.txt")), "y");
    EXPECT_TRUE(Logged(host, "ERROR: File not open!"));

    // Removed so that its absence after the next run shows that the cancel stopped the install
    // before the second entry.
    ZFile::Delete(Z(temp.Sub("dest/after.txt")));
    // Answer 3 cancels, which reaches the caller as an exception instead of a skipped file.
    host.boxAnswers = {3};
    ZException e = CatchZException([&] { InstallPackage(installer, request, false, false, 0.0f); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Installation has been cancelled");
    EXPECT_FALSE(EntryExists(temp.Sub("dest/after.txt")));
    EXPECT_TRUE(EntryExists(temp.Sub("data/Uninstall/Extras.state")));
}

// "dest" is a file, so "dest/sub" cannot be made. That ends the install with an exception, unlike
// a single blocked file, which can be ignored through a box.
TEST_F(PackageInstall, AFileWhereTheDestinationFolderMustGoEndsThePlan) {
    temp.WriteFile("dest", "a file");
    const char xml[] = R"X(<package name="Extras" destination="%DEST%/sub">
  <file name="a.txt" op="create" time="2024-03-09 09:05:07" content="a"/>
</package>)X";
    ZPackageRequest request = Request("Extras", xml);
    ZException e = CatchZException([&] { InstallPackage(installer, request, false, false, 0.0f); });
    EXPECT_NE(e.GetMessage().ToStdString().find("Could not create path"), std::string::npos);
    EXPECT_FALSE(request.installed);
}

TEST_F(PackageInstall, UninstallSparesProtectedFoldersAndFoldersWithUserFiles) {
    // Four folders, one rule each: rewritable="0" and uninstall="0" both keep their files,
    // "shared" loses the installed file but stays because of the user's file, and "gone"
    // disappears because nothing is left in it.
    const char xml[] = R"X(<package name="Extras" destination="%DEST%">
  <dir name="fixed" op="create" rewritable="0">
    <file name="f.txt" op="create" time="2024-03-09 09:05:07" content="f"/>
  </dir>
  <dir name="kept" op="create" uninstall="0">
    <file name="k.txt" op="create" time="2024-03-09 09:05:07" content="k"/>
  </dir>
  <dir name="shared" op="create">
    <file name="s.txt" op="create" time="2024-03-09 09:05:07" content="s"/>
  </dir>
  <dir name="gone" op="create">
    <file name="g.txt" op="create" time="2024-03-09 09:05:07" content="g"/>
  </dir>
</package>)X";
    ZPackageRequest request = Request("Extras", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    temp.WriteFile("dest/shared/user.txt", "mine");
    InstallPackage(installer, request, true, false, 0.0f);
    EXPECT_TRUE(EntryExists(temp.Sub("dest/fixed/f.txt")));
    EXPECT_TRUE(EntryExists(temp.Sub("dest/kept/k.txt")));
    EXPECT_FALSE(EntryExists(temp.Sub("dest/shared/s.txt")));
    EXPECT_TRUE(EntryExists(temp.Sub("dest/shared/user.txt")));
    EXPECT_FALSE(EntryExists(temp.Sub("dest/gone")));
}

TEST_F(PackageInstall, AFontThatCannotBeReplacedIsSkippedWithoutABox) {
    const char xml[] = R"X(<package name="Extras" destination="%DEST%">
  <file name="face.ttf" op="create" time="2024-03-09 09:05:07" content="font"/>
</package>)X";
    temp.WriteFile("dest/face.ttf/in-use", "x"); // cannot be deleted nor opened as a file
    ZPackageRequest request = Request("Extras", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    // The same obstacle brings up a box for an ordinary file. For a font the error is only logged,
    // and the package still counts as installed.
    EXPECT_EQ(BoxCount(host), 0);
    EXPECT_TRUE(Logged(host, "ERROR: File not open!"));
    EXPECT_TRUE(request.installed);
}

TEST_F(PackageInstall, DataRootInstallMovesOlderLayoutFiles) {
    // These three lie in the parent of the data root, where the older layout had them. One keeps
    // its name, StepSequencepresets.xml gains a leading "Z", and the third is a whole folder.
    temp.WriteFile("appdata/ZSynthpresets.xml", "old presets");
    temp.WriteFile("appdata/StepSequencepresets.xml", "steps");
    temp.WriteFile("appdata/ZTexturedStyles/s.txt", "style");
    // Makes the package's destination equal to the host's userDataRoot, the situation in which the
    // older files are moved.
    host.macroNames.Add(ZString("%ROOT%"));
    host.macroValues.Add(host.userDataRoot);
    const char xml[] = R"X(<package name="Data" destination="%ROOT%">
  <file name="d.txt" op="create" time="2024-03-09 09:05:07" content="d"/>
</package>)X";
    ZPackageRequest request = Request("Data", xml);
    InstallPackage(installer, request, false, false, 0.0f);
    EXPECT_EQ(ReadFileBytes(temp.Sub("appdata/Corvimont/ZSynthpresets.xml")), "old presets");
    EXPECT_EQ(ReadFileBytes(temp.Sub("appdata/Corvimont/ZStepSequencepresets.xml")), "steps");
    EXPECT_EQ(ReadFileBytes(temp.Sub("appdata/Corvimont/ZTexturedStyles/s.txt")), "style");
    EXPECT_FALSE(EntryExists(temp.Sub("appdata/ZTexturedStyles")));
}

TEST_F(PackageInstall, EngineItemIsInstalledThenUninstalledWithTheEngineSwitches) {
    enginetest::TestEngine engine;
    engine.state.work.interfaceSwitches[0].store(0); // no VST: only the VST3 copy
    ZEnginePackageHost engineHost(engine, engine.state.settings, engine.state.catalogue);
    // Takes over the fixture's folders and macros, so that the paths checked below are the same as
    // in the other tests. The engine's host has its own installer; the fixture's is not used here.
    engineHost.recordFolder = host.recordFolder;
    engineHost.macroNames = host.macroNames;
    engineHost.macroValues = host.macroValues;
    engineHost.vstPath = host.vstPath;
    ZPackageInstaller engineInstaller(engineHost);
    std::string file = BuildPackage(temp, "Plugins", kPlugins);
    ZPackageItem& item = engine.AddPackage("Plugins");

    InstallEnginePackage(engine, engine.state.work, engine.state.settings, engineInstaller, item, Z(file),
                         false, false, 0.25f);
    EXPECT_EQ(item.installed.load(), 1);
    // No download is current and no installation is marked as running once the call is over, so
    // the engine is ready for the next package.
    EXPECT_EQ(engine.state.work.currentDownload.load(), nullptr);
    EXPECT_EQ(engine.state.work.installationRunning.load(), 0);
    EXPECT_FALSE(EntryExists(temp.Sub("vst")));
    EXPECT_TRUE(EntryExists(temp.Sub("vst3/Synth.so")));
    // Compared as exact text, with the line break in front and no space between "package" and the
    // path.
    EXPECT_TRUE(engine.Logged("\nINSTALLING package" + file));
    EXPECT_EQ(engine.GetStatusText().ToStdString(),
              "Installation of " + file + " package finished successfully.");

    // The same item and file with the uninstall flag set. The VST switch is still off, so both
    // directions work on the VST3 copy.
    InstallEnginePackage(engine, engine.state.work, engine.state.settings, engineInstaller, item, Z(file),
                         true, false, 0.25f);
    EXPECT_EQ(item.installed.load(), 0);
    EXPECT_FALSE(EntryExists(temp.Sub("vst3/Synth.so")));
}

TEST(SafeNames, RelativeAndAbsoluteChecks) {
    EXPECT_EQ(CheckRelativePath(ZString("a/b.txt")), ZPathRefusal::None);
    // Two dots inside a name are ordinary characters; ".." is refused only where it is a whole
    // step of the path, at the start or in the middle.
    EXPECT_EQ(CheckRelativePath(ZString("a..b")), ZPathRefusal::None);
    EXPECT_NE(CheckRelativePath(ZString("..")), ZPathRefusal::None);
    EXPECT_NE(CheckRelativePath(ZString("a/../b")), ZPathRefusal::None);
    EXPECT_NE(CheckRelativePath(ZString("/etc/passwd")), ZPathRefusal::None);
    EXPECT_TRUE(IsSafeAbsoluteFolder(ZString("/home/u/.vst")));
    EXPECT_FALSE(IsSafeAbsoluteFolder(ZString("relative")));
    EXPECT_FALSE(IsSafeAbsoluteFolder(ZString("/a/../etc")));
}

} // namespace

// Sets up its own folder and host in each round instead of using the fixture, because each
// starting state needs an empty destination and a log that holds only its own lines.
TEST(PackageInstallFile, WhateverIsWhereTheFileGoesTheFileAndTheLogAreTheSame) {
    // What was at dest/sub/a.txt before; the install ends with the entry's
    // file, its time, the same lines logged in the same order, and whatever
    // a link named left untouched.
    enum class Before { Nothing, NoFolder, OlderFile, LinkToFile, DanglingLink };
    for (Before before :
         {Before::Nothing, Before::NoFolder, Before::OlderFile, Before::LinkToFile, Before::DanglingLink}) {
        SCOPED_TRACE((int)before);
        SetFileRetryPause(0);
        TempFolder temp;
        ZPackageHost host;
        host.vstPath = Z(temp.Sub("vst"));
        host.recordFolder = Z(temp.Sub("data/Uninstall"));
        host.userDataRoot = Z(temp.Sub("appdata/Corvimont"));
        host.registerFile = Z(temp.Sub("user/InstallerComponents.xml"));
        host.macroNames.Add(ZString("%DEST%"));
        host.macroValues.Add(Z(temp.Sub("dest")));
        ZPackageInstaller installer(host);
        const std::string path = temp.Sub("dest/sub/a.txt"),
                          target = temp.WriteFile("elsewhere/t.txt", "theirs");
        temp.MakeFolder("dest");
        if (before != Before::NoFolder) temp.MakeFolder("dest/sub");
        if (before == Before::OlderFile) temp.WriteFile("dest/sub/a.txt", "older bytes");
        if (before == Before::LinkToFile) {
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        }
        if (before == Before::DanglingLink) {
            // The link names a path that does not exist. Writing through it would create "gone",
            // which is why its absence is checked at the end.
            ASSERT_EQ(::symlink(temp.Sub("gone").c_str(), path.c_str()), 0);
        }
        ZPackageRequest request;
        request.name = ZString("Files");
        request.localFile = Z(BuildPackage(temp, "Files", R"X(<package name="Files" destination="%DEST%">
  <dir name="sub" op="create"><file name="a.txt" op="create" time="2024-03-09 09:05:07" content="new"/></dir>
</package>)X"));
        InstallPackage(installer, request, false, false, 0.0f);
        EXPECT_TRUE(request.installed);

        struct stat info;
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(ReadFileBytes(path), "new");
        ZDateTime written;
        ZFile::GetFileTimes(Z(path), nullptr, &written, nullptr);
        EXPECT_EQ(written.ToText().ToStdString(), kTime);
        EXPECT_EQ(ReadFileBytes(target), "theirs");
        EXPECT_FALSE(EntryExists(temp.Sub("gone")));

        std::vector<std::string> lines;
        bool inFile = false;
        for (int32_t i = 0; i < host.recorded.Count(); ++i) {
            const std::string line = host.recorded[i].ToStdString();
            // The order of these three steps keeps both ends of the block: the flag goes up before
            // the FILE line is tested for collection and comes down after the Success line has
            // been collected. Recorded items that are not log lines are passed over.
            if (line == "log:FILE \"" + path + "\" operation create") inFile = true;
            if (inFile && line.rfind("log:", 0) == 0) lines.push_back(line.substr(4));
            if (line == "log:    Success, closing the file") inFile = false;
        }
        std::vector<std::string> expected = {"FILE \"" + path + "\" operation create"};
        // A link is removed before anything else, and from then on the log reads as if nothing had
        // been there: "exists=0" and no deletion.
        if (before == Before::LinkToFile || before == Before::DanglingLink)
            expected.push_back("    Removing the link " + path);
        if (before == Before::OlderFile) {
            expected.push_back("    File exists=1 rewritable=1 mergepresets=0");
            expected.push_back("    Pre-deleting file " + path);
        } else {
            // Logged whether or not the folder is already there, since the Nothing and NoFolder
            // rounds expect the same line. Only an existing file goes without it.
            expected.push_back("    Creating directory " + temp.Sub("dest/sub"));
            expected.push_back("    File exists=0 rewritable=1 mergepresets=0");
        }
        expected.push_back("    Rewriting file " + path);
        // The 3 is the number of bytes in "new".
        for (const char* line :
             {"    File successfully created", "    Writing file 3", "    Success, closing the file"})
            expected.push_back(line);
        EXPECT_EQ(lines, expected);
    }
    SetFileRetryPause(100);
}

TEST(LogLines, ALineOfPartsIsThePartsOneAfterAnother) {
    // Narrow (with a Latin-1 byte) and wide parts, empty ones, lines that fit
    // the string's own room and lines that need a block.
    const ZString wide = Z("wide \xE2\x82\xAC part");
    // N keeps the text narrow, with the accented letter as the single byte E9, whereas Z is given
    // the euro sign above as UTF-8.
    const ZString narrow = testsupport::N("narrow \xE9 part");
    const ZString empty;
    // 70 letters and one accented letter, 71 characters in all, make this a line too long for the
    // string's own room.
    const ZString longWide = Z(std::string(70, 'w') + "\xC3\xA9");
    // Builds the expected text by appending part after part and compares it in three ways, since a
    // wrong length or a wrong mix of narrow and wide could slip past the comparison of converted
    // text alone.
    auto expectLine = [](std::initializer_list<ZTextRef> parts) {
        ZString expected;
        for (const ZTextRef& part : parts)
            expected.Append(part);
        const ZString line = packageinstall::LogLine(parts);
        EXPECT_EQ(line.Length(), expected.Length());
        EXPECT_EQ(line.ToStdString(), expected.ToStdString());
        EXPECT_TRUE(line == expected);
    };
    expectLine({});
    expectLine({empty});
    expectLine({"a"});
    expectLine({"    Rewriting file ", wide});
    expectLine({narrow, empty, wide, "x", narrow});
    // The lengths are given by hand and count bytes: "caf", E9 and the space make 5.
    expectLine({ZTextRef("caf\xE9 ", 5), wide, ZTextRef("\xFF", 1)});
    expectLine({longWide, " ", narrow});
    expectLine({"    File exists=", ZTextRef("1", 1), " rewritable=", ZTextRef("0", 1),
                " mergepresets=", ZTextRef("1", 1)});
}

TEST(LinkChecks, EveryStepsBytesAreWhatTheCodecMakesOfIt) {
    // ASCII runs of 16 and more take the quick way; the first other
    // character anywhere, a Latin-1 byte of narrow text, a pair or a lone
    // surrogate send the whole step through the codec.
    std::vector<ZString> paths;
    // 61 characters, so three full runs of 16 and a rest of 13 are covered.
    const std::string ascii = "/home/user/.local/opt/Maker/Pack/d12/file-name_0123456789.bin";
    paths.push_back(Z(ascii));
    paths.push_back(testsupport::N(ascii));
    // Places the odd character at the start, inside a run, on both sides of the limits at 16 and
    // 32, and at the very end, where a mistake in the handover between the quick way and the codec
    // would show.
    for (size_t at : {size_t(0), size_t(7), size_t(15), size_t(16), size_t(17), size_t(31), size_t(32),
                      ascii.size() - 1}) {
        std::string withLatin1 = ascii;
        withLatin1[at] = '\xE9';
        paths.push_back(testsupport::N(withLatin1));
        // The first two are single units in UTF-16, U+1D11E is a surrogate pair, and the last two
        // are a high and a low surrogate standing alone, which form no character.
        for (const std::u16string& other :
             {std::u16string(u"\u00E9"), std::u16string(u"\u20AC"), std::u16string(u"\U0001D11E"),
              std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDC00))}) {
            ZString wide = Z(ascii.substr(0, at));
            wide.Append(testsupport::Wide(other.c_str()));
            wide.Append(Z(ascii.substr(at + 1)));
            paths.push_back(wide);
        }
    }
    // Narrow text of the program itself, Latin-1 bytes among it.
    for (const ZString& literal :
         {ZString("/home/user/.local/opt/Maker/Pack/d12/file-name_0123456789.bin"),
          ZString("\xE9/home/user/.local/opt/Maker/Pack/d12/file-name_0123456789.bin"),
          ZString("/home/user/.loca\xE9/opt/Maker/Pack/d12/file-name_0123456789.bin"),
          ZString("/home/user/.local/\xE9pt/Maker/Pack/d12/file-name_0123456789.bin"),
          ZString("/home/user/.local/opt/Maker/Pack/d12/file-name_0123456789.bi\xFF")}) {
        // These cases are meant for text that is held narrow; if a literal were stored wide, they
        // would repeat the ones above without anyone noticing.
        ASSERT_TRUE(literal.IsNarrow());
        paths.push_back(literal);
    }
    // Takes each path at each length from 0 to the full one, so the text ends before, at and
    // behind the odd character. PathBytes must agree with cutting first and converting afterwards.
    for (const ZString& path : paths)
        for (int32_t n = 0; n <= path.Length(); ++n)
            ASSERT_EQ(packageinstall::PathBytes(path, n), path.Left(n).ToStdString())
                << path.ToStdString() << " up to " << n;
}

TEST(LinkChecks, OnlyFoldersNobodyElseCanSwapAreNotLookedAtAgain) {
    TempFolder temp;
    const std::string root = temp.MakeFolder("root");
    std::set<std::string> remembered;
    // One set serves the whole test, so folders remembered by an earlier call affect the later
    // ones. The result is true when the folders leading to the file exist and false when one is
    // missing; a link throws.
    auto check = [&](const std::string& relative) {
        return packageinstall::RefuseLinksBelow(Z(root), Z(root + "/" + relative), false, &remembered);
    };
    // The temporary folder's own ancestors decide whether anything is
    // remembered here; what others may change never is.
    temp.MakeFolder("root/mine/deeper");
    ::chmod(temp.Sub("root/mine").c_str(), 0755);
    EXPECT_TRUE(check("mine/deeper/f.bin"));
    // Used as the measure for the table below: where the ancestors of the temporary folder can be
    // changed by others, no case expects to be remembered.
    const bool chainIsPrivate = remembered.count(root + "/mine/deeper") != 0;
    if (chainIsPrivate) {
        EXPECT_TRUE(remembered.count(root + "/mine"));
    }

    struct Case {
        const char* folder; // below root, made with the parent's mode
        mode_t parentMode;
        bool othersOwnParent; // the parent given to another user (only as the superuser)
        bool rememberedWhenPrivate;
    };
    // What counts is who could rename "sub" in its parent. With 0777 anyone can and with 0775 the
    // group can; with 01777 the sticky bit leaves it to the owners, and 0755 to the parent's
    // owner. That is no help when the parent belongs to another user, as in the last case.
    const Case cases[] = {{"open/sub", 0777, false, false},
                          {"group/sub", 0775, false, false},
                          {"sticky/sub", 01777, false, true},
                          {"closed/sub", 0755, false, true},
                          {"theirs/sub", 0755, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = temp.MakeFolder(std::string("root/") + c.folder);
        const std::string parent = folder.substr(0, folder.rfind('/'));
        // Set explicitly, because the mode given when a folder is made is cut by the process's
        // umask.
        ASSERT_EQ(::chmod(parent.c_str(), c.parentMode), 0);
        // Giving a folder away takes the superuser's rights, so for other users, or where the
        // change fails, this case is passed over.
        if (c.othersOwnParent && (::geteuid() != 0 || ::chown(parent.c_str(), 65534, 65534) != 0)) continue;
        EXPECT_TRUE(check(std::string(c.folder) + "/f.bin"));
        EXPECT_EQ(remembered.count(folder) != 0, chainIsPrivate && c.rememberedWhenPrivate);
        // A folder not remembered is looked at each time: swapped for a
        // link, it is refused.
        if (!remembered.count(folder)) {
            // Tried only for folders that were not remembered, as a remembered one is not looked
            // at again and the swap would go unnoticed. On a machine where nothing is remembered,
            // all cases go through here.
            ASSERT_EQ(::rename(folder.c_str(), (folder + ".moved").c_str()), 0);
            ASSERT_EQ(::symlink((folder + ".moved").c_str(), folder.c_str()), 0);
            EXPECT_THROW(check(std::string(c.folder) + "/f.bin"), ZException);
        }
        (void)!::chown(parent.c_str(), ::geteuid(), ::getegid());
        ::chmod(parent.c_str(), 0755);
    }
    // Paths that are not plain are never remembered.
    remembered.clear();
    EXPECT_TRUE(
        packageinstall::RefuseLinksBelow(Z(root), Z(root + "//mine/deeper/f.bin"), false, &remembered));
    EXPECT_TRUE(remembered.empty());
    // A missing folder is not there, remembered or not.
    EXPECT_FALSE(check("missing/f.bin"));
}

TEST(LinkChecks, OnlyPathsBelowTheRootAreLookedAt) {
    // A link below the root, and one beside it in a folder whose name the
    // root's begins: refused only where the path lies below the root.
    TempFolder temp;
    const std::string root = temp.MakeFolder("r\xC3\xA9");
    temp.MakeFolder("elsewhere");
    // Begins with the root's full name and has one more letter, so a comparison that does not ask
    // for a slash after the root would take it for a folder below.
    temp.MakeFolder("r\xC3\xA9x");
    ASSERT_EQ(::symlink(temp.Sub("elsewhere").c_str(), (root + "/ln").c_str()), 0);
    ASSERT_EQ(::symlink(temp.Sub("elsewhere").c_str(), temp.Sub("r\xC3\xA9x/ln").c_str()), 0);
    std::string upper = root;
    // The name ends in three bytes, "r" and the two of the accented letter, so this changes the
    // "r". The spelling then differs only in case and must not count as the same root.
    upper[upper.size() - 3] = 'R';
    struct Case {
        ZString root;
        std::string path;
        bool refused;
    };
    const Case cases[] = {
        {Z(root), root + "/ln/f.bin", true},
        {Z(root + "/"), root + "/ln/f.bin", true},
        {ZString(), root + "/ln/f.bin", true},    // below "/"
        {ZString("/"), root + "/ln/f.bin", true}, // a narrow root before a wide path
        {ZString("/nowhere-of-the-test"), root + "/ln/f.bin", false},
        {Z(root), root + "x/ln/f.bin", false},
        {Z(root + "/"), root + "x/ln/f.bin", false},
        {Z(upper), root + "/ln/f.bin", false},
        {Z(root), root, false},
        {Z(root), root + "/", false},
        {Z(root + "/ln"), root + "/ln/f.bin", false}, // the root itself is not looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.ToStdString() + " " + c.path);
        for (bool remembering : {false, true}) {
            // A fresh set for each call, so no result can come from an earlier one. With and
            // without a set, the answer has to be the same.
            std::set<std::string> folders;
            std::set<std::string>* remembered = remembering ? &folders : nullptr;
            if (c.refused)
                EXPECT_THROW(packageinstall::RefuseLinksBelow(c.root, Z(c.path), false, remembered),
                             ZException);
            else
                EXPECT_FALSE(packageinstall::RefuseLinksBelow(c.root, Z(c.path), false, remembered));
        }
    }
}
