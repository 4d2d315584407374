#include "gui/dialogs/ZFileList.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ZArray.h"
#include "base/ZChunkArena.h"
#include "base/ZClamp.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZTextViews.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFileIcon.h"
#include "graphics/ZListItemSource.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZListBoxParts.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZToolButtons.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZGuiTypeRegistry.h"
#include "gui/tree/ZLayout.h"
#include "io/ZDirectoryLister.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZXMLText.h"

namespace {

constexpr int32_t kFileCaptionLayout = kTextCenterV | kTextSingleLine;
constexpr int32_t kFolderIcon = 42; // "directory"
constexpr int32_t kIconRowHeight = 18;

// The icon of a listed entry; an icon that cannot be made leaves the entry without.
const ZBitmap* LookUpIcon(const ZString& path, bool folder) {
    try {
        return GetFileIcon(path, folder);
    } catch (const ZException&) {
        return nullptr;
    }
}

int32_t CompareNames(const ZString& a, const ZString& b) {
    return a.CompareNatural(0, b, 0, 2147483647);
}

// A list of thousands of files is sorted with hundreds of thousands of
// comparisons: each name is mapped once into a key, and the keys compare
// step by step as ZString::CompareNatural compares the names (the same
// digit runs, white-space rule and character mapping), with the same sign.
inline bool IsRunUnit(ZChar c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-';
}
inline ZChar RawUnit(uint32_t k) {
    return (ZChar)(k & 0xFFFF);
}
inline ZChar MappedUnit(uint32_t k) {
    return (ZChar)(k >> 16);
}

uint32_t* TakeOrderKey(size_t bytes);

std::unique_ptr<uint32_t[], ZFileListItem::OrderKeyDelete> MakeOrderKey(const ZString& text) {
    const int32_t n = text.Length();
    const size_t bytes = sizeof(uint32_t) * ((size_t)n + 1);
    std::unique_ptr<uint32_t[], ZFileListItem::OrderKeyDelete> key(TakeOrderKey(bytes),
                                                                   ZFileListItem::OrderKeyDelete{bytes});
    ztext::WithView(text.Ref(), [&](auto v) {
        // Below 192 no character has a diacritic to remove: the others are
        // mapped in a second pass, if there are any.
        bool beyond = false;
        int32_t i = 0;
        if constexpr (std::is_same_v<decltype(v), ztext::WideView>) {
            // Eight units at once: each beside its folded form.
            const __m128i bias = _mm_set1_epi16((short)0x8000),
                          belowA = _mm_set1_epi16((short)(0x8000 + 'A' - 1)),
                          aboveZ = _mm_set1_epi16((short)(0x8000 + 'Z')),
                          from192 = _mm_set1_epi16((short)(0x8000 + 191)), lower = _mm_set1_epi16(32);
            __m128i high = _mm_setzero_si128();
            for (; i + 8 <= n; i += 8) {
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.p + i));
                const __m128i signedC = _mm_xor_si128(c, bias);
                const __m128i upper =
                    _mm_andnot_si128(_mm_cmpgt_epi16(signedC, aboveZ), _mm_cmpgt_epi16(signedC, belowA));
                const __m128i mapped = _mm_add_epi16(c, _mm_and_si128(upper, lower));
                high = _mm_or_si128(high, _mm_cmpgt_epi16(signedC, from192));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(key.get() + i), _mm_unpacklo_epi16(c, mapped));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(key.get() + i + 4),
                                 _mm_unpackhi_epi16(c, mapped));
            }
            beyond = _mm_movemask_epi8(high) != 0;
        }
        for (; i < n; ++i) {
            const ZChar c = v[i];
            beyond |= c >= 192;
            key[i] = (uint32_t)c | (uint32_t)ztext::FoldAZ(c) << 16;
        }
        if (beyond)
            for (int32_t j = 0; j < n; ++j)
                if (const ZChar c = v[j]; c >= 192)
                    key[j] = (uint32_t)c | (uint32_t)ztext::FoldAZ(RemoveDiacritic(c)) << 16;
    });
    key[n] = 0; // what CompareNatural reads past the end
    return key;
}

int32_t CompareOrderKeys(const uint32_t* a, const uint32_t* b) {
    int64_t n = 2147483647, pa = 0, pb = 0;
    while (n > 0) {
        if (IsRunUnit(RawUnit(a[pa])) && IsRunUnit(RawUnit(b[pb]))) {
            int64_t va = 0, vb = 0;
            int32_t la = 0, lb = 0;
            // Long runs wrap as CompareNatural's do.
            for (ZChar c; la < n && IsRunUnit(c = RawUnit(a[pa + la])); ++la)
                va = (int64_t)((uint64_t)va * 10 + (uint64_t)((int64_t)c - 48));
            for (ZChar c; lb < n && IsRunUnit(c = RawUnit(b[pb + lb])); ++lb)
                vb = (int64_t)((uint64_t)vb * 10 + (uint64_t)((int64_t)c - 48));
            if (va != vb) return va < vb ? -1 : 1;
            const ZChar ca = RawUnit(a[pa + la]), cb = RawUnit(b[pb + lb]);
            if (ca == 0) return -(int32_t)cb;
            if (cb == 0) return 1;
            if (ca <= 32) ++la;
            if (cb <= 32) ++lb;
            pa += la;
            pb += lb;
            n -= std::min(la, lb);
            continue;
        }
        for (;;) {
            const uint32_t ka = a[pa], kb = b[pb];
            const ZChar ma = MappedUnit(ka), mb = MappedUnit(kb);
            if (ma != mb) return (int32_t)ma - (int32_t)mb;
            if (ma == 0) return 0;
            ++pa;
            ++pb;
            if (--n == 0) return 0;
            if (RawUnit(ka) <= 32) break; // a run may start after white space
        }
    }
    return 0;
}

