/*
 * Tests the genome loader against data files written into a program folder set up by GenomeFolder.
 * The chromosome and colour tables are read into a Genome, and names are resolved both by the
 * Genome's linear search and by ChromosomeLookup. Gene lines are then handed out to per-chromosome
 * lists, and those lists and a report are written back to the stats folder. Most tests write the
 * data files, load them (chromosomes before anything that resolves names), then inspect the Genome
 * or the written bytes. The linear ChromosomeNumber serves as the reference answer for the faster
 * lookup, and write failures must leave earlier files untouched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "genome/fixture.h"
#include "genome/genome.h"
#include "platform/error.h"

namespace corvane::genome {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::string_literals;
using testing::ErrorOf;
using testing::GeneLines;
using testing::GenomeFolder;
using testing::UpToNul;
namespace fs = std::filesystem;

TEST(FoldersTest, DerivesWorkingFoldersWithTrailingSlash) {
    // Both spellings of the program folder must give identical folders, so a missing trailing
    // slash is added before the subfolder names are appended.
    for (const std::string program : {"/opt/genome/", "/opt/genome"}) {
        const Folders f = Folders::For(program);
        EXPECT_EQ(f.program, "/opt/genome/");
        EXPECT_EQ(f.data, "/opt/genome/_data/");
        EXPECT_EQ(f.temp, "/opt/genome/temp/");
        EXPECT_EQ(f.stats, "/opt/genome/_stats/");
        EXPECT_EQ(f.seqs, "/opt/genome/_seqs/");
    }
}

// CRLF ends are stripped and lines of blanks are dropped. The table gets a "#" placeholder at
// position 0, so chromosome n is table line n, and the index pairs each name with that 1-based
// number. The span 13000 is the first multiple of 1000 above the longest length, 12000.
TEST(LoadChromosomesTest, DropsBlankLinesAndNumbersTheRest) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "chrA=1500\r\n\r\n   \r\nchrB=12000\r\n");
    Genome g;
    EXPECT_EQ(LoadChromosomes(g, folder.folders()), 13000);
    EXPECT_EQ(g.chromosomeCount, 2);
    EXPECT_THAT(g.chromosomeTable.Lines(), ElementsAre("#", "chrA=1500", "chrB=12000"));
    EXPECT_THAT(g.chromosomeIndex.Lines(), ElementsAre("chrA=1", "chrB=2"));
    EXPECT_EQ(g.genomeSpan, 13000);
}

TEST(LoadChromosomesTest, BlankMeansOnlyCodesUpTo32AndKeptLinesStayUntrimmed) {
    GenomeFolder folder;
    // CR-only line ends, a line of control bytes including NUL, a line with a byte above 32.
    folder.WriteData("chromosomes", "\t c1=10 \r\x01\x00\x1f \r\x7f\r \tc2=20\r\r"s);
    // A line counts as blank only when every byte is 32 or less, NUL included, so the control-byte
    // line is dropped. The line holding byte 127 is kept as a chromosome with no '=' and therefore
    // the empty name ("=2"). Kept lines keep their blanks, and an index name is everything before
    // the first '='.
    Genome g;
    LoadChromosomes(g, folder.folders());
    EXPECT_THAT(g.chromosomeTable.Lines(), ElementsAre("#", "\t c1=10 ", "\x7f", " \tc2=20"));
    EXPECT_EQ(g.chromosomeCount, 3);
    EXPECT_THAT(g.chromosomeIndex.Lines(), ElementsAre("\t c1=1", "=2", " \tc2=3"));
}

// The span lies strictly above the longest length: 5000 gives 6000, and 4999 gives 5000. Zero,
// negative or unreadable lengths leave the minimum of 1000. For 2147483000 the next multiple,
// 2147484000, exceeds the 32-bit range, so the span saturates at the maximum.
TEST(LoadChromosomesTest, GenomeSpanIsNextMultipleOfThousandAboveLongest) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::string file;
        std::int32_t span;
    } cases[] = {
        {"a=5000\n", 6000},
        {"a=5001\n", 6000},
        {"a=4999\n", 5000},
        {"a=999\nb=0\n", 1000},
        {"", 1000},
        {"\n \n", 1000},
        {"a=-5000\n", 1000},  // negative lengths never raise the span
        {"a=x\nb=12abc\n", 1000},
        {"a=100\nb=7200\nc=300\n", 8000},
        {"a=$FFFFFFFF\n", 1000},  // the 32-bit pattern -1
        {"a=2147482999\n", 2147483000},
        // No multiple of 1000 above these fits 32 bits: the span stays at the largest value.
        {"a=2147483000\n", kMax},
        {"a=2147483647\n", kMax},
        {"a=99999999999\n", 1000},  // does not fit: not an integer, length 0
    };
    for (const Case& c : cases) {
        GenomeFolder folder;
        folder.WriteData("chromosomes", c.file);
        Genome g;
        EXPECT_EQ(LoadChromosomes(g, folder.folders()), c.span) << c.file;
        EXPECT_EQ(g.genomeSpan, c.span) << c.file;
    }
}

// The value after the first '=' is read as a 32-bit integer. A leading blank, a sign and
// hexadecimal in "$" or "0x" form are accepted ($2BC = 2*256 + 11*16 + 12 = 700). Trailing text,
// exponent form, a second '=', an empty value or anything outside the 32-bit range read as 0,
// while -2147483648 still fits.
TEST(LoadChromosomesTest, NamesAndLengthsFollowTheFirstEqualsSign) {
    struct Case {
        std::string line;
        std::string name;
        std::int32_t length;
    } cases[] = {
        {"chrC = 700", "chrC ", 700},  // blank kept in the name, accepted before the digits
        {"chrC=700 ", "chrC", 0},      // anything after the digits: unreadable
        {"chrC=+700", "chrC", 700},
        {"chrC=-700", "chrC", -700},
        {"chrC=$2BC", "chrC", 700},
        {"chrC=0x2bc", "chrC", 700},
        {"chrC=7e2", "chrC", 0},
        {"chrC=1=2", "chrC", 0},  // the value is everything after the first '='
        {"chrC==700", "chrC", 0},
        {"chrC=", "chrC", 0},
        {"chrC=2147483648", "chrC", 0},
        {"chrC=-2147483648", "chrC", std::numeric_limits<std::int32_t>::min()},
        {"=700", "", 700},
        {"chrC", "", 0},  // no '=': empty name, and no line with the empty name
    };
    for (const Case& c : cases) {
        GenomeFolder folder;
        folder.WriteData("chromosomes", c.line + "\n");
        Genome g;
        LoadChromosomes(g, folder.folders());
        // Each case writes a single line, so chromosome 1 is the line under test, and
        // ChromosomeLookup must report the same length as the Genome itself.
        ASSERT_EQ(g.chromosomeCount, 1) << c.line;
        EXPECT_EQ(g.ChromosomeName(1), c.name) << c.line;
        EXPECT_EQ(g.ChromosomeLength(1), c.length) << c.line;
        EXPECT_EQ(g.chromosomeIndex[0], c.name + "=1") << c.line;
        EXPECT_EQ(ChromosomeLookup(g).Length(1), c.length) << c.line;
    }
}

// Lengths too large for the map are named, so that an empty block is explained; every other
// line says nothing here (check explains them).
TEST(UnusableLengthsMessageTest, NamesChromosomesLongerThanTheMapCanUse) {
    // The message opens with a singular or plural head, then lists "name (value as written)"
    // pairs.
    const std::string one =
        "This chromosome is longer than 2147483647 nt, the longest length the map can use, so it "
        "is drawn without a backbone: ";
    const std::string many =
        "These chromosomes are longer than 2147483647 nt, the longest length the map can use, so "
        "they are drawn without a backbone: ";
    // Twelve oversized names exceed the ten the message lists, so the last two are only counted as
    // "and 2 more".
    std::string twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += "s" + std::to_string(i) + "=3000000000\n";
    // A 1000-byte name is cut to its first 100 bytes, followed by "..." and its full byte count.
    const std::string longName(1000, 'n');
    // Names are compared ignoring case, and only the first line of a name counts, so BIG=5 and the
    // later big line add nothing. Values above the 32-bit maximum qualify even with leading blanks
    // and a sign, while large negative values do not. The value is quoted exactly as written.
    struct Case {
        std::string file;
        std::optional<std::string> message;
    } cases[] = {
        {"chr1=2147483647\nchr2=-2147483648\nchr3=12k\nchr4=0\nchr5\n", std::nullopt},
        {"chr1=1000\nbig=2147483648\n", one + "big (2147483648)"},
        {"big=3000000000\nhuge=  +99999999999\nBIG=5\nbig=4000000000\nneg=-3000000000\n",
         many + "big (3000000000), huge (  +99999999999)"},
        {"big=5\nBIG=3000000000\n", std::nullopt},  // the first line of a name gives its length
        {twelve, many + "s1 (3000000000), s2 (3000000000), s3 (3000000000), s4 (3000000000), s5 "
                        "(3000000000), s6 (3000000000), s7 (3000000000), s8 (3000000000), s9 "
                        "(3000000000), s10 (3000000000) and 2 more"},
        {longName + "=3000000000\n", one + std::string(100, 'n') + "... (1000 bytes) (3000000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 80));
        GenomeFolder folder;
        folder.WriteData("chromosomes", c.file);
        const Genome g = folder.Load();
        EXPECT_EQ(UnusableLengthsMessage(g), c.message);
    }
}

TEST(LoadChromosomesTest, LineWithoutEqualsTakesTheLengthOfTheEmptyName) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "chr1=100\nscaffold\n=4321\n");
    Genome g;
    LoadChromosomes(g, folder.folders());
    EXPECT_THAT(g.chromosomeIndex.Lines(), ElementsAre("chr1=1", "=2", "=3"));
    EXPECT_EQ(g.ChromosomeLength(2), 4321);
    EXPECT_EQ(g.ChromosomeLength(3), 4321);
    EXPECT_EQ(g.genomeSpan, 5000);
    // Only the empty name finds it, and that names chromosome 2 first.
    EXPECT_EQ(g.ChromosomeNumber(""), 2);
    EXPECT_EQ(g.ChromosomeNumber("scaffold"), 0);
}

// Names are compared ignoring case, and the first line wins for both number and length. CHR1
// resolves to 1, ChromosomeLength(2) gives 100, and 9000 never reaches the span. A trailing blank
// makes a different name.
TEST(LoadChromosomesTest, DuplicateNamesYieldTheFirstNumberAndLength) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "chr1=100\nCHR1=9000\nchr2=50\n");
    Genome g;
    LoadChromosomes(g, folder.folders());
    EXPECT_EQ(g.chromosomeCount, 3);
    EXPECT_THAT(g.chromosomeIndex.Lines(), ElementsAre("chr1=1", "CHR1=2", "chr2=3"));
    EXPECT_EQ(g.ChromosomeNumber("CHR1"), 1);
    EXPECT_EQ(g.ChromosomeNumber("Chr1"), 1);
    EXPECT_EQ(g.ChromosomeLength(2), 100);
    EXPECT_EQ(g.genomeSpan, 1000);  // 9000 is never found under its name
    EXPECT_EQ(g.ChromosomeNumber("chr3"), 0);
    EXPECT_EQ(g.ChromosomeNumber("chr1 "), 0);
}

// ReadChromosomeTable yields exactly the lines LoadChromosomes stores. ChromosomeLineName and
// ChromosomeLineLength parse one line on its own, so table[2] gives 9000 while ChromosomeLength(2)
// goes through the name and gives 100.
TEST(ReadChromosomeTableTest, GivesTheLinesLoadChromosomesKeepsAndEachLinesParts) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "chr1=100\r\n\r\nCHR1=9000\nscaffold\n=12\n");
    const text::TextList table = ReadChromosomeTable(folder.folders());
    EXPECT_THAT(table.Lines(), ElementsAre("#", "chr1=100", "CHR1=9000", "scaffold", "=12"));
    Genome g;
    LoadChromosomes(g, folder.folders());
    EXPECT_EQ(table.Lines(), g.chromosomeTable.Lines());
    // A line's own parts, not the first line of its name as ChromosomeLength takes.
    EXPECT_EQ(ChromosomeLineName(table[2]), "CHR1");
    EXPECT_EQ(ChromosomeLineLength(table[2]), 9000);
    EXPECT_EQ(g.ChromosomeLength(2), 100);
    EXPECT_EQ(ChromosomeLineName(table[3]), "");
    EXPECT_EQ(ChromosomeLineLength(table[3]), 0);
    EXPECT_EQ(ChromosomeLineName(table[4]), "");
    EXPECT_EQ(ChromosomeLineLength(table[4]), 12);
}

// The plain read's message is a prefix of the load's message, which appends a hint about importing
// a genome.
TEST(ReadChromosomeTableTest, MissingFileFailsWithoutTheImportHint) {
    GenomeFolder folder;
    const std::string read = ErrorOf([&] { ReadChromosomeTable(folder.folders()); });
    Genome g;
    const std::string loaded = ErrorOf([&] { LoadChromosomes(g, folder.folders()); });
    EXPECT_THAT(read,
                StartsWith("Cannot open file \"" + folder.folders().data + "chromosomes\". "));
    EXPECT_THAT(read, ::testing::Not(HasSubstr("import")));
    EXPECT_THAT(loaded, StartsWith(read));
    EXPECT_THAT(loaded, HasSubstr("To import a genome"));
}

TEST(LoadChromosomesTest, MissingFileFailsWithCannotOpen) {
    GenomeFolder folder;
    Genome g;
    EXPECT_THAT(ErrorOf([&] { LoadChromosomes(g, folder.folders()); }),
                StartsWith("Cannot open file \"" + folder.folders().data + "chromosomes\". "));
}

// A missing colours file throws. Once present, every line is kept verbatim with CRLF stripped,
// blank lines included, unlike the chromosome table.
TEST(LoadColoursTest, KeepsEveryLineAndFailsWhenMissing) {
    GenomeFolder folder;
    Genome g;
    EXPECT_THROW(LoadColours(g, folder.folders()), Error);
    folder.WriteData("colors", "up=clRed\r\nno alias here\n\nhit=$0080FF");
    LoadColours(g, folder.folders());
    EXPECT_THAT(g.colourTable.Lines(), ElementsAre("up=clRed", "no alias here", "", "hit=$0080FF"));
}

TEST(ChromosomeLookupTest, AgreesWithTheLinearLookup) {
    GenomeFolder folder;
    // The file mixes case variants, a name with a trailing blank, a line without '=', an empty
    // name, a byte above 127 and a second '=' (whose name is just "x").
    folder.WriteData("chromosomes",
                     "chr1=100\nCHR1=200\nChr2 =300\nplain\n=77\nchr\xC4=5\nx=y=9\nchr2=8\n");
    Genome g;
    LoadChromosomes(g, folder.folders());
    const ChromosomeLookup lookup(g);
    // Repeated names exercise the remembered last answer.
    for (std::string_view name :
         {"chr1", "chr1", "CHR1", "chr2", "Chr2 ", "chr2 ", "CHR2", "", "plain", "chr\xC4",
          "chr\xE4", "x", "x=y", "chr1=100", "#", "chr1", "chr9", "", "CHR2 "}) {
        EXPECT_EQ(lookup.Number(name), g.ChromosomeNumber(name)) << name;
    }
    // The range runs one past each end, so out-of-range numbers must also give matching answers.
    for (int n = -1; n <= g.chromosomeCount + 1; ++n) {
        EXPECT_EQ(lookup.Length(n), g.ChromosomeLength(n)) << n;
    }
    EXPECT_EQ(lookup.Number("cHr2 "), 3);
    EXPECT_EQ(lookup.Number("chr2"), 8);
}

// Every byte value at places before, on and after the boundaries of eight-byte words, in names
// of every length up to 20, looked up as written, in either case, with its case partner (bit 5
// flipped, which is a letter's other case and any other byte's different byte), with bit 7
// flipped, shortened and lengthened: the answers are the linear search's. Names that match each
// other ignoring case are in the file too, so the first of them must win.
TEST(ChromosomeLookupTest, AgreesWithTheLinearLookupForEveryByteAndLength) {
    const std::string letters = "abcdEFGHijklMNOPqrsT";
    std::vector<std::string> names;
    for (std::size_t n = 0; n <= letters.size(); ++n)
        names.push_back(letters.substr(0, n));
    // Newline, carriage return and '=' are left out because they would end the line or the name.
    // This yields 21 prefixes plus 252 bytes at 7 offsets, 1785 names in all.
    for (int b = 1; b < 256; ++b) {
        if (b == '\n' || b == '\r' || b == '=')
            continue;
        // Offsets 7, 8, 9 and 15, 16 sit on either side of eight-byte word boundaries.
        for (const std::size_t at : {0, 3, 7, 8, 9, 15, 16}) {
            std::string name = letters.substr(0, at);
            name.push_back(static_cast<char>(b));
            name += "Q";
            names.push_back(name);
        }
    }
    std::string file;
    for (std::size_t i = 0; i < names.size(); ++i)
        file += names[i] + "=" + std::to_string(i + 1) + "\n";
    GenomeFolder folder;
    folder.WriteData("chromosomes", file);
    Genome g;
    LoadChromosomes(g, folder.folders());
    const ChromosomeLookup lookup(g);
    // Converts case for ASCII letters only; bytes above 127 pass through unchanged.
    const auto cased = [](std::string s, bool upper) {
        for (char& c : s) {
            if (upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
            if (!upper && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        }
        return s;
    };
    int found = 0;
    for (const std::string& name : names) {
        std::vector<std::string> asked = {name, cased(name, true), cased(name, false), name + "q",
                                          name + "\xC1"};
        if (!name.empty()) {
            asked.push_back(name.substr(0, name.size() - 1));
            for (const char flip : {'\x20', '\x80'}) {
                std::string other = name;
                // The flip lands on the second-last byte, or the only byte of a one-byte name, so
                // the trailing 'Q' usually stays and the change sits inside the name.
                other[other.size() > 1 ? other.size() - 2 : 0] ^= flip;
                asked.push_back(other);
            }
        }
        for (const std::string& a : asked) {
            const int expected = g.ChromosomeNumber(a);
            ASSERT_EQ(lookup.Number(a), expected) << "name of " << a.size() << " bytes: " << a;
            found += expected != 0 ? 1 : 0;
            // Whichever chromosome came before, also the one before a later line of the name.
            const int own = static_cast<int>(&name - names.data()) + 1;
            // NumberAfter takes a hint about the previous answer. Whatever the hint is, including
            // -1 and out-of-range numbers, the result must equal the plain search.
            for (const int previous : {-1, 0, own - 1, own, g.chromosomeCount}) {
                ASSERT_EQ(lookup.NumberAfter(previous, a), expected)
                    << "after " << previous << ", name of " << a.size() << " bytes: " << a;
            }
        }
    }
    // Guards against a vacuous pass in which no asked name was ever found.
    EXPECT_GT(found, 0);
}

// A genome of many scaffolds: every name is found in any case, and names beside them are not.
TEST(ChromosomeLookupTest, FindsEveryOneOfManyNames) {
    // With 100000 names, "Scaffold_" + n + "0" is itself the name of chromosome 10*i when that
    // does not exceed the count. For example, i = 42 gives 420, and i = 10001 gives 0.
    const int count = 100'000;
    std::string file;
    for (int i = 1; i <= count; ++i)
        file += "Scaffold_" + std::to_string(i) + "=1000\n";
    GenomeFolder folder;
    folder.WriteData("chromosomes", file);
    Genome g;
    LoadChromosomes(g, folder.folders());
    const ChromosomeLookup lookup(g);
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(lookup.Number("Scaffold_" + n), i);
        ASSERT_EQ(lookup.Number("sCAFFOLD_" + n), i);
        ASSERT_EQ(lookup.Number("Scaffold_" + n + "0"), i * 10 <= count ? i * 10 : 0);
        ASSERT_EQ(lookup.Number("Scaffold-" + n), 0);
        ASSERT_EQ(lookup.NumberAfter(i - 1, "SCAFFOLD_" + n), i);
        ASSERT_EQ(lookup.NumberAfter(i - 1, "Scaffold_" + n + "0"), i * 10 <= count ? i * 10 : 0);
    }
}

TEST(LoadGeneTableTest, OptionalFileIsKeptVerbatim) {
    GenomeFolder folder;
    Genome g;
    // A missing genes file returns false rather than throwing, and the table stays empty.
    EXPECT_FALSE(LoadGeneTable(g, folder.folders()));
    EXPECT_TRUE(g.geneTable.Empty());
    // The table keeps comments, blank lines and extra fields verbatim; only the CRLF is stripped.
    folder.WriteData("genes", "# comment\n\nchr1\t1\t2\t+\tfg1\textra\r\n");
    EXPECT_TRUE(LoadGeneTable(g, folder.folders()));
    EXPECT_THAT(g.geneTable.Lines(), ElementsAre("# comment", "", "chr1\t1\t2\t+\tfg1\textra"));
}

// Fields are split on runs of tabs, leading tabs are ignored, and a line needs at least five
// fields. The first field is matched against names ignoring case. Comments, unknown names, a name
// with a blank, '=' or NUL, and blank-separated lines are dropped. Binary bytes after the name and
// a 6 MiB field are accepted, but a line of just a name and one field is not.
TEST(DistributeGenesTest, SortsLinesToTheirChromosomesAndIgnoresTheRest) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "chrA=1000\nchrB=2000\n");
    const std::string huge(6 * 1024 * 1024, 'x');
    const std::vector<std::string> lines = {
        "chrA\t1\t10\t+\tfg1",
        "CHRA\t2\t20\t-\tfg2",
        "chra\t3\t\t30\t+\tfg3",  // double tab: still five fields
        "chrB\t4\t40\t+\tfg4\tproduct\twith\tmore\tfields",
        "\tchrB\t5\t50\t+\tfg5",  // leading tab ignored
        "chrA\t6\t+\tfg6",        // a missing column: four fields
        "#chrA\t7\t70\t+\tfg7",   // comment
        "",
        "chrC\t8\t80\t+\tfg8",     // unknown chromosome
        "chrA \t9\t90\t+\tfg9",    // the blank belongs to the name
        "chrA=1000\t1\t2\t+\tfg",  // not a name either
        "chrA 1 10 + fg10",        // blanks do not separate
        "chrA\t\t\t\t",            // one field
        "chrA\0\t1\t2\t+\tnul"s,
        "chrB\t1\t2\t+\tfg\0bin\xff"s,
        "chrB\t" + huge + "\t1\t+\tbig",
        "chrB\t" + huge,
        " chrA\t1\t2\t+\tfg11",
    };
    std::string file;
    for (const std::string& l : lines)
        file += l + "\r";  // CR-only line ends
    folder.WriteData("genes", file);

    const Genome g = folder.Load();
    // The gene table keeps all 18 lines, including the empty one.
    EXPECT_EQ(g.geneTable.Count(), static_cast<int>(lines.size()));
    EXPECT_THAT(g.chromosomeGeneLists[1].Lines(), ElementsAre(lines[0], lines[1], lines[2]));
    EXPECT_THAT(g.chromosomeGeneLists[2].Lines(),
                ElementsAre(lines[3], lines[4], lines[14], lines[15]));
    EXPECT_TRUE(g.chromosomeGeneLists[0].Empty());
    for (int n = 3; n <= kMaxGeneLists; ++n)
        EXPECT_TRUE(g.chromosomeGeneLists[n].Empty()) << n;
}

// The sample is the gene at zero-based index count/2 on the first numbered chromosome that has
// genes. {1,2,7} gives c1 at 1/2 = 0, "c1g0". {0,7,1} gives c2 at 7/2 = 3, "c2g3". No genes gives
// nullopt.
TEST(DistributeGenesTest, SampleIdentifierIsTheMiddleGeneOfTheFirstChromosomeWithGenes) {
    struct Case {
        std::vector<int> counts;  // genes per chromosome 1, 2, 3
        std::optional<std::string> sample;
    } cases[] = {
        {{1, 2, 7}, "c1g0"}, {{0, 7, 1}, "c2g3"},       {{2, 0, 0}, "c1g1"},
        {{0, 0, 4}, "c3g2"}, {{0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        GenomeFolder folder;
        folder.WriteData("chromosomes", "c1=100\nc2=100\nc3=100\n");
        std::string genes = "# header\n";
        for (int n = 1; n <= 3; ++n) {
            const std::string name = "c" + std::to_string(n);
            genes += GeneLines(name, c.counts[static_cast<std::size_t>(n - 1)], name + "g");
        }
        folder.WriteData("genes", genes);
        // Preset to "unset", so a nullopt result proves Load cleared it.
        std::optional<std::string> sample = "unset";
        folder.Load(&sample);
        EXPECT_EQ(sample, c.sample) << c.counts[0] << c.counts[1] << c.counts[2];
    }
}

TEST(DistributeGenesTest, RedistributingDoesNotDuplicate) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "c1=100\n");
    folder.WriteData("genes", GeneLines("c1", 3));
    Genome g = folder.Load();
    // Distributing a second time must replace the lists: 3 genes, not 6.
    DistributeGenes(g);
    EXPECT_EQ(g.chromosomeGeneLists[1].Count(), 3);
}

// A genome of 205 chromosomes c1..c205 with two genes on c1, c200, c201 and c205.
class ManyChromosomesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string chromosomes, genes;
        for (int n = 1; n <= 205; ++n)
            chromosomes += "c" + std::to_string(n) + "=1000\n";
        for (int n : {205, 1, 201, 200})
            genes += GeneLines("c" + std::to_string(n), 2);
        folder.WriteData("chromosomes", chromosomes);
        folder.WriteData("genes", genes);
        g = folder.Load(&sample);
    }
    GenomeFolder folder;
    Genome g;
    std::optional<std::string> sample;
};

// Chromosomes 201 and 205 resolve by name, but their genes go to no list; those lines still stay
// in the gene table, 8 in all.
TEST_F(ManyChromosomesTest, GenesBeyondChromosome200AreIgnored) {
    EXPECT_EQ(g.chromosomeCount, 205);
    EXPECT_EQ(g.ChromosomeNumber("c205"), 205);
    EXPECT_EQ(g.chromosomeGeneLists[1].Count(), 2);
    EXPECT_EQ(g.chromosomeGeneLists[200].Count(), 2);
    // c1 is the first chromosome by number with genes, though c205's lines come first in the file.
    // With two genes the middle index is 2/2 = 1.
    EXPECT_EQ(sample, "g1");
    // Nothing spilled past the last gene list into the tables beside it.
    EXPECT_TRUE(g.colourTable.Empty());
    EXPECT_EQ(g.geneTable.Count(), 8);

    WriteGeneListFiles(g, folder.folders());
    WriteGenomeStats(g, folder.folders());
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(folder.folders().stats)) {
        written.push_back(e.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    // Only chromosomes holding genes get a gene file and a report row.
    EXPECT_THAT(written, ElementsAre("c1.genes.txt", "c200.genes.txt", "stats"));
    EXPECT_EQ(folder.Stats("stats"),
              "### chrom length #genes bp/gene\r\n"
              "  1   c1    1000    2   500\r\n"
              "200 c200    1000    2   500\r\n"
              "\r\n");
}

// Each list is written as-is with CRLF line ends, in a file named after the chromosome, trailing
// blank included. A longer existing file is fully replaced. Chromosomes without genes get no file,
// nor does the "a=b=100" line even though list 3 holds its gene. chr5 gets a file despite its
// unreadable length.
TEST(WriteGeneListFilesTest, WritesEachListVerbatimWithCrLf) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "chr1=5000\nnogenes=100\na=b=100\nchr4 =70\nchr5=x\n");
    folder.WriteData("genes",
                     "chr1\t1\t2\t+\tfg1\tdesc with blanks\n"
                     "chr4 \t3\t4\t-\tfg2\n"
                     "a\t5\t6\t+\tfg3\n"
                     "chr1\t7\t\t8\t-\tfg4\r\n"
                     "chr5\t9\t10\t+\tfg5");
    folder.dir().Write("_stats/chr1.genes.txt", "old content that is longer than the new\n");
    const Genome g = folder.Load();
    ASSERT_EQ(g.chromosomeGeneLists[3].Count(), 1);  // a=b=100 has genes but three fields

    WriteGeneListFiles(g, folder.folders());
    EXPECT_EQ(folder.Stats("chr1.genes.txt"),
              "chr1\t1\t2\t+\tfg1\tdesc with blanks\r\nchr1\t7\t\t8\t-\tfg4\r\n");
    EXPECT_EQ(folder.Stats("chr4 .genes.txt"), "chr4 \t3\t4\t-\tfg2\r\n");
    EXPECT_EQ(folder.Stats("chr5.genes.txt"), "chr5\t9\t10\t+\tfg5\r\n");
    EXPECT_FALSE(fs::exists(folder.folders().stats + "nogenes.genes.txt"));
    EXPECT_FALSE(fs::exists(folder.folders().stats + "a.genes.txt"));
    EXPECT_EQ(
        std::distance(fs::directory_iterator(folder.folders().stats), fs::directory_iterator()), 3);
}

// Each bad name belongs to the middle chromosome. The file for "first" is written, the error
// quotes the full path, and "last" is never written.
TEST(WriteGeneListFilesTest, UnsafeNamesFailAndStopTheRemainingFiles) {
    for (const std::string& bad :
         {"../up"s, "sub/dir"s, "back\\slash"s, "."s, ".."s, "nul\0byte"s, "/abs"s}) {
        GenomeFolder folder;
        folder.dir().MakeDir("_stats/sub");  // a plain writer would succeed here
        folder.WriteData("chromosomes", "first=100\n" + bad + "=100\nlast=100\n");
        folder.WriteData("genes", GeneLines("first", 1) + GeneLines(bad, 1) + GeneLines("last", 1));
        const Genome g = folder.Load();
        ASSERT_EQ(g.chromosomeGeneLists[2].Count(), 1);
        const std::string path = folder.folders().stats + bad + ".genes.txt";
        EXPECT_THAT(ErrorOf([&] { WriteGeneListFiles(g, folder.folders()); }),
                    StartsWith(UpToNul("Cannot create file \"" + path + "\". ")))
            << bad;
        EXPECT_TRUE(fs::exists(folder.folders().stats + "first.genes.txt")) << bad;
        EXPECT_FALSE(fs::exists(folder.folders().stats + "last.genes.txt")) << bad;
        // Nothing was written anywhere else in the program folder.
        int files = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder.dir().Path())) {
            files += e.is_regular_file() ? 1 : 0;
        }
        // Exactly three regular files remain in the program folder, so nothing escaped the stats
        // folder.
        EXPECT_EQ(files, 3) << bad;  // chromosomes, genes, first.genes.txt
    }
}

TEST(WriteGeneListFilesTest, SystemRefusalFailsWithTheSystemReason) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "chr1=100\nchr2=100\n");
    folder.WriteData("genes", GeneLines("chr1", 1) + GeneLines("chr2", 1));
    const Genome g = folder.Load();

    // The target is an existing folder: refused even to a privileged user.
    folder.dir().MakeDir("_stats/chr1.genes.txt/inside");
    EXPECT_THAT(
        ErrorOf([&] { WriteGeneListFiles(g, folder.folders()); }),
        StartsWith("Cannot create file \"" + folder.folders().stats + "chr1.genes.txt\". "));
    EXPECT_TRUE(fs::is_directory(folder.folders().stats + "chr1.genes.txt/inside"));
    EXPECT_FALSE(fs::exists(folder.folders().stats + "chr2.genes.txt"));

    // The stats folder does not exist.
    fs::remove_all(folder.folders().stats);
    EXPECT_THROW(WriteGeneListFiles(g, folder.folders()), Error);
    EXPECT_FALSE(fs::exists(folder.folders().stats));
}

// Writes beyond a file size limit fail with EFBIG for every user, root included.
class FileSizeLimit {
  public:
    // The old limits are saved before only the soft limit is changed. SIGXFSZ is ignored, so an
    // oversized write returns an error instead of terminating the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit first, then the previous SIGXFSZ handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(WriteFilesTest, FailedWriteLeavesTheOldFilesIntact) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "chr1=4000\n");
    folder.WriteData("genes", GeneLines("chr1", 40));
    folder.dir().Write("_stats/chr1.genes.txt", "old genes\r\n");
    folder.dir().Write("_stats/stats", "old report\r\n");
    Genome g = folder.Load();
    {
        // The 16-byte limit is smaller than either new file, so both writers must fail.
        const FileSizeLimit limit(16);
        EXPECT_THROW(WriteGeneListFiles(g, folder.folders()), Error);
        EXPECT_THROW(WriteGenomeStats(g, folder.folders()), Error);
    }
    // The old contents survive, so neither writer replaces the target until its own write has
    // fully succeeded.
    EXPECT_EQ(folder.Stats("chr1.genes.txt"), "old genes\r\n");
    EXPECT_EQ(folder.Stats("stats"), "old report\r\n");
    EXPECT_EQ(
        std::distance(fs::directory_iterator(folder.folders().stats), fs::directory_iterator()),
        2);  // no temporary file left behind
}

}  // namespace
}  // namespace corvane::genome
