/*
 * Chooses the picture and alpha an element shows for a control's flags, and keeps the costly
 * results of drawing its images. An image holds colorized copies of its bitmap, whole border
 * drawings and cut pieces, each list with the latest used in front. When a state is cleared while
 * a ZKeptImageCopies is active on the thread, images with such copies move into it. GiveBack later
 * hands the copies to a newly read image with the same picture, layout and colour change, so the
 * holder must exist before the clearing and last until the new images are read.
 */
#include "gui/styles/ZStyleElement.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "graphics/ZDrawerServices.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/styles/ZTexturedStyleBase.h"

// --- Colorized copies ---

void ZColorizedCopyArray::Truncate(int32_t count, bool detachOnly) {
    // A negative count empties the array. Removal goes from the end, where the copies not used for
    // longest are.
    const int32_t keep = std::max(count, 0);
    if (Count() < keep) return;
    while (Count() > keep)
        RemoveAt(Count() - 1, detachOnly);
    FitCapacity();
}

// Finds the copy by tint alone, so an image must be used with the same colour change for as long
// as its copies are kept. A copy found moves to the front, which makes the end of the array the
// least recently used.
const ZBitmap& ZStyleImage::GetColorized(ZColor tint, const ZColorChange& change) {
    for (int32_t i = 0; i < colorized.Count(); ++i) {
        if (colorized[i]->key != tint) continue;
        if (i > 0) colorized.Move(i, 0);
        return colorized[0]->bitmap;
    }
    // Cut before the insertion, so up to 33 copies are held; a reference returned earlier may die
    // here.
    colorized.Truncate(32, false);
    auto copy = std::make_unique<ZColorizedCopy>();
    copy->key = tint;
    copy->bitmap = bitmap;
    ZColorizeSettings settings;
    settings.enabled = 1;
    settings.tint = tint;
    // Scales the tint's alpha by the amount: alpha 255 with amount 128 gives 256 * 128 / 256 =
    // 128, and 255 with 255 stays 255, so the result fits a byte. The copy's key keeps the
    // unscaled tint, which is what callers ask with.
    settings.tint.SetA((uint8_t)(((tint.A() + 1) * (change.colorizeAmount & 0xFF)) >> 8));
    settings.useTintSaturation = change.tintUseTintSaturation;
    settings.adjustValue = change.adjustValue;
    settings.brightnessMode = change.algorithm;
    copy->bitmap.Colorize(settings);
    colorized.Insert(0, std::move(copy));
    return colorized[0]->bitmap;
}

void ZStyleImage::Draw(DrawnBorders& d, const ZBitmap& source) const {
    const ZRect& piece = d.piece;
    d.bitmap.SetSize(ZSize{piece.Width(), piece.Height()});
    // Starts transparent, so places the border parts leave out do not show old pixels.
    d.bitmap.Fill(ZColor(0));
    // Copied, the parts keep their own colours and alphas; blending the
    // whole later gives what blending each part would. The loops place and
    // cut by distances from the rectangle's corner, so a piece drawn at the
    // bitmap's corner has the pixels it has in place.
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&d.bitmap);
    drawer.SetClipRect(ZRect{0, 0, piece.Width() - 1, piece.Height() - 1});
    // The whole rectangle is shifted so that the piece begins at 0. For a width of 100 and a piece
    // from 30 to 59, it runs from -30 to 69 and the clip from 0 to 29; the bounds are inclusive.
    const ZRect whole{-piece.left, -piece.top, d.size.width - 1 - piece.left, d.size.height - 1 - piece.top};
    drawer.DrawBitmapBorders(whole, source, d.frame, ZSize{layout.cornerWidth, layout.cornerHeight},
                             layout.fill, layout.hfill, layout.vfill, 255, kBlendCopy, 1.0);
}

// Finds or makes the entry for this key and puts it in front; a new one has no pixels yet, and the
// caller draws it. The source bitmap is not part of the key, so one tint must always mean the same
// source. The limit must be at least 1, as a full list loses its last entry before the insertion.
ZStyleImage::DrawnBorders& ZStyleImage::Keep(DrawnList& list, size_t limit, ZColor tint, const ZRect& frame,
                                             ZSize size, const ZRect& piece, bool& made) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]->Is(tint, frame, size, piece)) continue;
        // Rotating moves the entry to the front and keeps the order of the others, so the last one
        // stays the least recently used.
        if (i > 0) std::rotate(list.begin(), list.begin() + (ptrdiff_t)i, list.begin() + (ptrdiff_t)i + 1);
        made = false;
        return *list[0];
    }
    if (list.size() >= limit) list.pop_back();
    auto d = std::make_unique<DrawnBorders>();
    d->tint = tint;
    d->frame = frame;
    d->size = size;
    d->piece = piece;
    list.insert(list.begin(), std::move(d));
    made = true;
    return *list[0];
}

