// stylepack: packs the default style and the built-in images.
//
//   stylepack <definition.xml> <images folder> <fonts folder> <licence file> <output folder>
//
// The images folder is what stylegen wrote. Into the output folder go:
//   Lumeno.zstyle             the style library: the definition (as
//                             compressed ZBX), every image and mask of the
//                             images folder (zlib-compressed resources), the
//                             fonts DejaVuSans and DejaVuSans-Bold (stored
//                             as they are: each font the style reads takes
//                             its own copy) and the fonts' licence text
//   ZBuiltInLibraryData.cpp   the built-in resource library around it: a
//                             "solution" root with the one resource "zstyle"
//   ZBuiltInImageData.cpp     the icon tables (16 and 32 pixels), the cursor
//                             images and the masks of the on-screen keyboard,
//                             each zlib-compressed
// A generated source is rewritten only when its text changes, so an
// unchanged style recompiles nothing.
//
// Packing fails when the definition names an image or font the library
// would not hold, or when an icon or cursor is missing: the program must
// never carry a style that reads only partly.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "io/ZXMLItem.h"
#include "io/ZZlibStream.h"
#include "values/ZNameLists.h"

namespace fs = std::filesystem;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteIfChanged(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    if (fs::exists(path, error) && ReadBytes(path) == bytes) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) throw Failure("cannot write " + path.string());
}

std::string Deflate(const std::string& bytes) {
    ZMemoryStream out;
    {
        ZZlibStream zlib(&out, true, 100);
        zlib.Write(bytes.data(), (int64_t)bytes.size());
        zlib.Finish();
        zlib.Close();
    }
    return std::string((const char*)out.Data(), (size_t)out.Size());
}

std::string Utf8(const ZString& text) {
    return text.ToStdString();
}

// Resources of a library being packed, in the order they are added.
class LibraryWriter {
public:
    explicit LibraryWriter(ZXMLItem& definition) : list_(definition.GetOrAddSubItem(ZString("resources"))) {}

    void Add(const std::string& id, const std::string& bytes, bool compress) {
        if (!ids_.insert(id).second) throw Failure("resource \"" + id + "\" is added twice");
        const std::string stored = compress ? Deflate(bytes) : bytes;
        ZXMLItem* item = list_->AddSubItem(ZString("resource"));
        item->SetAttribute("id", ZVariant(ZString::FromUTF8(id)));
        item->SetAttribute("offset", ZVariant::FromInt64((int64_t)data_.size()));
        item->SetAttribute("size", ZVariant::FromInt64((int64_t)stored.size()));
        if (compress) item->SetAttribute("compressed", ZVariant::FromInt64(1));
        data_ += stored;
    }
    bool Has(const std::string& id) const { return ids_.count(id) != 0; }
    const std::string& Data() const { return data_; }

private:
    ZXMLItem* list_;
    std::string data_;
    std::set<std::string> ids_;
};

std::string Saved(ZXMLItem& definition, const std::string& data) {
    ZResourceLibrary library;
    library.definition.CopyFrom(definition);
    library.data = ZBuffer(data.data(), (int64_t)data.size());
    ZMemoryStream out;
    library.SaveSmall(out);
    return std::string((const char*)out.Data(), (size_t)out.Size());
}

// Every resource the definition names: image and font "id"s, the item check
// masks, and the alpha of every strip that keeps it apart.
void CollectNames(ZXMLItem& item, std::set<std::string>& names) {
    if (item.HasAttribute("id")) {
        const std::string id = Utf8(item.GetAttribute().ToString());
        names.insert(id);
        if (item.HasAttribute("knobcompression") && item.GetAttribute().ToInt() == 2)
            names.insert(id + "alpha");
    }
    for (const char* name : {"iconon", "iconoff", "icongrayed"})
        if (item.HasAttribute(ZHashedName::FromNarrow(name)))
            names.insert(Utf8(item.GetAttribute().ToString()));
    for (ZXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext())
        if (!sub->GetName().Equals(ZString("resources"))) CollectNames(*sub, names);
}

// --- Generated sources ---

// Bytes as string literal rows: printable characters as they are, the rest
// as three-digit octal escapes (a following digit can never join them).
std::string Literal(const std::string& bytes) {
    std::string out = "    \"";
    size_t column = 0;
    for (unsigned char c : bytes) {
        if (column >= 110) {
            out += "\"\n    \"";
            column = 0;
        }
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += (char)c;
            ++column;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
            column += 4;
        }
    }
    return out + "\"";
}

// One block of bytes and the (offset, length) of each piece inside it.
struct Blob {
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> pieces;

    size_t Add(const std::string& piece) {
        pieces.emplace_back(bytes.size(), piece.size());
        bytes += piece;
        return pieces.size() - 1;
    }
};

const char* kHeader = "// Generated by tools/stylepack from resources/style; do not edit.\n\n";

