// The plug-ins page: its frame (the filter row, the list, the column and
// the action row) and the filters of the list.

#include "app/ZPluginsTab.h"

#include "app/ZFilterBoxes.h"
#include "app/ZInstallerWindow.h"
#include "app/ZTabsPanel.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZScrollerContainer.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayout.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kFilterFont = 4;
constexpr int32_t kCategoryFont = 6;
constexpr int32_t kListMinHeight = 400;
// The search field's tint and the style colour of its text.
constexpr uint32_t kSearchTint = 0xFF7F0000u;
constexpr int32_t kSearchTextColor = 2;

constexpr char kSearchHelp[] = "<name>Search</name> filters the list of available plugins to those "
                               "containing the keywords in their name.";
constexpr char kClearHelp[] = "<name>Clear</name> button deletes all text in the search field.";

bool IsElement(const ZXMLItem& item, const char* name) {
    return item.GetName().CompareNoCase(ZString::FromNarrow(name)) == 0;
}

// A definition with neither sub-items nor attributes holds no categories, so BuildList leaves the
// list empty.
bool IsBlankDocument(const ZXMLItem& item) {
    return item.GetSubItemCount() == 0 && item.GetAttributeCount() == 0;
}

ZStatic* AddStatic(ZControl* parent, ZLayout& row, const char* text, int32_t font) {
    auto* label = new ZStatic(parent, ZString(), ZCaptionPtr(ZString::FromNarrow(text)), false);
    label->SetFont(font);
    row.InsertControl(label);
    return label;
}

} // namespace

ZPluginsTab::ZPluginsTab(ZInstallerWindow& window) : window(window) {}

ZPluginsTab::~ZPluginsTab() {
    ReleaseFilterBoxes(categoryBoxes);
}

// The steps depend on each other. BuildList fills categoryFilter, from which BuildCategoryBoxes
// makes the check boxes, so the list is built between the two halves of the filter row. The row's
// controls are inserted from left to right: the label, the category boxes, then the search field
// and its button.
void ZPluginsTab::Build(ZTabsPanel& tabs) {
    page = tabs.AddPage(ZString("Plugin installation"), ZString("Plugins"));
    // The column takes the page's whole height: its layout comes first.
    auto* column = new ZPanel(page, ZString("PluginBundlesPanel"), true);
    column->SetCaption(ZString("Bundles"), 2);
    ZLayout::Make<ZSideLayout>(page, ZSideLayout::kRight)->InsertControl(column);
    auto* row = ZLayout::Make<ZSideLayout>(page, ZSideLayout::kTop);
    BuildTopRow(*row);
    BuildList();
    BuildCategoryBoxes(*row);
    FinishTopRow(*row);
    BuildBundlesColumn(*column);
    BuildActionRow();
}

void ZPluginsTab::BuildTopRow(ZSideLayout& row) {
    ZStatic* label = AddStatic(page, row, "Filter plugins: ", kFilterFont);
    label->LayoutBorder = ZPoint{kRowBorder, kRowBorder};
}

void ZPluginsTab::FinishTopRow(ZSideLayout& row) {
    row.InsertControl(new ZPanel(page, ZString("ToppSpacer"), false));
    AddStatic(page, row, "Search : ", kFilterFont);
    searchEdit = new ZEdit(page, ZString("Search"), ZString(), true);
    searchEdit->ColorizeTint = ZColor(kSearchTint);
    searchEdit->textColor = kSearchTextColor;
    searchEdit->SetHelp(ZString(kSearchHelp));
    // Keeps the search text out of the saved window state, so that a new start does not begin with
    // a filtered list.
    searchEdit->flags.enableSaveState = false;
    searchEdit->OnChange().Connect(this, &ZPluginsTab::OnSearchChanged);
    row.InsertControl(searchEdit);
    auto* clear = new ZButton(page, ZString("Clear"), ZCaptionPtr(ZString("Clear")));
    clear->LayoutRatio.x = 0;
    clear->LayoutBorder = ZPoint{kRowBorder, kRowBorder};
    clear->SetHelp(ZString(kClearHelp));
    clear->OnClick.Connect(this, &ZPluginsTab::OnSearchClear);
    row.InsertControl(clear);
}

