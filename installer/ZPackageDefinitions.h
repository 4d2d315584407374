#pragma once
// Package definitions: every "files" element of the installer definition
// becomes one package item, joined with its package database entry and its
// saved state. Packages built for several instruction sets (the plug-in
// kernels) are narrowed to the one build this machine runs.

#include <cstdint>

#include "base/ZString.h"

class ZInstallerState;
class ZXMLItem;

// The server folder of a package path: "PKG/" in front of the paths of the
// shared effects packages.
ZString GetPackageFolder(const ZString& path);
// The package name of a folder: "PKG/" removed, '/' turned into '_'.
ZString GetPackageName(const ZString& folder);

// Rebuilds the state's package list from the installer definition. A
// "files" element whose path is not a safe relative path is logged and left
// out.
void LoadPackageDefinitions(ZInstallerState& state);
// Decides "archenabled" for one element from its "archmin" and "archmax";
// adds 1 to count when it enables the element.
void SelectKernelType(ZInstallerState& state, ZXMLItem& element, int32_t& count);
// Tells the user (unless silent) and the log that count kernel builds fit.
void ReportArchitectureMismatch(ZInstallerState& state, int32_t count);
