#pragma once
// ZSampleLevelAnalyzer: the window that turns the loudness of an audio file
// into an envelope's points. The user loads a file, chooses the part to
// analyse with the markers "Start" and "End", and sets with "Detail" the
// time one point stands for; each point is the peak level of its span on
// the file's first channel, scaled so the loudest span reaches the
// envelope's MaxY. The points are rebuilt after every load and every change
// of a marker or of "Detail". The owner shows the window modally.

#include <cstdint>

#include "audio/ZAudioSamples.h"
#include "editors/graph/ZGraphEditor.h"
#include "editors/graph/ZGraphGrid.h"
#include "editors/graph/ZPositionMarkerLayer.h"
#include "editors/graph/ZSampleGraphLayer.h"
#include "gui/tree/ZControl.h"
#include "values/ZUnitValues.h"

class ZEnvelopeGraph;

// The largest magnitude of count samples; a sample that is not finite
// counts as 0. 0 for no samples.
float PeakLevel(const float* samples, int32_t count);

class ZSampleLevelAnalyzer : public ZControl {
public:
    // A window of its own over the parent's window; the graph's envelope is
    // the one rewritten (it must outlive the window).
    ZSampleLevelAnalyzer(ZControl* parent, ZEnvelopeGraph* target);
    ~ZSampleLevelAnalyzer() override;

    // Asks for a file and analyses it; errors go to an error box.
    void LoadFile();
    // The target's points from the samples, the markers and the detail.
    void Rebuild();
    // The editor, ranges, markers and grid after a load (or a failed one).
    void UpdateAfterLoad();
    // At least one channel and one sample.
    bool IsLoaded() const { return samples.StoredChannels() > 0 && samples.Length > 0; }

    ZEnvelopeGraph* target;
    ZSampleGraphLayer sampleLayer;
    ZGraphEditor* graphEditor = nullptr; // "Sample", owned by the tree
    ZAudioSamples samples;
    ZPositionMarkerLayer startMarker, endMarker;
    ZGraphGrid horizontalGrid{ZGraphGrid::kEmpty};
    ZGraphGrid verticalGrid{0, 100, 20};
    ZString filePath;
    double startPosition = 0.0, endPosition = 1.0; // seconds
    double detail = 0.01;                          // seconds a point stands for
    ZTimeValue detailValue;

private:
    void OnLoadClicked(ZControlEventArgs& args);
    void OnDetailChanged(ZNotifyEventArgs& args);
    void OnMarkerChanged(ZNotifyEventArgs& args);
};
