#pragma once
// The process-wide settings of the GUI framework and of the sample handling
// that the programs share, kept as attributes of the root element of
// "GPU.xml" in the user's data folder. ZGlobalSettings maps each one between
// its variable and its attribute, in either direction; an attribute is
// written only when its value differs from the default, and attributes it
// does not know are left alone.

#include <cstdint>

#include "base/ZString.h"

class ZXMLItem;

// The maker's web site until "GPU.xml" names another one.
inline constexpr char kDefaultMakerWebAddress[] = "http://www.corvimont.example/";

struct ZGlobalSettingValues {
    int32_t enableOpenGL = 1; // "Enable": 0 software; 1 OpenGL; 2 OpenGL without framebuffer objects
    bool hdpi = true;
    int32_t fps = 40;
    bool enablePluginKeyboardInput = true;
    bool enableScrollingWithoutCtrl = false;
    bool forwardPluginKeyboardInput = true;
    bool pluginSleepOnSilence = true;
    bool checkForUpdates = true;
    bool saturationAntialiasing = true;
    int32_t samplePreloadingLength = 1;
    int32_t sampleMaxMemory = 10000; // built in; the file's default is 4000
    bool sampleMinimizeSize = true;
    bool disableZBX = false;
    int32_t parallelLoadingThreads = 4;
    ZString sampleRoot; // built in empty; the file's default is "Samples" in the documents folder
    bool tabletMode = false;
    bool colorize = true;
    bool colorizePanels = true;
    bool defaultCollapsePluginToolbar = true;
    bool silenceWhenBusy = false;
    bool rightClickDefault = false;
    bool storeResampledFiles = true;
    // The maker's web site, where the plug-ins' pages and the preset exchange
    // are; always ends in '/'.
    ZString makerWebAddress{kDefaultMakerWebAddress};
    // "TestDocumentationFolder": where the documentation goes while
    // "TestFeatures" is set; empty for "TestDocumentations/HTML" in the
    // user's data folder. Only an absolute folder is used.
    ZString testDocumentationFolder;

    // The tick rate the timer can use: an "FPS" of 0 or below gives 40,
    // above 1000 gives 1000.
    int32_t GetTickRate() const;
    int32_t GetTickPeriod() const { return 1000 / GetTickRate(); }
};

// The settings in force.
ZGlobalSettingValues& GlobalSettings();
// The default sample folder: "Samples" in the documents folder.
ZString GetDefaultSampleRoot();

enum : int32_t { kGlobalSettingsRead = 0, kGlobalSettingsWrite = 1 };
// Bit 0 of mode set writes the settings into root, clear reads them from it.
void ZGlobalSettings(int32_t mode, ZXMLItem& root);
