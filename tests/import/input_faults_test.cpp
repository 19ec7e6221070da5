// What track and genome import do with input that is not what it should be: lines too long to
// keep, fields that would flood or steer a terminal, numbers out of range, files of another kind,
// and sources that are pipes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "import/fixture.h"
#include "import/internal.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using testing::GenomeFolder;
using testing::Recorder;

// Header that each expected .posn track file begins with. The graph cases' expected bytes begin
// with only its first line.
constexpr std::string_view kPosnHead = "#clBlack\n# chromosome\tstart\tend\tstrand\tname\n";

// One import case. Its input is saved under the source name and imported to the destination inside
// the genome folder. The recorded problems, the summary and the written file are then checked
// against the expectations.
struct Fault {
    const char* name;
    const char* source;  // file name: the extension names the format
    const char* destination;
    std::string input;
    // Each entry gets the source path and ':' put in front before comparison, so '2: ...' means
    // the input's second line.
    std::vector<std::string> problems;  // "line: reason"
    std::string summary;                // TrackResult::Summary(); empty: not compared
    std::string written;                // the track file; empty: not compared
    // No case listed here sets this, so all of them use the defaults. Graph destinations still get
    // a Full range from the test loop.
    TrackOptions options = {};
};

std::vector<Fault> Faults() {
    // One byte over detail::kMaxLine, so the line is reported and skipped rather than read.
    const std::string longLine(detail::kMaxLine + 1, 'x');
    // Exactly kMaxLine bytes: the 9 bytes of the three leading fields and their tabs, plus
    // kMaxLine - 9 digits. The expected message's 1048567 bytes is 1048576 - 9, the value field
    // alone.
    const std::string atLimit = "chr1\t0\t5\t" + std::string(detail::kMaxLine - 9, '7');
    // Far under the line limit, so the row is read. Only the message shortens the value, to its
    // first 100 bytes.
    const std::string wideField(200000, 'w');
    std::string hugeAttribute = "chr1\t.\tgene\t1\t9\t.\t+\t.\tID=g1;Note=";
    // The prefix plus kMaxLine bytes of note puts the whole line past the limit. Gene g1 is
    // dropped and only g2 is written.
    hugeAttribute.append(detail::kMaxLine, 'n');
    // The first ten columns of a BLAST tabular row; each case appends its e-value and bit score as
    // the last two. The third column, 98, is the pident named in the 'nan' row's message.
    const std::string blastHead = "q1\tchr1\t98\t10\t0\t0\t1\t10\t100\t109\t";
    TrackOptions cdsx;
    cdsx.type = "CDSX";
    // In the expected track files each BED start comes out one higher while the end stays as
    // given. For example, input 'chr1 0 5 1' is written as 'chr1 1 5 1'.
    return {
        {"a line above the limit is skipped; the rows around it are read",
         "long.bedgraph",
         "T/long.graph",
         "chr1\t0\t5\t1\n" + longLine + "\nchr1\t5\t9\t2\n",
         {"2: a line above 1 MiB, skipped"},
         "2 rows written; skipped 1 malformed",
         "#clBlack\nchr1\t1\t5\t1\nchr1\t6\t9\t2\n"},
        {"a last line above the limit without a line end",
         "last.bed",
         "T/last.posn",
         "chr1\t0\t5\n" + longLine,
         {"2: a line above 1 MiB, skipped"},
         "",
         ""},
        {"a line of exactly the limit is read as a row (and its value shortened in the message)",
         "limit.bedgraph",
         "T/limit.graph",
         atLimit + "\nchr1\t5\t9\t2\n",
         {"1: value '" + std::string(100, '7') + "... (1048567 bytes)' is not a number"},
         "1 row written; skipped 1 malformed",
         ""},
        {"an annotation line with an attribute above the limit",
         "big.gff3",
         "T/big.posn",
         "##gff-version 3\n" + hugeAttribute + "\nchr1\t.\tgene\t3\t4\t.\t-\t.\tID=g2\n",
         {"2: a line above 1 MiB, skipped"},
         "",
         std::string(kPosnHead) + "chr1\t3\t4\t-\tg2\n"},
        {"control bytes of a field are shown escaped",
         "ctl.bedgraph",
         "T/ctl.graph",
         "chr1\t0\t5\t\x1b]0;owned\x07\nchr1\t5\t9\t2\n",
         {"1: value '\\x1B]0;owned\\x07' is not a number"},
         "",
         ""},
        {"a wide field is shortened in the message",
         "wide.bedgraph",
         "T/wide.graph",
         "chr1\t0\t5\t" + wideField + "\nchr1\t5\t9\t2\n",
         {"1: value '" + std::string(100, 'w') + "... (200000 bytes)' is not a number"},
         "",
         ""},
        {"an unknown chromosome's name is shortened and escaped in the summary",
         "names.bed",
         "T/names.posn",
         std::string(300, 'c') + "\t0\t5\nchr\x1b"
                                 "c\t0\t5\nchr1\t0\t5\n",
         {},
         "1 row written; skipped 2 on unknown chromosomes (" + std::string(100, 'c') +
             "... (300 bytes) 1, chr\\x1Bc 1)",
         ""},
        {"wig step=0",
         "z.wig",
         "T/z.graph",
         "fixedStep chrom=chr1 start=1 step=0\n5\n6\nvariableStep chrom=chr1\n10 4\n",
         {"1: a fixedStep line needs chrom=, start= (from 1) and whole numbers from 1 for step= "
          "and span=",
          "2: a data line under a step line that could not be read",
          "3: a data line under a step line that could not be read"},
         "",
         ""},
        {"BLAST e-values below 0 and too large for a number; one too small is 0",
         "e.m8",
         "T/e.blast",
         blastHead + "-1\t50\n" + blastHead + "1e400\t50\n" + blastHead + "nan\t50\n" + blastHead +
             "0\t50\n" + blastHead + "1e-400\t50\n",
         {"1: evalue '-1' is below 0", "2: evalue '1e400' is too large for a number",
          "3: pident '98', evalue 'nan' or bitscore '50' is not a number"},
         "2 rows written; skipped 3 malformed",
         ""},
        {"a negative start of an annotation is below 1",
         "neg.gff3",
         "T/neg.posn",
         "chr1\t.\tgene\t-5\t9\t.\t+\t.\tID=g1\nchr1\t.\tgene\t1\t-9\t.\t+\t.\tID=g2\n"
         "chr1\t.\tgene\tfive\t9\t.\t+\t.\tID=g3\nchr1\t.\tgene\t1\t9\t.\t+\t.\tID=g4\n",
         {"1: start '-5' is below 1", "2: end '-9' is below 1",
          "3: start 'five' or end '9' is not a whole number"},
         "",
         ""},
        {"a negative BED start is below 0",
         "neg.bed",
         "T/neg.posn",
         "chr1\t-5\t9\nchr1\t0\t9\n",
         {"1: start '-5' is below 0"},
         "",
         ""},
        {"rows past the chromosome's end are written and counted",
         "end.bedgraph",
         "T/end.graph",
         "chr1\t99990\t100000\t1\nchr1\t99995\t100005\t2\nscaffold_3\t2500\t2600\t3\n",
         {},
         "3 rows written (2 rows reach past their chromosome's end, where nothing is drawn)",
         ""},
        {"BLAST rows past the end are counted only when their e-value lets them be drawn",
         "end.m8",
         "T/end.blast",
         "q1\tchr1\t98\t10\t0\t0\t1\t10\t99995\t100009\t1e-20\t50\n"
         "q2\tchr1\t98\t10\t0\t0\t1\t10\t99995\t100009\t5\t50\n",
         {},
         "2 rows written (1 row reaches past its chromosome's end, where nothing is drawn)",
         ""},
        {"a BED file read as bedGraph hints at BED",
         "genes.bedgraph",
         "T/genes.graph",
         "chr1\t0\t5\tgeneA\t0\t+\nchr1\t5\t9\tgeneB\t0\t-\nchr1\t9\t12\t3\n",
         {"1: value 'geneA' is not a number", "2: value 'geneB' is not a number"},
         "1 row written; skipped 2 malformed; the fourth column is a name: import as BED?",
         ""},
        {"a CR inside a line would split the written row",
         "cr.bed",
         "T/cr.posn",
         "chr1\t0\t5\ta\rb\nchr1\t0\t5\tok\r\n",
         {"1: a CR inside the line, which would end the row where it is written"},
         "",
         std::string(kPosnHead) + "chr1\t1\t5\t.\tok\n"},
        {"a byte-order mark before the first row",
         "bom.bed",
         "T/bom.posn",
         "\xEF\xBB\xBF"
         "chr1\t0\t5\n",
         {},
         "1 row written",
         std::string(kPosnHead) + "chr1\t1\t5\n"},
    };
}

