// Markup parsing: a help text of about 20 KB (the default style sheet, then
// 200 paragraphs with headings, tables and lists) parsed into a document,
// against libxml2's lenient HTML parser reading the same text into its tree
// (target: at least 0.5 of its speed). The layout of the document at 400
// pixels wide in DejaVu Sans is timed and printed beside it.

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BestTimeReporter.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/markup/ZStmlDocument.h"
#include "io/ZFileStream.h"

namespace {

// Times three jobs over one generated text and compares two of them. The text is built once and
// kept, so both parsers read the same content; the layout job parses it once and then lays out
// that one document again and again. The program sets up the font library and libxml2 first, runs
// the benchmarks, then looks up each best time by its function's name to print the summary and the
// ratio.
constexpr int kRepetitions = 5;

const std::string& HelpText() {
    static const std::string text = [] {
        static const char* const kWords[] = {"reverb", "delay", "the",    "signal", "of",
                                             "filter", "input", "output", "stereo", "width",
                                             "and",    "gain",  "knob",   "preset"};
        std::string t = kStmlDefaultStyleSheet;
        uint32_t state = 7;
        auto word = [&] {
            // A generator with a fixed seed, wrapping at 32 bits, so each run builds the same
            // text. The word comes from the upper bits because the low bits of such a generator
            // repeat quickly. From 7 the first state is 3429651764; shifted it is 52332, and
            // modulo 14 that is 0, "reverb". The 14 must stay equal to the length of kWords.
            state = state * 1103515245u + 12345u;
            return kWords[(state >> 16) % 14];
        };
        for (int i = 0; i < 200; ++i) {
            // A heading comes in addition to the block of the same index: eight in all, at 0, 25
            // and so on up to 175.
            if (i % 25 == 0) t += "<header2>Section " + std::to_string(i / 25 + 1) + "</header2>";
            if (i % 10 == 3) {
                t += "<tr border=1 padding=2><td width=30%><control>Knob " + std::to_string(i) +
                     "</control></td><td>Sets the <value>" + word() + "</value> of the " + word() +
                     ".</td></tr>";
                continue;
            }
            if (i % 10 == 6) {
                t += "<li>" + std::string(word()) + " " + word() + " <b>" + word() + "</b></li>";
                continue;
            }
            t += "<p>The <name>" + std::string(word()) + "</name> module";
            for (int w = 0; w < 8 + i % 7; ++w)
                t += std::string(" ") + word();
            // The conditional covers the whole tail: index 20 ends with a reference, index 21 with
            // a bare full stop.
            t += i % 3 ? ", see <reference>" + std::string(word()) + "</reference>.</p>" : ".</p>";
        }
        return t;
    }();
    return text;
}

// Gives the layout its fonts and icon without the program's real style. It owns the fonts and
// hands out plain pointers, so it has to outlive the drawer that uses it.
class BenchStyle : public ZDrawerStyle {
public:
    BenchStyle() {
        static const char* const kFiles[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
        for (int i = 0; i < 8; ++i) {
            fonts[i] = std::make_unique<ZFont>();
            // The comparison serves as the array index: only slot 1 is bold. Slots 4 to 7 load at
            // 16, the others at 12.
            ZFileStream file(
                ZString::FromUTF8(std::string("/usr/share/fonts/truetype/dejavu/") + kFiles[i == 1]),
                kZFileRead);
            fonts[i]->LoadFromData(file, false, false, i >= 4 ? 16 : 12, 0);
        }
        bullet.SetSize(ZSize{6, 6});
        bullet.Fill(255);
    }
    ZFont* GetFont(int32_t index, ZDrawerControl*) override {
        return index >= 0 && index < 8 ? fonts[index].get() : nullptr;
    }
    ZAlphaMask* GetStdIcon(int32_t, ZDrawerControl*, uint8_t) override { return &bullet; }

    std::unique_ptr<ZFont> fonts[8];
    ZAlphaMask bullet;
};

void OursParse(benchmark::State& state) {
    // Converted outside the loop, so only the parse and the document's construction and
    // destruction are timed.
    const ZString text = ZString::FromUTF8(HelpText());
    for (auto _ : state) {
        ZStmlDocument doc;
        doc.Parse(text);
        benchmark::DoNotOptimize(doc.children.data());
    }
    // Counts the UTF-8 bytes, not the converted string, so the throughput compares directly with
    // the peer's.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)HelpText().size());
}

void PeerLibxml2Html(benchmark::State& state) {
    const std::string& text = HelpText();
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadMemory(text.data(), (int)text.size(), nullptr, "UTF-8", options);
        benchmark::DoNotOptimize(doc);
        // Freeing the tree is timed here too, as the document's destructor is in OursParse.
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void OursLayout400(benchmark::State& state) {
    // Static, so the fonts load once, before the timed loop, and serve all repetitions.
    static BenchStyle style;
    ZStmlDocument doc;
    doc.Parse(ZString::FromUTF8(HelpText()));
    ZDrawerToZBitmap drawer(nullptr, &style);
    ZStmlContext context(&doc, drawer, -1, ZColor(0));
    int32_t height = 0;
    for (auto _ : state) {
        height = doc.Layout(context, 400, 1 << 30);
        benchmark::DoNotOptimize(height);
    }
    state.counters["height"] = height;
}

BENCHMARK(OursParse)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerLibxml2Html)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursLayout400)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    // Has to come before OursLayout400 first runs, which loads the fonts.
    InitFontLibrary();
    xmlInitParser();
    HelpText();
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("OursParse"), peer = reporter.Best("PeerLibxml2Html");
    const double layout = reporter.Best("OursLayout400");
    std::printf("help text %zu bytes: parse %.1f us, libxml2 HTML %.1f us, layout at 400 px %.1f us\n",
                HelpText().size(), ours * 1e6, peer * 1e6, layout * 1e6);
    // Times are inverse to speed, so peer over ours is our relative speed: 400 us against 200 us
    // gives 0.5. Without a time of ours it prints 0.
    std::printf("RATIO markup_parse %.3f (target 0.5)\n", ours > 0 ? peer / ours : 0.0);
    xmlCleanupParser();
    return 0;
}
