// Track import: rows in, rows out, for every format; what a refused or failed import leaves.

#include <gtest/gtest.h>

#include "import/fixture.h"
#include "import/internal.h"
#include "platform/error.h"
#include "text/numbers.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using testing::GenomeFolder;
using testing::Recorder;

// The posn header that plain conversions expect: a black colour line, then the column titles.
// Cases that take a colour from a track line or from options spell out their own first line
// instead.
constexpr std::string_view kPosnHead = "#clBlack\n# chromosome\tstart\tend\tstrand\tname\n";

// One conversion: input is written to a file named source, imported into destination under the
// program folder, and the output must equal expected byte for byte. Every case listed leaves
// malformed at zero, so each input is meant to convert cleanly.
struct Case {
    const char* name;
    const char* source;  // file name: the extension names the format
    const char* destination;
    std::string input;
    std::string expected;
    TrackOptions options = {};
    std::uint64_t malformed = 0;
};

// Each named TrackOptions below changes a single field from the defaults, so a case shows the
// effect of that one option; cases that pass none get the defaults.
std::vector<Case> Cases() {
    TrackOptions exprColour;
    exprColour.colour = "hits";
    TrackOptions byName;
    byName.idAttribute = "Name";
    TrackOptions mrna;
    mrna.type = "mRNA";
    TrackOptions af;
    af.valueKey = "AF";
    TrackOptions geneType;
    geneType.type = "gene";
    TrackOptions strict;
    strict.evalue = "1e-5";
    // The file's own range (no header 2): these cases are about the rows.
    TrackOptions full;
    full.range = TrackOptions::Range::Full;
    // Shared by three cases. It holds gene, mRNA, ncRNA_gene and pseudogene rows, the escapes %2C
    // and %09, and a ##FASTA section whose sequence lines must not be read as rows. By default
    // three rows come out (FG1, FG,2, P1); with --type mRNA only m1 does.
    const std::string gff =
        "##gff-version 3\n"
        "chr1\t.\tgene\t100\t200\t.\t+\t.\tID=gene:FG1;Name=alpha\n"
        "chr1\t.\tmRNA\t100\t200\t.\t+\t.\tID=m1;Parent=gene:FG1\n"
        "chr2\t.\tncRNA_gene\t5\t9\t.\t-\t.\tID=FG%2C2\n"
        "chr2\t.\tpseudogene\t1\t2\t.\t.\t.\tID=P1;Name=%09tab\n"
        "##FASTA\n>chr1\nACGT\n";
    // The second row has a three-base REF, so its end is 200 + 3 - 1 = 202. The third row has no
    // AF, which is why the freq case writes only two rows.
    const std::string vcf =
        "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
        "chr1\t100\trs1\tA\tG\t50\tPASS\tAF=0.25\n"
        "chr1\t200\t.\tACG\tA\t50\tPASS\tDP=3;AF=0.5,0.1\n"
        "chr2\t5\trs3\tT\tC\t.\t.\tDP=4\n";
    // Comment lines start with '#'. The first hit's subject end 401 lies before its start 500, so
    // the output orders them as 401 to 500 with strand '-'; the second hit's subject CHR2 comes
    // out as chr2.
    const std::string blast =
        "# BLASTN 2.12.0+\n# Query: q1\n# Fields: query id, subject id, ...\n# 2 hits found\n"
        "q1\tchr1\t98.5\t100\t1\t0\t1\t100\t500\t401\t1e-50\t180\n"
        "q2\tCHR2\t100.00\t50\t0\t0\t1\t50\t1\t50\t2e-05\t90.5\n";
    // Expected bed and bedGraph rows move each start up by one and keep the end: bed 99999..100000
    // becomes 100000 100000, and the empty stretch 10..10 becomes 11 11. In the f2 case, chr1x is
    // dropped, 007 reads as 7 (written 8), +5 as 5 (written 6), and a fifth column is ignored.
    return {
        {"bed3 edges: 0-based start, end kept, empty stretch", "a.bed", "T/a.posn",
         "chr1\t0\t1\nchr1\t99999\t100000\nchr2\t10\t10\n",
         std::string(kPosnHead) + "chr1\t1\t1\nchr1\t100000\t100000\nchr2\t11\t11\n"},
        {"bed6 with browser, track, comment lines and CR LF", "b.bed", "T/b.posn",
         "browser position chr1:1-100\r\ntrack name=\"my hits\" color=0,128,255\r\n# c\r\n\r\n"
         "chr1\t10\t20\tg1\t0\t+\r\nchr2\t5\t6\tg2\t900\t-\r\nscaffold_3\t0\t2\tg3\t0\t.\r\n",
         "#$00FF8000\n# chromosome\tstart\tend\tstrand\tname\n"
         "chr1\t11\t20\t+\tg1\nchr2\t6\t6\t-\tg2\nscaffold_3\t1\t2\t.\tg3\n"},
        {"bed4 names: letter case, chr added and removed; blanks as separators", "c.bed",
         "T/c.posn", "CHR1\t0\t10\tn1\n1\t0\t10\tn2\nchrscaffold_3\t0\t1\tn3\n2 4 8 n4\n",
         std::string(kPosnHead) + "chr1\t1\t10\t.\tn1\nchr1\t1\t10\t.\tn2\nscaffold_3\t1\t1\t."
                                  "\tn3\nchr2\t5\t8\t.\tn4\n"},
        {"bed12 itemRgb to expr, the track colour where a row has none", "d.bed", "T/d.expr",
         "chr1\t0\t100\tt1\t0\t+\t0\t100\t255,0,0\t1\t100,\t0,\n"
         "chr1\t200\t300\tt2\t0\t-\t200\t300\t0\t1\t100,\t0,\n",
         "#hits\n# chromosome\tstart\tend\tstrand\tname\tcolour\n"
         "chr1\t1\t100\t+\tt1\t$000000FF\nchr1\t201\t300\t-\tt2\thits\n",
         exprColour},
        {"bedGraph with viewLimits", "e.bedGraph", "T/e.graph",
         "track type=bedGraph viewLimits=0:2.5\nchr1\t0\t100\t1.5\nchr1\t100\t200\t-2\n"
         "chr2\t0\t50\t1e-3\n",
         "#clBlack\n#min\t0\tmax\t2.5\nchr1\t1\t100\t1.5\nchr1\t101\t200\t-2\nchr2\t1\t50\t1e-3\n"},
        {"bedGraph without a track line", "f.bdg", "T/f.graph", "chr1\t0\t10\t3\n",
         "#clBlack\nchr1\t1\t10\t3\n", full},
        {"bedGraph positions of nines, insertion points, runs of names, unusual spellings",
         "f2.bedgraph", "T/f2.graph",
         "chr1\t9\t20\t1\nchr1\t99\t99\t2\nchr1x\t0\t5\t1\nchr1\t007\t10\t-.5\n"
         "chr2\t+5\t10\t5.\nCHR2\t10\t20\t.5\textra\nchr1 30 40 1e5\nchr1\t0\t0\t0\n"
         "chr2\t999\t1000\t12.25\r\nchr2\t1999999999\t2147483647\t-0\n",
         "#clBlack\nchr1\t10\t20\t1\nchr1\t100\t100\t2\nchr1\t8\t10\t-.5\nchr2\t6\t10\t5."
         "\nchr2\t11\t20\t.5\nchr1\t31\t40\t1e5\nchr1\t1\t1\t0\nchr2\t1000\t1000\t12.25\n"
         "chr2\t2000000000\t2147483647\t-0\n",
         full},
        {"wiggle fixedStep and variableStep", "g.wig", "T/g.graph",
         "track type=wiggle_0\nfixedStep chrom=chr1 start=11 step=10 span=5\n1\n2.5\n"
         "fixedStep chrom=chr2 start=1 step=3\n4\n5\n"
         "variableStep chrom=chr2 span=3\n100 7\n200\t8\n",
         "#clBlack\nchr1\t11\t15\t1\nchr1\t21\t25\t2.5\nchr2\t1\t1\t4\nchr2\t4\t4\t5\n"
         "chr2\t100\t102\t7\nchr2\t200\t202\t8\n",
         full},
        {"gff3 gene types, gene: prefix, escapes, ##FASTA ends it", "h.gff3", "T/h.posn", gff,
         std::string(kPosnHead) +
             "chr1\t100\t200\t+\tFG1\nchr2\t5\t9\t-\tFG,2\nchr2\t1\t2\t.\tP1\n"},
        {"gff3 --id Name, falling back to ID; an escaped TAB stays escaped", "i.gff3", "T/i.posn",
         gff,
         std::string(kPosnHead) +
             "chr1\t100\t200\t+\talpha\nchr2\t5\t9\t-\tFG,2\nchr2\t1\t2\t.\t%09tab\n",
         byName},
        {"gff3 --type mRNA", "j.gff", "T/j.posn", gff,
         std::string(kPosnHead) + "chr1\t100\t200\t+\tm1\n", mrna},
        {"gtf gene lines", "k.gtf", "T/k.posn",
         "chr1\tsrc\tgene\t10\t50\t.\t+\t.\tgene_id \"G1\"; gene_name \"abc\";\n"
         "chr1\tsrc\texon\t10\t20\t.\t+\t.\tgene_id \"G1\"; transcript_id \"T1\";\n",
         std::string(kPosnHead) + "chr1\t10\t50\t+\tG1\n"},
        {"gtf without gene lines: each gene_id spans its features", "l.gtf", "T/l.posn",
         "chr2\ts\texon\t30\t40\t.\t-\t.\tgene_id \"G2\"; transcript_id \"T2\";\n"
         "chr2\ts\tCDS\t10\t20\t.\t-\t.\tgene_id \"G2\";\n"
         "chr1\ts\texon\t5\t6\t.\t+\t.\tgene_id \"G3\";\n",
         std::string(kPosnHead) + "chr2\t10\t40\t-\tG2\nchr1\t5\t6\t+\tG3\n"},
        {"gtf --type gene is the default", "l2.gtf", "T/l2.posn",
         "chr1\ts\texon\t5\t6\t.\t+\t.\tgene_id \"G3\";\n",
         std::string(kPosnHead) + "chr1\t5\t6\t+\tG3\n", geneType},
        {"vcf to posn: POS to POS + length(REF) - 1, ID as name", "m.vcf", "T/m.posn", vcf,
         std::string(kPosnHead) +
             "chr1\t100\t100\t.\trs1\nchr1\t200\t202\t.\t.\nchr2\t5\t5\t.\trs3\n"},
        {"vcf to freq with --value AF and default classes", "n.vcf", "T/n.freq", vcf,
         "#clSilver\t0.05\tclBlue\t0.25\tclGreen\t0.5\tclFuchsia\t0.75\tclRed\n"
         "# chromosome\tstart\tend\tname\tAF\nchr1\t100\t100\trs1\t0.25\nchr1\t200\t202\t.\t0.5\n",
         af},
        {"blast -outfmt 7: subject, ordered ends, strand, e-value as field 7", "o.blast",
         "T/o.blast", blast,
         "#clBlack\n#1e-10\nchr1\t401\t500\t-\tq1\t98.5\t1e-50\t180\n"
         "chr2\t1\t50\t+\tq2\t100.00\t2e-05\t90.5\n"},
        {"blast --evalue", "p.m8", "T/p.blast", blast,
         "#clBlack\n#1e-5\nchr1\t401\t500\t-\tq1\t98.5\t1e-50\t180\n"
         "chr2\t1\t50\t+\tq2\t100.00\t2e-05\t90.5\n",
         strict},
    };
}

