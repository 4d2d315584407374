// What the user asks of the addons page, through clicks and boxes answered
// from a script: marking an addon "not installed", "Download & Install",
// the web page, "Install all", dropped and chosen addon files, and the
// choice of install records to uninstall; with the worker stopped, so that
// what the handlers leave for it can be looked at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ZAddonSelectionWindow.h"
#include "app/ZAddonsTab.h"
#include "app/ZControlAcceptFiles.h"
#include "base/ZPath.h"
#include "gui/controls/ZButton.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZLargeResourceLibrary.h"
#include "tests/app/AddonsTabEnv.h"
#include "tests/support/TestInput.h"

namespace apptest {
namespace {

using Strings = std::vector<std::string>;

// Makes a plain vector of the array, in the same order, so that a test can compare a whole list
// with one EXPECT_EQ and see both lists when it fails.
Strings Texts(const ZStringArray& array) {
    Strings texts;
    for (int32_t i = 0; i < array.Count(); ++i)
        texts.push_back(array[i].ToStdString());
    return texts;
}

// Base of the tests below. With no worker running, the flags and lists a handler fills stay as the
// handler left them until the test reads them. The helpers look at three places: the row's addon
// in memory, the work lists under their lock, and the saved settings file.
class AddonHandlersTest : public AddonsTabTest {
protected:
    // The window without its worker, the page in front and both data
    // folders set and different.
    void BuildReady() {
        // The window has to exist before its settings can be filled in below.
        BuildStill();
        ShowAddonsPage();
        // Both folders have to be set and differ, or the row handlers end in an error box before
        // doing their work; MissingOrEqualDataFoldersStopTheRowsHandlersWithTheirError changes
        // them for that purpose.
        window->state.settings.brassleFactoryPath = ZString::FromUTF8(temp.MakeFolder("factory"));
        GlobalSettings().sampleRoot = ZString::FromUTF8(temp.MakeFolder("samples"));
    }
    // Gives the row's position in Addons().items, which is what MarkNotInstalled takes. An unknown
    // name throws, so a misspelt one fails the test instead of passing on an index that belongs to
    // no row.
    int32_t IndexOf(const char* name) {
        for (size_t i = 0; i < Addons().items.size(); ++i)
            if (Addons().items[i].addon->GetName() == ZString::FromUTF8(name)) return (int32_t)i;
        throw std::runtime_error(std::string("no addon ") + name);
    }
    // An attribute of the addon's entry in the saved "Settings.xml".
    std::string Saved(const char* name, const char* key) {
        // The file is read anew on each call, so the answer is what a handler has really written,
        // not what the window holds in memory. A missing attribute gives "(none)" and a missing
        // entry "(no item)"; neither can be mistaken for a saved "0" or "1".
        ZXMLItem root;
        root.LoadFile(ZString::FromUTF8(logFolder + "/Settings.xml"));
        ZXMLItem* item = root.FindSubItemWithAttribute(ZString("item"), ZHashedName("name"),
                                                       ZVariant(ZString::FromUTF8(name)));
        return item ? item->GetAttributeText(ZHashedName::FromNarrow(key), ZString("(none)")).ToStdString()
                    : "(no item)";
    }
    // Moves the headless clock on, double-clicks the control's centre and then runs the queued
    // events, so that what the click left in the global queue is done before the caller looks at
    // the result.
    void DoubleClick(ZControl* control) {
        module->headless->AdvanceTime(testsupport::ModalAnswerer::kReactionMs);
        testsupport::TestInput(*module->headless, window.get()).DoubleClick(testsupport::CentreOf(control));
        ZPendingEventQueue::Global().ExecuteAll();
    }
    // Copies the list while holding requestsLock, the lock that goes with the work lists; the
    // caller compares the copy after the lock is released. A caller must not hold the lock itself.
    Strings Pending() {
        AcquireLock guard(window->state.work.requestsLock);
        return Texts(window->state.work.pendingAddonFiles);
    }
    // The flag is atomic and is read without requestsLock.
    bool Queued(const char* name) { return Item(name).addon->download.load(); }
};

// --- A row's status, "Download & Install" and web page ---

TEST_F(AddonHandlersTest, ADoubleClickOnTheStatusMarksAnInstalledAddonNotInstalledWhenTheUserAgrees) {
    WriteAddonSettings("<item name=\"Strings\" Installed=\"1\" Version=\"3\"/>");
    BuildReady();
    ZDownloadItem& strings = *Item("Strings").addon;
    ASSERT_TRUE(Item("Strings").status->IsDisplayed());

    // The refusal comes first, while the addon is still installed: the box has to appear and the
    // flag has to survive it.
    dialogs.answers = {kModalNo};
    DoubleClick(Item("Strings").status);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0],
              "Question: Do you want to mark this addon \"not installed\", so the engine can "
              "redownload and reinstall it?");
    EXPECT_TRUE(strings.installed.load());