// Where CompareOrderKeys first compares a run in the key of the text (at
// the start or after white space, a run unit), or -1 for none; until there
// a key compares unit by unit. A key's units are the text's, then a 0.
constexpr int32_t kLongestHeadRun = 18;
template <class View> int32_t FirstRunStart(const View& v) {
    for (int32_t i = 0;; ++i) {
        const ZChar c = i < v.n ? v[i] : 0;
        if ((i == 0 || v[i - 1] <= 32) && IsRunUnit(c)) return i;
        if (c == 0) return -1;
    }
}

// A new name that stays a plain entry of the same folder: not empty, not a
// step ("." or ".."), no separator.
bool IsAcceptableNewName(const ZString& name) {
    return !name.IsEmpty() && !name.Equals(ZString(".")) && !name.Equals(ZString("..")) &&
           name.FindChar('/') < 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Items

namespace {

// File items and their order keys fill one run of chunks and their captions
// (block and fields) another: the walks over the items of a listing find
// them close together.
struct FileItemRun;
struct FileCaptionRun;
using ItemArena = ZChunkArena<FileItemRun>;
using CaptionArena = ZChunkArena<FileCaptionRun>;

} // namespace

namespace {
uint32_t* TakeOrderKey(size_t bytes) {
    return static_cast<uint32_t*>(ItemArena::Take(bytes));
}
} // namespace

void* ZFileListItem::operator new(size_t size) {
    return ItemArena::Take(size);
}

void ZFileListItem::operator delete(void* p, size_t size) {
    ItemArena::Give(p, size);
}

void ZFileListItem::OrderKeyDelete::operator()(uint32_t* key) const {
    ItemArena::Give(key, bytes);
}

namespace {
// Only the GUI thread changes list items; the counts merely wrap.
std::atomic<uint32_t> itemStateChanges{0}, itemRenames{0};
} // namespace

namespace {
// A file caption's image: the icon, or a folder's standard icon.
void SetFileImage(ZCaption& caption, ZCaptionFields& fields, bool folder, const ZBitmap* icon) {
    if (icon)
        ZCaptions::SetBitmap(caption, icon);
    else if (folder)
        ZCaptions::SetStdIcon(caption, kFolderIcon);
    fields.alignment = listboxparts::kLeftCentred;
}

// The fields of the captions of one image, shared by all of them (null when
// none can be): thousands of file captions differ only in their text.
const ZCaptionFields* SharedFileFields(bool folder, const ZBitmap* icon) {
    struct Known {
        const ZBitmap* icon;
        bool stdIcon;
        const ZCaptionFields* fields;
    };
    constexpr int32_t kKnown = 8;
    thread_local Known known[kKnown];
    thread_local int32_t count = 0, next = 0;
    const bool stdIcon = !icon && folder;
    for (int32_t i = 0; i < count; ++i)
        if (known[i].icon == icon && known[i].stdIcon == stdIcon) return known[i].fields;
    ZCaption like;
    SetFileImage(like, ZCaptions::Fields(like), folder, icon);
    const Known made{icon, stdIcon, ZCaptions::SharedFields(ZCaptions::Fields(like))};
    known[count < kKnown ? count++ : next++ % kKnown] = made;
    return made.fields;
}

// The display name, one line, vertically centred, left; the icon, or a
// folder's standard icon.
ZCaptionPtr FileCaption(const ZString& displayName, bool folder, const ZBitmap* icon) {
    // The caption's block lies beside those of the items made before and after.
    static constexpr ZCaptionPtr::BlockMemory kChunks{&CaptionArena::Take, &CaptionArena::Give};
    ZCaptionPtr made(displayName, kFileCaptionLayout, kChunks);
    ZCaption& caption = made.Edit();
    if (const ZCaptionFields* shared = SharedFileFields(folder, icon)) {
        ZCaptions::ShareFields(caption, *shared);
        caption.stdIcon = icon || !folder ? -1 : kFolderIcon;
        return made;
    }
    SetFileImage(caption, ZCaptions::Fields(caption, kChunks), folder, icon);
    return made;
}
} // namespace

// Made with its own caption at once: a list of thousands of files makes
// and frees no default caption per item.
ZFileListItem::ZFileListItem(const ZString& itemName, const ZString& shown, bool folder, const ZBitmap* image)
    : ZListItem(FileCaption(shown, folder, image), kCaptionAsGiven), flags(folder ? kFolder : 0), icon(image),
      orderKey(nullptr, OrderKeyDelete{}), name(itemName) {}

ZFileListItem::~ZFileListItem() = default;

void ZFileListItem::SetNames(const ZString& newName, const ZString& newDisplayName) {
    // Its place in the sorted list may be wrong now.
    flags |= kRenamed;
    itemRenames.fetch_add(1, std::memory_order_relaxed);
    name = newName;
    caption = FileCaption(newDisplayName, IsFolder(), icon);
    orderKey.reset();
}

uint32_t ZFileListItem::StateChanges() {
    return itemStateChanges.load(std::memory_order_relaxed);
}

uint32_t ZFileListItem::Renames() {
    return itemRenames.load(std::memory_order_relaxed);
}

void ZFileListItem::SetCheck(int32_t state) {
    itemStateChanges.fetch_add(1, std::memory_order_relaxed);
    ZListItem::SetCheck(state);
}

void ZFileListItem::SetEnabled(bool value) {
    itemStateChanges.fetch_add(1, std::memory_order_relaxed);
    ZListItem::SetEnabled(value);
}

void ZFileListItem::SetSelected(bool value) {
    if (value != selected) itemStateChanges.fetch_add(1, std::memory_order_relaxed);
    ZListItem::SetSelected(value);
}

void ZFileListItem::SetHasCheckBox(bool value) {
    itemStateChanges.fetch_add(1, std::memory_order_relaxed);
    ZListItem::SetHasCheckBox(value);
}

void ZFileListItem::ResetState() {
    check = 0;
    enabled = true;
    selected = false;
    hasCheckBox = true;
    holders[0].Release();
    holders[1].Release();
    userText.Clear();
}

ZCaptionPtr ZFileListItem::GetCaption(ZListBox& list, uint8_t state) {
    (void)list, (void)state;
    return caption;
}

int32_t ZFileListItem::CompareText(const ZString& text) {
    return CompareNames(name, text);
}

int32_t ZFileListItem::CompareForOrder(const ZFileListItem& other) const {
    if (IsFolder() != other.IsFolder()) return IsFolder() ? 1 : -1;
    const int32_t natural = CompareOrderKeys(OrderKey(), other.OrderKey());
    return natural != 0 ? natural : CompareEqualInOrder(other);
}

const uint32_t* ZFileListItem::OrderKey() const {
    if (!orderKey) orderKey = MakeOrderKey(GetDisplayName());
    return orderKey.get();
}

int32_t ZFileListItem::CompareEqualInOrder(const ZFileListItem& other) const {
    // "a.wav" and "A.wav" keep one order, not the listing's.
    const int32_t shown = GetDisplayName().Compare(0, other.GetDisplayName(), 0, 2147483647);
    return shown != 0 ? shown : name.Compare(0, other.name, 0, 2147483647);
}

// ---------------------------------------------------------------------------
// The list

ZFileList::ZFileList(ZControl* parent, const ZString& listName, bool withFolders, bool withIcons)
    : ZListBox(parent, listName, kOwnItemList), showFolders(withFolders), icons(withIcons) {
    SetFlag(kComputeColumnCount, true);
    if (icons && itemHeight < kIconRowHeight) itemHeight = kIconRowHeight;
    if (Window && Window->flags.windowLaidOut) Actualise();
}

ZFileList::~ZFileList() = default;

int32_t ZFileList::OnEvent(ZInputEvent& event) {
    if (event.code == EventKeyDown && event.key == kKeyDelete && GetCount() == 0)
        return OnDeleteKey() ? 1 : 0;
    return ZListBox::OnEvent(event);
}

ZFileList::WidthKey ZFileList::CurrentWidthKey() {
    return WidthKey{source, GetScaledStyle(), GetFont(), Window ? Window->PaintContext.get() : nullptr,
                    GetCount()};
}

void ZFileList::Actualise() {
    // Thousands of captions are measured for the column count and for rows
    // without a set height: not again while the same items are shown the
    // same way. The file items' captions do not follow their state.
    if (source) {
        source->Update();
        const WidthKey key = CurrentWidthKey();
        if (HasFlag(kComputeColumnCount)) {
            if (widestCaption < 0 || !(key == widthKey)) {
                widestCaption = key.count > 1 ? MeasureWidestFileCaption(key.count) : -1;
                widthKey = key;
            }
            knownWidestCaption = widestCaption;
        }
        if (itemHeight <= 0) {
            if (!(key == heightKey) || heightWidth != ClientRect.Width() || heightChecks != itemChecks)
                tallestItem = -1;
            knownTallestItem = tallestItem;
            heightKey = key;
            heightWidth = ClientRect.Width();
            heightChecks = itemChecks;
        }
    }
    measuredTallestItem = -1;
    ZListBox::Actualise();
    if (knownTallestItem < 0 && measuredTallestItem >= 0) tallestItem = measuredTallestItem;
    knownWidestCaption = -1;
    knownTallestItem = -1;
}

namespace {
// A file's caption is its one-line name beside its icon (or none): its
// width grows with the name's. The name's width summed from its advances,
// or -1 for a caption measured whole: names a caption would not sum so
// (" # ", a line feed, empty) and folders (a standard icon).
int32_t PlainNameWidth(bool folder, const ZString& shown, const ZFont* font) {
    int32_t width = 0;
    if (!font || folder || shown.IsEmpty() || shown.Find(ZTextRef(" # ")) >= 0 ||
        !MeasureOneLineWidth(shown, font, width))
        return -1;
    return width;
}
} // namespace

// What the sort and the column count read of each item. The order of
// CompareForOrder is sorted over compact records of what it reads first
// (the kind, the first run): a list of thousands of items, each far from
// the next in memory, otherwise costs cache misses in every comparison. A
// listing adds each item while it has it at hand.
struct ZFileList::OrderRecords {
    struct Entry {
        ZFileListItem* item;
        int32_t listedAt;
    };
    // What the sort moves: 16 bytes.
    struct Order {
        int64_t run;   // the value of the first run, when head >= 0
        int32_t head;  // names with the same text before their first run have one head; -1: none
        uint32_t slot; // the entry, and 1 << 31 for a folder
    };
    static constexpr uint32_t kFolderSlot = 1u << 31;

    explicit OrderRecords(size_t n) {
        std::fill(std::begin(advance), std::end(advance), -1);
        entries.reserve(n);
        order.reserve(n);
        widths.reserve(n);
        heads.reserve(n);
    }
    // The head and first run are read from the shown name, whose
    // characters the order key holds (a narrow name gets no head, and so
    // the whole comparison); the key itself is made only for a sort that
    // compares.
    void Add(ZFileListItem* item, int32_t listedAt, bool sumWidth) {
        int64_t run = 0;
        int32_t head = -1;
        const ZTextRef shown = item->GetDisplayName().Ref();
        if (!shown.narrow) {
            const ztext::WideView v{(const ZChar*)shown.data, shown.length};
            if (const int32_t start = FirstRunStart(v); start >= 0) {
                int32_t digits = 0;
                for (ZChar c;
                     start + digits < v.n && IsRunUnit(c = v[start + digits]) && digits <= kLongestHeadRun;
                     ++digits)
                    if (digits < kLongestHeadRun) run = run * 10 + ((int64_t)c - 48);
                // Longer runs may overflow: those take the whole comparison.
                if (digits <= kLongestHeadRun) {
                    const std::string_view text((const char*)v.p, sizeof(ZChar) * (size_t)start);
                    // Neighbours in a listing mostly share their head.
                    if (lastHeadId < 0 || text != lastHead) {
                        lastHeadId = heads.emplace(text, (int32_t)heads.size()).first->second;
                        lastHead = text;
                    }
                    head = lastHeadId;
                }
            }
        }
        order.push_back(Order{run, head, (uint32_t)entries.size() | (item->IsFolder() ? kFolderSlot : 0)});
        entries.push_back(Entry{item, listedAt});
        widths.push_back(Width{item->icon, font && sumWidth ? NameWidth(*item) : kNotSummed});
    }
    int32_t AdvanceOf(ZChar c) const {
        int32_t w = 0;
        MeasureOneLineWidth(ZString::FromWideCount(&c, 1), font, w);
        return w;
    }
    // PlainNameWidth of the item's shown name, with the advances of the
    // characters below 256 kept for the listing.
    int32_t NameWidth(const ZFileListItem& item) {
        const ZString& shown = item.GetDisplayName();
        if (item.IsFolder() || shown.IsEmpty()) return -1;
        return ztext::WithView(shown.Ref(), [&](auto v) {
            const int32_t n = v.n;
            int64_t sum = 0;
            for (int32_t i = 0; i < n; ++i) {
                const ZChar c = v[i];
                if (c == '\n' || (c == '#' && i > 0 && i + 1 < n && v[i - 1] == ' ' && v[i + 1] == ' '))
                    return -1;
                if (c >= kKeptAdvances) return PlainNameWidth(false, shown, font);
                int32_t w = advance[c];
                if (w < 0) w = advance[c] = AdvanceOf(c);
                sum += w;
            }
            return ClampToInt32(sum);
        });
    }

    // When every file has one head and every folder one head, and no two
    // of a kind have the same first run, each comparison above is decided
    // by the kind and the run alone: that order has one answer, which a
    // radix sort of the runs finds without comparing. False, the order
    // untouched, for any other listing.
    bool SortByFirstRuns();

    std::vector<Entry> entries;
    std::vector<Order> order;
    // Each item's name width for the column count (see PlainNameWidth),
    // summed with font for the items made by the listing.
    struct Width {
        const ZBitmap* icon;
        int32_t text;
    };
    static constexpr int32_t kNotSummed = -2;
    std::vector<Width> widths;
    const ZFont* font = nullptr;
    static constexpr ZChar kKeptAdvances = 256;
    int32_t advance[kKeptAdvances];
    // Names alike up to a number ("Take 1", "Take 2") mostly differ in its
    // value: the same text before the first run compares the same way up
    // to it, and two different values of the first run decide.
    std::unordered_map<std::string_view, int32_t> heads;
    std::string_view lastHead;
    int32_t lastHeadId = -1;
};

bool ZFileList::OrderRecords::SortByFirstRuns() {
    const size_t n = order.size();
    if (n < 2 || n > kFolderSlot) return false;
    int32_t head[2] = {-1, -1};
    int64_t low[2] = {0, 0}, high[2] = {0, 0};
    for (const Order& o : order) {
        if (o.head < 0) return false;
        const int kind = (o.slot & kFolderSlot) ? 1 : 0;
        if (head[kind] < 0) {
            head[kind] = o.head;
            low[kind] = high[kind] = o.run;
        } else if (o.head != head[kind]) {
            return false;
        } else {
            low[kind] = std::min(low[kind], o.run);
            high[kind] = std::max(high[kind], o.run);
        }
    }
    // Files before folders, each by its run from the lowest of its kind
    // (a run of at most 18 digits stays far below 2^62).
    const uint64_t fileSpan = (uint64_t)(high[0] - low[0]);
    const uint64_t folderBase = head[0] >= 0 ? fileSpan + 1 : 0;
    const auto keyOf = [&](const Order& o) {
        return (o.slot & kFolderSlot) ? folderBase + (uint64_t)(o.run - low[1]) : (uint64_t)(o.run - low[0]);
    };
    const uint64_t top = head[1] >= 0 ? folderBase + (uint64_t)(high[1] - low[1]) : fileSpan;
    constexpr int kDigitBits = 11;
    constexpr size_t kDigits = size_t{1} << kDigitBits;
    std::vector<Order> from(order), to(n);
    std::vector<uint32_t> count(kDigits);
    for (int shift = 0; shift < 64 && (top >> shift) != 0; shift += kDigitBits) {
        std::fill(count.begin(), count.end(), 0u);
        for (const Order& o : from)
            ++count[(keyOf(o) >> shift) & (kDigits - 1)];
        uint32_t at = 0;
        for (uint32_t& c : count)
            at += std::exchange(c, at);
        for (const Order& o : from)
            to[count[(keyOf(o) >> shift) & (kDigits - 1)]++] = o;
        from.swap(to);
    }
    // Two of a kind with one run compare further: the merge sort decides.
    for (size_t i = 1; i < n; ++i)
        if (keyOf(from[i]) == keyOf(from[i - 1])) return false;
    order.swap(from);
    return true;
}

int32_t ZFileList::MeasureWidestFileCaption(int32_t count) {
    MeasuringPass pass(*this);
    ZDrawer& drawer = GetMeasuringDrawer();
    // Of the files with one icon only the one with the widest name is
    // measured whole (see PlainNameWidth).
    const ZFont* font = drawer.GetFont(-1);
    struct Widest {
        const ZBitmap* icon;
        int32_t text;
        ZFileListItem* item;
    };
    std::vector<Widest> widestOfIcon;
    int32_t widest = 0;
    const auto countIn = [&](ZFileListItem* file, const ZBitmap* icon, int32_t text) {
        if (text < 0) {
            widest = std::max(widest, ZCaptions::MeasureWidth(file->caption, drawer));
            return;
        }
        auto kind = std::find_if(widestOfIcon.begin(), widestOfIcon.end(),
                                 [&](const Widest& w) { return w.icon == icon; });
        if (kind == widestOfIcon.end())
            widestOfIcon.push_back(Widest{icon, text, file});
        else if (text > kind->text)
            *kind = Widest{icon, text, file};
    };
    if (listing && font && listing->font == font && listing->entries.size() == (size_t)count) {
        // The listing running now summed its new names' widths while it had them.
        for (size_t i = 0; i < (size_t)count; ++i) {
            ZFileListItem* file = listing->entries[i].item;
            const OrderRecords::Width& w = listing->widths[i];
            if (w.text == OrderRecords::kNotSummed)
                countIn(file, file->icon, PlainNameWidth(file->IsFolder(), file->GetDisplayName(), font));
            else
                countIn(file, w.icon, w.text);
        }
    } else {
        // The items of the last sort in the order listed, as they lie in memory.
        ZListItemArray* items = GetItemArray();
        ZListItemPointers* array = items ? items->GetArray() : nullptr;
        const bool listingOrder =
            array && array->Count() == count && (size_t)count == listedRank.size() &&
            sortedItems.size() == (size_t)count &&
            std::memcmp(array->Data(), sortedItems.data(), sizeof(void*) * (size_t)count) == 0;
        for (int32_t i = 0; i < count; ++i) {
            ZListItem* item = GetItem(listingOrder ? listedRank[(size_t)i] : i);
            // A file item shows its own caption in every state: it is measured
            // where it lies, without taking a reference to it.
            if (typeid(*item) != typeid(ZFileListItem)) {
                widest = std::max(widest,
                                  ZCaptions::MeasureWidth(item->GetCaption(*this, item->GetState()), drawer));
                continue;
            }
            auto* file = static_cast<ZFileListItem*>(item);
            countIn(file, file->icon, PlainNameWidth(file->IsFolder(), file->GetDisplayName(), font));
        }
    }
    for (const Widest& kind : widestOfIcon)
        widest = std::max(widest, ZCaptions::MeasureWidth(kind.item->caption, drawer));
    return widest;
}

void ZFileList::UpdateStyle() {
    widestCaption = -1;
    tallestItem = -1;
    ZListBox::UpdateStyle();
}

bool ZFileList::OnDeleteKey() {
    DeleteSelected();
    return true;
}

bool ZFileList::HasOneExtension() const {
    return filter && filter->GetExtensionCount() == 1;
}

ZString ZFileList::GetDisplayName(const ZString& entryName, bool folder) const {
    if (folder || !HasOneExtension()) return entryName;
    return GetFileNameWithoutExtension(entryName);
}

const ZBitmap* ZFileList::LastIcons::Of(const ZString& fileName) {
    // A file's icon follows its extension alone: its name is enough, and a
    // name with the extension of one looked up lately has its icon.
    return ztext::WithView(fileName.Ref(), [&](auto v) {
        int32_t dot = v.n - 1;
        while (dot >= 0 && v[dot] != '.')
            --dot;
        const int32_t length = dot < 0 ? 0 : v.n - dot - 1;
        for (int32_t i = 0; i < known; ++i) {
            const std::u16string& kept = extension[i];
            if ((size_t)length != kept.size()) continue;
            int32_t j = 0;
            while (j < length && v[dot + 1 + j] == kept[(size_t)j])
                ++j;
            if (j == length) return icon[i];
        }
        const int32_t at = known < kKept ? known++ : next++ % kKept;
        icon[at] = LookUpIcon(fileName, false);
        extension[at].clear();
        for (int32_t j = 0; j < length; ++j)
            extension[at].push_back(v[dot + 1 + j]);
        return icon[at];
    });
}

std::unique_ptr<ZFileListItem> ZFileList::MakeItem(const ZString& entryName, bool folder, bool withIcon,
                                                   LastIcons* last) const {
    const ZBitmap* image = !withIcon ? nullptr
                           : folder  ? LookUpIcon(CombinePath(path, entryName), true)
                           : last    ? last->Of(entryName)
                                     : LookUpIcon(entryName, false);
    // Shown by its whole name: the name itself, not a copy of it.
    if (folder || !HasOneExtension())
        return std::make_unique<ZFileListItem>(entryName, entryName, folder, image);
    return std::make_unique<ZFileListItem>(entryName, GetFileNameWithoutExtension(entryName), folder, image);
}

void ZFileList::Add(const ZString& entryName, bool folder, bool withIcon) {
    AddItem(MakeItem(entryName, folder, withIcon));
}

bool ZFileList::Shows(const ZFileListItem& item, const ZString& entryName, bool folder) const {
    if (item.IsFolder() != folder || (item.flags & ZFileListItem::kRenamed) || !item.name.Equals(entryName))
        return false;
    if (folder) return item.GetDisplayName().Equals(entryName);
    if (!item.GetDisplayName().Equals(HasOneExtension() ? GetFileNameWithoutExtension(entryName) : entryName))
        return false;
    // A file's icon is the cached one of its extension, or none without
    // icons: the same name gives the same icon. A folder's may have changed.
    return true;
}

void ZFileList::SetPath(const ZString& folder, const ZFileFilter* fileFilter) {
    path = folder;
    filter = fileFilter;
    ZListItemArray* items = GetItemArray();
    ZListItemPointers* array = items ? items->GetArray() : nullptr;
    // The items of the last listing, in their (sorted) order, taken out of
    // the array; slots[p] is the index in old of the one listed p-th. An
    // entry listed again keeps its item: a folder listed twice in a row
    // makes no new items, and a sorted array stays sorted.
    std::vector<std::unique_ptr<ZFileListItem>> old;
    std::vector<int32_t> slots;
    // Whether the array is still what the last sort left.
    bool asSorted = false;
    if (array) {
        const int32_t n = array->Count();
        asSorted = (size_t)n == sortedItems.size() && listedRank.size() == (size_t)n &&
                   (n == 0 || std::memcmp(array->Data(), sortedItems.data(), sizeof(void*) * (size_t)n) == 0);
        old.reserve((size_t)n);
        for (int32_t i = 0; i < n; ++i)
            old.emplace_back(static_cast<ZFileListItem*>((*array)[i]));
        array->Clear(true);
        if (asSorted) {
            slots = std::move(listedRank);
        } else {
            slots.assign((size_t)n, -1);
            for (int32_t k = 0; k < n; ++k)
                if (const int32_t at = old[(size_t)k]->listedAt; at >= 0 && at < n && slots[(size_t)at] < 0)
                    slots[(size_t)at] = k;
        }
    }
    sortedItems.clear();
    listedRank.clear();
    // The last listing's names, compared without reading each item while
    // the array and every item's names are as that listing left them.
    const std::vector<ZChar> oldUnits = std::move(listedUnits);
    const std::vector<uint32_t> oldStart = std::move(listedStart);
    listedUnits.clear();
    listedStart.clear();
    // A folder listed again mostly holds as many names as the last one.
    listedUnits.reserve(oldUnits.size());
    listedStart.reserve(oldStart.size());
    const bool oneExtension = HasOneExtension();
    const bool quick = asSorted && renamesSeen == ZFileListItem::Renames() && !oneExtension &&
                       oldStart.size() == slots.size() + 1;
    const bool resetStates = !statesSeen || stateChangesSeen != ZFileListItem::StateChanges();
    const int32_t oldCount = (int32_t)old.size();
    std::vector<char> keep(old.size(), 0);
    // The old item listed at place q if it shows the entry as a new one would, else -1.
    auto sameAt = [&](int32_t q, const ZString& entryName, bool isFolder, bool withIcon) -> int32_t {
        const int32_t k = slots[(size_t)q];
        if (k < 0 || keep[(size_t)k] || !old[(size_t)k]) return -1;
        const uint32_t start = quick ? oldStart[(size_t)q] : 0,
                       length = quick ? oldStart[(size_t)q + 1] - start : 0;
        if (length != 0 && !isFolder) {
            const ZChar* units = entryName.Units();
            if (units && length == (uint32_t)entryName.Length())
                return std::memcmp(units, oldUnits.data() + start, sizeof(ZChar) * length) == 0 ? k : -1;
            if (units) return -1;
        }
        if (!Shows(*old[(size_t)k], entryName, isFolder)) return -1;
        // A folder's icon may come from a picture file that changed.
        if (isFolder &&
            (withIcon ? LookUpIcon(CombinePath(path, entryName), true) : nullptr) != old[(size_t)k]->icon)
            return -1;
        return k;
    };
    // The listing is followed through the last one: an entry is looked for
    // at the next place and a few after it (entries removed since); one not
    // found is new. After a long run of new entries the old items go.
    // Items lie in memory in the order they were listed: they go in that
    // order, the rest after.
    auto dropUnkept = [&] {
        for (const int32_t k : slots)
            if (k >= 0 && !keep[(size_t)k]) old[(size_t)k].reset();
        for (int32_t k = 0; k < oldCount; ++k)
            if (!keep[(size_t)k]) old[(size_t)k].reset();
    };
    constexpr int32_t kLookAhead = 8, kGiveUpAfter = 64;
    int32_t cursor = 0, newInRow = 0;
    bool reuse = oldCount > 0;
    // The new items at their places in the listing; the kept ones' places.
    std::vector<std::unique_ptr<ZFileListItem>> inListing;
    std::vector<int32_t> keptAt(old.size(), -1);
    bool made = false;
    int32_t listed = 0;
    LastIcons lastIcons;
    // The sort's records in the order listed, each added while its item is
    // at hand; with the names' widths once an item is made (the measuring
    // drawer kept from then until the column count is known).
    OrderRecords records(old.size());
    std::optional<MeasuringPass> measuring;
    auto take = [&](const ZString& entryName, bool isFolder, bool withIcon) {
        const int32_t at = listed++;
        listedStart.push_back((uint32_t)listedUnits.size());
        if (!isFolder && !oneExtension)
            ztext::WithView(entryName.Ref(),
                            [&](auto v) { listedUnits.insert(listedUnits.end(), v.p, v.p + v.n); });
        int32_t k = -1;
        if (reuse) {
            for (int32_t j = 0; j < kLookAhead && cursor + j < oldCount; ++j)
                if ((k = sameAt(cursor + j, entryName, isFolder, withIcon)) >= 0) {
                    // Those passed over are not listed again.
                    for (int32_t q = cursor; q < cursor + j; ++q)
                        if (const int32_t passed = slots[(size_t)q]; passed >= 0 && !keep[(size_t)passed])
                            old[(size_t)passed].reset();
                    cursor += j + 1;
                    break;
                }
            newInRow = k >= 0 ? 0 : newInRow + 1;
            if (newInRow >= kGiveUpAfter) {
                reuse = false;
                dropUnkept();
            }
        }
        if (k >= 0) {
            keep[(size_t)k] = 1;
            keptAt[(size_t)k] = at;
            if (resetStates) old[(size_t)k]->ResetState();
            old[(size_t)k]->listedAt = at;
            records.Add(old[(size_t)k].get(), at, false);
            inListing.emplace_back();
            return;
        }
        inListing.push_back(MakeItem(entryName, isFolder, withIcon, &lastIcons));
        inListing.back()->listedAt = at;
        if (!measuring && HasFlag(kComputeColumnCount) && source) {
            measuring.emplace(*this);
            records.font = GetMeasuringDrawer().GetFont(-1);
        }
        records.Add(inListing.back().get(), at, true);
        made = true;
    };
    // Listing failures are silent: the list shows what could be read.
    try {
        ZDirectoryLister lister(path, false, true, filter);
        ZDirectoryEntry entry;
        while (lister.Next(entry))
            take(entry.name, false, icons);
    } catch (const ZException&) {
    }
    if (showFolders) {
        try {
            ZDirectoryLister lister(path, true, false);
            ZDirectoryEntry entry;
            while (lister.Next(entry))
                take(entry.name, true, true);
        } catch (const ZException&) {
        }
    }
    listedStart.push_back((uint32_t)listedUnits.size());
    renamesSeen = ZFileListItem::Renames();
    bool changed = made;
    for (int32_t k = 0; k < oldCount; ++k)
        changed = changed || !keep[(size_t)k];
    if (changed) widestCaption = tallestItem = -1;
    if (array && !changed && asSorted && orderFromListing) {
        // The same entries in the same order as last time: the sort of that
        // listing gave the old order.
        array->Reserve(listed);
        for (auto& item : old)
            array->Add(std::move(item));
        sortedItems.assign(array->Data(), array->Data() + array->Count());
        listedRank = std::move(slots);
    } else {
        // The items in the order listed, sorted as new ones would be.
        for (int32_t k = 0; k < oldCount; ++k)
            if (keep[(size_t)k]) inListing[(size_t)keptAt[(size_t)k]] = std::move(old[(size_t)k]);
        if (array) {
            array->Reserve(listed);
            for (auto& item : inListing)
                array->Add(std::move(item));
        }
        SortEntries(&records);
        orderFromListing = true;
    }
    dropUnkept(); // the items not listed again
    old.clear();
    statesSeen = true;
    stateChangesSeen = ZFileListItem::StateChanges();
    struct Listing {
        ZFileList& list;
        ~Listing() { list.listing = nullptr; }
    } const during{*this};
    listing = &records;
    Actualise();
}

void ZFileList::SortEntries() {
    SortEntries(nullptr);
}

void ZFileList::SortEntries(OrderRecords* prepared) {
    // Names exist whose natural order is not transitive: an order sorted
    // again may differ from the listing's.
    orderFromListing = false;
    ZListItemArray* items = GetItemArray();
    if (!items || !items->GetArray()) {
        RememberOrder({});
        return;
    }
    ZListItemPointers& array = *items->GetArray();
    const int32_t n = array.Count();
    std::optional<OrderRecords> made;
    OrderRecords* records = prepared;
    if (!records || records->entries.size() != (size_t)n) {
        records = &made.emplace((size_t)n);
        for (int32_t i = 0; i < n; ++i) {
            auto* item = static_cast<ZFileListItem*>(array[i]);
            records->Add(item, item->listedAt, false);
        }
    }
    using Order = OrderRecords::Order;
    using Entry = OrderRecords::Entry;
    constexpr uint32_t kFolderSlot = OrderRecords::kFolderSlot;
    const Entry* entry = records->entries.data();
    if (!records->SortByFirstRuns()) {
        // The comparisons read the keys side by side with the entries.
        std::vector<const uint32_t*> keys((size_t)n);
        for (int32_t i = 0; i < n; ++i)
            keys[(size_t)i] = entry[i].item->OrderKey();
        ZMergeSort(
            records->order.data(), n, [entry, key = keys.data()](const Order& left, const Order& right) {
                if ((left.slot ^ right.slot) & kFolderSlot) return (left.slot & kFolderSlot) != 0;
                if (left.head >= 0 && left.head == right.head && left.run != right.run)
                    return left.run > right.run;
                const uint32_t l = left.slot & ~kFolderSlot, r = right.slot & ~kFolderSlot;
                const int32_t natural = CompareOrderKeys(key[l], key[r]);
                return (natural != 0 ? natural : entry[l].item->CompareEqualInOrder(*entry[r].item)) > 0;
            });
    }
    // Where each item was listed, in the sorted order.
    std::vector<int32_t> listedAt((size_t)n);
    for (int32_t i = 0; i < n; ++i) {
        const Entry& e = entry[records->order[(size_t)i].slot & ~kFolderSlot];
        array[i] = e.item;
        listedAt[(size_t)i] = e.listedAt;
    }
    RememberOrder(listedAt);
}

void ZFileList::RememberOrder(const std::vector<int32_t>& listedAt) {
    sortedItems.clear();
    listedRank.clear();
    ZListItemArray* items = GetItemArray();
    ZListItemPointers* array = items ? items->GetArray() : nullptr;
    if (!array) return;
    const int32_t n = array->Count();
    std::vector<int32_t> rank((size_t)n, -1);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t at = listedAt[(size_t)i];
        // Items that no listing placed: nothing to remember.
        if (at < 0 || at >= n || rank[(size_t)at] >= 0) return;
        rank[(size_t)at] = i;
    }
    sortedItems.assign(array->Data(), array->Data() + n);
    listedRank = std::move(rank);
}

