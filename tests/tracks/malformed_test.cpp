// Malformed track files of every kind: whatever the bytes, a reader draws what it can, or stops
// with one of the two user errors (a colour it cannot convert, a file it cannot read); it never
// crashes and never reads outside the file (the sanitizer build runs this too). A second read of
// the same file paints the same pixels: nothing is carried from one read to the next.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "platform/error.h"
#include "tracks/random_tracks.h"
#include "tracks/track_fixture.h"

namespace corvane::tracks {
namespace {

using Reader = void (*)(TrackContext&, const std::string&, int);

bool IsUserError(const std::string& message) {
    return message.ends_with("' is not a valid integer value") ||
           message.rfind("Cannot open file \"", 0) == 0;
}

class MalformedTracks : public TrackTest {};

TEST_F(MalformedTracks, NeverCrashAndRepeatThemselves) {
    const std::pair<Reader, const char*> kinds[] = {{ReadPosnTrack, "posn"},
                                                    {ReadBlastTrack, "blast"},
                                                    {ReadExprTrack, "expr"},
                                                    {ReadFreqTrack, "freq"},
                                                    {ReadGraphTrack, "graph"}};
    std::mt19937 rng(20261212);
    for (int round = 0; round < 120; ++round) {
        // Sizes from empty to a few blocks of the scanner, so that files end at every offset.
        const std::string content = RandomTrackFile(rng, rng() % 60);
        for (const auto& [reader, kind] : kinds) {
            const std::string rel = std::string("bad/t.") + kind;
            std::vector<std::string> outcomes;
            std::vector<map::PixelBuffer> pictures;
            for (int pass = 0; pass < 2; ++pass) {
                Layout(1, 1000, 100, 2);
                try {
                    Draw(reader, rel, content, pass);  // lane 0, then lane 1
                    outcomes.push_back("drawn");
                } catch (const Error& e) {
                    EXPECT_TRUE(IsUserError(e.what())) << kind << ": " << e.what();
                    outcomes.push_back(e.what());
                }
                pictures.push_back(canvas.Pixels());
            }
            EXPECT_EQ(outcomes[0], outcomes[1]) << kind << " round " << round;
            EXPECT_TRUE(host.warnings.empty()) << kind;
            // The same file in lane 0 and in lane 1: lane 1 is lane 0 moved down by 20 rows
            // (rows drawn above or below their lane, as graph values may be, aside).
            if (outcomes[0] == "drawn" && std::string(kind) != "graph") {
                const int w = canvas.Width();
                for (int c = 1; c <= 3; ++c) {
                    for (int y = 0; y < 20; ++y) {
                        const int lane0 = geometry.LaneTop(c, 0) + y;
                        for (int x = 0; x < w; ++x) {
                            ASSERT_EQ(pictures[0][static_cast<std::size_t>(lane0 * w + x)],
                                      pictures[1][static_cast<std::size_t>((lane0 + 20) * w + x)])
                                << kind << " round " << round << " chr " << c << " x " << x;
                        }
                    }
                }
            }
        }
    }
}

// The picture (or the error) of a file does not depend on how it is read: in pieces of any
// size, including pieces shorter than a line, and in two halves on two threads, where a header
// line in the first half makes the second be read again.
TEST_F(MalformedTracks, SamePictureWhateverThePiecesAndHalves) {
    const map::TrackKind kinds[] = {map::TrackKind::Posn, map::TrackKind::Blast,
                                    map::TrackKind::Expr, map::TrackKind::Freq,
                                    map::TrackKind::Graph};
    // Graph tracks: the first pass may record rows for the second (a budget in bytes, 12 a
    // row, half of it for each half of the file); it stops recording at any row and the second
    // pass reads the rest again.
    const ReadOptions ways[] = {
        {std::size_t{1} << 20, UINT64_MAX, UINT64_MAX, 0},  // the reference: read twice
        {1, UINT64_MAX, UINT64_MAX, 0},
        {7, UINT64_MAX, UINT64_MAX, 24},
        {64, UINT64_MAX, UINT64_MAX, 72},
        {65, 0, UINT64_MAX, 0},
        {3, 0, UINT64_MAX, 24},
        {std::size_t{1} << 20, 0, UINT64_MAX, 120},
        {std::size_t{1} << 20, 0, UINT64_MAX, std::size_t{32} << 20},
        {std::size_t{1} << 20, UINT64_MAX, UINT64_MAX, std::size_t{32} << 20},
    };
    std::mt19937 rng(20261213);
    for (int round = 0; round < 150; ++round) {
        std::string content = RandomTrackFile(rng, rng() % 120);
        if (round % 3 == 0)
            content = "#clRed\n#e-3\n" + content;  // leading headers, then anything
        for (const map::TrackKind kind : kinds) {
            std::string reference;
            map::PixelBuffer referencePicture;
            for (std::size_t w = 0; w < std::size(ways); ++w) {
                Layout(1, 1000, 100, 2);
                TrackContext ctx = Context();
                ctx.read = ways[w];
                std::string outcome = "drawn";
                try {
                    DrawTrackFrom(ctx, kind, platform::ByteSource::InMemory(content), 1);
                } catch (const Error& e) {
                    outcome = e.what();
                }
                if (w == 0) {
                    reference = outcome;
                    referencePicture = canvas.Pixels();
                    continue;
                }
                ASSERT_EQ(outcome, reference)
                    << "kind " << static_cast<int>(kind) << " round " << round << " way " << w;
                ASSERT_EQ(canvas.Pixels(), referencePicture)
                    << "kind " << static_cast<int>(kind) << " round " << round << " way " << w;
            }
        }
    }
}

TEST_F(MalformedTracks, FilesEndingAtAPageBoundaryAreReadToTheirLastByteOnly) {
    // A file of exactly one page is mapped without any slack after it: a read past its last
    // byte would fault. Each ends in the middle of a number, without a line end.
    const std::pair<Reader, const char*> kinds[] = {{ReadPosnTrack, "posn"},
                                                    {ReadBlastTrack, "blast"},
                                                    {ReadExprTrack, "expr"},
                                                    {ReadFreqTrack, "freq"},
                                                    {ReadGraphTrack, "graph"}};
    for (const std::string tail :
         {"chr1\t5\t12345", "chr1\t5\t9\t0.5", "chr1\t5\t9\t255", "chr1\t5", "\t", "7"}) {
        std::string content;
        while (content.size() + 64 < 4096)
            content += "chr1\t10\t20\t1\t2\t3\t4\n";
        content.append(4096 - content.size() - tail.size(), '\n');
        content += tail;
        ASSERT_EQ(content.size(), 4096u);
        for (const auto& [reader, kind] : kinds) {
            Layout(1, 1000, 100, 1);
            try {
                Draw(reader, std::string("page/t.") + kind, content);
            } catch (const Error& e) {
                EXPECT_TRUE(IsUserError(e.what())) << kind << ": " << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace corvane::tracks
