#include "selection/listing_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_cache.h"
#include "tracks/records/record.h"
#include "tracks/records/record_store.h"
#include "tracks/text_rows.h"

namespace corvane::selection::detail {

namespace {

// Rows closer than kGap bytes are read from the file in one piece of at most kSpan bytes: a
// selection's rows mostly stand together, and one read of a stretch costs less than many.
constexpr std::uint64_t kGap = std::uint64_t{16} << 10;
constexpr std::uint64_t kSpan = std::uint64_t{1} << 20;
// Zero bytes behind what was read: the row scanner and the staging read whole blocks there.
constexpr std::size_t kPad = 64;

// When the selection's blocks hold more than this share of the record's rows, reading their
// text row by row costs about what reading the whole text on two cores does: the text is read.
constexpr std::uint64_t kMostRowsShareDivisor = 4;

// The text of the rows the record placed, read from the file in coalesced pieces in file order,
// each line passed through the listing's rule and written as the text path writes it.
class RowText {
  public:
    RowText(const platform::ByteSource& source, RowMatcher& matcher, Staging& staging)
        : source_(source), matcher_(matcher), staging_(staging) {}

    void Add(std::uint64_t offset, std::uint32_t length) {
        if (!rows_.empty() &&
            (offset < end_ || offset - end_ > kGap || offset + length - begin_ > kSpan))
            Flush();
        if (rows_.empty())
            begin_ = offset;
        rows_.push_back({offset, length});
        end_ = offset + length;
    }

    void Flush() {
        if (rows_.empty())
            return;
        const auto n = static_cast<std::size_t>(end_ - begin_);
        buffer_.resize(n + kPad);
        const std::size_t got = source_.ReadAt(begin_, buffer_.data(), n);
        // A file cut short while it is listed lists what is there, as its text would.
        std::memset(buffer_.data() + got, 0, buffer_.size() - got);
        const char* const readableEnd = buffer_.data() + buffer_.size();
        tracks::TabRow row;
        for (const Place& p : rows_) {
            const std::uint64_t at = p.offset - begin_;
            if (at + p.length > got)
                break;
            tracks::RowScanner scan(std::string_view(buffer_.data() + at, p.length));
            std::int32_t length;
            if (scan.Next(row) && matcher_.Lists(row, readableEnd, length))
                staging_.ListedLine(row.line, row.line.find('\t'), length, readableEnd);
        }
        rows_.clear();
    }

  private:
    struct Place {
        std::uint64_t offset;
        std::uint32_t length;
    };
    const platform::ByteSource& source_;
    RowMatcher& matcher_;
    Staging& staging_;
    std::vector<Place> rows_;
    std::uint64_t begin_ = 0;
    std::uint64_t end_ = 0;
    std::vector<char> buffer_;
};

}  // namespace

bool ListFromRecord(const platform::ByteSource& source, tracks::RecordStore& records,
                    map::TrackKind kind, const ListRule& rule, const ListingWriter& write) {
    // A blast record holds only the rows that drawing's threshold keeps: it holds every row the
    // listing lists only when the listing's filter is on with the very same threshold, which is
    // so when the file's second header line sets it before the first data line (the caller's
    // rule), and when that threshold is a number (against NaN the two tests part).
    if (kind == map::TrackKind::Unknown ||
        (kind == map::TrackKind::Blast && (!rule.blastFilter || std::isnan(rule.threshold))))
        return false;
    auto found = records.FindRecord(source, kind, rule.separator);
    if (!found)
        return false;
    const tracks::record::Directory& dir = found->directory;

    // The record's names on the selected chromosomes, and how many of the names up to each
    // are, so that a block of other names only is passed over.
    std::vector<char> selected(dir.names.size());
    std::vector<std::uint32_t> upTo(dir.names.size() + 1, 0);
    for (std::size_t i = 0; i < dir.names.size(); ++i) {
        selected[i] = NamesHold(rule.names, dir.names[i]) ? 1 : 0;
        upTo[i + 1] = upTo[i] + static_cast<std::uint32_t>(selected[i]);
    }
    // Every listed row has an end before the range's far end and one beyond its near end.
    const std::int32_t low = std::min(rule.a, rule.b);
    const std::int32_t high = std::max(rule.a, rule.b);
    std::vector<std::size_t> reach;
    std::uint64_t reachRows = 0;
    for (std::size_t k = 0; k < dir.blocks.size(); ++k) {
        const tracks::record::BlockInfo& block = dir.blocks[k];
        if (block.maxName >= dir.names.size() || block.minName > block.maxName)
            return false;
        if (block.maxEnd <= low || block.minStart >= high ||
            upTo[block.maxName + 1] == upTo[block.minName])
            continue;
        reach.push_back(k);
        reachRows += block.rows;
    }
    if (reachRows > dir.rows / kMostRowsShareDivisor && reachRows > tracks::record::kBlockRows)
        return false;

    // The blocks are checked whole before a line is written: a damaged one sends the listing
    // to the text with nothing written yet.
    std::string bytes;
    tracks::record::Columns rows;
    const auto decode = [&](std::size_t k) {
        const tracks::record::BlockInfo& block = dir.blocks[k];
        return tracks::record::ReadBlock(found->blob, block, true, bytes) &&
               tracks::record::DecodeBlock(bytes, block, kind,
                                           tracks::record::kFirstText + dir.colourTexts.size(),
                                           true, rows);
    };
    for (const std::size_t k : reach) {
        if (!decode(k)) {
            records.Forget(source, kind, rule.separator);
            return false;
        }
    }

    Staging staging(write, reachRows * 64);
    RowMatcher matcher(rule);
    RowText text(source, matcher, staging);
    for (const std::size_t k : reach) {
        if (!decode(k))
            break;  // checked above: only a read of the cache that fails now stops here
        for (std::size_t i = 0; i < rows.rows; ++i) {
            const std::int32_t s = rows.start[i];
            const std::int32_t e = rows.end[i];
            if (selected[rows.name[i]] != 0 && Overlaps(rule.a, rule.b, s, e))
                text.Add(rows.offset[i], rows.length[i]);
        }
    }
    text.Flush();
    staging.Flush();
    return true;
}

}  // namespace corvane::selection::detail
