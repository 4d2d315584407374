// The view side of ZEdit: display lines, scroll bars, hit testing, the
// caret blink and painting.

#include <algorithm>

#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZScrollBar.h"

namespace {

constexpr int32_t kEditTextCursor = 3;
// Drawn with kBlendInvert, so the caret shows against the text as well as against an already
// inverted selection.
const ZPen kInvertPen{ZColor(0xFFFFFFFFu), 1, kBlendInvert};

// The result is at least 1, even without a font face, because RebuildLines and GetPositionAt
// divide by it.
int32_t EditLineHeight(const ZFont& font) {
    const ZFontFace* face = font.GetFace();
    return std::max(face ? face->GetLineHeight() : 0, 1);
}

} // namespace

// --- Display lines ---

int32_t ZEdit::WrapLength(const ZFont& font, int32_t start, int32_t width) const {
    // The wrap scan stops at the first character past the width, so a piece
    // of the rest gives the same count once the scan ends inside it; the
    // piece grows until it does, which keeps a rebuild linear in the text.
    const int32_t remaining = text->Length() - start;
    // With 1000 characters left and room for 600, the pieces tried are 256, 512 and 1000. The
    // first two fit completely and so prove nothing; the third returns 600.
    int32_t piece = std::min(remaining, 256);
    for (;;) {
        const int32_t n = font.GetWordWrapLength(text->Mid(start, piece), width);
        if (n < piece || piece == remaining) return n;
        // Doubling in 64 bits keeps a very long piece from overflowing before it is cut to the
        // rest of the text.
        piece = (int32_t)std::min<int64_t>((int64_t)piece * 2, remaining);
    }
}

// Splits the text into start and length pairs that leave out the line feed, then brings firstLine,
// pageLines and the bars into step. It must run after a change of text, font, wrapping or area,
// since scrolling, hit testing and painting index the text through these lines. An area of
// negative width leaves the list empty, which GetCaretLine reports as -1.
void ZEdit::RebuildLines() {
    if (!multiLine) {
        UpdateScrollBars();
        return;
    }
    lines.clear();
    const ZRect area = GetTextArea(ClientRect);
    const int32_t w = area.right - area.left;
    if (w < 0) return;
    ZFont* font = GetFont();
    const int32_t length = text->Length();
    if (font && wrap) {
        int32_t start = 0;
        while (start < length) {
            const int32_t remaining = length - start;
            // A line takes at least one character, even one wider than the area.
            const int32_t n = std::max(WrapLength(*font, start, w), 1);
            // A wrapped piece may include its line feed. The stored length then drops it, while
            // start still moves past it.
            const bool lineFeedEnds = (*text)[start + n - 1] == '\n';
            if (n == remaining && lineFeedEnds) {
                // A line feed at the very end opens an empty line for the caret: "ab\n" taken as
                // one piece of 3 gives {0, 2} and {3, 0}.
                lines.push_back(Line{start, n - 1});
                lines.push_back(Line{start + n, 0});
                break;
            }
            lines.push_back(Line{start, n < remaining && lineFeedEnds ? n - 1 : n});
            start += n;
        }
    } else {
        // Measured here because unwrapped lines can run past the area; UpdateScrollBars takes the
        // horizontal range from it.
        widestLine = 0;
        int32_t start = 0;
        while (start < length) {
            int32_t end = text->FindChar('\n', start);
            if (end < 0) end = length;
            lines.push_back(Line{start, end - start});
            if (font) widestLine = std::max(widestLine, font->GetTextWidth(text->Mid(start, end - start)));
            start = end + 1;
        }
        // The loop ends once start reaches the length, so the empty line after a final line feed
        // is added here.
        if (length > 0 && (*text)[length - 1] == '\n') lines.push_back(Line{length, 0});
    }
    // Even an empty text has one line, which gives the caret a place and keeps the upper limit of
    // the clamp below from being negative.
    if (lines.empty()) lines.push_back(Line{0, 0});
    firstLine = std::clamp(firstLine, 0, (int32_t)lines.size() - 1);
    // Counts whole lines, the bottom row of pixels included: an area 100 pixels high with lines of
    // 16 gives 6. A partly visible line does not count.
    pageLines = font ? (area.bottom - area.top + 1) / EditLineHeight(*font) : 1;
    UpdateScrollBars();
}

