// Listings from the records of unchanged track files: the same bytes as the listing of the text,
// for every kind and selection, and a file changed since its record lists what it holds now.

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "selection/listing.h"
#include "tracks/random_tracks.h"
#include "tracks/record_fixture.h"

namespace corvane::selection {
namespace {

using tracks::Kind;
using tracks::kKinds;

struct Selection {
    const char* names;
    std::int32_t a;
    std::int32_t b;
};
// One chromosome, two with letter case changed, names the files do not hold, a narrow range, a
// one-column click, a range that holds rows only by one end, the whole 32-bit range, and a range
// beyond every row's end that holds the start of a row whose end lies before its start.
const Selection kSelections[] = {
    {" chr1 ", 1, 1000},
    {" CHR1 chr3 ", 200, 450},
    {" chr2 chrx ", 0, 2147483647},
    {" chr1 chr2 chr3 ", 995, 1400},
    {" chr1 ", 300, 301},
    {" chr3 chrUn ", -5, 30},
    {" chr1 CHR2 ", -2147483647, 12345678},
    {" nothing ", 1, 1000},
    {" chr1 ", 4000, 6000},
};

class ListingRecordTest : public tracks::RecordTest {
  protected:
    // The listing of entry, with the store or without it; whether it came from the record.
    std::pair<std::string, ListedFrom> List(const std::string& entry, const Selection& s,
                                            bool records) {
        std::string out;
        try {
            ListTrackRegion(folder, entry, s.names, s.a, s.b, '.', out,
                            records ? store.get() : nullptr);
        } catch (const Error& e) {
            out += std::string("error: ") + e.what();
        }
        return {out, LastListedFrom()};
    }

    // Draws entry with the store so that its record is made (when its text draws without an
    // error); true when the next redraw is drawn from a record.
    bool MakeRecord(const Kind& kind, const std::string& entry) {
        Redraw(kind, entry, tracks::kViews[0], true);
        Redraw(kind, entry, tracks::kViews[0], true);
        return store->LastDraw() == tracks::RecordStore::Last::Record;
    }

