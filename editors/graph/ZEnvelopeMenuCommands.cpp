// What the envelope graph menu's settings and buttons do to the envelope:
// the edit pattern (lock, change the targets, release, notify, repaint),
// the switches, the snap popup, distribute, randomize, the mirrors, the
// step sequencer, the expression tool, and the CSV export and import.

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "base/ZRandom.h"
#include "editors/graph/ZEnvelopeGraphMenu.h"
#include "editors/graph/ZGraphExpressionDialog.h"
#include "editors/graph/ZSampleLevelAnalyzer.h"
#include "editors/graph/ZStepSequence.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZItemListControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/tree/ZLayoutKinds.h"
#include "io/ZFileFilter.h"
#include "io/ZFileStream.h"
#include "values/ZNameLists.h"

namespace {

constexpr uint32_t kMenuFixedX = ZEnvelopePoint::kFixedX, kMenuFixedY = ZEnvelopePoint::kFixedY;
constexpr uint16_t kCSVSelectorOptions = 62;
constexpr int32_t kStepSequencerOk = 1;

void SetFlag(ZEnvelopePoint& p, uint32_t bit, bool on) {
    p.flags = on ? (p.flags | bit) : (p.flags & ~bit);
}

// A number for a point: what is no number counts as 0.
double NumberOrZero(double v) {
    // Has to happen before the clamping in ReadCSVPoints: comparisons with NaN are false, so
    // std::min and std::max there would turn a NaN into MaxX or MaxY instead of 0.
    return std::isnan(v) ? 0.0 : v;
}

} // namespace

// --- CSV ---

ZString FormatCSVPoint(double x, double y) {
    // Joins x and y with the semicolon, the mark that ParseCSVPoint looks for first, so an
    // exported line is split again where it was joined.
    return ZFormat(ZString("{0.6};{1.6}"), x, y);
}

// Splits at the first semicolon, failing that at the first comma, failing that at the first tab.
// The order matters for numbers with a decimal comma: "0,5;0,25" is cut between the two numbers
// and not inside the first. A line with none of the three returns false and leaves x and y unset.
bool ParseCSVPoint(const ZString& line, double& x, double& y) {
    int32_t k = line.FindChar(';');
    if (k < 0) k = line.FindChar(',');
    if (k < 0) k = line.FindChar('\t');
    if (k < 0) return false;
    x = NumberOrZero(line.Mid(0, k).ToDouble());
    y = NumberOrZero(line.Mid(k + 1, line.Length() - k - 1).ToDouble());
    return true;
}

void WriteCSVPoints(ZEnvelope& envelope, ZStream& stream) {
    AcquireOptionalLock hold(envelope.GetLock(), ZLock::kWait, ZLock::kShared);
    for (int32_t i = 0; i < envelope.Count(); ++i)
        stream.WriteLine(FormatCSVPoint(envelope[i].x, envelope[i].y));
}

// Returns the number of lines that gave a point; lines that ParseCSVPoint refuses are skipped and
// not counted. The lock is held from the clearing to the last line, so no other holder of it sees
// the envelope half filled.
int32_t ReadCSVPoints(ZEnvelope& envelope, ZStream& stream, bool replace) {
    AcquireOptionalLock hold(envelope.GetLock());
    if (replace) {
        envelope.points.Clear();
        envelope.AdvanceChangeCounter();
    }
    int32_t added = 0;
    ZString line;
    while (ZStream::ReadTextLine(stream, line)) {
        double x, y;
        if (ParseCSVPoint(line, x, y)) {
            // A point outside the envelope's range is moved to the nearest edge, not dropped: with
            // MinX 0 and MaxX 1, an x of 1.5 becomes 1 and -0.2 becomes 0.
            x = std::max(envelope.MinX, std::min(envelope.MaxX, x));
            y = std::max(envelope.MinY, std::min(envelope.MaxY, y));
            envelope.points.Add(std::make_unique<ZEnvelopePoint>(x, y, 0));
            ++added;
        }
        // Lines may come in any x order, and with replace off they may fall between points that
        // were kept, so the list is put in order before Update.
        envelope.SortPoints();
        envelope.Update();
        envelope.AdvanceChangeCounter();
    }
    return added;
}

