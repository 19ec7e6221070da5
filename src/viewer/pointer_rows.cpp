#include "viewer/pointer_rows.h"

#include <exception>
#include <utility>

#include "platform/error.h"
#include "selection/listing.h"

namespace corvane::viewer {

namespace {

// Takes a track's listing block piece by piece: skips its title line and the empty line that
// ends it (listed lines are never empty), keeps the first rows and counts the others. Only the
// kept rows are ever copied.
class RowCollector {
  public:
    explicit RowCollector(PointerRows& out) : out_(out) {}

    void Take(std::string_view piece) {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            const std::string_view part = piece.substr(0, end);
            if (Keeping())
                line_.append(part);
            else if (!part.empty())
                lineHasText_ = true;
            if (end == std::string_view::npos)
                return;
            EndLine();
            piece.remove_prefix(end + 1);
        }
    }

  private:
    bool Keeping() const { return !titleSeen_ || out_.rows.size() < kMostPointerRows; }

    void EndLine() {
        if (!titleSeen_) {
            titleSeen_ = true;
        } else if (!line_.empty()) {
            out_.rows.push_back(std::move(line_));
        } else if (lineHasText_) {
            ++out_.more;
        }
        line_.clear();
        lineHasText_ = false;
    }

    PointerRows& out_;
    std::string line_;
    bool lineHasText_ = false;
    bool titleSeen_ = false;
};

}  // namespace

PointerRows ListPointerRows(const std::string& programFolder, const map::TrackEntry& entry,
                            std::string_view names, std::int32_t a, std::int32_t b,
                            char decimalSeparator, tracks::RecordStore* records) {
    PointerRows result;
    result.track = entry.Text();
    try {
        const auto source = selection::OpenTrackSource(programFolder, entry);
        RowCollector collect(result);
        selection::ListTrackSource(
            source, entry, names, a, b, decimalSeparator,
            [&](std::string_view piece) { collect.Take(piece); }, records);
    } catch (const Error& e) {
        result.rows.clear();
        result.more = 0;
        result.problem = e.what();
    }
    return result;
}

std::string PointerRowsText(const PointerRows& rows) {
    std::string text = rows.track;
    if (!rows.problem.empty())
        return text + "\n" + rows.problem;
    for (const std::string& row : rows.rows)
        text.append("\n").append(row);
    if (rows.more > 0)
        text.append("\nand ").append(std::to_string(rows.more)).append(" more");
    return text;
}

}  // namespace corvane::viewer