// Each case runs twice, once as a plain file and once gzip-compressed with ".gz" added to the
// name, so the expected bytes must not depend on compression; the trace names the case and the
// variant that failed.
TEST(TrackImport, RowsInRowsOutPlainAndCompressed) {
    for (const Case& c : Cases()) {
        for (const bool gz : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (gz ? " (.gz)" : ""));
            GenomeFolder g;
            const std::string source = g.dir.Path() + c.source + (gz ? ".gz" : "");
            if (gz)
                testing::WriteGzip(source, c.input);
            else
                g.dir.Write(c.source, c.input);
            Recorder r;
            const TrackResult result = ImportTrack(g.program + c.destination, source, c.options, r);
            EXPECT_EQ(ReadBytes(g.program + c.destination), c.expected);
            EXPECT_EQ(result.malformed, c.malformed);
            // The streamed message is evaluated only when the expectation fails, that is, when
            // problems is not empty, so front() always has an element to return.
            EXPECT_TRUE(r.problems.empty()) << r.problems.front();
        }
    }
}

// Row by row: 1 is valid; 2 has a start that is not a number; 3 ends before it starts; 4 has a
// value that is not a number; 5 has too few columns; 6 to 8 lie on chromosomes the genome lacks; 9
// ends one past 2147483647. That gives 1 row, 5 malformed and 3 unknown.
TEST(TrackImport, MalformedLinesAreReportedAndSkipped) {
    GenomeFolder g;
    const std::string source = g.dir.Write(
        "cov.bedgraph",
        "chr1\t0\t10\t1\nchr1\tx\t10\t1\nchr1\t20\t10\t1\nchr1\t0\t10\tabc\nchr1\t0\n"
        "chrM\t0\t5\t1\nchrM\t5\t9\t1\nplasmid\t0\t1\t1\nchr1\t2147483647\t2147483648\t1\n");
    Recorder r;
    TrackOptions full;
    full.range = TrackOptions::Range::Full;
    // With the full range, the summary reports the file's own minimum and maximum; the only value
    // written is 1, so it reads "range 1 to 1".
    const TrackResult result = ImportTrack(g.program + "Cov/x.graph", source, full, r);
    EXPECT_EQ(ReadBytes(g.program + "Cov/x.graph"), "#clBlack\nchr1\t1\t10\t1\n");
    EXPECT_EQ(result.rows, 1u);
    EXPECT_EQ(result.malformed, 5u);
    EXPECT_EQ(result.unknownRows, 3u);
    // Each problem is prefixed by the source path and its 1-based line number. Rows on unknown
    // chromosomes add no problem line; they are only counted in the summary, by name.
    EXPECT_EQ(r.problems, (std::vector<std::string>{
                              source + ":2: start 'x' or end '10' is not a whole number",
                              source + ":3: end 10 lies before start 20",
                              source + ":4: value 'abc' is not a number",
                              source + ":5: a bedGraph row has 4 columns: chromosome, start, end, "
                                       "value",
                              source + ":9: a position above 2147483647"}));
    EXPECT_EQ(result.Summary(),
              "1 row written; skipped 5 malformed, 3 on unknown chromosomes (chrM 2, plasmid 1); "
              "range 1 to 1 (the file's minimum to maximum)");
}