// --- The edit pattern ---

template <class F> void ZEnvelopeGraphMenu::EditTargets(const char* name, F change) {
    // The inner block ends the lock before NotifyEnvelopeChanged and Repaint, so code reached from
    // those calls can take it again. The change callback itself runs under the lock and gets the
    // target points gathered under it. If it throws, the notification and the repaint are skipped.
    CatchAll(name, [&] {
        {
            AcquireOptionalLock hold(envelope->GetLock());
            change(TargetPoints());
        }
        graph->NotifyEnvelopeChanged();
        Repaint();
    });
}

void ZEnvelopeGraphMenu::OnLockChange() {
    const bool on = lockedState != 0;
    EditTargets("ZEnvelopeGraphMenu::OnLockChange", [&](const std::vector<ZEnvelopePoint*>& points) {
        for (ZEnvelopePoint* p : points)
            SetFlag(*p, ZEnvelopePoint::kLocked, on);
    });
}

void ZEnvelopeGraphMenu::OnCurvatureChange() {
    const int32_t type = valueList ? valueList->GetSelected() : selectedShape;
    EditTargets("ZEnvelopeGraphMenu::OnCurvatureChange", [&](const std::vector<ZEnvelopePoint*>& points) {
        for (ZEnvelopePoint* p : points)
            p->type = type;
    });
}

void ZEnvelopeGraphMenu::OnClearCurvature() {
    EditTargets("ZEnvelopeGraphMenu::OnClearCurvature", [&](const std::vector<ZEnvelopePoint*>& points) {
        for (ZEnvelopePoint* p : points)
            p->cx = 0, p->c = 0;
    });
}

// Shared body of the three switches below. The command's checked state is copied to the bit of
// every target, so targets that differed before are alike afterwards. A null command counts as
// unchecked and clears the bit.
void ZEnvelopeGraphMenu::SetTargetFlag(const char* name, const ZCommand* command, uint32_t bit) {
    const bool on = command && command->IsChecked();
    EditTargets(name, [&](const std::vector<ZEnvelopePoint*>& points) {
        for (ZEnvelopePoint* p : points)
            SetFlag(*p, bit, on);
    });
}

void ZEnvelopeGraphMenu::OnIntegralCurvature() {
    SetTargetFlag("ZEnvelopeGraphMenu::OnIntegralCurvature", integralCommand, ZEnvelopePoint::kIntegral);
}

void ZEnvelopeGraphMenu::OnLockSidesChange() {
    SetTargetFlag("ZEnvelopeGraphMenu::OnLockSidesChange", lockSidesCommand, ZEnvelopePoint::kLockSides);
}

void ZEnvelopeGraphMenu::OnProportionalChange() {
    SetTargetFlag("ZEnvelopeGraphMenu::OnProportionalChange", proportionalCommand,
                  ZEnvelopePoint::kProportional);
}

void ZEnvelopeGraphMenu::OnSmoothnessCheckChange() {
    const bool on = fasterSmoothingCommand && fasterSmoothingCommand->IsChecked();
    EditTargets("ZEnvelopeGraphMenu::OnSmoothnessCheckChange",
                [&](const std::vector<ZEnvelopePoint*>& points) {
                    // Stored as a number and not as a flag bit, so it can't go through
                    // SetTargetFlag; a missing command counts as off here too.
                    for (ZEnvelopePoint* p : points)
                        p->smoothingType = on ? 1 : 0;
                });
}

void ZEnvelopeGraphMenu::OnClearSmoothing() {
    EditTargets("ZEnvelopeGraphMenu::OnClearSmoothing", [&](const std::vector<ZEnvelopePoint*>& points) {
        for (ZEnvelopePoint* p : points)
            p->SmoothX1 = 0, p->SmoothX2 = 0;
    });
}