std::string LibrarySource(const std::string& library) {
    std::ostringstream s;
    s << kHeader << "#include \"gui/styles/ZBuiltInStyle.h\"\n\n"
      << "namespace {\n\n"
      << "// The built-in resource library; the last byte is the literal's end.\n"
      << "alignas(16) const unsigned char kLibrary[" << library.size() + 1 << "] =\n"
      << Literal(library) << ";\n\n"
      << "} // namespace\n\n"
      << "ZBuiltInBlock GetBuiltInResourceLibrary() {\n"
      << "    return ZBuiltInBlock{kLibrary, " << library.size() << "};\n"
      << "}\n";
    return s.str();
}

std::string ImageSource(const Blob& blob, const std::vector<size_t>& small, const std::vector<size_t>& large,
                        const std::vector<size_t>& cursors, const std::vector<size_t>& masks) {
    std::ostringstream s;
    auto table = [&](const char* name, const std::vector<size_t>& pieces) {
        s << "const ZStyleImageData " << name << "[" << pieces.size() << "] = {\n";
        for (size_t index : pieces)
            s << "    {" << blob.pieces[index].second << ", kImages + " << blob.pieces[index].first << "},\n";
        s << "};\n\n";
    };
    s << kHeader << "#include \"gui/styles/ZBuiltInStyle.h\"\n\n"
      << "namespace {\n\n"
      << "// Every image, zlib-compressed, one after the other.\n"
      << "alignas(16) const unsigned char kImages[" << blob.bytes.size() + 1 << "] =\n"
      << Literal(blob.bytes) << ";\n\n";
    table("kSmallIcons", small);
    table("kLargeIcons", large);
    table("kCursors", cursors);
    table("kMasks", masks);
    s << "} // namespace\n\n"
      << "const ZStyleImageTables& GetBuiltInStyleImageTables() {\n"
      << "    static const ZStyleImageTables tables{kSmallIcons, kLargeIcons, kCursors};\n"
      << "    return tables;\n"
      << "}\n\n"
      << "const ZStyleImageData& GetBuiltInMaskData(ZBuiltInMask mask) {\n"
      << "    return kMasks[(int)mask];\n"
      << "}\n";
    return s.str();
}

int Pack(const fs::path& definitionFile, const fs::path& images, const fs::path& fonts,
         const fs::path& licence, const fs::path& out) {
    fs::create_directories(out);

    // The style library.
    ZXMLItem definition;
    definition.LoadFile(ZString::FromUTF8(definitionFile.string()));
    LibraryWriter style(definition);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(images))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string ext = file.extension().string();
        const std::string id = file.stem().string();
        // The keyboard's masks are built-in data of their own, not style resources.
        if (id == "keyboard" || id == "enter" || id == "backspace") continue;
        if (ext == ".tga" || ext == ".mask") style.Add(id, ReadBytes(file), true);
        // A strip's separate alpha is a zlib stream that the reader inflates itself.
        if (ext == ".deltas") style.Add(id, Deflate(ReadBytes(file)), false);
    }
    for (const char* font : {"DejaVuSans", "DejaVuSans-Bold"})
        style.Add(font, ReadBytes(fonts / (std::string(font) + ".ttf")), false);
    style.Add("DejaVuLicense", ReadBytes(licence), true);

    std::set<std::string> named;
    CollectNames(definition, named);
    for (const std::string& id : named)
        if (!style.Has(id)) throw Failure("the definition names \"" + id + "\", which is not drawn");
    const std::string zstyle = Saved(definition, style.Data());
    WriteIfChanged(out / "Lumeno.zstyle", zstyle);

    // The built-in library around it.
    ZXMLItem solution;
    solution.SetName(ZString("solution"));
    LibraryWriter builtIn(solution);
    builtIn.Add("zstyle", zstyle, false);
    WriteIfChanged(out / "ZBuiltInLibraryData.cpp", LibrarySource(Saved(solution, builtIn.Data())));

    // The icon, cursor and keyboard tables.
    Blob blob;
    std::vector<size_t> small, large, cursors, masks;
    const ZNameList* icons = FindNameList("stdicon");
    for (int32_t i = 0; i < icons->count; ++i) {
        const std::string name = icons->names[i];
        small.push_back(blob.Add(Deflate(ReadBytes(images / "icon16" / (name + ".mask")))));
        large.push_back(blob.Add(Deflate(ReadBytes(images / "icon32" / (name + ".mask")))));
    }
    // The last cursor kind shows the image of the one before.
    for (int kind = 0; kind < 15; ++kind)
        cursors.push_back(blob.Add(Deflate(ReadBytes(images / "cursor" / (std::to_string(kind) + ".tga")))));
    cursors.push_back(cursors.back());
    for (const char* mask : {"keyboard", "enter", "backspace"})
        masks.push_back(blob.Add(Deflate(ReadBytes(images / (std::string(mask) + ".mask")))));
    WriteIfChanged(out / "ZBuiltInImageData.cpp", ImageSource(blob, small, large, cursors, masks));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: stylepack <definition.xml> <images folder> <fonts folder> <licence file> "
                     "<output folder>\n");
        return 2;
    }
    try {
        return Pack(argv[1], argv[2], argv[3], argv[4], argv[5]);
    } catch (const ZException& e) {
        std::fprintf(stderr, "stylepack: %s\n", Utf8(e.GetMessage()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stylepack: %s\n", e.what());
    }
    return 1;
}
