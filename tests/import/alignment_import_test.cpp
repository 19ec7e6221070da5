// Read depth from alignments (BAM, CRAM, SAM): the rows against samtools depth -a on the same
// files, made in the tests with samtools from a SAM the test writes; the filters, one region
// through the index, chromosome names, and every refusal.

#include <gtest/gtest.h>
#include <htslib/sam.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

#include "cli/cli.h"
#include "fixture.h"
#include "import/alignments.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::import {
namespace {

using testing::GenomeFolder;
using testing::Recorder;

// Runs a shell command and gives its standard output; throws when it fails.
std::string RunCommand(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 65536> buffer{};
    // Reads in chunks of up to 64 KiB until fread returns 0, appending only the n bytes each read
    // filled, so the output may hold any bytes including NULs.
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    // pclose reports the command's exit status, so a samtools or gzip failure throws here even
    // when the pipe itself opened.
    if (::pclose(pipe) != 0)
        throw std::runtime_error("failed: " + command);
    return out;
}

// The bases of n positions, the same for every run.
std::string Bases(std::size_t n, unsigned seed) {
    // A fixed seed gives the same bases on every run, so the genome's FASTA and ref.fa (built from
    // one call per chromosome) carry identical sequence, which the CRAM's reference checksums
    // depend on.
    std::mt19937 random(seed);
    std::string s(n, 'A');
    for (char& c : s)
        c = "ACGT"[random() % 4];
    return s;
}

// Writes a FASTA record with 60 bases per line; chr2's 50000 bases make 833 full lines and a last
// line of 20.
std::string FastaRecord(const std::string& name, const std::string& bases) {
    std::string out = ">" + name + "\n";
    for (std::size_t i = 0; i < bases.size(); i += 60)
        out += bases.substr(i, 60) + "\n";
    return out;
}

// Every base of a graph track's rows as samtools depth writes it: "chromosome<TAB>position<TAB>
// depth", one line each.
std::string PerBase(const std::string& track) {
    // Expands each "chromosome first last value" row into one line per position, inclusive at both
    // ends: the row "chr1 5 7 3" gives lines for 5, 6 and 7.
    std::istringstream in(track);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        // Blank lines and '#' header lines such as "#clBlack" carry no rows.
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream row(line);
        std::string chromosome;
        long first = 0;
        long last = 0;
        std::string value;
        row >> chromosome >> first >> last >> value;
        for (long p = first; p <= last; ++p)
            out += chromosome + "\t" + std::to_string(p) + "\t" + value + "\n";
    }
    return out;
}

// samtools depth's lines of a depth above 0 on the genome's chromosomes, with the names the
// genome gives them.
std::string CoveredLines(const std::string& depth) {
    std::istringstream in(depth);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        // samtools depth -a prints every position, zeros included, while the track holds no zero
        // rows; chrUn lines are dropped because the genome has no such chromosome and its reads
        // land in unknownNames instead.
        if (line.ends_with("\t0") || line.starts_with("chrUn\t"))
            continue;
        // "SCAFFOLD_3" is 10 characters, so substr(10) keeps the tab and the rest of the line
        // under the genome's lower-case name.
        if (line.starts_with("SCAFFOLD_3\t"))
            line = "scaffold_3" + line.substr(10);
        out += line + "\n";
    }
    return out;
}

