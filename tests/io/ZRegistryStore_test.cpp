/*
 * Exercises a registry kept in an XML file, where slash-separated key paths hold named values that
 * are read back as text. The tests change a ZRegistryStore and then look at the same store or at a
 * second one opened on the same path, so that what they compare has been through the file. The
 * fixture gives each test its own temporary folder. The last two tests also touch process-wide
 * state, the system path table and the registry reader, and reset it before they end.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ZException.h"
#include "io/ZFile.h"
#include "io/ZRegistryStore.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

using testsupport::Z;

// Turns the outcome of a read into text that EXPECT_EQ can compare. A read that succeeds gives "no
// exception", which matches none of the expected messages, so a missing failure shows up as well.
std::string Message(ZRegistryStore& store, const char* key, const char* name) {
    try {
        store.ReadValue(ZString::FromNarrow(key), ZString::FromNarrow(name));
    } catch (const ZException& e) {
        return e.GetMessage().ToStdString();
    }
    return "no exception";
}

class Registry : public ::testing::Test {
protected:
    TempFolder tmp;
    ZString File() const { return Z(tmp.Sub("data/registry.xml")); }
};

TEST_F(Registry, StartsEmptyAndWritesNothingUntilChanged) {
    ZRegistryStore store(File());
    EXPECT_FALSE(store.KeyExists(ZString("Uninstall")));
    // The key is looked for before the value: a missing key is reported by its path, while a
    // missing value in an existing key is reported by the value's name.
    EXPECT_EQ(Message(store, "Uninstall/Quillmod", "UninstallString"),
              "Cannot open registry key Uninstall/Quillmod.");
    EXPECT_FALSE(FileExists(File()));
}

TEST_F(Registry, TypedValuesSurviveAReload) {
    {
        // The inner scope destroys this store before the second one opens, so the second can know
        // the values only from the file.
        ZRegistryStore store(File());
        // Markup characters, quotes and a non-ASCII letter come back intact only if they are
        // escaped and encoded on the way out.
        store.SetText(ZString("Uninstall/Quillmod"), ZString("UninstallString"),
                      Z("/opt/q u/<&>\"é\"/uninstall"));
        store.SetInt32(ZString("Uninstall/Quillmod"), ZString("EstimatedSize"), -5);
        // This number needs more than 32 bits, so a cut to int32 would show.
        store.SetInt64(ZString("Uninstall/Quillmod"), ZString("Installed"), 1234567890123LL);
        // The outer spaces would be lost if the XML were read with trimming.
        store.SetText(ZString("Uninstall/Fernwick"), ZString("UninstallString"), ZString("  padded  "));
    }
    ZRegistryStore store(File());
    EXPECT_EQ(store.ReadValue(ZString("Uninstall/Quillmod"), ZString("UninstallString")),
              Z("/opt/q u/<&>\"é\"/uninstall"));
    EXPECT_EQ(store.ReadValue(ZString("Uninstall/Quillmod"), ZString("EstimatedSize")), "-5");
    EXPECT_EQ(store.ReadValue(ZString("Uninstall/Quillmod"), ZString("Installed")), "1234567890123");
    EXPECT_EQ(store.ReadValue(ZString("Uninstall/Fernwick"), ZString("UninstallString")), "  padded  ");
    EXPECT_EQ(Message(store, "Uninstall/Quillmod", "Missing"), "Cannot get registry value Missing.");
    EXPECT_NE(ReadFileBytes(tmp.Sub("data/registry.xml")).find("<Registry"), std::string::npos);
}

TEST_F(Registry, NamesIgnoreTheCaseOfLetters) {
    ZRegistryStore store(File());
    store.SetText(ZString("Uninstall/Quillmod"), ZString("UninstallString"), ZString("a"));
    // Slashes are normalised too: a trailing, a leading and a doubled one all lead to the same
    // key. This write therefore replaces "a" instead of adding a second value.
    store.SetText(ZString("UNINSTALL/quillmod/"), ZString("uninstallstring"), ZString("b"));
    EXPECT_EQ(store.ReadValue(ZString("/uninstall//QUILLMOD"), ZString("UNINSTALLSTRING")), "b");
    ZStringArray keys, values;
    store.ListSubKeys(ZString("Uninstall"), keys);
    store.ListValues(ZString("Uninstall/Quillmod"), values);
    ASSERT_EQ(keys.Count(), 1);
    // The key keeps the spelling of the write that created it.
    EXPECT_EQ(keys.At(0), "Quillmod");
    ASSERT_EQ(values.Count(), 1);
}

TEST_F(Registry, DeletingValuesAndKeys) {
    ZRegistryStore store(File());
    store.SetText(ZString("A/B/C"), ZString("v"), ZString("1"));
    store.SetText(ZString("A/B"), ZString("w"), ZString("2"));
    store.SetText(ZString("A/D"), ZString("x"), ZString("3"));
    store.DeleteValue(ZString("A/B"), ZString("w"));
    // Deleting a value or a key that does not exist is accepted silently.
    store.DeleteValue(ZString("A/None"), ZString("w"));
    EXPECT_EQ(Message(store, "A/B", "w"), "Cannot get registry value w.");
    // Deleting a key takes its subkeys along, so A/B/C goes with A/B while the sibling A/D stays.
    store.DeleteKey(ZString("A/B"));
    store.DeleteKey(ZString("A/None"));
    EXPECT_FALSE(store.KeyExists(ZString("A/B/C")));
    EXPECT_TRUE(store.KeyExists(ZString("A/D")));
    // The first store is still alive here, so its changes must already have been written, not put
    // off until it is destroyed.
    ZRegistryStore reloaded(File());
    ZStringArray keys;
    reloaded.ListSubKeys(ZString("A"), keys);
    ASSERT_EQ(keys.Count(), 1);
    EXPECT_EQ(keys.At(0), "D");
}

TEST_F(Registry, DefaultStoreLivesInTheUserDataRoot) {
    ScopedEnv config("XDG_CONFIG_HOME", tmp.Sub("cfg"));
    // The reset has to follow the change of the variable, since the expected path is built from
    // the new XDG_CONFIG_HOME.
    ResetSystemPathTable();
    EXPECT_EQ(ZRegistryStore::DefaultPath(), Z(tmp.Sub("cfg/Corvimont/registry.xml")));
    ResetSystemPathTable();
}

TEST_F(Registry, InstalledProductsAreFoundThroughTheStore) {
    ScopedEnv home("HOME", tmp.Sub("home"));
    ResetSystemPathTable();
    ZRegistryStore store(File());
    std::string folder = tmp.Sub("somewhere/Quillmod");
    tmp.WriteFile("somewhere/Quillmod/setup.state", "");
    store.SetText(ZString::FromNarrow(kUninstallRegistryKey) + "/Quillmod", ZString("UninstallString"),
                  Z(folder + "/uninstall"));
    // The reader is a pointer to a local store, so it must be cleared before the test returns.
    SetRegistryReader(&store);
    EXPECT_EQ(ZFile::GetSoftwareInstallationPath(ZString("Quillmod")), Z(folder));
    SetRegistryReader(nullptr);
    // The same lookup now fails, which shows that the folder above was found through the store.
    EXPECT_THROW(ZFile::GetSoftwareInstallationPath(ZString("Quillmod")), ZException);
    ResetSystemPathTable();
}

} // namespace
