#include "envelope/ZControlPointArray.h"

void ZControlPointArray::Assign(const ZControlPointArray& other) {
    if (&other == this) return; // deleting our own points first would lose the source
    // The records held take the other's values in place (an envelope's
    // paint copies every point each time); only the count's difference is
    // deleted or made.
    while (count_ > other.count_)
        RemoveAt(count_ - 1);
    int32_t target = zarray_detail::FitTarget(other.count_, kThreshold);
    if (target != capacity_) SetCapacity(target);
    for (int32_t i = 0; i < count_; ++i)
        *data_[i] = *other.data_[i];
    for (int32_t i = count_; i < other.count_; ++i)
        Add(std::make_unique<ZEnvelopePoint>(*other.data_[i]));
}

void ZControlPointArray::SortByPosition() {
    ZMergeSort(data_, count_, [](const ZEnvelopePoint* l, const ZEnvelopePoint* r) {
        return ZEnvelopePoint::RightComesFirst(*l, *r);
    });
}
