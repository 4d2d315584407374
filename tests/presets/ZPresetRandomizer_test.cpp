// The randomiser (folder and group choice, weights, passes, the result the
// owner loads, events) and random preset names from the word lists.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/ZRandom.h"
#include "gui/tree/ZPresetTarget.h"
#include "presets/ZPresetManager.h"
#include "tests/presets/PresetTestEnv.h"

namespace presettest {
namespace {

using testsupport::Z;

// Records what the manager hands its owner. LoadPreset counts the call, keeps the edit mark and
// the Picture text of the element, then returns answer, so a test can play an owner that refuses
// the result.
class RandomOwner : public ZPresetTarget {
public:
    bool ReadPresetName(ZXMLItem& element, ZString& caption, ZControl*) override {
        return ReadPresetNameAttribute(element, caption);
    }
    bool SavePreset(ZXMLItem&, int32_t, ZControl*, bool, const ZString&) override { return true; }
    bool LoadPreset(ZXMLItem& element) override {
        ++loads;
        marked = (element.marks & ZPresetManager::kPresetMark) != 0;
        lastLoaded = Picture(element);
        return answer;
    }
    void PostProcessRandomPreset() override { ++postProcessed; }

    bool answer = true;
    bool marked = false;
    int loads = 0, postProcessed = 0;
    std::string lastLoaded;
};

struct EventCounter : ZEventReceiver {
    void On(ZEventArgs&) { ++count; }
    int count = 0;
};

// The same number goes into the name, the attribute and the child: Presets(1) gives a preset p0
// with v0="1" and a child s0. A loaded result therefore shows which presets its parts came from.
std::string Presets(int count, const std::string& extra = "") {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "<preset name=\"p" + std::to_string(i) + "\" v" + std::to_string(i) + "=\"1\"" + extra +
               "><s" + std::to_string(i) + "/></preset>";
    return out;
}

class PresetRandomizer : public ::testing::Test {
protected:
    void UseStore(const std::string& inner) {
        const std::string path = home.temp.Path() + "/store" + std::to_string(++stores) + ".presets";
        WriteAt(path, "<zenvelopepresets>" + inner + "</zenvelopepresets>");
        manager.Setup(&owner, Z("zenvelope"), nullptr, Z(path));
        // A test that calls UseStore twice also connects twice, yet
        // FewerThanTwoPresetsLoadNothingButStillRunTheRest expects one count per run. The second
        // connection must not lead to a second call.
        manager.PresetLoaded.Connect(&loaded, &EventCounter::On);
        manager.Randomized.Connect(&randomized, &EventCounter::On);
    }

    PresetHome home;
    int stores = 0;
    // Declared before manager and so destroyed after it, which keeps the address given to Setup
    // valid as long as the manager lives.
    RandomOwner owner;
    ZPresetManager manager;
    EventCounter loaded, randomized;
};

TEST_F(PresetRandomizer, MixesPresetsOfTheWholeStoreAndClearsTheCurrentPreset) {
    UseStore(Presets(12));
    RandomState = 77;
    // Gives the run an id to clear; otherwise the empty id checked below would prove nothing.
    manager.GetCurrentPreset().id = Z("p3");
    EXPECT_EQ(manager.Randomize(), 12);
    EXPECT_EQ(owner.loads, 1);
    EXPECT_TRUE(owner.marked);
    // The result carries the edit mark and settings of at least one preset.
    EXPECT_NE(owner.lastLoaded.find("ActivePreset[Edit:8=1]"), std::string::npos) << owner.lastLoaded;
    EXPECT_TRUE(std::regex_search(owner.lastLoaded, std::regex("v[0-9]+=1"))) << owner.lastLoaded;
    EXPECT_EQ(manager.GetCurrentPreset().id.ToStdString(), "");
    EXPECT_EQ(owner.postProcessed, 1);
    EXPECT_EQ(loaded.count, 1);
    EXPECT_EQ(randomized.count, 1);
}

TEST_F(PresetRandomizer, TheMultiFolderSquaresTheVariantsAndACoinPicksBetweenFolders) {
    // Ten presets in the multi folder give 10 * 10 = 100 variants; the three beside the folder do
    // not count.
    UseStore("<Directory Name=\"Randomizer Multi\">" + Presets(10) + "</Directory>" + Presets(3));
    EXPECT_EQ(manager.Randomize(), 100);

    // Three plain presets give 3 variants and two multi presets give 2 * 2 = 4, so the returned
    // number tells which folder was picked.
    UseStore("<Directory Name=\"Randomizer\">" + Presets(3) + "</Directory>" +
             "<Directory Name=\"Randomizer Multi\">" + Presets(2) + "</Directory>");
    int plain = 0, multi = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        RandomState = seed;
        const int32_t variants = manager.Randomize();
        plain += variants == 3;
        multi += variants == 4;
    }
    EXPECT_EQ(plain + multi, 40);
    // The bounds are loose because only a real choice matters: a draw stuck on one folder would
    // leave the other counter at 0.
    EXPECT_GT(plain, 5);
    EXPECT_GT(multi, 5);
}

TEST_F(PresetRandomizer, GroupsAreChosenByWeightAndMayForbidPostProcessing) {
    UseStore("<Directory Name=\"Randomizer\">"
             "<Directory Name=\"g1\" Probability=\"300\">" +
             Presets(2) +
             "</Directory>"
             "<Directory Name=\"g2\" Probability=\"100\" AllowPostProcessing=\"0\">" +
             Presets(3) + "</Directory></Directory>");
    int first = 0, second = 0;
    // Seeded once outside the loop, so the 400 runs walk through one repeatable sequence; seeding
    // inside would repeat a single draw.
    RandomState = 4242;
    for (int run = 0; run < 400; ++run) {
        const int before = owner.postProcessed;
        const int32_t variants = manager.Randomize();
        if (variants == 2) {
            ++first;
            EXPECT_EQ(owner.postProcessed, before + 1);
        } else {
            ASSERT_EQ(variants, 3);
            ++second;
            EXPECT_EQ(owner.postProcessed, before);
        }
    }
    // The weights give 300 / (300 + 100) = 0.75. The tolerance of 0.08 accepts 268 to 332 hits of
    // the first group in 400 runs.
    EXPECT_NEAR((double)first / 400, 0.75, 0.08) << first << " " << second;
}

TEST_F(PresetRandomizer, WeightsBelowZeroCountAsZeroAndLargeOnesDoNotOverflow) {
    // Three weights of 2147483647 add up to 6442450941, more than a signed 32-bit sum can hold.
    for (const char* weight : {"-5", "2147483647"}) {
        UseStore("<Directory Name=\"Randomizer\">"
                 "<Directory Name=\"a\" Probability=\"" +
                 std::string(weight) + "\">" + Presets(2) +
                 "</Directory><Directory Name=\"b\" Probability=\"" + weight + "\">" + Presets(3) +
                 "</Directory><Directory Name=\"c\" Probability=\"" + weight + "\">" + Presets(4) +
                 "</Directory></Directory>");
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            RandomState = seed;
            const int32_t variants = manager.Randomize();
            EXPECT_TRUE(variants == 2 || variants == 3 || variants == 4) << weight << " " << variants;
            if (std::string(weight) == "-5") {
                EXPECT_EQ(variants, 2) << "all weigh 0: the first group";
            }
        }
    }
}

