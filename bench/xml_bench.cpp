// Document loading: a generated catalogue-like document of about 20 MB
// (many elements with attributes and some text), loaded as text XML by our
// reader, parsed into trees by libxml2 and by pugixml, and loaded from its
// ZBX form, plain and compressed. Prints the rates and the RATIO lines:
// our text load against libxml2 (target 1.0) and our ZBX load against our
// own text load (target 3). Times are the best of several runs, in processor
// time of the loading thread.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "base/ZString.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {

constexpr double kTargetBytes = 20e6;

// A deterministic generator, so every run loads the same document.
uint32_t Next(uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(state >> 33);
}

ZString Text(const std::string& s) {
    return ZString::FromUTF8(s);
}

std::string Hex(uint64_t& state, int n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < n; ++i)
        out.push_back(kDigits[Next(state) & 15]);
    return out;
}

// Packages with versions, sizes, digests and paths; files below them; a
// description with a few words. Grown until the text form reaches the target.
void BuildCatalogue(ZXMLItem& root) {
    static const char* const kWords[] = {"reverb", "delay", "analog", "warm", "vintage", "modern",
                                         "clean",  "drive", "stereo", "wide", "studio",  "classic"};
    uint64_t state = 42;
    root.SetName(Text("catalogue"));
    root.SetAttribute("version", ZVariant(Text("17.00.00")));
    root.SetAttribute("generated", ZVariant(Text("2024-05-01 12:00:00")));
    int64_t estimate = 0;
    for (int i = 0; estimate < (int64_t)kTargetBytes; ++i) {
        ZXMLItem* package = root.AddSubItem(Text("package"));
        std::string name = "Package" + std::to_string(i);
        package->SetAttribute("name", ZVariant(Text(name)));
        package->SetAttribute("version", ZVariant(Text("17." + std::to_string(Next(state) % 100) + ".0" +
                                                       std::to_string(Next(state) % 10))));
        package->SetAttribute("size", ZVariant::FromInt64(Next(state) % 500000000));
        package->SetAttribute("md5", ZVariant(Text(Hex(state, 32))));
        package->SetAttribute("arch", ZVariant::FromInt32((int32_t)(Next(state) % 9)));
        package->SetAttribute("url", ZVariant(Text("/download/packages/" + name + ".pkgz")));
        std::string words;
        int count = 4 + (int)(Next(state) % 20);
        for (int w = 0; w < count; ++w)
            words += std::string(w ? " " : "") + kWords[Next(state) % 12];
        package->AddSubItem(Text("description"))->SetValue(ZVariant(Text(words)));
        int files = 1 + (int)(Next(state) % 4);
        for (int f = 0; f < files; ++f) {
            ZXMLItem* file = package->AddSubItem(Text("file"));
            file->SetAttribute("path", ZVariant(Text("Data/" + name + "/part" + std::to_string(f) + ".bin")));
            file->SetAttribute("size", ZVariant::FromInt32((int32_t)(Next(state) % 100000000)));
            file->SetAttribute("compressed", ZVariant::FromInt8(1));
        }
        estimate += 200 + (int64_t)words.size() + files * 80;
    }
}

std::string Form(const std::function<void(ZStream&)>& save) {
    ZMemoryStream stream;
    save(stream);
    return std::string((const char*)stream.Data(), (size_t)stream.Size());
}

// The thread's processor time, so that other work on a shared machine
// does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// One way of loading the document, timed run by run.
struct Loader {
    const char* name;
    double bytes;
    std::function<void()> setup, body, teardown;
    double best = 1e30;
};

// Each loader runs its rounds in a row and keeps its best time, so that its
// allocator has settled (fresh pages are expensive on some machines, and
// turns taken between loaders would hand each one the other's memory).
void RunRounds(std::vector<Loader>& loaders, int rounds) {
    for (Loader& l : loaders)
        for (int r = 0; r < rounds; ++r) {
            l.setup();
            double start = ThreadSeconds();
            l.body();
            double end = ThreadSeconds();
            l.teardown();
            l.best = std::min(l.best, end - start);
        }
}

