#pragma once
// Preset folder files ("zpresets"): one folder of a store with everything
// below it, written as compressed ZBX, read back in any stored form and put
// into a folder of a store, replacing its contents or merged next to them.
// Everything here runs without a window; the preset window's handlers choose
// the files and show the messages.

#include <cstdint>
#include <functional>

#include "base/ZString.h"

class ZXMLItem;

// Writes the folder's element as it is stored, compressed ZBX.
void ExportPresetFolder(const ZXMLItem& folder, const ZString& path);
// Reads a preset folder file in any stored form. A file in none of them
// throws, so that a file of something else never empties or fills a folder.
void LoadPresetFolderFile(ZXMLItem& tree, const ZString& path);
// Puts the text in front of every preset's "info" (at any depth), without a
// separator, the result trimmed; an empty text changes nothing.
void AddPresetInfoText(ZXMLItem& tree, const ZString& info);
// Replaces the folder's presets and sub-folders by copies of the loaded
// tree's; the number of presets now below the folder.
int32_t ReplacePresetFolder(ZXMLItem& folder, const ZXMLItem& loaded);
// Appends the loaded tree's presets (also those whose names the folder has)
// and merges its sub-folders by name; the number of presets added.
int32_t AddToPresetFolder(ZXMLItem& folder, ZXMLItem& loaded);
// Merges every "zpresets" file below the directory (sorted, every depth)
// into the folder, the imported folders named by their keywords; the number
// of presets added. A file that fails goes to onFailure and is skipped.
int32_t ImportPresetFolderFiles(ZXMLItem& folder, const ZString& directory,
                                const std::function<void(const ZString& message)>& onFailure);
