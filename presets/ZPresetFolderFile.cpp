/*
 * Turns a folder element into a file and a file back into elements. Reading parses into a separate
 * tree, so a file that cannot be read fails before any store folder is touched; the tree is then
 * copied over a folder's contents or merged into them by the preset manager. The directory import
 * runs the same load and merge once per file.
 */
#include "presets/ZPresetFolderFile.h"

#include "base/ZArray.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

namespace {

// The forms the item tree loader reads, each tried from the start; unlike
// the loader, data in none of them is an error.
void LoadKnownForm(ZXMLItem& tree, ZStream& stream, const ZString& path) {
    // A failed attempt may stop anywhere in the stream, so each later form starts again from this
    // position.
    const int64_t start = stream.GetPosition();
    // An error with this code leaves the function at once; other errors only mean that the next
    // form is tried.
    const auto rethrowExpansion = [](const ZException& e) {
        if (e.GetCode() == kZErrExpansion) throw e;
    };
    try {
        tree.LoadZBX(stream);
        return;
    } catch (const ZException& e) {
        rethrowExpansion(e);
    }
    stream.Seek(start, kZSeekStart);
    try {
        tree.LoadXMLCompressedOrPlain(stream);
        return;
    } catch (const ZException& e) {
        rethrowExpansion(e);
    }
    stream.Seek(start, kZSeekStart);
    uint8_t first = 0;
    // The check consumes the '$', so the line read next is just the base64 text. What it decodes
    // to goes through all the forms again, with the path passed on for the error message.
    if (stream.Read(&first, 1) == 1 && first == '$') {
        const ZString line = ZStream::ReadRequiredLine(stream);
        ZMemoryStream decoded;
        ZStream::WriteBase64(decoded, line, false);
        decoded.Seek(0, kZSeekStart);
        LoadKnownForm(tree, decoded, path);
        return;
    }
    throw ZException(ZFormatter(ZString("The file \"{0}\" holds no presets in a form that can be read."))
                         .Arg(path)
                         .Text());
}

} // namespace

void ExportPresetFolder(const ZXMLItem& folder, const ZString& path) {
    folder.SaveZBXFile(path, true);
}

void LoadPresetFolderFile(ZXMLItem& tree, const ZString& path) {
    ZFileStream file(path, kZFileRead);
    LoadKnownForm(tree, file, path);
}

void AddPresetInfoText(ZXMLItem& tree, const ZString& info) {
    if (info.IsEmpty()) return;
    ZXMLTreeIterator walk(&tree);
    while (walk.Next()) {
        ZXMLItem* item = walk.GetCurrent();
        if (!IsPreset(*item)) continue;
        // With "Live: " as the text, a preset whose info is "bass" ends with "Live: bass".
        item->SetAttribute(kInfo, ZVariant((info + item->GetAttributeText(kInfo)).Trimmed()));
    }
}

int32_t ReplacePresetFolder(ZXMLItem& folder, const ZXMLItem& loaded) {
    // The loaded tree must not lie inside this folder, or it would be cleared before it is copied.
    folder.ClearSubItems();
    folder.CopySubItems(loaded, folder.GetParent());
    return folder.CountItemsNamed(ZString("preset"));
}

int32_t AddToPresetFolder(ZXMLItem& folder, ZXMLItem& loaded) {
    return ZPresetManager::MergePresets(folder, loaded, -1, 2, false, false);
}

int32_t ImportPresetFolderFiles(ZXMLItem& folder, const ZString& directory,
                                const std::function<void(const ZString& message)>& onFailure) {
    ZStringArray files;
    const ZFileFilter filter(ZString("zpresets"));
    ZFile::GetFileList(false, true, ZString(), directory, true, files, &filter);
    int32_t added = 0;
    for (const ZString& file : files) {
        try {
            // A new tree per file keeps one file's presets out of the next merge. The count grows
            // only once a merge has returned.
            ZXMLItem loaded;
            LoadPresetFolderFile(loaded, file);
            added += ZPresetManager::MergePresets(folder, loaded, -1, 2, true, false);
        } catch (const ZException& e) {
            onFailure(e.GetMessage());
        }
    }
    return added;
}
