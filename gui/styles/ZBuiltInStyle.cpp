/*
 * Unpacks the compiled-in keyboard masks on request, and registers the packed style library and
 * the image tables for the styles to draw on.
 */
#include "gui/styles/ZBuiltInStyle.h"

#include "base/ZException.h"
#include "base/ZLock.h"
#include "io/ZLibraryState.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "io/ZZlibStream.h"

bool LoadBuiltInMask(ZAlphaMask& mask, ZBuiltInMask which) {
    const ZStyleImageData& entry = GetBuiltInMaskData(which);
    try {
        ZMemoryStream packed;
        packed.Attach(entry.data, entry.length);
        ZZlibStream inflate(&packed, false, 0);
        mask.Read(inflate);
        return true;
    } catch (const ZException&) {
        // A read that fails midway may have filled part of the mask, so it is emptied before false
        // is returned.
        mask.Clear();
        return false;
    }
}

void InstallBuiltInStyle() {
    const ZBuiltInBlock block = GetBuiltInResourceLibrary();
    SetBuiltInResources(block.data, block.size);
    SetStyleImageTables(GetBuiltInStyleImageTables());
    if (IsLibraryInitialized()) {
        ZMemoryStream source;
        source.Attach(block.data, block.size);
        GetGlobalResourceStore().LoadFromMemory(source);
    }
}
