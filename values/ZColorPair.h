#pragma once
// Colour helpers of drawing code: two colours as one fill, and a colour that
// stands out against another.

#include "base/ZColor.h"

class ZColorPair {
public:
    ZColorPair() = default;
    ZColorPair(ZColor first, ZColor second) : first(first), second(second) {}

    bool IsUniform() const { return first == second; }
    ZColor GetFirstColor() const { return first; }
    ZColor GetSecondColor() const { return second; }
    // Each alpha times the factor, limited to [0, 255] and truncated; a NaN
    // factor clears it.
    void ScaleAlpha(float factor);

    ZColor first;
    ZColor second;
};

// White on black, black on anything with a channel of 128 or more, else the
// colour brightened until its brightest channel is 255 (the hue kept). Only
// red, green and blue are read and written.
void GetContrastingColor(ZColor& color);
