// The document's own state besides the parse: copies, the image table and
// the entries through which captions measure and paint a document.

#include "gui/markup/ZStmlDocument.h"

#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"

ZStmlDocument::ZStmlDocument(bool singleLine) : singleLine(singleLine) {}

// The parse state keeps its member initializers: the container, paragraph and row pointers refer
// to elements of the other document's tree and would be wrong in the copy.
ZStmlDocument::ZStmlDocument(const ZStmlDocument& other)
    : ZStmlContainer(other), ZXMLParserCallbacks(), singleLine(other.singleLine) {
    for (int32_t i = 0; i < kImageSlots; ++i)
        images[i] = other.images[i];
}

ZStmlDocument::~ZStmlDocument() = default;

// Folds the four bytes of the id together and keeps the low six bits, which needs kImageSlots to
// be a power of two. Id 256 gives 256 ^ 1 = 257, and 257 & 63 = 1, the same slot as id 1. The
// unsigned type makes the shifts bring in zeros for negative ids.
int32_t ZStmlDocument::SlotOf(int32_t id) const {
    const uint32_t u = (uint32_t)id;
    return (int32_t)((u ^ u >> 24 ^ u >> 16 ^ u >> 8) & (kImageSlots - 1));
}

// Probes from the id's own slot and wraps around, so a miss costs all 64 slots and leaves both
// outputs null. The pointers are borrowed: they hold only while a slot or another owner keeps the
// image.
void ZStmlDocument::FindStmlImage(int32_t id, const ZBitmap*& bitmap, const ZAlphaMask*& mask) const {
    bitmap = nullptr;
    mask = nullptr;
    const int32_t start = SlotOf(id);
    for (int32_t k = 0; k < kImageSlots; ++k) {
        const ImageSlot& slot = images[(start + k) % kImageSlots];
        if (slot.id != id) continue;
        if (slot.bitmap)
            bitmap = slot.bitmap.get();
        else
            mask = slot.mask.get();
        return;
    }
}

bool ZStmlDocument::Register(int32_t id, std::shared_ptr<const ZBitmap> bitmap,
                             std::shared_ptr<const ZAlphaMask> mask) {
    // -1 marks an empty slot, so it cannot be an id.
    if (id == -1) return false;
    const int32_t start = SlotOf(id);
    int32_t free = -1;
    // An empty slot is only remembered, while the search for the same id goes on. An id already
    // present is therefore replaced in place, even when the table is full.
    for (int32_t k = 0; k < kImageSlots; ++k) {
        const int32_t i = (start + k) % kImageSlots;
        if (images[i].id == id) {
            free = i;
            break;
        }
        if (images[i].id == -1 && free < 0) free = i;
    }
    if (free < 0) return false;
    // Both pointers are overwritten, so a mask registered under a bitmap's id drops the bitmap.
    images[free] = {id, std::move(bitmap), std::move(mask)};
    return true;
}

bool ZStmlDocument::RegisterImage(int32_t id, std::shared_ptr<const ZBitmap> bitmap) {
    return Register(id, std::move(bitmap), nullptr);
}

bool ZStmlDocument::RegisterImage(int32_t id, std::shared_ptr<const ZAlphaMask> mask) {
    return Register(id, nullptr, std::move(mask));
}

int32_t ZStmlDocument::GetNaturalHeight(ZDrawer& drawer, int32_t fontIndex) {
    ZStmlContext c(this, drawer, fontIndex, ZColor(0));
    return ZStmlContainer::GetNaturalHeight(c);
}

int32_t ZStmlDocument::GetHeightForWidth(ZDrawer& drawer, int32_t width, int32_t* widest, int32_t fontIndex) {
    ZStmlContext c(this, drawer, fontIndex, ZColor(0));
    return ZStmlContainer::GetHeightForWidth(c, width, widest);
}

int32_t ZStmlDocument::GetMinimumWidth(ZDrawer& drawer, int32_t fontIndex) {
    ZStmlContext c(this, drawer, fontIndex, ZColor(0));
    return ZStmlContainer::GetMinimumWidth(c);
}

int32_t ZStmlDocument::GetWidthForHeight(ZDrawer& drawer, int32_t height, int32_t fontIndex) {
    ZStmlContext c(this, drawer, fontIndex, ZColor(0));
    int32_t lo = ZStmlContainer::GetMinimumWidth(c);
    int32_t hi = 0;
    ZStmlContainer::GetHeightForWidth(c, 2147483647, &hi);
    // hi is the width without wrapping and lo the minimum width, which is never tested itself.
    // With lo 40, hi 100 and a fit from 70 on, hi becomes 70, then lo climbs through 55, 62, 66
    // and 68 to 69, and 70 is returned. If no width fits, hi stays at the unwrapped width.
    while ((int64_t)hi - lo > 1) {
        const int32_t mid = (int32_t)(((int64_t)hi + lo) / 2);
        if (height < ZStmlContainer::GetHeightForWidth(c, mid, nullptr))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

void ZStmlDocument::PaintInRect(ZDrawer& drawer, const ZRect& rect, bool inverted, int32_t fontIndex,
                                ZColor color) {
    ZStmlContext c(this, drawer, fontIndex, color);
    // The rectangle includes its right and bottom pixels, hence the + 1: left 10 and right 19 are
    // 10 pixels. Layout must come first, as Paint reads the heights it stores.
    Layout(c, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    Paint(c, rect, inverted);
}
