// Sessions: the file format's round trip, its paths (relative below the session's folder,
// absolute elsewhere, a moved folder), the refusal of damaged, foreign and newer files, and a
// session taken from one viewer and put on another.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "common/testing.h"
#include "map/picture.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "viewer/fake_host.h"
#include "viewer/session.h"
#include "viewer/session_state.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::ReadBytes;
using testing::TempDir;

// Each row pairs a target with the form stored for the folder /data/proj/. A path is made relative
// only when it lies below that folder. /data/project2/ begins with the same text "/data/proj" but
// is a sibling, so it stays absolute, and the folder itself is stored as "./". Every stored form
// must resolve back to its target.
TEST(SessionPaths, RelativeOnlyBelowTheSessionFolder) {
    struct Row {
        const char* target;
        const char* stored;
    };
    const std::string folder = "/data/proj/";
    for (const Row& row :
         {Row{"/data/proj/genome/", "genome/"}, Row{"/data/proj/tracks/a.bw", "tracks/a.bw"},
          Row{"/data/proj/", "./"}, Row{"/data/project2/a.bw", "/data/project2/a.bw"},
          Row{"/data/other/genome/", "/data/other/genome/"},
          Row{"/elsewhere/x.bam", "/elsewhere/x.bam"}}) {
        const std::string stored = StoredPath(row.target, folder);
        EXPECT_EQ(stored, row.stored) << row.target;
        EXPECT_EQ(ResolvedPath(stored, folder), row.target) << row.target;
    }
    // A moved folder: the relative paths follow it, the absolute ones stay.
    EXPECT_EQ(ResolvedPath("genome/", "/mnt/moved/"), "/mnt/moved/genome/");
    EXPECT_EQ(ResolvedPath("/elsewhere/x.bam", "/mnt/moved/"), "/elsewhere/x.bam");
}

// Builds a session with every field set. It has text entries with backslashes, file entries inside
// and outside /data/proj/, one entry carrying its own search result, and a region whose name and
// note are empty.
Session FullSession() {
    Session s;
    s.genomeFolder = "/data/proj/genome/";
    s.tracks.push_back({map::TrackEntry::FromText("expression\\leaf\\day3.expr"), std::nullopt});
    s.tracks.push_back({map::TrackEntry::FromFile("/data/proj/tracks/cov.bw"), std::nullopt});
    s.tracks.push_back({map::TrackEntry::FromFile("/elsewhere/reads.bam"), std::nullopt});
    s.tracks.push_back(
        {map::TrackEntry::FromText("temp\\hits.posn"), std::string("# $0000FF\nchr1\t1\t9\n")});
    s.first = 1001;
    s.last = 250000;
    s.exaggerate = true;
    s.scroll = 340;
    s.mapWidth = 987;
    s.windowWidth = 1280;
    s.windowHeight = 900;
    s.regions.push_back({"chr1", 10, 2000, "QTL 1", "leaf width"});
    s.regions.push_back({"chr2", 5, 6, "", ""});
    return s;
}

// Compares two sessions field by field. The kind of each entry (file or text) is checked next to
// the entry itself, and so is its search result.
void ExpectSame(const Session& a, const Session& b) {
    EXPECT_EQ(a.genomeFolder, b.genomeFolder);
    // ASSERT rather than EXPECT, so the loop below never indexes past the shorter list.
    ASSERT_EQ(a.tracks.size(), b.tracks.size());
    for (std::size_t i = 0; i < a.tracks.size(); ++i) {
        EXPECT_EQ(a.tracks[i].entry, b.tracks[i].entry) << i;
        EXPECT_EQ(a.tracks[i].entry.IsFile(), b.tracks[i].entry.IsFile()) << i;
        EXPECT_EQ(a.tracks[i].searchResult, b.tracks[i].searchResult) << i;
    }
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.last, b.last);
    EXPECT_EQ(a.exaggerate, b.exaggerate);
    EXPECT_EQ(a.scroll, b.scroll);
    EXPECT_EQ(a.mapWidth, b.mapWidth);
    EXPECT_EQ(a.windowWidth, b.windowWidth);
    EXPECT_EQ(a.windowHeight, b.windowHeight);
    EXPECT_EQ(a.regions, b.regions);
}

