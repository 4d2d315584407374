/*
 * Implements the document tree: pooled allocation of its nodes, the attribute and sub-item lists,
 * and the lookups, sorts, copies, merges and walks over them. Items and attribute nodes are
 * records taken from two process-wide pools and owned by the list they are linked in, so a tree is
 * freed through its lists. HasAttribute and HasSubItem remember their hit in the item, and
 * GetAttribute and GetSubItem then read it, so the first must be called before the second.
 * Searches below an item run on ZXMLTreeIterator, which keeps a stack of frames instead of
 * recursing.
 */
#include "io/ZXMLItem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZLock.h"
#include "base/ZRandom.h"
#include "base/ZSearchPattern.h"
#include "io/ZMemoryStream.h"
#include "io/ZVariantBuffer.h"

// --- Pools ---

namespace {

// Records for the nodes of item trees, carved one after the other from
// 1 MiB blocks and handed out again last-freed first; blocks are never given
// back. Documents of hundreds of thousands of nodes are built and freed
// often, so the lock is a short spin lock held for a few instructions
// rather than a system mutex.
class NodePool {
public:
    // Rounds the record size up to a multiple of 16, so that records carved one after the other
    // stay 16-byte aligned: 40 becomes 55 / 16 * 16 = 48. A record also has room for the free
    // list's link.
    explicit NodePool(size_t size) : recordSize((size + 15) / 16 * 16) {}

    void* Allocate() {
        SpinGuard guard(busy);
        // Freed records go out before new ones are carved. Their first word holds the link, so it
        // must be read before the caller constructs an object over it.
        if (freeList) {
            void* record = freeList;
            freeList = *(void**)record;
            return record;
        }
        // The tail of the old block is abandoned when it is too short for one more record.
        if (!next || (size_t)(end - next) < recordSize) {
            void* block = std::aligned_alloc(16, kBlockSize);
            // The guard's destructor releases the lock when this throws, so a failed allocation
            // does not leave the pool locked.
            if (!block) throw std::bad_alloc();
            next = (uint8_t*)block;
            end = next + kBlockSize;
        }
        void* record = next;
        next += recordSize;
        return record;
    }

    // The caller must have run the destructor already, since the link overwrites the record's
    // first word.
    void Free(void* record) {
        if (!record) return;
        SpinGuard guard(busy);
        *(void**)record = freeList;
        freeList = record;
    }

private:
    static constexpr size_t kBlockSize = 1 << 20;

    // Holds the pool's flag for the length of a scope. The acquire on taking and the release on
    // leaving make the list changes of one holder visible to the next.
    class SpinGuard {
    public:
        explicit SpinGuard(std::atomic<bool>& flag) : flag(flag) {
            // The exchange returns the old state: false means the flag was free and is now ours.
            if (!flag.exchange(true, std::memory_order_acquire)) return;
            // While waiting, the flag is read first and exchanged only when it looks free, so
            // waiting threads do not keep writing to the shared cache line.
            BackOffWait(false, [&] {
                return !flag.load(std::memory_order_relaxed) &&
                       !flag.exchange(true, std::memory_order_acquire);
            });
        }
        ~SpinGuard() { flag.store(false, std::memory_order_release); }
        SpinGuard(const SpinGuard&) = delete;
        SpinGuard& operator=(const SpinGuard&) = delete;

    private:
        std::atomic<bool>& flag;
    };

    std::atomic<bool> busy{false};
    void* freeList = nullptr; // each free record's first word links to the next; guarded by busy
    uint8_t* next = nullptr;  // guarded by busy
    uint8_t* end = nullptr;   // guarded by busy
    const size_t recordSize;
};

// Never destroyed: items may be freed by static objects at exit.
NodePool& ItemPool() {
    // Initialisation of a local static runs once, even when several threads make the first call
    // together.
    static NodePool* pool = new NodePool(sizeof(ZXMLItem));
    return *pool;
}

// Attributes need a pool of their own because a pool carves records of a single size.
NodePool& AttributePool() {
    static NodePool* pool = new NodePool(sizeof(ZXMLAttribute));
    return *pool;
}

} // namespace

void* ZXMLAttribute::operator new(size_t size) {
    // A derived class of another size does not fit the pool's records and goes to the global heap.
    // The operator delete below makes the same test, so a record returns to where it came from.
    if (size != sizeof(ZXMLAttribute)) return ::operator new(size);
    return AttributePool().Allocate();
}