// The genome folder G (chr1 100000, chr2 50000, scaffold_3 2000) with its sequences, and a SAM
// of reads on chr1, chr2, SCAFFOLD_3 (a name matched ignoring case) and chrUn (no chromosome of
// the genome), with every kind of CIGAR operation, flag and a few mapping qualities; as BAM and
// CRAM with their indexes.
class AlignmentImport : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Without samtools no files are made and files_ stays null, which makes SetUp skip every
        // test of the suite.
        if (std::system("samtools --version > /dev/null 2>&1") != 0)
            return;
        files_ = new GenomeFolder;
        const std::string d = files_->dir.Path();
        const std::vector<std::pair<std::string, std::size_t>> references = {
            {"chr1", 100000}, {"chr2", 50000}, {"SCAFFOLD_3", 2000}, {"chrUn", 5000}};
        std::string reference;
        std::string sam = "@HD\tVN:1.6\tSO:coordinate\n";
        for (std::size_t i = 0; i < references.size(); ++i) {
            const auto& [name, length] = references[i];
            const std::string bases = Bases(length, static_cast<unsigned>(i) + 1);
            reference += FastaRecord(name, bases);
            sam += "@SQ\tSN:" + name + "\tLN:" + std::to_string(length) + "\n";
            // Only the genome's chromosomes get a FASTA under G/_data; SCAFFOLD_3 is stored as
            // scaffold_3 there so the importer must match its name ignoring case.
            if (name != "chrUn") {
                const std::string genomeName = name == "SCAFFOLD_3" ? "scaffold_3" : name;
                files_->dir.Write("G/_data/" + genomeName + ".fasta",
                                  FastaRecord(genomeName, bases));
            }
        }
        files_->dir.Write("ref.fa", reference);
        sam += Reads(references);
        files_->dir.Write("a.sam", sam);
        // The CRAM is encoded against ref.fa, which needs its faidx index first; both BAM and CRAM
        // are indexed so the region tests can seek.
        RunCommand("cd " + d + " && samtools view -b -o a.bam a.sam && samtools index a.bam && " +
                   "samtools faidx ref.fa && samtools view -C -T ref.fa -o a.cram a.bam && " +
                   "samtools index a.cram");
    }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }
    void SetUp() override {
        // The skip covers each test of the fixture, so none touches files_ when SetUpTestSuite
        // returned early.
        if (files_ == nullptr)
            GTEST_SKIP() << "samtools is not installed";
    }

    // Reads sorted by position: random ones, a long read with a skip past the ring's first
    // size, reads without a CIGAR and ones placed but unmapped.
    static std::string Reads(const std::vector<std::pair<std::string, std::size_t>>& refs) {
        static constexpr std::array<const char*, 10> kCigars = {
            "100M",     "50M10D50M", "10S90M",   "40M200N60M", "30M2I68M",
            "20=1X79=", "5H95M5H",   "3M1P2I3M", "1M",         "60M1D1D39M"};
        // SAM flag bits: 16 reverse, 1024 duplicate, 256 secondary, 512 failing QC, 2048
        // supplementary, 4 unmapped, and 1040 a reverse duplicate; 0 appears twice to weight plain
        // reads.
        static constexpr std::array<int, 9> kFlags = {0, 0, 16, 1024, 256, 512, 2048, 4, 1040};
        static constexpr std::array<int, 4> kQualities = {0, 5, 20, 60};
        std::mt19937 random(7);
        std::string out;
        for (std::size_t r = 0; r < refs.size(); ++r) {
            const auto& [name, length] = refs[r];
            std::vector<std::pair<long, std::string>> reads;
            // One read per 40 bases: 2500 on chr1, 1250 on chr2, 50 on SCAFFOLD_3 and 125 on
            // chrUn.
            for (int i = 0; i < static_cast<int>(length / 40); ++i) {
                // Positions run from 1 to length-400, and the widest CIGAR here spans 300
                // reference bases, so no read passes its chromosome's end; on SCAFFOLD_3 that is 1
                // to 1600.
                const long pos = 1 + static_cast<long>(random() % (length - 400));
                std::string cigar = kCigars[random() % kCigars.size()];
                const int flag = kFlags[random() % kFlags.size()];
                const int mapq = kQualities[random() % kQualities.size()];
                reads.emplace_back(pos, std::to_string(flag) + "\t" + name + "\t" +
                                            std::to_string(pos) + "\t" + std::to_string(mapq) +
                                            "\t" + cigar);
            }
            if (name == "chr1") {
                // This read spans 80040 reference bases while aligning only its two 20-base ends.
                reads.emplace_back(100, "0\tchr1\t100\t60\t20M80000N20M");
                // A read with position and quality but CIGAR "*" aligns no bases and must add no
                // depth.
                reads.emplace_back(200, "0\tchr1\t200\t60\t*");
            }
            // A stable sort keeps the draw order among equal positions; the file must be sorted
            // because the header says SO:coordinate, samtools index needs it and the importer
            // refuses unsorted input.
            std::stable_sort(reads.begin(), reads.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 0; i < reads.size(); ++i) {
                // Names get an index suffix to stay distinct; the trailing fields are RNEXT "*",
                // PNEXT 0, TLEN 0 and no sequence or qualities.
                out +=
                    name + "_" + std::to_string(i) + "\t" + reads[i].second + "\t*\t0\t0\t*\t*\n";
            }
        }
        return out;
    }

    static std::string Path(const std::string& name) { return files_->dir.Path() + name; }
    static std::string Track(const std::string& name) { return files_->program + "T/" + name; }
    // Runs samtools on the same file with the matching filter arguments and reduces its output to
    // the lines a track can hold.
    static std::string SamtoolsDepth(const std::string& file, const std::string& args) {
        return CoveredLines(RunCommand("samtools depth -a " + args + " " + Path(file)));
    }

    // Created once in SetUpTestSuite and shared by all tests of the suite, so a test that changes
    // a file under it must restore it.
    static GenomeFolder* files_;
};

