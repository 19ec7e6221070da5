/*
 * Checks the text of a chromosomes file, one "name=length" line per block, and returns one problem
 * for each line that is unusable or repeats a name. Blocks are numbered by non-blank lines, so
 * block n in a message is the nth non-blank line even when that line has no usable name. Each
 * problem's text says what the map does with that block.
 */
#include "genome/check.h"

#include <unordered_map>

#include "genome/genome.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "text/textlist.h"

namespace corvane::genome {

std::vector<LineProblem> CheckChromosomesText(std::string_view text) {
    std::vector<LineProblem> out;
    // Names are compared ignoring letter case, and the first line of a name is kept, so every
    // later line with that name points back to it.
    std::unordered_map<std::string, std::size_t> firstLine;  // lower-cased name -> its line
    std::size_t line = 0;
    int block = 0;
    text::ForEachLine(text, [&](std::string_view l) {
        ++line;
        if (text::IsBlankLine(l))
            return;
        // The block number is taken before the checks, so lines with problems still use up a
        // number.
        const std::string n = std::to_string(++block);
        if (!text::HasName(l)) {
            out.push_back({line, "no '=' between name and length: block " + n +
                                     " has no name and no backbone"});
            return;
        }
        const std::string_view name = text::NamePart(l);
        const auto [it, first] = firstLine.emplace(platform::LowerCase(name), line);
        if (!first) {
            out.push_back({line, "the name " + QuotedWord(name) + " is also on line " +
                                     std::to_string(it->second) + ": block " + n +
                                     " takes that line's length, and the tracks' rows of this "
                                     "name are drawn in that line's block"});
            return;
        }
        const std::string_view length = text::ValuePart(l);
        const auto v = text::ParseInteger(length);
        // IsTooLongLength tells a length above the 32-bit limit apart from text that is not an
        // integer at all.
        if (!v && IsTooLongLength(length)) {
            out.push_back({line, "length " + QuotedWord(length) +
                                     " is above 2147483647, the longest length the map can use: "
                                     "block " +
                                     n + " has no backbone"});
        } else if (!v) {
            out.push_back({line, "length " + QuotedWord(length) + " is not an integer: block " + n +
                                     " has no backbone"});
        } else if (*v < 1) {
            out.push_back({line, "length " + std::to_string(*v) + " is not above 0: block " + n +
                                     " has no backbone"});
        }
    });
    return out;
}

}  // namespace corvane::genome
