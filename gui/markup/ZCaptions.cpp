// The fields a caption gets in the window subsystem, its setters and the
// queries that do not measure.

#include "gui/markup/ZCaptions.h"

#include <cstring>
#include <emmintrin.h>
#include <mutex>
#include <new>
#include <typeinfo>
#include <vector>

#include "base/ZVariant.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "gui/markup/ZNameTables.h"
#include "gui/markup/ZStmlDocument.h"
#include "io/ZXMLItem.h"
#include "values/ZNameLists.h"

// Keeps a caption's extra state in a ZCaptionFields object owned by the caption as its content,
// and gives the setters and queries that work on it. Setters reach that object through the
// changing Fields, which makes it when absent and first replaces a shared copy with a private one;
// queries go through the const Fields, which falls back to defaults. Text and standard icon live
// in the base caption, so Flags and ImageKind merge both sources. Reset installs a new object, so
// a reference taken from Fields earlier is dead after it, and after SetStml and SetDocument, which
// call it.
ZCaptionFields::ZCaptionFields() = default;

// The members are listed by hand, so a new field must be added here as well or copies silently get
// its default. The shared ownedBitmap keeps the copied raw bitmap pointer valid.
ZCaptionFields::ZCaptionFields(const ZCaptionFields& o)
    : ZCaptionContent(), flags(o.flags), textAlpha(o.textAlpha), textColorIndex(o.textColorIndex),
      explicitColor(o.explicitColor), textCallback(o.textCallback), fontIndex(o.fontIndex),
      imageAlpha(o.imageAlpha), iconColorIndex(o.iconColorIndex), imageKind(o.imageKind), bitmap(o.bitmap),
      mask(o.mask), stdBitmap(o.stdBitmap), imageCallback(o.imageCallback), imagePosition(o.imagePosition),
      spaceBetween(o.spaceBetween), paintCallback(o.paintCallback), content(o.content),
      document(o.document ? std::make_unique<ZStmlDocument>(*o.document) : nullptr), borderX(o.borderX),
      borderY(o.borderY), alignment(o.alignment), ownedBitmap(o.ownedBitmap) {
    // The initializer list copied the raw content pointer, which still names the original's
    // object. With owned content it is pointed at the clone, so the copy does not depend on the
    // original's lifetime; content that is not owned stays common to both.
    if (o.ownedContent) {
        ownedContent = o.ownedContent->Clone();
        content = ownedContent.get();
    }
}

ZCaptionFields::~ZCaptionFields() = default;

std::unique_ptr<ZCaptionContent> ZCaptionFields::Clone() const {
    return std::make_unique<ZCaptionFields>(*this);
}

// --- The fields ---

namespace {
// Fields in a caller's memory, handed back there when the content is
// deleted.
class PlacedFields final : public ZCaptionFields {
public:
    // The give-back function is stored in the object because the content is later deleted through
    // a base pointer, where nothing else knows which memory it came from. Clone is inherited and
    // makes an ordinary ZCaptionFields, so a copy never refers to this memory.
    explicit PlacedFields(void (*giveBack)(void*, size_t)) : give(giveBack) {}

    // A destroying delete runs in place of the destructor call and the release, so it must do both
    // itself.
    static void operator delete(PlacedFields* fields, std::destroying_delete_t) {
        // Read before the destructor runs, as the member is gone afterwards.
        void (*giveBack)(void*, size_t) = fields->give;
        fields->~PlacedFields();
        giveBack(fields, sizeof(PlacedFields));
    }

private:
    void (*give)(void*, size_t);
};

// Fields kept for the whole run and read by many captions: a caption
// letting go of them frees nothing, and a copy of the caption shares them.
class KeptFields final : public ZCaptionFields {
public:
    explicit KeptFields(const ZCaptionFields& like) : ZCaptionFields(like) {}

