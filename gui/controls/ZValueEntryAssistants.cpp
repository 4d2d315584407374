/*
 * Adds helper controls under the edit field of the value-entry dialog: a piano with a tuning value
 * and octave buttons for frequencies, a list of note lengths with a tap button for times. The
 * dialog's edit text is the link between them: the frequency side parses it to find the current
 * pitch, and the results of both go back as new text through WriteOwnerText. The tempo is one
 * number shared by the whole program, read whenever a note length is picked.
 * InstallValueEntryAssistants has to run before a value attaches its extras, as
 * ZValueControl::EnterValueByText does.
 */
#include "gui/controls/ZValueEntryAssistants.h"

#include <atomic>
#include <cmath>

#include "base/ZFormatter.h"
#include "base/ZQuantity.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZItemListControl.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZPianoControl.h"
#include "gui/controls/ZValueEntryDialog.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZLayout.h"
#include "values/ZEnumValue.h"
#include "values/ZUnitValues.h"

namespace {

// Relaxed access is enough because the number stands alone: no other data is published along with
// it.
std::atomic<double> globalTempo{120.0};

constexpr double kLowestTypedHertz = 1e-5;
constexpr double kHighestTypedHertz = 20000.0;
constexpr int32_t kTapFontIndex = 4;
constexpr int32_t kTapMinimumWidth = 150;
constexpr int32_t kSyncColumns = 3;

// The octave buttons keep their direction here in their attachment table.
constexpr int32_t kDirectionTag = 0;

// The flags both assistants share: no tab stop, no repaint on focus, drawn
// by nothing of their own, help from the dialog.
void SetAssistantFlags(ZControl& assistant) {
    assistant.flags.tabStop = false;
    assistant.flags.noRepaintOnFocus = true;
    assistant.ControlType = 0;
    assistant.flags.helpRoot = true;
    assistant.flags.useParentHelp = true;
}

// A row along the bottom of the area, holding the control.
ZLayout* AddBottomRow(ZControl* area, ZControl* control) {
    ZLayout* row = ZLayout::Make<ZSideLayout>(area, ZSideLayout::kBottom);
    row->layoutSpace = 0;
    if (control) row->InsertControl(control);
    return row;
}

void WriteOwnerText(ZValueEntryDialog* owner, const ZString& text) {
    if (owner && owner->edit) owner->edit->SetText(text);
}

} // namespace

double GetGlobalTempo() {
    return globalTempo.load(std::memory_order_relaxed);
}

void SetGlobalTempo(double beatsPerMinute) {
    globalTempo.store(beatsPerMinute, std::memory_order_relaxed);
}

// --- ZTapTimer ---

bool ZTapTimer::Tap() {
    return Tap((uint32_t)ZTimer::Now());
}

bool ZTapTimer::Tap(uint32_t now) {
    // The distance either way round the 32-bit clock.
    const uint32_t ahead = now - last;
    // The unsigned difference survives the clock's wrap: last = 4294967290 and now = 4 give ahead
    // = 10. A time slightly before last makes ahead huge, so the distance is then taken the other
    // way.
    const uint32_t gap = ahead <= UINT32_MAX / 2 ? ahead : last - now;
    if (started && gap <= kRunGap) {
        // Taps at 1000, 1500 and 2000 give count = 2 and a mean of (2000 - 1000) / 2 = 500 ms. A
        // bounce adds no interval, yet last still moves to it below.
        if (gap >= kBounceGap) ++count;
    } else {
        first = now;
        count = 0;
    }
    started = true;
    last = now;
    return count > 0;
}

// --- ZNoteFrequencyAssistant ---

