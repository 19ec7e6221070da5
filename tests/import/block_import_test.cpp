// A bedGraph converted in blocks on several threads gives what one thread reading it line by line
// gives: the same bytes, the same problems at the same lines in the same order, the same counts
// and range.

#include <gtest/gtest.h>

#include <random>

#include "import/fixture.h"
#include "import/input.h"
#include "import/quick_bedgraph.h"
#include "import/row_blocks.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using testing::GenomeFolder;
using testing::Recorder;

// The block size for the imports of a scope; 0: one thread, line by line.
class BlockBytes {
  public:
    explicit BlockBytes(std::size_t bytes) : old_(detail::RowBlockBytes()) {
        detail::SetRowBlockBytes(bytes);
    }
    ~BlockBytes() { detail::SetRowBlockBytes(old_); }
    BlockBytes(const BlockBytes&) = delete;
    BlockBytes& operator=(const BlockBytes&) = delete;

  private:
    std::size_t old_;
};

struct Outcome {
    std::string bytes;
    std::vector<std::string> problems;
    std::string summary;
    std::uint64_t beyondEnd = 0;
    std::string error;
};

Outcome Import(const GenomeFolder& g, const std::string& source, TrackOptions options,
               std::size_t blockBytes) {
    BlockBytes scope(blockBytes);
    Recorder r;
    Outcome o;
    options.force = true;
    try {
        const TrackResult result = ImportTrack(g.program + "Cov/c.graph", source, options, r);
        o.bytes = ReadBytes(g.program + "Cov/c.graph");
        o.summary = result.Summary();
        o.beyondEnd = result.beyondEnd;
    } catch (const Error& e) {
        o.error = e.what();
    }
    o.problems = r.problems;
    return o;
}

// Lines of every kind the converter meets, drawn at random: the usual rows (and their runs of
// one chromosome), rows the general path reads, rows it refuses, rows on chromosomes the genome
// lacks, comments, track lines, blank lines, CR LF ends, lines above the length limit.
std::string MixedBedGraph(unsigned seed, int lines, bool rowsFirst) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char* const kNames[] = {"chr1", "chr2", "scaffold_3", "1", "CHR2", "chrZ"};
    static const char* const kValues[] = {"0",     "-0",  "1",     "2.5",
                                          "-7.25", "99",  "1e3",   "+4",
                                          ".5",    "5.",  "abc",   "12345678901234567890",
                                          "0.125", "-.5", "1.2.3", "nan"};
    std::string text;
    if (!rowsFirst)
        text += "\xEF\xBB\xBFtrack type=bedGraph name=\"mixed\" color=200,0,0\n";
    std::int64_t position = 0;
    int name = 0;
    for (int i = 0; i < lines; ++i) {
        const int kind = rowsFirst && i < 3 ? 0 : pick(40);
        if (kind < 26 || kind == 39) {
            if (pick(8) == 0)
                name = pick(6);
            const std::int64_t step = pick(12);  // 0: an insertion point
            const std::int64_t start = pick(50) == 0 ? 49999 + pick(3) : position;
            text += std::string(kNames[name]) + "\t" + std::to_string(start) + "\t" +
                    std::to_string(start + step) + "\t" + kValues[pick(16)];
            position = (position + step + 1) % 99990;
            if (kind == 39)
                text += "\textra";
            text += pick(10) == 0 ? "\r\n" : "\n";
        } else if (kind < 28) {
            text += "chr1 " + std::to_string(pick(900)) + " 1000 " + kValues[pick(6)] + "\n";
        } else if (kind < 30) {
            text +=
                "chr1\t" + std::to_string(pick(100)) + "\t" + std::to_string(pick(100)) + "\t1\n";
        } else if (kind < 31) {
            text += "chr2\t09\t10\t1\nchr2\t5\t2147483648\t1\nchr2\t1\t2\n";
        } else if (kind < 32) {
            text += "# a comment\n\n";
        } else if (kind < 33) {
            text += "track name=late viewLimits=0:5\nbrowser position chr1:1-100\n";
        } else if (kind < 34) {
            text += "chr1\t1\t2\t3\rx\n";
        } else if (kind < 35 && i % 7 == 0) {
            text += std::string(detail::kMaxLine + 1 + pick(3), 'A') + "\n";
        } else if (kind < 37) {
            text += "chr1\t10\t20\tname\t0\t+\n";
        } else {
            text += "unplaced_" + std::to_string(pick(3)) + "\t0\t10\t1\n";
        }
    }
    if (pick(2) == 0)
        text += "chr1\t5\t6\t7";  // the last line without its end
    return text;
}

