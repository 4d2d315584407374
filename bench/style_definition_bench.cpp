// Style definition reading: the whole definition of a textured style (its
// base part with eight fonts embedded, and its elements) whose window body
// holds 200 images of 64 x 64 pixels, each oversampled twice and colorized by
// a main colour, read at a style scale of 1.5 (so every image is decoded,
// colorized and brought to 48 x 48), against decoding the same 200 TGA
// resources and resizing them with ZBitmap::Resize alone (target: at most 1.5
// times that time, a ratio of at least 0.67).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "base/ZException.h"
#include "bench/BestTimeReporter.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFontLibrary.h"
#include "gui/styles/ZTexturedStyle.h"
#include "io/ZFileStream.h"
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

std::string FileBytes(const char* path) {
    ZFileStream file(ZString::FromUTF8(path), kZFileRead);
    std::string bytes((size_t)file.GetSize(), '\0');
    file.Read(bytes.data(), (int64_t)bytes.size());
    return bytes;
}

// The definition root, its resources: the 200 images and the embedded font.
struct Fixture {
    ZResourceLibrary library;

    Fixture() {
        std::string text = "<style Resize=\"1.5\"><fonts>";
        for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"})
            text += std::string("<") + name + " height=\"10\" id=\"font\"/>";
        text +=
            "</fonts><controlcheckbox iconon=\"a\" iconoff=\"b\" icongrayed=\"c\"/><window><image><normal>";
        for (int i = 0; i < kImages; ++i)
            text += "<image id=\"image" + std::to_string(i) +
                    "\" Oversampling=\"2\" changecolortomain0=\"200\" hcorner=\"8\" vcorner=\"8\"/>";
        text += "</normal></image></window></style>";
        ZMemoryStream stream;
        stream.Attach(text.data(), (int64_t)text.size());
        library.definition.LoadXML(stream);
        ZXMLItem* list = library.definition.GetOrAddSubItem(ZString("resources"));
        std::string data;
        auto add = [&](const std::string& id, const std::string& bytes) {
            ZXMLItem* item = list->AddSubItem(ZString("resource"));
            item->SetAttribute("id", ZVariant(ZString::FromNarrow(id.c_str())));
            item->SetAttribute("offset", ZVariant::FromInt64((int64_t)data.size()));
            item->SetAttribute("size", ZVariant::FromInt64((int64_t)bytes.size()));
            data += bytes;
        };
        for (int i = 0; i < kImages; ++i)
            add("image" + std::to_string(i), TgaImage(i));
        add("font", FileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        library.data = ZBuffer(data.data(), (int64_t)data.size());
        library.BuildIndex();
    }
};

Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

// A textured style handed a copy of the fixture's library once; every
// iteration reads its whole definition again.
std::unique_ptr<ZTexturedStyle> MakeStyle() {
    auto library = std::make_unique<ZResourceLibrary>();
    ZMemoryStream saved;
    GetFixture().library.SaveSmall(saved);
    saved.Seek(0, kZSeekStart);
    library->LoadSmall(saved);
    auto style = std::make_unique<ZTexturedStyle>();
    style->SetResources(library.release());
    return style;
}

void OursReadDefinition(benchmark::State& state) {
    std::unique_ptr<ZTexturedStyle> style = MakeStyle();
    for (auto _ : state) {
        style->ReadDefinition(nullptr);
        benchmark::DoNotOptimize(style->records.window.body.states[0].images.Count());
    }
}

void PeerDecodeAndResize(benchmark::State& state) {
    ZResourceLibrary& library = GetFixture().library;
    for (auto _ : state) {
        for (int i = 0; i < kImages; ++i) {
            ZBitmap bitmap;
            bitmap.LoadTGAResource(
                library.FindResource(ZString::FromNarrow(("image" + std::to_string(i)).c_str())), true);
            const int32_t side = (int32_t)std::nearbyint(kSide / 2 * kScale);
            bitmap.Resize(ZSize{side, side}, 2);
            benchmark::DoNotOptimize(bitmap.GetPixels());
        }
    }
}

BENCHMARK(OursReadDefinition)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerDecodeAndResize)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    InitFontLibrary();
    try {
        MakeStyle()->ReadDefinition(nullptr);
    } catch (const ZException& e) {
        std::printf("the definition does not read: %s\n", e.GetMessage().ToStdString().c_str());
        return 1;
    }
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("OursReadDefinition"), peer = reporter.Best("PeerDecodeAndResize");
    std::printf("%d images of %d x %d at scale %.1f: definition %.2f ms, decode and resize %.2f ms\n",
                kImages, kSide, kSide, kScale, ours * 1e3, peer * 1e3);
    std::printf("RATIO style_definition %.3f (target 0.67)\n", ours > 0 ? peer / ours : 0.0);
    return 0;
}
