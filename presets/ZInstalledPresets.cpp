// ZPresetManager::MergeInstalledPresets: a shipped presets file whose target
// already exists is merged into it, so the user's own presets survive an
// installation. Results: 0 nothing written (unchanged, Ignore, or nothing
// added); n > 0 presets added or replaced and the file written;
// kShippedCopied the target made anew from the shipped data; -1 the merge
// failed and the target is untouched. "No" to the corrupt-file question
// throws, which ends the installation.

#include <utility>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZLog.h"
#include "io/ZStream.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetTree.h"

namespace {

// Until the program wires its dialogs there is nobody to ask: the question
// goes to the log and the answer is No, which keeps the user's file.
class LoggedPresetQuestion : public ZPresetQuestion {
public:
    ZPresetAnswer AskCorruptFile(ZWindow*, const ZString& text) override {
        WriteLogLine(text);
        return ZPresetAnswer::No;
    }
};

LoggedPresetQuestion g_defaultQuestion;
ZPresetQuestion* g_question = nullptr; // set at start-up

ZPresetQuestion& Question() {
    return g_question ? *g_question : g_defaultQuestion;
}

// The file name part after the last '/' or '\'.
ZString LastPathPart(const ZString& path) {
    int32_t start = 0;
    for (int32_t i = 0; i < path.Length(); ++i)
        if (path.CharAt(i) == '/' || path.CharAt(i) == '\\') start = i + 1;
    return path.Mid(start, path.Length() - start);
}

// The older store name beside the target: "x.presets" -> "xpresets.xml".
ZString OlderPresetsPath(const ZString& target) {
    ZString extension = GetFileExtension(target);
    ZString stem = extension.IsEmpty() ? target : target.Left(target.Length() - extension.Length() - 1);
    return stem + "presets.xml";
}

bool IsStyleSettingsFile(const ZString& target) {
    return LastPathPart(target).ContainsNoCase(ZString("StyleSettings_"));
}

// Same last-write time as the shipped file, or the same bytes.
bool IsUnchanged(const ZString& target, ZStream& shipped, const ZDateTime& time) {
    ZDateTime written;
    ZFile::GetFileTimes(target, nullptr, &written, nullptr);
    ZFileStream file(target, kZFileRead);
    if (written.ToMicroseconds() == time.ToMicroseconds()) return true;
    if (file.GetSize() != shipped.GetSize()) return false;
    shipped.Seek(0, kZSeekStart);
    bool same = ZStream::Compare(file, shipped) == 0;
    shipped.Seek(0, kZSeekStart);
    return same;
}

void CopyShipped(const ZString& target, ZStream& shipped) {
    shipped.Seek(0, kZSeekStart);
    ZFileStream out(target, kZFileCreate | kZFileWrite);
    CopyStream(shipped, out);
}

enum class ExistingPresets { Read, Missing, Rewrite, Ignore };

// Reads the user's presets from the target, else from the older file beside
// it; asks what to do when the file there cannot be read.
ExistingPresets ReadExistingPresets(ZWindow* parent, const ZString& target, ZXMLItem& user, ZString& log) {
    ZString older = OlderPresetsPath(target);
    try {
        if (FileExists(target))
            user.LoadFile(target);
        else if (FileExists(older))
            user.LoadFile(older);
        else
            return ExistingPresets::Missing;
        return ExistingPresets::Read;
    } catch (const ZException& e) {
        ZString text = ZFormat(
            ZString(
                "<b>Preset file seems to be corrupt<b><p><p>{0}<p><p>Do you want to rewrite it? That will "
                "destroy any presets that you have created. <p>If you select <cred>No</cred>, the "
                "installation will abort. <p>If you select <cred>Ignore</cred>, the installation will "
                "continue without creating the file.</b><p><p>Error: {1}"),
            target, e.GetMessage());
        switch (Question().AskCorruptFile(parent, text)) {
        case ZPresetAnswer::Yes:
            AppendLogLine(log, ZString("Couldn't load existing presets. Rewriting."));
            return ExistingPresets::Rewrite;
        case ZPresetAnswer::Ignore:
            AppendLogLine(log, ZString("Couldn't load existing presets. Ignoring."));
            return ExistingPresets::Ignore;
        case ZPresetAnswer::No:
            break;
        }
        throw ZException(ZString(), ZString("Couldn't load existing presets. Terminating. ") + e.GetMessage(),
                         0);
    }
}

// Keeps the previous target under the backup path; the merge goes on without one.
void SaveBackup(const ZString& target) {
    ZString backup = target + "backup";
    CatchAll("Rename current preset as backup", [&] {
        if (FileExists(backup)) ZFile::Delete(backup);
    });
    CatchAll("Rename current preset as backup", [&] { ZFile::Rename(target, backup); });
}

} // namespace

void SetPresetQuestion(ZPresetQuestion* question) {
    g_question = question;
}

int32_t ZPresetManager::MergeInstalledPresets(ZWindow* parent, const ZString& target, ZStream& shipped,
                                              const ZDateTime& time, ZString& log) {
    try {
        if (IsUnchanged(target, shipped, time)) {
            log = ZString("Omitting because unchanged.");
            return 0;
        }
    } catch (const ZException& e) {
        AppendLogLine(log, ZString("COMPARISON ERROR: ") + e.GetMessage());
    }

    ZXMLItem user;
    switch (ReadExistingPresets(parent, target, user, log)) {
    case ExistingPresets::Read:
        break;
    case ExistingPresets::Ignore:
        return 0;
    case ExistingPresets::Missing:
    case ExistingPresets::Rewrite:
        CopyShipped(target, shipped);
        return kShippedCopied;
    }

    ZXMLItem shippedTree;
    shipped.Seek(0, kZSeekStart);
    shippedTree.Load(shipped);
    if (!log.IsEmpty()) log.Append(ZString("\n"));
    AppendLogLine(log, ZString("Merging."));
    ZXMLItem* destination = &user;
    ZXMLItem* source = &shippedTree;
    int32_t mode = 1;
    bool contentKeys = false;
    if (IsStyleSettingsFile(target)) {
        // A style file keeps the shipped schemes first and every scheme of the user after them.
        AppendLogLine(log, ZString("Style settings -> inverted merging"));
        std::swap(destination, source);
        mode = 2;
        contentKeys = true;
    }
    int32_t count = 0;
    try {
        // Both trees are ours and go once the merge is written.
        count = preset_tree::NormalizeAndMergeThrowaway(*destination, *source, 0, mode, false, contentKeys);
    } catch (const ZException& e) {
        AppendLogLine(log, ZString("Cannot merge: ") + e.GetMessage());
        return -1;
    }
    AppendLogLine(log, ZString("Returned count: ") + ZString::FromSignedInteger(count));
    if (count == 0) return 0;

    AppendLogLine(log, ZString("Saving backup"));
    SaveBackup(target);
    AppendLogLine(log, ZString("Saving new file ") + target);
    if (destination->GetName().IsEmpty()) destination->SetName(ZString("XML"));
    destination->SaveZBXFile(target, false);
    ZFile::SetFileTimes(target, nullptr, &time, nullptr);
    AppendLogLine(log, ZString("Added presets : ") + ZString::FromSignedInteger(count));
    return count;
}
