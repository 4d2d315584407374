// The settings document of a generator: the main item with its mode, flags
// and zoom; in Normal mode the shape, envelope, steps, operations and custom
// sample; in Harmonics mode the harmonics and their generator. Defaults are
// not written; reading resets first, so what is absent keeps its default.

#include "audio/generator/ZSignalSettings.h"

#include <cmath>
#include <cstring>

#include "audio/generator/ZSignalGenerator.h"
#include "base/ZException.h"
#include "gui/markup/ZNameTables.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace zgen_settings {

constexpr int32_t N = kSignalLength;
constexpr int32_t H = ZHarmonics::kCount;
// The encoded custom table is far smaller; a longer value is cut here.
constexpr int64_t kMaxFlacBytes = 1 << 20;

// One item read or written through typed keys.
class Keys {
public:
    // Keeps a reference, so the item must outlive this object.
    Keys(ZXMLItem& item, bool writing) : item_(item), writing_(writing) {}
    bool Writing() const { return writing_; }
    ZXMLItem& Item() { return item_; }

    // Written when different from the default by 1e-10 or more, or always;
    // read when present and finite, else left alone.
    void Double(const char* key, double& value, double defaultValue, bool always = false) {
        // An absent key leaves the value alone, so the caller must have set the default before
        // reading. The value is not limited to a range here.
        const ZHashedName name(ZString::FromNarrow(key));
        if (writing_) {
            if (always || std::fabs(value - defaultValue) >= 1e-10)
                item_.SetAttribute(name, ZVariant::FromDouble(value));
            return;
        }
        if (const ZXMLAttribute* a = item_.FindAttribute(name)) {
            const double v = a->value.ToDouble();
            if (std::isfinite(v)) value = v;
        }
    }
    // Read as the default when absent.
    void Bool(const char* key, bool& value, bool defaultValue) {
        // Unlike the number readers, this one assigns the default itself, so a flag needs no reset
        // before reading.
        const ZHashedName name(ZString::FromNarrow(key));
        if (writing_) {
            if (value != defaultValue) item_.SetAttribute(name, ZVariant::FromInt8(value ? 1 : 0));
            return;
        }
        const ZXMLAttribute* a = item_.FindAttribute(name);
        value = a ? a->value.ToBool() : defaultValue;
    }
    // Range checks are left to the caller; counts in particular are clamped after this call,
    // before they bound a loop.
    void Int(const char* key, int32_t& value, int32_t defaultValue, bool always = false) {
        const ZHashedName name(ZString::FromNarrow(key));
        if (writing_) {
            if (always || value != defaultValue) item_.SetAttribute(name, ZVariant::FromInt32(value));
            return;
        }
        if (const ZXMLAttribute* a = item_.FindAttribute(name)) value = a->value.ToInt();
    }
    // Empty text is not written, so on reading it looks the same as an absent key and keeps the
    // value already there.
    void Text(const char* key, ZString& value) {
        const ZHashedName name(ZString::FromNarrow(key));
        if (writing_) {
            if (!value.IsEmpty()) item_.SetAttribute(name, ZVariant(value));
            return;
        }
        if (const ZXMLAttribute* a = item_.FindAttribute(name)) value = a->value.ToString();
    }

private:
    ZXMLItem& item_;
    bool writing_;
};

