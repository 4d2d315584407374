// The menu of a value's steps: a modeless popup menu for short or ungrouped
// lists, or a modal window of buttons in titled columns when the step names
// carry group prefixes ("Basic # Sine", or runs like "Saw 1" ... "Saw 20");
// and typed entry in a modeless edit dialog.

#include <emmintrin.h>

#include <cstring>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/ZChunkArena.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionArray.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZValueControl.h"
#include "gui/controls/ZValueEntryAssistants.h"
#include "gui/controls/ZValueEntryDialog.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZLayout.h"
#include "values/ZEnumValue.h"

namespace {

// A popup menu gets one more column for every so many entries.
constexpr int32_t kEntriesPerMenuColumn = 32;
// From this many entries on, runs of one prefix make the choice window.
constexpr int32_t kPrefixWindowEntries = 20;
constexpr int32_t kPrefixRun = 5;
// The window's results are the step index plus this.
constexpr int32_t kChoiceResultBase = 100;

// The current step shows bold and red.
void MarkCurrentEntry(ZCaptionPtr& caption) {
    ZCaptionFields& f = ZCaptions::Fields(caption.Edit());
    f.fontIndex = 1;
    f.textColorIndex = 2;
}

// The text up to the first space; the whole text without a space or when it
// starts with one.
ZString PrefixOf(const ZString& text) {
    const int32_t space = text.FindChar(' ');
    return space > 0 ? text.Left(space) : text;
}

// The current step marked, and centred as its button shows it: done here,
// where the caption is private, the button shares it instead of copying it.
void FinishStepCaption(ZCaptionPtr& caption, bool current) {
    if (current) MarkCurrentEntry(caption);
    ZCaptions::SetAlignment(caption.Edit(), 0);
}

// A grouped step's text read in place, in either width: where its group
// mark is (ZCaptions::FindGroupMark's rule), and the group's and the
// entry's trimmed bounds around it.
struct StepParts {
    int32_t mark = -1;
    int32_t groupStart = 0, groupEnd = 0;
    int32_t entryStart = 0, entryEnd = 0;
};

template <class C> void TrimIn(const C* s, int32_t& start, int32_t& end) {
    while (start < end && s[start] <= 32)
        ++start;
    while (end > start && s[end - 1] <= 32)
        --end;
}

// Where the first " # " of s[0, n) starts, -1 for none: sixteen places at
// a time, reading only s[0, n). Texts shorter than one block are looked at
// in a zeroed copy, where no place past the text can hold a mark. The rule
// is ZCaptions::FindGroupMark's; this form stays here, inline in the loop
// over the steps' names, which takes a ZString for none of them.
int32_t FindMarkInBytes(const uint8_t* s, int32_t n) {
    if (n < 3) return -1;
    uint8_t padded[32];
    if (n < 18) {
        std::memset(padded, 0, sizeof padded);
        std::memcpy(padded, s, (size_t)n);
        s = padded;
        n = 18;
    }
    const __m128i hash = _mm_set1_epi8('#'), space = _mm_set1_epi8(' ');
    for (int32_t at = 1;; at += 16) {
        // The last block overlaps the one before; its places end at n - 2.
        const bool last = at >= n - 17;
        if (last) at = n - 17;
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + 1));
        const __m128i spaced = _mm_and_si128(_mm_cmpeq_epi8(before, space), _mm_cmpeq_epi8(after, space));
        const int bits = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, hash), spaced));
        if (bits != 0) return at + __builtin_ctz((unsigned)bits) - 1;
        if (last) return -1;
    }
}

template <class C> [[gnu::always_inline]] inline StepParts SplitStep(const C* s, int32_t n) {
    StepParts p;
    if constexpr (sizeof(C) == 1) {
        p.mark = FindMarkInBytes(s, n);
    } else {
        for (int32_t at = 1; at + 1 < n && p.mark < 0; ++at)
            if (s[at] == '#' && s[at - 1] == ' ' && s[at + 1] == ' ') p.mark = at - 1;
    }
    if (p.mark < 0) return p;
    // Trimmed in locals: the text's bytes may alias the parts' fields, which
    // would be written and read again for every character.
    int32_t groupStart = 0, groupEnd = p.mark, entryStart = p.mark + 3, entryEnd = n;
    TrimIn(s, groupStart, groupEnd);
    TrimIn(s, entryStart, entryEnd);
    p.groupStart = groupStart;
    p.groupEnd = groupEnd;
    p.entryStart = entryStart;
    p.entryEnd = entryEnd;
    return p;
}

