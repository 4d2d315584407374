/*
 * Keeps a tree of named keys and typed values in memory and mirrors it to one XML file. Public
 * calls take the lock, walk from root to a key with FindKey and look among its children with
 * FindRegistryEntry. The setters all meet in SetValue, and each call that changes the tree ends in
 * Save before the lock is released, so file and tree move on together. FindKey and Save take no
 * lock themselves and rely on the caller holding it.
 */
#include "io/ZRegistryStore.h"

#include "base/ZException.h"
#include "base/ZPath.h"
#include "base/ZVariant.h"

namespace {

const ZHashedName kName("Name");
const ZHashedName kType("Type");
// In an attribute, where XML keeps surrounding blanks.
const ZHashedName kData("Data");

// The lengths must agree too, so names of different length never match, whatever CompareNoCase
// makes of them.
bool SameRegistryName(const ZString& a, const ZString& b) {
    return a.Length() == b.Length() && a.CompareNoCase(b) == 0;
}

// The child element of that kind whose Name matches.
ZXMLItem* FindRegistryEntry(const ZXMLItem& parent, const char* kind, const ZString& name) {
    for (ZXMLItem* i = parent.GetFirstSubItem(); i; i = i->GetNext())
        if (SameRegistryName(i->GetName(), ZString::FromNarrow(kind)) &&
            SameRegistryName(i->GetAttributeText(kName), name))
            return i;
    return nullptr;
}

} // namespace

ZRegistryStore::ZRegistryStore(const ZString& file) : path(file) {
    if (ZFile::IsFile(path)) root.LoadFile(path);
}

ZRegistryStore::~ZRegistryStore() = default;

ZString ZRegistryStore::DefaultPath() {
    return CombinePath(GetSystemPath(kSystemPathUserData), "registry.xml");
}

// Walks one level per part of the path. Empty parts are skipped, so "/A//B/" finds the same key as
// "A/B", and "" gives root. With create the result is never null; without it the first missing
// part ends the walk and the tree stays unchanged.
ZXMLItem* ZRegistryStore::FindKey(const ZString& key, bool create) {
    ZStringArray parts;
    key.Split('/', parts);
    ZXMLItem* item = &root;
    for (int32_t i = 0; i < parts.Count(); ++i) {
        const ZString& part = parts.At(i);
        if (part.IsEmpty()) continue;
        ZXMLItem* next = FindRegistryEntry(*item, "Key", part);
        if (!next) {
            if (!create) return nullptr;
            next = item->AddSubItem(ZString("Key"));
            next->SetAttribute(kName, ZVariant(part));
        }
        item = next;
    }
    return item;
}

ZString ZRegistryStore::ReadValue(const ZString& key, const ZString& valueName) {
    AcquireLock guard(lock);
    ZXMLItem* k = FindKey(key, false);
    if (!k) throw ZException(ZString("Cannot open registry key ") + key + ".");
    ZXMLItem* v = FindRegistryEntry(*k, "Value", valueName);
    if (!v) throw ZException(ZString("Cannot get registry value ") + valueName + ".");
    // A value without a Type counts as text, and an unknown type is handed back unconverted.
    // Numbers are parsed and printed again, so the caller gets plain decimal whatever the spelling
    // in the file. An int32 is also narrowed: stored data of 4294967297 reads as 1.
    ZString type = v->GetAttributeText(kType, ZString("text"));
    ZString text = v->GetAttributeText(kData);
    if (SameRegistryName(type, ZString("int32"))) return ZString::FromSignedInteger((int32_t)text.ToInt64());
    if (SameRegistryName(type, ZString("int64"))) return ZString::FromSignedInteger(text.ToInt64());
    return text;
}

bool ZRegistryStore::KeyExists(const ZString& key) {
    AcquireLock guard(lock);
    return FindKey(key, false) != nullptr;
}

// Takes the lock for the three public setters, which must not hold it themselves. An existing
// element is reused and both its Type and Data are overwritten, so a value may change type and
// keeps its place in the list.
void ZRegistryStore::SetValue(const ZString& key, const ZString& valueName, const char* type,
                              const ZString& text) {
    AcquireLock guard(lock);
    ZXMLItem* k = FindKey(key, true);
    ZXMLItem* v = FindRegistryEntry(*k, "Value", valueName);
    if (!v) {
        v = k->AddSubItem(ZString("Value"));
        v->SetAttribute(kName, ZVariant(valueName));
    }
    v->SetAttribute(kType, ZVariant(ZString::FromNarrow(type)));
    v->SetAttribute(kData, ZVariant(text));
    Save();
}

void ZRegistryStore::SetText(const ZString& key, const ZString& valueName, const ZString& text) {
    SetValue(key, valueName, "text", text);
}

void ZRegistryStore::SetInt32(const ZString& key, const ZString& valueName, int32_t number) {
    SetValue(key, valueName, "int32", ZString::FromSignedInteger(number));
}

void ZRegistryStore::SetInt64(const ZString& key, const ZString& valueName, int64_t number) {
    SetValue(key, valueName, "int64", ZString::FromSignedInteger(number));
}

void ZRegistryStore::DeleteValue(const ZString& key, const ZString& valueName) {
    AcquireLock guard(lock);
    ZXMLItem* k = FindKey(key, false);
    ZXMLItem* v = k ? FindRegistryEntry(*k, "Value", valueName) : nullptr;
    // Returns before Save, so deleting something absent does not rewrite the file.
    if (!v) return;
    v->Delete();
    Save();
}

void ZRegistryStore::DeleteKey(const ZString& key) {
    AcquireLock guard(lock);
    ZXMLItem* k = FindKey(key, false);
    if (!k) return;
    // The root is a member of the store and not a child of any item, so it is emptied rather than
    // deleted. An empty path, or one of slashes only, therefore clears the whole store.
    if (k == &root)
        root.ClearSubItems();
    else
        k->Delete();
    Save();
}

// Appends to names without clearing it first; a missing key adds nothing and is no error.
void ZRegistryStore::ListSubKeys(const ZString& key, ZStringArray& names) {
    AcquireLock guard(lock);
    if (ZXMLItem* k = FindKey(key, false))
        for (ZXMLItem* i = k->GetFirstSubItem(); i; i = i->GetNext())
            if (SameRegistryName(i->GetName(), ZString("Key"))) names.Add(i->GetAttributeText(kName));
}

void ZRegistryStore::ListValues(const ZString& key, ZStringArray& names) {
    AcquireLock guard(lock);
    if (ZXMLItem* k = FindKey(key, false))
        for (ZXMLItem* i = k->GetFirstSubItem(); i; i = i->GetNext())
            if (SameRegistryName(i->GetName(), ZString("Value"))) names.Add(i->GetAttributeText(kName));
}

void ZRegistryStore::Save() {
    // The folder may not exist before the first change, so it is made ahead of the file.
    CreatePath(GetFileDirectory(path));
    root.SaveXMLFile(path, false);
}

ZRegistryStore& GetRegistryStore() {
    // A function-local static is constructed once even when several threads ask at the same time,
    // and its address stays fixed, which InstallRegistryStore needs for the pointer it hands out.
    static ZRegistryStore store(ZRegistryStore::DefaultPath());
    return store;
}

void InstallRegistryStore() {
    SetRegistryReader(&GetRegistryStore());
}