void ZXMLAttribute::operator delete(void* record, size_t size) {
    if (size != sizeof(ZXMLAttribute)) return ::operator delete(record);
    AttributePool().Free(record);
}

void* ZXMLItem::operator new(size_t size) {
    if (size != sizeof(ZXMLItem)) return ::operator new(size);
    return ItemPool().Allocate();
}

void ZXMLItem::operator delete(void* record, size_t size) {
    if (size != sizeof(ZXMLItem)) return ::operator delete(record);
    ItemPool().Free(record);
}

// --- Attribute list ---

ZXMLAttributeList::ZXMLAttributeList(const ZXMLAttributeList& other) {
    CopyFrom(other);
}

// The next link is read before the node is deleted, because the pool reuses the freed record's
// memory for its own link.
void ZXMLAttributeList::Clear(bool detachOnly) {
    if (!detachOnly) {
        ZXMLAttribute* node = first;
        while (node) {
            ZXMLAttribute* following = node->next;
            delete node;
            node = following;
        }
    }
    Forget();
}

void ZXMLAttributeList::Remove(ZXMLAttribute* node, bool detachOnly) {
    Unlink(node);
    if (!detachOnly) delete node;
}

void ZXMLAttributeList::Append(ZXMLAttribute* node) {
    PushBack(node);
}

ZXMLAttribute* ZXMLAttributeList::Add(const ZHashedName& attributeName, const ZVariant& attributeValue) {
    ZXMLAttribute* node = new ZXMLAttribute(attributeName, attributeValue);
    Append(node);
    return node;
}

ZXMLAttribute* ZXMLAttributeList::Add(ZHashedName&& attributeName, ZVariant&& attributeValue) {
    ZXMLAttribute* node = new ZXMLAttribute(std::move(attributeName), std::move(attributeValue));
    Append(node);
    return node;
}

namespace {

// Both sides are widened to ZChar, so single-byte text compares with wide text. The caller passes
// the bytes as uint8_t, which keeps values above 127 from being sign-extended. Both arrays must
// hold at least n units.
template <class A, class B> bool SameUnits(const A* a, const B* b, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if ((ZChar)a[i] != (ZChar)b[i]) return false;
    return true;
}

// Names almost always match as written (a literal against a parsed name), so
// the exact test runs before the folding comparison that decides the rest.
bool SameName(const ZHashedName& a, const ZHashedName& b) {
    // The hash folds A-Z, so names that differ only in the case of those letters get past this
    // test: "Name" and "NAME" share a hash, fail the exact test and are settled by CompareNoCase.
    // Different hashes settle it at once.
    if (a.hash != b.hash) return false;
    const ZTextRef x(a.name), y(b.name);
    if (x.length == y.length) {
        const auto* nx = reinterpret_cast<const uint8_t*>(x.Bytes());
        const auto* ny = reinterpret_cast<const uint8_t*>(y.Bytes());
        if (x.narrow
                ? (y.narrow ? SameUnits(nx, ny, x.length) : SameUnits(nx, y.Units(), x.length))
                : (y.narrow ? SameUnits(x.Units(), ny, x.length) : SameUnits(x.Units(), y.Units(), x.length)))
            return true;
    }
    return a.name.CompareNoCase(b.name) == 0;
}

} // namespace

ZXMLAttribute* ZXMLAttributeList::Find(const ZHashedName& attributeName) const {
    for (ZXMLAttribute* node = first; node; node = node->next)
        if (SameName(node->name, attributeName)) return node;
    return nullptr;
}

