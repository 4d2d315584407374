// The style's resources: its library and the folder of the style files,
// message bitmaps and masks from the library, and the built-in icons and
// cursor images, decoded when first asked for.

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "gui/styles/ZStyleReading.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "io/ZResourceLibrary.h"
#include "io/ZZlibStream.h"

namespace {

ZStyleImageTables g_tables; // set once at start-up, before any style decodes

// Hot spots of the built-in cursor images by cursor kind.
constexpr int32_t kHotSpots[kStyleCursorCount][2] = {
    {1, 1},  {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18}, {8, 0}, {14, 5},
    {10, 0}, {35, 33}, {30, 18}, {30, 23}, {36, 16}, {10, 0},  {1, 1}, {1, 1}};

// The cursor kind is kept with the image under this tag.
constexpr int32_t kCursorKindTag = ZAttachmentTable<8>::Tag("Scri");

// Runs the reader over the inflated bytes of a built-in image.
template <class Read> void ReadPacked(const ZStyleImageData& entry, Read&& read) {
    if (!entry.data || entry.length <= 0) throw ZException(ZString("The built-in image is missing."));
    ZMemoryStream packed;
    packed.Attach(entry.data, entry.length);
    ZZlibStream inflate(&packed, false, 0);
    read(static_cast<ZStream&>(inflate));
}

bool IsStyleFolder(const ZString& path) {
    return !path.IsEmpty() && ZFile::IsDirectory(path);
}

} // namespace

void SetStyleImageTables(const ZStyleImageTables& tables) {
    g_tables = tables;
}

const ZStyleImageTables& GetStyleImageTables() {
    return g_tables;
}

ZPoint GetStyleCursorHotSpot(int32_t kind) {
    if (kind < 0 || kind >= kStyleCursorCount) return ZPoint();
    return ZPoint{kHotSpots[kind][0], kHotSpots[kind][1]};
}

// --- The library ---

ZResourceLibrary& ZTexturedStyleBase::GetResources() {
    if (!resources) throw ZException(ZString("Style resources have not been loaded."), kZErrGeneral);
    return *resources;
}

void ZTexturedStyleBase::LoadResources(ZStream& stream) {
    ForgetLastRead();
    resources.reset();
    auto library = std::make_unique<ZResourceLibrary>();
    library->LoadSmall(stream);
    resources = std::move(library);
}

void ZTexturedStyleBase::SetResources(ZResourceLibrary* library) {
    ForgetLastRead();
    resources.reset(library);
    resourcesHandedIn = 1;
}

void ZTexturedStyleBase::SaveResources(ZStream& stream) {
    GetResources().SaveSmall(stream);
}

void ZTexturedStyleBase::LoadDefaultResources() {
    try {
        ZResource& resource = GetGlobalResourceStore().FindResource(ZString("zstyle"));
        LoadResources(resource.GetStream());
    } catch (const ZException&) {
        ZXMLItem empty;
        LoadSettings(empty);
    }
}

ZString& ZTexturedStyleBase::GetStyleFolder(ZString& out) {
    if (!styleFolderOverride.IsEmpty()) return out = styleFolderOverride;
    const ZString name("ZTexturedStyles");
    out = ZModule::GetDataPath_Global(name);
    if (IsStyleFolder(out)) return out;
    out = ZModule::GetDataPath_User(name, false);
    if (IsStyleFolder(out)) return out;
    const auto* module = static_cast<const ZModule*>(owner_);
    out = module ? GetFileDirectory(module->GetExecutablePath()) : ZString();
    return out;
}

void ZTexturedStyleBase::EnumerateStyles(ZStringArray& out) {
    ZString folder;
    GetStyleFolder(folder);
    ZFileFilter filter(ZString("zstyle"));
    ZStringArray files;
    ZFile::GetFileList(false, true, folder, folder, false, files, &filter);
    files.Sort();
    out.Clear();
    for (int32_t i = 0; i < files.Count(); ++i)
        out.Add(GetFileNameWithoutExtension(files[i]));
}

