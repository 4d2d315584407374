#include "gui/system/ZGlobalSettings.h"

#include <algorithm>
#include <variant>

#include "base/ZPath.h"
#include "io/ZFile.h"
#include "io/ZModule.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kDefaultFps = 40;
constexpr int32_t kMaximumFps = 1000;

// One setting: its attribute, its variable and the file's default.
struct IntSetting {
    const char* name;
    int32_t ZGlobalSettingValues::*field;
    int32_t fileDefault;
};
struct BoolSetting {
    const char* name;
    bool ZGlobalSettingValues::*field;
    bool fileDefault;
};
// A text; the folders and the web address have rules of their own.
struct TextSetting {
    const char* name;
    ZString ZGlobalSettingValues::*field;
};
using Setting = std::variant<IntSetting, BoolSetting, TextSetting>;

const Setting kSettings[] = {
    IntSetting{"Enable", &ZGlobalSettingValues::enableOpenGL, 1},
    BoolSetting{"HDPI", &ZGlobalSettingValues::hdpi, true},
    IntSetting{"FPS", &ZGlobalSettingValues::fps, kDefaultFps},
    BoolSetting{"EnablePluginKeyboardInput", &ZGlobalSettingValues::enablePluginKeyboardInput, true},
    BoolSetting{"EnableScrollingWithoutCtrl", &ZGlobalSettingValues::enableScrollingWithoutCtrl, false},
    BoolSetting{"ForwardPluginKeyboardInput", &ZGlobalSettingValues::forwardPluginKeyboardInput, true},
    BoolSetting{"PluginSleepOnSilence", &ZGlobalSettingValues::pluginSleepOnSilence, true},
    BoolSetting{"CheckForUpdates", &ZGlobalSettingValues::checkForUpdates, true},
    BoolSetting{"SaturationAntialiasing", &ZGlobalSettingValues::saturationAntialiasing, true},
    IntSetting{"SamplePreloadingLength", &ZGlobalSettingValues::samplePreloadingLength, 1},
    IntSetting{"SampleMaxMemory", &ZGlobalSettingValues::sampleMaxMemory, 4000},
    BoolSetting{"SampleMinimizeSize", &ZGlobalSettingValues::sampleMinimizeSize, true},
    BoolSetting{"DisableZBX", &ZGlobalSettingValues::disableZBX, false},
    IntSetting{"ParallelLoadingThreads", &ZGlobalSettingValues::parallelLoadingThreads, 4},
    TextSetting{"SampleRoot", &ZGlobalSettingValues::sampleRoot},
    BoolSetting{"TabletMode", &ZGlobalSettingValues::tabletMode, false},
    BoolSetting{"Colorize", &ZGlobalSettingValues::colorize, true},
    BoolSetting{"ColorizePanels", &ZGlobalSettingValues::colorizePanels, true},
    BoolSetting{"DefaultCollapsePluginToolbar", &ZGlobalSettingValues::defaultCollapsePluginToolbar, true},
    BoolSetting{"SilenceWhenBusy", &ZGlobalSettingValues::silenceWhenBusy, false},
    BoolSetting{"RightClickDefault", &ZGlobalSettingValues::rightClickDefault, false},
    BoolSetting{"StoreResampledFiles", &ZGlobalSettingValues::storeResampledFiles, true},
    TextSetting{"MakerWebAddress", &ZGlobalSettingValues::makerWebAddress},
    TextSetting{"TestDocumentationFolder", &ZGlobalSettingValues::testDocumentationFolder},
};

// The file's default of a text setting.
ZString TextDefault(const TextSetting& t) {
    if (t.field == &ZGlobalSettingValues::sampleRoot) return GetDefaultSampleRoot();
    if (t.field == &ZGlobalSettingValues::testDocumentationFolder) return ZString();
    return ZString(kDefaultMakerWebAddress);
}

// Pages are addressed by appending their name to the site's address.
ZString WithTrailingSlash(const ZString& address) {
    if (address.IsEmpty() || address[address.Length() - 1] == '/') return address;
    return address + ZString("/");
}

ZString Absolute(const ZString& path) {
    return path.IsEmpty() ? path : MakeAbsolutePath(path);
}

void Read(ZXMLItem& root, ZGlobalSettingValues& v) {
    for (const Setting& s : kSettings) {
        if (const auto* i = std::get_if<IntSetting>(&s)) {
            const ZHashedName name = ZHashedName::FromNarrow(i->name);
            v.*(i->field) = root.HasAttribute(name) ? root.GetAttribute().ToInt() : i->fileDefault;
        } else if (const auto* b = std::get_if<BoolSetting>(&s)) {
            const ZHashedName name = ZHashedName::FromNarrow(b->name);
            v.*(b->field) = root.HasAttribute(name) ? root.GetAttribute().ToBool() : b->fileDefault;
        } else {
            const TextSetting& t = std::get<TextSetting>(s);
            const ZHashedName name = ZHashedName::FromNarrow(t.name);
            v.*(t.field) = root.HasAttribute(name) ? root.GetAttribute().ToString() : TextDefault(t);
        }
    }
    if (v.makerWebAddress.IsEmpty()) v.makerWebAddress = ZString(kDefaultMakerWebAddress);
    v.makerWebAddress = WithTrailingSlash(v.makerWebAddress);
    v.sampleRoot = Absolute(v.sampleRoot);
    if (!v.sampleRoot.IsEmpty() && !ZFile::IsDirectory(v.sampleRoot)) v.sampleRoot = GetDefaultSampleRoot();
}

void Write(ZXMLItem& root, ZGlobalSettingValues& v) {
    for (const Setting& s : kSettings) {
        if (const auto* i = std::get_if<IntSetting>(&s)) {
            const ZHashedName name = ZHashedName::FromNarrow(i->name);
            if (v.*(i->field) == i->fileDefault)
                root.RemoveAttribute(name);
            else
                root.SetAttribute(name, ZVariant(ZString::FromSignedInteger(v.*(i->field))));
        } else if (const auto* b = std::get_if<BoolSetting>(&s)) {
            const ZHashedName name = ZHashedName::FromNarrow(b->name);
            if (v.*(b->field) == b->fileDefault)
                root.RemoveAttribute(name);
            else
                root.SetAttribute(name, ZVariant(ZString::FromNarrow(v.*(b->field) ? "1" : "0")));
        } else {
            const TextSetting& t = std::get<TextSetting>(s);
            const ZHashedName name = ZHashedName::FromNarrow(t.name);
            if ((v.*(t.field)).CompareNoCase(TextDefault(t)) == 0)
                root.RemoveAttribute(name);
            else
                root.SetAttribute(name, ZVariant(v.*(t.field)));
        }
    }
    v.sampleRoot = Absolute(v.sampleRoot);
}

} // namespace

int32_t ZGlobalSettingValues::GetTickRate() const {
    // A rate from the file of 0 or below would divide by zero.
    if (fps <= 0) return kDefaultFps;
    return std::min(fps, kMaximumFps);
}

ZGlobalSettingValues& GlobalSettings() {
    static ZGlobalSettingValues* values = new ZGlobalSettingValues;
    return *values;
}

ZString GetDefaultSampleRoot() {
    return MakeAbsolutePath(CombinePath(GetSystemPath(kSystemPathProgramFiles), ZString("Samples")));
}

void ZGlobalSettings(int32_t mode, ZXMLItem& root) {
    if (mode & kGlobalSettingsWrite)
        Write(root, GlobalSettings());
    else
        Read(root, GlobalSettings());
}