void ZXMLAttributeList::DropRepeatedNames() {
    auto same = [](const ZXMLAttribute* a, const ZXMLAttribute* b) { return SameName(a->name, b->name); };
    // Elements carry a handful of attributes; outside data may bring any
    // number, which a set keeps linear.
    if (count <= 16) {
        // The nodes before the current one are already free of repeats, so comparing with them is
        // enough. For the names A, B, a the third node meets the first and is destroyed.
        for (ZXMLAttribute* node = first; node;) {
            ZXMLAttribute* following = node->next;
            for (ZXMLAttribute* earlier = first; earlier != node; earlier = earlier->next)
                if (same(earlier, node)) {
                    Remove(node);
                    break;
                }
            node = following;
        }
        return;
    }
    // The set needs equal elements to have equal hashes. That holds because SameName rejects names
    // whose hashes differ.
    auto hash = [](const ZXMLAttribute* a) { return (size_t)a->name.hash; };
    // Twice as many buckets as nodes are asked for, so that filling the set does not rehash it.
    std::unordered_set<const ZXMLAttribute*, decltype(hash), decltype(same)> seen(2 * (size_t)count, hash,
                                                                                  same);
    for (ZXMLAttribute* node = first; node;) {
        ZXMLAttribute* following = node->next;
        // Insertion fails when an earlier node has the name. The repeated node was then not
        // stored, so destroying it leaves no dangling pointer in the set.
        if (!seen.insert(node).second) Remove(node);
        node = following;
    }
}

void ZXMLAttributeList::CopyFrom(const ZXMLAttributeList& other) {
    if (&other == this) return;
    // The nodes already here take the other's names and values, so a list
    // set back to the same copy again and again keeps its nodes.
    ZXMLAttribute* node = first;
    // Once the own nodes run out, node stays null and the rest of the source is appended. With two
    // nodes here and three in the source, two are overwritten and one is added; the other way
    // round, the loop below destroys the third.
    for (ZXMLAttribute* source = other.first; source; source = source->next) {
        if (!node) {
            Add(source->name, source->value);
            continue;
        }
        node->name = source->name;
        node->value = source->value;
        node = node->next;
    }
    while (node) {
        ZXMLAttribute* following = node->next;
        Remove(node);
        node = following;
    }
}

// --- Item list ---

namespace {

// Destroys a chain of sibling items with all their descendants without
// recursion, so the depth of a tree never matters here: children are spliced
// in front of the work chain before their parent goes.
void DestroyChain(ZXMLItem* chain) {
    while (chain) {
        ZXMLItem* item = chain;
        chain = item->next;
        if (item->subItems.first) {
            // With a chain of A, B and children x, y below A, the chain becomes x, y, B and then A
            // is deleted. Only the next links are repaired, because nothing here reads the
            // previous or parent links again.
            item->subItems.last->next = chain;
            chain = item->subItems.first;
            // The item must give up its children before it is deleted, or its destructor would
            // destroy them while they are still in the chain.
            item->subItems.Clear(true);
        }
        delete item;
    }
}

} // namespace

void ZXMLItemList::Clear(bool detachOnly) {
    if (!detachOnly) DestroyChain(first);
    Forget();
}

// DestroyChain follows the next link, so destroying just this item relies on Unlink having cut it
// from its siblings first. With detachOnly the caller becomes the owner.
void ZXMLItemList::Remove(ZXMLItem* item, bool detachOnly) {
    Unlink(item);
    // The owner's cache must not keep pointing at an item that goes away.
    if (item->parent && item->parent->subItemCache == item) item->parent->subItemCache = nullptr;
    item->parent = nullptr;
    if (!detachOnly) DestroyChain(item);
}

namespace {

// Relinks a list in the order of an array of its items.
void Relink(ZXMLItemList& list, ZXMLItem** items, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        items[i]->previous = i > 0 ? items[i - 1] : nullptr;
        items[i]->next = i + 1 < n ? items[i + 1] : nullptr;
    }
    list.first = items[0];
    list.last = items[n - 1];
}

// Pairs an item with its sort key, so that the key is fetched once per item and not at each
// comparison.
struct SortEntry {
    ZXMLItem* item;
    ZString key;
};

} // namespace

// An explicit specialisation must stand in a namespace that encloses the template, so the unnamed
// namespace is closed before it and reopened after it.
template <> struct ZRelocatable<SortEntry> : std::true_type {};

namespace {

// Orders a list stably by a key per item. Any stable order by the key is
// the order the exchange sort of neighbours produces, so the keys are
// taken once and merge-sorted.
template <class KeyOf> void SortListBy(ZXMLItemList& list, KeyOf keyOf) {
    if (list.count < 2) return;
    using Entry = SortEntry;
    ZSmallArray<Entry, 1> entries;
    entries.Reserve(list.count);
    for (ZXMLItem* item = list.first; item; item = item->next)
        entries.Add(Entry{item, keyOf(*item)});
    entries.SortWith([](const Entry& l, const Entry& r) { return l.key.CompareNoCase(r.key); });
    ZPointerArray<ZXMLItem> order;
    order.Reserve(entries.Count());
    for (const Entry& e : entries)
        order.Add(e.item);
    Relink(list, order.Data(), order.Count());
}

} // namespace

