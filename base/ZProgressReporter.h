#pragma once
// ZProgressReporter: lets long operations report a status text and a
// progress value without knowing how they are shown.
//
// The displays (a progress window, a status caption control, a progress bar)
// live in the GUI layers above; this library knows them only through the
// small service interfaces below, which those layers implement.

#include <cstdint>

#include "base/ZString.h"

// Captions built by the reporter: one line, centred vertically.
constexpr int32_t kZProgressCaptionAlignment = 24;

// What GetProgressTarget hands out: a window or control that can parent
// questions asked during the operation.
class ZProgressTarget {
public:
    virtual ~ZProgressTarget() = default;
};

// A progress window with levels; the reporter drives level 0.
class ZProgressWindowService : public virtual ZProgressTarget {
public:
    // Caption and range of a level. Throws "Processing has been cancelled."
    // when its Cancel button was pressed in a cancellable window.
    virtual void SetLevelProgress(int32_t level, const ZString& caption, int32_t alignment, double minimum,
                                  double maximum, double value) = 0;
    // The level's value, clamped to its range.
    virtual void SetProgress(int32_t level, double value) = 0;
    virtual void SetText(int32_t level, const ZString& caption, int32_t alignment, bool force) = 0;
    virtual void AddProgress(int32_t level, double amount) = 0;
};

// A caption control that shows the status text.
class ZStatusCaptionService {
public:
    virtual ~ZStatusCaptionService() = default;
    // Assigns the caption without repainting.
    virtual void AssignCaption(const ZString& caption, int32_t alignment) = 0;
    // Marks the control for repainting and lets its window process the
    // pending messages, which paints it.
    virtual void Repaint() = 0;
};

// A progress bar.
class ZProgressBarService : public virtual ZProgressTarget {
public:
    virtual void SetRange(double minimum, double maximum, double value, bool force) = 0;
    virtual void SetValue(double value, bool force) = 0;
    virtual void AddValue(double amount) = 0;
};

// The system's millisecond clock (monotonic).
uint64_t GetMillisecondClock();

class ZProgressReporter {
public:
    // Repaints of the status control at most this often unless forced.
    static constexpr uint64_t kRepaintIntervalMs = 100;

    void SetText(const ZString& text, bool force);
    void Update(const ZString& text, double minimum, double maximum, double value, bool force);
    void SetProgress(double value, bool force);
    void SetLevelText(const ZString& text, bool force);
    void AddProgress(double amount, bool force);
    // The progress window, else the progress bar; throws "Error retrieving
    // progress control." when neither is set.
    ZProgressTarget* GetProgressTarget() const;

    ZProgressWindowService* progressWindow = nullptr;
    ZStatusCaptionService* statusControl = nullptr;
    ZProgressBarService* progressBar = nullptr;
    // Clock reading of the last repaint of the status control.
    uint64_t lastRepaint = 0;
    // The clock read by the throttle; replaceable so that tests control time.
    uint64_t (*clock)() = &GetMillisecondClock;
};
