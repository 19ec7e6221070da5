// The summaries of record blocks: a picture drawn from them is the one drawing every row gives,
// at every scale and first nucleotide, exaggerated or not; a damaged summary is passed over for
// the rows; and summaries stay within a quarter of their blocks.

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tracks/random_tracks.h"
#include "tracks/record_fixture.h"

namespace corvane::tracks {
namespace {

class SummaryTest : public RecordTest {
  protected:
    SummaryTest() {
        // Finest bins of about one row where rows lie evenly, so that small files reach their
        // summaries at the scales of a small map.
        RecordStore::Options options;
        options.background = false;
        options.atMostHalf = false;
        options.summaryRows = 1;
        options.summaryEveryBlock = true;
        store = std::make_unique<RecordStore>(
            platform::FileCache(cacheDir.Path() + "summary-cache/", std::uint64_t{1} << 30),
            options);
    }

    // Views at scales that straddle bins of every size, from first nucleotides on and off the
    // bins' grid, some ending inside a column; every other one exaggerated.
    static std::vector<View> Views() {
        std::vector<View> views;
        const std::int32_t scales[] = {2, 3, 5, 8, 16, 17, 31, 64, 100, 129, 256, 300, 700};
        const std::int32_t firsts[] = {1, 7, 256, 333, 1201};
        bool exaggerate = false;
        for (const std::int32_t scale : scales) {
            const int width = scale < 100 ? 60 : 9;
            for (const std::int32_t first : firsts) {
                const std::int32_t last =
                    first + width * scale - 1 + (first % 2 == 1 ? scale / 2 : 0);
                views.push_back({first, last, width, exaggerate});
                exaggerate = !exaggerate;
            }
        }
        return views;
    }

    // Draws rel as kind from its text and from its record (made first) in every view, in one
    // piece and in two halves: the pictures agree. Returns how many blocks the summaries drew.
    std::uint64_t DrawsAsTheText(const Kind& kind, const std::string& rel) {
        WaitPastStamps(PathOf(rel));
        Redraw(kind, EntryOf(rel), kViews[0], true);  // makes the record
        const std::uint64_t before = store->SummaryBlocks();
        const std::uint64_t wholeBefore = store->WholeBlocks();
        for (const View& view : Views()) {
            const Outcome text = Redraw(kind, EntryOf(rel), view, false);
            for (const bool halves : {false, true}) {
                const Outcome shown = Redraw(kind, EntryOf(rel), view, true, halves);
                EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record) << rel;
                EXPECT_EQ(shown.message, text.message) << rel;
                EXPECT_TRUE(shown == text)
                    << rel << " view " << view.first << ".." << view.last << " exaggerate "
                    << view.exaggerate << " halves " << halves;
            }
        }
        wholeDrawn = store->WholeBlocks() - wholeBefore;
        return store->SummaryBlocks() - before;
    }
    // How many blocks the last DrawsAsTheText painted from their directory entries alone.
    std::uint64_t wholeDrawn = 0;