// The target index counts the items that remain after unlinking. In A B C D, moving 0 to 2 leaves
// B C D, finds D at index 2 and gives B C A D; moving 0 to 3 meets the remaining count of 3 and
// appends. A negative target skips the search loop and lands in front.
void ZXMLItemList::MoveItem(int32_t from, int32_t to) {
    if (from == to || count < 2 || from < 0 || from >= count) return;
    ZXMLItem* item = first;
    for (int32_t i = 0; i < from; ++i)
        item = item->next;
    Unlink(item);
    if (to >= count) {
        PushBack(item);
        return;
    }
    ZXMLItem* before = first;
    for (int32_t i = 0; i < to; ++i)
        before = before->next;
    // Linked in front of the item that now stands at the index.
    item->previous = before->previous;
    item->next = before;
    if (before->previous)
        before->previous->next = item;
    else
        first = item;
    before->previous = item;
    // Unlink took the item off the count, and linking it by hand has to put it back; the PushBack
    // path above does its own counting.
    ++count;
}

void ZXMLItemList::SortByName() {
    SortListBy(*this, [](const ZXMLItem& item) { return item.name; });
}

void ZXMLItemArray::SortByName() {
    // The comparison answers true only when the left name is greater, so items with equal names
    // report no need to change places. The attribute is looked up anew at each comparison.
    ZMergeSort(data_, count_, [](ZXMLItem* l, ZXMLItem* r) {
        return l->GetAttributeText("Name").CompareNoCase(r->GetAttributeText("Name")) > 0;
    });
}

// --- Item ---

ZXMLItem::~ZXMLItem() {
    attributes.Clear(false);
    subItems.Clear(false);
}

// The parent and sibling links stay, so the item keeps its place in a tree. Both caches are reset
// because they may point at nodes just destroyed, and only the two mark bits are cleared from the
// marks byte.
void ZXMLItem::Clear() {
    value = ZVariant();
    attributes.Clear(false);
    subItems.Clear(false);
    attributeCache = nullptr;
    subItemCache = nullptr;
    marks &= (uint8_t) ~(kMark0 | kMark1);
}

// A linked item goes through its parent's list, which fixes the sibling links, the count and the
// parent's cache. The item is gone on return, so the caller must not touch it again.
void ZXMLItem::Delete() {
    if (parent)
        parent->subItems.Remove(this, false);
    else
        delete this;
}

// --- Attributes ---

void ZXMLItem::SetAttribute(const ZHashedName& attributeName, const ZVariant& attributeValue) {
    if (ZXMLAttribute* node = attributes.Find(attributeName))
        node->value = attributeValue;
    else
        attributes.Add(attributeName, attributeValue);
}

// A miss stores null over an earlier hit, so a later GetAttribute throws instead of returning the
// value of some other attribute.
bool ZXMLItem::HasAttribute(const ZHashedName& attributeName) {
    attributeCache = attributes.Find(attributeName);
    return attributeCache != nullptr;
}

ZVariant& ZXMLItem::GetAttribute() {
    if (!attributeCache)
        throw ZException(ZString("There is no attribute in the cache. Previous call to HasAttribute probably "
                                 "did not succeed."));
    return attributeCache->value;
}

// Searches directly and leaves attributeCache alone, so a preceding HasAttribute still holds for
// GetAttribute.
ZVariant& ZXMLItem::GetRequiredAttribute(const ZHashedName& attributeName) {
    ZXMLAttribute* node = attributes.Find(attributeName);
    if (!node)
        throw ZException(
            ZFormatter(ZString("Could not find required attribute ({0}).")).Arg(attributeName.name));
    return node->value;
}

ZString ZXMLItem::GetAttributeText(const ZHashedName& attributeName, const ZString& defaultText) const {
    ZXMLAttribute* node = attributes.Find(attributeName);
    return node ? node->value.ToString() : defaultText;
}

