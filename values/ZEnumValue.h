#pragma once
// Enumerated values: the index of one entry of a list of names, read and
// written by name so that layouts, presets and settings hold names.
//
// ZEnumValue takes its names from its owner (any text picks the first entry
// it equals); ZNamedEnumValue is one of the fixed lists of values/ZNameLists.h,
// whose lookup never fails (an unknown name gives the list's fallback).

#include <cstdint>

#include "values/ZNameLists.h"
#include "values/ZValue.h"

class ZEnumValueBase : public ZParameterValue {
public:
    int32_t Get() const { return ref.Get(); }
    // The name of an entry; empty outside the list.
    ZString NameAt(int32_t index) const;

    ZString ToStoredText() const override { return GetText(); }
    void FromStoredText(const ZString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() const override { return Get() == defaultIndex; }

    const ZCharSet* GetInputFilter() const override { return &AllCharacters; }
    ZString FormatValue() const override { return NameAt(Get()); }
    bool SetFromText(const ZString& text) override;
    void Clamp() override;
    // Moves count entries; the level is ignored.
    bool Step(int32_t count, int32_t level) override;
    bool Nudge(int32_t delta) override;
    // Enumerations are positioned by index, not by value.
    double ValueToPosition(double value) const override {
        (void)value;
        return 0.0;
    }
    double GetPosition() const override;
    bool SetPosition(double position) override;
    ZString NormalizedToText(double position) const override { return NameAt(IndexAt(position)); }
    double GetOriginPosition() const override { return 0.0; }
    int32_t GetItemCount() const override { return count; }
    ZCaptionPtr GetItemCaption(int32_t index) const override;
    bool SetItem(int32_t index) override;

    int32_t count;
    int32_t defaultIndex = 0;
    ZValueRef<int32_t> ref;
    const char* const* names;

protected:
    ZEnumValueBase(const ZValueRef<int32_t>& given, int32_t entries, const char* const* entryNames);
    // The index a text names; false when it names none.
    virtual bool FindIndex(const ZString& text, int32_t& index) const = 0;
    // The entry SetPosition would choose.
    int32_t IndexAt(double position) const;
    // Stores without clamping; true when the index changed.
    bool Store(int32_t index);
    bool AddClamped(int64_t entries);
};

class ZEnumValue : public ZEnumValueBase {
public:
    // names: count 8-bit texts that outlive the value.
    ZEnumValue(const ZValueRef<int32_t>& ref, int32_t count, const char* const* names);

    // Only the name ("id").
    void LoadXML(ZXMLItem& element) override { LoadId(element); }
    double TextToNormalized(const ZString& text) const override;

protected:
    bool FindIndex(const ZString& text, int32_t& index) const override;
};

class ZNamedEnumValue : public ZEnumValueBase {
public:
    // The default is the list's, not the initial index.
    ZNamedEnumValue(const ZValueRef<int32_t>& ref, const ZNameList& list);

    // "id", then "default" and "value" by name.
    void LoadXML(ZXMLItem& element) override;
    // The looked-up index itself, not divided by count - 1.
    double TextToNormalized(const ZString& text) const override;

    const ZNameList& list;

protected:
    bool FindIndex(const ZString& text, int32_t& index) const override;
};