// Writes the session as if saved at /data/proj/view.corvane, so the session's folder is
// /data/proj/. The genome and cov.bw lie below it and are stored relative, reads.bam lies
// elsewhere and stays absolute. Parsing with the same path must give back every field of s.
TEST(SessionFile, EveryFieldRoundTripsAndPathsAreRelativeBelowTheSession) {
    const Session s = FullSession();
    const std::string text = SessionText(s, "/data/proj/view.corvane");
    // These searches depend on the writer's exact spacing: a key, a colon, one space, then the
    // quoted value.
    EXPECT_NE(text.find("\"genome\": \"genome/\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"file\": \"tracks/cov.bw\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"file\": \"/elsewhere/reads.bam\""), std::string::npos) << text;
    ExpectSame(ParseSession(text, "/data/proj/view.corvane"), s);

    // The same text read where the folder was moved to.
    const Session moved = ParseSession(text, "/mnt/usb/proj/view.corvane");
    EXPECT_EQ(moved.genomeFolder, "/mnt/usb/proj/genome/");
    EXPECT_EQ(moved.tracks[1].entry.Text(), "/mnt/usb/proj/tracks/cov.bw");
    EXPECT_EQ(moved.tracks[2].entry.Text(), "/elsewhere/reads.bam");
    // Text entries are not paths below the session folder, so the move leaves them as written.
    EXPECT_EQ(moved.tracks[0].entry.Text(), "expression\\leaf\\day3.expr");
}

// Each row pairs a text that must be refused with a fragment of the error. Syntax errors are
// located by line and column. Content errors are located by a key path such as "tracks[1]" or
// "view.first". Foreign files and files of a newer version are named as such.
TEST(SessionFile, RefusesDamagedForeignAndNewerFilesSayingWhere) {
    struct Row {
        std::string text;
        std::string said;
    };
    const std::string head = "{\"format\": \"corvane-session\", \"version\": 1, ";
    // 10000 track entries, well over the 1000 allowed, as the expected message states.
    std::string manyTracks = head + "\"genome\": \"g/\", \"tracks\": [";
    for (int i = 0; i < 10000; ++i)
        manyTracks +=
            std::string(i ? "," : "") + "{\"entry\": \"a\\\\t" + std::to_string(i) + ".posn\"}";
    manyTracks += "]}";
    // 50u << 20 is 52428800, so the region name is 52428800 bytes long, the size the expected
    // message quotes.
    const std::string longName =
        head +
        "\"genome\": \"g/\", \"regions\": [{\"chromosome\": \"c\", \"first\": 1, "
        "\"last\": 2, \"name\": \"" +
        std::string(50u << 20, 'x') + "\"}]}";
    for (const Row& row : {
             Row{"{\n  \"format\": \"corvane-session\",\n  \"version\": 1,,\n}", "line 3, column"},
             Row{"", "line 1, column 1"},
             Row{"{\"genome\": \"g/\"}", "not a Corvane session"},
             Row{"[1, 2]", "not a Corvane session"},
             Row{"{\"format\": \"other\", \"version\": 1}", "not a Corvane session"},
             Row{"{\"format\": \"corvane-session\", \"version\": 7, \"genome\": \"g/\"}",
                 "version 7, written by a newer Corvane"},
             Row{head + "\"genome\": 5}", "key \"genome\": must be a text"},
             Row{head + "\"tracks\": []}", "key \"genome\": is missing"},
             Row{head + "\"genome\": \"g/\", \"view\": {\"first\": \"ten\"}}",
                 "key \"view.first\": must be a whole number"},
             Row{head + "\"genome\": \"g/\", \"view\": {\"last\": 99999999999}}",
                 "key \"view.last\": must lie between"},
             Row{head + "\"genome\": \"g/\", \"tracks\": [{\"entry\": \"a.posn\"}, {}]}",
                 "key \"tracks[1]\": must have either"},
             Row{head + "\"genome\": \"g/\", \"regions\": [{\"chromosome\": \"c\", \"first\": 0, "
                        "\"last\": 2}]}",
                 "key \"regions[0].first\""},
             Row{head + "\"genome\": \"g/\", \"view\": {\"first\": 9E400}}",
                 "not a session file (number overflow"},
             Row{manyTracks, "key \"tracks\": names 10000 items; at most 1000"},
             Row{longName, "key \"regions[0].name\": is 52428800 bytes long"},
         }) {
        // ParseSession must throw. Reaching ADD_FAILURE means the text was accepted. Only 80
        // characters are printed because some of these texts are megabytes long.
        try {
            ParseSession(row.text, "/s/view.corvane");
            ADD_FAILURE() << "accepted: " << row.text.substr(0, 80);
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(row.said), std::string::npos)
                << e.what() << "\nexpected: " << row.said;
        }
    }
}

