#pragma once
// ZGuiTypeRegistry: what the element names of layout descriptions build.
// Two tables: the elements (layouts and controls), which
// ZControl::CreateChildren looks up for each child element, and the value
// types, which value controls look up for their "value" and "maxvalue"
// sub-elements. Names compare without regard to the case of A-Z; each table
// is a set of buckets chosen by the name's hash and kept sorted, so a
// lookup is a hash and a short bisection.
//
// The names are fixed: the constructor registers all of them. Classes built
// above this folder take over the element of their name with
// BindElementCreator; until then the element builds a ZGenericControl with
// the element's settings.

#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "base/ZSortedSearch.h"
#include "base/ZString.h"
#include "io/ZLibraryState.h"
#include "values/ZValueTypes.h"

class ZControl;
class ZParameterValue;
class ZXMLItem;

class ZGuiTypeEntry {
public:
    explicit ZGuiTypeEntry(const ZString& name) : name(name) {}
    virtual ~ZGuiTypeEntry() = default;
    ZGuiTypeEntry(const ZGuiTypeEntry&) = delete;
    ZGuiTypeEntry& operator=(const ZGuiTypeEntry&) = delete;

    ZString name;
};

// Builds the layout or control of one element under the parent control.
// With intoLayout a control joins the parent's last layout.
class ZGuiElementCreator : public ZGuiTypeEntry {
public:
    using ZGuiTypeEntry::ZGuiTypeEntry;
    virtual void Create(ZControl* parent, ZXMLItem& element, bool intoLayout) = 0;
};

// Makes a new value of one type from its element; the caller owns it.
class ZGuiValueCreator : public ZGuiTypeEntry {
public:
    ZGuiValueCreator(const ZString& name, ZValueCreator create) : ZGuiTypeEntry(name), create_(create) {}
    std::unique_ptr<ZParameterValue> Create(ZXMLItem& element) const { return create_(element); }
    ZValueCreator GetFunction() const { return create_; }

private:
    ZValueCreator create_;
};

// Constructs the class of a control element under the parent (the parent's
// child list owns it). The registry then gives it the element's settings,
// lets it read the element and hangs it into the layout.
using ZControlMaker = ZControl* (*)(ZControl* parent);

class ZGuiTypeRegistry : public ZLibraryPart {
public:
    static constexpr int32_t kElementBuckets = 32;
    static constexpr int32_t kValueBuckets = 8;
    static constexpr int32_t kElementNames = 47;
    static constexpr int32_t kValueNames = 30;

    // Registers every element and value type name.
    ZGuiTypeRegistry();
    // Deletes the value entries, then the element entries.
    ~ZGuiTypeRegistry() override;

    // The process's registry, made on first use; the library state owns it
    // and deletes it at shutdown.
    static ZGuiTypeRegistry& Get();

    // The creator of the element's name, or none.
    ZGuiElementCreator* Find(const ZXMLItem& element) const;
    ZGuiElementCreator* FindElement(const ZTextRef& name) const;
    ZGuiValueCreator* FindValue(const ZTextRef& name) const;
    // A new value of the element's required "type", loaded from the
    // element; none for a type that is not registered.
    std::unique_ptr<ZParameterValue> CreateValue(ZXMLItem& element) const;

    // Gives a control element name to a class of its own (none restores the
    // generic control). Bindings hold for the process, across registries;
    // false for a name that is no control element.
    static bool BindElementCreator(const ZString& name, ZControlMaker maker);

    // One entry more; a name registered twice keeps both entries.
    void AddElementType(std::unique_ptr<ZGuiElementCreator> creator);
    void AddValueType(const ZString& name, ZValueCreator create);
    // Inserts the entry at its sorted place in the bucket; returns the index.
    template <class T> static int32_t Register(ZObjectArray<T>& bucket, std::unique_ptr<T> entry);

    int32_t GetElementCount() const { return elementCount_; }
    int32_t GetValueCount() const { return valueCount_; }
    const ZObjectArray<ZGuiElementCreator>& GetElementBucket(int32_t index) const { return elements_[index]; }
    const ZObjectArray<ZGuiValueCreator>& GetValueBucket(int32_t index) const { return values_[index]; }
    static int32_t ElementBucketOf(const ZTextRef& name) {
        return (int32_t)(zstring_detail::HashNoCase(name) & (kElementBuckets - 1));
    }
    static int32_t ValueBucketOf(const ZTextRef& name) {
        return (int32_t)(zstring_detail::HashNoCase(name) & (kValueBuckets - 1));
    }

private:
    ZObjectArray<ZGuiElementCreator> elements_[kElementBuckets];
    int32_t elementCount_ = 0;
    ZObjectArray<ZGuiValueCreator> values_[kValueBuckets];
    int32_t valueCount_ = 0;
};

// The element names in registration order: the ten layouts, then the 37
// controls; null outside 0..46.
const char* GetElementName(int32_t index);

template <class T> int32_t ZGuiTypeRegistry::Register(ZObjectArray<T>& bucket, std::unique_ptr<T> entry) {
    const ZString& key = entry->name;
    const int32_t at = zsorted::InsertPosition(bucket.Count(),
                                               [&](int32_t i) { return bucket[i]->name.CompareNoCase(key); });
    return bucket.Insert(at, std::move(entry));
}
