#pragma once
// Checks of the genome description for the command-line check: lines that load, but do not give
// the chromosome block that their text asks for.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/quoted.h"

namespace corvane::genome {

struct LineProblem {
    std::size_t line = 0;  // 1-based line number of the file (lines end at CR LF, LF or CR)
    std::string reason;
};

// The problems of a chromosomes file's text, in line order. Blank lines make no block and are
// no problem. A line without '=' makes a block without a name or backbone; a length that is not
// an integer above 0 gives the block no backbone; a name that an earlier line already has
// (letter case ignored) gives the later block the earlier line's length, and every track row of
// that name is drawn in the earlier block.
std::vector<LineProblem> CheckChromosomesText(std::string_view text);

// A word of a data file in single quotes for a one-line message (see text/quoted.h).
using text::QuotedWord;

}  // namespace corvane::genome
