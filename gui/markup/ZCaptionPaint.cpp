// Measuring and drawing a caption: text, image beside or above it, markup
// document or custom content, inside the caption's borders and placed by
// its alignment.

#include <algorithm>
#include <climits>

#include "base/ZClamp.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "gui/markup/ZCaptionPlain.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZStmlDocument.h"

using zcaptionplain::HoldsPlainText;
using zcaptionplain::PlainTextSizeIn;

namespace {

// What every operation derives first.
struct Parts {
    // The members are initialised in their declaration order, so caption must stay declared before
    // fields, flags, borders and layout, and fields before font. Parts keeps references into the
    // holder's caption and must not outlive it.
    Parts(const ZCaptionPtr& holder, ZDrawer& drawer)
        : caption(holder.Get()), fields(ZCaptions::Fields(caption)), flags(ZCaptions::Flags(caption)),
          bx(ZCaptions::GetBorderX(caption, drawer)), by(ZCaptions::GetBorderY(caption, drawer)),
          font(drawer.GetFont(fields.fontIndex)), layout((uint8_t)caption.textAlignment) {
        // This is the text as displayed, which a text callback or a group mark can make different
        // from caption.text, so the code working on Parts measures and draws p.text.
        if (flags & kCaptionText) text = ZCaptions::GetDisplayText(holder);
        if (flags & kCaptionImage) {
            image = ZCaptions::GetImage(holder, drawer);
            imageSize = ZCaptions::ImageSize(drawer, image);
        }
        const bool stacked = Stacked();
        // The caption's own spacing can only widen the style's gap: with a metric of 4 and a
        // spaceBetween of 2 the gap is 4, with 10 it is 10. Stacked content takes the vertical
        // metric.
        gap = std::max(drawer.GetMetric(stacked ? kMetricYSpaceInZContent : kMetricXSpaceInZContent),
                       fields.spaceBetween);
    }

    // This tells only that the text flag is set. The text may still be empty or the font null,
    // which the callers handle separately.
    bool HasText() const { return (flags & kCaptionText) != 0; }
    bool HasImage() const { return (flags & kCaptionImage) != 0; }
    // A text that is not empty; an empty one measures as the image alone.
    bool HasWords() const { return HasText() && !text.IsEmpty(); }
    bool Stacked() const {
        return fields.imagePosition == kImageBelow || fields.imagePosition == kImageAbove;
    }
    // The measures and Paint test custom content first, then a document, then text and image. A
    // new branch has to keep that order, or a caption is measured as one kind and painted as
    // another.
    bool Custom() const { return (flags & kCaptionCustom) != 0; }
    bool Document() const { return (flags & kCaptionDocument) && fields.document; }
    int32_t LineHeight() const { return font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0; }
    // The text wrapped to the width: its height, widest gets its widest line
    // and lines (when asked) the number of lines.
    int32_t Wrapped(int32_t width, int32_t* widest, uint8_t flags, int32_t* lines = nullptr) const {
        ZPlainTextSource source(text, font);
        if (!lines) return MeasureTextHeight(source, width, widest, flags);
        // Rectangles include their right and bottom edges, so a width of 100 spans 0..99. The
        // bottom of 2147483646 gives the largest height an int32_t can hold, so the height does
        // not limit the layout.
        const ZTextRun run(ZRect{0, 0, width - 1, 2147483646}, source, flags);
        if (widest) *widest = run.widestLine;
        *lines = run.lineCount;
        return run.totalHeight;
    }