ZFileListItem* ZFileList::GetCurrentFileItem() const {
    const int32_t c = GetCurrent();
    return c >= 0 && c < GetCount() ? GetFileItem(c) : nullptr;
}

ZString ZFileList::GetSelectedFileName() const {
    const ZFileListItem* item = GetCurrentFileItem();
    return item && !item->IsFolder() ? item->GetName() : ZString();
}

ZString ZFileList::GetSelectedFilePath() const {
    const ZString selected = GetSelectedFileName();
    return selected.IsEmpty() ? ZString() : CombinePath(path, selected);
}

ZString ZFileList::GetCurrentDisplayName() const {
    const ZFileListItem* item = GetCurrentFileItem();
    return item ? item->GetDisplayName() : ZString();
}

int32_t ZFileList::FindItem(const ZString& text) const {
    const int32_t n = GetCount();
    // "a" and "A" may both be there: the exact name wins.
    for (int32_t i = 0; i < n; ++i)
        if (GetFileItem(i)->GetName().Equals(text)) return i;
    for (int32_t i = 0; i < n; ++i)
        if (GetFileItem(i)->CompareText(text) == 0) return i;
    return -1;
}

void ZFileList::SelectItemByName(const ZString& text, bool notify) {
    const int32_t found = FindItem(text);
    if (found >= 0) SelectItemOnly(found, notify);
}

