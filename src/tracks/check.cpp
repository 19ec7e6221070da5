#include "tracks/check.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "genome/check.h"
#include "platform/byte_source.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/graph_levels_internal.h"
#include "tracks/headers_internal.h"
#include "tracks/line_chunks_internal.h"
#include "tracks/rows_internal.h"
#include "tracks/tracks.h"

namespace corvane::tracks {

namespace {

using genome::QuotedWord;

std::string Fields(int n) {
    return n == 1 ? "1 field" : std::to_string(n) + " fields";
}

// The size of the pieces a file is checked in: the readers' reading path, so that checking a
// file of any size takes the memory of one piece.
constexpr std::size_t kCheckPiece = std::size_t{256} << 10;

// Calls f(line number, row) for every non-empty line, in order, while f returns true.
template <typename F>
void ForEachRow(const platform::ByteSource& source, F&& f) {
    std::vector<char> buffer;
    LineChunks chunks(source, 0, LineChunks::kToEnd, buffer, kCheckPiece);
    std::string_view lines;
    std::size_t line = 0;
    while (chunks.Next(lines)) {
        RowScanner scan(lines);
        TabRow row;
        while (scan.Next(row)) {
            ++line;
            if (!row.line.empty() && !f(line, row))
                return;
        }
    }
}

class Checker {
  public:
    Checker(const CheckContext& ctx, std::vector<RowProblem>& out)
        : ctx_(ctx), colours_(ctx.genome.colourTable), out_(out) {}

    void Report(std::size_t line, std::string reason) {
        out_.push_back(RowProblem{line, std::move(reason)});
    }

    // A colour text as the readers resolve it; false (and a problem) when it fails.
    bool Colour(std::size_t line, std::string_view word, const char* what) {
        try {
            colours_.Resolve(word);
            return true;
        } catch (const Error& e) {
            Report(line, std::string(e.what()) + " (" + what + "; the redraw stops here)");
            return false;
        }
    }

    // A decimal number by the readers' rule; a problem naming the default when it fails.
    bool Decimal(std::size_t line, std::string_view word, const char* what, const char* fallback,
                 long double& value) {
        if (auto v = text::ParseDecimal(word, ctx_.decimalSeparator)) {
            value = *v;
            return true;
        }
        Report(line, std::string(what) + " " + QuotedWord(word) + " is not a number; read as " +
                         fallback);
        return false;
    }

    // The checks every drawn row passes: three fields, a known chromosome, start and end
    // integers. False when the row is not drawn at all.
    bool Placed(std::size_t line, const TabRow& row) {
        if (row.count < 3) {
            Report(line, Fields(row.count) + "; a row needs chromosome, start and end");
            return false;
        }
        const int chromosome = ctx_.chromosomes.Number(row.field[0]);
        if (chromosome < 1) {
            Report(line, "unknown chromosome " + QuotedWord(row.field[0]));
            return false;
        }
        std::string reasons;
        std::optional<std::int64_t> ends[2];
        for (int f = 2; f <= 3; ++f) {
            const std::string_view word = row.field[static_cast<std::size_t>(f - 1)];
            ends[f - 2] = text::ParseInteger(word);
            if (!ends[f - 2]) {
                if (!reasons.empty())
                    reasons += "; ";
                reasons += (f == 2 ? "start " : "end ") + QuotedWord(word) +
                           " is not an integer; read as 0";
            }
        }
        if (!reasons.empty()) {
            Report(line, std::move(reasons));
            return true;
        }
        // A row past its chromosome's end is read, but the map has nothing to draw it on.
        const std::int64_t length = ctx_.chromosomes.Length(chromosome);
        const std::int64_t last = std::max(*ends[0], *ends[1]);
        if (length > 0 && last > length) {
            const bool whole = std::min(*ends[0], *ends[1]) > length;
            Report(line, std::string(whole ? "the row lies" : "the row reaches") +
                             " past the end of " + QuotedWord(row.field[0]) + " (" +
                             std::to_string(length) + ")");
        }
        return true;
    }

    void Posn(const platform::ByteSource& text) { Markers(text, false); }
    void Blast(const platform::ByteSource& text) { Markers(text, true); }