    // The directory of rel's record as kind.
    record::Directory DirectoryOf(const std::string& rel, map::TrackKind kind) const {
        const auto blob = store->Cache().Open(KeyOf(rel, kind));
        EXPECT_TRUE(blob) << rel;
        if (!blob)
            return {};
        const auto directory = record::ReadDirectory(*blob);
        EXPECT_TRUE(directory) << rel;
        return directory ? *directory : record::Directory{};
    }
};

// The rows of a test file: row i of n as "start end" and its value or colour field.
struct Shape {
    const char* name;
    int rows;
    std::function<void(int, std::mt19937&, std::int32_t&, std::int32_t&)> place;
    bool sorted;  // rows in order of their starts: summaries gather them into bins
    // Blocks of one name each, narrower than the widest test columns: at those scales whole
    // blocks lie in one column (several in one column, or straddling one's edge).
    bool blocksInAColumn = false;
};

const Shape kShapes[] = {
    // One row a nucleotide over each chromosome and past its end, as coverage files are.
    {"per-nucleotide rows", 9000,
     [](int i, std::mt19937&, std::int32_t& s, std::int32_t& e) {
         s = i % 3000 + 1;
         e = s + 1;
     },
     true},
    // Tiles of a few to a few tens of nucleotides, some ending where the next begins.
    {"tiles", 6000,
     [](int i, std::mt19937& rng, std::int32_t& s, std::int32_t& e) {
         s = (i % 2000) * 3 / 2 + 1;
         e = s + static_cast<std::int32_t>(rng() % 30);
     },
     true},
    // Narrow rows with rows wider than any bin, reversed rows and empty ones between them.
    {"wide and reversed rows among narrow ones", 6000,
     [](int i, std::mt19937& rng, std::int32_t& s, std::int32_t& e) {
         s = (i % 2000) + 1;
         e = s + static_cast<std::int32_t>(rng() % 4);
         if (i % 97 == 0)
             e = s + static_cast<std::int32_t>(rng() % 900);
         if (i % 89 == 0)
             e = s - static_cast<std::int32_t>(rng() % 50);
         if (i % 83 == 0)
             e = s;
     },
     true},
    // Rows anywhere, in no order.
    {"unsorted rows", 5000,
     [](int, std::mt19937& rng, std::int32_t& s, std::int32_t& e) {
         s = static_cast<std::int32_t>(rng() % 2500) - 20;
         e = s + static_cast<std::int32_t>(rng() % 60) - 3;
     },
     false},
    // Two blocks of 4,096 rows a chromosome, the first over nucleotides 1..199, the second over
    // 201..399, rows stacked on each other: at the widest scales both lie in one column, at
    // others the second straddles a column's edge. The last block holds a reversed row, which
    // leaves it out of the directory's whole-block painting.
    {"blocks inside one column", 8 * 4096,
     [](int i, std::mt19937& rng, std::int32_t& s, std::int32_t& e) {
         const int block = i / 4096;
         const int j = i % 4096;
         s = 1 + (block % 2) * 200 + (j * 7) % 180;
         e = s + static_cast<std::int32_t>(rng() % 19);
         if (block == 7 && j == 100)
             e = s - 5;
     },
     true, true},
};

// Graph values of every form a record keeps (plain, table, rows of exact numbers), levels below
// the lane (negative values), above the range's top (clipped, in black) and values without a
// level.
struct Values {
    const char* name;
    const char* headers;
    std::function<std::string(int, std::mt19937&)> value;
    bool everyRowKept = true;  // false: rows that no view draws are left out of the record
};
const Values kValues[] = {
    {"small integers", "#clRed\n", [](int i, std::mt19937&) { return std::to_string(i % 17); }},
    {"decimals of every row distinct", "#clGreen\n",
     [](int i, std::mt19937&) { return std::to_string(i % 500) + "." + std::to_string(i % 997); }},
    {"exact numbers", "#clRed\n",
     [](int i, std::mt19937& rng) {
         return i % 7 == 0 ? std::string("2e1") : std::to_string(rng() % 3000 + 200);
     }},
    {"below the lane and clipped above the top", "#clBlue\n#min\t-200\tmax\t10\n",
     [](int i, std::mt19937& rng) {
         return std::to_string(static_cast<int>(rng() % 400) - 250) + (i % 5 == 0 ? ".5" : "");
     }},
    {"values without a level", "#clRed\n#max\t1e-4940\n",
     [](int i, std::mt19937&) { return i % 2 == 0 ? std::string("0") : std::string("1"); }, false},
};

std::string FileOf(const Shape& shape, const std::string& headers,
                   const std::function<std::string(int, std::mt19937&)>& field) {
    std::mt19937 rng(static_cast<unsigned>(shape.rows));
    std::string content = headers;
    const char* names[] = {"chr1", "chr2", "chrUn", "chr3"};
    for (int i = 0; i < shape.rows; ++i) {
        std::int32_t s = 0;
        std::int32_t e = 0;
        shape.place(i, rng, s, e);
        // Chromosome by chromosome when sorted, else any.
        const char* name = names[shape.sorted ? (i * 4 / shape.rows) : rng() % 4];
        content += std::string(name) + "\t" + std::to_string(s) + "\t" + std::to_string(e) +
                   "\tx\t" + field(i, rng) + "\n";
    }
    return content;
}

TEST_F(SummaryTest, GraphPicturesFromSummariesAreThoseOfEveryRow) {
    for (const Shape& shape : kShapes) {
        for (const Values& values : kValues) {
            SCOPED_TRACE(std::string(shape.name) + ", " + values.name);
            const std::string rel = "g/" + std::to_string(&shape - kShapes) +
                                    std::to_string(&values - kValues) + ".graph";
            dir.Write(rel, FileOf(shape, values.headers, values.value));
            const std::uint64_t summarised = DrawsAsTheText(kKinds[4], rel);
            if (shape.sorted) {
                EXPECT_GT(summarised, 0u);
            }
            // Blocks of one name each, as long as the record keeps every row.
            if (shape.blocksInAColumn && values.everyRowKept) {
                EXPECT_GT(wholeDrawn, 0u);
            }
        }
    }
}

TEST_F(SummaryTest, MarkerPicturesFromSummariesAreThoseOfEveryRow) {
    const char* colours[] = {"clRed", "255", "leafy", "$00FF8000", "clRed"};
    const auto colourOf = [&](int i, std::mt19937& rng) {
        return std::string(colours[(i / 3 + static_cast<int>(rng() % 2)) % 5]);
    };
    const auto scoreOf = [](int i, std::mt19937& rng) {
        return std::to_string(i % 100) + "\t" + std::to_string(rng() % 3) + "\t" +
               (i % 4 == 0 ? "1e-9" : "0.5");
    };
    for (const Shape& shape : kShapes) {
        for (const int k : {0, 1, 2, 3}) {
            const Kind& kind = kKinds[k];
            SCOPED_TRACE(std::string(shape.name) + ", " + kind.extension);
            std::string headers = "#leafy\n";
            if (kind.kind == map::TrackKind::Freq)
                headers = "#clGreen\t20\tclRed\t50\tleafy\t80\n";
            if (kind.kind == map::TrackKind::Blast)
                headers = "#clBlue\n#e-3\n";
            const std::string rel = "m/" + std::to_string(&shape - kShapes) + "." + kind.extension;
            dir.Write(rel, kind.kind == map::TrackKind::Expr ? FileOf(shape, "", colourOf)
                                                             : FileOf(shape, headers, scoreOf));
            const std::uint64_t summarised = DrawsAsTheText(kind, rel);
            if (shape.sorted) {
                EXPECT_GT(summarised, 0u);
            }
            // Blocks of one name each, as long as the record keeps every row (blast leaves out
            // the rows that fail its threshold).
            if (shape.blocksInAColumn && kind.kind != map::TrackKind::Blast) {
                EXPECT_GT(wholeDrawn, 0u);
            }
        }
    }
}

// Random files of every kind, with their edge cases: the same pictures.
TEST_F(SummaryTest, RandomFilesDrawTheSame) {
    std::mt19937 rng(3232);
    for (int round = 0; round < 25; ++round) {
        const std::string content = RandomTrackFileWithHeaders(rng, round);
        for (const Kind& kind : kKinds) {
            const std::string rel = "r/t" + std::to_string(round) + "." + kind.extension;
            dir.Write(rel, content);
            if (Redraw(kind, EntryOf(rel), kViews[0], false).message != "drawn")
                continue;  // drawn from the text only
            DrawsAsTheText(kind, rel);
        }
    }
}

// A summary whose bytes are damaged is passed over: the block is drawn from its rows, from the
// record, and the picture is the text's.
TEST_F(SummaryTest, ADamagedSummaryDrawsFromTheRows) {
    const Shape& shape = kShapes[0];
    const std::string rel = "d/t.graph";
    dir.Write(rel, FileOf(shape, "#clRed\n", kValues[0].value));
    ASSERT_GT(DrawsAsTheText(kKinds[4], rel), 0u);
    const record::Directory directory = DirectoryOf(rel, map::TrackKind::Graph);
    ASSERT_FALSE(directory.blocks.empty());
    const record::BlockInfo& block = directory.blocks[0];
    ASSERT_GT(block.summaryBytes, 0u);
    const std::uint64_t at = BlockPartAt(rel, map::TrackKind::Graph, 0, true) + block.placeBytes +
                             block.summaryBytes / 2;
    std::FILE* f =
        std::fopen(store->Cache().PathOf(KeyOf(rel, map::TrackKind::Graph)).c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, static_cast<long>(at), SEEK_SET), 0);
    const int byte = std::fgetc(f);
    ASSERT_EQ(std::fseek(f, static_cast<long>(at), SEEK_SET), 0);
    std::fputc(byte ^ 0x5A, f);
    std::fclose(f);
    // The whole chromosome at a scale the summaries serve.
    const View view{1, 3000, 10, false};
    const Outcome text = Redraw(kKinds[4], EntryOf(rel), view, false);
    const std::uint64_t before = store->SummaryBlocks();
    const Outcome shown = Redraw(kKinds[4], EntryOf(rel), view, true);
    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
    EXPECT_TRUE(shown == text);
    // Every block but the damaged one from its summary.
    EXPECT_EQ(store->SummaryBlocks() - before, directory.blocks.size() - 1);
}

