// Style definition reading: a definition whose window body holds 200
// images of 64 x 64 pixels, each oversampled twice and colorized by a main
// colour, read at a style scale of 1.5 (so every image is decoded, colorized
// and brought to 48 x 48), against decoding the same 200 TGA resources and
// resizing them with ZBitmap::Resize alone (target: at most 1.5 times that
// time, a ratio of at least 0.67).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/ZException.h"
#include "bench/BestTimeReporter.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "gui/styles/ZStyleElementHost.h"
#include "gui/styles/ZStyleRecords.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"

namespace {

constexpr int kRepetitions = 5;
constexpr int kImages = 200;
constexpr int kSide = 64;
constexpr double kScale = 1.5;

// A 32-bit TGA image, rows from the top, with a pattern that differs per image.
std::string TgaImage(int seed) {
    std::string s(18, '\0');
    s[2] = 2;
    s[12] = (char)kSide;
    s[14] = (char)kSide;
    s[16] = 32;
    s[17] = 0x28;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            s.push_back((char)(x * 4 + seed));
            s.push_back((char)(y * 4 + seed * 3));
            s.push_back((char)((x ^ y) * 4));
            s.push_back((char)(x < 8 || y < 8 ? 0 : 255));
        }
    return s;
}

struct Fixture {
    ZResourceLibrary library;
    std::string definition;

    Fixture() {
        ZXMLItem* list = library.definition.GetOrAddSubItem(ZString("resources"));
        std::string data;
        definition = "<style><window><image><normal>";
        for (int i = 0; i < kImages; ++i) {
            const std::string id = "image" + std::to_string(i);
            const std::string bytes = TgaImage(i);
            ZXMLItem* item = list->AddSubItem(ZString("resource"));
            item->SetAttribute("id", ZVariant(ZString::FromNarrow(id.c_str())));
            item->SetAttribute("offset", ZVariant::FromInt64((int64_t)data.size()));
            item->SetAttribute("size", ZVariant::FromInt64((int64_t)bytes.size()));
            data += bytes;
            definition += "<image id=\"" + id + "\" Oversampling=\"2\" changecolortomain0=\"200\" hcorner=\"8\" "
                                                "vcorner=\"8\"/>";
        }
        definition += "</normal></image></window><controlcheckbox iconon=\"a\" iconoff=\"b\" icongrayed=\"c\"/></style>";
        library.data = ZBuffer(data.data(), (int64_t)data.size());
        library.BuildIndex();
    }
};

Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

class BenchStyle : public ZTexturedStyleBase {
public:
    BenchStyle() { scale = kScale; }
    int32_t GetCaptionMetric(int32_t, int32_t, bool) override { return 0; }
    ZPoint GetTypeBorder(int32_t, int32_t) override { return ZPoint(); }
    ZStyleDescription& GetDescription(ZStyleDescription& out) override { return out; }
    void LoadResources(ZStream&) override {}
    void SetResources(ZResourceLibrary*) override {}
    void SaveResources(ZStream&) override {}
    ZAlphaMask* GetStdIcon(int32_t, ZDrawerControl*, uint8_t) override { return nullptr; }
    ZBitmap* GetStdBitmap(int32_t, ZDrawerControl*, uint8_t) override { return nullptr; }
    ZFont* GetFont(int32_t, ZDrawerControl*) override { return nullptr; }
    ZCursorBitmap* GetCursorImage(int32_t, ZControl*, uint8_t) override { return nullptr; }
    void CollapseWindowHeight(ZControl*) override {}
    ZControl* GetCommandButton(ZCommand*) override { return nullptr; }
    void AttachControlCache(ZControl*) override {}
    int32_t HandleInputEvent(ZControl*, ZInputEvent&) override { return 0; }
    bool PaintControl(ZControl*, ZDrawer*) override { return true; }
    void DetachControlCache(ZControl*) override {}
    double GetTrackerValue(ZControl*, int32_t) override { return 0; }
    ZRect GetTrackerRect(ZControl*) override { return {}; }
    ZRect GetVTrackerRect(ZControl*) override { return {}; }
    bool ScrollBarClick(ZControl*, ZInputEvent&) override { return false; }
    int32_t ScrollBarHitTest(ZControl*, ZPoint) override { return 0; }
    void PaintItemCheck(ZControl*, ZDrawer*, uint32_t, const ZRect&) override {}
    bool PaintItemBackground(ZControl*, ZDrawer*, const ZRect&, uint32_t, bool) override { return false; }
    void PaintTreeBox(ZControl*, ZDrawer*, const ZRect&, int32_t, int32_t, bool) override {}
    void PaintTreeLine(ZControl*, ZDrawer*, int32_t, int32_t, int32_t, int32_t) override {}
    bool PaintTab(ZControl*, ZDrawer*, const ZRect&, bool) override { return false; }
    bool PaintMenuBarItem(ZControl*, ZDrawer*, const ZRect&, int32_t, bool) override { return false; }
    void PaintSplitter(ZControl*, ZDrawer*, const ZRect&, int32_t, bool) override {}
};