    const ZCaption& caption;
    const ZCaptionFields& fields;
    uint16_t flags;
    int32_t bx, by;
    const ZFont* font;
    uint8_t layout;
    ZString text;
    ZCaptionImage image;
    ZSize imageSize;
    int32_t gap = 0;
};

// The narrowest width at which a text in one font fits the height. When the
// text laid out on one line has no room for a second line, every narrower
// width the search would try breaks it into two lines or more, which do not
// fit either: the one-line width is the answer, found by one layout instead
// of one for each step of the search. That holds when the text has no line
// feed and does not end in a blank or control character (a narrower width
// could then push nothing but that character to the next line).
int32_t PlainTextWidthForHeight(const ZString& text, const ZFont* font, int32_t maxHeight, uint8_t layout) {
    ZPlainTextSource source(text, font);
    const int32_t n = text.Length();
    // Each of these cases goes to the search because the shortcut's reasoning does not cover it.
    // The test for n == 0 must come before text[n - 1], which would otherwise index before the
    // start.
    if (layout & kTextSingleLine || n == 0 || !font || !font->GetFace() || text[n - 1] <= 32 ||
        text.FindChar('\n') >= 0)
        return source.MeasureWidthForHeight(maxHeight, layout);
    const ZTextRun oneLine(ZRect{0, 0, 2147483645, 2147483646}, source, 0);
    // With a line height and advance of 16, a limit of 20 leaves no room for a second line (32 >
    // 20), so the one-line width is returned; a limit of 40 does (32 <= 40), and the search runs.
    // The 64-bit sum keeps a huge height from wrapping round.
    if (oneLine.lineCount != 1 || (int64_t)oneLine.totalHeight + oneLine.lineAdvance <= maxHeight)
        return source.MeasureWidthForHeight(maxHeight, layout);
    return oneLine.widestLine;
}

// The fields of a caption of text alone shown as stored, else null.
const ZCaptionFields* PlainTextFields(const ZCaption& caption) {
    const ZCaptionFields& f = ZCaptions::Fields(caption);
    // Works on a copy: a stored text or a standard icon counts as a flag even when the fields do
    // not carry it. The test below then needs the text bit alone among the four content bits.
    uint16_t flags = f.flags;
    if (!caption.text.IsEmpty()) flags |= kCaptionText;
    if (caption.stdIcon >= 0) flags |= kCaptionImage;
    if ((flags & (kCaptionText | kCaptionImage | kCaptionCustom | kCaptionDocument)) != kCaptionText ||
        f.textCallback || ZCaptions::FindGroupMark(caption.text) >= 0)
        return nullptr;
    // The pointer is borrowed from the caption's fields and is good only while the caption keeps
    // them.
    return &f;
}

// A plain text's size: fontOf(index) and metricOf(index) are the drawer's
// or the style's font and metric.
template <class FontOf, class MetricOf>
void PlainTextSize(const ZCaption& caption, const ZCaptionFields& f, FontOf fontOf, MetricOf metricOf,
                   int32_t& width, int32_t& height) {
    // A border set in the caption replaces the style's metric even when it is smaller; it is no
    // minimum, unlike the gap between image and text.
    const int32_t bx = f.flags & kCaptionBorderX ? f.borderX : metricOf(kMetricXBorderInZContent);
    const int32_t by = f.flags & kCaptionBorderY ? f.borderY : metricOf(kMetricYBorderInZContent);
    PlainTextSizeIn(caption, fontOf(f.fontIndex), bx, by, width, height);
}

} // namespace

// Measures a plain caption from a style and an optional control, without a drawer. False means the
// caption is not plain text; width and height are then not set here, and the caller needs the full
// Measure. When parts is given, it carries the resolved borders from one call to the next.
bool ZCaptions::MeasurePlainText(const ZCaption& caption, ZDrawerStyle* style, ZDrawerControl* control,
                                 int32_t& width, int32_t& height, PlainTextParts* parts) {
    // A drawer without a style reads no fonts and zero metrics.
    const auto fontOf = [&](int32_t index) -> const ZFont* {
        if (!style) return nullptr;
        // Index -1 stands for the control's own font, or font 0 when there is no control.
        if (index == -1) index = control ? control->GetFontIndex() : 0;
        return style->GetFont(index, control);
    };
    // The kept parts are matched by the addresses of content and style. While both stay the same,
    // the borders come from parts and no metric is read, but the font is still looked up on each
    // call because it can depend on the control.
    const ZCaptionContent* content = caption.content.get();
    if (parts && content && content == parts->fields && style == parts->style) {
        // Kept fields read before in this style: only what the caption holds
        // itself is checked.
        const auto& f = static_cast<const ZCaptionFields&>(*content);
        if (!HoldsPlainText(caption, f)) return false;
        PlainTextSizeIn(caption, fontOf(f.fontIndex), parts->borderX, parts->borderY, width, height);
        return true;
    }
    const ZCaptionFields* f = PlainTextFields(caption);
    if (!f) return false;
    const auto metricOf = [&](int32_t index) { return style ? style->GetMetric(index) : 0; };
    // Only kept fields are remembered, and only with a style, since the zero borders used without
    // one say nothing about a later style. Other captions are measured below and leave parts as it
    // was.
    if (parts && style && IsKeptFields(content)) {
        *parts = PlainTextParts{content, style,
                                f->flags & kCaptionBorderX ? f->borderX : metricOf(kMetricXBorderInZContent),
                                f->flags & kCaptionBorderY ? f->borderY : metricOf(kMetricYBorderInZContent)};
        PlainTextSizeIn(caption, fontOf(f->fontIndex), parts->borderX, parts->borderY, width, height);
        return true;
    }
    PlainTextSize(caption, *f, fontOf, metricOf, width, height);
    return true;
}

