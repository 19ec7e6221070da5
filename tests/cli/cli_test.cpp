// corvane-cli as a whole, run in the test process and as its own executable: exit statuses and
// messages of every subcommand, help, byte-order marks, folders without a genome.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_fixture.h"
#include "common/bmp_reader.h"
#include "common/testing.h"
#include "platform/fs.h"
#include "selection/search.h"

namespace corvane::cli {
namespace {

// Table-driven: each row gives a command line, the status it must end with, its whole standard
// error and whether the picture file `out` exists afterwards. Rows with kUsage are rejected
// arguments, and none of them writes the picture; rows with kFailure are problems found while
// running.
TEST_F(CliTest, FailuresAndTheirStatuses) {
    // bad.expr's only row has a colour field that is no integer, which fails a render; notes.txt
    // has a name that --track refuses for its extension.
    dir.Write("tracks/bad.expr", "chr1\t1\t2\tnocolour\n");
    dir.Write("tracks/notes.txt", "chr1\t1\t2\n");
    // A folder with no _data/chromosomes, for the row that expects the import hint.
    TempDir empty;
    const std::string F = dir.Path();
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;  // the whole standard error
        // Only the gone.posn and GENES.POSN rows expect a picture: a missing track file is
        // reported on standard error, yet the map is still drawn and the status stays kOk.
        bool written;
    };
    // Every usage error of render ends with this hint line after its own message.
    const std::string tryRender = "Try 'corvane-cli render --help' for more information.\n";
    // Some rows aim -o at another path (map.jpg, no/such/map.png), yet `written` is still checked
    // against `out`, which must stay absent for them.
    const std::vector<Row> rows = {
        {{},
         kUsage,
         "corvane-cli: missing SUBCOMMAND\nTry 'corvane-cli --help' for more information.\n",
         false},
        {{"draw", F},
         kUsage,
         "corvane-cli: unknown subcommand 'draw'\nTry 'corvane-cli --help' for more "
         "information.\n",
         false},
        {{"render", F, "--width", "100"},
         kUsage,
         "corvane-cli: missing required option --output\n" + tryRender,
         false},
        {{"render", F, "-o", out},
         kUsage,
         "corvane-cli: missing required option --width\n" + tryRender,
         false},
        {{"render", "-o", out, "--width", "100"},
         kUsage,
         "corvane-cli: missing FOLDER\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "wide"},
         kUsage,
         "corvane-cli: --width 'wide' is not a width from 1 to 65535\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "0"},
         kUsage,
         "corvane-cli: --width '0' is not a width from 1 to 65535\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--first", "1e3"},
         kUsage,
         "corvane-cli: --first '1e3' is not an integer\n" + tryRender,
         false},
        {{"render", F, "-o", dir.Path() + "map.jpg", "--width", "100"},
         kUsage,
         "corvane-cli: -o '" + dir.Path() +
             "map.jpg': the file name must end in .png, .bmp, .svg, .svgz or .pdf\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/notes.txt"},
         kUsage,
         "corvane-cli: --track 'tracks/notes.txt': not a track file (the extension must be posn, "
         "blast, expr, freq or graph)\n" +
             tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--track", "../x.posn"},
         kUsage,
         "corvane-cli: --track '../x.posn': the path must stay inside FOLDER\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--colour", "red"},
         kUsage,
         "corvane-cli: unknown option '--colour'\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--exaggerate=yes"},
         kUsage,
         "corvane-cli: option --exaggerate takes no value\n" + tryRender,
         false},
        {{"render", F + "nowhere", "-o", out, "--width", "100"},
         kFailure,
         "Folder not found: \"" + F + "nowhere/\"\n",
         false},
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/gone.posn"},
         kOk,
         "File not found: \"" + F + "tracks/gone.posn\"\n",
         true},
        // The menu item of GENES.POSN is "tracks\GENES.posn", which finds genes.posn.
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/GENES.POSN"}, kOk, "", true},
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/genes"},
         kUsage,
         "corvane-cli: --track 'tracks/genes': not a track file (the extension must be posn, "
         "blast, expr, freq or graph)\n" +
             tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/bad.expr"},
         kFailure,
         "'nocolour' is not a valid integer value\n",
         false},
        {{"render", empty.Path(), "-o", out, "--width", "100"},
         kFailure,
         "Cannot open file \"" + empty.Path() +
             "_data/chromosomes\". No such file or directory. To import a genome: corvane-cli "
             "import genome \"" +
             empty.Path() + "\" --fasta FILE [--gff3 FILE | --gtf FILE]\n",
         false},
        {{"render", F, "-o", F + "no/such/map.png", "--width", "100"},
         kFailure,
         "Cannot create file \"" + F + "no/such/map.png\". No such file or directory\n",
         false},
    };
    for (const Row& row : rows) {
        // The arguments joined with spaces name the failing row in the trace.
        std::string call;
        for (const auto& a : row.args)
            call += a + " ";
        SCOPED_TRACE(call);
        // Removing the picture first makes FileExists below reflect this call alone, not an
        // earlier row.
        std::remove(out.c_str());
        const Result r = Cli(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        // No row prints anything to standard output; every message goes to standard error.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(platform::FileExists(out), row.written);
    }
}

