/*
 * Removes the addons whose logs are flagged, one log after another on the calling thread. Progress
 * is scaled over all flagged logs first, then each log's file lists are resolved to base folders,
 * confined to them and deleted. A shared context carries the progress across addons, while its
 * name and errors belong to the addon in hand. Failures on single files are collected so that the
 * rest of a list still runs, and the settings are saved once after the last addon.
 */
#include "installer/ZAddonUninstall.h"

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "installer/ZSiblingAddons.h"
#include "installer/ZWorkHost.h"
#include "io/ZFile.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZXMLItem.h"

namespace {

// The error panel takes at most this many characters.
constexpr int32_t kMaxErrorText = 262144;

// What the removal of one addon shares between its file lists.
struct UninstallContext {
    explicit UninstallContext(ZWorkHost& host) : host(host) {}
    ZWorkHost& host;
    // Runs on from one addon to the next; it is not reset with the name and errors.
    double progress = 0.0;
    // The share of one "file" entry, so progress ends near 1 only when the logs' "count" values
    // match their numbers of file entries.
    double step = 0.0;
    ZString name;
    ZString errors;
};

int32_t ReadIntAttribute(const ZXMLItem& item, const ZHashedName& attribute, int32_t defaultValue) {
    ZXMLAttribute* node = item.FindAttribute(attribute);
    return node ? node->value.ToInt() : defaultValue;
}

void AddError(UninstallContext& context, const ZString& message) {
    context.errors.Append(message);
    context.errors.AppendChar('\n');
}

// The base joined with a path of the log, or empty (reported) when the
// path would leave the base.
ZString JoinConfined(UninstallContext& context, const ZString& base, const ZString& path) {
    try {
        return ConfinedTargetPath(base, path);
    } catch (const ZException&) {
        ZString message = ZFormat(ZString("Skipped \"{0}\": the path leaves the folder {1}."), path, base);
        context.host.Log(ZString("  ") + message);
        AddError(context, message);
        return ZString();
    }
}

// Deletes the files of one list, then removes its folders that became
// empty, deepest first, each with its parents up its relative path.
void UninstallItem(UninstallContext& context, const ZString& base, const ZXMLItem& list) {
    // Folders are only collected in this pass, because they can't be removed while the files
    // listed after them still exist.
    ZStringArray folders;
    for (ZXMLItem* child = list.GetFirstSubItem(); child; child = child->GetNext()) {
        if (child->GetName().CompareNoCase("dir") == 0) folders.Add(child->GetValue().ToString());
        if (child->GetName().CompareNoCase("file") != 0) continue;
        ZString path = JoinConfined(context, base, child->GetValue().ToString());
        // Advances before the path is checked or deleted, so skipped, missing and failing files
        // use up their step too.
        context.progress += context.step;
        context.host.ReportStatus(ZFormat(ZString("Uninstalling {0}..."), context.name), true,
                                  context.progress);
        if (path.IsEmpty()) continue;
        try {
            // A file that is already gone is not an error.
            if (FileExists(path)) ZFile::Delete(path);
        } catch (const ZException& e) {
            AddError(context, e.GetMessage());
        }
    }
    // Backwards, so that a log listing parents before their children has the children removed
    // first.
    for (int32_t i = folders.Count() - 1; i >= 0; i--) {
        ZString relative = folders.At(i);
        // With the slash kept, "a/b/" would be cut to "a/b" after its removal; that folder is
        // already gone, the loop would stop there and "a" would stay.
        while (relative.Length() > 1 && relative.CharAt(relative.Length() - 1) == '/')
            relative.Remove(relative.Length() - 1, 1);
        // Reports a path that leaves the base here, once; the catch in the loop below is silent
        // and would take it for a folder that is not empty.
        if (JoinConfined(context, base, relative).IsEmpty()) continue;
        // Every parent of a confined path is confined as well.
        for (;;) {
            // Climbs until a removal fails or no parent is left: "a/b/c" is tried, then "a/b",
            // then "a". A folder that can't be removed keeps its parents from being empty, so
            // stopping there loses nothing.
            try {
                ZFile::RemoveFolder(ConfinedTargetPath(base, relative));
            } catch (const ZException&) {
                break; // not empty, or already gone
            }
            int32_t cut = relative.FindLastChar('/');
            if (cut <= 0) break;
            relative = relative.Left(cut);
        }
    }
}

// Handles one file list of the log when it is there.
void UninstallList(UninstallContext& context, const ZXMLItem& log, const char* listName,
                   const ZString& base) {
    ZXMLItem* list = log.FindSubItem(ZString::FromNarrow(listName));
    if (!list) return;
    if (base.IsEmpty()) {
        // Without its folder the list's paths would resolve against the
        // working folder.
        if (list->GetSubItemCount() > 0)
            AddError(context,
                     ZFormat(ZString("The folder of the \"{0}\" files is not known; they were left."),
                             ZString::FromNarrow(listName)));
        return;
    }
    UninstallItem(context, base, *list);
}

// Removes one addon: its file lists, then its log, then the installed marks in the catalogue.
// Errors in the lists do not stop the later steps; they only decide whether the error panel or the
// success message is shown at the end.
void UninstallOne(ZWorkHost& host, ZCatalogueState& catalogue, ZSettingsState& settings,
                  UninstallContext& context, ZXMLItem& log, const ZString& logFile) {
    context.name = log.GetRequiredAttribute(ZHashedName("name")).ToString();
    context.errors.Clear();
    ZString pluginId = log.GetAttributeText(ZHashedName("PluginID"), ZString("Fernwick"));

    UninstallList(context, log, "Samples", host.Ui().GetSampleRoot());
    UninstallList(context, log, "Brassle",
                  settings.brassleFactoryPath.IsEmpty() ? GetBrassleFactoryPath()
                                                        : settings.brassleFactoryPath);
    // "Devices" is looked at only when the log has no "Fernwick" list. A log without a PluginID
    // gets the ID "Fernwick" from the default above.
    if (log.FindSubItem(ZString("Fernwick"))) {
        UninstallList(context, log, "Fernwick", GetProductDataFolder(ZString("Fernwick"), false));
    } else if (log.FindSubItem(ZString("Devices"))) {
        // The ID names a folder of the user's data root.
        if (IsPlainPathName(pluginId, ZDotRule::NoDoubleDot))
            UninstallList(context, log, "Devices", GetProductDataFolder(pluginId, false));
        else
            AddError(context,
                     ZFormat(ZString("The plug-in \"{0}\" is not a plain name; its devices were left."),
                             pluginId));
    }
    UninstallList(context, log, "Quillmod", GetProductDataFolder(ZString("Quillmod"), false));

    // The log's own file stays inside "InstalledProducts".
    ZString logName = GetFileName(logFile);
    if (!IsPlainPathName(logName)) {
        AddError(context, ZFormat(ZString("The install log \"{0}\" is not a plain file name."), logFile));
    } else {
        try {
            ZFile::Delete(CombinePath(GetInstallLogPath(), logName));
        } catch (const ZException& e) {
            AddError(context, e.GetMessage());
        }
    }

    {
        // The item lock is taken first and the settings lock inside it; code that needs both must
        // keep this order or risk a deadlock. The loop runs on after a match, so every item of
        // that name, in any case, is marked.
        AcquireLock items(catalogue.itemLock);
        for (int32_t i = 0; i < catalogue.addonItems.Count(); i++) {
            ZDownloadItem* addon = catalogue.addonItems.At(i);
            if (addon->GetName().CompareNoCase(context.name) != 0) continue;
            AcquireLock settingsGuard(settings.settingsLock);
            addon->MarkUninstalled();
        }
    }

    if (context.errors.IsEmpty()) {
        // Shows 0 without touching context.progress. With two addons of 50 files and a count of 50
        // each, the first ends at 0.5, this shows 0, and the next file reports 0.51.
        host.ReportStatus(ZFormat(ZString("Uninstallation of {0} completed successfully."), context.name),
                          true, 0.0);
        return;
    }
    if (context.errors.Length() > kMaxErrorText) context.errors = context.errors.Left(kMaxErrorText);
    host.Ui().ShowHelpPanel(ZUiText(context.errors), ZString("Some errors occured"));
    host.ReportStatus(ZFormat(ZString("Uninstallation of {0} completed."), context.name), true, 0.0);
}

} // namespace