// Each case gets its own genome folder and recorder, so no file or problem from an earlier case
// reaches the next.
TEST(ImportFaults, EachFaultIsReportedWithItsLineAndTheRestIsRead) {
    for (const Fault& c : Faults()) {
        SCOPED_TRACE(c.name);
        GenomeFolder g;
        // Write returns the path the input was saved to, which is also the prefix the recorder
        // puts on each problem.
        const std::string source = g.dir.Write(c.source, c.input);
        Recorder r;
        // The graph cases check what is read, not the range chosen: the file's own range keeps
        // header 2 out of the bytes they compare.
        TrackOptions options = c.options;
        // Only a range the case left at Default is replaced, so a case that picks its own range
        // keeps it.
        if (std::string_view(c.destination).ends_with(".graph") &&
            options.range == TrackOptions::Range::Default)
            options.range = TrackOptions::Range::Full;
        const TrackResult result = ImportTrack(g.program + c.destination, source, options, r);
        // Builds 'source:line: reason' strings, such as '<path>/long.bedgraph:2: a line above 1
        // MiB, skipped'. These are compared with the recorder's problems in order.
        std::vector<std::string> expected;
        for (const std::string& p : c.problems)
            expected.push_back(source + ":" + p);
        EXPECT_EQ(r.problems, expected);
        if (!c.summary.empty()) {
            // The range a graph was given is said in its own part of the summary, left out here.
            std::string summary = result.Summary();
            // Cuts from '; range' up to the next '; ', or to the end. So 'A; range R; B' becomes
            // 'A; B' and 'A; range R' becomes 'A'. The search starts at at + 2 to step past the ';
            // ' that opens the range part.
            if (const std::size_t at = summary.find("; range "); at != std::string::npos) {
                const std::size_t next = summary.find("; ", at + 2);
                summary.erase(at, next == std::string::npos ? std::string::npos : next - at);
            }
            EXPECT_EQ(summary, c.summary);
        }
        // An empty expectation leaves the track file unchecked. The path is read under the same
        // program folder the import wrote to.
        if (!c.written.empty()) {
            EXPECT_EQ(ReadBytes(g.program + c.destination), c.written);
        }
    }
}