void ZXMLItem::RemoveAttribute(const ZHashedName& attributeName) {
    ZXMLAttribute* node = attributes.Find(attributeName);
    if (!node) return;
    // The cache is dropped before the node is destroyed, so GetAttribute cannot reach freed
    // memory.
    if (attributeCache == node) attributeCache = nullptr;
    attributes.Remove(node, false);
}

// --- Value ---

void ZXMLItem::SetValueData(const void* bytes, int64_t length, bool compress) {
    SetVariantBuffer(value, bytes, length, compress);
}

// An empty value returns at once, neither writing to the stream nor rewinding it. The read stands
// outside the try block, so its exceptions, such as the one for a number, reach the caller; only a
// failed rewind is swallowed.
void ZXMLItem::WriteValueTo(ZStream& stream, bool decompressText) const {
    if (value.IsEmpty()) return;
    ReadVariantBuffer(value, stream, decompressText, true, ZStream::kNoLimit);
    try {
        stream.Seek(0, kZSeekStart);
    } catch (const ZException&) {
        // A stream that cannot rewind is still filled.
    }
}

// For an area of 16 bytes and a value of 10, mode 0 throws, mode 1 returns 10 and leaves the last
// 6 bytes alone, and other modes return 10 and zero those 6. An empty value returns 0 without an
// exception in every mode, zeroing the area unless the mode is 0.
int64_t ZXMLItem::GetValueData(void* destination, int64_t size, bool decompressText, int32_t mode) const {
    uint8_t* out = (uint8_t*)destination;
    if (size <= 0) return 0;
    if (value.IsEmpty()) {
        if (mode != 0) std::memset(out, 0, (size_t)size);
        return 0;
    }
    int64_t got = 0;
    try {
        // The bytes are gathered in a stream of their own, so a read that fails part-way has not
        // touched the destination yet.
        ZMemoryStream area;
        got = ReadVariantBuffer(value, area, decompressText, true, size);
        if (got > size) got = size;
        if (got > 0) std::memcpy(out, area.Data(), (size_t)got);
    } catch (const ZException&) {
        // Mode 0 passes the failure on. The other modes, mode 1 included, turn it into a zeroed
        // area and a count of 0.
        if (mode == 0) throw;
        std::memset(out, 0, (size_t)size);
        return 0;
    }
    if (got < size) {
        // The bytes that were read are already in the destination when this is thrown.
        if (mode == 0) throw ZException(ZString("Value doesn't have correct format."));
        if (mode != 1) std::memset(out + got, 0, (size_t)(size - got));
    }
    return got;
}

// --- Sub-items ---

namespace {

// Names of different length never match here; the length test also spares most comparisons that
// ignore case.
bool SameName(const ZString& a, const ZString& b) {
    return a.Length() == b.Length() && a.CompareNoCase(b) == 0;
}

ZXMLItem* FindNamed(const ZXMLItemList& list, const ZString& subName) {
    for (ZXMLItem* item = list.first; item; item = item->next)
        if (SameName(item->name, subName)) return item;
    return nullptr;
}

// Visits every item below the root in pre-order until the visit answers
// true; the item it stopped at, or null. No recursion: the walk keeps its
// own stack, so the depth of a tree never matters.
template <class Visit> ZXMLItem* FindBelow(const ZXMLItem& root, Visit visit) {
    ZXMLTreeIterator walk(const_cast<ZXMLItem*>(&root));
    walk.Next(); // the root itself
    while (walk.Next())
        if (visit(*walk.GetCurrent())) return walk.GetCurrent();
    return nullptr;
}

} // namespace

ZXMLItem* ZXMLItem::AddSubItem(const ZString& subName) {
    ZXMLItem* item = new ZXMLItem(subName);
    AppendSubItem(item);
    return item;
}

// The parent link is set here and not by the list, so items should be added through this method
// rather than by PushBack.
void ZXMLItem::AppendSubItem(ZXMLItem* item) {
    item->parent = this;
    subItems.PushBack(item);
}

void ZXMLItem::MoveSubItemsTo(ZXMLItem& target) {
    // Without this test the loop would not end, since each item taken from the front would be
    // appended to the same list again.
    if (&target == this) return;
    while (ZXMLItem* item = subItems.first) {
        subItems.Remove(item, true);
        target.AppendSubItem(item);
    }
}

