#pragma once
// An envelope graph layer in a graph editor without labels or zoomers, so
// the plot is the editor's client area; the envelope is the test's, with a
// read-write lock. Points are placed by pixel: their values lie 0.3 pixels
// into the pixel, so truncation and rounding both give the pixel itself.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "editors/graph/ZEnvelopeGraph.h"
#include "envelope/ZControlPoint.h"
#include "tests/editors/graph/GraphEditorFixture.h"
#include "tests/support/TestInput.h"

namespace envgraphtest {

// Counts the change events and keeps their records.
struct ChangeRecorder : ZEventReceiver {
    void On(ZEnvelopeEventArgs& args) {
        indices.push_back(args.index);
        senders.push_back(args.sender);
    }
    std::vector<int32_t> indices;
    std::vector<void*> senders;
};

class EnvelopeGraphTest : public graphtest::GraphEditorTest {
protected:
    void SetUp() override {
        GraphEditorTest::SetUp();
        editor->viewFlags = 0;
        editor->axisFlags = 0x7E;
        envelope.SetLock(&lock);
        layer.SetEnvelope(&envelope, false);
        editor->AddLayer(&layer, true);
        envelope.changeEvent.Connect(&changes, &ChangeRecorder::On);
        ShowAt(ZPoint{420, 260});
        layer.UpdateMapping(editor);
    }
    void TearDown() override {
        editor->RemoveLayer(&layer, false);
        GraphEditorTest::TearDown();
    }
    double VX(int32_t px) { return layer.PixelToValueX(editor, px + 0.3, false); }
    double VY(int32_t py) { return layer.PixelToValueY(editor, py + 0.3, false); }
    // Replaces the points by ones at the pixels (editor coordinates).
    void SetPoints(std::initializer_list<ZPoint> pixels,
                   uint32_t pointFlags = ZEnvelopePoint::kNewPointFlags) {
        envelope.points.Clear();
        for (ZPoint p : pixels) {
            ZEnvelopePoint point(VX(p.x), VY(p.y), 0);
            point.flags = pointFlags;
            envelope.InsertPoint(envelope.Count(), point);
        }
    }
    int32_t PixelX(int32_t i) { return TruncateToInt32(layer.PixelX(envelope[i].x)); }
    int32_t PixelY(int32_t i) { return TruncateToInt32(layer.PixelY(envelope[i].y)); }
    ZPoint Win(ZPoint local) const { return ZPoint{local.x + editor->Origin.x, local.y + editor->Origin.y}; }
    ZPoint At(int32_t i) { return ZPoint{PixelX(i), PixelY(i)}; }
    testsupport::TestInput In() { return testsupport::TestInput(*headless, window.get()); }
    // An event straight to the editor, for touch pointers.
    int32_t Send(int32_t code, ZPoint local, int32_t pointer, uint8_t buttons = 0, int32_t wheel = 0) {
        ZInputEvent event;
        event.code = code;
        event.point = Win(local);
        event.contact = pointer;
        event.buttons = buttons;
        event.wheel = wheel;
        return layer.OnEvent(editor, event);
    }
    std::vector<int32_t> Selected() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < envelope.Count(); ++i)
            if (envelope[i].flags & ZEnvelopePoint::kSelected) out.push_back(i);
        return out;
    }
    int32_t Width() const { return editor->plot.right - editor->plot.left; }
    int32_t Height() const { return editor->plot.bottom - editor->plot.top; }

    ZReadWriteLock lock;
    ZEnvelope envelope;
    ZEnvelopeGraph layer;
    ChangeRecorder changes;
};

} // namespace envgraphtest
