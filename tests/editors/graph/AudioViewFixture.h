#pragma once
// What the audio view tests share: sox-made files in a temporary folder read
// into sample buffers, buffers filled in code, and a drawer that records the
// stretches and lines it forwards to the software drawer.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/editors/graph/GraphEditorFixture.h"
#include "tests/support/TempFolder.h"

namespace audioviewtest {

// "sox -n -r rate -c channels -b 16 name.wav synth seconds <synth...>",
// read back; an empty buffer when sox fails (the test then fails).
inline void SoxSamples(ZAudioSamples& samples, testsupport::TempFolder& folder, const std::string& name,
                       int32_t rate, int32_t channels, const std::vector<std::string>& synth) {
    std::vector<std::string> arguments = {
        "-n", "-r", std::to_string(rate),      "-c",   std::to_string(channels),
        "-b", "16", folder.Sub(name + ".wav"), "synth"};
    arguments.insert(arguments.end(), synth.begin(), synth.end());
    ASSERT_TRUE(audiotest::RunTool("sox", arguments)) << name;
    samples.LoadFromFile(ZString::FromUTF8(folder.Sub(name + ".wav")));
}

// A buffer of the shape with every sample from the function of (channel, index).
inline void FillSamples(ZAudioSamples& samples, int32_t channels, int32_t length, double rate,
                        const std::function<float(int32_t, int32_t)>& value) {
    samples.SetFormat(channels, rate, length, true);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < length; ++i)
            samples.Channel(c)[i] = value(c, i);
}

// Records the stretches (destination and alpha) and the lines it passes on.
class StretchRecorder : public graphtest::RecordingSoftwareDrawer {
public:
    using RecordingSoftwareDrawer::RecordingSoftwareDrawer;
    struct Stretch {
        ZRect rect, source;
        uint8_t alpha;
    };
    struct LineCall {
        ZPointD from, to;
        ZPen pen;
    };
    using RecordingSoftwareDrawer::StretchBlt;
    void StretchBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                    ZBlendMode mode) override {
        stretches.push_back({rect, sourceRect, alpha});
        RecordingSoftwareDrawer::StretchBlt(rect, source, sourceRect, alpha, mode);
    }
    void LineF(ZPointD from, ZPointD to, const ZPen& pen) override {
        lines.push_back({from, to, pen});
        RecordingSoftwareDrawer::LineF(from, to, pen);
    }
    std::vector<Stretch> stretches;
    std::vector<LineCall> lines;
};

} // namespace audioviewtest
