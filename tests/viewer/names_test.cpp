// Genes by their other names in the viewer: the locus box's order of look-ups, a name that
// several genes share, completions, the searches, the tooltip, and a names file read at its
// first use, not at start-up.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/fs.h"
#include "viewer/fake_host.h"
#include "viewer/locus.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::ReadBytes;
using testing::TempDir;

// Records the places the viewer reveals.
class RevealHost : public FakeHost {
  public:
    // Counts RevealMapArea calls only, so a test can tell whether a go-to moved to a place without
    // reading pixels.
    int reveals = 0;
    void RevealMapArea(int, int, int, int) override { ++reveals; }
};

// Each test calls Start once before using viewer; the members stay in this order because viewer is
// built from host and dir, and members are constructed in declaration order.
class NamesTest : public ::testing::Test {
  protected:
    // YBL001C gets two rows on II, act1 differs from the name ACT1 only by case, and YDL001W lies
    // on IV, which the chromosomes file leaves out.
    void Start(const std::string& names) {
        dir.Write("_data/colors", "");
        dir.Write("_data/chromosomes", "I=50000\nII=20000\nIII=9000\n");
        dir.Write("_data/genes",
                  "# chromosome\tstart\tend\tstrand\tname\n"
                  "I\t100\t900\t+\tYAL001C\n"
                  "I\t1000\t1900\t-\tYAL002W\n"
                  "II\t500\t800\t+\tYBL001C\n"
                  "II\t900\t950\t+\tYBL001C\n"
                  "III\t10\t20\t+\tACT1-ID\n"
                  "III\t30\t40\t+\tact1\n"
                  "IV\t1\t5\t+\tYDL001W\n");
        // An empty argument writes no names file at all, which gives the genome without names that
        // AGenomeWithoutNamesWorksAsBefore uses.
        if (!names.empty())
            dir.Write("_data/gene_names", names);
        viewer.FormCreate();
        viewer.Timer1Timer();
    }
    TempDir dir;
    RevealHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
};

// PAU8 is given to both YAL001C and YBL001C, so it is the one shared name here.
constexpr const char* kNames =
    "# ID\tname\tkind\n"
    "YAL001C\tTFC3\tName\n"
    "YAL001C\tPAU8\tAlias\n"
    "YAL002W\tVPS8\tName\n"
    "YBL001C\tPAU8\tAlias\n"
    "YBL001C\tECM15\tName\n"
    "YBL001C\tii\tAlias\n"       // a chromosome's name: the chromosome wins
    "ACT1-ID\tACT1\tName\n"      // another gene's ID: the ID wins
    "YAL002W\tYBL001C\tAlias\n"  // another gene's ID too
    "YDL001W\tLOST\tName\n";     // its chromosome is not in the genome

TEST_F(NamesTest, LocusBoxTakesNamesAfterChromosomesAndIds) {
    Start(kNames);
    using K = LocusKind;
    struct Case {
        const char* text;
        std::optional<Locus> locus;
        std::string problem;
        std::vector<std::string> choices;  // gene IDs
    };
    // Look-ups run chromosome, then gene ID ignoring case, then name: "ACT1" finds the ID act1 at
    // 30..40 before the name ACT1 of ACT1-ID. A gene with two rows, such as YBL001C, goes to its
    // first, 500..800, and a name must be whole, so "TFC" matches nothing.
    const Case cases[] = {
        {"TFC3", Locus{K::Gene, 1, "I", "YAL001C", 100, 900}, "", {}},
        {" ecm15 ", Locus{K::Gene, 2, "II", "YBL001C", 500, 800}, "", {}},
        {"II", Locus{K::Chromosome, 2, "II", "", 1, 20000}, "", {}},
        {"act1", Locus{K::Gene, 3, "III", "act1", 30, 40}, "", {}},
        {"ACT1", Locus{K::Gene, 3, "III", "act1", 30, 40}, "", {}},
        {"YBL001C", Locus{K::Gene, 2, "II", "YBL001C", 500, 800}, "", {}},
        {"pau8", std::nullopt, "PAU8 is the name of 2 genes: choose one", {"YAL001C", "YBL001C"}},
        {"LOST",
         std::nullopt,
         "Gene YDL001W lies on IV, which is not a chromosome of this genome",
         {}},
        {"TFC", std::nullopt, "Unknown chromosome, gene ID or gene name: TFC", {}},
        {"II:600", Locus{K::Position, 2, "II", "", 600, 600}, "", {}},
    };
    for (const Case& c : cases) {
        // Passing the genes index lets names be read; the call without it below keeps the older
        // message, which does not mention names.
        const LocusAnswer answer = ReadLocus(c.text, viewer.Genome(), &viewer.Genes());
        EXPECT_EQ(answer.locus, c.locus) << c.text;
        EXPECT_EQ(answer.problem, c.problem) << c.text;
        std::vector<std::string> ids;
        // A shared name's choices are compared by gene ID, in the order the index returns them.
        for (const Locus& l : answer.choices)
            ids.push_back(l.geneId);
        EXPECT_EQ(ids, c.choices) << c.text;
    }
    // Without the index, as before names existed.
    EXPECT_EQ(ReadLocus("TFC3", viewer.Genome()).problem, "Unknown chromosome or gene ID: TFC3");
}

