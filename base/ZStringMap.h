#pragma once
// The framework's hash maps: a fixed table of 32 buckets, set up at the first
// insertion and kept until the map is cleared; each bucket is a small sorted
// array with four entries inline, searched by bisection. Three key kinds:
// names (ZString, compared with CompareNoCase and hashed with HashNoCase),
// 64-bit integers and single UTF-16 units.
//
//   ZStringMap<V>        name -> V (an integer, a flag, a pointer held)
//   ZStringMap<T*, ZMapDeleteValues>  name -> owned object
//   ZTextMap             name -> ZString
//   ZObjectMap<T>        int64 -> owned object
//   ZCharMap             UTF-16 unit -> byte
//
// Add never looks for an existing key: a key added twice is held twice.
// No map locks anything; shared maps are guarded by their owners.
//
// ZNameLookupTable<N> turns the names of a fixed list into their index.

#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "base/ZArray.h"
#include "base/ZSortedSearch.h"
#include "base/ZString.h"

template <class K, class V> struct ZMapEntry {
    K key;
    V value;
};
template <class K, class V>
struct ZRelocatable<ZMapEntry<K, V>> : std::bool_constant<ZRelocatable<K>::value && ZRelocatable<V>::value> {
};

// What clearing does with the values of a map (keys are always released).
struct ZMapKeepValues {
    template <class E> static void Release(E& e) noexcept { e.~E(); }
};
struct ZMapDeleteValues {
    template <class E> static void Release(E& e) noexcept {
        delete e.value;
        e.value = nullptr;
        e.~E();
    }
};

// One bucket: entries sorted by key, four of them inline.
template <class Entry, class Ops> class ZMapBucket : public ZArrayCore<Entry, 4, false, Ops> {
public:
    ZMapBucket() noexcept = default;
    ZMapBucket(ZMapBucket&&) noexcept = default;
    ZMapBucket& operator=(ZMapBucket&&) noexcept = default;

    // Index of an entry equal to the key (cmp(i) compares entry i with it), or -1.
    template <class Cmp> int32_t FindIndex(Cmp cmp) const { return zsorted::Find(0, this->count_ - 1, cmp); }
    // Inserts at the sorted position; returns the index used.
    template <class Cmp> int32_t Insert(Cmp cmp, Entry&& entry) {
        return this->InsertAt(zsorted::InsertPosition(this->count_, cmp), std::move(entry));
    }
    // Inserts at an index clamped to 0..count; returns the index used.
    int32_t InsertAt(int32_t index, Entry&& entry) {
        return ZArrayCore<Entry, 4, false, Ops>::Insert(index, std::move(entry));
    }
    void Append(Entry&& entry) { this->Add(std::move(entry)); }
};

namespace zmap_detail {

struct NameKeys {
    static uint32_t Hash(const ZTextRef& key) { return zstring_detail::HashNoCase(key); }
    static int32_t Compare(const ZString& entryKey, const ZTextRef& key) {
        return entryKey.CompareNoCase(key);
    }
};
struct IntegerKeys {
    static uint32_t Hash(int64_t key) {
        uint32_t k = (uint32_t)key;
        return k ^ (k >> 7);
    }
    static int32_t Compare(int64_t entryKey, int64_t key) {
        return entryKey < key ? -1 : (entryKey > key ? 1 : 0);
    }
};
struct CharKeys {
    static uint32_t Hash(ZChar key) { return key; }
    static int32_t Compare(ZChar entryKey, ZChar key) { return (int32_t)entryKey - (int32_t)key; }
};

} // namespace zmap_detail

// The body shared by every map.
template <class K, class V, class Ops, class Keys> class ZHashMapCore {
public:
    using Entry = ZMapEntry<K, V>;
    using Bucket = ZMapBucket<Entry, Ops>;
    static constexpr int32_t kDefaultBuckets = 32;

    ZHashMapCore() noexcept = default;
    ZHashMapCore(const ZHashMapCore&) = delete;
    ZHashMapCore& operator=(const ZHashMapCore&) = delete;
    ~ZHashMapCore() { Clear(false, true); }

    int32_t BucketCount() const { return buckets_.Count(); }
    int32_t TableCapacity() const { return buckets_.Capacity(); }
    int32_t Mask() const { return mask_; }
    // Entries added since the map was last cleared.
    int32_t EntryCount() const { return entries_; }
    const Bucket& GetBucket(int32_t i) const { return buckets_[i]; }

    // Releases every entry (values as the map's kind says) unless detaching;
    // bucket blocks are the map's own storage and are always freed. With
    // freeStorage the table goes too. The next Add sets up a fresh table.
    void Clear(bool detach = false, bool freeStorage = false) noexcept {
        for (Bucket& b : buckets_)
            b.Clear(detach, true);
        buckets_.Clear(false, freeStorage);
        mask_ = 0;
        entries_ = 0;
    }

    // n above 2 is rounded up to a power of two. Entries are not moved to the
    // buckets of the new mask: call it only while the map has no buckets.
    void SetBucketCount(int32_t n) {
        if (n < 0) n = 0;
        if (n > 2) n = zarray_detail::RoundUpPow2(n);
        mask_ = n - 1;
        if (buckets_.Count() >= n) {
            for (int32_t i = n; i < buckets_.Count(); ++i)
                buckets_[i].Clear(false, true);
            buckets_.SetCapacity(n);
            buckets_.FitCapacity();
        } else {
            buckets_.Reserve(n);
            while (buckets_.Count() < n)
                buckets_.Emplace();
        }
    }

protected:
    template <class Key> V* FindHashed(uint32_t hash, const Key& key) const {
        if (buckets_.Count() == 0) return nullptr;
        Bucket* b = const_cast<Bucket*>(&buckets_[(int32_t)(hash & (uint32_t)mask_)]);
        int32_t i = b->FindIndex([&](int32_t j) { return Keys::Compare((*b)[j].key, key); });
        return i < 0 ? nullptr : &(*b)[i].value;
    }

    V* AddHashed(uint32_t hash, Entry&& entry) {
        if (buckets_.Count() == 0) SetBucketCount(kDefaultBuckets);
        Bucket& b = buckets_[(int32_t)(hash & (uint32_t)mask_)];
        int32_t i = b.Insert([&](int32_t j) { return Keys::Compare(b[j].key, entry.key); }, std::move(entry));
        ++entries_;
        return &b[i].value;
    }

    ZArrayCore<Bucket, 0, false, zarray_detail::DestroyValues> buckets_;
    int32_t mask_ = 0;
    int32_t entries_ = 0;
};

