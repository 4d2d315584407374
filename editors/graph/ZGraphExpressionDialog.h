#pragma once
// The expression tool of the envelope graph menu: a one-line edit for a
// formula in x and a "Number of points" knob. Every change of the text, of
// the count or of the dialog's state replaces the envelope's points by
// samples of the formula across its x range; a formula that does not parse
// leaves the last curve in place. Closing keeps what was built.

#include <memory>

#include "editors/graph/ZEnvelopeGraph.h"
#include "gui/controls/ZEditDialog.h"
#include "values/ZIntegerValue.h"

class ZKnob;

class ZGraphExpressionDialog : public ZEditDialog {
public:
    ZGraphExpressionDialog(ZControl* parent, ZEnvelopeGraph* target);
    ~ZGraphExpressionDialog() override;
    // The base's closing, then Rebuild at once: the owner destroys the
    // dialog as soon as its modal run returns.
    void OnClosed() override;

    // Samples the edit's formula into the target's envelope; reports nothing.
    void Rebuild();
    // The formula at n points from MinX to MaxX, each clamped into the y
    // range; a value that is no number counts as 0. Throws the parser's
    // ZException for a formula that does not parse.
    static void FillEnvelope(ZEnvelope& envelope, const ZString& formula, int32_t count);

    int32_t pointCount = 16;
    std::unique_ptr<ZIntegerValue> countValue;
    ZEnvelopeGraph* target;
    ZKnob* countKnob = nullptr; // owned by the tree

private:
    void OnRebuild(ZNotifyEventArgs& args);
};
