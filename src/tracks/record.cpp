/*
 * Builds a compact record of a track file. Build reads the file in chunks of lines and hands each
 * header line to Builder::Header and each data row, with its byte offset, to Builder::Data; it
 * calls Finish once at the end. Builder gathers rows column by column in Pending. Each time
 * kBlockRows rows are gathered, Flush encodes them as one block and writes it to the sink. Finish
 * flushes the last partial block and writes a directory: the file's identity, the name and text
 * tables, the header colour, the graph range and one entry per block. Build returns false when a
 * table is full, the bytes written pass the limit, or the stop flag is set.
 */
#include "tracks/record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/headers.h"
#include "tracks/line_chunks.h"
#include "tracks/record_format.h"
#include "tracks/rows.h"
#include "tracks/tracks.h"

namespace corvane::tracks::record {

using namespace format;

namespace {

// The rows of the block being gathered.
struct Pending {
    // One entry per gathered row, at the same index in each vector. Name, start, end, offset and
    // length get one for every stored row; value gets one only on Graph tracks, and colour only on
    // every other kind.
    std::vector<std::uint32_t> name;
    std::vector<std::int32_t> start;
    std::vector<std::int32_t> end;
    std::vector<std::uint32_t> colour;
    std::vector<Value> value;
    // The byte offset of the row's line in the source, and its length in bytes.
    std::vector<std::uint64_t> offset;
    std::vector<std::uint32_t> length;
    // Runs after each flush. clear keeps each vector's capacity for the next block.
    void Clear() {
        name.clear();
        start.clear();
        end.clear();
        colour.clear();
        value.clear();
        offset.clear();
        length.clear();
    }
};

// Run-length coding: each run of equal values is written as the value and then its count. For
// example, {3,3,3,5} is written as 3,3 then 5,1.
void PutRuns(std::string& out, const std::vector<std::uint32_t>& values) {
    std::size_t i = 0;
    while (i < values.size()) {
        std::size_t j = i + 1;
        while (j < values.size() && values[j] == values[i])
            ++j;
        PutVarint(out, values[i]);
        PutVarint(out, j - i);
        i = j;
    }
}

// Header and Data must be called in file order, because name ids, header counts and block offsets
// all depend on that order. Finish is called once, after the last row.
class Builder {
  public:
    Builder(map::TrackKind kind, char separator, Sink& sink, std::uint64_t limit)
        : kind_(kind), separator_(separator), sink_(sink), limit_(limit) {
        // Classes that a freq header names without giving them a colour stay white. For example,
        // the header "base<TAB>1.5" gives class 1 a threshold but no colour.
        classColours_.fill(kWhite);
    }

    // Expr tracks ignore headers. Otherwise only the first header, and on Blast the second, are
    // used. This is false only when the text table is full.
    bool Header(std::string_view line) {
        if (kind_ == map::TrackKind::Expr)
            return true;
        ++headers_;
        if (headers_ == 1 && kind_ == map::TrackKind::Freq)
            return FreqHeader(HeaderText(line));
        if (headers_ == 1)
            return Code(HeaderText(line), colour_);
        if (headers_ == 2 && kind_ == map::TrackKind::Blast) {
            // A threshold that starts with the exponent gets a leading 1, so "E-5" reads as
            // "1e-5". A threshold that does not parse stays 10.
            std::string t = platform::LowerCase(HeaderText(line));
            if (!t.empty() && t.front() == 'e')
                t.insert(t.begin(), '1');
            threshold_ = text::DecimalOr(t, separator_, 10);
        }
        return true;
    }

