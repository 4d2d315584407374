// The version rules of the catalogue: published versions of the packages,
// the version a package is brought to, the installed kernel version and the
// compatibility of plug-ins and addons with it.

#include "base/ZDateTime.h"
#include "base/ZFormatter.h"
#include "base/ZVariant.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPluginEntry.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"

namespace {

// Published versions flow from a package's database entry to the buttons of the plug-in list.
// ReadPackageVersions picks the update version, which SetCurrentPackageVersion or
// SelectChannelVersion turns into the current one, marking an installed package for download and
// install. When the package is the kernel, its current version also lands in the global
// InstalledKernelVersion, the one value that packages and plug-ins share here. Plug-in
// compatibility is judged against that global, so the kernel package has to be handled before the
// answers count. The window operations at the end build on the same entries.
constexpr char kDefaultKernelVersion[] = "17.00.00";

ZStringArray SplitVersion(const ZString& version) {
    ZStringArray parts;
    version.SplitAtText(ZString("."), parts);
    return parts;
}

// Part i of a version; a version with fewer parts has empty ones there.
ZString PartAt(const ZStringArray& parts, int32_t i) {
    return i < parts.Count() ? parts[i] : ZString();
}

// Compares the parts of a with those of b, as many as a has: -1 when a is
// older at the first differing part, 1 when newer, 0 when all are equal.
int32_t CompareVersionPrefix(const ZStringArray& a, const ZStringArray& b) {
    // Parts that only b has are not looked at, so the order of the arguments matters: "17.1"
    // against "17.1.5" gives 0, while "17.1.5" against "17.1" still compares "5" with an empty
    // part.
    for (int32_t i = 0; i < a.Count(); ++i) {
        int32_t c = CompareVersionCodes(a[i], PartAt(b, i));
        if (c != 0) return c;
    }
    return 0;
}

bool IsKernelElement(ZXMLItem* element) {
    return element && element->GetAttributeText(ZHashedName("name"), ZString()).CompareNoCase("Kernel") == 0;
}

} // namespace

// Entries are taken in document order and later ones overwrite earlier ones, so the last accepted
// stable and the last accepted beta entry count, not the highest numbers. The size comes from the
// last accepted entry of either kind.
void ReadPackageVersions(ZPackageItem& item, bool betaEnabled) {
    ZDateTime stableTime, betaTime;
    // A package without a database entry has no published versions.
    if (item.databaseEntry) {
        for (ZXMLItem* entry = item.databaseEntry->GetFirstSubItem(); entry; entry = entry->GetNext()) {
            ZString version = entry->GetAttributeText(ZHashedName("version"), ZString());
            // The version becomes part of a file name in the package folder.
            if (!IsSafePathName(version)) {
                WriteLogLine(
                    ZFormat(ZString(" Package {0}: refused the version entry \"{1}\"."), item.name, version));
                // Skips the whole entry, so a refused version changes neither the size nor the
                // times compared below.
                continue;
            }
            ZHashedName sizeName("size");
            // GetAttribute takes no name: it reads the attribute that HasAttribute has just found,
            // so the two calls must stay together and in this order.
            item.size = entry->HasAttribute(sizeName) ? (float)entry->GetAttribute().ToInt() : 0.0f;
            ZHashedName betaName("beta");
            bool beta = entry->HasAttribute(betaName) && entry->GetAttribute().ToInt() != 0;
            ZDateTime time = ZDateTime::FromText(entry->GetRequiredAttribute(ZHashedName("time")).ToString());
            if (beta) {
                betaTime = time;
                item.betaVersion = version;
            } else {
                stableTime = time;
                item.stableVersion = version;
            }
        }
    }
    item.updateVersion = item.stableVersion.IsEmpty() ? item.betaVersion : item.stableVersion;
    // Publication times decide here, not version numbers, and equal times leave the stable version
    // in front.
    bool betaLater = betaTime.ToMicroseconds() > stableTime.ToMicroseconds();
    // With stable 17.0.1 from March and beta 17.1.0 from April, the update version is 17.1.0 when
    // betas are enabled and 17.0.1 otherwise; betaNewer becomes 1 in both cases.
    if (betaEnabled && !item.betaVersion.IsEmpty() && betaLater) item.updateVersion = item.betaVersion;
    if (item.betaVersion.IsEmpty())
        item.betaNewer = 0;
    else if (betaLater)
        item.betaNewer = 1;
    WriteLogLine(ZFormat(ZString(" Package {0}, UpdateVersion: {1} "), item.name, item.updateVersion));
}

// The current version goes first into the comparison, so only as many parts as it has are
// compared.
bool ZPackageItem::HasNewerVersion(bool betaEnabled) const {
    ZStringArray current = SplitVersion(currentVersion);
    ZStringArray stable = SplitVersion(stableVersion);
    ZStringArray beta = SplitVersion(betaVersion);
    if (betaEnabled && !betaVersion.IsEmpty()) {
        int32_t c = CompareVersionPrefix(current, beta);
        // Any difference from the beta settles the answer: a current version newer than the beta
        // gives false without a look at the stable one. Only a tie goes on to the stable version.
        if (c != 0) return c < 0;
    }
    if (stable.Count() > 0) return CompareVersionPrefix(current, stable) < 0;
    return false;
}

void ZPackageItem::SetCurrentPackageVersion(bool apply) {
    if (apply) {
        // Must be taken before the assignment below, which would make the two versions equal.
        bool differed = currentVersion.CompareNoCase(updateVersion) != 0;
        currentVersion = updateVersion;
        MarkForNewVersion(differed);
    } else if (!installed) {
        currentVersion = updateVersion;
    }
    UpdateKernelVersion();
    WriteLogLine(ZString("  Package ") + name + " CurrentPackageVersion set to: " + currentVersion);
    RefreshStatus();
}

