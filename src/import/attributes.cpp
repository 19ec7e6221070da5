// Key and value words of other tools' rows.

#include "import/attributes.h"
#include "text/numbers.h"

namespace corvane::import::detail {

namespace {

// keepControls: escapes that would give a TAB, line end or other control character stay as
// written (they would break the output's rows); otherwise every escape is decoded.
std::string PercentDecoded(std::string_view text, bool keepControls = true) {
    // Only a '%' followed by two hex digits is an escape. For example, "%3B" becomes ';'. With
    // keepControls, "%09" stays as the three characters "%09". A lone or short '%' is copied
    // unchanged.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && text::HexValue(text[i + 1]) >= 0 &&
            text::HexValue(text[i + 2]) >= 0) {
            const int c = text::HexValue(text[i + 1]) * 16 + text::HexValue(text[i + 2]);
            if (!keepControls || (c >= 32 && c != 127)) {
                out.push_back(static_cast<char>(c));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Only spaces and TABs are removed, from both ends.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// One scanner for the words whose value may be quoted: GTF's pairs end at ';' and part key and
// value at blanks, the words of track lines part at blanks and hold key=value. A quoted value runs
// to its closing quote (or the end); after it, GTF skips what stands before the next ';'.
enum class WordSyntax { Gtf, TrackLine };

// Calls f(key, value) for every word, in order, until f returns false.
template <WordSyntax kSyntax, typename F>
void ForEachWord(std::string_view attributes, F&& f) {
    // Keys and values are returned as views into attributes. For GTF, `gene_id "g1"; gene_name
    // "ABC";` gives (gene_id, g1) then (gene_name, ABC). For a track line, `name="my track"
    // color=1` gives (name, my track) then (color, 1).
    constexpr bool gtf = kSyntax == WordSyntax::Gtf;
    std::size_t i = 0;
    const std::size_t n = attributes.size();
    while (i < n) {
        while (i < n &&
               (attributes[i] == ' ' || attributes[i] == '\t' || (gtf && attributes[i] == ';')))
            ++i;
        const std::size_t keyStart = i;
        while (i < n && attributes[i] != ' ' &&
               (gtf ? attributes[i] != ';' : attributes[i] != '=' && attributes[i] != '\t'))
            ++i;
        const std::string_view name = attributes.substr(keyStart, i - keyStart);
        if constexpr (gtf) {
            while (i < n && attributes[i] == ' ')
                ++i;
        } else {
            // A track-line word without '=' is passed over. i then stands on a blank or at the
            // end, so the outer loop still moves forward.
            if (i >= n || attributes[i] != '=')
                continue;
            ++i;
        }
        std::string_view value;
        if (i < n && attributes[i] == '"') {
            // A quote that never closes takes the rest of the text as its value.
            const std::size_t close = attributes.find('"', i + 1);
            const std::size_t stop = close == std::string_view::npos ? n : close;
            value = attributes.substr(i + 1, stop - i - 1);
            i = stop == n ? n : stop + 1;
        } else if constexpr (gtf) {
            const std::size_t valueStart = i;
            while (i < n && attributes[i] != ';')
                ++i;
            value = TrimBlanks(attributes.substr(valueStart, i - valueStart));
        } else {
            const std::size_t valueStart = i;
            while (i < n && attributes[i] != ' ' && attributes[i] != '\t')
                ++i;
            value = attributes.substr(valueStart, i - valueStart);
        }
        if (!f(name, value))
            return;
        // After a quoted GTF value, anything before the next ';' is dropped. So `gene_id "g1"
        // junk;` still gives g1.
        if constexpr (gtf) {
            while (i < n && attributes[i] != ';')
                ++i;
        }
    }
}

// The first word whose key matches wins. An empty key never matches, so asking for "" gives an
// empty string.
template <WordSyntax kSyntax>
std::string WordValue(std::string_view attributes, std::string_view key) {
    std::string found;
    ForEachWord<kSyntax>(attributes, [&](std::string_view name, std::string_view value) {
        if (name != key || name.empty())
            return true;
        found = value;
        return false;
    });
    return found;
}

}  // namespace

// The text is split at ';' and each pair is trimmed; the key must equal the text before '='. Only
// the value before the first comma is returned, so "Parent=a,b" gives "a". The loop runs while
// start <= size, so the last pair is read even without a trailing ';'.
std::string Gff3Attribute(std::string_view attributes, std::string_view key) {
    std::size_t start = 0;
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

// Every matching pair adds all its comma-separated values. Empty ones are dropped, so "Alias=a,,b"
// gives a and b. Here control-character escapes are decoded too.
std::vector<std::string> Gff3Values(std::string_view attributes, std::string_view key) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= attributes.size()) {
        std::size_t semi = attributes.find(';', start);
        if (semi == std::string_view::npos)
            semi = attributes.size();
        const std::string_view pair = TrimBlanks(attributes.substr(start, semi - start));
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == key) {
            std::string_view values = pair.substr(eq + 1);
            for (;;) {
                const std::size_t comma = values.find(',');
                const std::string_view value = TrimBlanks(values.substr(0, comma));
                if (!value.empty())
                    out.push_back(PercentDecoded(value, false));
                if (comma == std::string_view::npos)
                    break;
                values.remove_prefix(comma + 1);
            }
        }
        start = semi + 1;
    }
    return out;
}

// Every occurrence of the key counts, so `tag "basic"; tag "CCDS";` gives both values. Values that
// are blank after trimming are dropped.
std::vector<std::string> GtfValues(std::string_view attributes, std::string_view key) {
    std::vector<std::string> out;
    ForEachWord<WordSyntax::Gtf>(attributes, [&](std::string_view name, std::string_view value) {
        value = TrimBlanks(value);
        if (name == key && !value.empty())
            out.emplace_back(value);
        return true;
    });
    return out;
}

std::string GtfAttribute(std::string_view attributes, std::string_view key) {
    return WordValue<WordSyntax::Gtf>(attributes, key);
}

std::string TrackLineValue(std::string_view line, std::string_view key) {
    return WordValue<WordSyntax::TrackLine>(line, key);
}

}  // namespace corvane::import::detail