    void Markers(const platform::ByteSource& text, bool blast) {
        int headers = 0;
        long double threshold = 10;
        ForEachRow(text, [&](std::size_t line, const TabRow& row) {
            if (IsHeader(row.line)) {
                ++headers;
                if (headers == 1) {
                    Colour(line, HeaderText(row.line), "the track colour");
                } else if (headers == 2 && blast) {
                    std::string t = platform::LowerCase(HeaderText(row.line));
                    if (!t.empty() && t.front() == 'e')
                        t.insert(t.begin(), '1');
                    if (!Decimal(line, t, "e-value threshold", "10", threshold))
                        threshold = 10;
                }
                return true;
            }
            if (blast && !PassesEvalue(line, row, threshold))
                return true;
            Placed(line, row);
            return true;
        });
    }

    // A blast row's field count and e-value; false when the row is not drawn for them.
    bool PassesEvalue(std::size_t line, const TabRow& row, long double threshold) {
        if (row.count < 5) {
            Report(line, Fields(row.count) + "; a blast row needs at least 5");
            return false;
        }
        long double e = 10;
        if (row.count < 7) {
            if (!(e <= threshold))
                Report(line, "no e-value (field 7); read as 10, above the threshold");
        } else if (auto v = text::ParseDecimal(row.field[6], ctx_.decimalSeparator)) {
            e = *v;
        } else {
            Report(line, "e-value " + QuotedWord(row.field[6]) + " is not a number; read as 10" +
                             (e <= threshold ? "" : ", above the threshold"));
        }
        return e <= threshold;  // a row above the threshold is filtered as intended
    }

    void Expr(const platform::ByteSource& text) {
        ForEachRow(text, [&](std::size_t line, const TabRow& row) {
            // The reader converts the colour before anything else.
            if (!IsHeader(row.line) && Colour(line, row.last, "the row's colour"))
                Placed(line, row);
            return true;
        });
    }

    void Freq(const platform::ByteSource& text) {
        int headers = 0;
        ForEachRow(text, [&](std::size_t line, const TabRow& row) {
            if (IsHeader(row.line)) {
                if (++headers == 1)
                    FreqHeader(line, HeaderText(row.line));
                return true;
            }
            if (row.count >= 3) {
                long double ignored;
                Decimal(line, row.last, "value", "10", ignored);
            }
            Placed(line, row);
            return true;
        });
    }

    // A base colour, then threshold and colour pairs; fields after the last class are ignored.
    void FreqHeader(std::size_t line, const std::string& header) {
        int j = 0;
        text::ForEachField(header, text::kTab, [&](std::string_view f) {
            ++j;
            long double ignored;
            if (j == 1)
                Colour(line, f, "the base colour");
            else if (j % 2 == 1)
                Colour(line, f, "a class colour");
            else
                Decimal(line, f, "class threshold", "0", ignored);
            return j < 2 * kMaxFreqClasses + 1;
        });
    }

    void Graph(const platform::ByteSource& text) {
        ValueRange seen;
        long double min = 0;
        long double max = 0;
        int headers = 0;
        ForEachRow(text, [&](std::size_t line, const TabRow& row) {
            if (!IsHeader(row.line)) {
                // Every data row's last field takes part in the range, drawn or not.
                seen.Add(text::DecimalOr(row.last, ctx_.decimalSeparator, 0));
                return true;
            }
            ++headers;
            if (headers == 1) {
                Colour(line, HeaderText(row.line), "the track colour");
            } else if (headers == 2) {
                GraphRange(line, HeaderText(row.line), min, max);
                // A range set above 0 ends the first pass.
                return !(min > 0 || max > 0);
            }
            return true;
        });
        if (min == 0 && max == 0) {
            min = seen.Smallest();
            max = seen.Largest();
        }
        const long double range = max - min;
        if (!(range > 0)) {
            Report(0, "no row is drawn: the value range " +
                          text::FormatGeneral(min, ctx_.decimalSeparator) + " to " +
                          text::FormatGeneral(max, ctx_.decimalSeparator) + " is empty");
        }
        const GraphScale scale(max, range > 0 ? range : 1, map::kRowPitch);
        ForEachRow(text, [&](std::size_t line, const TabRow& row) {
            if (IsHeader(row.line) || !Placed(line, row) || !(range > 0))
                return true;
            const auto parsed = text::ParseDecimal(row.last, ctx_.decimalSeparator);
            if (!parsed)
                Report(line, "value " + QuotedWord(row.last) + " is not a number; read as 0");
            GraphLevel level;
            if (!ExactGraphLevel(parsed ? *parsed : 0, scale, level))
                Report(line, "value " + QuotedWord(row.last) + " gives no height; not drawn");
            return true;
        });
    }

