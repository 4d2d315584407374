#pragma once
// A small 32-bit section selected into its own memory context, and its
// pixels as text maps for shape tests.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

class GdiTestSurface {
public:
    GdiTestSurface(int32_t width, int32_t height, uint32_t fill = 0x11223344u)
        : width(width), height(height) {
        void* memory = nullptr;
        bitmap = platform::CreateDIBSection32({width, height}, &memory);
        bits = static_cast<uint32_t*>(memory);
        dc = platform::CreateCompatibleDC(nullptr);
        previous = platform::SelectObject(dc, bitmap);
        EXPECT_NE(previous, nullptr);
        Fill(fill);
    }
    ~GdiTestSurface() {
        platform::SelectObject(dc, previous);
        EXPECT_TRUE(platform::DeleteDC(dc));
        EXPECT_TRUE(platform::DeleteObject(bitmap));
    }
    GdiTestSurface(const GdiTestSurface&) = delete;
    GdiTestSurface& operator=(const GdiTestSurface&) = delete;

    void Fill(uint32_t value) {
        for (int32_t i = 0; i < width * height; ++i)
            bits[i] = value;
    }
    uint32_t& At(int32_t x, int32_t y) { return bits[y * width + x]; }
    std::vector<uint32_t> Pixels() const { return {bits, bits + width * height}; }

    // One line a row, each pixel as the character its value maps to ('?'
    // for values not in the map).
    std::vector<std::string> Map(const std::map<uint32_t, char>& legend) const {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < height; ++y) {
            std::string row;
            for (int32_t x = 0; x < width; ++x) {
                auto it = legend.find(bits[y * width + x]);
                row += it == legend.end() ? '?' : it->second;
            }
            rows.push_back(row);
        }
        return rows;
    }

    int32_t width, height;
    platform::GdiObject bitmap = nullptr;
    platform::GdiObject previous = nullptr;
    platform::GdiDC dc = nullptr;
    uint32_t* bits = nullptr;
};
