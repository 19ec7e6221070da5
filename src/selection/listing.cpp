#include "selection/listing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/byte_source.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/headers.h"
#include "tracks/line_chunks.h"
#include "tracks/rows.h"

namespace corvane::selection {

std::string SelectedChromosomesText(const std::vector<std::string>& names) {
    std::string text = " ";
    for (const auto& name : names)
        text.append(name).push_back(' ');
    return text;
}

bool NamesHold(std::string_view names, std::string_view chromosome) {
    const std::size_t n = chromosome.size();
    if (n + 2 > names.size())
        return false;
    for (std::size_t p = 0; p + n + 2 <= names.size(); ++p) {
        if (names[p] == ' ' && names[p + n + 1] == ' ' &&
            platform::SameText(names.substr(p + 1, n), chromosome))
            return true;
    }
    return false;
}

namespace {

// The track's file, in pieces of whole lines, through the reading path of the track readers.
class TrackFile {
  public:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    // The lines from offset begin to offset end (tracks::LineChunks::kToEnd: to the end).
    TrackFile(const platform::ByteSource& source, std::uint64_t begin, std::uint64_t end,
              std::size_t chunk = kChunk)
        : lines_(source, begin, end, buffer_, chunk) {}

    // Calls f(const tracks::TabRow&, const char* readableEnd) for every line of the file, and
    // pieceDone() after the lines of each piece (whose views then end).
    template <typename F, typename G>
    void ForEachRow(F&& f, G&& pieceDone) {
        std::string_view piece;
        tracks::TabRow row;
        while (lines_.Next(piece)) {
            tracks::RowScanner scan(piece);
            while (scan.Next(row))
                f(row, lines_.ReadableEnd());
            pieceDone();
        }
    }

    // Calls f(const tracks::TabRow&, std::uint64_t offset of the line) for the lines in order
    // while it returns true.
    template <typename F>
    void ForEachRowWhile(F&& f) {
        std::string_view piece;
        tracks::TabRow row;
        while (lines_.Next(piece)) {
            tracks::RowScanner scan(piece);
            while (scan.Next(row)) {
                const auto at = static_cast<std::uint64_t>(row.line.data() - piece.data());
                if (!f(row, lines_.Offset() + at))
                    return;
            }
        }
    }

