// Control painting through the textured style: a 1280 x 800 window of 400
// styled controls (buttons, check boxes, trackers with value buttons,
// progress bars, knobs from an image strip with a pointer, scroll bars,
// edits and tab sets; rounded, bordered, gradient-filled rectangles and
// nine-part images), each painted into its own surface as the software
// paint context does (a drawer made for the control, then ZStyle::
// PaintControl), against filling the same 400 surfaces with one plain
// FillRectangle each through one drawer (target: at most 4 times that time,
// a ratio of at least 0.25).
//
// RATIO style_paint is the median of paired rounds (bench/PairedRounds.h:
// four passes of each side back to back on the thread's clock, the order
// swapped every round), the surfaces left as the pass before left them, as a
// window's pixels are when it paints again: 2.8 MB, past the second-level
// cache, so both sides meet them in the third. The ratio of the best times
// is printed beside it, and two more figures: with the caches swept before
// every pass (a first paint after other work), and with every control painted
// into one surface (the drawing alone, all in the first-level cache, which
// no window of 400 controls at this size meets).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "bench/BestTimeReporter.h"
#include "bench/PairedRounds.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/styles/ZControlViews.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/styles/ZValueControlView.h"
#include "gui/tree/ZControl.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"

namespace {

constexpr int kRepetitions = 7;
constexpr int kColumns = 20, kRows = 20;
constexpr int kCellWidth = 1280 / kColumns, kCellHeight = 800 / kRows;

// A 32-bit TGA image, rows from the top, in one colour with an opaque
// border of another.
std::string TgaImage(int width, int height, uint32_t fill, uint32_t edge) {
    std::string s(18, '\0');
    s[2] = 2;
    s[12] = (char)(width & 255), s[13] = (char)(width >> 8);
    s[14] = (char)(height & 255), s[15] = (char)(height >> 8);
    s[16] = 32;
    s[17] = 0x28;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = x < 2 || y % width < 2 || x >= width - 2 ? edge : fill;
            for (int shift : {0, 8, 16, 24})
                s.push_back((char)(c >> shift));
        }
    return s;
}

std::string FileBytes(const char* path) {
    ZFileStream file(ZString::FromUTF8(path), kZFileRead);
    std::string bytes((size_t)file.GetSize(), '\0');
    file.Read(bytes.data(), (int64_t)bytes.size());
    return bytes;
}

// A state's rectangle: rounded, bordered and gradient-filled, or flat (one plain fill).
std::string Box(bool flat, const char* name, const char* colour, const char* extra = "") {
    const char* look =
        flat ? "\" gradient=\"0\" "
             : "\" rectanglecolor=\"8090A0\" cornertype=\"round\" cornersize=\"4\" gradient=\"30\" ";
    return std::string("<") + name + " color=\"" + colour + look + extra + "/>";
}

std::string Definition(bool flat) {
    auto Box = [flat](const char* name, const char* colour, const char* extra = "") {
        return ::Box(flat, name, colour, extra);
    };
    std::string text = "<style><fonts>";
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"})
        text += std::string("<") + name + " height=\"10\" id=\"font\"/>";
    text += "</fonts><controlcheckbox iconon=\"mask\" iconoff=\"mask\" icongrayed=\"mask\"/>";
    text +=
        "<button><image><normal><image id=\"button\" hcorner=\"6\" vcorner=\"6\"/></normal></image></button>";
    text += "<checkbox>" + Box("image", "283038") + Box("on", "40A060", "width=\"12\" height=\"12\"") +
            Box("off", "404850", "width=\"12\" height=\"12\"") +
            Box("grayed", "606060", "width=\"12\" height=\"12\"") + "</checkbox>";
    text += "<tracker enablevaluebutton=\"1\" enablepointer=\"1\">" + Box("image", "303840") +
            Box("selector", "40A060") + Box("valuebutton", "202020", "width=\"20\"") +
            Box("pointer", "E0E0E0", "width=\"6\" height=\"14\"") + "</tracker>";
    text += "<progressbar>" + Box("image", "303840") + Box("selector", "4080C0") + "</progressbar>";
    text += "<knob enablepointer=\"1\"><image><normal><image id=\"strip\"/></normal></image>"
            "<selector><normal><image id=\"dot\"/></normal></selector></knob>";
    text += "<hscrollbar>" + Box("image", "283038") + Box("locator", "7890A8") + "</hscrollbar>";
    text +=
        "<edit>" + Box("image", "181C20") + "</edit><tabset>" + Box("image", "2C3A48") + "</tabset></style>";
    return text;
}

