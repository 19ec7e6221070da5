// Chromosome names as other tools spell them: the rules of a look-up, the usual aliases, and an
// aliases file that is damaged in places.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genome/aliases.h"
#include "genome/fixture.h"
#include "genome/genome.h"

namespace corvane::genome {
namespace {

using testing::GenomeFolder;
using Rules = ChromosomeNames::Rules;

// The chromosome a name finds, or "-".
std::string Found(const ChromosomeNames& names, std::string_view name, Rules rules = Rules::All) {
    const int index = names.Find(name, rules);
    return index < 0 ? "-" : names.Name(index);
}

TEST(ChromosomeNamesTest, ExactThenIgnoringCaseThenAliasesThenChrPrefix) {
    ChromosomeNames names({"I", "IV", "Mito", "chrX", "scaffold_1", "SCAFFOLD_1", "2"});
    EXPECT_FALSE(names.AddAliases("# chromosome\talias\nMito\tchrM\tM\tMT\nIV\tchr4\n\n"));
    struct Case {
        const char* name;
        Rules rules;
        const char* expected;
    };
    const Case cases[] = {
        {"IV", Rules::Exact, "IV"},
        {"iv", Rules::Exact, "-"},
        {"iv", Rules::IgnoringCase, "IV"},
        {"SCAFFOLD_1", Rules::All, "SCAFFOLD_1"},  // exact before the first of equal names
        {"Scaffold_1", Rules::All, "scaffold_1"},  // ignoring case: the first
        {"chrM", Rules::IgnoringCase, "-"},
        {"chrM", Rules::All, "Mito"},
        {"CHRM", Rules::All, "Mito"},
        {"MT", Rules::All, "Mito"},
        {"chr4", Rules::All, "IV"},
        {"chrIV", Rules::All, "IV"},  // "chr" removed
        {"CHRiv", Rules::All, "IV"},
        {"X", Rules::All, "chrX"},  // "chr" added
        {"chr2", Rules::All, "2"},
        {"chr", Rules::All, "-"},
        {"V", Rules::All, "-"},
        {"chrY", Rules::All, "-"},
        {"", Rules::All, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(names, c.name, c.rules), c.expected) << c.name;
}

// Lines that cannot be used are skipped and the first is told with how many more; the rest
// serves.
TEST(ChromosomeNamesTest, ADamagedAliasesFileIsToldOnceAndTheRestUsed) {
    ChromosomeNames names({"I", "IV", "Mito"});
    const auto problem = names.AddAliases(
        "Mito\tchrM\n"
        "lonely\n"
        "chrZ\tZ\n"
        "IV\tI\n"
        "IV\tchrm\n"
        "I   chr1   one\n"
        "IV\tiv\n"
        "bad\x1b]0;title\x07\tx\n");
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->line, 2u);
    EXPECT_EQ(problem->reason,
              "a line needs a chromosome's name, then a TAB and another name for it (and 4 more "
              "problems in the file); the rest of the file is used");
    EXPECT_EQ(Found(names, "chrM"), "Mito");
    EXPECT_EQ(Found(names, "one"), "I");
    EXPECT_EQ(Found(names, "chr1"), "I");
    EXPECT_EQ(Found(names, "Z"), "-");

    // Each reason, control bytes of the file escaped.
    const std::vector<std::pair<std::string, std::string>> single = {
        {"chrZ\tZ\n", "'chrZ' is not a chromosome of _data/chromosomes"},
        {"IV\tI\n", "'I' is the name of the chromosome 'I'"},
        {"Mito\tM\nIV\tm\n", "'m' is an alias of 'Mito' already"},
        {"bad\x1b]0;t\x07!\tx\n", "'bad\\x1B]0;t\\x07!' is not a chromosome of _data/chromosomes"},
    };
    for (const auto& [text, reason] : single) {
        ChromosomeNames fresh({"I", "IV", "Mito"});
        const auto p = fresh.AddAliases(text);
        ASSERT_TRUE(p) << text;
        EXPECT_EQ(p->reason, reason + "; the rest of the file is used");
    }
}

TEST(UsualAliasesTest, ChrFormsAndTheOrganellesNamesWithoutClashes) {
    auto text = [](std::vector<std::string> names) {
        std::string out;
        for (const auto& [index, alias] : UsualAliases(names))
            out += names[static_cast<std::size_t>(index)] + ">" + alias + " ";
        return out;
    };
    // Yeast as Ensembl names it.
    EXPECT_EQ(text({"I", "IV", "Mito"}),
              "I>chrI IV>chrIV Mito>chrMito Mito>M Mito>MT Mito>chrM Mito>chrMT "
              "Mito>mitochondrion ");
    // As UCSC names it: the prefix goes, the mitochondrion's other names come.
    EXPECT_EQ(text({"chrI", "chrM", "chrPt"}),
              "chrI>I chrM>M chrM>MT chrM>chrMT chrM>Mito chrM>mitochondrion chrPt>Pt "
              "chrPt>chrC chrPt>chloroplast ");
    // A name that is a chromosome's is no alias; one two chromosomes would share is left out.
    EXPECT_EQ(text({"1", "chr1", "M", "MT"}), "");
}

// Loaded with the genome: the file's aliases and the chr rule; without the file, the chr rule;
// a damaged file gives one message naming the file and line.
TEST(LoadAliasesTest, TheGenomeFindsChromosomesByTheirAliases) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "I=100\nIV=400\nMito=80\n");
    Genome g = folder.Load();
    EXPECT_EQ(LoadAliases(g, folder.folders()), std::nullopt);
    EXPECT_EQ(g.FindChromosome("chrIV"), 2);
    EXPECT_EQ(g.FindChromosome("chrM"), 0);

    folder.WriteData("aliases", "Mito\tchrM\nnone\tx\n");
    g = folder.Load();
    EXPECT_EQ(g.FindChromosome("chrM"), 0) << "aliases are read by LoadAliases";
    EXPECT_EQ(LoadAliases(g, folder.folders()),
              folder.folders().data +
                  "aliases:2: 'none' is not a chromosome of _data/chromosomes; the rest of the "
                  "file is used");
    EXPECT_EQ(g.FindChromosome("chrM"), 3);
    EXPECT_EQ(g.FindChromosome("mito"), 3);
    EXPECT_EQ(g.FindChromosome("chrM", Rules::IgnoringCase), 0);
}

}  // namespace
}  // namespace corvane::genome
