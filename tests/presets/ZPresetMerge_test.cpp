// Merging preset trees: modes, key kinds, keyword folders, the exchange
// index, name normalisation, failures, and trees nested far deeper than a
// call stack would take.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZStringMap.h"
#include "io/ZMemoryStream.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetNames.h"
#include "presets/ZPresetTree.h"
#include "tests/presets/PresetTestEnv.h"

namespace presettest {
namespace {

using testsupport::Z;

// Both trees are given as XML text and the result as Picture writes it:
// name[attributes]{children}="value". A suffix such as :32 or :8 stands on attributes holding
// something other than text. So ExchangeIndex:32=0 and ExchangeIndex=0 are different results, and
// a case also fails when the merge changes the kind of value it stores.
struct MergeCase {
    const char* what;
    const char* destination;
    const char* source;
    // A negative index leaves presets unmarked, while 0 is a real index and is written.
    int32_t exchangeIndex;
    // 1 replaces the preset with an equal key, 0 keeps it, 2 adds the source preset beside it. An
    // unknown value, here 5, acts like 0.
    int32_t mode;
    // When true, a source folder whose name contains a known keyword takes the category's name
    // before it is matched, so "Bass 1" joins an existing "Bass".
    bool keywordFolders;
    // Matches presets by their attributes or packed value instead of by name, but not inside
    // merged folders: in the folder case below the flag is true, yet "A" with g=1 replaces "a",
    // whose content differs.
    bool contentKeys;
    // Presets added or replaced, without those that were kept. Two source presets replacing the
    // same destination preset in turn count as 2, although one preset is left.
    int32_t count;
    const char* merged; // picture of the destination afterwards
};

// Source items are looked up among what the destination held before the merge. Two new "x" are
// therefore both added even in mode 1, and "Bass 1" and "Sub Bass" share a folder only if "Bass"
// was there already. Keywords match inside words and in the order of the keyword list, not of the
// text: "Harp" gives Arp, "Monkey business" gives Keyboards and "Keys & Pads" gives Pad. The
// one-walk test further down reuses these texts, so a new row extends both tests.
const MergeCase kMergeCases[] = {
    {"a packed source replaces only the content; names compare without case", //
     "<r><preset name=\"init\" info=\"mine\" Favourite=\"1\" compressed=\"1\">old<x/></preset></r>",
     "<r><preset name=\"Init\" info=\"theirs\" compressed=\"1\">new</preset></r>", 0, 1, false, false, 1,
     "r{preset[name=init info=mine Favourite=1 compressed:8=1 ExchangeIndex:32=0]=\"new\"}"},
    {"a plain source replaces the whole preset", //
     "<r><preset name=\"init\" info=\"mine\">old</preset><preset name=\"keep\"/></r>",
     "<r><preset name=\"INIT\" g=\"2\"><state v=\"1\"/></preset></r>", 7, 1, false, false, 1,
     "r{preset[name=INIT g=2 ExchangeIndex:32=7]{state[v=1]} preset[name=keep]}"},
    {"mode 0 keeps what the destination has and counts only new presets", //
     "<r><preset name=\"a\" g=\"1\"/><preset name=\"b\"/></r>",
     "<r><preset name=\"A\" g=\"9\"/><preset name=\"c\"/></r>", 0, 0, false, false, 1,
     "r{preset[name=a g=1] preset[name=b] preset[name=c ExchangeIndex:32=0]}"},
    {"mode 2 adds duplicates; a negative index marks nothing", //
     "<r><preset name=\"a\"/></r>", "<r><preset name=\"a\" g=\"2\"/></r>", -1, 2, false, false, 1,
     "r{preset[name=a] preset[name=a g=2]}"},
    {"an unknown mode keeps", //
     "<r><preset name=\"a\"/></r>", "<r><preset name=\"a\" g=\"2\"/></r>", 0, 5, false, false, 0,
     "r{preset[name=a]}"},
    {"two new presets of one name are both added, also in mode 1", //
     "<r/>", "<r><preset name=\"x\" g=\"1\"/><preset name=\"x\" g=\"2\"/></r>", 0, 1, false, false, 2,
     "r{preset[name=x g=1 ExchangeIndex:32=0] preset[name=x g=2 ExchangeIndex:32=0]}"},
    {"two source presets replace the same destination preset in turn", //
     "<r><preset name=\"x\"/></r>", "<r><preset name=\"x\" g=\"1\"/><preset name=\"X\" g=\"2\"/></r>", 0, 1,
     false, false, 2, "r{preset[name=X g=2 ExchangeIndex:32=0]}"},
    {"content keys leave the exchange index out", //
     "<r><preset name=\"x\" g=\"1\"/></r>",
     "<r><preset name=\"x\" g=\"1\" ExchangeIndex=\"5\"/><preset name=\"x\" g=\"2\"/></r>", 0, 0, false, true,
     1, "r{preset[name=x g=1] preset[name=x g=2 ExchangeIndex:32=0]}"},
    {"content keys of packed presets are their values", //
     "<r><preset name=\"mine\" compressed=\"1\">AAAA</preset></r>",
     "<r><preset name=\"other\" compressed=\"1\">AAAA</preset><preset name=\"z\" "
     "compressed=\"0\">AAAA</preset></r>",
     -1, 0, false, true, 1,
     "r{preset[name=mine compressed=1]=\"AAAA\" preset[name=z compressed=0]=\"AAAA\"}"},
    {"nameless presets fall back to their content", //
     "<r><preset g=\"1\"/></r>", "<r><preset g=\"1\"/><preset g=\"2\"/></r>", -1, 0, false, false, 1,
     "r{preset[g=1] preset[g=2]}"},
    {"folders of one name merge by name keys; new folders are copied with the index as text", //
     "<r><Directory Name=\"Pads\"><preset name=\"a\"/></Directory></r>",
     "<r><Directory Name=\"pads\"><preset name=\"A\" g=\"1\"/><preset name=\"b\"/></Directory><Directory "
     "Name=\"New\"><preset name=\"n\" ExchangeIndex=\"9\"/><Directory Name=\"Deep\"><preset "
     "name=\"d\"/></Directory></Directory></r>",
     0, 1, false, true, 4,
     "r{Directory[Name=Pads]{preset[name=A g=1 ExchangeIndex:32=0] preset[name=b ExchangeIndex:32=0]} "
     "Directory[Name=New]{preset[name=n ExchangeIndex=0] Directory[Name=Deep]{preset[name=d "
     "ExchangeIndex=0]}}}"},
    {"a new folder without an index counts its presets anywhere", //
     "<r/>",
     "<r><Directory Name=\"F\"><preset name=\"a\"/><other><preset name=\"b\"/></other></Directory></r>", -1,
     1, false, false, 2, "r{Directory[Name=F]{preset[name=a] other{preset[name=b]}}}"},
    {"keyword folders: first keyword wins, others keep their names", //
     "<r/>",
     "<r><Directory Name=\"Drum Bass\"/><Directory Name=\"Harp\"/><Directory Name=\"Keys &amp; Pads\"/>"
     "<Directory Name=\"Monkey business\"/><Directory Name=\"Ambient\"/><Directory Name=\"SEQ 1\"/></r>",
     -1, 1, true, false, 0,
     "r{Directory[Name=Drums] Directory[Name=Arp] Directory[Name=Pad] Directory[Name=Keyboards] "
     "Directory[Name=Ambient] Directory[Name=Sequences]}"},
    {"two folders of one category become two folders", //
     "<r/>",
     "<r><Directory Name=\"Bass 1\"><preset name=\"a\"/></Directory><Directory Name=\"Sub Bass\"><preset "
     "name=\"b\"/></Directory></r>",
     -1, 1, true, false, 2, "r{Directory[Name=Bass]{preset[name=a]} Directory[Name=Bass]{preset[name=b]}}"},
    {"... or both merge into the category the destination has", //
     "<r><Directory Name=\"Bass\"/></r>",
     "<r><Directory Name=\"Bass 1\"><preset name=\"a\"/></Directory><Directory Name=\"Sub Bass\"><preset "
     "name=\"b\"/></Directory></r>",
     -1, 1, true, false, 2, "r{Directory[Name=Bass]{preset[name=a] preset[name=b]}}"},
    {"an empty source changes nothing", //
     "<r><preset name=\"a\"/></r>", "<r/>", 0, 1, false, false, 0, "r{preset[name=a]}"},
};

// Picture lists children in order, so positions are checked as well: a replaced preset keeps its
// place (INIT stays before "keep") and new ones go to the end.
TEST(PresetMerge, MergesByModeKeyKindKeywordFoldersAndExchangeIndex) {
    for (const MergeCase& c : kMergeCases) {
        SCOPED_TRACE(c.what);
        ZXMLItem destination, source;
        LoadText(destination, c.destination);
        LoadText(source, c.source);
        // EXPECT rather than ASSERT, so that after a wrong count the picture is still compared and
        // the remaining cases still run.
        EXPECT_EQ(ZPresetManager::MergePresets(destination, source, c.exchangeIndex, c.mode, c.keywordFolders,
                                               c.contentKeys),
                  c.count);
        EXPECT_EQ(Picture(destination), c.merged);
    }
}

// The renaming is done in the source tree itself, not in a copy. A caller that needs the original
// folder names afterwards has to keep them, and a second merge of the same source sees the
// category names.
TEST(PresetMerge, KeywordFoldersRenameTheSourceFolders) {
    ZXMLItem destination, source;
    LoadText(destination, "<r/>");
    LoadText(source, "<r><Directory Name=\"my strings\"/></r>");
    ZPresetManager::MergePresets(destination, source, -1, 2, true, false);
    EXPECT_EQ(Picture(source), "r{Directory[Name=Strings]}");
}

// A failing merge throws halfway and undoes nothing. In the second case the source has no folder
// at all: the nameless folder of the destination is enough to fail, and "a" has been added by
// then, so presets are handled before folders. In the third, "a" has a content key while "b",
// which holds a child item, has none.
TEST(PresetMerge, FailsOnFoldersWithoutNamesAndOnContentKeysOfPresetsWithSettings) {
    struct Case {
        const char* destination;
        const char* source;
        bool contentKeys;
        const char* message;
        const char* left; // the destination afterwards: what was added stays
    } cases[] = {
        {"<r/>", "<r><preset name=\"a\"/><Directory/></r>", false,
         "Could not find required attribute (Name).", "r{preset[name=a ExchangeIndex:32=0]}"},
        {"<r><Directory/></r>", "<r><preset name=\"a\"/></r>", false,
         "Could not find required attribute (Name).", "r{Directory preset[name=a ExchangeIndex:32=0]}"},
        {"<r/>", "<r><preset name=\"a\"/><preset name=\"b\"><state/></preset></r>", true,
         "Cannot merge presets without names.", "r{preset[name=a ExchangeIndex:32=0]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ZXMLItem destination, source;
        LoadText(destination, c.destination);
        LoadText(source, c.source);
        try {
            ZPresetManager::MergePresets(destination, source, 0, 1, false, c.contentKeys);
            // Reached when nothing was thrown; without it such a merge would skip the message
            // check unnoticed.
            ADD_FAILURE() << "merged";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
        }
        // Stands after the catch because the destination must still be a readable tree once the
        // merge has thrown.
        EXPECT_EQ(Picture(destination), c.left);
    }
}

// A run of blanks shrinks to its last character, not to a space: "a \t b" ends its run with a
// space and gives "a b", while "a \tb" ends it with a tab and gives "a\tb". Control characters
// such as \x01 count as blanks, and text made of blanks alone becomes empty.
TEST(PresetMerge, NamesLoseOuterBlanksAndInnerRunsKeepTheirLastCharacter) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"a \t b", "a b"}, {"a \tb", "a\tb"}, {" \x01 a  b\n\r", "a b"}, {"", ""}, {" \t ", ""}};
    for (const auto& c : cases) {
        ZString text = ZString::FromNarrow(c.in);
        // Works in place, so the text is read back from the same variable.
        NormalizeBlanks(text);
        EXPECT_EQ(text.ToStdString(), c.out) << c.in;
    }
    ZXMLItem tree;
    LoadText(tree, "<r><preset name=\" a \"/><Directory Name=\" d \"><preset name=\"b\t c\"/></Directory>"
                   "<preset/></r>");
    // Descends into folders but changes preset names only: the folder keeps " d " while the preset
    // in it becomes "b c". The preset without a name is passed over and gets no empty attribute.
    ZPresetManager::NormalizePresetNames(tree);
    EXPECT_EQ(Picture(tree), "r{preset[name=a] Directory[Name= d ]{preset[name=b c]} preset}");
}