// Both ends of a line count as inside it, and the first match wins. With wrapped lines {0, 5} and
// {5, 4}, caret 5 belongs to the upper line; with {0, 2} and {3, 2}, split by a line feed, caret 3
// belongs to the lower one. The last line also takes a caret beyond its end.
int32_t ZEdit::GetCaretLine() const {
    if (lines.empty()) return -1;
    const int32_t last = (int32_t)lines.size() - 1;
    for (int32_t i = 0; i <= last; ++i) {
        const Line& l = lines[(size_t)i];
        if (l.start <= caret && (caret - l.start <= l.length || i == last)) return i;
    }
    return last;
}

// --- Scrolling ---

void ZEdit::UpdateScrollBars() {
    if (!vScroll || !hScroll) return;
    const bool vShown = vScroll->flags.visible, hShown = hScroll->flags.visible;
    if (!multiLine) {
        vScroll->SetVisible(false);
        hScroll->SetVisible(false);
    } else {
        hScroll->SetVisible(!wrap);
        vScroll->SetVisible(true);
    }
    // RebuildLines comes back into this method. The flag stops that inner call from starting
    // another round, and the inner call sets the ranges, so the outer one can return.
    if ((vShown != vScroll->flags.visible || hShown != hScroll->flags.visible) && !rearranging) {
        // A bar that came or went changes the text area: place the bars and
        // lay the lines out again in what is left.
        rearranging = true;
        Arrange();
        RebuildLines();
        rearranging = false;
        Invalidate();
        return;
    }
    if (!multiLine) return;
    const ZRect area = GetTextArea(ClientRect);
    if (!wrap) {
        // The scroll position is limited to the text and written back. With a widest line of 300
        // and an area difference of 200, the page is 200 and the furthest position 101, so a
        // scrollX of 250 becomes 101.
        hScroll->minimum = 0;
        hScroll->maximum = widestLine;
        hScroll->pageSize = std::max(std::min(widestLine + 1, area.right - area.left), 1);
        hScroll->position = std::max(std::min(widestLine + 1 - hScroll->pageSize, scrollX), 0);
        hScroll->UpdateEnabled();
        scrollX = hScroll->position;
    }
    const int32_t count = (int32_t)lines.size();
    vScroll->minimum = 0;
    // With 10 lines and a page of 4 the last position is 6. A firstLine of 8 is pulled back to 6,
    // so the final page stays full.
    vScroll->maximum = count - 1;
    vScroll->pageSize = std::max(std::min(count, pageLines), 1);
    vScroll->position = std::max(std::min(count - vScroll->pageSize, firstLine), 0);
    vScroll->UpdateEnabled();
    firstLine = vScroll->position;
}

// The opposite direction to UpdateScrollBars: here the bars lead and the view follows. Both
// positions are read, so it does not matter which bar moved.
void ZEdit::OnScroll(ZNotifyEventArgs& args) {
    (void)args;
    firstLine = vScroll->position;
    scrollX = hScroll->position;
    Invalidate();
}

void ZEdit::EnsureCaretVisible() {
    if (!multiLine) return;
    const int32_t line = GetCaretLine();
    if (line < 0) return;
    if (line < firstLine || line >= firstLine + pageLines) {
        firstLine = line < firstLine ? line : line - pageLines + 1;
        UpdateScrollBars();
        Invalidate();
    }
    if (wrap) return;
    ZFont* font = GetFont();
    if (!font) return;
    const Line& l = lines[(size_t)line];
    // In an unwrapped edit scrollX counts pixels. With an area 200 pixels wide and the caret at
    // 250, scrollX becomes 51, which puts the caret in the last visible column.
    const int32_t x = font->GetTextWidth(text->Mid(l.start, caret - l.start));
    const ZRect area = GetTextArea(ClientRect);
    const int32_t a = area.right - area.left + 1;
    const int32_t before = scrollX;
    if (x < scrollX)
        scrollX = std::max(x, 0);
    else if (x >= scrollX + a)
        scrollX = x - a + 1;
    if (scrollX != before) UpdateScrollBars();
}