// A NaN passes through unchanged, since both comparisons fail; Keys::Double has already refused
// such values.
double Clamp(double v, double lo, double hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// A sub-item to write into (always added) or to read from (an empty
// stand-in when missing, so that every key reads as absent).
class SubItem {
public:
    SubItem(ZXMLItem& parent, const char* name, bool writing) {
        const ZString key = ZString::FromNarrow(name);
        // Reading never adds an item to the document. When nothing is found, item_ points to this
        // object's own empty_, so a SubItem must not be copied or moved.
        item_ = writing ? parent.GetOrAddSubItem(key) : parent.FindSubItem(key);
        present_ = item_ != nullptr;
        if (!item_) item_ = &empty_;
    }
    ZXMLItem& operator*() { return *item_; }
    ZXMLItem* operator->() { return item_; }
    bool Present() const { return present_; }
    // Writing: removes the sub-item again when nothing went into it.
    void DropIfEmpty() {
        // Call it only after everything that may go into the sub-item has been written. Afterwards
        // item_ points to empty_, so the object does not keep the deleted item.
        if (present_ && item_->GetAttributeCount() == 0 && item_->GetSubItemCount() == 0) {
            item_->Delete();
            item_ = &empty_;
            present_ = false;
        }
    }

private:
    ZXMLItem* item_ = nullptr;
    ZXMLItem empty_;
    bool present_ = false;
};

// A float array as the zlib-compressed value of a sub-item; a value that
// does not hold count floats leaves the array as it was.
void SerializeFloatBuffer(ZXMLItem& parent, const char* name, bool writing, float* values, int32_t count) {
    if (writing) {
        parent.GetOrAddSubItem(ZString::FromNarrow(name))->SetValueData(values, (int64_t)count * 4, true);
        return;
    }
    const ZXMLItem* item = parent.FindSubItem(ZString::FromNarrow(name));
    if (!item) return;
    // The data goes into a local array first, so a failure halfway cannot leave values partly
    // overwritten. count must not exceed 256; callers clamp it beforehand.
    float read[H];
    try {
        item->GetValueData(read, (int64_t)count * 4, true, 0);
    } catch (const ZException&) {
        return;
    }
    // Elements from count on keep their previous contents.
    for (int32_t i = 0; i < count; ++i)
        values[i] = std::isfinite(read[i]) ? read[i] : 0.0f;
}

// All 32 values are compared, also those beyond the step count in use. The negated comparison
// makes a NaN fail the test.
bool IsStepPreset(const ZShapeSettings& s) {
    for (int32_t i = 0; i < ZShapeSettings::kMaxSteps; ++i) {
        if (!(std::fabs(s.stepValue[i] - (i % 2 == 0 ? 1.0 : -1.0)) < 1e-10)) return false;
    }
    return true;
}

// The value of a legacy sub-item of that name, or the attribute; null when
// neither is there. A sub-item without "value" is an error.
const ZVariant* ArrayValue(ZXMLItem& item, const ZString& name) {
    static const ZHashedName valueName("value");
    // The sub-item wins when both forms exist. The result points into the item and is valid only
    // while that item is left unchanged.
    if (ZXMLItem* sub = item.FindSubItem(name)) return &sub->GetRequiredAttribute(valueName);
    const ZXMLAttribute* a = item.FindAttribute(ZHashedName(name));
    return a ? &a->value : nullptr;
}

ZString IndexedName(const ZString& prefix, int32_t index) {
    return prefix + ZString::FromSignedInteger(index);
}

void DecodeCustomTable(ZXMLItem& item, float* table) {
    // On return the table holds either the decoded 8192 samples or zeros, unless an exception
    // leaves it early.
    ZMemoryStream encoded;
    {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[kMaxFlacBytes]);
        const int64_t got = item.GetValueData(bytes.get(), kMaxFlacBytes, true, 1);
        encoded.Write(bytes.get(), got);
        encoded.Seek(0, 0);
    }
    ZAudioSamples decoded;
    bool limitReached = false;
    try {
        // The limit is one sample above the table length, so a stream of exactly 8192 samples
        // stays below it. An exception is swallowed only when the limit was reached; such a stream
        // ends as zeros, while any other error goes to the caller.
        decoded.LoadFLAC(encoded, N + 1, &limitReached);
    } catch (const ZException&) {
        if (!limitReached) throw;
    }
    // Only a decoded length of exactly 8192 is accepted, and only the first channel is used.
    // Nothing is resampled.
    if (!limitReached && decoded.Length == N && decoded.StoredChannels() >= 1)
        std::memcpy(table, decoded.Channel(0), sizeof(float) * N);
    else
        std::memset(table, 0, sizeof(float) * N);
}

} // namespace zgen_settings

namespace zs = zgen_settings;

namespace zgen_settings {

// Numbers written when they differ from the default (by the given rule);
// read from a legacy sub-item, the attribute, or as the default.
template <class T, class Differs, class Make, class Read>
void SerializeNumbers(ZXMLSerializeContext& context, T* values, int32_t count, const ZString& prefix,
                      int32_t firstIndex, T defaultValue, Differs differs, Make make, Read read) {
    // Defaults are omitted on writing, so reading must put the same defaultValue back for an
    // absent name. A different default on either side would silently change stored documents.
    ZXMLItem& item = *context.item;
    for (int32_t i = 0; i < count; ++i) {
        // With prefix "Item" and firstIndex 0 the names are Item0, Item1 and so on.
        const ZString name = zs::IndexedName(prefix, firstIndex + i);
        if (context.IsWriting()) {
            if (differs(values[i], defaultValue)) item.SetAttribute(ZHashedName(name), make(values[i]));
            continue;
        }
        const ZVariant* v = zs::ArrayValue(item, name);
        values[i] = v ? read(*v, defaultValue) : defaultValue;
    }
}

} // namespace zgen_settings

