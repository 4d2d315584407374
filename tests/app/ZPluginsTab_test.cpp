// The plug-ins page of the main window: what it builds from the installer
// definition, its filters and search, the entries' status, selection and
// compatibility, their pictures and web pages, and the bundles column.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZEdit.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZGuiServices.h"
#include "installer/ZApplicationGlobals.h"
#include "tests/app/PluginsTabEnv.h"
#include "tests/support/TestHttpServer.h"

namespace apptest {
namespace {

using testsupport::HttpRequestLog;

// --- What the page builds ---

TEST_F(PluginsTabTest, TheTabSetHoldsThePluginsPageAndTheWindowItsCloseButton) {
    Build();
    ZTabsPanel* tabs = window->tabsPanel;
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->name.ToStdString(), "TessarayTabs");
    EXPECT_EQ(window->ClientControl, tabs);
    EXPECT_EQ(tabs->ControlType, ZPanel::kTypeEmpty);
    EXPECT_EQ(tabs->tabSet->name.ToStdString(), "TessarayTabs");
    EXPECT_EQ(tabs->tabSet->tabFlags & 0x0F, ZTabSet::kFitAllButtons | ZTabSet::kPopOutTabs);
    EXPECT_EQ(tabs->tabSet->FontIndex, 4);
    EXPECT_EQ(tabs->tabSet->LayoutRatio, (ZPoint{100, 0}));
    EXPECT_EQ(tabs->pageArea->name.ToStdString(), "TessarayTabsPanel");
    EXPECT_EQ(tabs->ClientControl, tabs->pageArea);
    ASSERT_GE(tabs->tabSet->GetTabCount(), 2);
    EXPECT_EQ(tabs->tabSet->GetTab(0)->page, Tab().page);
    EXPECT_EQ(ZCaptions::GetText(tabs->tabSet->GetTab(0)->caption).ToStdString(), "Plugins");
    EXPECT_EQ(ZCaptions::GetText(tabs->tabSet->GetTab(1)->caption).ToStdString(),
              "Fernwick & Brassle Addons");
    EXPECT_EQ(Tab().page->name.ToStdString(), "Plugin installation");
    EXPECT_TRUE(Tab().page->IsDisplayed());

    ZButton* close = window->closeButton;
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetParent(), window.get());
    EXPECT_EQ(ZCaptions::GetText(close->GetCaption()).ToStdString(), "Close");
    EXPECT_EQ(close->MinClientSize.y, 18);
    EXPECT_EQ(close->LayoutBorder, (ZPoint{8, 8}));
    EXPECT_NE(close->HelpText.Find(ZString("closes the Tessaray")), -1);
    // The list is the page's client; the column, the filter row and the
    // action row stand around it.
    EXPECT_EQ(Tab().page->ClientControl, Tab().list);
    EXPECT_EQ(Tab().list->name.ToStdString(), "AddOns");
    EXPECT_EQ(Tab().list->MinClientSize.y, 400);
    ZControl* column = Named("PluginBundlesPanel");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(ZCaptions::GetText(column->GetCaption()).ToStdString(), "Bundles");
    EXPECT_EQ(column->CaptionType, 2);
    EXPECT_GT(column->Origin.x, Tab().list->Origin.x);
    EXPECT_LT(Tab().searchEdit->Origin.y, Tab().list->Origin.y);
    EXPECT_GT(Tab().installChangeButton->Origin.y, Tab().list->Origin.y);
    EXPECT_EQ(Tab().searchEdit->ColorizeTint, ZColor(0xFF7F0000u));
    EXPECT_EQ(Tab().searchEdit->textColor, 2);
}

