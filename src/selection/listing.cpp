#include "selection/listing.h"

#include "selection/listed_rows.h"
#include "selection/listing_records.h"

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
#include "tracks/text_rows.h"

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

namespace {
thread_local ListedFrom lastListedFrom = ListedFrom::Text;
}  // namespace

ListedFrom LastListedFrom() {
    return lastListedFrom;
}

platform::ByteSource OpenTrackSource(const std::string& programFolder, const std::string& entry) {
    return OpenTrackSource(programFolder, map::TrackEntry::FromText(entry));
}

platform::ByteSource OpenTrackSource(const std::string& programFolder,
                                     const map::TrackEntry& entry) {
    auto path = map::ResolveTrackFile(programFolder, entry);
    if (!path) {
        // Deleted or renamed since it was put on display.
        throw CannotOpenFile(map::EntryMessagePath(programFolder, entry), SystemReason(ENOENT));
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
                     std::string& out, tracks::RecordStore* records) {
    ListTrackSource(OpenTrackSource(programFolder, entry), entry, names, a, b, decimalSeparator,
                    out, records);
}

void ListTrackSource(const platform::ByteSource& source, const std::string& entry,
                     std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                     std::string& out, tracks::RecordStore* records) {
    ListTrackSource(source, map::TrackEntry::FromText(entry), names, a, b, decimalSeparator,
                    AppendTo(out), records);
}

void ListTrackSource(const platform::ByteSource& source, const map::TrackEntry& track,
                     std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                     const ListingWriter& write, tracks::RecordStore* records) {
    const std::string& entry = track.Text();
    // An opened file's rules are those of the kind it was converted to, not of its own name.
    const std::string kind = track.IsFile() ? std::string(map::ExtensionOf(track.Kind()))
                                            : platform::LowerCase(text::PathExtension(entry));
    lastListedFrom = ListedFrom::Text;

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
    // An opened file is named by its file name, as its lane's caption names it.
    if (track.IsFile())
        title.append(track.Caption());
    else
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

    const detail::ListRule rule{names, a, b, isBlast, threshold, decimalSeparator};
    // An unchanged file with a valid record lists from it: the same lines, read from the file
    // where the record places them.
    if (records != nullptr && detail::ListFromRecord(source, *records, track.Kind(), rule, write)) {
        lastListedFrom = ListedFrom::Record;
        write("\n");
        return;
    }

    // The listed lines of the data lines from offset from to offset to, handed to into.
    const auto listRange = [&](std::uint64_t from, std::uint64_t to, const ListingWriter& into) {
        TrackFile file(source, from, to);
        const std::uint64_t end = std::min(to, source.Size());
        detail::Staging staging(into, end > from ? end - from : 0);
        detail::RowMatcher matcher(rule);
        file.ForEachRow(
            [&](const tracks::TabRow& row, const char* readableEnd) {
                std::int32_t length;
                if (matcher.Lists(row, readableEnd, length))
                    staging.ListedLine(row.line, row.line.find('\t'), length, readableEnd);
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

std::string ListTracks(const std::string& programFolder,
                       const std::vector<map::TrackEntry>& entries, std::string_view names,
                       std::int32_t a, std::int32_t b, char decimalSeparator,
                       tracks::RecordStore* records) {
    // Room for every file with a length column in each line, taken at once: growing a text of
    // many megabytes step by step copies it again and again. Room never written costs address
    // space only.
    std::size_t room = 4096;
    for (const auto& entry : entries) {
        const auto path = map::ResolveTrackFile(programFolder, entry);
        struct stat st {};
        if (path && ::stat(path->c_str(), &st) == 0 && st.st_size > 0)
            room += static_cast<std::size_t>(st.st_size) / 2 * 3;
    }
    std::string listing;
    listing.reserve(room);
    platform::PreferHugePages(listing.data(), room);
    for (const auto& entry : entries)
        ListTrackSource(OpenTrackSource(programFolder, entry), entry, names, a, b, decimalSeparator,
                        AppendTo(listing), records);
    return listing;
}

void WriteListing(const std::string& programFolder, const std::vector<map::TrackEntry>& entries,
                  std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                  const ListingWriter& write, tracks::RecordStore* records) {
    // Every file is opened before anything is written: a missing or unreadable track fails the
    // listing before its first line, as it does when the whole text is made first.
    std::vector<platform::ByteSource> sources;
    sources.reserve(entries.size());
    for (const auto& entry : entries)
        sources.push_back(OpenTrackSource(programFolder, entry));
    for (std::size_t i = 0; i < entries.size(); ++i)
        ListTrackSource(sources[i], entries[i], names, a, b, decimalSeparator, write, records);
}

}  // namespace corvane::selection