// Name -> value. Names ignore the case of A-Z (and accents in comparison;
// the hash sees accented letters as they are).
template <class V, class Ops = ZMapKeepValues>
class ZStringMap : public ZHashMapCore<ZString, V, Ops, zmap_detail::NameKeys> {
    using Base = ZHashMapCore<ZString, V, Ops, zmap_detail::NameKeys>;

public:
    // Stores a copy of the key; returns the stored value.
    V* Add(const ZString& key, V value) {
        return this->AddHashed(key.HashNoCase(), typename Base::Entry{key, std::move(value)});
    }
    V* Find(const ZTextRef& key) const { return this->FindHashed(zstring_detail::HashNoCase(key), key); }
    V* Find(const ZString& key) const { return Find(key.Ref()); }
    template <size_t M> V* Find(const char (&key)[M]) const { return Find(ZTextRef(key)); }
    // With the hash computed once.
    V* Find(const ZHashedName& key) const { return this->FindHashed(key.hash, ZTextRef(key.name)); }
    template <class Key> bool Contains(const Key& key) const { return Find(key) != nullptr; }
};

template <class T> using ZStringObjectMap = ZStringMap<T*, ZMapDeleteValues>;
using ZTextMap = ZStringMap<ZString>;

// 64-bit key -> owned object, deleted by Clear unless detaching.
template <class T>
class ZObjectMap : public ZHashMapCore<int64_t, T*, ZMapDeleteValues, zmap_detail::IntegerKeys> {
public:
    void Add(int64_t key, std::unique_ptr<T> object) {
        this->AddHashed(zmap_detail::IntegerKeys::Hash(key), {key, object.get()});
        object.release();
    }
    T* Find(int64_t key) const {
        T* const* p = this->FindHashed(zmap_detail::IntegerKeys::Hash(key), key);
        return p ? *p : nullptr;
    }
    bool Contains(int64_t key) const { return Find(key) != nullptr; }
};

// UTF-16 unit -> byte (the reverse table of a code page).
class ZCharMap : public ZHashMapCore<ZChar, uint8_t, ZMapKeepValues, zmap_detail::CharKeys> {
public:
    void Add(ZChar key, uint8_t value) { AddHashed(key, {key, value}); }
    uint8_t* Find(ZChar key) const { return FindHashed(key, key); }
    bool Contains(ZChar key) const { return Find(key) != nullptr; }
};

// ---------------------------------------------------------------------------

namespace zmap_detail {
// Hash of a name's first prefix characters: case of A-Z folded, each
// character taken as a signed byte.
uint32_t LookupHash(const ZTextRef& name, int32_t prefix);
// Chooses the prefix length and fills slots and links for n names.
void BuildLookupTable(const char* const* names, int32_t n, int32_t* slots, int32_t* links, int32_t& prefix);
int32_t FindInLookupTable(const char* const* names, int32_t n, const int32_t* slots, const int32_t* links,
                          int32_t prefix, const ZTextRef& name);
} // namespace zmap_detail

// The index of a name in a fixed list of N names, compared with CompareNoCase
// over the whole text; -1 when absent. The table is a compact open hash
// table (one slot per name) built on the first Find; later finds read it
// only. Safe to use from any thread and during static initialisation.
template <int N> class ZNameLookupTable {
public:
    constexpr explicit ZNameLookupTable(const char* const (&names)[N]) : names_(names) {}

    int32_t Find(const ZTextRef& name) const {
        std::call_once(built_, [this] { zmap_detail::BuildLookupTable(names_, N, slots_, links_, prefix_); });
        return zmap_detail::FindInLookupTable(names_, N, slots_, links_, prefix_, name);
    }
    int32_t PrefixLength() const {
        Find(ZTextRef());
        return prefix_;
    }
    // The built table: the name index each slot holds and the slot after it
    // in its bucket's chain (N ends a chain).
    int32_t SlotName(int32_t slot) const {
        Find(ZTextRef());
        return slots_[slot];
    }
    int32_t SlotLink(int32_t slot) const {
        Find(ZTextRef());
        return links_[slot];
    }

private:
    const char* const* names_;
    mutable std::once_flag built_;
    mutable int32_t slots_[N] = {};
    mutable int32_t links_[N] = {};
    mutable int32_t prefix_ = 1;
};
