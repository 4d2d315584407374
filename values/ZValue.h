#pragma once
// ZValue and ZParameterValue: the editable setting behind every control, with
// its name, range, steps, default, text forms and normalised position.
//
// Controls, presets and editors talk only to ZParameterValue; the concrete
// types are the integer, floating and enumerated values of this folder. A
// value either holds its number itself or shares an outside variable of its
// owner through a ZValueRef.

#include <cstdint>

#include "base/ZCaption.h"
#include "base/ZCharSet.h"
#include "base/ZString.h"

class ZXMLItem;
// The window subsystem's value-entry dialog; values only pass it on to the
// entry extras (values/ZValueServices.h).
class ZValueEntryDialog;

// A number that its value object either holds itself or shares with an
// outside variable. `target` is where the number lives.
template <class T> class ZValueRef {
public:
    // Holds 0, not valid.
    ZValueRef() : value(), target(&value), valid(false) {}
    // Holds the given number, valid.
    explicit ZValueRef(T initial) : value(initial), target(&value), valid(true) {}
    // Shares the variable (which must outlive every value bound to it).
    static ZValueRef Share(T* variable) {
        ZValueRef r;
        r.target = variable;
        return r;
    }
    ZValueRef(const ZValueRef& other) { BindTo(other); }
    ZValueRef& operator=(const ZValueRef& other) {
        if (this != &other) BindTo(other);
        return *this;
    }

    bool HoldsOwn() const { return target == &value; }
    T Get() const { return *target; }
    void Set(T v) { *target = v; }

    // A reference that held its own number keeps holding one (copied when
    // valid); one that shared keeps sharing the same variable.
    void BindTo(const ZValueRef& other) {
        valid = other.valid;
        if (other.HoldsOwn()) {
            value = other.valid ? other.value : T();
            target = &value;
        } else {
            value = T();
            target = other.target;
        }
    }

    T value;
    T* target;
    bool valid;
};

// What a value saves into or loads from: bit 0 of flags set = save.
struct ZValueExchange {
    static constexpr int32_t kSave = 1;
    int32_t flags = 0;
    ZXMLItem* item = nullptr;

    bool IsSaving() const { return (flags & kSave) != 0; }
};

// Objects other services hang on a value; a value deletes one it owns.
class ZValueAttachment {
public:
    virtual ~ZValueAttachment() = default;
};

class ZValue {
public:
    static constexpr int32_t kAttachmentNone = 0;
    static constexpr int32_t kAttachmentObject = 2;

    ZValue() = default;
    ZValue(const ZValue&) = delete;
    ZValue& operator=(const ZValue&) = delete;
    virtual ~ZValue();

    // The value as text for saving, at full precision.
    virtual ZString ToStoredText() const { return ZString(); }
    virtual void FromStoredText(const ZString& text) { (void)text; }
    // Back to the default; true when the value changed.
    virtual bool ResetToDefault() = 0;
    virtual bool IsDefault() const { return false; }
    // Saves the value as the attribute `name` of the record's item (nothing
    // at the default), or loads it from there (the default when absent).
    virtual void Exchange(const ZValueExchange& exchange);

    // The element's "id" attribute, when present, becomes the name.
    void LoadId(ZXMLItem& element);

    // Hangs an object on the value; one held before is released first.
    void Attach(ZValueAttachment* object, bool owns);
    ZValueAttachment* GetAttachment() const { return attachment; }

    ZShortString name{"value"};
    int32_t attachmentKind = kAttachmentNone;
    ZValueAttachment* attachment = nullptr; // deleted with the value when attachmentOwned
    bool attachmentOwned = false;
    // Few enough distinct values to be offered in a menu or clicked through.
    bool discrete = true;

private:
    void ReleaseAttachment();
};

// While one stands on this thread, the step captions an enumeration makes lie
// in chunks of their own: a window that asks for thousands in a row and lets
// them all go together then costs no heap call for each. A caption kept on its
// own would keep its whole chunk, so nothing else asks for them that way.
class ZStepCaptionsInChunks {
public:
    ZStepCaptionsInChunks() { ++depth_; }
    ~ZStepCaptionsInChunks() { --depth_; }
    ZStepCaptionsInChunks(const ZStepCaptionsInChunks&) = delete;
    ZStepCaptionsInChunks& operator=(const ZStepCaptionsInChunks&) = delete;
    static bool Active() { return depth_ > 0; }

private:
    static thread_local int32_t depth_;
};

// The alignment of every caption a value makes.
constexpr int32_t kValueCaptionAlignment = 24;

class ZParameterValue : public ZValue {
public:
    // Loads, then clamps.
    void Exchange(const ZValueExchange& exchange) override;

    // Reads the layout element's attributes; starts with LoadId.
    virtual void LoadXML(ZXMLItem& element) = 0;
    // What the value-entry dialog lets the user type.
    virtual const ZCharSet* GetInputFilter() const = 0;
    virtual ZString GetText() const { return FormatValue(); }
    virtual ZString FormatValue() const = 0;
    virtual ZCaptionPtr GetCaption() const { return ZCaptionPtr(GetText(), kValueCaptionAlignment); }
    // Parses typed text; false when it does not parse or nothing changed.
    virtual bool SetFromText(const ZString& text) = 0;
    virtual void AttachEntryExtras(ZValueEntryDialog* dialog) { (void)dialog; }
    virtual void Clamp() = 0;
    virtual bool Step(int32_t count, int32_t level) = 0;
    // A delta in quarter steps: a wheel notch is 4, a cursor key 1 or 10.
    virtual bool Nudge(int32_t delta) = 0;
    virtual bool SetFromTapInterval(double seconds) {
        (void)seconds;
        return false;
    }
    // The curve between the linear fraction of the range and the position.
    virtual double LinearToPosition(double fraction) const { return fraction; }
    virtual double PositionToLinear(double position) const { return position; }
    virtual void PositionsToLinearD(double* values, int32_t count) const { (void)values, (void)count; }
    virtual void PositionsToLinearF(float* values, int32_t count) const { (void)values, (void)count; }
    virtual double ValueToPosition(double value) const = 0;
    virtual double GetPosition() const = 0;
    virtual double GetDisplayPosition() const { return GetPosition(); }
    virtual bool SetPosition(double position) = 0;
    // The text the value would show at that position; the value stays.
    virtual ZString NormalizedToText(double position) const = 0;
    virtual ZCaptionPtr NormalizedToCaption(double position) const {
        return ZCaptionPtr(NormalizedToText(position), kValueCaptionAlignment);
    }
    // The position typed text would give (0 when it does not parse).
    virtual double TextToNormalized(const ZString& text) const = 0;
    virtual double GetOriginPosition() const = 0;
    virtual int32_t GetItemCount() const = 0;
    virtual ZCaptionPtr GetItemCaption(int32_t index) const;
    virtual bool SetItem(int32_t index);
    virtual int32_t GetMenuColumns() const { return 0; }

protected:
    // index / (n - 1), or 0 when fewer than two items.
    double ItemPosition(int32_t index) const;
};