// --- Hit testing ---

ZString ZEdit::GetDisplayText() const {
    // The mask has one character for each character of the text, so caret, selection and hit
    // positions are valid in both strings. A multi-line edit shows its text unmasked.
    if (multiLine || maskChar == 0) return *text;
    ZString masked;
    masked.AppendChar(maskChar, text->Length());
    return masked;
}

int32_t ZEdit::GetPositionAt(ZPoint point) {
    // The arithmetic below measures from the left edge of the area, which does not hold for
    // centred text, so the caret stays where it is.
    if (centred) return caret;
    ZFont* font = GetFont();
    if (!font) return caret;
    const ZString display = GetDisplayText();
    const ZRect area = GetTextArea(ClientRect);
    if (multiLine) {
        if (lines.empty()) return 0;
        const int32_t height = EditLineHeight(*font);
        // With a line height of 16, firstLine 2, the area's top at 4 and y at 40, the row is (40 +
        // 32 - 4) / 16 = 4. Points above or below the text are limited to the first or last line.
        const int32_t row =
            std::clamp((point.y + height * firstLine - area.top) / height, 0, (int32_t)lines.size() - 1);
        const Line& l = lines[(size_t)row];
        return l.start +
               font->GetFittingLength(display.Mid(l.start, l.length), point.x + scrollX - area.left);
    }
    // In a single-line edit scrollX is the index of the first visible character, not a number of
    // pixels as in the multi-line case.
    int32_t c = scrollX;
    int32_t d = point.x - area.left;
    if (d < 0) {
        // Left of the text: one character further left for each step the
        // pointer lies outside, so a drag walks the caret out of view.
        while (c > 1) {
            // With scrollX 5, characters 8 wide and the pointer 12 pixels left of the text, d goes
            // from -12 to -4 to 4 and the result is 3.
            d += font->GetTextWidth(display.Mid(c - 1, 1));
            if (d >= 0) return c - 1;
            --c;
        }
        return c - 1;
    }
    return c + font->GetFittingLength(display.Mid(c, display.Length() - c), d);
}

// --- Sizes, style and cursor ---

void ZEdit::MeasureContent(int32_t& width, int32_t& height) {
    (void)width;
    ZFont* font = GetFont();
    // Asks for room for minLines lines; the width is left as the caller set it.
    height = minLines * (font ? EditLineHeight(*font) : 0);
}

uint8_t ZEdit::GetResizable(uint8_t* bits) {
    return *bits = multiLine ? 3 : 1;
}

int32_t ZEdit::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    (void)point, (void)custom;
    return kEditTextCursor;
}

void ZEdit::UpdateStyle() {
    ZControl::UpdateStyle();
    // Line breaks depend on the font and the text area, so the lines are laid out again after the
    // base's style update.
    RebuildLines();
}

// --- Caret blink ---

void ZEdit::OnBlink() {
    caretShown = !caretShown;
    // ClientRect is in the control's own coordinates; adding Origin converts it for
    // InvalidateRect.
    ZRect r{ClientRect.left + Origin.x, ClientRect.top + Origin.y, ClientRect.right + Origin.x,
            ClientRect.bottom + Origin.y};
    InvalidateRect(r);
    PaintNow();
}

// --- Painting ---

namespace {

// The width of count characters of the text from start.
int32_t EditWidthOf(const ZFont& font, const ZString& text, int32_t start, int32_t count) {
    // A selection starting at the first character of a line asks for the width of no characters;
    // that is 0 without measuring.
    if (count <= 0) return 0;
    return font.GetTextWidth(text.Mid(start, count));
}

} // namespace

