/*
 * Gives each test a throwaway home, a local server and helpers to run the program and inspect what
 * it left behind. SetUp fixes the paths, ServeCatalogue fills in the host and the catalogue, and
 * SeedSettings writes that host into the settings, so the three go in this order. Start and Run
 * launch the program with an environment built from the same home. The other helpers read the log,
 * the settings, the installed files and the server's requests for the tests to check.
 */
#include "tests/e2e/ProgramHome.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "io/ZXMLItem.h"

namespace e2e {

namespace fs = std::filesystem;
using democatalogue::DemoInstalledFile;
using democatalogue::DemoPackage;

bool Exists(const std::string& path) {
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

ProgramHome::ProgramHome() = default;

void ProgramHome::SetUp() {
    // The skip returns from SetUp here, and the test body does not run.
    if (testsupport::NginxServer::FindBinary().empty())
        GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh)";
    home = temp.MakeFolder("home");
    temp.MakeFolder("home/run");
    ::chmod(temp.Sub("home/run").c_str(), 0700);
    temp.MakeFolder("home/tmp");
    temp.MakeFolder("output");
    // From here to aax these are only names. The folders are not made, so a test can tell what the
    // program itself created.
    dataFolder = home + "/.config/Corvimont/Downloader";
    vst = home + "/vst";
    vst3 = home + "/.vst3";
    destination = home + "/.local/opt/Corvimont";
    userPresets = home + "/.config/Corvimont/User Presets";
    aax = home + "/.config/Corvimont/AAX";
    served = temp.MakeFolder("served");
}

void ProgramHome::ServeCatalogue(democatalogue::DemoCatalogueOptions options,
                                 testsupport::NginxOptions nginxOptions) {
    // The server comes first because its host and port must be known before the catalogue that
    // names them is written.
    nginx = std::make_unique<testsupport::NginxServer>(served, nginxOptions);
    host = nginx->HostAndPort();
    options.server = host;
    catalogue = democatalogue::WriteDemoCatalogue(served, options);
}

void ProgramHome::SeedSettings(const std::vector<std::pair<std::string, std::string>>& extra) {
    // Names and values go in as they are, so a caller passes text already fit for an XML
    // attribute: the pair SilentTimeoutSeconds and 2 becomes SilentTimeoutSeconds="2".
    std::string xml =
        "<TessarayPackagesSettings ServerHost=\"" + host + "\" VST64PluginsPath=\"" + vst + "\"";
    for (const auto& [name, value] : extra)
        xml += " " + name + "=\"" + value + "\"";
    temp.WriteFile("home/.config/Corvimont/Downloader/SettingsPackage.xml", xml + "/>\n");
}

std::vector<std::string> ProgramHome::Environment() const {
    std::vector<std::string> env = {"HOME=" + home,
                                    "XDG_CONFIG_HOME=" + home + "/.config",
                                    "XDG_DATA_HOME=" + home + "/.local/share",
                                    "XDG_CACHE_HOME=" + home + "/.cache",
                                    "XDG_RUNTIME_DIR=" + home + "/run",
                                    "TMPDIR=" + home + "/tmp",
                                    "PATH=/usr/bin:/bin",
                                    "LANG=C.UTF-8"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

std::unique_ptr<ChildProgram> ProgramHome::Start(const std::vector<std::string>& arguments) const {
    // The output folder lies beside home, not in it, so the captured stdout and stderr do not mix
    // with the program's own files.
    return std::make_unique<ChildProgram>(TESSARAY_PROGRAM, arguments, Environment(), temp.Sub("output"));
}

ChildResult ProgramHome::Run(const std::vector<std::string>& arguments) const {
    // The temporary child object lives until the end of this statement, long enough for Wait to
    // return its result by value.
    return Start(arguments)->Wait();
}

std::string ProgramHome::Resolve(const DemoInstalledFile& file) const {
    // The table holds pointers to members, not paths, so one static copy serves every fixture
    // object although each has its own temporary home. A file a.dll with destination {vst3}
    // resolves to .vst3/a.dll below home.
    static const std::map<std::string, std::string ProgramHome::*> folders = {
        {"", &ProgramHome::vst},
        {"{vst3}", &ProgramHome::vst3},
        {"{destination}", &ProgramHome::destination},
        {"{userpresets}", &ProgramHome::userPresets},
        {"{aax}", &ProgramHome::aax}};
    auto found = folders.find(file.destination);
    if (found == folders.end()) {
        // This marks the test as failed but lets it go on with an empty path.
        ADD_FAILURE() << "unknown destination " << file.destination;
        return "";
    }
    return this->*(found->second) + "/" + file.path;
}

void ProgramHome::ExpectInstalled(const DemoPackage& package) const {
    for (const DemoInstalledFile& file : package.files) {
        std::string path = Resolve(file);
        SCOPED_TRACE(package.name + ": " + path);
        // A missing file ends this function, so the package's later files go unchecked, while the
        // calling test continues.
        ASSERT_TRUE(fs::is_regular_file(path));
        std::string bytes = testsupport::ReadFileBytes(path);
        EXPECT_EQ((int64_t)bytes.size(), file.size);
        EXPECT_EQ(democatalogue::Md5Hex(bytes), file.md5);
        if (!file.bytes.empty()) {
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files' whole
            // contents.
            EXPECT_TRUE(bytes == file.bytes);
        }
    }
}

const DemoPackage& ProgramHome::Package(const std::string& name) const {
    const DemoPackage* package = catalogue.Find(name);
    if (!package) throw std::runtime_error("no package " + name);
    return *package;
}

// The reference points into catalogue, so it must not be used after another ServeCatalogue call
// replaces that.
const DemoPackage& ProgramHome::Effects() const {
    for (const DemoPackage& package : catalogue.packages)
        if (package.sharedEffects) return package;
    throw std::runtime_error("no effects package");
}

std::string ProgramHome::LogText() const {
    return testsupport::ReadFileBytes(dataFolder + "/log.txt");
}

std::vector<std::string> ProgramHome::LogLines() const {
    std::vector<std::string> lines;
    std::string text = LogText();
    // Only CR LF ends a line; a lone LF stays in the text. "A\r\n\nB\r\n" gives "A" and "\nB",
    // with no empty line at the end. Text without a final CR LF still yields its last line, and
    // the step of 2 then ends the loop.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Compares whole lines, so "Argument count 1" does not match "Argument count 12". A line logged
// with a leading LF is found with or without it in the argument.
bool ProgramHome::LogHasLine(const std::string& line) const {
    for (const std::string& logged : LogLines())
        if (logged == line || logged == "\n" + line) return true;
    return false;
}

void ProgramHome::ExpectWholeLog(size_t argumentCount, int code) const {
    std::vector<std::string> lines = LogLines();
    // front and back are undefined on an empty vector, so a missing or empty log has to stop here.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Argument count " + std::to_string(argumentCount)) << LogText();
    EXPECT_EQ(lines.back(), "\nClosing the Tessaray, error code: " + std::to_string(code)) << LogText();
}

std::string ProgramHome::Setting(const std::string& file, const std::string& key) const {
    ZXMLItem root;
    root.LoadFile(ZString::FromUTF8(dataFolder + "/" + file));
    return root.GetAttributeText(ZHashedName::FromNarrow(key.c_str()), ZString("(none)")).ToStdString();
}

std::string ProgramHome::ItemSetting(const std::string& file, const std::string& name,
                                     const std::string& key) const {
    ZXMLItem root;
    root.LoadFile(ZString::FromUTF8(dataFolder + "/" + file));
    ZXMLItem* item = root.FindSubItemWithAttribute(ZString("item"), ZHashedName("name"),
                                                   ZVariant(ZString::FromUTF8(name)));
    // A missing item and a missing attribute give the same answer, so a test cannot tell them
    // apart by it.
    if (!item) return "(none)";
    return item->GetAttributeText(ZHashedName::FromNarrow(key.c_str()), ZString("(none)")).ToStdString();
}

std::string ProgramHome::Record(const DemoPackage& package) const {
    return dataFolder + "/Uninstall/" + package.name + ".state";
}

std::vector<std::string> ProgramHome::DigestListsLeft() const {
    std::vector<std::string> found;
    // The iterator throws on a folder that does not exist, and a run may not have made this one.
    if (!fs::exists(dataFolder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(dataFolder))
        if (entry.path().extension() == ".md5") found.push_back(entry.path().string());
    return found;
}

std::map<std::string, std::string> ProgramHome::Destinations() const {
    std::map<std::string, std::string> found;
    // A regular file maps to its MD5 and anything else to the word folder, while absent
    // destinations get no entry. Comparing the maps from before and after a run therefore shows
    // additions, removals and changed contents.
    for (const std::string& folder : {vst, vst3, destination, userPresets, aax}) {
        if (!fs::exists(folder)) continue;
        found[folder] = "folder";
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            found[entry.path().string()] =
                entry.is_regular_file() ? democatalogue::Md5Hex(testsupport::ReadFileBytes(entry.path()))
                                        : "folder";
    }
    return found;
}

std::vector<std::string> ProgramHome::ForeignErrLines(const std::string& err) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < err.size();) {
        size_t end = err.find('\n', start);
        if (end == std::string::npos) end = err.size();
        std::string line = err.substr(start, end - start);
        start = end + 1;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. Empty lines are dropped too.
        if (!line.empty() && line.rfind("Headless window-system: ", 0) != 0) lines.push_back(line);
    }
    return lines;
}

std::vector<testsupport::NginxRequest> ProgramHome::RequestsFor(const std::string& path) const {
    std::vector<testsupport::NginxRequest> found;
    // Needs a running server, as StopServer leaves nginx null. Paths must match exactly, so
    // requests for a package's .md5 list are not counted as requests for the package.
    for (const testsupport::NginxRequest& request : nginx->Requests())
        if (request.path == path) found.push_back(request);
    return found;
}

} // namespace e2e
