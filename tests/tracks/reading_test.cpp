// The reading path of the track readers: a file read in pieces into one buffer, in two halves on
// two threads, and a file that changes while it is read.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_source.h"
#include "platform/error.h"
#include "text/fields.h"
#include "tracks/line_chunks_internal.h"
#include "tracks/track_fixture.h"

namespace corvane::tracks {
namespace {

std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    text::ForEachLine(text, [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    return lines;
}

// Runs of whole lines: together they are the text, each but the last ends just after a line
// end that is not the CR of a CR LF, and their lines are the text's lines, for pieces of every
// size from one byte (lines longer than a piece make the buffer grow).
TEST(LineChunks, RunsOfWholeLinesForEveryPieceSize) {
    std::mt19937 rng(7);
    const std::string alphabet[] = {"a", "bc", "\t", "\n", "\r", "\r\n", "\n\r", "xyzxyzxyz"};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int pieces = static_cast<int>(rng() % 80);
        for (int i = 0; i < pieces; ++i)
            text += alphabet[rng() % std::size(alphabet)];
        const auto source = platform::ByteSource::InMemory(text);
        for (std::size_t chunk : {1, 2, 3, 5, 8, 64, 4096}) {
            std::vector<char> buffer;
            LineChunks chunks(source, 0, LineChunks::kToEnd, buffer, chunk);
            std::string joined;
            std::vector<std::string> lines;
            std::string_view run;
            while (chunks.Next(run)) {
                ASSERT_FALSE(run.empty());
                ASSERT_EQ(chunks.Offset(), joined.size());
                joined += run;
                if (joined.size() < text.size()) {
                    const char last = run.back();
                    ASSERT_TRUE(last == '\n' || (last == '\r' && text[joined.size()] != '\n'))
                        << "round " << round << " chunk " << chunk;
                }
                for (auto& l : LinesOf(run))
                    lines.push_back(l);
            }
            ASSERT_EQ(joined, text) << "chunk " << chunk;
            ASSERT_EQ(lines, LinesOf(text)) << "round " << round << " chunk " << chunk;
        }
        // Every offset gives a line start: just after a line end, never inside a CR LF.
        for (std::uint64_t from = 0; from <= text.size(); ++from) {
            const std::uint64_t at = LineStartFrom(source, from);
            ASSERT_GE(at, from);
            ASSERT_LE(at, text.size());
            if (at > 0 && at < text.size()) {
                const char before = text[at - 1];
                ASSERT_TRUE(before == '\n' || before == '\r');
                ASSERT_FALSE(before == '\r' && text[at] == '\n');
            }
            // and it is the first such offset at or after from
            for (std::uint64_t p = from; p < at; ++p) {
                const bool start =
                    p > 0 && (text[p - 1] == '\n' || (text[p - 1] == '\r' && text[p] != '\n'));
                ASSERT_FALSE(start) << "round " << round << " from " << from << " p " << p;
            }
        }
    }
}

TEST(LineChunks, ARangeEndsWhereItSays) {
    const std::string text = "ab\ncd\nef\n";
    const auto source = platform::ByteSource::InMemory(text);
    std::vector<char> buffer;
    LineChunks chunks(source, 3, 6, buffer, 2);
    std::string joined;
    std::string_view run;
    while (chunks.Next(run))
        joined += run;
    EXPECT_EQ(joined, "cd\n");
}

// A header line in the first half changes the state the second half starts from: the second
// half is read again, so the picture is that of reading in order.
class HalvesTest : public TrackTest {
  protected:
    // Draws content of kind in one piece and in halves (small pieces), and expects the same
    // pixels; returns the colour of chr1 lane 0 at column x in the halves picture.
    void Same(map::TrackKind kind, const std::string& content) {
        Layout(1, 1000, 100, 1);
        TrackContext one = Context();
        one.read = {std::size_t{1} << 20, UINT64_MAX, UINT64_MAX, 0};
        DrawTrackFrom(one, kind, platform::ByteSource::InMemory(content), 0);
        const auto reference = canvas.Pixels();
        const long double min = graphMin;
        const long double max = graphMax;
        // In halves; graph rows recorded by the first pass (all of them, or the first 1 or 5
        // of each half) or read again.
        for (const std::size_t budget :
             {std::size_t{0}, std::size_t{24}, std::size_t{120}, std::size_t{1} << 20}) {
            Layout(1, 1000, 100, 1);
            TrackContext two = Context();
            two.read = {16, 0, UINT64_MAX, budget};
            DrawTrackFrom(two, kind, platform::ByteSource::InMemory(content), 0);
            EXPECT_EQ(canvas.Pixels(), reference) << budget << " " << content.substr(0, 80);
            EXPECT_EQ(graphMin, min);
            EXPECT_EQ(graphMax, max);
        }
    }
    // n rows of chr1 over columns 0..n-1, each with the given tail after its end.
    static std::string Rows(int from, int n, const std::string& tail) {
        std::string out;
        for (int i = from; i < from + n; ++i)
            out += "chr1\t" + std::to_string(i * 10 + 1) + "\t" + std::to_string(i * 10 + 5) +
                   tail + "\n";
        return out;
    }
};

TEST_F(HalvesTest, HeaderInTheFirstHalfActsOnTheSecond) {
    // A system colour paints the palette's interface colour in either half.
    Same(map::TrackKind::Posn, "#clBtnFace\n" + Rows(0, 90, ""));
    EXPECT_EQ(LaneColour(1, 0, 80), canvas.PaletteInUse().Pixel(0xFF00000Fu));
    // posn: rows above header 1 are black, below it red.
    Same(map::TrackKind::Posn, Rows(0, 10, "") + "#clRed\n" + Rows(10, 80, ""));
    EXPECT_EQ(LaneColour(1, 0, 5), map::kBlack);
    EXPECT_EQ(LaneColour(1, 0, 80), 0x0000FFu);
    // blast: header 2 in the first half sets the threshold of the second.
    Same(map::TrackKind::Blast,
         "#clRed\n" + Rows(0, 10, "\tq\t1\t2\t0.5") + "#0.1\n" + Rows(10, 80, "\tq\t1\t2\t0.5"));
    EXPECT_EQ(LaneColour(1, 0, 5), 0x0000FFu);
    EXPECT_EQ(LaneColour(1, 0, 80), map::kWhite);
    // freq: header 1 in the first half colours the classes of the second.
    Same(map::TrackKind::Freq,
         Rows(0, 10, "\t0.9") + "#clBlack\t0.5\tclRed\n" + Rows(10, 80, "\t0.9"));
    EXPECT_EQ(LaneColour(1, 0, 80), 0x0000FFu);
    // graph: header 2 in the first half ends the range scan; values after it do not count.
    Same(map::TrackKind::Graph,
         "#clRed\n" + Rows(0, 10, "\t5") + "#max\t10\n" + Rows(10, 80, "\t500"));
    EXPECT_EQ(graphMax, 10);
    // graph: without header 2 the range spans both halves.
    Same(map::TrackKind::Graph, Rows(0, 45, "\t5") + Rows(45, 45, "\t-7") + "#clRed\n");
    EXPECT_EQ(graphMin, -7);
    EXPECT_EQ(graphMax, 5);
}

TEST_F(HalvesTest, ErrorIsTheFirstInFileOrder) {
    // Bad colours in both halves of an expr file: the first one is reported.
    Layout(1, 1000, 100, 1);
    TrackContext ctx = Context();
    ctx.read = {16, 0, UINT64_MAX, 0};
    const std::string content = Rows(0, 40, "\tclRed") + "chr1\t1\t2\tfirst\n" +
                                Rows(40, 40, "\tclRed") + "chr1\t1\t2\tsecond\n";
    try {
        DrawTrackFrom(ctx, map::TrackKind::Expr, platform::ByteSource::InMemory(content), 0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'first' is not a valid integer value");
    }
    // Only the second half fails: its error ends the read, and the map holds the rows before
    // it (of both halves), as after a read in order.
    Layout(1, 1000, 100, 1);
    const std::string second =
        Rows(0, 80, "\tclRed") + "chr1\t1\t2\tsecond\n" + Rows(80, 10, "\tclRed");
    try {
        DrawTrackFrom(ctx, map::TrackKind::Expr, platform::ByteSource::InMemory(second), 0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'second' is not a valid integer value");
    }
    const map::Colour red = 0x0000FF;
    EXPECT_EQ(LaneColour(1, 0, 1), red);
    EXPECT_EQ(LaneColour(1, 0, 79), red);
    EXPECT_EQ(LaneColour(1, 0, 85), map::kWhite);
}

// A file truncated or rewritten in place while it is read (a pipeline still writing it) ends
// the read with what was read, or with "Cannot open file", never with a crash. Another thread
// cuts and rewrites the file at random points while it is drawn, many times.
TEST_F(TrackTest, FileChangingWhileReadNeverCrashes) {
    std::string content;
    for (int i = 0; content.size() < (std::size_t{3} << 20); ++i)
        content += "chr1\t" + std::to_string(i % 1000 + 1) + "\t" + std::to_string(i % 1000 + 9) +
                   "\t" + std::to_string(i % 97) + ".5\n";
    dir.Write("big/t.graph", content);
    dir.Write("big/t.posn", content);
    const std::string paths[] = {folder + "big/t.graph", folder + "big/t.posn"};
    std::mt19937 rng(11);
    for (int round = 0; round < 24; ++round) {
        const std::string& path = paths[round % 2];
        dir.Write(round % 2 == 0 ? "big/t.graph" : "big/t.posn", content);
        std::atomic<bool> reading{true};
        const unsigned seed = static_cast<unsigned>(rng());
        std::thread cutter([&] {
            std::mt19937 local(seed);
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            while (reading.load()) {
                const auto at = static_cast<off_t>(local() % content.size());
                if (local() % 2 == 0) {
                    ASSERT_EQ(::ftruncate(fd, at), 0);
                } else {
                    // Rewritten in place: other bytes, then cut shorter.
                    const std::string junk(4096, static_cast<char>('0' + local() % 10));
                    ASSERT_GE(::pwrite(fd, junk.data(), junk.size(), at), 0);
                    ASSERT_EQ(::ftruncate(fd, at / 2), 0);
                }
                std::this_thread::yield();
            }
            ::close(fd);
        });
        Layout(1, 1000, 100, 1);
        TrackContext ctx = Context();
        ctx.read = {std::size_t{64} << 10, 0, UINT64_MAX};
        try {
            (round % 2 == 0 ? ReadGraphTrack : ReadPosnTrack)(
                ctx, round % 2 == 0 ? "big\\t.graph" : "big\\t.posn", 0);
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"", 0), 0u) << e.what();
        }
        reading = false;
        cutter.join();
    }
}

}  // namespace
}  // namespace corvane::tracks