    // Returns true for a row that is skipped, and false only when the build must fail.
    bool Data(const TabRow& row, std::uint64_t offset, const char* readableEnd) {
        std::uint32_t colour = colour_;
        switch (kind_) {
            case map::TrackKind::Expr:
                // Every row's colour text is kept, also of rows too short to draw: a colour table
                // that no longer knows one of them sends the drawing back to the text.
                if (!Code(row.last, colour))
                    return false;
                break;
            case map::TrackKind::Blast: {
                if (row.count < 5)
                    return true;
                // The seventh field is the e-value; a row without one counts as 10. The negated <=
                // also skips a value that compares unordered.
                const long double e =
                    row.count >= 7 ? text::DecimalOr(row.field[6], separator_, 10) : 10;
                if (!(e <= threshold_))
                    return true;
                break;
            }
            case map::TrackKind::Freq: {
                if (row.count < 3)
                    return true;
                // The value takes the colour of the last class whose threshold is not above it,
                // stopping at the first threshold that is above it. With thresholds 0.5 and 2.0,
                // the value 1.0 gets class 1's colour and 0.2 keeps base_.
                const long double v = text::DecimalOr(row.last, separator_, 10);
                colour = base_;
                for (int k = 1; k <= classCount_; ++k) {
                    if (thresholds_[static_cast<std::size_t>(k)] > v)
                        break;
                    colour = classColours_[static_cast<std::size_t>(k)];
                }
                break;
            }
            default:
                break;
        }
        // Expr rows have already recorded their colour text above, even when they are too short to
        // be stored here.
        if (row.count < 3)
            return true;
        std::uint32_t name;
        if (!NameOf(row.field[0], name))
            return false;
        rows_.name.push_back(name);
        rows_.start.push_back(Integer(row.field[1], readableEnd));
        rows_.end.push_back(Integer(row.field[2], readableEnd));
        // The value is kept as quick decimal parts (mantissa, count of fraction digits, sign) when
        // they split. Otherwise it is kept as an exact long double, which is 0 when the text does
        // not parse.
        if (kind_ == map::TrackKind::Graph) {
            Value v;
            text::detail::QuickDecimalParts parts;
            if (text::detail::SplitQuickDecimalAt(row.last, separator_, readableEnd, parts) ||
                text::detail::SplitQuickDecimal(row.last, separator_, parts)) {
                v.mantissa = parts.mantissa;
                v.fraction = static_cast<std::uint8_t>(parts.fraction);
                v.negative = parts.negative;
            } else {
                const auto parsed = text::ParseDecimal(row.last, separator_);
                v.exact = true;
                v.number = parsed ? *parsed : 0;
            }
            rows_.value.push_back(v);
        } else {
            rows_.colour.push_back(colour);
        }
        rows_.offset.push_back(offset);
        rows_.length.push_back(static_cast<std::uint32_t>(row.line.size()));
        // A block is encoded as soon as it is full, so Pending never holds more than kBlockRows
        // rows.
        if (rows_.name.size() == kBlockRows)
            return Flush();
        return true;
    }

    bool Finish(const platform::FileIdentity& identity, std::int64_t madeNs, long double graphMin,
                long double graphMax) {
        // A failed final flush means the limit was passed, and then no directory is written.
        if (!rows_.name.empty() && !Flush())
            return false;
        std::string dir;
        PutRaw(dir, kByteOrder);
        dir.push_back(static_cast<char>(kind_));
        dir.push_back(separator_);
        dir.push_back(static_cast<char>(sizeof(long double)));
        PutRaw(dir, identity.device);
        PutRaw(dir, identity.inode);
        PutRaw(dir, identity.size);
        PutRaw(dir, identity.mtimeNs);
        PutRaw(dir, identity.ctimeNs);
        PutRaw(dir, madeNs);
        PutRaw(dir, rowCount_);
        // names_ and nameList_ always grow together in NameOf, so this count matches the list that
        // follows.
        PutVarint(dir, names_.size());
        for (const std::string& n : nameList_)
            PutText(dir, n);
        PutVarint(dir, textList_.size());
        for (const std::string& t : textList_)
            PutText(dir, t);
        PutRaw(dir, colour_);
        PutLongDouble(dir, graphMin);
        PutLongDouble(dir, graphMax);
        PutVarint(dir, blocks_.size());
        for (const BlockInfo& b : blocks_) {
            PutRaw(dir, b.offset);
            PutRaw(dir, b.bytes);
            PutRaw(dir, b.rows);
            PutRaw(dir, b.checksum);
            PutRaw(dir, b.minStart);
            PutRaw(dir, b.maxEnd);
            PutRaw(dir, b.minName);
            PutRaw(dir, b.maxName);
        }
        // The size and checksum cover only the directory bytes written before them, not themselves
        // or the closing mark.
        const std::uint64_t dirSize = dir.size();
        const std::uint64_t dirSum = platform::Checksum64(dir.data(), dir.size());
        PutRaw(dir, dirSize);
        PutRaw(dir, dirSum);
        dir.append(kClosing, sizeof kClosing);
        // written_ counts every block too, so the limit applies to the whole output. Nothing more
        // is written once it is passed.
        written_ += dir.size();
        if (written_ > limit_)
            return false;
        sink_.Write(dir);
        return true;
    }

  private:
    // Tries the quick parse first, which may read up to readableEnd. Otherwise it falls back to
    // the general rule, with 0 when the field does not parse.
    std::int32_t Integer(std::string_view field, const char* readableEnd) const {
        std::int32_t v;
        if (text::detail::QuickIntegerAt(field, readableEnd, v))
            return v;
        return text::IntegerOr(field, 0);
    }

