/*
 * Folds a panel by swapping what is visible: the content and one button while expanded, the other
 * button while collapsed. The wanted state lives in a value that may be shared with an outside
 * bool, and ApplyCollapsed brings controls, sizes and layout ratios in line with it, remembering
 * what it applied last. Toggle wraps that step for clicks and also resizes the window, while
 * binding, metrics updates and Actualise call it directly. Loading only stores the state, which a
 * later Actualise or UpdateMetrics applies.
 */
#include "gui/controls/ZCollapsibleContainer.h"

#include <algorithm>

#include "base/ZVariant.h"
#include "gui/controls/ZButton.h"
#include "gui/tree/ZLayout.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kCollapsibleTypeEmpty = 0;
constexpr int32_t kIconSideways = 32;
constexpr int32_t kIconUpDown = 31;
constexpr int32_t kCollapsibleTitleLayout = 8 | 16;

const ZHashedName& CollapsedStateKey() {
    static const ZHashedName key = ZHashedName::FromNarrow("CollapsedState");
    return key;
}

// Clears the window's laid-out flag while it lives, as the tree's own
// teardown and state loading do, so that the changes in between neither
// relayout nor repaint the window; the flag comes back as it was.
class LayoutPause {
public:
    // Accepts a null window and then does nothing. The previous flag value is restored rather than
    // plain true, so a pause on a window not yet laid out leaves it that way.
    explicit LayoutPause(ZControl* window)
        : window_(window), wasLaidOut_(window && window->flags.windowLaidOut) {
        if (window_) window_->flags.windowLaidOut = false;
    }
    ~LayoutPause() {
        if (window_) window_->flags.windowLaidOut = wasLaidOut_;
    }
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    ZControl* window_;
    bool wasLaidOut_;
};

ZCaptionPtr FoldIconCaption(int32_t icon) {
    return CreateCaptionPtr(ZString(), icon, 0);
}

ZCaptionPtr FoldTitleCaption(const ZString& title) {
    return ZCaptionPtr(title, kCollapsibleTitleLayout);
}

void MakeFoldButtonHelp(ZButton* button) {
    button->SetHelp(
        ZString("<name><img icon=collapse> Collapse</name> button minimizes or enlarges the panel to "
                "release space for other editors."));
    button->flags.useParentHelp = false;
}

} // namespace

ZCollapsibleContainer::ZCollapsibleContainer(ZControl* parent, const ZString& name, const ZString& title,
                                             int32_t side, int32_t iconKind, ZControl* expandParent,
                                             ZLayout* expandLayoutIn, bool captionFromTitle,
                                             bool titleOnExpand)
    : ZControl(parent, name), title(title), sideways(iconKind < 2) {
    flags.tabStop = false;
    ControlType = kCollapsibleTypeEmpty;
    flags.useParentHelp = true;
    flags.noRepaintOnFocus = true;

    const int32_t icon = sideways ? kIconSideways : kIconUpDown;
    const ZCaptionPtr collapseCaption = captionFromTitle ? FoldTitleCaption(title) : FoldIconCaption(icon);
    // A panel that folds sideways leaves no width for a horizontal title, so its button gets the
    // icon here and the title as vertical text further down.
    const ZCaptionPtr expandCaption =
        sideways || title.IsEmpty() ? FoldIconCaption(icon) : FoldTitleCaption(title);

    ZString contentName = name;
    // The content is named after the panel: "Tools" gives "ToolsContainer". The 9 is the length of
    // the appended word and must change with it.
    contentName.Append(ZTextRef("Container", 9));
    content = new ZGenericControl(this, contentName);
    content->flags.tabStop = false;
    content->ControlType = kCollapsibleTypeEmpty;
    content->flags.useParentHelp = true;
    content->flags.noRepaintOnFocus = true;
    SetClientControl(content);

    collapseButton = new ZButton(this, ZString("Collapse"), collapseCaption);
    MakeFoldButtonHelp(collapseButton);
    collapseButton->OnClick.Connect(this, &ZCollapsibleContainer::OnButtonClick);
    collapseButton->LayoutRatio = ZPoint{100, 100};
    auto* dock = ZLayout::Make<ZSideLayout>(this, side);
    dock->layoutSpace = 0;
    dock->InsertControl(collapseButton);

    // With an outside parent the button is not a child of the panel, so the panel can hide itself
    // completely and still be unfolded.
    expandOutside = expandParent != nullptr;
    expandButton = new ZButton(expandParent ? expandParent : this, ZString("Expand"), expandCaption);
    MakeFoldButtonHelp(expandButton);
    expandButton->OnClick.Connect(this, &ZCollapsibleContainer::OnButtonClick);
    if (!title.IsEmpty() && (titleOnExpand || sideways)) expandButton->SetVerticalText(title, true);
    if (expandLayoutIn) {
        expandLayout = expandLayoutIn;
        expandLayout->InsertControl(expandButton);
    }
    // Needs both buttons and the content to exist; it sets their first visibility from the bound
    // state.
    ApplyCollapsed();
}

ZCollapsibleContainer::~ZCollapsibleContainer() = default;

void ZCollapsibleContainer::OnButtonClick(ZControlEventArgs& args) {
    (void)args;
    Toggle();
}

void ZCollapsibleContainer::BindCollapsed(const ZValueRef<bool>& binding) {
    bool changed = false;
    if (!binding.HoldsOwn()) {
        // Another target counts as a change even if both bools are equal. No branch here posts
        // OnChange; that is left to Toggle and OnCollapsedChange.
        if (collapsed.target != binding.target) {
            collapsed.BindTo(binding);
            changed = true;
        }
    } else if (binding.valid) {
        if (collapsed.Get() != binding.value) {
            collapsed.Set(binding.value);
            changed = true;
        }
        collapsed.valid = true;
    } else if (!collapsed.HoldsOwn()) {
        // Back to the panel's own value, which keeps what it held before the sharing.
        collapsed.target = &collapsed.value;
        changed = true;
    }
    if (changed) ApplyCollapsed();
}

