#include "tracks/records/record_internal.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/graph_levels_internal.h"
#include "tracks/headers_internal.h"
#include "tracks/line_chunks_internal.h"
#include "tracks/records/record_format_internal.h"
#include "tracks/records/record_summary_internal.h"
#include "tracks/rows_internal.h"
#include "tracks/tracks.h"

namespace corvane::tracks::record {

using namespace format;

namespace {

// The rows of the block being gathered.
struct Pending {
    std::vector<std::uint32_t> name;
    std::vector<std::int32_t> start;
    std::vector<std::int32_t> end;
    std::vector<std::uint32_t> colour;
    std::vector<Value> value;
    std::vector<std::uint64_t> offset;
    std::vector<std::uint32_t> length;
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

// One value as the table and rows forms keep it: flags (fraction, sign, exact), then the
// mantissa as a varint or the exact number.
void PutValue(std::string& out, const Value& v) {
    out.push_back(static_cast<char>(v.fraction | (v.negative ? 0x20 : 0) | (v.exact ? 0x40 : 0)));
    if (v.exact)
        PutLongDouble(out, v.number);
    else
        PutVarint(out, v.mantissa);
}

// The plain form of a block's values, when every one is of the quick shape and fits: each
// mantissa brought to the block's largest fraction (m / 10^f = m x 10^(F - f) / 10^F, the same
// number, so the same value read either way), at most 2^53 (the quick level's estimate stays
// exact in it), with its sign in the lowest bit.
bool PutPlainValues(std::string& out, const std::vector<Value>& values) {
    int fraction = 0;
    for (const Value& v : values) {
        if (v.exact)
            return false;
        fraction = std::max(fraction, int{v.fraction});
    }
    constexpr std::uint64_t kLargest = std::uint64_t{1} << 53;
    std::vector<std::uint64_t> words(values.size());
    std::uint64_t widest = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint64_t m = values[i].mantissa;
        for (int k = values[i].fraction; k < fraction; ++k) {
            if (m > kLargest / 10)
                return false;
            m *= 10;
        }
        if (m > kLargest)
            return false;
        words[i] = (m << 1) | (values[i].negative ? 1 : 0);
        widest = std::max(widest, words[i]);
    }
    // Three bytes as well: values of up to five digits with their sign, common in coverage
    // tracks, take three.
    const int width = widest <= 0xFFFFFF && widest > 0xFFFF ? 3 : WidthFor(widest);
    out.push_back(static_cast<char>(ValueForm::Plain));
    out.push_back(static_cast<char>(fraction));
    out.push_back(static_cast<char>(width));
    for (const std::uint64_t w : words)
        PutFixed(out, w, width);
    return true;
}

// The distinct values of a block, found with a small open-addressing table of their bits (a
// value's flags and mantissa, or its exact number's bytes).
class DistinctValues {
  public:
    // The index of v among the distinct values so far (adding it when new).
    std::uint32_t IndexOf(const Value& v) {
        Key key{v.fraction | (v.negative ? 0x20u : 0u) | (v.exact ? 0x40u : 0u), v.mantissa};
        if (v.exact) {
            std::uint64_t words[2] = {0, 0};
            std::memcpy(words, &v.number,
                        std::numeric_limits<long double>::digits == 64 ? 10 : sizeof v.number);
            key.low = words[0];
            key.high |= words[1] << 8;
        }
        std::size_t slot = Hash(key) & (kSlots - 1);
        while (true) {
            Slot& s = slots_[slot];
            if (s.generation != generation_) {
                s = Slot{key, static_cast<std::uint32_t>(values_.size()), generation_};
                values_.push_back(v);
                return s.index;
            }
            if (s.key.high == key.high && s.key.low == key.low)
                return s.index;
            slot = (slot + 1) & (kSlots - 1);
        }
    }
    const std::vector<Value>& Values() const { return values_; }
    void Clear() {
        values_.clear();
        ++generation_;
    }