    // Ids are indices into nameList_, given in order of first appearance. A row with the same name
    // as the last one skips the hash lookup. This fails once kMaxNames distinct names exist.
    bool NameOf(std::string_view name, std::uint32_t& out) {
        if (lastName_ && name == nameList_[*lastName_]) {
            out = *lastName_;
            return true;
        }
        auto it = names_.find(std::string(name));
        if (it == names_.end()) {
            if (names_.size() >= kMaxNames)
                return false;
            it = names_.emplace(std::string(name), static_cast<std::uint32_t>(nameList_.size()))
                     .first;
            nameList_.emplace_back(name);
        }
        out = it->second;
        lastName_ = out;
        return true;
    }

    // Text codes are kFirstText plus the text's index in textList_, given in order of first
    // appearance. A text already seen reuses its code. This fails once kMaxTexts distinct texts
    // exist.
    bool Code(std::string_view text, std::uint32_t& out) {
        auto it = texts_.find(std::string(text));
        if (it == texts_.end()) {
            if (texts_.size() >= kMaxTexts)
                return false;
            it = texts_
                     .emplace(std::string(text),
                              static_cast<std::uint32_t>(kFirstText + textList_.size()))
                     .first;
            textList_.emplace_back(text);
        }
        out = it->second;
        return true;
    }

    // Field 1 is the base colour. After it, fields alternate between a threshold (even j) and that
    // class's colour (odd j): j=2 sets thresholds_[1], j=3 sets classColours_[1], j=4 sets
    // thresholds_[2]. Reading stops after 2*kMaxFreqClasses+1 fields, which keeps j/2 within the
    // arrays. Five fields give two classes.
    bool FreqHeader(const std::string& header) {
        int j = 0;
        bool ok = true;
        text::ForEachField(header, text::kTab, [&](std::string_view f) {
            ++j;
            if (j == 1) {
                // Once ok is false, the && skips any further Code call, so no more texts are
                // added.
                ok = ok && Code(f, base_);
            } else if (j % 2 == 1) {
                ok = ok && Code(f, classColours_[static_cast<std::size_t>(j / 2)]);
            } else {
                thresholds_[static_cast<std::size_t>(j / 2)] = text::DecimalOr(f, separator_, 0);
            }
            return j < 2 * kMaxFreqClasses + 1;
        });
        classCount_ = j / 2;
        return ok;
    }

    // Called only with at least one pending row, since it reads index 0. It returns false when the
    // block would pass the limit, and then it writes nothing.
    bool Flush() {
        const std::size_t n = rows_.name.size();
        BlockInfo info;
        info.rows = static_cast<std::uint32_t>(n);
        // The bounds hold every row whole, also one whose end lies before its start (a listing
        // lists such a row where either end falls in the range).
        info.minStart = std::min(rows_.start[0], rows_.end[0]);
        info.maxEnd = std::max(rows_.start[0], rows_.end[0]);
        info.minName = info.maxName = rows_.name[0];
        // Starts are stored as deltas from the previous row's start, and the first as a delta from
        // 0. Ends are stored as end minus start. Both are computed in 64 bits so that int32
        // extremes do not overflow. The widest zigzagged value sets the fixed width of each
        // column.
        std::uint64_t widestStart = 0;
        std::uint64_t widestEnd = 0;
        std::int64_t previous = 0;
        for (std::size_t i = 0; i < n; ++i) {
            info.minStart = std::min({info.minStart, rows_.start[i], rows_.end[i]});
            info.maxEnd = std::max({info.maxEnd, rows_.start[i], rows_.end[i]});
            info.minName = std::min(info.minName, rows_.name[i]);
            info.maxName = std::max(info.maxName, rows_.name[i]);
            widestStart = std::max(widestStart, Zigzag(rows_.start[i] - previous));
            widestEnd = std::max(widestEnd, Zigzag(std::int64_t{rows_.end[i]} - rows_.start[i]));
            previous = rows_.start[i];
        }
        std::string names;
        PutRuns(names, rows_.name);
        std::string colours;
        if (kind_ == map::TrackKind::Graph) {
            for (const Value& v : rows_.value) {
                // One flag byte per value: the fraction count, plus 0x20 when negative and 0x40
                // when exact. An exact value is followed by its long double, any other value by
                // its mantissa.
                colours.push_back(
                    static_cast<char>(v.fraction | (v.negative ? 0x20 : 0) | (v.exact ? 0x40 : 0)));
                if (v.exact)
                    PutLongDouble(colours, v.number);
                else
                    PutVarint(colours, v.mantissa);
            }
        } else {
            PutRuns(colours, rows_.colour);
        }
        std::string places;
        std::uint64_t at = 0;
        // Each row's place is its offset as a delta from the previous row's offset, and the first
        // row's offset is written as a delta from 0. It is followed by the line length.
        for (std::size_t i = 0; i < n; ++i) {
            PutVarint(places, rows_.offset[i] - at);
            PutVarint(places, rows_.length[i]);
            at = rows_.offset[i];
        }
        const int ws = WidthFor(widestStart);
        const int we = WidthFor(widestEnd);
        // block_ is reused from flush to flush, keeping its capacity.
        std::string& block = block_;
        block.clear();
        // Block layout: the two widths, the byte sizes of the names, colours and places sections,
        // and the first row's offset. Then come names, colours, the start column, the end column
        // and places.
        block.push_back(static_cast<char>(ws));
        block.push_back(static_cast<char>(we));
        PutRaw(block, static_cast<std::uint32_t>(names.size()));
        PutRaw(block, static_cast<std::uint32_t>(colours.size()));
        PutRaw(block, static_cast<std::uint32_t>(places.size()));
        PutRaw(block, rows_.offset[0]);
        block += names;
        block += colours;
        previous = 0;
        for (std::size_t i = 0; i < n; ++i) {
            PutFixed(block, Zigzag(rows_.start[i] - previous), ws);
            previous = rows_.start[i];
        }
        for (std::size_t i = 0; i < n; ++i)
            PutFixed(block, Zigzag(std::int64_t{rows_.end[i]} - rows_.start[i]), we);
        block += places;
        // The block's position in the output, which is the count of bytes written before it.
        info.offset = written_;
        info.bytes = static_cast<std::uint32_t>(block.size());
        info.checksum = platform::Checksum64(block.data(), block.size());
        written_ += block.size();
        if (written_ > limit_)
            return false;
        sink_.Write(block);
        blocks_.push_back(info);
        rowCount_ += n;
        rows_.Clear();
        return true;
    }