void SerializeDoubleValues(ZXMLSerializeContext& context, double* values, int32_t count,
                           const ZString& prefix, int32_t firstIndex, double defaultValue) {
    // Differences below 1e-10 count as the default and are not stored; a value that is not finite
    // reads as the default.
    zs::SerializeNumbers(
        context, values, count, prefix, firstIndex, defaultValue,
        [](double v, double d) { return std::fabs(v - d) >= 1e-10; }, ZVariant::FromDouble,
        [](const ZVariant& v, double d) {
            const double read = v.ToDouble();
            return std::isfinite(read) ? read : d;
        });
}

void SerializeStepValues(ZXMLSerializeContext& context, int32_t* values, int32_t count, const ZString& prefix,
                         int32_t firstIndex, int32_t defaultValue) {
    zs::SerializeNumbers(
        context, values, count, prefix, firstIndex, defaultValue, [](int32_t v, int32_t d) { return v != d; },
        ZVariant::FromInt32, [](const ZVariant& v, int32_t) { return v.ToInt(); });
}

void SerializeFloatValues(ZXMLSerializeContext& context, float* values, int32_t count, const ZString& prefix,
                          int32_t firstIndex) {
    // Each value is written, even 0, unlike the double and integer versions. Absent or non-finite
    // numbers read as 0.
    ZXMLItem& item = *context.item;
    for (int32_t i = 0; i < count; ++i) {
        const ZString name = zs::IndexedName(prefix, firstIndex + i);
        if (context.IsWriting()) {
            item.SetAttribute(ZHashedName(name), ZVariant::FromFloat(values[i]));
            continue;
        }
        const ZVariant* v = zs::ArrayValue(item, name);
        const float read = v ? v->ToFloat() : 0.0f;
        values[i] = std::isfinite(read) ? read : 0.0f;
    }
}

