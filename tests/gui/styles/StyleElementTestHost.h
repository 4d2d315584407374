#pragma once
// A style for the element tests: a ZTexturedTestStyle with a resource library the
// test fills (images made by convert, raw resources); the test sets the
// scale, the main colours, the colour inversion and the GUI scale.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "io/ZXMLItem.h"
#include "io/ZZlibStream.h"
#include "tests/graphics/ImageToolTestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"
#include "tests/support/ZTexturedTestStyle.h"

// A picture whose every pixel has one colour.
inline TestPicture SolidPicture(int width, int height, uint32_t argb) {
    return TestPicture{width, height, std::vector<uint32_t>((size_t)width * height, argb)};
}

// A strip of square frames, frame i filled with colour(i).
template <class Colour> TestPicture StripPicture(int width, int frames, Colour colour) {
    TestPicture p{width, width * frames, {}};
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < width * width; ++i)
            p.pixels.push_back(colour(f));
    return p;
}

// The picture as a 32-bit TGA file written by convert, rows from the top.
inline std::string TgaOf(const TestPicture& picture) {
    testsupport::TempFolder tmp;
    const std::string out = tmp.Sub("image.tga");
    EXPECT_TRUE(ConvertPicture(tmp, picture, true, {"-type", "TrueColorAlpha", "-orient", "TopLeft"}, out));
    return testsupport::ReadFileBytes(out);
}

// A "MASK" stream: the magic, width, height, two words unused, the bytes.
inline std::string MaskBytes(int32_t width, int32_t height, uint8_t value) {
    std::string s;
    auto word = [&](int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    word(ZAlphaMask::kMagic);
    word(width);
    word(height);
    word(0);
    word(0);
    s.append((size_t)width * height, (char)value);
    return s;
}

inline std::string Deflated(const std::string& bytes) {
    ZMemoryStream out;
    ZZlibStream zlib(&out, true, 100);
    zlib.Write(bytes.data(), (int64_t)bytes.size());
    zlib.Finish();
    zlib.Close();
    std::string s((size_t)out.GetSize(), '\0');
    out.Seek(0, kZSeekStart);
    out.Read(s.data(), (int64_t)s.size());
    return s;
}

class StyleElementTestHost : public ZTexturedTestStyle {
public:
    StyleElementTestHost() { Rebuild(); }

    std::map<std::string, std::string> images;

    void AddResource(const std::string& id, const std::string& bytes) {
        images[id] = bytes;
        Rebuild();
    }
    void AddImage(const std::string& id, const TestPicture& picture) { AddResource(id, TgaOf(picture)); }

    // Parses an element written as XML text, attribute values in single
    // quotes for readability.
    static std::unique_ptr<ZXMLItem> Element(std::string xml) {
        for (char& c : xml)
            if (c == '\'') c = '"';
        auto item = std::make_unique<ZXMLItem>();
        ZMemoryStream stream;
        stream.Attach(xml.data(), (int64_t)xml.size());
        item->LoadXML(stream);
        return item;
    }

private:
    void Rebuild() {
        resources = std::make_unique<ZResourceLibrary>();
        ZResourceLibrary& library = *resources;
        library.definition.SetName(ZString("style"));
        ZXMLItem* list = library.definition.GetOrAddSubItem(ZString("resources"));
        std::string data;
        for (const auto& [id, bytes] : images) {
            ZXMLItem* item = list->AddSubItem(ZString("resource"));
            item->SetAttribute("id", ZVariant(testsupport::Z(id.c_str())));
            item->SetAttribute("offset", ZVariant::FromInt64((int64_t)data.size()));
            item->SetAttribute("size", ZVariant::FromInt64((int64_t)bytes.size()));
            data += bytes;
        }
        library.data = ZBuffer(data.data(), (int64_t)data.size());
        library.BuildIndex();
    }
};