TEST(TrackImport, RenameFileNamesChromosomesFirst) {
    GenomeFolder g;
    const std::string source = g.dir.Write("r.bed", "contig_A\t0\t5\nchr1\t0\t5\n");
    TrackOptions o;
    // Rename pairs are applied before the chromosome lookup. The '#' line is skipped, TAB and
    // space both separate, and the targets are normalised, so CHR2 is written as chr2.
    o.renameFile =
        g.dir.Write("names.txt", "# file name, chromosome\ncontig_A\tCHR2\nchr1 scaffold_3\n");
    Recorder r;
    ImportTrack(g.program + "T/r.posn", source, o, r);
    EXPECT_EQ(ReadBytes(g.program + "T/r.posn"),
              std::string(kPosnHead) + "chr2\t1\t5\nscaffold_3\t1\t5\n");
    // With a rename file whose target the import rejects, ImportTrack throws and no destination
    // file is left.
    o.renameFile = g.dir.Write("bad.txt", "contig_A\tchr9\n");
    EXPECT_THROW(ImportTrack(g.program + "T/r2.posn", source, o, r), Error);
    EXPECT_FALSE(platform::FileExists(g.program + "T/r2.posn"));
}

// Every refusal and failure leaves nothing: no file, no folder made on the way, no temporary.
TEST(TrackImport, RefusalsAndFailuresLeaveNoFile) {
    GenomeFolder g;
    const std::string good = g.dir.Write("ok.bed", "chr1\t0\t5\n");
    // One malformed row and one row on an unknown chromosome, so not one row converts.
    const std::string bad = g.dir.Write("bad.bed", "chr1\tx\t5\nchrZ\t0\t5\n");
    const std::string graph = g.dir.Write("v.bedgraph", "chr1\t0\t5\t1\n");
    struct Refusal {
        const char* name;
        std::string destination;
        std::string source;
        TrackOptions options;
    };
    // A compressed file cut short, and one whose compressed bytes are damaged.
    std::string rows;
    // Twenty thousand rows make a gzip stream long enough that cutting it at half its size ends it
    // partway through the compressed data.
    for (int i = 0; i < 20000; ++i)
        rows += "chr1\t" + std::to_string(i) + "\t" + std::to_string(i + 1) + "\n";
    const std::string whole = g.dir.Path() + "whole.bed.gz";
    testing::WriteGzip(whole, rows);
    const std::string gz = ReadBytes(whole);
    const std::string cut = g.dir.Write("cut.bed.gz", gz.substr(0, gz.size() / 2));
    std::string damaged = gz;
    // The first 20 bytes, which include the fixed ten-byte gzip header, are left as they are, so
    // the file still looks like gzip; after that, every seventh byte is flipped across the rest of
    // the stream.
    for (std::size_t i = 20; i < damaged.size(); i += 7)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    const std::string broken = g.dir.Write("broken.bed.gz", damaged);
    // Most destinations lie in a folder New that does not exist yet, so the check below also shows
    // that no folder was made before the refusal. The freq case uses an empty vcf, and the last
    // three cases place the file where no track may go.
    const std::vector<Refusal> refusals = {
        {"no row converted", g.program + "New/Sub/x.posn", bad, {}},
        {"kind the format cannot become", g.program + "New/x.posn", graph, {}},
        {"not a track kind", g.program + "New/x.txt", good, {}},
        {"freq without --value", g.program + "New/x.freq", g.dir.Write("a.vcf", ""), {}},
        {"missing input", g.program + "New/x.posn", g.dir.Path() + "absent.bed", {}},
        {"gzip cut short", g.program + "New/x.posn", cut, {}},
        {"gzip damaged", g.program + "New/x.posn", broken, {}},
        {"directly in the genome folder", g.program + "x.posn", good, {}},
        {"in a folder that is no menu", g.program + "_hidden/x.posn", good, {}},
        {"outside any genome folder", g.dir.Path() + "elsewhere/x.posn", good, {}},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        Recorder r;
        EXPECT_THROW(ImportTrack(c.destination, c.source, c.options, r), Error);
        // New must be absent after each refusal, including those where the source itself was fine.
        EXPECT_FALSE(platform::FolderExists(g.program + "New"));
        EXPECT_FALSE(platform::FileExists(c.destination));
    }
    // Cancelled while reading.
    Recorder cancel;
    // With cancelAfter at 0, the import must end with Cancelled, a different exception type from
    // Error, and must still create no New folder.
    cancel.cancelAfter = 0;
    EXPECT_THROW(ImportTrack(g.program + "New/x.posn", good, {}, cancel), Cancelled);
    EXPECT_FALSE(platform::FolderExists(g.program + "New"));
    // Only the temporary of the one written file was ever in the folder.
    Recorder r;
    // A successful import into New. The listing then holds exactly x.posn, so any temporary file
    // written along the way was renamed or removed.
    ImportTrack(g.program + "New/x.posn", good, {}, r);
    const auto entries = platform::ListFolder(g.program + "New/");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "x.posn");
}