void ZPluginsTab::BuildList() {
    auto* scroller =
        new ZScrollerContainer(page, ZString("AddOns"), ZScrollerContainer::kScrollVertically, kDisplayType);
    scroller->wheelWithoutModifier = true;
    scroller->MinClientSize.y = kListMinHeight;
    page->SetClientControl(scroller);
    list = scroller;
    listContent = scroller->GetContent();

    ZXMLItem& definition = window.state.catalogue.installerDefinition;
    if (IsBlankDocument(definition)) return;
    // The index advances only for "category" elements, so it equals the category's position in
    // categoryCaptions. With the elements category, bundle, category, the two categories get 0 and
    // 1.
    int32_t index = 0;
    for (ZXMLItem* category = definition.GetFirstSubItem(); category; category = category->GetNext())
        if (IsElement(*category, "category")) BuildCategory(*category, index++);
}

void ZPluginsTab::BuildCategory(ZXMLItem& category, int32_t index) {
    // Only the presence of the attribute counts, so hidden="0" hides the category as well.
    const bool hidden = category.HasAttribute(ZHashedName("hidden"));
    const ZString name = category.GetRequiredAttribute(ZHashedName("name")).ToString();
    auto* caption = new ZStatic(listContent, ZString(), ZCaptionPtr(name));
    caption->SetFont(kCategoryFont);
    ZLayout::Make<ZSideLayout>(listContent, ZSideLayout::kTop)->InsertControl(caption);
    // The three vectors grow together, once per category, because the other methods use one index
    // for all of them.
    categoryCaptions.push_back(caption);
    categoryNames.push_back(name);
    categoryHidden.push_back(hidden);
    const int32_t columns = category.GetRequiredAttribute(ZHashedName("columns")).ToInt();
    auto* grid = ZLayout::Make<ZGridLayout>(listContent, columns);
    // A hidden category gets no filter entry and therefore no check box. Categories that share a
    // name share one entry, which starts as shown.
    if (!hidden && !categoryFilter.Contains(name)) categoryFilter.Add(name, 1);
    for (ZXMLItem* element = category.GetFirstSubItem(); element; element = element->GetNext())
        if (IsElement(*element, "item")) BuildEntry(*element, name, index, hidden, *grid);
}

void ZPluginsTab::BuildCategoryBoxes(ZSideLayout& row) {
    categoryBoxes =
        AddFilterBoxes(page, row, categoryFilter, kFilterFont, this, &ZPluginsTab::OnCategoryFilterChanged);
}

// --- Filters ---

bool ZPluginsTab::IsCategoryShown(int32_t entry) const {
    // Hidden categories are not in the map, so Find gives null for them and their entries count as
    // shown.
    const uint8_t* shown = categoryFilter.Find(entries[(size_t)entry].categoryName);
    return !shown || *shown != 0;
}

// Sets the panels by category alone, which also brings back entries that a search had hidden.
// While there is a search text, ApplySearch has to run afterwards to narrow the list again.
// Entries of a hidden category are left as they are, since ShowHiddenPlugins decides about them.
void ZPluginsTab::ApplyCategoryFilter() {
    for (int32_t i = 0; i < (int32_t)entries.size(); ++i) {
        ZHelpPanel* panel = PanelOf(i);
        if (panel && !entries[(size_t)i].hidden) panel->SetVisible(IsCategoryShown(i));
    }
    window.Repaint();
}

