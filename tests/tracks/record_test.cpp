// Records of track files: a redraw from a record gives the picture, graph range and message of a
// redraw from the text, and a record is used only while it provably describes the file.

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text/textlist.h"
#include "tracks/random_tracks.h"
#include "tracks/record_fixture.h"

namespace corvane::tracks {
namespace {

// Adversarial files of every kind, in every view: the second redraw with the store draws from
// the record (unless the text ends in an error) and shows what the text shows.
TEST_F(RecordTest, SamePicturesRangesAndMessagesAsTheText) {
    std::mt19937 rng(20261213);
    std::vector<std::pair<std::string, std::string>> files;  // rel, content
    for (int round = 0; round < 60; ++round) {
        const std::string content = RandomTrackFileWithHeaders(rng, round);
        files.emplace_back("adv/t" + std::to_string(round), content);
        for (const Kind& kind : kKinds)
            dir.Write(files.back().first + "." + kind.extension, content);
    }
    WaitPastStamps(PathOf(files.back().first + ".graph"));
    int fromRecord = 0;
    for (const auto& [rel, content] : files) {
        for (const Kind& kind : kKinds) {
            const std::string entry = EntryOf(rel + "." + kind.extension);
            for (const View& view : kViews) {
                const Outcome text = Redraw(kind, entry, view, false);
                // The first redraw reads the text and makes the record; the second uses it.
                for (int pass = 0; pass < 2; ++pass) {
                    const Outcome shown = Redraw(kind, entry, view, true);
                    ASSERT_EQ(shown.message, text.message) << entry << " pass " << pass;
                    ASSERT_TRUE(shown == text)
                        << entry << " view " << view.first << ".." << view.last << " pass " << pass;
                }
                if (text.message == "drawn") {
                    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record) << entry;
                    ++fromRecord;
                } else {
                    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Text) << entry;
                }
            }
        }
    }
    EXPECT_GT(fromRecord, 0);
}

// Files of many blocks: sorted rows of every chromosome, with unknown names and rows out of
// every view between them; blocks that cannot reach the view are passed over.
TEST_F(RecordTest, LargeFilesDrawTheSameFromTheirBlocks) {
    std::mt19937 rng(7);
    std::string markers = "#leafy\n";
    std::string graph = "#clRed\n";
    std::string expr;
    const char* colours[] = {"clRed", "255", "leafy", "$00FF8000"};
    for (const char* name : {"chr1", "chrUn", "CHR2", "chr3"}) {
        std::int32_t at = 1;
        for (int i = 0; i < 6000; ++i) {
            at += static_cast<std::int32_t>(rng() % 3);
            const std::int32_t end = at + static_cast<std::int32_t>(rng() % 40) - 5;
            const std::string row =
                std::string(name) + "\t" + std::to_string(at) + "\t" + std::to_string(end);
            markers += row + "\tx\t" + std::to_string(rng() % 100) + "\n";
            graph += row + "\t" + std::to_string(static_cast<int>(rng() % 2000) - 300) + "." +
                     std::to_string(rng() % 1000) + "\n";
            expr += row + "\t" + colours[rng() % 4] + "\n";
        }
    }
    markers += "#clBlue\n#e-3\nchr1\t5\t900\t1\t2\t3\t1e-9\n";
    dir.Write("big/m.posn", markers);
    dir.Write("big/m.freq", "#clGreen\t20\tclRed\t50\tleafy\t80\n" + markers);
    dir.Write("big/m.blast", markers);
    dir.Write("big/g.graph", graph);
    dir.Write("big/e.expr", expr);
    WaitPastStamps(PathOf("big/e.expr"));
    const std::pair<const char*, int> files[] = {{"big/m.posn", 0},
                                                 {"big/m.freq", 3},
                                                 {"big/m.blast", 1},
                                                 {"big/g.graph", 4},
                                                 {"big/e.expr", 2}};
    for (const auto& [rel, k] : files) {
        const Kind& kind = kKinds[k];
        Redraw(kind, EntryOf(rel), kViews[0], true);  // makes the record
        for (const View& view : kViews) {
            const Outcome text = Redraw(kind, EntryOf(rel), view, false);
            for (const bool halves : {false, true}) {
                const Outcome shown = Redraw(kind, EntryOf(rel), view, true, halves);
                EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record) << rel;
                EXPECT_EQ(shown.message, text.message) << rel;
                EXPECT_TRUE(shown == text)
                    << rel << " view " << view.first << ".." << view.last << " halves " << halves;
            }
        }
    }
}

// A colour text the genome no longer knows: the redraw stops where the text stops, with its
// message, although the file's record is whole.
TEST_F(RecordTest, AColourTheGenomeNoLongerKnowsStopsAsTheTextDoes) {
    dir.Write("c/e.expr", "chr1\t1\t100\tclRed\nchr1\t200\t300\tleafy\nchr2\t1\t50\tclBlue\n");
    WaitPastStamps(PathOf("c/e.expr"));
    const Kind& expr = kKinds[2];
    Redraw(expr, "c\\e.expr", kViews[0], true);
    ASSERT_EQ(Redraw(expr, "c\\e.expr", kViews[0], true).message, "drawn");
    ASSERT_EQ(store->LastDraw(), RecordStore::Last::Record);
    genome.colourTable = text::TextList();
    const Outcome text = Redraw(expr, "c\\e.expr", kViews[0], false);
    EXPECT_EQ(text.message, "'leafy' is not a valid integer value");
    EXPECT_TRUE(Redraw(expr, "c\\e.expr", kViews[0], true) == text);
    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Text);
}

}  // namespace
}  // namespace corvane::tracks
