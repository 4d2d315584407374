/*
 * Fills the element and value tables in the constructor and answers lookups from them. Adding and
 * finding go through the same bucket function, and Register keeps the order that the bisection
 * depends on. CreateValue puts the value side together: it reads the type name, finds its creator
 * and lets that build the value.
 */
#include "gui/tree/ZGuiTypeRegistry.h"

#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZElementCreators.h"
#include "io/ZXMLItem.h"
#include "values/ZValue.h"

namespace {

// Both bounds are inclusive, so an empty bucket is searched from 0 to -1. An entry's name must not
// change once it is registered, or the bisection may miss it.
template <class T> T* FindIn(const ZObjectArray<T>& bucket, const ZTextRef& name) {
    const int32_t i = FindSortedName(
        0, bucket.Count() - 1, [&](int32_t k) -> const ZString& { return bucket[k]->name; }, name);
    return i < 0 ? nullptr : bucket[i];
}

} // namespace

ZGuiTypeRegistry::ZGuiTypeRegistry() {
    RegisterElementCreators(*this);
    const ZValueType* types = GetValueTypes();
    for (int32_t i = 0; i < kValueTypeCount; ++i)
        AddValueType(ZString::FromNarrow(types[i].name), types[i].create);
}

ZGuiTypeRegistry::~ZGuiTypeRegistry() {
    for (auto& bucket : values_)
        bucket.Clear(false, true);
    for (auto& bucket : elements_)
        bucket.Clear(false, true);
}

ZGuiTypeRegistry& ZGuiTypeRegistry::Get() {
    ZLibraryState& state = GetLibraryState();
    if (!state.guiTypeRegistry) state.guiTypeRegistry = std::make_unique<ZGuiTypeRegistry>();
    // The cast is unchecked, so this slot must never hold another kind of library part.
    return static_cast<ZGuiTypeRegistry&>(*state.guiTypeRegistry);
}

void ZGuiTypeRegistry::AddElementType(std::unique_ptr<ZGuiElementCreator> creator) {
    // Worked out before the move, which leaves creator null and its name out of reach.
    const int32_t bucket = ElementBucketOf(creator->name);
    Register(elements_[bucket], std::move(creator));
    ++elementCount_;
}

void ZGuiTypeRegistry::AddValueType(const ZString& name, ZValueCreator create) {
    // The bucket is the low three bits of the hash: 29 & 7 gives 5.
    Register(values_[ValueBucketOf(name)], std::make_unique<ZGuiValueCreator>(name, create));
    ++valueCount_;
}

ZGuiElementCreator* ZGuiTypeRegistry::Find(const ZXMLItem& element) const {
    return FindElement(element.GetName());
}

ZGuiElementCreator* ZGuiTypeRegistry::FindElement(const ZTextRef& name) const {
    return FindIn(elements_[ElementBucketOf(name)], name);
}

ZGuiValueCreator* ZGuiTypeRegistry::FindValue(const ZTextRef& name) const {
    return FindIn(values_[ValueBucketOf(name)], name);
}

std::unique_ptr<ZParameterValue> ZGuiTypeRegistry::CreateValue(ZXMLItem& element) const {
    static const ZHashedName type("type");
    const ZString name = element.GetRequiredAttribute(type).ToString();
    const ZGuiValueCreator* creator = FindValue(name);
    return creator ? creator->Create(element) : nullptr;
}
