#pragma once
// Point lists of envelopes: owned records and the position order.

#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "envelope/ZEnvelopePoint.h"

// Owned point records, eight held inline; deletion runs no destructor work.
class ZControlPointArray : public ZArrayCore<ZEnvelopePoint*, 8, false, zarray_detail::DeleteObjects> {
    using Base = ZArrayCore<ZEnvelopePoint*, 8, false, zarray_detail::DeleteObjects>;

public:
    ZControlPointArray() noexcept = default;
    ZControlPointArray(ZControlPointArray&&) noexcept = default;
    ZControlPointArray& operator=(ZControlPointArray&&) noexcept = default;

    using Base::Add;
    int32_t Add(std::unique_ptr<ZEnvelopePoint> point) {
        int32_t i = Base::Add(point.get());
        point.release();
        return i;
    }
    int32_t IndexOf(const ZEnvelopePoint* p) const {
        return zarray_detail::IndexOfPointer(this->data_, this->count_, p);
    }

    // Fits the storage to the other's count and holds copies of the other's
    // points: its own records take their values, those past the other's
    // count are deleted, the missing ones made.
    void Assign(const ZControlPointArray& other);
    // Stable sort by x (see ZEnvelopePoint::RightComesFirst).
    void SortByPosition();
};

// The same position order for points held by value.
template <int N, bool AlignedHeap> void SortByPosition(ZSmallArray<ZEnvelopePoint, N, AlignedHeap>& points) {
    ZMergeSort(points.Data(), points.Count(), &ZEnvelopePoint::RightComesFirst);
}
