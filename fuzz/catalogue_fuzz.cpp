// Fuzz target: the catalogue as the engine uses it. The input holds four
// documents separated by zero bytes after one byte of settings: the
// installer definition, the package database, the version list and the
// addon list. They go through what the window does at start-up (download
// host, path macros, package definitions, versions, plug-in entries, addon
// items, the self-update version) and every server path or local path that
// comes out must stay where it belongs: server paths below "/download/",
// package files below the data folder, the setup a plain file name.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerDefinition.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPackageDefinitions.h"
#include "installer/ZSelfUpdate.h"
#include "installer/ZSilentRun.h"
#include "io/ZHTTPStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {

constexpr char kDataFolder[] = "/nonexistent/tessaray-fuzz/Downloader";

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

void LoadPart(ZXMLItem& document, const uint8_t* data, size_t size) {
    ZMemoryStream input;
    input.Attach(data, (int64_t)size);
    try {
        document.LoadXML(input);
    } catch (const ZException&) {
    }
}

// A relative path no step of which leaves its folder. A name too long for a
// file system is no escape: making the file fails with a clear error.
void RequireConfined(const ZString& path) {
    ZPathRefusal refusal = CheckRelativePath(path);
    Require(refusal == ZPathRefusal::None || refusal == ZPathRefusal::TooLong);
}

// A server path below "/download/" that no step leaves.
void CheckServerPath(const ZString& path) {
    Require(path.Left(10) == ZString("/download/"));
    RequireConfined(path.Mid(10, path.Length()));
}

// The request address the host text and a server path make: the path stays
// the path, the host the host.
void CheckAddress(const ZServerAddress& host, const ZString& path) {
    ZString splitHost, splitPath;
    uint16_t port = 0;
    ZHTTPStream::SplitURL(host.ToText() + path, splitHost, splitPath, port);
    Require(splitPath == path);
    Require(splitHost == host.host && port == host.PortOrDefault());
}

void CheckPackage(ZInstallerState& state, ZPackageItem& package, bool beta) {
    ReadPackageVersions(package, beta);
    package.SetCurrentPackageVersion(true);
    package.HasNewerVersion(beta);
    package.SelectChannelVersion(beta);
    package.HasNewerVersion(!beta);
    CheckServerPath(package.GetURL());
    CheckServerPath(package.GetMD5URL());
    CheckAddress(state.downloadHost, package.GetURL());
    RequireConfined(package.GetFolder(true));
    // Where the engine keeps the downloaded package.
    const ZString& dataFolder = state.settings.dataFolder;
    ZString local =
        CombinePath(CombinePath(dataFolder, package.GetFolder(false)), GetFileName(package.GetURL()));
    RequireConfined(local.Mid(dataFolder.Length() + 1, local.Length()));
}

void CheckPlugins(ZInstallerState& state) {
    try {
        CreatePluginEntries(state);
    } catch (const ZException&) {
        return; // an item without a name
    }
    for (ZPluginEntry* entry : state.catalogue.pluginEntries) {
        entry->GetMinKernelVersion();
        entry->IsCompatible();
        for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i)
            if (state.catalogue.GetPackageItem(i)->IsSharedEffectsPackage())
                entry->AddComponentsToPackage(*state.catalogue.GetPackageItem(i));
    }
}

void CheckAddons(ZInstallerState& state, ZXMLItem& products) {
    for (ZXMLItem* element = products.GetFirstSubItem(); element; element = element->GetNext()) {
        if (element->GetName().CompareNoCase("item") != 0) continue;
        ZXMLItem* settings = state.settings.addonSettings.GetOrAddSubItemWithAttribute(
            ZString("item"), ZHashedName("name"), ZVariant(element->GetAttributeText(ZHashedName("name"))));
        auto addon = std::make_unique<ZDownloadItem>(&state, element, settings);
        addon->GetMinVersionNumber();
        addon->IsSupportedByInstalledVersion();
        addon->IsDownloadPending();
        addon->GetPriceText();
        try {
            addon->chosenUpdate = addon->FindNewerUpdate();
            ZString url = addon->GetURL();
            addon->GetMD5URL();
            addon->GetImageName();
            // The name the download step keeps the file under, when it takes it.
            ZString name = url.Mid(url.FindLastChar('/') + 1, url.Length());
            if (IsSafePathName(name))
                Require(GetFileName(CombinePath(state.settings.downloadFolder, name)) == name);
        } catch (const ZException&) {
        }
        state.catalogue.addonItems.Add(std::move(addon));
    }
}

