#pragma once
// ZXMLItem: the in-memory document tree of the framework. An item is an
// element: a name, one typed value, an ordered list of attributes and an
// ordered list of sub-items. Settings, catalogues, presets, styles and the
// definitions of resource libraries are all such trees; they are read from
// and written to text XML (io/ZXMLText.h) and the binary ZBX form (io/ZBX.h).
//
// Items and attribute nodes come from two process-wide locked pools, since
// documents of tens of thousands of nodes are built and freed often. Order is
// insertion order everywhere; every lookup returns the first match. Sub-item
// names compare with ZString::CompareNoCase; attribute names through their
// A-Z-folding hash first, so they ignore the case of A-Z but not accents.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/ZArray.h"
#include "base/ZIntrusiveList.h"
#include "base/ZString.h"
#include "base/ZVariant.h"

class ZStream;
class ZSearchFilter;
class ZXMLItem;

class ZXMLAttribute {
public:
    ZXMLAttribute() = default;
    ZXMLAttribute(const ZHashedName& name, const ZVariant& value) : name(name), value(value) {}
    ZXMLAttribute(ZHashedName&& name, ZVariant&& value) : name(std::move(name)), value(std::move(value)) {}
    ZXMLAttribute(const ZXMLAttribute&) = delete;
    ZXMLAttribute& operator=(const ZXMLAttribute&) = delete;

    // Nodes come from the attribute pool.
    static void* operator new(size_t size);
    static void operator delete(void* record, size_t size);

    ZXMLAttribute* previous = nullptr;
    ZXMLAttribute* next = nullptr;
    ZHashedName name;
    ZVariant value;
};

// An owning doubly linked list of attribute nodes.
class ZXMLAttributeList : public ZIntrusiveList<ZXMLAttribute> {
public:
    ZXMLAttributeList() = default;
    // A copy of every node of the other list.
    ZXMLAttributeList(const ZXMLAttributeList& other);
    ZXMLAttributeList& operator=(const ZXMLAttributeList&) = delete;
    ~ZXMLAttributeList() { Clear(false); }

    // Destroys every node, or with detachOnly only forgets them.
    void Clear(bool detachOnly = false);
    // Unlinks a node and, unless detaching only, destroys it.
    void Remove(ZXMLAttribute* node, bool detachOnly = false);
    void Append(ZXMLAttribute* node);
    // Appends a new node with the name and a copy of the value.
    ZXMLAttribute* Add(const ZHashedName& name, const ZVariant& value);
    ZXMLAttribute* Add(ZHashedName&& name, ZVariant&& value);
    ZXMLAttribute* Find(const ZHashedName& name) const;
    // Keeps the first node of each name (as Find compares names) and destroys
    // the later ones. Every reader of stored trees (XML text, ZBX) calls it
    // for each element it reads, so a lookup finds what a later save keeps
    // and a document reads the same before and after it is saved.
    void DropRepeatedNames();
    // Clears this list, then copies every node of the other one.
    void CopyFrom(const ZXMLAttributeList& other);

    ZXMLAttribute* First() const { return first; }
    ZXMLAttribute* Last() const { return last; }
    int32_t Count() const { return count; }
    bool IsEmpty() const { return count == 0; }
};

// The sub-item list of an item: first, last and count; owns the items.
class ZXMLItemList : public ZIntrusiveList<ZXMLItem> {
public:
    ZXMLItemList() = default;
    ZXMLItemList(const ZXMLItemList&) = delete;
    ZXMLItemList& operator=(const ZXMLItemList&) = delete;
    ~ZXMLItemList() { Clear(false); }

    // Destroys every item (whole sub-trees), or with detachOnly only forgets them.
    void Clear(bool detachOnly = false);
    // Unlinks one item and, unless detaching only, destroys it.
    void Remove(ZXMLItem* item, bool detachOnly = false);
    // Stable reorder by element name (ZString::CompareNoCase); links change,
    // no item is copied.
    void SortByName();
    // Takes the item at from out and links it in again so that it stands at
    // to: 0 or below puts it first, the number of the other items or more
    // last. Nothing happens for equal indices, fewer than two items or a
    // from index outside the list.
    void MoveItem(int32_t from, int32_t to);

    ZXMLItem* First() const { return first; }
    ZXMLItem* Last() const { return last; }
    int32_t Count() const { return count; }
    bool IsEmpty() const { return count == 0; }
};

// Non-owning array of item pointers, the form CollectItemsNamed fills.
using ZXMLItemPointerArray = ZPointerArray<ZXMLItem>;

class ZXMLItem {
public:
    // Bits of the marks byte that other subsystems may use freely.
    static constexpr uint8_t kMark0 = 1;
    static constexpr uint8_t kMark1 = 2;

    ZXMLItem() = default;
    explicit ZXMLItem(const ZString& name) : name(name) {}
    ZXMLItem(const ZXMLItem&) = delete;
    ZXMLItem& operator=(const ZXMLItem&) = delete;
    // Destroys the attributes and the whole sub-tree.
    ~ZXMLItem();

