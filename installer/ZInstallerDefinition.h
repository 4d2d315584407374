#pragma once
// The installer definition and its path macros: a name in braces, such as
// {programfiles} or {destination}, that stands for a real folder until a
// file is touched. The macros come from the machine's special folders and
// from the definition's "directory" elements.

#include "base/ZString.h"

class ZInstallerState;
class ZXMLItem;

// Reads a ZBX file into the item; the stream is closed on every road.
void LoadZBXFile(ZXMLItem& item, const ZString& path);
// Reads a text XML file into the item.
void LoadXMLFile(ZXMLItem& item, const ZString& path);

// Loads the state's installer definition: offline from
// "ZInstallerDefinition.zbx" in the log folder, online from the catalogue
// host, falling back to the text form "ZInstallerDefinition.install" when the
// binary form cannot be read. When the definition stays empty, failure (when
// given) gets the file that failed last and why.
void LoadInstallerDefinition(ZInstallerState& state, ZString* failure = nullptr);

// Rebuilds the state's two macro lists: three entries per special folder
// ({name32}, {name}, {name64}), {.exe}, then one per available "directory"
// element of the definition.
void CreatePathMacros(ZInstallerState& state);
// Appends "{name}" and its value; nothing is checked.
void AddPathMacro(ZInstallerState& state, ZString name, ZString value);

// The macro names of the special folders 0 to 20 (21 has none).
extern const char* const kSystemFolderMacroNames[22];
// The value of {.exe}: the extension of executables on this system.
inline constexpr char kExecutableExtension[] = "";
