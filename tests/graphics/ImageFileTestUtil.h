#pragma once
// Image files made at test time: PNG files written by libpng, JPEG streams
// by libjpeg-turbo, and ZIMG images put together byte by byte.

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// After <cstdio>: jpeglib.h needs FILE and size_t.
#include <jpeglib.h>

struct PngLayout {
    int width = 0;
    int height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;     // palette images
    std::vector<png_byte> paletteAlpha; // tRNS of a palette image
    bool greyOrRgbTransparency = false; // a tRNS of a grey or RGB image (colour 0)
    // Packed rows as the file stores them (16-bit samples big-endian).
    std::vector<std::vector<png_byte>> rows;
};

inline PngLayout Layout(int width, int height, int colorType, int bitDepth) {
    PngLayout s;
    s.width = width;
    s.height = height;
    s.colorType = colorType;
    s.bitDepth = bitDepth;
    return s;
}

// Writes the PNG file; throws std::runtime_error when libpng refuses.
inline void WritePngFile(const std::string& path, const PngLayout& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("libpng could not write " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), (int)s.palette.size());
    if (!s.paletteAlpha.empty())
        png_set_tRNS(png, info, s.paletteAlpha.data(), (int)s.paletteAlpha.size(), nullptr);
    png_color_16 transparent{};
    if (s.greyOrRgbTransparency) png_set_tRNS(png, info, nullptr, 0, &transparent);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& row : s.rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// An 8-bit RGBA image of one colour, as a PNG file.
inline void WriteSolidPng(const std::string& path, int width, int height, png_byte r, png_byte g, png_byte b,
                          png_byte a) {
    PngLayout s;
    s.width = width;
    s.height = height;
    s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < height; ++y) {
        std::vector<png_byte> row;
        for (int x = 0; x < width; ++x)
            row.insert(row.end(), {r, g, b, a});
        s.rows.push_back(row);
    }
    WritePngFile(path, s);
}

// A baseline JPEG of RGB pixels (3 bytes a pixel, rows from the top) or of
// grey pixels (components 1).
inline std::string MakeJpeg(int width, int height, const std::vector<uint8_t>& samples, int components = 3) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = (JDIMENSION)width;
    c.image_height = (JDIMENSION)height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + (size_t)c.next_scanline * width * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::string bytes((const char*)out, size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

inline std::string ZlibCompress(const std::string& raw) {
    uLongf size = compressBound((uLong)raw.size());
    std::string out(size, '\0');
    if (compress2((Bytef*)out.data(), &size, (const Bytef*)raw.data(), (uLong)raw.size(), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

inline void PutInt32(std::string& s, int32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back((char)(uint8_t)((uint32_t)v >> (8 * i)));
}

// A 36-byte ZIMG header.
inline std::string ZimgHeader(int32_t width, int32_t height, int32_t type, int32_t firstLength,
                              int32_t secondLength = 0, int32_t baseRows = 0, const char* magic = "ZIMG") {
    std::string h(magic, 4);
    PutInt32(h, width);
    PutInt32(h, height);
    PutInt32(h, baseRows);
    PutInt32(h, type);
    PutInt32(h, firstLength);
    PutInt32(h, secondLength);
    PutInt32(h, -1);
    PutInt32(h, -1);
    return h;
}

// A type 0 image of the given B, G, R, A pixels.
inline std::string MakeZimg0(int32_t width, int32_t height, const std::string& bgra) {
    std::string body = ZlibCompress(bgra);
    return ZimgHeader(width, height, 0, (int32_t)body.size()) + body;
}