    // Being a destroying delete, the empty body also keeps the destructor from running, so a
    // unique_ptr to kept fields can be dropped any number of times and the object stays whole.
    static void operator delete(KeptFields*, std::destroying_delete_t) {}
    // Hands out the same object again as if it were owned; this works only because deleting it
    // does nothing.
    std::unique_ptr<ZCaptionContent> Clone() const override {
        return std::unique_ptr<ZCaptionContent>(const_cast<KeptFields*>(this));
    }
};

// The caption's fields when its content is one; the exact types are checked
// first, as measuring asks for the fields several times per caption.
const ZCaptionFields* FieldsOf(const ZCaptionContent* content) {
    if (!content) return nullptr;
    const std::type_info& type = typeid(*content);
    // Their records are compared by address first: comparing a record with
    // another type's by == compares the names, a call per caption read.
    if (&type == &typeid(ZCaptionFields) || &type == &typeid(KeptFields) || &type == &typeid(PlacedFields) ||
        type == typeid(ZCaptionFields) || type == typeid(PlacedFields) || type == typeid(KeptFields))
        return static_cast<const ZCaptionFields*>(content);
    // Reached by classes derived further from ZCaptionFields and by content of another kind, which
    // gives null.
    return dynamic_cast<const ZCaptionFields*>(content);
}

// Fields to change: kept ones are shared, so the caption gets a copy first.
ZCaptionFields* OwnFieldsOf(ZCaption& caption) {
    // Null, for no content or content of another kind, is passed on, and both Fields functions
    // then put new fields in its place.
    const ZCaptionFields* fields = FieldsOf(caption.content.get());
    if (!fields || typeid(*fields) != typeid(KeptFields)) return const_cast<ZCaptionFields*>(fields);
    // The copy is made as a plain ZCaptionFields, so the next call finds fields that may be
    // changed and returns them directly. It must be complete before SetContent lets go of the old
    // content.
    auto own = std::make_unique<ZCaptionFields>(*fields);
    ZCaptionFields* result = own.get();
    caption.SetContent(std::move(own));
    return result;
}

// Callbacks, content, document and owned bitmap are not compared, since SharedFields turns such
// fields away before asking. Bitmap and mask are equal by address. A new plain field must be added
// here, or captions that differ in it would share one copy.
bool SameFields(const ZCaptionFields& a, const ZCaptionFields& b) {
    return a.flags == b.flags && a.textAlpha == b.textAlpha && a.textColorIndex == b.textColorIndex &&
           a.explicitColor == b.explicitColor && a.fontIndex == b.fontIndex && a.imageAlpha == b.imageAlpha &&
           a.iconColorIndex == b.iconColorIndex && a.imageKind == b.imageKind && a.bitmap == b.bitmap &&
           a.mask == b.mask && a.stdBitmap == b.stdBitmap && a.imagePosition == b.imagePosition &&
           a.spaceBetween == b.spaceBetween && a.borderX == b.borderX && a.borderY == b.borderY &&
           a.alignment == b.alignment;
}
} // namespace

ZCaptionFields& ZCaptions::Fields(ZCaption& caption) {
    if (ZCaptionFields* fields = OwnFieldsOf(caption)) return *fields;
    auto fields = std::make_unique<ZCaptionFields>();
    ZCaptionFields& result = *fields;
    caption.SetContent(std::move(fields));
    return result;
}

ZCaptionFields& ZCaptions::Fields(ZCaption& caption, const ZCaptionPtr::BlockMemory& memory) {
    if (ZCaptionFields* fields = OwnFieldsOf(caption)) return *fields;
    // Global placement new builds the object in the caller's memory, which must fit its size and
    // alignment. The object takes memory.give along, and its own operator delete uses that when
    // the unique_ptr lets go.
    auto* fields = ::new (memory.take(sizeof(PlacedFields))) PlacedFields(memory.give);
    caption.SetContent(std::unique_ptr<ZCaptionContent>(fields));
    return *fields;
}

// Finds equal fields by a linear search under the lock, which the limit of kMostSharedFields keeps
// short. Equal fields already kept are still found when the list is full; only new ones then get
// null, so callers must handle null.
const ZCaptionFields* ZCaptions::SharedFields(const ZCaptionFields& like) {
    if (like.textCallback || like.imageCallback || like.paintCallback || like.content || like.ownedContent ||
        like.document || like.ownedBitmap)
        return nullptr;
    // Never destroyed: captions made before the end of the run may still be let go after it.
    struct Kept {
        std::mutex lock;
        std::vector<const KeptFields*> fields;
    };
    static Kept* kept = new Kept;
    const std::lock_guard<std::mutex> hold(kept->lock);
    for (const KeptFields* fields : kept->fields)
        if (SameFields(*fields, like)) return fields;
    if (kept->fields.size() >= (size_t)kMostSharedFields) return nullptr;
    kept->fields.push_back(new KeptFields(like));
    return kept->fields.back();
}