// ---------------------------------------------------------------------------
// Tool buttons and their operations

void ZFileList::AddToolButtons(ZControl* container, bool withoutBackground) {
    ZLayout* row = container ? nullptr : ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    ZControl* owner = container ? container : this;
    AddToolButton(owner, row, ZString("rename"), ToolButtonCaption("Rename"), withoutBackground)
        ->OnClick.Attach(this, &ZFileList::OnRenameClicked);
    AddToolButton(owner, row, ZString("delete"), ToolButtonCaption("Delete"), withoutBackground)
        ->OnClick.Attach(this, &ZFileList::OnDeleteClicked);
}

void ZFileList::DeleteSelected() {
    const ZString file = GetSelectedFilePath();
    if (file.IsEmpty()) return;
    // A name on disk may hold '<', '>' and '&': it is shown as text, not read as markup.
    const ZString question =
        ZFormatter("Are you sure you want to delete the file?<p><p singleline=1><cred>{0}</cred>")
            .Arg(EscapeXMLText(GetCurrentDisplayName()))
            .ToString();
    if (AskQuestion(this, ZCaptions::FromStml(question))) {
        try {
            ZFile::Delete(file);
            if (ZListItemArray* items = GetItemArray(); items && items->GetArray())
                items->GetArray()->RemoveAt(GetCurrent());
            widestCaption = tallestItem = -1;
        } catch (const ZException& e) {
            ShowErrorMessage(this, ZCaptionPtr(e.GetMessage(), kFileCaptionLayout));
        }
    }
    Actualise();
}