class BenchHost : public ZStyleElementHost {
public:
    BenchStyle style;
    ZStyle& GetElementStyle() override { return style; }
    double GetGuiScale() override { return 1; }
    bool InvertsColors() override { return false; }
    ZColor GetMainColor(int32_t) override { return ZColor(0xFF3070C0); }
    void LoadBitmapResource(ZBitmap& bitmap, const ZString& name, bool) override {
        bitmap.LoadTGAResource(GetFixture().library.FindResource(name), true);
    }
    void LoadMaskResource(ZAlphaMask& mask, const ZString&, bool) override { mask.Clear(); }
    ZResourceLibrary& GetResources() override { return GetFixture().library; }
};

void OursReadDefinition(benchmark::State& state) {
    BenchHost host;
    ZStyleRecords records;
    ZPoint borders[kControlTypeCount];
    for (auto _ : state) {
        ZXMLItem root;
        ZMemoryStream stream;
        stream.Attach(GetFixture().definition.data(), (int64_t)GetFixture().definition.size());
        root.LoadXML(stream);
        records.ReadElements(root, host, borders);
        benchmark::DoNotOptimize(records.window.body.states[0].images.Count());
    }
}

void PeerDecodeAndResize(benchmark::State& state) {
    ZResourceLibrary& library = GetFixture().library;
    BenchStyle style;
    for (auto _ : state) {
        for (int i = 0; i < kImages; ++i) {
            ZBitmap bitmap;
            bitmap.LoadTGAResource(library.FindResource(ZString::FromNarrow(("image" + std::to_string(i)).c_str())),
                                   true);
            bitmap.Resize(ZSize{style.ScaleX(kSide / 2), style.ScaleY(kSide / 2)}, 2);
            benchmark::DoNotOptimize(bitmap.GetPixels());
        }
    }
}

BENCHMARK(OursReadDefinition)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerDecodeAndResize)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    try {
        BenchHost host;
        ZStyleRecords records;
        ZPoint borders[kControlTypeCount];
        ZXMLItem root;
        ZMemoryStream stream;
        stream.Attach(GetFixture().definition.data(), (int64_t)GetFixture().definition.size());
        root.LoadXML(stream);
        records.ReadElements(root, host, borders);
    } catch (const ZException& e) {
        std::printf("the definition does not read: %s\n", e.GetMessage().ToStdString().c_str());
        return 1;
    }
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("OursReadDefinition"), peer = reporter.Best("PeerDecodeAndResize");
    std::printf("%d images of %d x %d at scale %.1f: definition %.2f ms, decode and resize %.2f ms\n", kImages,
                kSide, kSide, kScale, ours * 1e3, peer * 1e3);
    std::printf("RATIO style_definition %.3f (target 0.67)\n", ours > 0 ? peer / ours : 0.0);
    return 0;
}
