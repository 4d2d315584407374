#pragma once
// PaintSampleCurves: the channels of an audio buffer drawn as curves into a
// bitmap, the waveform or level display behind a graph editor. Few samples
// become a connected anti-aliased polyline, many samples one span per pixel
// column (or row) from their minimum to their maximum, widened to meet the
// previous span so the curve stays connected.

#include <cstdint>

#include "base/ZColor.h"

class ZBitmap;

// What the painter reads of an audio buffer, handed out by the audio class:
// planar float channels of one length.
struct ZSampleBufferView {
    int32_t channelCount = 0;
    int32_t length = 0;
    const float* const* channels = nullptr;
};

// Value mappings: 1 magnitude, 2 square, 3 a logarithmic scale from 0.0001
// (0) to 1 (1), 4 the same from 0.000001; anything else leaves the value.
double MapSampleValue(double x, int32_t mapping);

// Samples first to last (kept inside the buffer) along the bitmap's width,
// or its height from the bottom up when vertical; the value high at the top
// (or left) edge and low at the far one. Even channels in one colour, odd in
// the other. Throws "Bitmap is not initialized." for an empty target; draws
// nothing when high equals low.
void PaintSampleCurves(const ZSampleBufferView& samples, ZBitmap& target, bool vertical, int32_t first,
                       int32_t last, double low, double high, const ZColor& evenColor, const ZColor& oddColor,
                       int32_t mapping);
