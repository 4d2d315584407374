#pragma once
// Only one instance of the program works on a user's data folder at a time:
// the program with its window and the silent installer take the same lock
// file there, so two runs never download and write the same files at once.
// The program also takes the user's session-wide instance lock, which a
// second program start meets before it touches the data folder.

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

// The user's instance lock file: "CorvimontTessarayMutexForSingleInstancePC.lock"
// in $XDG_RUNTIME_DIR when that is an absolute folder, else in /tmp with the
// user's id in its name.
ZString ProgramInstanceLockFile();

// Takes the user's instance lock (the file made readable by its owner only,
// never through a link). False when another instance holds it, with the
// reason; a lock file that cannot be made is a reason too.
bool AcquireProgramInstance(ZInstanceLock& lock, ZString& reason);
