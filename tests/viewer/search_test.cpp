// The gene ID searches through the viewer: result files, the "temp" menu, the display list and
// the redraws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "selection/search.h"
#include "viewer/fake_host.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::ReadBytes;
using testing::TempDir;

// Gene rows give chromosome, start, end, strand and name. fg00001 occurs twice on chr1, so a quick
// search for it yields two rows. FG00003 is the only upper-case name, which lets the tests show
// when letter case matters.
constexpr const char* kGenes =
    "chr1\t100\t400\t+\tfg00001\n"
    "chr2\t200\t900\t-\tfg00002\n"
    "chr1\t1200\t1900\t+\tfg00001\n"
    "chr2\t2000\t2500\t+\tFG00003\n";

// Keeps the nodes' order, so a comparison checks both which menu items exist and where they sit.
std::vector<std::string> Captions(const std::vector<MenuNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes)
        out.push_back(n.caption);
    return out;
}

class Search : public ::testing::Test {
  protected:
    // withTemp: the temp folder exists before start-up, so its menu entry is built.
    void Start(bool withTemp = true) {
        dir.Write("_data/colors", "gene=clNavy\r\n");
        dir.Write("_data/chromosomes", "chr1=5000\r\nchr2=3000\r\n");
        dir.Write("_data/genes", kGenes);
        if (withTemp)
            dir.MakeDir("temp");
        // zeta is written before alpha, so the alphabetical menu order seen later comes from
        // sorting rather than from write order.
        dir.Write("zeta/z.posn", "#clGreen\nchr1\t1\t10\n");
        dir.Write("alpha/a.posn", "#clBlue\nchr1\t1\t10\n");
        // Start-up runs as the window would: creation, then the first timer tick. The tests read
        // the scale, menus and picture only after both calls.
        viewer.FormCreate();
        viewer.Timer1Timer();
    }
    // Throws instead of returning a reference to nothing, so a test that expects the temp menu
    // fails with an error when it is missing.
    const MenuNode& TempMenu() const {
        for (const auto& n : viewer.FolderMenus())
            if (n.caption == "temp")
                return n;
        throw std::runtime_error("no temp menu");
    }
    std::string Temp(const std::string& name) const { return dir.Path() + "temp/" + name; }

    // dir and host are declared before viewer, so C++ constructs them first and the viewer gets a
    // live host and an existing path.
    TempDir dir;
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
};