// Gives the natural size, before any wrapping to a width. MeasureForRoom starts from it, and
// MeasureWidth falls back to it when its shorter way does not apply.
void ZCaptions::Measure(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t& width, int32_t& height) {
    // Plain text, shown as it is stored (most captions): its size in its
    // font and the borders, without copying the text or asking for the
    // image and the gap beside it.
    const ZCaption& caption = holder.Get();
    if (const ZCaptionFields* f = PlainTextFields(caption)) {
        PlainTextSize(
            caption, *f, [&](int32_t index) { return drawer.GetFont(index); },
            [&](int32_t index) { return drawer.GetMetric(index); }, width, height);
        return;
    }
    const Parts p(holder, drawer);
    const int32_t iw = p.imageSize.width, ih = p.imageSize.height;
    int32_t w = 0, h = 0;
    if (p.Custom()) {
        // A paint callback cannot be asked for a size, so the caption reports no width and just
        // its vertical borders: with by = 3, a size of 0 by 6.
        if (p.fields.paintCallback) {
            width = 0;
            height = 2 * p.by;
            return;
        }
        if (p.fields.content) p.fields.content->Measure(holder, drawer, w, h);
    } else if (p.Document()) {
        // The height has to come first, because the width is then sought for exactly that height.
        h = p.fields.document->GetNaturalHeight(drawer, p.fields.fontIndex);
        w = p.fields.document->GetWidthForHeight(drawer, h, p.fields.fontIndex);
    } else if (p.HasText()) {
        // An empty text keeps one line's height here, so an empty caption does not collapse.
        // Beside an image the gap counts too: a 16 pixel image with a gap of 4 gives 20.
        // HeightForWidth and the other measures go by HasWords and leave both out.
        ZSize t = p.text.IsEmpty() || !p.font ? ZSize{0, p.LineHeight()} : p.font->GetTextSize(p.text);
        if (!p.HasImage())
            w = t.width, h = t.height;
        else if (p.Stacked())
            w = std::max(iw, t.width), h = ih + t.height + p.gap;
        else
            w = iw + t.width + p.gap, h = std::max(ih, t.height);
    } else if (p.HasImage()) {
        w = iw, h = ih;
    }
    // Horizontal borders are added only around something that has width: with bx = 4, a width of
    // 50 becomes 58 but 0 stays 0. The height gets its borders in any case.
    width = w > 0 ? ClampToInt32((int64_t)w + 2 * p.bx) : w;
    height = ClampToInt32((int64_t)h + 2 * p.by);
}

// Returns the same width as Measure but skips the height and the copy of the text where it can.
// The two must agree, so a change to how Measure combines text, image and gap has to be made here
// as well.
int32_t ZCaptions::MeasureWidth(const ZCaptionPtr& holder, ZDrawer& drawer) {
    const ZCaption& caption = holder.Get();
    const ZCaptionFields& f = Fields(caption);
    const uint16_t flags = Flags(caption);
    const int32_t kind = ImageKind(caption);
    // Text that a callback gives or " # " changes, markup, custom content,
    // and images the style resolves take the whole measure.
    const bool plain = (flags & kCaptionText) && !(flags & (kCaptionCustom | kCaptionDocument)) &&
                       !f.textCallback && (!(flags & kCaptionImage) || kind == kCaptionBitmap) &&
                       FindGroupMark(caption.text) < 0;
    int32_t textWidth = 0;
    const ZFont* font = plain ? drawer.GetFont(f.fontIndex) : nullptr;
    // A plain caption also takes the whole measure when MeasureOneLineWidth cannot give a width.
    // With no font or an empty text there is nothing to ask, and textWidth stays 0 as in Measure.
    if (!plain || (font && !caption.text.IsEmpty() && !MeasureOneLineWidth(caption.text, font, textWidth))) {
        int32_t width = 0, height = 0;
        Measure(holder, drawer, width, height);
        return width;
    }
    int32_t w = textWidth;
    if (flags & kCaptionImage) {
        ZCaptionImage image;
        // Only a bitmap held by the fields gets here, so it can be put into the image directly
        // without resolving anything through the style.
        image.bitmap = f.bitmap;
        const int32_t iw = ImageSize(drawer, image).width;
        const bool stacked = f.imagePosition == kImageBelow || f.imagePosition == kImageAbove;
        if (stacked)
            w = std::max(iw, textWidth);
        else
            w = ClampToInt32((int64_t)iw + textWidth +
                             std::max(drawer.GetMetric(kMetricXSpaceInZContent), f.spaceBetween));
    }
    // Follows the rule of Measure: no width, no borders.
    return w > 0 ? ClampToInt32((int64_t)w + 2 * GetBorderX(caption, drawer)) : w;
}

