#pragma once
// Addon removal: each installed addon left an install log in the per-user
// folder "InstalledProducts" that lists, per sibling-product folder, the
// files and folders it made. Removing an addon deletes those files, removes
// the folders that became empty, deletes the log and marks the addon's items
// not installed. Errors on single files are collected per addon and shown
// together.
//
// Every path of a log is joined to its base folder and must stay below it;
// a path that would leave it (absolute, "..", zero characters) is skipped
// and reported among the addon's errors.

#include "base/ZArray.h"
#include "base/ZString.h"

class ZWorkHost;
class ZXMLItem;
struct ZCatalogueState;
struct ZSettingsState;

// Removes the addons whose install logs are marked ("uninstallflag"); the
// logs' file names in "InstalledProducts" are at the same indices. Reports
// status and failures itself, then saves the addon settings and repaints.
// The items are marked uninstalled in the catalogue and their settings.
void UninstallAddons(ZWorkHost& host, ZCatalogueState& catalogue, ZSettingsState& settings,
                     ZObjectArray<ZXMLItem>& descriptors, ZStringArray& descriptorFiles);
