#include "selection/listing.h"

#include <cerrno>
#include <charconv>
#include <optional>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "selection/line_chunks.h"
#include "text/fields.h"
#include "text/numbers.h"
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

// The track's file, in pieces of whole lines. The only place where the listing touches a file.
class TrackFile {
  public:
    TrackFile(const std::string& programFolder, const std::string& entry)
        : lines_(Open(programFolder, entry)) {}

    // Calls f(const tracks::TabRow&, const char* readableEnd) for every line of the file.
    template <typename F>
    void ForEachRow(F&& f) {
        std::string_view piece;
        tracks::TabRow row;
        while (lines_.Next(piece)) {
            tracks::RowScanner scan(piece);
            while (scan.Next(row))
                f(row, lines_.ReadableEnd());
        }
    }
    std::size_t SizeHint() const { return lines_.SizeHint(); }

  private:
    static std::string Open(const std::string& programFolder, const std::string& entry) {
        auto path = platform::ResolveEntry(programFolder, entry);
        if (!path) {
            // Deleted or renamed since it was put on display.
            throw CannotOpenFile(platform::EntryPath(programFolder, entry), SystemReason(ENOENT));
        }
        return *path;
    }
    LineChunks lines_;
};

// Every '#' removed, then trimmed of codes 0 to 32 at both ends.
std::string HeaderText(std::string_view line) {
    std::string out;
    for (char c : line) {
        if (c != '#')
            out.push_back(c);
    }
    return std::string(text::Trim(out));
}

std::int32_t IntegerField(std::string_view field, const char* readableEnd) {
    std::int32_t v;
    if (text::detail::QuickIntegerAt(field, readableEnd, v))
        return v;
    return text::IntegerOr(field, 0);
}

void AppendNumber(std::string& out, std::int32_t v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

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

}  // namespace

void ListTrackRegion(const std::string& programFolder, const std::string& entry,
                     std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                     std::string& out) {
    const std::string kind = platform::LowerCase(text::PathExtension(entry));
    TrackFile file(programFolder, entry);
    // Room for the lines of the whole file and their length columns; only what is written is
    // ever touched, so the reservation costs address space, not memory.
    out.reserve(out.size() + file.SizeHint() + file.SizeHint() / 2 + 256);

    int headers = 0;
    bool isBlast = false;
    long double threshold = 10;
    std::string colHeader;
    bool inHeader = true;

    auto title = [&] {
        out.append(kind).push_back('\t');
        out.append(text::PathDirectory(entry)).push_back('\\');
        out.append(text::PathBaseName(entry));
        if (kind == "posn") {
            out.push_back('\t');
            out.append(colHeader);
        } else if (kind == "blast") {
            out.push_back('\t');
            out.append(colHeader);
            out.append("\t< ");
            out.append(text::FormatGeneral(threshold, decimalSeparator));
        }
        out.push_back('\n');
    };

    NameCache chromosomes(names);
    file.ForEachRow([&](const tracks::TabRow& row, const char* readableEnd) {
        const std::string_view line = row.line;
        if (inHeader) {
            if (line.empty())
                return;
            if (line.front() == '#') {
                ++headers;
                if (headers == 1 && kind != "freq") {
                    colHeader = HeaderText(line);
                } else if (headers == 2 && kind == "blast") {
                    std::string t = platform::LowerCase(HeaderText(line));
                    if (!t.empty() && t.front() == 'e')
                        t.insert(t.begin(), '1');
                    threshold = text::DecimalOr(t, decimalSeparator, 10);
                    isBlast = true;
                }
                return;
            }
            inHeader = false;
            title();
        }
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
        const std::size_t tab = line.find('\t');
        out.append(line.substr(0, tab)).push_back('\t');
        AppendNumber(out, text::Wrap32(std::int64_t{e} - s + 1));
        out.append(line.substr(tab));
        out.push_back('\n');
    });
    if (inHeader)
        title();  // every line a header line or empty
    out.push_back('\n');
}

}  // namespace corvane::selection