void ZSignalGenerator::Serialize(ZXMLSerializeContext& context) {
    const bool writing = context.IsWriting();
    ZXMLItem& item = *context.item;
    // Resets without committing or rendering; the single commit and render come from
    // ApplyLoadedSettings at the end, when all records are filled.
    if (!writing) Reset(false);
    zs::Keys keys(item, writing);
    static const ZHashedName modeName("Mode");
    // Normal mode is the default and has no attribute. The mode must be settled first, because it
    // decides which part of the document is handled below.
    if (writing) {
        if (mode != kModeNormal) item.SetAttribute(modeName, ZVariant(ZString("Harmonics")));
    } else {
        const ZXMLAttribute* a = item.FindAttribute(modeName);
        mode = a ? GetHarmonicsModeIndex(a->value.ToString()) : kModeNormal;
    }
    keys.Bool("Normalize", normalize, true);
    keys.Bool("Invert", invert, false);
    keys.Bool("InterpolateShapeChanges", interpolateShapeChanges, true);
    // This switch belongs to the process, not to the generator: loading any document sets it for
    // all of them.
    bool show = GetShowHighlightPosition();
    keys.Bool("ShowHighlightPosition", show, true);
    if (!writing) SetShowHighlightPosition(show);
    keys.Bool("Interpolate10", interpolate10, true);
    keys.Bool("Assignable", assignable, true);
    zoom.Serialize(context, ZString("Zoom"));

    if (mode == kModeHarmonics) {
        zs::SubItem harmonics(item, "Harmonics", writing);
        // When reading a document without this sub-item, the harmonics keep the values of the
        // reset.
        if (harmonics.Present()) {
            ZXMLSerializeContext nested = context.For(&*harmonics);
            // Must come before SerializeHarmonicsGenerator, which uses the harmonic count set here
            // as the length of the sample arrays.
            SerializeHarmonics(nested);
            SerializeHarmonicsGenerator(nested);
        }
    } else if (mode == kModeNormal) {
        // Stored as it is; RenderShape limits the position to 0..15 when it renders.
        keys.Double("value", target.position, ShapePositionSine);
        keys.Double("Smoothness", target.smoothness, 0);
        if (!writing) target.smoothness = zs::Clamp(target.smoothness, 0, 1);
        keys.Double("EnvelopeDepth", target.envelopeDepth, 0);
        if (writing) {
            // A default envelope is left out, and the reading side answers its absence with
            // ResetEnvelope.
            if (!IsDefaultEnvelope()) {
                ZXMLSerializeContext nested = context.For(item.AddSubItem(ZString("Envelope")));
                sources.shapeEnvelope.Serialize(nested);
            }
        } else if (ZXMLItem* envelope = item.FindSubItem(ZString("Envelope"))) {
            ZXMLSerializeContext nested = context.For(envelope);
            sources.shapeEnvelope.Serialize(nested);
        } else {
            ResetEnvelope();
        }
        static const ZHashedName stepPresetName("STEPPRESET");
        // The usual alternation of 1 and -1 is stored as one marker instead of separate step
        // values.
        const bool stepPreset =
            writing ? zs::IsStepPreset(target) : item.FindAttribute(stepPresetName) != nullptr;
        {
            zs::SubItem step(item, "Step", writing);
            zs::Keys stepKeys(*step, writing);
            stepKeys.Int("StepItemCount", sources.stepCount, 8);
            // The count bounds the loops over the 32-element step arrays below, so it must be
            // clamped before they run.
            if (!writing) sources.stepCount = zs::ClampInt(sources.stepCount, 1, ZShapeSettings::kMaxSteps);
            stepKeys.Double("StepDepth", target.stepDepth, 0);
            stepKeys.Bool("StepBaseLowest", sources.stepBaseLowest, true);
            stepKeys.Int("StepQuantization", sources.stepQuantization, 1);
            ZXMLSerializeContext nested = context.For(&*step);
            // With the marker no step values are read, so the alternating pattern has to come from
            // the reset. Otherwise the first stepCount values are stored, leaving out those equal
            // to 1.
            if (!stepPreset)
                SerializeDoubleValues(nested, target.stepValue, sources.stepCount, ZString("Item"), 0, 1.0);
            SerializeStepValues(nested, sources.stepShapes, sources.stepCount, ZString("Types"), 0, 0);
            if (!writing) {
                // Unknown shape numbers become 0, the flat step.
                for (int32_t i = 0; i < sources.stepCount; ++i)
                    if (sources.stepShapes[i] < 0 || sources.stepShapes[i] >= kStepShapeCount)
                        sources.stepShapes[i] = 0;
            }
            // With every step setting at its default, nothing of "Step" remains in the document.
            if (writing) step.DropIfEmpty();
        }
        // Only the presence of the attribute counts on reading; its value 0 is ignored.
        if (writing && stepPreset) item.SetAttribute(stepPresetName, ZVariant::FromInt32(0));
        // Gets the main context rather than a nested one, because "Operations" and "CustomSample"
        // lie directly under the main item.
        SerializeAdvanced(context);
    }

    // Outside the mode branches, so the preset reference is kept in either mode.
    SerializePresetReference(context, presets->CurrentPreset());
    if (!writing) ApplyLoadedSettings();
}