void ZEnvelopeGraphMenu::OnDistribute() {
    EditTargets("ZEnvelopeGraphMenu::OnDistribute", [&](const std::vector<ZEnvelopePoint*>& points) {
        const int32_t n = (int32_t)points.size();
        // Fewer than three targets leave nothing between the ends to place, and the check keeps
        // front() and back() from being called on an empty list.
        if (n >= 3) {
            // Locked and fixed targets move too: the ends alone stay.
            const double x0 = points.front()->x, x1 = points.back()->x;
            // Spaces the inner targets evenly between the ends: five targets with ends at 0 and 1
            // get 0.25, 0.5 and 0.75. Moving them may carry them past points that aren't targets,
            // hence the sort afterwards.
            for (int32_t i = 1; i < n - 1; ++i)
                points[i]->x = i * (x1 - x0) * (1.0 / (n - 1)) + x0;
        }
        envelope->SortPoints();
    });
}

void ZEnvelopeGraphMenu::OnRandomize() {
    EditTargets("ZEnvelopeGraphMenu::OnRandomize", [&](const std::vector<ZEnvelopePoint*>&) {
        // Every point of the envelope, not only the targets.
        for (int32_t i = 0; i < envelope->Count(); ++i) {
            ZEnvelopePoint& p = (*envelope)[i];
            if (p.flags & kMenuFixedY) continue;
            const uint32_t r = NextRandom();
            // Maps the random number to the range from -1 to just under 1: 0 gives -1, and the
            // largest value, which the formula would turn into exactly 1, is sent to -1 as well.
            const double u = r == 0xFFFFFFFFu ? -1.0 : r * 2.0 / 4294967295.0 - 1;
            // The shift is at most a tenth of the envelope's height either way: with MinY 0 and
            // MaxY 1, u = 0.5 raises y by 0.05.
            p.y += (envelope->MaxY - envelope->MinY) * 0.1 * u;
        }
        envelope->SortPoints();
        envelope->Update();
    });
}

// Follows the steps of EditTargets, with OnGlobalChange added between the release of the lock and
// the notification. That call also refills the targets, whose order the mirror may have turned
// around.
void ZEnvelopeGraphMenu::OnInvertX() {
    CatchAll("ZEnvelopeGraphMenu::OnInvertX", [&] {
        {
            AcquireOptionalLock hold(envelope->GetLock());
            // With a range of 0 to 1 and both ends fixed in x, the curve (0, 0.1), (0.2, 0.9), (1,
            // 0.5) becomes (0, 0.5), (0.8, 0.9), (1, 0.1): the middle point moves and the ends
            // trade their y. If only one end is fixed, nothing is traded.
            const std::vector<ZEnvelopePoint*> points = TargetPoints();
            for (ZEnvelopePoint* p : points)
                if (!(p->flags & kMenuFixedX)) p->x = envelope->MaxX - p->x + envelope->MinX;
            // Fixed end points keep their x: the mirrored curve keeps its ends.
            if (points.size() >= 2 && (points.front()->flags & kMenuFixedX) &&
                (points.back()->flags & kMenuFixedX))
                std::swap(points.front()->y, points.back()->y);
            envelope->SortPoints();
            envelope->Update();
        }
        OnGlobalChange();
        graph->NotifyEnvelopeChanged();
        Repaint();
    });
}

void ZEnvelopeGraphMenu::OnInvertY() {
    // Reflects y about the middle of the range: from -1 to 1, 0.25 becomes -0.25. No x changes, so
    // the order of the points holds without a sort.
    EditTargets("ZEnvelopeGraphMenu::OnInvertY", [&](const std::vector<ZEnvelopePoint*>& points) {
        for (ZEnvelopePoint* p : points)
            if (!(p->flags & kMenuFixedY)) p->y = envelope->MaxY - p->y + envelope->MinY;
    });
}

// --- Settings ---

