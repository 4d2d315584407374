#pragma once
// Small alpha-blended shapes painted from what was worked out once: the disc
// and the ring of a radius as FillCircleLoop and CircleLoop paint them, kept
// as coverage tables, and a narrow solid rectangle without a row call per
// row. Each gives the bytes of the loop it stands for: the tables are made by
// the same coverage functions, the pixels mixed with the same arithmetic
// (zblend::Mix on B, G and R at once), so painters with many handles and
// markers pay for the blends only.
//
// Used only where the shape lies wholly inside the target's clip (the loops'
// clipped rows differ) and for AlphaBlend.

#include <cstdint>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZStampRowKernels.h"

struct ZSmallShape;

namespace zstamp {

// Radii kept as tables; larger shapes take their loops.
inline constexpr int32_t kMaxStampRadius = 32;

using zblend::MixPixel;

// A shape's pixels, each blended once, as groups of four on 16-byte
// boundaries for each phase of its square's left column (ZAlignedMask): the
// groups reach at most three pixels beyond the square on either side.
struct AlignedStamp {
    std::vector<ZMaskChunk> chunks[4];
    std::vector<int32_t> rowBegin[4];
    bool Empty() const { return chunks[0].empty(); }
    // The groups' weights of a phase for the two colours used last (a
    // painter's handles and its markers): made on first use.
    template <class Weights> struct Kept {
        bool made = false;
        uint32_t color = 0;
        std::vector<Weights> weights;
    };
    mutable Kept<ZMixWeights> kept[4][2];
    mutable uint8_t older[4] = {};
    const ZMixWeights* Weights(int32_t q, ZColor color) const;
    // The same as the weights of pairs of groups (2k and 2k + 1), for rows
    // of one phase.
    mutable Kept<ZPairMixWeights> keptPairs[4][2];
    mutable uint8_t olderPairs[4] = {};
    const ZPairMixWeights* PairWeights(int32_t q, ZColor color) const;
    // The same where kept already, else null (nothing made).
    const ZPairMixWeights* KeptPairWeights(int32_t q, ZColor color) const;
    // Each group's place in pixels from the square's top left pixel (dy
    // rows of stride pixels, then dx), for the stride used last; null where
    // a place would not fit 32 bits.
    mutable int64_t offsetStride = -1;
    mutable std::vector<int32_t> offsets[4];
    const int32_t* Offsets(int32_t q, int64_t stride) const;
};

// The disc of a radius: per row from -r to r its half-width (-1 for none)
// and the coverage of each pixel FillCircleLoop paints in it, 255 where it
// paints at the colour's own alpha.
struct DiscStamp {
    int32_t radius = -1;
    std::vector<int32_t> halfWidth;
    std::vector<uint8_t> coverage; // (2r + 1) a row, column i at i + r
    AlignedStamp aligned;
};

// The ring of a radius: CircleLoop's pixels in its order, from the centre.
struct RingStamp {
    struct Pixel {
        int32_t dx, dy;
        uint32_t coverage;
    };
    int32_t radius = -1;
    std::vector<Pixel> pixels;
    // Empty when a pixel comes twice: only the order above gives its bytes.
    AlignedStamp aligned;
};

// A rounded rectangle's fill or outline at one size and effective radius
// (at least 1), as FillRoundRectangleLoop and RoundRectangleLoop paint it
// unclipped, from the rectangle's top left corner: its blocks of full
// coverage (rows alike from y down, as the straight sides and the middle
// rows are) and its smoothed pixels apart. Kept only where the loop paints
// each pixel once, so the order they are painted in cannot change a byte.
struct RoundStamp {
    struct Block {
        int32_t y, x, length, rows;
    };
    struct Pixel {
        int32_t y, x;
        uint32_t coverage;
    };
    ZRect bounds; // of every pixel, from the top left corner
    std::vector<Block> blocks;
    std::vector<Pixel> pixels; // coverage 1 to 254
    // Pixels the loop visits at coverage 0: they keep their bytes, but the
    // loop has painted when one lies in the clip.
    std::vector<Pixel> untouched;
};

// The tables of this thread, made on first use; null for a radius outside
// 1 to kMaxStampRadius.
const DiscStamp* GetDiscStamp(int32_t radius);
const RingStamp* GetRingStamp(int32_t radius);

// This thread's stamp of the fill or outline of a rectangle of the size at
// effective radius m, made on first use; null where none is kept (large
// rectangles, a radius of 0, a loop that paints some pixel twice). Valid
// until the next call.
const RoundStamp* GetRoundStamp(ZSize size, int32_t m, bool outline);

// Whether the square of the shape lies inside the clip.
inline bool SquareInsideClip(const ZRect& clip, ZPoint c, int32_t r) {
    return (int64_t)c.x - r >= clip.left && (int64_t)c.x + r <= clip.right && (int64_t)c.y - r >= clip.top &&
           (int64_t)c.y + r <= clip.bottom;
}

// The disc and the ring in AlphaBlend, their square inside the target's
// clip; true when a pixel was painted.
bool PaintDisc(ZBitmap& target, const DiscStamp& stamp, ZPoint centre, ZColor color);
bool PaintRing(ZBitmap& target, const RingStamp& stamp, ZPoint centre, ZColor color);

// The disc and the ring of a radius in AlphaBlend from their groups made
// earlier on this thread, where PaintDisc and PaintRing would take them (the
// square in the clip, its groups too) and the target's rows are a multiple
// of four pixels long: the same bytes, without the lookups. False, having
// painted nothing, anywhere else.
bool PaintMadeDisc(ZBitmap& target, ZPoint centre, int32_t radius, ZColor color);
bool PaintMadeRing(ZBitmap& target, ZPoint centre, int32_t radius, ZColor color);

// Shapes in AlphaBlend from the groups made earlier on this thread, from the
// first on while each is one that PaintMadeNarrowRectangle, PaintMadeDisc or
// PaintMadeRing would paint: the same bytes, the lookups and the clip's
// tests once. How many it painted.
int32_t PaintMadeShapes(ZBitmap& target, const ZSmallShape* shapes, int32_t count);

// The stamp at the top left corner at in AlphaBlend, cut to the target's
// clip; true when it painted.
bool PaintRoundStamp(ZBitmap& target, const RoundStamp& stamp, ZPoint at, ZColor color);

// The widest rectangle PaintNarrowRectangle blends as groups of four.
inline constexpr int32_t kMaxGroupedWidth = 24;

// The rectangle (in order and already cut to the clip) in AlphaBlend at the
// colour's alpha: for rows too short for the row kernels, and for the bars
// of handles, which blend over the shapes drawn just before them.
void PaintNarrowRectangle(ZBitmap& target, const ZRect& r, ZColor color);
// The same from the groups made earlier for the colour, where the rectangle
// (in order) lies in the clip with its groups; false, having painted
// nothing, anywhere else.
bool PaintMadeNarrowRectangle(ZBitmap& target, const ZRect& r, ZColor color);

} // namespace zstamp