  private:
    std::vector<char> buffer_;
    tracks::LineChunks lines_;
};

// Files of at least this size are listed on two threads, in pairs of stretches: the first of a
// pair is written as it is listed, the second is gathered meanwhile and written after it. A
// stretch is at most kStretch bytes of the file, so the memory a listing takes does not grow
// with the file.
constexpr std::uint64_t kSplitFrom = std::uint64_t{4} << 20;
constexpr std::uint64_t kStretch = std::uint64_t{16} << 20;

std::int32_t IntegerField(std::string_view field, const char* readableEnd) {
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

// The track as its menu names it: the entry's folders, '\', and the file name without its
// extension. An entry is made of menu captions joined by '\', so only '\' separates its parts:
// a ':' belongs to the caption it is in.
void AppendTrackName(std::string_view entry, std::string& out) {
    const std::size_t slash = entry.rfind('\\');
    std::string_view file = entry;
    if (slash != std::string_view::npos) {
        out.append(entry.substr(0, slash));
        file = entry.substr(slash + 1);
    }
    out.push_back('\\');
    const std::size_t dot = file.rfind('.');
    out.append(file.substr(0, dot));
}

}  // namespace

platform::ByteSource OpenTrackSource(const std::string& programFolder, const std::string& entry) {
    auto path = platform::ResolveEntry(programFolder, entry);
    if (!path) {
        // Deleted or renamed since it was put on display.
        throw CannotOpenFile(platform::EntryPath(programFolder, entry), SystemReason(ENOENT));
    }
    return platform::ByteSource::OpenFile(*path);
}

namespace {

ListingWriter AppendTo(std::string& out) {
    return [&out](std::string_view piece) { out.append(piece); };
}

}  // namespace

void ListTrackRegion(const std::string& programFolder, const std::string& entry,
                     std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                     std::string& out) {
    ListTrackSource(OpenTrackSource(programFolder, entry), entry, names, a, b, decimalSeparator,
                    out);
}

void ListTrackSource(const platform::ByteSource& source, const std::string& entry,
                     std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                     std::string& out) {
    ListTrackSource(source, entry, names, a, b, decimalSeparator, AppendTo(out));
}

void ListTrackSource(const platform::ByteSource& source, const std::string& entry,
                     std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                     const ListingWriter& write) {
    const std::string kind = platform::LowerCase(text::PathExtension(entry));

    // The header lines are those before the first data line: read them first, then the data
    // lines, which no later line changes the rules for.
    int headers = 0;
    bool isBlast = false;
    long double threshold = 10;
    std::string colHeader;
    std::optional<std::uint64_t> begin;  // the first data line
    {
        TrackFile head(source, 0, tracks::LineChunks::kToEnd, std::size_t{64} << 10);
        head.ForEachRowWhile([&](const tracks::TabRow& row, std::uint64_t offset) {
            const std::string_view line = row.line;
            if (line.empty())
                return true;
            if (line.front() != '#') {
                begin = offset;
                return false;
            }
            ++headers;
            if (headers == 1 && kind != "freq") {
                colHeader = tracks::HeaderText(line);
            } else if (headers == 2 && kind == "blast") {
                std::string t = platform::LowerCase(tracks::HeaderText(line));
                if (!t.empty() && t.front() == 'e')
                    t.insert(t.begin(), '1');
                threshold = text::DecimalOr(t, decimalSeparator, 10);
                isBlast = true;
            }
            return true;
        });
    }

    std::string title;
    title.append(kind).push_back('\t');
    AppendTrackName(entry, title);
    if (kind == "posn") {
        title.push_back('\t');
        title.append(colHeader);
    } else if (kind == "blast") {
        title.push_back('\t');
        title.append(colHeader);
        title.append("\t< ");
        title.append(text::FormatGeneral(threshold, decimalSeparator));
    }
    title.push_back('\n');
    if (!begin) {
        title.push_back('\n');  // every line a header line or empty
        write(title);
        return;
    }
    write(title);

    // The listed lines of the data lines from offset from to offset to, handed to into.
    const auto listRange = [&](std::uint64_t from, std::uint64_t to, const ListingWriter& into) {
        TrackFile file(source, from, to);
        const std::uint64_t end = std::min(to, source.Size());
        Staging staging(into, end > from ? end - from : 0);
        NameCache chromosomes(names);
        file.ForEachRow(
            [&](const tracks::TabRow& row, const char* readableEnd) {
                const std::string_view line = row.line;
                if (line.empty() || line.front() == '#' || row.count < 3)
                    return;
                if (!chromosomes.Selected(row.field[0]))
                    return;
                const std::int32_t s = IntegerField(row.field[1], readableEnd);
                const std::int32_t e = IntegerField(row.field[2], readableEnd);
                const bool overlaps =
                    (a < s && s < b) || (a < e && e < b) || (s < a && a < e) || (s < b && b < e);
                if (!overlaps)
                    return;
                if (isBlast) {
                    if (row.count < 7)
                        return;
                    if (text::DecimalOr(row.field[6], decimalSeparator, 10) > threshold)
                        return;
                }
                staging.ListedLine(line, line.find('\t'), text::Wrap32(std::int64_t{e} - s + 1),
                                   readableEnd);
            },
            [&] { staging.Flush(); });
    };

    // A large file is listed on two threads, a pair of stretches at a time, each split at a line
    // start; the second stretch's lines follow the first's. The last stretch reads to the end
    // of the file as it is then.
    const std::uint64_t size = source.Size();
    const bool twoThreads = std::thread::hardware_concurrency() >= 2;
    std::string second;
    const ListingWriter intoSecond = AppendTo(second);
    std::uint64_t at = *begin;
    while (true) {
        const std::uint64_t remaining = size > at ? size - at : 0;
        if (!twoThreads || remaining < kSplitFrom) {
            listRange(at, tracks::LineChunks::kToEnd, write);
            break;
        }
        const std::uint64_t stretch = std::min(kStretch, remaining / 2);
        const std::uint64_t middle = tracks::LineStartFrom(source, at + stretch);
        if (middle <= at || middle >= size) {
            listRange(at, tracks::LineChunks::kToEnd, write);
            break;
        }
        std::uint64_t next = tracks::LineChunks::kToEnd;
        if (size - middle > stretch) {
            next = tracks::LineStartFrom(source, middle + stretch);
            if (next >= size)
                next = tracks::LineChunks::kToEnd;
        }
        second.clear();
        // Room for the stretch with its length columns, taken once for every pair.
        const std::size_t room = static_cast<std::size_t>(stretch) / 2 * 3 + 4096;
        if (second.capacity() < room) {
            second.reserve(room);
            platform::PreferHugePages(second.data(), room);
        }
        std::exception_ptr secondError;
        std::thread worker([&] {
            try {
                listRange(middle, next, intoSecond);
            } catch (...) {
                secondError = std::current_exception();
            }
        });
        try {
            listRange(at, middle, write);
        } catch (...) {
            worker.join();
            throw;
        }
        worker.join();
        if (secondError)
            std::rethrow_exception(secondError);
        write(second);
        if (next == tracks::LineChunks::kToEnd)
            break;
        at = next;
    }
    write("\n");
}

std::string ListTracks(const std::string& programFolder, const std::vector<std::string>& entries,
                       std::string_view names, std::int32_t a, std::int32_t b,
                       char decimalSeparator) {
    // Room for every file with a length column in each line, taken at once: growing a text of
    // many megabytes step by step copies it again and again. Room never written costs address
    // space only.
    std::size_t room = 4096;
    for (const auto& entry : entries) {
        const auto path = platform::ResolveEntry(programFolder, entry);
        struct stat st {};
        if (path && ::stat(path->c_str(), &st) == 0 && st.st_size > 0)
            room += static_cast<std::size_t>(st.st_size) / 2 * 3;
    }
    std::string listing;
    listing.reserve(room);
    platform::PreferHugePages(listing.data(), room);
    for (const auto& entry : entries)
        ListTrackRegion(programFolder, entry, names, a, b, decimalSeparator, listing);
    return listing;
}

void WriteListing(const std::string& programFolder, const std::vector<std::string>& entries,
                  std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                  const ListingWriter& write) {
    // Every file is opened before anything is written: a missing or unreadable track fails the
    // listing before its first line, as it does when the whole text is made first.
    std::vector<platform::ByteSource> sources;
    sources.reserve(entries.size());
    for (const auto& entry : entries)
        sources.push_back(OpenTrackSource(programFolder, entry));
    for (std::size_t i = 0; i < entries.size(); ++i)
        ListTrackSource(sources[i], entries[i], names, a, b, decimalSeparator, write);
}

}  // namespace corvane::selection