// --- Bitmaps and masks of the library ---

bool KeyOfLibraryRange(const ZResourceLibrary& library, const uint8_t* at, int64_t size, uint64_t words[4]) {
    const uint8_t* block = library.data.Data();
    if (library.sourceSize == 0 || !block || !at || size < 0) return false;
    const uintptr_t p = (uintptr_t)at, start = (uintptr_t)block, length = (uintptr_t)library.data.Size();
    if (p < start || p - start > length || (uint64_t)size > length - (p - start)) return false;
    words[0] = library.sourceSize;
    words[1] = library.sourceKey;
    words[2] = p - start;
    words[3] = (uint64_t)size;
    return true;
}

namespace {

// Style images decoded before, by the bytes stored for them: reading a
// definition again (a colour or size change) shares each image's pixels
// instead of inflating and decoding it again; a record that changes its
// image writes into a copy of its own. Kept up to a bound, then started
// afresh. Nothing writes the images kept here.
class DecodedImages {
public:
    static constexpr int64_t kMostStored = 16 << 20;

    // What the decoder makes of the resources the key holds, from the store
    // when that key was decoded before.
    template <class Decode> void Load(std::string key, ZBitmap& bitmap, Decode&& decode) {
        {
            std::lock_guard<std::mutex> hold(mutex);
            auto it = images.find(key);
            if (it != images.end()) {
                bitmap.ShareFrom(it->second);
                return;
            }
        }
        decode(bitmap);
        const size_t size = (size_t)bitmap.GetWidth() * (size_t)bitmap.GetHeight() * 4 + key.size();
        std::lock_guard<std::mutex> hold(mutex);
        if (held + size > kMostHeld) {
            images.clear();
            held = 0;
        }
        if (size > kMostHeld) return;
        auto [it, made] = images.try_emplace(std::move(key));
        if (!made) return;
        it->second.ShareFrom(bitmap);
        held += size;
    }

private:
    static constexpr size_t kMostHeld = 64u << 20;

    std::mutex mutex;
    std::map<std::string, ZBitmap> images;
    size_t held = 0;
};

// Appends the resource's stored bytes with their length and compression,
// so that keys of several resources cannot run into each other; false when
// the resource has no stored bytes to key it by (or too many).
// In a keyed library the bytes' place and the library's key stand for them.
bool AppendStoredBytes(std::string& key, const ZResourceLibrary& library, ZResource& resource) {
    ZMemoryStream& stored = resource.memory;
    const uint8_t* p = stored.Data();
    const int64_t n = stored.GetSize();
    if (!p || n <= 0 || n > DecodedImages::kMostStored) return false;
    key.append(std::to_string(n)).push_back(resource.IsCompressed() ? 'z' : 's');
    uint64_t words[4];
    if (KeyOfLibraryRange(library, p, n, words)) {
        key.push_back('@');
        key.append(reinterpret_cast<const char*>(words), sizeof(words));
    } else {
        key.push_back('=');
        key.append(reinterpret_cast<const char*>(p), (size_t)n);
    }
    return true;
}

void DecodeImage(ZResourceLibrary& library, const ZString& name, ZBitmap& bitmap) {
    try {
        bitmap.LoadTGA(library.FindResource(name).GetStream(), true);
    } catch (const ZException&) {
        bitmap.LoadJPEG(library.FindResource(name).GetStream());
    }
}

DecodedImages& GetDecodedImages() {
    static DecodedImages* images = new DecodedImages;
    return *images;
}

} // namespace

void ZTexturedStyleBase::LoadBitmapResource(ZBitmap& bitmap, const ZString& name, bool scaleIt) {
    ZResourceLibrary& library = GetResources();
    if (library.HasResource(name)) {
        std::string key("image:");
        const auto decode = [&](ZBitmap& b) { DecodeImage(library, name, b); };
        if (AppendStoredBytes(key, library, library.FindResource(name)))
            GetDecodedImages().Load(std::move(key), bitmap, decode);
        else
            decode(bitmap);
    } else {
        bitmap.SetSize(ZSize{1, 1});
        bitmap.Fill(ZColor(0));
    }
    // Bitmaps are drawn at their own size near scale 1; only clearly smaller
    // or larger scales are worth a resampled copy.
    if (scaleIt && (scale < 0.9999999999 || scale + 1e-10 >= 1.5))
        bitmap.Resize(ZSize{ScaleX(bitmap.GetWidth()), ScaleY(bitmap.GetHeight())}, 2);
    bitmap.ClearChanged();
}