void ZCollapsibleContainer::ApplyCollapsed() {
    const bool c = collapsed.Get();
    collapseButton->SetVisible(!c);
    content->SetVisible(!c);
    bool expandShown = c;
    // An outside button does not vanish with the panel's surroundings, so the ancestors below the
    // root are checked: if one is hidden, for instance an inactive page, the button stays hidden
    // too.
    if (c && expandOutside)
        for (ZControl* a = Parent; a && !a->flags.root; a = a->GetParent())
            if (!a->flags.visible) {
                expandShown = false;
                break;
            }
    expandButton->SetVisible(expandShown);
    // With its button elsewhere a folded panel has nothing to show. Otherwise it must stay
    // visible, as it carries the button.
    SetVisible(!(expandOutside && c));
    if (c) {
        // Only on the step from expanded to collapsed, so repeated calls do not reset the size. It
        // relies on appliedCollapsed still holding the previous state, which is why that is
        // updated further down.
        if (!appliedCollapsed) {
            MinimumSize = Pair{1, 1};
            Size = Pair{1, 1};
        }
        // The button fills the panel only when it sits inside it and no given layout places it.
        SetClientControl(expandLayout || expandOutside ? nullptr : expandButton);
    } else {
        SetClientControl(content);
    }
    const bool changed = appliedCollapsed != c;
    appliedCollapsed = c;
    // Before UpdateMetrics has captured the ratios they hold nothing usable, so LayoutRatio is
    // left alone until then.
    if (ratiosCaptured) LayoutRatio = c ? collapsedRatios : expandedRatios;
    if (changed && Window) Window->flags.minimumSizeValid = false;
}

void ZCollapsibleContainer::Toggle() {
    collapsed.Set(!collapsed.Get());
    collapsed.valid = true;
    ZControl* window = Window;
    // Size and minimum are read before anything changes, as both the shrinking and the growth
    // below are differences from them.
    const ZSize before = window ? window->GetEffectiveSize() : ZSize{};
    const ZPoint minimumBefore = window ? window->MinimumSize : Pair();
    const bool nowCollapsed = collapsed.Get();
    {
        // One relayout and paint at the end instead of one per change.
        LayoutPause pause(window);
        ApplyCollapsed();
        if (window && resizeWindow && nowCollapsed) {
            ZPoint size;
            // Growth still at -1, -1 means no unfolding has been measured yet, so the window
            // shrinks by what its minimum size loses. A 500x400 window whose minimum falls from
            // 400x300 to 400x180 becomes 500x280.
            if (growth.x < 0 && growth.y < 0) {
                window->UpdateMinimumSize();
                const int32_t dw = std::max(minimumBefore.x - window->MinimumSize.x, 0);
                const int32_t dh = std::max(minimumBefore.y - window->MinimumSize.y, 0);
                size = ZPoint{std::max(before.width - dw, 0), std::max(before.height - dh, 0)};
            } else {
                // Takes back exactly what the last unfolding added: if that grew the height from
                // 280 to 400, growth is 0, 120 and folding a 400 high window gives 280 again.
                size = ZPoint{before.width - growth.x, before.height - growth.y};
            }
            window->SetSize(size);
        }
    }
    if (window) {
        // Hiding skipped its focus move while the window was paused: the
        // focus must not stay on the button that just went away.
        if (ZControl* focused = window->WindowFields().FocusedControl; focused && !focused->IsDisplayed())
            focused->FocusFirst();
        window->flags.minimumSizeValid = false;
        window->Repaint();
        if (!nowCollapsed) {
            // Measured after the repaint, when the window has its unfolded size, and kept for the
            // next fold.
            const ZSize after = window->GetEffectiveSize();
            growth =
                ZPoint{std::max(after.width - before.width, 0), std::max(after.height - before.height, 0)};
        }
    }
    PostOnChange();
}

void ZCollapsibleContainer::UpdateMetrics() {
    ZControl::UpdateMetrics();
    if (!ratiosCaptured) {
        // Captured once, because ApplyCollapsed overwrites LayoutRatio; a later capture could take
        // the collapsed ratio for the expanded one. Only the folding direction goes to 0: 100, 100
        // becomes 0, 100 for a sideways panel.
        expandedRatios = collapsedRatios = LayoutRatio;
        (sideways ? collapsedRatios.x : collapsedRatios.y) = 0;
        ratiosCaptured = true;
    }
    ApplyCollapsed();
}

void ZCollapsibleContainer::Actualise() {
    // Catches a shared bool that its owner changed without telling the panel.
    if (appliedCollapsed != collapsed.Get()) ApplyCollapsed();
}

void ZCollapsibleContainer::ResetToDefaultState() {
    ZControl::ResetToDefaultState();
    BindCollapsed(ZValueRef<bool>(false));
}

void ZCollapsibleContainer::OnCollapsedChange() {
    PostOnChange();
}

bool ZCollapsibleContainer::SaveState(ZXMLItem& element) {
    ZControl::SaveState(element);
    element.SetAttribute(CollapsedStateKey(), ZVariant::FromInt8(collapsed.Get() ? 1 : 0));
    return true;
}

void ZCollapsibleContainer::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    // A saved state without the attribute loads as collapsed.
    const bool value = element.HasAttribute(CollapsedStateKey()) ? element.GetAttribute().ToInt() != 0 : true;
    collapsed.valid = true;
    collapsed.Set(value);
}