void Report(const char* name, double bytes, double seconds) {
    std::printf("%-28s %8.1f MB in %7.1f ms  %8.1f MB/s\n", name, bytes / 1e6, seconds * 1e3,
                bytes / 1e6 / seconds);
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    ZXMLItem source;
    BuildCatalogue(source);
    std::string text = Form([&](ZStream& s) { source.SaveXML(s, false, false); });
    std::string zbx = Form([&](ZStream& s) { source.SaveZBX(s, false); });
    std::string packed = Form([&](ZStream& s) { source.SaveZBX(s, true); });
    std::printf("document: %d packages, text %.1f MB, ZBX %.1f MB, compressed ZBX %.1f MB\n",
                source.GetSubItemCount(), text.size() / 1e6, zbx.size() / 1e6, packed.size() / 1e6);

    std::unique_ptr<ZXMLItem> item;
    auto ourLoader = [&](const char* name, const std::string& bytes, bool asZBX) {
        return Loader{name, (double)bytes.size(), [&] { item = std::make_unique<ZXMLItem>(); },
                      [&bytes, &item, asZBX] {
                          ZMemoryStream stream;
                          stream.Attach(bytes.data(), (int64_t)bytes.size());
                          if (asZBX)
                              item->LoadZBX(stream);
                          else
                              item->LoadXML(stream);
                      },
                      [&] {
                          if (item->GetSubItemCount() != source.GetSubItemCount()) {
                              std::fprintf(stderr, "loaded %d packages, expected %d\n",
                                           item->GetSubItemCount(), source.GetSubItemCount());
                              std::exit(1);
                          }
                          item.reset();
                      }};
    };
    xmlDocPtr doc = nullptr;
    Loader libxml{"libxml2 tree", (double)text.size(), [] {},
                  [&] {
                      doc = xmlReadMemory(text.data(), (int)text.size(), "catalogue.xml", nullptr,
                                          XML_PARSE_NONET);
                  },
                  [&] {
                      if (!doc) {
                          std::fprintf(stderr, "libxml2 refused the document\n");
                          std::exit(1);
                      }
                      xmlFreeDoc(doc);
                  }};
    std::unique_ptr<pugi::xml_document> pugiDoc;
    Loader pugi{"pugixml tree", (double)text.size(),
                [&] { pugiDoc = std::make_unique<pugi::xml_document>(); },
                [&] {
                    if (!pugiDoc->load_buffer(text.data(), text.size())) {
                        std::fprintf(stderr, "pugixml refused the document\n");
                        std::exit(1);
                    }
                },
                [&] { pugiDoc.reset(); }};

    // "text", "zbx" or "packed" as second argument: only that load, for profiling.
    std::string only = argc > 2 ? argv[2] : "";
    std::vector<Loader> loaders;
    if (only == "text" || only.empty()) loaders.push_back(ourLoader("ours text XML", text, false));
    if (only.empty()) {
        loaders.push_back(libxml);
        loaders.push_back(pugi);
    }
    if (only == "zbx" || only.empty()) loaders.push_back(ourLoader("ours ZBX", zbx, true));
    if (only == "packed" || only.empty()) loaders.push_back(ourLoader("ours compressed ZBX", packed, true));
    RunRounds(loaders, runs);
    for (const Loader& l : loaders)
        Report(l.name, l.bytes, l.best);
    if (!only.empty()) return 0;

    double oursText = loaders[0].best, libxmlTime = loaders[1].best, pugiTime = loaders[2].best;
    double oursZBX = loaders[3].best, oursPacked = loaders[4].best;
    // Rates over the same document: a ratio above 1 means ours is faster.
    std::printf("RATIO xml_text_load_vs_libxml2 %.2f (target 1.0)\n", libxmlTime / oursText);
    std::printf("RATIO xml_text_load_vs_pugixml %.2f (target -)\n", pugiTime / oursText);
    std::printf("RATIO zbx_load_vs_own_text_load %.2f (target 3)\n", oursText / oursZBX);
    std::printf("RATIO compressed_zbx_load_vs_own_text_load %.2f (target -)\n", oursText / oursPacked);
    xmlCleanupParser();
    return 0;
}
