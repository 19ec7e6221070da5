#pragma once
// Command-line options in the usual style: long options as "--name VALUE" or "--name=VALUE",
// short ones as "-o VALUE" or "-oVALUE", "--" ends the options, and options and operands may
// come in any order. A word that starts with '-' and a digit is an operand (a negative number),
// not an option.

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::cli {

// A mistake in how the tool was called: shown with a pointer to --help, exit status 1.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct OptionInfo {
    std::string_view name;  // long name without "--"
    char shortName = '\0';  // '\0' when there is none
    bool takesValue = false;
    bool repeatable = false;  // every value is kept in order; otherwise the last one counts
};

struct ParsedOptions {
    std::vector<std::string> operands;
    // Values by long name; a flag without a value holds one empty text per occurrence.
    std::map<std::string, std::vector<std::string>, std::less<>> values;
    bool help = false;  // --help or -h was given

    bool Has(std::string_view name) const { return values.find(name) != values.end(); }
    // The last value of an option, if given.
    std::optional<std::string> Last(std::string_view name) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> All(std::string_view name) const;
};

// Throws UsageError for an unknown option, a missing value, or a value given to a flag.
ParsedOptions ParseOptions(std::span<const std::string> args, std::span<const OptionInfo> known);

}  // namespace corvane::cli
