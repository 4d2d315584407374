#pragma once
// Only one instance of the program works on a user's data folder at a time:
// the program with its window and the silent installer take the same lock
// file there, so two runs never download and write the same files at once.

#include "base/ZString.h"
#include "io/ZInstanceLock.h"

// What a second instance is told.
inline constexpr char kAnotherInstanceText[] = "Another instance of Tessaray is already running!";

// The lock file in the data folder ("Downloader").
ZString SingleInstanceLockFile(const ZString& dataFolder);

// Takes the lock of the data folder (made when missing). False when another
// instance holds it, with the reason (naming that instance's process when
// the file says it); a lock file that cannot be made is a reason too.
bool AcquireSingleInstance(ZInstanceLock& lock, const ZString& dataFolder, ZString& reason);
