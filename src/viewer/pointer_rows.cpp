/*
 * ListPointerRows lists one track's rows in a range, streams the listing through a RowCollector
 * and keeps the first kMostPointerRows lines; any read error becomes the problem text instead.
 * NameGenes then looks up gene names for the kept rows, and PointerRowsText joins the track, the
 * named rows and the count of the rest into one text.
 */
#include "viewer/pointer_rows.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/error.h"
#include "selection/listing.h"
#include "text/fields.h"

namespace corvane::viewer {

namespace {

// Takes a track's listing block piece by piece: skips its title line and the empty line that
// ends it (listed lines are never empty), keeps the first rows and counts the others. Only the
// kept rows are ever copied.
class RowCollector {
  public:
    explicit RowCollector(PointerRows& out) : out_(out) {}

    // A piece may end mid-line: the partial line stays in line_ until its '\n' arrives, so "ti"
    // then "tle\nrow\n" ends the title and keeps "row".
    void Take(std::string_view piece) {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            const std::string_view part = piece.substr(0, end);
            // Once enough rows are kept, later lines are not copied; only whether they had text is
            // noted, so they are counted.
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

    // The first line ends as the title and is dropped; a kept non-empty line becomes a row; an
    // uncopied line with text adds one to more; an empty line adds nothing.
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
        // Rows gathered before the error are dropped, so a result has rows or a problem, not both.
        result.rows.clear();
        result.more = 0;
        result.problem = e.what();
    }
    return result;
}

void NameGenes(PointerRows& rows, const genome::GeneIndex& genes) {
    // One name per row, empty until found, even when the index has no names.
    rows.names.assign(rows.rows.size(), RowName{});
    if (genes.NameCount() == 0)
        return;
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        const std::string_view row = rows.rows[r];
        std::size_t start = row.find('\t');  // past the chromosome
        while (start != std::string_view::npos) {
            ++start;
            const std::size_t end = std::min(row.find('\t', start), row.size());
            const std::string_view field = row.substr(start, end - start);
            // Fields of digits only are not looked up; the first field the index names wins.
            if (!field.empty() && !text::IsDigitString(field)) {
                const std::string_view name = genes.FirstName(field);
                if (!name.empty()) {
                    // Here at is the byte just past the ID: in "chr1\tGENE1\t5", at is 10.
                    rows.names[r] = RowName{end, std::string(name)};
                    break;
                }
            }
            // After the last field, end equals the row's size and the scan stops.
            start = end < row.size() ? end : std::string_view::npos;
        }
    }
}

std::string PointerRowsText(const PointerRows& rows) {
    std::string text = rows.track;
    if (!rows.problem.empty())
        return text + "\n" + rows.problem;
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        const std::string& row = rows.rows[r];
        // A name is used only when it exists and its offset lies within the row.
        const RowName* name =
            r < rows.names.size() && !rows.names[r].name.empty() && rows.names[r].at <= row.size()
                ? &rows.names[r]
                : nullptr;
        text.append("\n");
        if (name == nullptr) {
            text.append(row);
            continue;
        }
        // With at 10, "chr1\tGENE1\t5" becomes "chr1\tGENE1 (name)\t5".
        text.append(row, 0, name->at).append(" (").append(name->name).append(")");
        text.append(row, name->at);
    }
    if (rows.more > 0)
        text.append("\nand ").append(std::to_string(rows.more)).append(" more");
    return text;
}

}  // namespace corvane::viewer
