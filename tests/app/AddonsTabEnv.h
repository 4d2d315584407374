#pragma once
// The addons page of a real main window on the headless system: an addon
// list of four addons of two types (an essential one, a beta one, one
// without "image", one that names the other type), pictures made by convert
// (one corrupt) served on loopback.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/ZAddonsTab.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZTabSet.h"
#include "gui/markup/ZCaptions.h"
#include "installer/ZDownloadItem.h"
#include "tests/app/PluginsTabEnv.h"

namespace apptest {

// Fernwick: an essential addon with a JPEG picture and an installed one of
// version 3 with a corrupt picture; Brassle: a beta addon, and one without
// "image" that asks to be shown under Fernwick too.
constexpr char kAddonList[] =
    "  <item name=\"Essentials\" type=\"Fernwick\" essential=\"1\" size=\"1.2 GB\" "
    "image=\"/download/AddonPictures/essentials.jpg\" url=\"/download/Addons/Essentials.zproduct\" "
    "www=\"essentials\">Core sounds[P]for everyone</item>\n"
    "  <item name=\"Strings\" type=\"Fernwick\" price=\"19 EUR\" "
    "image=\"/download/AddonPictures/strings.png\" "
    "url=\"/download/Addons/Strings.zproduct\" www=\"strings\"><update version=\"3\"/></item>\n"
    "  <item name=\"NightlyKit\" type=\"Brassle\" beta=\"1\" image=\"/download/AddonPictures/nightly.png\" "
    "url=\"/download/Addons/NightlyKit.brasslepack\" www=\"nightly\"/>\n"
    "  <item name=\"Grooves\" type=\"Brassle\" Fernwick=\"1\" url=\"/download/Addons/Grooves.brasslepack\" "
    "www=\"grooves\"/>\n";

class AddonsTabTest : public PluginsTabTest {
protected:
    void SetUp() override {
        PluginsTabTest::SetUp();
        ServeAddons(kAddonList);
        temp.MakeFolder("served/AddonPictures");
        ASSERT_TRUE(RunTool("convert", {"-size", "96x48", "gradient:#3070C0-#C07030",
                                        served + "/AddonPictures/essentials.jpg"}));
        temp.WriteFile("served/AddonPictures/strings.png", "not a picture");
    }

    void ServeAddons(const std::string& items) {
        temp.WriteFile("served/PRODUCTSX.xml",
                       "<products server=\"" + server.HostAndPort() + "\">\n" + items + "</products>\n");
    }
    void WriteAddonSettings(const std::string& items) {
        temp.WriteFile("home/.config/Corvimont/Downloader/Settings.xml",
                       "<TessarayAddonsSettings>" + items + "</TessarayAddonsSettings>");
    }

    ZAddonsTab& Addons() { return *window->addonsTab; }
    // The addons page in front, as the user sees it.
    void ShowAddonsPage() {
        window->tabsPanel->tabSet->BindSelected(ZValueRef<int32_t>(1), false);
        Layout();
    }
    const ZAddonsTab::ItemView& Item(const char* name) {
        for (const ZAddonsTab::ItemView& view : Addons().items)
            if (view.addon->GetName() == ZString::FromUTF8(name)) return view;
        throw std::runtime_error(std::string("no addon ") + name);
    }
    ZCheckBox* TypeBox(const char* type) {
        for (ZCheckBox* box : Addons().typeBoxes)
            if (box->name == ZString::FromUTF8(type)) return box;
        return nullptr;
    }
    static std::string TextOf(ZCaptionControl* control) {
        return ZCaptions::GetText(control->GetCaption()).ToStdString();
    }
};

} // namespace apptest
