#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/testing.h"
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

TEST(BuildMainMenu, LinksAreNoTopLevelMenusAndLoopsAreNotFollowed) {
    TempDir dir;
    dir.Write("real/t.posn", "");
    ASSERT_EQ(::symlink((dir.Path() + "real").c_str(), (dir.Path() + "linked").c_str()), 0);
    // A link back to its own folder: entered once, then recognised.
    ASSERT_EQ(::symlink((dir.Path() + "real").c_str(), (dir.Path() + "real/again").c_str()), 0);
    EXPECT_EQ(Describe(BuildMainMenu(dir.Path())), "real{again[hidden],t(posn)};");
    EXPECT_TRUE(BuildMainMenu(dir.Path() + "missing/").empty());
}

}  // namespace
}  // namespace corvane::viewer