namespace corvane::tracks {
namespace {

// Every kind of track, read in small pieces and in two halves (the second drawn onto a layer),
// drawn into bands of the map: each band holds exactly the rows of the map drawn whole.
TEST_F(TrackTest, EveryKindDrawnInBandsIsTheMapDrawnWhole) {
    std::mt19937 rng(11);
    const char* names[] = {"chr1", "chr2", "chr3", "CHR3", "none"};
    std::string markers = "#clRed\n";
    std::string blast = "#clBlue\n#1e-3\n";
    std::string expr;
    std::string freq = "#clSilver\t2\tclRed\t5\tclBlue\n";
    std::string graph = "#clPurple\n";
    for (int i = 0; i < 400; ++i) {
        const std::string name = names[rng() % 5];
        const int start = static_cast<int>(rng() % 2200) - 100;
        const std::string row =
            name + "\t" + std::to_string(start) + "\t" + std::to_string(start + rng() % 300);
        markers += row + "\n";
        blast += row + "\tx\ty\tz\t" + (rng() % 2 ? "1e-9" : "0.5") + "\n";
        expr += row + "\t" + (rng() % 2 ? "clGreen" : "$00FF8000") + "\n";
        freq += row + "\t" + std::to_string(rng() % 8) + "\n";
        graph += row + "\t" + std::to_string(static_cast<int>(rng() % 200) - 50) + ".5\n";
        if (i == 200)
            markers += "#clNavy\n";
    }
    struct Kind {
        const char* file;
        const std::string& content;
        void (*reader)(TrackContext&, const std::string&, int);
    };
    const Kind kinds[] = {{"a.posn", markers, ReadPosnTrack},
                          {"b.blast", blast, ReadBlastTrack},
                          {"c.expr", expr, ReadExprTrack},
                          {"d.freq", freq, ReadFreqTrack},
                          {"e.graph", graph, ReadGraphTrack}};
    for (const Kind& k : kinds)
        dir.Write(k.file, k.content);
    // Small pieces, two halves, graph rows recorded by the first pass or read again.
    for (const std::size_t recordBudget : {std::size_t{0}, std::size_t{1} << 20}) {
        const ReadOptions options{97, 512, UINT64_MAX, recordBudget};
        const auto drawAll = [&](map::MapCanvas& target) {
            for (const int lane : {0, 1}) {
                for (const Kind& k : kinds) {
                    TrackContext ctx{target, geometry, genome,   *lookup,  folder, lane == 1,
                                     '.',    host,     graphMin, graphMax, options};
                    k.reader(ctx, k.file, lane);
                }
            }
        };
        Layout(1, 2000, 100, 2);
        drawAll(canvas);
        for (const int rows : {1, 5, 19, 20, 33, 160}) {
            for (int top = 0; top < canvas.Height(); top += rows) {
                map::MapCanvas band;
                const int count = std::min(rows, canvas.Height() - top);
                band.SetBand(canvas.Width(), top, count);
                drawAll(band);
                for (int y = top; y < top + count; ++y) {
                    for (int x = 0; x < canvas.Width(); ++x)
                        ASSERT_EQ(band.Pixel(x, y), canvas.Pixel(x, y))
                            << rows << " rows a band, pixel " << x << "," << y;
                }
            }
        }
    }
    EXPECT_TRUE(host.warnings.empty());
}

}  // namespace
}  // namespace corvane::tracks
