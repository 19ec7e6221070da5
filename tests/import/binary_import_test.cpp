// The binary formats read through the field's libraries (bigWig through libBigWig, BCF and
// bgzip through htslib's tools): each becomes the same track as the same rows imported as text,
// and a damaged file is refused with its name and the reason, leaving nothing.

#include <bigWig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "import/fixture.h"
#include "import/opened_files.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using testing::GenomeFolder;
using testing::Recorder;

struct Interval {
    const char* chromosome;
    std::uint32_t start;  // 0-based
    std::uint32_t end;    // half open
    float value;
};

// Intervals on the genome's chromosomes and one on a chromosome the genome does not have.
const std::vector<Interval> kIntervals = {
    {"chr1", 0, 100, 1.5f},        {"chr1", 100, 250, -2.0f}, {"chr1", 99000, 100000, 13.25f},
    {"chr2", 10, 20, 0.125f},      {"chr2", 20, 21, 1e-3f},   {"ctgX", 0, 10, 7.0f},
    {"scaffold_3", 0, 2000, 0.0f},
};

// A bigWig of the intervals, written by libBigWig's own writer.
void WriteBigWig(const std::string& path, const std::vector<Interval>& intervals) {
    static const bool init = bwInit(1 << 17) == 0;
    ASSERT_TRUE(init);
    bigWigFile_t* fp = bwOpen(path.c_str(), nullptr, "w");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(bwCreateHdr(fp, 10), 0);
    const char* names[] = {"chr1", "chr2", "ctgX", "scaffold_3"};
    const std::uint32_t lengths[] = {100000, 50000, 1000, 2000};
    fp->cl = bwCreateChromList(names, lengths, 4);
    ASSERT_NE(fp->cl, nullptr);
    ASSERT_EQ(bwWriteHdr(fp), 0);
    // A run of one chromosome goes into the same blocks (bwAppendIntervals).
    std::string last;
    for (const Interval& i : intervals) {
        const char* chromosome = i.chromosome;
        if (last == i.chromosome) {
            ASSERT_EQ(bwAppendIntervals(fp, &i.start, &i.end, &i.value, 1), 0);
        } else {
            ASSERT_EQ(bwAddIntervals(fp, &chromosome, &i.start, &i.end, &i.value, 1), 0);
        }
        last = i.chromosome;
    }
    bwClose(fp);
}

std::string BedGraphOf(const std::vector<Interval>& intervals) {
    std::string text;
    for (const Interval& i : intervals) {
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(i.value));
        text += std::string(i.chromosome) + "\t" + std::to_string(i.start) + "\t" +
                std::to_string(i.end) + "\t" + value + "\n";
    }
    return text;
}

void Shell(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The folder below the genome holds exactly these names (nothing half-written beside them).
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names = platform::ListFolderNames(folder);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BinaryImport, BigWigBecomesTheTrackOfItsIntervalsAsBedGraph) {
    GenomeFolder g;
    const std::string bw = g.dir.Path() + "cov.bw";
    WriteBigWig(bw, kIntervals);
    const std::string bdg = g.dir.Write("cov.bedgraph", BedGraphOf(kIntervals));
    EXPECT_EQ(DetectFormat(bw), Format::BigWig);
    // A bigWig is told by its first bytes whatever its name.
    const std::string renamed = g.dir.Path() + "coverage.txt";
    std::filesystem::copy_file(bw, renamed);
    EXPECT_EQ(DetectFormat(renamed), Format::BigWig);

    Recorder r;
    const TrackResult fromBinary = ImportTrack(g.program + "T/a.graph", renamed, {}, r);
    const TrackResult fromText = ImportTrack(g.program + "T/b.graph", bdg, {}, r);
    EXPECT_EQ(fromBinary.format, Format::BigWig);
    EXPECT_EQ(fromBinary.rows, 6u);
    EXPECT_EQ(fromBinary.unknownRows, 1u);
    ASSERT_EQ(fromBinary.unknownNames.size(), 1u);
    EXPECT_EQ(fromBinary.unknownNames[0].first, "ctgX");
    EXPECT_EQ(ReadBytes(g.program + "T/a.graph"), ReadBytes(g.program + "T/b.graph"));
    EXPECT_NE(ReadBytes(g.program + "T/a.graph").find("chr1\t99001\t100000\t13.25\n"),
              std::string::npos);
    // Only a graph: a bigWig holds values.
    EXPECT_THROW(ImportTrack(g.program + "T/c.posn", bw, {}, r), Error);
}

