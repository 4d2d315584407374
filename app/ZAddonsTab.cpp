// The addons page: its frame (the filter row with the three buttons and the
// scrolling grid), one framed item per addon, the type filter, and the
// window's status row.

#include "app/ZAddonsTab.h"

#include <atomic>
#include <mutex>

#include "app/ZControlAcceptFiles.h"
#include "app/ZFilterBoxes.h"
#include "app/ZInstallerWindow.h"
#include "app/ZPictures.h"
#include "app/ZTabsPanel.h"
#include "base/ZFormatter.h"
#include "graphics/ZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/controls/ZScrollerContainer.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "installer/ZDownloadItem.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kFilterFont = 4;
constexpr int32_t kSizeFont = 4;
constexpr int32_t kDisplayType = 5;
constexpr int32_t kListMinHeight = 200;
constexpr int32_t kPanelMinHeight = 260;
constexpr int32_t kPictureMinWidth = 280;
constexpr int32_t kSizeMinWidth = 64;
constexpr int32_t kItemBorder = 8;
constexpr int32_t kRowButtonHeight = 20;
constexpr int32_t kTopButtonWidth = 120;
constexpr int32_t kTopButtonHeight = 24;
constexpr int32_t kTopButtonBorder = 8;
constexpr int32_t kWebIcon = 95;
constexpr int32_t kPanelColor = 1;

// The placeholders are filled by DescriptionMarkup in this order: name, coloured price,
// description text.
constexpr char kDescriptionMarkup[] = "<center><l1>{0}</l1><spacer><spacer><i>{1}</i><p>{2}";
constexpr char kDownloadHelp[] =
    "<name>Download & Install</name> button puts the addon to the download queue. The engine then downloads "
    "the addons one by one and after on has been downloaded, it is also immediately installed.\nYou can also "
    "stop/pause the addon download if you need to. When you click on this button again, it will resume "
    "previous download. ";
constexpr char kInstallAllHelp[] =
    "<name>Install all addons</name> lets you install all Fernwick or Brassle addons at once. They will be "
    "put into donwload queue and after download will be installed.";
constexpr char kInstallFilesHelp[] =
    "<name>Install manually downloaded addons</name> lets you install multiple Fernwick or Brassle addons "
    "you "
    "have already downloaded. This gets handy if you download some 3rd party addons, download Corvimont "
    "addons manually, or if you backup the downloaded files and want to use them again. Simply select all "
    "the files you want to install and let the engine do the magic.\n\nIMPORTANT: On macOS you need due to "
    "permissions install the addon from folder where you have access.";
constexpr char kUninstallHelp[] = "<name>Uninstall addons</name> button displays all installed addons "
                                  "including 3rd party stuff and lets you uninstall them.";

// Build uses this to tell an addon list without any content, for which it makes neither grid nor
// items.
bool IsBlankDocument(const ZXMLItem& item) {
    return item.GetSubItemCount() == 0 && item.GetAttributeCount() == 0;
}

// Turns a text such as "left,center" into the alignment index that LayoutPlacement stores in a
// byte.
uint8_t Placement(const char* text) {
    return (uint8_t)GetCaptionAlignmentIndex(ZString::FromNarrow(text));
}

ZCaptionPtr Centred(const ZString& text) {
    ZCaptionPtr caption(text);
    ZCaptions::SetAlignment(caption.Edit(), GetCaptionAlignmentIndex(ZString("center,center")));
    return caption;
}

// The description of an addon: its name, its price (green for an essential
// addon, red otherwise) and the list's text, where "[p]" in any case starts
// a paragraph.
ZString DescriptionMarkup(const ZDownloadItem& addon, const ZXMLItem& element) {
    // The tag name is used for both the opening and the closing tag. An essential addon with the
    // price text "Free" gives "<cgreen>Free</cgreen>", which lands inside the italic part of the
    // markup.
    const ZString colour = addon.IsEssential() ? ZString("cgreen") : ZString("cred");
    const ZString price =
        ZString("<") + colour + ZString(">") + addon.GetPriceText() + ZString("</") + colour + ZString(">");
    ZString text = element.GetValue().ToString();
    // This must happen before the text is put into the markup string, since the result is parsed
    // as markup and "[p]" would otherwise be shown literally.
    text.Replace(ZTextRef("[p]"), ZTextRef("<p>"), false);
    return ZFormat(ZString(kDescriptionMarkup), addon.GetName(), price, text);
}

} // namespace