// A written file reads back the same as parsing its own bytes. A write that cannot happen leaves
// the existing file's bytes unchanged. A read error quotes the file's path before the line.
TEST(SessionFile, WrittenAtomicallyAndItsErrorsNameTheFile) {
    TempDir dir;
    const std::string path = dir.Path() + "a.corvane";
    WriteSessionFile(FullSession(), path);
    const std::string before = ReadBytes(path);
    ExpectSame(ReadSessionFile(path), ParseSession(before, path));
    // A failed write (the target's folder is a file) leaves the old session whole.
    dir.Write("blocked", "x");
    EXPECT_THROW(WriteSessionFile(FullSession(), dir.Path() + "blocked/b.corvane"), Error);
    EXPECT_EQ(ReadBytes(path), before);
    dir.Write("bad.corvane", "{ nope");
    try {
        ReadSessionFile(dir.Path() + "bad.corvane");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(dir.Path() + "bad.corvane\": line 1"),
                  std::string::npos)
            << e.what();
    }
}

// A genome in proj/genome with tracks, a session beside it in proj/.
class SessionViewer : public ::testing::Test {
  protected:
    // The chromosomes are chr1 of 60000 nt and chr2 of 30000 nt. outside.bw lies in proj/tracks,
    // outside the genome folder, and holds text rather than track data.
    void SetUp() override {
        genome = dir.MakeDir("proj/genome");
        dir.Write("proj/genome/_data/colors", "hit=$0080FF\r\n");
        dir.Write("proj/genome/_data/chromosomes", "chr1=60000\r\nchr2=30000\r\n");
        dir.Write("proj/genome/a/one.posn", "#clRed\nchr1\t100\t9000\nchr2\t50\t700\n");
        dir.Write("proj/genome/a/two.posn", "#clBlue\nchr2\t1000\t20000\n");
        dir.Write("proj/genome/temp/hits.posn", "# $00FF00\nchr1\t20000\t30000\n");
        dir.Write("proj/tracks/outside.bw", "not read here");
    }
    // Runs FormCreate and then Timer1Timer, the order that gives a window whose map has been
    // drawn.
    std::unique_ptr<Viewer> Start(FakeHost& host, const std::string& folder) {
        auto v = std::make_unique<Viewer>(host, folder, "/x/corvane");
        v->FormCreate();
        v->Timer1Timer();
        return v;
    }

    TempDir dir;
    std::string genome;
};