const ZBitmap& ZStyleImage::GetDrawnBorders(const ZBitmap& source, ZColor tint, const ZRect& frame,
                                            ZSize size) {
    // A window holds a few sizes of each control; the oldest drawing goes.
    bool made;
    DrawnBorders& d = Keep(drawn, 16, tint, frame, size, ZRect{0, 0, size.width - 1, size.height - 1}, made);
    // Also one whose drawing failed half way.
    if (d.bitmap.IsEmpty()) Draw(d, source);
    return d.bitmap;
}

const ZBitmap* ZStyleImage::GetDrawnPiece(const ZBitmap& source, ZColor tint, const ZRect& frame, ZSize size,
                                          const ZRect& piece) {
    // The two ends of a row in a few states, and the cuts met once.
    bool made;
    DrawnBorders& d = Keep(pieces, 8, tint, frame, size, piece, made);
    // The first request only notes the key and returns null, so the caller has to draw the piece
    // itself; the second request for the same piece draws and keeps it. A cut met once thus costs
    // no bitmap.
    if (made) return nullptr;
    if (d.bitmap.IsEmpty()) Draw(d, source);
    return &d.bitmap;
}

// Needed before the bitmap or layout changes, as the keys of the copies tell nothing about either.
void ZStyleImage::ForgetCopies() {
    drawn.clear();
    pieces.clear();
    colorized.Clear();
}

namespace {

// Pixels, size, clip and drawing flags alike (the change mark aside).
bool SamePicture(const ZBitmap& a, const ZBitmap& b) {
    // Paletted bitmaps count as different, since only the direct pixels are compared below.
    if (a.GetSize() != b.GetSize() || a.GetClipRect() != b.GetClipRect() || a.IsPaletted() ||
        b.IsPaletted() || ((a.flags ^ b.flags) & ~ZImage::kChanged) != 0)
        return false;
    const ZColor *pa = a.GetPixels(), *pb = b.GetPixels();
    // Pixels shared with the decoded store are the same without a look.
    if (!pa || !pb || pa == pb) return pa == pb;
    return std::memcmp(pa, pb, (size_t)a.GetWidth() * (size_t)a.GetHeight() * sizeof(ZColor)) == 0;
}

// A key of the picture: its size and a hash of its pixels, only to find the
// candidates SamePicture then compares. Four lanes of two pixels each, so
// that the multiplications do not wait on one another.
uint64_t PictureKey(const ZBitmap& b) {
    constexpr uint64_t kPrime = 1099511628211ull;
    // The size is part of the key, so the same pixels arranged as 2 by 8 and as 4 by 4 differ.
    uint64_t h = 1469598103934665603ull ^ ((uint64_t)(uint32_t)b.GetWidth() << 32 | (uint32_t)b.GetHeight());
    const ZColor* p = b.GetPixels();
    if (!p || b.IsPaletted()) return h;
    const size_t n = (size_t)b.GetWidth() * (size_t)b.GetHeight();
    uint64_t lanes[4] = {h, h ^ 1, h ^ 2, h ^ 3};
    size_t i = 0;
    // Eight pixels a round, two for each lane; the rest goes into the first lane. With 19 pixels
    // there are two rounds and 3 left over.
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 4; ++k) {
            const uint64_t pair = (uint64_t)p[i + 2 * k].value << 32 | p[i + 2 * k + 1].value;
            lanes[k] = (lanes[k] ^ pair) * kPrime;
        }
    for (; i < n; ++i)
        lanes[0] = (lanes[0] ^ p[i].value) * kPrime;
    for (int k = 0; k < 4; ++k)
        h = (h ^ lanes[k] ^ (lanes[k] >> 29)) * kPrime;
    return h;
}

// One per thread, so clearing states on one thread does not reach a holder made on another.
thread_local ZKeptImageCopies* g_keptCopies = nullptr;

} // namespace

// Becomes the active holder and remembers the one before. Holders must end on the same thread in
// the reverse order of their making, or the destructor would restore the wrong one.
ZKeptImageCopies::ZKeptImageCopies() : outer(g_keptCopies) {
    g_keptCopies = this;
}

ZKeptImageCopies::~ZKeptImageCopies() {
    g_keptCopies = outer;
}

ZKeptImageCopies* ZKeptImageCopies::Active() {
    return g_keptCopies;
}