// The worker's reports of an addon installation on the status row: the
// caption is replaced from any thread, the bar only on the GUI thread (a
// report from the worker is handed over there, the latest value winning).
class ZStatusRowReporter : public ZStatusCaptionService, public ZProgressBarService {
public:
    // The bar pointer goes into a shared block rather than a plain member, so that changes still
    // waiting in the GUI queue can outlive this reporter.
    ZStatusRowReporter(ZStatic& text, ZProgressBar& bar) : text(text), shared(std::make_shared<Bar>(&bar)) {}
    ~ZStatusRowReporter() override {
        // Taking the lock waits for a posted change that is using the bar on another thread.
        // Changes that run later find null and do nothing; the block itself lives until the last
        // of them is gone.
        std::lock_guard<std::recursive_mutex> guard(shared->lock);
        shared->bar = nullptr;
    }

    void AssignCaption(const ZString& caption, int32_t alignment) override {
        // The caption is finished, alignment included, before it is handed to the control, so the
        // control never holds a half-made one.
        ZCaptionPtr made(caption);
        ZCaptions::SetAlignment(made.Edit(), alignment);
        text.AssignCaption(made);
    }
    // Hands the control the caption it already has; the text stays the same.
    void Repaint() override { text.SetCaption(text.GetCaption()); }

    void SetRange(double minimum, double maximum, double value, bool force) override {
        // The values are captured by copy because the change may run after this call has returned.
        Apply([=](ZProgressBar& bar) { bar.SetRange(minimum, maximum, value, force); });
    }
    void SetValue(double value, bool force) override {
        Apply([=](ZProgressBar& bar) { bar.SetValue(value, force); });
    }
    void AddValue(double amount) override {
        // An increment, not an absolute value: its effect depends on what the bar holds when the
        // change is run.
        Apply([=](ZProgressBar& bar) { bar.AddValue(amount, false); });
    }

private:
    // What the reporter shares with its posted changes: the bar and the lock that guards it.
    struct Bar {
        explicit Bar(ZProgressBar* bar) : bar(bar) {}
        // Recursive: a bar that repaints at once serves the GUI thread's
        // requests meanwhile, the next report of this row among them.
        std::recursive_mutex lock;
        ZProgressBar* bar; // none once the row is gone; guarded by lock
    };

    template <class F> void Apply(F change) {
        // Two paths: on the GUI thread the change is applied before Apply returns, on any other
        // thread it is queued and the caller goes on at once. A worker must therefore not expect
        // the bar to show its value yet.
        if (ZGuiRequests::IsGuiThread()) {
            // No null test is needed here, since the pointer is cleared only by the destructor and
            // this reporter still exists.
            change(*shared->bar);
            return;
        }
        // The worker may hold locks the GUI thread waits for: it does not wait.
        ZGuiRequests::Post([state = shared, change] {
            // The closure holds its own reference to the shared block, so the lock exists even if
            // the reporter was destroyed between posting and running.
            std::lock_guard<std::recursive_mutex> guard(state->lock);
            // Tested under the lock, so the destructor cannot clear the pointer between the test
            // and the use.
            if (state->bar) change(*state->bar);
        });
    }

    ZStatic& text;
    std::shared_ptr<Bar> shared;
};

ZAddonsTab::ZAddonsTab(ZInstallerWindow& window) : window(window) {}

ZAddonsTab::~ZAddonsTab() {
    // The progress reporter belongs to the window's state and outlives this page, so its raw
    // pointers have to be cleared here, before the reporter member is destroyed after this body.
    ZProgressReporter& progress = window.state.work.progressReporter;
    // Cleared only if it still points to this page's reporter; one set by somebody else is left
    // alone. If BuildStatusRow never ran, both sides may be null and nothing changes.
    if (progress.statusControl == reporter.get()) progress.statusControl = nullptr;
    if (progress.progressBar == reporter.get()) progress.progressBar = nullptr;
    ReleaseFilterBoxes(typeBoxes);
}

