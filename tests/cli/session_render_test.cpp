// corvane-cli render --session: the view of a session file drawn as the same view given by
// options, its regions only with --regions, and the refusals of the call and of the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "map/canvas.h"
#include "viewer/regions.h"
#include "viewer/session.h"

namespace corvane::cli {
namespace {

class RenderSession : public CliTest {
  protected:
    RenderSession() {
        session.genomeFolder = dir.Path();
        // Track order sets the lanes: other takes lane 0 and genes lane 1, as in SameByOptions.
        session.tracks.push_back({map::TrackEntry::FromText("tracks\\other.posn"), std::nullopt});
        session.tracks.push_back({map::TrackEntry::FromText("tracks\\genes.posn"), std::nullopt});
        session.first = 1001;
        session.last = 2000;
        session.exaggerate = true;
        session.mapWidth = 100;
        // Window size has no counterpart in SameByOptions, so the byte comparisons need the drawn
        // map to ignore it.
        session.windowWidth = 800;
        session.windowHeight = 600;
        // chr3 1201..1400: columns 20..39 at 10 nt/pixel from 1001.
        session.regions.push_back({"chr3", 1201, 1400, "QTL", ""});
        // dir.Path() ends with "/", so the file lands in the views folder made on the next line.
        file = dir.Path() + "views/a.corvane";
        dir.MakeDir("views");
        viewer::WriteSessionFile(session, file);
    }
    // Must match every drawn setting of the constructor's session, or
    // DrawsTheViewTheOptionsDescribeInEveryFormat fails.
    std::vector<std::string> SameByOptions(const std::string& output) const {
        return {"render",      dir.Path(),
                "-o",          output,
                "--width",     "100",
                "--first",     "1001",
                "--last",      "2000",
                "--track",     "tracks/other.posn",
                "--track",     "tracks/genes.posn",
                "--exaggerate"};
    }

    viewer::Session session;
    std::string file;
};

TEST_F(RenderSession, DrawsTheViewTheOptionsDescribeInEveryFormat) {
    // Byte-equal output in each of the four formats needs each writer to give identical bytes for
    // identical views.
    for (const char* extension : {".png", ".bmp", ".svg", ".pdf"}) {
        SCOPED_TRACE(extension);
        const std::string bySession = dir.Path() + "s" + extension;
        const std::string byOptions = dir.Path() + "o" + extension;
        const Result a = Cli({"render", "--session", file, "-o", bySession});
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(a.err, "");
        const Result b = Cli(SameByOptions(byOptions));
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(ReadBytes(bySession), ReadBytes(byOptions));
    }
    // --width draws it at another width.
    ASSERT_EQ(Cli({"render", "--session", file, "-o", out, "--width", "50"}).status, 0);
    // An explicit --width overrides the session's map width of 100.
    EXPECT_EQ(DecodePng(out).width, 50);
}

TEST_F(RenderSession, RegionsOnlyWithTheOption) {
    const std::string plain = dir.Path() + "plain.png";
    ASSERT_EQ(Cli(SameByOptions(plain)).status, 0);
    ASSERT_EQ(Cli({"render", "--session", file, "-o", out, "--regions"}).status, 0);
    const Png under = DecodePng(plain);
    const Png over = DecodePng(out);
    ASSERT_TRUE(under.ok && over.ok);
    ASSERT_EQ(under.width, over.width);
    ASSERT_EQ(under.height, over.height);
    // chr3's block: rows 20 x (2 x 2 + 1) = 100 to 140 (two lanes).
    int changed = 0;
    for (int y = 0; y < under.height; ++y) {
        for (int x = 0; x < under.width; ++x) {
            // Only the region's rectangle may change: 20 columns by the 40 rows of chr3's two
            // lanes. Every other pixel must match the plain render exactly.
            const bool inside = x >= 20 && x < 40 && y >= 100 && y < 140;
            if (!inside) {
                ASSERT_EQ(over.At(x, y), under.At(x, y)) << x << "," << y;
                continue;
            }
            std::uint32_t want = 0;
            // Blends red, green and blue separately and leaves the top byte zero. Adding 127
            // before dividing by 255 rounds to nearest. For alpha 128, colour channel 255 over 0
            // gives (32640 + 127) / 255 = 128.
            for (int shift : {0, 8, 16}) {
                const int a = (viewer::kRegionColour >> shift) & 0xFF;
                const int u = (under.At(x, y) >> shift) & 0xFF;
                want |=
                    static_cast<std::uint32_t>(
                        (a * viewer::kRegionAlpha + u * (255 - viewer::kRegionAlpha) + 127) / 255)
                    << shift;
            }
            ASSERT_EQ(over.At(x, y), want) << x << "," << y;
            changed += over.At(x, y) != under.At(x, y);
        }
    }
    // Every pixel inside must change, so the blend must differ from every colour under it.
    EXPECT_EQ(changed, 20 * 40);
}

TEST_F(RenderSession, MissingPiecesAreNamedAndRefusalsSayWhy) {
    // A track file that does not exist: the render still succeeds and names it by its backslash
    // text in the error output.
    session.tracks.push_back({map::TrackEntry::FromText("tracks\\gone.posn"), std::nullopt});
    viewer::WriteSessionFile(session, file);
    const Result missing = Cli({"render", "--session", file, "-o", out});
    EXPECT_EQ(missing.status, 0);
    EXPECT_NE(missing.err.find("Track not found: tracks\\gone.posn"), std::string::npos)
        << missing.err;

    struct Row {
        std::vector<std::string> args;
        int status;
        std::string said;
    };
    dir.Write("bad.corvane", "{\"format\": \"corvane-session\",\n \"version\": 2}");
    dir.Write("damaged.corvane", "{\"format\": \"corvane-session\",\n \"version\": 1,\n]");
    for (const Row& row : {
             Row{{"render", "--session", file, "-o", out, "--track", "tracks/genes.posn"},
                 kUsage,
                 "--track cannot be used with --session"},
             Row{{"render", dir.Path(), "-o", out, "--width", "100", "--regions"},
                 kUsage,
                 "--regions needs --session"},
             Row{{"render", dir.Path(), "--session", file, "-o", out},
                 kUsage,
                 "unexpected operand"},
             Row{{"render", "--session", dir.Path() + "bad.corvane", "-o", out},
                 kFailure,
                 "version 2, written by a newer Corvane"},
             Row{{"render", "--session", dir.Path() + "damaged.corvane", "-o", out},
                 kFailure,
                 "line 3, column 1"},
             Row{{"render", "--session", dir.Path() + "none.corvane", "-o", out},
                 kFailure,
                 "none.corvane"},
         }) {
        const Result r = Cli(row.args);
        EXPECT_EQ(r.status, row.status) << r.err;
        // Only a fragment of the message is checked, so the words around it may change.
        EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace corvane::cli