namespace {

// The height for the width and the widest line laid out. oneLine (when
// given) tells whether the width for that height is that widest line: plain
// text laid out on one line (no line feed, no final blank), beside no taller
// image, or an image alone. Anything else may be narrower at that height.
int32_t HeightForWidth(const Parts& p, const ZCaptionPtr& holder, ZDrawer& drawer, int32_t width,
                       int32_t* widest, bool* oneLine = nullptr) {
    const int32_t iw = p.imageSize.width, ih = p.imageSize.height;
    // The content gets the width inside the borders: a width of 100 with bx = 4 leaves 92. The
    // subtraction is done in 64 bits and clamped, so extreme widths do not overflow.
    const int32_t avail = ClampToInt32((int64_t)width - 2 * p.bx);
    int32_t h = 0, wide = 0, lines = 0;
    bool single = false;
    // A final blank or control character may hang past a narrower width.
    const bool oneParagraph = p.HasWords() && p.text.FindChar('\n') < 0 && p.text[p.text.Length() - 1] > 32;
    if (p.Custom()) {
        // Content that cannot be measured returns a plain 0, without borders. Paint takes 0 as a
        // sign not to place the content and hands it the whole rectangle less its borders.
        if (p.fields.paintCallback || !p.fields.content) {
            if (widest) *widest = 0;
            if (oneLine) *oneLine = false;
            return 0;
        }
        h = p.fields.content->GetHeightForWidth(holder, drawer, avail, &wide);
    } else if (p.Document()) {
        h = p.fields.document->GetHeightForWidth(drawer, avail, &wide, p.fields.fontIndex);
    } else if (p.HasWords() && p.HasImage() && !p.Stacked()) {
        int32_t textWide = 0;
        // The image and the gap come off before the text wraps: of 92 pixels, an image of 16 and a
        // gap of 4 leave 72 for the text.
        const int32_t th = p.Wrapped(ClampToInt32((int64_t)avail - iw - p.gap), &textWide, p.layout, &lines);
        h = std::max(th, ih);
        wide = ClampToInt32((int64_t)iw + p.gap + textWide);
        // The image must not be taller than the text. A 32 pixel image beside one 16 pixel line
        // gives a height of 32, in which the text could break into two lines and be narrower, so
        // the laid out width would not be the answer.
        single = oneParagraph && lines == 1 && ih <= th;
    } else if (p.HasWords() && p.HasImage()) {
        int32_t textWide = 0;
        h = ClampToInt32((int64_t)ih + p.gap + p.Wrapped(avail, &textWide, p.layout, &lines));
        wide = std::max(iw, textWide);
        // The image's height does not matter here, because WidthForHeight takes it off again and
        // leaves the text just the height of its one line.
        single = oneParagraph && lines == 1;
    } else if (p.HasWords()) {
        h = p.Wrapped(avail, &wide, p.layout, &lines);
        single = oneParagraph && lines == 1;
    } else if (p.HasImage()) {
        h = ih, wide = iw;
        single = true;
    }
    // The widest line is reported with borders, like the result of WidthForHeight, so Paint can
    // use either as the placed width.
    if (widest) *widest = ClampToInt32((int64_t)wide + 2 * p.bx);
    if (oneLine) *oneLine = single;
    return ClampToInt32((int64_t)h + 2 * p.by);
}

// The counterpart of HeightForWidth: it takes a height with borders and returns a width with
// borders. Its branches must divide the room between text and image as those above do, since Paint
// feeds the height from one into the other.
int32_t WidthForHeight(const Parts& p, const ZCaptionPtr& holder, ZDrawer& drawer, int32_t height) {
    const int32_t iw = p.imageSize.width, ih = p.imageSize.height;
    const int32_t avail = ClampToInt32((int64_t)height - 2 * p.by);
    auto textWidth = [&](int32_t h) { return PlainTextWidthForHeight(p.text, p.font, h, p.layout); };
    int32_t w = 0;
    if (p.Custom()) {
        if (p.fields.paintCallback || !p.fields.content) return 0;
        w = p.fields.content->GetWidthForHeight(holder, drawer, avail);
    } else if (p.Document()) {
        w = p.fields.document->GetWidthForHeight(drawer, avail, p.fields.fontIndex);
    } else if (p.HasWords() && p.HasImage() && !p.Stacked()) {
        w = ClampToInt32((int64_t)iw + p.gap + textWidth(avail));
    } else if (p.HasWords() && p.HasImage()) {
        // Stacked content shares the height: 60 pixels less an image of 32 and a gap of 4 leave 24
        // for the text. The wider of the two parts then decides.
        w = std::max(iw, textWidth(ClampToInt32((int64_t)avail - ih - p.gap)));
    } else if (p.HasWords()) {
        w = textWidth(avail);
    } else if (p.HasImage()) {
        w = iw;
    }
    return ClampToInt32((int64_t)w + 2 * p.bx);
}

} // namespace

