// ZFont::GetTextWidth of a 10 KB text, after a warm-up has rendered its
// glyphs, against a loop of FT_Get_Advance (with FT_Get_Char_Index) over the
// same face, size and codes. Measuring reads only the glyph cache, so it must
// stay well ahead of asking FreeType. The peer loads with the hinting our
// glyphs are rendered with (forced auto-hinting); FreeType's fast unhinted
// path, which reads the advances from the font's tables, is printed beside it.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "io/ZFileStream.h"

namespace {

const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kPoints = 13;
constexpr int kRepetitions = 5;

// About 10 KB of words: mostly ASCII, some Latin-1 and a few codes above 255.
const ZString& Text() {
    static const ZString text = [] {
        const char16_t* words[] = {u"install", u"plug-in", u"Übersicht", u"réglage", u"Ārvalstu",   u"œuvre",
                                   u"volume",  u"42 dB",   u"(VST3)",    u"—",       u"sound-pack", u"Größe"};
        ZString t;
        for (int i = 0; t.Length() < 10 * 1024; ++i) {
            const char16_t* w = words[(i * 7) % 12];
            t.Append(ZTextRef((const ZChar*)w, (int32_t)std::char_traits<char16_t>::length(w)));
            t.AppendChar(i % 13 == 12 ? '\n' : ' ');
        }
        return t;
    }();
    return text;
}

struct Peer {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Peer() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFontFile, 0, &face);
        FT_Set_Char_Size(face, 0, (FT_F26Dot6)(kPoints * 64), 0, 0);
    }
    ~Peer() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    int32_t Width(FT_Int32 flags) const {
        const ZString& text = Text();
        int32_t width = 0;
        for (int32_t i = 0; i < text.Length(); ++i) {
            // Characters the font lacks take no width, as in our measuring.
            const FT_UInt glyph = FT_Get_Char_Index(face, text[i]);
            FT_Fixed advance = 0;
            if (glyph != 0) FT_Get_Advance(face, glyph, flags, &advance);
            width += (int32_t)(advance >> 16);
        }
        return width;
    }
};

ZFont& Font() {
    static ZFont* font = [] {
        InitFontLibrary();
        auto* f = new ZFont();
        ZFileStream file(ZString::FromUTF8(kFontFile), kZFileRead);
        f->LoadFromData(file, false, false, kPoints, 0);
        f->GetTextWidth(Text()); // renders every glyph once
        return f;
    }();
    return *font;
}

void OursGetTextWidth(benchmark::State& state) {
    ZFont& font = Font();
    for (auto _ : state)
        benchmark::DoNotOptimize(font.GetTextWidth(Text()));
    state.SetItemsProcessed((int64_t)state.iterations() * Text().Length());
}

void PeerHintedAdvance(benchmark::State& state) {
    static Peer peer;
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.Width(FT_LOAD_FORCE_AUTOHINT));
    state.SetItemsProcessed((int64_t)state.iterations() * Text().Length());
}

void PeerUnhintedAdvance(benchmark::State& state) {
    static Peer peer;
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.Width(FT_LOAD_NO_HINTING));
    state.SetItemsProcessed((int64_t)state.iterations() * Text().Length());
}

BENCHMARK(OursGetTextWidth)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerHintedAdvance)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerUnhintedAdvance)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// Keeps the best time of each benchmark's repetitions (the machine is shared).
class BestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                const double t = r.GetAdjustedRealTime();
                auto it = best.find(r.run_name.function_name);
                if (it == best.end() || t < it->second) best[r.run_name.function_name] = t;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.best["OursGetTextWidth"];
    if (ours > 0) {
        std::printf("widths: ours %d, FreeType hinted %d, unhinted %d\n", Font().GetTextWidth(Text()),
                    Peer().Width(FT_LOAD_FORCE_AUTOHINT), Peer().Width(FT_LOAD_NO_HINTING));
        std::printf("RATIO text_width_vs_ft_get_advance %.2f (target 5)\n",
                    reporter.best["PeerHintedAdvance"] / ours);
        std::printf("RATIO text_width_vs_ft_get_advance_unhinted %.2f (target -)\n",
                    reporter.best["PeerUnhintedAdvance"] / ours);
    }
    return 0;
}