// Painting also settles state: an empty text loses its selection before the selection is read, and
// a single-line edit adjusts scrollX here. GetPositionAt therefore works with the scroll position
// of the last paint.
void ZEdit::Paint(ZDrawer* drawer) {
    const ZRect area = GetTextArea(ClientRect);
    ZDrawerClip clip(drawer, area, true);
    if (clip.IsNothingVisible()) return;
    const ZString display = GetDisplayText();
    if (display.IsEmpty()) ClearSelection();
    ZFont* font = drawer->GetFont(FontIndex);
    if (!font) return;
    const ZColor color = drawer->GetColor(textColor);
    if (display.IsEmpty() && !IsFocused()) return;
    const bool caretDrawn = caretShown && !readOnly;
    const int32_t height = EditLineHeight(*font);
    // The selection is an inclusive range of characters; 0 and -1 stand for an empty one.
    int32_t first = 0, last = -1;
    if (selEnd >= 0) GetSelection(first, last);

    if (multiLine) {
        const int32_t left = area.left - scrollX;
        int32_t top = area.top;
        const int32_t count = (int32_t)lines.size();
        for (int32_t i = std::max(firstLine, 0); i < count && top <= area.bottom; ++i) {
            const Line& l = lines[(size_t)i];
            const ZString lineText = display.Mid(l.start, l.length);
            drawer->AlignedTextOut(*font, ZRect{left, top, area.right, area.bottom}, lineText,
                                   (uint8_t)(kTextSingleLine | (centred ? kTextCenter : 0)), color,
                                   kBlendAlphaBlend);
            if (selEnd >= 0) {
                // Cuts the selection to this line, in positions relative to its start. A selection
                // of 3 to 8 over lines {0, 5} and {6, 4} covers characters 3 to 4 of the first and
                // 0 to 2 of the second.
                const int32_t m = std::max(first - l.start, 0);
                const int32_t o = std::min(last - l.start, l.length - 1);
                if (o >= m) {
                    const int32_t x = left + EditWidthOf(*font, lineText, 0, m);
                    const int32_t w = EditWidthOf(*font, lineText, m, o - m + 1);
                    drawer->FillRectangle(ZRect{x, top, x + w - 1, top + height - 1}, ZColor(0xFFFFFFFFu),
                                          kBlendInvert);
                }
            }
            const int32_t at = caret - l.start;
            if ((at >= 0 && at <= l.length) || (i == count - 1 && at >= 0)) {
                const int32_t x = left + EditWidthOf(*font, lineText, 0, at);
                if (caretDrawn) drawer->Line(ZPoint{x, top}, ZPoint{x, top + height - 1}, kInvertPen);
            }
            top += height;
        }
        return;
    }

    // Single line: scroll sideways so that the caret stays inside.
    const int32_t w = area.right - area.left;
    const int32_t length = display.Length();
    const int32_t before = scrollX;
    // Text that fits is shown from its start. Otherwise scrollX drops to a caret on its left, or
    // grows until the stretch up to the caret fits: with characters 8 wide, w of 80 and caret 15,
    // it goes from 0 to 5.
    if (font->GetTextWidth(display) < w) {
        scrollX = 0;
    } else if (caret < scrollX) {
        scrollX = std::max(caret, 0);
    } else {
        while (scrollX < length && EditWidthOf(*font, display, scrollX, caret - scrollX) > w)
            ++scrollX;
    }
    if (scrollX != before) UpdateScrollBars();
    drawer->AlignedTextOut(*font, area, display.Mid(scrollX, length - scrollX),
                           (uint8_t)(kTextSingleLine | kTextCenterV | (centred ? kTextCenter : 0)), color,
                           kBlendAlphaBlend);
    if (selEnd >= 0 && last >= scrollX) {
        // Characters scrolled out on the left are skipped, so the bar starts at the first visible
        // selected one. x2 is the column after the selection, hence the - 1 in the inclusive
        // rectangle.
        const int32_t from = std::max(first, scrollX);
        const int32_t x = area.left + EditWidthOf(*font, display, scrollX, from - scrollX);
        const int32_t x2 = x + EditWidthOf(*font, display, from, last - from + 1);
        drawer->FillRectangle(ZRect{x, area.top, x2 - 1, area.bottom}, ZColor(0xFFFFFFFFu), kBlendInvert);
    }
    // Drawn after the selection, so that it inverts the finished picture and the selection bar
    // cannot cover it.
    if (caretDrawn) {
        const int32_t x = area.left + EditWidthOf(*font, display, scrollX, caret - scrollX);
        drawer->Line(ZPoint{x, area.top}, ZPoint{x, area.bottom}, kInvertPen);
    }
}
