// The install-time merge of presets: a shipped file of 5,000 packed presets
// merged into a user store of 5,000 (half of the names shared), against
// loading the same two files and saving the user's with the XML layer
// alone, in the same run. Prints both times and the line
// "RATIO presets_merge_vs_xml_load_save <merge/XML alone> (target 1.5)".
// Times are the best of several runs, in processor time of the thread; the
// two are run in turn.

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/ZDateTime.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"

namespace {

constexpr int kPresets = 5000;

ZString Text(const std::string& s) {
    return ZString::FromUTF8(s);
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Presets "Preset <first>" .. "Preset <first + count - 1>", spread over a
// few folders as a product ships them, each with the settings of a small
// editor, packed as a store holds them.
void BuildStore(ZXMLItem& root, int first, int count, int seed) {
    root.SetName(Text("Synthpresets"));
    ZXMLItem* folders[4];
    for (int f = 0; f < 4; ++f) {
        folders[f] = root.AddSubItem(Text("Directory"));
        folders[f]->SetAttribute("Name", ZVariant(Text("Folder " + std::to_string(f))));
    }
    for (int i = first; i < first + count; ++i) {
        ZXMLItem* preset = folders[i % 4]->AddSubItem(Text("preset"));
        preset->SetAttribute("name", ZVariant(Text("Preset " + std::to_string(i))));
        preset->SetAttribute("info", ZVariant(Text("made for the benchmark")));
        ZXMLItem* state = preset->AddSubItem(Text("state"));
        for (int p = 0; p < 12; ++p)
            state->SetAttribute(ZHashedName(Text("p" + std::to_string(p))),
                                ZVariant::FromDouble((double)((i * 31 + p * 7 + seed) % 1000) / 1000.0));
    }
    ZPresetManager::RebuildTree(root);
}

std::string Bytes(const ZXMLItem& tree) {
    ZMemoryStream out;
    tree.SaveZBX(out, false);
    return std::string((const char*)out.Data(), (size_t)out.Size());
}

// Runs a and b in turn, each after setup, and keeps the best time of each:
// interleaved, the two see the same load of the shared machine.
void BestOfEach(int runs, const std::function<void()>& setup, const std::function<void()>& a,
                const std::function<void()>& b, double& bestA, double& bestB) {
    bestA = bestB = 1e30;
    for (int r = 0; r < runs; ++r) {
        for (int which = 0; which < 2; ++which) {
            setup();
            double start = ThreadSeconds();
            (which == 0 ? a : b)();
            double elapsed = ThreadSeconds() - start;
            double& best = which == 0 ? bestA : bestB;
            best = std::min(best, elapsed);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tz-presets-bench";
    std::filesystem::create_directories(folder);
    std::string original = (folder / "user.original").string();
    std::string target = (folder / "Synth.presets").string();

    ZXMLItem user, shipped;
    BuildStore(user, 0, kPresets, 1);
    BuildStore(shipped, kPresets / 2, kPresets, 2);
    user.SaveZBXFile(Text(original), false);
    std::string shippedBytes = Bytes(shipped);
    std::printf("user store %.2f MB, shipped file %.2f MB, %d presets each\n",
                (double)std::filesystem::file_size(original) / 1e6, shippedBytes.size() / 1e6, kPresets);

    auto freshTarget = [&] {
        std::filesystem::copy_file(original, target, std::filesystem::copy_options::overwrite_existing);
    };
    ZDateTime shippedTime = ZDateTime::FromText(Text("2024-03-09 09:05:07"));
    double merge = 0, alone = 0;
    BestOfEach(
        runs, freshTarget,
        [&] {
            ZMemoryStream stream;
            stream.Attach(shippedBytes.data(), (int64_t)shippedBytes.size());
            ZString log;
            int32_t count =
                ZPresetManager::MergeInstalledPresets(nullptr, Text(target), stream, shippedTime, log);
            if (count != kPresets) {
                std::fprintf(stderr, "merged %d presets, expected %d\n%s\n", count, kPresets,
                             log.ToStdString().c_str());
                std::exit(1);
            }
        },
        [&] {
            ZXMLItem mine, theirs;
            mine.LoadFile(Text(target));
            ZMemoryStream stream;
            stream.Attach(shippedBytes.data(), (int64_t)shippedBytes.size());
            theirs.Load(stream);
            mine.SaveZBXFile(Text(target), false);
        },
        merge, alone);
    std::filesystem::remove_all(folder);
    std::printf("merge of installed presets   %7.1f ms\n", merge * 1e3);
    std::printf("XML layer load, load, save   %7.1f ms\n", alone * 1e3);
    std::printf("RATIO presets_merge_vs_xml_load_save %.2f (target 1.5)\n", merge / alone);
    return 0;
}
