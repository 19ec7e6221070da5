// The chromosome-line check against the loader: each problem the check names has the effect it
// names once the file is loaded.

#include "genome/check.h"

#include <gtest/gtest.h>

#include "genome/fixture.h"
#include "genome/genome.h"

namespace corvane::genome {
namespace {

// Each row is checked twice: CheckChromosomesText must name exactly the listed problems, and
// loading the same text must give the listed lengths and blocks. A message that describes an
// effect the loader does not have fails here.
TEST(CheckChromosomes, ProblemsAndTheirEffectOnTheBlocks) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> problems;  // "line: reason"
        // Per block 1..n: its length as loaded (0 or less: no backbone) and the block that a
        // track row naming it is drawn in.
        std::vector<std::pair<std::int32_t, int>> blocks;
    };
    const std::vector<Row> rows = {
        {"clean", "chr1=100\r\n\r\nchr2=$20\n", {}, {{100, 1}, {32, 2}}},
        {"no '='",
         "chr1=100\nchr2 200\n",
         {"2: no '=' between name and length: block 2 has no name and no backbone"},
         {{100, 1}, {0, 0}}},
        {"length not an integer",
         "chr1=100 \nchr2=2e3\n",
         {"1: length '100 ' is not an integer: block 1 has no backbone",
          "2: length '2e3' is not an integer: block 2 has no backbone"},
         {{0, 1}, {0, 2}}},
        {"length too long for the map",
         "chr1=2147483648\nchr2= +99999999999\nchr3=-2147483649\n",
         {"1: length '2147483648' is above 2147483647, the longest length the map can use: block "
          "1 has no backbone",
          "2: length ' +99999999999' is above 2147483647, the longest length the map can use: "
          "block 2 has no backbone",
          "3: length '-2147483649' is not an integer: block 3 has no backbone"},
         {{0, 1}, {0, 2}, {0, 3}}},
        {"length not above 0",
         "chr1=0\nchr2=-5\n",
         {"1: length 0 is not above 0: block 1 has no backbone",
          "2: length -5 is not above 0: block 2 has no backbone"},
         {{0, 1}, {-5, 2}}},
        {"name twice",
         "chr1=100\n\nCHR1=300\nchr2=50\n",
         {"3: the name 'CHR1' is also on line 1: block 2 takes that line's length, and the "
          "tracks' rows of this name are drawn in that line's block"},
         {{100, 1}, {100, 1}, {50, 3}}},
        {"control bytes shown escaped",
         "chr\t1=x\x01\n",
         {"1: length 'x\\x01' is not an integer: block 1 has no backbone"},
         {{0, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> got;
        for (const LineProblem& p : CheckChromosomesText(row.text))
            got.push_back(std::to_string(p.line) + ": " + p.reason);
        EXPECT_EQ(got, row.problems);

        // Each row gets a fresh folder, so one row's chromosomes file cannot leak into the next.
        testing::GenomeFolder folder;
        folder.WriteData("chromosomes", row.text);
        const Genome g = folder.Load();
        const ChromosomeLookup lookup(g);
        // ASSERT stops the row here, because the loop below indexes row.blocks by block number and
        // would read past its end if the counts differed.
        ASSERT_EQ(g.chromosomeCount, static_cast<int>(row.blocks.size()));
        for (int n = 1; n <= g.chromosomeCount; ++n) {
            const auto& [length, block] = row.blocks[static_cast<std::size_t>(n - 1)];
            EXPECT_EQ(lookup.Length(n), length) << "block " << n;
            const std::string_view name = g.ChromosomeName(n);
            // A block loaded without a name has nothing to look up, so the check expects 0 for it
            // without calling Number.
            EXPECT_EQ(name.empty() ? 0 : lookup.Number(name), block) << "block " << n;
        }
    }
}

}  // namespace
}  // namespace corvane::genome