int32_t ZCaptions::GetHeightForWidth(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t width,
                                     int32_t* widest) {
    // The temporary Parts lives until the call returns, which is enough because only plain numbers
    // come back from it.
    return HeightForWidth(Parts(holder, drawer), holder, drawer, width, widest);
}

int32_t ZCaptions::GetWidthForHeight(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t height) {
    return WidthForHeight(Parts(holder, drawer), holder, drawer, height);
}

// Trades unused height for width. A caption of 200 by 16 in a room of 40 that can wrap to 110
// becomes 110 by 40; one already as tall as the room, or unable to wrap, keeps its natural size.
void ZCaptions::MeasureForRoom(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t room, int32_t& width,
                               int32_t& height) {
    Measure(holder, drawer, width, height);
    if (height >= room || !CanWrap(holder, drawer)) return;
    const int32_t narrower = GetWidthForHeight(holder, drawer, room);
    // The height becomes the whole room and not the exact height of the wrapped text. If wrapping
    // gains nothing, both values stay natural, so the width never grows.
    if (narrower < width) width = narrower, height = room;
}

int32_t ZCaptions::GetMinimumWidth(const ZCaptionPtr& holder, ZDrawer& drawer) {
    const Parts p(holder, drawer);
    int64_t w = 0;
    if (p.Custom()) {
        if (p.fields.paintCallback || !p.fields.content) return 0;
        w = p.fields.content->GetMinimumWidth(holder, drawer);
    } else if (p.Document()) {
        w = p.fields.document->GetMinimumWidth(drawer, p.fields.fontIndex);
    } else {
        const int32_t iw = p.HasImage() ? p.imageSize.width : 0;
        w = iw;
        // An image with an empty text counts as the image alone, without the gap.
        if (p.HasWords()) {
            ZPlainTextSource source(p.text, p.font);
            const int32_t tw = source.MeasureWidth(p.layout);
            if (p.HasImage() && p.Stacked())
                w = std::max(iw, tw);
            else
                w = (int64_t)iw + tw +
                    (p.HasImage() ? std::max(drawer.GetMetric(kMetricXSpaceInZContent), p.fields.spaceBetween)
                                  : 0);
        }
    }
    // The sum is kept in 64 bits up to here and clamped once. Unlike in Measure, the borders are
    // added even when the content has no width.
    return ClampToInt32(w + 2 * p.bx);
}