TEST(BinaryImport, BcfAndBgzippedVcfBecomeTheTrackOfTheirText) {
    GenomeFolder g;
    const std::string vcf = g.dir.Write(
        "v.vcf",
        "##fileformat=VCFv4.2\n##contig=<ID=chr1,length=100000>\n##contig=<ID=chr2,length=50000>\n"
        "##contig=<ID=ctgX,length=1000>\n"
        "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
        "chr1\t100\trs1\tA\tG\t50\tPASS\tAF=0.25\n"
        "chr1\t200\t.\tACG\tA\t50\tPASS\tAF=0.5\n"
        "chr2\t5\trs3\tT\tC\t.\t.\t.\n"
        "ctgX\t7\trs4\tT\tC\t.\t.\tAF=0.75\n");
    const std::string dir = g.dir.Path();
    Shell("bcftools view -Ob -o " + dir + "v.bcf " + vcf + " 2>/dev/null");
    Shell("bcftools view -Ou -o " + dir + "plain.bcf " + vcf + " 2>/dev/null");
    Shell("bgzip -c " + vcf + " > " + dir + "v.vcf.gz && tabix -p vcf " + dir + "v.vcf.gz");
    EXPECT_EQ(DetectFormat(dir + "v.bcf"), Format::Bcf);
    EXPECT_EQ(DetectFormat(dir + "plain.bcf"), Format::Bcf);
    EXPECT_EQ(DetectFormat(dir + "v.vcf.gz"), Format::Vcf);

    TrackOptions af;
    af.valueKey = "AF";
    for (const std::string kind : {"posn", "freq"}) {
        SCOPED_TRACE(kind);
        const TrackOptions& options = kind == "freq" ? af : TrackOptions{};
        Recorder r;
        ImportTrack(g.program + "T/text." + kind, vcf, options, r);
        const std::string expected = ReadBytes(g.program + "T/text." + kind);
        for (const std::string source : {"v.bcf", "plain.bcf", "v.vcf.gz"}) {
            SCOPED_TRACE(source);
            const TrackResult result =
                ImportTrack(g.program + "T/x." + kind, dir + source, options, r);
            EXPECT_EQ(ReadBytes(g.program + "T/x." + kind), expected);
            EXPECT_EQ(result.unknownRows, 1u);
            std::filesystem::remove(g.program + "T/x." + kind);
        }
    }
}

