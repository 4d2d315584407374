#pragma once
// Self-update: at start the version list "TESSARAYDATABASE.xml" names the
// newest published version of the program; when it differs from the running
// one, its setup is downloaded into the user's Downloads folder and the run
// operation launches it instead of the main window. Setups are also fetched
// into an offline installation folder.
//
// A setup is a program that this one starts, so its name (from the server or
// from a folder listing) must be a plain file name, and only a regular file
// this run wrote (or the user's chosen offline folder offered) is started,
// with an argument vector and never through a shell.

#include <cstdint>

#include "base/ZString.h"

class ZInstallerState;

// The setups' folder on the server.
inline constexpr char kSetupServerFolder[] = "/download/tessaray/";

// A plain file name for a setup: IsSafePathName, and no ".." anywhere.
bool IsPlainSetupName(const ZString& name);

// The newest version and its setup name from the state's version list: the
// last child of an "AVAILABLE_VERSIONS_PC" group when it is a "tessaray"
// entry. Throws (and logs) "No corresponding Tessaray version found in
// TESSARAYDATABASE! XML is corrupted." when there is none.
void FindSelfUpdateVersion(ZInstallerState& state, ZString& version, ZString& setupName);

// Fetches the version list and, when a new version exists (and the user
// agrees unless "CheckAutoSelfUpdate" allows it), downloads its setup and
// clears the state's up-to-date flag with the setup path set.
void CheckSelfUpdate(ZInstallerState& state);

// Fetches a setup into the state's offline folder, replacing a file of its
// name unless that file matches the block digest list "<name>.md5" beside it.
void DownloadSelfUpdateSetup(ZInstallerState& state, const ZString& setupName);

// Starts the setup with "/silent" "/run" as a separate process: the path
// must be absolute without "." or ".." parts and name a regular file (not a
// link) with a plain setup name that matches its block digest list
// "<path>.md5" when one lies beside it. The owner's execute bit is set first. Returns the process id; the
// child is not reaped here. Throws when the setup is refused or cannot be started.
int32_t LaunchSelfUpdateSetup(const ZString& path);

// Enables or disables the offline panel's controls and the addon tab's
// buttons that exist, in their fixed order.
void EnableOfflineControls(ZInstallerState& state, bool enable);