int32_t ZCaptions::GetTextHeight(const ZCaptionPtr& holder, ZDrawer& drawer) {
    const Parts p(holder, drawer);
    int64_t h = 0;
    if (p.Custom()) {
        if (p.fields.paintCallback || !p.fields.content) return 0;
        h = p.fields.content->GetNaturalHeight(holder, drawer);
    } else if (p.Document()) {
        h = p.fields.document->GetNaturalHeight(drawer, p.fields.fontIndex);
    } else {
        const int32_t ih = p.HasImage() ? p.imageSize.height : 0;
        h = ih;
        if (p.HasWords()) {
            // The unlimited width keeps lines from wrapping for lack of room, and the flags of 0
            // leave the caption's own layout flags, such as single line, out of this height.
            const int32_t th = p.Wrapped(INT_MAX, nullptr, 0);
            if (p.HasImage() && p.Stacked())
                h = (int64_t)ih + th +
                    std::max(drawer.GetMetric(kMetricYSpaceInZContent), p.fields.spaceBetween);
            else
                h = std::max(ih, th);
        }
    }
    return ClampToInt32(h + 2 * p.by);
}

bool ZCaptions::CanWrap(const ZCaptionPtr& holder, ZDrawer& drawer) {
    const ZCaption& caption = holder.Get();
    const ZCaptionFields& f = Fields(caption);
    const uint16_t flags = Flags(caption);
    // Custom content decides for itself, but a paint callback rules wrapping out even when content
    // is also set, just as it comes first in the measures and in Paint.
    if (flags & kCaptionCustom) return !f.paintCallback && f.content && f.content->CanWrap(drawer);
    if (flags & kCaptionDocument) return f.document && f.document->CanWrap();
    if (flags & kCaptionText) return (caption.textAlignment & kTextSingleLine) == 0;
    return false;
}

// Bits 1 and 2 put the content left or right, 4 and 8 top or bottom; with neither bit of a pair it
// is centred on that axis. Bits 2 and 8 win when both of a pair are set. For left and top the
// rectangle stays as it is, so its far edge still includes the unused room.
void ZCaptions::PlaceContent(ZRect& r, int32_t code, int32_t w, int32_t h) {
    if (code & 2) {
        r.left = ClampToInt32((int64_t)r.right - w + 1);
    } else if (!(code & 1)) {
        // In 0..99 a width of 40 gives left 30 and right 69. An odd remainder goes to the right: a
        // width of 41 gives 29..69, with 29 free pixels before it and 30 after. The right edge
        // must be set second, because it is counted from the new left.
        r.left = ClampToInt32(r.left + ((int64_t)r.right - r.left - w + 1) / 2);
        r.right = ClampToInt32((int64_t)r.left + w - 1);
    }
    if (code & 8) {
        r.top = ClampToInt32((int64_t)r.bottom - h + 1);
    } else if (!(code & 4)) {
        r.top = ClampToInt32(r.top + ((int64_t)r.bottom - r.top - h + 1) / 2);
        r.bottom = ClampToInt32((int64_t)r.top + h - 1);
    }
}

namespace {

// The text box and the image box of a content box, by the image position.
void SplitBoxes(const ZRect& box, int32_t position, ZSize image, int32_t gap, ZRect& text, ZRect& picture) {
    // Both boxes start as the whole content box, and each case moves only the two edges that face
    // each other. Across the other axis both keep the full extent, where their own alignment
    // places them.
    text = picture = box;
    const int32_t iw = image.width, ih = image.height;
    switch (position) {
    case kImageRight:
        // In a box of 0..99, an image of 16 and a gap of 4 give the text 0..79 and the image
        // 84..99, which leaves the four pixels 80..83 between them.
        text.right = ClampToInt32((int64_t)box.right - iw - gap);
        picture.left = ClampToInt32((int64_t)box.right - iw + 1);
        break;
    case kImageLeft:
        text.left = ClampToInt32((int64_t)box.left + iw + gap);
        picture.right = ClampToInt32((int64_t)box.left + iw - 1);
        break;
    case kImageBelow:
        text.bottom = ClampToInt32((int64_t)box.bottom - ih - gap);
        picture.top = ClampToInt32((int64_t)box.bottom - ih + 1);
        break;
    default:
        text.top = ClampToInt32((int64_t)box.top + ih + gap);
        picture.bottom = ClampToInt32((int64_t)box.top + ih - 1);
        break;
    }
}

} // namespace