    // Items come from the item pool.
    static void* operator new(size_t size);
    static void operator delete(void* record, size_t size);

    // Empties value, attributes, sub-items, caches and marks; keeps the name.
    void Clear();
    // Removes the item from its parent and destroys it; an item without a
    // parent deletes itself, so it must have come from operator new.
    void Delete();

    // --- Name and links ---
    const ZString& GetName() const { return name; }
    void SetName(const ZString& newName) { name = newName; }
    ZXMLItem* GetParent() const { return parent; }
    ZXMLItem* GetNext() const { return next; }
    ZXMLItem* GetPrev() const { return previous; }
    ZXMLItem* GetFirstSubItem() const { return subItems.first; }
    ZXMLItem* GetLastSubItem() const { return subItems.last; }
    int32_t GetSubItemCount() const { return subItems.count; }
    ZXMLAttribute* GetFirstAttribute() const { return attributes.first; }
    int32_t GetAttributeCount() const { return attributes.count; }

    // --- Attributes ---
    // Overwrites the first attribute of the name, or appends a new one.
    void SetAttribute(const ZHashedName& attributeName, const ZVariant& attributeValue);
    // Looks the name up and caches the node (null when missing).
    bool HasAttribute(const ZHashedName& attributeName);
    // The value of the node cached by the last HasAttribute.
    ZVariant& GetAttribute();
    ZVariant& GetRequiredAttribute(const ZHashedName& attributeName);
    // The attribute's text, or the default when missing.
    ZString GetAttributeText(const ZHashedName& attributeName, const ZString& defaultText = ZString()) const;
    void RemoveAttribute(const ZHashedName& attributeName);
    ZXMLAttribute* FindAttribute(const ZHashedName& attributeName) const {
        return attributes.Find(attributeName);
    }

    // --- Value ---
    const ZVariant& GetValue() const { return value; }
    ZVariant& GetValue() { return value; }
    void SetValue(const ZVariant& newValue) { value = newValue; }
    // A buffer value holding a copy of the bytes (zlib-compressed when asked);
    // a length of 0 or less gives the empty text.
    void SetValueData(const void* bytes, int64_t length, bool compress);
    // Writes a non-empty value's bytes (unpacked when stored compressed) into
    // the stream, then rewinds it.
    void WriteValueTo(ZStream& stream, bool decompressText = true) const;
    // Copies the value's bytes into a fixed area; returns the count copied.
    // mode 0 refuses a value shorter than the area, mode 1 leaves the rest
    // untouched, any other mode zero-fills it.
    int64_t GetValueData(void* destination, int64_t size, bool decompressText = true, int32_t mode = 0) const;

    // --- Sub-items ---
    // Appends a new empty sub-item (value the empty text) and returns it.
    ZXMLItem* AddSubItem(const ZString& subName);
    // Appends an item (taking ownership); it must not be in another list.
    void AppendSubItem(ZXMLItem* item);
    bool HasSubItem(const ZString& subName);
    // Depth-first search below the item (each sub-item, then its own
    // sub-items, before the next sibling); the hit is cached on this item.
    bool HasSubItemDeep(const ZString& subName);
    ZXMLItem* GetSubItem();
    ZXMLItem* FindSubItem(const ZString& subName) const;
    ZXMLItem* GetRequiredSubItem(const ZString& subName) const;
    ZXMLItem* GetOrAddSubItem(const ZString& subName);
    ZXMLItem* FindSubItemWithAttribute(const ZString& subName, const ZHashedName& attributeName,
                                       const ZVariant& attributeValue);
    ZXMLItem* GetOrAddSubItemWithAttribute(const ZString& subName, const ZHashedName& attributeName,
                                           const ZVariant& attributeValue);
    ZXMLItem* FindSubItemWithValue(const ZString& subName, const ZString& text) const;
    void ClearSubItems() { subItems.Clear(false); }
    // Moves every sub-item, in order, to the end of the target's sub-items;
    // this item is left without any. Nothing happens when target is this item.
    void MoveSubItemsTo(ZXMLItem& target);
    // Takes the item out of its parent's sub-items, keeping it and its
    // sub-tree, and appends it to the new parent's. Throws for an item
    // without a parent (its owner is unknown) and for a new parent that is
    // the item or lies below it.
    void MoveTo(ZXMLItem& newParent);
    // The walks below go through the tree without recursion, so a tree
    // thousands of levels deep (a store from elsewhere) cannot overflow
    // the stack.
    // Items of that name anywhere below (the item itself not counted).
    int32_t CountItemsNamed(const ZString& subName) const;
    // Appends every item of that name below, in pre-order.
    void CollectItemsNamed(const ZString& subName, ZXMLItemPointerArray& out) const;
    // Items of that name below whose "A B" attribute text the filter accepts.
    int32_t CountItemsMatching(const ZString& subName, const ZHashedName& attributeA,
                               const ZHashedName& attributeB, const ZSearchFilter& filter) const;
    // Stable reorder of the sub-items by the text of an attribute (empty when
    // missing), compared without case.
    void SortSubItemsByAttribute(const ZHashedName& attributeName);

