// The road of one catalogue: connection test, installer definition, addon
// list, path macros, package database and package definitions, from a served
// download tree and from an override folder.

#include <gtest/gtest.h>

#include <string>

#include "installer/ZInstallerDefinition.h"
#include "installer/ZPackageDefinitions.h"
#include "installer/ZServerClient.h"
#include "io/ZMemoryStream.h"
#include "tests/installer/InstallerTestEnv.h"
#include "tests/support/TestHttpServer.h"

namespace installertest {
namespace {

using testsupport::TestHttpServer;

// Of the four "files" entries only three become packages, because the last one climbs out of the
// tree with ".." and must be refused. The two Kernel entries differ in their architecture limits,
// so that CheckCatalogue() can see one disabled and the other enabled.
const char kDefinition[] =
    "<InstallerDefinition>"
    "<directory id=\"vst\" default=\"{userdocuments}/VST\" defaultprefix=\"{userdocuments}\"/>"
    "<directory id=\"destination\" default=\"x\" defaultprefix=\"\"/>"
    "<files path=\"RURIrirari/binx64\" name=\"Kernel\" archmax=\"avx2\"/>"
    "<files path=\"RURIrirari/binx64avx2\" name=\"Kernel\" archmin=\"avx2\"/>"
    "<files path=\"Plugins/Effects\"/>"
    "<files path=\"../../escape\"/>"
    "</InstallerDefinition>";

// A package name here is the path from the definition with each slash turned into an underscore.
// Plugins_Effects lists a release and then a beta with different sizes, which shows which entry
// supplies the version and which the size.
const char kDatabase[] =
    "<database>"
    "<packages name=\"RURIrirari_binx64\"><v version=\"17.00.00\" time=\"2024-03-01 00:00:00\"/></packages>"
    "<packages name=\"RURIrirari_binx64avx2\"><v version=\"17.00.00\" time=\"2024-03-01 "
    "00:00:00\"/></packages>"
    "<packages name=\"Plugins_Effects\">"
    "<v version=\"17.00.01\" size=\"4096\" time=\"2024-03-01 00:00:00\"/>"
    "<v version=\"17.01.00\" beta=\"1\" size=\"8192\" time=\"2024-04-01 00:00:00\"/>"
    "</packages>"
    "</database>";

class CatalogueRoadTest : public InstallerTest {
protected:
    // The root stands for the download folder itself, and the server text goes into the addon
    // list, from which the catalogue takes its download host. The definition is written in two
    // forms from the same text, so either one leads to the same packages.
    void WriteTree(const std::string& root, const std::string& server) {
        temp.WriteFile(root + "/ConnectionTest.pkgz", "ok");
        temp.WriteFile(root + "/ZInstallerDefinition.zbx", ZbxOf(kDefinition, true));
        temp.WriteFile(root + "/ZInstallerDefinition.install", kDefinition);
        temp.WriteFile(root + "/PRODUCTSX.xml",
                       "<products server=\"" + server +
                           "\"><item name=\"Strings\" url=\"/download/addons/Strings.zproduct\" "
                           "minversion=\"17.00\"/></products>");
        temp.WriteFile(root + "/ZINSTALLERDATABASE.xml", kDatabase);
        temp.WriteFile(root + "/Plugins/Effects/Plugins_Effects_17.00.01.pkgz.md5", "md5 lines");
    }

    void Start() { StartCatalogue(productList); }

    // The index follows the order of the accepted "files" entries. The result is dereferenced
    // unchecked, so it must be below the package count.
    ZPackageItem& Package(int32_t i) { return *state->catalogue.GetPackageItem(i); }