// Inputs that stop the import with one message and leave no file.
TEST(ImportFaults, FilesOfAnotherKindAndAbsentTypesAreRefusedWithTheirCause) {
    // The refusal cases share one folder. After each case, the loop checks that the destination's
    // T folder was never created.
    GenomeFolder g;
    std::string binary =
        "\x7f"
        "ELF\x02\x01\x01";
    // NUL bytes are followed by 2000 well-formed BED rows. The file is still refused as a whole,
    // so none of the valid rows behind the NULs is imported.
    binary.append(1000, '\0');
    for (int i = 0; i < 2000; ++i)
        binary += "chr1\t0\t5\n";
    TrackOptions cdsx;
    cdsx.type = "CDSX";
    struct Refusal {
        const char* name;
        std::string source;
        TrackOptions options;
        std::string message;
    };
    // The same bytes are saved under a .bed name here and under no extension below. Both are
    // refused for their content, whatever the name says.
    const std::string program = g.dir.Write("ls.bed", binary);
    // Holds only gene and mRNA rows, which the expected CDSX message lists in that order.
    const std::string gff = g.dir.Write(
        "a.gff3", "chr1\t.\tgene\t1\t9\t.\t+\t.\tID=g1\nchr1\t.\tmRNA\t1\t9\t.\t+\t.\tID=m1\n");
    const std::string unnamed = g.dir.Write("ls", binary);
    const std::vector<Refusal> refusals = {
        {"a program",
         program,
         {},
         "\"" + program + "\" is not a text file (it holds NUL bytes); nothing was read from it"},
        {"a program whose name tells no format",
         unnamed,
         {},
         "\"" + unnamed + "\" is not a text file (it holds NUL bytes); nothing was read from it"},
        {"a type no feature has", gff, cdsx,
         "No feature of \"" + gff +
             "\" has the type 'CDSX'; nothing was written (the types there: gene, mRNA)"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        Recorder r;
        try {
            // Reaching the next line means the import returned instead of throwing, which fails
            // the case.
            ImportTrack(g.program + "T/x.posn", c.source, c.options, r);
            ADD_FAILURE() << "imported";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A refusal is a single thrown Error, not recorded problems, and it must leave no T folder
        // behind.
        EXPECT_TRUE(r.problems.empty());
        EXPECT_FALSE(platform::FolderExists(g.program + "T"));
    }
}

TEST(ImportFaults, GenomeFastaWithAByteOrderMarkOrAControlledHeader) {
    GenomeFolder g;
    GenomeOptions o;
    // The byte-order mark is skipped and the name ends at the blank, so 'desc' is dropped. The two
    // sequence lines add up to 4 + 2 = 6 bases, hence 'chrA=6'.
    o.fasta = g.dir.Write("bom.fa", "\xEF\xBB\xBF>chrA desc\nACGT\nAC\n");
    Recorder r;
    const GenomeResult result = ImportGenome(g.dir.Path() + "N", o, r);
    EXPECT_EQ(result.sequences, 1u);
    EXPECT_EQ(ReadBytes(g.dir.Path() + "N/_data/chromosomes"), "chrA=6\n");

    o.fasta = g.dir.Write("ctl.fa", ">chr\x1b[2J\x1b]0;t\x07\nACGT\n");
    try {
        ImportGenome(g.dir.Path() + "M", o, r);
        ADD_FAILURE() << "imported";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  o.fasta +
                      ":1: record 1 'chr\\x1B[2J\\x1B]0;t\\x07': the name holds a control "
                      "character; nothing was written");
    }
    // The length argument 10 keeps the two embedded NUL bytes, which a plain C-string constructor
    // would stop at.
    o.fasta = g.dir.Write("bin.fa", std::string(">a\n\0\0ACGT\n", 10));
    EXPECT_THROW(ImportGenome(g.dir.Path() + "M", o, r), Error);
    // Neither refused import under M left a folder in place.
    EXPECT_FALSE(platform::FolderExists(g.dir.Path() + "M"));
}

// A named pipe is read once, as a stream, plain or compressed: with its format named, the rows
// come through.
TEST(ImportFaults, APipeIsReadAsAStream) {
    GenomeFolder g;
    const std::string fifo = g.dir.Path() + "rows";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it. So the writer runs on its own
    // thread and is joined only after ImportTrack has read to the end.
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        // 50000 one-base rows on chr1 with values 0 to 6, all valid. So rows must equal the count
        // and no problem may be recorded.
        for (int i = 0; i < 50000; ++i)
            out << "chr1\t" << i << '\t' << i + 1 << '\t' << i % 7 << '\n';
    });
    TrackOptions o;
    // A pipe needs its format named. Without one, the last call of this test is refused.
    o.format = Format::BedGraph;
    Recorder r;
    const TrackResult result = ImportTrack(g.program + "T/p.graph", fifo, o, r);
    writer.join();
    EXPECT_EQ(result.rows, 50000u);
    EXPECT_TRUE(r.problems.empty());
    // A compressed stream is found by its first bytes, which stay in the pipe for the reader.
    std::string rows;
    for (int i = 0; i < 20000; ++i)
        rows += "chr2\t" + std::to_string(i) + "\t" + std::to_string(i + 1) + "\t1.5\n";
    testing::WriteGzip(g.dir.Path() + "rows.gz", rows);
    const std::string gz = ReadBytes(g.dir.Path() + "rows.gz");
    // The temporary stream writes the whole gzip file and closes at the end of the statement,
    // which gives the reader its end of stream.
    std::thread gzWriter([&] { std::ofstream(fifo, std::ios::binary) << gz; });
    // The same BedGraph format is given. The compression is not named; it is found from the
    // stream's bytes.
    const TrackResult unpacked = ImportTrack(g.program + "T/z.graph", fifo, o, r);
    gzWriter.join();
    EXPECT_EQ(unpacked.rows, 20000u);
    EXPECT_TRUE(r.problems.empty());
    // Without a format, nothing is read from it: a pipe cannot be looked at twice.
    try {
        // No writer is started for this call, so it can only return by refusing before any read
        // waits on the pipe.
        ImportTrack(g.program + "T/q.graph", fifo, {}, r);
        ADD_FAILURE() << "imported";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("a pipe is read only once: name it"),
                  std::string::npos)
            << e.what();
    }
}