TEST_F(Search, QuickSearchWritesTheTrackAndPutsItOnDisplay) {
    Start();
    // These counters are taken after start-up, so the checks below count only what the search
    // itself caused.
    const int shows = host.shows;
    const int layouts = host.layouts;
    ASSERT_TRUE(viewer.QuickSearch("fg00001", 0x0000FF));
    // Both matches of fg00001 appear in genes-file order. Lines end in CRLF even though kGenes
    // uses LF, and colour 0x0000FF is written by its name clRed.
    EXPECT_EQ(ReadBytes(Temp("temp.posn")),
              "#clRed\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "chr1\t100\t400\t+\tfg00001\r\nchr1\t1200\t1900\t+\tfg00001\r\n");
    // Display entries name the folder and file joined by a backslash, whatever the platform
    // separator.
    EXPECT_EQ(map::TextsOf(viewer.DisplayList()), (std::vector<std::string>{"temp\\temp.posn"}));
    ASSERT_EQ(TempMenu().children.size(), 1u);
    EXPECT_EQ(TempMenu().children[0].caption, "temp");
    EXPECT_EQ(TempMenu().children[0].hint, "posn");
    EXPECT_TRUE(TempMenu().children[0].isTrack);
    EXPECT_EQ(host.menuChanges, (std::vector<std::pair<std::size_t, bool>>{{1, false}}));
    // Laid out, redrawn and shown by the track click, then redrawn and shown once more.
    EXPECT_EQ(host.shows, shows + 2);
    EXPECT_GT(host.layouts, layouts);
    EXPECT_TRUE(host.warnings.empty());
    // The gene at 100..400 is red in lane 0 of chromosome 1 (scale 6000 div 1000 = 6).
    const auto& pic = viewer.ShownPicture();
    EXPECT_EQ(viewer.Scale(), 6);
    // Start 100 maps to column (100 - 1) / 6 = 16. End 400 ends in column 399 / 6 = 66, so column
    // 67 is the first backbone pixel after the gene.
    EXPECT_EQ(pic.Pixel((100 - 1) / 6, 30), 0x0000FFu);
    EXPECT_EQ(pic.Pixel((400 - 1) / 6 + 1, 30), map::kBackbone);
}

TEST_F(Search, QuickSearchTwiceKeepsOneItemAndMovesTheTrackToTheEnd) {
    Start();
    ASSERT_TRUE(viewer.QuickSearch("fg00001", 0x0000FF));
    // alpha is added after temp, so the next search has to move temp behind it to reach the
    // expected order.
    viewer.TrackMenuClick({"alpha"}, "a", "posn");
    ASSERT_TRUE(viewer.QuickSearch("fg00002", 0x00FF8000));
    // The file is rewritten rather than appended to. 0x00FF8000 has no colour name, so it is
    // written as a hex value after '#'.
    EXPECT_EQ(ReadBytes(Temp("temp.posn")),
              "#$00FF8000\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "chr2\t200\t900\t-\tfg00002\r\n");
    EXPECT_EQ(map::TextsOf(viewer.DisplayList()),
              (std::vector<std::string>{"alpha\\a.posn", "temp\\temp.posn"}));
    EXPECT_EQ(Captions(TempMenu().children), std::vector<std::string>{"temp"});
    EXPECT_EQ(host.menuChanges.size(), 1u) << "the menu changed only when its item was made";
}

TEST_F(Search, QuickSearchWithoutMatchWarnsAndChangesNothing) {
    Start();
    // A file that is already there shows whether a failed search touches it.
    dir.Write("temp/temp.posn", "former");
    viewer.TrackMenuClick({"alpha"}, "a", "posn");
    const int shows = host.shows;
    // The match is exact and case-sensitive: wrong case, a trailing space, a prefix, an empty ID
    // and fg00003 (the file has FG00003) all fail.
    for (const char* id : {"FG00001", "fg00001 ", "fg0000", "", "fg00003"}) {
        EXPECT_FALSE(viewer.QuickSearch(id, 0)) << id;
    }
    // Each failed call warns once, giving five identical warnings.
    EXPECT_EQ(host.warnings, std::vector<std::string>(5, "Could not find this fusarium ID!"));
    EXPECT_EQ(ReadBytes(Temp("temp.posn")), "former");
    EXPECT_EQ(map::TextsOf(viewer.DisplayList()), (std::vector<std::string>{"alpha\\a.posn"}));
    EXPECT_TRUE(TempMenu().children.empty());
    EXPECT_TRUE(host.menuChanges.empty());
    // No show count change means a failed search causes no redraw.
    EXPECT_EQ(host.shows, shows);
}

TEST_F(Search, QuickSearchReplacesAnEntryDifferingOnlyInLetterCase) {
    Start();
    dir.Write("temp/temp.posn", "#clBlue\n");
    // After the search only one temp entry remains, spelled in lower case: the search drops the
    // entry that differs only in letter case and appends its own.
    viewer.TrackMenuClick({"TEMP"}, "Temp", "posn");  // names the same file here
    viewer.TrackMenuClick({"alpha"}, "a", "posn");
    ASSERT_TRUE(viewer.QuickSearch("fg00002", 0));
    EXPECT_EQ(map::TextsOf(viewer.DisplayList()),
              (std::vector<std::string>{"alpha\\a.posn", "temp\\temp.posn"}));
}

TEST_F(Search, TheTempMenuIsMadeAtItsSortedPlaceWhenStartUpCreatedTheFolder) {
    // Start-up creates the temp folder itself, but its menu is built only when the first result
    // file is written.
    Start(/*withTemp=*/false);
    ASSERT_TRUE(platform::FolderExists(dir.Path() + "temp/"));
    EXPECT_EQ(Captions(viewer.FolderMenus()), (std::vector<std::string>{"alpha", "zeta"}));
    ASSERT_TRUE(viewer.QuickSearch("fg00001", 0));
    // The new menu is inserted at its sorted place between alpha and zeta, not appended.
    EXPECT_EQ(Captions(viewer.FolderMenus()), (std::vector<std::string>{"alpha", "temp", "zeta"}));
    EXPECT_EQ(Captions(TempMenu().children), std::vector<std::string>{"temp"});
    viewer.ListSearch("fg00002", 0, "list");
    // Items under temp keep creation order rather than being sorted.
    EXPECT_EQ(Captions(TempMenu().children), (std::vector<std::string>{"temp", "list"}));
    EXPECT_EQ(host.menuChanges, (std::vector<std::pair<std::size_t, bool>>{{1, true}, {1, false}}));
    // gtest evaluates the streamed message only on failure, so warnings[0] is read only when a
    // warning exists.
    EXPECT_TRUE(host.warnings.empty()) << host.warnings[0];
}

TEST_F(Search, ListSearchWritesTheListAddsAnItemAtEverySearchAndDisplaysIt) {
    Start();
    // The expected file shows the found rows in genes-file order, with a single row for fg00001.
    // The not-found notes follow in ascending order. The list header has a space after '#', unlike
    // the quick search header.
    viewer.ListSearch("fg00001\nFG00002\n  x\n42\nzz9 fg00003\nAA1\n", 0x000080, "my list");
    EXPECT_EQ(ReadBytes(Temp("my list.posn")),
              "# clMaroon\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "chr1\t100\t400\t+\tfg00001\r\nchr2\t200\t900\t-\tfg00002\r\n"
              "chr2\t2000\t2500\t+\tFG00003\r\n"
              "# AA1 was not found!\r\n# zz9 was not found!\r\n");
    viewer.TrackMenuClick({"alpha"}, "a", "posn");
    const int shows = host.shows;
    // A second search under the same name shows once more and adds a second menu item, while the
    // display list keeps a single entry for the file.
    viewer.ListSearch("fg00002", 0x0000FF, "my list");
    EXPECT_EQ(host.shows, shows + 1);
    EXPECT_EQ(Captions(TempMenu().children), (std::vector<std::string>{"my list", "my list"}));
    EXPECT_EQ(map::TextsOf(viewer.DisplayList()),
              (std::vector<std::string>{"alpha\\a.posn", "temp\\my list.posn"}));
    // The lane of the list is the last one: chr2's gene at 200..900 in lane 1 of block 2.
    const auto& g = viewer.Geometry();
    EXPECT_EQ(g.laneCount, 2);
    EXPECT_EQ(viewer.ShownPicture().Pixel((200 - 1) / g.scale, g.LaneTop(2, 1)), 0x0000FFu);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(Search, ListSearchWithoutAnyMatchStillWritesAndDisplaysTheList) {
    Start();
    viewer.ListSearch("c3\nb2\nA1", 0, "none");
    EXPECT_EQ(ReadBytes(Temp("none.posn")),
              "# clBlack\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "# A1 was not found!\r\n# b2 was not found!\r\n# c3 was not found!\r\n");
    EXPECT_EQ(map::TextsOf(viewer.DisplayList()), (std::vector<std::string>{"temp\\none.posn"}));
}

// Search2Click returns whether the dialog answered. With no idListAnswer set, nothing is written
// or displayed.
TEST_F(Search, TheDialogDecidesWhetherTheListIsSearched) {
    Start();
    EXPECT_FALSE(viewer.Search2Click());  // closed without "Search"
    EXPECT_EQ(host.idListShown, 1);
    EXPECT_EQ(platform::ListFolder(dir.Path() + "temp/").size(), 0u);
    EXPECT_TRUE(viewer.DisplayList().empty());

    // 0x00FF00 is written by its name clLime.
    host.idListAnswer = IdListRequest{"fg00002", 0x00FF00, "picked"};
    EXPECT_TRUE(viewer.Search2Click());
    EXPECT_EQ(ReadBytes(Temp("picked.posn")),
              "# clLime\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "chr2\t200\t900\t-\tfg00002\r\n");
    EXPECT_EQ(map::TextsOf(viewer.DisplayList()), (std::vector<std::string>{"temp\\picked.posn"}));
}

// The result file's name is the list name and ".posn": every name whose result file the folder
// can hold (255 bytes) is written, the longest ones too; one byte more gets the system's reason.
TEST_F(Search, ListNamesUpToTheLongestFileNameAreWritten) {
    Start();
    // With the ".posn" suffix these names take 245 to 255 bytes. 251 characters plus 5 gives the
    // 256 reported below.
    for (const std::size_t length : {240u, 245u, 250u}) {
        const std::string name(length, 'L');
        viewer.ListSearch("fg00002", 0, name);
        EXPECT_EQ(ReadBytes(Temp(name + ".posn")).substr(0, 10), "# clBlack\r") << length;
    }
    const std::string tooLong(251, 'L');
    try {
        viewer.ListSearch("fg00002", 0, tooLong);
        ADD_FAILURE() << "a name of 256 bytes was written";
    } catch (const Error& e) {
        // The message shortens the path to its first 100 name characters, then gives the full
        // length in bytes.
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + Temp(std::string(100, 'L')) +
                                             "... (256 bytes)\". File name too long");
    }
    // The three files from the accepted names are the only ones present: the refused name leaves
    // nothing behind.
    EXPECT_EQ(platform::ListFolder(dir.Path() + "temp/").size(), 3u);
}

TEST_F(Search, UnsafeListNamesAreRefusedBeforeAnythingIsWritten) {
    Start();
    for (const std::string& name :
         std::vector<std::string>{"a/b", "..", ".", "a\\b", "R&D", std::string("a\0b", 3)}) {
        EXPECT_THROW(viewer.ListSearch("fg00001", 0, name), Error) << name;
    }
    EXPECT_EQ(platform::ListFolder(dir.Path() + "temp/").size(), 0u);
    // These checks show that no refused name wrote outside the temp folder.
    EXPECT_FALSE(platform::FileExists(dir.Path() + "a/b.posn"));
    EXPECT_FALSE(platform::FileExists(dir.Path() + "..posn"));
    EXPECT_TRUE(TempMenu().children.empty());
    EXPECT_TRUE(viewer.DisplayList().empty());
}

// An empty name would write the hidden file ".posn" under an empty caption: refused with the
// reason, nothing written.
TEST_F(Search, AnEmptyListNameIsRefusedBeforeAnythingIsWritten) {
    Start();
    // Each literal becomes a std::string, so the all-blank name is checked as well.
    for (const std::string name : {"", "  "}) {
        try {
            viewer.ListSearch("fg00001", 0, name);
            ADD_FAILURE() << "'" << name << "' was accepted";
        } catch (const Error& e) {
            // A blank name gets exactly the message given for an empty one.
            EXPECT_EQ(std::string(e.what()), *selection::ListNameProblem(""));
            EXPECT_NE(std::string(e.what()).find("needs a name"), std::string::npos);
        }
    }
    EXPECT_EQ(platform::ListFolder(dir.Path() + "temp/").size(), 0u);
    EXPECT_TRUE(TempMenu().children.empty());
    EXPECT_TRUE(viewer.DisplayList().empty());
}

TEST_F(Search, AResultFileThatCannotBeWrittenChangesNothingElse) {
    Start();
    // A folder with the result file's name makes that write fail.
    dir.MakeDir("temp/temp.posn");  // a folder in the way stops root too
    dir.MakeDir("temp/blocked.posn");
    EXPECT_THROW(viewer.QuickSearch("fg00001", 0), Error);
    EXPECT_THROW(viewer.ListSearch("fg00001", 0, "blocked"), Error);
    EXPECT_TRUE(viewer.DisplayList().empty());
    EXPECT_TRUE(TempMenu().children.empty());
    EXPECT_TRUE(host.menuChanges.empty());
    // Only the two blocking folders remain, so neither failed write left a partial or temporary
    // file.
    EXPECT_EQ(platform::ListFolder(dir.Path() + "temp/").size(), 2u) << "no temporary file left";
}

}  // namespace
}  // namespace corvane::viewer
