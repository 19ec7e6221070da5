#pragma once
// Words of a data file as a one-line message quotes them: short, and with nothing in them that
// a terminal would act upon.

#include <string>
#include <string_view>

namespace corvane::text {

// A word of a data file in single quotes for a one-line message: TAB as \t, other control bytes
// as \xHH; a long word shortened by MessageText first (its first 100 characters, then "..." and
// its size).
std::string QuotedWord(std::string_view word);

// The same without the quotes, for a name that a message shows bare.
std::string ShownWord(std::string_view word);

}  // namespace corvane::text