// Only narrows the list: a panel that is not displayed is not brought back even when its name
// matches. Callers that need a wider result run ApplyCategoryFilter first.
void ZPluginsTab::ApplySearch() {
    // The field does not exist until FinishTopRow has run; until then the search counts as empty.
    const ZString text = searchEdit ? searchEdit->GetText() : ZString();
    if (text.IsEmpty()) {
        // Without a text only the captions are restored here; the panels are left to
        // ApplyCategoryFilter.
        RestoreCategoryCaptions();
        window.Repaint();
        return;
    }
    // Captions start hidden and come back with the first matching entry of their category. The
    // last one is left out because the code below and ShowHiddenPlugins treat it as the hidden
    // category's. Writing c + 1 < size rather than c < size - 1 keeps the unsigned count from
    // wrapping when there are no categories.
    for (size_t c = 0; c + 1 < categoryCaptions.size(); ++c)
        categoryCaptions[c]->SetVisible(false);
    for (int32_t i = 0; i < (int32_t)entries.size(); ++i) {
        const EntryView& entry = entries[(size_t)i];
        ZHelpPanel* panel = PanelOf(i);
        if (!panel) continue;
        if (panel->IsDisplayed() && entry.plugin->name.ContainsNoCase(text)) {
            panel->SetVisible(true);
            categoryCaptions[(size_t)entry.categoryIndex]->SetVisible(true);
        } else {
            panel->SetVisible(false);
        }
        if (entry.hidden && !panel->IsDisplayed() && !categoryCaptions.empty())
            categoryCaptions.back()->SetVisible(false);
    }
    window.Repaint();
}

// Relies on the hidden category being the last one in the definition, since the last caption is
// switched together with the hidden entries. Panels that are disabled keep their state.
void ZPluginsTab::ShowHiddenPlugins(bool show) {
    for (int32_t i = 0; i < (int32_t)entries.size(); ++i) {
        ZHelpPanel* panel = PanelOf(i);
        if (panel && panel->IsEnabled() && entries[(size_t)i].hidden) panel->SetVisible(show);
    }
    if (!categoryCaptions.empty()) categoryCaptions.back()->SetVisible(show);
}

// Works from the filter and not from the panels for visible categories, so it gives the right
// captions even before ApplyCategoryFilter has shown the panels again.
void ZPluginsTab::RestoreCategoryCaptions() {
    for (size_t c = 0; c < categoryCaptions.size(); ++c) {
        bool shown = false;
        if (!categoryHidden[c]) {
            const uint8_t* filter = categoryFilter.Find(categoryNames[c]);
            shown = !filter || *filter != 0;
        } else {
            // The hidden category shows while its entries are shown.
            for (int32_t i = 0; i < (int32_t)entries.size() && !shown; ++i)
                if (entries[(size_t)i].categoryIndex == (int32_t)c && PanelOf(i))
                    shown = PanelOf(i)->flags.visible;
        }
        categoryCaptions[c]->SetVisible(shown);
    }
}

// Compares without regard to case; the first match wins, and the result is null when no category
// has the name.
ZStatic* ZPluginsTab::CaptionOfCategory(const ZString& name) const {
    for (size_t c = 0; c < categoryNames.size(); ++c)
        if (categoryNames[c].CompareNoCase(name) == 0) return categoryCaptions[c];
    return nullptr;
}

void ZPluginsTab::OnCategoryFilterChanged(ZNotifyEventArgs& args) {
    // The cast does not check the type, so this handler may be connected to check boxes only.
    auto* box = static_cast<ZCheckBox*>(static_cast<ZControl*>(args.sender));
    if (!box) return;
    // The box carries its category's name, which leads to the caption. The handler does not write
    // categoryFilter, so the map must already hold the new state when ApplyCategoryFilter reads
    // it.
    if (ZStatic* caption = CaptionOfCategory(box->name)) caption->SetVisible(box->GetState() != 0);
    ApplyCategoryFilter();
    ApplySearch();
}

void ZPluginsTab::OnSearchChanged(ZNotifyEventArgs&) {
    // The filter comes first so that a shorter text can widen the result. An entry "Glow" is
    // hidden by "glowx"; when the text becomes "glow", the filter shows its panel again and the
    // search then keeps it.
    ApplyCategoryFilter();
    ApplySearch();
}

void ZPluginsTab::OnSearchClear(ZControlEventArgs&) {
    searchEdit->SetText(ZString());
    // The order does not matter here: with an empty text ApplySearch sets only captions, and
    // ApplyCategoryFilter sets only panels.
    ApplySearch();
    ApplyCategoryFilter();
}
