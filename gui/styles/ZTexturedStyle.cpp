#include "gui/styles/ZTexturedStyle.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "base/ZVariant.h"
#include "gui/styles/ZStyleGeometry.h"
#include "gui/styles/ZStyleReading.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZWindows.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"

namespace {

ZWindowSystem* WindowSystem() {
    return ZWindows::GetWindowSystemOrNull();
}

// The name of a style file taken from the settings; one that could lead
// out of the style folder counts as none.
ZString StyleNameOf(ZXMLItem& settings) {
    const ZString name = ReadStyleText(settings, "Style");
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == '/' || name[i] == 0) return ZString();
    return name;
}

// The first file of the folder with the extension, in the listing's order.
ZString FirstStyleFile(const ZString& folder, const char* extension) {
    ZFileFilter filter(ZString::FromNarrow(extension));
    ZStringArray files;
    ZFile::GetFileList(false, true, folder, folder, false, files, &filter);
    return files.Count() > 0 ? files[0] : ZString();
}

} // namespace

ZTexturedStyle::ZTexturedStyle() = default;

ZTexturedStyle::~ZTexturedStyle() {
    DropScaledCopies();
}

void ZTexturedStyle::DropScaledCopies() {
    for (auto& copy : scaledCopies)
        if (resourcesHandedIn && copy->resources.get() == resources.get()) (void)copy->resources.release();
    scaledCopies.clear();
    NoteScaledStylesChanged();
}

ZStyleDescription& ZTexturedStyle::GetDescription(ZStyleDescription& out) {
    out.kind = 0;
    out.className = ZString("ZTexturedStyle");
    out.description = ZString("Universal textured style using XML definition");
    out.filled = 1;
    return out;
}

ZStyle* ZTexturedStyle::Clone() {
    auto copy = std::make_unique<ZTexturedStyle>();
    // A handed-in library (the built-in style) has no file to load again, so
    // the copy gets a library of its own with the same definition and data.
    if (resourcesHandedIn && resources) {
        ZMemoryStream bytes;
        resources->SaveSmall(bytes);
        bytes.Seek(0, kZSeekStart);
        auto library = std::make_unique<ZResourceLibrary>();
        library->LoadSmall(bytes);
        copy->SetResources(library.release());
    }
    return copy.release();
}

// --- Scaled copies ---

ZStyle* ZTexturedStyle::GetScaledStyle(ZControl* window) {
    ZWindowSystem* system = WindowSystem();
    if (!system || !window) return this;
    const double c = system->GetWindowScale(window);
    if (std::fabs(c - screenScale) < 1e-10) return this;
    for (auto& copy : scaledCopies)
        if (std::fabs(copy->screenScale - c) < 1e-10) return copy.get();

    if (resourcesHandedIn && !resources) return this;
    ZXMLItem& s = resourcesHandedIn ? resources->definition : settingsCopy;
    const double e = ReadStyleDouble(s, "Resize", 1.0);
    double d = system->GetDefaultScale();
    if (!(d > 0)) d = 1.0;
    auto copy = std::make_unique<ZTexturedStyle>();
    try {
        s.SetAttribute("Resize", ZVariant::FromDouble(c * e / d));
        copy->owner_ = owner_;
        copy->styleFolderOverride = styleFolderOverride;
        copy->guiScale = guiScale;
        copy->fixedScreenScale = fixedScreenScale;
        if (resourcesHandedIn)
            copy->SetResources(resources.get());
        else
            copy->LoadSettings(settingsCopy);
        copy->ReadDefinition(owner_);
        copy->screenScale = c;
    } catch (const ZException&) {
        s.SetAttribute("Resize", ZVariant::FromDouble(e));
        // The library stays with this style.
        if (copy->resources.get() == resources.get()) (void)copy->resources.release();
        return this;
    }
    s.SetAttribute("Resize", ZVariant::FromDouble(e));
    scaledCopies.push_back(std::move(copy));
    return scaledCopies.back().get();
}

// --- The configuration window ---

namespace {
std::atomic<ZStylePanelFactory> stylePanelFactory{nullptr};
} // namespace

void SetStylePanelFactory(ZStylePanelFactory factory) {
    stylePanelFactory.store(factory, std::memory_order_release);
}