TEST_F(PresetRandomizer, WithoutMergeTheResultIsOnePresetUnmixed) {
    UseStore("<Directory Name=\"Randomizer\" Merge=\"0\" SharedAttribute0=\"s\">" + Presets(5) +
             "</Directory>");
    RandomState = 9;
    EXPECT_EQ(manager.Randomize(), 5);
    // The back references demand the digit of the name in the attribute and the child too: p3 must
    // come with v3 and s3, so a mixture of two presets fails. The folder's shared attribute must
    // be on the result as well.
    EXPECT_TRUE(std::regex_match(
        owner.lastLoaded,
        std::regex(R"(preset\[name=p(\d) v\1=1 SharedAttribute0=s\]\{s\1 ActivePreset\[Edit:8=1\]\})")))
        << owner.lastLoaded;
}

TEST_F(PresetRandomizer, FewerThanTwoPresetsLoadNothingButStillRunTheRest) {
    UseStore(Presets(1));
    // One preset leaves nothing to mix. The count is still returned and the Randomized event still
    // fires, but PresetLoaded stays silent because the owner got no element.
    EXPECT_EQ(manager.Randomize(), 1);
    EXPECT_EQ(owner.loads, 0);
    EXPECT_EQ(owner.postProcessed, 1);
    EXPECT_EQ(randomized.count, 1);
    EXPECT_EQ(loaded.count, 0);

    UseStore(Presets(4));
    owner.answer = false;
    // A refusal by the owner makes the result 0 instead of 4. The counters run on from the first
    // half, so 2 means one more call each.
    EXPECT_EQ(manager.Randomize(), 0);
    EXPECT_EQ(owner.loads, 1);
    EXPECT_EQ(owner.postProcessed, 2);
    EXPECT_EQ(randomized.count, 2);
    EXPECT_EQ(loaded.count, 0);
}

TEST_F(PresetRandomizer, RandomNamesComeFromBothListsOrFallBackToTheDateAndTime) {
    const std::regex dateTime(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    // No lists yet.
    EXPECT_TRUE(std::regex_match(ZPresetManager::MakeRandomPresetName().ToStdString(), dateTime));

    // A long first line makes a draw land before the word almost always.
    const std::string filler(400, 'x');
    WriteAt(home.UserFile("WORDLIST1.txt"), filler + "\n  alpha \n");
    WriteAt(home.UserFile("WORDLIST2.txt"), filler + "\nBETA\n");
    int words = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        RandomState = seed;
        const std::string name = ZPresetManager::MakeRandomPresetName().ToStdString();
        // The list entries are "  alpha " and "BETA", so a match also proves that blanks are
        // trimmed, the first word is capitalised and the second is put in lower case.
        if (name == "Alpha beta")
            ++words;
        else
            EXPECT_TRUE(std::regex_match(name, dateTime)) << name;
    }
    EXPECT_GT(words, 15);

    // An empty list never draws modulo zero.
    WriteAt(home.UserFile("WORDLIST2.txt"), "");
    // The first list still holds its word here, so one empty list is enough for the fallback.
    EXPECT_TRUE(std::regex_match(ZPresetManager::MakeRandomPresetName().ToStdString(), dateTime));
}

} // namespace
} // namespace presettest