// Both refusals come before the unlinking, so a throw leaves the tree as it was. Moving to the
// present parent is allowed and puts the item last.
void ZXMLItem::MoveTo(ZXMLItem& newParent) {
    if (!parent) throw ZException(ZString("An item without a parent cannot be moved."));
    // Below itself the item would own its own ancestors and leave the tree.
    for (const ZXMLItem* above = &newParent; above; above = above->parent)
        if (above == this) throw ZException(ZString("An item cannot be moved below itself."));
    parent->subItems.Remove(this, true);
    newParent.AppendSubItem(this);
}

bool ZXMLItem::HasSubItem(const ZString& subName) {
    subItemCache = FindNamed(subItems, subName);
    return subItemCache != nullptr;
}

// The hit may lie any number of levels down, yet it is stored in this item's subItemCache, where
// GetSubItem finds it.
bool ZXMLItem::HasSubItemDeep(const ZString& subName) {
    subItemCache = FindBelow(*this, [&](const ZXMLItem& item) { return SameName(item.name, subName); });
    return subItemCache != nullptr;
}

ZXMLItem* ZXMLItem::GetSubItem() {
    if (!subItemCache)
        throw ZException(ZString(
            "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed."));
    return subItemCache;
}

ZXMLItem* ZXMLItem::FindSubItem(const ZString& subName) const {
    return FindNamed(subItems, subName);
}

ZXMLItem* ZXMLItem::GetRequiredSubItem(const ZString& subName) const {
    ZXMLItem* item = FindNamed(subItems, subName);
    if (!item) throw ZException(ZFormatter(ZString("Could not find required subitem ({0}).")).Arg(subName));
    return item;
}

ZXMLItem* ZXMLItem::GetOrAddSubItem(const ZString& subName) {
    if (ZXMLItem* item = FindNamed(subItems, subName)) return item;
    return AddSubItem(subName);
}

// HasAttribute fills the cache of each candidate it tests, so GetAttribute can be called on the
// returned item straight away.
ZXMLItem* ZXMLItem::FindSubItemWithAttribute(const ZString& subName, const ZHashedName& attributeName,
                                             const ZVariant& attributeValue) {
    for (ZXMLItem* item = subItems.first; item; item = item->next) {
        if (!SameName(item->name, subName)) continue;
        if (item->HasAttribute(attributeName) && item->attributeCache->value.Compare(attributeValue) == 0)
            return item;
    }
    return nullptr;
}

ZXMLItem* ZXMLItem::GetOrAddSubItemWithAttribute(const ZString& subName, const ZHashedName& attributeName,
                                                 const ZVariant& attributeValue) {
    if (ZXMLItem* item = FindSubItemWithAttribute(subName, attributeName, attributeValue)) return item;
    ZXMLItem* item = AddSubItem(subName);
    item->SetAttribute(attributeName, attributeValue);
    return item;
}

ZXMLItem* ZXMLItem::FindSubItemWithValue(const ZString& subName, const ZString& text) const {
    ZVariant probe(text);
    for (ZXMLItem* item = subItems.first; item; item = item->next)
        if (SameName(item->name, subName) && item->value.Compare(probe) == 0) return item;
    return nullptr;
}

int32_t ZXMLItem::CountItemsNamed(const ZString& subName) const {
    int32_t n = 0;
    FindBelow(*this, [&](const ZXMLItem& item) {
        if (SameName(item.name, subName)) ++n;
        return false;
    });
    return n;
}

// The array is appended to and not cleared, so results of several calls can be gathered in one.
void ZXMLItem::CollectItemsNamed(const ZString& subName, ZXMLItemPointerArray& out) const {
    FindBelow(*this, [&](ZXMLItem& item) {
        if (SameName(item.name, subName)) out.Add(&item);
        return false;
    });
}

int32_t ZXMLItem::CountItemsMatching(const ZString& subName, const ZHashedName& attributeA,
                                     const ZHashedName& attributeB, const ZSearchFilter& filter) const {
    int32_t n = 0;
    FindBelow(*this, [&](const ZXMLItem& item) {
        if (!SameName(item.name, subName)) return false;
        // The filter sees both texts joined by a blank: "Red" and "Car" give "Red Car". A missing
        // attribute counts as empty text, so the blank is there even when both are missing.
        ZString text = item.GetAttributeText(attributeA);
        text.AppendChar(' ');
        text.Append(item.GetAttributeText(attributeB));
        if (filter.Matches(text)) ++n;
        return false;
    });
    return n;
}