ZResourceLibrary* MakeLibrary(bool flat) {
    auto library = std::make_unique<ZResourceLibrary>();
    const std::string text = Definition(flat);
    ZMemoryStream stream;
    stream.Attach(text.data(), (int64_t)text.size());
    library->definition.LoadXML(stream);
    ZXMLItem* list = library->definition.GetOrAddSubItem(ZString("resources"));
    std::string data;
    auto add = [&](const char* id, const std::string& bytes) {
        ZXMLItem* item = list->AddSubItem(ZString("resource"));
        item->SetAttribute("id", ZVariant(ZString::FromNarrow(id)));
        item->SetAttribute("offset", ZVariant::FromInt64((int64_t)data.size()));
        item->SetAttribute("size", ZVariant::FromInt64((int64_t)bytes.size()));
        data += bytes;
    };
    add("button", TgaImage(24, 24, 0xFF405060, 0xFF8090A0));
    add("strip", TgaImage(24, 24 * 32, 0xFF506070, 0xFFC0C0C0));
    add("dot", TgaImage(4, 4, 0xFFFF8040, 0xFFFF8040));
    std::string mask = "MASK";
    const int32_t header[4] = {8, 8, 0, 0};
    mask.append((const char*)header, sizeof header);
    mask.append(64, (char)255);
    add("mask", mask);
    add("font", FileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    library->data = ZBuffer(data.data(), (int64_t)data.size());
    library->BuildIndex();
    return library.release();
}

// A control with every view the style reads, so each type paints in full.
class BenchControl : public ZGenericControl,
                     public ZValueControlView,
                     public ZCheckBoxView,
                     public ZScrollBarView,
                     public ZProgressView {
public:
    BenchControl(ZControl* parent, int32_t type, double position)
        : ZGenericControl(parent, ZString("c")), position(position) {
        ControlType = type;
        Size = ZPoint{kCellWidth - 4, kCellHeight - 4};
    }
    bool ShowsValueButton() const override { return true; }
    int32_t GetValueCount() const override { return 1; }
    double GetValuePosition(int32_t) const override { return position; }
    double GetDefaultPosition(int32_t) const override { return 0; }
    int32_t GetCheckState() const override { return position > 0.5; }
    bool IsRadioButton() const override { return false; }
    const ZCaptionPtr* GetStateCaption(int32_t) const override { return nullptr; }
    bool HandleMouse(int32_t, ZInputEvent&) override { return false; }
    int32_t GetCursorKind(int32_t, ZPoint) override { return 0; }
    void UpdateThumb(int32_t arrowLength, int32_t minimumLength) override {
        start = arrowLength + (int32_t)(position * (Size.x - 2 * arrowLength - minimumLength));
        end = start + minimumLength - 1;
    }
    int32_t GetThumbStart() const override { return start; }
    int32_t GetThumbEnd() const override { return end; }
    double GetFraction() const override { return position; }

    double position;
    int32_t start = 0, end = -1;
};

struct Window {
    ZControl root;
    std::unique_ptr<ZTexturedStyle> style = std::make_unique<ZTexturedStyle>();
    std::unique_ptr<ZGenericControl> panel; // goes before the style its controls use
    std::vector<BenchControl*> controls;
    std::vector<ZBitmap> surfaces; // one per control, as the software paint context keeps them

    explicit Window(bool flat) {
        root.flags.root = true;
        style->SetResources(MakeLibrary(flat));
        style->ReadDefinition(nullptr);
        panel = std::make_unique<ZGenericControl>(&root, ZString("panel"));
        panel->Style = style.get();
        const int32_t types[] = {8, 10, 11, 21, 14, 15, 17, 22};
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto* c = new BenchControl(panel.get(), types[i % 8], (i % 17) / 16.0);
            c->Style = style.get();
            controls.push_back(c);
            surfaces.emplace_back(ZSize{c->Size.x, c->Size.y});
        }
    }
};

Window& GetWindow(bool flat) {
    static Window styled(false), plain(true);
    return flat ? plain : styled;
}

// One pass over the window; `oneSurface` paints every control into the first
// control's surface (they are all of one size).
void PaintWindow(Window& w, bool oneSurface = false) {
    for (size_t i = 0; i < w.controls.size(); ++i) {
        BenchControl* c = w.controls[i];
        ZDrawerToZBitmap drawer(c, w.style.get());
        drawer.SetTarget(&w.surfaces[oneSurface ? 0 : i]);
        drawer.SetClipRect(ZRect{0, 0, c->Size.x - 1, c->Size.y - 1});
        benchmark::DoNotOptimize(w.style->PaintControl(c, &drawer));
    }
    benchmark::DoNotOptimize(w.surfaces[0].GetPixels());
}