    // Agreeing clears the flag and sets the version back from 3 to 1, not to 0. Both values must
    // also be in the settings file as soon as the click is over.
    dialogs.answers = {kModalYes};
    DoubleClick(Item("Strings").status);
    EXPECT_FALSE(strings.installed.load());
    EXPECT_EQ(strings.version, 1);
    EXPECT_EQ(Saved("Strings", "Installed"), "0");
    EXPECT_EQ(Saved("Strings", "Version"), "1");
    EXPECT_TRUE(Item("Strings").button->flags.visible);

    // Not installed any more: nothing is asked.
    dialogs.boxes.clear();
    // Calls the handler directly with the row's index. Strings has just lost its mark and Grooves
    // never had one in the settings written above, so neither call may open a box.
    Addons().MarkNotInstalled(IndexOf("Strings"));
    Addons().MarkNotInstalled(IndexOf("Grooves"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(AddonHandlersTest, MissingOrEqualDataFoldersStopTheRowsHandlersWithTheirError) {
    WriteAddonSettings("<item name=\"Strings\" Installed=\"1\" Version=\"3\"/>");
    BuildReady();
    // A copy, taken before the loop overwrites sampleRoot. The first case needs a valid sample
    // path, so that only the factory path is at fault.
    const ZString samples = GlobalSettings().sampleRoot;
    // Each case gives the two paths and a part of the expected box text. In the last one the paths
    // differ only in upper and lower case, "/x/Same" and "/X/same", and still count as the same
    // folder.
    const struct {
        const char* factory;
        std::string sampleRoot;
        const char* error;
    } cases[] = {
        {"", samples.ToStdString(), "Please specify the Brassle factory path first."},
        {"/x/factory", "", "Please specify the Fernwick sample path first."},
        // Markup: the box's text is not plain, its title tells it.
        {"/x/Same", "/X/same", "Error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        window->state.settings.brassleFactoryPath = ZString::FromUTF8(c.factory);
        GlobalSettings().sampleRoot = ZString::FromUTF8(c.sampleRoot);
        dialogs.boxes.clear();
        // The request is set beforehand; otherwise the check that the refused click withdraws it
        // would hold even if the handler did nothing.
        Item("Essentials").addon->download.store(true);
        Click(Item("Essentials").button);
        DoubleClick(Item("Strings").status);
        // One box from the button and one from the double click: both handlers check the folders,
        // and the second stops before its own question.
        ASSERT_EQ(dialogs.boxes.size(), 2u);
        for (const std::string& box : dialogs.boxes)
            EXPECT_NE(box.find(c.error), std::string::npos) << box;
        // The refused addon's request is withdrawn; the installed one stays.
        EXPECT_FALSE(Queued("Essentials"));
        EXPECT_TRUE(Item("Strings").addon->installed.load());
    }
}

// The same button queues and withdraws, depending on the addon's download flag. Flag, button text
// and saved "Download" value have to change together on each click, and neither click asks
// anything.
TEST_F(AddonHandlersTest, DownloadAndInstallQueuesAndASecondClickWithdrawsTheRequest) {
    BuildReady();
    ZButton* button = Item("Essentials").button;
    Click(button);
    EXPECT_TRUE(Queued("Essentials"));
    EXPECT_EQ(TextOf(Item("Essentials").status), "Queued");
    EXPECT_EQ(TextOf(button), "Stop download");
    EXPECT_EQ(Saved("Essentials", "Download"), "1");
    Click(button);
    EXPECT_FALSE(Queued("Essentials"));
    EXPECT_EQ(TextOf(button), "Download & Install");
    EXPECT_EQ(Saved("Essentials", "Download"), "0");
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(AddonHandlersTest, AnAddonAboveTheInstalledVersionIsOnlyExplained) {
    // Future asks for 18.00, more than the installed version, while Plain names no version, so one
    // list covers both sides of the limit.
    ServeAddons("  <item name=\"Future\" type=\"Fernwick\" minversion=\"18.00\" url=\"/download/F.zproduct\" "
                "www=\"f\"/>\n"
                "  <item name=\"Plain\" type=\"Fernwick\" url=\"/download/P.zproduct\" www=\"p\"/>\n");
    BuildReady();
    Click(Item("Future").button);
    EXPECT_FALSE(Queued("Future"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0],
              "Information: To download and install this addon, you need to install at least "
              "version 18.00 of Corvimont plugins.");
    // Without "minversion" the limit is 15.00, which the installed version reaches.
    Click(Item("Plain").button);
    EXPECT_TRUE(Queued("Plain"));
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(AddonHandlersTest, TheWebButtonOpensTheAddonsPageAndRefusesATailThatLeavesTheSite) {
    DesktopHandler desktop(temp);
    ServeAddons("  <item name=\"A\" url=\"/download/A.zproduct\" www=\"essentials\"/>\n"
                "  <item name=\"B\" url=\"/download/B.zproduct\" www=\"/addons/strings\"/>\n"
                "  <item name=\"C\" url=\"/download/C.zproduct\" www=\"two words\"/>\n"
                "  <item name=\"D\" url=\"/download/D.zproduct\" www=\"https://elsewhere.example/x\"/>\n"
                "  <item name=\"E\" url=\"/download/E.zproduct\"/>\n");
    GlobalSettings().makerWebAddress = ZString("https://pages.example/site/");
    BuildReady();
    // C has a space in its page name, D is a whole address and E has no "www" at all, so nothing
    // opens. A is joined to the site's address as it is. B starts with a slash and the site's
    // address ends with one; the result keeps a single slash, giving ".../site/addons/strings".
    const struct {
        const char* addon;
        const char* opened; // "" nothing
    } cases[] = {
        {"C", ""},
        {"D", ""},
        {"E", ""},
        {"A", "https://pages.example/site/essentials|"},
        {"B", "https://pages.example/site/addons/strings|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addon);
        // Forgets what the previous case opened, so that each case is compared with its own result
        // alone.
        desktop.Clear();
        Click(Item(c.addon).webButton);
        EXPECT_EQ(desktop.Seen(*c.opened != 0), c.opened);
    }
    EXPECT_TRUE(LogHas("Web page not opened, the addon's page is no plain page name: \"two words\""));
    EXPECT_TRUE(LogHas("Web page not opened: Could not find required attribute (www)."));
}

// --- "Install all" ---

TEST_F(AddonHandlersTest, InstallAllQueuesWhatTheFilterShowsAndTheInstalledVersionRuns) {
    // Future is added as a Brassle addon that needs 18.00. It is missing from the expected lists
    // even when the Brassle filter is on, because its version keeps it out and not the filter.
    ServeAddons(
        std::string(kAddonList) +
        "  <item name=\"Future\" type=\"Brassle\" minversion=\"18.00\" url=\"/download/F.brasslepack\" "
        "www=\"f\"/>\n");
    WriteAddonSettings("<item name=\"Strings\" Installed=\"1\" Version=\"3\"/>");
    BuildReady();
    // The expected names stand in the order of the page's items. Strings is among them although it
    // is installed: "Install all" queues installed addons too.
    const struct {
        bool fernwick, brassle;
        Strings queued;
    } cases[] = {
        {true, true, {"Essentials", "Strings", "Grooves"}},
        // Grooves names Fernwick: it stays shown.
        {true, false, {"Essentials", "Strings", "Grooves"}},
        {false, true, {"Grooves"}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fernwick) + std::to_string(c.brassle));
        // All cases share one window, so the flags set by the case before are cleared first; left
        // standing, they would make the check after the "No" answer fail.
        for (const ZAddonsTab::ItemView& view : Addons().items) {
            view.addon->download.store(false);
            view.addon->install.store(false);
        }
        // A click toggles the box, so it is clicked only when its state differs from the one
        // wanted. From the second case to the third, for example, both boxes are clicked; from the
        // third to the last only Brassle.
        if ((TypeBox("Fernwick")->GetState() != 0) != c.fernwick) Click(TypeBox("Fernwick"));
        if ((TypeBox("Brassle")->GetState() != 0) != c.brassle) Click(TypeBox("Brassle"));
        // "No" is tried first, while no flag is set, so that any flag found afterwards comes from
        // the refused question.
        dialogs.answers = {kModalNo};
        Click(Addons().installAllButton);
        for (const ZAddonsTab::ItemView& view : Addons().items)
            EXPECT_FALSE(view.addon->download.load());
        dialogs.answers = {kModalYes};
        Click(Addons().installAllButton);
        Strings queued;
        for (const ZAddonsTab::ItemView& view : Addons().items)
            if (view.addon->download.load()) {
                queued.push_back(view.addon->GetName().ToStdString());
                // "Install all" sets the install flag together with the download flag.
                EXPECT_TRUE(view.addon->install.load());
            }
        EXPECT_EQ(queued, c.queued);
        for (const std::string& name : queued)
            EXPECT_EQ(Saved(name.c_str(), "Download"), "1");
    }
    EXPECT_TRUE(dialogs.Saw("Question: Do you really want to download and install all available addons?"));
    // An installed addon without a newer update keeps its installed text.
    EXPECT_EQ(TextOf(Item("Strings").status), "Installed version 3");
}

// --- Addon files ---

TEST_F(AddonHandlersTest, ADropReplacesThePendingFilesWithTheAddonFilesAmongThem) {
    BuildReady();
    ZControlAcceptFilesT<ZButton>& button = *Addons().installFilesButton;
    // The event names the window and the files but no position, so the pointer is moved over the
    // button first.
    auto drop = [&](std::vector<ZString> files) {
        testsupport::TestInput(*module->headless, window.get()).MoveTo(testsupport::CentreOf(&button));
        return module->headless->Dispatch(
            ZNativeEvent{.kind = ZNativeEvent::kDropFiles, .window = window.get(), .files = files});
    };
    EXPECT_EQ(drop({ZString("/a/old.zproduct")}), 1);
    // Only the last extension counts, in upper or lower case: "three.BRASSLEPACK" is taken,
    // "four.zproduct.bak" is not, and "/a/zproduct" has no extension at all. "old.zproduct" from
    // the first drop is gone as well.
    EXPECT_EQ(drop({ZString("/a/one.zproduct"), ZString("/a/two.txt"), ZString("/a/three.BRASSLEPACK"),
                    ZString("/a/four.zproduct.bak"), ZString("/a/zproduct")}),
              1);
    EXPECT_EQ(Pending(), (Strings{"/a/one.zproduct", "/a/three.BRASSLEPACK"}));
    // Only other files: the list is emptied.
    drop({ZString("/a/two.txt")});
    EXPECT_EQ(Pending(), Strings{});
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(AddonHandlersTest, TheFileWindowAppendsTheChosenFilesToThePendingOnes) {
    const std::string folder = temp.MakeFolder("downloads/addons");
    for (const char* name : {"a.zproduct", "b.BRASSLEPACK", "c.zproduct", "notes.txt"})
        temp.WriteFile(std::string("downloads/addons/") + name, "x");
    BuildReady();
    {
        // The inner block releases the lock before the button is clicked and before Pending()
        // takes it again.
        AcquireLock guard(window->state.work.requestsLock);
        window->state.work.pendingAddonFiles.Add(ZString("/earlier.zproduct"));
    }
    std::vector<std::string> listed;
    std::string title, windowName;
    bool multi = false;
    // Runs while a modal window is open. It returns false for other windows and true once it has
    // answered the file window; what it sees goes into the locals above, which are checked after
    // the click.
    dialogs.mainIdle = [&](ZHeadlessWindowSystem&, ZControl* modal) {
        auto* files = dynamic_cast<ZFileSelectionWindow*>(modal);
        if (!files) return false;
        title = files->GetTitle().ToStdString();
        windowName = files->name.ToStdString();
        files->NavigateTo(ZString::FromUTF8(folder));
        ZFileList& list = *files->selector->list;
        multi = list.IsMultiSelect();
        // Collects the names the window offers by its own filter; "notes.txt" lies in the folder
        // but must not be listed.
        for (int32_t i = 0; i < list.GetCount(); ++i)
            listed.push_back(list.GetFileItem(i)->GetName().ToStdString());
        // "c.zproduct" is left unselected, so the pending list shows that only chosen files are
        // taken, not all listed ones.
        list.SetItemSelected(list.FindItem(ZString("a.zproduct")), true, false);
        list.SetItemSelected(list.FindItem(ZString("b.BRASSLEPACK")), true, false);
        files->Accept(1);
        return true;
    };
    Click(Addons().installFilesButton);
    EXPECT_EQ(title, "Install addon(s)");
    EXPECT_EQ(windowName, "File_Install addons");
    EXPECT_TRUE(multi);
    EXPECT_EQ(listed, (Strings{"a.zproduct", "b.BRASSLEPACK", "c.zproduct"}));
    // The earlier file stays in front and the chosen ones follow, unlike a drop, which replaces
    // the list.
    EXPECT_EQ(Pending(), (Strings{"/earlier.zproduct", folder + "/a.zproduct", folder + "/b.BRASSLEPACK"}));

    // Cancelled: nothing more.
    dialogs.mainIdle = [&](ZHeadlessWindowSystem&, ZControl* modal) {
        if (!dynamic_cast<ZFileSelectionWindow*>(modal)) return false;
        modal->EndModal(0);
        return true;
    };
    Click(Addons().installFilesButton);
    EXPECT_EQ(Pending().size(), 3u);
    // Without the data folders the window does not open.
    window->state.settings.brassleFactoryPath = ZString();
    dialogs.mainIdle = nullptr;
    Click(Addons().installFilesButton);
    EXPECT_TRUE(dialogs.Saw("Please specify the Brassle factory path first."));
    EXPECT_EQ(Pending().size(), 3u);
}

// --- "Uninstall addons" ---

class UninstallAddonsTest : public AddonHandlersTest {
protected:
    void SetUp() override {
        AddonHandlersTest::SetUp();
        records = GetInstallLogPath().ToStdString();
    }
    void WriteRecord(const std::string& file, const std::string& xml) {
        // WriteFile takes a path inside the temporary folder, so the folder's path and the slash
        // after it are cut off: with "/t" and "/t/log/rec", "log/rec" remains. The check makes
        // sure the records lie in there before anything is cut or written.
        ASSERT_EQ(records.rfind(temp.Path() + "/", 0), 0u) << records;
        temp.WriteFile(records.substr(temp.Path().size() + 1) + "/" + file, xml);
    }
    // Answers the selection window: checks the entries named and ends it
    // with the value; keeps the entries it showed.
    void AnswerSelection(std::vector<std::string> check, int32_t value) {
        // The names and the value are captured by copy, because the callback runs on a later
        // click, when this call's arguments are gone. It stays in place until it is replaced, so
        // each selection window opened meanwhile gets the same answer.
        dialogs.mainIdle = [this, check, value](ZHeadlessWindowSystem&, ZControl* modal) {
            auto* selection = dynamic_cast<ZAddonSelectionWindow*>(modal);
            if (!selection) return false;
            // Cleared only when a window opens, so the list holds the entries of the last window
            // shown.
            shown.clear();
            for (int32_t i = 0; i < selection->ItemCount(); ++i) {
                shown.push_back(selection->ItemAt(i).text.ToStdString());
                EXPECT_FALSE(selection->ItemAt(i).IsChecked());
            }
            shownTitle = selection->GetTitle().ToStdString();
            // The entries are checked before the window is ended; the handler reads the choice
            // afterwards.
            for (const std::string& name : check)
                selection->list->SetItemCheck(selection->list->FindItemByText(ZString::FromUTF8(name)), 1,
                                              true);
            selection->EndModal(value);
            return true;
        };
    }
    // The records handed to the worker: "file name flag".
    Strings Requested() {
        ZWorkStatus& work = window->state.work;
        AcquireLock guard(work.requestsLock);
        Strings requested;
        // The two lists run in parallel: the file name at an index belongs to the record at the
        // same index, and both are read under one lock. A record without "uninstallflag" shows
        // "-", as in "z-strings.xml strings -".
        for (int32_t i = 0; i < work.pendingAddonUninstalls.Count(); ++i) {
            ZXMLItem* record = work.pendingAddonUninstalls[i];
            requested.push_back(
                work.addonDescriptorFiles[i].ToStdString() + " " +
                record->GetAttributeText(ZHashedName("name")).ToStdString() + " " +
                record->GetAttributeText(ZHashedName("uninstallflag"), ZString("-")).ToStdString());
        }
        return requested;
    }

    std::string records;
    Strings shown;
    std::string shownTitle;
};

TEST_F(UninstallAddonsTest, AnEmptyRecordFolderIsExplainedAndNoWindowOpens) {
    BuildReady();
    // The answer is prepared only to notice a window that should not open: it would agree to it
    // and, had it any entries, fill "shown".
    AnswerSelection({}, 1);
    Click(Addons().uninstallButton);
    // Markup: the box's text is not plain, its title tells it.
    EXPECT_EQ(dialogs.boxes, Strings{"Information: "});
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(ZFile::IsDirectory(ZString::FromUTF8(records)));
}

TEST_F(UninstallAddonsTest, OneEntryPerNameAndOnlyTheExactNameIsFlagged) {
    // "Strings" and "strings" differ only in case and share one entry. The record without a name
    // is listed by its file name without ".xml". The empty file and the subfolder give no entry.
    WriteRecord("Strings.zproduct.xml", "<Installation name=\"Strings\" count=\"2\"/>");
    WriteRecord("z-strings.xml", "<Installation name=\"strings\"/>");
    WriteRecord("Nameless.brasslepack.xml", "<Installation count=\"1\"/>");
    WriteRecord("broken.xml", "");
    CreatePath(ZString::FromUTF8(records + "/sub"));
    BuildReady();

    // Checks an entry but ends the window with 0, so the choice must be dropped and nothing handed
    // over.
    AnswerSelection({"Strings"}, 0);
    Click(Addons().uninstallButton);
    EXPECT_EQ(shownTitle, "Uninstall addons");
    EXPECT_EQ(shown, (Strings{"Nameless.brasslepack", "Strings"}));
    EXPECT_FALSE(window->state.work.addonUninstallRequested.load());
    EXPECT_EQ(Requested(), Strings{});

    // "Ok" with nothing checked asks for nothing.
    AnswerSelection({}, 1);
    Click(Addons().uninstallButton);
    EXPECT_FALSE(window->state.work.addonUninstallRequested.load());

    AnswerSelection({"Strings"}, 1);
    Click(Addons().uninstallButton);
    EXPECT_TRUE(window->state.work.addonUninstallRequested.load());
    // Every readable record is handed over, not just the chosen one; the flag marks what to
    // remove. "strings" stays unflagged although it shared the checked entry, and the nameless
    // record has been given its file's name.
    EXPECT_EQ(Requested(), (Strings{"Nameless.brasslepack.xml Nameless.brasslepack -",
                                    "Strings.zproduct.xml Strings 1", "z-strings.xml strings -"}));
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0];

    // While it is pending the button only says so.
    shown.clear();
    Click(Addons().uninstallButton);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(dialogs.Saw("Information: Addon(s) uninstallation already in progress"));
}

} // namespace
} // namespace apptest
