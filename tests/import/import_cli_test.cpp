// corvane-cli import: exit statuses, messages, and a converted track drawn as a hand-written one.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "import/fixture.h"
#include "platform/fs.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using testing::GenomeFolder;

// One run of the command line: its exit status and all it wrote to standard output and standard
// error.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Calls cli::Run directly with string streams in place of the console. args starts at the command
// word, "import" or "render", with no program name.
Outcome Cli(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::Run(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(ImportCli, ExitStatusesAndMessages) {
    GenomeFolder g;
    const std::string bed = g.dir.Write("a.bed", "chr1\t0\t10\tn\nbad\nchrQ\t0\t1\n");
    const std::string dest = g.program + "Mine/a.posn";
    struct Call {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string errHas;
    };
    // Usage errors all exit with status 1, name the faulty argument and point to --help. Failures
    // of the import itself, further down, exit with 2.
    const std::vector<Call> usage = {
        {"nothing to import", {"import"}, 1, "missing 'genome' or 'track'"},
        {"unknown what", {"import", "gene", "x"}, 1, "import what?"},
        {"missing --from", {"import", "track", dest}, 1, "missing required option --from"},
        {"unknown --format",
         {"import", "track", dest, "--from", bed, "--format", "xls"},
         1,
         "--format 'xls'"},
        {"bad colour",
         {"import", "track", dest, "--from", bed, "--colour", "reddish"},
         1,
         "--colour 'reddish' is not a colour"},
        {"bad e-value",
         {"import", "track", dest, "--from", bed, "--evalue", "small"},
         1,
         "--evalue 'small'"},
        {"mapping quality not a number",
         {"import", "track", dest, "--from", bed, "--min-mapq", "high"},
         1,
         "--min-mapq 'high' is not a mapping quality from 0 to 255"},
        {"mapping quality too high",
         {"import", "track", dest, "--from", bed, "--min-mapq", "256"},
         1,
         "--min-mapq '256'"},
        {"region ending before its start",
         {"import", "track", dest, "--from", bed, "--region", "chr1:20-10"},
         1,
         "--region 'chr1:20-10' is none of CHR, CHR:FIRST-LAST or CHR:FIRST-"},
        {"read filters for a genome",
         {"import", "genome", g.program, "--fasta", "f", "--keep-duplicates"},
         1,
         "--keep-duplicates does not go with import genome"},
        {"genome without --fasta", {"import", "genome", g.program}, 1, "--fasta"},
        {"two annotations",
         {"import", "genome", g.program, "--fasta", "f", "--gff3", "a", "--gtf", "b"},
         1,
         "one annotation"},
        {"track options for a genome",
         {"import", "genome", g.program, "--fasta", "f", "--from", bed},
         1,
         "--from does not go with import genome"},
    };
    for (const Call& c : usage) {
        SCOPED_TRACE(c.name);
        const Outcome o = Cli(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.errHas), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("Try 'corvane-cli import --help'"), std::string::npos);
    }
    // No usage error reached the import, since the destination folder Mine was never made.
    EXPECT_FALSE(platform::FolderExists(g.program + "Mine"));

    // --colour hits becomes the first header "#hits". The BED start 0 becomes 1, and a row with no
    // strand column gets strand '.'.
    const Outcome ok = Cli({"import", "track", dest, "--from", bed, "--colour", "hits"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    // A malformed row is reported on standard error as file:line, yet the run still succeeds with
    // status 0.
    EXPECT_EQ(ok.err, bed + ":2: a BED row has at least 3 columns: chromosome, start, end\n");
    EXPECT_EQ(ok.out,
              dest + ": 1 row written; skipped 1 malformed, 1 on unknown chromosomes (chrQ 1)\n");
    EXPECT_EQ(ReadBytes(dest),
              "#hits\n# chromosome\tstart\tend\tstrand\tname\nchr1\t1\t10\t.\tn\n");

    // An existing destination is refused with status 2, not replaced.
    const Outcome again = Cli({"import", "track", dest, "--from", bed});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("exists already"), std::string::npos);

    // A source with no convertible row writes nothing, so no empty track file is left behind.
    const std::string none = g.dir.Write("none.bed", "bad\n");
    const Outcome empty = Cli({"import", "track", g.program + "Mine/b.posn", "--from", none});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("could be converted; nothing was written"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(g.program + "Mine/b.posn"));

    // A region is for an indexed BAM or CRAM only.
    const Outcome region =
        Cli({"import", "track", g.program + "Mine/c.posn", "--from", bed, "--region", "chr1"});
    EXPECT_EQ(region.status, 2);
    EXPECT_NE(region.err.find("Only a BAM or CRAM file with its index"), std::string::npos)
        << region.err;

    // A record name holding '/' is refused, with the record named by position and name, and the
    // genome folder N is not created.
    const std::string fa = g.dir.Write("n.fa", ">x/y\nACGT\n");
    const Outcome refused = Cli({"import", "genome", g.dir.Path() + "N", "--fasta", fa});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("record 1 'x/y'"), std::string::npos) << refused.err;
    EXPECT_FALSE(platform::FolderExists(g.dir.Path() + "N"));

    const std::string good = g.dir.Write("g.fa", ">c1\nACGT\n");
    const Outcome genome = Cli({"import", "genome", g.dir.Path() + "N", "--fasta", good});
    EXPECT_EQ(genome.status, 0) << genome.err;
    // For ">c1 ACGT" the summary counts 1 sequence and 4 bases and names the new _data folder.
    EXPECT_EQ(genome.out, "1 sequence, 4 bases, 0 genes written to " + g.dir.Path() + "N/_data/\n");
}

// What comes in draws exactly as the same rows written by hand, through the map redraw.
TEST(ImportCli, ConvertedTracksDrawAsHandWrittenOnes) {
    GenomeFolder g;
    struct Pair {
        const char* source;
        std::string input;
        const char* converted;
        const char* handWritten;
        std::string rows;
    };
    // Each pair holds a source and the rows its import should produce, written by hand. bedGraph
    // and BED starts shift to 1-based (0 to 1, 999 to 1000), and viewLimits=0:10 becomes "#min 0
    // max 10". The BLAST hit's subject runs from 20000 down to 100, so it is written as 100 to
    // 20000 on the '-' strand.
    const std::vector<Pair> pairs = {
        {"c.bedgraph",
         "track type=bedGraph viewLimits=0:10\nchr1\t0\t20000\t2.5\n"
         "chr1\t20000\t60000\t10\nchr2\t999\t30000\t7\n",
         "Imp/c.graph", "Hand/c.graph",
         "#clBlack\n#min\t0\tmax\t10\nchr1\t1\t20000\t2.5\nchr1\t20001\t60000\t10\n"
         "chr2\t1000\t30000\t7\n"},
        {"b.bed", "chr1\t0\t5000\tg1\t0\t+\nchr2\t100\t40000\tg2\t0\t-\n", "Imp/b.posn",
         "Hand/b.posn", "#clBlack\nchr1\t1\t5000\t+\tg1\nchr2\t101\t40000\t-\tg2\n"},
        {"h.m8", "q\tchr2\t99\t10\t0\t0\t1\t10\t20000\t100\t1e-20\t50\n", "Imp/h.blast",
         "Hand/h.blast", "#clBlack\n#1e-10\nchr2\t100\t20000\t-\tq\t99\t1e-20\t50\n"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.source);
        const std::string source = g.dir.Write(p.source, p.input);
        ASSERT_EQ(Cli({"import", "track", g.program + p.converted, "--from", source}).status, 0);
        g.dir.Write(std::string("G/") + p.handWritten, p.rows);
        // Renders the genome at width 800 into out, adding --track only when a track is given, and
        // returns the picture's bytes for a byte-for-byte comparison.
        auto render = [&](const char* track, const char* out) {
            std::vector<std::string> args = {"render",           g.program, "-o",
                                             g.dir.Path() + out, "--width", "800"};
            if (track != nullptr) {
                args.push_back("--track");
                args.push_back(track);
            }
            const Outcome o = Cli(args);
            EXPECT_EQ(o.status, 0) << o.err;
            return ReadBytes(g.dir.Path() + out);
        };
        const std::string converted = render(p.converted, "imp.bmp");
        EXPECT_EQ(converted, render(p.handWritten, "hand.bmp"));
        // The lane holds something: not the picture of an empty lane.
        g.dir.Write("G/Hand/empty.posn", "#clBlack\n");
        // The empty track holds only the colour header, so this check fails if neither track drew
        // any row.
        EXPECT_NE(converted, render("Hand/empty.posn", "empty.bmp"));
    }
}

}  // namespace
}  // namespace corvane::import