namespace {

// A caption of text alone (no image, markup or custom content) in a font
// with a face: its placement is measured from the text, the font, the
// layout flags, the borders and the rectangle's size alone.
bool PlacedByTextAlone(const Parts& p) {
    // Looks at the document flag itself, not at Document(), so a caption flagged as a document
    // without having one is not kept either. The font and face tests guard the two functions
    // below, which use both without checking.
    return p.HasText() && !p.HasImage() && !p.Custom() && !(p.flags & kCaptionDocument) && p.font &&
           p.font->GetFace();
}

// Call it only after PlacedByTextAlone has said yes. The font is compared by its face's serial
// number and its values, not by address, so another font object with equal settings still matches.
bool HoldsPlacement(const ZKeptCaption& k, const Parts& p, int32_t width, int32_t height) {
    const ZFont& f = *p.font;
    return k.placed && k.width == width && k.height == height && k.layout == p.layout && k.borderX == p.bx &&
           k.borderY == p.by && k.faceSerial == f.GetFace()->GetSerial() &&
           k.letterSpacing == f.letterSpacing && k.verticalShift == f.verticalShift &&
           k.verticalSpace == f.verticalSpace && k.upperCase == f.upperCase && k.placedText == p.text;
}

// Stores every value that HoldsPlacement compares, plus the result. Whatever else comes to
// influence the measured size must be added to both, or Paint would go on using an outdated
// placement.
void KeepPlacement(ZKeptCaption& k, const Parts& p, int32_t width, int32_t height, int32_t placedWidth,
                   int32_t placedHeight) {
    const ZFont& f = *p.font;
    k.placedText = p.text;
    k.faceSerial = f.GetFace()->GetSerial();
    k.letterSpacing = f.letterSpacing;
    k.verticalShift = f.verticalShift;
    k.verticalSpace = f.verticalSpace;
    k.upperCase = f.upperCase;
    k.layout = p.layout;
    k.borderX = p.bx;
    k.borderY = p.by;
    k.width = width;
    k.height = height;
    k.placedWidth = placedWidth;
    k.placedHeight = placedHeight;
    k.placed = true;
}

} // namespace

void ZKeptCaption::Clear() {
    text.Clear();
    halo.Clear();
    // This alone makes the next Paint measure again; resetting the text below only lets go of the
    // kept string.
    placed = false;
    placedText = ZString();
}