// The unique_ptr made from a kept object owns it in name only, as its delete does nothing. Doing
// the same with other fields would delete the caller's object, hence the exact type test.
void ZCaptions::ShareFields(ZCaption& caption, const ZCaptionFields& shared) {
    // Only kept fields are shared; any others are copied.
    if (typeid(shared) == typeid(KeptFields))
        caption.SetContent(std::unique_ptr<ZCaptionContent>(const_cast<ZCaptionFields*>(&shared)));
    else
        caption.SetContent(std::make_unique<ZCaptionFields>(shared));
}

// The null test must come first, as typeid of a dereferenced null pointer throws.
bool ZCaptions::IsKeptFields(const ZCaptionContent* content) {
    return content && typeid(*content) == typeid(KeptFields);
}

const ZCaptionFields& ZCaptions::Fields(const ZCaption& caption) {
    // One object serves each caption without fields, so the result is to be read only, and its
    // address does not identify a caption.
    static const ZCaptionFields defaults;
    const ZCaptionFields* fields = FieldsOf(caption.content.get());
    return fields ? *fields : defaults;
}

// A caption with text and no fields gives 0x01, and a standard icon adds 0x02. The bit set by
// SetText stays even for an empty text, so kCaptionText alone does not prove there is something to
// show.
uint16_t ZCaptions::Flags(const ZCaption& caption) {
    uint16_t flags = Fields(caption).flags;
    if (!caption.text.IsEmpty()) flags |= kCaptionText;
    if (caption.stdIcon >= 0) flags |= kCaptionImage;
    return flags;
}

int32_t ZCaptions::ImageKind(const ZCaption& caption) {
    const ZCaptionFields& f = Fields(caption);
    // An image set through the fields wins; the base caption's icon counts only when the fields
    // hold no image.
    if (f.flags & kCaptionImage) return f.imageKind;
    return caption.stdIcon >= 0 ? kCaptionStdIcon : -1;
}

// --- Setters ---

void ZCaptions::Reset(ZCaption& caption) {
    ZCaptionFields& f = Fields(caption);
    // The kept values are copied out before SetContent, which destroys the object f refers to. The
    // new flags start at 0, so the border bits go too, and GetBorderX and GetBorderY answer with
    // the drawer's metric until a border is set again.
    auto fresh = std::make_unique<ZCaptionFields>();
    fresh->alignment = f.alignment;
    fresh->explicitColor = f.explicitColor;
    fresh->borderX = f.borderX;
    fresh->borderY = f.borderY;
    caption.SetContent(std::move(fresh));
    caption.text.Clear();
    caption.textAlignment = ZCaption::kDefaultTextLayout;
    caption.imageAlignment = ZCaption::kDefaultImageLayout;
    caption.stdIcon = -1;
}

void ZCaptions::SetText(ZCaption& caption, const ZString& text) {
    ZCaptionFields& f = Fields(caption);
    caption.SetText(text);
    f.flags |= kCaptionText;
    // GetText prefers a callback to the stored text, so one left here would hide the new text.
    f.textCallback = nullptr;
}

void ZCaptions::SetText(ZCaptionPtr& holder, const ZString& text) {
    ZCaption& caption = holder.Edit();
    caption.SetText(text);
    Fields(caption).flags |= kCaptionText;
}

// The stored text is left alone and shows again if the callback is empty.
void ZCaptions::SetTextCallback(ZCaption& caption, ZCaptionFields::TextCallback callback) {
    ZCaptionFields& f = Fields(caption);
    f.textCallback = std::move(callback);
    f.flags |= kCaptionText;
}

namespace {

// The image field holds one thing at a time.
ZCaptionFields& NewImage(ZCaption& caption, int32_t kind) {
    ZCaptionFields& f = ZCaptions::Fields(caption);
    f.imageKind = kind;
    f.flags |= kCaptionImage;
    f.bitmap = nullptr;
    f.mask = nullptr;
    f.imageCallback = nullptr;
    caption.stdIcon = -1;
    return f;
}

} // namespace

void ZCaptions::SetBitmap(ZCaption& caption, const ZBitmap* bitmap) {
    NewImage(caption, kCaptionBitmap).bitmap = bitmap;
}

void ZCaptions::SetOwnedBitmap(ZCaption& caption, std::unique_ptr<ZBitmap> bitmap) {
    ZCaptionFields& f = NewImage(caption, kCaptionBitmap);
    // Replacing the shared pointer drops only this caption's hold on an earlier bitmap; copies of
    // the caption that show it keep it alive. The raw pointer is what GetImage reads, so it must
    // follow the owner.
    f.ownedBitmap = std::move(bitmap);
    f.bitmap = f.ownedBitmap.get();
}