// The walk enters folders but not other items, so "hidden" stays unmarked. This differs from the
// merge above, which counts the presets of a newly copied folder wherever they are.
TEST(PresetMerge, ExchangeIndexMarksPresetsOfFoldersAndKeepsOthersUnlessOverwriting) {
    ZXMLItem tree;
    LoadText(tree, "<r><preset name=\"a\" ExchangeIndex=\"1\"/><Directory Name=\"f\"><preset name=\"b\"/>"
                   "</Directory><other><preset name=\"hidden\"/></other></r>");
    // Counts the presets written: "a" has an index already and is kept, so "b" alone gets "t".
    EXPECT_EQ(ZPresetManager::SetExchangeIndex(tree, false, Z("t")), 1);
    // With overwriting both count, and "u" replaces the "1" of "a" as well as the "t" just given
    // to "b".
    EXPECT_EQ(ZPresetManager::SetExchangeIndex(tree, true, Z("u")), 2);
    EXPECT_EQ(Picture(tree),
              "r{preset[name=a ExchangeIndex=u] Directory[Name=f]{preset[name=b ExchangeIndex=u]} "
              "other{preset[name=hidden]}}");
}

// A chain of folders, each holding one plain preset.
void BuildChain(ZXMLItem& root, int32_t depth, const char* presetName) {
    ZXMLItem* folder = &root;
    for (int32_t i = 0; i < depth; ++i) {
        // Steps down into the folder just added, so the chain is built by a loop and needs no
        // stack however deep it gets.
        folder = folder->AddSubItem(Z("Directory"));
        // One name on all levels, so that each folder of one chain finds its namesake in another.
        folder->SetAttribute(ZHashedName("Name"), ZVariant(Z("level")));
        ZXMLItem* preset = folder->AddSubItem(Z("preset"));
        preset->SetAttribute(ZHashedName("name"), ZVariant(ZString::FromNarrow(presetName)));
        preset->SetAttribute(ZHashedName("g"), ZVariant(Z("1")));
    }
}

