// The shared pieces of the importers: fields, numbers, the output buffer, chromosome names,
// attributes and folders (the input is in input.cpp).

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "import/internal.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "text/quoted.h"
#include "text/textlist.h"

namespace corvane::import::detail {

// --- fields and numbers -------------------------------------------------------------------------

void Fields::SplitTabs(std::string_view line) {
    // Eight bytes at a time: a word whose bytes hold no TAB is passed in one step, and each TAB
    // in it is found from its mask. Rows are short, so a search call per field would cost more.
    count = 0;
    // The field count is reset here; an empty line still ends with one empty field from the last
    // step, so count is at least 1 after this split.
    const char* const base = line.data();
    const std::size_t n = line.size();
    std::size_t start = 0;
    // Ends the field before the TAB at i; true when the next field is the last one allowed,
    // which then holds the rest of the line.
    auto tabAt = [&](std::size_t i) {
        // The field ends before the TAB and the next starts after it. When count + 1 reaches kMax
        // only one slot of at is left, so the caller puts the rest of the line there, TABs
        // included; count therefore never goes past kMax.
        at[count++] = std::string_view(base + start, i - start);
        start = i + 1;
        return count + 1 == kMax;
    };
    std::size_t i = 0;
    // The word loop relies on little-endian order: the lowest set bit then belongs to the earliest
    // byte of the line. On other byte orders only the byte loop below runs.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        constexpr std::uint64_t kTabs = 0x0909090909090909ULL;
        // Words are read only while eight whole bytes remain. The last one to seven bytes are left
        // to the byte loop, which goes on from the same i.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            // memcpy reads the eight bytes without needing the line to be aligned.
            std::memcpy(&word, base + i, sizeof word);
            // The high bit of each byte that is a TAB, and of no other (exact, without carries
            // between bytes).
            const std::uint64_t x = word ^ kTabs;
            // A byte of x is zero exactly where the line has a TAB. For a TAB, x is 0x00: (0x00 +
            // 0x7F) | 0x00 | 0x7F is 0x7F, and its complement is 0x80. For 'A' (0x41), x is 0x48:
            // 0x48 + 0x7F is 0xC7, whose high bit is set, so the complement clears it. The sum
            // never exceeds 0xFE, so no carry reaches the next byte.
            std::uint64_t tabs = ~(((x & kLow7) + kLow7) | x | kLow7);
            // tabs &= tabs - 1 clears the lowest mask bit, so TABs are visited in line order. A
            // TAB at byte 3 of the word has bit 31 set, and 31 / 8 gives 3.
            for (; tabs != 0; tabs &= tabs - 1) {
                if (tabAt(i + static_cast<std::size_t>(std::countr_zero(tabs)) / 8)) {
                    // The field after the last TAB allowed takes the rest of the line.
                    at[count++] = std::string_view(base + start, n - start);
                    return;
                }
            }
        }
    }
    for (; i < n; ++i) {
        if (base[i] == '\t' && tabAt(i)) {
            at[count++] = std::string_view(base + start, n - start);
            return;
        }
    }
    // The last field is the text after the last TAB, or the whole line when it has none.
    at[count++] = std::string_view(base + start, n - start);
}

// Runs of blanks and TABs separate fields, and leading or trailing ones are dropped. For example,
// "  a  b " gives "a" and "b", and an empty or all-blank line gives count 0.
void Fields::SplitBlanks(std::string_view line) {
    count = 0;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && count < kMax) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == n)
            break;
        std::size_t j = i;
        // The last slot takes the rest of the line from its first non-blank, including any inner
        // and trailing blanks.
        if (count + 1 == kMax) {
            j = n;
        } else {
            while (j < n && line[j] != ' ' && line[j] != '\t')
                ++j;
        }
        at[count++] = line.substr(i, j - i);
        i = j;
    }
}

// If the line has any TAB it is split on TABs, which keeps empty fields and the blanks inside
// fields; otherwise it is split on runs of blanks.
void Fields::SplitWhitespace(std::string_view line) {
    if (line.find('\t') != std::string_view::npos)
        SplitTabs(line);
    else
        SplitBlanks(line);
}

