#include "envelope/ZControlPointArray.h"

void ZControlPointArray::Assign(const ZControlPointArray& other) {
    if (&other == this) return; // deleting our own points first would lose the source
    Clear(false, false);
    int32_t target = zarray_detail::FitTarget(other.count_, kThreshold);
    if (target != capacity_) SetCapacity(target);
    for (int32_t i = 0; i < other.count_; ++i)
        Add(std::make_unique<ZEnvelopePoint>(*other.data_[i]));
}

void ZControlPointArray::SortByPosition() {
    ZMergeSort(data_, count_, [](const ZEnvelopePoint* l, const ZEnvelopePoint* r) {
        return ZEnvelopePoint::RightComesFirst(*l, *r);
    });
}