    map::TrackKind kind_;
    char separator_;
    Sink& sink_;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    std::uint64_t rowCount_ = 0;
    Pending rows_;
    std::string block_;
    std::vector<BlockInfo> blocks_;
    std::unordered_map<std::string, std::uint32_t> names_;
    std::vector<std::string> nameList_;
    std::optional<std::uint32_t> lastName_;
    std::unordered_map<std::string, std::uint32_t> texts_;
    std::vector<std::string> textList_;
    int headers_ = 0;
    std::uint32_t colour_ = kBlack;  // header 1's colour (posn, blast, graph)
    long double threshold_ = 10;
    std::uint32_t base_ = kBlack;
    std::array<long double, kMaxFreqClasses + 1> thresholds_{};
    std::array<std::uint32_t, kMaxFreqClasses + 1> classColours_{};
    int classCount_ = 0;
};

}  // namespace

bool Build(const platform::ByteSource& source, map::TrackKind kind, char separator,
           const platform::FileIdentity& identity, std::int64_t madeNs, long double graphMin,
           long double graphMax, std::uint64_t sizeLimit, Sink& sink,
           const std::atomic<bool>* stop) {
    // Build reads the file with a buffer of its own in 1 MiB chunks. The stop flag is checked
    // before each chunk, so a stop takes effect within one chunk.
    if (kind == map::TrackKind::Unknown)
        return false;
    Builder builder(kind, separator, sink, sizeLimit);
    std::vector<char> buffer;
    LineChunks chunks(source, 0, LineChunks::kToEnd, buffer, std::size_t{1} << 20);
    std::string_view lines;
    std::uint64_t read = 0;
    while (chunks.Next(lines)) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return false;
        RowScanner scan(lines);
        TabRow row;
        while (scan.Next(row)) {
            if (row.line.empty())
                continue;
            // A row's offset is the chunk's offset plus the row's position within that chunk's
            // lines.
            const bool ok =
                IsHeader(row.line)
                    ? builder.Header(row.line)
                    : builder.Data(row,
                                   chunks.Offset() +
                                       static_cast<std::uint64_t>(row.line.data() - lines.data()),
                                   chunks.ReadableEnd());
            if (!ok)
                return false;
        }
        // After the loop this is the end of the last chunk read, which the size check below
        // compares with the identity.
        read = chunks.Offset() + lines.size();
    }
    // What was read is the whole file it was made from (less a byte-order mark).
    if (read > identity.size)
        return false;
    return builder.Finish(identity, madeNs, graphMin, graphMax);
}

}  // namespace corvane::tracks::record
