#pragma once
// ZPluginEntry: one plug-in of the plug-in list, as far as the catalogue's
// version rules use it. The main window makes one per plug-in of the
// installer definition and gives it its button (recorded here as
// hasButton; the window keeps the button itself).

#include <atomic>
#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"

class ZInstallerState;
class ZPackageItem;
class ZXMLItem;

class ZPluginEntry {
public:
    explicit ZPluginEntry(ZInstallerState* state) : state(state) {}

    // The definition's "minkernel", "17.00.00" when absent.
    ZString GetMinKernelVersion() const;
    // Whether the installed kernel is new enough for the plug-in. On a
    // difference the button (when there is one) becomes selectable or not;
    // with equal versions it keeps its flag. An unknown kernel version
    // becomes "17.00.00" first.
    bool IsCompatible() const;
    // Only the shared effects package takes components: an installed
    // plug-in adds its components, or its name when it has none.
    void AddComponentsToPackage(ZPackageItem& package) const;

    // Writes the "Install", "Installed" and "Uninstall" marks into the
    // settings element; the window shows them (status text and selection).
    void UpdateStatus();
    // Whether the plug-in's button exists (requests are built only for those).
    bool HasButton() const { return hasButton; }
    // The button's selected flag, as the window keeps it.
    bool IsSelected() const { return selected.load() != 0; }

    ZInstallerState* state;
    // The plug-in's element of the installer definition, or none.
    ZXMLItem* definition = nullptr;
    // The plug-in's entry of "SettingsPlugins.xml", or none.
    ZXMLItem* settingsElement = nullptr;
    // The window made a button for the plug-in on the plug-ins tab (a
    // silent run stands one in for every plug-in of the definition).
    bool hasButton = false;
    std::atomic<bool> installed{false};
    std::atomic<bool> installRequested{false};
    std::atomic<bool> uninstallRequested{false};
    std::atomic<bool> selected{false}; // the button's selected flag
    uint8_t all = 0;                   // the definition's "all": the plug-in stands for every plug-in
    // Component names; empty when the plug-in is its own only component.
    ZStringArray components;
    ZString name;
    ZString flags; // the definition's "flags"
};
