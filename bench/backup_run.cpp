// backup_run DATAROOT ARCHIVE: the preset backup of every "*.presets" file
// below the data root into the archive, as the preset window's Backup writes
// it, then exits; 0 when it was written. backup_bench times it as a fresh
// process against tar -czf of the same files.

#include <cstdio>

#include "base/ZException.h"
#include "presets/ZPresetBackup.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: backup_run DATAROOT ARCHIVE\n");
        return 2;
    }
    try {
        const ZPresetBackupReport report =
            BackupPresetFiles(ZString::FromUTF8(argv[1]), ZString::FromUTF8(argv[2]));
        return report.names.Count() > 0 ? 0 : 1;
    } catch (const ZException& e) {
        std::fprintf(stderr, "backup_run: %s\n", e.GetMessage().ToStdString().c_str());
        return 1;
    }
}
