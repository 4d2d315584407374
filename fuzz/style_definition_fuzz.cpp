// Fuzz target: a style library (definition and resources) handed to a
// textured style, whose whole definition is then read: the base part (scale,
// metrics, colours, message bitmaps, fonts) and every element with its
// images. A ZException or success, never a crash.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/ZException.h"
#include "graphics/ZFontLibrary.h"
#include "gui/styles/ZTexturedStyle.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool fonts = [] {
        InitFontLibrary();
        return true;
    }();
    (void)fonts;
    ZMemoryStream input;
    input.Attach(data, (int64_t)size);
    auto library = std::make_unique<ZResourceLibrary>();
    try {
        library->LoadSmall(input);
    } catch (const ZException&) {
        return 0;
    }
    ZTexturedStyle style;
    style.SetResources(library.release());
    try {
        style.ReadDefinition(nullptr);
    } catch (const ZException&) {
    }
    return 0;
}