GenomeFolder* AlignmentImport::files_ = nullptr;

TEST_F(AlignmentImport, DepthIsSamtoolsDepthForEveryFormatAndFilter) {
    struct Case {
        const char* name;
        int minMappingQuality;
        bool keepDuplicates;
        bool keepSecondary;
        const char* samtoolsArgs;
    };
    const std::array<Case, 4> cases = {{
        {"default", 0, false, false, ""},
        {"mapq20", 20, false, false, "-Q 20"},
        {"duplicates", 0, true, false, "-g 1024"},
        {"secondary_mapq5", 5, false, true, "-g 256 -Q 5"},
    }};
    for (const Case& c : cases) {
        const std::string expected = SamtoolsDepth("a.bam", c.samtoolsArgs);
        // Guards against a comparison of two empty outputs passing when samtools or the SAM
        // produced nothing.
        ASSERT_GT(expected.size(), 1000u) << c.name;
        for (const char* file : {"a.bam", "a.sam", "a.cram"}) {
            SCOPED_TRACE(std::string(c.name) + " " + file);
            TrackOptions options;
            options.minMappingQuality = c.minMappingQuality;
            options.keepDuplicates = c.keepDuplicates;
            options.keepSecondary = c.keepSecondary;
            Recorder recorder;
            // Each case and file gets its own track name, so no import meets a track left by an
            // earlier one.
            const std::string track = Track(std::string(c.name) + "_" + file + ".graph");
            const TrackResult r = ImportTrack(track, Path(file), options, recorder);
            EXPECT_EQ(PerBase(platform::ReadFile(track)), expected);
            EXPECT_GT(r.reads, 0u);
            // The SAM holds unmapped (4) and failing-QC (512) reads that none of the cases keeps,
            // so every case leaves some reads out.
            EXPECT_GT(r.readsLeftOut, 0u);
            // The reads on chrUn, which the genome does not have, are told by name.
            ASSERT_EQ(r.unknownNames.size(), 1u);
            EXPECT_EQ(r.unknownNames[0].first, "chrUn");
            // All rows on unknown chromosomes come from chrUn, so its per-name count equals the
            // total.
            EXPECT_EQ(r.unknownRows, r.unknownNames[0].second);
            EXPECT_TRUE(recorder.problems.empty());
        }
    }
}