    // Header 2 of a graph: "min" and "max" each followed by its number.
    void GraphRange(std::size_t line, const std::string& header, long double& min,
                    long double& max) {
        bool takeMin = false;
        bool takeMax = false;
        text::ForEachField(header, text::kTab, [&](std::string_view f) {
            long double v = 0;
            if ((takeMin || takeMax) &&
                !Decimal(line, f, takeMin ? "range min" : "range max", "0", v))
                v = 0;
            if (takeMin)
                min = v;
            if (takeMax)
                max = v;
            takeMin = platform::SameText(f, "min");
            takeMax = platform::SameText(f, "max");
            return true;
        });
        if (takeMin || takeMax) {
            Report(line,
                   std::string("no number after '") + (takeMin ? "min" : "max") + "'; read as 0");
            if (takeMin)
                min = 0;
            if (takeMax)
                max = 0;
        }
    }

  private:
    const CheckContext& ctx_;
    genome::ColourResolver colours_;
    std::vector<RowProblem>& out_;
};

// The checker of each kind, indexed by map::TrackKind (Unknown has none: nothing to check).
using CheckOf = void (Checker::*)(const platform::ByteSource&);
constexpr CheckOf kCheckers[] = {nullptr,        &Checker::Posn, &Checker::Blast,
                                 &Checker::Freq, &Checker::Expr, &Checker::Graph};
static_assert(static_cast<int>(map::TrackKind::Unknown) == 0 &&
              static_cast<int>(map::TrackKind::Posn) == 1 &&
              static_cast<int>(map::TrackKind::Blast) == 2 &&
              static_cast<int>(map::TrackKind::Freq) == 3 &&
              static_cast<int>(map::TrackKind::Expr) == 4 &&
              static_cast<int>(map::TrackKind::Graph) == 5 && std::size(kCheckers) == 6);

// The one place where the checker opens files: the entry resolved as the readers resolve it.
std::optional<platform::ByteSource> OpenEntry(const std::string& programFolder,
                                              const map::TrackEntry& entry, TrackCheck& result) {
    auto path = map::ResolveTrackFile(programFolder, entry);
    result.path = MessagePath(path ? *path : map::EntryMessagePath(programFolder, entry));
    if (!path) {
        result.problems.push_back({0, "File not found: \"" + result.path + "\""});
        return std::nullopt;
    }
    try {
        return platform::ByteSource::OpenFile(*path);
    } catch (const Error& e) {
        result.problems.push_back({0, e.what()});
        return std::nullopt;
    }
}

}  // namespace

std::vector<RowProblem> CheckTrackText(map::TrackKind kind, std::string_view memory,
                                       const CheckContext& ctx) {
    return CheckTrackSource(kind, platform::ByteSource::InMemory(memory), ctx);
}

std::vector<RowProblem> CheckTrackSource(map::TrackKind kind, const platform::ByteSource& text,
                                         const CheckContext& ctx) {
    std::vector<RowProblem> out;
    Checker checker(ctx, out);
    const auto k = static_cast<std::size_t>(kind);
    if (k < std::size(kCheckers) && kCheckers[k] != nullptr)
        (checker.*kCheckers[k])(text);
    return out;
}

TrackCheck CheckTrack(const CheckContext& ctx, const std::string& programFolder,
                      const std::string& entry) {
    return CheckTrack(ctx, programFolder, map::TrackEntry::FromText(entry));
}

TrackCheck CheckTrack(const CheckContext& ctx, const std::string& programFolder,
                      const map::TrackEntry& entry) {
    TrackCheck result;
    if (auto file = OpenEntry(programFolder, entry, result)) {
        try {
            result.problems = CheckTrackSource(entry.Kind(), *file, ctx);
        } catch (const Error& e) {
            // A file that fails while it is read (a device error, a file cut short) ends the
            // check of that file like one that cannot be opened.
            result.problems.push_back({0, e.what()});
        }
    }
    return result;
}

}  // namespace corvane::tracks