void ZPackageItem::SelectChannelVersion(bool beta) {
    // Asking for the beta has an effect only while betaNewer is set; otherwise the stable version
    // is chosen.
    ZString chosen = beta && betaNewer ? betaVersion : stableVersion;
    bool differed = currentVersion.CompareNoCase(chosen) != 0;
    currentVersion = chosen;
    UpdateKernelVersion();
    MarkForNewVersion(differed);
}

void ZPackageItem::MarkForNewVersion(bool differed) {
    // The shared effects package carries every installed effect: it is
    // brought along on any change, but after the packages that caused it.
    bool sharedEffects = !differed && installed && IsSharedEffectsPackage();
    // Goes on only for an installed package, either because its version changed or because it is
    // the shared effects package with an unchanged version. Only the latter is deferred below.
    if (!(differed && installed) && !sharedEffects) return;
    download = 1;
    install = 1;
    RefreshStatus();
    if (sharedEffects) deferred = 1;
}

// Const for the package, but it writes the global kernel version that IsCompatible reads. Packages
// whose "mac" attribute is not zero, and those other than the kernel, leave it alone.
void ZPackageItem::UpdateKernelVersion() const {
    if (!catalogueElement) return;
    ZHashedName mac("mac");
    if (catalogueElement->HasAttribute(mac) && catalogueElement->GetAttribute().ToInt() != 0) return;
    if (IsKernelElement(catalogueElement)) InstalledKernelVersion.Set(currentVersion);
}

// ---------------------------------------------------------------------------
// Plug-in entries

ZString ZPluginEntry::GetMinKernelVersion() const {
    if (!definition) return ZString(kDefaultKernelVersion);
    return definition->GetAttributeText(ZHashedName("minkernel"), ZString(kDefaultKernelVersion));
}

bool ZPluginEntry::IsCompatible() const {
    ZString kernel = InstalledKernelVersion.Get();
    if (kernel.IsEmpty()) {
        kernel = ZString(kDefaultKernelVersion);
        InstalledKernelVersion.Set(kernel);
    }
    // The minimum goes first, so only its own parts count: a minimum of "17" accepts kernel
    // "17.05.00". A minimum of "17.01.00" against kernel "17.00.05" differs at the second part,
    // gives 1 and makes the plug-in incompatible.
    int32_t c = CompareVersionPrefix(SplitVersion(GetMinKernelVersion()), SplitVersion(kernel));
    if (c != 0 && hasButton) state->Ui().SetPluginSelectable(*this, c < 0);
    return c <= 0;
}

void ZPluginEntry::AddComponentsToPackage(ZPackageItem& package) const {
    if (!package.IsSharedEffectsPackage() || !installed) return;
    if (components.IsEmpty())
        package.components.Add(name);
    else
        package.components.AddAll(components);
}

void ZPluginEntry::UpdateStatus() {
    if (settingsElement) {
        // The three flags are atomics loaded one after another, so a change made meanwhile by
        // another thread can leave marks from different moments.
        settingsElement->SetAttribute(ZHashedName("Install"),
                                      ZVariant::FromInt8((int8_t)installRequested.load()));
        settingsElement->SetAttribute(ZHashedName("Installed"), ZVariant::FromInt8((int8_t)installed.load()));
        settingsElement->SetAttribute(ZHashedName("Uninstall"),
                                      ZVariant::FromInt8((int8_t)uninstallRequested.load()));
    }
    if (hasButton) state->Ui().RefreshPluginStatus(*this);
}

// ---------------------------------------------------------------------------
// Main window operations

void ZInstallerState::DeselectAllPlugins() {
    ZInstallerUi& ui = Ui();
    for (ZPluginEntry* entry : catalogue.pluginEntries) {
        // IsCompatible stands last because it can also change whether the button is selectable;
        // entries without a button or with a disabled one never get that far. Incompatible
        // plug-ins keep their selection.
        if (!entry->hasButton || !ui.IsPluginButtonEnabled(*entry) || !entry->IsCompatible()) continue;
        ui.DeselectPlugin(*entry);
    }
    ui.RepaintWindow();
}

// Returns true only when both paths are set and differ by more than letter case. Otherwise it
// resets the addon, shows the message for the first failed check and returns false.
bool ZInstallerState::CheckAddonDataPaths(int32_t addonIndex) {
    ZString sampleRoot = Ui().GetSampleRoot();
    ZUiText message;
    if (settings.brassleFactoryPath.IsEmpty()) {
        message = ZUiText(
            "Please specify the Brassle factory path first. Even if you are not using Brassle, some of "
            "our plugins still require its resources.");
    } else if (sampleRoot.IsEmpty()) {
        message =
            ZUiText("Please specify the Fernwick sample path first. Even if you are not using Fernwick, some "
                    "of our plugins still require its resources.");
    } else if (settings.brassleFactoryPath.CompareNoCase(sampleRoot) != 0) {
        return true;
    } else {
        message = ZUiText::Markup(
            ZString("Please make sure the <cgreen>Fernwick sample path</cgreen> and <cgreen>Brassle factory "
                    "path</cgreen> "
                    "are different. Keeping them identical could make things very messy and chaotic."));
    }
    // An index outside the list, such as -1, only skips the reset; the message still appears.
    if (addonIndex >= 0 && addonIndex < catalogue.addonItems.Count()) {
        ZDownloadItem* addon = catalogue.addonItems[addonIndex];
        addon->download = 0;
        addon->downloading = 0;
        addon->install = 1;
        addon->RefreshStatus();
    }
    Ui().InvalidateWindow();
    Ui().ShowErrorMessage(message, ZString());
    return false;
}
