/*
 * Carries a preset reference to and from attributes of the context's current item: writing stores
 * only a non-empty id, while reading replaces both fields and falls back to the id when no name
 * attribute exists.
 */
#include "presets/ZCurrentPreset.h"

#include "envelope/ZXMLSerializeContext.h"
#include "io/ZXMLItem.h"

void SerializePresetReference(ZXMLSerializeContext& context, ZCurrentPreset& reference) {
    static const ZHashedName idKey("CurrentPresetID"), nameKey("CurrentPresetName");
    ZXMLItem& item = *context.item;
    if (context.IsWriting()) {
        if (!reference.id.IsEmpty()) item.SetAttribute(idKey, ZVariant(reference.id));
        return;
    }
    const ZXMLAttribute* id = item.FindAttribute(idKey);
    reference.id = id ? id->value.ToString() : ZString();
    if (const ZXMLAttribute* name = item.FindAttribute(nameKey)) {
        reference.name = name->value.ToString();
    } else {
        const int32_t tilde = reference.id.FindLastChar('~');
        // Without a tilde the whole id serves as the name; otherwise the text after the last one
        // does, so "a~b~c" gives "c".
        reference.name =
            tilde < 0 ? reference.id : reference.id.Mid(tilde + 1, reference.id.Length() - tilde - 1);
    }
}