    void CheckCatalogue() {
        // A wrong count leaves this function at once, before Package() is asked for an index that
        // does not exist.
        ASSERT_EQ(state->catalogue.packageItems.Count(), 3);
        EXPECT_TRUE(LogHasLine("Refused the package path \"../../escape\" of the installer definition."));
        EXPECT_EQ(Package(0).catalogueElement->GetAttributeText(ZHashedName("archenabled")), "0");
        EXPECT_EQ(Package(1).catalogueElement->GetAttributeText(ZHashedName("archenabled")), "1");
        // The release gives the file name although the beta comes later in the database; only the
        // size below is taken from the beta.
        EXPECT_EQ(Package(2).GetURL(), "/download/Plugins/Effects/Plugins_Effects_17.00.01.pkgz");
        EXPECT_EQ(Package(2).size, 8192.0f); // the last entry read
        EXPECT_EQ(InstalledKernelVersion.Get(), "17.00.00");
        // The macro is found although the definition writes its id in lower case, and its default
        // holds a further macro: "{VST}/x" becomes "{userdocuments}/VST/x" and then a real path.
        EXPECT_EQ(state->ApplyPathSubstitution(ZString("{VST}/x")), GetSystemPath(4) + "/VST/x");
        EXPECT_TRUE(ui.boxes.empty());
    }

    ZXMLItem productList;
};

TEST_F(CatalogueRoadTest, FromTheServer) {
    TestHttpServer catalogue, downloads;
    temp.MakeFolder("served");
    WriteTree("served/download", downloads.HostAndPort());
    catalogue.ServeFolder(temp.Sub("served"));
    // Both servers offer the same tree, so a download from the wrong one would succeed too. Only
    // the request recorded by the download server at the end tells them apart.
    downloads.ServeFolder(temp.Sub("served"));
    state->catalogueHost = ZServerAddress::FromText(ZString::FromUTF8(catalogue.HostAndPort()));
    // The download host starts out as the catalogue server and has to be changed by the addon list
    // during Start().
    state->downloadHost = ZServerAddress::FromText(ZString::FromUTF8(catalogue.HostAndPort()));
    Start();
    CheckCatalogue();
    EXPECT_EQ(state->downloadHost.ToText().ToStdString(), downloads.HostAndPort());
    EXPECT_TRUE(LogHasLine("Download server: " + downloads.HostAndPort()));

    ZMemoryStream md5;
    EXPECT_EQ(DownloadFile(*state, Package(2).GetMD5URL(), md5, true), "");
    // The served text "md5 lines" is nine bytes long.
    EXPECT_EQ(md5.GetSize(), 9);
    EXPECT_EQ(downloads.LastRequest().Path(), "/download/Plugins/Effects/Plugins_Effects_17.00.01.pkgz.md5");
}

TEST_F(CatalogueRoadTest, FromTheOverrideFolder) {
    WriteTree("mirror", "unused.example");
    // The folder has to be set before Start(), which then reads the whole catalogue from it.
    state->overrideFolder = ZString::FromUTF8(temp.Sub("mirror"));
    state->catalogueHost = ZServerAddress::FromText(ZString("127.0.0.1:1")); // resolvable, never asked
    state->downloadHost = state->catalogueHost;
    Start();
    CheckCatalogue();
    EXPECT_EQ(LogText().find("Downloading file"), std::string::npos);
}

TEST_F(CatalogueRoadTest, TheAddonListsServerMustBeAPlainHost) {
    state->downloadHost = ZServerAddress::FromText(ZString("start.example"));
    // Each text has something that a host with an optional port cannot have: a line break, a
    // slash, a space, or no characters at all. A refusal returns false and leaves the earlier host
    // in place.
    for (const char* bad : {"evil.example\r\nX-Injected: 1", "host/path", "two words", ""}) {
        EXPECT_FALSE(state->SetDownloadHostFromAddonList(ZString::FromUTF8(bad))) << bad;
        EXPECT_EQ(state->downloadHost.ToText(), "start.example");
    }
    EXPECT_TRUE(LogHasLine("Refused the download server \"host/path\" of the addon list."));
    EXPECT_TRUE(state->SetDownloadHostFromAddonList(ZString("mirror.example:8080")));
    EXPECT_EQ(state->downloadHost.ToText(), "mirror.example:8080");
    EXPECT_EQ(LogLines().back(), "Download server: mirror.example:8080");
    // Changing the download host leaves the catalogue host as it was.
    EXPECT_EQ(state->catalogueHost.ToText(), "127.0.0.1:1");
}

} // namespace
} // namespace installertest
