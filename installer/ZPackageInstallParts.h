#pragma once
// What the steps of a package install share: attribute reads, folder and file
// changes tried again after a pause, and the checks that keep a package
// inside its destination. Only the package install's own units include it.

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

#include "base/ZString.h"

class ZXMLItem;

namespace packageinstall {

// An attribute as a number, or the fallback when the item has none.
int32_t IntAttr(ZXMLItem& item, const ZHashedName& name, int32_t fallback);
// An attribute's text, empty when the item has none.
ZString TextAttr(ZXMLItem& item, const ZHashedName& name);
// An attribute's text; a missing one throws.
ZString RequiredText(ZXMLItem& item, const ZHashedName& name);

// A log line of a few parts made in one block: a line a step of every file,
// put together part by part, took a block and a copy for each part.
ZString LogLine(std::initializer_list<ZTextRef> parts);

// The UTF-8 of the path's first n characters, as the system takes names:
// ASCII (nearly every installed path) copied as it is, in one pass; anything
// else through the codec, as ToStdString makes it.
std::string PathBytes(const ZString& path, int32_t n);

// Ten tries with a pause after each failure; the last failure shows up later
// as a file that cannot be opened.
void CreateFolderWithRetries(const ZString& folder);
void DeleteWithRetries(const ZString& path);
// Removes the folder when it holds nothing; one that still holds files stays.
void RemoveIfEmpty(const ZString& folder);

// Throws when a step of the path below the install folder root is a link
// (the last step too when includingLast). True when the last step looked at
// (the path's folder, or the path when includingLast) is a folder; false
// when it is not or no step lies below the root. With private, a step found
// there is not looked at again, and steps found to be folders that nobody
// but this user (and the superuser) can swap for a link are added to it.
bool RefuseLinksBelow(const ZString& root, const ZString& path, bool includingLast,
                      std::set<std::string>* privateFolders = nullptr);
// Throws when the entry name would leave its destination folder.
void RefuseUnsafeEntryName(const ZString& name, const ZString& destination);
// Throws when any "file" or "dir" name below the element would.
void RefuseEntriesOutside(ZXMLItem& element, const ZString& destination);

} // namespace packageinstall
