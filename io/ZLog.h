#pragma once
// The program's log: "log.txt" in a folder the program chooses, one line at a
// time from any thread, each flushed at once so that a run that dies leaves
// what it did behind.

#include "base/ZString.h"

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
// The text in double quotes with every character below 32 (and 127) written
// as "\xNN", so a name from outside stays on its own line of the log.
ZString QuotedForLog(const ZString& text);

// While one lives, the log's lines are held and written together, whole
// lines about 4 KiB at a time, the rest when the last batch ends or at
// FlushLogLines, instead of one by one: a package of many small files logs
// several lines a file, and a write for each cost more than the file's own.
// Whoever waits inside a batch (for a user, a server) calls FlushLogLines
// first; an exception that ends the batch writes what it held.
// Writes the lines a batch holds now.
void FlushLogLines();

class ZLogLineBatch {
public:
    ZLogLineBatch();
    ~ZLogLineBatch();
    ZLogLineBatch(const ZLogLineBatch&) = delete;
    ZLogLineBatch& operator=(const ZLogLineBatch&) = delete;
};