  private:
    struct Key {
        std::uint64_t high;
        std::uint64_t low;
    };
    struct Slot {
        Key key;
        std::uint32_t index;
        std::uint32_t generation;
    };
    static constexpr std::size_t kSlots = 2 * kBlockRows;
    static std::uint64_t Hash(const Key& k) {
        std::uint64_t h = (k.low ^ (k.high * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
        return h ^ (h >> 31);
    }
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots, Slot{{0, 0}, 0, 0});
    std::uint32_t generation_ = 1;
    std::vector<Value> values_;
};

// The bytes PutValue writes for v.
std::size_t ValueBytes(const Value& v) {
    if (v.exact)
        return 1 + sizeof(long double);
    std::size_t n = 2;
    for (std::uint64_t m = v.mantissa; m >= 0x80; m >>= 7)
        ++n;
    return n;
}

// The table form: the distinct values in the order they first appear, and an index a row.
// False (nothing written) as soon as it would take more than limit bytes.
bool PutTableValues(std::string& out, const std::vector<Value>& values, DistinctValues& distinct,
                    std::size_t limit) {
    distinct.Clear();
    std::vector<std::uint32_t> index(values.size());
    std::size_t entries = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        index[i] = distinct.IndexOf(values[i]);
        if (index[i] + 1 == distinct.Values().size()) {
            entries += ValueBytes(values[i]);
            if (4 + entries + values.size() * static_cast<std::size_t>(WidthFor(index[i])) > limit)
                return false;
        }
    }
    const std::size_t count = distinct.Values().size();
    const int width = WidthFor(count - 1);
    out.push_back(static_cast<char>(ValueForm::Table));
    out.push_back(static_cast<char>(width));
    PutRaw(out, static_cast<std::uint16_t>(count));
    for (const Value& v : distinct.Values())
        PutValue(out, v);
    for (const std::uint32_t k : index)
        PutFixed(out, k, width);
    return true;
}

// A block's graph values in the form that draws fastest unless another is much smaller (by more
// than a quarter): plain (a few instructions a row), else table (a look-up a row, a level worked
// out per distinct value), else rows (a value decoded and its level worked out per row).
void PutValues(std::string& out, const std::vector<Value>& values, DistinctValues& distinct) {
    std::string plain;
    const bool hasPlain = PutPlainValues(plain, values);
    std::size_t rows = 1;
    for (const Value& v : values)
        rows += ValueBytes(v);
    // The table is kept only when rows is not much smaller and, with a plain form, when it is
    // much smaller than that; it is given up as soon as it grows past either.
    std::size_t limit = 4 * rows / 3;
    if (hasPlain)
        limit = std::min(limit, (3 * plain.size() - 1) / 4);
    std::string table;
    if (PutTableValues(table, values, distinct, limit)) {
        out += table;
    } else if (hasPlain && !(4 * rows < 3 * plain.size())) {
        out += plain;
    } else {
        out.push_back(static_cast<char>(ValueForm::Rows));
        for (const Value& v : values)
            PutValue(out, v);
    }
}

class Builder {
  public:
    Builder(map::TrackKind kind, char separator, Sink& sink, std::uint64_t limit,
            long double graphMin, long double graphMax, std::size_t summaryRows)
        : kind_(kind),
          separator_(separator),
          sink_(sink),
          limit_(limit),
          summaryRows_(summaryRows) {
        classColours_.fill(kWhite);
        // A graph's summaries keep the levels of its rows as drawing works them out for the
        // map's row pitch, in the rounding mode drawing uses (a view in another draws from the
        // rows). A graph of no range draws nothing and needs none.
        const long double span = graphMax - graphMin;
        if (kind == map::TrackKind::Graph && span > 0 && std::fegetround() == FE_TONEAREST)
            scale_.emplace(graphMax, span, map::kRowPitch);
    }

    bool Header(std::string_view line) {
        if (kind_ == map::TrackKind::Expr)
            return true;
        ++headers_;
        if (headers_ == 1 && kind_ == map::TrackKind::Freq)
            return FreqHeader(HeaderText(line));
        if (headers_ == 1)
            return Code(HeaderText(line), colour_);
        if (headers_ == 2 && kind_ == map::TrackKind::Blast) {
            std::string t = platform::LowerCase(HeaderText(line));
            if (!t.empty() && t.front() == 'e')
                t.insert(t.begin(), '1');
            threshold_ = text::DecimalOr(t, separator_, 10);
        }
        return true;
    }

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
                const long double e =
                    row.count >= 7 ? text::DecimalOr(row.field[6], separator_, 10) : 10;
                if (!(e <= threshold_))
                    return true;
                break;
            }
            case map::TrackKind::Freq: {
                if (row.count < 3)
                    return true;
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
        if (row.count < 3)
            return true;
        std::uint32_t name;
        if (!NameOf(row.field[0], name))
            return false;
        rows_.name.push_back(name);
        rows_.start.push_back(Integer(row.field[1], readableEnd));
        rows_.end.push_back(Integer(row.field[2], readableEnd));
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
        if (rows_.name.size() == kBlockRows)
            return Flush();
        return true;
    }