void ZXMLItem::SortSubItemsByAttribute(const ZHashedName& attributeName) {
    SortListBy(subItems, [&](const ZXMLItem& item) { return item.GetAttributeText(attributeName); });
}

// --- Copy and merge ---

namespace {

// The item itself counts as within its own tree.
bool IsWithin(const ZXMLItem* item, const ZXMLItem* tree) {
    for (; item; item = item->GetParent())
        if (item == tree) return true;
    return false;
}

// Makes the item what a fresh copy of the source would be, its own nodes
// taking the source's in order: a definition set back to its parsed copy
// before every read frees and allocates nothing when its shape is the same.
void CopyInto(ZXMLItem& item, const ZXMLItem& source) {
    item.name = source.name;
    item.value = source.value;
    item.attributes.CopyFrom(source.attributes);
    // Kept attribute nodes may now carry other names and surplus ones are gone, so an earlier hit
    // no longer means anything.
    item.attributeCache = nullptr;
    item.subItemCache = nullptr;
    ZXMLItem* sub = item.subItems.first;
    for (const ZXMLItem* from = source.subItems.first; from; from = from->next) {
        if (!sub) {
            ZXMLItem* copy = item.AddSubItem(from->name);
            copy->value = from->value;
            copy->attributes.CopyFrom(from->attributes);
            copy->CopySubItems(*from, &item);
            continue;
        }
        // A reused sub-item loses all its mark bits, as a new one would start with none. For the
        // top item CopyFrom clears only kMark0 and kMark1.
        sub->marks = 0;
        CopyInto(*sub, *from);
        sub = sub->next;
    }
    while (sub) {
        ZXMLItem* following = sub->next;
        item.subItems.Remove(sub, false);
        sub = following;
    }
}

} // namespace

ZXMLItem& ZXMLItem::CopyFrom(const ZXMLItem& other) {
    if (&other == this) return *this;
    marks &= (uint8_t) ~(kMark0 | kMark1);
    // One inside the other: the source is taken whole before it changes.
    if (IsWithin(&other, this) || IsWithin(this, &other)) {
        // When an item is set to one of its own sub-items, rewriting it would overwrite or destroy
        // that source midway. The second copy reads from this separate tree instead, which is
        // freed on return.
        ZXMLItem whole(other.name);
        CopyInto(whole, other);
        CopyInto(*this, whole);
        return *this;
    }
    CopyInto(*this, other);
    return *this;
}

// Existing sub-items stay and the copies follow them. Setting the parent does not link this item
// into that parent's list; the caller does that. The other item must not be this one, or the loop
// would go on into the copies it appends.
void ZXMLItem::CopySubItems(const ZXMLItem& other, ZXMLItem* newParent) {
    parent = newParent;
    for (ZXMLItem* source = other.subItems.first; source; source = source->next) {
        ZXMLItem* copy = AddSubItem(source->name);
        copy->value = source->value;
        copy->attributes.CopyFrom(source->attributes);
        copy->CopySubItems(*source, this);
    }
}

void ZXMLItem::MergeFrom(const ZXMLItem& other) {
    for (ZXMLAttribute* node = other.attributes.first; node; node = node->next)
        SetAttribute(node->name, node->value);
    // Copies are taken before appending, so merging an item into itself ends.
    int32_t n = other.subItems.count;
    ZXMLItem* source = other.subItems.first;
    // The count was taken before the loop, so merging an item with two sub-items into itself stops
    // after two copies and leaves four.
    for (int32_t i = 0; i < n && source; ++i, source = source->next) {
        // The copy is owned here until it is linked, so an exception while it is being filled
        // frees it.
        std::unique_ptr<ZXMLItem> copy(new ZXMLItem(source->name));
        copy->value = source->value;
        copy->attributes.CopyFrom(source->attributes);
        copy->CopySubItems(*source, nullptr);
        AppendSubItem(copy.release());
    }
}