TEST_F(AlignmentImport, RunsOfEqualDepthAreOneRowEach) {
    Recorder recorder;
    const std::string track = Track("runs.graph");
    // Empty options mean the default filters, the same as the "default" case above.
    const TrackResult r = ImportTrack(track, Path("a.bam"), {}, recorder);
    std::istringstream in(platform::ReadFile(track));
    std::string line;
    std::string lastChromosome;
    long lastEnd = -1;
    std::string lastValue;
    std::uint64_t rows = 0;
    while (std::getline(in, line)) {
        if (line.front() == '#')
            continue;
        ++rows;
        std::istringstream row(line);
        std::string chromosome;
        long first = 0;
        long last = 0;
        std::string value;
        row >> chromosome >> first >> last >> value;
        EXPECT_LE(first, last) << line;
        EXPECT_NE(value, "0") << line;
        // The next row of the same chromosome begins after a gap or at another depth.
        if (chromosome == lastChromosome) {
            // A row meets the previous one only when the depth changes; two adjacent rows of equal
            // depth would mean a run was split.
            EXPECT_TRUE(first > lastEnd + 1 || (first == lastEnd + 1 && value != lastValue))
                << line;
        }
        lastChromosome = chromosome;
        lastEnd = last;
        lastValue = value;
    }
    // The result's row count must match the data rows actually written, headers excluded.
    EXPECT_EQ(rows, r.rows);
}

TEST_F(AlignmentImport, OneRegionThroughTheIndexIsThatStretchOfTheDepth) {
    struct Case {
        const char* region;    // as --region takes it
        const char* samtools;  // the same stretch for samtools, in the file's names
    };
    const std::array<Case, 5> cases = {{
        {"chr1:1000-5000", "chr1:1000-5000"},
        {"chr1:99,900-", "chr1:99900-100000"},
        {"2", "chr2"},  // the "chr" prefix added
        {"scaffold_3:1-1,500", "SCAFFOLD_3:1-1500"},
        {"chr1:150", "chr1:150-150"},
    }};
    for (const char* file : {"a.bam", "a.cram"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + " " + c.region);
            TrackOptions options;
            // Parsing only fills options.region; the chromosome name is matched against the file
            // when the import runs.
            ASSERT_TRUE(ParseRegionOption(c.region, options));
            Recorder recorder;
            const std::string track = Track(std::string("region_") + file + ".graph");
            // The track name repeats across cases of a file, so force is set on every import.
            options.force = true;
            ImportTrack(track, Path(file), options, recorder);
            EXPECT_EQ(PerBase(platform::ReadFile(track)),
                      SamtoolsDepth(file, std::string("-r ") + c.samtools));
        }
    }
}

TEST_F(AlignmentImport, TheToolPassesTheFiltersAndTheRegion) {
    const std::string track = Track("tool.graph");
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {"import",
                                           "track",
                                           track,
                                           "--from",
                                           Path("a.bam"),
                                           "--min-mapq",
                                           "20",
                                           "--keep-duplicates",
                                           "--keep-secondary",
                                           "--region",
                                           "chr1:2,000-30000"};
    const int status = cli::Run(args, out, err);
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_NE(out.str().find(" reads left out by the filters"), std::string::npos) << out.str();
    // -g 1280 is 1024 | 256, including duplicates and secondary reads, to match --keep-duplicates
    // and --keep-secondary.
    EXPECT_EQ(PerBase(platform::ReadFile(track)),
              SamtoolsDepth("a.bam", "-Q 20 -g 1280 -r chr1:2000-30000"));
}

TEST_F(AlignmentImport, ARegionWithoutReadsIsATrackWithoutRows) {
    TrackOptions options;
    // chr1 is the only chromosome with reads placed by hand; random positions stop at length-400,
    // leaving chr2's last bases without reads.
    ASSERT_TRUE(ParseRegionOption("chr2:49990-50000", options));
    Recorder recorder;
    const std::string track = Track("empty.graph");
    const TrackResult r = ImportTrack(track, Path("a.bam"), options, recorder);
    EXPECT_EQ(r.rows, 0u);
    const std::string written = platform::ReadFile(track);
    EXPECT_EQ(PerBase(written), "");
    // A track with no rows still gets its header line.
    EXPECT_TRUE(written.starts_with("#clBlack\n")) << written;
}