TEST_F(PluginsTabTest, EveryItemOfTheDefinitionIsAnEntryWithItsCategoryAndPage) {
    Build();
    ASSERT_EQ(Tab().entries.size(), kAllPlugins.size());
    ASSERT_EQ(window->state.catalogue.pluginEntries.Count(), (int32_t)kAllPlugins.size());
    const struct {
        const char* name;
        const char* panelName; // the visual name
        const char* category;
        int32_t categoryIndex;
        bool hidden;
        const char* bundles;
    } cases[] = {
        {"DemoSynth", "DemoSynth", "Demo effects", 0, false, "1;5"},
        {"DemoDelay", "Delay Deluxe", "Demo effects", 0, false, "12"},
        {"FutureVerb", "FutureVerb", "Demo effects", 0, false, "1"},
        {"FreeGate", "FreeGate", "Free effects", 1, false, "2"},
        {"FreeComp", "FreeComp", "Free effects", 1, false, "2"},
        {"SecretTool", "SecretTool", "Hidden tools", 2, true, "1"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ZPluginsTab::EntryView& view = Tab().entries[i];
        EXPECT_EQ(view.plugin, window->state.catalogue.pluginEntries.At((int32_t)i));
        EXPECT_EQ(view.plugin->name.ToStdString(), cases[i].name);
        EXPECT_EQ(view.categoryName.ToStdString(), cases[i].category);
        EXPECT_EQ(view.categoryIndex, cases[i].categoryIndex);
        EXPECT_EQ(view.hidden, cases[i].hidden);
        EXPECT_EQ(view.bundles.ToStdString(), cases[i].bundles);
        EXPECT_EQ(view.webPage.ToStdString(), std::string("http://www.corvimont.example/") + cases[i].name);
        ZHelpPanel* panel = Panel(cases[i].name);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->name.ToStdString(), cases[i].panelName);
        EXPECT_EQ(panel->panelName.ToStdString(), cases[i].name);
        EXPECT_EQ(panel->MinClientSize.x, 210);
        EXPECT_EQ(panel->GetHelpButton(), nullptr);
        EXPECT_TRUE(view.plugin->HasButton());
        // Its settings entry was added.
        ASSERT_NE(view.plugin->settingsElement, nullptr);
        EXPECT_EQ(view.plugin->settingsElement->GetAttributeText(ZHashedName("name")).ToStdString(),
                  cases[i].name);
        // Picture, title and status answer clicks with the entry's index; so does "www".
        for (int32_t part = 0; part < 3; ++part)
            EXPECT_EQ(Part(cases[i].name, part)->attachments.GetValue(0, -1), (intptr_t)i);
        ASSERT_NE(WebButton(cases[i].name), nullptr);
        EXPECT_EQ(WebButton(cases[i].name)->attachments.GetValue(0, -1), (intptr_t)i);
    }
    EXPECT_EQ(Plugin("FreeComp").components.Count(), 2);
    // Captions of every category, the hidden one last and hidden at start.
    ASSERT_EQ(Tab().categoryCaptions.size(), 3u);
    EXPECT_EQ(ZCaptions::GetText(Tab().categoryCaptions[2]->GetCaption()).ToStdString(), "Hidden tools");
    EXPECT_EQ(Tab().categoryCaptions[0]->FontIndex, 6);
    EXPECT_FALSE(Tab().categoryCaptions[2]->IsDisplayed());
    EXPECT_FALSE(Shown("SecretTool"));
    EXPECT_TRUE(Shown("FreeGate"));
}