ZNoteFrequencyAssistant::ZNoteFrequencyAssistant(ZValueEntryDialog* owner, double lowestHertz,
                                                 double highestHertz)
    : ZControl(owner->GetAssistantArea(), ZString("NoteToFrequency")), lowest(lowestHertz),
      highest(highestHertz), owner(owner) {
    SetAssistantFlags(*this);
    ZControl* area = owner->GetAssistantArea();

    piano = new ZPianoControl(this, ZString("Piano"), ZPianoControl::kBorderButtons);
    piano->centerSelectedKey = true;
    SetClientControl(piano);
    piano->keyClicked.Connect(this, &ZNoteFrequencyAssistant::OnKeyClicked);
    // Runs before the tuning value exists, so GetTuning falls back to 440, the same number the
    // value starts with.
    MarkKeyOfFrequency();

    AddBottomRow(area, this);

    AddBottomRow(area, nullptr);
    // The button made next owns this value; the pointer kept here is only good while the button
    // holds it.
    tuning = new ZFrequencyValue(ZValueRef<double>(440.0), 400.0, 480.0);
    auto* button = new ZValueButton(area, ZString("Tuning"), tuning, true);
    tuningButton = button;
    AddLabeledControl(area, ZCaptionPtr("Tuning"), button);

    static const struct {
        const char* name;
        int32_t direction;
    } octaves[] = {{"Octave down", -1}, {"Octave up", +1}};
    for (const auto& o : octaves) {
        const ZString name = ZString::FromNarrow(o.name);
        auto* octave = new ZButton(area, name, ZCaptionPtr(name),
                                   ZEventHandler::Make(this, &ZNoteFrequencyAssistant::OnOctave));
        octave->attachments.SetValue(kDirectionTag, o.direction);
        // Takes whichever layout the area lists last at this moment, so a layout added to the area
        // further up changes where the octave buttons land.
        area->Layouts.back()->InsertControl(octave);
    }
    owner->Repaint();
}

ZNoteFrequencyAssistant::~ZNoteFrequencyAssistant() = default;

double ZNoteFrequencyAssistant::GetFrequency() const {
    const double hertz = owner && owner->edit ? ParseFrequency(owner->edit->GetTextRef()) : 0.0;
    // Written as a negated comparison so that NaN ends up at the lower bound too. The result is
    // always above zero, which the logarithm in MarkKeyOfFrequency relies on.
    if (!(hertz >= kLowestTypedHertz)) return kLowestTypedHertz;
    return hertz < kHighestTypedHertz ? hertz : kHighestTypedHertz;
}

double ZNoteFrequencyAssistant::GetTuning() const {
    return tuning ? tuning->Get() : 440.0;
}

void ZNoteFrequencyAssistant::MarkKeyOfFrequency() {
    // With the tuning at 440, 880 Hz gives ln 2 * 17.3123 + 69 = 81, twelve keys above the
    // reference. The limits of GetFrequency reach past the keyboard, 20000 Hz giving 135, hence
    // the clamp to 0..127 before the cast.
    const double k = std::round(std::log(GetFrequency() / GetTuning()) * kKeysPerLn + kReferenceKey);
    const int32_t key = k < 0 ? 0 : k > 127 ? 127 : (int32_t)k;
    piano->BindSelectedKey(ZValueRef<int32_t>(key), true);
    piano->flags.enableSaveState = false;
}

void ZNoteFrequencyAssistant::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    // Marked last, so that the key follows the edit text whatever the base has restored.
    MarkKeyOfFrequency();
}

void ZNoteFrequencyAssistant::WriteFrequency(double hertz) {
    WriteOwnerText(owner, ZFormat("{0.4}", hertz));
}

void ZNoteFrequencyAssistant::OnKeyClicked(ZNotifyEventArgs& args) {
    (void)args;
    const int32_t key = piano->selectedKey.Get();
    // The inverse of the formula in MarkKeyOfFrequency: key 81 gives 440 * 2 = 880 Hz, key 60
    // about 261.63 Hz.
    WriteFrequency(GetTuning() * std::exp2((key - kReferenceKey) / 12.0));
}

void ZNoteFrequencyAssistant::OnOctave(ZControlEventArgs& args) {
    // Buttons name themselves as the sender.
    auto* sender = static_cast<ZButton*>(args.sender);
    const intptr_t direction = sender ? sender->attachments.GetValue(kDirectionTag) : 0;
    const double hertz = GetFrequency();
    WriteFrequency(direction > 0 ? hertz * 2 : hertz * 0.5);
}

// --- ZTempoSyncAssistant ---

const char* const ZTempoSyncAssistant::kNoteLengthNames[kNoteLengthCount] = {
    "1/128 T", "1/128",  "1/128 D", "1/64 T", "1/64",  "1/64 D", "1/32 T", "1/32",  "1/32 D", "1/16 T",
    "1/16",    "1/16 D", "1/8 T",   "1/8",    "1/8 D", "1/4 T",  "1/4",    "1/4 D", "1/2 T",  "1/2",
    "1/2 D",   "1 T",    "1",       "1 D",    "2 T",   "2",      "2 D",    "4 T",   "4",      "4 D",
    "8 T",     "8",      "8 D",     "16 T",   "16",    "16 D",   "32 T",   "32",    "32 D"};