void ZSignalGenerator::SerializeAdvanced(ZXMLSerializeContext& context) {
    const bool writing = context.IsWriting();
    ZXMLItem& main = *context.item;
    {
        zs::SubItem operations(main, "Operations", writing);
        zs::Keys keys(*operations, writing);
        ZShapeSettings& t = target;
        // Needed because Keys::Double leaves a value alone when its key is absent: without this,
        // numbers from the previous settings would survive.
        if (!writing) {
            // What is absent reads as its default, also outside a full load.
            t.phase = t.skew = t.fullSkew = t.halve = 0;
            t.postEnable = t.postWrap = false;
            t.postScale = 1;
            t.postAdd = 0;
            for (int32_t i = 0; i < 7; ++i)
                t.harmonicAmplitude[i] = t.harmonicPhase[i] = 0;
            sources.fundamental = 1;
        }
        keys.Double("Phase", t.phase, 0);
        keys.Double("Skew", t.skew, 0);
        keys.Double("FullSkew", t.fullSkew, 0);
        keys.Double("Halve", t.halve, 0);
        keys.Bool("PostEnable", t.postEnable, false);
        keys.Bool("PostWrap", t.postWrap, false);
        keys.Double("PostScale", t.postScale, 1);
        keys.Double("PostAdd", t.postAdd, 0);
        keys.Bool("TransformEnable", sources.transformEnable, false);
        keys.Bool("AmplitudeTransformEnable", sources.amplitudeTransformEnable, false);
        // Names count harmonics from 2 to 8 while the arrays start at 0, so Harmonic2 is slot 0
        // and Harmonic8 is slot 6.
        for (int32_t n = 2; n <= 8; ++n) {
            const std::string amplitude = "Harmonic" + std::to_string(n),
                              phase = "HarmonicPhase" + std::to_string(n);
            keys.Double(amplitude.c_str(), t.harmonicAmplitude[n - 2], 0);
            keys.Double(phase.c_str(), t.harmonicPhase[n - 2], 0);
        }
        keys.Double("Fundamental", sources.fundamental, 1);
        // The enabled members are copies taken here, so the two flags must have been read before
        // this point.
        struct Curve {
            const char* name;
            bool enabled;
            ZEnvelope& envelope;
        } curves[2] = {
            {"Transform", sources.transformEnable, sources.transformCurve},
            {"AmplitudeTransform", sources.amplitudeTransformEnable, sources.amplitudeTransformCurve}};
        for (Curve& curve : curves) {
            // The curve of a switched-off transform is not written, so the document does not keep
            // it. On reading, a switched-off or absent curve leaves the envelope as it is.
            if (!curve.enabled) continue;
            ZXMLItem* sub = writing ? operations->AddSubItem(ZString::FromNarrow(curve.name))
                                    : operations->FindSubItem(ZString::FromNarrow(curve.name));
            if (!sub) continue;
            ZXMLSerializeContext nested = context.For(sub);
            curve.envelope.Serialize(nested);
        }
        // Comes after the curves, because a curve alone is enough to keep the sub-item.
        if (writing) operations.DropIfEmpty();
    }

    static const ZHashedName depthName("Depth"), flacName("flac");
    if (writing) {
        // A loaded sample is written even at depth 0, so that it is still there when the depth is
        // raised after loading.
        if (sources.customLoaded) {
            ZXMLItem* custom = main.AddSubItem(ZString("CustomSample"));
            custom->SetAttribute(depthName, ZVariant::FromDouble(target.customDepth));
            custom->SetAttribute(flacName, ZVariant::FromInt8(1));
            // The view borrows sources.customTable for the encoder. It is detached on both the
            // normal and the failing path, so it never goes out of scope still attached to an
            // array it does not own.
            ZAudioSamples view;
            float* channels[1] = {sources.customTable};
            view.AttachBuffers(channels, 1, zs::N, 0);
            ZMemoryStream encoded;
            try {
                view.SaveFLAC(encoded);
            } catch (...) {
                view.Detach();
                throw;
            }
            view.Detach();
            // Stored without zlib, since the FLAC data is already compressed.
            custom->SetValueData(encoded.Data(), encoded.Size(), false);
        }
    } else if (ZXMLItem* custom = main.FindSubItem(ZString("CustomSample"))) {
        sources.customLoaded = true;
        // An absent or non-finite depth keeps the value target already has.
        if (const ZXMLAttribute* a = custom->FindAttribute(depthName)) {
            const double depth = a->value.ToDouble();
            if (std::isfinite(depth)) target.customDepth = depth;
        }
        // The presence of "flac" selects the format. Without it the value is taken as the 8192 raw
        // floats, where non-finite samples become 0.
        if (custom->FindAttribute(flacName)) {
            zs::DecodeCustomTable(*custom, sources.customTable);
        } else {
            custom->GetValueData(sources.customTable, sizeof sources.customTable, true, 2);
            for (float& v : sources.customTable)
                if (!std::isfinite(v)) v = 0;
        }
    } else {
        // Without a sample the depth must be 0 as well, so that the mix gives no weight to the
        // table.
        sources.customLoaded = false;
        target.customDepth = 0;
    }
    // Copies the whole shape record, including the position, envelope depth and steps that
    // Serialize read earlier. The harmonics have their own copy at the end of their functions.
    if (!writing) current = target;
}

