/*
 * Tests two things. Adding to the display list removes every exactly equal entry and appends the
 * new one at the end. TrackEntryFor joins the parent captions, the caption and the extension hint
 * with backslashes.
 */
#include <gtest/gtest.h>

#include "tracks/tracks.h"

namespace corvane::tracks {
namespace {

// The display list holds entries; these tests name them by their text forms.
void AddToDisplayList(DisplayList& list, std::string_view text) {
    // The qualified name calls the library's overload that takes an entry, not this one.
    tracks::AddToDisplayList(list, map::TrackEntry::FromText(text));
}

TEST(DisplayList, ReAddingMovesTheEntryToTheEnd) {
    DisplayList list;
    AddToDisplayList(list, "g\\a.posn");
    AddToDisplayList(list, "g\\b.posn");
    AddToDisplayList(list, "g\\a.posn");
    EXPECT_EQ(map::TextsOf(list), (std::vector<std::string>{"g\\b.posn", "g\\a.posn"}));
}

TEST(DisplayList, ComparisonIsExact) {
    DisplayList list;
    AddToDisplayList(list, "g\\a.posn");
    AddToDisplayList(list, "G\\a.posn");
    // A change of case or a trailing blank makes a different entry, so all three stay.
    AddToDisplayList(list, "g\\a.posn ");
    EXPECT_EQ(list.size(), 3u);
}

TEST(DisplayList, UndoThenReAdd) {
    // A, B, C; undo of the last display removes C; choosing A again gives B, A.
    DisplayList list;
    for (const char* e : {"A.posn", "B.posn", "C.posn"})
        AddToDisplayList(list, e);
    // pop_back stands for undoing the last display.
    list.pop_back();
    AddToDisplayList(list, "A.posn");
    EXPECT_EQ(map::TextsOf(list), (std::vector<std::string>{"B.posn", "A.posn"}));
}

TEST(DisplayList, RemovesEveryEqualEntry) {
    DisplayList list =
        map::TrackEntriesOf({"x.posn", "y.posn", "x.posn"});  // not made by AddToDisplayList
    AddToDisplayList(list, "x.posn");
    EXPECT_EQ(map::TextsOf(list), (std::vector<std::string>{"y.posn", "x.posn"}));
}

TEST(TrackEntry, JoinsParentCaptionsCaptionAndHint) {
    EXPECT_EQ(TrackEntryFor({"expression", "leaf"}, "day3", "expr"), "expression\\leaf\\day3.expr");
    EXPECT_EQ(TrackEntryFor({"genes"}, "a", "posn"), "genes\\a.posn");
    EXPECT_EQ(TrackEntryFor({}, "top", "graph"), "top.graph");
}

TEST(TrackEntry, AmpersandsBelongToTheNames) {
    EXPECT_EQ(TrackEntryFor({"R&D", "&x"}, "a&&b", "posn"), "R&D\\&x\\a&&b.posn");
}

TEST(TrackEntry, AnEmptyCaptionEndsTheWalk) {
    // The result keeps only the captions after the empty one, so outer is dropped.
    EXPECT_EQ(TrackEntryFor({"outer", "", "inner"}, "t", "posn"), "inner\\t.posn");
}

}  // namespace
}  // namespace corvane::tracks