    bool Finish(const platform::FileIdentity& identity, std::int64_t madeNs,
                std::uint64_t contentSample, long double graphMin, long double graphMax) {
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
        PutRaw(dir, contentSample);
        PutRaw(dir, rowCount_);
        PutVarint(dir, names_.size());
        for (const std::string& n : nameList_)
            PutText(dir, n);
        PutVarint(dir, textList_.size());
        for (const std::string& t : textList_)
            PutText(dir, t);
        PutRaw(dir, colour_);
        PutLongDouble(dir, graphMin);
        PutLongDouble(dir, graphMax);
        PutRaw(dir, static_cast<std::int32_t>(scale_ ? map::kRowPitch : 0));
        PutVarint(dir, blocks_.size());
        for (const BlockInfo& b : blocks_) {
            PutRaw(dir, b.offset);
            PutRaw(dir, b.drawBytes);
            PutRaw(dir, b.placeBytes);
            PutRaw(dir, b.rows);
            PutRaw(dir, b.drawChecksum);
            PutRaw(dir, b.placeChecksum);
            PutRaw(dir, b.minStart);
            PutRaw(dir, b.maxEnd);
            PutRaw(dir, b.minName);
            PutRaw(dir, b.maxName);
            PutRaw(dir, b.summaryBytes);
            PutRaw(dir, b.summaryChecksum);
            PutRaw(dir, b.summaryShift);
            dir.push_back(b.wholeKept ? 1 : 0);
            if (b.wholeKept) {
                PutRaw(dir, b.wholeMask);
                PutRaw(dir, b.wholeBlack);
                PutRaw(dir, b.wholeColour);
            }
        }
        const std::uint64_t dirSize = dir.size();
        const std::uint64_t dirSum = platform::Checksum64(dir.data(), dir.size());
        PutRaw(dir, dirSize);
        PutRaw(dir, dirSum);
        dir.append(kClosing, sizeof kClosing);
        written_ += dir.size();
        if (written_ > limit_)
            return false;
        sink_.Write(dir);
        return true;
    }

  private:
    std::int32_t Integer(std::string_view field, const char* readableEnd) const {
        std::int32_t v;
        if (text::detail::QuickIntegerAt(field, readableEnd, v))
            return v;
        return text::IntegerOr(field, 0);
    }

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