TEST_F(NamesTest, ASharedNameChangesNothingUntilAGeneIsChosen) {
    Start(kNames);
    std::vector<Locus> choices;
    // A shared name returns the problem and fills choices, but it neither zooms nor reveals.
    EXPECT_EQ(viewer.GoToLocus("PAU8", &choices), "PAU8 is the name of 2 genes: choose one");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_TRUE(viewer.ZoomHistory().empty());
    EXPECT_EQ(host.reveals, 0);
    // The choice goes to its gene as its ID does.
    EXPECT_EQ(viewer.GoToGene(choices[1].geneId), "");
    EXPECT_EQ(viewer.ZoomHistory().size(), 1u);
    // Saved to show that going to the ID YBL001C lands on the same range the chosen gene gave; the
    // reveal count still rises to 2, though the view did not change.
    const std::int32_t first = viewer.First().Value();
    const std::int32_t last = viewer.Last().Value();
    EXPECT_EQ(viewer.GoToLocus("YBL001C"), "");
    EXPECT_EQ(viewer.First().Value(), first);
    EXPECT_EQ(viewer.Last().Value(), last);
    EXPECT_EQ(host.reveals, 2);
    EXPECT_EQ(viewer.GoToGene("ybl001c"), "");  // letter case ignored where no ID is exact
    EXPECT_EQ(viewer.GoToGene("nothing"), "Unknown gene ID: nothing");
}

TEST_F(NamesTest, CompletionsOfIdsAndNames) {
    Start(kNames);
    std::string got;
    // The prefix is trimmed and matched ignoring case. Each match carries its shown text,
    // chromosome and gene ID, a shared name gives one match per gene, and an empty prefix gives
    // none.
    for (const genome::GeneMatch& m : viewer.CompleteLocus(" ya"))
        got +=
            std::string(m.text) + "/" + std::string(m.chromosome) + "/" + std::string(m.id) + " ";
    EXPECT_EQ(got, "YAL001C/I/YAL001C YAL002W/I/YAL002W ");
    got.clear();
    for (const genome::GeneMatch& m : viewer.CompleteLocus("p"))
        got += std::string(m.text) + "/" + std::string(m.id) + " ";
    EXPECT_EQ(got, "PAU8/YAL001C PAU8/YBL001C ");
    EXPECT_TRUE(viewer.CompleteLocus("").empty());
}

// Start-up never reads the names file: a damaged one is told at its first use, once.
TEST_F(NamesTest, ADamagedNamesFileIsToldOnceAtItsFirstUse) {
    Start("YAL001C\tTFC3\tName\nGHOST\tBOO\tName\nYAL002W\n");
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(viewer.GoToLocus("tfc3"), "");
    const std::vector<std::string> told = {
        dir.Path() +
        "_data/gene_names:2: 'GHOST' is not a gene ID of _data/genes (and 1 more problem in the "
        "file); the rest of the file is used"};
    EXPECT_EQ(host.warnings, told);
    // The rejected line's name stays unknown, and a later completion adds no second warning.
    EXPECT_EQ(viewer.GoToLocus("boo"), "Unknown chromosome, gene ID or gene name: boo");
    viewer.CompleteLocus("t");
    EXPECT_EQ(host.warnings, told);
}

