#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/fs.h"
#include "tracks/tracks.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::TempDir;

std::string Describe(const MenuNode& node) {
    std::string s = node.caption;
    if (node.isTrack)
        s += "(" + node.hint + ")";
    if (!node.visible)
        s += "[hidden]";
    if (!node.children.empty()) {
        s += "{";
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (i)
                s += ",";
            s += Describe(node.children[i]);
        }
        s += "}";
    }
    return s;
}

std::string Describe(const std::vector<MenuNode>& menus) {
    std::string s;
    for (const auto& m : menus)
        s += Describe(m) + ";";
    return s;
}

TEST(BuildMainMenu, FoldersBecomeSortedMenusOfTracks) {
    TempDir dir;
    for (const char* f : {"_data/", "_stats/", "_seqs/", "temp/", ".git/", "_old/"})
        dir.MakeDir(f);
    dir.Write("Expression/b.EXPR", "");
    dir.Write("Expression/a.posn", "");
    dir.Write("Expression/notes.txt", "");
    dir.MakeDir("Expression/old");
    dir.Write("x/y/notes.txt", "");
    dir.Write("alpha/Deep/c.Graph", "");
    dir.Write("alpha/B.blast", "");
    dir.Write("alpha/a.freq", "");
    dir.Write("alpha/map.old.posn", "");
    dir.Write("readme.posn", "");  // files beside the program are no menus
    EXPECT_EQ(Describe(BuildMainMenu(dir.Path())),
              "alpha{a(freq),B(blast),Deep{c(graph)},map.old(posn)};"
              "Expression{a(posn),b(expr),notes.txt[hidden],old[hidden]};"
              "temp;"
              "x{y{notes.txt[hidden]}};");
}

// Any folder the user can read gives a menu: read-only ones, links to one (a data store linked
// in), but not one the user cannot read. Run as an ordinary user: root reads every folder.
TEST(BuildMainMenu, ReadOnlyAndLinkedFoldersGetMenusUnreadableOnesDoNot) {
    TempDir dir;
    dir.OpenToOthers();
    dir.Write("_store/data/t.posn", "");
    dir.Write("Shared/s.posn", "");
    dir.Write("Locked/l.posn", "");
    const std::string& base = dir.Path();
    ASSERT_EQ(::symlink((base + "_store/data").c_str(), (base + "Linked").c_str()), 0);
    ASSERT_EQ(::symlink((base + "_store/none").c_str(), (base + "Dangling").c_str()), 0);
    ASSERT_EQ(::chmod((base + "Shared").c_str(), 0555), 0);
    ASSERT_EQ(::chmod((base + "Locked").c_str(), 0), 0);
    EXPECT_EQ(testing::RunUnprivileged([&] { return Describe(BuildMainMenu(base)); }),
              "Linked{t(posn)};Shared{s(posn)};");
}

TEST(BuildMainMenu, LinkLoopsAreNotFollowedTwice) {
    TempDir dir;
    dir.Write("real/t.posn", "");
    const std::string& base = dir.Path();
    ASSERT_EQ(::symlink((base + "real").c_str(), (base + "linked").c_str()), 0);
    // A link back to its own folder: entered once, then recognised.
    ASSERT_EQ(::symlink((base + "real").c_str(), (base + "real/again").c_str()), 0);
    // Links back to the program folder: never entered.
    ASSERT_EQ(::symlink(base.c_str(), (base + "self").c_str()), 0);
    ASSERT_EQ(::symlink(base.c_str(), (base + "real/up").c_str()), 0);
    EXPECT_EQ(Describe(BuildMainMenu(base)),
              "linked{again[hidden],t(posn),up[hidden]};"
              "real{again[hidden],t(posn),up[hidden]};"
              "self;");
    EXPECT_TRUE(BuildMainMenu(base + "missing/").empty());
}

// A folder entry's name is one name: ':' and '\' in it are ordinary characters. The caption is
// the name up to its last '.', and the entry that a click on the item makes leads back to the
// very file.
TEST(BuildMainMenu, NamesWithColonsAndBackslashesMapBackToTheirFiles) {
    TempDir dir;
    const std::string& base = dir.Path();
    for (const char* f : {"Comp/GC:AT ratio.posn", "Comp/a\\b.Expr", "Comp/x:y/z.graph",
                          "Comp/c\\d/e.f.freq", "Comp/notes:old.txt"})
        dir.Write(f, "");
    const auto menus = BuildMainMenu(base);
    EXPECT_EQ(Describe(menus),
              "Comp{a\\b(expr),c\\d{e.f(freq)},GC:AT ratio(posn),notes:old.txt[hidden],"
              "x:y{z(graph)}};");
    // Every track item, clicked, names its own file.
    std::vector<std::string> resolved;
    std::vector<std::string> parents;
    std::function<void(const MenuNode&)> walk = [&](const MenuNode& node) {
        if (node.isTrack) {
            const std::string entry = tracks::TrackEntryFor(parents, node.caption, node.hint);
            resolved.push_back(platform::ResolveEntry(base, entry).value_or("not found: " + entry));
            return;
        }
        parents.push_back(node.caption);
        for (const auto& child : node.children)
            walk(child);
        parents.pop_back();
    };
    for (const auto& m : menus)
        walk(m);
    EXPECT_EQ(resolved, (std::vector<std::string>{
                            base + "Comp/a\\b.Expr", base + "Comp/c\\d/e.f.freq",
                            base + "Comp/GC:AT ratio.posn", base + "Comp/x:y/z.graph"}));
}

}  // namespace
}  // namespace corvane::viewer