void ZCaptions::SetMask(ZCaption& caption, const ZAlphaMask* mask) {
    NewImage(caption, kCaptionMask).mask = mask;
}

void ZCaptions::SetStdIcon(ZCaption& caption, int32_t index) {
    NewImage(caption, kCaptionStdIcon);
    // Must follow NewImage, which sets stdIcon to -1.
    caption.SetStdIcon(index);
}

void ZCaptions::SetStdBitmap(ZCaption& caption, int32_t index) {
    NewImage(caption, kCaptionStdBitmap).stdBitmap = index;
}

void ZCaptions::SetImageCallback(ZCaption& caption, ZCaptionFields::ImageCallback callback) {
    NewImage(caption, kCaptionCallback).imageCallback = std::move(callback);
}

void ZCaptions::SetStml(ZCaption& caption, const ZString& markup) {
    // Read before Reset, which puts textAlignment back to its default and would lose the
    // single-line bit.
    const bool singleLine = (caption.textAlignment & 0x10) != 0;
    Reset(caption);
    ZCaptionFields& f = Fields(caption);
    f.flags |= kCaptionDocument;
    // The document is stored before it is parsed, so if Parse throws, the caption is already a
    // document caption and its former text and image are gone.
    f.document = std::make_unique<ZStmlDocument>(singleLine);
    f.document->Parse(markup);
}

void ZCaptions::SetDocument(ZCaption& caption, std::unique_ptr<ZStmlDocument> document) {
    Reset(caption);
    ZCaptionFields& f = Fields(caption);
    f.flags |= kCaptionDocument;
    f.document = std::move(document);
}

void ZCaptions::SetPaintCallback(ZCaption& caption, ZCaptionFields::PaintCallback callback) {
    ZCaptionFields& f = Fields(caption);
    f.paintCallback = std::move(callback);
    f.flags |= kCaptionCustom;
}

void ZCaptions::SetCustomContent(ZCaption& caption, std::unique_ptr<ZCaptionCustomContent> content) {
    ZCaptionFields& f = Fields(caption);
    // The raw pointer is set again after the move, since the earlier content is deleted by it.
    // Readers use content, while ownedContent only controls the lifetime.
    f.ownedContent = std::move(content);
    f.content = f.ownedContent.get();
    f.flags |= kCaptionCustom | kCaptionOwnsContent;
}

void ZCaptions::SetBorders(ZCaption& caption, int16_t x, int16_t y) {
    ZCaptionFields& f = Fields(caption);
    f.borderX = x;
    f.borderY = y;
    // The bits make the sizes count, so a border of 0 set here means no border and not the
    // drawer's metric.
    f.flags |= kCaptionBorderX | kCaptionBorderY;
}

void ZCaptions::SetAlignment(ZCaption& caption, int32_t alignment) {
    Fields(caption).alignment = alignment;
}

ZCaptionPtr ZCaptions::FromBitmap(const ZBitmap* bitmap, int32_t imageLayout) {
    ZCaptionPtr holder;
    ZCaption& c = holder.Edit();
    SetBitmap(c, bitmap);
    c.imageAlignment = imageLayout;
    return holder;
}

ZCaptionPtr ZCaptions::FromMask(const ZAlphaMask* mask, int32_t imageLayout) {
    ZCaptionPtr holder;
    ZCaption& c = holder.Edit();
    SetMask(c, mask);
    c.imageAlignment = imageLayout;
    return holder;
}

ZCaptionPtr ZCaptions::FromTextAndIcon(const ZString& text, int32_t stdIcon, int32_t imagePosition) {
    ZCaptionPtr holder;
    ZCaption& c = holder.Edit();
    SetText(c, text);
    SetStdIcon(c, stdIcon);
    Fields(c).imagePosition = imagePosition;
    return holder;
}

ZCaptionPtr ZCaptions::FromDocument(std::unique_ptr<ZStmlDocument> document) {
    ZCaptionPtr holder;
    SetDocument(holder.Edit(), std::move(document));
    return holder;
}

ZCaptionPtr ZCaptions::FromStml(const ZString& markup) {
    ZCaptionPtr holder;
    SetStml(holder.Edit(), markup);
    return holder;
}

namespace {

// Names match without regard to case, and the first match in the element's order wins.
const ZXMLAttribute* FindAttribute(const ZXMLItem& element, const char* name) {
    const ZTextRef wanted(name, (int32_t)std::strlen(name));
    for (const ZXMLAttribute* a = element.GetFirstAttribute(); a; a = a->next)
        if (a->name.name.EqualsNoCase(wanted)) return a;
    return nullptr;
}

} // namespace

