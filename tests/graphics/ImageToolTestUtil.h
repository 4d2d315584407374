#pragma once
// Test pictures handed to Debian's image tools (ImageMagick's convert,
// libtiff's tiffset) and read back from them, so the readers and the PNG
// writer are checked against another implementation pixel by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/ZBitmap.h"
#include "platform/shell/Spawn.h"
#include "tests/support/TempFolder.h"

// Runs a tool with an argument vector; true when it exits with 0.
inline bool RunTool(const std::string& program, const std::vector<std::string>& arguments) {
    int exitCode = -1;
    if (platform::SpawnProgram(program, arguments, "", true, exitCode) != 0) return false;
    return exitCode == 0;
}

// A picture as B, G, R, A words (ZColor values), rows from the top.
struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

// A few distinct colours, so that palette formats keep them exactly, laid
// out so that no two rows and no two columns are alike; alpha varies when
// asked for.
inline TestPicture MakeTestPicture(int width, int height, bool alpha, int colours = 23) {
    TestPicture p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t k = (uint32_t)((x * 7 + y * 3 + x * y) % colours);
            const uint32_t b = (k * 37 + 11) & 0xFF, g = (k * 91 + 5) & 0xFF, r = (k * 53 + 200) & 0xFF;
            const uint32_t a = alpha ? (k * 11 + 3) & 0xFF : 255;
            p.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    }
    return p;
}

// Raw "rgb" or "rgba" bytes of the picture, as convert reads them.
inline std::string RawBytes(const TestPicture& p, bool withAlpha) {
    std::string raw;
    for (uint32_t v : p.pixels) {
        raw.push_back((char)(v >> 16));
        raw.push_back((char)(v >> 8));
        raw.push_back((char)v);
        if (withAlpha) raw.push_back((char)(v >> 24));
    }
    return raw;
}

// convert -size WxH -depth 8 rgb(a):raw [options] output
inline bool ConvertPicture(const testsupport::TempFolder& tmp, const TestPicture& p, bool withAlpha,
                           const std::vector<std::string>& options, const std::string& output) {
    const std::string format = withAlpha ? "rgba" : "rgb";
    const std::string raw = tmp.WriteFile("picture." + format, RawBytes(p, withAlpha));
    std::vector<std::string> args = {"-size", std::to_string(p.width) + "x" + std::to_string(p.height),
                                     "-depth", "8", format + ":" + raw};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(output);
    return RunTool("convert", args);
}

// What convert decodes from an image file, as B, G, R, A words, turned as
// the file's orientation says (convert itself keeps rows as stored).
inline std::vector<uint32_t> ConvertToPixels(const testsupport::TempFolder& tmp, const std::string& image) {
    const std::string raw = tmp.Sub("decoded.rgba");
    if (!RunTool("convert", {image, "-auto-orient", "-depth", "8", "rgba:" + raw})) return {};
    const std::string bytes = testsupport::ReadFileBytes(raw);
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + i);
        out.push_back((uint32_t)b[3] << 24 | (uint32_t)b[0] << 16 | (uint32_t)b[1] << 8 | b[2]);
    }
    return out;
}

// The bitmap's colours, palette entries looked up, row by row.
inline std::vector<uint32_t> BitmapColours(const ZBitmap& b) {
    std::vector<uint32_t> out;
    const int64_t n = (int64_t)b.GetWidth() * b.GetHeight();
    for (int64_t i = 0; i < n; ++i)
        out.push_back(b.IsPaletted() ? b.GetPalette()[b.GetIndices()[i]].value : b.GetPixels()[i].value);
    return out;
}

// Index of the first differing pixel, or -1.
inline int64_t FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return (int64_t)i;
    return -1;
}
