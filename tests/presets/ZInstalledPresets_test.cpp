// The install-time merge of a shipped presets file into the user's file:
// the unchanged test, the copy, the older file, the corrupt-file question,
// the style settings inversion, the backup, the time and every log line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "io/ZBX.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "presets/ZPresetManager.h"
#include "tests/presets/PresetTestEnv.h"

namespace presettest {
namespace {

using testsupport::ReadFileBytes;
using testsupport::Z;

// Stands in for the dialog: it returns the prepared answer and keeps each text it was asked with.
// The default is No, which makes a merge throw, so an unexpected question does not pass unnoticed.
class ScriptedQuestion : public ZPresetQuestion {
public:
    ZPresetAnswer AskCorruptFile(ZWindow*, const ZString& text) override {
        texts.push_back(text.ToStdString());
        return answer;
    }
    ZPresetAnswer answer = ZPresetAnswer::No;
    std::vector<std::string> texts;
};

// Each test writes a user's file at the target, merges shipped bytes into it and compares the
// result, the log and the files on disk.
class InstalledPresets : public ::testing::Test {
protected:
    // The question is registered by pointer to a member of this fixture, so TearDown has to unset
    // it before the fixture is destroyed.
    void SetUp() override { SetPresetQuestion(&question); }
    void TearDown() override { SetPresetQuestion(nullptr); }

    // Runs one merge without a parent window. The log is emptied first, so Log() holds the lines
    // of the latest call alone. The stream is attached to the caller's bytes, which have to live
    // until the call returns.
    int32_t Merge(const std::string& shippedBytes) {
        ZMemoryStream shipped;
        shipped.Attach(shippedBytes.data(), (int64_t)shippedBytes.size());
        log = ZString();
        return ZPresetManager::MergeInstalledPresets(nullptr, Z(target), shipped, shippedTime, log);
    }
    std::string Log() const { return log.ToStdString(); }
    // Reads the file through the tree loader, so a test can compare XML and binary files in the
    // same notation.
    static std::string PictureOfFile(const std::string& path) {
        ZXMLItem tree;
        tree.LoadFile(Z(path));
        return Picture(tree);
    }
    static std::string TimeOf(const std::string& path) {
        ZDateTime written;
        ZFile::GetFileTimes(Z(path), nullptr, &written, nullptr);
        return written.ToText().ToStdString();
    }
    static void SetTime(const std::string& path, const char* text) {
        ZDateTime time = ZDateTime::FromText(Z(text));
        ZFile::SetFileTimes(Z(path), nullptr, &time, nullptr);
    }

