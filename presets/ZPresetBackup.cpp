/*
 * Packs the preset files found below a data root into one archive and later brings them back, with
 * one definition item for each file. Backup runs straight through: list the names, put them into
 * the definition, hand it to the archive writer. Restore walks the definition and passes each name
 * through CurrentStoreName and then Refusal before the bytes are read; a refusal is noted and the
 * loop goes on. A target that exists is merged, otherwise it is created. Names, counts and
 * messages gather in a report that turns them into text.
 */
#include "presets/ZPresetBackup.h"

#include <memory>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZFileStream.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"

namespace {

const ZHashedName kPath("path");
const ZString kBackupFolder("PRESETBACKUP");

// An older store's name, the class followed by "presets.xml", becomes the
// current one, the class followed by ".presets".
ZString CurrentStoreName(const ZString& name) {
    // The search starts at 1, so a file named just "presets.xml" has no class before it and keeps
    // its name. "EQpresets.xml" is found at 2 and becomes "EQ.presets".
    const int32_t at = name.FindNoCase(ZString("presets.xml"), 1);
    return at > 0 ? name.Left(at) + ".presets" : name;
}

bool EndsWithNoCase(const ZString& text, const char* end) {
    const ZString tail = ZString::FromNarrow(end);
    return text.Length() >= tail.Length() && text.Right(tail.Length()).EqualsNoCase(tail);
}

// Why an archive path may not be written below the data root; empty when it may.
ZString Refusal(const ZString& dataRoot, const ZString& name, ZString& target) {
    if (name.FindChar('\\') >= 0 ||
        !(EndsWithNoCase(name, ".presets") || EndsWithNoCase(name, "presets.xml")))
        return ZFormatter(ZString("The backup entry \"{0}\" is not a preset file; it was not restored."))
            .Arg(name)
            .Text();
    // TryConfinedJoin fills the target as well as judging the path, so the caller may use target
    // only when the returned text is empty.
    const ZPathRefusal refusal = TryConfinedJoin(dataRoot, name, target);
    if (refusal == ZPathRefusal::None) return ZString();
    return ZFormatter(ZString("The backup entry \"{0}\" was not restored: ")).Arg(name).Text() +
           ZFormatter(PathRefusalText(refusal)).Arg(name).Arg(dataRoot).Text();
}

void WriteBytes(const ZString& path, ZMemoryStream& bytes) {
    ZFileStream file(path, kZFileWrite | kZFileCreate);
    file.Write(bytes.Data(), bytes.Size());
}

// Merges the archived file into the existing one, keeping a copy of the
// existing one first; 1 when the target was written.
int32_t MergeIntoExisting(const ZString& dataRoot, const ZString& name, const ZString& target,
                          ZMemoryStream& bytes, ZString& errors) {
    ZXMLItem archived;
    bytes.Seek(0, 0);
    archived.Load(bytes);
    ZXMLItem current;
    current.LoadFile(target);
    // Both files have been parsed by now, so an unreadable one throws before the copy or the
    // target is touched. The copy keeps the entry's relative path below PRESETBACKUP, hence the
    // folders made first.
    const ZString copy = ConfinedJoin(CombinePath(dataRoot, kBackupFolder), name);
    CreatePath(GetFileDirectory(copy));
    ZFile::CopyFile(target, copy);
    try {
        // The merge changes only the tree in memory; the file is rewritten when the count is above
        // zero. An archive that adds nothing gives 0 and the file stays as it was.
        if (ZPresetManager::MergePresets(current, archived, 0, 1, false, false) <= 0) return 0;
        current.SaveXMLFile(target, false);
        return 1;
    } catch (const ZException& e) {
        // This exact message is the signal to fall through to the replacement below; rewording it
        // where it is thrown would turn that case into a plain error. Any other failure is added
        // to the errors and the target is not written.
        if (!e.GetMessage().EqualsNoCase(ZString("Cannot merge presets without names."))) {
            errors.Append(e.GetMessage());
            errors.Append(ZString("\n"));
            return 0;
        }
    }
    // Presets without names cannot be matched: the archived file replaces it.
    WriteBytes(target, bytes);
    return 1;
}

} // namespace

ZString ZPresetBackupReport::Text() const {
    return ZFormatter(ZString("Backup has been successful, processed {0} preset files:\n\n{1}"))
        .Arg(names.Count())
        .Arg(names.Join(ZTextRef(", ")))
        .Text();
}

// The count comes from written and the list from processed, so they can differ: three entries, of
// which one merge added nothing, show 2 beside three names.
ZString ZPresetRestoreReport::Text() const {
    const ZString joined = processed.Join(ZTextRef(", "));
    if (!errors.IsEmpty())
        return ZFormatter(ZString("There have been errors:\n\n{0}\nProcessed {1} preset files:\n\n{2}"))
            .Arg(errors)
            .Arg(written)
            .Arg(joined)
            .Text();
    return ZFormatter(ZString("Restore has been successful, processed {0} preset files:\n\n{1}"))
        .Arg(written)
        .Arg(joined)
        .Text();
}

void ListPresetFiles(const ZString& dataRoot, ZStringArray& names) {
    const ZFileFilter filter(ZString("presets"));
    ZFile::GetFileList(false, true, dataRoot, dataRoot, true, names, &filter);
}

ZPresetBackupReport BackupPresetFiles(const ZString& dataRoot, const ZString& archive) {
    ZPresetBackupReport report;
    ListPresetFiles(dataRoot, report.names);
    ZXMLItem definition(ZString("PresetBackup"));
    for (const ZString& name : report.names)
        definition.AddSubItem(ZString("file"))->SetAttribute(kPath, ZVariant(name));
    ZFolderFileSource source(dataRoot);
    ZLargeResourceLibrary::WriteFile(archive, definition, source,
                                     kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed);
    return report;
}

ZPresetRestoreReport RestorePresetFiles(const ZString& dataRoot, const ZString& archive) {
    ZPresetRestoreReport report;
    ZLargeResourceLibrary library;
    library.Open(archive);
    for (ZXMLItem* item = library.GetDefinition().GetFirstSubItem(); item; item = item->GetNext()) {
        if (!item->GetName().EqualsNoCase(ZString("file"))) continue;
        const ZString name = CurrentStoreName(item->GetRequiredAttribute(kPath).ToString());
        ZString target;
        if (const ZString refused = Refusal(dataRoot, name, target); !refused.IsEmpty()) {
            report.errors.Append(refused);
            report.errors.Append(ZString("\n"));
            continue;
        }
        // The entry is read completely before the target is touched, so one that cannot be read
        // leaves the file there unchanged.
        ZMemoryStream bytes;
        {
            std::unique_ptr<ZResourceFileStream> entry = library.OpenFileStream(*item);
            ReadEntryIntoMemory(*entry, name, bytes);
        }
        CreatePath(GetFileDirectory(target));
        if (FileExists(target))
            report.written += MergeIntoExisting(dataRoot, name, target, bytes, report.errors);
        else {
            WriteBytes(target, bytes);
            ++report.written;
        }
        report.processed.Add(name);
    }
    return report;
}
