/*
 * Shows how far a long job has come and lets the user cancel it. The job reports through
 * SetProgress, AddProgress, SetLevel and SetText; values are stored per level, and Refresh carries
 * them from the deepest shown bar to the first, whose fraction yields the time estimate. Painting
 * and message handling run inside these calls on a throttle, so a responsive window depends on
 * regular reports. Cancel merely sets a flag, and the next report throws to unwind the job.
 */
#include "gui/dialogs/ZProgressDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"

namespace {

// Window flags 1: a tool window owned by the parent's window.
constexpr int32_t kDialogWindowFlags = 1;
constexpr int32_t kCaptionNone = 0;
constexpr int32_t kCaptionNormal = 2;
// The caption-button bits of a window.
constexpr uint8_t kCloseButton = 0x01, kMaximizeButton = 0x02, kMinimizeButton = 0x04, kHelpButton = 0x08;
constexpr int32_t kIconCancel = 46;
constexpr int32_t kWindowBorder = 8;
constexpr int32_t kButtonHeight = 24;
constexpr int32_t kStatisticsMinWidth = 250;
constexpr int32_t kInfoBorder = 10;
constexpr int32_t kInfoMinHeight = 40;
constexpr int32_t kBarBorder = 3;
constexpr int32_t kOneLine = kTextCenterV | kTextSingleLine;
// Below this share of finished work no estimate is made. It excludes a division by zero and keeps
// the quotient within int64_t: a day of 86400 seconds over 1e-8 is 8.64e12.
constexpr double kMinimumFraction = 1e-8;

// Shows the value on the bar; the dialog paints the window itself, on its
// own throttle, so the bar neither repaints nor pumps messages here.
void ShowBarValue(ZProgressBar& bar, double value) {
    // std::clamp needs its lower bound first, hence the ordering of the two ends. It also caps the
    // sum from Refresh: 10 plus an inner 0.5 stays 10 on a bar ending at 10.
    value = std::clamp(value, std::min(bar.minimum, bar.maximum), std::max(bar.minimum, bar.maximum));
    if (std::abs(value - bar.value) < ZProgressDialog::kEpsilon) return;
    bar.value = value;
    bar.Invalidate();
}

double ClampToBar(const ZProgressBar& bar, double value) {
    return std::max(std::min(value, bar.maximum), bar.minimum);
}

bool PaintDue(int64_t now, int64_t last) {
    // With the absolute difference, a clock set back by an interval or more also counts as due,
    // instead of stopping the painting until the old time returns.
    return std::llabs(now - last) >= ZProgressDialog::kPaintIntervalMs;
}

} // namespace

int64_t ZProgressDialog::LocalSeconds() {
    return ZDateTime::Now().ToSeconds();
}

ZProgressDialog::ZProgressDialog(ZControl* parent, const ZCaptionPtr& firstText, double minimum,
                                 double maximum, double initialValue, bool cancellable, int32_t count,
                                 const ZString& title)
    : ZGenericControl(GetWindowRoot(parent), ZString()) {
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(),
                 title.IsEmpty() ? ZString("Wait please...") : title, kDialogWindowFlags, ZPoint(),
                 ZPoint{1, 1}, 0);
    // Must precede BuildLevels, which copies the values into the bars.
    values[0] = initialValue;

    // Without a close button, and with Escape switched off below, the user stops the job through
    // Cancel and its question.
    HelpFlags = (uint8_t)((HelpFlags & ~(kCloseButton | kMaximizeButton | kHelpButton)) | kMinimizeButton);
    flags.closeOnEscape = false;
    flags.popup = false;
    flags.autoSaveState = false;
    flags.resizableFromContent = false;
    flags.resizableByWidth = flags.resizableByHeight = false;
    flags.dragNeedsStyleConsent = false;
    flags.autoMinimumWidth = flags.autoMinimumHeight = true;
    // Untitled: no caption bar, while the window system keeps the title.
    CaptionType = title.IsEmpty() ? kCaptionNone : kCaptionNormal;

    ZLayout::Make<ZOccupyBorderLayout>(this, kWindowBorder, kWindowBorder, kWindowBorder, kWindowBorder);

    cancelButton = new ZButton(this, ZString("cancel"), CreateCaptionPtr(ZString("Cancel"), kIconCancel, 0),
                               ZEventHandler::Make(this, &ZProgressDialog::OnCancelClicked));
    cancelButton->MinClientSize.y = kButtonHeight;
    cancelButton->SetVisible(cancellable);
    // Cancel takes the bottom edge before the statistics panel docks there too, so the order of
    // these calls shapes the window.
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom)->InsertControl(cancelButton);

    BuildStatistics();
    BuildLevels(firstText, minimum, maximum);

    SetLevelCount(count);
    // Restarted after the controls are built, so that building them does not count as elapsed
    // time.
    RestartTiming();
    // The window is measured with the three lines of statistics it shows.
    UpdateStatistics();
}

