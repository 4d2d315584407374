// Paragraphs of a markup document: their runs read by the text layout
// through ZStmlRunSource, measured, laid out and painted glyph by glyph.

#include <algorithm>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "gui/markup/ZStmlElements.h"
#include "values/ZColorPair.h"

ZStmlRun::ZStmlRun(const ZStmlRun& other)
    : text(other.text), font(other.font), colorIndex(other.colorIndex), explicitColor(other.explicitColor),
      alpha(other.alpha), inverse(other.inverse) {
    if (other.element) {
        std::unique_ptr<ZStmlElement> copy = other.element->Clone();
        element.reset(static_cast<ZStmlInlineElement*>(copy.release()));
    }
}

ZStmlRun::ZStmlRun(ZStmlRun&&) noexcept = default;
ZStmlRun& ZStmlRun::operator=(ZStmlRun&&) noexcept = default;
ZStmlRun::~ZStmlRun() = default;

namespace {

// The runs of a paragraph as one text for the layout: each character with
// its run's font; an inline element's run is one object.
class ZStmlRunSource : public ZTextSource {
public:
    ZStmlRunSource(ZStmlContext& c, ZStmlParagraph& paragraph) : c(c), runs(paragraph.runs) {
        SetPosition(0);
    }

    bool AtEnd() override {
        if (index < (int32_t)runs.size() && offset < runs[index].text.Length()) return false;
        for (int32_t next = index + 1; next < (int32_t)runs.size(); ++next)
            if (!runs[next].text.IsEmpty()) {
                Select(next);
                offset = 0;
                return false;
            }
        return true;
    }
    bool IsCharacter() override { return !runs[index].element; }
    const ZFont* NextCharacter(uint16_t& character) override {
        character = runs[index].text[offset++];
        return font;
    }
    void NextObject(ZSize& size) override {
        size = runs[index].element->NaturalSize(c);
        ++offset;
    }
    void SetPosition(int32_t position) override {
        int32_t start = 0;
        for (int32_t i = 0; i < (int32_t)runs.size(); ++i) {
            const int32_t n = runs[i].text.Length();
            if (position < start + n) {
                Select(i);
                offset = position - start;
                return;
            }
            start += n;
        }
        index = (int32_t)runs.size();
        offset = 0;
    }

    // The run of the item taken last, with its colour.
    const ZStmlRun& Run() const { return runs[index]; }
    ZColor Color() const { return color; }

private:
    void Select(int32_t i);

    ZStmlContext& c;
    std::vector<ZStmlRun>& runs;
    int32_t index = 0;  // the current run
    int32_t offset = 0; // the position in it
    const ZFont* font = nullptr;
    ZColor color;
};

// The base colour of the run's index, its alpha scaled by the run's; an
// explicit colour takes the base colour's brightness, so it follows the
// control's state as the style colours do.
void ZStmlRunSource::Select(int32_t i) {
    index = i;
    const ZStmlRun& run = runs[i];
    ZColor base = run.colorIndex == -1 ? c.color : c.drawer.GetColor(run.colorIndex);
    base.SetA((uint8_t)(((base.A() + 1) * run.alpha) >> 8));
    color = base;
    if (run.explicitColor.A() > 0) {
        ZColor e = run.explicitColor;
        e.SetA((uint8_t)(((e.A() + 1) * run.alpha) >> 8));
        e = c.drawer.AdjustColor(e);
        const int32_t target = std::max({base.R(), base.G(), base.B()});
        const int32_t m = std::max({e.R(), e.G(), e.B()});
        if (m == 0)
            color = ZColor::FromARGB(e.A(), (uint8_t)target, (uint8_t)target, (uint8_t)target);
        else
            color = ZColor::FromARGB(e.A(), (uint8_t)(e.R() * target / m), (uint8_t)(e.G() * target / m),
                                     (uint8_t)(e.B() * target / m));
    }
    font = c.Font(run.font);
}

} // namespace

std::unique_ptr<ZStmlElement> ZStmlParagraph::Clone() const {
    return std::make_unique<ZStmlParagraph>(*this);
}

int32_t ZStmlParagraph::FirstLineHeight(ZStmlContext& c) const {
    return runs.empty() ? c.LineHeight(-1) : c.LineHeight(runs.front().font);
}

int32_t ZStmlParagraph::Layout(ZStmlContext& c, int32_t w, int32_t h) {
    ZStmlRunSource source(c, *this);
    const ZTextRun run({0, 0, w - 1, h - 1}, source, layoutFlags);
    height = run.totalHeight ? run.totalHeight : FirstLineHeight(c);
    return height;
}

int32_t ZStmlParagraph::GetHeightForWidth(ZStmlContext& c, int32_t w, int32_t* widest) {
    ZStmlRunSource source(c, *this);
    const int32_t h = MeasureTextHeight(source, w, widest, layoutFlags);
    return h ? h : FirstLineHeight(c);
}

int32_t ZStmlParagraph::GetMinimumWidth(ZStmlContext& c) {
    ZStmlRunSource source(c, *this);
    return source.MeasureWidth(layoutFlags);
}

int32_t ZStmlParagraph::GetNaturalHeight(ZStmlContext& c) {
    int32_t tallest = 0;
    for (const ZStmlRun& run : runs)
        tallest = std::max(tallest, c.LineHeight(run.font));
    return tallest ? tallest : FirstLineHeight(c);
}

void ZStmlParagraph::Paint(ZStmlContext& c, const ZRect& rect, bool inverted) {
    const bool state = PaintBackground(c, rect, inverted, 0, 255);
    // The box behind inverse text follows the state of the content, so an
    // inverse run inside an inverted block stands out against its fill.
    ZColor inverse = c.drawer.GetColor(kColorText);
    if (state) inverse = InvertStmlRGB(inverse);
    ZStmlRunSource source(c, *this);
    ZTextRun layout(rect, source, layoutFlags);
    ZTextRunItem item;
    while (layout.Next(item)) {
        const ZStmlRun& run = source.Run();
        if (item.isObject) {
            if (run.element) run.element->Paint(c, item.cell, state != run.inverse);
            continue;
        }
        if (run.inverse && !item.cell.IsEmpty()) c.drawer.FillRectangle(item.cell, inverse, kBlendAlphaBlend);
        if (!item.glyphMask) continue;
        ZColor color = source.Color();
        if (run.inverse != state) GetContrastingColor(color);
        const ZAlphaMask& mask = *item.glyphMask;
        c.drawer.AlphaMask(
            {item.glyphX, item.glyphY, item.glyphX + mask.GetWidth() - 1, item.glyphY + mask.GetHeight() - 1},
            mask, {0, 0}, color, kBlendAlphaBlend);
    }
}