TEST(QuickBedGraph, PositionsReadEightBytesAtOnceAsOneByOne) {
    // Every byte value at every place behind digits of every count, against a plain reading.
    std::mt19937 random(11);
    for (int round = 0; round < 40000; ++round) {
        std::string text(20, '0');
        const int digits = round % 20;
        for (int k = 0; k < 20; ++k)
            text[static_cast<std::size_t>(k)] = static_cast<char>('0' + random() % 10);
        text[static_cast<std::size_t>(digits)] = static_cast<char>(round / 20 % 256);
        if (round % 7 == 0)
            text[0] = '0';
        for (const std::size_t size :
             {std::size_t{8}, std::size_t{12}, std::size_t{16}, text.size()}) {
            const std::string_view in(text.data(), size);
            // Counted unsigned, so that a run of 20 digits wraps instead of overflowing; only
            // runs of at most 10 digits are compared.
            std::uint64_t digitsValue = 0;
            std::size_t n = 0;
            while (n < in.size() && in[n] >= '0' && in[n] <= '9')
                digitsValue = digitsValue * 10 + static_cast<std::uint64_t>(in[n++] - '0');
            const auto expected = static_cast<std::int64_t>(digitsValue);
            const bool good = n > 0 && n <= 10 && (in[0] != '0' || n == 1);
            char out[32] = {};
            char* w = out;
            const char* q = in.data();
            std::int64_t value = -1;
            const bool read = detail::CopyPosition(q, in.data() + in.size(), w, value);
            ASSERT_EQ(read, good) << text;
            if (!good)
                continue;
            EXPECT_EQ(value, expected) << text;
            EXPECT_EQ(static_cast<std::size_t>(q - in.data()), n);
            EXPECT_EQ(std::string_view(out, static_cast<std::size_t>(w - out)), in.substr(0, n));
        }
    }
}

TEST(QuickBedGraph, ValuesReadEightBytesAtOnceAsOneByOne) {
    // Values of digits, points, TABs and other bytes, with what follows them in the buffer,
    // read 8 bytes at once and one by one.
    std::mt19937 random(5);
    static const char kBytes[] = "0123456789012345678901234567890123456789..\t\t\r\n-+eE ";
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        const std::size_t size = random() % 12;
        for (std::size_t k = 0; k < size; ++k)
            text += kBytes[random() % (sizeof kBytes - 1)];
        const std::size_t inLine = std::min<std::size_t>(text.size(), random() % 13);
        text += std::string(8, kBytes[random() % (sizeof kBytes - 1)]);
        for (const char separator : {'.', ','}) {
            detail::QuickValue one;
            detail::QuickValue eight;
            char outOne[32] = {};
            char outEight[32] = {};
            const char* qOne = text.data();
            const char* qEight = text.data();
            char* wOne = outOne;
            char* wEight = outEight;
            const char* end = text.data() + inLine;
            const bool readOne = detail::CopyValue(qOne, end, end, wOne, separator, one);
            const bool readEight =
                detail::CopyValue(qEight, end, text.data() + text.size(), wEight, separator, eight);
            ASSERT_EQ(readEight, readOne) << text.substr(0, inLine);
            if (!readOne)
                continue;
            EXPECT_EQ(eight.mantissa, one.mantissa) << text.substr(0, inLine);
            EXPECT_EQ(eight.fraction, one.fraction);
            EXPECT_EQ(qEight, qOne);
            EXPECT_EQ(std::string_view(outEight, static_cast<std::size_t>(wEight - outEight)),
                      std::string_view(outOne, static_cast<std::size_t>(wOne - outOne)));
        }
    }
}