// A bigBed of rows (chromosome index, start, end, the rest of the BED columns) on chromosomes,
// laid out by hand as the format describes it: one uncompressed block, a one-leaf chromosome tree
// and a one-leaf index (libBigWig writes no bigBed).
struct BedRow {
    std::uint32_t chromosome;
    std::uint32_t start;
    std::uint32_t end;
    std::string rest;
};
std::string BigBedBytes(const std::vector<std::pair<std::string, std::uint32_t>>& chromosomes,
                        const std::vector<BedRow>& rows) {
    std::string out;
    const auto put = [&out](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    std::size_t keySize = 0;
    for (const auto& c : chromosomes)
        keySize = std::max(keySize, c.first.size());
    const std::size_t treeOffset = 64;
    const std::size_t treeSize = 32 + 4 + chromosomes.size() * (keySize + 8);
    const std::size_t dataOffset = treeOffset + treeSize;
    std::size_t blockSize = 0;
    for (const BedRow& r : rows)
        blockSize += 12 + r.rest.size() + 1;
    const std::size_t indexOffset = dataOffset + 8 + blockSize;
    // Header: magic, version, zoom levels, the offsets, field counts, no autoSql, no summary,
    // no compression, no extension.
    put(0x8789F2EB, 4), put(4, 2), put(0, 2), put(treeOffset, 8), put(dataOffset, 8);
    put(indexOffset, 8), put(6, 2), put(3, 2), put(0, 8), put(0, 8), put(0, 4), put(0, 8);
    put(0x78CA8C91, 4), put(chromosomes.size(), 4), put(keySize, 4), put(8, 4);
    put(chromosomes.size(), 8), put(0, 8), put(1, 1), put(0, 1), put(chromosomes.size(), 2);
    for (std::size_t i = 0; i < chromosomes.size(); ++i) {
        out += chromosomes[i].first;
        out.append(keySize - chromosomes[i].first.size(), '\0');
        put(i, 4), put(chromosomes[i].second, 4);
    }
    put(rows.size(), 8);
    for (const BedRow& r : rows) {
        put(r.chromosome, 4), put(r.start, 4), put(r.end, 4);
        out += r.rest;
        out.push_back('\0');
    }
    const BedRow& first = rows.front();
    const BedRow& last = rows.back();
    put(0x2468ACE0, 4), put(256, 4), put(1, 8), put(first.chromosome, 4), put(first.start, 4);
    put(last.chromosome, 4), put(last.end, 4), put(indexOffset, 8), put(512, 4), put(0, 4);
    put(1, 1), put(0, 1), put(1, 2), put(first.chromosome, 4), put(first.start, 4);
    put(last.chromosome, 4), put(last.end, 4), put(dataOffset + 8, 8), put(blockSize, 8);
    return out;
}

TEST(BinaryImport, BigBedBecomesTheTrackOfItsRowsAsBed) {
    GenomeFolder g;
    const std::vector<BedRow> rows = {{0, 0, 100, "g1\t0\t+"},
                                      {0, 200, 300, "g2\t5\t-"},
                                      {1, 10, 20, "g3\t0\t."},
                                      {2, 5, 6, "x\t0\t+"},
                                      {3, 0, 2000, "s\t0\t+"}};
    const std::string bb = g.dir.Write(
        "genes.bb",
        BigBedBytes({{"chr1", 100000}, {"chr2", 50000}, {"ctgX", 1000}, {"scaffold_3", 2000}},
                    rows));
    const std::string bed = g.dir.Write("genes.bed",
                                        "chr1\t0\t100\tg1\t0\t+\nchr1\t200\t300\tg2\t5\t-\n"
                                        "chr2\t10\t20\tg3\t0\t.\nctgX\t5\t6\tx\t0\t+\n"
                                        "scaffold_3\t0\t2000\ts\t0\t+\n");
    EXPECT_EQ(DetectFormat(bb), Format::BigBed);
    Recorder r;
    const TrackResult result = ImportTrack(g.program + "T/a.posn", bb, {}, r);
    ImportTrack(g.program + "T/b.posn", bed, {}, r);
    EXPECT_EQ(result.rows, 4u);
    EXPECT_EQ(result.unknownRows, 1u);
    EXPECT_EQ(ReadBytes(g.program + "T/a.posn"), ReadBytes(g.program + "T/b.posn"));
    // Cut short inside its data: refused, nothing written.
    const std::string bytes = ReadBytes(bb);
    g.dir.Write("cut.bb", bytes.substr(0, bytes.size() - 60));
    EXPECT_THROW(ImportTrack(g.program + "T/c.posn", g.dir.Path() + "cut.bb", {}, r), Error);
    EXPECT_FALSE(platform::FileExists(g.program + "T/c.posn"));
}

// A refusal names the file and says why, and leaves the track folder as it was.
void ExpectRefused(GenomeFolder& g, const std::string& source, const std::string& destination,
                   const TrackOptions& options, const std::string& reason) {
    SCOPED_TRACE(source);
    const std::vector<std::string> before = Names(g.program);
    Recorder r;
    try {
        ImportTrack(g.program + destination, source, options, r);
        ADD_FAILURE() << "imported";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(source.substr(source.rfind('/') + 1)), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
    EXPECT_FALSE(platform::FileExists(g.program + destination));
    EXPECT_EQ(Names(g.program), before);
}

TEST(BinaryImport, DamagedFilesAreRefusedWithTheirNameAndReason) {
    GenomeFolder g;
    const std::string dir = g.dir.Path();
    // Many intervals, so the data takes several compressed blocks.
    std::vector<Interval> many;
    for (std::uint32_t i = 0; i < 20000; ++i)
        many.push_back({"chr1", i * 4, i * 4 + 3, static_cast<float>(i % 97)});
    WriteBigWig(dir + "whole.bw", many);
    const std::string bytes = ReadBytes(dir + "whole.bw");
    const auto offset64 = [&bytes](std::size_t at) {
        std::uint64_t v = 0;
        for (int b = 7; b >= 0; --b)
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(b)]);
        return static_cast<std::size_t>(v);
    };
    const std::size_t dataOffset = offset64(16);
    const std::size_t indexOffset = offset64(24);
    ASSERT_LT(dataOffset + 1000, indexOffset);

    // Cut short before its index.
    g.dir.Write("cut.bw", bytes.substr(0, indexOffset - 10));
    // Its index overwritten.
    std::string index = bytes;
    for (std::size_t i = indexOffset; i < indexOffset + 48; ++i)
        index[i] = '\x5a';
    g.dir.Write("index.bw", index);
    // A compressed data block overwritten (its index still points at it).
    std::string data = bytes;
    for (std::size_t i = dataOffset + 8; i < dataOffset + 400; ++i)
        data[i] = '\x5a';
    g.dir.Write("data.bw", data);
    // A later block overwritten: read after the first rows were converted.
    std::string later = bytes;
    const std::size_t middle = dataOffset + (indexOffset - dataOffset) / 2;
    for (std::size_t i = middle; i < middle + 400; ++i)
        later[i] = '\x5a';
    g.dir.Write("later.bw", later);
    // Only the magic of a bigWig.
    g.dir.Write("magic.bw", bytes.substr(0, 4));
    // A chromosome tree naming a chromosome index beyond its count (the library would write
    // outside its list) or past the file's end.
    const std::size_t tree = offset64(8);
    const std::size_t keySize = static_cast<unsigned char>(bytes[tree + 8]);
    std::string id = bytes;
    for (std::size_t i = tree + 32 + 4 + keySize; i < tree + 32 + 8 + keySize; ++i)
        id[i] = '\xff';
    g.dir.Write("id.bw", id);
    std::string tree8 = bytes;
    for (std::size_t i = 8; i < 16; ++i)
        tree8[i] = '\x7f';
    g.dir.Write("tree.bw", tree8);
    // A text file named as a bigWig, with --format bigwig.
    TrackOptions bigwig;
    bigwig.format = Format::BigWig;
    g.dir.Write("text.bw", "chr1\t0\t10\t1\n");

    ExpectRefused(g, dir + "cut.bw", "T/a.graph", {}, "damaged or cut short");
    ExpectRefused(g, dir + "index.bw", "T/a.graph", {}, "damaged or cut short");
    ExpectRefused(g, dir + "data.bw", "T/a.graph", {}, "damaged or cut short");
    ExpectRefused(g, dir + "later.bw", "T/a.graph", {}, "damaged or cut short");
    ExpectRefused(g, dir + "magic.bw", "T/a.graph", {}, "damaged or cut short");
    ExpectRefused(g, dir + "id.bw", "T/a.graph", {}, "names chromosome index 4294967295");
    ExpectRefused(g, dir + "tree.bw", "T/a.graph", {}, "points past the file's end");
    ExpectRefused(g, dir + "text.bw", "T/a.graph", bigwig, "Not a readable bigwig file");

    // A BCF cut short, and a VCF whose contigs are none of the genome's.
    const std::string vcf =
        g.dir.Write("v.vcf",
                    "##fileformat=VCFv4.2\n##contig=<ID=ctgX,length=1000>\n"
                    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                    "ctgX\t7\trs4\tT\tC\t.\t.\t.\nctgX\t9\trs5\tT\tC\t.\t.\t.\n");
    Shell("bcftools view -Ob -o " + dir + "other.bcf " + vcf + " 2>/dev/null");
    ExpectRefused(g, dir + "other.bcf", "T/a.posn", {}, "could be converted");
    ExpectRefused(g, vcf, "T/a.posn", {}, "could be converted");
    std::string big =
        "##fileformat=VCFv4.2\n##contig=<ID=chr1,length=100000>\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
    for (int i = 1; i <= 20000; ++i)
        big += "chr1\t" + std::to_string(i * 3) + "\trs" + std::to_string(i) + "\tA\tG\t.\t.\t.\n";
    g.dir.Write("big.vcf", big);
    Shell("bcftools view -Ob -o " + dir + "big.bcf " + dir + "big.vcf 2>/dev/null");
    const std::string bcf = ReadBytes(dir + "big.bcf");
    g.dir.Write("cut.bcf", bcf.substr(0, bcf.size() / 2));
    ExpectRefused(g, dir + "cut.bcf", "T/a.posn", {}, "cut short");
    // A bgzipped VCF cut inside a block, read through htslib's inflater.
    Shell("bgzip -c " + dir + "big.vcf > " + dir + "big.vcf.gz");
    const std::string gz = ReadBytes(dir + "big.vcf.gz");
    g.dir.Write("cut.vcf.gz", gz.substr(0, gz.size() / 2));
    ExpectRefused(g, dir + "cut.vcf.gz", "T/a.posn", {}, "The compressed file ends early");
}