// The trees are built in code because the reader limits nesting. A walk that called itself for
// each level would need 20000 frames here, so the functions called below have to keep their own
// list of pending items or follow links.
TEST(PresetMerge, FoldersNestedFarBeyondTheReadersLimitDoNotExhaustTheStack) {
    constexpr int32_t kDepth = 20000;
    ZXMLItem destination("r"), source("r");
    BuildChain(destination, kDepth, "mine");
    // The blanks are removed by the next call, giving "Mine", which equals "mine" without case.
    // This puts the normalising walk through the same depth.
    BuildChain(source, kDepth, " Mine ");
    ZPresetManager::NormalizePresetNames(source);
    // Every level merges into its namesake and replaces its preset.
    EXPECT_EQ(ZPresetManager::MergePresets(destination, source, 0, 1, false, false), kDepth);
    // The merge has already marked all presets with 0, so the full count depends on overwriting
    // being on.
    EXPECT_EQ(ZPresetManager::SetExchangeIndex(destination, true, Z("3")), kDepth);
    // An empty destination takes the other path: the topmost folder is new and is copied whole,
    // and the presets of the copy are counted, instead of merging level by level.
    ZXMLItem empty("r");
    EXPECT_EQ(ZPresetManager::MergePresets(empty, source, 0, 1, false, false), kDepth);
    // Each level holds one folder and one preset, so the expected number is the same for either.
    EXPECT_EQ(ZPresetManager::RebuildTree(empty), kDepth);
}