ZControl* ZTexturedStyle::CreateSettingsPanel(ZControl* parent) {
    ZStylePanelFactory factory = stylePanelFactory.load(std::memory_order_acquire);
    return factory ? factory(parent, this) : nullptr;
}

// --- Settings and style files ---

void ZTexturedStyle::LoadResources(ZStream& stream) {
    styleFile_.inUse = false;
    recordsInput_.known = false;
    ZTexturedStyleBase::LoadResources(stream);
}

void ZTexturedStyle::SetResources(ZResourceLibrary* library) {
    styleFile_.inUse = false;
    recordsInput_.known = false;
    ZTexturedStyleBase::SetResources(library);
}

namespace {

// Reads the file whole into the room and keys it, each piece while it is in
// the cache; not kept, the pieces all pass through the room's start, which
// stays in the cache.
size_t ReadAndKey(const ZString& path, std::vector<uint8_t>& room, bool keep, uint64_t& key) {
    constexpr size_t kPiece = 64 << 10;
    size_t size = 0;
    ZStyleBytesKey keyOfBytes;
    ZFileStream file(path, kZFileRead);
    for (;;) {
        const size_t at = keep ? size : 0;
        if (room.size() < at + kPiece) room.resize(at + kPiece);
        uint8_t* into = room.data() + at;
        const int64_t got = file.Read(into, (int64_t)kPiece);
        if (got <= 0) break;
        keyOfBytes.Add(into, (size_t)got);
        size += (size_t)got;
    }
    key = keyOfBytes.Finish();
    return size;
}

} // namespace

// Every change in the settings panel loads the style file again: the same
// bytes as last time take back the library they gave, with its definition as
// they give it, instead of a new copy of the data and a new parse.
void ZTexturedStyle::LoadStyleFile(const ZString& path) {
    StyleFile& kept = styleFile_;
    uint64_t key = 0;
    // Before any byte is read: a change after it gives another stamp.
    platform::FileStamp stamp;
    (void)platform::GetFileStamp(path.ToStdString(), stamp); // none, never the same, when it fails
    // With a library kept, the bytes are most likely the same: keyed first
    // without keeping them, and read again to be parsed only when they differ.
    std::vector<uint8_t>& bytes = kept.scratch;
    if (kept.library) {
        bool same = kept.stamp.settled && stamp.Same(kept.stamp);
        if (!same) {
            const size_t size = ReadAndKey(path, bytes, false, key);
            same = size > 0 && kept.size == size && kept.key == key;
        }
        if (same) {
            kept.stamp = stamp;
            ForgetLastRead();
            resources = std::move(kept.library);
            ZResourceLibrary& library = *resources;
            // Besides this style's settings on the root, only the reads write
            // into the definition: they add the items they find missing, the
            // same ones for any settings. After a complete read the tree
            // below the root is what a read of the parse leaves, so setting
            // the root's attributes back gives what the whole copy gives, and
            // the index of the resources' items stays true.
            ZXMLItem& root = library.definition;
            if (kept.readOnce) {
                root.marks &= (uint8_t) ~(ZXMLItem::kMark0 | ZXMLItem::kMark1);
                root.value = kept.definition.value;
                root.attributes.CopyFrom(kept.definition.attributes);
                root.attributeCache = nullptr;
            } else {
                library.resources.Clear(false, true);
                root.CopyFrom(kept.definition);
                library.BuildIndex();
                // The copy lacks what the records' reads add: they are read whole.
                recordsInput_.known = false;
            }
            kept.inUse = true;
            return;
        }
    }
    const size_t size = ReadAndKey(path, bytes, true, key);
    kept.library.reset();
    kept.readOnce = false;
    ZMemoryStream view;
    view.Attach(bytes.data(), (int64_t)size);
    LoadResources(view);
    kept.parse = ++parses_;
    resources->sourceSize = size;
    resources->sourceKey = key;
    kept.size = size;
    kept.key = key;
    kept.stamp = stamp;
    kept.definition.CopyFrom(GetResources().definition);
    kept.inUse = true;
}

bool ZTexturedStyle::TryLoadNamedStyle(const ZString& folder, ZXMLItem& settings) {
    const ZString path = CombinePath(folder, styleName + ZString(".zstyle"));
    if (!FileExists(path)) return false;
    return CatchAll("Load style", [&] {
        LoadStyleFile(path);
        ZTexturedStyleBase::LoadSettings(settings);
    });
}

