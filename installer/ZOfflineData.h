#pragma once
// Offline installation data: a folder prepared on a connected computer that
// serves one without internet access. Loading it offers a newer setup of the
// program found there (and resumes the loading after that setup restarted
// the program), copies the package database, the addon files and the
// packages into the application's folders, rebuilds the package items and
// ends with the update check. Also the timer's status display and the report
// of a finished offline folder.

#include <cstdint>

#include "base/ZString.h"

class ZInstallerState;

// The package database's file name in an offline folder and the log folder.
inline constexpr char kOfflineDatabaseFile[] = "ZINSTALLERDATABASE.zbx";

// Logs "  info : <text>" and stores the text (and, with setProgress, the
// value) as the state's shared status under the status lock.
void ReportWindowStatus(ZInstallerState& state, const ZString& text, bool setProgress, double value);

// Whether the setup's version text (parts joined by "_") is newer than the
// program's version text (parts joined by "."): the first differing part of
// the program's parts decides; a part the setup lacks counts as 0.
bool IsNewerSetupVersion(const ZString& setupVersion, const ZString& programVersion);

// Loads the offline installation folder at the path. Failures are shown in
// error boxes, or raised as ZException from copying and loading.
void OnLoadOfflineInstallData(ZInstallerState& state, const ZString& path);

// The timer's report of a finished offline folder.
void OnOfflineFolderCreated(ZInstallerState& state);

// The timer's copy of the shared status into the status caption and the
// progress bar; nothing while an install step runs.
void RefreshStatusDisplay(ZInstallerState& state);
