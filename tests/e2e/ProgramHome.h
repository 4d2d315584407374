#pragma once
// The ground of every road: a temporary home with its XDG folders (the
// runtime folder among them) and no display, the demo catalogue served by
// nginx on a loopback port, "SettingsPackage.xml" seeded with the server
// and the VST folder, and the program run as a child in that home.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/ChildProgram.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempFolder.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace e2e {

class ProgramHome : public ::testing::Test {
protected:
    ProgramHome();
    void SetUp() override;

    // Starts nginx on the served folder, then writes the catalogue there
    // (its addon list names nginx's host).
    void ServeCatalogue(democatalogue::DemoCatalogueOptions options = {},
                        testsupport::NginxOptions nginxOptions = {});
    // Stops nginx: nothing listens on its port any more.
    void StopServer() { nginx.reset(); }
    std::string Host() const { return host; }

    // "SettingsPackage.xml" with "ServerHost", the VST folder and the extra
    // attributes (name, value).
    void SeedSettings(const std::vector<std::pair<std::string, std::string>>& extra = {});

    // The environment of every run: the temporary home and its XDG folders,
    // no DISPLAY or WAYLAND_DISPLAY; the sanitizers' options are passed on.
    std::vector<std::string> Environment() const;
    // Starts the program; the caller waits for it.
    std::unique_ptr<ChildProgram> Start(const std::vector<std::string>& arguments) const;
    // Runs the program to its end.
    ChildResult Run(const std::vector<std::string>& arguments) const;

    // Where an installed file of the catalogue lands in this home.
    std::string Resolve(const democatalogue::DemoInstalledFile& file) const;
    // Every file of the package is in place, byte for byte.
    void ExpectInstalled(const democatalogue::DemoPackage& package) const;
    const democatalogue::DemoPackage& Package(const std::string& name) const;
    const democatalogue::DemoPackage& Effects() const;

    std::string LogText() const;
    // The log's lines without their CR LF.
    std::vector<std::string> LogLines() const;
    bool LogHasLine(const std::string& line) const;
    // The log runs from the run's first line ("Argument count N") to its
    // last, "Closing the Tessaray, error code: code".
    void ExpectWholeLog(size_t argumentCount, int code) const;
    // A root attribute of a settings file; "(none)" when absent.
    std::string Setting(const std::string& file, const std::string& key) const;
    // An attribute of the "item" element named name in a settings file;
    // "(none)" when absent.
    std::string ItemSetting(const std::string& file, const std::string& name, const std::string& key) const;
    std::string Record(const democatalogue::DemoPackage& package) const;
    // The ".md5" files below the data folder.
    std::vector<std::string> DigestListsLeft() const;
    // Every file and folder below the destinations with its size and MD5.
    std::map<std::string, std::string> Destinations() const;
    // Lines of stderr not written by the headless window system.
    static std::vector<std::string> ForeignErrLines(const std::string& err);
    // The server's requests for path.
    std::vector<testsupport::NginxRequest> RequestsFor(const std::string& path) const;

    testsupport::TempFolder temp;
    std::string home, dataFolder, vst, vst3, destination, userPresets, aax, served;
    democatalogue::DemoCatalogue catalogue;
    std::unique_ptr<testsupport::NginxServer> nginx;
    std::string host;
};

bool Exists(const std::string& path);
bool Contains(const std::string& text, const std::string& part);

} // namespace e2e