void ZTexturedStyleBase::LoadKnobFrames(ZBitmap& bitmap, const ZString& id,
                                        void (*addAlpha)(ZBitmap& bitmap, ZResource& alpha)) {
    ZResourceLibrary& library = GetResources();
    const ZString alphaName = id + ZString("alpha");
    const auto decode = [&](ZBitmap& b) {
        LoadBitmapResource(b, id, false);
        addAlpha(b, library.FindResource(alphaName));
    };
    std::string key("knob:");
    if (library.HasResource(id) && library.HasResource(alphaName) &&
        AppendStoredBytes(key, library, library.FindResource(id)) &&
        AppendStoredBytes(key, library, library.FindResource(alphaName)))
        GetDecodedImages().Load(std::move(key), bitmap, decode);
    else
        decode(bitmap);
}

void ZTexturedStyleBase::LoadMaskResource(ZAlphaMask& mask, const ZString& name, bool scaleIt) {
    ZResourceLibrary& library = GetResources();
    if (library.HasResource(name)) {
        try {
            mask.Read(library.FindResource(name).GetStream());
        } catch (const ZException&) {
        }
    } else {
        mask.Clear();
    }
    if (scaleIt) mask.Resize(ZSize{ScaleX(mask.GetWidth()), ScaleY(mask.GetHeight())}, 2);
    mask.ClearChanged();
}

// --- Built-in images ---

ZAlphaMask* ZTexturedStyleBase::GetStdIcon(int32_t index, ZDrawerControl* control, uint8_t state) {
    (void)control, (void)state;
    if (index < 0 || index >= kStyleIconCount) return &noIcon_;
    ZAlphaMask& icon = icons[index];
    if ((icon.GetWidth() == 0 || icon.GetHeight() == 0) && iconData) {
        try {
            ReadPacked(iconData[index], [&](ZStream& stream) { icon.Read(stream); });
            icon.Resize(iconSize, 2);
        } catch (const ZException&) {
            // An icon that cannot be decoded stays empty.
        }
    }
    return &icon;
}

ZBitmap* ZTexturedStyleBase::GetStdBitmap(int32_t index, ZDrawerControl* control, uint8_t state) {
    (void)control, (void)state;
    return index >= 0 && index < kStyleBitmapCount ? &messageBitmaps[index] : &noBitmap_;
}

void ZTexturedStyleBase::ClearCursor(int32_t kind) {
    ZCursorBitmap& record = cursorBitmaps[kind];
    record.attachments.ReleaseAll();
    record.bitmap = nullptr;
    cursorImages_[kind].reset();
}

ZCursorBitmap* ZTexturedStyleBase::GetCursorImage(int32_t kind, ZControl* control, uint8_t state) {
    (void)control, (void)state;
    if (kind < 0 || kind >= kStyleCursorCount) return nullptr;
    ZCursorBitmap& record = cursorBitmaps[kind];
    if (record.bitmap || !g_tables.cursors) return &record;
    try {
        auto image = std::make_unique<ZBitmap>();
        ReadPacked(g_tables.cursors[kind], [&](ZStream& stream) { image->LoadTGA(stream, true); });
        ClearCursor(kind);
        cursorImages_[kind] = std::move(image);
        record.bitmap = cursorImages_[kind].get();
        record.hotSpot = GetStyleCursorHotSpot(kind);
        record.alphaThreshold = 50;
        record.attachments.SetValue(kCursorKindTag, kind);
    } catch (const ZException&) {
        // The record stays without an image; the window system falls back.
    }
    return &record;
}
