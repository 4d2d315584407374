#pragma once
// The program's own style, read from the built-in resource, for pictures of
// real controls painted headless by the software drawer.

#include <gtest/gtest.h>

#include <memory>

#include "gui/styles/ZBuiltInStyle.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "tests/gui/styles/StylePaintFixture.h"

namespace controltest {

class BuiltInStylePaint : public stylepaint::StylePaint {
protected:
    void TearDown() override {
        SetStyleImageTables(ZStyleImageTables());
        StylePaint::TearDown();
    }
    // Controls made from now on paint through it.
    void LoadBuiltIn() {
        ZResourceLibrary builtIn;
        ZMemoryStream block;
        const ZBuiltInBlock data = GetBuiltInResourceLibrary();
        block.Attach(data.data, data.size);
        builtIn.LoadFromMemory(block);
        auto library = std::make_unique<ZResourceLibrary>();
        library->LoadSmall(builtIn.FindResource(ZString("zstyle")).GetStream());
        SetStyleImageTables(GetBuiltInStyleImageTables());
        style->SetResources(library.release());
        style->ReadDefinition(nullptr);
        parent->Style = style.get();
    }
};

} // namespace controltest
