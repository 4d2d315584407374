/*
 * Builds a tab strip over a stack of overlaid pages and keeps the two in step. The constructor
 * makes the tab set first, because the page area holds a reference to it, and then the overlay
 * layout that AddPage relies on. AddPage registers each page with both the layout and the tab set,
 * and a tab change leaves the panel again through PostOnChange.
 */
#include "app/ZTabsPanel.h"

#include "gui/controls/ZTabSet.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"

namespace {

constexpr char kTabsName[] = "TessarayTabs";
constexpr char kTabsHelp[] = "<name>Tab selector</name> switches between subsections.";
constexpr int32_t kTabsFont = 4;
// Tab-set options two and three: the tabs may be shown in windows of their own.
constexpr uint8_t kTabOptionBits = ZTabSet::kPopOutTabs | ZTabSet::kVertical;

} // namespace

ZTabPageArea::ZTabPageArea(ZControl* parent, const ZString& name, ZTabSet& tabs)
    : ZPanel(parent, name, false), tabs(tabs) {}

void ZTabPageArea::Document(ZDocumentationGenerator* run) {
    for (int32_t i = 0; i < tabs.GetTabCount(); ++i) {
        // The selection is applied with Actualise before the page is documented, so each page is
        // the shown one when its turn comes.
        tabs.BindSelected(ZValueRef<int32_t>(i), true);
        tabs.Actualise();
        if (ZTabSetItem* tab = tabs.GetTab(i); tab && tab->page)
            ZDocumentationService::Get().DocumentWindow(run, tab->page, ZString("#"), 0, false);
    }
}

ZTabsPanel::ZTabsPanel(ZControl* parent) : ZPanel(parent, ZString(kTabsName), false) {
    tabSet = new ZTabSet(this, ZString(kTabsName), true);
    // Clears both option bits before setting one, so the vertical form is off whatever the tab set
    // started with; its other flags stay as they were.
    tabSet->tabFlags = (uint8_t)((tabSet->tabFlags & ~kTabOptionBits) | ZTabSet::kPopOutTabs);
    tabSet->SetHelp(ZString(kTabsHelp));
    tabSet->LayoutRatio = ZPoint{100, 0};
    tabSet->SetFont(kTabsFont);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop)->InsertControl(tabSet);

    pageArea = new ZTabPageArea(this, ZString(kTabsName) + ZString("Panel"), *tabSet);
    SetClientControl(pageArea);
    pages = ZLayout::Make<ZOverlayLayout>(pageArea, true);
    tabSet->OnChange().Connect(this, &ZTabsPanel::OnTabChanged);
}

ZPanel* ZTabsPanel::AddPage(const ZString& name, const ZString& tabCaption) {
    auto* page = new ZPanel(pageArea, name, false);
    pages->InsertControl(page);
    tabSet->AddTab(ZCaptionPtr(tabCaption), page);
    return page;
}

void ZTabsPanel::OnTabChanged(ZNotifyEventArgs& args) {
    PostOnChange(args.argument);
}
