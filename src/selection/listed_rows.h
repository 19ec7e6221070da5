#pragma once
// The rows a listing lists and how it writes them, shared by the listing from a file's text and
// the listing from its record (listing.h). Private to the selection layer.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "selection/listing.h"
#include "text/numbers.h"
#include "tracks/text_rows.h"

namespace corvane::selection::detail {

inline std::int32_t IntegerField(std::string_view field, const char* readableEnd) {
    std::int32_t v;
    if (text::detail::QuickIntegerAt(field, readableEnd, v))
        return v;
    return text::IntegerOr(field, 0);
}

// The listed lines of one piece of the file, gathered in a reused buffer and handed to the
// listing in one append: millions of short appends to a growing string cost far more.
class Staging {
  public:
    static constexpr std::size_t kSize = std::size_t{1} << 20;
    static constexpr std::size_t kBlock = 16;

    // Room for about rangeBytes of listed lines, at most kSize; a fuller buffer is flushed, so
    // the room only decides how often. Left unwritten until used: a short range touches little.
    Staging(const ListingWriter& out, std::uint64_t rangeBytes)
        : out_(out),
          size_(static_cast<std::size_t>(
              std::min<std::uint64_t>(kSize, rangeBytes + rangeBytes / 2 + 64))),
          buffer_(std::make_unique_for_overwrite<char[]>(size_ + 2 * kBlock)) {}
    ~Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    // Writes line with its first TAB replaced by TAB, length, TAB, then '\n'. The line must lie in
    // a buffer readable up to readableEnd.
    void ListedLine(std::string_view line, std::size_t tab, std::int32_t length,
                    const char* readableEnd) {
        const std::size_t most = line.size() + 16;
        if (used_ + most > size_) {
            Flush();
            if (most > size_) {  // a line longer than the whole buffer
                char digits[16] = {'\t'};
                out_(line.substr(0, tab));
                out_(std::string_view(
                    digits, std::to_chars(digits + 1, digits + sizeof digits, length).ptr));
                out_(line.substr(tab));
                out_("\n");
                return;
            }
        }
        char* d = buffer_.get() + used_;
        d = Copy(d, line.data(), tab, readableEnd);
        *d++ = '\t';
        d = std::to_chars(d, d + 12, length).ptr;
        d = Copy(d, line.data() + tab, line.size() - tab, readableEnd);
        *d++ = '\n';
        used_ = static_cast<std::size_t>(d - buffer_.get());
    }
    void Flush() {
        if (used_ > 0)
            out_(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

  private:
    // Copies n bytes in 16-byte blocks where the source allows reading past its end (the
    // buffer always leaves room behind the write), else with memcpy.
    static char* Copy(char* d, const char* s, std::size_t n, const char* readableEnd) {
        if (static_cast<std::size_t>(readableEnd - s) >= n + kBlock) {
            for (std::size_t i = 0; i < n; i += kBlock)
                std::memcpy(d + i, s + i, kBlock);
        } else {
            std::memcpy(d, s, n);
        }
        return d + n;
    }

    const ListingWriter& out_;
    std::size_t size_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// The last chromosome field seen and whether it was selected: rows come grouped by chromosome.
class NameCache {
  public:
    explicit NameCache(std::string_view names) : names_(names) {}
    bool Selected(std::string_view chromosome) {
        if (known_ && chromosome == last_)
            return selected_;
        last_.assign(chromosome);
        known_ = true;
        selected_ = NamesHold(names_, chromosome);
        return selected_;
    }

  private:
    std::string_view names_;
    std::string last_;
    bool known_ = false;
    bool selected_ = false;
};

// What a listing lists of one track: the selected chromosomes and range, and the blast filter
// when the file's header lines turn it on.
struct ListRule {
    std::string_view names;
    std::int32_t a = 0;
    std::int32_t b = 0;
    bool blastFilter = false;
    long double threshold = 10;
    char separator = '.';
};

// The overlap test of a listing: strict at both ends.
inline bool Overlaps(std::int32_t a, std::int32_t b, std::int32_t s, std::int32_t e) {
    return (a < s && s < b) || (a < e && e < b) || (s < a && a < e) || (s < b && b < e);
}

// Whether a data line is listed, the one rule both listings apply to the line's own text.
class RowMatcher {
  public:
    explicit RowMatcher(const ListRule& rule) : rule_(rule), chromosomes_(rule.names) {}

    // True when row (a line of the data lines, in a buffer readable up to readableEnd) is
    // listed; length is then its length column.
    bool Lists(const tracks::TabRow& row, const char* readableEnd, std::int32_t& length) {
        const std::string_view line = row.line;
        if (line.empty() || line.front() == '#' || row.count < 3)
            return false;
        if (!chromosomes_.Selected(row.field[0]))
            return false;
        const std::int32_t s = IntegerField(row.field[1], readableEnd);
        const std::int32_t e = IntegerField(row.field[2], readableEnd);
        if (!Overlaps(rule_.a, rule_.b, s, e))
            return false;
        if (rule_.blastFilter) {
            if (row.count < 7)
                return false;
            if (text::DecimalOr(row.field[6], rule_.separator, 10) > rule_.threshold)
                return false;
        }
        length = text::Wrap32(std::int64_t{e} - s + 1);
        return true;
    }

  private:
    ListRule rule_;
    NameCache chromosomes_;
};

}  // namespace corvane::selection::detail