// Sub-items are paired by name with the first match left in the source, and each match is
// destroyed after use, so repeated names pair up in order: first with first, second with second.
void ZXMLItem::RandomMerge(ZXMLItem& source, bool deep) {
    if (NextRandom() & 1) value = source.value;
    ZXMLItem* c = subItems.first;
    while (c) {
        ZXMLItem* following = c->next;
        bool nextSameName = following && SameName(following->name, c->name);
        ZXMLItem* q = FindNamed(source.subItems, c->name);
        if (!q) {
            c = following;
            continue;
        }
        // Of the values 0 to 7, 0 keeps the sub-item and 1 replaces it by the match. 2 removes it
        // or adds a copy of the match, provided the next sibling has the same name. The remaining
        // cases, including a 2 without such a sibling, merge one level down when deep is set.
        uint32_t k = NextRandom() & 7;
        if (k == 1) {
            c->CopyFrom(*q);
        } else if (k == 2 && nextSameName) {
            // Removal needs a following sibling of the same name, so a run of equal names never
            // loses its last item here. An added copy goes to the end of the list, where this loop
            // still reaches it.
            if (NextRandom() & 1)
                subItems.Remove(c, false);
            else
                AddSubItem(q->name)->CopyFrom(*q);
        } else if (k >= 2 && deep) {
            c->RandomMerge(*q, true);
        }
        source.subItems.Remove(q, false);
        c = following;
    }
    // What is left in the source matched no sub-item by name; each one has an even chance of being
    // taken over.
    for (ZXMLItem* rest = source.subItems.first; rest; rest = rest->next) {
        if (NextRandom() & 1) {
            ZXMLItem* copy = AddSubItem(rest->name);
            copy->value = rest->value;
            copy->attributes.CopyFrom(rest->attributes);
        }
    }
    for (ZXMLAttribute* node = source.attributes.first; node; node = node->next)
        if (NextRandom() % 3 == 0) SetAttribute(node->name, node->value);
}

// --- Iterators ---

void ZXMLSubItemIterator::Start(const ZXMLItem& item, const ZString& newFilter) {
    list = &item.subItems;
    current = item.subItems.first;
    pending = true;
    filter = newFilter;
}

// With the flag false the first sub-item counts as already visited, so Next continues with the
// second.
void ZXMLSubItemIterator::StartAll(const ZXMLItem& item, bool flag) {
    list = &item.subItems;
    current = item.subItems.first;
    pending = flag;
    filter.Clear();
}

// The step reads the current item's next link, so that item must still be alive and linked when
// the walk goes on. At the end current stays null and further calls keep answering false.
bool ZXMLSubItemIterator::Advance() {
    if (pending)
        pending = false;
    else if (current)
        current = current->next;
    return current != nullptr;
}

bool ZXMLSubItemIterator::Next() {
    while (Advance())
        if (filter.IsEmpty() || SameName(current->name, filter)) return true;
    return false;
}

// With the filter "Col" the first three characters are compared without case, so "Color" and "col"
// pass and "Co" is too short. An empty filter accepts every sub-item.
bool ZXMLSubItemIterator::NextWithPrefix() {
    int32_t n = filter.Length();
    while (Advance())
        if (current->name.Length() >= n && current->name.CompareNoCase(0, filter, 0, n) == 0) return true;
    return false;
}

void ZXMLTreeIterator::Start(ZXMLItem* root) {
    Reset();
    current = root;
    rootPending = root != nullptr;
    // A root without sub-items gets a frame too; Next finds it exhausted and removes it.
    if (root) frames.Add(Frame{&root->subItems, root->subItems.first, true});
}

void ZXMLTreeIterator::Reset() {
    frames.Clear(false, true);
    current = nullptr;
    rootPending = false;
}

// For a root R with sub-items A and B and a child x below A, the calls give R, A, x, B and then
// false. Each frame stands for one open sibling list, and the top one is the deepest.
bool ZXMLTreeIterator::Next() {
    if (rootPending) {
        rootPending = false;
        return current != nullptr;
    }
    while (frames.Count() > 0) {
        Frame& top = frames.Last();
        if (top.pending)
            top.pending = false;
        else if (top.current)
            top.current = top.current->next;
        if (!top.current) {
            // This level is finished, so the loop resumes the list above it, whose frame still
            // points at the parent just completed.
            frames.RemoveAt(frames.Count() - 1);
            continue;
        }
        current = top.current;
        // The children's frame goes on top, so they come before the next sibling. Adding may move
        // the array's storage, so the reference to the old top is not used after this.
        if (current->subItems.first) frames.Add(Frame{&current->subItems, current->subItems.first, true});
        return true;
    }
    current = nullptr;
    return false;
}
