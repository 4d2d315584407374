/*
 * Turns a plug-in's name into a bitmap, going to the server only when the cached file is missing.
 * LoadPluginPicture checks the name, has FetchPicture write the file, then decodes whatever lies
 * on disk. A failed download is thus noticed only by the load, which deletes the bad file and
 * leaves an empty bitmap. Each return hands back a bitmap object, not null.
 */
#include "app/ZPluginPictures.h"

#include "base/ZException.h"
#include "base/ZPath.h"
#include "graphics/ZBitmap.h"
#include "installer/ZInstallerState.h"
#include "installer/ZServerClient.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZLog.h"

namespace {

constexpr char kPictureSuffix[] = "00.png";
constexpr uint8_t kPicturePixelScale = 2;
// A picture is a few hundred kilobytes; a reply far beyond that is no picture.
constexpr int64_t kPictureCeiling = int64_t(16) << 20;

// Reports nothing to the caller: a failure ends in CatchAll and may leave a partly written file
// for LoadPluginPicture to deal with.
void FetchPicture(ZInstallerState& state, const ZString& folder, const ZString& file, const ZString& name) {
    CatchAll("Download image", [&] {
        if (!ZFile::IsDirectory(folder)) CreatePath(folder);
        ZFileStream stream;
        stream.Open(file, kZFileRead | kZFileWrite | kZFileCreate);
        DownloadFile(state, ZString("/download/PluginPictures/") + name + ZString(kPictureSuffix), stream,
                     true, nullptr, -1, -1, kPictureCeiling);
        // Closed here because LoadPluginPicture opens the same file next.
        stream.Close();
    });
}

} // namespace

ZString PluginPictureFolder(const ZInstallerState& state) {
    return CombinePath(state.settings.dataFolder, ZString("PluginPictures"));
}

std::shared_ptr<ZBitmap> LoadPluginPicture(ZInstallerState& state, const ZString& name) {
    auto picture = std::make_shared<ZBitmap>();
    picture->resolution = kPicturePixelScale;
    if (state.run.SilentMode) return picture;
    const ZString fileName = name + ZString(kPictureSuffix);
    // The name comes from the server and becomes a file here and a path there.
    if (CheckPathName(fileName) != ZPathRefusal::None) {
        WriteLogLine(ZString("Plugin picture skipped, the name is no plain file name: ") +
                     QuotedForLog(name));
        return picture;
    }
    const ZString folder = PluginPictureFolder(state);
    const ZString file = CombinePath(folder, fileName);
    if (!FileExists(file)) FetchPicture(state, folder, file, name);
    try {
        picture->LoadImageFile(file);
    } catch (const ZException&) {
        CatchAll("Delete image", [&] { ZFile::Delete(file); });
        picture = std::make_shared<ZBitmap>();
    }
    // Set again because the bitmap made in the handler above has no scale yet.
    picture->resolution = kPicturePixelScale;
    return picture;
}
