// The command-line option parser: each row one command line and what it parses to.

#include "cli/options.h"

#include <gtest/gtest.h>

#include <array>

namespace corvane::cli {
namespace {

// Each option gives a long name, a short letter ('\0' for none), whether it takes a value, and
// whether it keeps every value. Per the rows below, repeated --track keeps all three values in
// order, while repeated --width keeps only the last.
constexpr std::array<OptionInfo, 4> kOptions = {{{"output", 'o', true, false},
                                                 {"width", '\0', true, false},
                                                 {"track", '\0', true, true},
                                                 {"flag", '\0', false, false}}};

// Operands, then each option as name=value, in name order; or "error: <message>".
std::string Parse(const std::vector<std::string>& args) {
    // Renders the parse as one string: the operands in brackets, then every value of each option
    // by name (a flag shows as "flag=" with nothing after), then " help" if help was asked. A
    // UsageError becomes "error: " and its message.
    try {
        const ParsedOptions p = ParseOptions(args, kOptions);
        std::string s;
        for (const auto& o : p.operands)
            s += "[" + o + "]";
        for (const auto& [name, values] : p.values) {
            for (const auto& v : values)
                s += " " + name + "=" + v;
        }
        if (p.help)
            s += " help";
        return s;
    } catch (const UsageError& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(Options, Forms) {
    struct Row {
        std::vector<std::string> args;
        std::string parsed;
    };
    // The rows show that a value may begin with '-' ("--output -x"), that "-5", "-" and everything
    // after "--" are operands, and that --help is recorded while parsing goes on to later options.
    const std::vector<Row> rows = {
        {{"dir", "--width", "5"}, "[dir] width=5"},
        {{"--width=5", "dir"}, "[dir] width=5"},
        {{"--width=", "dir"}, "[dir] width="},
        {{"-o", "a.png"}, " output=a.png"},
        {{"-oa.png"}, " output=a.png"},
        {{"--output", "-x"}, " output=-x"},
        {{"--width", "1", "--width", "2"}, " width=2"},
        {{"--track", "b", "--track", "a", "--track", "b"}, " track=b track=a track=b"},
        {{"--flag", "x"}, "[x] flag="},
        {{"-5", "7"}, "[-5][7]"},
        {{"--", "--width", "-o"}, "[--width][-o]"},
        {{"-"}, "[-]"},
        {{"x", "--help", "--width", "2"}, "[x] width=2 help"},
        {{"-h"}, " help"},
        {{"--widht", "5"}, "error: unknown option '--widht'"},
        {{"-q"}, "error: unknown option '-q'"},
        {{"--width"}, "error: option --width needs a value"},
        {{"-o"}, "error: option -o needs a value"},
        {{"--flag=1"}, "error: option --flag takes no value"},
    };
    for (const Row& row : rows) {
        std::string call;
        for (const auto& a : row.args)
            call += a + " ";
        EXPECT_EQ(Parse(row.args), row.parsed) << call;
    }
}

}  // namespace
}  // namespace corvane::cli