ZProgressDialog::~ZProgressDialog() {
    // UpdateStyle starts this timer, so it is stopped before the members are destroyed.
    timer.Stop();
}

void ZProgressDialog::BuildStatistics() {
    statisticsContainer = new ZPanel(this, ZString("StatisticsContainer"), false);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom)->InsertControl(statisticsContainer);
    auto* image =
        new ZStatic(statisticsContainer, ZString("image"), CreateMessageIcon(kMessageIconNotice, 0));
    ZLayout::Make<ZSideLayout>(statisticsContainer, ZSideLayout::kLeft)->InsertControl(image);
    statistics = new ZStatic(statisticsContainer, ZString("Statistics"), ZCaptionPtr(ZString(), kOneLine));
    statistics->MinClientSize.x = kStatisticsMinWidth;
    customStatistics =
        new ZStatic(statisticsContainer, ZString("CustomStatistics"), ZCaptionPtr(ZString(), kOneLine));
    ZLayout* row = ZLayout::Make<ZLinearLayout>(statisticsContainer, ZLinearLayout::kHorizontal);
    row->InsertControl(statistics);
    row->InsertControl(customStatistics);
}

void ZProgressDialog::BuildLevels(const ZCaptionPtr& firstText, double minimum, double maximum) {
    ZLayout* column = ZLayout::Make<ZLinearLayout>(this, ZLinearLayout::kVertical);
    // Builds every level up front with the same range; SetLevelCount then only shows or hides
    // them.
    for (int32_t i = 0; i < kMaxLevels; ++i) {
        infos[i] = new ZStatic(this, ZString("info"), i == 0 ? firstText : ZCaptionPtr(ZString(), kOneLine));
        infos[i]->LayoutRatio = Pair{100, 100};
        infos[i]->LayoutBorder = Pair{kInfoBorder, kInfoBorder};
        infos[i]->MinClientSize.y = kInfoMinHeight;
        column->InsertControl(infos[i]);
        bars[i] = new ZProgressBar(this, ZString("progress"), minimum, maximum);
        // Not shown yet: nothing to paint or pump.
        bars[i]->value = values[i];
        bars[i]->LayoutBorder = Pair{kBarBorder, kBarBorder};
        column->InsertControl(bars[i]);
    }
}

void ZProgressDialog::SetLevelCount(int32_t count) {
    // A count of 0 becomes 1, so the first bar, which feeds the statistics, stays shown.
    levelCount = std::clamp(count, 1, kMaxLevels);
    for (int32_t i = 0; i < kMaxLevels; ++i) {
        infos[i]->SetVisible(i < levelCount);
        bars[i]->SetVisible(i < levelCount);
    }
    Restyle();
}

void ZProgressDialog::UpdateStyle() {
    ZGenericControl::UpdateStyle();
    timer.Start(kStatisticsPeriodMs);
    // A restyle comes from the framework's layout (a scale change, a
    // relayout), which must not see the cancellation.
    Refresh(true);
}

void ZProgressDialog::Show() {
    ShowModeless();
    // Painted at once, since the job that follows may keep the message loop waiting.
    PaintNow();
}

// --- Levels ---

void ZProgressDialog::CheckLevel(int32_t level) {
    // The bound is kMaxLevels, not the number shown: a hidden level accepts values, but Refresh
    // leaves it out.
    if (level < 0 || level >= kMaxLevels)
        throw ZException(ZFormat(ZString("Progress level {0} is outside 0 to {1}."), level, kMaxLevels - 1),
                         kZErrInvalidArgument);
}

void ZProgressDialog::CheckCancelled() const {
    // Leaves through the job's own reporting call, so the job must release what it holds during
    // unwinding. While the flag is set, further reports throw too.
    if (cancelled) throw ZException(ZString(), ZString("Processing has been cancelled."), 0);
}

double ZProgressDialog::GetValue(int32_t level) const {
    CheckLevel(level);
    return values[level];
}

void ZProgressDialog::ResetDeeperLevels(int32_t level) {
    // Without this a finished inner bar would keep adding its full fraction, and an outer value of
    // 4 would show as 5.
    for (int32_t j = level + 1; j < levelCount; ++j)
        values[j] = bars[j]->minimum;
}

