/*
 * Turns the installer definition into the package list and picks the kernel build for this
 * machine. LoadPackageDefinitions walks the "files" elements, lets SelectKernelType mark those
 * with instruction set bounds, and adds an item for each accepted path. The marks are
 * "archenabled" attributes written into the definition's own elements. One count of enabled builds
 * runs through the whole walk; unless it ends at 1, the mismatch is reported and a second pass
 * sets the kernel marks by a fixed rule.
 */
#include "installer/ZPackageDefinitions.h"

#include <climits>
#include <memory>

#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZProcessorLevel.h"
#include "base/ZVariant.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"

namespace {

const ZHashedName& ArchMin() {
    static const ZHashedName name("archmin");
    return name;
}
const ZHashedName& ArchMax() {
    static const ZHashedName name("archmax");
    return name;
}
const ZHashedName& ArchEnabled() {
    static const ZHashedName name("archenabled");
    return name;
}

bool IsKernel(const ZXMLItem& element) {
    return element.GetAttributeText(ZHashedName("name"), ZString()).CompareNoCase("Kernel") == 0;
}

bool IsOtherSystem(ZXMLItem& element) {
    ZHashedName mac("mac");
    // HasAttribute must run first: GetAttribute takes no name and reads the attribute just found.
    return element.HasAttribute(mac) && element.GetAttribute().ToInt() != 0;
}

} // namespace

// The text may stand anywhere in the path, in any case: "RURIrirari/Base" becomes
// "PKG/RURIrirari/Base".
ZString GetPackageFolder(const ZString& path) {
    return path.FindNoCase(ZString("RURIrirari")) >= 0 ? ZString("PKG/") + path : path;
}

// "PKG/RURIrirari/Base" gives "RURIrirari_Base", the key for the database and settings lookups.
ZString GetPackageName(const ZString& folder) {
    ZString name = folder;
    name.Replace(ZString("PKG/"), ZString(), false);
    name.ReplaceChar('/', '_');
    return name;
}

void LoadPackageDefinitions(ZInstallerState& state) {
    state.catalogue.packageItems.Clear();
    int32_t count = 0;
    WriteLogLine(ZFormat(ZString("\nDetected architecture index: {0}"), state.architectureIndex));
    WriteLogLine(GetInstructionSetReport());

    for (ZXMLItem* element = state.catalogue.installerDefinition.GetFirstSubItem(); element;
         element = element->GetNext()) {
        if (element->GetName().CompareNoCase("files") != 0) continue;
        ZString path = element->GetRequiredAttribute(ZHashedName("path")).ToString();
        ZString folder = GetPackageFolder(path);
        ZString name = GetPackageName(folder);
        // The path names the package's folder on the server and below the
        // data folder: one that could leave it must not be used.
        if (CheckRelativePath(path) != ZPathRefusal::None || !IsSafePathName(name)) {
            // Refused before the kernel choice and the settings lookup, so the entry neither
            // counts as a matching build nor adds a settings item.
            WriteLogLine(
                ZFormat(ZString("Refused the package path \"{0}\" of the installer definition."), path));
            continue;
        }
        SelectKernelType(state, *element, count);
        ZString flags = element->GetAttributeText(ZHashedName("flags"), ZString());
        ZVariant key(name);
        // The database is only searched, whereas the settings gain an item for a package they
        // lack.
        ZXMLItem* entry = state.catalogue.packageDatabase.FindSubItemWithAttribute(ZString("packages"),
                                                                                   ZHashedName("name"), key);
        ZXMLItem* settings = state.settings.packageSettings.GetOrAddSubItemWithAttribute(
            ZString("item"), ZHashedName("name"), key);
        state.catalogue.packageItems.Add(
            std::make_unique<ZPackageItem>(&state, element, settings, entry, name, folder, flags));
    }

    if (count == 1) return;
    ReportArchitectureMismatch(state, count);
    for (ZDownloadItem* item : state.catalogue.packageItems) {
        ZXMLItem& element = *item->catalogueElement;
        if (IsOtherSystem(element) || !IsKernel(element)) continue;
        // Overrides the earlier choice: the build for machines below AVX2 goes on, the one that
        // needs AVX2 goes off. Kernels with neither value keep their mark.
        if (element.GetAttributeText(ArchMax(), ZString()).CompareNoCase("avx2") == 0)
            element.SetAttribute(ArchEnabled(), ZVariant::FromInt32(1));
        else if (element.GetAttributeText(ArchMin(), ZString()).CompareNoCase("avx2") == 0)
            element.SetAttribute(ArchEnabled(), ZVariant::FromInt32(0));
    }
}

void SelectKernelType(ZInstallerState& state, ZXMLItem& element, int32_t& count) {
    bool hasMin = element.FindAttribute(ArchMin()) != nullptr;
    bool hasMax = element.FindAttribute(ArchMax()) != nullptr;
    // Without bounds the element's mark and the count stay untouched.
    if (!hasMin && !hasMax) return;
    ZHashedName mac("mac");
    if (element.HasAttribute(mac) && element.GetAttribute().ToBool()) {
        // Not counted, so a build for the other system cannot upset the expected count of 1.
        element.SetAttribute(ArchEnabled(), ZVariant::FromInt32(0));
        return;
    }
    int32_t level = state.architectureIndex;
    // A missing bound leaves its side open: 0 below, INT32_MAX above.
    int32_t low = hasMin ? ParseInstructionSetName(element.GetAttributeText(ArchMin(), ZString())) : 0;
    int32_t high =
        hasMax ? ParseInstructionSetName(element.GetAttributeText(ArchMax(), ZString())) : INT32_MAX;
    // The label names the kind of bound present, not its value.
    ZString label = hasMin && !hasMax ? ZString("archmin=avx2") : ZString("archmax=avx2");
    // The lower bound is included and the upper is not, so builds that meet at one name never
    // overlap. If "avx2" had index 5, a machine at 5 would take archmin "avx2" (5 <= 5) but not
    // archmax "avx2" (5 < 5 fails); one at 4 the reverse.
    if (low <= level && level < high) {
        WriteLogLine(ZString());
        WriteLogLine(ZString("Using kernel type: ") + label);
        element.SetAttribute(ArchEnabled(), ZVariant::FromInt32(1));
        ++count;
    } else {
        element.SetAttribute(ArchEnabled(), ZVariant::FromInt32(0));
    }
}

void ReportArchitectureMismatch(ZInstallerState& state, int32_t count) {
    ZString message =
        count < 1 ? ZString("The installer couldn't find executables for the architecture of this machine.")
                  : ZString("Internal installer error - more than one executable matches architecture of "
                            "this machine.");
    message.Append(
        " Trying to use most suitable executables for this machine. Please contact our support via ");
    message.Append(ZString::FromNarrow(kSupportEmailAddress));
    message.Append(
        " and send us information about this computer with this screenshot.<p>System information:");
    message.Append(GetInstructionSetReport());
    // Passed as markup because the text holds a paragraph tag; a silent run gets the log line
    // alone.
    if (!state.run.SilentMode) state.Ui().ShowErrorMessage(ZUiText::Markup(message), ZString());
    WriteLogLine(message);
}
