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
// Writes the text and a line end and flushes at once; whole lines even from
// several threads. Does nothing while the log is closed; a failure to write
// never reaches the caller.
void WriteLogLine(const ZString& text);
