#pragma once
// Addons of the sibling products: Brassle packs (".brasslepack", factory
// content extracted into the Brassle factory folder after an optional size
// and MD5 test) and product addons (".zproduct", presets merged into a
// plug-in's preset store, devices and samples extracted). Both are large
// resource libraries and both leave an install log in "InstalledProducts"
// that the addon uninstaller reads. The installers report failure by
// throwing ZException.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"

class ZInstallerState;
class ZProgressReporter;
class ZXMLItem;

// The Brassle factory folder of "BrassleConfig.xml" in the user's data root,
// else the folder above the program files joined with "Brassle". Never fails.
ZString GetBrassleFactoryPath();
// Stores the folder, made absolute, in "BrassleConfig.xml"; save errors reach the caller.
void SetBrassleFactoryPath(const ZString& path);

// Returns when the sample root is set or the user has just chosen one;
// otherwise throws "Sample root folder needs to be specified first.".
void EnsureSampleRoot(ZInstallerState& state);

// The per-user data folder for a product's or plug-in's devices or
// instruments ("Fernwick" and "Quillmod" have their own names, any other ID
// gets "<ID>Devices"), copied from the machine-wide folder when it cannot be
// made and that one exists; made with its parents with create; else empty.
ZString GetProductDataFolder(const ZString& id, bool create);

// Tests the pack against "<pack>.md5" (MD5 on the first line, size on the
// second) when that file exists, then extracts it into the factory folder
// and writes its install log. Every failure is thrown as "Error installing
// pack '<path>'.\n\n<reason>". The reporter may be null.
void InstallBrasslePack(ZProgressReporter* reporter, const ZString& packPath, const ZString& name);

// Installs a product addon for the plug-in of its "PluginID" ("Fernwick"
// when absent): presets merged into the plug-in's preset store, "Devices"
// into its data folder, "Samples" into the sample root (asked for when not
// set), then its install log. An ID that is not a plain name is refused.
// The reporter may be null.
void InstallFernwickAddon(ZInstallerState& state, const ZString& addonPath, ZProgressReporter* reporter,
                          const ZString& name);
