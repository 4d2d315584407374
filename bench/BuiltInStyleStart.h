#pragma once
// Start-up of the benchmarks that need the program's default style: the
// built-in style handed to the library, the fonts and the textured styles
// started, then what the benchmark measures made once.

#include <cstdio>

#include "base/ZException.h"
#include "graphics/ZFontLibrary.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "io/ZLibraryState.h"

// False, with the reason printed, when what was to be made cannot be.
template <class Make> bool StartWithBuiltInStyle(const char* what, Make&& make) {
    InstallBuiltInStyle();
    GetLibraryState().InitZLibrarySubSystems();
    InitFontLibrary();
    InstallTexturedStyles();
    try {
        make();
        return true;
    } catch (const ZException& e) {
        std::printf("%s cannot be made: %s\n", what, e.GetMessage().ToStdString().c_str());
        return false;
    }
}