// Builds the page from top to bottom, but the order of the calls also carries data: the items
// collect the addon types from which the filter boxes are made afterwards.
void ZAddonsTab::Build(ZTabsPanel& tabs) {
    page = tabs.AddPage(ZString("FWKBrassleInstallation"), ZString("Fernwick & Brassle Addons"));
    auto* row = ZLayout::Make<ZSideLayout>(page, ZSideLayout::kTop);
    auto* label = new ZStatic(page, ZString(), ZCaptionPtr(ZString("Filter addons by plugin: ")), false);
    label->SetFont(kFilterFont);
    row->InsertControl(label);

    auto* scroller = new ZScrollerContainer(page, ZString("AddOnsScroller"),
                                            ZScrollerContainer::kScrollVertically, kDisplayType);
    scroller->wheelWithoutModifier = true;
    page->SetClientControl(scroller);
    list = scroller;
    listContent = scroller->GetContent();

    ZXMLItem& addonList = window.addonList;
    // With a blank list the page still gets its scroller and its three buttons, just no grid and
    // no items.
    if (!IsBlankDocument(addonList)) {
        scroller->MinClientSize.y = kListMinHeight;
        auto* grid = ZLayout::Make<ZGridLayout>(listContent, kColumns);
        // The index advances only for elements named "item". With the children "item", "note",
        // "item" the two addons get 0 and 1, which keeps the numbers in step with the items
        // vector.
        int32_t index = 0;
        for (ZXMLItem* element = addonList.GetFirstSubItem(); element; element = element->GetNext())
            if (element->GetName().CompareNoCase("item") == 0) BuildItem(*element, index++, *grid);
    }
    // Has to follow the item loop: BuildItem fills typeFilter, and before that the map would give
    // no boxes.
    BuildTypeBoxes(*row);
    row->InsertControl(new ZPanel(page, ZString("FWKSpacer"), false));
    BuildButtons(*row);
}

// Makes one addon from its list element and its settings, hands it to the catalogue, then builds
// its framed panel and registers the row with the window. It needs the "name" attribute and throws
// before anything is added when that is absent.
void ZAddonsTab::BuildItem(ZXMLItem& element, int32_t index, ZLayout& grid) {
    ZInstallerState& state = window.state;
    const ZString name = element.GetRequiredAttribute(ZHashedName("name")).ToString();
    ZXMLItem* settings;
    {
        // The lock covers only the search and the possible insertion. An addon that has no
        // settings entry yet gets one here, found again by its name the next time.
        AcquireLock guard(state.settings.settingsLock);
        settings = state.settings.addonSettings.GetOrAddSubItemWithAttribute(
            ZString("item"), ZHashedName("name"), ZVariant(name));
    }
    auto made = std::make_unique<ZDownloadItem>(&state, &element, settings);
    // The reference is taken while made still owns the addon; after the move below the catalogue
    // owns it, and the page keeps plain pointers to it.
    ZDownloadItem& addon = *made;
    {
        AcquireLock guard(state.catalogue.itemLock);
        state.catalogue.addonItems.Add(std::move(made));
    }
    const ZString type = addon.GetAddonType();
    // A type enters the map once, switched on, however many addons share it. Three addons of two
    // types give two filter boxes, both starting as shown.
    if (!typeFilter.Contains(type)) typeFilter.Add(type, 1);

    ItemView view;
    view.addon = &addon;
    auto* panel = new ZHelpPanel(listContent, name, false);
    view.panel = panel;
    panel->MinClientSize.y = kPanelMinHeight;
    grid.InsertControl(panel);
    // A press on the frame selects nothing.
    panel->flags.showsPressedState = false;
    // Essential addons stand out by a fixed colour and a slightly higher opacity, 20 instead of
    // 16; the others take their colour by index.
    if (addon.IsEssential()) {
        panel->fillColor = ZColor(kEssentialColor);
        panel->fillAlpha = kEssentialShade;
    } else {
        panel->fillColorIndex = kPanelColor;
        panel->fillAlpha = kPanelShade;
    }
    ZLayout::Make<ZOccupyBorderLayout>(panel, kItemBorder, kItemBorder, kItemBorder, kItemBorder);

    // The view keeps a shared reference to the bitmap beside the caption made from it.
    view.bitmap = LoadAddonPicture(state, addon.GetImageName());
    view.picture = new ZStatic(panel, ZString(), PictureCaption(view.bitmap));
    ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kTop)->InsertControl(view.picture);
    view.picture->LayoutPlacement = Placement("center,center");
    view.picture->MinClientSize.x = kPictureMinWidth;

    auto* size = new ZStatic(panel, ZString(), Centred(addon.GetSizeText()));
    ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kTop)->InsertControl(size);
    size->SetFont(kSizeFont);
    size->MinClientSize.x = kSizeMinWidth;
    size->LayoutPlacement = Placement("center,center");

    auto* description = new ZStatic(panel, ZString(), ZCaptions::FromStml(DescriptionMarkup(addon, element)));
    description->LayoutRatio.x = 100;
    description->LayoutPlacement = Placement("left,center");
    panel->SetClientControl(description);

    // Must run before the view is stored and registered, because it fills in the status, button
    // and webButton pointers.
    BuildItemRow(view, index);
    ZLayout::Make<ZOccupyBorderLayout>(panel, 0, 0, 0, kItemBorder);
    // The vector stores a copy, so anything set in the local view after this line would not reach
    // items.
    items.push_back(view);
    window.RegisterAddonRow(addon, view.status, view.button);
    // Comes after the registration: the status reaches the row through the window's table, so the
    // row has to be in it first.
    state.settings.Refresh(addon);
}