    // Every kind of every file: identical listings from text and record in every selection.
    // Returns how many listings came from a record.
    // expectRecords: every recorded file but a blast track lists from its record.
    int CompareAll(const std::vector<std::pair<std::string, std::string>>& files,
                   bool expectRecords = true) {
        for (const auto& [rel, content] : files) {
            for (const Kind& kind : kKinds)
                dir.Write(rel + "." + kind.extension, content);
        }
        WaitPastStamps(PathOf(files.back().first + ".graph"));
        int fromRecord = 0;
        for (const auto& [rel, content] : files) {
            for (const Kind& kind : kKinds) {
                const std::string entry = EntryOf(rel + "." + kind.extension);
                const bool recorded = MakeRecord(kind, entry);
                for (const Selection& s : kSelections) {
                    const auto text = List(entry, s, false);
                    const auto shown = List(entry, s, true);
                    EXPECT_EQ(shown.first, text.first)
                        << entry << " " << s.names << s.a << ".." << s.b;
                    if (shown.second == ListedFrom::Record)
                        ++fromRecord;
                    // A blast track lists from its record only with its filter on (below).
                    if (expectRecords && recorded && kind.kind != map::TrackKind::Blast) {
                        EXPECT_EQ(shown.second, ListedFrom::Record) << entry;
                    }
                }
            }
        }
        return fromRecord;
    }
};

// Adversarial files: random pieces on the edges of the rules, behind header lines of every
// kind's form, with CR LF or CR line ends and a byte-order mark.
TEST_F(ListingRecordTest, AdversarialFilesListTheSameFromTheirRecords) {
    std::mt19937 rng(2026121320);
    std::vector<std::pair<std::string, std::string>> files;
    for (int round = 0; round < 40; ++round) {
        std::string content = tracks::RandomTrackFileWithHeaders(rng, round);
        if (round % 4 == 3)
            content = "\xEF\xBB\xBF" + content;
        files.emplace_back("adv/t" + std::to_string(round), content);
    }
    EXPECT_GT(CompareAll(files), 0);
}

// Files written to show one rule each, where listing and drawing part ways.
TEST_F(ListingRecordTest, FilesOnTheEdgesOfTheRulesListTheSame) {
    const std::vector<std::pair<std::string, std::string>> files = {
        // CR LF line ends, a byte-order mark, and empty lines between rows.
        {"edge/crlf",
         "\xEF\xBB\xBF#clRed\r\n#e-3\r\n\r\nchr1\t100\t400\tg1\t+\tx\t1e-9\r\n"
         "chr1\t500\t600\tg2\t+\tx\t1e-2\r\n\r\nchr3\t10\t20\tg3\t-\tx\t0\r\n"},
        // Rows whose end lies before their start, and far outside the block's other rows.
        {"edge/reversed",
         "#clRed\n#1\nchr1\t5000\t1500\ta\tb\tc\t0.1\nchr1\t10\t20\ta\tb\tc\t0\n"
         "chr1\t420\t210\ta\tb\tc\t0\nchr3\t1390\t-7\ta\tb\tc\t0\n"},
        // Header lines after the first data line: skipped by the listing, a new threshold for
        // drawing a blast track.
        {"edge/late-headers",
         "#clRed\n#e-5\nchr1\t100\t400\ta\tb\tc\t1e-9\n#clBlue\n#1\n"
         "chr1\t150\t450\ta\tb\tc\t0.5\nchr1\t160\t460\ta\tb\tc\t1e-7\n"},
        // A data line before the second header: a blast track without its filter.
        {"edge/one-header",
         "#clRed\nchr1\t100\t400\ta\nchr1\t100\t400\ta\tb\tc\t99\n#1e-5\n"
         "chr1\t120\t200\n"},
        // Short rows, runs of TABs, and blast rows of five and six fields.
        {"edge/short",
         "#clRed\n#0.5\nchr1\t300\nchr1\t\t310\t\t320\tv\nchr1\t330\t340\ta\tb\n"
         "chr1\t350\t360\ta\tb\tc\nchr1\t370\t380\ta\tb\tc\t0.25\t9\n"},
        // Names in other letter cases, and names the genome does not know.
        {"edge/names",
         "#clRed\nCHR1\t100\t900\t1\nchrUn\t1\t10\t2\nChr3\t20\t30\t3\nchr1\t5\t6\t4\n"},
        // Numbers beyond 32 bits and not numbers at all.
        {"edge/numbers",
         "#clRed\nchr1\t99999999999\t400\t1\nchr1\tx\t400\t2\nchr1\t-5\tnope\t3\n"
         "chr1\t2147483647\t-2147483648\t4\nchr3\t0012\t0030\t5\n"},
        // No line end after the last row.
        {"edge/no-end", "#clRed\nchr1\t100\t400\t1.5"},
    };
    EXPECT_GT(CompareAll(files), 0);

    // A blast track whose second header line comes before its data lists from its record; one
    // without that line before its data lists rows the record leaves out, so from its text.
    const Selection all{" chr1 chr3 ", 0, 2147483647};
    const struct {
        const char* rel;
        ListedFrom from;
    } blast[] = {{"edge/crlf", ListedFrom::Record},
                 {"edge/late-headers", ListedFrom::Record},
                 {"edge/short", ListedFrom::Record},
                 {"edge/one-header", ListedFrom::Text},
                 {"edge/names", ListedFrom::Text}};
    for (const auto& b : blast)
        EXPECT_EQ(List(EntryOf(std::string(b.rel) + ".blast"), all, true).second, b.from) << b.rel;

    // A file of header lines only has no data lines to list: its head, read first, is all.
    const std::vector<std::pair<std::string, std::string>> headersOnly = {
        {"edge/headers-only", "#clRed\n#e-3\n#more\n"}};
    CompareAll(headersOnly, false);
}

// Files of many blocks: a narrow selection reads its blocks from the record; one that reaches
// most of the file reads the text, which is as fast; both list the same as the text.
TEST_F(ListingRecordTest, LargeFilesListTheSameFromTheirBlocks) {
    std::mt19937 rng(11);
    std::string markers = "#clRed\n#e-3\n";
    std::string graph = "#clRed\n";
    for (const char* name : {"chr1", "chrUn", "CHR2", "chr3"}) {
        std::int32_t at = 1;
        for (int i = 0; i < 30000; ++i) {
            at += static_cast<std::int32_t>(rng() % 2);
            const std::int32_t end = at + static_cast<std::int32_t>(rng() % 40) - 5;
            const std::string row =
                std::string(name) + "\t" + std::to_string(at) + "\t" + std::to_string(end);
            markers += row + "\tx\t+\ty\t" + (rng() % 3 == 0 ? "0.5" : "1e-9") + "\r\n";
            graph += row + "\t" + std::to_string(static_cast<int>(rng() % 2000) - 300) + "\n";
        }
    }
    dir.Write("big/m.blast", markers);
    dir.Write("big/g.graph", graph);
    WaitPastStamps(PathOf("big/g.graph"));
    const struct {
        const char* rel;
        const Kind& kind;
    } tracksOf[] = {{"big/m.blast", kKinds[1]}, {"big/g.graph", kKinds[4]}};
    const struct {
        Selection selection;
        ListedFrom from;
    } cases[] = {
        {{" chr1 ", 2000, 2100}, ListedFrom::Record},
        {{" chr3 CHR2 ", 4000, 4001}, ListedFrom::Record},
        {{" chrUn ", 1, 3000}, ListedFrom::Record},
        {{" chr1 chr2 chr3 chrun ", 0, 2147483647}, ListedFrom::Text},
    };
    for (const auto& t : tracksOf) {
        ASSERT_TRUE(MakeRecord(t.kind, EntryOf(t.rel))) << t.rel;
        for (const auto& c : cases) {
            const auto text = List(EntryOf(t.rel), c.selection, false);
            const auto shown = List(EntryOf(t.rel), c.selection, true);
            EXPECT_EQ(shown.first, text.first) << t.rel << c.selection.names;
            EXPECT_EQ(shown.second, c.from) << t.rel << c.selection.names;
            EXPECT_GT(text.first.size(), 200u) << t.rel << c.selection.names;
        }
    }
}

// A file rewritten after its record was made lists what it holds now: rewritten with other
// rows of the same size, cut short, grown, or replaced by another file.
TEST_F(ListingRecordTest, FileEditedBetweenTwoListingsListsTheEdit) {
    const std::string before = "#clRed\nchr1\t100\t400\tg1\nchr1\t500\t600\tg2\n";
    const struct {
        const char* how;
        std::string after;
    } edits[] = {
        {"same size", "#clRed\nchr1\t150\t450\tg7\nchr1\t550\t650\tg8\n"},
        {"cut short", "#clRed\nchr1\t100\t400\tg1\n"},
        {"grown", before + "chr1\t200\t300\tnew\n"},
    };
    const Selection s{" chr1 ", 1, 1000};
    for (const auto& edit : edits) {
        dir.Write("ed/t.posn", before);
        WaitPastStamps(PathOf("ed/t.posn"));
        ASSERT_TRUE(MakeRecord(kKinds[0], EntryOf("ed/t.posn"))) << edit.how;
        const auto old = List(EntryOf("ed/t.posn"), s, true);
        ASSERT_EQ(old.second, ListedFrom::Record) << edit.how;
        ASSERT_NE(old.first.find("g2"), std::string::npos) << edit.how;

        dir.Write("ed/t.posn", edit.after);
        const auto text = List(EntryOf("ed/t.posn"), s, false);
        const auto shown = List(EntryOf("ed/t.posn"), s, true);
        EXPECT_EQ(shown.first, text.first) << edit.how;
        EXPECT_EQ(shown.second, ListedFrom::Text) << edit.how;
        EXPECT_NE(shown.first, old.first) << edit.how;
    }
}

// A damaged record is not used: the listing reads the text, writes nothing from the record, and
// the record is removed so that it is made again. Listings read both parts of a block: the
// drawing part (names, starts, ends) and the places part (where the rows' text lies).
TEST_F(ListingRecordTest, DamagedRecordListsFromTheTextAndIsMadeAgain) {
    // Three blocks of sorted rows: the selection reaches the first only.
    std::string content = "#clRed\n";
    for (int i = 1; i <= 9000; ++i)
        content += "chr1\t" + std::to_string(i) + "\t" + std::to_string(i + 3) + "\tr" +
                   std::to_string(i) + "\n";
    const std::string rel = "dm/t.posn";
    dir.Write(rel, content);
    WaitPastStamps(PathOf(rel));
    const Selection s{" chr1 ", 100, 110};
    const auto text = List(EntryOf(rel), s, false);
    for (const bool places : {false, true}) {
        SCOPED_TRACE(places ? "places part" : "drawing part");
        ASSERT_TRUE(MakeRecord(kKinds[0], EntryOf(rel)));
        ASSERT_EQ(List(EntryOf(rel), s, true), std::make_pair(text.first, ListedFrom::Record));

        // A byte of the first block's part turned over.
        const std::uint64_t at = BlockPartAt(rel, map::TrackKind::Posn, 0, places) + 7;
        const std::string blob = store->Cache().PathOf(KeyOf(rel, map::TrackKind::Posn));
        std::string bytes = corvane::testing::ReadBytes(blob);
        ASSERT_GT(bytes.size(), at);
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        platform::WriteFileAtomic(blob, bytes);

        const auto shown = List(EntryOf(rel), s, true);
        EXPECT_EQ(shown.first, text.first);
        EXPECT_EQ(shown.second, ListedFrom::Text);
        EXPECT_FALSE(store->Cache().Open(KeyOf(rel, map::TrackKind::Posn)));
        ASSERT_TRUE(MakeRecord(kKinds[0], EntryOf(rel)));
        EXPECT_EQ(List(EntryOf(rel), s, true), std::make_pair(text.first, ListedFrom::Record));
    }
}

}  // namespace
}  // namespace corvane::selection
