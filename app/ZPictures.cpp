#include "app/ZPictures.h"

#include "base/ZException.h"
#include "base/ZPath.h"
#include "graphics/ZBitmap.h"
#include "gui/markup/ZCaptions.h"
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
// The extensions a picture file may have: the image readers' own.
constexpr const char* kPictureExtensions[] = {"png", "jpg", "jpeg", "gif", "tif", "tiff", "tga", "zimg"};

// Downloads the server path into the file, made anew; a failure leaves the
// file as far as it came.
void FetchPicture(ZInstallerState& state, const ZString& folder, const ZString& file, const ZString& path) {
    CatchAll("Download image", [&] {
        if (!ZFile::IsDirectory(folder)) CreatePath(folder);
        ZFileStream stream;
        stream.Open(file, kZFileRead | kZFileWrite | kZFileCreate);
        DownloadFile(state, path, stream, true, nullptr, -1, -1, kPictureCeiling);
        stream.Close();
    });
}

// The picture of the file, fetched from the server path when missing; a
// file that does not load is deleted.
std::shared_ptr<ZBitmap> LoadCachedPicture(ZInstallerState& state, const ZString& folder, const ZString& file,
                                           const ZString& path) {
    if (!FileExists(file)) FetchPicture(state, folder, file, path);
    auto picture = std::make_shared<ZBitmap>();
    try {
        picture->LoadImageFile(file);
        // Few-colour pictures load with a palette, which the drawers do not blit.
        picture->ToTrueColor();
    } catch (const ZException&) {
        CatchAll("Delete image", [&] { ZFile::Delete(file); });
        picture = std::make_shared<ZBitmap>();
    }
    picture->resolution = kPicturePixelScale;
    return picture;
}

std::shared_ptr<ZBitmap> EmptyPicture() {
    auto picture = std::make_shared<ZBitmap>();
    picture->resolution = kPicturePixelScale;
    return picture;
}

} // namespace

ZString PluginPictureFolder(const ZInstallerState& state) {
    return CombinePath(state.settings.dataFolder, ZString("PluginPictures"));
}

std::shared_ptr<ZBitmap> LoadPluginPicture(ZInstallerState& state, const ZString& name) {
    if (state.run.SilentMode) return EmptyPicture();
    const ZString fileName = name + ZString(kPictureSuffix);
    // The name comes from the server and becomes a file here and a path there.
    if (CheckPathName(fileName) != ZPathRefusal::None) {
        WriteLogLine(ZString("Plugin picture skipped, the name is no plain file name: ") +
                     QuotedForLog(name));
        return EmptyPicture();
    }
    const ZString folder = PluginPictureFolder(state);
    return LoadCachedPicture(state, folder, CombinePath(folder, fileName),
                             ZString("/download/PluginPictures/") + fileName);
}

ZString AddonPictureFileName(const ZString& imageName) {
    const int32_t slash = imageName.FindLastChar('/');
    const ZString name = slash < 0 ? imageName : imageName.Mid(slash + 1, imageName.Length());
    if (CheckPathName(name) != ZPathRefusal::None) return ZString();
    const ZString extension = GetFileExtension(name);
    for (const char* allowed : kPictureExtensions)
        if (extension.CompareNoCase(ZString::FromNarrow(allowed)) == 0) return name;
    return ZString();
}

std::shared_ptr<ZBitmap> LoadAddonPicture(ZInstallerState& state, const ZString& imageName) {
    // The name comes from the server; the file lies beside the settings and
    // the log, which a name such as "Settings.xml" would replace or delete.
    const ZString fileName = AddonPictureFileName(imageName);
    if (fileName.IsEmpty()) {
        WriteLogLine(ZString("Addon picture skipped, the image is no plain picture file name: ") +
                     QuotedForLog(imageName));
        return EmptyPicture();
    }
    const ZString& folder = state.settings.dataFolder;
    return LoadCachedPicture(state, folder, CombinePath(folder, fileName), imageName);
}

ZCaptionPtr PictureCaption(const std::shared_ptr<ZBitmap>& picture) {
    ZCaptionPtr caption;
    ZCaption& c = caption.Edit();
    ZCaptions::SetBitmap(c, picture.get());
    ZCaptions::Fields(c).ownedBitmap = picture;
    return caption;
}