void ZEnvelopeGraphMenu::OnGlobalChange() {
    // Either box may be absent; the envelope then keeps its setting for that axis.
    if (snapXBox) envelope->SnapToGridX = snapXBox->GetState() != 0;
    if (snapYBox) envelope->SnapToGridY = snapYBox->GetState() != 0;
    envelope->AdvanceChangeCounter();
    CatchAll("ZEnvelopeGraphMenu::OnGlobalChange", [&] {
        RefillTargets();
        Repaint();
    });
}

void ZEnvelopeGraphMenu::OnSnapButton(ZControl* sender) {
    // The sender's attached value picks the axis: 0 means x, another value or a missing sender
    // means y.
    const bool xAxis = sender && sender->attachments.GetValue(0) == 0;
    const int32_t n = xAxis ? envelope->OverrideUnitsX : envelope->OverrideUnitsY;
    auto menu = std::make_unique<ZPopupMenu>(this, ZString());
    const int32_t on = GetStdIconIndex(ZString("checkboxon")), off = GetStdIconIndex(ZString("checkboxoff"));
    // An override of 0 means none, so Disable carries 0 as its result. The other items carry their
    // own number, 3 to 16, and the one in use gets the checked icon.
    menu->AddItem(std::make_unique<ZPopupMenuItem>(ZString("Disable"), n == 0 ? on : off, 0, false));
    for (int32_t v = 3; v <= 16; ++v)
        menu->AddItem(
            std::make_unique<ZPopupMenuItem>(ZString::FromSignedInteger(v), v == n ? on : off, v, false));
    menu->ShowModal();
    // Copied out before the menu is destroyed. A negative result leaves the override as it was.
    const int64_t chosen = menu->resultValue;
    menu.reset();
    if (chosen < 0) return;
    const int32_t v = chosen < 3 ? 0 : (int32_t)chosen;
    (xAxis ? envelope->OverrideUnitsX : envelope->OverrideUnitsY) = v;
    // The mapping rebuilds the editor's unit grids from the overrides.
    graph->UpdateMapping(owner);
    Repaint();
}

// --- Tools ---

void ZEnvelopeGraphMenu::OnStepSequencer() {
    CatchAll("ZEnvelopeGraphMenu::OnStepSequencer", [&] {
        // A negative count marks a graph whose steps were never set up; it gets 8 steps at the
        // baseline. The window below edits the graph's own count and values, so a later call
        // starts from the steps left there.
        if (graph->stepCount < 0) {
            graph->stepCount = 8;
            for (double& v : graph->stepValues)
                v = (double)(float)envelope->fillBaseline;
        }
        auto sequence =
            std::make_unique<ZStepSequence>(this, ZString("EnvelopeStepSequencerEditor"),
                                            ZString("Step sequencer"), &graph->stepCount, graph->stepValues);
        sequence->layer.minimumValue = envelope->MinY;
        sequence->layer.maximumValue = envelope->MaxY;
        sequence->layer.defaultValue = envelope->fillBaseline;
        if (sequence->ShowModal() != kStepSequencerOk) return;
        {
            AcquireOptionalLock hold(envelope->GetLock());
            const int32_t count = envelope->Count();
            // Read before Clear, which removes the points that carry these flags. An empty
            // envelope gives 0 for both ends, and a single point counts only as the first.
            const uint32_t firstFixed = count >= 1 ? (*envelope)[0].flags & kMenuFixedX : 0;
            const uint32_t lastFixed = count >= 2 ? (*envelope)[count - 1].flags & kMenuFixedX : 0;
            envelope->points.Clear();
            envelope->AdvanceChangeCounter();
            const int32_t n = std::clamp(graph->stepCount, 2, ZStepSequence::kMaxSteps);
            // n steps need n + 1 points, the last one closing the range with the last step's
            // value: for n = 4 over 0 to 1 the points lie at 0, 0.25, 0.5, 0.75 and 1, and the
            // final two both take stepValues[3].
            for (int32_t i = 0; i <= n; ++i) {
                auto point = std::make_unique<ZEnvelopePoint>(i * (envelope->MaxX - envelope->MinX) / n +
                                                                  envelope->MinX,
                                                              graph->stepValues[std::min(i, n - 1)], 0);
                point->type = 8;
                envelope->points.Add(std::move(point));
            }
            ZEnvelopePoint& first = (*envelope)[0];
            ZEnvelopePoint& last = (*envelope)[n];
            // Gives the new ends the kMenuFixedX state of the old ones, whether set or clear.
            first.flags = (first.flags & ~kMenuFixedX) | firstFixed;
            last.flags = (last.flags & ~kMenuFixedX) | lastFixed;
        }
        graph->NotifyEnvelopeChanged();
        Repaint();
        // Closes the menu with result 1, where the two tools below leave it open and refill its
        // targets.
        EndModal(1);
    });
}