TEST(BlockImport, BlocksGiveWhatOneThreadLineByLineGives) {
    GenomeFolder g;
    TrackOptions full;
    full.range = TrackOptions::Range::Full;
    TrackOptions fixed;
    fixed.range = TrackOptions::Range::Fixed;
    fixed.rangeMin = "0";
    fixed.rangeMax = "10";
    TrackOptions automatic;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::string text = MixedBedGraph(seed, 900, seed % 3 == 0);
        const std::string source = g.dir.Write("mixed" + std::to_string(seed) + ".bedgraph", text);
        for (const TrackOptions* options : {&automatic, &full, &fixed}) {
            if (options != &automatic && seed > 2)
                continue;
            SCOPED_TRACE("seed " + std::to_string(seed));
            const Outcome serial = Import(g, source, *options, 0);
            ASSERT_TRUE(serial.error.empty()) << serial.error;
            ASSERT_FALSE(serial.problems.empty());
            // One line a block and more: a long line lies across many blocks.
            for (const std::size_t bytes :
                 {std::size_t{1}, std::size_t{61}, std::size_t{4096}, std::size_t{1} << 20}) {
                SCOPED_TRACE("blocks of " + std::to_string(bytes));
                const Outcome blocks = Import(g, source, *options, bytes);
                EXPECT_EQ(blocks.error, serial.error);
                EXPECT_TRUE(blocks.bytes == serial.bytes) << "the track differs";
                EXPECT_EQ(blocks.problems, serial.problems);
                EXPECT_EQ(blocks.summary, serial.summary);
                EXPECT_EQ(blocks.beyondEnd, serial.beyondEnd);
            }
        }
    }
}

TEST(BlockImport, ProblemsKeepTheirLinesAcrossBlocks) {
    GenomeFolder g;
    // A long line, then the rows the usual path refuses, each in a block of its own or not.
    const std::string source = g.dir.Write(
        "c.bedgraph", "chr1\t0\t10\t1\n" + std::string(detail::kMaxLine + 2, 'x') +
                          "\r\nchr1\t10\t20\t2\nchr1\t20\t10\t3\n# note\nplasmid\t0\t1\t1\n"
                          "chr1\t30\t40\tabc\r\nchr1\t40\t50\t5");
    // Header 2 keeps the room it was given for the range.
    std::string range = "#min\t0\tmax\t5\trange\tauto";
    range.resize(71, ' ');
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{1}, std::size_t{64}}) {
        SCOPED_TRACE(bytes);
        const Outcome o = Import(g, source, TrackOptions{}, bytes);
        EXPECT_EQ(o.bytes,
                  "#clBlack\n" + range + "\nchr1\t1\t10\t1\nchr1\t11\t20\t2\nchr1\t41\t50\t5\n");
        EXPECT_EQ(o.problems,
                  (std::vector<std::string>{source + ":2: a line above 1 MiB, skipped",
                                            source + ":4: end 10 lies before start 20",
                                            source + ":7: value 'abc' is not a number"}));
        EXPECT_EQ(o.summary,
                  "3 rows written; skipped 3 malformed, 1 on unknown chromosomes (plasmid 1); "
                  "range 0 to 5 (auto: to the 99.5th percentile; higher values drawn black at "
                  "the top)");
    }
}

TEST(BlockImport, CancelledInTheMiddleLeavesNothing) {
    GenomeFolder g;
    // Progress is asked every 16 MiB: the second time, which cancels, comes before the end of a
    // file of 34 MiB.
    std::string text;
    for (std::int64_t i = 0; text.size() < (std::size_t{34} << 20); ++i)
        text +=
            "chr1\t" + std::to_string(i % 90000) + "\t" + std::to_string(i % 90000 + 1) + "\t1.5\n";
    const std::string source = g.dir.Write("big.bedgraph", text);
    Recorder r;
    r.cancelAfter = 1;
    EXPECT_THROW(ImportTrack(g.program + "Cov/c.graph", source, TrackOptions{}, r), Cancelled);
    EXPECT_EQ(r.calls, 2);
    EXPECT_FALSE(platform::FileExists(g.program + "Cov/c.graph"));
    EXPECT_FALSE(platform::FolderExists(g.program + "Cov"));
}

}  // namespace
}  // namespace corvane::import
