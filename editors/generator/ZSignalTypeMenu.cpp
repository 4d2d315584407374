// The signal type menu of the signal generator editor: the 16 basic shapes
// as small pictures in four columns; Ctrl with the click resets the phase
// instead.

#include <cmath>

#include "audio/generator/ZSignalGenerator.h"
#include "audio/generator/ZSignalShapes.h"
#include "editors/generator/ZSignalGeneratorEditor.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZStyle.h"

namespace {

constexpr int32_t kMenuColumns = 4;
constexpr int32_t kIconImageAlignment = 3;
constexpr int32_t kEntryTextAlignment = 25;
constexpr ZBlendMode kIconBlend = (ZBlendMode)13;

} // namespace

// Draws the picture on the first request and keeps it in SignalTypeIcons, so later calls return
// the same bitmap even if styleSource or its scale differs. The editor owns the result; a shape
// outside 0 to 15 gives null.
ZBitmap* ZSignalGeneratorEditor::SignalTypeIcon(int32_t shape, ZControl* styleSource) {
    if (shape < 0 || shape >= kShapeCount) return nullptr;
    std::unique_ptr<ZBitmap>& icon = SignalTypeIcons[shape];
    if (icon) return icon.get();
    ZStyle* style = styleSource ? styleSource->GetScaledStyle() : GetScaledStyle();
    // Setting the lowest bit makes both sizes odd, which gives the picture a true middle row: a
    // height of 40 becomes 41, so y0 and amplitude are both 20 and table values 1 and -1 land on
    // rows 0 and 40.
    const int32_t w = (style ? style->ScaleX(60) : 60) | 1, h = (style ? style->ScaleY(40) : 40) | 1;
    icon = std::make_unique<ZBitmap>(ZSize{w, h});
    ZDrawerToZBitmap drawer(styleSource ? styleSource : this, style);
    drawer.SetTarget(icon.get());
    ZColor colour = drawer.GetColor(1);
    ZColor clear = colour;
    clear.SetA(0);
    icon->Fill(clear);

    const float* table = SignalShapeTable(shape);
    const int32_t y0 = h / 2, amplitude = (h - 1) / 2;
    ZColor fill = colour;
    // About a quarter of the line's opacity: an alpha of 255 gives 64.
    fill.SetA((uint8_t)((colour.A() + 1) / 4));
    ZPointDArray points;
    // The curve starts from the table's last sample and ends on its first, so a jump where the
    // period wraps shows at the picture's edges.
    points.Add(ZPointD{0, y0 - amplitude * (double)table[kSignalLength - 1]});
    for (int32_t x = 0; x < w; ++x) {
        // The remainder keeps the index inside the table if rounding reaches kSignalLength.
        const int64_t index = std::llround((double)x * kSignalLength / w) % kSignalLength;
        const double y = y0 - table[index] * amplitude;
        const int32_t end = (int32_t)std::lround(y);
        drawer.FillRectangle(ZRect{x, std::min(y0, end), x, std::max(y0, end)}, fill, kIconBlend);
        points.Add(ZPointD{(double)x, y});
    }
    points.Add(ZPointD{(double)w, y0 - amplitude * (double)table[0]});
    ZColor line = colour;
    line.SetA(255);
    drawer.PolyLineF(points, ZPen{line, 1, kIconBlend}, ZPoint{0, 0});
    return icon.get();
}

void ZSignalGeneratorEditor::ShowSignalTypeMenu() {
    ZSignalGenerator& g = *Generator;
    // With Ctrl held no menu is built; the phase goes to 0 and takes the same event and apply path
    // as a chosen shape.
    if (GetInputState() & kModifierCtrl) {
        g.target.phase = 0;
        RaiseGeneratorEvent(g, zgenevent::kPhase);
        ApplyOrDefer();
        return;
    }
    if (SignalTypeMenu) SignalTypeMenu->CloseIfOpen();
    SignalTypeMenu.reset();
    auto menu = std::make_unique<ZPopupMenu>(this, ZString("SignalTypeMenu"));
    menu->columnCount = kMenuColumns;
    for (int32_t i = 0; i < kShapeCount; ++i) {
        ZCaptionPtr caption;
        ZCaption& c = caption.Edit();
        ZCaptions::SetText(c, SignalShapeName(i));
        ZCaptions::SetBitmap(c, SignalTypeIcon(i, menu.get()));
        c.imageAlignment = kIconImageAlignment;
        c.textAlignment = kEntryTextAlignment;
        // The shape index is the entry's value, which comes back as resultValue.
        menu->AddItem(std::make_unique<ZPopupMenuItem>(caption, i));
    }
    menu->OnClosedEvent().Connect(this, &ZSignalGeneratorEditor::OnSignalTypeChosen);
    // The member must hold the menu before it is shown, because OnSignalTypeChosen reads the
    // result through it.
    SignalTypeMenu = std::move(menu);
    SignalTypeMenu->ShowModeless();
}

void ZSignalGeneratorEditor::ChooseSignalType(int64_t result) {
    if (result < 0 || result > 99) return;
    const double x = (double)result;
    if (ShapeValue->Get() != x) ShapeValue->Set(x);
    if (ShapeKnob) ShapeKnob->Actualise();
    // Written even when the value already matched, so picking the current shape again still raises
    // the event and applies the settings.
    Generator->target.position = x;
    RaiseGeneratorEvent(*Generator, zgenevent::kShape);
    ApplyOrDefer();
}

void ZSignalGeneratorEditor::OnShowSignalTypeMenu(ZControlEventArgs& args) {
    (void)args;
    ShowSignalTypeMenu();
}

void ZSignalGeneratorEditor::OnSignalTypeChosen(ZNotifyEventArgs& args) {
    (void)args;
    if (SignalTypeMenu) ChooseSignalType(SignalTypeMenu->resultValue);
}
