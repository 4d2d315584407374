#pragma once
// ZEnvelopePoint: one point of an envelope curve. A plain record: points are
// copied as raw bytes and deleted without any destructor work.

#include <cmath>
#include <cstdint>
#include <type_traits>

struct ZEnvelopePoint {
    // Flag bits (the low 8 bits of flags are used, the upper 24 stay zero).
    static constexpr uint32_t kFixedX = 0x01;
    static constexpr uint32_t kFixedY = 0x02;
    static constexpr uint32_t kLockSides = 0x04;
    static constexpr uint32_t kProportional = 0x08;
    static constexpr uint32_t kSelected = 0x10;
    static constexpr uint32_t kLocked = 0x40;
    static constexpr uint32_t kIntegral = 0x80;
    // Lock sides, proportional and integral: what a new point carries.
    static constexpr uint32_t kNewPointFlags = 0x8C;

    double x = 0;
    double y = 0;
    uint32_t flags = kNewPointFlags;
    double cx = 0;
    double c = 0;
    double SmoothX1 = 0;
    double SmoothX2 = 0;
    int32_t type = 1;
    int32_t smoothingType = 0;

    ZEnvelopePoint() = default;
    ZEnvelopePoint(double x, double y, double c) : x(x), y(y), c(c) {}

    // Same place within 1e-10 on both axes and the same fixed-X and fixed-Y bits.
    bool IsDuplicateOf(const ZEnvelopePoint& other) const {
        return std::fabs(x - other.x) < 1e-10 && std::fabs(y - other.y) < 1e-10 &&
               (flags & kFixedX) == (other.flags & kFixedX) && (flags & kFixedY) == (other.flags & kFixedY);
    }

    // Takes the other point's shape: type, smoothing type and the shape bits;
    // position, curvature, smoothing lengths and the other bits stay.
    void CopyShapeFrom(const ZEnvelopePoint& other) {
        constexpr uint32_t shapeBits = kLockSides | kProportional | kIntegral;
        type = other.type;
        smoothingType = other.smoothingType;
        flags = (flags & ~shapeBits) | (other.flags & shapeBits);
    }

    // A point the compact form can write without shape attributes.
    bool IsPlain() const {
        return std::fabs(cx) < 1e-10 && std::fabs(c) < 1e-10 && std::fabs(SmoothX1) < 1e-10 &&
               std::fabs(SmoothX2) < 1e-10 && type == 1 && smoothingType == 0 && (flags & kIntegral) &&
               (flags & kProportional);
    }

    // The position order of point lists: x within 1e-10 counts as equal, and
    // among equal x a point fixed on both axes goes first. True when right
    // must come before left.
    static bool RightComesFirst(const ZEnvelopePoint& left, const ZEnvelopePoint& right) {
        double d = left.x - right.x;
        if (d > 1e-10) return true;
        if (d < -1e-10) return false;
        constexpr uint32_t fixedBoth = kFixedX | kFixedY;
        return (right.flags & fixedBoth) == fixedBoth && (left.flags & fixedBoth) != fixedBoth;
    }
};

static_assert(std::is_trivially_copyable_v<ZEnvelopePoint> &&
                  std::is_trivially_destructible_v<ZEnvelopePoint>,
              "envelope points are copied as bytes and deleted without a destructor");