// Fills the bottom row of an item: status text, download button and web button. Their pointers go
// into the view of the caller, and the index is what later leads an event back to the addon.
void ZAddonsTab::BuildItemRow(ItemView& view, int32_t index) {
    ZHelpPanel* panel = view.panel;
    auto* row = ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kBottom);
    view.status = new ZStatic(panel, ZString(), Centred(ZString("Status")));
    view.status->LayoutRatio.x = 80;
    row->InsertControl(view.status);

    view.button = new ZButton(panel, ZString(), ZCaptionPtr(ZString("Download & Install")));
    view.button->SetHelp(ZString(kDownloadHelp));
    // Its help is told once, with the first item.
    view.button->flags.contributesHelp = index == 0;
    view.button->MinClientSize.y = kRowButtonHeight;
    view.button->LayoutRatio.x = 80;
    view.button->LayoutBorder = ZPoint{4, 0};
    row->InsertControl(view.button);

    view.webButton = new ZButton(panel, ZString("Addonwww"), ZCaptionPtr::FromStdIcon(kWebIcon));
    view.webButton->MinClientSize.y = kRowButtonHeight;
    view.webButton->LayoutPlacement = Placement("right,center");
    view.webButton->LayoutRatio.x = 15;
    row->InsertControl(view.webButton);

    // The casts give the braced list a single element type. The index stored here is the value
    // AddonOfSender reads, so one handler per kind of control serves all rows.
    for (ZControl* control : {(ZControl*)view.status, (ZControl*)view.button, (ZControl*)view.webButton})
        control->attachments.SetValue(kAddonTag, index);
    view.status->OnDoubleClick().Connect(this, &ZAddonsTab::OnStatusDoubleClick);
    view.button->OnClick.Connect(this, &ZAddonsTab::OnDownloadClicked);
    view.webButton->OnClick.Connect(this, &ZAddonsTab::OnWebClicked);
}

void ZAddonsTab::BuildTypeBoxes(ZSideLayout& row) {
    // The handler passed along leads a change of a box to RefreshAddonItems.
    typeBoxes = AddFilterBoxes(page, row, typeFilter, kFilterFont, this, &ZAddonsTab::OnAddonFilterChanged);
}