// The n bytes widened into u, each its own unit as ZString widens them,
// sixteen at a time.
[[gnu::always_inline]] inline void WidenBytes(const uint8_t* s, int32_t n, ZChar* u) {
    const __m128i zero = _mm_setzero_si128();
    if (n >= 16) {
        for (int32_t at = 0;; at += 16) {
            // The last block overlaps the one before.
            if (at > n - 16) at = n - 16;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(u + at), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(u + at + 8), _mm_unpackhi_epi8(v, zero));
            if (at == n - 16) break;
        }
    } else if (n >= 8) {
        const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
        const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm_unpacklo_epi8(head, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + n - 8), _mm_unpacklo_epi8(tail, zero));
    } else {
        for (int32_t i = 0; i < n; ++i)
            u[i] = (ZChar)s[i];
    }
}

// Whether a[0, n) and b[0, n) hold the same bytes; a group's name is short,
// and compared by eight bytes at a time without a call.
template <class T> T LoadUnaligned(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
bool SameBytesApart(const uint8_t* a, const uint8_t* b, int32_t n);
// Eight to sixteen bytes, the most a group's name and mark take, in two
// overlapping words inline; the others apart.
[[gnu::always_inline]] inline bool SameBytes(const uint8_t* a, const uint8_t* b, int32_t n) {
    if (n < 8 || n > 16) return SameBytesApart(a, b, n);
    const uint64_t head = LoadUnaligned<uint64_t>(a) ^ LoadUnaligned<uint64_t>(b);
    const uint64_t tail = LoadUnaligned<uint64_t>(a + n - 8) ^ LoadUnaligned<uint64_t>(b + n - 8);
    return (head | tail) == 0;
}
bool SameBytesApart(const uint8_t* a, const uint8_t* b, int32_t n) {
    if (n >= 8) {
        for (int32_t at = 0; at < n - 8; at += 8)
            if (LoadUnaligned<uint64_t>(a + at) != LoadUnaligned<uint64_t>(b + at)) return false;
        return LoadUnaligned<uint64_t>(a + n - 8) == LoadUnaligned<uint64_t>(b + n - 8);
    }
    if (n >= 4)
        return LoadUnaligned<uint32_t>(a) == LoadUnaligned<uint32_t>(b) &&
               LoadUnaligned<uint32_t>(a + n - 4) == LoadUnaligned<uint32_t>(b + n - 4);
    for (int32_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

constexpr uint64_t kEachByte = 0x0101010101010101ull, kHighBits = kEachByte * 0x80;
// The bytes of 192 or more among eight: both top bits set.
uint64_t HighBytes(uint64_t w) {
    return w & (w << 1) & kHighBits;
}
// Eight bytes with A-Z made a-z, the others as they are: the low seven
// bits of each compared with 'A' and 'Z' by adds that carry into the top
// bit alone.
uint64_t FoldUpper(uint64_t w) {
    const uint64_t low = w & ~kHighBits;
    const uint64_t fromA = low + kEachByte * (0x80 - 'A'), pastZ = low + kEachByte * (0x80 - 'Z' - 1);
    return w | ((fromA & ~pastZ & ~w & kHighBits) >> 2);
}
// Whether two groups' bytes name one group by CompareNoCase's rule: 1 or
// 0, or -1 when a byte of 192 or more leaves it to the rule itself (below
// 192 only A-Z fold, one to one).
int32_t SameNoCase(const uint8_t* a, int32_t na, const uint8_t* b, int32_t nb) {
    // Groups of eight to sixteen bytes, as most are, in two overlapping
    // words each.
    if (na >= 8 && na <= 16 && nb >= 8 && nb <= 16) {
        const uint64_t a0 = LoadUnaligned<uint64_t>(a), a1 = LoadUnaligned<uint64_t>(a + na - 8);
        const uint64_t b0 = LoadUnaligned<uint64_t>(b), b1 = LoadUnaligned<uint64_t>(b + nb - 8);
        if ((HighBytes(a0) | HighBytes(a1) | HighBytes(b0) | HighBytes(b1)) != 0) return -1;
        if (na != nb) return 0;
        return FoldUpper(a0) == FoldUpper(b0) && FoldUpper(a1) == FoldUpper(b1);
    }
    for (int32_t i = 0; i < na; ++i)
        if (a[i] >= 192) return -1;
    for (int32_t i = 0; i < nb; ++i)
        if (b[i] >= 192) return -1;
    if (na != nb) return 0;
    for (int32_t i = 0; i < na; ++i) {
        const uint8_t x = a[i] >= 'A' && a[i] <= 'Z' ? (uint8_t)(a[i] + 32) : a[i];
        const uint8_t y = b[i] >= 'A' && b[i] <= 'Z' ? (uint8_t)(b[i] + 32) : b[i];
        if (x != y) return 0;
    }
    return 1;
}

// Whether s[start, end) holds exactly the characters of part.
template <class C, class D> bool SameUnits(const C* a, const D* b, int32_t n) {
    if constexpr (sizeof(C) == sizeof(D)) {
        return std::memcmp(a, b, sizeof(C) * (size_t)n) == 0;
    } else {
        for (int32_t i = 0; i < n; ++i)
            if ((ZChar)a[i] != (ZChar)b[i]) return false;
        return true;
    }
}
template <class C> bool PartIs(const C* s, int32_t start, int32_t end, const ZString& part) {
    if (end - start != part.Length()) return false;
    const ZTextRef r = part.Ref();
    return r.narrow ? SameUnits(s + start, reinterpret_cast<const uint8_t*>(r.Bytes()), end - start)
                    : SameUnits(s + start, r.Units(), end - start);
}

// The fields a step caption the value made without any ends with (the text
// flag when its text was cut, centred, the current step marked), kept once
// for all the steps instead of a copy made for each.
class StepFields {
public:
    // Null when no fields could be kept; the caller then sets them one by one.
    const ZCaptionFields* For(bool textCut, bool current) {
        const uint32_t at = (uint32_t)textCut * 2 + (uint32_t)current;
        if (!(tried_ & (1u << at))) {
            fields_[at] = Keep(textCut, current);
            tried_ |= 1u << at;
        }
        return fields_[at];
    }

private:
    static const ZCaptionFields* Keep(bool textCut, bool current) {
        ZCaptionFields like;
        if (textCut) like.flags |= kCaptionText;
        like.alignment = 0;
        if (current) {
            like.fontIndex = 1;
            like.textColorIndex = 2;
        }
        return ZCaptions::SharedFields(like);
    }
    // Of each kind: the fields kept, and whether they were asked for.
    const ZCaptionFields* fields_[4] = {};
    uint32_t tried_ = 0;
};

// An enumeration of one of these kinds gives each step a caption of its name
// alone (ZEnumValueBase::GetItemCaption). The choice window then reads the
// names in place and widens only a step's entry into its button's caption,
// with no caption made, widened whole and cut for it. A kind derived from
// them may give other captions and takes the general way.
const ZEnumValueBase* StepsNamedAlone(const ZParameterValue* value) {
    const std::type_info& type = typeid(*value);
    if (type == typeid(ZEnumValue) || type == typeid(ZNamedEnumValue))
        return static_cast<const ZEnumValueBase*>(value);
    return nullptr;
}

bool SamePrefix(const ZString& a, const ZString& b) {
    return !a.IsEmpty() && a.CompareNoCase(b) == 0;
}

bool HasPrefixRun(const std::vector<ZString>& prefixes) {
    int32_t run = 0;
    for (size_t i = 0; i < prefixes.size(); ++i) {
        run = i > 0 && SamePrefix(prefixes[i], prefixes[i - 1]) ? run + 1 : 1;
        if (!prefixes[i].IsEmpty() && run >= kPrefixRun) return true;
    }
    return false;
}

// The window's controls lie one after another in chunks of their own, in
// the order they are made: thousands are made and measured in a row, and
// all go with the window.
struct ChoiceWindowRun;
template <class Control> class InChoiceChunks final : public Control {
public:
    // Inline as the class's own constructor is (an inherited one is not,
    // and became a call of its own in the loop over the steps).
    template <class... A>
    [[gnu::always_inline]] explicit InChoiceChunks(A&&... args) : Control(std::forward<A>(args)...) {}
    const std::type_info& MeasureClass() const override { return typeid(Control); }
    static void* operator new(size_t size) {
        void* memory = ZChunkArena<ChoiceWindowRun>::Take(size);
        // The next control of the window lies right after this one: its
        // lines are asked for while this one is written.
#pragma GCC unroll 16
        for (size_t at = 0; at < size; at += 64)
            __builtin_prefetch(static_cast<const char*>(memory) + size + at, 1, 3);
        return memory;
    }
    static void operator delete(void* memory, size_t size) {
        ZChunkArena<ChoiceWindowRun>::Give(memory, size);
    }
};

// The window's columns, their member lists and its headers' captions are
// made in its chunks too. A column of entries starts with room for as many
// as the one before it took: the groups of a list mostly hold alike numbers
// of steps.
constexpr ZMemberRoom kColumnRoom{&ZChunkArena<ChoiceWindowRun>::Take, &ZChunkArena<ChoiceWindowRun>::Give};
class ChoiceColumn final : public ZSideLayout {
public:
    [[gnu::always_inline]] ChoiceColumn(ZControl* owner, size_t room)
        : ZSideLayout(owner, kLeft, &kColumnRoom) {
        controls_.reserve(room);
    }
    // What InsertControl does for a control just made for the column, which
    // no layout lists yet: nothing to look for or take out first. Its space
    // is still the default 0, and the column gives no default borders (it
    // reads no properties). A control made a client with its defaults is
    // left as it is.
    [[gnu::always_inline]] void InsertNew(ZControl* control, bool madeClient = false) {
        if (!madeClient) control->flags.clientControl = true;
        control->OwnerLayout = this;
        controls_.push_back(control);
    }
    static void* operator new(size_t size) { return ZChunkArena<ChoiceWindowRun>::Take(size); }
    static void operator delete(void* memory, size_t size) {
        ZChunkArena<ChoiceWindowRun>::Give(memory, size);
    }
};
constexpr ZCaptionPtr::BlockMemory kChoiceBlocks{&ZChunkArena<ChoiceWindowRun>::Take,
                                                 &ZChunkArena<ChoiceWindowRun>::Give};
// The steps' captions lie in chunks of their own, one after another, apart
// from their buttons.
struct ChoiceCaptionRun;
constexpr ZCaptionPtr::BlockMemory kStepBlocks{&ZChunkArena<ChoiceCaptionRun>::Take,
                                               &ZChunkArena<ChoiceCaptionRun>::Give};

// An entry too long for a caption's inline text.
[[gnu::noinline]] ZCaptionPtr MakeLongEntryCaption(const uint8_t* bytes, int32_t n,
                                                   const ZCaptionFields* shared) {
    ZCaptionPtr caption(ZString(), kValueCaptionAlignment, kStepBlocks);
    ZCaption& edited = caption.Edit();
    edited.text.Reserve(n);
    WidenBytes(bytes, n, edited.text.WritableUnits());
    edited.text.SetLength(n);
    if (shared) ZCaptions::ShareFields(edited, *shared);
    return caption;
}

// The steps' captions of their entries' bytes: a caption's block taken
// from the steps' chunks and its text widened straight into it.
[[gnu::always_inline]] inline ZCaptionPtr MakeEntryCaption(const uint8_t* bytes, int32_t n,
                                                           const ZCaptionFields* shared) {
    if (n >= ZString::kInlineCapacity) [[unlikely]]
        return MakeLongEntryCaption(bytes, n, shared);
    return ZCaptionPtr(
        ZCaptionPtr::InBlock{},
        [](size_t size) {
            // The next step's caption lies right after this one.
            void* memory = ZChunkArena<ChoiceCaptionRun>::Take(size);
#pragma GCC unroll 4
            for (size_t at = 0; at < size; at += 64)
                __builtin_prefetch(static_cast<const char*>(memory) + size + at, 1, 3);
            return memory;
        },
        &ZChunkArena<ChoiceCaptionRun>::Give,
        [&](ZCaption& caption) {
            // The fields first, while the caption is known to hold none:
            // the text's wide stores may be to anything.
            caption.textAlignment = kValueCaptionAlignment;
            if (shared) ZCaptions::ShareKeptFields(caption, shared);
            WidenBytes(bytes, n, caption.text.ResetInline(n));
        });
}

// Builds the columns of the choice window from left to right.
class ChoiceColumns {
public:
    explicit ChoiceColumns(ZControl* window) : window_(window) {}
    ChoiceColumns(const ChoiceColumns&) = delete;
    ChoiceColumns& operator=(const ChoiceColumns&) = delete;

    // A spacer column before every column but the first, then the column
    // with its header and a spacer.
    void StartColumn(const ZString& header) {
        StartColumn(ZCaptionPtr(header, kValueCaptionAlignment, kChoiceBlocks));
    }
    // The header of a group named by the n bytes: its caption's text widened
    // straight into its block, with no string made and copied in.
    [[gnu::noinline]] void StartColumn(const uint8_t* bytes, int32_t n) {
        if (n >= ZString::kInlineCapacity) {
            StartColumn(ZString::FromNarrowCount(reinterpret_cast<const char*>(bytes), n));
            return;
        }
        StartColumn(ZCaptionPtr(ZCaptionPtr::InBlock{}, &ZChunkArena<ChoiceWindowRun>::Take,
                                &ZChunkArena<ChoiceWindowRun>::Give, [&](ZCaption& caption) {
                                    caption.textAlignment = kValueCaptionAlignment;
                                    WidenBytes(bytes, n, caption.text.ResetInline(n));
                                }));
    }
    void StartColumn(ZCaptionPtr&& header) {
        if (column_) ZLayout::Make<ChoiceColumn>(window_, 1)->InsertNew(Spacer());
        column_ = ZLayout::Make<ChoiceColumn>(window_, column_ ? (size_t)column_->Count() : 0);
        auto* title = new InChoiceChunks<ZStatic>(window_, ZControl::NamedAfter{}, std::move(header),
                                                  [](ZControl& control) {
                                                      control.FontIndex = 5;
                                                      control.LayoutBorder.x = 10;
                                                      control.LayoutPlacement = 0;
                                                      control.LayoutRatio = ZControl::Pair{0, 0};
                                                  });
        column_->InsertNew(title);
        column_->InsertNew(Spacer());
    }
    [[gnu::always_inline]] void AddButton(int32_t position, ZCaptionPtr&& caption, int32_t step) {
        // Every step's caption is centred already; the whole button is made
        // inline, in the loop over the steps, its name written straight into
        // its own and the column's client flag set with its defaults.
        if (position != nextPosition_) SpellPosition(position);
        auto* button = new InChoiceChunks<ZButton>(
            window_, std::move(caption), ZButton::Listed{1, 20, step + kChoiceResultBase},
            [this](ZControl& control) {
                // The flag before the name: to the compiler the copy's source
                // may be anything.
                control.flags.clientControl = true;
                std::memcpy(control.name.ResetInline(digitCount_), digits_, sizeof digits_);
            });
        CountOn();
        column_->InsertNew(button, true);
    }
    bool HasColumn() const { return column_ != nullptr; }

private:
    // A button is named by its place in the list. The places mostly follow
    // one another: the digits of the next place are counted on by one as
    // soon as a name is copied, so that the copy's wide loads never wait on
    // the narrow stores of the count.
    static constexpr int32_t kNameRoom = 10;
    void SpellPosition(int32_t position) {
        nextPosition_ = position;
        uint32_t rest = (uint32_t)position;
        int32_t count = 1;
        for (uint32_t bound = 10; count < kNameRoom && rest >= bound; bound *= 10)
            ++count;
        std::memset(digits_, 0, sizeof digits_);
        for (int32_t at = count - 1; at >= 0; --at, rest /= 10)
            digits_[at] = (ZChar)('0' + rest % 10);
        digitCount_ = count;
    }
    void CountOn() {
        ++nextPosition_;
        // Mostly the last digit alone changes.
        ZChar& last = digits_[digitCount_ - 1];
        if (last != '9') {
            ++last;
            return;
        }
        int32_t at = digitCount_ - 1;
        while (at >= 0 && digits_[at] == '9')
            digits_[at--] = '0';
        if (at >= 0) {
            ++digits_[at];
            return;
        }
        std::memmove(digits_ + 1, digits_, sizeof(ZChar) * (size_t)digitCount_);
        digits_[0] = '1';
        ++digitCount_;
    }
    ZControl* Spacer() {
        return new InChoiceChunks<ZGenericControl>(window_, ZControl::NamedAfter{}, [](ZControl& control) {
            control.ControlType = 0;
            control.MinClientSize = ZControl::Pair{8, 8};
            control.LayoutRatio = ZControl::Pair{0, 0};
        });
    }

    ZControl* window_;
    ChoiceColumn* column_ = nullptr;
    // The next button's name and place; zeros after the digits, the
    // terminator included, so that a name is copied whole in one move.
    ZChar digits_[kNameRoom + 2] = {};
    int32_t digitCount_ = 0;
    int32_t nextPosition_ = -1;
};

} // namespace

void ZValueControl::ReplaceChoiceMenu(std::unique_ptr<ZPopupMenu> menu) {
    if (choiceMenu_) choiceMenu_->CloseIfOpen();
    choiceMenu_ = std::move(menu);
}

// Grouped, entries and steps are left empty: the window offers every step.
bool ZValueControl::CollectSteps(ZCaptionArray& entries, std::vector<int32_t>& steps, bool& grouped) {
    grouped = false;
    const int32_t n = value->GetItemCount();
    if (n > kMaxListedSteps) return false;
    const ZStepCaptionsInChunks inChunks;
    const int32_t current = GetCurrentStep();
    std::vector<ZString> prefixes;
    for (int32_t i = 0; i < n; ++i) {
        ZCaptionPtr caption = value->GetItemCaption(i);
        if (ZCaptions::IsEmpty(caption)) continue;
        const ZString text = ZCaptions::GetText(caption);
        if (ZCaptions::FindGroupMark(text) >= 0) {
            // No list of the steps is made, nor an entry: the window reads
            // each step again.
            grouped = true;
            entries.Clear(false);
            steps.clear();
            return true;
        }
        if (i == current) MarkCurrentEntry(caption);
        entries.Add(caption);
        steps.push_back(i);
        prefixes.push_back(PrefixOf(text));
    }
    return entries.Count() >= kPrefixWindowEntries && HasPrefixRun(prefixes);
}

std::unique_ptr<ZControl> ZValueControl::CreateChoiceWindow() {
    if (!value) return nullptr;
    ZCaptionArray entries;
    std::vector<int32_t> steps;
    bool grouped = false;
    if (!CollectSteps(entries, steps, grouped)) return nullptr;
    return BuildChoiceWindow(entries, steps, grouped);
}

void ZValueControl::ShowParameterMenu() {
    if (!value || value->GetItemCount() > kMaxListedSteps) return;
    ZCaptionArray entries;
    std::vector<int32_t> steps;
    bool grouped = false;
    if (CollectSteps(entries, steps, grouped)) {
        std::unique_ptr<ZControl> window = BuildChoiceWindow(entries, steps, grouped);
        const int32_t result = window->ShowModalAtCursor();
        if (result >= kChoiceResultBase) {
            value->SetItem(result - kChoiceResultBase);
            ExecuteOnChange();
            Repaint();
        }
        return;
    }
    auto menu = std::make_unique<ZPopupMenu>(this, ZString());
    for (int32_t k = 0; k < entries.Count(); ++k)
        menu->AddItem(std::make_unique<ZPopupMenuItem>(entries[k], steps[(size_t)k]));
    if (entries.Count() > kEntriesPerMenuColumn) menu->columnCount = entries.Count() / kEntriesPerMenuColumn;
    menu->OnClosedEvent().Connect(this, &ZValueControl::OnChoiceMenuSelect);
    ReplaceChoiceMenu(std::move(menu));
    choiceMenu_->ShowModeless();
}

std::unique_ptr<ZControl> ZValueControl::BuildChoiceWindow(const ZCaptionArray& entries,
                                                           const std::vector<int32_t>& steps, bool grouped) {
    const ZStepCaptionsInChunks inChunks;
    ZString windowName = name;
    windowName.Append(ZString("Menu"));
    std::unique_ptr<ZControl> window = CreatePopupWindowControl(this, windowName);
    ChoiceColumns columns(window.get());
    const int32_t current = GetCurrentStep();
    const int32_t count = grouped ? value->GetItemCount() : entries.Count();
    // A button a step, and a header and two spacers a column.
    window->Children.reserve((size_t)count + (size_t)count / 4 + 4);
    // Two layouts a column (its own and the spacer's before it): groups of
    // some eight steps or more take no growth.
    window->Layouts.reserve((size_t)count / 4 + 2);
    ZString group;
    bool columnGrouped = false; // the current column holds a group's entries
    StepFields stepFields;
    const ZEnumValueBase* named = grouped ? StepsNamedAlone(value) : nullptr;
    // Read once: the buttons made in the loop may be anything to the compiler.
    const char* const* const names = named ? named->names : nullptr;
    const int32_t namedCount = names ? named->count : 0;
    // The bytes of the name the group was taken from: names outlive the
    // value, and equal bytes widen to equal texts.
    const char* groupBytes = nullptr;
    int32_t groupLength = 0;
    const char* markedBefore = nullptr;
    int32_t markEnd = 0;
    // The enumeration's own names, read in place.
    const int32_t namedSteps = named ? count : 0;
    for (int32_t k = 0; k < namedSteps; ++k) {
        const int32_t step = k;
        const char* name = step < namedCount ? names[step] : nullptr;
        const int32_t n = name ? (int32_t)std::strlen(name) : 0;
        if (n == 0) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(name);
        // A name whose bytes up to and through its mark are those of the
        // name that started the group has its first mark there and the
        // same group: only its entry is looked for, and nothing of the
        // group is written again.
        bool marked = true;
        int32_t start = markEnd, end = n;
        const ZCaptionFields* shared;
        // (0 < markEnd <= n in one compare.)
        if ((uint32_t)(markEnd - 1) < (uint32_t)n &&
            SameBytes(bytes, reinterpret_cast<const uint8_t*>(markedBefore), markEnd)) {
            TrimIn(bytes, start, end);
            shared = step == current ? stepFields.For(true, true) : stepFields.For(true, false);
        } else {
            const StepParts parts = SplitStep(bytes, n);
            marked = parts.mark >= 0;
            // Chosen before the group is told: chosen after it, the flag
            // was read back wider than it was stored, a wait every step.
            shared = stepFields.For(marked, step == current);
            const char* const thisGroup = name + parts.groupStart;
            const int32_t thisLength = parts.groupEnd - parts.groupStart;
            const bool sameGroup = columns.HasColumn() && thisLength == groupLength &&
                                   SameBytes(reinterpret_cast<const uint8_t*>(thisGroup),
                                             reinterpret_cast<const uint8_t*>(groupBytes), thisLength);
            if (!sameGroup) {
                const auto* a = reinterpret_cast<const uint8_t*>(thisGroup);
                const auto* b = reinterpret_cast<const uint8_t*>(groupBytes);
                int32_t same = columns.HasColumn() ? SameNoCase(a, thisLength, b, groupLength) : 0;
                if (same < 0)
                    same = ZString::FromNarrowCount(thisGroup, thisLength)
                               .CompareNoCase(ZString::FromNarrowCount(groupBytes, groupLength)) == 0;
                if (!same) {
                    if (marked)
                        columns.StartColumn(a, thisLength);
                    else
                        columns.StartColumn(ZString());
                }
            }
            groupBytes = thisGroup;
            groupLength = thisLength;
            markedBefore = name;
            markEnd = marked ? parts.mark + 3 : 0;
            start = marked ? parts.entryStart : 0;
            end = marked ? parts.entryEnd : n;
        }
        ZCaptionPtr caption = MakeEntryCaption(bytes + start, end - start, shared);
        if (!shared) {
            ZCaption& edited = caption.Edit();
            if (marked) ZCaptions::SetText(edited, ZString(edited.text));
            FinishStepCaption(caption, step == current);
        }
        columns.AddButton(k, std::move(caption), step);
    }
    for (int32_t k = namedSteps; k < count; ++k) {
        const int32_t step = grouped ? k : steps[(size_t)k];
        if (grouped) {
            ZCaptionPtr caption = value->GetItemCaption(step);
            // The stored text is read in place; a callback's is copied.
            ZString given;
            const bool called = (bool)ZCaptions::Fields(caption.Get()).textCallback;
            if (called) given = ZCaptions::GetText(caption);
            const ZString& text = called ? given : caption->text;
            if (text.IsEmpty()) continue;
            const ZTextRef view = text.Ref();
            const auto* bytes = reinterpret_cast<const uint8_t*>(view.Bytes());
            const StepParts parts =
                view.narrow ? SplitStep(bytes, view.length) : SplitStep(view.Units(), view.length);
            const bool marked = parts.mark >= 0;
            // Most steps name the group of the step before: that one is
            // neither copied nor compared again.
            const bool sameGroup =
                columns.HasColumn() &&
                (!marked       ? group.IsEmpty()
                 : view.narrow ? PartIs(bytes, parts.groupStart, parts.groupEnd, group)
                               : PartIs(view.Units(), parts.groupStart, parts.groupEnd, group));
            if (!sameGroup) {
                const ZString g =
                    marked ? text.Mid(parts.groupStart, parts.groupEnd - parts.groupStart) : ZString();
                if (!columns.HasColumn() || g.CompareNoCase(group) != 0) columns.StartColumn(g);
                group = g;
            }
            const int32_t start = marked ? parts.entryStart : 0, end = marked ? parts.entryEnd : view.length;
            // A caption the value made of its text alone keeps its text,
            // cut in place, and takes the fields all such steps share.
            ZCaption& edited = caption.Edit();
            const ZCaptionFields* shared =
                called || edited.content ? nullptr : stepFields.For(marked, step == current);
            if (shared) {
                ZCaptions::ShareFields(edited, *shared);
                if (marked) {
                    edited.text.Remove(end, edited.text.Length() - end);
                    edited.text.Remove(0, start);
                }
                columns.AddButton(k, std::move(caption), step);
                continue;
            }
            if (marked) ZCaptions::SetText(edited, text.Mid(start, end - start));
            FinishStepCaption(caption, step == current);
            columns.AddButton(k, std::move(caption), step);
            continue;
        }
        ZCaptionPtr caption = entries[k];
        const ZString text = ZCaptions::GetText(caption);
        ZString g = PrefixOf(text);
        const bool nextSame = k + 1 < count && SamePrefix(g, PrefixOf(ZCaptions::GetText(entries[k + 1])));
        if (k == 0 || !SamePrefix(g, group)) {
            if (k == 0 || columnGrouped || nextSame) {
                columns.StartColumn(nextSame ? g : ZString());
                columnGrouped = nextSame;
            }
            if (!nextSame) g = ZString();
        }
        // "Saw 12" in the group "Saw" shows "12".
        const int32_t cut = g.Length() + 1;
        if (!g.IsEmpty() && ZCaptions::IsTextOnly(caption) && text.Length() > cut) {
            const ZChar after = text[cut];
            if ((after >= 'A' && after <= 'Z') || (after >= '0' && after <= '9'))
                ZCaptions::SetText(caption.Edit(), text.Mid(cut, text.Length() - cut));
        }
        group = g;
        FinishStepCaption(caption, step == current);
        columns.AddButton(k, std::move(caption), step);
    }
    return window;
}

void ZValueControl::OnChoiceMenuSelect(ZNotifyEventArgs& args) {
    (void)args;
    if (!choiceMenu_ || choiceMenu_->resultValue < 0 || !value) return;
    value->SetItem((int32_t)choiceMenu_->resultValue);
    ExecuteOnChange();
    Repaint();
}

// --- Typed entry ---

ZValueEntryDialog::ZValueEntryDialog(ZControl* parent, const ZString& title, const ZString& text,
                                     const ZCharSet* filter)
    : ZEditDialog(parent, ZString("ValueByText"), title, text, true, filter, false, kEditDialogSingleLine,
                  false) {}

void ZValueControl::ReplaceEntryDialog(std::unique_ptr<ZEditDialog> dialog) {
    if (entryDialog_) entryDialog_->CloseIfOpen();
    entryDialog_ = std::move(dialog);
}

void ZValueControl::EnterValueByText(bool onMax) {
    ZWaitCursorSuspender suspender(Window);
    ZString suffix;
    GetDisplayName(suffix);
    if (!suffix.IsEmpty()) suffix.Insert(0, ZString(": "));
    if (onMax && maxValue) {
        ZString title("Enter new maximum value");
        title.Append(suffix);
        ReplaceEntryDialog(CreateEditDialog(this, title, maxValue->GetText(),
                                            ZEventHandler::Make(this, &ZValueControl::OnMaxValueEntered),
                                            true, maxValue->GetInputFilter(), false));
        return;
    }
    if (onMax || !value) return;
    ZString title("Enter new value");
    title.Append(suffix);
    InstallValueEntryAssistants();
    auto dialog = std::make_unique<ZValueEntryDialog>(this, title, value->GetText(), value->GetInputFilter());
    ZValueEntryDialog* shown = dialog.get();
    value->AttachEntryExtras(shown);
    shown->PositionNear(this, true);
    shown->OnTextAccepted.Connect(this, &ZValueControl::OnValueEntered);
    ReplaceEntryDialog(std::move(dialog));
    shown->ShowModeless();
}

void ZValueControl::ApplyEnteredText(ZParameterValue* target, const ZString& text) {
    if (!target) return;
    // Text the value cannot read leaves it as it was; the change is announced all the same.
    target->SetFromText(text);
    target->Clamp();
    ExecuteOnChange();
    Actualise();
}

void ZValueControl::OnValueEntered(ZTextAcceptedArgs& args) {
    ApplyEnteredText(value, args.text);
}

void ZValueControl::OnMaxValueEntered(ZTextAcceptedArgs& args) {
    ApplyEnteredText(maxValue, args.text);
}
