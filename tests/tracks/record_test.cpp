// Records of track files: a redraw from a record gives the picture, graph range and message of a
// redraw from the text, and a record is used only while it provably describes the file.

#include <functional>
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

// The form the first block of rel's graph record keeps its values in.
int FirstValueForm(const RecordStore& store, const std::string& key) {
    const auto blob = store.Cache().Open(key);
    if (!blob)
        return -1;
    const auto directory = record::ReadDirectory(*blob);
    std::string bytes;
    record::DrawingPart part;
    if (!directory || directory->blocks.empty() ||
        !record::ReadBlock(*blob, directory->blocks[0], false, bytes) ||
        !record::SplitDrawingPart(bytes, directory->blocks[0].rows, part) || part.values.empty())
        return -1;
    return static_cast<unsigned char>(part.values.front());
}

// Graph files whose blocks keep their values in each form, with the values that decide a level
// at its edges: a picture from the record is the text's, in every view, in one piece and in two
// halves on two threads.
TEST_F(RecordTest, EveryFormOfGraphValuesDrawsAsTheText) {
    using Values = std::function<std::string(int)>;  // the value of row i
    const auto cycle = [](std::vector<std::string> values) -> Values {
        return [values](int i) { return values[static_cast<std::size_t>(i) % values.size()]; };
    };
    const auto exactOf = [](int distinct) -> Values {
        return [distinct](int i) { return std::to_string(i % distinct) + "e-1"; };
    };
    const int plain = static_cast<int>(record::ValueForm::Plain);
    const int table = static_cast<int>(record::ValueForm::Table);
    const int rows = static_cast<int>(record::ValueForm::Rows);
    struct Case {
        const char* name;
        const char* headers;
        Values value;
        int form;  // of the first block
    };
    const Case cases[] = {
        {"one value", "#clRed\n", cycle({"7.5"}), plain},
        {"a few small integers", "#clRed\n", [](int i) { return std::to_string(i % 200); }, table},
        {"integers of every row distinct", "#clRed\n",
         [](int i) { return std::to_string(i + 1000); }, plain},
        {"five digits, three bytes a row", "#clRed\n",
         [](int i) {
             return std::to_string((i * 7919) % 100000 / 1000) + "." + std::to_string(i % 1000);
         },
         plain},
        {"negative values and -0 of every row distinct", "#clGreen\n",
         [](int i) { return i == 3 ? std::string("-0") : "-" + std::to_string(i) + ".5"; }, plain},
        {"signs, -0, and fractions of every length", "#clGreen\n",
         cycle({"-0", "0", "-1.25", "3", "0.000001", "-12.5", "99.99", "-0.0"}), table},
        {"mantissas of eight bytes", "#clRed\n",
         [](int i) { return "123456789." + std::to_string(1000000 + i * 7); }, plain},
        {"mantissas beyond a double's", "#clRed\n",
         [](int i) { return "1234567890123." + std::to_string(100000 + i); }, table},
        {"above the top of a header's range, clipped in black", "#clBlue\n#min\t0\tmax\t10\n",
         cycle({"9.99", "10", "10.0000001", "250", "-3", "5", "1e3"}), table},
        {"one exact value", "#clRed\n", exactOf(1), table},
        {"255 exact values", "#clRed\n", exactOf(255), table},
        {"256 exact values", "#clRed\n", exactOf(256), table},
        {"257 exact values", "#clRed\n", exactOf(257), table},
        {"values of every row distinct, one exact", "#clRed\n",
         [](int i) { return i == 17 ? std::string("2e0") : std::to_string(i % 3000 + 200); }, rows},
        {"texts that read as 0 and odd shapes", "#clRed\n",
         cycle({"abc", "", "1,5", "+4", " 6", "0x10", "1e400", "-1e400", "4."}), table},
        {"a range too small for a factor: values without a level", "#clRed\n#max\t1e-4940\n",
         cycle({"0", "-0", "1", "-1", "1e-4941"}), table},
        {"half-way points of an exact factor", "#clRed\n#min\t0\tmax\t64\n",
         cycle({"2", "6", "10", "14", "-2", "-6", "2.0000000000000001", "1.9999999999999999"}),
         table},
        {"half-way points of every row distinct", "#clRed\n#min\t0\tmax\t64\n",
         [](int i) { return std::to_string(2 + 4 * (i % 16)) + "." + std::to_string(i); }, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows enough for two blocks, over all three chromosomes and beyond their ends.
        std::string content = c.headers;
        for (int i = 0; i < 5000; ++i) {
            const int at = (i * 37) % 2100 + 1;
            content += "chr" + std::to_string(1 + i % 3) + "\t" + std::to_string(at) + "\t" +
                       std::to_string(at + i % 13) + "\t" + c.value(i) + "\n";
        }
        const std::string rel = "forms/t" + std::to_string(&c - cases) + ".graph";
        dir.Write(rel, content);
        WaitPastStamps(PathOf(rel));
        const Kind& graph = kKinds[4];
        Redraw(graph, EntryOf(rel), kViews[0], true);  // makes the record
        EXPECT_EQ(FirstValueForm(*store, KeyOf(rel, map::TrackKind::Graph)), c.form);
        for (const View& view : kViews) {
            const Outcome text = Redraw(graph, EntryOf(rel), view, false);
            for (const bool halves : {false, true}) {
                const Outcome shown = Redraw(graph, EntryOf(rel), view, true, halves);
                EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
                EXPECT_TRUE(shown == text)
                    << "view " << view.first << ".." << view.last << " halves " << halves;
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
