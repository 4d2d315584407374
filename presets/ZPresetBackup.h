#pragma once
// The backup of every preset file of the maker's products into one archive
// (a large resource library whose definition "PresetBackup" lists each file
// by its path below the data root), and the restore that merges each
// archived file into the file it finds, keeping a copy of the file before
// in "PRESETBACKUP". The window's handlers choose the archive and show the
// reports; everything here runs without a window.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"

// What a backup wrote.
struct ZPresetBackupReport {
    ZStringArray names; // below the data root, with '/', sorted
    // "Backup has been successful, processed {0} preset files:\n\n{1}".
    ZString Text() const;
};

// What a restore did.
struct ZPresetRestoreReport {
    int32_t written = 0;    // files replaced, merged or created
    ZStringArray processed; // every name taken from the archive, as written
    ZString errors;         // a message a line
    ZString Text() const;
};

// Every "*.presets" file below the data root, relative with '/', sorted.
void ListPresetFiles(const ZString& dataRoot, ZStringArray& names);
// Writes the archive of every preset file below the data root. The archive
// replaces an older one only once it is complete.
ZPresetBackupReport BackupPresetFiles(const ZString& dataRoot, const ZString& archive);
// Writes the archive's files back below the data root: merged into an
// existing file (copied to "PRESETBACKUP" first), or created. An entry whose
// path would leave the data root, holds '\' or names no presets file is
// refused and named in the errors; nothing is written for it. A failure
// outside a merge ends the restore with its ZException.
ZPresetRestoreReport RestorePresetFiles(const ZString& dataRoot, const ZString& archive);
