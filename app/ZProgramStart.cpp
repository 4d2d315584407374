#include "app/ZProgramStart.h"

#include "app/ZInstallerModule.h"
#include "docgen/ZDocumentationRun.h"
#include "editors/ZEditorControls.h"
#include "editors/generator/ZSignalGeneratorEditor.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/software/ZGdiSystemBitmaps.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/stylepanel/ZColorSettingsPanel.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "io/ZLibraryState.h"
#include "presets/ZPresetManager.h"

void InstallProgramServices() {
    // Before any bitmap is made, so that every section is one the device can
    // draw on; and before the first module, which loads the built-in style.
    InstallGdiSystemBitmapService();
    // The modules open the font rasteriser for the style's embedded fonts.
    SetFontLibraryService(&GetFontLibraryService());
    InstallBuiltInStyle();
    InstallTexturedStyles();
    InstallColorSettingsPanel();
    InstallPresetMerges();
    InstallStandardControls();
    InstallDialogs();
    InstallEditorControls();
    InstallGeneratorEditorControls();
    InstallDocumentationGenerator();
    SetModuleFactory(&CreateApplicationModule);
}