// The runs against a plain count of every read's aligned bases, for reads whose skips reach
// beyond the ring's largest size (kept apart until the ring reaches them) and for clipping.
TEST(DepthRuns, AreThePlainCountOfAlignedBasesWhateverTheReadsSpan) {
    // Skips this long reach past the ring's largest size, so their far ends must be held outside
    // the ring until the sweep gets there.
    constexpr std::int64_t kFar = static_cast<std::int64_t>(detail::DepthRuns::kMaxRing) + 12345;
    // Packs a CIGAR operation as BAM stores it: the length above BAM_CIGAR_SHIFT bits and the
    // operation code below.
    const auto op = [](std::uint32_t length, int operation) {
        return (length << BAM_CIGAR_SHIFT) | static_cast<std::uint32_t>(operation);
    };
    std::mt19937 random(3);
    struct Read {
        std::int64_t pos;
        std::vector<std::uint32_t> cigar;
    };
    std::vector<Read> reads;
    for (int i = 0; i < 3000; ++i) {
        // Positions spread over 20 million bases, so reads are far apart as well as overlapping.
        Read r{static_cast<std::int64_t>(random() % 20000000), {}};
        // Shape 0 is one match only; 1 adds a far skip, 2 a deletion, 3 an insertion; every shape
        // but 0 ends with an '=' stretch.
        const int shape = static_cast<int>(random() % 5);
        r.cigar.push_back(op(1 + random() % 150, BAM_CMATCH));
        if (shape == 1)
            r.cigar.push_back(
                op(static_cast<std::uint32_t>(kFar + random() % 1000), BAM_CREF_SKIP));
        if (shape == 2)
            r.cigar.push_back(op(1 + random() % 20, BAM_CDEL));
        if (shape == 3)
            r.cigar.push_back(op(1 + random() % 20, BAM_CINS));
        if (shape != 0)
            r.cigar.push_back(op(1 + random() % 150, BAM_CEQUAL));
        reads.push_back(std::move(r));
    }
    std::sort(reads.begin(), reads.end(),
              [](const Read& a, const Read& b) { return a.pos < b.pos; });
    // One pass covers everything, the other clips to 5000000..9000000, so rows crossing the
    // window's ends must be cut.
    for (const auto& [clipFirst, clipLast] :
         {std::pair<std::int64_t, std::int64_t>{0, INT64_MAX}, {5000000, 9000000}}) {
        // The plain count: depth changes at every aligned stretch's ends, then swept.
        std::map<std::int64_t, std::int32_t> changes;
        for (const Read& r : reads) {
            std::int64_t at = r.pos;
            for (const std::uint32_t c : r.cigar) {
                const std::int64_t length = bam_cigar_oplen(c);
                if (bam_cigar_op(c) == BAM_CMATCH || bam_cigar_op(c) == BAM_CEQUAL) {
                    // Depth rises at a stretch's first base and falls at the first base after it.
                    ++changes[at];
                    --changes[at + length];
                }
                // Insertions consume no reference; deletions and skips advance the position
                // without adding depth.
                if (bam_cigar_op(c) != BAM_CINS)
                    at += length;
            }
        }
        std::vector<std::tuple<std::int64_t, std::int64_t, std::int32_t>> expected;
        std::int32_t depth = 0;
        std::int64_t from = 0;
        for (const auto& [at, change] : changes) {
            // A net change of 0 means one stretch ends where another begins, so the run continues
            // and no row is split there.
            if (change == 0)
                continue;
            // Each stretch between two change points is cut to the clip window; zero depth and
            // stretches left empty by the cut give no row.
            const std::int64_t first = std::max(from, clipFirst);
            const std::int64_t last = std::min(at - 1, clipLast);
            if (depth != 0 && first <= last)
                expected.emplace_back(first, last, depth);
            depth += change;
            from = at;
        }
        std::vector<std::tuple<std::int64_t, std::int64_t, std::int32_t>> got;
        detail::DepthRuns runs([&](std::int64_t first, std::int64_t last, std::int32_t d) {
            got.emplace_back(first, last, d);
        });
        // The clip is set before any read is added.
        runs.Clip(clipFirst, clipLast);
        for (const Read& r : reads)
            runs.Add(r.pos, r.cigar.data(), static_cast<std::uint32_t>(r.cigar.size()));
        // Finish emits the runs still held, including those of the far skips' ends.
        runs.Finish();
        EXPECT_EQ(got, expected);
        // Even with skips longer than kMaxRing, the ring never grows past it.
        EXPECT_LE(runs.RingSize(), detail::DepthRuns::kMaxRing);
    }
}

