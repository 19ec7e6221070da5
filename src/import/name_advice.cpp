// What a track import could not match, and the likely fix: for the import dialog's message and
// its rename field.

#include <algorithm>
#include <unordered_map>

#include "genome/check.h"
#include "import/import.h"
#include "platform/locale.h"

namespace corvane::import {

namespace {

// The value of a Roman numeral in upper or lower case (I to C); 0 for anything else.
int RomanValue(std::string_view text) {
    auto digit = [](char c) {
        switch (c | 0x20) {
            case 'i':
                return 1;
            case 'v':
                return 5;
            case 'x':
                return 10;
            case 'l':
                return 50;
            case 'c':
                return 100;
            default:
                return 0;
        }
    };
    int total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int v = digit(text[i]);
        if (v == 0)
            return 0;
        const int next = i + 1 < text.size() ? digit(text[i + 1]) : 0;
        total += next > v ? -v : v;
    }
    return total > 0 && total <= 100 ? total : 0;
}

// A chromosome name reduced to what tells it apart across naming styles: letter case, a
// "chromosome"/"chrom"/"chr" prefix and a separator after it, leading zeros and Roman numerals
// (chr04, Chr4 and IV give "4"); the mitochondrion's names give "mito".
std::string Key(std::string_view name) {
    std::string s = platform::LowerCase(name);
    for (const std::string_view prefix : {"chromosome", "chrom", "chr"}) {
        if (s.size() > prefix.size() && s.compare(0, prefix.size(), prefix) == 0) {
            s.erase(0, prefix.size());
            break;
        }
    }
    if (s.size() > 1 && (s[0] == '_' || s[0] == '-' || s[0] == ' '))
        s.erase(0, 1);
    if (s == "m" || s == "mt" || s == "mito" || s == "mitochondrion" || s == "mtdna")
        return "mito";
    if (!s.empty() &&
        std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::size_t nonZero = s.find_first_not_of('0');
        return nonZero == std::string::npos ? "0" : s.substr(nonZero);
    }
    if (const int roman = RomanValue(s))
        return std::to_string(roman);
    return s;
}

std::string Count(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

NameAdvice AdviseOnNames(const TrackResult& result, const genome::ChromosomeNames& names) {
    NameAdvice advice;
    advice.unmatched = result.unknownNames;
    advice.unmatchedRows = result.unknownRows;
    std::unordered_map<std::string, int> byKey;  // -1: two chromosomes share the key
    for (std::size_t i = 0; i < names.Count(); ++i) {
        const auto [it, fresh] = byKey.emplace(Key(names.Name(static_cast<int>(i))), int(i));
        if (!fresh && it->second != static_cast<int>(i))
            it->second = -1;
    }
    for (const auto& [name, rows] : advice.unmatched) {
        (void)rows;
        const auto it = byKey.find(Key(name));
        if (it != byKey.end() && it->second >= 0)
            advice.guesses.emplace_back(name, names.Name(it->second));
    }
    return advice;
}

std::string NameAdvice::RenameText() const {
    std::string out;
    for (const auto& [name, chromosome] : guesses)
        out += name + "\t" + chromosome + "\n";
    return out;
}

std::string NameAdvice::Message() const {
    if (unmatchedRows == 0)
        return {};
    std::string s = Count(unmatchedRows, "row", "rows") + " on " +
                    Count(unmatched.size(), "name", "names") + " matched no chromosome: ";
    constexpr std::size_t kShown = 5;
    for (std::size_t i = 0; i < unmatched.size() && i < kShown; ++i)
        s += (i ? ", " : "") + genome::QuotedWord(unmatched[i].first) + " (" +
             Count(unmatched[i].second, "row", "rows") + ")";
    if (unmatched.size() > kShown)
        s += ", ...";
    s += ".";
    if (!guesses.empty()) {
        s += " Likely: ";
        for (std::size_t i = 0; i < guesses.size() && i < kShown; ++i)
            s += (i ? ", " : "") + genome::QuotedWord(guesses[i].first) + " is " +
                 genome::QuotedWord(guesses[i].second);
        if (guesses.size() > kShown)
            s += ", ...";
        s += ".";
    }
    s += " To match them, give lines \"name-in-file<TAB>chromosome\" as the rename table, or add "
         "lines \"chromosome<TAB>name-in-file\" to _data/aliases for every import.";
    return s;
}

}  // namespace corvane::import