// Without force, an existing destination makes the import throw and keeps its bytes. With force,
// the file is replaced whole: the old #clRed header does not survive.
TEST(TrackImport, ExistingFileIsReplacedOnlyWhenForced) {
    GenomeFolder g;
    const std::string old = g.dir.Write("G/T/x.posn", "#clRed\nchr1\t1\t2\n");
    const std::string source = g.dir.Write("x.bed", "chr2\t0\t5\n");
    Recorder r;
    EXPECT_THROW(ImportTrack(old, source, {}, r), Error);
    EXPECT_EQ(ReadBytes(old), "#clRed\nchr1\t1\t2\n");
    TrackOptions force;
    force.force = true;
    ImportTrack(old, source, force, r);
    EXPECT_EQ(ReadBytes(old), std::string(kPosnHead) + "chr2\t1\t5\n");
}

// Values are written with the program's decimal separator and read back to the same number.
TEST(TrackImport, DecimalsReadBackExactlyWithTheProgramsSeparator) {
    // Each text must be accepted as a decimal, written with '.' and then with ',' as the
    // separator, and parsed back with that same separator to the number the original gives with
    // '.'. 1.25E+10 covers an upper-case exponent with a sign.
    for (const char* text : {"1.5", "-0.000123", "2e-05", "1.25E+10", "0.1", "7"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(detail::IsDecimal(text));
        for (const char separator : {'.', ','}) {
            std::string written;
            detail::AppendDecimal(written, text, separator);
            EXPECT_EQ(text::ParseDecimal(written, separator), text::ParseDecimal(text, '.'));
        }
    }
    // These are rejected: named values, a comma inside input that uses '.', the empty string, hex
    // notation and a trailing blank.
    for (const char* text : {"nan", "inf", "1,5", "", "0x10", "1.5 "})
        EXPECT_FALSE(detail::IsDecimal(text)) << text;
}

// Rows are split at every TAB wherever it falls (the splitter takes eight bytes at a time), an
// empty column stays a field, and the 16th field holds the rest of a longer row.
TEST(Fields, SplitAtEveryTabAsAModelSplitDoes) {
    // The model splits at each TAB until kMax - 1 fields are held; the field after that takes the
    // rest of the line, TABs included. An empty line still gives one empty field.
    auto model = [](std::string_view line) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos || fields.size() + 1 == detail::Fields::kMax) {
                fields.emplace_back(line.substr(start));
                return fields;
            }
            fields.emplace_back(line.substr(start, tab - start));
            start = tab + 1;
        }
    };
    // Hand-picked rows: the empty row and lone TABs give empty fields; TABs at byte 7 and byte 8
    // fall on either side of an eight-byte boundary. In the last row, \x09 is a TAB and is split
    // on, while the neighbouring bytes \x08 and \x0a stay inside their fields.
    std::vector<std::string> lines = {"",
                                      "\t",
                                      "\t\t",
                                      "a",
                                      "chr1\t0\t10\t1.5",
                                      "1234567\t89",
                                      "12345678\t9",
                                      "\t2345678\t\t",
                                      "\x89\x89\t\x09\xff\x08\x0a\t"};
    // Rows of every length up to 40 with TABs at scattered places, and rows of 15 to 20 fields.
    std::uint32_t seed = 12345;
    for (std::size_t length = 1; length <= 40; ++length) {
        for (int variant = 0; variant < 4; ++variant) {
            std::string line;
            for (std::size_t k = 0; k < length; ++k) {
                // A linear congruential step from a fixed seed, so the rows are the same on every
                // run. A byte is a TAB when (seed >> 16) % (2 + variant) is 0, roughly one byte in
                // 2, 3, 4 or 5; any other byte takes the top eight bits and may have any value.
                seed = seed * 1103515245u + 12345u;
                line.push_back((seed >> 16) % (2 + variant) == 0 ? '\t'
                                                                 : static_cast<char>(seed >> 24));
            }
            lines.push_back(line);
        }
    }
    for (int fields = 15; fields <= 20; ++fields) {
        // Rows of many fields around the model's field limit, so the field that holds the rest of
        // the row is checked against rows just short of the limit and rows past it.
        std::string line = "f0";
        for (int k = 1; k < fields; ++k)
            line += "\tfield" + std::to_string(k);
        lines.push_back(line);
    }
    for (const std::string& line : lines) {
        detail::Fields f;
        f.SplitTabs(line);
        std::vector<std::string> got;
        // Only the first count entries of at are read, and each is copied into a string so the
        // comparison is made by content.
        for (std::size_t k = 0; k < f.count; ++k)
            got.emplace_back(f.at[k]);
        EXPECT_EQ(got, model(line)) << ::testing::PrintToString(line);
    }
}