TEST(RegionOption, ReadsChromosomeAndPositions) {
    struct Case {
        const char* text;
        bool ok;
        const char* chromosome;
        std::int64_t first;
        std::int64_t last;
    };
    const std::array<Case, 10> cases = {{
        {"chr1", true, "chr1", 1, 0},
        {"chr1:10-20", true, "chr1", 10, 20},
        {"chr1:1,000-2,000", true, "chr1", 1000, 2000},
        {"chr1:500-", true, "chr1", 500, 0},
        {"chr1:7", true, "chr1", 7, 7},
        {"HLA-A*01:01:5-9", true, "HLA-A*01:01", 5, 9},  // a ':' in the name
        {"chrM:x", true, "chrM:x", 1, 0},
        {"chr1:20-10", false, "", 0, 0},
        {"chr1:0-10", false, "", 0, 0},
        {"", false, "", 0, 0},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TrackOptions options;
        EXPECT_EQ(ParseRegionOption(c.text, options), c.ok);
        if (c.ok) {
            EXPECT_EQ(options.region.chromosome, c.chromosome);
            EXPECT_EQ(options.region.first, c.first);
            EXPECT_EQ(options.region.last, c.last);
        } else {
            // A refused text leaves the region unset.
            EXPECT_TRUE(options.region.chromosome.empty());
        }
    }
}

TEST_F(AlignmentImport, FormatsAreToldByNameAndByTheirFirstBytes) {
    EXPECT_EQ(FormatFromName("x.bam"), Format::Bam);
    // Extensions are matched ignoring case, and ".sam.gz" counts as SAM.
    EXPECT_EQ(FormatFromName("x.CRAM"), Format::Cram);
    EXPECT_EQ(FormatFromName("x.sam.gz"), Format::Sam);
    EXPECT_EQ(FormatNamed("bam"), Format::Bam);
    for (const auto& [file, format] :
         {std::pair{"a.bam", Format::Bam}, {"a.cram", Format::Cram}, {"a.sam", Format::Sam}}) {
        // The ".data" suffix names no format, so DetectFormat must go by the file's first bytes.
        const std::string renamed = Path(std::string("renamed_") + file + ".data");
        std::filesystem::copy_file(Path(file), renamed,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(DetectFormat(renamed), format) << file;
    }
    // A CRAM gives only a graph track.
    EXPECT_EQ(KindsFor(Format::Cram), std::vector<std::string_view>{"graph"});
}

// A refused import: an error naming the file and the reason, and nothing left in the track
// folder (no track, no reference made for a CRAM).
void ExpectRefused(const std::string& track, const std::string& source, const TrackOptions& options,
                   const std::string& file, const std::string& reason) {
    Recorder recorder;
    // The folder is the track path up to and including its last '/'.
    const std::string folder = track.substr(0, track.rfind('/') + 1);
    // Its listing before and after catches anything the failed import left, even under another
    // name.
    const auto before = platform::ListFolderNames(folder);
    try {
        ImportTrack(track, source, options, recorder);
        ADD_FAILURE() << "not refused: " << source;
    } catch (const Error& e) {
        const std::string message = e.what();
        // The message must name the source file and hold the expected reason text.
        EXPECT_NE(message.find(file), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
    EXPECT_FALSE(platform::FileExists(track));
    EXPECT_EQ(platform::ListFolderNames(folder), before);
}

TEST_F(AlignmentImport, DamagedFilesAreRefusedWithTheirReason) {
    const std::string bam = platform::ReadFile(Path("a.bam"));
    // Cut inside its blocks; cut before its end-of-file block only; a block's bytes overwritten.
    files_->dir.Write("cut.bam", bam.substr(0, bam.size() / 2));
    // A BGZF file ends with a 28-byte empty end-of-file block, so this copy drops only that block.
    files_->dir.Write("noeof.bam", bam.substr(0, bam.size() - 28));
    std::string damaged = bam;
    // XOR-ing 64 bytes in the middle corrupts a compressed block while keeping the file's length.
    for (std::size_t i = bam.size() / 2; i < bam.size() / 2 + 64; ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    files_->dir.Write("damaged.bam", damaged);
    // r2 sits before r1, so the second read goes backwards.
    files_->dir.Write("unsorted.sam",
                      "@SQ\tSN:chr1\tLN:100000\n"
                      "r1\t0\tchr1\t500\t60\t10M\t*\t0\t0\t*\t*\n"
                      "r2\t0\tchr1\t100\t60\t10M\t*\t0\t0\t*\t*\n");
    // A header that claims a billion reference sequences (BAM's content made again with it).
    std::string raw = RunCommand("gzip -dc < " + Path("a.bam"));
    // The decompressed BAM header starts with 4 magic bytes, then the header text length; the
    // reference count follows that text, at 8 + text.
    std::int32_t text = 0;
    std::memcpy(&text, raw.data() + 4, 4);
    const std::int32_t claimed = 1 << 30;
    std::memcpy(raw.data() + 8 + text, &claimed, 4);
    files_->dir.Write("claims.raw", raw);
    // Recompressed with bgzip so that only the claimed count is wrong and the blocks themselves
    // read correctly.
    RunCommand("bgzip -c " + Path("claims.raw") + " > " + Path("claims.bam"));
    // The track folder then exists and holds one file before the refusals compare its listing.
    files_->dir.Write("T/keep.posn", "#clBlack\n");
    const std::string track = Track("refused.graph");
    ExpectRefused(track, Path("cut.bam"), {}, "cut.bam", "truncated");
    ExpectRefused(track, Path("noeof.bam"), {}, "noeof.bam", "truncated");
    ExpectRefused(track, Path("damaged.bam"), {}, "damaged.bam", "damaged");
    ExpectRefused(track, Path("unsorted.sam"), {}, "unsorted.sam", "not sorted by position");
    ExpectRefused(track, Path("claims.bam"), {}, "claims.bam",
                  "has a damaged header: it claims 1073741824 reference sequences");

    // One region needs an index that can be read, and a BAM or CRAM.
    TrackOptions region;
    ASSERT_TRUE(ParseRegionOption("chr1:1-1000", region));
    files_->dir.Write("noindex.bam", bam);
    ExpectRefused(track, Path("noindex.bam"), region, "noindex.bam", "has no index");
    files_->dir.Write("badindex.bam", bam);
    // The index keeps only its first 40 bytes followed by text, so it exists but cannot be read.
    files_->dir.Write("badindex.bam.bai",
                      platform::ReadFile(Path("a.bam.bai")).substr(0, 40) + "damaged");
    // The message names the index file, not the BAM.
    ExpectRefused(track, Path("badindex.bam"), region, "badindex.bam.bai", "damaged");
    // What the opener asks before it converts a region first.
    EXPECT_TRUE(HasAlignmentIndex(Path("a.bam")));
    EXPECT_TRUE(HasAlignmentIndex(Path("a.cram")));
    EXPECT_FALSE(HasAlignmentIndex(Path("noindex.bam")));
    EXPECT_FALSE(HasAlignmentIndex(Path("badindex.bam")));
    EXPECT_FALSE(HasAlignmentIndex(Path("a.sam")));
    EXPECT_FALSE(HasAlignmentIndex(Path("missing.bam")));
    // Any message contains the empty file string, so only the reason is checked.
    ExpectRefused(track, Path("a.sam"), region, "", "BAM or CRAM");
    TrackOptions elsewhere;
    ASSERT_TRUE(ParseRegionOption("chrZ:1-10", elsewhere));
    // chrZ exists neither in the genome nor in the BAM.
    ExpectRefused(track, Path("a.bam"), elsewhere, "chrZ", "no chromosome");
}

TEST_F(AlignmentImport, ACramIsReadOnlyAgainstTheGenomesOwnSequence) {
    // The genome folder's own chr2 sequence, which the CRAM's reads are decoded against.
    const std::string chr2 = files_->program + "_data/chr2.fasta";
    const std::string kept = platform::ReadFile(chr2);
    const std::string track = Track("cram.graph");
    struct Case {
        const char* name;
        std::string sequence;  // the genome's chr2.fasta; empty: none
        const char* reason;
    };
    std::string changed = kept;
    // Flips the tenth base of the first sequence line between A and C, keeping the length.
    changed[changed.find('\n') + 10] = changed[changed.find('\n') + 10] == 'A' ? 'C' : 'A';
    const std::array<Case, 3> cases = {{
        {"one base differs", changed, "MD5 checksums differ"},
        {"shorter", kept.substr(0, kept.rfind('\n', kept.size() - 2) + 1),
         "has 50000 bases, the genome's chr2 49980"},
        {"missing", "", "the genome folder holds none"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before every case so the missing case finds no file and each other case writes
        // its own.
        std::filesystem::remove(chr2);
        if (!c.sequence.empty())
            files_->dir.Write("G/_data/chr2.fasta", c.sequence);
        ExpectRefused(track, Path("a.cram"), {}, "a.cram", c.reason);
    }
    // Restored because files_ is shared by the suite; the import then succeeds again.
    files_->dir.Write("G/_data/chr2.fasta", kept);
    Recorder recorder;
    EXPECT_GT(ImportTrack(track, Path("a.cram"), {}, recorder).rows, 0u);
}

TEST_F(AlignmentImport, ACancelledImportLeavesNothing) {
    // More reads than the observer is asked between, sorted by position.
    std::string sam = "@SQ\tSN:chr1\tLN:100000\n";
    for (int i = 0; i < 70000; ++i) {
        // Positions 1 + i*9/7 with integer division never decrease (i=7 gives 10), so the file is
        // sorted; the last read starts at 89999 and ends inside chr1.
        sam += "r\t0\tchr1\t" + std::to_string(1 + i * 9 / 7) + "\t60\t50M\t*\t0\t0\t*\t*\n";
    }
    files_->dir.Write("many.sam", sam);
    // A BAM without an index is enough for a whole-file import.
    RunCommand("samtools view -b -o " + Path("many.bam") + " " + Path("many.sam"));
    Recorder recorder;
    recorder.cancelAfter = 0;
    const std::string track = Track("cancelled.graph");
    EXPECT_THROW(ImportTrack(track, Path("many.bam"), {}, recorder), Cancelled);
    // The observer was asked at least once before the import stopped.
    EXPECT_GT(recorder.calls, 0);
    // A cancelled import leaves no track behind.
    EXPECT_FALSE(platform::FileExists(track));
}

}  // namespace
}  // namespace corvane::import