// The window's build on a thread of its own serves the first use; its problem is told then, once.
// A viewer that goes while the build runs waits for it.
TEST_F(NamesTest, APreparedIndexServesTheFirstUse) {
    Start("YAL001C\tTFC3\tName\nGHOST\tBOO\tName\n");
    // A second call starts no second build; the file's problem is told at the first look-up, not
    // here.
    viewer.PrepareGenes();
    viewer.PrepareGenes();  // one build
    EXPECT_EQ(viewer.GoToLocus("tfc3"), "");
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("'GHOST' is not a gene ID"), std::string::npos);
    viewer.PrepareGenes();  // built already: nothing to do
    EXPECT_EQ(viewer.CompleteLocus("tf").size(), 1u);
    EXPECT_EQ(host.warnings.size(), 1u);
    {
        // This viewer is destroyed right after PrepareGenes, so the test holds only if destruction
        // waits for the build to end.
        FakeHost other;
        Viewer gone{other, dir.Path(), "/x/corvane"};
        gone.FormCreate();
        gone.PrepareGenes();
    }
}

TEST_F(NamesTest, AGenomeWithoutNamesWorksAsBefore) {
    Start("");
    // Without names the message is the older one, while gene IDs are still matched ignoring case.
    EXPECT_EQ(viewer.GoToLocus("TFC3"), "Unknown chromosome or gene ID: TFC3");
    EXPECT_EQ(viewer.GoToLocus("yal001c"), "");
    EXPECT_EQ(viewer.CompleteLocus("YAL").size(), 2u);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(NamesTest, SearchesFindNamesAndTellHowEachLineWasFound) {
    Start(kNames);
    // Both rows of YBL001C are written to temp/temp.posn, with CRLF line ends.
    EXPECT_TRUE(viewer.QuickSearch("ecm15", 0x0000FF));
    EXPECT_EQ(ReadBytes(dir.Path() + "temp/temp.posn"),
              "#clRed\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "II\t500\t800\t+\tYBL001C\r\nII\t900\t950\t+\tYBL001C\r\n");
    const std::string pasted = "tfc3\nYAL002W\nnothing1\npau8\n";
    // Counting writes no file: tfc3 and pau8 count as found by name, YAL002W by ID, and nothing1
    // as not found. ListSearch must then give the same counts and write the file named by its last
    // argument.
    const selection::ListSearchCounts preview = viewer.CountListSearch(pasted);
    EXPECT_EQ(preview.Text(), "4 lines: 1 found by ID, 2 by name, 1 not found");
    EXPECT_FALSE(platform::FileExists(dir.Path() + "temp/mine.posn"));
    const selection::ListSearchCounts counts = viewer.ListSearch(pasted, 0x0000FF, "mine");
    EXPECT_EQ(counts.Text(), preview.Text());
    // Found genes are written first, and each line not found is noted after them.
    EXPECT_EQ(ReadBytes(dir.Path() + "temp/mine.posn"),
              "# clRed\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "I\t100\t900\t+\tYAL001C\r\nI\t1000\t1900\t-\tYAL002W\r\n"
              "II\t500\t800\t+\tYBL001C\r\n# nothing1 was not found!\r\n");
}

TEST_F(NamesTest, TheTooltipShowsAGenesFirstNameBesideItsId) {
    Start(kNames);
    dir.Write("t/genes.posn",
              "#clRed\nI\t100\t900\t+\tYAL001C\nI\t150\t160\t+\tunnamed\nI\t120\t900\t+\t12\n");
    viewer.TrackMenuClick({"t"}, "genes", "posn");
    std::optional<PointerRows> rows;
    // Scans down column 3, one pixel at a time, until some row lies under the pointer.
    for (int y = 0; y < 60 && !rows; ++y)
        rows = viewer.RowsAtPointer(3, y);
    ASSERT_TRUE(rows);
    const std::string text = PointerRowsText(*rows);
    // A gene that has a name shows it in brackets; a gene without one, such as unnamed, is shown
    // bare.
    EXPECT_NE(text.find("\tYAL001C (TFC3)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tunnamed\n"), std::string::npos) << text;
    // The rows themselves are the listing's, unchanged.
    for (const std::string& row : rows->rows)
        EXPECT_EQ(row.find("TFC3"), std::string::npos) << row;
}

}  // namespace
}  // namespace corvane::viewer