TEST_F(SessionViewer, ASessionPutOnAnotherViewerShowsTheSameView) {
    FakeHost host;
    auto v = Start(host, genome);
    v->ShowTrack(map::TrackEntry::FromText("a\\two.posn"));
    v->ShowTrack(map::TrackEntry::FromText("temp\\hits.posn"));
    v->ShowTrack(map::TrackEntry::FromText("a\\one.posn"));
    v->Exagerate1Click();
    v->ZoomTo(2001, 42000);
    v->RedrawMap();
    v->ShowMap();
    // The second region ends at 40000, beyond the 30000 nt of chr2, so AddRegion keeps it but cuts
    // it, and reports Cut.
    ASSERT_EQ(v->AddRegion({1, 5000, 9000, "QTL", "note"}), RegionFit::Kept);
    ASSERT_EQ(v->AddRegion({2, 29000, 40000, "tail", ""}), RegionFit::Cut);
    const std::string path = dir.Path() + "proj/view.corvane";
    WriteSessionFile(v->CaptureSession(), path);

    // The temp file is written again by a later search: the session keeps its own.
    dir.Write("proj/genome/temp/hits.posn", "# $FF0000\nchr2\t1\t5\n");
    // The folder moves with its session.
    std::filesystem::rename(dir.Path() + "proj", dir.Path() + "moved");
    const std::string movedPath = dir.Path() + "moved/view.corvane";
    const std::string sessionBytes = ReadBytes(movedPath);
    const Session read = ReadSessionFile(movedPath);
    EXPECT_EQ(read.genomeFolder, dir.Path() + "moved/genome/");

    FakeHost other;
    auto w = Start(other, read.genomeFolder);
    // An empty message means every track and region of the session was found.
    EXPECT_EQ(w->ApplySession(read), "");
    EXPECT_EQ(map::TextsOf(w->DisplayList()), map::TextsOf(v->DisplayList()));
    EXPECT_EQ(w->First().Value(), 2001);
    EXPECT_EQ(w->Last().Value(), 42000);
    EXPECT_TRUE(w->Exaggerate());
    EXPECT_EQ(w->Regions().Items(), v->Regions().Items());
    // Applying the session wrote its stored search result back over the content written above.
    EXPECT_EQ(ReadBytes(dir.Path() + "moved/genome/temp/hits.posn"),
              "# $00FF00\nchr1\t20000\t30000\n");
    // The same picture, pixel for pixel.
    ASSERT_EQ(w->ShownGeometry().width, v->ShownGeometry().width);
    EXPECT_TRUE(w->ShownPicture().Pixels() == v->ShownPicture().Pixels());
    // Reopening changed nothing in the session file.
    EXPECT_EQ(ReadBytes(movedPath), sessionBytes);
    // Undo Last Zoom goes back from the session's range to the whole genome.
    EXPECT_TRUE(w->UpdateHistoryMenu().undoLastZoom);
}

