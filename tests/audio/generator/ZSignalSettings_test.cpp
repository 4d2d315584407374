/*
 * Checks that generator settings survive being written to an XML item tree and read back, in
 * memory, as text XML and as ZBX. Writing and reading both go through ZSignalGenerator::Serialize,
 * with the context flag choosing the direction, and documents are compared as text so that
 * settings without an assertion of their own still count. Further tests feed hand-built trees to
 * the reader: older layouts, values out of range or not finite, and embedded audio of the wrong
 * length. The highlight flag belongs to the process rather than to a generator, so writing and
 * reading both involve state that outlives a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "audio/generator/ZSignalSettings.h"
#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/support/TempFolder.h"

namespace signal_settings_test {

// Length of the custom table, which holds one cycle, and so also the sample count expected of the
// embedded FLAC.
constexpr int32_t N = 8192;

// Puts the process-wide flag back whatever a test read.
class SignalSettings : public ::testing::Test {
protected:
    // True is what reading a document without ShowHighlightPosition yields. A false left behind is
    // a non-default setting, which would add to the attributes the fresh generator test counts.
    void TearDown() override { SetShowHighlightPosition(true); }
};

// The item is filled in place and stays with the caller, who can then change single attributes
// before reading it.
void Write(ZSignalGenerator& g, ZXMLItem& item) {
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, &item};
    g.Serialize(context);
}

// Flags of 0 mean reading. The generator is reset as part of it: settings the document lacks come
// back at their defaults instead of keeping what the generator held.
void Read(ZSignalGenerator& g, ZXMLItem& item) {
    ZXMLSerializeContext context{0, &item};
    g.Serialize(context);
}

// The bytes are copied with an explicit size before the local stream ends, so the result does not
// depend on a terminator in the stream.
std::string TextOf(const ZXMLItem& item) {
    ZMemoryStream stream;
    item.SaveXML(stream, false, false);
    return std::string((const char*)stream.Data(), (size_t)stream.Size());
}

// The written document; the FLAC of a custom table may differ by a step of
// its last bit after a round trip, so it can be left out.
std::string Document(ZSignalGenerator& g, bool withCustomTable = true) {
    ZXMLItem item(ZString("Generator"));
    Write(g, item);
    // Only the element's value is emptied. The element itself and its attributes stay in the text,
    // so losing them in a round trip still shows as a difference.
    if (ZXMLItem* custom = item.FindSubItem(ZString("CustomSample")); custom && !withCustomTable)
        custom->SetValue(ZVariant());
    return TextOf(item);
}

// The document through text XML or ZBX into a new generator.
enum class Form { Text, Zbx };

void RoundTrip(ZSignalGenerator& from, ZSignalGenerator& to, Form form) {
    ZXMLItem item(ZString("Generator"));
    Write(from, item);
    ZMemoryStream stream;
    if (form == Form::Text)
        item.SaveXML(stream, false, false);
    else
        item.SaveZBX(stream, false);
    // Rewinds the stream so that loading begins at the first byte written and not behind the last
    // one.
    stream.Seek(0, 0);
    // The reader must set the flag itself.
    SetShowHighlightPosition(true);
    ZXMLItem loaded;
    if (form == Form::Text)
        loaded.LoadXML(stream);
    else
        loaded.LoadZBX(stream);
    Read(to, loaded);
}

// Returns the address of the caller's item, which lets a call be nested inside Read. The caller
// keeps ownership.
ZXMLItem* Parse(const std::string& text, ZXMLItem& item) {
    ZMemoryStream stream;
    stream.Write(text.data(), (int64_t)text.size());
    stream.Seek(0, 0);
    item.LoadXML(stream);
    return &item;
}

// An absent attribute gives -1, so a type check on it fails as an ordinary comparison instead of
// going through a null pointer.
int32_t TypeOf(ZXMLItem& item, const char* name) {
    const ZXMLAttribute* a = item.FindAttribute(ZHashedName(ZString::FromNarrow(name)));
    return a ? a->value.GetType() : -1;
}

TEST_F(SignalSettings, AFreshGeneratorWritesOnlyTheStepPreset) {
    ZSignalGenerator g;
    ZXMLItem item(ZString("Generator"));
    Write(g, item);
    // Settings at their default leave nothing in the document. With no sub-items and a single
    // attribute, any setting that starts writing its default breaks this count.
    EXPECT_EQ(item.GetAttributeCount(), 1);
    EXPECT_EQ(item.GetSubItemCount(), 0);
    EXPECT_EQ(item.GetAttributeText(ZHashedName("STEPPRESET")).ToStdString(), "0");
    ZSignalGenerator back;
    // A value off the default shows that reading resets it: the document says nothing about the
    // position, yet 5 must come back.
    back.target.position = 9;
    Read(back, item);
    EXPECT_EQ(back.current.position, 5.0);
    EXPECT_EQ(Document(back), Document(g));
    // A current preset adds its ID, not its name; reading takes the name from the ID.
    auto& presets = static_cast<ZRecordingGeneratorPresets&>(g.Presets());
    presets.current.id = ZString("Factory~Leads~Bright");
    // The name deliberately differs from the last part of the ID. Reading gives \"Bright\", the
    // text after the last '~', which proves that the name comes from the ID and this one is lost.
    presets.current.name = ZString("Bright one");
    Write(g, item);
    EXPECT_EQ(item.GetAttributeText(ZHashedName("CurrentPresetID")).ToStdString(), "Factory~Leads~Bright");
    EXPECT_EQ(item.FindAttribute(ZHashedName("CurrentPresetName")), nullptr);
    ZSignalGenerator restored;
    Read(restored, item);
    const ZCurrentPreset& current = static_cast<ZRecordingGeneratorPresets&>(restored.Presets()).current;
    EXPECT_EQ(current.id.ToStdString(), "Factory~Leads~Bright");
    EXPECT_EQ(current.name.ToStdString(), "Bright");
    // A document without a current preset clears the one held.
    ZXMLItem without(ZString("Generator"));
    Write(back, without);
    EXPECT_EQ(without.FindAttribute(ZHashedName("CurrentPresetID")), nullptr);
    // This generator still holds the ID read above, so an empty ID afterwards can only come from
    // the reader clearing it.
    Read(restored, without);
    EXPECT_TRUE(static_cast<ZRecordingGeneratorPresets&>(restored.Presets()).current.id.IsEmpty());
}

TEST_F(SignalSettings, OneChangedStepWritesTheStepsThatDifferFromOne) {
    ZSignalGenerator g;
    // The default steps alternate between 1 at even and -1 at odd indices. Changing one of them
    // means the preset no longer describes the steps, so they are written one by one in place of
    // STEPPRESET.
    g.target.stepValue[3] = 0.5;
    ZXMLItem item(ZString("Generator"));
    Write(g, item);
    EXPECT_EQ(item.FindAttribute(ZHashedName("STEPPRESET")), nullptr);
    ZXMLItem* step = item.FindSubItem(ZString("Step"));
    ASSERT_NE(step, nullptr);
    // Values of 1 are left out, so of steps 0 to 7 only the odd ones appear: items 1, 5 and 7 at
    // -1 and item 3 at 0.5.
    EXPECT_EQ(step->GetAttributeCount(), 4);
    for (const char* name : {"Item1", "Item5", "Item7"})
        EXPECT_EQ(step->GetAttributeText(ZHashedName(ZString::FromNarrow(name))).ToStdString(), "-1") << name;
    EXPECT_EQ(step->GetAttributeText(ZHashedName("Item3")).ToStdString(), "0.5");
    ZSignalGenerator back;
    Read(back, item);
    EXPECT_EQ(back.target.stepValue[3], 0.5);
    EXPECT_EQ(back.target.stepValue[2], 1.0);
    EXPECT_EQ(back.target.stepValue[1], -1.0);
    EXPECT_EQ(back.target.stepValue[9], -1.0); // beyond the count: the reset value
}

// Every Normal-mode setting off its default.
void MakeBusyNormal(ZSignalGenerator& g) {
    g.normalize = false;
    g.invert = true;
    g.interpolateShapeChanges = false;
    // Unlike the other settings here, this one is global. The call affects each generator in the
    // process until the fixture puts it back.
    SetShowHighlightPosition(false);
    g.interpolate10 = false;
    g.assignable = false;
    g.zoom.MinX = 0.25;
    g.zoom.LockY = true;
    ZShapeSettings& t = g.target;
    t.position = 7.3;
    t.smoothness = 0.4;
    t.envelopeDepth = 0.3;
    g.sources.shapeEnvelope[1].y = 0.5;
    g.sources.stepCount = 12;
    t.stepDepth = 0.5;
    g.sources.stepBaseLowest = false;
    g.sources.stepQuantization = 4;
    // Values run from -0.3 to 0.3 in a pattern of seven. Step 11, checked later as the last of the
    // twelve in use, has 11 % 7 = 4 and so a value of about 0.1, and shape 11.
    for (int32_t i = 0; i < 32; ++i) {
        t.stepValue[i] = 0.1 * (i % 7) - 0.3;
        g.sources.stepShapes[i] = i % 37;
    }
    t.phase = 0.1;
    t.skew = -0.2;
    t.fullSkew = 0.3;
    t.halve = 0.05;
    t.postEnable = t.postWrap = true;
    t.postScale = 0.8;
    t.postAdd = 0.1;
    g.sources.transformEnable = g.sources.amplitudeTransformEnable = true;
    g.sources.transformCurve[1].y = 0.7;
    g.sources.amplitudeTransformCurve[0].y = -0.5;
    // Each of the seven entries gets its own value, amplitudes 0.1 to 0.7 and phases 0.05 to 0.35,
    // so swapped or shifted harmonics would show.
    for (int32_t i = 0; i < 7; ++i) {
        t.harmonicAmplitude[i] = 0.1 * (i + 1);
        t.harmonicPhase[i] = 0.05 * (i + 1);
    }
    g.sources.fundamental = 0.6;
    g.sources.customLoaded = true;
    // Three sine cycles across the table, with a peak of 0.9 that stays inside full scale, so
    // conversion to 24-bit samples does not clip.
    for (int32_t i = 0; i < N; ++i)
        g.sources.customTable[i] = (float)(0.9 * std::sin(2 * M_PI * 3 * i / N));
    t.customDepth = 0.45;
}

TEST_F(SignalSettings, NormalModeRoundTripsThroughTextAndZbx) {
    for (Form form : {Form::Text, Form::Zbx}) {
        ZSignalGenerator g;
        MakeBusyNormal(g);
        // The custom table's value is left out here because it need not return bit for bit; its
        // samples are compared with a tolerance further down.
        const std::string written = Document(g, false);
        ZSignalGenerator back;
        RoundTrip(g, back, form);
        EXPECT_FALSE(GetShowHighlightPosition());
        // Comparing whole documents covers the settings that have no assertion below. The separate
        // checks are still needed, since a setting that is never written would be equal in both
        // texts.
        EXPECT_EQ(Document(back, false), written);
        EXPECT_FALSE(back.normalize);
        EXPECT_TRUE(back.invert);
        EXPECT_FALSE(back.interpolate10);
        EXPECT_EQ(back.zoom.MinX, 0.25);
        EXPECT_EQ(back.current.position, 7.3);
        EXPECT_EQ(back.current.halve, 0.05);
        // Text XML keeps 12 significant digits.
        EXPECT_NEAR(back.current.harmonicPhase[6], g.target.harmonicPhase[6], 1e-12);
        EXPECT_EQ(back.sources.stepCount, 12);
        EXPECT_EQ(back.sources.stepShapes[11], 11);
        // The value is 0.1 * 4 - 0.3, which in binary is slightly off 0.1. Twelve digits drop that
        // remainder, so exact equality would fail for text, while short decimals such as 7.3
        // compare exactly.
        EXPECT_NEAR(back.current.stepValue[11], g.target.stepValue[11], 1e-12);
        EXPECT_EQ(back.sources.fundamental, 0.6);
        EXPECT_EQ(back.sources.shapeEnvelope[1].y, 0.5);
        EXPECT_NEAR(back.sources.transformCurve[1].y, 0.7, 1e-12);
        EXPECT_TRUE(back.sources.customLoaded);
        EXPECT_EQ(back.current.customDepth, 0.45);
        // One 24-bit step is about 1.2e-7, so the tolerance allows roughly four steps. Checking
        // each seventh sample is enough to notice a shift or a wrong scale.
        for (int32_t i = 0; i < N; i += 7)
            ASSERT_NEAR(back.sources.customTable[i], g.sources.customTable[i], 5e-7) << i;
        // Loading settings must not count as an edit.
        EXPECT_FALSE(back.changed);
    }
}

// The variant type of an attribute is part of the format: code that reads the tree depends on it,
// even where the text form would look the same.
TEST_F(SignalSettings, TypesAsStored) {
    ZSignalGenerator g;
    MakeBusyNormal(g);
    ZXMLItem item(ZString("Generator"));
    Write(g, item);
    EXPECT_EQ(TypeOf(item, "Normalize"), ZVariant::kInt8);
    EXPECT_EQ(TypeOf(item, "value"), ZVariant::kDouble);
    ZXMLItem* custom = item.FindSubItem(ZString("CustomSample"));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(TypeOf(*custom, "flac"), ZVariant::kInt8);
    EXPECT_EQ(custom->GetValue().GetType(), ZVariant::kBuffer);
    // The FLAC data is stored as it is, without a second compression, whereas the harmonic
    // magnitudes below are compressed.
    EXPECT_FALSE(custom->GetValue().IsCompressed());
    EXPECT_EQ(TypeOf(*item.FindSubItem(ZString("Step")), "StepItemCount"), ZVariant::kInt32);
    g.mode = ZSignalGenerator::kModeHarmonics;
    ZXMLItem h(ZString("Generator"));
    Write(g, h);
    ZXMLItem* harmonics = h.FindSubItem(ZString("Harmonics"));
    ASSERT_NE(harmonics, nullptr);
    EXPECT_EQ(TypeOf(*harmonics, "Seed"), ZVariant::kInt64);
    EXPECT_EQ(TypeOf(*harmonics, "Count"), ZVariant::kInt32);
    EXPECT_TRUE(harmonics->FindSubItem(ZString("Magnitudes"))->GetValue().IsCompressed());
}

// Decodes the embedded stream with the flac command-line tools, so an error shared by this
// library's own encoder and decoder cannot hide. The tools flac and metaflac must be installed for
// it to pass.
TEST_F(SignalSettings, CustomSampleIsAFlacThePeerReads) {
    ZSignalGenerator g;
    MakeBusyNormal(g);
    ZXMLItem item(ZString("Generator"));
    Write(g, item);
    ZXMLItem* custom = item.FindSubItem(ZString("CustomSample"));
    ASSERT_NE(custom, nullptr);
    testsupport::TempFolder folder;
    const std::string raw = folder.Path() + "/custom.raw";
    ZMemoryStream bytes;
    custom->WriteValueTo(bytes);
    const std::string flac =
        folder.WriteFile("custom.flac", std::string((const char*)bytes.Data(), (size_t)bytes.Size()));
    ASSERT_TRUE(audiotest::RunTool("flac", {"-t", "-s", flac}));
    // Run through a shell because the output has to be redirected into a file. The three lines are
    // samples, bits per sample and channels, in the order of the options.
    ASSERT_TRUE(audiotest::RunTool("sh", {"-c", "metaflac --show-total-samples --show-bps --show-channels " +
                                                    flac + " > " + folder.Path() + "/info.txt"}));
    EXPECT_EQ(testsupport::ReadFileBytes(folder.Path() + "/info.txt"), "8192\n24\n1\n");
    // Headerless little-endian signed output makes each sample exactly three bytes, so the file
    // must have 8192 * 3 = 24576 of them.
    ASSERT_TRUE(audiotest::RunTool(
        "flac", {"-d", "-s", "--force-raw-format", "--endian=little", "--sign=signed", "-o", raw, flac}));
    const std::string decoded = testsupport::ReadFileBytes(raw);
    ASSERT_EQ(decoded.size(), (size_t)N * 3);
    for (int32_t i = 0; i < N; ++i) {
        const auto* p = (const uint8_t*)decoded.data() + 3 * i;
        int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        // Extends the sign of a 24-bit number: the bytes FF FF FF give 0xFFFFFF, and subtracting
        // 0x1000000 leaves -1.
        if (v & 0x800000) v -= 0x1000000;
        // The cast truncates towards zero after scaling by 8388605, so 0.5 becomes 4194302.5 and
        // then 4194302. An encoder that rounds, or scales by another factor, fails this exact
        // comparison.
        ASSERT_EQ(v, (int32_t)((double)g.sources.customTable[i] * 8388605.0)) << i;
    }
}

TEST_F(SignalSettings, HarmonicsModeRoundTripsAndLeavesNormalKeysOut) {
    for (Form form : {Form::Text, Form::Zbx}) {
        ZSignalGenerator g;
        g.mode = ZSignalGenerator::kModeHarmonics;
        g.harmonicsSample.count = 40;
        for (int32_t i = 0; i < 40; ++i) {
            g.targetHarmonics.magnitude[i] = 1.0f / (i + 1);
            g.targetHarmonics.phase[i] = 0.01f * i;
        }
        ZHarmonics& r = g.targetHarmonics;
        r.Harmonicity = -0.3;
        r.Slope = 0.2;
        r.Fullness = 0.9;
        r.FundamentalMinimum = 0.1;
        r.SampleRatio = 0.4;
        r.Sharpen = -0.5;
        r.Noise = 0.1;
        r.Clean = 0.2;
        r.Compress = 0.3;
        r.Harmonize = 0.4;
        // The seed needs 57 bits. Passing it through a double, which holds 53, would change the
        // low digits, so this value shows that it stays an integer all the way.
        g.harmonicsSample.seed = 0x123456789ABCDEFll;
        g.harmonicsSample.samplePosition = 0.6;
        g.harmonicsSample.sampleAveraging = 3;
        g.harmonicsSample.detectionMode = 1;
        g.harmonicsSample.sampleFilePath = ZString("/tmp/some sample.wav");
        g.harmonicsSample.sampleAvailable = true;
        g.harmonicsSample.sampleMagnitude[5] = 0.75f;
        g.harmonicsSample.samplePhase[6] = 0.5f;
        g.target.position = 9; // Normal-mode settings are not written
        g.sources.customLoaded = true;
        ZXMLItem item(ZString("Generator"));
        Write(g, item);
        for (const char* name : {"Step", "Operations", "CustomSample", "Envelope"})
            EXPECT_EQ(item.FindSubItem(ZString::FromNarrow(name)), nullptr) << name;
        EXPECT_EQ(item.FindAttribute(ZHashedName("value")), nullptr);
        EXPECT_EQ(item.FindAttribute(ZHashedName("STEPPRESET")), nullptr);
        EXPECT_EQ(item.GetAttributeText(ZHashedName("Mode")).ToStdString(), "Harmonics");
        ZXMLItem* harmonics = item.FindSubItem(ZString("Harmonics"));
        ASSERT_NE(harmonics, nullptr);
        // The detection mode is an integer in memory but a text in the document; index 1 must map
        // to this text when written and back to 1 when read.
        EXPECT_EQ(harmonics->GetAttributeText(ZHashedName("DetectionMode")).ToStdString(),
                  "Accurate by detection");

        ZSignalGenerator back;
        // The receiving generator starts with Normal-mode settings of its own. The document has
        // none, so position must fall back to 5 and the custom table must be dropped.
        back.target.position = 3;
        back.sources.customLoaded = true;
        RoundTrip(g, back, form);
        EXPECT_EQ(Document(back), Document(g));
        EXPECT_EQ(back.mode, ZSignalGenerator::kModeHarmonics);
        EXPECT_EQ(back.target.position, 5.0);
        EXPECT_FALSE(back.sources.customLoaded);
        EXPECT_EQ(back.harmonicsSample.count, 40);
        EXPECT_EQ(back.currentHarmonics.magnitude[39], 1.0f / 40);
        EXPECT_EQ(back.currentHarmonics.phase[39], g.targetHarmonics.phase[39]);
        // Count is 40, so index 39 is the last harmonic stored and index 40 must read as zero.
        EXPECT_EQ(back.currentHarmonics.magnitude[40], 0.0f);
        EXPECT_EQ(back.currentHarmonics.Harmonize, 0.4);
        EXPECT_EQ(back.currentHarmonics.Harmonicity, -0.3);
        EXPECT_EQ(back.harmonicsSample.seed, 0x123456789ABCDEFll);
        EXPECT_EQ(back.harmonicsSample.detectionMode, 1);
        EXPECT_EQ(back.harmonicsSample.sampleFilePath.ToStdString(), "/tmp/some sample.wav");
        EXPECT_TRUE(back.harmonicsSample.sampleAvailable);
        EXPECT_EQ(back.harmonicsSample.sampleMagnitude[5], 0.75f);
        EXPECT_EQ(back.harmonicsSample.samplePhase[6], 0.5f);
    }
}

TEST_F(SignalSettings, LegacyForms) {
    // Here each harmonic is separate, an X attribute or a Y sub-item with a value attribute,
    // instead of one packed array per kind. The mode name in lower case has to be accepted too.
    std::string xml = "<Generator Mode=\"harmonics\"><Harmonics Count=\"32\"";
    // Magnitudes run from 0.5 to 0.81. std::to_string prints six decimals, which is why the check
    // below allows 1e-6.
    for (int32_t i = 0; i < 32; ++i)
        xml += " X" + std::to_string(i) + "=\"" + std::to_string(0.5 + i / 100.0) + "\"";
    xml += "><Y3 value=\"0.25\"/></Harmonics></Generator>";
    ZXMLItem item;
    ZSignalGenerator g;
    Read(g, *Parse(xml, item));
    EXPECT_EQ(g.mode, 1);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_NEAR(g.targetHarmonics.magnitude[i], 0.5 + i / 100.0, 1e-6) << i;
    EXPECT_EQ(g.targetHarmonics.phase[3], 0.25f);
    // A harmonic without an entry has phase 0; only Y3 was given.
    EXPECT_EQ(g.targetHarmonics.phase[2], 0.0f);

    // Step values as sub-items, an old raw custom table shorter than a cycle.
    ZXMLItem old;
    Parse("<Generator><Step><Item2 value=\"0.75\"/></Step><CustomSample Depth=\"0.5\"/></Generator>", old);
    const float head[4] = {0.25f, -0.5f, NAN, 1};
    // These 16 bytes are plain floats, and the element carries no flac attribute to mark them as
    // encoded. The reader must copy four samples, turn the NaN into 0 and fill the other 8188 with
    // zeros.
    old.FindSubItem(ZString("CustomSample"))->SetValueData(head, sizeof head, false);
    ZSignalGenerator h;
    Read(h, old);
    EXPECT_EQ(h.target.stepValue[2], 0.75);
    // An absent item within the step count reads as 1, in line with the writer leaving ones out.
    // The reset value would be -1 at this odd index.
    EXPECT_EQ(h.target.stepValue[1], 1.0);
    EXPECT_TRUE(h.sources.customLoaded);
    EXPECT_EQ(h.current.customDepth, 0.5);
    EXPECT_EQ(h.sources.customTable[0], 0.25f);
    EXPECT_EQ(h.sources.customTable[1], -0.5f);
    EXPECT_EQ(h.sources.customTable[2], 0.0f);
    EXPECT_EQ(h.sources.customTable[3], 1.0f);
    for (int32_t i = 4; i < N; ++i)
        ASSERT_EQ(h.sources.customTable[i], 0.0f);

    // The sub-item X0 exists but lacks its value attribute, which is an error and not a default.
    // FAIL is reached only if reading returns normally.
    ZXMLItem broken;
    Parse("<Generator Mode=\"Harmonics\"><Harmonics><X0 other=\"1\"/></Harmonics></Generator>", broken);
    try {
        Read(h, broken);
        FAIL();
    } catch (const ZException& e) {
        EXPECT_EQ(e.message.ToStdString(), "Could not find required attribute (value).");
    }
}

TEST_F(SignalSettings, DocumentValuesAreLimited) {
    ZXMLItem item;
    Parse("<Generator Smoothness=\"3\" ShowHighlightPosition=\"0\">"
          "<Step StepItemCount=\"100\" Types0=\"99\" Types1=\"-4\" Types2=\"36\"/><Operations/></Generator>",
          item);
    // Non-finite numbers are put into the tree as typed variants, so they reach the reader without
    // depending on how text is parsed.
    item.SetAttribute(ZHashedName("value"), ZVariant::FromDouble(INFINITY));
    item.SetAttribute(ZHashedName("EnvelopeDepth"), ZVariant::FromDouble(NAN));
    item.FindSubItem(ZString("Step"))
        ->SetAttribute(ZHashedName("StepDepth"), ZVariant::FromDouble(-INFINITY));
    ZXMLItem* operations = item.FindSubItem(ZString("Operations"));
    operations->SetAttribute(ZHashedName("Phase"), ZVariant::FromDouble(NAN));
    operations->SetAttribute(ZHashedName("PostScale"), ZVariant::FromFloat(INFINITY));
    ZSignalGenerator g;
    Read(g, item);
    // An infinite position goes back to the default 5 instead of to an end of the range, while the
    // finite but excessive smoothness 3 is limited to 1.
    EXPECT_EQ(g.target.position, 5.0);
    EXPECT_EQ(g.target.smoothness, 1.0);
    EXPECT_EQ(g.target.envelopeDepth, 0.0);
    EXPECT_EQ(g.target.stepDepth, 0.0);
    EXPECT_EQ(g.target.phase, 0.0);
    EXPECT_EQ(g.target.postScale, 1.0);
    EXPECT_EQ(g.sources.stepCount, 32);
    // Shape indices are replaced, not clamped: 99 and -4 both become shape 0, while 36, the
    // highest valid index, is kept.
    EXPECT_EQ(g.sources.stepShapes[0], 0);
    EXPECT_EQ(g.sources.stepShapes[1], 0);
    EXPECT_EQ(g.sources.stepShapes[2], 36);
    EXPECT_FALSE(GetShowHighlightPosition());
    ZXMLItem low;
    Parse("<Generator><Step StepItemCount=\"-3\"/></Generator>", low);
    // The same generator is read into again, after the earlier document set the flag to false, so
    // the true below comes from this document not mentioning it.
    Read(g, low);
    EXPECT_EQ(g.sources.stepCount, 1);
    EXPECT_TRUE(GetShowHighlightPosition()); // absent: the default

    // Counts of harmonics, and arrays with values that are not numbers.
    for (const char* count : {"1000", "-5"}) {
        ZSignalGenerator h;
        h.mode = ZSignalGenerator::kModeHarmonics;
        h.harmonicsSample.count = 256;
        h.targetHarmonics.magnitude[0] = NAN;
        h.targetHarmonics.magnitude[255] = 0.5f;
        ZXMLItem doc(ZString("Generator"));
        Write(h, doc);
        // Changes the count only after writing, so the stored arrays still have 256 entries and
        // disagree with it. 1000 is limited to 256 and keeps the last entry; -5 becomes 1, and the
        // entry at 255 reads as zero.
        doc.FindSubItem(ZString("Harmonics"))
            ->SetAttribute(ZHashedName("Count"), ZVariant(ZString::FromNarrow(count)));
        ZSignalGenerator back;
        Read(back, doc);
        const bool high = count[0] == '1';
        EXPECT_EQ(back.harmonicsSample.count, high ? 256 : 1) << count;
        EXPECT_EQ(back.targetHarmonics.magnitude[0], 0.0f);
        EXPECT_EQ(back.targetHarmonics.magnitude[255], high ? 0.5f : 0.0f);
    }
    // A malformed array value leaves the reset array.
    ZXMLItem bad;
    // The text cannot be taken as an array. Reading goes on without an exception, and the
    // fundamental keeps the magnitude 1 of the reset state.
    Parse("<Generator Mode=\"Harmonics\"><Harmonics "
          "Count=\"8\"><Magnitudes>abc</Magnitudes></Harmonics></Generator>",
          bad);
    ZSignalGenerator b;
    Read(b, bad);
    EXPECT_EQ(b.targetHarmonics.magnitude[0], 1.0f);
}

// Separates two failures: a valid stream whose length is not 8192 loads as a silent table, while
// bytes that are no FLAC at all make the read throw.
TEST_F(SignalSettings, EmbeddedFlacOfTheWrongLength) {
    auto flacOf = [](int32_t length) {
        ZAudioSamples s;
        s.SetFormat(1, 48000, length, true);
        for (int32_t i = 0; i < length; ++i)
            s.Channel(0)[i] = (float)std::sin(i * 0.01) * 0.5f;
        ZMemoryStream out;
        s.SaveFLAC(out);
        return std::string((const char*)out.Data(), (size_t)out.Size());
    };
    ZSignalGenerator g;
    MakeBusyNormal(g);
    // Half a cycle, one sample too many and far too many: the length has to match exactly, with no
    // padding or cutting.
    for (int32_t length : {4096, 8193, 100000}) {
        ZXMLItem item(ZString("Generator"));
        Write(g, item);
        const std::string bytes = flacOf(length);
        // Replaces only the value. The flac attribute written with the original table stays, so
        // the reader still decodes the new bytes as a stream.
        item.FindSubItem(ZString("CustomSample"))->SetValueData(bytes.data(), (int64_t)bytes.size(), false);
        ZSignalGenerator back;
        Read(back, item);
        EXPECT_TRUE(back.sources.customLoaded) << length;
        for (float v : back.sources.customTable)
            ASSERT_EQ(v, 0.0f) << length;
    }
    ZXMLItem item(ZString("Generator"));
    Write(g, item);
    // 17 is the number of characters without the terminating zero.
    item.FindSubItem(ZString("CustomSample"))->SetValueData("not a flac stream", 17, false);
    ZSignalGenerator back;
    EXPECT_THROW(Read(back, item), ZException);
}

TEST_F(SignalSettings, ArrayHelpers) {
    ZXMLItem item(ZString("Values"));
    ZXMLSerializeContext writing{ZXMLSerializeContext::kWriting, &item};
    double d[3] = {1, 2.5, 1};
    // The base 4 is added to the index in the attribute name, and entries equal to the default 1.0
    // are left out, so only the 2.5 at index 1 is written, as D5.
    SerializeDoubleValues(writing, d, 3, ZString("D"), 4, 1.0);
    int32_t s[3] = {0, 7, 0};
    SerializeStepValues(writing, s, 3, ZString("S"), 0, 0);
    float f[2] = {0, 0.5f};
    SerializeFloatValues(writing, f, 2, ZString("F"), 1);
    // D5 and S1 make two, and the floats add two more: that helper also writes its zero instead of
    // leaving it out.
    EXPECT_EQ(item.GetAttributeCount(), 4);
    EXPECT_NE(item.FindAttribute(ZHashedName("D5")), nullptr);
    EXPECT_EQ(TypeOf(item, "F1"), ZVariant::kFloat);
    // A number held as text has to be converted when it is read as a step value.
    item.SetAttribute(ZHashedName("S2"), ZVariant(ZString("12")));
    ZXMLSerializeContext reading{0, &item};
    // The arrays are filled with values that occur nowhere in the item, so an entry the helper
    // fails to set is noticed.
    double d2[3] = {9, 9, 9};
    SerializeDoubleValues(reading, d2, 3, ZString("D"), 4, 1.0);
    EXPECT_EQ(d2[0], 1.0);
    EXPECT_EQ(d2[1], 2.5);
    int32_t s2[3] = {5, 5, 5};
    SerializeStepValues(reading, s2, 3, ZString("S"), 0, 0);
    EXPECT_EQ(s2[1], 7);
    EXPECT_EQ(s2[2], 12);
    // One entry more than was written: the third has no attribute and must become 0 instead of
    // keeping its 9.
    float f2[3] = {9, 9, 9};
    SerializeFloatValues(reading, f2, 3, ZString("F"), 1);
    EXPECT_EQ(f2[0], 0.0f);
    EXPECT_EQ(f2[1], 0.5f);
    EXPECT_EQ(f2[2], 0.0f);
}

} // namespace signal_settings_test