void ZEnvelopeGraphMenu::OnExpressionEvaluator() {
    try {
        auto dialog = std::make_unique<ZGraphExpressionDialog>(this, graph);
        dialog->OnChange().Connect(this, &ZEnvelopeGraphMenu::OnExpressionChanged);
        dialog->ShowModal();
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage()));
    }
    // Runs after an error as well as after a normal close, since the dialog may have changed
    // points before it failed.
    RefillTargets();
}

void ZEnvelopeGraphMenu::OnExpressionChanged(ZNotifyEventArgs& args) {
    (void)args;
    PostOnChange();
}

void ZEnvelopeGraphMenu::OnAnalyseAudio() {
    try {
        auto analyzer = std::make_unique<ZSampleLevelAnalyzer>(this, graph);
        analyzer->ShowModal();
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage()));
    }
    // The analyser may have replaced every point.
    RefillTargets();
}

// --- CSV files ---

void ZEnvelopeGraphMenu::OnExportCSV() {
    try {
        ZFileFilter filter;
        filter.Add(ZString("CSV files"), ZString("csv"));
        auto window = std::make_unique<ZFileSelectionWindow>(this, ZString("ImportCSV"), true,
                                                             ZString("Export a CSV file"), &filter, ZString(),
                                                             kCSVSelectorOptions);
        if (window->ShowModal() != 1) return;
        const ZString path = CombinePath(window->GetFolderPath(), window->GetFileName());
        ZFileStream file(path, kZFileWrite | kZFileCreate);
        WriteCSVPoints(*envelope, file);
        file.Close();
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage()));
    }
}

void ZEnvelopeGraphMenu::OnImportCSV() {
    try {
        ZFileFilter filter;
        filter.Add(ZString("CSV files"), ZString("csv;txt"));
        auto window = std::make_unique<ZFileSelectionWindow>(this, ZString("ImportCSV"), false,
                                                             ZString("Import a CSV file"), &filter, ZString(),
                                                             kCSVSelectorOptions);
        // The box is bound to this local, so it holds the user's choice once ShowModal returns.
        uint8_t replace = 1;
        auto* box = new ZCheckBox(window->custom, ZString("Replace"), ZCaptionPtr("Replace existing points"),
                                  ZValueRef<uint8_t>::Share(&replace));
        // Every import starts with the box checked: the window's state leaves it out.
        box->defaultState = 1;
        box->flags.enableSaveState = false;
        box->SetHelp(
            ZString("<name>Replace existing points</name> option makes the import replace the existing "
                    "points. If you switch this off, the new points will be added to the current set of "
                    "points."));
        ZLayout::Make<ZSideLayout>(window->custom, ZSideLayout::kTop)->InsertControl(box);
        if (window->ShowModal() != 1) return;
        const ZString path = CombinePath(window->GetFolderPath(), window->GetFileName());
        ZFileStream file(path, kZFileRead);
        // Takes and releases the envelope's lock itself, so the notification and the message below
        // run without it.
        const int32_t added = ReadCSVPoints(*envelope, file, replace != 0);
        file.Close();
        graph->NotifyEnvelopeChanged();
        Repaint();
        // With replace on, the points the menu worked on are gone, so its targets are gathered
        // again.
        RefillTargets();
        ShowInformation(this, ZCaptionPtr(ZFormat(ZString("{0} points have been imported."), added)));
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage()));
    }
}
