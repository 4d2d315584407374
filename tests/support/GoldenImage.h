#pragma once
// Whole pictures against golden PNGs kept in tests/fixtures/<area>/.
// TESSARAY_UPDATE_GOLDENS=1 rewrites the golden file from the picture; a
// picture that differs writes "<name>-diff.png" into the working folder,
// red where pixels differ and the picture darkened elsewhere (each channel
// divided by four, so no bright colour reads as a difference).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/ZBitmap.h"

namespace testsupport {

inline std::string GoldenPath(const std::string& area, const std::string& name) {
    return std::string(TESSARAY_SOURCE_DIR) + "/tests/fixtures/" + area + "/" + name + ".png";
}

inline bool UpdatingGoldens() {
    const char* update = std::getenv("TESSARAY_UPDATE_GOLDENS");
    return update && *update == '1';
}

inline void ExpectGolden(ZBitmap& picture, const std::string& area, const std::string& name) {
    const ZString path = ZString::FromUTF8(GoldenPath(area, name));
    if (UpdatingGoldens()) {
        picture.SavePNGFile(path);
        return;
    }
    ZBitmap golden;
    golden.LoadPNGFile(path);
    golden.ToTrueColor();
    ASSERT_EQ(golden.GetSize(), picture.GetSize()) << name;
    ZBitmap diff(picture.GetSize());
    int64_t differing = 0;
    for (int32_t y = 0; y < picture.GetHeight(); ++y)
        for (int32_t x = 0; x < picture.GetWidth(); ++x) {
            const bool same = golden.At(x, y) == picture.At(x, y);
            diff.At(x, y) = same ? ZColor(0xFF000000u | ((picture.At(x, y).value >> 2) & 0x3F3F3Fu))
                                 : ZColor(0xFFFF0000u);
            differing += !same;
        }
    if (differing) diff.SavePNGFile(ZString::FromUTF8(name + "-diff.png"));
    EXPECT_EQ(differing, 0) << name << ": see " << name << "-diff.png";
}

} // namespace testsupport
