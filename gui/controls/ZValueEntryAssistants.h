#pragma once
// The assistants of typed value entry: what the value types ask to add below
// the edit field of the value-entry dialog. A frequency gets a piano keyboard
// with a tuning reference and octave buttons, a time a list of note lengths
// at the global tempo and a tap button. Both write their result as text into
// the dialog's edit field, which the dialog then reads like typed text.

#include <cstdint>

#include "gui/tree/ZControl.h"
#include "values/ZValueServices.h"

class ZButton;
class ZFrequencyValue;
class ZItemListControl;
class ZPianoControl;
class ZValueEntryDialog;

// The tempo note lengths are measured against, in beats per minute (120
// until set); a negative tempo turns the note lengths off.
double GetGlobalTempo();
void SetGlobalTempo(double beatsPerMinute);

// Taps on the window system's millisecond clock: taps up to 2 s apart make a
// run, a longer pause starts a new one, and taps closer than 10 ms count once.
class ZTapTimer {
public:
    static constexpr uint32_t kRunGap = 2000;
    static constexpr uint32_t kBounceGap = 10;

    // A tap now; true when the run has at least one interval.
    bool Tap();
    // A tap at the time (milliseconds).
    bool Tap(uint32_t now);
    // The run's mean interval in whole milliseconds; 0 without one.
    uint32_t GetInterval() const { return count > 0 ? (last - first) / (uint32_t)count : 0; }

    uint32_t last = 0;
    uint32_t first = 0;
    int32_t count = 0; // intervals of the run
    // Clear until the first tap: without it a tap within 2 s of the clock's
    // start would measure an interval from time 0.
    bool started = false;
};

// The piano under a frequency's edit field: the key nearest to the typed
// frequency is marked, a clicked key writes its frequency, the octave
// buttons halve or double the typed one.
class ZNoteFrequencyAssistant : public ZControl {
public:
    // Key 69 is the tuning reference; 12 / ln 2 keys per natural log unit.
    static constexpr int32_t kReferenceKey = 69;
    static constexpr double kKeysPerLn = 17.31234049066756;

    // Builds itself, the "Tuning" value button and the octave buttons into
    // the owner's assistant area.
    ZNoteFrequencyAssistant(ZValueEntryDialog* owner, double lowestHertz, double highestHertz);
    ~ZNoteFrequencyAssistant() override;

    // The owner's edit text as hertz ("kHz" in any case multiplies by 1000),
    // within 1e-5 to 20000.
    double GetFrequency() const;
    // The tuning reference in hertz (440 until the user changes it).
    double GetTuning() const;
    // Marks the key nearest to the typed frequency.
    void MarkKeyOfFrequency();
    // The base's state, then the key of the typed frequency marked.
    void LoadState(ZXMLItem& element) override;

    ZPianoControl* GetPiano() const { return piano; }
    ZControl* GetTuningButton() const { return tuningButton; }

    double lowest, highest;

private:
    void OnKeyClicked(ZNotifyEventArgs& args);
    void OnOctave(ZControlEventArgs& args);
    void WriteFrequency(double hertz);

    ZValueEntryDialog* owner;
    ZPianoControl* piano = nullptr;    // child and client control, owned by the tree
    ZControl* tuningButton = nullptr;  // in the owner's area, owned by the tree
    ZFrequencyValue* tuning = nullptr; // the tuning button's value (it owns it)
};

// The note lengths under a time's edit field, and a tap button.
class ZTempoSyncAssistant : public ZControl {
public:
    static constexpr int32_t kNoteLengthCount = 39;
    static constexpr int32_t kInitialNoteLength = 16; // "1/4"
    static const char* const kNoteLengthNames[kNoteLengthCount];

    explicit ZTempoSyncAssistant(ZValueEntryDialog* owner);
    ~ZTempoSyncAssistant() override;

    // Milliseconds of the note length at the tempo: 240000 / (c x tempo)
    // with c the length's divisor (x 1.5 for triplets, x 2/3 dotted).
    static double NoteLengthMilliseconds(int32_t index, double beatsPerMinute);

    ZItemListControl* GetSyncList() const { return syncList; }
    ZButton* GetTapButton() const { return tapButton; }

    ZTapTimer tapTimer;

private:
    void OnSyncChange(ZNotifyEventArgs& args);
    void OnTap(ZControlEventArgs& args);

    ZValueEntryDialog* owner;
    ZItemListControl* syncList = nullptr; // children, owned by the tree
    ZButton* tapButton = nullptr;
};

// The extras the value types ask for, as the window subsystem builds them.
class ZValueEntryAssistants : public ZValueEntryExtras {
public:
    void AddNoteToFrequencyPanel(ZValueEntryDialog* dialog, double minHertz, double maxHertz) override;
    void AddTempoSyncPanel(ZValueEntryDialog* dialog) override;
};

// Installs the assistants unless extras other than the stand-in recorder
// are installed already.
void InstallValueEntryAssistants();
