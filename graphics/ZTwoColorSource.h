#pragma once
// The colour source of the graph views: a curve colour and a base colour,
// the same along the whole curve.

#include <cmath>

#include "base/ZColor.h"
#include "graphics/ZDrawer.h"

class ZTwoColorSource : public ZColorSource {
public:
    ZTwoColorSource(ZColor curve, ZColor base) : curve(curve), base(base) {}

    bool IsUniform() const override { return curve == base; }
    ZColor& GetCurveColor(ZColor& out, float) override { return out = curve; }
    ZColor& GetBaseColor(ZColor& out, float) override { return out = base; }
    // Each alpha times the factor, held to 0..255 and truncated; a factor
    // that is not a number gives 0.
    void ScaleAlpha(float factor) override {
        curve.SetA(Scaled(curve.A(), factor));
        base.SetA(Scaled(base.A(), factor));
    }

    ZColor curve;
    ZColor base;

private:
    static uint8_t Scaled(uint8_t alpha, float factor) {
        const float v = (float)alpha * factor;
        if (!(v > 0.0f)) return 0;
        return v >= 255.0f ? 255 : (uint8_t)v;
    }
};