void ZSignalGenerator::SerializeHarmonics(ZXMLSerializeContext& context) {
    const bool writing = context.IsWriting();
    ZXMLItem& item = *context.item;
    ZHarmonics& r = targetHarmonics;
    zs::Keys keys(item, writing);
    // The count is always written, because it gives the length of the arrays that follow.
    keys.Int("Count", harmonicsSample.count, 32, true);
    // Clamped before use: the arrays and the read buffer of SerializeFloatBuffer hold 256 floats.
    if (!writing) harmonicsSample.count = zs::ClampInt(harmonicsSample.count, 1, zs::H);
    const int32_t count = harmonicsSample.count;
    // "Magnitudes" alone decides the format for both arrays. Documents without it hold one number
    // per harmonic, named X0, X1 and so on for magnitudes and Y0, Y1 and so on for phases.
    if (writing || item.FindSubItem(ZString("Magnitudes"))) {
        zs::SerializeFloatBuffer(item, "Magnitudes", writing, r.magnitude, count);
        zs::SerializeFloatBuffer(item, "Phases", writing, r.phase, count);
    } else {
        SerializeFloatValues(context, r.magnitude, count, ZString("X"), 0);
        SerializeFloatValues(context, r.phase, count, ZString("Y"), 0);
    }
    // Runs in both directions, so writing also makes the target harmonics the current ones.
    currentHarmonics.CopyFrom(r);
}

void ZSignalGenerator::SerializeHarmonicsGenerator(ZXMLSerializeContext& context) {
    const bool writing = context.IsWriting();
    ZXMLItem& item = *context.item;
    ZHarmonics& r = targetHarmonics;
    ZHarmonicsSampleSettings& hs = harmonicsSample;
    zs::Keys keys(item, writing);
    // These five are always written, so their stored values do not depend on the defaults given
    // here.
    keys.Double("Harmonicity", r.Harmonicity, 0.5, true);
    keys.Double("Slope", r.Slope, -0.5, true);
    keys.Double("Fullness", r.Fullness, 0.5, true);
    keys.Double("FundamentalMinimum", r.FundamentalMinimum, 0.75, true);
    keys.Double("SampleRatio", r.SampleRatio, 1, true);
    static const ZHashedName seedName("Seed"), detectionName("DetectionMode");
    if (writing) {
        // Written as a 64-bit integer, since a double could not hold every seed exactly and a
        // changed seed gives different harmonics.
        item.SetAttribute(seedName, ZVariant::FromInt64(hs.seed));
    } else if (const ZXMLAttribute* a = item.FindAttribute(seedName)) {
        hs.seed = a->value.ToInt64();
    }
    keys.Double("SamplePosition", hs.samplePosition, 0.2, true);
    keys.Double("SampleAveraging", hs.sampleAveraging, 1);
    if (writing) {
        // Mode 2 is the default and is left out; the others are stored by name, so the text does
        // not depend on their numbers.
        if (hs.detectionMode != 2)
            item.SetAttribute(detectionName,
                              ZVariant(ZString::FromNarrow(GetPitchDetectionModeName(hs.detectionMode))));
    } else {
        const ZXMLAttribute* a = item.FindAttribute(detectionName);
        hs.detectionMode = a ? GetPitchDetectionModeIndex(a->value.ToString()) : 2;
    }
    keys.Text("SampleFilePath", hs.sampleFilePath);
    keys.Bool("SampleAvailable", hs.sampleAvailable, false);
    // Uses the flag read just above, so the order matters. Without a sample the arrays are neither
    // written nor read.
    if (hs.sampleAvailable) {
        // Clamped again, because this function can be called without SerializeHarmonics having run
        // first.
        const int32_t count = hs.count < 1 ? 1 : hs.count > zs::H ? zs::H : hs.count;
        zs::SerializeFloatBuffer(item, "SampleMagnitudes", writing, hs.sampleMagnitude, count);
        zs::SerializeFloatBuffer(item, "SamplePhases", writing, hs.samplePhase, count);
    }
    // The dot is part of a plain attribute name; there is no nested "PostProcess" item.
    keys.Double("PostProcess.Sharpen", r.Sharpen, 0);
    keys.Double("PostProcess.Noise", r.Noise, 0);
    keys.Double("PostProcess.Clean", r.Clean, 0);
    keys.Double("PostProcess.Compress", r.Compress, 0);
    keys.Double("PostProcess.Harmonize", r.Harmonize, 0);
    // Repeats the copy of SerializeHarmonics, which ran before the ten parameters were read.
    currentHarmonics.CopyFrom(r);
}
