// The base part of a style's definition read at scale 1.5 (metrics,
// colours, eight fonts from two embedded font files, five 48 x 48 message
// bitmaps), against what it cannot avoid: decoding and resizing the five
// bitmaps and opening the two embedded fonts alone (target: the read takes
// at most 1.3 times as long, a ratio of at least 0.77).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BestTimeReporter.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "gui/styles/ZTexturedStyle.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"

namespace {

constexpr int kRepetitions = 5;
// The index ties everything together: MakeLibrary stores bitmaps[i] under kBitmaps[i], and i is
// also the seed of that image.
const char* const kBitmaps[5] = {"bitmapyes", "bitmapno", "bitmapnotice", "bitmapquestion",
                                 "bitmapexclamation"};

// A file that cannot be opened yields an empty string rather than an error, so a missing font
// shows up only later, as a resource of size 0.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An uncompressed 32-bit TGA, top-down, with a soft disc on a clear ground.
std::string Tga(int size, int seed) {
    // The 18-byte TGA header starts zeroed, which means no id field, no colour map and a zero
    // origin; only the fields that differ are set below.
    std::string out(18, '\0');
    out[2] = 2;
    // Width and height are 16-bit little-endian, so 48 is stored as the bytes 48, 0.
    out[12] = (char)size, out[13] = (char)(size >> 8);
    out[14] = (char)size, out[15] = (char)(size >> 8);
    out[16] = 32;
    out[17] = 0x28; // 8 alpha bits, top-down
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - size / 2, dy = y - size / 2, d = dx * dx + dy * dy;
            // Integer thresholds on the squared distance: at size 48, d below 460 is opaque, 460
            // to 575 is half transparent, and the rest, corners included, is clear.
            const int a = d < size * size / 5 ? 255 : d < size * size / 4 ? 128 : 0;
            // Bytes go out as blue, green, red, alpha. The casts keep the low eight bits, so x =
            // 47 with seed 4 gives 395, stored as 139.
            out += (char)(x * 5 + seed * 40), out += (char)(y * 5), out += (char)(seed * 60), out += (char)a;
        }
    return out;
}

struct Inputs {
    std::string sans = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    std::string bold = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    std::string bitmaps[5];
    std::string definition;
    Inputs() {
        for (int i = 0; i < 5; ++i)
            bitmaps[i] = Tga(48, i);
        // The eight font entries share two ids, which must match the names MakeLibrary registers.
        definition = "<style Resize=\"1.5\" NoColor2ForTextAndShapes=\"0\" MainColor0=\"20262EFF\" "
                     "MainColor1=\"2E3642FF\" MainColor2=\"E6EAF0FF\" MainColor3=\"3FA9F5FF\" "
                     "MainColor4=\"00000080\" XSpaceInZContent=\"5\" LabelSpace=\"3\">"
                     "<fonts><normal height=\"11\" id=\"sans\"/><bold height=\"11\" id=\"bold\"/>"
                     "<italic height=\"11\" id=\"sans\" italic=\"1\"/><small height=\"9\" id=\"sans\"/>"
                     "<large1 height=\"13\" id=\"bold\"/><large2 height=\"16\" id=\"bold\"/>"
                     "<large3 height=\"20\" id=\"bold\"/><large4 height=\"28\" id=\"bold\"/></fonts>"
                     "<colors red=\"E04040\" green=\"40C060\" blue=\"4080E0\" disabledalpha=\"0.4\"/>"
                     "<controlcheckbox iconon=\"on\" iconoff=\"off\" icongrayed=\"grayed\"/></style>";
    }
};

const Inputs& GetInputs() {
    // Built on the first call and kept until exit, so pointers into these strings stay valid for
    // every stream attached to them.
    static const Inputs inputs;
    return inputs;
}

std::unique_ptr<ZResourceLibrary> MakeLibrary() {
    const Inputs& in = GetInputs();
    auto library = std::make_unique<ZResourceLibrary>();
    ZMemoryStream text;
    text.Attach(in.definition.data(), (int64_t)in.definition.size());
    library->definition.LoadXML(text);
    ZXMLItem* list = library->definition.GetOrAddSubItem(ZString("resources"));
    std::string data;
    auto add = [&](const char* id, const std::string& bytes) {
        ZXMLItem* item = list->AddSubItem(ZString("resource") + ZString::FromNarrow(id));
        item->SetAttribute("id", ZVariant(ZString::FromNarrow(id)));
        // The offset is the length of data before this entry's bytes are appended, so the append
        // has to stay last: "sans" starts at 0 and "bold" at sans.size().
        item->SetAttribute("offset", ZVariant::FromInt64((int64_t)data.size()));
        item->SetAttribute("size", ZVariant::FromInt64((int64_t)bytes.size()));
        data += bytes;
    };
    add("sans", in.sans);
    add("bold", in.bold);
    for (int i = 0; i < 5; ++i)
        add(kBitmaps[i], in.bitmaps[i]);
    library->data = ZBuffer(data.data(), (int64_t)data.size());
    // Indexing comes last, once every entry and the joined data are in place.
    library->BuildIndex();
    return library;
}

void OursReadDefinition(benchmark::State& state) {
    ZTexturedStyle style;
    // release() gives up the unique_ptr's ownership. Building the library happens outside the loop
    // and is not timed.
    style.SetResources(MakeLibrary().release());
    for (auto _ : state) {
        style.ReadDefinition(nullptr);
        benchmark::DoNotOptimize(style.messageBitmaps[4].GetPixels());
    }
}

void PeerDecodeAndOpen(benchmark::State& state) {
    const Inputs& in = GetInputs();
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            ZMemoryStream stream;
            stream.Attach(in.bitmaps[i].data(), (int64_t)in.bitmaps[i].size());
            ZBitmap bitmap;
            bitmap.LoadTGA(stream, true);
            // 72 is 48 x 1.5, the Resize factor in the definition, so both sides produce bitmaps
            // for the same scale.
            bitmap.Resize(ZSize{72, 72}, 2);
            benchmark::DoNotOptimize(bitmap.GetPixels());
        }
        // Each font file is opened once here, although the definition names eight fonts.
        for (const std::string* bytes : {&in.sans, &in.bold}) {
            ZMemoryStream stream;
            stream.Attach(bytes->data(), (int64_t)bytes->size());
            ZFont font;
            font.LoadFromData(stream, false, false, 16, 16);
            benchmark::DoNotOptimize(font.GetFace());
        }
    }
}

BENCHMARK(OursReadDefinition)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerDecodeAndOpen)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    InitFontLibrary();
    // Reads the font files and generates the images before any timing starts.
    GetInputs();
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    // The names must match the registered benchmark functions; the results are in seconds, hence
    // the 1e6 below.
    const double ours = reporter.Best("OursReadDefinition"), peer = reporter.Best("PeerDecodeAndOpen");
    std::printf(
        "definition base part at 1.5: %.1f us; five bitmaps decoded and resized, two fonts opened: %.1f us\n",
        ours * 1e6, peer * 1e6);
    // Higher is better for the style: 1300 us against a peer of 1000 us gives 0.769. A zero time
    // prints 0 instead of dividing.
    std::printf("RATIO style_read_definition %.3f (target 0.77)\n", ours > 0 ? peer / ours : 0.0);
    return 0;
}