// Both spellings of help, for the tool and for subcommands, and help after a FOLDER argument
// ("render x --help"), must succeed quietly.
TEST_F(CliTest, HelpForTheToolAndEverySubcommand) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"-h"},
                                               {"render", "--help"},
                                               {"check", "-h"},
                                               {"render", "x", "--help"}}) {
        const Result r = Cli(args);
        EXPECT_EQ(r.status, kOk);
        EXPECT_EQ(r.err, "");
        // render and check name themselves and FOLDER in their usage line; the tool's own help
        // names SUBCOMMAND FOLDER.
        const std::string usage =
            "Usage: corvane-cli " + std::string(args[0] == "render" || args[0] == "check"
                                                    ? args[0] + " FOLDER"
                                                    : "SUBCOMMAND FOLDER");
        // rfind with position 0 only matches at the start, so this checks that standard output
        // begins with the usage line.
        EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
    }
}

// A UTF-8 byte-order mark at the start of any text file the program reads is no part of its
// text: every output is the same, byte for byte, as without it. One file at a time gets the mark.
TEST_F(CliTest, ByteOrderMarksAreNoPartOfAnyTextFile) {
    const std::string F = dir.Path();
    // chr1's sequence for the fragment subcommand; the header line is copied into the fragment
    // file.
    dir.Write("_data/chr1.fasta", ">chr1 the first chromosome\nACGTACGTAC\nGGGGCCCCAA\nTTTT\n");
    // The track's colour line names the alias "gene" defined in _data/colors, so the colours
    // file's mark matters to this track too.
    dir.Write("tracks/genes.posn", "#gene\nchr1\t100\t400\n");  // the alias of _data/colors
    // The second header line is a threshold; chr2's row carries the weaker value of the two rows.
    dir.Write("tracks/hits.blast",
              "#clGreen\n#1e-5\nchr1\t10\t600\tq\t1\t1\t1e-9\nchr2\t5\t50\tq\t1\t1\t1e-3\n");
    dir.Write("tracks/levels.expr", "chr1\t200\t700\tclRed\nchr3\t10\t900\tclBlue\n");
    dir.Write("tracks/density.freq", "#clBlack\t100\tclRed\nchr1\t1\t300\t150\nchr3\t1\t99\t50\n");
    dir.Write("tracks/gc.graph", "#clPurple\n#min 0 max 10\nchr1\t1\t500\t5\nchr3\t1\t900\t9\n");
    // Large enough to be read and listed on two threads in pieces.
    std::string big = "#clRed\n";
    // Rows are appended until the file reaches 5 << 20 = 5242880 bytes; positions cycle through 1
    // to 1900 so every row fits inside chr3's 2000 nt.
    for (int i = 0; big.size() < (std::size_t{5} << 20); ++i)
        big += "chr3\t" + std::to_string(1 + i % 1900) + "\t" + std::to_string(2 + i % 1900) +
               "\tsome words after the row to make it longer\n";
    dir.Write("tracks/big.posn", big);
    // The identifiers for search --ids, one per line.
    dir.Write("ids.txt", "fg00002\nfg00001\n");
    const std::vector<std::string> tracks = {"tracks/genes.posn",  "tracks/hits.blast",
                                             "tracks/levels.expr", "tracks/density.freq",
                                             "tracks/gc.graph",    "tracks/big.posn"};

    // Every output of every subcommand, and the files start-up writes.
    const auto outputs = [&] {
        std::vector<std::string> o;
        // args is taken by value, so appending the track options leaves the caller's list alone.
        const auto run = [&](std::vector<std::string> args, bool withTracks) {
            if (withTracks) {
                for (const std::string& t : tracks) {
                    args.push_back("--track");
                    args.push_back(t);
                }
            }
            const Result r = Cli(args);
            // Status, output and error joined into one string make a single comparison cover all
            // three.
            o.push_back(std::to_string(r.status) + "\n" + r.out + "\n" + r.err);
        };
        run({"render", F, "-o", out, "--width", "300"}, true);
        o.push_back(ReadBytes(out));
        run({"list", F, "--chromosomes", "chr1,chr2,chr3", "--from", "1", "--to", "3000"}, true);
        run({"list", F, "--select", "0,25,299,90", "--width", "300"}, true);
        run({"fragment", F, "chr1", "3", "22"}, false);
        // Index 5 of the results: the fragment written by the run above.
        o.push_back(ReadBytes(F + "_seqs/chr1_fragment.fasta"));
        run({"search", F, "--id", "fg00001", "--colour", "clRed"}, false);
        o.push_back(ReadBytes(F + "temp/temp.posn"));
        run({"search", F, "--ids", F + "ids.txt", "--name", "mine", "--colour", "clRed"}, false);
        o.push_back(ReadBytes(F + "temp/mine.posn"));
        run({"check", F}, true);
        // The statistics files are written by start-up; chr1.genes.txt comes from the genes file.
        o.push_back(ReadBytes(F + "_stats/stats"));
        o.push_back(ReadBytes(F + "_stats/chr1.genes.txt"));
        return o;
    };
    const std::vector<std::string> plain = outputs();
    // The first render must not end with status 2, so the baseline holds a real picture rather
    // than a rejected command line.
    ASSERT_NE(plain[0].substr(0, 2), "2\n") << plain[0];
    // Positions 3 to 22 take GTACGTAC from the first line, all of the second and TT from the
    // third, 20 bases in all, written with CRLF line ends.
    EXPECT_EQ(plain[5],
              ">chr1 the first chromosome  -> Selected Nucleotides: 3 - 22\r\n"
              "GTACGTACGGGGCCCCAATT\r\n");

    // Each file gets the mark in turn while all others stay plain, so a difference points at one
    // file.
    for (const char* file :
         {"_data/colors", "_data/chromosomes", "_data/genes", "_data/chr1.fasta",
          "tracks/genes.posn", "tracks/hits.blast", "tracks/levels.expr", "tracks/density.freq",
          "tracks/gc.graph", "tracks/big.posn", "ids.txt"}) {
        SCOPED_TRACE(file);
        const std::string bytes = ReadBytes(F + file);
        dir.Write(file, "\xEF\xBB\xBF" + bytes);
        const std::vector<std::string> marked = outputs();
        // Equal sizes keep the index loop below within both vectors.
        ASSERT_EQ(marked.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(marked[i], plain[i]) << "output " << i;
        // Restoring the bytes keeps the next file's comparison against the same baseline.
        dir.Write(file, bytes);
    }
}

// A folder that is no genome folder (no _data/chromosomes) gets nothing from any subcommand:
// each says which file is missing and leaves the folder as it was.
TEST_F(CliTest, AFolderWithoutAGenomeIsLeftAsItWas) {
    // Runs once with a bare folder and once with only _data/colors present; both lack the
    // chromosomes file.
    for (const bool withColours : {false, true}) {
        TempDir wrong;
        if (withColours)
            wrong.Write("_data/colors", "");
        const std::string W = wrong.Path();
        const std::string message =
            "Cannot open file \"" + W +
            "_data/chromosomes\". No such file or directory. To import a genome: corvane-cli "
            "import genome \"" +
            W + "\" --fasta FILE [--gff3 FILE | --gtf FILE]\n";
        const std::vector<std::vector<std::string>> calls = {
            {"render", W, "-o", W + "x.png", "--width", "100"},
            {"genome-map", W, "-o", W + "x.bmp"},
            {"list", W, "--chromosomes", "chr1", "--from", "1", "--to", "9"},
            {"list", W, "--select", "1,1,5,5", "--width", "100"},
            {"fragment", W, "chr1", "1", "9"},
            {"search", W, "--id", "fg00001", "--colour", "clRed"},
            {"check", W},
        };
        // Every subcommand must fail with the same message and create nothing.
        for (const auto& call : calls) {
            SCOPED_TRACE(call[0] + (withColours ? " with colours" : " empty"));
            const Result r = Cli(call);
            EXPECT_EQ(r.status, kFailure);
            // check reports its problems on standard output and adds its summary line; the others
            // print the message to standard error.
            if (call[0] == "check")
                EXPECT_EQ(r.out, message + "start-up failed; no track file checked\n");
            else
                EXPECT_EQ(r.err, message);
            // The listing after each call must hold only what the test itself wrote: nothing, or
            // _data.
            std::vector<std::string> names;
            for (const auto& e : platform::ListFolder(W))
                names.push_back(e.name);
            EXPECT_EQ(names,
                      withColours ? std::vector<std::string>{"_data"} : std::vector<std::string>{});
        }
    }
}

// A text of a data file enters a message as a readable prefix with its length, however long it
// is; short texts stay whole.
TEST_F(CliTest, LongTextsEnterMessagesAsAPrefix) {
    // 1 << 20 = 1048576 characters, the byte count the shortened text reports.
    const std::string word(1 << 20, 'w');
    dir.Write("tracks/huge.expr", "chr1\t1\t2\t" + word + "\nchr3\t1\t2\tnocolour\n");
    // The first 100 characters, then the full length in bytes.
    const std::string shown = std::string(100, 'w') + "... (1048576 bytes)";
    // Render stops at the first bad row, so only the huge text is reported.
    Result r =
        Cli({"render", dir.Path(), "-o", out, "--width", "100", "--track", "tracks/huge.expr"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "'" + shown + "' is not a valid integer value\n");
    r = Cli({"check", dir.Path(), "--track", "tracks/huge.expr"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_NE(r.out.find(dir.Path() + "tracks/huge.expr:1: '" + shown +
                         "' is not a valid integer value ("),
              std::string::npos)
        << r.out.substr(0, 400);
    EXPECT_NE(r.out.find("tracks/huge.expr:2: 'nocolour' is not a valid integer value ("),
              std::string::npos);
    // Both messages fit in under 1000 bytes, so the megabyte text was not copied into the output
    // whole.
    EXPECT_LT(r.out.size(), 1000u);
    // A chromosome name as long becomes part of a file name that cannot be made.
    TempDir g;
    g.Write("_data/colors", "");
    // The 300-character name plus ".genes.txt" makes the 310-byte file name that start-up tries to
    // create under _stats.
    g.Write("_data/chromosomes", std::string(300, 'c') + "=1000\n");
    g.Write("_data/genes", std::string(300, 'c') + "\t1\t9\t+\tfg1\n");
    r = Cli({"render", g.Path(), "-o", g.Path() + "x.png", "--width", "100"});
    EXPECT_EQ(r.status, kFailure);
    // Only the over-long file name is shortened; the folder part before it stays whole.
    EXPECT_EQ(r.err, "Cannot create file \"" + g.Path() + "_stats/" + std::string(100, 'c') +
                         "... (310 bytes)\". File name too long\n");
}

// A chromosome longer than the map can use is named once on standard error; the rest works and
// no subcommand fails for it.
TEST_F(CliTest, ChromosomeTooLongForTheMapIsNamedOnce) {
    // 3000000000 is beyond 2147483647, the limit stated in the warning below, so human1 gets no
    // backbone.
    dir.Write("_data/chromosomes", "chr1=1000\nchr2=500\nchr3=2000\nhuman1=3000000000\n");
    // Gives fragment a sequence to cut, so its row can succeed.
    dir.Write("_data/chr1.fasta", ">chr1\nACGT\n");
    const std::string warning =
        "This chromosome is longer than 2147483647 nt, the longest length the map can use, so "
        "it is drawn without a backbone: human1 (3000000000)\n";
    // Every subcommand that loads the genome must succeed and print the warning exactly once, with
    // nothing else on standard error.
    for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
             {"render", dir.Path(), "-o", out, "--width", "100", "--track", "tracks/genes.posn"},
             {"genome-map", dir.Path(), "-o", out},
             {"list", dir.Path(), "--chromosomes", "chr3", "--from", "1", "--to", "3000"},
             {"fragment", dir.Path(), "chr1", "1", "2"},
             {"search", dir.Path(), "--id", "fg00001", "--colour", "clRed"}}) {
        SCOPED_TRACE(call[0]);
        const Result r = Cli(call);
        EXPECT_EQ(r.status, kOk);
        EXPECT_EQ(r.err, warning);
    }
}

// The executable itself: the same statuses through main, standard output and standard error.
TEST(CliProcess, ExitStatusesAndStreams) {
    // A minimal genome folder: one chromosome and an empty colours file, no tracks.
    TempDir dir;
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", "chr1=5000\n");
    struct Row {
        std::string args;
        int status;
        // Expected values are prefixes; an empty one accepts any output.
        std::string out;  // the start of standard output
        std::string err;  // the start of standard error
    };
    const std::string png = dir.Path() + "m.png";
    const std::vector<Row> rows = {
        {"--help", kOk, "Usage: corvane-cli SUBCOMMAND", ""},
        {"--version", kOk, "corvane-cli ", ""},
        {"render", kUsage, "", "corvane-cli: missing FOLDER\n"},
        {"render '" + dir.Path() + "' -o '" + png + "' --width 50", kOk, "", ""},
        {"check '" + dir.Path() + "'", kOk, "no problems; 0 track files checked\n", ""},
        {"check '" + dir.Path() + "nowhere'", kFailure, "", "Folder not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        // Paths are single-quoted for the shell, and both streams go to files to be read back.
        const std::string cmd = std::string("'") + CORVANE_CLI_PATH + "' " + row.args + " >'" +
                                dir.Path() + "out' 2>'" + dir.Path() + "err'";
        // std::system returns a wait status, which must show a normal exit before the exit code is
        // read.
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), row.status);
        // rfind with position 0 checks that the stream starts with the expected text.
        EXPECT_EQ(ReadBytes(dir.Path() + "out").rfind(row.out, 0), 0u);
        EXPECT_EQ(ReadBytes(dir.Path() + "err").rfind(row.err, 0), 0u);
    }
    // The render row must have left a PNG that libpng decodes.
    EXPECT_TRUE(DecodePng(png).ok);
}

}  // namespace
}  // namespace corvane::cli
