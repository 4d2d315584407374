// The addons page of a real main window on the headless system: an addon
// list of four addons of two types (an essential one, a beta one, one
// without "image", one that names the other type), pictures made by convert
// (one corrupt) served on loopback; the type filter, the rows' status, the
// status row, the addon selection window and the file-drop button.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/ZAddonSelectionWindow.h"
#include "app/ZAddonsTab.h"
#include "app/ZControlAcceptFiles.h"
#include "app/ZPictures.h"
#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/controls/ZTabSet.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGuiRequests.h"
#include "installer/ZDownloadItem.h"
#include "tests/app/AddonsTabEnv.h"
#include "tests/support/TestInput.h"

namespace apptest {
namespace {

// Builds the real main window against a loopback server and reads its addons page back through the
// item views, the log, the data folder and the server's request log. What a window should start
// from, such as stored settings, served addons or run options, is put in place before Build, which
// leaves the page ready to inspect. Tests that click or drop first bring the page to the front
// with ShowAddonsPage. Reports from worker threads may arrive as queued requests, so some values
// can be read only after this thread has served them. The last tests drive the selection window's
// modal loop and the drop button's event directly.
TEST_F(AddonsTabTest, BuildsOneFramedItemPerAddonWithItsRowAndTheTopRow) {
    WriteAddonSettings("<item name=\"Strings\" Installed=\"1\" Version=\"3\"/>");
    Build();
    // The beta addon has a view too, although its panel stays hidden, so the count is four and not
    // three.
    ASSERT_EQ(Addons().items.size(), 4u);
    ASSERT_EQ(window->state.catalogue.addonItems.Count(), 4);
    // Two types, two boxes, both checked.
    ASSERT_EQ(Addons().typeBoxes.size(), 2u);
    EXPECT_NE(TypeBox("Fernwick"), nullptr);
    EXPECT_NE(TypeBox("Brassle"), nullptr);
    for (ZCheckBox* box : Addons().typeBoxes)
        EXPECT_EQ(box->GetState(), 1);

    // NightlyKit is left out here; its visibility has a test of its own. Strings is the one entry
    // stored as installed, so it alone has a status text and no install button.
    const struct {
        const char* name;
        bool essential;
        const char* status; // "" hidden
        bool buttonShown;
    } cases[] = {
        {"Essentials", true, "", true},
        {"Strings", false, "Installed version 3", false},
        {"Grooves", false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZAddonsTab::ItemView& view = Item(c.name);
        EXPECT_EQ(view.panel->name.ToStdString(), c.name);
        EXPECT_FALSE(view.panel->IsSelectable());
        // An essential panel has a fixed colour value. The others have a colour with alpha 0
        // together with colour index 1, so both fields are checked.
        if (c.essential) {
            EXPECT_EQ(view.panel->fillColor.value, ZAddonsTab::kEssentialColor);
            EXPECT_EQ(view.panel->fillAlpha, ZAddonsTab::kEssentialShade);
        } else {
            EXPECT_EQ(view.panel->fillColor.A(), 0);
            EXPECT_EQ(view.panel->fillColorIndex, 1);
            EXPECT_EQ(view.panel->fillAlpha, ZAddonsTab::kPanelShade);
        }
        EXPECT_EQ(view.status->flags.visible, *c.status != 0);
        // The text is compared only when a status is expected; for a hidden one, visibility is all
        // that counts.
        if (*c.status) {
            EXPECT_EQ(TextOf(view.status), c.status);
        }
        EXPECT_EQ(view.button->flags.visible, c.buttonShown);
    }
    // The installed version's text is in the style's status colour.
    EXPECT_EQ(ZCaptions::Fields(Item("Strings").status->GetCaption().Get()).textColorIndex, 4);
    // The row's controls name their item; only the first button's help is told.
    for (size_t i = 0; i < Addons().items.size(); ++i) {
        const ZAddonsTab::ItemView& view = Addons().items[i];
        // Attachment 0 holds the item's index in Addons().items. The default of -1 equals no
        // index, so a control without the attachment fails. The casts give the braced list one
        // element type, which the loop needs.
        for (ZControl* control : {(ZControl*)view.status, (ZControl*)view.button, (ZControl*)view.webButton})
            EXPECT_EQ(control->attachments.GetValue(0, -1), (intptr_t)i);
        EXPECT_EQ(view.button->flags.contributesHelp, i == 0);
        EXPECT_EQ(view.webButton->name.ToStdString(), "Addonwww");
    }
    EXPECT_EQ(TextOf(Addons().installAllButton), "Install all");
    EXPECT_EQ(TextOf(Addons().installFilesButton), "Install manually/3rd party addons");
    EXPECT_EQ(TextOf(Addons().uninstallButton), "Uninstall addons");
    EXPECT_EQ(window->GetControl(ZInstallerControl::ManualAddonsButton), Addons().installFilesButton);
    // The settings entries were made for every addon.
    for (const char* name : {"Essentials", "Strings", "NightlyKit", "Grooves"})
        EXPECT_NE(window->state.settings.addonSettings.FindSubItemWithAttribute(
                      ZString("item"), ZHashedName("name"), ZVariant(ZString::FromUTF8(name))),
                  nullptr);
}

TEST_F(AddonsTabTest, AQueuedAddonShowsItsStatusAndStopDownloadBesideIt) {
    Build();
    ShowAddonsPage();
    ZDownloadItem& addon = *Item("Grooves").addon;
    // The flag is set directly, without a click on the button; Refresh then brings the row in line
    // with it.
    addon.download.store(true);
    window->state.settings.Refresh(addon);
    EXPECT_TRUE(Item("Grooves").status->flags.visible);
    EXPECT_EQ(TextOf(Item("Grooves").status), "Queued");
    EXPECT_EQ(TextOf(Item("Grooves").button), "Stop download");
    // The way back: Grooves is not installed, so with the flag cleared no status is left to show
    // and the button offers the install again.
    addon.download.store(false);
    window->state.settings.Refresh(addon);
    EXPECT_FALSE(Item("Grooves").status->flags.visible);
    EXPECT_EQ(TextOf(Item("Grooves").button), "Download & Install");
}

TEST_F(AddonsTabTest, BetaAddonsStayHiddenAndTheFilterDisablesOtherTypes) {
    Build();
    ShowAddonsPage();
    // Two separate states are at work: a beta addon's panel is invisible, while the type filter
    // only disables a panel and leaves it in its place.
    EXPECT_FALSE(Item("NightlyKit").panel->flags.visible);
    for (const char* name : {"Essentials", "Strings", "Grooves"}) {
        EXPECT_TRUE(Item(name).panel->flags.visible) << name;
        EXPECT_TRUE(Item(name).panel->IsEnabled()) << name;
    }
    // Brassle off: Grooves still names Fernwick, which is on.
    Click(TypeBox("Brassle"));
    EXPECT_EQ(TypeBox("Brassle")->GetState(), 0);
    EXPECT_TRUE(Item("Grooves").panel->IsEnabled());
    EXPECT_TRUE(Item("Essentials").panel->IsEnabled());
    // Fernwick off too: nothing names a checked type any more.
    Click(TypeBox("Fernwick"));
    for (const char* name : {"Essentials", "Strings", "Grooves"})
        EXPECT_FALSE(Item(name).panel->IsEnabled()) << name;
    // The window's own answer must agree with the disabled panel.
    EXPECT_FALSE(window->IsAddonShownByFilter(*Item("Grooves").addon));
    // Brassle back: Grooves is a Brassle addon.
    Click(TypeBox("Brassle"));
    // Only Brassle is checked now: Grooves is of that type and comes back, while Strings stays
    // disabled because Fernwick is still off.
    EXPECT_TRUE(Item("Grooves").panel->IsEnabled());
    EXPECT_FALSE(Item("Strings").panel->IsEnabled());
    EXPECT_FALSE(Item("NightlyKit").panel->flags.visible);
}

TEST_F(AddonsTabTest, PicturesAreCachedInTheDataFolderAndACorruptOneIsDeleted) {
    Build();
    // The copied shared pointer keeps the picture alive on its own, whatever happens to the view.
    std::shared_ptr<ZBitmap> essentials = Item("Essentials").bitmap;
    EXPECT_EQ(essentials->GetSize(), (ZSize{96, 48}));
    EXPECT_EQ(essentials->resolution, 2);
    EXPECT_TRUE(Exists(logFolder + "/essentials.jpg"));
    // The corrupt picture leaves an empty bitmap and no file, so the next window asks the server
    // for it again.
    EXPECT_TRUE(Item("Strings").bitmap->IsEmpty());
    EXPECT_FALSE(Exists(logFolder + "/strings.png"));
    // Without "image" the URL's name with "jpg" is asked for.
    EXPECT_EQ(RequestsFor("/download/Addons/Grooves.jpg"), 1);
    Destroy();

    // The data folder outlives the window, but the old requests must go so that the counts below
    // belong to the second window alone: 0 for the cached picture, 1 for the deleted one.
    server.ClearLog();
    Build();
    EXPECT_EQ(RequestsFor("/download/AddonPictures/essentials.jpg"), 0);
    EXPECT_EQ(RequestsFor("/download/AddonPictures/strings.png"), 1);
}

TEST_F(AddonsTabTest, AnImageNameThatWouldReplaceTheProgramsFilesFetchesNothing) {
    // An accepted name is the part after the last slash, spelled as given. The last extension
    // decides in any case of letters: "PIC.JPEG" passes, "y.gif.txt" does not. An empty name, ".."
    // and a backslash are refused.
    const struct {
        const char* image;
        const char* local; // "" refused
    } cases[] = {
        {"/download/x/Settings.xml", ""},
        {"/download/x/log.txt", ""},
        {"/download/x/..", ""},
        {"a\\b.png", ""},
        {"/download/x/", ""},
        {"/download/x/PIC.JPEG", "PIC.JPEG"},
        {"pic.Zimg", "pic.Zimg"},
        {"/download/x/y.tiff", "y.tiff"},
        {"/download/x/y.gif.txt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddonPictureFileName(ZString::FromUTF8(c.image)).ToStdString(), c.local) << c.image;

    // The picture's address ends in the name of the program's own addon settings file, so its
    // cached copy would land on that file.
    ServeAddons("  <item name=\"Evil\" type=\"Fernwick\" image=\"/download/Settings.xml\" "
                "url=\"/download/a.zproduct\" "
                "www=\"e\"/>\n");
    // The server really has this file, so a fetch would have something to put in place of the
    // stored settings.
    temp.WriteFile("served/Settings.xml", "<TessarayAddonsSettings/>");
    WriteAddonSettings("<item name=\"Kept\" Installed=\"1\"/>");
    Build();
    EXPECT_EQ(RequestsFor("/download/Settings.xml"), 0);
    EXPECT_TRUE(Item("Evil").bitmap->IsEmpty());
    // The "Kept" entry was written before the start; finding it shows that the settings survived.
    EXPECT_NE(DataFile("Settings.xml").find("Kept"), std::string::npos);
    EXPECT_TRUE(LogHas("Addon picture skipped"));
}

TEST_F(AddonsTabTest, ASilentRunFetchesAddonPicturesToo) {
    ZRunOptions run;
    run.SilentMode = 1;
    run.InstallAll = 1;
    Build(run);
    EXPECT_EQ(RequestsFor("/download/AddonPictures/essentials.jpg"), 1);
}

// The worker of a silent run starts while this thread still lays the window
// out: what it changes in the window it hands to this thread and waits,
// rather than changing it beside the layout.
TEST_F(AddonsTabTest, ASilentRunsWorkerHandsItsWindowChangesToTheGuiThread) {
    ZRunOptions run;
    run.SilentMode = 1;
    run.InstallAll = 1;
    Build(run);
    // Without a running worker the wait below could only run out.
    ASSERT_TRUE(window->IsWorkerRunning()) << LogText();
    // Waits up to 1000 times 10 ms, about ten seconds, and stops at the first request the worker
    // queues.
    for (int i = 0; i < 1000 && ZGuiRequests::Pending() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // This thread has served nothing since, so the request is still queued and the worker's change
    // has not yet touched the window.
    EXPECT_GT(ZGuiRequests::Pending(), 0) << LogText();
    Layout();
    // The worker waits for this thread to serve its requests, so simply joining it here could
    // block for good.
    EXPECT_TRUE(RunWorkerUntil([&] {
        return LogHas("Install/change of selected plugins finished successfully.");
    })) << LogText();
    EXPECT_TRUE(Exists(vst + "/DemoSynth.dll"));
}

TEST_F(AddonsTabTest, TheStatusRowShowsTheWorkersReports) {
    Build();
    ZAddonsTab& tab = Addons();
    EXPECT_EQ(TextOf(tab.statusText), "Waiting...");
    EXPECT_FALSE(tab.progressBar->flags.enabled);
    EXPECT_EQ(window->GetControl(ZInstallerControl::StatusCaption), tab.statusText);
    // The arguments after the control are minimum, maximum and value. Called on the GUI thread, it
    // shows in the bar at once.
    window->SetProgressBar(ZInstallerControl::ProgressBar, 0.0, 1.0, 0.25);
    EXPECT_DOUBLE_EQ(tab.progressBar->value, 0.25);
    // An addon installer reports from the worker thread.
    ZProgressReporter& progress = window->state.work.progressReporter;
    std::thread worker([&] { progress.Update(ZString("Installing Strings"), 0.0, 1.0, 0.5, true); });
    // The join returns although this thread serves no requests meanwhile, so Update must not wait
    // for the GUI thread.
    worker.join();
    EXPECT_EQ(TextOf(tab.statusText), "Installing Strings");
    // Empties the queue, one request per call, until there is none left; the bar's value is read
    // only after that.
    while (ZGuiRequests::ServiceOne()) {
    }
    EXPECT_DOUBLE_EQ(tab.progressBar->value, 0.5);
}

// --- The addon selection window ---

TEST_F(AddonsTabTest, TheSelectionWindowMirrorsChecksAndEndsWithOkOnADoubleClick) {
    Build();
    ZAddonSelectionWindow selection(window.get(), ZString("Uninstall"), ZString("Uninstall addons"), true);
    // Check boxes and multiple selection are switched on at the list itself, before the items are
    // added.
    selection.list->itemChecks = true;
    selection.list->SetFlag(ZListBox::kMultiSelect, true);
    bool bound = false;
    selection.AddItem(ZString("Strings"));
    selection.AddItem(ZString("grooves")).BindCheck(&bound);
    EXPECT_EQ(selection.list->minVisibleRows, ZAddonSelectionWindow::kVisibleRows);
    // Grayed counts as checked.
    selection.ItemAt(1).SetCheck(2);
    // The bound variable follows the item at once, without waiting for the window to close.
    EXPECT_TRUE(bound);
    EXPECT_TRUE(selection.ItemAt(1).WasChanged());
    EXPECT_EQ(selection.ItemAt(1).CompareText(ZString("GROOVES")), 0);
    // "Strings" sorts after "grooves" only when case is ignored; by character codes the capital S
    // would come first.
    EXPECT_GT(selection.ItemAt(0).Compare(selection.ItemAt(1)), 0);
    // ShowModal blocks until the window ends, so the double click is prepared here and sent from
    // the idle callback. Returning false leaves other modal windows alone.
    dialogs.mainIdle = [&](ZHeadlessWindowSystem& system, ZControl* modal) {
        if (modal != &selection) return false;
        // The row's rectangle is relative to the list, so the list's origin is added to reach the
        // row's centre in the window.
        const ZRect row = selection.list->GetItemRect(0);
        system.AdvanceTime(testsupport::ModalAnswerer::kReactionMs);
        testsupport::TestInput(system, &selection)
            .DoubleClick(ZPoint{selection.list->Origin.x + row.left + row.Width() / 2,
                                selection.list->Origin.y + row.top + row.Height() / 2});
        return true;
    };
    EXPECT_EQ(selection.ShowModal(), 1);
    const ZStringArray checked = selection.CheckedTexts();
    // Only the last checked text is fixed. Whether the double click also left "Strings" checked
    // stays open, hence at least one and not exactly one.
    ASSERT_GE(checked.Count(), 1);
    EXPECT_EQ(checked[checked.Count() - 1], ZString("grooves"));
}

// --- The file-drop button ---

class DropRecorder : public ZEventReceiver {
public:
    // Counts the call and copies the files before it may throw, so a refused drop is still
    // recorded.
    void OnDropped(ZFilesDroppedEventArgs& args) {
        ++calls;
        files = *args.files;
        if (fail) throw ZException(ZString("refused"));
    }
    int calls = 0;
    ZStringArray files;
    bool fail = false;
};

TEST_F(AddonsTabTest, TheDropButtonTakesAListOfFilesAsOneDrop) {
    Build();
    ShowAddonsPage();
    ZControlAcceptFilesT<ZButton>& button = *Addons().installFilesButton;
    // The recorder stands in for the page's own handler.
    button.OnFilesDropped.Disconnect(&Addons());
    DropRecorder recorder;
    button.OnFilesDropped.Connect(&recorder, &DropRecorder::OnDropped);
    // The event is given a window and files but no position, so the pointer is first moved onto
    // the button. The result is 1 for a taken drop and 0 otherwise.
    auto drop = [&](std::vector<ZString> files) {
        module->headless->inputState = 0;
        testsupport::TestInput(*module->headless, window.get()).MoveTo(testsupport::CentreOf(&button));
        return module->headless->Dispatch(
            ZNativeEvent{.kind = ZNativeEvent::kDropFiles, .window = window.get(), .files = files});
    };
    // The button does not sort by extension: the text file and the upper-case one arrive in the
    // same single call, in their order.
    EXPECT_EQ(drop({ZString("/a/one.zproduct"), ZString("/a/two.txt"), ZString("/a/three.BRASSLEPACK")}), 1);
    EXPECT_EQ(recorder.calls, 1);
    ASSERT_EQ(recorder.files.Count(), 3);
    EXPECT_EQ(recorder.files[2], ZString("/a/three.BRASSLEPACK"));
    // Nothing to take, a disabled button, a failing handler: not taken.
    ZStringArray none;
    EXPECT_FALSE(button.AcceptFiles(none));
    button.SetEnabled(false);
    EXPECT_EQ(drop({ZString("/a/one.zproduct")}), 0);
    button.SetEnabled(true);
    recorder.fail = true;
    // The handler's exception does not leave Dispatch; it turns into the answer "not taken".
    EXPECT_EQ(drop({ZString("/a/one.zproduct")}), 0);
    // One call from the first drop and one from the failing handler; the empty list and the
    // disabled button never reached the recorder.
    EXPECT_EQ(recorder.calls, 2);
}

} // namespace
} // namespace apptest
