#pragma once
// The key store that stands in for the system registry: a tree of keys named
// by '/'-separated paths ("Uninstall/Quillmod"), each holding typed values,
// kept as an XML file in the user's data root. Names of keys and values
// ignore the case of A-Z, as registry names do. Every change is written to the
// file at once (through a temporary file, so the file is never half written).
//
//   <Registry>
//     <Key Name="Uninstall">
//       <Key Name="Quillmod">
//         <Value Name="UninstallString" Type="text" Data="/home/u/.local/opt/..."/>
//       </Key>
//     </Key>
//   </Registry>
//
// Value types: "text", "int32" and "int64". The store starts empty.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"

class ZRegistryStore : public ZRegistryReader {
public:
    // Loads the file when it exists; a missing file is an empty store.
    explicit ZRegistryStore(const ZString& file);
    ~ZRegistryStore() override;
    ZRegistryStore(const ZRegistryStore&) = delete;
    ZRegistryStore& operator=(const ZRegistryStore&) = delete;

    // "registry.xml" in the user's data root.
    static ZString DefaultPath();
    const ZString& GetPath() const { return path; }

    // The value as text (numbers in decimal). "Cannot open registry key <key>."
    // when the key is missing, "Cannot get registry value <name>." when the value is.
    ZString ReadValue(const ZString& key, const ZString& valueName) override;
    bool KeyExists(const ZString& key);
    // Creates the key and its parents as needed; replaces a value of that name.
    void SetText(const ZString& key, const ZString& valueName, const ZString& text);
    void SetInt32(const ZString& key, const ZString& valueName, int32_t number);
    void SetInt64(const ZString& key, const ZString& valueName, int64_t number);
    // Nothing when absent.
    void DeleteValue(const ZString& key, const ZString& valueName);
    // The key with its sub-keys and values; nothing when absent.
    void DeleteKey(const ZString& key);
    // Names of the sub-keys (the root for ""), in the order they were made.
    void ListSubKeys(const ZString& key, ZStringArray& names);
    void ListValues(const ZString& key, ZStringArray& names);

private:
    ZXMLItem* FindKey(const ZString& key, bool create); // under lock
    void SetValue(const ZString& key, const ZString& valueName, const char* type, const ZString& text);
    void Save(); // under lock

    ZString path;
    ZCriticalSection lock; // guards root
    ZXMLItem root{ZString("Registry")};
};

// The process's store at DefaultPath, made on first use.
ZRegistryStore& GetRegistryStore();
// Makes that store the one the file operations read (ZFile::GetSoftwareInstallationPath).
void InstallRegistryStore();