void CheckSetup(ZInstallerState& state) {
    ZString version, setupName;
    try {
        FindSelfUpdateVersion(state, version, setupName);
    } catch (const ZException&) {
        return;
    }
    const ZString& downloads = state.settings.downloadFolder;
    if (IsPlainSetupName(setupName))
        Require(GetFileDirectory(CombinePath(downloads, setupName)) == downloads);
}

bool IsPlainDate(const ZDateTime& t) {
    return t.date.year >= 1 && t.date.year <= 9999 && t.date.month >= 1 && t.date.month <= 12 &&
           t.date.day >= 1 && t.date.day <= 31 && t.hour < 24 && t.minute < 60 && t.second < 60;
}

// Every "time" of the package database as the version rules read it (a
// plain date reads back from its text), and every two "version" texts in
// turn compared both ways.
void CheckTimesAndVersions(ZXMLItem& database) {
    ZString previous;
    ZXMLTreeIterator walk(&database);
    while (walk.Next()) {
        ZXMLItem* item = walk.GetCurrent();
        if (item->HasAttribute(ZHashedName("version"))) {
            ZString version = item->GetAttribute().ToString();
            Require(CompareVersionCodes(version, previous) == -CompareVersionCodes(previous, version));
            Require(CompareVersionCodes(version, version) == 0);
            previous = version;
        }
        if (!item->HasAttribute(ZHashedName("time"))) continue;
        try {
            ZDateTime time = ZDateTime::FromText(item->GetAttribute().ToString());
            if (IsPlainDate(time))
                Require(ZDateTime::FromText(time.ToText()).ToSeconds() == time.ToSeconds());
            time.ToMicroseconds();
        } catch (const ZException&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t settings = data[0];
    const uint8_t* parts[4] = {};
    size_t sizes[4] = {};
    size_t start = 1;
    for (int i = 0; i < 4; ++i) {
        size_t end = start;
        while (end < size && data[end] != 0)
            ++end;
        parts[i] = data + (start < size ? start : size);
        sizes[i] = (start < size ? end : size) - (start < size ? start : size);
        start = end + 1;
    }

    InstalledKernelVersion.Set(ZString());
    ZInstallerState state(ZString("downloads.example:8080"));
    state.settings.dataFolder = ZString(kDataFolder);
    state.settings.downloadFolder = ZString("/nonexistent/tessaray-fuzz/Downloads");
    state.run.SilentMode = 1;
    LoadPart(state.catalogue.installerDefinition, parts[0], sizes[0]);
    LoadPart(state.catalogue.packageDatabase, parts[1], sizes[1]);
    LoadPart(state.catalogue.versionList, parts[2], sizes[2]);
    ZXMLItem products;
    LoadPart(products, parts[3], sizes[3]);

    if (state.SetDownloadHostFromAddonList(products.GetAttributeText(ZHashedName("server")))) {
        ZString text = state.downloadHost.ToText();
        for (int32_t i = 0; i < text.Length(); ++i)
            Require(text.CharAt(i) > 32 && text.CharAt(i) != '/');
    }
    CheckAddress(state.downloadHost, ZString("/download/ZINSTALLERDATABASE.xml"));
    try {
        CreatePathMacros(state);
        state.ApplyPathSubstitution(ZString("{destination}/{vst}/{userdocuments}"));
    } catch (const ZException&) {
    }
    state.architectureIndex = settings & 15;
    try {
        LoadPackageDefinitions(state);
    } catch (const ZException&) {
        // a "files" element without a path
    }
    bool beta = (settings & 16) != 0;
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i) {
        try {
            CheckPackage(state, *state.catalogue.GetPackageItem(i), beta);
        } catch (const ZException&) {
        }
    }
    CheckPlugins(state);
    CheckAddons(state, products);
    CheckSetup(state);
    CheckTimesAndVersions(state.catalogue.packageDatabase);
    InstalledKernelVersion.Set(ZString());
    return 0;
}