// The names run in threes, triplet, plain, dotted, and each group of three doubles the length.
// Index 16 ("1/4") has 16 / 3 = 5, so c = 128 / 32 = 4, and the remainder 1 leaves it plain. A
// change to the order of kNoteLengthNames has to be matched here.
double ZTempoSyncAssistant::NoteLengthMilliseconds(int32_t index, double beatsPerMinute) {
    double c = 128.0 / std::exp2(index / 3);
    if (index % 3 == 0) c *= 1.5;
    if (index % 3 == 2) c *= 2.0 / 3.0;
    // 240000 ms are four beats at one beat per minute, a whole note. At tempo 120 "1/4" takes
    // 240000 / (4 * 120) = 500 ms, "1/4 T" with c = 6 about 333.3 and "1/4 D" 750. The tempo must
    // not be 0; OnSyncChange checks that.
    return 240000.0 / (c * beatsPerMinute);
}

ZTempoSyncAssistant::ZTempoSyncAssistant(ZValueEntryDialog* owner)
    : ZControl(owner->GetAssistantArea(), ZString("NoteToFrequency")), owner(owner) {
    SetAssistantFlags(*this);

    ZLayout* row = AddBottomRow(this, nullptr);
    auto* noteLength =
        new ZEnumValue(ZValueRef<int32_t>(kInitialNoteLength), kNoteLengthCount, kNoteLengthNames);
    syncList = new ZItemListControl(this, ZString("Sync"), noteLength, true, true);
    syncList->gridLayout = true;
    syncList->columns = kSyncColumns;
    AddLabeledControl(this, ZCaptionPtr("Sync"), syncList);
    // The constructor writes no text itself, so the dialog keeps its prefilled value until a note
    // length is picked or tapped.
    syncList->OnChange().Connect(this, &ZTempoSyncAssistant::OnSyncChange);

    tapButton = new ZButton(this, ZString("Tap"), ZCaptionPtr("Tap"),
                            ZEventHandler::Make(this, &ZTempoSyncAssistant::OnTap));
    row->InsertControl(tapButton);
    tapButton->LayoutRatio.x = 0;
    tapButton->MinClientSize.x = kTapMinimumWidth;
    tapButton->FontIndex = kTapFontIndex;

    AddBottomRow(owner->GetAssistantArea(), this);
    owner->Repaint();
}

ZTempoSyncAssistant::~ZTempoSyncAssistant() = default;

void ZTempoSyncAssistant::OnSyncChange(ZNotifyEventArgs& args) {
    (void)args;
    // Read at each pick: a later change of the global tempo leaves text already written as it is.
    const double tempo = GetGlobalTempo();
    const int32_t index = syncList->GetSelected();
    // No tempo (or none yet: 0) has no note lengths.
    if (!(tempo > 0) || index < 0 || index >= kNoteLengthCount) return;
    WriteOwnerText(owner, ZFormat("{0.4}", NoteLengthMilliseconds(index, tempo)));
}

void ZTempoSyncAssistant::OnTap(ZControlEventArgs& args) {
    (void)args;
    // The first tap of a run has no interval yet and leaves the text alone. From the second on,
    // each tap writes the mean of the whole run, so the figure steadies as tapping goes on.
    if (!tapTimer.Tap()) return;
    WriteOwnerText(owner, ZFormat("{0} ms", (int64_t)tapTimer.GetInterval()));
}

// --- The installed extras ---

void ZValueEntryAssistants::AddNoteToFrequencyPanel(ZValueEntryDialog* dialog, double minHertz,
                                                    double maxHertz) {
    // The pointer is not kept because the constructor makes the assistant a child of the dialog's
    // area. That constructor uses dialog and area unchecked, so both are tested here.
    if (dialog && dialog->GetAssistantArea()) new ZNoteFrequencyAssistant(dialog, minHertz, maxHertz);
}

void ZValueEntryAssistants::AddTempoSyncPanel(ZValueEntryDialog* dialog) {
    if (dialog && dialog->GetAssistantArea()) new ZTempoSyncAssistant(dialog);
}

void InstallValueEntryAssistants() {
    // Static because only its address is handed over, and it must stay valid for as long as the
    // extras are in use.
    static ZValueEntryAssistants assistants;
    // Called ahead of each typed entry: once other extras are in place the comparison fails and
    // they stay.
    if (&GetValueEntryExtras() == &GetRecordingEntryExtras()) SetValueEntryExtras(&assistants);
}