TEST(Attributes, OneScannerReadsGtfWordsAndTrackLineWords) {
    // An empty expected result means the key is not found. For GTF, an unquoted value drops the
    // blanks around it ("x y"), words after a closing quote are skipped, and an open quote hides
    // every later key. For track lines, a quoted value keeps its blank, a value ends at a blank or
    // TAB, a word with no key is skipped, and "k=;k=7" gives ";k=7".
    struct WordCase {
        std::string_view text;
        std::string_view key;
        std::string_view gtf;    // GtfAttribute
        std::string_view track;  // TrackLineValue
    };
    const WordCase cases[] = {
        {R"(gene_id "g1"; gene_name "A B";)", "gene_name", "A B", ""},
        {"gene_id g1 ; gene_name  x y ;", "gene_name", "x y", ""},
        {R"(gene_id "g1" junk; x "2";)", "x", "2", ""},
        {R"(gene_id "open; x "2";)", "x", "", ""},  // an unclosed quote takes the rest
        {R"(track name="a b" color=1,2,3 )", "color", "", "1,2,3"},
        {R"(track name="a b" color=1,2,3 )", "name", "", "a b"},
        {"fixedStep chrom=chr1 start=10 step=5", "start", "", "10"},
        {"variableStep chrom chr1 span=3", "chrom", "", ""},  // a word without '='
        {"a=1\tb=2", "b", "", "2"},
        {"=5 k=6", "k", "", "6"},
        {"k=;k=7", "k", "", ";k=7"},
    };
    for (const WordCase& c : cases) {
        EXPECT_EQ(detail::GtfAttribute(c.text, c.key), c.gtf) << c.text;
        EXPECT_EQ(detail::TrackLineValue(c.text, c.key), c.track) << c.text;
    }
}