// Creates the three buttons for the page's top row, gives them a common size and border, connects
// their handlers and registers them with the window under their own keys.
void ZAddonsTab::BuildButtons(ZSideLayout& row) {
    installAllButton = new ZButton(page, ZString(), ZCaptionPtr(ZString("Install all")));
    installAllButton->SetFont(kFilterFont);
    installAllButton->SetHelp(ZString(kInstallAllHelp));
    installFilesButton = new ZControlAcceptFilesT<ZButton>(
        page, ZString(), ZCaptionPtr(ZString("Install manually/3rd party addons")));
    installFilesButton->SetHelp(ZString(kInstallFilesHelp));
    uninstallButton = new ZButton(page, ZString(), ZCaptionPtr(ZString("Uninstall addons")));
    uninstallButton->SetHelp(ZString(kUninstallHelp));
    // The file button has a different static type, so it is cast to ZButton for the list to have
    // one element type.
    for (ZButton* button : {installAllButton, (ZButton*)installFilesButton, uninstallButton}) {
        button->LayoutRatio.x = 0;
        button->MinClientSize = ZPoint{kTopButtonWidth, kTopButtonHeight};
        button->LayoutBorder = ZPoint{kTopButtonBorder, kTopButtonBorder};
        row.InsertControl(button);
    }
    installAllButton->OnClick.Connect(this, &ZAddonsTab::OnInstallAllClicked);
    installFilesButton->OnClick.Connect(this, &ZAddonsTab::OnInstallFilesClicked);
    // This button has two ways in: a click opens the file window and adds to the pending files, a
    // drop replaces them.
    installFilesButton->OnFilesDropped.Connect(this, &ZAddonsTab::OnFilesDropped);
    uninstallButton->OnClick.Connect(this, &ZAddonsTab::OnUninstallClicked);
    window.RegisterControl(ZInstallerControl::InstallAllAddonsButton, installAllButton);
    window.RegisterControl(ZInstallerControl::ManualAddonsButton, installFilesButton);
    window.RegisterControl(ZInstallerControl::UninstallAddonsButton, uninstallButton);
}

void ZAddonsTab::BuildStatusRow() {
    // The row is attached to the window itself and not to the page.
    ZLayout* row = ZLayout::Make<ZSideLayout>(&window, ZSideLayout::kBottom);
    statusPanel = new ZPanel(&window, ZString(), true);
    row->InsertControl(statusPanel);
    auto* grid = ZLayout::Make<ZGridLayout>(statusPanel, 1);
    statusText = new ZStatic(statusPanel, ZString(), ZCaptionPtr(ZString("Waiting...")));
    statusText->LayoutRatio.x = 100;
    grid->InsertControl(statusText);
    // The bar starts with the range 0 to 1; the reporter's SetRange can replace it.
    progressBar = new ZProgressBar(statusPanel, ZString(), 0.0, 1.0);
    grid->InsertControl(progressBar);
    // The engine turns it on while it works.
    progressBar->SetEnabled(false);
    window.RegisterControl(ZInstallerControl::StatusCaption, statusText);
    window.RegisterControl(ZInstallerControl::ProgressBar, progressBar);
    // The reporter takes references to both controls, so they must be created before it and must
    // stay alive as long as it reports to them.
    reporter = std::make_unique<ZStatusRowReporter>(*statusText, *progressBar);
    ZProgressReporter& progress = window.state.work.progressReporter;
    // One object serves both pointers, each through a different base class. The destructor takes
    // both back.
    progress.statusControl = reporter.get();
    progress.progressBar = reporter.get();
}

// --- Filter ---

bool ZAddonsTab::IsAddonShownByFilter(const ZDownloadItem& addon) const {
    // The addon's own type decides first: a type missing from the map, or one that is switched on,
    // shows the addon without looking further.
    const uint8_t* shown = typeFilter.Find(addon.GetAddonType());
    if (!shown || *shown != 0) return true;
    // Reached only when the own type is off, so its entry is passed over by the value test. Say
    // type "A" is off and "B" on: an addon of type "A" with the attribute B="1" is still shown,
    // one with B="0" is not, unless another checked type matches.
    for (int32_t b = 0; b < typeFilter.BucketCount(); ++b) {
        const auto& bucket = typeFilter.GetBucket(b);
        for (int32_t i = 0; i < bucket.Count(); ++i)
            if (bucket[i].value != 0 && addon.GetIntAttribute(bucket[i].key) != 0) return true;
    }
    return false;
}

void ZAddonsTab::RefreshAddonItems() {
    for (const ItemView& view : items) {
        if (!view.panel) continue;
        // The filter only disables a panel, so a filtered item keeps its place in the grid. Being
        // a beta is what hides it, whatever the filter says.
        view.panel->SetEnabled(IsAddonShownByFilter(*view.addon));
        view.panel->SetVisible(!view.addon->IsBeta());
    }
    window.Repaint();
}

void ZAddonsTab::OnAddonFilterChanged(ZNotifyEventArgs&) {
    RefreshAddonItems();
}