    // The home comes before the paths because members are initialised in the order of declaration,
    // and both paths are built from its temporary folder.
    PresetHome home;
    ScriptedQuestion question;
    std::string target = home.temp.Sub("vst/Synth.presets");
    // The older store name has no dot before "presets" and ends in ".xml". Only the test of the
    // older file creates it.
    std::string older = home.temp.Sub("vst/Synthpresets.xml");
    ZDateTime shippedTime = ZDateTime::FromText(Z("2024-03-09 09:05:07"));
    ZString log;
    const std::string shipped =
        "<presets><preset name=\"Init\" g=\"2\"/><preset name=\"Lead\" g=\"3\"/></presets>";
};

TEST_F(InstalledPresets, AnUnchangedTargetIsOmittedByTimeOrByContent) {
    const std::string user = "<presets><preset name=\"mine\"/></presets>";
    WriteAt(target, user);
    SetTime(target, "2024-03-09 09:05:07");
    // Same time: the contents are not looked at.
    EXPECT_EQ(Merge(shipped), 0);
    EXPECT_EQ(Log(), "Omitting because unchanged.");
    EXPECT_EQ(ReadFileBytes(target), user);

    // Another time but the same bytes.
    WriteAt(target, shipped);
    // The time now differs from the shipped one, so only the comparison of contents can find the
    // file unchanged.
    SetTime(target, "2020-01-01 00:00:00");
    EXPECT_EQ(Merge(shipped), 0);
    EXPECT_EQ(Log(), "Omitting because unchanged.");

    // One byte of difference merges.
    std::string changed = shipped;
    // The search finds the 'g', and 3 more characters step over g=" to the digit. The length stays
    // the same, so only a comparison of the bytes notices the change.
    changed[changed.find("g=\"3\"") + 3] = '4';
    // Both shipped presets are counted, although Init has the same content as before: the count is
    // of presets merged, not of presets that differ.
    EXPECT_EQ(Merge(changed), 2);
    EXPECT_EQ(PictureOfFile(target), "presets{preset[name=Init g=2 ExchangeIndex:8=0] "
                                     "preset[name=Lead g=4 ExchangeIndex:8=0]}");
}

TEST_F(InstalledPresets, WithoutATargetOrAnOlderFileTheShippedFileIsCopied) {
    // The folder exists but the target does not, so the comparison fails and is logged. With no
    // older file either, there is nothing to merge with and the shipped bytes are copied as they
    // are.
    std::filesystem::create_directories(home.temp.Sub("vst"));
    EXPECT_EQ(Merge(shipped), ZPresetManager::kShippedCopied);
    EXPECT_EQ(Log().rfind("COMPARISON ERROR: ", 0), 0u) << Log();
    // A single line shows that no merge was started after the failed comparison.
    EXPECT_EQ(Log().find('\n'), std::string::npos) << Log();
    EXPECT_EQ(ReadFileBytes(target), shipped);
    // The copy keeps the time of its writing; the next run finds it unchanged by content.
    EXPECT_NE(TimeOf(target), "2024-03-09 09:05:07");
    EXPECT_EQ(Merge(shipped), 0);
    EXPECT_EQ(Log(), "Omitting because unchanged.");
}

TEST_F(InstalledPresets, UserPresetsSurviveAndSameNamesTakeTheShippedContentWithABackup) {
    // " init " and "Init" count as the same name: case and outer blanks are ignored. The shipped
    // preset takes the place of the user's, whose "info" is lost, while Own keeps its position and
    // Lead is appended.
    const std::string user = "<presets><preset name=\" init \" g=\"1\" info=\"mine\"/><preset name=\"Own\"/>"
                             "</presets>";
    WriteAt(target, user);
    // A backup from an earlier run is already there, to show that it is overwritten.
    WriteAt(target + "backup", "an older backup");
    EXPECT_EQ(Merge(shipped), 2);
    EXPECT_EQ(Log(), "Merging.\n"
                     "Returned count: 2\n"
                     "Saving backup\n"
                     "Saving new file " +
                         target + "\nAdded presets : 2");
    EXPECT_EQ(PictureOfFile(target), "presets{preset[name=Init g=2 ExchangeIndex:8=0] preset[name=Own] "
                                     "preset[name=Lead g=3 ExchangeIndex:8=0]}");
    // The target was XML before; the merged file starts with the four magic bytes of the binary
    // form.
    std::string written = ReadFileBytes(target);
    EXPECT_EQ(written.compare(0, 4, std::string((const char*)kZBXMagic, 4)), 0);
    // The backup holds the user's file byte for byte as it was before the merge.
    EXPECT_EQ(ReadFileBytes(target + "backup"), user);
    // The merged file is given the shipped time. The next run relies on this, because the merged
    // contents no longer equal the shipped ones.
    EXPECT_EQ(TimeOf(target), "2024-03-09 09:05:07");
    // The second installation of the same file is omitted by its time.
    EXPECT_EQ(Merge(shipped), 0);
    EXPECT_EQ(Log(), "Omitting because unchanged.");
}

TEST_F(InstalledPresets, AnOlderPresetsFileIsMergedIntoANewTargetAndStays) {
    const std::string old = "<presets><preset name=\"Old\"/></presets>";
    WriteAt(older, old);
    // The failed comparison with the absent target is logged first, then the merge goes on with
    // the older file as its base. The result is written under the new name.
    EXPECT_EQ(Merge(shipped), 2);
    EXPECT_EQ(Log().rfind("COMPARISON ERROR: ", 0), 0u);
    EXPECT_NE(Log().find("\n\nMerging.\nReturned count: 2\nSaving backup\n"), std::string::npos) << Log();
    EXPECT_EQ(PictureOfFile(target), "presets{preset[name=Old] preset[name=Init g=2 ExchangeIndex:8=0] "
                                     "preset[name=Lead g=3 ExchangeIndex:8=0]}");
    // The older file is only read; it is neither changed nor removed.
    EXPECT_EQ(ReadFileBytes(older), old);
}

TEST_F(InstalledPresets, StyleSettingsKeepTheShippedSchemesFirstAndEveryUserScheme) {
    // The style settings file takes the place of the default target, to reach the inverted merge.
    target = home.temp.Sub("data/StyleSettings_Dark.presets");
    WriteAt(target,
            "<StyleSettings_Darkpresets><preset name=\"Blue\" c=\"1\"/><preset name=\"Mine\" c=\"7\"/>"
            "</StyleSettings_Darkpresets>");
    const std::string schemes =
        "<StyleSettings_Darkpresets><preset name=\"Blue\" c=\"1\"/><preset name=\"Red\" "
        "c=\"2\"/></StyleSettings_Darkpresets>";
    // The roles are swapped: the shipped schemes are the base and the user's are added behind
    // them. The count of 2 is therefore the user's Blue and Mine.
    EXPECT_EQ(Merge(schemes), 2);
    EXPECT_EQ(Log(), "Merging.\nStyle settings -> inverted merging\nReturned count: 2\nSaving backup\n"
                     "Saving new file " +
                         target + "\nAdded presets : 2");
    // Blue appears twice because nothing is replaced by name here. The exchange index marks the
    // added schemes, which are the user's this time.
    EXPECT_EQ(PictureOfFile(target), "StyleSettings_Darkpresets{preset[name=Blue c=1] preset[name=Red c=2] "
                                     "preset[name=Blue c=1 ExchangeIndex:8=0] preset[name=Mine c=7 "
                                     "ExchangeIndex:8=0]}");
}

TEST_F(InstalledPresets, AMergeThatAddsNothingOrFailsLeavesTheTargetAlone) {
    const std::string user = "<presets><preset name=\"Own\"/></presets>";
    WriteAt(target, user);
    SetTime(target, "2021-01-01 00:00:00");
    // A shipped file without presets ends after the count: no backup, no new file, and the target
    // keeps its time.
    EXPECT_EQ(Merge("<presets/>"), 0);
    EXPECT_EQ(Log(), "Merging.\nReturned count: 0");
    // A folder without its required name makes the merge fail. The error goes to the log and the
    // result is -1; no exception reaches the caller.
    EXPECT_EQ(Merge("<presets><Directory/></presets>"), -1);
    EXPECT_EQ(Log(), "Merging.\nCannot merge: Could not find required attribute (Name).");
    EXPECT_EQ(ReadFileBytes(target), user);
    EXPECT_EQ(TimeOf(target), "2021-01-01 00:00:00");
    EXPECT_FALSE(std::filesystem::exists(target + "backup"));
}

TEST_F(InstalledPresets, TheCorruptFileQuestionRewritesIgnoresOrEndsTheInstallation) {
    // A Base64 line that decodes to nothing: no form of the loader takes it.
    const std::string corrupt = "$\n";
    // Yes replaces the corrupt file by the shipped one, with the same result as a plain copy.
    // Ignore leaves it and reports 0, so only the log tells this from an unchanged file.
    struct Case {
        ZPresetAnswer answer;
        int32_t result;
        const char* logLine;
        bool rewritten;
    } cases[] = {
        {ZPresetAnswer::Yes, ZPresetManager::kShippedCopied, "Couldn't load existing presets. Rewriting.",
         true},
        {ZPresetAnswer::Ignore, 0, "Couldn't load existing presets. Ignoring.", false},
    };
    for (const Case& c : cases) {
        // The corrupt file is written anew for each case, since the Yes case has replaced it.
        WriteAt(target, corrupt);
        question.answer = c.answer;
        EXPECT_EQ(Merge(shipped), c.result);
        EXPECT_EQ(Log(), c.logLine);
        EXPECT_EQ(ReadFileBytes(target), c.rewritten ? shipped : corrupt);
    }
    WriteAt(target, corrupt);
    question.answer = ZPresetAnswer::No;
    // The loop above has asked too; clearing makes the later count of one belong to this merge
    // alone.
    question.texts.clear();
    try {
        Merge(shipped);
        ADD_FAILURE() << "merged";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString().rfind("Couldn't load existing presets. Terminating. ", 0), 0u);
        // The fixed part of the message, with its closing blank, is 45 characters long, so a
        // greater length means that more text follows.
        EXPECT_GT(e.GetMessage().Length(), 45) << "the read error follows";
    }
    EXPECT_EQ(ReadFileBytes(target), corrupt);
    ASSERT_EQ(question.texts.size(), 1u);
    EXPECT_EQ(question.texts[0].rfind("<b>Preset file seems to be corrupt<b><p><p>" + target +
                                          "<p><p>Do you want to rewrite it?",
                                      0),
              0u);
}

TEST_F(InstalledPresets, UnwiredTheQuestionIsLoggedAndAnsweredNo) {
    // Undoes what SetUp wired, so the merge has nobody to ask. It then behaves as for No and
    // throws.
    SetPresetQuestion(nullptr);
    std::string logFolder = home.temp.MakeFolder("log");
    OpenLogFile(Z(logFolder));
    WriteAt(target, "$\n");
    EXPECT_THROW(Merge(shipped), ZException);
    // The log is closed before it is read, so that its text is on disk.
    CloseLogFile();
    EXPECT_NE(ReadFileBytes(logFolder + "/log.txt").find("Preset file seems to be corrupt"),
              std::string::npos);
}

} // namespace
} // namespace presettest
