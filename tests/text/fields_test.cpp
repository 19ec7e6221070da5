/*
 * Tests field splitting where each character of the delimiter set separates and runs of delimiters
 * act as one, so fields are the nonempty runs, numbered from 1. It also tests the path helpers,
 * which split at backslash or colon and cut tails at 260 characters, plus the digit-string and
 * trim helpers.
 */
#include "text/fields.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::text {
namespace {

using namespace std::string_literals;

struct CountCase {
    std::string text;
    std::string set;
    int count;
};

// An empty set has no delimiter, so the whole text is one field. NUL is an ordinary character:
// "a\0b" is one field.
TEST(FieldCount, RunsOfDelimitersSeparateLikeOne) {
    const CountCase cases[] = {
        {"", "\t", 0},      {"\t\t\t", "\t", 0},   {"a\t\tb", "\t", 2},
        {"\ta\t", "\t", 1}, {"chr1=5000", "=", 2}, {"chr1==5000", "=", 2},
        {"=5000", "=", 1},  {"a b\tc", "\t ", 3},  {"abc", "", 1},  // an empty set has no delimiter
        {"a\0b"s, "\t", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldCount(c.text, c.set), c.count) << c.text;
}

struct FieldCase {
    int n;
    std::string text;
    std::string set;
    std::string field;
};

// n of 0, below 0 or beyond the field count gives an empty field rather than an error, and
// FieldView must always agree with FieldAt.
TEST(FieldAt, TakesTheNthNonEmptyField) {
    const FieldCase cases[] = {
        {2, "a\t\tb", "\t", "b"},        {3, "a\t\tb", "\t", ""},
        {0, "a\tb", "\t", ""},           {-1, "a\tb", "\t", ""},
        {1, "\t x \t", "\t", " x "},  // blanks inside a field are kept
        {2, "id1 \tid2", "\t ", "id2"},  {1, "", "\t", ""},
        {2, "chr1=5000=x", "=", "5000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldAt(c.n, c.text, c.set), c.field) << c.n << " of " << c.text;
        EXPECT_EQ(FieldView(c.n, c.text, c.set), c.field);
    }
}

// In "\ta\t\tbc", field 2 "bc" begins at character 5 counting from 1; field 3 does not exist, so
// found is false.
TEST(FieldStart, ReportsOneBasedPositionOrNotFound) {
    EXPECT_EQ(FieldStart(2, "\ta\t\tbc", "\t").pos, 5);
    EXPECT_TRUE(FieldStart(2, "\ta\t\tbc", "\t").found);
    EXPECT_FALSE(FieldStart(3, "\ta\t\tbc", "\t").found);
    EXPECT_FALSE(FieldStart(0, "a", "\t").found);
}

// Leading, doubled and trailing tabs yield no fields, so the row has 4. ForEachField returns that
// count when the callback always returns true.
TEST(FieldHelpers, LastFieldAndOnePassSplitAgreeWithFieldAt) {
    const std::string row = "\tchr1\t\t100\t200 \t0.5\t\t";
    EXPECT_EQ(LastFieldView(row, "\t"), FieldAt(FieldCount(row, "\t"), row, "\t"));
    std::string joined;
    const int n = ForEachField(row, "\t", [&](std::string_view f) {
        joined += std::string(f) + "|";
        return true;
    });
    EXPECT_EQ(n, 4);
    EXPECT_EQ(joined, "chr1|100|200 |0.5|");
    EXPECT_EQ(LastFieldView("\t\t", "\t"), "");
}

struct PathCase {
    std::string path;
    std::string fileName;
    std::string baseName;
    std::string extension;
    std::string directory;
};

// A colon ends the directory as a backslash does: "a.b:c" names file "c" with directory "a.b:",
// yet its extension is "b:c". A root backslash stays in the directory ("C:\\"), a trailing one
// does not ("C:\\dir"), and ".posn" has an empty base name.
TEST(PathFunctions, TakePathsApart) {
    const PathCase cases[] = {
        {"C:\\data\\genes", "genes", "genes", "", "C:\\data"},
        {"C:genes", "genes", "genes", "", "C:"},
        {"C:\\dir\\", "", "", "", "C:\\dir"},
        {"genes", "genes", "genes", "", ""},
        {"C:\\x\\tracks.old.posn", "tracks.old.posn", "tracks.old", "posn", "C:\\x"},
        {"C:\\x\\.posn", ".posn", "", "posn", "C:\\x"},
        {"C:\\x\\name.", "name.", "name", "", "C:\\x"},
        {"C:\\dir.d\\file", "file", "file", "", "C:\\dir.d"},
        {"t\\a.Posn", "a.Posn", "a", "Posn", "t"},
        {"a.b:c", "c", "c", "b:c", "a.b:"},
        {"C:\\file", "file", "file", "", "C:\\"},
        {"\\file", "file", "file", "", "\\"},
        {"", "", "", "", ""},
        {"a\0b.x"s, "b.x", "b", "x", "a\0"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(PathBaseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(PathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(PathDirectory(c.path), c.directory) << c.path;
    }
}

// FindExtensionDot looks at 260 characters only. In "a.b\\x" the backslash after the dot makes
// found false, while pos still gives the dot's position, 2.
TEST(PathFunctions, TailsAreCutAt260Characters) {
    const std::string name(300, 'n');
    EXPECT_EQ(PathFileName("C:\\d\\" + name), name.substr(0, 260));
    EXPECT_EQ(PathFileName(name), name.substr(0, 260));
    EXPECT_EQ(PathExtension("a." + name), name.substr(0, 260));
    // A backslash beyond the 260 examined characters does not disqualify the dot.
    EXPECT_TRUE(FindExtensionDot("a." + name + "\\x").found);
    EXPECT_FALSE(FindExtensionDot("a.b\\x").found);
    EXPECT_EQ(FindExtensionDot("a.b\\x").pos, 2);
}

// Only a nonempty run of 0 to 9 counts: no sign, blank or hex letters.
TEST(IsDigitString, OnlyDecimalDigits) {
    EXPECT_TRUE(IsDigitString("0042"));
    EXPECT_FALSE(IsDigitString(""));
    EXPECT_FALSE(IsDigitString("12a"));
    EXPECT_FALSE(IsDigitString("+12"));
    EXPECT_FALSE(IsDigitString(" 12"));
    EXPECT_FALSE(IsDigitString("1F"));
}

// Characters such as \x01, \r and \0 are trimmed like blanks at both ends, while the inner blank
// of "a b" is kept.
TEST(Trim, RemovesControlCharactersAndBlanksAtBothEnds) {
    EXPECT_EQ(Trim("\t \r a b\n\0"s), "a b");
    EXPECT_TRUE(IsBlankLine("  \t\x01"));
    EXPECT_FALSE(IsBlankLine(" x "));
}

}  // namespace
}  // namespace corvane::text