// The stored bytes of a tree, or the message of what a merge threw.
std::string Bytes(const ZXMLItem& tree) {
    ZMemoryStream out;
    tree.SaveZBX(out, false);
    // The size is passed because stored bytes may include zeros, at which a plain C string would
    // end.
    return std::string((const char*)out.Data(), (size_t)out.Size());
}

// Holds the tree's bytes or "thrown: " and the message. When the merge throws, count is not
// assigned and stays 0, so two failing runs agree on it.
struct Outcome {
    int32_t count = 0;
    std::string result;
};

// Normalising both trees and then merging is the reference; NormalizeAndMergeThrowaway must give
// the same count and bytes, or the same message, in a single walk. Each pair of texts runs in
// three modes and four flag combinations. A change to the rules of one path has to be made in the
// other too, or this test fails.
TEST(PresetMerge, TheInstallationsOneWalkMergeEqualsNormalisingAndMergingCopies) {
    struct Tree {
        const char* destination;
        const char* source;
    };
    // Only the texts are taken from the cases above; their own modes, flags and expected pictures
    // play no part here.
    std::vector<Tree> trees;
    for (const MergeCase& c : kMergeCases)
        trees.push_back({c.destination, c.source});
    // Aimed at rules that depend on normalised names. The destination's " a  b " becomes "a b" and
    // then equals its neighbour "A b", a duplicate that the raw names do not show.
    const Tree more[] = {
        // Blanks, names that differ by case or accent, duplicates in the destination.
        {"<r><preset name=\" a  b \" compressed=\"1\">1</preset><preset name=\"A b\">2</preset>"
         "<preset name=\"Pr\xc3\xa9set\"/><preset name=\"preset\"/><preset name=\"PRESET\"/></r>",
         "<r><preset name=\"a\tb\" compressed=\"1\">3</preset><preset name=\"  a b\" "
         "compressed=\"1\">4</preset>"
         "<preset name=\"preset \" g=\"1\"/><preset name=\"Pr\xc3\xa8set\"/></r>"},
        // Two source folders into one destination folder, nested folders, plain presets holding presets.
        {"<r><Directory Name=\"F\"><preset name=\"x \"/><Directory Name=\"G\"><preset "
         "name=\"y\"/></Directory>"
         "</Directory><preset name=\" top\"><preset name=\" inner \"/></preset></r>",
         "<r><Directory Name=\"F\"><preset name=\" x\" g=\"1\"/><Directory Name=\"G\"><preset name=\"Y\" "
         "g=\"2\"/>"
         "</Directory></Directory><Directory Name=\"f\"><preset name=\"x\" g=\"3\"/><preset name=\"z\"/>"
         "</Directory><Directory Name=\"New \"><preset name=\" n \"><preset name=\" m "
         "\"/></preset></Directory>"
         "<preset name=\"top\"><preset name=\"  inner2\"/></preset></r>"},
        // Failures: a folder without a name after presets were merged; content keys of plain presets.
        {"<r><preset name=\"a\"/><Directory/></r>", "<r><preset name=\"b\"/><Directory Name=\"x\"/></r>"},
        {"<r><Directory Name=\"x\"><preset><s/></preset></Directory></r>",
         "<r><Directory Name=\"x\"/><preset name=\"q\"><s/></preset></r>"},
    };
    for (const Tree& t : more)
        trees.push_back(t);
    // Parses the texts anew for each run, since both ways change the trees they are given.
    auto run = [](const Tree& t, int32_t mode, bool contentKeys, bool keywordFolders, bool throwaway) {
        ZXMLItem destination, source;
        LoadText(destination, t.destination);
        LoadText(source, t.source);
        Outcome outcome;
        try {
            if (throwaway) {
                outcome.count = preset_tree::NormalizeAndMergeThrowaway(destination, source, 0, mode,
                                                                        keywordFolders, contentKeys);
            } else {
                // The destination is normalised too, so its own names are cleaned even where no
                // source preset matches them.
                ZPresetManager::NormalizePresetNames(destination);
                ZPresetManager::NormalizePresetNames(source);
                outcome.count =
                    ZPresetManager::MergePresets(destination, source, 0, mode, keywordFolders, contentKeys);
            }
            // Bytes are compared rather than pictures, so whatever the stored form contains has to
            // agree.
            outcome.result = Bytes(destination);
        } catch (const ZException& e) {
            // The trees are thrown away then; only the message is seen.
            outcome.result = "thrown: " + e.GetMessage().ToStdString();
        }
        return outcome;
    };
    for (const Tree& t : trees)
        for (int32_t mode = 0; mode <= 2; ++mode)
            for (int32_t variant = 0; variant < 4; ++variant) {
                SCOPED_TRACE(std::string(t.destination) + " <- " + t.source + " mode " +
                             std::to_string(mode) + " variant " + std::to_string(variant));
                // Bit 0 selects content keys and bit 1 keyword folders: variant 2 means name keys
                // with keyword folders, variant 3 both flags.
                bool contentKeys = (variant & 1) != 0, keywordFolders = (variant & 2) != 0;
                Outcome expected = run(t, mode, contentKeys, keywordFolders, false);
                Outcome got = run(t, mode, contentKeys, keywordFolders, true);
                EXPECT_EQ(got.count, expected.count);
                EXPECT_EQ(got.result, expected.result);
            }
}