void FillWindow(Window& w, ZDrawerToZBitmap& drawer, bool oneSurface = false) {
    for (size_t i = 0; i < w.controls.size(); ++i) {
        const BenchControl* c = w.controls[i];
        const ZRect r{0, 0, c->Size.x - 1, c->Size.y - 1};
        drawer.SetTarget(&w.surfaces[oneSurface ? 0 : i]);
        drawer.SetClipRect(r);
        drawer.FillRectangle(r, ZColor(0xFF303840), kBlendCopy);
    }
    benchmark::DoNotOptimize(w.surfaces[0].GetPixels());
}

void PaintThroughTheStyle(benchmark::State& state, bool flat) {
    Window& w = GetWindow(flat);
    for (auto _ : state)
        PaintWindow(w);
}

void OursPaintThroughTheStyle(benchmark::State& state) {
    PaintThroughTheStyle(state, false);
}

void OursPaintFlatThroughTheStyle(benchmark::State& state) {
    PaintThroughTheStyle(state, true);
}

// Every control into one surface: the drawing alone, for profiles.
void OursPaintIntoOneSurface(benchmark::State& state) {
    Window& w = GetWindow(false);
    for (auto _ : state)
        PaintWindow(w, true);
}

void PeerFillRectangle(benchmark::State& state) {
    Window& w = GetWindow(false);
    ZDrawerToZBitmap drawer;
    for (auto _ : state)
        FillWindow(w, drawer);
}

BENCHMARK(OursPaintThroughTheStyle)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursPaintFlatThroughTheStyle)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursPaintIntoOneSurface)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerFillRectangle)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    InitFontLibrary();
    try {
        GetWindow(false);
    } catch (const ZException& e) {
        std::printf("the style does not read: %s\n", e.GetMessage().ToStdString().c_str());
        return 1;
    }
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("OursPaintThroughTheStyle"),
                 flat = reporter.Best("OursPaintFlatThroughTheStyle");
    const double peer = reporter.Best("PeerFillRectangle");
    std::printf("%d controls at %d x %d: styled %.3f ms, flat %.3f ms, FillRectangle %.3f ms\n",
                kColumns * kRows, kColumns * kCellWidth, kRows * kCellHeight, ours * 1e3, flat * 1e3,
                peer * 1e3);
    std::printf("ratio of the best times: style_paint %.3f, style_paint_flat %.3f\n",
                ours > 0 ? peer / ours : 0.0, flat > 0 ? peer / flat : 0.0);

    // STYLE_PAINT_BENCH_ROUNDS sets the paired rounds (default 40).
    const char* roundsText = std::getenv("STYLE_PAINT_BENCH_ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 40;
    Window &styled = GetWindow(false), &plain = GetWindow(true);
    ZDrawerToZBitmap peerDrawer;
    auto fill = [&] { FillWindow(styled, peerDrawer); };
    auto report = [](const char* what, const bench::PairedRounds& p) {
        const auto [low, high] = std::minmax_element(p.ratios.begin(), p.ratios.end());
        std::printf(
            "%s: %zu rounds, ours median %.3f ms, FillRectangle median %.3f ms, round ratios %.3f-%.3f, "
            "median %.3f\n",
            what, p.ratios.size(), bench::Median(p.ours) * 1e3, bench::Median(p.peer) * 1e3, *low, *high,
            bench::Median(p.ratios));
    };
    const bench::PairedRounds styledRounds = bench::RunPairedRounds(
        rounds, 4, [&] { PaintWindow(styled); }, fill);
    const bench::PairedRounds flatRounds = bench::RunPairedRounds(
        rounds, 4, [&] { PaintWindow(plain); }, fill);
    report("styled, paired", styledRounds);
    report("flat, paired", flatRounds);

    // Larger than the third-level cache, read before every timed pass.
    std::vector<uint64_t> sweep((size_t)96 << 17);
    uint64_t sum = 0;
    auto evict = [&] {
        for (size_t i = 0; i < sweep.size(); i += 8)
            sum += ++sweep[i];
        benchmark::DoNotOptimize(sum);
    };
    report("styled, caches swept before each pass",
           bench::RunPairedRounds(
               std::max(1, rounds / 2), 1, [&] { PaintWindow(styled); }, fill, evict));
    report("styled, one surface for all (the drawing alone)",
           bench::RunPairedRounds(
               rounds, 4, [&] { PaintWindow(styled, true); }, [&] { FillWindow(styled, peerDrawer, true); }));

    std::printf("RATIO style_paint %.3f (target 0.25; median of paired rounds)\n",
                bench::Median(styledRounds.ratios));
    std::printf("RATIO style_paint_flat %.3f (target 0.25; median of paired rounds)\n",
                bench::Median(flatRounds.ratios));
    benchmark::Shutdown();
    return 0;
}
