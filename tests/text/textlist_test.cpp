/*
 * Tests TextList in four areas: splitting text into lines at CR LF, CR or LF, name=value lookups
 * with and without case, a sorted list that drops duplicates, and saving and loading files,
 * including the error texts. Each test fills a list through SetText or Add and then checks Lines,
 * IndexOf, IndexOfName or Value.
 */
#include "text/textlist.h"

#include <gtest/gtest.h>

#include <string>

#include "common/testing.h"
#include "platform/error.h"

namespace corvane::text {
namespace {

using namespace std::string_literals;

TEST(TextList, SplitsAtCrLfCrOrLfAndKeepsALastLineWithoutEnd) {
    // Each pair is an input text and its expected lines. A line end closes a line, so a trailing
    // end adds no empty line. CR then CR LF, and LF then CR, each count as two ends with an empty
    // line between them. The s suffix keeps the embedded NUL inside the literal, and the NUL stays
    // inside its line.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"\n", {""}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"x\0y\n"s, {"x\0y"s}},
    };
    for (const auto& [text, lines] : cases) {
        TextList list;
        list.SetText(text);
        EXPECT_EQ(list.Lines(), lines);
    }
}

TEST(TextList, NameLookupsIgnoreCaseAndSkipLinesWithoutEquals) {
    TextList list;
    list.SetText("alpha\nRed=clMaroon\nred=clLime\n=empty\nx=1=2");
    EXPECT_EQ(list.IndexOfName("RED"), 1);
    EXPECT_EQ(list.Value("red"), "clMaroon");
    EXPECT_EQ(list.Value("alpha"), "");  // no '=': never a name
    EXPECT_EQ(list.IndexOfName(""), 3);
    // Only the first '=' splits the line, so the value keeps the later '='.
    EXPECT_EQ(list.Value("x"), "1=2");
    // IndexOf compares whole lines, and by default it also ignores case.
    EXPECT_EQ(list.IndexOf("ALPHA"), 0);
    EXPECT_EQ(list.IndexOf("beta"), -1);
    // With case sensitivity on, "red" skips "Red=1", and the whole-line lookup "RED=1" matches
    // nothing.
    TextList exact(/*caseSensitive=*/true);
    exact.SetText("Red=1\nred=2");
    EXPECT_EQ(exact.Value("red"), "2");
    EXPECT_EQ(exact.IndexOf("RED=1"), -1);
}

TEST(TextList, SortedListKeepsCaseInsensitiveOrderWithoutDuplicates) {
    TextList ids(false, true);
    for (const char* id : {"b2", "A1", "c3", "a1", "B2"})
        ids.Add(id);
    EXPECT_EQ(ids.Lines(), (std::vector<std::string>{"A1", "b2", "c3"}));
    EXPECT_EQ(ids.IndexOf("C3"), 2);
    EXPECT_EQ(ids.IndexOf("d4"), -1);
}

TEST(TextList, SavesEveryLineWithCrLfAndReplacesTheFile) {
    testing::TempDir dir;
    // The file starts out longer than what is saved, so the exact-bytes check shows that none of
    // the old content is left behind.
    const std::string path = dir.Write("out", "old content that is longer");
    TextList list;
    // The empty last line from "\n\n" is kept and written with its own CR LF.
    list.SetText("a\nb\n\n");
    list.SaveToFile(path);
    EXPECT_EQ(testing::ReadBytes(path), "a\r\nb\r\n\r\n");
    TextList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Lines(), list.Lines());
}

TEST(TextList, FileErrorsCarryThePathAndTheSystemReason) {
    testing::TempDir dir;
    TextList list;
    try {
        list.LoadFromFile(dir.Path() + "missing");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + dir.Path() + "missing\". No such file or directory");
    }
    // A folder in the way cannot be replaced by a file: the write fails and the folder stays.
    dir.MakeDir("taken");
    try {
        list.SaveToFile(dir.Path() + "taken");
        FAIL() << "no error";
    } catch (const Error& e) {
        // rfind from position 0 tests only the prefix, because the system reason that follows is
        // not fixed by this test.
        EXPECT_EQ(
            std::string(e.what()).rfind("Cannot create file \"" + dir.Path() + "taken\". ", 0), 0u)
            << e.what();
    }
}

}  // namespace
}  // namespace corvane::text