// A known extension decides the format, even with empty content, upper case and .gz added. For
// .txt and .tsv the content decides: track and step lines, ## headers, a numeric fourth column
// (bedGraph) against a name (bed), nine columns with gene_id (gtf) and twelve columns (blast);
// anything else is Unknown.
TEST(TrackImport, FormatFromNameAndContent) {
    corvane::testing::TempDir dir;
    struct Sniff {
        const char* file;
        const char* content;
        Format format;
    };
    const std::vector<Sniff> cases = {
        {"a.BED.gz", "", Format::Bed},
        {"cov.bdg", "", Format::BedGraph},
        {"x.txt", "track type=bedGraph\nchr1\t0\t1\t2\n", Format::BedGraph},
        {"x1.txt", "chr1\t0\t1\t2.5\n", Format::BedGraph},
        {"x2.txt", "# c\nchr1\t0\t1\tname\t0\t+\n", Format::Bed},
        {"x3.txt", "variableStep chrom=chr1\n", Format::Wiggle},
        {"x4.txt", "##gff-version 3\n", Format::Gff3},
        {"x5.txt", "chr1\ts\texon\t1\t2\t.\t+\t.\tgene_id \"a\";\n", Format::Gtf},
        {"x6.txt", "##fileformat=VCFv4.3\n", Format::Vcf},
        {"x7.tsv", "q\ts\t1\t2\t3\t4\t5\t6\t7\t8\t1e-5\t9\n", Format::Blast},
        {"x8.txt", "hello\n", Format::Unknown},
    };
    for (const Sniff& c : cases) {
        const std::string path = dir.Write(c.file, c.content);
        EXPECT_EQ(DetectFormat(path), c.format) << c.file;
    }
    // Only the file whose rows reach the ninth column, the itemRgb column, counts as having item
    // colours; six columns do not.
    EXPECT_TRUE(BedHasItemRgb(dir.Write("rgb.bed", "chr1\t0\t1\tn\t0\t+\t0\t1\t1,2,3\n")));
    EXPECT_FALSE(BedHasItemRgb(dir.Write("no.bed", "chr1\t0\t1\tn\t0\t+\n")));
}

}  // namespace
}  // namespace corvane::import