void ZTexturedStyle::LoadFallbackStyle(const ZString& folder) {
    styleName = ZString("Lumeno");
    try {
        LoadStyleFile(CombinePath(folder, ZString("Lumeno.zstyle")));
        return;
    } catch (const ZException&) {
    }
    ZString file = FirstStyleFile(folder, "zstyle");
    if (file.IsEmpty()) file = FirstStyleFile(folder, "zrf");
    if (file.IsEmpty()) throw ZException(ZString("No styles are available. Please reinstall the software."));
    styleName = GetFileNameWithoutExtension(file);
    LoadStyleFile(CombinePath(folder, file));
}

void ZTexturedStyle::LoadSettings(ZXMLItem& settings) {
    // A handed-in library carries its settings merged into its definition.
    if (resourcesHandedIn) return;
    ForgetLastRead();
    if (styleFile_.inUse)
        styleFile_.library = std::move(resources);
    else
        resources.reset();
    styleFile_.inUse = false;
    settingsCopy.CopyFrom(settings);
    ZString folder;
    GetStyleFolder(folder);
    styleName = StyleNameOf(settings);
    if (!styleName.IsEmpty() && TryLoadNamedStyle(folder, settings)) return;
    LoadFallbackStyle(folder);
    ZTexturedStyleBase::LoadSettings(settings);
}

void ZTexturedStyle::SaveSettings(ZXMLItem& settings) {
    ZTexturedStyleBase::SaveSettings(settings);
    settings.SetAttribute("Style", ZVariant(styleName));
}

bool ZTexturedStyle::SettingsEqual(ZXMLItem& settings) {
    if (ReadStyleText(settings, "Style").CompareNoCase(styleName) != 0) return false;
    return ZTexturedStyleBase::SettingsEqual(settings);
}

double ZTexturedStyle::ScreenScaleToRead() const {
    if (fixedScreenScale > 0) return fixedScreenScale;
    ZWindowSystem* system = WindowSystem();
    return system ? system->GetDefaultScale() : 1.0;
}

bool ZTexturedStyle::ReadsTheSame() {
    const double x = ScreenScaleToRead();
    return screenScale == x && ReadsAsLastRead(x);
}

bool ZTexturedStyle::SettingsChangeNothing() {
    return resourcesHandedIn && ReadsTheSame();
}

bool ZTexturedStyle::SettingsChangeOnlyColors(ZXMLItem& settings) {
    if (resourcesHandedIn || !styleFile_.inUse || screenScale != ScreenScaleToRead()) return false;
    if (StyleNameOf(settings) != styleName || ReadStyleInt(settings, "SetDefaultColors", 0) != 0)
        return false;
    // Exact: a size a hair apart may round a size apart.
    if (ReadStyleDouble(settings, "Resize", 1.0) != resize) return false;
    if ((ReadStyleInt(settings, "InvertColors", 0) != 0) != (invertColors != 0)) return false;
    if ((ReadStyleInt(settings, "EnableUpperCase", 1) != 0) != (upperCase != 0)) return false;
    return ReadStyleInt(settings, "ColorScheme", -1) == colorScheme;
}

void ZTexturedStyle::ReadDefinition(void* owner) {
    const double x = ScreenScaleToRead();
    if (!(fixedScreenScale > 0)) DropScaledCopies();
    // The same inputs read the same style again: the controls' caches of it
    // stay true.
    if (ReadsTheSame()) {
        owner_ = owner;
        lastReadKeptGeometry_ = true;
        return;
    }
    screenScale = x;
    lastReadKeptGeometry_ = false;
    styleFile_.readOnce = false;
    NoteScaledStylesChanged();
    ZTexturedStyleBase::ReadDefinition(owner);
    ReadRecords();
    styleFile_.readOnce = styleFile_.inUse;
    KeepLastRead(x);
}

