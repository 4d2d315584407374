#pragma once
// The application's process-wide values that the main window, the catalogue
// and the install engine share without passing them around: the program's
// name and version, the log, two folders, the installed kernel version, the
// mode flags and one long message. The switches a run starts with are in
// ZRunOptions, held by the installer state.
//
// They are written on the GUI thread before the install worker starts and
// only read afterwards, except the log (one line at a time from any thread,
// under the log's own lock) and InstalledKernelVersion (guarded by its own
// lock, since the worker moves it in silent mode).

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZLock.h"
#include "base/ZString.h"

// "Tessaray".
extern const ZString ProgramName;
// The program's version text, compared with the newest listed version.
extern const ZString ProgramVersion;
// The download folder (setting "DownloadPath").
extern ZString DownloadPath;
// The data folder "Downloader": the log, settings files, local catalogue
// copies and package files.
extern ZString LogFolder;

// 1 when the application runs offline; set once by TestConnection.
extern uint8_t OfflineMode;
// 1 when offline installation data is present.
extern uint8_t OfflinePackagesFound;

// The markup shown when an installed file cannot be written; {0} the file's
// path, {1} the error message.
extern const ZString RewriteFailedMessage;

// A text that several threads read and write whole.
class ZGuardedText {
public:
    ZString Get() const;
    void Set(const ZString& text);
    bool IsEmpty() const { return Get().IsEmpty(); }

private:
    mutable ZCriticalSection lock_;
    ZString text_; // guarded by lock_
};

// The version of the package named "Kernel"; empty until one is known.
extern ZGuardedText InstalledKernelVersion;

// --- The log: "log.txt" in the log folder ---

// Recreates "log.txt" in the folder (created when missing). Throws the file
// stream's ZException when it cannot be made.
void OpenLogFile(const ZString& folder);
void CloseLogFile();
bool IsLogOpen();
// Writes the text and a line end and flushes at once (unless a
// ZLogLineBatch holds the flush back); whole lines even from several
// threads. Does nothing while the log is closed; a failure to write never
// reaches the caller.
void WriteLogLine(const ZString& text);

// While one lives, the log's lines are flushed together when the last batch
// ends instead of one by one: a package of many small files logs several
// lines a file, and a write for each cost more than the file's own.
class ZLogLineBatch {
public:
    ZLogLineBatch();
    ~ZLogLineBatch();
    ZLogLineBatch(const ZLogLineBatch&) = delete;
    ZLogLineBatch& operator=(const ZLogLineBatch&) = delete;
};

// --- Version parts ---

// Compares two parts of a version text: the first two characters as a
// decimal number (a part shorter than two characters is 0 without suffix),
// then the third character, when present, as a suffix code (its low 8 bits
// as a signed byte); no suffix is less than any suffix. -1, 0 or 1.
int32_t CompareVersionCodes(const ZString& a, const ZString& b);
