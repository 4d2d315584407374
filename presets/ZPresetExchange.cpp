// The online preset exchange: one preset of the user's submitted, the
// presets the service offers for the class downloaded into the folder
// "ONLINE EXCHANGE".

#include "presets/ZPresetManagerWindow.h"

// Not offered yet: the buttons do nothing.
void ZPresetManagerWindow::OnSubmitPreset() {}
void ZPresetManagerWindow::OnDownloadPresets() {}