// Rows read for a bin straddling a column are checked against the summary's checksums of their
// group: damaged rows are never drawn; the record is made again and the picture is the text's.
TEST_F(SummaryTest, DamagedRowsUnderASummaryAreSeen) {
    const std::string rel = "d/rows.graph";
    dir.Write(rel, FileOf(kShapes[0], "#clRed\n", kValues[1].value));
    ASSERT_GT(DrawsAsTheText(kKinds[4], rel), 0u);
    const record::Directory directory = DirectoryOf(rel, map::TrackKind::Graph);
    ASSERT_FALSE(directory.blocks.empty());
    // Every end of every block changed by one: the blocks' own checksums and the groups' fail.
    const std::string path = store->Cache().PathOf(KeyOf(rel, map::TrackKind::Graph));
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    for (std::size_t b = 0; b < directory.blocks.size(); ++b) {
        const record::BlockInfo& block = directory.blocks[b];
        const std::uint64_t part = BlockPartAt(rel, map::TrackKind::Graph, b, false);
        // The ends are the part's last columns: a byte a row at least.
        for (std::uint64_t at = part + block.drawBytes - block.rows; at < part + block.drawBytes;
             ++at) {
            ASSERT_EQ(std::fseek(f, static_cast<long>(at), SEEK_SET), 0);
            const int byte = std::fgetc(f);
            ASSERT_EQ(std::fseek(f, static_cast<long>(at), SEEK_SET), 0);
            std::fputc(byte ^ 0x02, f);
        }
    }
    std::fclose(f);
    // A view whose columns straddle bins: rows are read.
    const View view{7, 7 + 10 * 257 + 100, 10, false};
    const Outcome text = Redraw(kKinds[4], EntryOf(rel), view, false);
    EXPECT_TRUE(Redraw(kKinds[4], EntryOf(rel), view, true) == text);
    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Text);
    // Made again, and whole.
    EXPECT_TRUE(Redraw(kKinds[4], EntryOf(rel), view, true) == text);
    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
}

// Summaries add at most a quarter to each block, and files whose rows gather into bins get them.
TEST_F(SummaryTest, SummariesTakeAtMostAQuarterOfTheirBlocks) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::string rel = "s/" + std::to_string(&shape - kShapes) + ".graph";
        dir.Write(rel, FileOf(shape, "#clRed\n", kValues[1].value));
        WaitPastStamps(PathOf(rel));
        Redraw(kKinds[4], EntryOf(rel), kViews[0], true);
        const record::Directory directory = DirectoryOf(rel, map::TrackKind::Graph);
        std::uint64_t summaries = 0;
        for (const record::BlockInfo& b : directory.blocks) {
            EXPECT_LE(b.summaryBytes * std::uint64_t{4}, std::uint64_t{b.drawBytes} + b.placeBytes);
            summaries += b.summaryBytes;
        }
        EXPECT_EQ(directory.summaryPitch, map::kRowPitch);
        if (shape.sorted) {
            EXPECT_GT(summaries, 0u);
        }
    }
}

}  // namespace
}  // namespace corvane::tracks
