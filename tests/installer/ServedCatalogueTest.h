#pragma once
// The ground of the tests that run the install road against a served demo
// catalogue: its folders, the catalogue written into them, and the options
// of a silent run that installs into the test's own plug-in folders.

#include <cstdint>
#include <string>
#include <vector>

#include "installer/ZSilentRun.h"
#include "tests/installer/InstallerTestEnv.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace installertest {

class ServedCatalogueTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        served = temp.Sub("served");
        vst = temp.Sub("plugins/vst");
        vst3 = temp.Sub("plugins/vst3");
    }

    void WriteCatalogue(int64_t bigMiB = 0) {
        democatalogue::DemoCatalogueOptions options;
        options.bigPackageMiB = bigMiB;
        catalogue = democatalogue::WriteDemoCatalogue(served, options);
    }

    ZSilentRunOptions Options(const std::string& host, std::vector<const char*> plugins,
                              bool uninstall = false) {
        ZSilentRunOptions options;
        options.serverHost = ZServerAddress::FromText(ZString::FromUTF8(host));
        for (const char* plugin : plugins)
            options.plugins.Add(ZString::FromNarrow(plugin));
        options.uninstall = uninstall;
        options.vstFolder = ZString::FromUTF8(vst);
        options.vst3Folder = ZString::FromUTF8(vst3);
        options.timeoutMs = 120 * 1000;
        return options;
    }

    std::string served, vst, vst3;
    democatalogue::DemoCatalogue catalogue;
};

} // namespace installertest
