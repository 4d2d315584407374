#pragma once
// ZDoubleKeyedArray<T, Key>: owned records kept in ascending order of a
// double that Key reads from each (Key is a functor: double(const T&)).
// Keys closer than 1e-10 count as equal; nothing stops equal keys from
// being inserted twice. An axis grid keeps its placed labels this way, so
// that a new label is tested against its neighbours only.

#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "base/ZSortedSearch.h"

template <class T, class Key> class ZDoubleKeyedArray : public ZObjectArray<T> {
public:
    double KeyAt(int32_t i) const { return Key()(*(*this)[i]); }

    // The tolerant search over the entries first .. last (see
    // zsorted::SearchTolerant); -1 for an empty range.
    int32_t Search(int32_t first, int32_t last, double key, bool roundUp) const {
        return zsorted::SearchTolerant(first, last, key, roundUp, [this](int32_t i) { return KeyAt(i); });
    }

    // Where the record goes among the entries first .. last: after the last
    // when its key is not more than 1e-10 above the record's, else the
    // search rounding up (before an equal key).
    int32_t FindInsertIndex(int32_t first, int32_t last, const T* record) const {
        const double x = Key()(*record);
        if (last < first || KeyAt(last) <= x + zsorted::kTolerance) return last + 1;
        return Search(first, last, x, true);
    }

    // Inserts the record at its place (a scan up to seven entries, else
    // FindInsertIndex over all) and returns its index.
    int32_t InsertSorted(std::unique_ptr<T> record) {
        const double x = Key()(*record);
        const int32_t n = this->Count();
        const int32_t at =
            n > 7 ? FindInsertIndex(0, n - 1, record.get())
                  : zsorted::InsertPositionTolerant(n, x, [this](int32_t i) { return KeyAt(i); });
        return ZObjectArray<T>::Insert(at, std::move(record));
    }
};
