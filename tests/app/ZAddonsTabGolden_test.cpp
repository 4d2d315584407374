// The addons page in the program's default style, as the user sees it,
// kept as a golden picture: the type filter and the buttons above the
// items, an essential, an installed and a plain addon (the beta one
// hidden).

#include <gtest/gtest.h>

#include "tests/app/AddonsTabEnv.h"
#include "tests/support/GoldenImage.h"

namespace apptest {
namespace {

class AddonsTabPicture : public AddonsTabTest {};

TEST_F(AddonsTabPicture, WithAnInstalledAddon) {
    WriteAddonSettings("<item name=\"Strings\" Installed=\"1\" Version=\"3\"/>");
    BuildStill();
    ShowAddonsPage();
    ZBitmap shot = Shot();
    testsupport::ExpectGolden(shot, "app", "addons_tab");
}

} // namespace
} // namespace apptest
