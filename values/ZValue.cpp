/*
 * Saves and loads a value as one attribute of an XML item, under the value's own name, and manages
 * the object attached to it. Saving writes nothing at the default, so loading must read a missing
 * attribute as the default. Item indices become evenly spaced positions, which the concrete types
 * turn into values.
 */
#include "values/ZValue.h"

#include "io/ZXMLItem.h"

thread_local int32_t ZStepCaptionsInChunks::depth_ = 0;

ZValue::~ZValue() {
    ReleaseAttachment();
}

void ZValue::ReleaseAttachment() {
    ZValueAttachment* object = attachmentOwned ? attachment : nullptr;
    attachmentKind = kAttachmentNone;
    attachment = nullptr;
    attachmentOwned = false;
    // Deleted last, once the fields are cleared, so the object's destructor finds the value
    // already without an attachment.
    delete object;
}

void ZValue::Attach(ZValueAttachment* object, bool owns) {
    ReleaseAttachment();
    if (!object) return;
    attachmentKind = kAttachmentObject;
    attachment = object;
    attachmentOwned = owns;
}

void ZValue::Exchange(const ZValueExchange& exchange) {
    if (!exchange.item) return;
    const ZHashedName key{ZString(name)};
    if (exchange.IsSaving()) {
        if (IsDefault()) return;
        exchange.item->SetAttribute(key, ZVariant(ToStoredText()));
        return;
    }
    const ZXMLAttribute* stored = exchange.item->FindAttribute(key);
    if (!stored) {
        ResetToDefault();
        return;
    }
    FromStoredText(stored->value.ToString());
}

void ZValue::LoadId(ZXMLItem& element) {
    const ZXMLAttribute* id = element.FindAttribute(ZHashedName("id"));
    if (id) name.Assign(id->value.ToString());
}

void ZParameterValue::Exchange(const ZValueExchange& exchange) {
    ZValue::Exchange(exchange);
    // Runs after a save too, and even when there is no item.
    Clamp();
}

double ZParameterValue::ItemPosition(int32_t index) const {
    const int32_t n = GetItemCount();
    if (n < 2) return 0.0;
    // With 5 items, index 2 gives 2 / 4 = 0.5 and index 4 gives 1.0.
    return (double)index / (double)(n - 1);
}

ZCaptionPtr ZParameterValue::GetItemCaption(int32_t index) const {
    return NormalizedToCaption(ItemPosition(index));
}

bool ZParameterValue::SetItem(int32_t index) {
    return SetPosition(ItemPosition(index));
}
