/*
 * Passes texts and values from a long operation to up to three displays, each skipped when its
 * pointer is null. SetText assigns the caption on every call but spaces out the repaints; Update
 * and SetLevelText go through it before they turn to the window. The displays are held by plain
 * pointers, so they must stay alive while set here.
 */
#include "base/ZProgressReporter.h"

#include <ctime>

#include "base/ZException.h"

uint64_t GetMillisecondClock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

void ZProgressReporter::SetText(const ZString& text, bool force) {
    if (!statusControl) return;
    statusControl->AssignCaption(text, kZProgressCaptionAlignment);
    uint64_t now = clock();
    // The distance is taken in either direction, so a clock that reads below lastRepaint cannot
    // wrap the unsigned subtraction: 950 after 1000 gives 50, and an unforced repaint is skipped.
    uint64_t elapsed = now >= lastRepaint ? now - lastRepaint : lastRepaint - now;
    if (!force && elapsed < kRepaintIntervalMs) return;
    lastRepaint = now;
    statusControl->Repaint();
}

void ZProgressReporter::Update(const ZString& text, double minimum, double maximum, double value,
                               bool force) {
    SetText(text, force);
    // SetLevelProgress may throw on cancellation; the status text is then already assigned and the
    // bar stays unchanged.
    if (progressWindow)
        progressWindow->SetLevelProgress(0, text, kZProgressCaptionAlignment, minimum, maximum, value);
    if (progressBar) progressBar->SetRange(minimum, maximum, value, force);
}

void ZProgressReporter::SetProgress(double value, bool force) {
    if (progressWindow) progressWindow->SetProgress(0, value);
    if (progressBar) progressBar->SetValue(value, force);
}

void ZProgressReporter::SetLevelText(const ZString& text, bool force) {
    SetText(text, force);
    if (progressWindow) progressWindow->SetText(0, text, kZProgressCaptionAlignment, force);
}

void ZProgressReporter::AddProgress(double amount, bool /*force*/) {
    if (progressWindow) progressWindow->AddProgress(0, amount);
    if (progressBar) progressBar->AddValue(amount);
}

ZProgressTarget* ZProgressReporter::GetProgressTarget() const {
    if (progressWindow) return progressWindow;
    if (progressBar) return progressBar;
    throw ZException(ZString("Error retrieving progress control."), kZErrGeneral);
}