// ApplySession applies what it can. It returns one message naming each missing track, each missing
// file, each unknown chromosome, each region that starts past its chromosome's end, and a count of
// the regions it cut.
TEST_F(SessionViewer, MissingPiecesAreLeftOutAndNamedInOneMessage) {
    Session s;
    s.genomeFolder = genome;
    s.tracks.push_back({map::TrackEntry::FromText("a\\one.posn"), std::nullopt});
    s.tracks.push_back({map::TrackEntry::FromText("a\\gone.posn"), std::nullopt});
    s.tracks.push_back({map::TrackEntry::FromFile(dir.Path() + "nowhere/x.bw"), std::nullopt});
    s.tracks.push_back(
        {map::TrackEntry::FromFile(dir.Path() + "proj/tracks/outside.bw"), std::nullopt});
    s.first = 1;
    s.last = 60000;
    s.regions.push_back({"chr1", 1, 10, "kept", ""});
    s.regions.push_back({"chrZ", 1, 10, "lost", ""});
    // chr2 is 30000 nt long, so this region is cut to end at 30000 (checked at the end of the
    // test).
    s.regions.push_back({"chr2", 20000, 99999, "cut", ""});
    // It starts at 40000, past the end of chr2, so it is dropped and named in the message.
    s.regions.push_back({"chr2", 40000, 50000, "beyond", ""});
    FakeHost host;
    auto v = Start(host, genome);
    const std::string message = v->ApplySession(s);
    EXPECT_NE(message.find("Track not found: a\\gone.posn"), std::string::npos) << message;
    EXPECT_NE(message.find("Track file not found: " + dir.Path() + "nowhere/x.bw"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("no chromosome \"chrZ\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"beyond\": it starts beyond the end of chr2"), std::string::npos)
        << message;
    // Only the "cut" region counts here. "beyond" is named separately, and the count is singular:
    // 1 region.
    EXPECT_NE(message.find("1 region reached beyond the end"), std::string::npos) << message;
    // An opened file that exists but has no conversion yet is handed to the host to convert
    // (a host that cannot convert says so); it goes on display once converted.
    ASSERT_EQ(v->DisplayList().size(), 1u);
    EXPECT_EQ(v->DisplayList()[0].Text(), "a\\one.posn");
    EXPECT_NE(std::find(host.warnings.begin(), host.warnings.end(),
                        "File not opened: \"" + dir.Path() + "proj/tracks/outside.bw\""),
              host.warnings.end());
    // "kept" and "cut" remain, in that order. "lost" and "beyond" are dropped.
    ASSERT_EQ(v->Regions().Size(), 2u);
    EXPECT_EQ(v->Regions().Items()[1].last, 30000);
}

}  // namespace
}  // namespace corvane::viewer

namespace corvane::viewer {
namespace {

// The first argument is used only when it is an absolute path. Otherwise the folder is
// .local/state/corvane/ below the home, with or without a trailing '/' on the home. With neither
// given, no folder can be named.
TEST(SessionState, FolderAndRecentList) {
    EXPECT_EQ(SessionStateFolder("/xdg/state", "/home/u"), "/xdg/state/corvane/");
    EXPECT_EQ(SessionStateFolder("relative", "/home/u"), "/home/u/.local/state/corvane/");
    EXPECT_EQ(SessionStateFolder(nullptr, "/home/u/"), "/home/u/.local/state/corvane/");
    EXPECT_EQ(SessionStateFolder(nullptr, nullptr), std::nullopt);

    std::vector<std::string> list;
    // The paths opened are 0 to 8 and then 0 again. The repeat of 0 moves to the front, and 8 (the
    // previous newest) comes second.
    for (int i = 0; i < 10; ++i)
        list = WithRecentSession(list, "/s/" + std::to_string(i % 9) + ".corvane");
    // The last one opened first, a repeat moved to the front, at most kRecentSessionCount.
    ASSERT_EQ(list.size(), kRecentSessionCount);
    EXPECT_EQ(list[0], "/s/0.corvane");
    EXPECT_EQ(list[1], "/s/8.corvane");
    EXPECT_EQ(ParseRecentSessions(FormatRecentSessions(list)), list);
    // Parsing strips "\r", and skips blank lines, relative paths and repeats.
    EXPECT_EQ(ParseRecentSessions("relative.corvane\n/a.corvane\r\n/a.corvane\n\n/b.corvane"),
              (std::vector<std::string>{"/a.corvane", "/b.corvane"}));
    // A path holding a line break cannot be written as one line, so it is left out.
    EXPECT_EQ(FormatRecentSessions({"/a\nb.corvane", "/c.corvane"}), "/c.corvane\n");

    TempDir dir;
    // The state folder below the temporary folder does not exist yet. The load below succeeds only
    // if WriteStateFile creates it.
    const std::string file = RecentSessionsFile(dir.Path() + "state/corvane/");
    WriteStateFile(file, FormatRecentSessions({"/x.corvane"}));
    EXPECT_EQ(LoadRecentSessions(file), std::vector<std::string>{"/x.corvane"});
    // A missing file loads as an empty list.
    EXPECT_TRUE(LoadRecentSessions(dir.Path() + "none").empty());
}

}  // namespace
}  // namespace corvane::viewer
