// The numbers of input rows: checks, reasons and writers.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "import/row_numbers.h"
#include "text/numbers.h"
#include "text/quoted.h"

namespace corvane::import::detail {

bool IsDecimal(std::string_view text) {
    text::detail::QuickDecimalParts parts;
    if (text::detail::SplitQuickDecimal(text, '.', parts))
        return true;
    // The full rule also takes blanks around the number; a field of other tools has none.
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        return false;
    return text::ParseDecimal(text, '.').has_value();
}

bool IsEvalue(std::string_view text) {
    return IsDecimal(text) && EvalueProblem(text).empty();
}

std::string EvalueProblem(std::string_view text) {
    // Read without the locale (a ',' separator would cut "2.5e400" short).
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '-')
        return "below 0";
    long double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too small to be told from 0 is an e-value still; too large is no number.
        const std::size_t e = text.find_first_of("eE");
        return e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-'
                   ? std::string()
                   : std::string("too large for a number");
    }
    if (!(v <= std::numeric_limits<double>::max()))
        return "too large for a number";
    return {};
}

std::string PositionsReason(std::string_view start, std::string_view end, int lowest) {
    auto negative = [](std::string_view t) {
        std::int64_t ignored = 0;
        return t.size() > 1 && t.front() == '-' && ParsePosition(t.substr(1), ignored);
    };
    const std::string below = " is below " + std::to_string(lowest);
    if (negative(start))
        return "start " + text::QuotedWord(start) + below;
    if (negative(end))
        return "end " + text::QuotedWord(end) + below;
    return "start " + text::QuotedWord(start) + " or end " + text::QuotedWord(end) +
           " is not a whole number";
}

char* WriteDecimal(char* w, std::string_view text, char separator) {
    std::memcpy(w, text.data(), text.size());
    if (separator != '.')
        std::replace(w, w + text.size(), '.', separator);
    return w + text.size();
}

char* WritePosition(char* w, std::string_view text, std::int64_t value, bool plusOne) {
    // Text as other tools write it (no sign, no leading zero) is copied and, where one is added,
    // incremented in place; other spellings are written afresh.
    const bool canonical =
        !text.empty() && text.front() != '+' && (text.front() != '0' || text.size() == 1);
    if (!canonical)
        return WriteInteger(w, value + (plusOne ? 1 : 0));
    std::memcpy(w, text.data(), text.size());
    char* const end = w + text.size();
    if (!plusOne)
        return end;
    for (char* c = end; c > w; --c) {
        if (c[-1] != '9') {
            ++c[-1];
            return end;
        }
        c[-1] = '0';
    }
    // All nines: one digit more, a '1' in front of the zeros.
    w[0] = '1';
    *end = '0';
    return end + 1;
}

char* WriteInteger(char* w, std::int64_t value) {
    return std::to_chars(w, w + 20, value).ptr;
}

void AppendInteger(std::string& out, std::int64_t value) {
    char digits[24];
    out.append(digits, WriteInteger(digits, value));
}

void AppendDecimal(std::string& out, std::string_view text, char separator) {
    const std::size_t from = out.size();
    out.resize(from + text.size());
    WriteDecimal(out.data() + from, text, separator);
}

}  // namespace corvane::import::detail