// Takes over the images that have copies and leaves the others to be cleared by the caller. Going
// backwards, a removal does not shift the images still to be visited.
void ZKeptImageCopies::Keep(ZStyleImageArray& images, const ZColorChange& stateChange, const void* from) {
    const size_t begin = kept.size();
    for (int32_t i = images.Count() - 1; i >= 0; --i) {
        if (!images[i]->HasCopies()) continue;
        // Ownership is taken first; RemoveAt then only detaches the pointer instead of deleting
        // the image.
        std::unique_ptr<ZStyleImage> image(images[i]);
        images.RemoveAt(i, true);
        kept.push_back(Kept{stateChange, std::move(image)});
    }
    // Remembers which range of kept came from this state. Entries are emptied later but not
    // erased, so the indices stay valid. The pointer serves only as a map key.
    if (kept.size() > begin) byState[from] = {begin, kept.size()};
}

// Looks for a kept image that equals the new one and moves its copies over; without a match the
// image simply makes its copies again.
void ZKeptImageCopies::GiveBack(ZStyleImage& image, const ZColorChange& stateChange, const void* from) {
    if (kept.empty()) return;
    const auto take = [&](Kept& entry) {
        // TakeCopiesOf compares and moves in one step. The entry is emptied afterwards, so it
        // cannot be given to a second image.
        if (!entry.image || !(entry.change == stateChange) || !image.TakeCopiesOf(*entry.image)) return false;
        entry.image.reset();
        return true;
    };
    // Mostly the image this state had, read alike: compared first, without
    // keys (where it came from only orders the search; the comparison decides).
    std::pair<size_t, size_t> own{0, 0};
    if (auto it = byState.find(from); it != byState.end()) own = it->second;
    for (size_t i = own.first; i < own.second; ++i)
        if (take(kept[i])) return;
    // Then the others of its size, layout and colour change, by key.
    uint64_t key = 0;
    bool keyed = false;
    for (size_t i = 0; i < kept.size(); ++i) {
        Kept& entry = kept[i];
        // Cheap comparisons come first, so pixels are hashed only for candidates of the same size,
        // layout and change; both keys are computed once at most.
        if (!entry.image || (i >= own.first && i < own.second) || !(entry.change == stateChange) ||
            entry.image->bitmap.GetSize() != image.bitmap.GetSize() || !(entry.image->layout == image.layout))
            continue;
        if (!keyed) key = PictureKey(image.bitmap), keyed = true;
        if (!entry.keyed) entry.key = PictureKey(entry.image->bitmap), entry.keyed = true;
        // Equal keys do not prove equal pictures; take still compares the pixels.
        if (entry.key == key && take(entry)) return;
    }
}

bool ZStyleImage::TakeCopiesOf(ZStyleImage& before) {
    // The layout is compared before the pixels because it costs less. On false, neither image has
    // changed.
    if (&before == this || !(layout == before.layout) || !SamePicture(bitmap, before.bitmap)) return false;
    drawn = std::move(before.drawn);
    // A moved-from container need not be empty, so each is cleared explicitly.
    before.drawn.clear();
    pieces = std::move(before.pieces);
    before.pieces.clear();
    colorized = std::move(before.colorized);
    before.colorized.Clear();
    return true;
}

// --- States ---

ZElementState& ZElementState::operator=(const ZElementState& other) {
    // Assigning to itself would otherwise clear the images it is about to copy.
    if (this == &other) return *this;
    layout = other.layout;
    rect = other.rect;
    present = other.present;
    images.Clear();
    // The images are copied, not shared, while value and secondValue are copied as pointers, so
    // both states follow the same numbers.
    for (const ZStyleImage* image : other.images)
        images.Add(std::make_unique<ZStyleImage>(*image));
    firstImageSize = other.firstImageSize;
    value = other.value;
    secondValue = other.secondValue;
    arc = other.arc;
    rotation = other.rotation;
    baseAngle = other.baseAngle;
    return *this;
}

void ZElementState::Clear() {
    // Must run before images.Clear, which destroys what is still in the array. The state's layout
    // and bound values are left alone.
    if (ZKeptImageCopies* keep = ZKeptImageCopies::Active()) keep->Keep(images, layout.colorChange, this);
    images.Clear();
    present = false;
}

void ZElementState::Transpose() {
    for (ZStyleImage* image : images) {
        // The drawings show the old orientation and their keys would not tell, so they go before
        // the bitmap turns.
        image->ForgetCopies();
        image->bitmap.RotateRight();
        std::swap(image->layout.cornerWidth, image->layout.cornerHeight);
        std::swap(image->layout.minWidth, image->layout.minHeight);
    }
    std::swap(layout.minWidth, layout.minHeight);
    std::swap(layout.hfill, layout.vfill);
    std::swap(rect.width, rect.height);
    std::swap(rect.insetX, rect.insetY);
    std::swap(rect.offsetX, rect.offsetY);
}

