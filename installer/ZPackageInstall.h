#pragma once
// Package install and uninstall: the install record of a package, the choice
// of its components and folders, its install plan and the file operations
// that carry the plan out, down to the writing of one installed file.
//
// The main window is seen through ZPackageHost: the log, the status, the
// retry box, the settings and folders the plan reads. Its defaults record
// what was shown, so the engine runs headless in tests and silent runs.

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "base/ZArray.h"
#include "base/ZDateTime.h"
#include "base/ZString.h"

class ZXMLItem;
class ZLargeResourceLibrary;
class ZResourceFileStream;
class ZFileStream;
class ZStream;
class ZWorkHost;
class ZPackageItem;
struct ZCatalogueState;
struct ZSettingsState;
struct ZWorkStatus;

// Merges a shipped preset file into the user's presets. The default merger
// goes to the service registered with SetPresetMergeService, and records the
// call ("path:size") when there is none.
class ZPresetMerger {
public:
    virtual ~ZPresetMerger() = default;
    virtual void MergeInstalledPresets(const ZString& path, ZStream& bytes, const ZDateTime& time,
                                       ZString& report);
    ZStringArray calls;
};

class ZPackageHost {
public:
    ZPackageHost();
    virtual ~ZPackageHost() = default;

    virtual void Log(const ZString& line);
    virtual void ReportStatus(const ZString& text, float position);
    // Returns the 1-based index of the pressed button.
    virtual int32_t AskQuestionWithButtons(const ZString& title, const ZString& text,
                                           const ZStringArray& buttons);
    virtual bool IsSilent() const { return silent; }
    // Saves "SettingsPackage.xml"; failures are ignored by the caller.
    virtual void SavePackageSettings() {}
    ZString ApplyPathSubstitution(const ZString& path) const;

    bool silent = false;
    ZString vstPath;        // "VST64PluginsPath": ~/.vst by default
    ZString vst3CustomPath; // "VST3CustomPath": empty, else replaces the VST3 copy's folder
    ZString aaxCustomPath;  // "AAXCustomPath": empty, else replaces the AAX copy's folder
    ZStringArray macroNames;
    ZStringArray macroValues;
    ZString recordFolder; // the "Uninstall" folder of the data folder
    ZString userDataRoot; // the per-user data root (older-layout moves go into it)
    ZString registerFile; // "InstallerComponents.xml"
    ZString installedVersion;
    ZString versionCaption;
    ZPresetMerger* presetMerger = nullptr; // null: the default merger

    // What the default hooks were given, in order ("log:...", "status:...", "box:...").
    ZStringArray recorded;
    // Answers the default box gives, in order; 3 (Cancel) when none is left.
    std::deque<int32_t> boxAnswers;

    // Default VST3 and AAX folders of this system.
    static ZString DefaultVst3Folder();
    static ZString DefaultAaxFolder();

private:
    ZPresetMerger ownMerger;

public:
    ZPresetMerger& Merger() { return presetMerger ? *presetMerger : ownMerger; }
};

class ZPackageInstaller {
public:
    static constexpr int32_t kCopyBufferSize = 1 << 20;

    explicit ZPackageInstaller(ZPackageHost& host);
    ~ZPackageInstaller();

    ZPackageHost& host;
    ZLargeResourceLibrary* library = nullptr;
    std::unique_ptr<uint8_t[]> copyBuffer;
    // The stream each written file's entry is read through, attached anew
    // for every file rather than made and thrown away.
    std::unique_ptr<ZResourceFileStream> entryStream;
    // The stream each file is made and written through, with the buffer it
    // keeps across files.
    std::unique_ptr<ZFileStream> fileStream;
    int64_t totalBytes = 0;
    int64_t doneBytes = 0;
    int64_t fileBytes = 0;
    int64_t fileDoneBytes = 0;
    int32_t totalFiles = 0;
    int32_t doneFiles = 0;
    float progressPosition = 0.0f;
    // The folder the files go into now (the package's own or a copy's); below
    // it nothing is done through a link. Empty: the folder of each call.
    ZString installRoot;
    ZStringArray enabledItems;
    uint8_t installVST = 1;
    uint8_t installVST3 = 1;
    uint8_t installAAX = 1;
    // Files this run installed or found current: the only programs an
    // "execute" element may start.
    struct InstalledFiles {
        // One block of names, each closed by a NUL: one insert a file costs an
        // append, not a node and its cache misses; the lookups are a few a package.
        std::string names;
        void Add(const std::string& utf8Path);
        bool Contains(const std::string& utf8Path) const;
        void Clear() { names.clear(); }
    } installedFiles;
    // Folders the link checks found to be folders nobody but this user can
    // swap for a link (nor any folder above them): not looked at again.
    std::set<std::string> privateFolders;