void ZTexturedStyle::ReadRecords() {
    ZKeptImageCopies keep;
    RecordsInput now;
    now.library = resources.get();
    now.parse = styleFile_.inUse ? styleFile_.parse : 0;
    now.scale = scale;
    now.guiScale = guiScale;
    now.invertColors = invertColors;
    std::copy(std::begin(effectiveMainColors), std::end(effectiveMainColors), now.mainColors);
    RecordsInput& last = recordsInput_;
    uint8_t changed = 0;
    for (int32_t i = 0; i < kStyleMainColorCount; ++i)
        if (now.mainColors[i] != last.mainColors[i]) changed |= (uint8_t)(1u << i);
    // Only a style file's library is known to be the same parse; a
    // handed-in one is read whole.
    const bool same = last.known && now.parse != 0 && now.library == last.library &&
                      now.parse == last.parse && now.scale == last.scale && now.guiScale == last.guiScale &&
                      now.invertColors == last.invertColors;
    last.known = false;
    ZXMLItem& root = GetResources().definition;
    lastReadKeptGeometry_ = same && records.ReadElementsAgain(root, *this, layoutBorders, changed);
    if (!lastReadKeptGeometry_) records.ReadElements(root, *this, layoutBorders);
    now.known = true;
    last = now;
}

// --- Per-type geometry from the element records ---

int32_t ZTexturedStyle::GetCaptionMetric(int32_t controlType, int32_t captionType, bool isWindow) {
    return zstylegeometry::GetCaptionMetric(records, controlType, captionType, isWindow);
}

ZPoint ZTexturedStyle::GetTypeBorder(int32_t controlType, int32_t variant) {
    (void)variant;
    return zstylegeometry::GetTypeBorder(records, controlType);
}

int32_t ZTexturedStyle::GetClientRect(ZControl* control, ZRect& frame, ZRect& client) {
    return zstylegeometry::GetClientRect(*this, records, control, frame, client);
}

ZSize ZTexturedStyle::GetMinimumSize(ZControl* control) {
    return zstylegeometry::GetMinimumSize(records, control);
}

ZSize ZTexturedStyle::GetSizeForClient(ZControl* control, ZSize client, int32_t variant) {
    return zstylegeometry::GetSizeForClient(*this, records, control, client, variant);
}

ZSize ZTexturedStyle::GetSizeAroundArea(ZControl* control, ZSize area, int32_t variant) {
    const int32_t type = control->ControlType;
    if (!zstylegeometry::SizedByBorder(type)) return ZStyleRules::GetSizeAroundArea(control, area, variant);
    // A type's border is the same for either variant here, so the overhang
    // and the size read it once.
    if (control->flags.windowBorder || control->CaptionType != 0 || type < 0 || type >= kControlTypeCount)
        return SizeAroundAreaWithBorder(control, area, GetControlBorder(control, variant));
    // Most controls, measured by the thousand: the type's own border (what
    // GetTypeBorder reads), no caption bar.
    const ZPoint b{records.types[type].borderX, records.types[type].borderY};
    const ZSize around = OverhangArea(area, b);
    return ZSize{around.width + 2 * b.x, around.height + 2 * b.y};
}

bool ZTexturedStyle::GetLeafSizeRule(ZControl* control, LeafSizeRule& rule) {
    // GetSizeAroundArea's inline case: the type's border alone.
    const int32_t type = control->ControlType;
    if (!zstylegeometry::SizedByBorder(type) || control->flags.windowBorder || control->CaptionType != 0 ||
        type < 0 || type >= kControlTypeCount)
        return false;
    const ZPoint b{records.types[type].borderX, records.types[type].borderY};
    rule.least = OverhangArea(ZSize{0, 0}, b);
    rule.add = ZSize{2 * b.x, 2 * b.y};
    return true;
}

double ZTexturedStyle::GetTrackerValue(ZControl* control, int32_t coordinate) {
    return zstylegeometry::GetTrackerValue(*this, records, control, coordinate);
}

ZRect ZTexturedStyle::GetTrackerRect(ZControl* control) {
    return zstylegeometry::GetTrackerRect(*this, records, control, false);
}

ZRect ZTexturedStyle::GetVTrackerRect(ZControl* control) {
    return zstylegeometry::GetTrackerRect(*this, records, control, true);
}

ZFont* ZTexturedStyle::GetFont(int32_t index, ZDrawerControl* control) {
    return ZTexturedStyleBase::GetFont(index, control);
}

bool ZTexturedStyle::GetFontRule(int32_t index, const ZControl* control, ZFont*& font, bool& upper) {
    FontFor(index, control, font, upper);
    return true;
}