// Only an optional '+' and then digits are accepted, so a '-' fails. At most 18 digits are
// allowed, so v * 10 + d cannot overflow int64 (999,999,999,999,999,999 is below 2^63). A '+'
// alone leaves empty text and fails.
bool ParsePosition(std::string_view text, std::int64_t& out) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 18)
        return false;
    std::int64_t v = 0;
    for (const char c : text) {
        // Characters below '0' wrap to large unsigned values, so the single d > 9 test rejects
        // them and characters above '9'.
        const auto d = static_cast<unsigned>(c - '0');
        if (d > 9)
            return false;
        v = v * 10 + static_cast<std::int64_t>(d);
    }
    out = v;
    return true;
}

// The quick split settles common spellings; only text it rejects goes to the full parser. out is
// left untouched when the result is false.
bool IsDecimal(std::string_view text) {
    text::detail::QuickDecimalParts parts;
    if (text::detail::SplitQuickDecimal(text, '.', parts))
        return true;
    // The full rule also takes blanks around the number; a field of other tools has none.
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        return false;
    return text::ParseDecimal(text, '.').has_value();
}

// The text must be a decimal that EvalueProblem accepts: not negative and not beyond double's
// range.
bool IsEvalue(std::string_view text) {
    return IsDecimal(text) && EvalueProblem(text).empty();
}

// The result is empty when the value is acceptable; otherwise it is the reason, as a phrase for a
// message.
std::string EvalueProblem(std::string_view text) {
    // Read without the locale (a ',' separator would cut "2.5e400" short).
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '-')
        return "below 0";
    long double v = 0;
    // from_chars takes no '+' and ignores the locale, which is why the '+' was removed above.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    (void)end;
    // An out-of-range result is judged by the exponent's sign. "1e-99999" has '-' after its 'e'
    // and passes as a tiny e-value, while "1e99999" is too large.
    if (ec == std::errc::result_out_of_range) {
        // Too small to be told from 0 is an e-value still; too large is no number.
        const std::size_t e = text.find_first_of("eE");
        return e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-'
                   ? std::string()
                   : std::string("too large for a number");
    }
    // A value that long double holds but double does not, such as 2.5e400 where long double has
    // that range, is too large. Written as !(v <= max), the test also rejects NaN.
    if (!(v <= std::numeric_limits<double>::max()))
        return "too large for a number";
    return {};
}

// Both texts have already failed as positions. A '-' followed by digits counts as below lowest,
// and start is checked before end. For example, start "-5" with lowest 0 gives start "-5" (quoted)
// is below 0; anything else gets the message naming both fields.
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

// The caller must supply text.size() bytes at w. The result points just past the copy.
char* WriteDecimal(char* w, std::string_view text, char separator) {
    std::memcpy(w, text.data(), text.size());
    if (separator != '.')
        std::replace(w, w + text.size(), '.', separator);
    return w + text.size();
}

// For a canonical text, value must already be the number text spells. w needs text.size() + 1
// bytes when plusOne is set. For example, "129" plus one gives "130", while "+5" and "007" are
// rewritten from value.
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
    // The carry runs from the last digit leftward, turning 9s into 0s, until a digit below 9 takes
    // the increment.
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

// 20 characters fit every int64, the longest being "-9223372036854775808". The caller must supply
// that many bytes.
char* WriteInteger(char* w, std::int64_t value) {
    return std::to_chars(w, w + 20, value).ptr;
}

void AppendInteger(std::string& out, std::int64_t value) {
    // 24 bytes cover WriteInteger's 20.
    char digits[24];
    out.append(digits, WriteInteger(digits, value));
}

// The string is grown first so the decimal is written in place, with no temporary.
void AppendDecimal(std::string& out, std::string_view text, char separator) {
    const std::size_t from = out.size();
    out.resize(from + text.size());
    WriteDecimal(out.data() + from, text, separator);
}

// --- output -------------------------------------------------------------------------------------

RowBuffer::RowBuffer(platform::WriteBehind& behind, platform::WriteBehind::File file)
    : behind_(behind), file_(std::move(file)) {
    // Hand restores this same size after each hand-off.
    buffer_.resize(kPiece + kPiece / 8);
}

// After this call at least n bytes are free from the buffer's start, because Hand leaves used_ at
// 0.
void RowBuffer::MakeRoom(std::size_t n) {
    if (used_ > 0)
        Hand();
    if (buffer_.size() < n)
        buffer_.resize(n);
}