    // --- Copy and merge ---
    // Clear, then name, value, attributes and a deep copy of the sub-items.
    ZXMLItem& CopyFrom(const ZXMLItem& other);
    // Sets the parent, then appends deep copies of the other's sub-items.
    void CopySubItems(const ZXMLItem& other, ZXMLItem* newParent);
    // Sets every attribute of the other, then appends copies of its sub-items.
    void MergeFrom(const ZXMLItem& other);
    // Mixes a source into this item by chance; consumes the source's matched sub-items.
    void RandomMerge(ZXMLItem& source, bool deep);

    // --- Document forms (io/ZXMLText.cpp, io/ZBX.cpp) ---
    void LoadXML(ZStream& stream);
    void LoadXMLCompressedOrPlain(ZStream& stream);
    void LoadXMLCompressedOrPlain(ZStream& stream, int64_t expansionLimit);
    void SaveXML(ZStream& stream, bool compress, bool compact) const;
    void SaveZBX(ZStream& stream, bool compress) const;
    void LoadZBXPlain(ZStream& stream);
    void LoadZBX(ZStream& stream);
    void LoadZBX(ZStream& stream, int64_t expansionLimit);
    // Any stored form: ZBX, text XML, either compressed, or a "$" line of
    // Base64. Compressed data expands to kZMaxExpandedSize at most, or to
    // the limit given; past it the document is refused (kZErrExpansion).
    void Load(ZStream& stream);
    void Load(ZStream& stream, int64_t expansionLimit);
    void ParseZBX(const ZBuffer& buffer, int64_t position = 0);
    ZString ToBase64Text() const;
    // --- The clipboard (io/ZClipboard.cpp) ---
    // Puts the tree as clipboard text: XML, or with binary its ZBX form as a
    // "$" line of Base64.
    void CopyToClipboard(bool binary) const;
    // Replaces the tree by the clipboard's (empty text: cleared); a text
    // that does not load leaves the tree as it was and throws the loader's
    // ZException.
    void PasteFromClipboard();
    void LoadFile(const ZString& path);
    // Writes text XML through a temporary file beside the path.
    void SaveXMLFile(const ZString& path, bool compress) const;
    void SaveZBXFile(const ZString& path, bool compress) const;

    ZXMLItem* previous = nullptr;
    ZXMLItem* next = nullptr;
    ZXMLItem* parent = nullptr;
    ZXMLItemList subItems;
    ZString name;
    ZVariant value;
    ZXMLAttributeList attributes;
    ZXMLAttribute* attributeCache = nullptr;
    ZXMLItem* subItemCache = nullptr;
    uint8_t marks = 0;
};

// An owning array of items (each a root of its own).
class ZXMLItemArray : public ZObjectArray<ZXMLItem> {
public:
    // Stable order by the attribute "Name" (the empty text when missing).
    void SortByName();
};

// Walks the sub-items of one item, optionally only those of one name.
class ZXMLSubItemIterator {
public:
    ZXMLSubItemIterator() = default;
    ZXMLSubItemIterator(const ZXMLItem& item, const ZString& filter) { Start(item, filter); }

    void Start(const ZXMLItem& item, const ZString& filter);
    // No filter; the caller follows the sibling links from the current item.
    void StartAll(const ZXMLItem& item, bool pending);
    // The next sub-item whose name equals the filter (all without a filter).
    bool Next();
    // The next sub-item whose name begins with the filter.
    bool NextWithPrefix();
    ZXMLItem* GetCurrent() const { return current; }

    const ZXMLItemList* list = nullptr;
    ZXMLItem* current = nullptr;
    bool pending = false;
    ZString filter;

private:
    bool Advance();
};

// Depth-first pre-order walk over a root and every item below it.
class ZXMLTreeIterator {
public:
    ZXMLTreeIterator() = default;
    explicit ZXMLTreeIterator(ZXMLItem* root) { Start(root); }
    ZXMLTreeIterator(const ZXMLTreeIterator&) = delete;
    ZXMLTreeIterator& operator=(const ZXMLTreeIterator&) = delete;

    void Start(ZXMLItem* root);
    // The root first, then every item below it, children before the next sibling.
    bool Next();
    void Reset();
    ZXMLItem* GetCurrent() const { return current; }
    int32_t GetDepth() const { return frames.Count(); }

private:
    struct Frame {
        const ZXMLItemList* list;
        ZXMLItem* current;
        bool pending;
    };
    ZSmallArray<Frame, 16> frames;
    ZXMLItem* current = nullptr;
    bool rootPending = false;
};
