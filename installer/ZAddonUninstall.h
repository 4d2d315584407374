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

// Removes the addons whose install logs are marked ("uninstallflag"); the
// logs' file names in "InstalledProducts" are at the same indices. Reports
// status and failures itself, then saves the addon settings and repaints.
void UninstallAddons(ZWorkHost& host, ZObjectArray<ZXMLItem>& descriptors, ZStringArray& descriptorFiles);