void ZProgressDialog::SetProgress(double value, int32_t level, bool force) {
    CheckCancelled();
    CheckLevel(level);
    ZProgressBar& bar = *bars[level];
    value = ClampToBar(bar, value);
    // Only the whole job starting again starts the clock again: inner steps
    // start at their minimum all the time.
    if (level == 0 && value == bar.minimum) RestartTiming();
    // Compares with the stored value, as the bar's own includes the inner fraction. An unchanged
    // value paints nothing, even with force, though a level 0 minimum has restarted the clock by
    // then.
    if (std::abs(value - values[level]) < kEpsilon) return;
    values[level] = value;
    ResetDeeperLevels(level);
    Update(force);
}

void ZProgressDialog::AddProgress(double delta, int32_t level, bool force) {
    CheckCancelled();
    // Checked here as well, because values is indexed before SetProgress can test the level.
    CheckLevel(level);
    SetProgress(values[level] + delta, level, force);
}

void ZProgressDialog::SetText(const ZCaptionPtr& text, int32_t level, bool force) {
    CheckCancelled();
    CheckLevel(level);
    // The caption is stored on each call; only the painting waits, on an interval separate from
    // the one in Refresh.
    infos[level]->AssignCaption(text);
    const int64_t now = ZTimer::Now();
    if (!force && !PaintDue(now, lastTextPaint)) return;
    lastTextPaint = now;
    infos[level]->Invalidate();
    FlushInvalidRect();
    FlushMessagesOfThisWindow();
}

void ZProgressDialog::SetLevel(const ZCaptionPtr& text, double minimum, double maximum, double value,
                               int32_t level, bool force) {
    CheckCancelled();
    CheckLevel(level);
    // Uses the new minimum, as the bar still has its old range here.
    if (level == 0 && std::abs(value - minimum) < kEpsilon) RestartTiming();
    SetText(text, level, false);
    ZProgressBar& bar = *bars[level];
    const double clamped = std::max(std::min(value, maximum), minimum);
    // A new range alone counts as a change: 5 is half of 0 to 10 but a quarter of 0 to 20.
    if (std::abs(clamped - values[level]) >= kEpsilon || std::abs(bar.minimum - minimum) >= kEpsilon ||
        std::abs(bar.maximum - maximum) >= kEpsilon) {
        values[level] = clamped;
        bar.minimum = minimum;
        bar.maximum = maximum;
        bar.Invalidate();
        ResetDeeperLevels(level);
    }
    // SetText may have handled messages, so a cancellation confirmed there throws here, after the
    // level has been changed.
    Update(force);
}

// --- Painting and statistics ---

void ZProgressDialog::Update(bool force) {
    CheckCancelled();
    Refresh(force);
}

void ZProgressDialog::Refresh(bool force) {
    // An inner level counts as one unit of the level above. With both ranges 0 to 10 and values 3
    // and 5, the inner fraction 0.5 puts the outer bar at 3.5. The stored 3 stays as it is, so
    // repeated calls do not add the fraction twice.
    double below = 0;
    for (int32_t i = levelCount - 1; i >= 0; --i) {
        ShowBarValue(*bars[i], values[i] + below);
        below = bars[i]->GetFraction();
    }
    UpdateStatistics();
    const int64_t now = ZTimer::Now();
    if (!force && !PaintDue(now, lastProgressPaint)) return;
    // Noted before the messages are handled, so an unforced Refresh they set off finds the
    // interval just begun.
    lastProgressPaint = now;
    PaintNow();
    FlushMessagesOfThisWindow();
}

void ZProgressDialog::RestartTiming() {
    startTime = localSeconds();
}

void ZProgressDialog::UpdateStatistics() {
    double done = bars[0]->GetFraction();
    // Only NaN differs from itself; the clamp below would let it through.
    if (!(done == done)) done = 0;
    done = std::clamp(done, 0.0, 1.0);
    const int64_t elapsed = localSeconds() - startTime;
    ZString estimatedText, remainingText;
    if (done > kMinimumFraction) {
        // Assumes a steady pace: 30 seconds at a quarter done give 120 in all and 90 remaining.
        const auto estimated = (int64_t)((double)elapsed / done);
        estimatedText = FormatDuration(estimated);
        remainingText = FormatDuration(estimated - elapsed);
    }
    // Leaves out kTextSingleLine, since this text has three lines.
    statistics->SetCaption(ZCaptionPtr(ZFormat(ZString("Elapsed: {0}\nEstimated: {1}\nRemaining: {2}"),
                                               FormatDuration(elapsed), estimatedText, remainingText),
                                       kTextCenterV));
    if (!customStatisticsText.IsEmpty())
        customStatistics->SetCaption(ZCaptionPtr(customStatisticsText, kTextCenterV));
}

void ZProgressDialog::OnCancelClicked(ZControlEventArgs&) {
    // An exception thrown here would leave the click handler rather than the job's call, so the
    // flag waits for CheckCancelled.
    if (AskQuestion(this, MessageText(ZString("Are you sure that you want to cancel the operation?")), false))
        cancelled = true;
}
