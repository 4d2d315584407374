#include "graphics/ZFileIcon.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "base/ZException.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "base/ZStringMap.h"
#include "graphics/ZBitmap.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"

namespace {

#include "graphics/ZFileIconImages.inc"

const ZStoredImage kImages[] = {
    {kIconProfile, (int32_t)sizeof kIconProfile},     {kIconDocuments, (int32_t)sizeof kIconDocuments},
    {kIconDownloads, (int32_t)sizeof kIconDownloads}, {kIconDesktop, (int32_t)sizeof kIconDesktop},
    {kIconFolder, (int32_t)sizeof kIconFolder},       {kIconAudio, (int32_t)sizeof kIconAudio},
    {kIconImage, (int32_t)sizeof kIconImage},         {kIconText, (int32_t)sizeof kIconText},
    {kIconFile, (int32_t)sizeof kIconFile},
};
static_assert(sizeof kImages / sizeof kImages[0] == (size_t)ZFileIconKind::Count);

constexpr uint8_t kIconDensity = 2;
// Folder pictures wider than this are drawn at half their pixel size.
constexpr int32_t kWidestSingleDensityIcon = 19;

// Guards both caches below. The file selector asks from the GUI thread, but a
// background lister may ask too; icons are small, so loading one under the
// lock costs the other askers little.
ZCriticalSection& IconCacheLock() {
    static ZCriticalSection lock;
    return lock;
}

// Built-in pictures by the address of their bytes (guarded by IconCacheLock).
ZObjectMap<ZBitmap>& BuiltinCache() {
    static ZObjectMap<ZBitmap> cache;
    return cache;
}

// Folder pictures by the exact path of their ".directoryicon" file: names on
// disk differ by case here, so two such files must never share an entry
// (guarded by IconCacheLock).
std::unordered_map<std::string, std::unique_ptr<ZBitmap>>& FolderIconCache() {
    static std::unordered_map<std::string, std::unique_ptr<ZBitmap>> cache;
    return cache;
}

ZBitmap* LoadFolderIcon(const ZString& iconPath) {
    AcquireLock guard(IconCacheLock());
    auto& cache = FolderIconCache();
    const std::string key = iconPath.ToStdString();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second.get();
    auto bitmap = std::make_unique<ZBitmap>();
    try {
        bitmap->LoadPNGFile(iconPath);
    } catch (const ZException&) {
        return nullptr;
    }
    if (bitmap->GetWidth() > kWidestSingleDensityIcon) bitmap->resolution = kIconDensity;
    ZBitmap* result = bitmap.get();
    cache.emplace(key, std::move(bitmap));
    return result;
}

ZFileIconKind FolderKind(const ZString& path) {
    struct Special {
        int32_t index;
        ZFileIconKind kind;
    };
    static const Special kSpecial[] = {
        {kSystemPathProfile, ZFileIconKind::Profile},
        {kSystemPathDocuments, ZFileIconKind::Documents},
        {kSystemPathDownloads, ZFileIconKind::Downloads},
        {kSystemPathDesktop, ZFileIconKind::Desktop},
    };
    for (const Special& s : kSpecial) {
        const ZString folder = GetSystemPath(s.index);
        if (!folder.IsEmpty() && path.CompareNoCase(folder) == 0) return s.kind;
    }
    return ZFileIconKind::Folder;
}

ZFileIconKind FileKind(const ZString& path) {
    const ZString extension = GetFileExtension(path);
    if (GetAudioFileFilter().FindEntry(extension)) return ZFileIconKind::Audio;
    if (GetImageFileFilter().FindEntry(extension)) return ZFileIconKind::Image;
    if (GetTextFileFilter().FindEntry(extension)) return ZFileIconKind::Text;
    return ZFileIconKind::File;
}

} // namespace

ZStoredImage GetFileIconImage(ZFileIconKind kind) {
    return kImages[(int32_t)kind];
}

ZBitmap* GetFileIconBitmap(ZFileIconKind kind) {
    const ZStoredImage image = GetFileIconImage(kind);
    const int64_t key = (int64_t)(intptr_t)image.data;
    AcquireLock guard(IconCacheLock());
    auto& cache = BuiltinCache();
    if (ZBitmap* found = cache.Find(key)) return found;
    auto bitmap = std::make_unique<ZBitmap>();
    bitmap->LoadZIMG(image.data, image.size);
    bitmap->resolution = kIconDensity;
    ZBitmap* result = bitmap.get();
    cache.Add(key, std::move(bitmap));
    return result;
}

ZBitmap* GetFileIcon(const ZString& path) {
    return GetFileIcon(path, ZFile::IsDirectory(path));
}

ZBitmap* GetFileIcon(const ZString& path, bool folder) {
    if (!folder) return GetFileIconBitmap(FileKind(path));
    // A folder that cannot be listed still shows as a folder, without a
    // look for its own picture.
    if (ZFile::IsAccessibleFolder(path)) {
        for (ZString folder = path; !folder.IsEmpty();) {
            const ZString iconPath = CombinePath(folder, ZString(".directoryicon"));
            if (FileExists(iconPath)) return LoadFolderIcon(iconPath);
            // The root is its own parent: stop there rather than loop.
            const ZString parent = GetFileDirectory(folder);
            if (parent.Compare(folder) == 0) break;
            folder = parent;
        }
    }
    return GetFileIconBitmap(FolderKind(path));
}