// The content attributes are applied first because stml resets the caption, which would undo a
// font set before it. Icon and bitmap are looked at only beside a text.
void ZCaptions::ReadProperties(ZCaption& caption, const ZXMLItem& element) {
    ZCaptionFields* f = &Fields(caption);
    if (const ZXMLAttribute* stml = FindAttribute(element, "stml")) {
        SetStml(caption, stml->value.ToString());
        // SetStml replaced the fields object, so the earlier pointer is dangling and must be
        // fetched again. SetText and the image setters change the caption's own fields in place
        // and need no new fetch.
        f = &Fields(caption);
    } else if (const ZXMLAttribute* text = FindAttribute(element, "text")) {
        SetText(caption, text->value.ToString());
        if (const ZXMLAttribute* icon = FindAttribute(element, "icon"))
            SetStdIcon(caption, GetStdIconIndex(icon->value.ToString()));
        else if (const ZXMLAttribute* bitmap = FindAttribute(element, "bitmap"))
            SetStdBitmap(caption, GetStdBitmapIndex(bitmap->value.ToString()));
    }
    if (const ZXMLAttribute* a = FindAttribute(element, "font"))
        f->fontIndex = GetStdFontIndex(a->value.ToString());
    if (const ZXMLAttribute* a = FindAttribute(element, "alignment"))
        f->alignment = GetCaptionAlignmentIndex(a->value.ToString());
    if (const ZXMLAttribute* a = FindAttribute(element, "borderx")) {
        f->borderX = a->value.ToInt16();
        f->flags |= kCaptionBorderX;
    }
    if (const ZXMLAttribute* a = FindAttribute(element, "bordery")) {
        f->borderY = a->value.ToInt16();
        f->flags |= kCaptionBorderY;
    }
    if (const ZXMLAttribute* a = FindAttribute(element, "spacebetweentextandbitmap"))
        f->spaceBetween = a->value.ToInt();
}

// --- Queries ---

int32_t ZCaptions::GetBorderX(const ZCaption& caption, ZDrawer& drawer) {
    const ZCaptionFields& f = Fields(caption);
    return f.flags & kCaptionBorderX ? f.borderX : drawer.GetMetric(kMetricXBorderInZContent);
}

int32_t ZCaptions::GetBorderY(const ZCaption& caption, ZDrawer& drawer) {
    const ZCaptionFields& f = Fields(caption);
    return f.flags & kCaptionBorderY ? f.borderY : drawer.GetMetric(kMetricYBorderInZContent);
}

ZString ZCaptions::GetText(const ZCaptionPtr& holder) {
    const ZCaptionFields& f = Fields(holder.Get());
    if (!f.textCallback) return holder->text;
    ZString text;
    // The callback fills an empty string and the stored text is not passed to it separately. It
    // runs on each call, so IsEmpty, IsTextOnly and GetDisplayText may each invoke it.
    f.textCallback(text, holder);
    return text;
}

namespace {
// Starts at the second unit and stops before the last, so both neighbours can be read without a
// bounds test, and texts under three units give -1. In "a # b" the '#' is at 2 and the result is
// 1, the space before it.
template <class C> int32_t GroupMarkIn(const C* s, int32_t n) {
    for (int32_t at = 1; at + 1 < n; ++at)
        if (s[at] == '#' && s[at - 1] == ' ' && s[at + 1] == ' ') return at - 1;
    return -1;
}

// Whether a unit is '#', sixteen or eight bytes at a time (the last ones
// overlapping those before): most captions have none, and a mark needs one.
template <class C> bool HasHash(const C* s, int32_t n) {
    constexpr int32_t kPerWord = 8 / sizeof(C), kPerVector = 16 / sizeof(C);
    if (n >= kPerVector) {
        const __m128i hash = sizeof(C) == 1 ? _mm_set1_epi8('#') : _mm_set1_epi16('#');
        const auto any = [&](const C* p) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            return _mm_movemask_epi8(sizeof(C) == 1 ? _mm_cmpeq_epi8(v, hash) : _mm_cmpeq_epi16(v, hash)) !=
                   0;
        };
        // Stops while at least one unit is left for the final load, which ends exactly at the
        // text's end. With 20 two-byte units the loads start at 0, 8 and then 12; with 8 the loop
        // is skipped and the final load covers them.
        for (int32_t at = 0; at + kPerVector < n; at += kPerVector)
            if (any(s + at)) return true;
        return any(s + n - kPerVector);
    }
    if (n >= kPerWord) {
        constexpr uint64_t kOnes = sizeof(C) == 1 ? 0x0101010101010101ull : 0x0001000100010001ull;
        const auto any = [](const C* p) {
            uint64_t w;
            std::memcpy(&w, p, sizeof w);
            const uint64_t t = w ^ (kOnes * '#'); // a '#' becomes a zero unit
            // A zero byte gives 0x00 - 0x01 = 0xFF, whose top bit survives the masks, while 0x01
            // gives 0x00 and does not. A borrow can mark a wrong unit only above a true zero, so
            // the answer for the whole word stays right.
            return ((t - kOnes) & ~t & (kOnes << (8 * sizeof(C) - 1))) != 0;
        };
        // Here n is less than two words, so the first word and the one ending at the text's end
        // cover every unit. Seven two-byte units are read as 0 to 3 and 3 to 6.
        return any(s) || any(s + n - kPerWord);
    }
    // Shorter than one word, where an eight-byte load would read past the text.
    for (int32_t at = 0; at < n; ++at)
        if (s[at] == '#') return true;
    return false;
}
} // namespace

