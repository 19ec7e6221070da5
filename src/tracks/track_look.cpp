// A track's colour and range, read from and written into its header lines.

#include "tracks/track_look.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "genome/genome.h"
#include "platform/byte_source.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/numbers.h"
#include "tracks/headers_internal.h"
#include "tracks/line_chunks_internal.h"
#include "tracks/rows_internal.h"

namespace corvane::tracks {

namespace {

// One mebibyte: the buffer size for the header scan and the copy in WriteTrackLook, and the chunk
// size for AutoRangeOfFile's LineChunks.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// An open file read with pread; closed when it goes.
class RawFile {
  public:
    explicit RawFile(const std::string& path) : path_(path) {
        // O_CLOEXEC keeps the descriptor from passing into a program started with exec; a failed
        // open throws, so a constructed RawFile always holds an open descriptor.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw CannotOpenFile(path, SystemReason(errno));
    }
    ~RawFile() { ::close(fd_); }
    // Copying is deleted so that no two objects close the same descriptor.
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // pread leaves the file position alone, so any offset can be read from a const object; EINTR
    // is retried, other errors throw, and a return below n, down to 0 at the file's end, is passed
    // on to the caller.
    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t n) const {
        for (;;) {
            const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw CannotOpenFile(path_, SystemReason(errno));
        }
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// Where a header line lies: its first byte ('#') and its end (before its line end).
struct Span {
    bool found = false;
    // Offset of the '#'; end is the offset of the first line-end byte, or the file's size when the
    // header ends the file.
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// The first two header lines of a file, where its text begins (after a UTF-8 byte-order mark)
// and the line end it uses first.
struct HeaderPlaces {
    // 3 after a UTF-8 byte-order mark, else 0: where a new header 1 is inserted, so the mark stays
    // first.
    std::uint64_t textBegin = 0;
    Span header[2];
    // Kept as "\n" when the file has no line end at all.
    std::string lineEnd = "\n";
    bool lineEndSeen = false;
    std::string text[2];  // the two header lines as they are
};

// Walks the bytes with state carried across pieces; it returns at the first line end where both
// headers have ended and the line-end style is known. Example "#red\r\n#min\t0\r\n": the CR at 4
// ends header 0 and defers the style, the LF at 5 settles "\r\n", and the CR at 13 ends header 1
// and returns.
HeaderPlaces FindHeaders(const RawFile& file) {
    HeaderPlaces places;
    std::vector<char> buffer(kPiece);
    std::uint64_t offset = 0;
    bool lineStart = true;
    bool pendingCr = false;
    int current = -1;  // the header line being read (0 or 1), -1 for other lines
    int headers = 0;
    for (;;) {
        const std::size_t n = file.ReadAt(offset, buffer.data(), buffer.size());
        if (n == 0)
            break;
        std::size_t i = 0;
        // Only the first piece can start with the byte-order mark.
        if (offset == 0 && n >= 3 && static_cast<unsigned char>(buffer[0]) == 0xEF &&
            static_cast<unsigned char>(buffer[1]) == 0xBB &&
            static_cast<unsigned char>(buffer[2]) == 0xBF) {
            places.textBegin = 3;
            i = 3;
        }
        for (; i < n; ++i) {
            const char c = buffer[i];
            const std::uint64_t at = offset + i;
            // A CR's style is settled by the byte after it, even when that byte opens the next
            // piece.
            if (pendingCr) {
                // The first line end was a CR: CR LF, or a CR alone.
                places.lineEnd = c == '\n' ? "\r\n" : "\r";
                places.lineEndSeen = true;
                pendingCr = false;
            }
            if (c == '\n' || c == '\r') {
                if (!places.lineEndSeen) {
                    if (c == '\n')
                        places.lineEndSeen = true;
                    else
                        pendingCr = true;
                }
                if (current >= 0) {
                    places.header[current].end = at;
                    current = -1;
                }
                // Returning only at a line end guarantees the second header's end has just been
                // set.
                if (headers == 2 && places.lineEndSeen)
                    return places;
                lineStart = true;
                continue;
            }
            // Only a '#' opening a line, and only the first two, start a header.
            if (lineStart && c == '#' && headers < 2) {
                current = headers++;
                places.header[current].found = true;
                places.header[current].begin = at;
            }
            if (current >= 0)
                places.text[current].push_back(c);
            lineStart = false;
        }
        offset += n;
    }
    // A header that ends the file without a line end ends at the file's size.
    if (current >= 0)
        places.header[current].end = offset;
    // A lone CR as the file's last byte and first line end counts as CR.
    if (pendingCr)
        places.lineEnd = "\r";
    return places;
}

std::string Lower(std::string_view s) {
    return platform::LowerCase(s);
}

// The extension of the last path component, lower-cased: "/a.b/track" gives "" (the dot lies
// before the slash), "x.GRAPH" gives "graph".
std::string KindOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Lower(path.substr(dot + 1));
}

// A change of the file: the bytes [begin, end) become text.
struct Edit {
    std::uint64_t begin;
    std::uint64_t end;
    std::string text;
};

// A null stop is never asked.
void StopIfAsked(const std::atomic<bool>* stop) {
    if (stop != nullptr && *stop)
        throw Error("Stopped");
}

}  // namespace

bool KindHasColour(std::string_view kind) {
    return kind == "posn" || kind == "blast" || kind == "freq" || kind == "graph";
}

TrackLook ReadTrackLook(const std::string& path, char separator) {
    TrackLook look;
    look.kind = KindOf(path);
    const RawFile file(path);
    const HeaderPlaces places = FindHeaders(file);
    if (places.header[0].found && KindHasColour(look.kind)) {
        const std::string text = HeaderText(places.text[0]);
        // A freq header holds TAB-separated classes after its base colour, so only the text before
        // the first TAB is the colour.
        look.colour = look.kind == "freq" ? text.substr(0, text.find('\t')) : text;
    }
    if (places.header[1].found && look.kind == "graph")
        look.range = ParseGraphRangeHeader(HeaderText(places.text[1]), separator);
    return look;
}

GraphRange AutoRangeOfFile(const std::string& path, char separator, const std::atomic<bool>* stop) {
    const platform::ByteSource source = platform::ByteSource::OpenFile(path);
    ValueQuantiles values;
    std::vector<char> buffer;
    LineChunks chunks(source, 0, LineChunks::kToEnd, buffer, kPiece);
    std::string_view lines;
    while (chunks.Next(lines)) {
        // Checked once per chunk, not per row.
        StopIfAsked(stop);
        RowScanner scan(lines);
        TabRow row;
        while (scan.Next(row)) {
            if (row.line.empty() || IsHeader(row.line))
                continue;
            values.Add(static_cast<double>(text::DecimalOr(row.last, separator, 0)));
        }
    }
    return AutoRange(values);
}

void WriteTrackLook(const std::string& path, const TrackLook& look, char separator,
                    const std::atomic<bool>* stop) {
    const std::string kind = KindOf(path);
    const RawFile file(path);
    const HeaderPlaces places = FindHeaders(file);
    const std::string& end = places.lineEnd;
    const bool colour = KindHasColour(kind);
    const bool graph = kind == "graph";

    std::string header1;
    if (colour) {
        // An empty colour is written as "clBlack".
        header1 = "#" + genome::StorableColourText(look.colour.empty() ? std::string("clBlack")
                                                                       : look.colour);
        if (kind == "freq" && places.header[0].found) {
            // The classes after the base colour stay.
            const std::string text = HeaderText(places.text[0]);
            const std::size_t tab = text.find('\t');
            if (tab != std::string::npos)
                header1 += text.substr(tab);
        }
    }
    const std::string header2 = graph ? GraphRangeHeader(look.range, separator) : std::string();

    std::vector<Edit> edits;
    const Span& h1 = places.header[0];
    const Span& h2 = places.header[1];
    if (h1.found) {
        if (colour)
            edits.push_back({h1.begin, h1.end, header1});
        // An existing header 2 is always replaced; a new one is only added for a range other than
        // Full.
        if (graph && h2.found) {
            edits.push_back({h2.begin, h2.end, header2});
        } else if (graph && look.range.mode != GraphRangeMode::Full) {
            // After header 1's line end; a header 1 that ends the file gets one first.
            char after[2] = {0, 0};
            // Two bytes after header 1 tell its line end: 0 bytes means header 1 ends the file;
            // "\r\n" skips 2, LF or CR skips 1. Example "#red\r\n1": end 4, so the insertion goes
            // at 6.
            const std::size_t n = file.ReadAt(h1.end, after, 2);
            std::uint64_t at = h1.end;
            if (n == 0) {
                edits.push_back({at, at, end + header2 + end});
            } else {
                at += (after[0] == '\r' && n == 2 && after[1] == '\n') ? 2 : 1;
                edits.push_back({at, at, header2 + end});
            }
        }
    } else if (colour) {
        // No header line at all: header 1 (and a graph's header 2) go on top.
        std::string top = header1 + end;
        if (graph && look.range.mode != GraphRangeMode::Full)
            top += header2 + end;
        // Inserted after any byte-order mark.
        edits.push_back({places.textBegin, places.textBegin, top});
    }
    // The single forward copy below needs edits in ascending order.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });

    // Nothing replaces the file until Commit, so a throw before it, "Stopped" included, leaves the
    // file as it was.
    platform::AtomicFileWriter out(path);
    std::vector<char> buffer(kPiece);
    std::uint64_t offset = 0;
    // Copies the file's bytes from offset up to until (the file's end for UINT64_MAX).
    const auto copyTo = [&](std::uint64_t until) {
        while (offset < until) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), until - offset));
            const std::size_t n = file.ReadAt(offset, buffer.data(), want);
            if (n == 0)
                break;
            StopIfAsked(stop);
            out.Write(std::string_view(buffer.data(), n));
            offset += n;
        }
    };
    for (const Edit& e : edits) {
        copyTo(e.begin);
        out.Write(e.text);
        // For an insertion begin equals end, so no original byte is skipped.
        offset = e.end;
    }
    copyTo(UINT64_MAX);
    out.Commit();
}

}  // namespace corvane::tracks