    void Status(const ZString& text);
    // The same for "<what><path>", put together only when someone is shown it
    // (every file and every piece copied says it).
    void Status(const char* what, const ZString& path);
};

struct ZFileOperationOptions {
    uint8_t uninstall = 0;
    uint8_t ignoreSubDirs = 0;
    uint8_t detectItems = 0;
    uint8_t mergePresets = 1;
    ZStringArray sourceExtensions;
    ZStringArray targetExtensions;
    ZString detectPostfix;
    uint8_t noMBPostfix = 0;
};

// What InstallPackage needs of the queue item.
struct ZPackageRequest {
    ZString name;            // the record's file name
    ZString localFile;       // the ".pkgz" file
    ZString definitionName;  // "name" of the catalogue entry ("Kernel")
    ZString version;         // "Version" of the settings entry
    ZStringArray components; // the items the package is limited to
    bool installed = false;  // set by a successful install, cleared by an uninstall
};

// An absolute folder without ".." steps or control characters (doubled '/'
// and "." steps pass, as in a folder a user chose).
bool IsSafeAbsoluteFolder(const ZString& path);

// The pause between the ten tries of a folder creation or file deletion: 100 ms.
void SetFileRetryPause(int32_t milliseconds);

void UpdateSelectedComponentsAndPaths(ZPackageInstaller& installer, ZXMLItem& root);
void InstallPackageFiles(ZPackageInstaller& installer, ZXMLItem& definition, ZLargeResourceLibrary* library,
                         bool uninstall);
void PerformFileOperations(ZPackageInstaller& installer, const ZString& folder, ZXMLItem& element,
                           bool rewritable, ZFileOperationOptions& options);
// folderSeen: the path's folder was just seen to be a folder (not a link),
// so it need not be looked at again before the file is made in it.
void InstallFileEntry(ZPackageInstaller& installer, ZFileOperationOptions& options, ZXMLItem& entry,
                      const ZString& fileName, ZString path, bool rewritable, bool folderSeen = false);
void InstallPackage(ZPackageInstaller& installer, ZPackageRequest& request, bool uninstall,
                    bool keepInstalled, float progressPosition);

// Whether the package file opens as a library and every file entry in it
// reads whole; false with the first failure's message otherwise.
bool CheckPackageFile(const ZString& path, ZString& failure);

// The host of a package install the install worker runs: log lines and
// status texts go to the worker's host, boxes to the window, folders and
// macros come from the settings and the catalogue.
class ZEnginePackageHost : public ZPackageHost {
public:
    ZEnginePackageHost(ZWorkHost& work, const ZSettingsState& settings, const ZCatalogueState& catalogue);
    void Log(const ZString& line) override;
    void ReportStatus(const ZString& text, float position) override;
    // The window's three-button box; Cancel when nobody can answer.
    int32_t AskQuestionWithButtons(const ZString& title, const ZString& text,
                                   const ZStringArray& buttons) override;
    bool IsSilent() const override;
    void SavePackageSettings() override;

    ZWorkHost& work;
};

// InstallPackage for a queue item of the install worker: takes the work
// status's interface switches, holds the item as the current download while
// it runs and marks it installed or not afterwards (under the settings lock).
void InstallEnginePackage(ZWorkHost& work, ZWorkStatus& status, ZSettingsState& settings,
                          ZPackageInstaller& installer, ZPackageItem& item, const ZString& localFile,
                          bool uninstall, bool keepInstalled, float progressPosition);
