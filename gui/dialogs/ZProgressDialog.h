#pragma once
// ZProgressDialog: the window that long operations on the GUI thread show
// while they work. Up to four nested levels, each an information text above
// a bar (level 0 the whole job, each deeper level one step of the level
// above it), an optional "Cancel" button and a line of elapsed, estimated
// and remaining time.
//
// The dialog is modeless: the caller shows it and calls its setters from its
// own loop. The setters repaint the window and let the window system process
// its pending messages at most every 100 ms (progress and text each on their
// own throttle, on the timers' clock), so the window stays responsive and
// Cancel can be pressed while the work runs. Cancel asks first; once the
// user confirms, every later setter and CheckCancelled throw "Processing has
// been cancelled.", which the caller lets end its work.

#include <cstdint>

#include "base/ZCaption.h"
#include "base/ZString.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"

class ZButton;
class ZPanel;
class ZProgressBar;
class ZStatic;

class ZProgressDialog : public ZGenericControl {
public:
    static constexpr int32_t kMaxLevels = 4;
    static constexpr int64_t kPaintIntervalMs = 100;
    static constexpr int32_t kStatisticsPeriodMs = 1000;
    // Value changes smaller than this are no change.
    static constexpr double kEpsilon = 1e-10;

    // Every bar gets the range; level 0 starts at the initial value, the
    // others at 0. The level count is clamped to 1..4. An empty title gives
    // a window without a caption bar (the window system still calls it
    // "Wait please...").
    ZProgressDialog(ZControl* parent, const ZCaptionPtr& firstText, double minimum, double maximum,
                    double initialValue, bool cancellable, int32_t levelCount, const ZString& title);
    ~ZProgressDialog() override;

    // The base's restyle, the statistics timer (re)started and the bars
    // shown. It runs inside the framework's layout, so it never throws the
    // cancellation: the next setter does.
    void UpdateStyle() override;

    // Shows the window without a modal loop and paints it at once.
    void Show();

    // Each setter first throws when cancellation was confirmed, and throws a
    // ZException for a level outside 0..3.
    // The level's value, clamped to its bar's range; a change of at least
    // 1e-10 resets the deeper levels and updates. Setting level 0 to its
    // minimum restarts the timing.
    void SetProgress(double value, int32_t level = 0, bool force = false);
    void AddProgress(double delta, int32_t level = 0, bool force = false);
    // The level's text, painted at once when forced or when the last text
    // paint lies 100 ms back; else with the next repaint.
    void SetText(const ZCaptionPtr& text, int32_t level = 0, bool force = false);
    // Text, range and value of a level in one call; always updates.
    void SetLevel(const ZCaptionPtr& text, double minimum, double maximum, double value, int32_t level,
                  bool force = false);
    // Shows levels 0..count-1 (count clamped to 1..4) and relays the window out.
    void SetLevelCount(int32_t count);
    int32_t GetLevelCount() const { return levelCount; }
    void CheckCancelled() const;
    bool IsCancelled() const { return cancelled; }
    double GetValue(int32_t level) const;

    // The bars from the levels' values (each showing its share of the level
    // below it), the statistics, then the throttled paint and message round.
    void Update(bool force);
    void RestartTiming();
    void UpdateStatistics();

    ZButton* cancelButton = nullptr;
    ZPanel* statisticsContainer = nullptr;
    ZStatic* statistics = nullptr;
    ZStatic* customStatistics = nullptr;
    ZProgressBar* bars[kMaxLevels] = {};
    ZStatic* infos[kMaxLevels] = {};
    // Shown beside the statistics when not empty.
    ZString customStatisticsText;
    // Seconds of local time, for the statistics; tests set their own clock.
    int64_t (*localSeconds)() = &LocalSeconds;

    static int64_t LocalSeconds();

private:
    class StatisticsTimer : public ZTimer {
    public:
        explicit StatisticsTimer(ZProgressDialog& owner) : owner_(owner) {}
        void OnTimer() override { owner_.UpdateStatistics(); }

    private:
        ZProgressDialog& owner_;
    };

    void BuildStatistics();
    void BuildLevels(const ZCaptionPtr& firstText, double minimum, double maximum);
    // Update without the cancellation check.
    void Refresh(bool force);
    void ResetDeeperLevels(int32_t level);
    // A ZException for a level outside the four bars.
    static void CheckLevel(int32_t level);
    void OnCancelClicked(ZControlEventArgs& args);

    StatisticsTimer timer{*this};
    int32_t levelCount = 1;
    int64_t startTime = 0;
    double values[kMaxLevels] = {};
    bool cancelled = false;
    int64_t lastProgressPaint = 0;
    int64_t lastTextPaint = 0;
};
