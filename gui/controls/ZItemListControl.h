#pragma once
// ZItemListControl: captions side by side, in one row or in a grid, of
// which exactly one is selected. A click selects an entry, Left and Right
// move the selection, the selected entry is filled with the style's
// selection colour and the one under the mouse lightly tinted. The entries
// come from the steps of a bound value (one more way of choosing a step),
// from "item" sub-elements of the layout element, or from code. The
// selected index can be bound to a caller's variable.

#include <cstdint>
#include <vector>

#include "gui/controls/ZValueControl.h"
#include "gui/styles/ZTexturedStyleBase.h"

class ZItemListControl : public ZValueControl, public ZStyleColorFields {
public:
    struct Entry {
        ZRect rect{0, 0, -1, -1}; // control coordinates; empty until the next layout pass
        ZCaptionPtr caption;
    };

    ZItemListControl(ZControl* parent, const ZString& name, ZParameterValue* value, bool ownsValue,
                     bool fillFromValue);
    ~ZItemListControl() override;

    // The caption control's attributes, then one entry per "item" sub-element.
    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    uint8_t GetResizable(uint8_t* bits) override;
    // Places the entries in cells that tile the client rectangle.
    void UpdateStyle() override;
    void Paint(ZDrawer* drawer) override;
    void Actualise() override;
    int32_t OnEvent(ZInputEvent& event) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;
    // The entry source: the entries are rebuilt from the new value.
    void SetValueObject(ZParameterValue* newValue, bool owns) override;

    // --- ZStyleColorFields ---
    void GetValueColorFields(int16_t& colorize, int16_t& alpha) const override { colorize = alpha = -1; }
    void GetSelectorColorFields(int16_t& colorize, int16_t& alpha) const override {
        colorize = selectorColorize;
        alpha = selectorAlpha;
    }

    // Appends an entry showing its own copy of the caption, centred.
    void AddItem(const ZCaptionPtr& caption);
    // One entry per step of the value; the selection follows its step.
    void FillFromValue(ZParameterValue* source);
    // Binds or sets the selected index (limited to the entries), sets the
    // value's step, repaints and, with notify, posts OnChange; nothing when
    // neither the binding nor the index changed.
    void BindSelected(const ZValueRef<int32_t>& reference, bool notify);
    int32_t GetSelected() const { return selected.Get(); }
    int32_t GetCount() const { return (int32_t)items.size(); }
    // The index of the first entry containing the point, or -1.
    int32_t EntryAt(ZPoint point) const;
    // The middle colour of the selection gradient for the metric.
    static ZColor GradientMiddle(ZColor selection, int32_t gradient);

    std::vector<Entry> items;
    ZValueRef<int32_t> selected{0};
    int32_t hotItem = -1;
    int32_t columns = 1; // with gridLayout; below 1 counts as 1
    int32_t cellSpacing = 2;
    bool gridLayout = false;
    int16_t selectorAlpha = -1;    // -1: the style's "ValueButtonAlpha"
    int16_t selectorColorize = -1; // -1: the style's "ValueButtonColorize"

private:
    int32_t ColumnCount() const;
};