// Counts progress calls; cancels at the first.
class Canceller : public Recorder {
  public:
    bool Progress(std::uint64_t, std::uint64_t) override { return false; }
};

TEST(OpenedFiles, ConvertedOnceKeyedByIdentityAndNothingLeftWhenCancelled) {
    GenomeFolder g;
    const std::string cache = g.dir.Path() + "cache/opened/";
    const OpenedFiles opened(cache);
    const std::string bw = g.dir.Path() + "data/cov.bw";
    std::filesystem::create_directories(g.dir.Path() + "data");
    WriteBigWig(bw, kIntervals);

    // Cancelled: nothing in the cache.
    Canceller cancel;
    EXPECT_THROW(opened.Open(g.program, bw, "", {}, cancel), Cancelled);
    for (const std::string& name : platform::ListFolderNames(cache))
        ADD_FAILURE() << "left behind: " << name;

    Recorder r;
    const OpenedFile first = opened.Open(g.program, bw, "", {}, r);
    EXPECT_TRUE(first.converted);
    EXPECT_EQ(first.kind, "graph");
    EXPECT_EQ(first.format, Format::BigWig);
    EXPECT_EQ(first.track.rfind(cache, 0), 0u);
    EXPECT_EQ(first.result.unknownRows, 1u);
    // The genome folder got nothing.
    EXPECT_EQ(Names(g.program), std::vector<std::string>{"_data"});
    ImportTrack(g.program + "T/text.graph", g.dir.Write("t.bdg", BedGraphOf(kIntervals)), {}, r);
    EXPECT_EQ(ReadBytes(first.track), ReadBytes(g.program + "T/text.graph"));

    // The same file again: found, not converted.
    const OpenedFile again = opened.Open(g.program, bw, "", {}, r);
    EXPECT_FALSE(again.converted);
    EXPECT_EQ(again.track, first.track);

    // Rewritten with other intervals: converted again, and drawn from the new rows.
    std::vector<Interval> fewer(kIntervals.begin(), kIntervals.begin() + 2);
    std::filesystem::remove(bw);
    WriteBigWig(bw, fewer);
    ASSERT_FALSE(opened.Find(g.program, bw, "", {}));
    const OpenedFile rewritten = opened.Open(g.program, bw, "", {}, r);
    EXPECT_TRUE(rewritten.converted);
    EXPECT_NE(rewritten.track, first.track);
    EXPECT_EQ(rewritten.result.rows, 2u);

    // Another kind or option is another conversion; a VCF with a value key is shown as freq.
    const std::string vcf =
        g.dir.Write("data/v.vcf",
                    "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                    "chr1\t100\trs1\tA\tG\t50\tPASS\tAF=0.25\n");
    TrackOptions af;
    af.valueKey = "AF";
    EXPECT_EQ(OpenedFiles::UsualKind(vcf, {}), "posn");
    EXPECT_EQ(OpenedFiles::UsualKind(vcf, af), "freq");
    const OpenedFile freq = opened.Open(g.program, vcf, "", af, r);
    EXPECT_EQ(freq.kind, "freq");
    EXPECT_TRUE(platform::FileExists(freq.track));

    // A file of no known format is refused with its name.
    const std::string junk = g.dir.Write("data/notes.txt", "hello\nworld\n");
    try {
        opened.Open(g.program, junk, "", {}, r);
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("notes.txt"), std::string::npos) << e.what();
    }
}

TEST(OpenedFiles, TheFolderIsKeptWithinItsBound) {
    GenomeFolder g;
    const std::string cache = g.dir.Path() + "cache/";
    // Room for about one conversion: the older one goes when the newer is made.
    std::vector<Interval> many;
    for (std::uint32_t i = 0; i < 2000; ++i)
        many.push_back({"chr1", i * 4, i * 4 + 3, 1.0f});
    const std::string a = g.dir.Path() + "a.bw";
    const std::string b = g.dir.Path() + "b.bw";
    WriteBigWig(a, many);
    WriteBigWig(b, many);
    Recorder r;
    const OpenedFile first = OpenedFiles(cache, 1 << 20).Open(g.program, a, "", {}, r);
    const std::uint64_t size = std::filesystem::file_size(first.track);
    const OpenedFiles bounded(cache, size + size / 2);
    const OpenedFile second = bounded.Open(g.program, b, "", {}, r);
    EXPECT_TRUE(platform::FileExists(second.track));
    EXPECT_FALSE(platform::FileExists(first.track));
    EXPECT_FALSE(bounded.Find(g.program, a, "", {}));
}

}  // namespace
}  // namespace corvane::import