int32_t ZCaptions::FindGroupMark(const ZString& text) {
    // Read in the text's own width: every plain caption measured asks.
    const ZTextRef r = text.Ref();
    // HasHash only rules texts out. A text such as "#1" passes it, and GroupMarkIn then gives -1
    // for want of the spaces.
    if (!r.narrow) return HasHash(r.Units(), r.length) ? GroupMarkIn(r.Units(), r.length) : -1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(r.Bytes());
    return HasHash(bytes, r.length) ? GroupMarkIn(bytes, r.length) : -1;
}

ZString ZCaptions::GetDisplayText(const ZCaptionPtr& holder) {
    // Works on its own string, so the stored text keeps its marks.
    ZString text = GetText(holder);
    if (FindGroupMark(text) >= 0) text.Replace(ZTextRef(" # "), ZTextRef(" "));
    return text;
}

// Goes by the bits first, so a text callback runs only when no other content settles the answer. A
// text set to "" has its bit but still counts as empty.
bool ZCaptions::IsEmpty(const ZCaptionPtr& holder) {
    const uint16_t flags = Flags(holder.Get());
    if (flags & (kCaptionImage | kCaptionCustom | kCaptionDocument)) return false;
    if (!(flags & kCaptionText)) return true;
    return GetText(holder).IsEmpty();
}

bool ZCaptions::IsTextOnly(const ZCaptionPtr& holder) {
    // The bits must equal kCaptionText exactly, so a border of its own (0x21, for example) also
    // makes this false.
    return Flags(holder.Get()) == kCaptionText && !GetText(holder).IsEmpty();
}

// At most one of the two pointers is set. The result can be empty even for a caption with an image
// bit, as when its callback is unset or returns null, so callers test IsEmpty.
ZCaptionImage ZCaptions::GetImage(const ZCaptionPtr& holder, ZDrawer& drawer) {
    const ZCaption& caption = holder.Get();
    const ZCaptionFields& f = Fields(caption);
    ZCaptionImage image;
    switch (ImageKind(caption)) {
    case kCaptionBitmap:
        image.bitmap = f.bitmap;
        break;
    case kCaptionMask:
        image.mask = f.mask;
        break;
    case kCaptionStdIcon:
        // The icon's index is in the base caption, not in the fields, so this also serves captions
        // that have no fields.
        image.mask = drawer.GetIcon(caption.stdIcon);
        break;
    case kCaptionStdBitmap:
        image.bitmap = drawer.GetBitmap(f.stdBitmap);
        break;
    case kCaptionCallback:
        if (f.imageCallback) image.bitmap = f.imageCallback(holder, drawer);
        break;
    default:
        break;
    }
    return image;
}

ZSize ZCaptions::ImageSize(ZDrawer& drawer, const ZCaptionImage& image) {
    // The cast gives both branches the common type ZImage; a bitmap wins when both are set.
    const ZImage* i = image.bitmap ? static_cast<const ZImage*>(image.bitmap) : image.mask;
    if (!i) return {};
    if (i->resolution <= 1) return i->GetSize();
    // Scaled first and then divided by the density: if ScaleX turns 64 into 96, a width at
    // resolution 2 becomes 48.
    return {drawer.ScaleX(i->GetWidth()) / i->resolution, drawer.ScaleY(i->GetHeight()) / i->resolution};
}