    bool FreqHeader(const std::string& header) {
        int j = 0;
        bool ok = true;
        text::ForEachField(header, text::kTab, [&](std::string_view f) {
            ++j;
            if (j == 1) {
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

    bool Flush() {
        const std::size_t n = rows_.name.size();
        BlockInfo info;
        info.rows = static_cast<std::uint32_t>(n);
        // The bounds hold every row whole, also one whose end lies before its start (a listing
        // lists such a row where either end falls in the range).
        info.minStart = std::min(rows_.start[0], rows_.end[0]);
        info.maxEnd = std::max(rows_.start[0], rows_.end[0]);
        info.minName = info.maxName = rows_.name[0];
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
        std::string values;
        if (kind_ == map::TrackKind::Graph)
            PutValues(values, rows_.value, distinct_);
        else
            PutRuns(values, rows_.colour);
        const int ws = WidthFor(widestStart);
        const int we = WidthFor(widestEnd);
        std::string& block = block_;
        block.clear();
        block.push_back(static_cast<char>(ws));
        block.push_back(static_cast<char>(we));
        PutRaw(block, static_cast<std::uint32_t>(names.size()));
        PutRaw(block, static_cast<std::uint32_t>(values.size()));
        block += names;
        block += values;
        previous = 0;
        for (std::size_t i = 0; i < n; ++i) {
            PutFixed(block, Zigzag(rows_.start[i] - previous), ws);
            previous = rows_.start[i];
        }
        for (std::size_t i = 0; i < n; ++i)
            PutFixed(block, Zigzag(std::int64_t{rows_.end[i]} - rows_.start[i]), we);
        info.drawBytes = static_cast<std::uint32_t>(block.size());
        info.drawChecksum = platform::Checksum64(block.data(), block.size());
        std::uint64_t at = 0;
        for (std::size_t i = 0; i < n; ++i) {
            PutVarint(block, rows_.offset[i] - at);
            PutVarint(block, rows_.length[i]);
            at = rows_.offset[i];
        }
        info.placeBytes = static_cast<std::uint32_t>(block.size() - info.drawBytes);
        info.placeChecksum = platform::Checksum64(block.data() + info.drawBytes, info.placeBytes);
        // The summary, at most a quarter of the block: its levels, then for a graph its row
        // groups; and what the whole block paints inside one column, for the directory.
        std::string summary;
        if (PaintRows()) {
            Whole(info);
            const std::string groups =
                kind_ == map::TrackKind::Graph
                    ? summary::Groups(std::string_view(block).substr(0, info.drawBytes), n,
                                      rows_.start.data())
                    : std::string();
            if (groups.size() < block.size() / 4) {
                summary = Summary(block.size() / 4 - groups.size());
                if (!summary.empty())
                    summary += groups;
            }
        }
        info.summaryBytes = static_cast<std::uint32_t>(summary.size());
        info.summaryChecksum = platform::Checksum64(summary.data(), summary.size());
        // The finest level's shift: the first level's, after the level count.
        info.summaryShift = summary.size() >= 2 ? static_cast<std::uint8_t>(summary[1]) : 0;
        block += summary;
        info.offset = written_;
        written_ += block.size();
        if (written_ > limit_)
            return false;
        sink_.Write(block);
        blocks_.push_back(info);
        rowCount_ += n;
        rows_.Clear();
        return true;
    }

    // What each pending row paints, into paints_; false when the rows keep no summary (a graph
    // without a range to draw).
    bool PaintRows() {
        const std::size_t n = rows_.name.size();
        const bool graph = kind_ == map::TrackKind::Graph;
        if (graph && !scale_)
            return false;
        paints_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            summary::RowPaint& p = paints_[i];
            if (!graph) {
                p.colour = rows_.colour[i];
                continue;
            }
            const Value& v = rows_.value[i];
            GraphLevel level;
            if (v.exact) {
                p.drawn = ExactGraphLevel(v.number, *scale_, level);
            } else {
                text::detail::QuickDecimalParts parts;
                parts.mantissa = v.mantissa;
                parts.fraction = v.fraction;
                parts.negative = v.negative;
                p.drawn = QuickGraphLevel(parts, *scale_, level) ||
                          ExactGraphLevel(text::detail::QuickDecimalValue(parts), *scale_, level);
            }
            p.rise = level.height + 1;
            p.black = level.clipped;
        }
        return true;
    }

    // What the pending rows paint when they all lie in one column (BlockInfo::wholeKept): the
    // last colour at each level reached, or the last marker's colour. Left out when the rows are
    // of several names, one ends before it starts, or a graph level lies outside the masks.
    void Whole(BlockInfo& info) const {
        const std::size_t n = rows_.name.size();
        const bool graph = kind_ == map::TrackKind::Graph;
        if (info.minName != info.maxName)
            return;
        for (std::size_t i = 0; i < n; ++i) {
            if (rows_.start[i] > rows_.end[i])
                return;
            const summary::RowPaint& p = paints_[i];
            if (!graph) {
                info.wholeColour = p.colour;
                continue;
            }
            if (!p.drawn)
                continue;
            if (p.rise < summary::kMaskLow || p.rise >= summary::kMaskLow + 64)
                return;
            const std::uint64_t bit = std::uint64_t{1} << (p.rise - summary::kMaskLow);
            info.wholeMask |= bit;
            info.wholeBlack = p.black ? info.wholeBlack | bit : info.wholeBlack & ~bit;
        }
        info.wholeKept = true;
    }

    // The summary of the pending rows, whose paints_ are made, in at most limit bytes (empty:
    // none).
    std::string Summary(std::size_t limit) {
        const std::size_t n = rows_.name.size();
        const bool graph = kind_ == map::TrackKind::Graph;
        summary::BlockRows rows;
        rows.name = rows_.name.data();
        rows.start = rows_.start.data();
        rows.end = rows_.end.data();
        rows.paint = paints_.data();
        rows.rows = n;
        rows.graph = graph;
        return summary::Build(rows, summaryRows_, limit);
    }

    map::TrackKind kind_;
    char separator_;
    Sink& sink_;
    std::uint64_t limit_;
    std::size_t summaryRows_;
    std::optional<GraphScale> scale_;
    std::vector<summary::RowPaint> paints_;
    std::uint64_t written_ = 0;
    std::uint64_t rowCount_ = 0;
    Pending rows_;
    std::string block_;
    DistinctValues distinct_;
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
           const platform::FileIdentity& identity, std::int64_t madeNs, std::uint64_t contentSample,
           long double graphMin, long double graphMax, std::uint64_t sizeLimit, Sink& sink,
           const std::atomic<bool>* stop, std::size_t summaryRows) {
    if (kind == map::TrackKind::Unknown)
        return false;
    Builder builder(kind, separator, sink, sizeLimit, graphMin, graphMax, summaryRows);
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
        read = chunks.Offset() + lines.size();
    }
    // What was read is the whole file it was made from (less a byte-order mark).
    if (read > identity.size)
        return false;
    return builder.Finish(identity, madeNs, contentSample, graphMin, graphMax);
}

}  // namespace corvane::tracks::record