TEST(ImportFaults, TheCommandLineShowsTheFirstProblemsAndCountsTheRest) {
    GenomeFolder g;
    std::string rows = "chr1\t0\t5\t1\n";
    for (int i = 0; i < 25; ++i)
        rows += "chr1\t0\t5\tname" + std::to_string(i) + "\n";
    const std::string source = g.dir.Write("c.bedgraph", rows);
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::Run(
        std::vector<std::string>{"import", "track", g.program + "T/c.graph", "--from", source}, out,
        err);
    // Malformed lines do not fail the command: it still exits with 0.
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    std::istringstream in(err.str());
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // The first 20 problems are printed one per line and the other 25 - 20 = 5 are folded into one
    // count line, 21 lines in all.
    ASSERT_EQ(lines.size(), 21u) << err.str();
    EXPECT_EQ(lines[0], source + ":2: value 'name0' is not a number");
    EXPECT_EQ(lines[19], source + ":21: value 'name19' is not a number");
    EXPECT_EQ(lines[20], "... and 5 more malformed lines");
    // The BED hint goes to standard output with the summary, not to the error stream.
    EXPECT_NE(out.str().find("the fourth column is a name: import as BED?"), std::string::npos);

    // --evalue takes what the rows take.
    for (const char* e : {"-1", "1e400", "nan"}) {
        std::ostringstream o2;
        std::ostringstream e2;
        EXPECT_EQ(cli::Run(std::vector<std::string>{"import", "track", g.program + "T/b.blast",
                                                    "--from", source, "--evalue", e},
                           o2, e2),
                  1)
            << e;
    }
}

}  // namespace
}  // namespace corvane::import