void ZCaptions::Paint(const ZCaptionPtr& holder, ZDrawer& drawer, const ZRect& rect, int32_t alignment,
                      uint8_t alpha, ZKeptCaption* kept) {
    const Parts p(holder, drawer);
    const ZCaptionFields& f = p.fields;
    ZColor color = f.textColorIndex == -1 ? f.explicitColor : drawer.GetColor(f.textColorIndex);
    // The text's opacity is the product of the colour's alpha, the caption's and the caller's.
    // Adding 1 before each shift keeps full opacity full: 256 * 255 >> 8 is 255, where 255 * 255
    // >> 8 would be 254. An opaque colour with both others at 128 gives 128, then 64.
    color.SetA((uint8_t)((((((color.A() + 1) * f.textAlpha) >> 8) + 1) * alpha) >> 8));
    const uint8_t imageAlpha = (uint8_t)(((alpha + 1) * f.imageAlpha) >> 8);

    // A negative alignment means that the caller has no wish and the caption's own applies.
    const int32_t code = alignment >= 0 ? alignment : f.alignment;
    ZRect box = rect;
    // The default alignment skips measuring altogether, and the content gets the whole rectangle
    // less its borders.
    if (code != ZCaption::kDefaultAlignment) {
        const int32_t rw = ClampToInt32((int64_t)rect.right - rect.left + 1),
                      rh = ClampToInt32((int64_t)rect.bottom - rect.top + 1);
        const bool keep = kept && PlacedByTextAlone(p);
        int32_t h = 0, w = 0;
        if (keep && HoldsPlacement(*kept, p, rw, rh)) {
            w = kept->placedWidth, h = kept->placedHeight;
        } else {
            // One layout gives the height and, unless the content wraps, the width.
            int32_t widest = 0;
            bool oneLine = false;
            h = HeightForWidth(p, holder, drawer, rw, &widest, &oneLine);
            // Wrapped text is usually narrower than the rectangle. The smallest width that still
            // gives this height is what gets placed, so that centring or right alignment works on
            // the block of text itself.
            w = oneLine ? widest : WidthForHeight(p, holder, drawer, h);
            if (keep) KeepPlacement(*kept, p, rw, rh, w, h);
        }
        // Limiting the size to the rectangle keeps content that is too large from being moved out
        // past its left or top edge.
        if (h > 0 && w > 0) PlaceContent(box, code, std::min(rw, w), std::min(rh, h));
    }
    // The borders come off only after placing, because the placed width and height include them.
    box = {ClampToInt32((int64_t)box.left + p.bx), ClampToInt32((int64_t)box.top + p.by),
           ClampToInt32((int64_t)box.right - p.bx), ClampToInt32((int64_t)box.bottom - p.by)};

    // The clip is the full rectangle and not the content box, so drawing may reach into the
    // borders but not beyond the caption. A placement measured above stays kept even if nothing is
    // visible now.
    ZDrawerClip clip(&drawer, rect, true);
    if (clip.IsNothingVisible()) return;
    if (p.Custom()) {
        if (f.paintCallback)
            f.paintCallback(holder, drawer, box, color.A());
        else if (f.content)
            f.content->Paint(holder, drawer, box, color.A());
    } else if (p.Document()) {
        // The document gets a base colour only when the caption's colour is explicit and not fully
        // transparent. Otherwise it is passed ZColor(0).
        const ZColor base = f.textColorIndex == -1 && color.A() != 0 ? color : ZColor(0);
        f.document->PaintInRect(drawer, box, false, f.fontIndex, base);
    } else if (p.HasText() && p.HasImage()) {
        ZRect textBox, imageBox;
        SplitBoxes(box, f.imagePosition, p.imageSize, p.gap, textBox, imageBox);
        // Without a font the text is left out, but the image is still drawn in its own box.
        if (p.font)
            drawer.AlignedTextOutWithHalo(*p.font, textBox, p.text, p.layout, color, kBlendAlphaBlend,
                                          kept ? &kept->text : nullptr, kept ? &kept->halo : nullptr);
        DrawImage(holder, drawer, imageBox, p.image, (uint32_t)p.caption.imageAlignment, imageAlpha,
                  kBlendAlphaBlend, p.imageSize);
    } else if (p.HasText()) {
        // The buffers in kept are separate from the kept placement and are passed on for every
        // caption with text, including one beside an image.
        if (p.font)
            drawer.AlignedTextOutWithHalo(*p.font, box, p.text, p.layout, color, kBlendAlphaBlend,
                                          kept ? &kept->text : nullptr, kept ? &kept->halo : nullptr);
    } else if (p.HasImage()) {
        DrawImage(holder, drawer, box, p.image, (uint32_t)p.caption.imageAlignment, imageAlpha,
                  kBlendAlphaBlend, p.imageSize);
    }
}

void ZCaptions::DrawImage(const ZCaptionPtr& holder, ZDrawer& drawer, const ZRect& box,
                          const ZCaptionImage& image, uint32_t flags, uint8_t alpha, ZBlendMode mode,
                          ZSize size) {
    // A bitmap that is not empty comes before the mask; with neither, nothing is drawn.
    if (image.bitmap && !image.bitmap->IsEmpty()) {
        // Bitmaps fade with the style's colours for the control's state.
        const uint8_t a = (uint8_t)((alpha * (drawer.GetColor(kColorShape).A() + 1)) >> 8);
        const ZBitmap& b = *image.bitmap;
        // The source rectangle covers the whole bitmap with inclusive edges, so a bitmap 16 pixels
        // wide goes from 0 to 15. The size passed along is the one the caption was measured with.
        drawer.DrawBitmapFitted(box, b, {0, 0, b.GetWidth() - 1, b.GetHeight() - 1}, flags, a, mode, &size);
    } else if (image.mask && !image.mask->IsEmpty()) {
        const ZCaptionFields& f = Fields(holder.Get());
        // A mask carries only coverage, so its colour comes from the caption. With index -1 it is
        // the same explicit colour that the text can use.
        ZColor color = f.iconColorIndex == -1 ? f.explicitColor : drawer.GetColor(f.iconColorIndex);
        color.SetA((uint8_t)((alpha * (color.A() + 1)) >> 8));
        const ZAlphaMask& m = *image.mask;
        drawer.DrawAlphaMaskFitted(box, m, {0, 0, m.GetWidth() - 1, m.GetHeight() - 1}, flags, color, mode,
                                   &size);
    }
}
