// The plug-ins page in the program's default style, as the user sees it,
// kept as golden pictures: at start with an installed and a chosen plug-in,
// and after a search.

#include <gtest/gtest.h>

#include "tests/app/PluginsTabEnv.h"
#include "tests/support/GoldenImage.h"

namespace apptest {
namespace {

class PluginsTabPicture : public PluginsTabTest {};

TEST_F(PluginsTabPicture, AtStartWithAnInstalledAndAChosenPlugin) {
    ServePicture("DemoSynth");
    WritePluginSettings("<item name=\"DemoSynth\" Installed=\"1\"/>");
    Build();
    ClickFrame("FreeGate");
    ZBitmap shot = Shot();
    testsupport::ExpectGolden(shot, "app", "plugins_tab");
}

TEST_F(PluginsTabPicture, AfterASearch) {
    ServePicture("DemoSynth");
    Build();
    Type("free");
    ZBitmap shot = Shot();
    testsupport::ExpectGolden(shot, "app", "plugins_tab_search");
}

} // namespace
} // namespace apptest
