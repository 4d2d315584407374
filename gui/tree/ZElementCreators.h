#pragma once
// The creators of the element names: ten layouts and 37 controls. A layout
// element adds its layout to the parent control and creates its children
// under the same control, as members of that layout. A control element
// constructs its class (or, until a class binds the name, a generic
// control), takes the name's settings, reads the element (its own children
// included) and, inside a layout element, joins the parent's last layout.

#include <cstdint>
#include <memory>

#include "gui/tree/ZControl.h"

class ZGuiTypeRegistry;
class ZParameterValue;

// What a value control element builds until its class binds it: a generic
// control that owns the values of its "value" and "maxvalue" sub-elements.
class ZGenericValueControl : public ZGenericControl {
public:
    using ZGenericControl::ZGenericControl;
    ~ZGenericValueControl() override;
    void ReadProperties(ZXMLItem& element) override;

    std::unique_ptr<ZParameterValue> value;
    std::unique_ptr<ZParameterValue> maxValue;
};

// Registers the 47 element creators in their order.
void RegisterElementCreators(ZGuiTypeRegistry& registry);