// --- Elements ---

ZStyleElement& ZStyleElement::operator=(const ZStyleElement& other) {
    if (this == &other) return *this;
    for (int32_t i = 0; i < kElementStateCount; ++i) {
        states[i] = other.states[i];
        alphas[i] = other.alphas[i];
    }
    borderX = other.borderX;
    borderY = other.borderY;
    contentOffsetX = other.contentOffsetX;
    contentOffsetY = other.contentOffsetY;
    defLayoutBorderX = other.defLayoutBorderX;
    defLayoutBorderY = other.defLayoutBorderY;
    invertClicked = other.invertClicked;
    return *this;
}

// Clears the pictures and spacing; alphas and the bindings made by BindValue are not touched.
void ZStyleElement::Reset() {
    for (ZElementState& state : states)
        state.Clear();
    borderX = borderY = 0;
    contentOffsetX = contentOffsetY = 0;
    defLayoutBorderX = defLayoutBorderY = 0;
    invertClicked = 0;
}

// Disabled comes first, then pressed, focused and hot. A missing picture falls through to the
// next: pressed and hot with only a hot picture gives kStateHot. Normal is returned without asking
// whether it is present.
int32_t ZStyleElement::ChooseState(uint8_t flags) const {
    auto has = [this](int32_t i) { return states[i].present; };
    const bool hot = (flags & kControlHot) != 0;
    if (!(flags & kControlEnabled)) return has(kStateDisabled) ? kStateDisabled : kStateNormal;
    if (flags & kControlPressed) {
        if (hot && has(kStateClickedHot)) return kStateClickedHot;
        if (has(kStateClicked)) return kStateClicked;
    }
    if (flags & kControlFocused) {
        if (hot && has(kStateFocusedHot)) return kStateFocusedHot;
        if (has(kStateFocused)) return kStateFocused;
    }
    return hot && has(kStateHot) ? kStateHot : kStateNormal;
}

// Follows the flags alone, whether or not a state has a picture. A pressed, hot control may thus
// show the hot picture with the alpha of kStateClickedHot.
uint8_t ZStyleElement::ChooseAlpha(uint8_t flags) const {
    const bool hot = (flags & kControlHot) != 0;
    if (!(flags & kControlEnabled)) return alphas[kStateDisabled];
    if (flags & kControlPressed) return alphas[hot ? kStateClickedHot : kStateClicked];
    if (flags & kControlFocused) return alphas[hot ? kStateFocusedHot : kStateFocused];
    return alphas[hot ? kStateHot : kStateNormal];
}

void ZStyleElement::Paint(ZControl* control, ZDrawer& drawer, const ZRect& rect, uint8_t flags, bool fitted) {
    states[ChooseState(flags)].Paint(control, drawer, rect, ChooseAlpha(flags), fitted);
}

void ZStyleElement::Transpose() {
    for (ZElementState& state : states)
        state.Transpose();
    std::swap(borderX, borderY);
    std::swap(contentOffsetX, contentOffsetY);
    std::swap(defLayoutBorderX, defLayoutBorderY);
}

// Stores the pointers, so painting can follow the current numbers; they must stay valid as long as
// the states, or copies of them, use them.
void ZStyleElement::BindValue(double* value, double* secondValue, bool rotation, bool arc, double baseAngle) {
    for (ZElementState& state : states) {
        state.value = value;
        state.secondValue = secondValue;
        state.rotation = rotation;
        state.arc = arc;
        state.baseAngle = baseAngle;
    }
}

const ZStyleImage* ZStyleElement::FirstNormalImage() const {
    const ZStyleImageArray& images = states[kStateNormal].images;
    return images.Count() > 0 ? images[0] : nullptr;
}

int32_t ZStyleElement::NormalOversampling() const {
    const ZStyleImage* image = FirstNormalImage();
    return image ? image->layout.oversampling : 1;
}

// Widens the entry's borders by what 8 pixels gain in scaling: 8 scaled to 12 adds 4. If either
// axis grows, both differences are added. An element without a normal image is treated like one
// without oversampling.
void ZStyleElement::FitSmallImage(ZControlTypeEntry& entry, ZTexturedStyleBase& style) const {
    const ZStyleImage* first = FirstNormalImage();
    if (first && first->layout.oversampling > 1) return;
    const int32_t x = style.ScaleX(8), y = style.ScaleY(8);
    if (x <= 8 && y <= 8) return;
    entry.borderX += x - 8;
    entry.borderY += y - 8;
}
