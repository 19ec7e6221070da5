/*
 * These tests cover colour words and how they are resolved. A word is looked up first as an alias
 * in a colour table, then as a fixed or system identifier in any letter case, then as an integer.
 * Values are blue-green-red, so 0x0000FF is red, while the #RRGGBB form is red-green-blue and is
 * reversed. Table builds the alias table from lines. ExpectedIdentifiers is an independent list of
 * the identifier values to check against. Failures are compared through ErrorOf, which returns the
 * message of the thrown Error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "genome/fixture.h"
#include "genome/genome.h"
#include "platform/error.h"
#include "platform/locale.h"

namespace corvane::genome {
namespace {

using testing::ErrorOf;

// Moves the lines into a TextList, the form ResolveColour and ColourResolver take as their alias
// table.
text::TextList Table(std::vector<std::string> lines) {
    text::TextList t;
    t.Assign(std::move(lines));
    return t;
}

// The documented identifier values, written out independently of the implementation's table.
const std::vector<std::pair<std::string, Colour>>& ExpectedIdentifiers() {
    // Built once, on the first call, by an immediately called lambda, so every test shares the
    // same list.
    static const std::vector<std::pair<std::string, Colour>> ids = [] {
        std::vector<std::pair<std::string, Colour>> v = {
            {"clBlack", 0x000000},      {"clRed", 0x0000FF},     {"clMaroon", 0x000080},
            {"clLime", 0x00FF00},       {"clGreen", 0x008000},   {"clYellow", 0x00FFFF},
            {"clOlive", 0x008080},      {"clBlue", 0xFF0000},    {"clNavy", 0x800000},
            {"clFuchsia", 0xFF00FF},    {"clPurple", 0x800080},  {"clAqua", 0xFFFF00},
            {"clTeal", 0x808000},       {"clWhite", 0xFFFFFF},   {"clGray", 0x808080},
            {"clMoneyGreen", 0xC0DCC0}, {"clSilver", 0xC0C0C0},  {"clSkyBlue", 0xF0CAA6},
            {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0}, {"clNone", 0x1FFFFFFF},
            {"clDefault", 0x20000000},
        };
        // The index is the offset of the value: the identifier at index k gets 0xFF000000 + k. For
        // example, clScrollBar is 0xFF000000 and clMenuBar, at index 30, is 0xFF00001E. The null
        // at index 25 gives 0xFF000019 no identifier.
        const char* system[] = {"clScrollBar",
                                "clBackground",
                                "clActiveCaption",
                                "clInactiveCaption",
                                "clMenu",
                                "clWindow",
                                "clWindowFrame",
                                "clMenuText",
                                "clWindowText",
                                "clCaptionText",
                                "clActiveBorder",
                                "clInactiveBorder",
                                "clAppWorkSpace",
                                "clHighlight",
                                "clHighlightText",
                                "clBtnFace",
                                "clBtnShadow",
                                "clGrayText",
                                "clBtnText",
                                "clInactiveCaptionText",
                                "clBtnHighlight",
                                "cl3DDkShadow",
                                "cl3DLight",
                                "clInfoText",
                                "clInfoBk",
                                nullptr,  // 25 has no identifier
                                "clHotLight",
                                "clGradientActiveCaption",
                                "clGradientInactiveCaption",
                                "clMenuHighlight",
                                "clMenuBar"};
        // k covers the array's 31 slots, 0 to 30; 30 of them hold names. With the 22 fixed names
        // that makes the 52 checked below.
        for (Colour k = 0; k < 31; ++k) {
            if (system[k] != nullptr)
                v.emplace_back(system[k], 0xFF000000u + k);
        }
        return v;
    }();
    return ids;
}

TEST(ColourIdentifiersTest, AllIdentifiersResolveToTheirValuesInAnyCase) {
    const text::TextList none;
    ASSERT_EQ(ColourIdentifiers().size(), 52u);
    std::set<std::string> names;
    for (const ColourIdentifier& id : ColourIdentifiers()) {
        // Names are folded to lower case, so two identifiers that differ only in letter case would
        // collapse into one entry and fail the size check at the end.
        names.insert(platform::LowerCase(id.name));
    }
    for (const auto& [name, value] : ExpectedIdentifiers()) {
        EXPECT_EQ(names.count(platform::LowerCase(name)), 1u) << name;
        EXPECT_EQ(ResolveColour(none, name), value) << name;
        EXPECT_EQ(ResolveColour(none, platform::LowerCase(name)), value) << name;
        // The name comes back with its own capitals, even when the value was resolved from the
        // lower-case form.
        EXPECT_EQ(ColourIdentifierName(value), name) << name;
    }
    EXPECT_EQ(names.size(), 52u);
    EXPECT_EQ(ColourIdentifierName(0x123456), std::nullopt);
}

// The checks themselves show the picker's makeup: 20 distinct names with values up to 0xFFFFFF,
// then 30 at or above 0xFF000000. So neither 0x1FFFFFFF nor 0x20000000 can be among the 50.
TEST(ColourIdentifiersTest, PickerListsFixedThenSystemColoursWithoutSpecialValues) {
    const auto picker = PickerColours();
    ASSERT_EQ(picker.size(), 50u);
    std::set<std::string_view> fixed;
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_LE(picker[i].value, 0xFFFFFFu) << picker[i].name;
        fixed.insert(picker[i].name);
    }
    EXPECT_EQ(fixed.size(), 20u);
    for (std::size_t i = 20; i < picker.size(); ++i) {
        EXPECT_GE(picker[i].value, 0xFF000000u) << picker[i].name;
    }
    EXPECT_EQ(picker[0].name, "clBlack");
}

// Traced: "red" stops at the first line red=clMaroon, giving 0x000080; the later RED=clBlue is
// never reached. "clred" matches the alias line clRed=clYellow before the identifier, giving
// 0x00FFFF. The empty word matches "=clLime". "-1" and "$FFFFFFFF" both give 0xFFFFFFFF. "255" is
// red, because numbers are blue-green-red.
TEST(ResolveColourTest, AliasThenIdentifierThenInteger) {
    const text::TextList table =
        Table({"red=clMaroon", "RED=clBlue", "up=clRed", "hit=$0080FF", "twice=up", "num= 255",
               "noequals", "=clLime", "spaced= clRed", "bad=reddish", "clRed=clYellow"});
    struct Case {
        std::string word;
        Colour value;
    } cases[] = {
        {"red", 0x000080},  // alias, first line wins, letter case ignored
        {"Red", 0x000080},
        {"clred", 0x00FFFF},  // an alias may shadow an identifier
        {"up", 0x0000FF},
        {"hit", 0x0080FF},
        {"num", 255},    // blanks before digits are allowed
        {"", 0x00FF00},  // only a line starting with '=' has the empty name
        {"$00FF00", 0x00FF00},
        {"0x00ff00", 0x00FF00},
        {"255", 0x0000FF},
        {"-1", 0xFFFFFFFF},
        {"$FFFFFFFF", 0xFFFFFFFF},
        {"clNavy", 0x800000},
        {"clmoneygreen", 0xC0DCC0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveColour(table, c.word), c.value) << c.word;
}

// The message shows the word that failed after one alias step. "twice" becomes "up", which is not
// looked up again. "spaced" keeps its leading blank, and a blank is allowed before digits but not
// before an identifier. "2147483648" fails even though "$FFFFFFFF" resolves.
TEST(ResolveColourTest, FailuresNameTheWordAfterAliasLookup) {
    const text::TextList table =
        Table({"twice=up", "up=clRed", "spaced= clRed", "bad=reddish", "noequals", "empty="});
    struct Case {
        std::string word;
        std::string shown;
    } cases[] = {
        {"reddish", "reddish"},
        {"twice", "up"},  // only one level of aliasing
        {"spaced", " clRed"},
        {"bad", "reddish"},
        {"noequals", "noequals"},
        {"empty", ""},
        {"255 ", "255 "},
        {"$123456789", "$123456789"},
        {"2147483648", "2147483648"},
        {"12.5", "12.5"},
        {"clRed ", "clRed "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { ResolveColour(table, c.word); }),
                  "'" + c.shown + "' is not a valid integer value")
            << c.word;
    }
}

// The six hex digits are reversed pairwise: "#123456" is R=0x12, G=0x34, B=0x56, which gives
// 0x563412.
TEST(ResolveColourTest, HashFormIsRedGreenBlueWhileNumbersAreBlueGreenRed) {
    const text::TextList table = Table({"web=#FF8000", "hex=0xFF0000"});
    struct Case {
        std::string word;
        Colour value;
    } cases[] = {
        {"#FF0000", 0x0000FF},                         // red
        {"#00ff00", 0x00FF00}, {"#0000FF", 0xFF0000},  // blue
        {"#123456", 0x563412}, {"#000000", 0x000000},
        {"#FFFFFF", 0xFFFFFF}, {"0xFF0000", 0xFF0000},  // the colour files' numbers: blue
        {"$FF0000", 0xFF0000}, {"web", 0x0080FF},       // an alias may name a #RRGGBB colour
        {"hex", 0xFF0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveColour(table, c.word), c.value) << c.word;
    // Wrong digit count, a non-hex digit, a missing or doubled '#', or a blank after it all fail
    // with the same integer message as any other unreadable word.
    for (std::string bad : {"#FF00", "#FF00000", "#GG0000", "FF0000", "#", "# FF0000", "##FF000"}) {
        EXPECT_EQ(ErrorOf([&] { ResolveColour(table, bad); }),
                  "'" + bad + "' is not a valid integer value")
            << bad;
    }
}

// A #RRGGBB text is stored as '$' and eight digits in number order: "#0080ff" becomes "$00FF8000".
// Every other text, including an alias, is kept as written. The stored text must hold no '#',
// because header lines of track files have every '#' stripped, as HeaderText in the demo genome
// test does.
TEST(ResolveColourTest, StorableTextSurvivesAHeaderAndResolvesToTheSameColour) {
    struct Case {
        std::string text;
        std::string stored;
    } cases[] = {
        {"#FF0000", "$000000FF"},   {"#0080ff", "$00FF8000"}, {"clRed", "clRed"},
        {"$00FF8000", "$00FF8000"}, {"0xFF0000", "0xFF0000"}, {"myalias", "myalias"},
    };
    const text::TextList table = Table({"myalias=#00FF00"});
    for (const Case& c : cases) {
        EXPECT_EQ(StorableColourText(c.text), c.stored) << c.text;
        EXPECT_EQ(StorableColourText(c.text).find('#'), std::string::npos) << c.text;
        EXPECT_EQ(ResolveColour(table, c.stored), ResolveColour(table, c.text)) << c.text;
    }
    // Upper-case hex, padded to eight digits after '$', with the high byte kept.
    EXPECT_EQ(ColourNumberText(0xFF00001F), "$FF00001F");
}

TEST(ResolveColourTest, AliasesAreTheNamesOfLinesWithAnEqualsSign) {
    const text::TextList table =
        Table({"red=clMaroon", "noequals", "RED=clBlue", "=clLime", "leaf=#00FF00", "up=red"});
    // "noequals" has no '=' and "=clLime" has an empty name, so neither is listed. "RED" is
    // dropped as a repeat of "red" ignoring case, and the first spelling is kept in table order.
    EXPECT_EQ(ColourAliases(table), (std::vector<std::string>{"red", "leaf", "up"}));
}

TEST(ColourResolverTest, GivesTheSameAnswersAndNeverRemembersAFailure) {
    const text::TextList table = Table({"red=clMaroon", "up=clRed", "bad=nope"});
    ColourResolver resolver(table);
    // The second round asks the same words again after any caching, so cached answers must still
    // match ResolveColour. The failures must throw again, which shows that a failure is not
    // stored.
    for (int round = 0; round < 2; ++round) {
        for (std::string word : {"red", "RED", "up", "clGreen", "$0000FF", "17"}) {
            EXPECT_EQ(resolver.Resolve(word), ResolveColour(table, word)) << word;
        }
        EXPECT_EQ(ErrorOf([&] { resolver.Resolve("bad"); }), "'nope' is not a valid integer value");
        EXPECT_EQ(ErrorOf([&] { resolver.Resolve("zz"); }), "'zz' is not a valid integer value");
    }
}

}  // namespace
}  // namespace corvane::genome
