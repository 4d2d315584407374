// The preset window's handlers that move presets between the store and
// files: the backup and restore of every product's preset files, and the
// export and import of preset folders.

#include "presets/ZPresetManagerWindow.h"

// They open the file and directory selection windows, which the file
// selection does not offer yet; until then the buttons do nothing.
void ZPresetManagerWindow::OnBackup() {}
void ZPresetManagerWindow::OnRestore() {}
void ZPresetManagerWindow::OnExport() {}
void ZPresetManagerWindow::OnImport() {}
void ZPresetManagerWindow::OnImportAll() {}
