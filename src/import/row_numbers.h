#pragma once
// The numbers of input rows: positions and decimals checked as other tools write them, the
// reasons given for those that are not, and their writers into the output rows.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/numbers.h"

namespace corvane::import::detail {

// A position or count of another tool's file: text's whole-number rule (an optional '+', then up
// to 18 decimal digits), as 64 bits.
inline bool ParsePosition(std::string_view text, std::int64_t& out) {
    return text::ParseWholeNumber(text, out);
}
// A decimal number as other tools write it ('.' as separator, optional exponent) that this
// program reads back exactly once the '.' is its decimal separator.
bool IsDecimal(std::string_view text);
// An e-value: a decimal number (IsDecimal) that is not negative and stays finite as a double.
bool IsEvalue(std::string_view text);
// Why a decimal number is no e-value: "below 0" or "too large for a number".
std::string EvalueProblem(std::string_view text);
// The reason a start and end pair is no pair of whole numbers from lowest on: a negative one is
// named as below lowest, anything else as no whole number. Words are quoted for a message.
std::string PositionsReason(std::string_view start, std::string_view end, int lowest);
// Writers of numbers at w, which has room for them; each returns the end of what it wrote.
// The room needed: 20 bytes for an integer, text.size() + 1 for a position, text.size() for a
// decimal.
char* WriteInteger(char* w, std::int64_t value);
// A position that ParsePosition read from text as value, written with one added when plusOne.
char* WritePosition(char* w, std::string_view text, std::int64_t value, bool plusOne);
// A decimal number checked by IsDecimal, with the program's decimal separator.
char* WriteDecimal(char* w, std::string_view text, char separator);
void AppendInteger(std::string& out, std::int64_t value);
void AppendDecimal(std::string& out, std::string_view text, char separator);

}  // namespace corvane::import::detail