// Fills a ZStringMap with the destination's names in document order and requires the merge to
// replace the very preset the map finds. Replacing the merge's lookup by one that takes the first
// or last equal key could break this.
TEST(PresetMerge, AKeyHeldTwiceReplacesThePresetAStringMapFinds) {
    // Which of several equal keys a lookup yields is the string map's choice:
    // its sorted buckets and bisection decide, and the merge follows them.
    const std::vector<std::vector<std::string>> destinations = {
        {"a", "A"},
        {"e", "E", "\xc3\xa9", "\xc3\x89", "x"},
        {"b1", "b2", "B1", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b1", "B1"},
        {"Pr\xc3\xa9set", "Preset"},
    };
    const std::vector<std::string> lookups = {"a", "e", "\xc3\xa9", "B1", "preset", "pr\xc3\xa9set"};
    for (const auto& names : destinations)
        for (const std::string& lookup : lookups) {
            std::string xml = "<r>";
            for (size_t i = 0; i < names.size(); ++i)
                xml += "<preset name=\"" + names[i] + "\" n=\"" + std::to_string(i) + "\"/>";
            xml += "</r>";
            // The same text is parsed twice, so the map is filled without touching the tree under
            // test.
            ZXMLItem destination, source, keys;
            LoadText(destination, xml);
            LoadText(keys, xml);
            // No destination preset has the attribute "compressed", so afterwards it marks the one
            // that was replaced.
            LoadText(source, "<r><preset name=\"" + lookup + "\" compressed=\"1\">new</preset></r>");
            ZStringMap<int32_t> map;
            int32_t index = 0;
            for (ZXMLItem* p = keys.GetFirstSubItem(); p; p = p->GetNext())
                map.Add(p->GetAttributeText(ZHashedName("name")), index++);
            // Null when no name is equal, as for "preset" in a destination of "a" and "A".
            int32_t* found = map.Find(source.GetFirstSubItem()->GetAttributeText(ZHashedName("name")));
            SCOPED_TRACE(xml + " <- " + lookup);
            // The count is 1 either way, since the preset is replaced or added.
            EXPECT_EQ(ZPresetManager::MergePresets(destination, source, -1, 1, false, false), 1);
            index = 0;
            // A preset not found is appended after them.
            for (ZXMLItem* p = destination.GetFirstSubItem(); index < (int32_t)names.size();
                 p = p->GetNext(), ++index) {
                bool replaced = p->FindAttribute(ZHashedName("compressed")) != nullptr;
                // With nothing found, none of the original presets may have changed.
                EXPECT_EQ(replaced, found && *found == index) << "preset " << index;
            }
            EXPECT_EQ(destination.GetSubItemCount(), (int32_t)names.size() + (found ? 0 : 1));
        }
}

} // namespace
} // namespace presettest
