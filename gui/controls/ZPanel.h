#pragma once
// Panels: the plain containers of layouts. ZPanel groups its children over
// the style's panel background or transparently. ZHelpPanel is a framed
// panel that can act as a selectable tile (the main window shows every
// plug-in as one) and can carry a Help button of its own.

#include <cstdint>
#include <functional>

#include "base/ZColor.h"
#include "gui/tree/ZControl.h"

class ZPanel : public ZControl {
public:
    ZPanel(ZControl* parent, const ZString& name, bool withBackground);

    // Listeners hear when the panel is collapsed or expanded.
    void OnCollapsedChange() override { PostOnChange(); }

    // The style's panel background, or none (no repaint of its own).
    void ShowBackground(bool show);

    static constexpr int32_t kTypeEmpty = 0;
    static constexpr int32_t kTypePanel = 3;
};

class ZHelpPanel : public ZControl {
public:
    using ToggleHandler = std::function<void(ZHelpPanel* panel, bool select)>;
    using ActivateHandler = std::function<void(const ZString& panelName)>;

    ZHelpPanel(ZControl* parent, const ZString& name, bool withHelpButton);
    ~ZHelpPanel() override;

    void Paint(ZDrawer* drawer) override;
    int32_t OnEvent(ZInputEvent& event) override;
    void OnCollapsedChange() override { PostOnChange(); }
    // A selectable panel selects itself (select) or toggles; another one
    // tells onActivate its name.
    virtual void Activate(bool select);

    // The owner makes a panel selectable by turning the pressed-state flag on.
    bool IsSelectable() const { return flags.showsPressedState; }
    // The Help button, when the panel has one.
    ZControl* GetHelpButton() const { return helpButton_; }

    ToggleHandler onToggle;
    ActivateHandler onActivate;
    int32_t fillColorIndex = 1;
    int32_t borderColorIndex = 1;
    uint8_t fillAlpha = 255;
    uint8_t borderAlpha = 0; // 0: no border
    ZColor fillColor{0};     // alpha 0: the colour of fillColorIndex
    ZColor borderColor{0};   // likewise
    int32_t frameBorderWidth = 0;
    int32_t frameRadius = 0; // 0: a plain rectangle
    bool selected = false;
    ZString panelName;

private:
    void OnHelpClicked(ZControlEventArgs& args);

    ZControl* helpButton_ = nullptr;
};