void ZFileList::RenameSelected() {
    const ZString file = GetSelectedFilePath();
    if (file.IsEmpty()) return;
    const ZString shown = GetCurrentDisplayName();
    ZString entered = shown;
    if (!RunEditDialog(this, ZFormatter("Rename file \"{0}\" to").Arg(shown).ToString(), entered)) return;
    entered.TrimLeft();
    entered.TrimRight();
    ZString newName = entered;
    // The shown name had the filter's one extension taken off: it goes back on.
    if (HasOneExtension()) newName = newName + ZString(".") + filter->GetDefaultExtension();
    const ZString renamed = CombinePath(GetFileDirectory(file), newName);
    try {
        // One plain name of this folder: no step elsewhere, and no hidden ".wav" from an empty name.
        if (!IsAcceptableNewName(entered))
            throw ZException(
                ZFormatter("Could not rename file \"{0}\" to \"{1}\".").Arg(file).Arg(renamed).ToString());
        ZFile::Rename(file, renamed);
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage(), kFileCaptionLayout));
        return;
    }
    GetCurrentFileItem()->SetNames(newName, GetDisplayName(newName, false));
    widestCaption = tallestItem = -1;
    SortEntries();
    SelectItemByName(newName, false);
    Actualise();
}

void InstallFileList() {
    ZGuiTypeRegistry::BindElementCreator(ZString("filelistbox"), [](ZControl* parent) -> ZControl* {
        return new ZFileList(parent, ZString(), false, true);
    });
}
