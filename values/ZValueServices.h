#pragma once
// Services the value types need from higher subsystems, declared here so
// that values/ calls no window or audio code:
// - the entry extras: the panels the frequency and time values add to the
//   window subsystem's value-entry dialog (a note-to-frequency panel, a
//   tempo-sync panel). Until the window subsystem installs its own, a
//   recorder notes the requests.
// - the shape-mix text: how the signal generator names a shape position.
// Both are installed once at start-up, before any value is edited.

#include <vector>

#include "base/ZString.h"

class ZValueEntryDialog;

class ZValueEntryExtras {
public:
    virtual ~ZValueEntryExtras() = default;
    // A panel that turns a note into a frequency within [minHertz, maxHertz].
    virtual void AddNoteToFrequencyPanel(ZValueEntryDialog* dialog, double minHertz, double maxHertz) = 0;
    // A panel that sets a time from a tempo and a note length.
    virtual void AddTempoSyncPanel(ZValueEntryDialog* dialog) = 0;
};

// The stand-in until the window subsystem exists: remembers every request.
class ZRecordingEntryExtras : public ZValueEntryExtras {
public:
    enum Kind { kNoteToFrequency, kTempoSync };
    struct Request {
        Kind kind;
        ZValueEntryDialog* dialog;
        double minHertz;
        double maxHertz;
    };

    void AddNoteToFrequencyPanel(ZValueEntryDialog* dialog, double minHertz, double maxHertz) override {
        requests.push_back({kNoteToFrequency, dialog, minHertz, maxHertz});
    }
    void AddTempoSyncPanel(ZValueEntryDialog* dialog) override {
        requests.push_back({kTempoSync, dialog, 0.0, 0.0});
    }

    std::vector<Request> requests;
};

// The installed extras (the recorder until SetValueEntryExtras is called).
ZValueEntryExtras& GetValueEntryExtras();
// Installs extras that outlive every later call; null brings the recorder back.
void SetValueEntryExtras(ZValueEntryExtras* extras);
// The recorder that stands in while nothing else is installed.
ZRecordingEntryExtras& GetRecordingEntryExtras();

// Names a signal-generator shape position (0 to 15).
using ZShapeMixFormatter = ZString (*)(double shape);
// Null until the signal generator installs its formatter.
ZShapeMixFormatter GetShapeMixFormatter();
void SetShapeMixFormatter(ZShapeMixFormatter formatter);