void RowBuffer::Hand() {
    // Trimming to used_ hands over only the bytes written. Write returns the buffer that becomes
    // the next one to fill, so its size is reset below.
    buffer_.resize(used_);
    buffer_ = behind_.Write(file_, std::move(buffer_));
    buffer_.resize(kPiece + kPiece / 8);
    used_ = 0;
}

// --- chromosome names ---------------------------------------------------------------------------

ChromosomeMatcher::ChromosomeMatcher(genome::ChromosomeNames names, const std::string& renameFile,
                                     std::string_view renameText)
    : names_(std::move(names)) {
    // A rename file, when given, takes priority over renameText.
    if (renameFile.empty() && renameText.empty())
        return;
    text::TextList lines;
    if (renameFile.empty())
        lines.SetText(renameText);
    else
        lines.LoadFromFile(renameFile);
    // A table typed into the import dialog is named as such in its messages.
    const std::string where = renameFile.empty() ? std::string("rename table") : renameFile;
    // Line numbers in messages start at 1 and count blank and '#' lines too, so they match the
    // text as written.
    for (int k = 0; k < lines.Count(); ++k) {
        const std::string_view line = lines[k];
        if (text::IsBlankLine(line) || line.front() == '#')
            continue;
        Fields f;
        f.SplitWhitespace(line);
        // Extra columns beyond the second are ignored.
        if (f.count < 2 || f.at[0].empty() || f.at[1].empty()) {
            throw Error(where + ":" + std::to_string(k + 1) +
                        ": a rename line needs two columns: the name in the file, then the "
                        "chromosome's name");
        }
        // The target is found by the genome's rules, so it may be written as an alias or in
        // another letter case.
        const int index = names_.Find(f.at[1]);
        if (index < 0) {
            throw Error(where + ":" + std::to_string(k + 1) + ": " + text::QuotedWord(f.at[1]) +
                        " is not a chromosome of _data/chromosomes");
        }
        // emplace keeps the first mapping of a name; a later line for the same name is ignored.
        renamed_.emplace(std::string(f.at[0]), index);
    }
}

// The rename table comes first, so it overrides a name that would also match the genome directly.
int ChromosomeMatcher::Lookup(std::string_view name) const {
    if (const auto it = renamed_.find(std::string(name)); it != renamed_.end())
        return it->second;
    return names_.Find(name);
}

int ChromosomeMatcher::Match(std::string_view name) {
    // Rows come in runs of one chromosome: the last answer first.
    if (haveLast_ && name == last_)
        return lastIndex_;
    int index;
    // Misses are cached too, as -1, so an unknown name is looked up only once per cache lifetime.
    if (const auto it = cache_.find(std::string(name)); it != cache_.end()) {
        index = it->second;
    } else {
        index = Lookup(name);
        // Files with millions of distinct names (hits on other genomes) keep the cache small.
        if (cache_.size() > 100000)
            cache_.clear();
        cache_.emplace(std::string(name), index);
    }
    // The last name is kept even when it matched nothing.
    last_.assign(name);
    lastIndex_ = index;
    haveLast_ = true;
    return index;
}

// Each non-blank line is name=length. A line without '=' gives an empty name and length 0, and a
// length that is not an integer gives 0. Blank lines add no entry.
ChromosomeList ReadChromosomeList(const std::string& programFolder) {
    text::TextList lines;
    lines.LoadFromFile(programFolder + "_data/chromosomes");
    ChromosomeList list;
    for (int k = 0; k < lines.Count(); ++k) {
        const std::string_view line = lines[k];
        if (text::IsBlankLine(line))
            continue;
        const std::size_t eq = line.find('=');
        list.names.emplace_back(line.substr(0, eq == std::string_view::npos ? 0 : eq));
        list.lengths.push_back(
            eq == std::string_view::npos ? 0 : text::IntegerOr(line.substr(eq + 1), 0));
    }
    return list;
}

// Every call counts a row, but counts per name are kept only for the first 1000 distinct names, in
// first-seen order. Rows of later new names are counted in unknownRows only. unknownIndex maps a
// name to its position in unknownNames.
void AnnotationCounts::Unknown(std::string_view name) {
    ++unknownRows;
    const auto it = unknownIndex.find(std::string(name));
    if (it != unknownIndex.end()) {
        ++unknownNames[it->second].second;
    } else if (unknownNames.size() < 1000) {
        unknownIndex.emplace(std::string(name), unknownNames.size());
        unknownNames.emplace_back(std::string(name), 1);
    }
}