TEST_F(PluginsTabTest, TheFilterHasABoxPerVisibleCategoryInTheMapsOrder) {
    Build();
    ASSERT_EQ(Tab().categoryBoxes.size(), 2u);
    std::set<std::string> names;
    int32_t lastBucket = -1;
    for (ZCheckBox* box : Tab().categoryBoxes) {
        names.insert(box->name.ToStdString());
        EXPECT_EQ(ZCaptions::GetText(box->GetCaption()), box->name);
        EXPECT_EQ(box->GetState(), 1);
        EXPECT_EQ(box->FontIndex, 4);
        EXPECT_EQ(box->LayoutRatio.x, 0);
        // Bucket by bucket: the map's own order.
        const int32_t bucket = (int32_t)(box->name.HashNoCase() & 31u);
        EXPECT_GE(bucket, lastBucket);
        lastBucket = bucket;
        // Placed between "Filter plugins: " and the search field.
        EXPECT_LT(box->Origin.x, Tab().searchEdit->Origin.x);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Demo effects", "Free effects"}));
}

TEST_F(PluginsTabTest, ThePostfixIsDecoratedByItsTextAndTheCategory) {
    const struct {
        const char* postfix;
        const char* category;
        const char* shown;
    } cases[] = {
        {"(new)", "Demo effects", "<cgreen>(new)</cgreen>"},
        {"(NEW)", "Free effects", "<cgreen>(NEW)</cgreen>"},
        {"(Alpha)", "Demo effects", "<cblue>(Alpha)</cblue>"},
        {"(beta)", "Demo effects", "(beta)"},
        {"", "Demo effects", ""},
        {"(beta)", "free EFFECTS", "<cred>FREE</cred>"},
        {"", "Free effects", "<cred>FREE</cred>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecoratePluginPostfix(ZString::FromNarrow(c.postfix), ZString::FromNarrow(c.category))
                      .ToStdString(),
                  c.shown)
            << c.postfix << " in " << c.category;
}

// --- Status and selection at start ---

TEST_F(PluginsTabTest, TheMarksOfTheSettingsDecideTheStartingSelection) {
    WritePluginSettings("<item name=\"DemoSynth\" Installed=\"1\"/>"
                        "<item name=\"DemoDelay\" Installed=\"1\" Uninstall=\"1\"/>"
                        "<item name=\"FreeGate\" Install=\"1\"/>");
    Build();
    const struct {
        const char* name;
        bool selected;
        const char* status;
    } cases[] = {
        {"DemoSynth", true, "         Installed"},
        // Left by an interrupted run: the start's reset clears Uninstall.
        {"DemoDelay", true, "         Installed"},
        // The reset clears Install; an entry without marks keeps its panel's state.
        {"FreeGate", true, "        "},
        {"FreeComp", false, "        "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Selected(c.name), c.selected);
        EXPECT_EQ(Plugin(c.name).IsSelected(), c.selected);
        EXPECT_EQ(StatusText(c.name), c.status);
        EXPECT_EQ(Panel(c.name)->fillColorIndex, c.selected ? 3 : 1);
        EXPECT_EQ(Panel(c.name)->fillAlpha, c.selected ? 55 : 16);
    }
    EXPECT_EQ(CountText(), "3");
    // What the reset saved.
    ZXMLItem saved;
    saved.LoadFile(ZString::FromUTF8(logFolder + "/SettingsPlugins.xml"));
    for (ZXMLItem* item = saved.GetFirstSubItem(); item; item = item->GetNext()) {
        const std::string name = item->GetAttributeText(ZHashedName("name")).ToStdString();
        EXPECT_EQ(item->GetAttributeText(ZHashedName("Uninstall")).ToStdString(), "0") << name;
        EXPECT_EQ(item->GetAttributeText(ZHashedName("Install")).ToStdString(), "0") << name;
    }
}

TEST_F(PluginsTabTest, APendingUninstallShowsTheEntryUnselected) {
    Build();
    ZPluginEntry& synth = Plugin("DemoSynth");
    synth.installed = true;
    synth.UpdateStatus();
    EXPECT_TRUE(Selected("DemoSynth"));
    synth.uninstallRequested = true;
    synth.installRequested = true;
    synth.UpdateStatus();
    EXPECT_FALSE(Selected("DemoSynth"));
    EXPECT_FALSE(synth.IsSelected());
    EXPECT_EQ(StatusText("DemoSynth"), "         Installed");
    EXPECT_EQ(CountText(), "0");
}

// --- Clicks and compatibility ---

TEST_F(PluginsTabTest, ClickingAPictureTitleOrStatusTogglesACompatiblePlugin) {
    ServePicture("DemoSynth");
    Build();
    dialogs.boxes.clear();
    for (int32_t part = 0; part < 3; ++part) {
        SCOPED_TRACE(part);
        Click(Part("DemoSynth", part));
        EXPECT_TRUE(Selected("DemoSynth"));
        EXPECT_TRUE(Plugin("DemoSynth").IsSelected());
        EXPECT_EQ(CountText(), "1");
        Click(Part("DemoSynth", part));
        EXPECT_FALSE(Selected("DemoSynth"));
        EXPECT_EQ(CountText(), "0");
    }
    // A press on the panel's own frame toggles it too.
    ClickFrame("FreeGate");
    EXPECT_TRUE(Selected("FreeGate"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PluginsTabTest, APluginAboveTheKernelCannotBeSelectedAndSaysWhy) {
    Build();
    EXPECT_EQ(InstalledKernelVersion.Get().ToStdString(), "17.00.00");
    dialogs.boxes.clear();
    // Incompatible from the start: its frame refuses before any click.
    ClickFrame("FutureVerb");
    EXPECT_FALSE(Selected("FutureVerb"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    dialogs.boxes.clear();
    Click(Part("FutureVerb", 1));
    EXPECT_FALSE(Selected("FutureVerb"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0], "Information: The FutureVerb plugin is not compatible with current version: "
                                "17.00.00. It requires minimum version: 17.01.00.\nTo (un)install this "
                                "plugin, update your packages or enable beta versions.");
    EXPECT_FALSE(Panel("FutureVerb")->IsSelectable());
    ClickFrame("FutureVerb");
    EXPECT_FALSE(Selected("FutureVerb"));
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1], "Information: The FutureVerb plugin is not compatible with current version : "
                                "17.00.00.\nTo (un)install this plugin, update your packages or enable beta "
                                "versions.");
}

TEST_F(PluginsTabTest, KernelVersionsOfFewerPartsCompareTheMissingPartsAsEmpty) {
    Build();
    const struct {
        const char* kernel;
        bool selectable; // FutureVerb needs 17.01.00
    } cases[] = {
        {"17", false},       {"17.01", true}, {"17.01.00", true},
        {"17.00.99", false}, {"18", true},    {"17.02", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kernel);
        InstalledKernelVersion.Set(ZString::FromNarrow(c.kernel));
        dialogs.boxes.clear();
        Click(Part("FutureVerb", 1));
        EXPECT_EQ(Selected("FutureVerb"), c.selectable);
        EXPECT_EQ(dialogs.boxes.size(), c.selectable ? 0u : 1u);
        if (Selected("FutureVerb")) Click(Part("FutureVerb", 1));
    }
}

// --- Filters and search ---

TEST_F(PluginsTabTest, TheSearchLooksAtTheNameOnlyAndHidesTheOtherCaptions) {
    Build();
    Type("de");
    EXPECT_EQ(ShownEntries(), (std::vector<std::string>{"DemoSynth", "DemoDelay"}));
    EXPECT_TRUE(Tab().categoryCaptions[0]->IsDisplayed());
    EXPECT_FALSE(Tab().categoryCaptions[1]->IsDisplayed());
    EXPECT_FALSE(Tab().categoryCaptions[2]->IsDisplayed());
    // "Delay Deluxe" is only DemoDelay's visual name.
    Tab().searchEdit->SetText(ZString());
    Type("Deluxe");
    EXPECT_TRUE(ShownEntries().empty());
    EXPECT_FALSE(Tab().categoryCaptions[0]->IsDisplayed());
    // Emptying the field by hand brings the list and its captions back.
    Tab().searchEdit->SetText(ZString());
    Tab().searchEdit->PostOnChange();
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(ShownEntries(),
              (std::vector<std::string>{"DemoSynth", "DemoDelay", "FutureVerb", "FreeGate", "FreeComp"}));
    EXPECT_TRUE(Tab().categoryCaptions[0]->IsDisplayed());
    EXPECT_TRUE(Tab().categoryCaptions[1]->IsDisplayed());
    EXPECT_FALSE(Tab().categoryCaptions[2]->IsDisplayed());
}

TEST_F(PluginsTabTest, ClearShowsWhatTheCategoryBoxesAllow) {
    Build();
    ZCheckBox* demo = dynamic_cast<ZCheckBox*>(Named("Demo effects"));
    ASSERT_NE(demo, nullptr);
    Click(demo);
    EXPECT_EQ(demo->GetState(), 0);
    Type("free");
    EXPECT_EQ(ShownEntries(), (std::vector<std::string>{"FreeGate", "FreeComp"}));
    Click(Named("Clear"));
    EXPECT_EQ(Tab().searchEdit->GetText().ToStdString(), "");
    EXPECT_EQ(ShownEntries(), (std::vector<std::string>{"FreeGate", "FreeComp"}));
    EXPECT_FALSE(Tab().categoryCaptions[0]->IsDisplayed());
    EXPECT_TRUE(Tab().categoryCaptions[1]->IsDisplayed());
}

TEST_F(PluginsTabTest, ACategoryBoxHidesAndShowsItsEntriesAndCaption) {
    Build();
    ZControl* free = Named("Free effects");
    Click(free);
    EXPECT_EQ(ShownEntries(), (std::vector<std::string>{"DemoSynth", "DemoDelay", "FutureVerb"}));
    EXPECT_FALSE(Tab().categoryCaptions[1]->IsDisplayed());
    EXPECT_FALSE(Tab().IsCategoryShown(Index("FreeGate")));
    EXPECT_TRUE(Tab().IsCategoryShown(Index("SecretTool"))); // no filter entry
    Click(free);
    EXPECT_EQ(ShownEntries().size(), 5u);
    EXPECT_TRUE(Tab().categoryCaptions[1]->IsDisplayed());
}

// --- Selection buttons and bundles ---

TEST_F(PluginsTabTest, SelectAllTakesTheShownCompatibleEntriesAndSelectNoneAllOfThem) {
    Build();
    Click(Named("Free effects")); // FreeGate and FreeComp hidden
    Click(Named("SelectAll"));
    for (const char* name : {"DemoSynth", "DemoDelay"})
        EXPECT_TRUE(Selected(name)) << name;
    for (const char* name : {"FutureVerb", "FreeGate", "FreeComp", "SecretTool"})
        EXPECT_FALSE(Selected(name)) << name;
    EXPECT_EQ(Panel("DemoSynth")->fillAlpha, window->selectionShade);
    EXPECT_EQ(CountText(), "2");
    Click(Named("Free effects"));
    ClickFrame("FreeGate");
    EXPECT_EQ(CountText(), "3");
    Click(Named("Free effects"));
    // Select none reaches the entries the filter hides, too.
    Click(Named("SelectNone"));
    for (const std::string& name : kAllPlugins)
        EXPECT_FALSE(Selected(name.c_str())) << name;
    EXPECT_FALSE(Plugin("FreeGate").IsSelected());
    EXPECT_EQ(CountText(), "0");
}

TEST_F(PluginsTabTest, SelectAllWithCtrlShiftAndAltShowsTheHiddenCategoryInstead) {
    Build();
    Click(Named("SelectAll"), 0x10 | 0x40); // Ctrl and Shift only: selects
    EXPECT_EQ(CountText(), "4");
    Click(Named("SelectNone"));
    Click(Named("SelectAll"), 0x10 | 0x20 | 0x40);
    EXPECT_TRUE(Shown("SecretTool"));
    EXPECT_TRUE(Tab().categoryCaptions[2]->IsDisplayed());
    EXPECT_EQ(CountText(), "0");
    Click(Named("SelectAll"));
    EXPECT_TRUE(Selected("SecretTool"));
}

TEST_F(PluginsTabTest, ABundleAddsItsShownCompatiblePluginsByTheTextOfItsId) {
    Build();
    ClickFrame("FreeGate");
    // Id 1 is found in "1;5", "12" and "1"; FutureVerb is above the kernel
    // and SecretTool hidden.
    Click(Named("SelectEverything"));
    for (const char* name : {"DemoSynth", "DemoDelay", "FreeGate"})
        EXPECT_TRUE(Selected(name)) << name;
    for (const char* name : {"FutureVerb", "FreeComp", "SecretTool"})
        EXPECT_FALSE(Selected(name)) << name;
    EXPECT_EQ(CountText(), "3");
    Click(Named("SelectNone"));
    Click(Named("SelectStarter")); // "12" only
    EXPECT_TRUE(Selected("DemoDelay"));
    EXPECT_FALSE(Selected("DemoSynth"));
}

TEST_F(PluginsTabTest, BundlesAreKeptByIdWhileTheirButtonsKeepTheDefinitionsOrder) {
    Build();
    ASSERT_EQ(Tab().bundles.size(), 3u);
    EXPECT_EQ(Tab().bundles[0].id, 1);
    EXPECT_EQ(Tab().bundles[0].name.ToStdString(), "Everything");
    EXPECT_EQ(Tab().bundles[1].id, 2);
    EXPECT_EQ(Tab().bundles[2].id, 12);
    const struct {
        const char* name;
        int32_t height;
        int32_t colour;
    } buttons[] = {{"SelectStarter", 27, 0}, {"SelectEverything", 39, 3}, {"SelectFree", 27, 0}};
    ASSERT_EQ(Tab().bundleButtons.size(), 3u);
    for (size_t i = 0; i < std::size(buttons); ++i) {
        ZButton* button = Tab().bundleButtons[i];
        EXPECT_EQ(button->name.ToStdString(), buttons[i].name);
        EXPECT_EQ(button->MinClientSize.y, buttons[i].height);
        EXPECT_EQ(ZCaptions::Fields(button->GetCaption().Get()).textColorIndex, buttons[i].colour);
        if (i > 0) {
            EXPECT_GT(button->Origin.y, Tab().bundleButtons[i - 1]->Origin.y);
        }
    }
    EXPECT_EQ(Tab().bundleButtons[1]->HelpText.ToStdString(), "Select plugins according to Everything.");
}

TEST_F(PluginsTabTest, TheColumnShowsTheVersionsAndAllowBetasFromTheSettings) {
    const struct {
        const char* checkBeta; // nullptr: absent
        uint8_t state;
    } cases[] = {{nullptr, 1}, {"0", 0}, {"1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkBeta ? c.checkBeta : "absent");
        std::vector<std::pair<std::string, std::string>> extra{{"InstalledVersion", "18"}};
        if (c.checkBeta) extra.push_back({"CheckBeta", c.checkBeta});
        WritePackageSettings(server.HostAndPort(), extra);
        Build();
        EXPECT_EQ(Tab().allowBetaBox->GetState(), c.state);
        EXPECT_TRUE(Tab().allowBetaBox->IsEnabled());
        EXPECT_EQ(ZCaptions::GetText(Tab().pluginVersionLabel->GetCaption()).ToStdString(), "Plugin v18");
        EXPECT_EQ(ZCaptions::GetText(Tab().installerVersionLabel->GetCaption()).ToStdString(),
                  "Installer v" + ProgramVersion.ToStdString());
        EXPECT_TRUE(dialogs.boxes.empty() || !dialogs.Saw("You are about to change the packages"));
        Destroy();
    }
}

TEST_F(PluginsTabTest, TheVersionLabelShowsTheWholeVersionOfTheStart) {
    // Without "InstalledVersion" the version comes from the start (17), not
    // from the label as the column was built.
    Build();
    ZStatic* label = Tab().pluginVersionLabel;
    EXPECT_EQ(ZCaptions::GetText(label->GetCaption()).ToStdString(), "Plugin v17");
    std::unique_ptr<ZDrawer> drawer = label->CreateMeasuringDrawer();
    int32_t width = 0, height = 0;
    ZCaptions::Measure(label->GetCaption(), *drawer, width, height);
    EXPECT_GE(label->ClientRect.Width(), width);
    EXPECT_GE(label->ClientRect.Height(), height);
}

// --- Pictures ---

TEST_F(PluginsTabTest, APictureOfFewColoursIsPainted) {
    // convert writes a gradient of 64 colours with a palette.
    ServePicture("DemoSynth");
    Build();
    std::shared_ptr<ZBitmap> synth = window->PluginPicture(Plugin("DemoSynth"));
    ASSERT_NE(synth, nullptr);
    EXPECT_FALSE(synth->IsPaletted());
    window->FlushInvalidRect();
    module->headless->ProcessPendingMessages();
    ZBitmap shot;
    ASSERT_TRUE(module->headless->GetScreenShot(window.get(), shot));
    ZControl* picture = Part("DemoSynth", 0);
    const int32_t x = testsupport::CentreOf(picture).x;
    // The picture runs from blue to orange down its middle; the panel is grey.
    bool blue = false, orange = false;
    for (int32_t y = picture->Origin.y; y < picture->Origin.y + picture->Size.y; ++y) {
        const ZColor c = shot.At(x, y);
        blue |= c.B() > c.R() + 40;
        orange |= c.R() > c.B() + 40;
    }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(orange);
}

TEST_F(PluginsTabTest, PicturesAreFetchedOnceAndACorruptOneIsDeletedForTheNextStart) {
    ServePicture("DemoSynth");
    ServePicture("DemoDelay", true);
    Build();
    std::shared_ptr<ZBitmap> synth = window->PluginPicture(Plugin("DemoSynth"));
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->GetSize(), (ZSize{120, 64}));
    EXPECT_EQ(synth->resolution, 2);
    EXPECT_GT(Part("DemoSynth", 0)->Size.x, 0);
    std::shared_ptr<ZBitmap> delay = window->PluginPicture(Plugin("DemoDelay"));
    ASSERT_NE(delay, nullptr);
    EXPECT_TRUE(delay->IsEmpty());
    EXPECT_EQ(delay->resolution, 2);
    const std::string pictures = logFolder + "/PluginPictures/";
    EXPECT_TRUE(Exists(pictures + "DemoSynth00.png"));
    EXPECT_FALSE(Exists(pictures + "DemoDelay00.png"));
    // Nothing was served for the others: their empty files went too.
    EXPECT_FALSE(Exists(pictures + "FreeGate00.png"));
    Destroy();

    server.ClearLog();
    Build();
    EXPECT_EQ(RequestsFor("/download/PluginPictures/DemoSynth00.png"), 0);
    EXPECT_EQ(RequestsFor("/download/PluginPictures/DemoDelay00.png"), 1);
    EXPECT_EQ(window->PluginPicture(Plugin("DemoSynth"))->GetSize(), (ZSize{120, 64}));
}

TEST_F(PluginsTabTest, ANameThatIsNoPlainFileNameGetsNoPictureFileOrRequest) {
    ServeDefinition("<category name=\"Odd\" columns=\"2\"><item name=\"../Escape\"/><item name=\"a/b\"/>"
                    "<item name=\"a\\b\"/><item name=\"..00\"/><item name=\"DemoSynth\"/></category>");
    ServePicture("DemoSynth");
    Build();
    for (const HttpRequestLog& request : server.Requests()) {
        if (request.Path().find("/PluginPictures/") == std::string::npos) continue;
        EXPECT_TRUE(request.Path() == "/download/PluginPictures/DemoSynth00.png" ||
                    request.Path() == "/download/PluginPictures/..0000.png")
            << request.Path();
    }
    EXPECT_FALSE(Exists(logFolder + "/Escape00.png"));
    EXPECT_FALSE(Exists(logFolder + "/PluginPictures/a"));
    EXPECT_TRUE(LogHas("Plugin picture skipped, the name is no plain file name: \"../Escape\""));
    // The entries work all the same.
    Click(Part("../Escape", 1));
    EXPECT_TRUE(Selected("../Escape"));
    EXPECT_TRUE(window->PluginPicture(Plugin("a/b"))->IsEmpty());
}

TEST_F(PluginsTabTest, ASilentRunFetchesNoPictures) {
    ServePicture("DemoSynth");
    ZRunOptions run;
    run.SilentMode = 1;
    run.UninstallSwitch = 1;
    Build(run);
    EXPECT_EQ(RequestsFor("/download/PluginPictures/DemoSynth00.png"), 0);
    EXPECT_TRUE(window->PluginPicture(Plugin("DemoSynth"))->IsEmpty());
}

// --- What ends the window's construction ---

TEST_F(PluginsTabTest, ARequiredAttributeMissingEndsTheWindowsConstruction) {
    const struct {
        const char* elements;
        const char* attribute;
    } cases[] = {
        {"<category columns=\"2\"><item name=\"A\"/></category>", "name"},
        {"<category name=\"C\"><item name=\"A\"/></category>", "columns"},
        {"<category name=\"C\" columns=\"2\"><item namevisual=\"A\"/></category>", "name"},
        {"<category name=\"C\" columns=\"2\"><item name=\"A\"/></category><bundle name=\"B\"/>", "id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elements);
        ServeDefinition(c.elements);
        try {
            Build();
            ADD_FAILURE() << "built";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(),
                      std::string("Could not find required attribute (") + c.attribute + ").");
        }
        EXPECT_EQ(MainWindow, nullptr);
        window.reset();
        if (!IsLogOpen()) OpenLogFile(DataFolder());
    }
}

TEST_F(PluginsTabTest, ASilentRunForAllListsEveryPluginHiddenOnesIncluded) {
    ZRunOptions run;
    run.SilentMode = 1;
    run.InstallAll = 1;
    run.UninstallSwitch = 1;
    Build(run);
    std::vector<std::string> listed;
    for (const ZString& name : window->state.run.SilentPluginList)
        listed.push_back(name.ToStdString());
    EXPECT_EQ(listed, kAllPlugins);
}

TEST_F(PluginsTabTest, AnEmptyDefinitionGivesAnEmptyListAndTheRestOfThePage) {
    ServeDefinition("");
    temp.WriteFile("served/ZInstallerDefinition.install", "<InstallerDefinition/>");
    testsupport::ParseXml("<InstallerDefinition/>")
        ->SaveZBXFile(ZString::FromUTF8(served + "/ZInstallerDefinition.zbx"), true);
    Build();
    EXPECT_TRUE(Tab().entries.empty());
    EXPECT_TRUE(Tab().categoryCaptions.empty());
    EXPECT_TRUE(Tab().categoryBoxes.empty());
    EXPECT_NE(Tab().installChangeButton, nullptr);
    Tab().ApplySearch();
    Tab().ShowHiddenPlugins(true);
    Click(Named("SelectAll"));
    EXPECT_EQ(CountText(), "0");
}

// --- Web pages ---

class WebPages : public PluginsTabTest {
protected:
    std::string Seen(bool wait) { return desktop.Seen(wait); }
    DesktopHandler desktop{temp};
};

TEST_F(WebPages, TheWebButtonOpensThePluginsPageAtTheMakersAddress) {
    GlobalSettings().makerWebAddress = ZString("https://pages.example/plugins/");
    Build();
    Click(WebButton("DemoDelay"));
    EXPECT_EQ(Seen(true), "https://pages.example/plugins/DemoDelay|");
}

TEST_F(WebPages, ANameThatWouldBreakOutOfTheAddressOpensNothing) {
    ServeDefinition("<category name=\"Odd\" columns=\"2\">"
                    "<item name=\"Two words\"/><item name=\"x://y\"/><item name=\"Broken\"/>"
                    "<item name=\"Plain\"/></category>",
                    [](ZXMLItem& definition) {
                        ZXMLItem* odd = definition.FindSubItemWithAttribute(
                            ZString("category"), ZHashedName("name"), ZVariant(ZString("Odd")));
                        ZXMLItem* broken = odd->FindSubItemWithAttribute(ZString("item"), ZHashedName("name"),
                                                                         ZVariant(ZString("Broken")));
                        broken->SetAttribute(ZHashedName("name"), ZVariant(ZString("Line\r\nBreak")));
                    });
    Build();
    for (const char* name : {"Two words", "x://y", "Line\r\nBreak"})
        Click(WebButton(name));
    EXPECT_EQ(Seen(false), "");
    EXPECT_TRUE(LogHas("Web page not opened, the plugin name is no plain page name: \"Two words\""));
    EXPECT_TRUE(LogHas("no plain page name: \"Line\\x0D\\x0ABreak\""));
    Click(WebButton("Plain"));
    EXPECT_EQ(Seen(true), "http://www.corvimont.example/Plain|");
}

// --- Documentation ---

struct RecordedDocumentation : ZDocumentationService {
    // Each page is documented as a page of its own (placement 0).
    void DocumentWindow(ZDocumentationGenerator*, ZControl* window, const ZString& name, int32_t placement,
                        bool) override {
        EXPECT_EQ(placement, 0);
        documented.push_back(window->name.ToStdString() + " " + name.ToStdString());
    }
    std::vector<std::string> documented;
};

TEST_F(PluginsTabTest, ThePageAreaDocumentsEveryTabsPage) {
    Build();
    ZPanel* second = window->tabsPanel->AddPage(ZString("Second"), ZString("Second"));
    EXPECT_FALSE(second->IsDisplayed());
    RecordedDocumentation documentation;
    ZDocumentationService::Set(&documentation);
    window->tabsPanel->pageArea->Document(nullptr);
    ZDocumentationService::Set(nullptr);
    EXPECT_EQ(documentation.documented,
              (std::vector<std::string>{"Plugin installation #", "FWKBrassleInstallation #", "Settings #",
                                        "Second #"}));
    EXPECT_TRUE(second->IsDisplayed());
    EXPECT_FALSE(Tab().page->IsDisplayed());
}

} // namespace
} // namespace apptest
