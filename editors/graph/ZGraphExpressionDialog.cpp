/*
 * Turns a typed formula in x into the points of an envelope. Edits of the text and turns of the
 * knob arrive in OnRebuild and closing arrives in OnClosed; both end in Rebuild. Rebuild hands the
 * text and pointCount to FillEnvelope, which replaces the points under the envelope's lock, and
 * then notifies the target graph and repaints its editor.
 */
#include "editors/graph/ZGraphExpressionDialog.h"

#include <algorithm>
#include <cmath>

#include "base/ZException.h"
#include "base/ZLock.h"
#include "editors/graph/ZGraphEditor.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPanel.h"
#include "gui/tree/ZLayoutKinds.h"
#include "values/ZExpression.h"

ZGraphExpressionDialog::ZGraphExpressionDialog(ZControl* parent, ZEnvelopeGraph* graph)
    : ZEditDialog(parent, ZString("GraphExpression"), ZString("Expression evaluator"), ZString(), false,
                  &AllCharacters, false, kEditDialogSingleLine, false),
      target(graph) {
    countValue = std::make_unique<ZIntegerValue>(ZValueRef<int32_t>::Share(&pointCount), 2, 256);
    countValue->name = ZShortString("Count");
    OnChange().Connect(this, &ZGraphExpressionDialog::OnRebuild);
    countKnob = new ZKnob(extraPanel, ZString("Count"), countValue.get(), false);
    countKnob->SetLabel(ZCaptionPtr("Number of points"));
    countKnob->OnChange().Connect(this, &ZGraphExpressionDialog::OnRebuild);
    ZLayout::Make<ZSideLayout>(extraPanel, ZSideLayout::kLeft)->InsertControl(countKnob);
}

ZGraphExpressionDialog::~ZGraphExpressionDialog() {
    // The knob saves its state on closing and reads the count value.
    if (flags.native && IsWindowVisible()) CloseWindow();
    // The knob goes here, while countValue still exists: members are destroyed only after this
    // body has run.
    DeleteChildren(0);
}

void ZGraphExpressionDialog::OnClosed() {
    ZEditDialog::OnClosed();
    Rebuild();
}

void ZGraphExpressionDialog::OnRebuild(ZNotifyEventArgs& args) {
    (void)args;
    Rebuild();
}

void ZGraphExpressionDialog::FillEnvelope(ZEnvelope& envelope, const ZString& formula, int32_t count) {
    ZExpressionVariables variables;
    variables.SetCount(0);
    variables.AddVariable(ZString("x"), 0);
    std::unique_ptr<ZExpressionNode> expression = ParseExpression(formula, variables);
    // The formula is parsed before the lock is taken and the points are cleared, so a failure
    // leaves the envelope untouched.
    if (!expression) throw ZException(ZString("Expression couldn't be parsed. Please check your syntax."));
    const int32_t n = std::clamp(count, 2, 256);
    AcquireOptionalLock hold(envelope.GetLock());
    envelope.points.Clear();
    envelope.AdvanceChangeCounter();
    for (int32_t i = 0; i < n; ++i) {
        // The clamp to at least 2 keeps n - 1 from being zero. With 5 points over 0..1 the samples
        // lie at 0, 0.25, 0.5, 0.75 and 1.
        const double x = i * (envelope.MaxX - envelope.MinX) * (1.0 / (n - 1)) + envelope.MinX;
        *variables.ValueAt(0) = x;
        double y = expression->Evaluate(variables);
        // ln of a negative number and the like: no number counts as 0.
        if (std::isnan(y)) y = 0;
        // Infinities end at MinY or MaxY here. NaN has to be replaced before this line:
        // comparisons with it are false, so std::min would turn it into MaxY.
        y = std::max(envelope.MinY, std::min(envelope.MaxY, y));
        envelope.points.Add(std::make_unique<ZEnvelopePoint>(x, y, 0));
    }
    envelope.SortPoints();
    envelope.Update();
    envelope.AdvanceChangeCounter();
}

void ZGraphExpressionDialog::Rebuild() {
    ZEnvelope* envelope = target ? target->GetEnvelope() : nullptr;
    if (!envelope || !edit) return;
    try {
        FillEnvelope(*envelope, edit->GetText(), pointCount);
    } catch (const ZException&) {
        // A half-typed formula: the last curve stays on screen.
        return;
    }
    target->NotifyEnvelopeChanged();
    if (target->editor) target->editor->Invalidate();
}