// --- attributes ---------------------------------------------------------------------------------

namespace {

// Each %XX with two hex digits becomes one byte; any other '%' stays as it is. For example,
// "a%3Bb" gives "a;b".
std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && text::HexValue(text[i + 1]) >= 0 &&
            text::HexValue(text[i + 2]) >= 0) {
            const int c = text::HexValue(text[i + 1]) * 16 + text::HexValue(text[i + 2]);
            // A TAB, line end or other control character would break the output's rows.
            if (c >= 32 && c != 127) {
                out.push_back(static_cast<char>(c));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// The attributes are ';'-separated key=value pairs, and the first pair whose key equals key
// exactly wins. The value ends at its first ',', and decoding happens after that cut. For example,
// "Name=a%2Cb,c" gives "a,b". A missing key returns the same empty string as an empty value.
std::string Gff3Attribute(std::string_view attributes, std::string_view key) {
    std::size_t start = 0;
    // When semi reaches the end, start becomes size + 1 and the loop ends. An empty attributes
    // text is still checked once.
    while (start <= attributes.size()) {
        std::size_t semi = attributes.find(';', start);
        if (semi == std::string_view::npos)
            semi = attributes.size();
        const std::string_view pair = TrimBlanks(attributes.substr(start, semi - start));
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == key) {
            std::string_view value = pair.substr(eq + 1);
            // Several values: the first.
            value = value.substr(0, value.find(','));
            return PercentDecoded(value);
        }
        start = semi + 1;
    }
    return {};
}

// Pairs are a key, blanks, then a value, separated by ';'. For example, `gene_id "g1"; gene_name
// "X";` with key gene_name gives X. No percent decoding is done here.
std::string GtfAttribute(std::string_view attributes, std::string_view key) {
    std::size_t i = 0;
    const std::size_t n = attributes.size();
    while (i < n) {
        while (i < n && (attributes[i] == ' ' || attributes[i] == ';' || attributes[i] == '\t'))
            ++i;
        const std::size_t keyStart = i;
        while (i < n && attributes[i] != ' ' && attributes[i] != ';')
            ++i;
        const std::string_view name = attributes.substr(keyStart, i - keyStart);
        while (i < n && attributes[i] == ' ')
            ++i;
        std::string_view value;
        // A quoted value runs to the next '"' without escapes. An unclosed quote takes the rest of
        // the text.
        if (i < n && attributes[i] == '"') {
            const std::size_t close = attributes.find('"', i + 1);
            const std::size_t stop = close == std::string_view::npos ? n : close;
            value = attributes.substr(i + 1, stop - i - 1);
            i = stop == n ? n : stop + 1;
        } else {
            const std::size_t valueStart = i;
            while (i < n && attributes[i] != ';')
                ++i;
            value = TrimBlanks(attributes.substr(valueStart, i - valueStart));
        }
        // An empty key never matches, even when key itself is empty.
        if (name == key && !name.empty())
            return std::string(value);
        // This skips whatever follows a quoted value up to the next pair.
        while (i < n && attributes[i] != ';')
            ++i;
    }
    return {};
}

// --- folders ------------------------------------------------------------------------------------

void CreatedFolders::MakeParents(const std::string& base, const std::string& path) {
    // The search for '/' starts after base, so only folders below it are made. The file's own name
    // has no '/' after it and is never created. For example, base "/o/" and path "/o/a/b/f.bed"
    // give "/o/a" and then "/o/a/b".
    std::size_t at = base.size();
    for (;;) {
        const std::size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            return;
        const std::string folder = path.substr(0, slash);
        at = slash + 1;
        if (folder.size() < base.size() || platform::FolderExists(folder))
            continue;
        if (!platform::CreateFolder(folder))
            throw CannotCreateFile(path, SystemReason(errno));
        // Only folders made here are recorded, so folders that already existed are never removed.
        made_.push_back(folder);
    }
}

CreatedFolders::~CreatedFolders() {
    // Folders are removed deepest first. rmdir removes only an empty folder, so one that holds
    // files stays, and failures are ignored.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        ::rmdir(it->c_str());
}

}  // namespace corvane::import::detail
