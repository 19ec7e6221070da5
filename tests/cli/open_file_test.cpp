// --track-file: a file opened as it is is drawn and listed as the same rows imported into the
// genome folder, converted once into the cache and again when it changes; a file that cannot be
// opened is refused with its name and the reason.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "platform/fs.h"
#include "viewer/session.h"

namespace corvane::cli {
namespace {

// The cache folder of the test: XDG_CACHE_HOME set for the test's life, restored afterwards.
class OpenFileTest : public CliTest {
  protected:
    // Saves whether XDG_CACHE_HOME was set, and its value, before pointing it into the test's
    // folder, so the destructor can put back exactly what was there. Every conversion the tool
    // makes then lands under cache/corvane/opened.
    OpenFileTest() {
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            old_ = old;
        // old_ alone cannot tell an unset variable from one set to nothing, so hadOld_ records
        // which it was.
        hadOld_ = std::getenv("XDG_CACHE_HOME") != nullptr;
        cache = dir.Path() + "cache";
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    // Restores the variable if it was set and removes it otherwise, so later tests see the
    // environment they started with.
    ~OpenFileTest() override {
        if (hadOld_)
            ::setenv("XDG_CACHE_HOME", old_.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    // Runs a shell pipeline through bcftools, bgzip or samtools and fails the test on any nonzero
    // status, for instance when the tool is not installed.
    void Shell(const std::string& command) {
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Counts the conversions in the cache: each converted file leaves entries in the opened
    // folder, and those ending in ".key" are skipped so that one conversion counts once.
    std::vector<std::string> Conversions() const {
        std::vector<std::string> names;
        for (const std::string& name : platform::ListFolderNames(cache + "/corvane/opened"))
            if (!name.ends_with(".key"))
                names.push_back(name);
        return names;
    }
    std::string cache;

  private:
    std::string old_;
    bool hadOld_ = false;
};

// chr1 and chr3 are chromosomes of the fixture's genome, and ctgX is not, so its row is left out
// and named at conversion. The AF values give the freq track something to draw.
constexpr std::string_view kVcf =
    "##fileformat=VCFv4.2\n##contig=<ID=chr1,length=1000>\n##contig=<ID=chr3,length=2000>\n"
    "##contig=<ID=ctgX,length=100>\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
    "chr1\t100\trs1\tA\tG\t50\tPASS\tAF=0.25\n"
    "chr3\t700\trs2\tACGTACGTAC\tA\t50\tPASS\tAF=0.5\n"
    "chr3\t1500\trs3\tT\tC\t.\t.\tAF=0.875\n"
    "ctgX\t7\trs4\tT\tC\t.\t.\tAF=0.75\n";

// For each kind, the imported track gives the reference picture and listing. Each of the three
// encodings of the same VCF, opened with --track-file, must then match them byte for byte.
TEST_F(OpenFileTest, AnOpenedFileDrawsAndListsAsItsRowsImported) {
    const std::string F = dir.Path();
    const std::string vcf = dir.Write("in/v.vcf", kVcf);
    Shell("bcftools view -Ob -o " + F + "in/v.bcf " + vcf + " 2>/dev/null");
    Shell("bgzip -c " + vcf + " > " + F + "in/v.vcf.gz");
    for (const std::string kind : {"posn", "freq"}) {
        SCOPED_TRACE(kind);
        std::vector<std::string> value;
        // A freq track needs --value to pick the INFO field; the same words are passed to the
        // import and to each --track-file run, so both read AF.
        if (kind == "freq")
            value = {"--value", "AF"};
        std::vector<std::string> import = {"import", "track", F + "tracks/v." + kind,
                                           "--from", vcf,     "--force"};
        import.insert(import.end(), value.begin(), value.end());
        ASSERT_EQ(Cli(import).status, kOk);
        const Result byTrack = Cli(
            {"render", F, "-o", F + "track.png", "--width", "300", "--track", "tracks/v." + kind});
        ASSERT_EQ(byTrack.status, kOk) << byTrack.err;
        const Result listed = Cli({"list", F, "--chromosomes", "chr1,chr3", "--from", "1", "--to",
                                   "2000", "--track", "tracks/v." + kind});
        for (const std::string source : {"in/v.bcf", "in/v.vcf.gz", "in/v.vcf"}) {
            SCOPED_TRACE(source);
            std::vector<std::string> args = {"render",  F,     "-o",           F + "file.png",
                                             "--width", "300", "--track-file", F + source};
            args.insert(args.end(), value.begin(), value.end());
            const Result r = Cli(args);
            ASSERT_EQ(r.status, kOk) << r.err;
            // What did not match is said at the conversion, once.
            EXPECT_NE(r.err.find("'ctgX'"), std::string::npos) << r.err;
            EXPECT_EQ(ReadBytes(F + "file.png"), ReadBytes(F + "track.png"));
            // The second run finds the conversion in the cache, so it must say nothing, even
            // though the first run reported ctgX.
            const Result again = Cli(args);
            EXPECT_EQ(again.status, kOk);
            EXPECT_EQ(again.err, "");
            EXPECT_EQ(ReadBytes(F + "file.png"), ReadBytes(F + "track.png"));

            std::vector<std::string> list = {
                "list", F,      "--chromosomes", "chr1,chr3",    "--from",
                "1",    "--to", "2000",          "--track-file", F + source};
            list.insert(list.end(), value.begin(), value.end());
            const Result l = Cli(list);
            ASSERT_EQ(l.status, kOk) << l.err;
            // The same rows, titled by the file's name.
            const std::string name = source.substr(source.find('/') + 1);
            std::string expected = listed.out;
            expected.replace(expected.find("tracks\\v"), 8, name);
            EXPECT_EQ(l.out, expected);
        }
    }
    // Nothing was written into the genome folder but the imported tracks.
    EXPECT_EQ(platform::ListFolderNames(F + "tracks").size(), 4u);
}

// A session naming an opened file draws it as --track-file does: converted the first time,
// from the cache the next.
TEST_F(OpenFileTest, ASessionsOpenedFileDrawsAsTrackFileDrawsIt) {
    const std::string F = dir.Path();
    const std::string vcf = dir.Write("in/v.vcf", kVcf);
    // The session is built in code with one track entry made from the file, no second value, and
    // the same range and width as the --track-file render below.
    viewer::Session session;
    session.genomeFolder = F;
    session.tracks.push_back({map::TrackEntry::FromFile(vcf), std::nullopt});
    session.first = 1;
    session.last = 1000;
    session.mapWidth = 300;
    viewer::WriteSessionFile(session, F + "s.corvane");
    const Result byFile = Cli({"render", F, "-o", F + "file.png", "--width", "300", "--first", "1",
                               "--last", "1000", "--track-file", vcf});
    ASSERT_EQ(byFile.status, kOk) << byFile.err;
    // The first run converts the file and the second reads it from the cache; both must give the
    // picture --track-file drew.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Result r = Cli({"render", "--session", F + "s.corvane", "-o", F + "session.png"});
        ASSERT_EQ(r.status, kOk) << r.err;
        EXPECT_EQ(ReadBytes(F + "session.png"), ReadBytes(F + "file.png"));
    }
}

TEST_F(OpenFileTest, AnOpenedBamDrawsAsItsImportedReadDepth) {
    const std::string F = dir.Path();
    const std::string sam = dir.Write("in/reads.sam",
                                      "@SQ\tSN:chr1\tLN:1000\n@SQ\tSN:chr3\tLN:2000\n"
                                      "r1\t0\tchr1\t100\t60\t50M\t*\t0\t0\t*\t*\n"
                                      "r2\t0\tchr1\t120\t60\t50M\t*\t0\t0\t*\t*\n"
                                      "r3\t1024\tchr3\t500\t60\t80M\t*\t0\t0\t*\t*\n"
                                      "r4\t0\tchr3\t1500\t60\t30M\t*\t0\t0\t*\t*\n");
    // The reads are sorted and indexed before use. r3 carries the SAM duplicate flag 1024, and the
    // imported track and the opened file must treat it alike.
    Shell("samtools sort -o " + F + "in/reads.bam " + sam + " 2>/dev/null && samtools index " + F +
          "in/reads.bam");
    ASSERT_EQ(
        Cli({"import", "track", F + "tracks/reads.graph", "--from", F + "in/reads.bam"}).status,
        kOk);
    ASSERT_EQ(
        Cli({"render", F, "-o", F + "track.png", "--width", "300", "--track", "tracks/reads.graph"})
            .status,
        kOk);
    const Result r = Cli(
        {"render", F, "-o", F + "file.png", "--width", "300", "--track-file", F + "in/reads.bam"});
    ASSERT_EQ(r.status, kOk) << r.err;
    EXPECT_EQ(ReadBytes(F + "file.png"), ReadBytes(F + "track.png"));
}

// The rewrite changes the file's size and rows, so the cached conversion must not be used.
TEST_F(OpenFileTest, ARewrittenFileIsConvertedAgain) {
    const std::string F = dir.Path();
    const std::string bdg = dir.Write("in/c.bedgraph", "chr3\t0\t1000\t5\n");
    const std::vector<std::string> args = {"list", F,      "--chromosomes", "chr3", "--from", "1",
                                           "--to", "2000", "--track-file",  bdg};
    const Result first = Cli(args);
    ASSERT_EQ(first.status, kOk) << first.err;
    // The bedGraph's 0-based start becomes 1-based: 0 to 1000 lists from 1 to 1000, and below 10
    // to 20 lists from 11 to 20.
    EXPECT_NE(first.out.find("chr3\t1000\t1\t1000\t5\n"), std::string::npos) << first.out;
    EXPECT_EQ(Conversions().size(), 1u);
    // Rewritten with other rows (and another size): read again.
    std::filesystem::remove(bdg);
    dir.Write("in/c.bedgraph", "chr3\t10\t20\t7.5\nchr3\t30\t40\t1\n");
    const Result second = Cli(args);
    ASSERT_EQ(second.status, kOk) << second.err;
    EXPECT_NE(second.out.find("chr3\t10\t11\t20\t7.5\n"), std::string::npos) << second.out;
    // No value 5 is left, so no row of the old conversion leaks into the new listing.
    EXPECT_EQ(second.out.find("\t5\n"), std::string::npos) << second.out;
    // The old conversion stays beside the new one, so the count rises from 1 to 2.
    EXPECT_EQ(Conversions().size(), 2u);
}

TEST_F(OpenFileTest, AFileThatCannotBeOpenedIsRefusedWithItsNameAndNothingIsKept) {
    const std::string F = dir.Path();
    const std::string foreign = dir.Write("in/foreign.vcf",
                                          "##fileformat=VCFv4.2\n##contig=<ID=ctgX,length=100>\n#"
                                          "CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                                          "ctgX\t7\trs4\tT\tC\t.\t.\t.\n");
    // Taking the first 40 bytes of a real BCF gives a file that starts right and then stops,
    // unlike the empty file or plain text.
    const std::string cut = dir.Write("in/cut.bcf", "");
    Shell("bcftools view -Ob " + foreign + " 2>/dev/null | head -c 40 > " + cut);
    struct Case {
        std::string file;
        std::string reason;
    };
    // The cases are a missing file, a VCF whose only contig is unknown to the genome, a truncated
    // BCF, a text of no known format, and a folder.
    const std::vector<Case> cases = {
        {F + "in/missing.bw", "No such file"},
        {foreign, "could be converted"},
        {cut, "cut short"},
        {dir.Write("in/notes.txt", "hello\n"), "format is not known"},
        {F + "in", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Result r =
            Cli({"render", F, "-o", F + "x.png", "--width", "300", "--track-file", c.file});
        EXPECT_EQ(r.status, kFailure);
        // The message must name the file, matched by the part after its last '/', and give the
        // reason; no picture may be left behind.
        EXPECT_NE(r.err.find(c.file.substr(c.file.rfind('/') + 1)), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(platform::FileExists(F + "x.png"));
    }
    // No failed open may leave anything in the cache.
    EXPECT_TRUE(Conversions().empty());
    // --value with no --track-file is a usage mistake, not a failure.
    EXPECT_EQ(Cli({"render", F, "-o", F + "x.png", "--width", "300", "--value", "AF"}).status,
              kUsage);
}

}  // namespace
}  // namespace corvane::cli
