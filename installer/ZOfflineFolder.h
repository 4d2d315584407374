#pragma once
// The offline installation folder: once the included addons and every
// package have been downloaded, their files are copied into the folder the
// user chose, together with the package database and the program's setups,
// so that a computer without internet access can install from it.
//
// Layout of the folder:
//   <addon file> and <addon file>.md5 (also of each addon update)
//   <package folder>/<package file> and .md5, below "PKG"
//   "ZINSTALLERDATABASE.zbx"
//   "Tessaray_<version>_setup.exe", "Tessaray_<version>_setupmac.zip"
// Names taken from catalogue data must be plain names (folders: plain names
// joined by '/'), so that nothing is written outside the folder.

class ZOfflineHost;
class ZWorkHost;
struct ZCatalogueState;
struct ZOfflineState;
struct ZSettingsState;

// Copies everything into the offline folder (the setting, else the download
// folder). True when the folder was prepared; false when the user cancelled
// or it failed (the failure has been shown).
bool PrepareOfflineFolder(ZWorkHost& host, ZOfflineHost& setups, ZCatalogueState& catalogue,
                          const ZSettingsState& settings, ZOfflineState& offline);
