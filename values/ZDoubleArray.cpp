#include "values/ZDoubleArray.h"

#include <cstring>
#include <memory>

#include "base/ZSortedSearch.h"

void ZDoubleArray::Sort() {
    SortDoublesStable(Data(), Count());
}

int32_t ZDoubleArray::Search(int32_t first, int32_t last, double key, bool roundUp) const {
    const double* values = Data();
    return zsorted::SearchTolerant(first, last, key, roundUp, [values](int32_t i) { return values[i]; });
}

int32_t ZDoubleArray::FindInterval(int32_t first, int32_t last, double key) const {
    const double* values = Data();
    return zsorted::FindIntervalTolerant(first, last, key, [values](int32_t i) { return values[i]; });
}

namespace {

// Merges the runs [from, middle) and [middle, end) of src into dst; the right
// value goes first only when it is more than 1e-10 below the left one.
void MergeRuns(const double* src, double* dst, int32_t from, int32_t middle, int32_t end) {
    int32_t l = from, r = middle, o = from;
    // Without a branch on the comparison: on unsorted data it would be
    // mispredicted half the time.
    while (l < middle && r < end) {
        const double left = src[l], right = src[r];
        const bool takeRight = left - right > 1e-10;
        dst[o++] = takeRight ? right : left;
        r += takeRight;
        l += !takeRight;
    }
    while (l < middle)
        dst[o++] = src[l++];
    while (r < end)
        dst[o++] = src[r++];
}

} // namespace

void SortDoublesStable(double* values, int32_t count) {
    if (count < 2) return;
    std::unique_ptr<double[]> temporary(new double[count]);
    double* src = values;
    double* dst = temporary.get();
    for (int64_t width = 1; width < count; width *= 2) {
        for (int64_t from = 0; from < count; from += 2 * width) {
            const int64_t middle = from + width < count ? from + width : count;
            const int64_t end = from + 2 * width < count ? from + 2 * width : count;
            MergeRuns(src, dst, (int32_t)from, (int32_t)middle, (int32_t)end);
        }
        std::swap(src, dst);
    }
    if (src != values) std::memcpy(values, src, (size_t)count * sizeof(double));
}
