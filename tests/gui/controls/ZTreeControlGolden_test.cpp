// A tree with lines, open/close boxes and check boxes in the program's
// built-in style, painted headless by the software drawer.

#include <gtest/gtest.h>

#include "gui/controls/ZTreeControl.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ParseXml.h"

namespace {

class TreeGolden : public controltest::DefaultStyleTest {};

TEST_F(TreeGolden, LinesBoxesAndCheckBoxesInTheBuiltInStyle) {
    ZControl::CreateChildren(window.get(), *testsupport::ParseXml(R"(<w>
        <treecontrol itemchecks="1" minvisiblerows="8"><item text="Plug-ins">
          <item text="Effects" check="1"><item text="Delay"/><item text="Reverb" check="1"/></item>
          <item text="Instruments" check="2" open="0"><item text="Piano"/></item>
          <item text="Tools" enabled="0"><item text="Meter" hascheckbox="0"/></item>
          <item text="Sounds" selected="1"/>
        </item></treecontrol></w>)"),
                             true);
    ZBitmap picture = Picture(ZPoint{220, 200});
    testsupport::ExpectGolden(picture, "gui", "tree-control");
}

} // namespace
