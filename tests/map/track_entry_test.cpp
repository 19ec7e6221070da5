#include "map/track_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/testing.h"

namespace corvane::map {
namespace {

TEST(TrackKind, ExactExtension) {
    const std::pair<const char*, TrackKind> cases[] = {
        {"genes\\a.posn", TrackKind::Posn},     {"x\\b.blast", TrackKind::Blast},
        {"x\\c.freq", TrackKind::Freq},         {"x\\d.expr", TrackKind::Expr},
        {"x\\e.graph", TrackKind::Graph},       {"x\\f.POSN", TrackKind::Unknown},
        {"x\\g.Graph", TrackKind::Unknown},     {"x\\h.txt", TrackKind::Unknown},
        {"x\\noextension", TrackKind::Unknown}, {"x\\two.posn.bak", TrackKind::Unknown},
        {"x\\two.bak.posn", TrackKind::Posn},
    };
    for (const auto& [entry, kind] : cases)
        EXPECT_EQ(TrackKindOf(entry), kind) << entry;
}

TEST(TrackKind, OneTableNamesEachKind) {
    for (const TrackKind kind :
         {TrackKind::Posn, TrackKind::Blast, TrackKind::Freq, TrackKind::Expr, TrackKind::Graph}) {
        EXPECT_FALSE(ExtensionOf(kind).empty());
        EXPECT_EQ(TrackKindNamed(ExtensionOf(kind)), kind);
    }
    EXPECT_TRUE(ExtensionOf(TrackKind::Unknown).empty());
    EXPECT_EQ(TrackKindNamed(""), TrackKind::Unknown);
    EXPECT_EQ(TrackKindNamed("Posn"), TrackKind::Unknown);
}

// The parts of a menu item's entry and its text form, which the display list keeps byte for
// byte: the folders are those the walk outwards took, up to an empty caption (the menu root).
TEST(TrackEntry, FromMenuKeepsItsPartsAndItsText) {
    struct Case {
        std::vector<std::string> parents;
        std::string caption;
        std::string extension;
        std::vector<std::string> folders;
        std::string text;
        TrackKind kind;
    };
    const Case cases[] = {
        {{"expression", "leaf"},
         "day3",
         "expr",
         {"expression", "leaf"},
         "expression\\leaf\\day3.expr",
         TrackKind::Expr},
        {{}, "top", "graph", {}, "top.graph", TrackKind::Graph},
        {{"outer", "", "inner"}, "t", "posn", {"inner"}, "inner\\t.posn", TrackKind::Posn},
        {{"R&D", "&x"}, "a&&b", "posn", {"R&D", "&x"}, "R&D\\&x\\a&&b.posn", TrackKind::Posn},
        // A caption may hold dots and '\\': the kind is the extension after the last dot.
        {{"t"}, "a.b\\c", "freq", {"t"}, "t\\a.b\\c.freq", TrackKind::Freq},
        {{"t"}, "a", "txt", {"t"}, "t\\a.txt", TrackKind::Unknown},
        {{"temp"}, "", "posn", {"temp"}, "temp\\.posn", TrackKind::Posn},
    };
    for (const Case& c : cases) {
        const TrackEntry e = TrackEntry::FromMenu(c.parents, c.caption, c.extension);
        EXPECT_EQ(e.Folders(), c.folders) << c.text;
        EXPECT_EQ(e.Caption(), c.caption) << c.text;
        EXPECT_EQ(e.Extension(), c.extension) << c.text;
        EXPECT_EQ(e.Text(), c.text);
        EXPECT_EQ(e.Kind(), c.kind) << c.text;
        EXPECT_EQ(e.Kind(), TrackKindOf(e.Text())) << c.text;
    }
}

// The text form read back: the parts before the last '\\' are the folders, the last dot ends the
// caption; the text is kept byte for byte and the resolver's parts join to it.
TEST(TrackEntry, FromTextReadsTheTextForm) {
    struct Case {
        std::string text;
        std::vector<std::string> folders;
        std::string caption;
        std::string extension;
        std::vector<std::string> parts;
        TrackKind kind;
    };
    const Case cases[] = {
        {"expression\\leaf\\day3.expr",
         {"expression", "leaf"},
         "day3",
         "expr",
         {"expression", "leaf", "day3.expr"},
         TrackKind::Expr},
        {"top.graph", {}, "top", "graph", {"top.graph"}, TrackKind::Graph},
        {"a\\y.POSN", {"a"}, "y", "POSN", {"a", "y.POSN"}, TrackKind::Unknown},
        {"t\\a.b.freq", {"t"}, "a.b", "freq", {"t", "a.b.freq"}, TrackKind::Freq},
        {"t\\plain", {"t"}, "plain", "", {"t", "plain"}, TrackKind::Unknown},
        {"temp\\.posn", {"temp"}, "", "posn", {"temp", ".posn"}, TrackKind::Posn},
    };
    for (const Case& c : cases) {
        const TrackEntry e = TrackEntry::FromText(c.text);
        EXPECT_EQ(e.Text(), c.text);
        EXPECT_EQ(e.Folders(), c.folders) << c.text;
        EXPECT_EQ(e.Caption(), c.caption) << c.text;
        EXPECT_EQ(e.Extension(), c.extension) << c.text;
        EXPECT_EQ(e.PathParts(), c.parts) << c.text;
        EXPECT_EQ(e.Kind(), c.kind) << c.text;
    }
    // A menu entry whose caption holds '\\' keeps its parts as the menus gave them.
    const TrackEntry menu = TrackEntry::FromMenu({"t"}, "a\\b", "posn");
    EXPECT_EQ(menu.PathParts(), (std::vector<std::string>{"t", "a\\b.posn"}));
    EXPECT_EQ(TrackEntry::FromText(menu.Text()), menu);
    EXPECT_EQ(TextsOf(TrackEntriesOf({"x.posn", "y\\z.freq"})),
              (std::vector<std::string>{"x.posn", "y\\z.freq"}));
}

TEST(TrackEntry, AnOpenedFileIsNamedByItsFileAndKnownByItsPath) {
    const TrackEntry e = TrackEntry::FromFile("/data/run 1/cov.bw", TrackKind::Graph);
    EXPECT_TRUE(e.IsFile());
    EXPECT_EQ(e.Caption(), "cov.bw");
    EXPECT_EQ(e.Extension(), "bw");
    EXPECT_EQ(e.Text(), "/data/run 1/cov.bw");
    EXPECT_EQ(e.Kind(), TrackKind::Graph);
    // Two files of one name are two entries; a file is never a menu entry of the same text.
    EXPECT_FALSE(e == TrackEntry::FromFile("/other/cov.bw"));
    EXPECT_FALSE(TrackEntry::FromFile("cov.graph") == TrackEntry::FromText("cov.graph"));
    EXPECT_FALSE(TrackEntry::FromText("cov.graph").IsFile());
}

// Every reader resolves an entry through ResolveTrackFile: a menu's entry below the program
// folder, an opened file's only through its conversion (never the file itself, which is no
// track file), and nothing before it is converted or once the conversion is gone.
TEST(TrackEntry, EntriesResolveToTheFileTheyAreDrawnFrom) {
    const corvane::testing::TempDir dir;
    const std::string program = dir.MakeDir("G");
    const std::string menu = dir.Write("G/Cov/a.graph", "#clRed\n");
    const std::string source = dir.Write("in/a.graph", "#clBlue\n");
    const std::string converted = dir.Write("cache/0123.posn", "#clBlack\n");

    EXPECT_EQ(ResolveTrackFile(program, TrackEntry::FromText("Cov\\a.graph")), menu);
    EXPECT_EQ(ResolveTrackFile(program, TrackEntry::FromText("Cov\\none.graph")), std::nullopt);
    EXPECT_EQ(EntryMessagePath(program, TrackEntry::FromText("Cov\\none.graph")),
              program + "Cov/none.graph");

    const TrackEntry opened = TrackEntry::FromFile(source);
    EXPECT_EQ(ResolveTrackFile(program, opened), std::nullopt);
    EXPECT_EQ(EntryMessagePath(program, opened), source);
    const TrackEntry shown = opened.WithConversion(converted, TrackKind::Posn);
    EXPECT_EQ(ResolveTrackFile(program, shown), converted);
    EXPECT_EQ(shown.Kind(), TrackKind::Posn);
    EXPECT_EQ(shown.Caption(), "a.graph");
    EXPECT_TRUE(shown == opened);
    std::filesystem::remove(converted);
    EXPECT_EQ(ResolveTrackFile(program, shown), std::nullopt);
}

}  // namespace
}  // namespace corvane::map
