#pragma once
// The small value types of positions and areas.

#include <cstdint>

struct ZPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(const ZPoint&, const ZPoint&) = default;
};

// A point of two doubles, x then y.
struct ZPointD {
    double x = 0;
    double y = 0;
    friend constexpr bool operator==(const ZPointD&, const ZPointD&) = default;
};

struct ZSize {
    int32_t width = 0;
    int32_t height = 0;
    friend constexpr bool operator==(const ZSize&, const ZSize&) = default;
};

// Right and bottom are inclusive: the width is right - left + 1. The
// canonical empty rectangle is (0, 0, -1, -1).
struct ZRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    constexpr bool IsEmpty() const { return right < left || bottom < top; }
    constexpr int32_t Width() const { return right - left + 1; }
    constexpr int32_t Height() const { return bottom - top + 1; }
    friend constexpr bool operator==(const ZRect&, const ZRect&) = default;
};
