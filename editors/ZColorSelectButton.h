#pragma once
// ZColorSelectButton: a button that shows one colour as a swatch. The plain
// kind only clicks (the colour editor's palette listens and takes the
// colour); the editing kind, which the "colorselectbutton" element makes,
// opens the modal colour editor "Select a color" on a click, follows every
// change made there at once and goes back to the colour it had when the
// editor is left by anything but Ok. The colour is the button's own or an
// outside variable it is bound to.

#include <cstdint>

#include "base/ZColor.h"
#include "gui/controls/ZButton.h"
#include "values/ZValue.h"

class ZColorEditor;

class ZColorSelectButton : public ZButton {
public:
    // What a click does besides the button's click.
    enum Kind : uint8_t { kPlain = 0, kEditing = 1 };
    // The colour shown while the button holds no valid colour of its own.
    static constexpr uint32_t kNoColor = 0xFFFFFFFF;

    // A bound reference stays bound; an own colour is taken when it is valid.
    ZColorSelectButton(ZControl* parent, const ZString& name, const ZValueRef<ZColor>& colorRef,
                       Kind kind = kPlain);
    ~ZColorSelectButton() override;

    // The button's attributes, then "color" (eight or six hex digits).
    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    // The swatch replaces the caption; the body is the control type's.
    void Paint(ZDrawer* drawer) override;
    // The control's state (not the switched state) and "color".
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;
    // The button's click; the editing kind then runs the colour editor.
    void Click(ZPoint point) override;

    // Shares, takes or drops a colour by the binding rule and repaints when
    // anything changed. Posts nothing.
    void SetColor(const ZValueRef<ZColor>& reference);
    ZColor GetColor() const { return color.Get(); }

    ZValueRef<ZColor> color;
    Kind kind;

private:
    // The modal editor; OnChange is posted whatever the user chose.
    void EditColor();
    // The open editor changed: the button follows it.
    void OnEditorChange(ZNotifyEventArgs& args);

    ZColorEditor* editor_ = nullptr; // while EditColor runs
};