void UninstallAddons(ZWorkHost& host, ZCatalogueState& catalogue, ZSettingsState& settings,
                     ZObjectArray<ZXMLItem>& descriptors, ZStringArray& descriptorFiles) {
    UninstallContext context(host);
    int64_t total = 0;
    for (int32_t i = 0; i < descriptors.Count(); i++) {
        const ZXMLItem& log = *descriptors.At(i);
        // Must select the same logs as the removal loop below, or the step would not fit the work.
        // A log without "count" weighs 1000: with another of 250, the step is 1/1250.
        if (ReadIntAttribute(log, ZHashedName("uninstallflag"), 0) != 0)
            total += ReadIntAttribute(log, ZHashedName("count"), 1000);
    }
    context.step = total > 0 ? 1.0 / (double)total : 0.0;

    // The try surrounds the whole loop, so an exception that escapes one addon ends the run for
    // those after it; saving and repainting still follow.
    try {
        for (int32_t i = 0; i < descriptors.Count(); i++) {
            ZXMLItem& log = *descriptors.At(i);
            if (ReadIntAttribute(log, ZHashedName("uninstallflag"), 0) == 0) continue;
            ZString logFile = i < descriptorFiles.Count() ? descriptorFiles.At(i) : ZString();
            UninstallOne(host, catalogue, settings, context, log, logFile);
        }
    } catch (const ZException& e) {
        host.ShowErrorMessage(e.GetMessage());
    }

    if (descriptors.Count() >= 2)
        host.ReportStatus(ZString("Uninstallation of all items completed successfully."), true, 0.0);
    try {
        host.SaveSettingsFiles(kAddonSettings);
    } catch (const ZException&) {
        // SaveSettingsFiles logs a failed save itself; the documents stay in memory for the next save.
    }
    host.Ui().RepaintWindow();
}
