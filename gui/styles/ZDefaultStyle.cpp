// The window module's default style and the style factory of the window
// manager.

#include <memory>

#include "base/ZException.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZResourceLibrary.h"

namespace {

// A new textured style loaded from the settings; the manager registers it.
ZStyle* MakeTexturedStyle(ZWindowsModule* module, ZXMLItem* settings) {
    auto style = std::make_unique<ZTexturedStyle>();
    ZXMLItem empty;
    style->LoadSettings(settings ? *settings : empty);
    style->ReadDefinition(static_cast<ZModule*>(module));
    return style.release();
}

// The built-in style with the application's settings merged into its
// definition; false when it could not be made.
bool TryBuiltInStyle(ZWindowsModule& module, ZXMLItem* settings) {
    ZWindows* manager = ZWindows::Get();
    if (!manager) return false;
    ZTexturedStyle* made = nullptr;
    try {
        ZResource& resource = GetGlobalResourceStore().FindResource(ZString("zstyle"));
        auto library = std::make_unique<ZResourceLibrary>();
        // A store that borrows its block holds the program's own data, which
        // lives for the process: a style stored there as it is is read in place.
        if (!resource.IsCompressed() && GetGlobalResourceStore().data.IsBorrowed())
            library->LoadFromMemory(resource.GetMemoryStream());
        else
            library->LoadSmall(resource.GetStream());
        made = new ZTexturedStyle; // the manager's list owns it once registered
        module.style = made;
        NoteScaledStylesChanged();
        manager->RegisterStyle(made);
        made->SetResources(library.release());
        if (settings) made->GetResources().definition.MergeFrom(*settings);
        made->ReadDefinition(static_cast<ZModule*>(&module));
        return true;
    } catch (const ZException&) {
        if (made) {
            module.style = nullptr;
            NoteScaledStylesChanged();
            manager->ReleaseStyle(made);
        }
        return false;
    }
}

// Loads the module's style (or a new one) from the item.
void StyleFromSettings(ZWindowsModule& module, ZXMLItem& settings) {
    if (module.style) {
        module.style->LoadSettings(settings);
        module.style->ReadDefinition(static_cast<ZModule*>(&module));
    } else if (ZWindows* manager = ZWindows::Get()) {
        module.style = manager->CreateStyle(&module, &settings);
        NoteScaledStylesChanged();
    }
}

} // namespace

void CreateDefaultStyle(ZWindowsModule& module, ZXMLItem* settings) {
    ZWindows* manager = ZWindows::Get();
    if (module.style) {
        if (manager) module.style = manager->MakeStyleWritable(module.style);
        NoteScaledStylesChanged();
    } else if (TryBuiltInStyle(module, settings)) {
        return;
    }
    ZXMLItem fromFile;
    try {
        const bool commonStoodIn = module.LoadStyleSettings(fromFile) == 1;
        if (settings && commonStoodIn) fromFile.MergeFrom(*settings);
        StyleFromSettings(module, fromFile);
        module.writeStyleConfigurationAtStart = false;
    } catch (const ZException&) {
        module.styleSettingsState = -1;
        StyleFromSettings(module, settings ? *settings : fromFile);
    }
    if (!module.style)
        throw ZException(
            ZString("No style couldn't be created. Ensure you have any fonts installed in your "
                    "operating system. Consider reinstalling the software and/or operating system."));
}

void InstallTexturedStyles() {
    ZWindows::SetStyleFactory(&MakeTexturedStyle);
    ZWindowsModule::SetDefaultStyleMaker(&CreateDefaultStyle);
}
