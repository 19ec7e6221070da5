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
#include "tracks/rows.h"
#include "tracks/tracks.h"

namespace corvane::tracks::record {

namespace {

constexpr char kClosing[8] = {'C', 'V', 'T', 'R', 'E', 'C', '0', '1'};
constexpr std::uint32_t kByteOrder = 0x01020304;
// More distinct names or colour texts than these make no record: the tables are held in memory
// and looked up at every draw.
constexpr std::size_t kMaxNames = std::size_t{1} << 20;
constexpr std::size_t kMaxTexts = std::size_t{1} << 16;

// ---- encoding ----------------------------------------------------------------------------------

void PutVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
template <typename T>
void PutRaw(std::string& out, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out.append(bytes, sizeof(T));
}
void PutLongDouble(std::string& out, long double v) {
    // Only the value's bytes are written, the padding is zero: equal values give equal bytes.
    char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v, std::numeric_limits<long double>::digits == 64 ? 10 : sizeof v);
    out.append(bytes, sizeof bytes);
}
void PutText(std::string& out, std::string_view text) {
    PutVarint(out, text.size());
    out.append(text);
}
std::uint64_t Zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t Unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
int WidthFor(std::uint64_t largest) {
    if (largest <= 0xFF)
        return 1;
    if (largest <= 0xFFFF)
        return 2;
    if (largest <= 0xFFFFFFFF)
        return 4;
    return 8;
}
void PutFixed(std::string& out, std::uint64_t v, int width) {
    char bytes[8];
    std::memcpy(bytes, &v, 8);  // little-endian host (checked by the directory's byte order)
    out.append(bytes, static_cast<std::size_t>(width));
}

// Reads what the Put functions wrote; every read fails cleanly at the end of the bytes.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    bool Varint(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_)
                return false;
            const auto b = static_cast<unsigned char>(*p_++);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }
    template <typename T>
    bool Raw(T& v) {
        if (static_cast<std::size_t>(end_ - p_) < sizeof(T))
            return false;
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return true;
    }
    bool LongDouble(long double& v) {
        if (static_cast<std::size_t>(end_ - p_) < sizeof(long double))
            return false;
        v = 0;
        std::memcpy(&v, p_, std::numeric_limits<long double>::digits == 64 ? 10 : sizeof v);
        p_ += sizeof(long double);
        return true;
    }
    bool Text(std::string& v) {
        std::uint64_t n;
        if (!Varint(n) || n > static_cast<std::uint64_t>(end_ - p_))
            return false;
        v.assign(p_, static_cast<std::size_t>(n));
        p_ += n;
        return true;
    }
    bool Skip(std::size_t n, const char*& at) {
        if (n > static_cast<std::size_t>(end_ - p_))
            return false;
        at = p_;
        p_ += n;
        return true;
    }
    bool AtEnd() const { return p_ == end_; }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }

  private:
    const char* p_;
    const char* end_;
};

// ---- building ----------------------------------------------------------------------------------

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

class Builder {
  public:
    Builder(map::TrackKind kind, char separator, Sink& sink, std::uint64_t limit)
        : kind_(kind), separator_(separator), sink_(sink), limit_(limit) {
        classColours_.fill(kWhite);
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

    bool Finish(const platform::FileIdentity& identity, std::int64_t madeNs, long double graphMin,
                long double graphMax) {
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
        info.minStart = rows_.start[0];
        info.maxEnd = rows_.end[0];
        info.minName = info.maxName = rows_.name[0];
        std::uint64_t widestStart = 0;
        std::uint64_t widestEnd = 0;
        std::int64_t previous = 0;
        for (std::size_t i = 0; i < n; ++i) {
            info.minStart = std::min(info.minStart, rows_.start[i]);
            info.maxEnd = std::max(info.maxEnd, rows_.end[i]);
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
        for (std::size_t i = 0; i < n; ++i) {
            PutVarint(places, rows_.offset[i] - at);
            PutVarint(places, rows_.length[i]);
            at = rows_.offset[i];
        }
        const int ws = WidthFor(widestStart);
        const int we = WidthFor(widestEnd);
        std::string& block = block_;
        block.clear();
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
    return builder.Finish(identity, madeNs, graphMin, graphMax);
}

std::optional<Directory> ReadDirectory(const platform::FileCache::Entry& blob) {
    constexpr std::size_t kTail = 8 + 8 + sizeof kClosing;
    if (blob.Size() < kTail)
        return std::nullopt;
    char tail[kTail];
    if (!blob.ReadAt(blob.Size() - kTail, tail, kTail) ||
        std::memcmp(tail + 16, kClosing, sizeof kClosing) != 0)
        return std::nullopt;
    std::uint64_t dirSize;
    std::uint64_t dirSum;
    std::memcpy(&dirSize, tail, 8);
    std::memcpy(&dirSum, tail + 8, 8);
    if (dirSize > blob.Size() - kTail)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(dirSize), '\0');
    if (!blob.ReadAt(blob.Size() - kTail - dirSize, bytes.data(), bytes.size()) ||
        platform::Checksum64(bytes.data(), bytes.size()) != dirSum)
        return std::nullopt;
    const std::uint64_t blocksEnd = blob.Size() - kTail - dirSize;

    Reader r(bytes);
    Directory d;
    std::uint32_t order;
    std::uint8_t kind;
    std::uint8_t longDouble;
    std::uint64_t count;
    if (!r.Raw(order) || order != kByteOrder || !r.Raw(kind) || !r.Raw(d.separator) ||
        !r.Raw(longDouble) || longDouble != sizeof(long double) || !r.Raw(d.identity.device) ||
        !r.Raw(d.identity.inode) || !r.Raw(d.identity.size) || !r.Raw(d.identity.mtimeNs) ||
        !r.Raw(d.identity.ctimeNs) || !r.Raw(d.madeNs) || !r.Raw(d.rows) || !r.Varint(count) ||
        count > kMaxNames)
        return std::nullopt;
    if (kind > static_cast<std::uint8_t>(map::TrackKind::Graph))
        return std::nullopt;
    d.kind = static_cast<map::TrackKind>(kind);
    d.names.resize(static_cast<std::size_t>(count));
    for (std::string& n : d.names) {
        if (!r.Text(n))
            return std::nullopt;
    }
    if (!r.Varint(count) || count > kMaxTexts)
        return std::nullopt;
    d.colourTexts.resize(static_cast<std::size_t>(count));
    for (std::string& t : d.colourTexts) {
        if (!r.Text(t))
            return std::nullopt;
    }
    if (!r.Raw(d.graphColour) || !r.LongDouble(d.graphMin) || !r.LongDouble(d.graphMax) ||
        !r.Varint(count) || count > bytes.size())
        return std::nullopt;
    if (d.graphColour >= kFirstText + d.colourTexts.size())
        return std::nullopt;
    d.blocks.resize(static_cast<std::size_t>(count));
    std::uint64_t rows = 0;
    for (BlockInfo& b : d.blocks) {
        if (!r.Raw(b.offset) || !r.Raw(b.bytes) || !r.Raw(b.rows) || !r.Raw(b.checksum) ||
            !r.Raw(b.minStart) || !r.Raw(b.maxEnd) || !r.Raw(b.minName) || !r.Raw(b.maxName))
            return std::nullopt;
        if (b.offset > blocksEnd || b.bytes > blocksEnd - b.offset || b.rows == 0 ||
            b.rows > kBlockRows || b.minName > b.maxName || b.maxName >= d.names.size())
            return std::nullopt;
        rows += b.rows;
    }
    if (!r.AtEnd() || rows != d.rows)
        return std::nullopt;
    return d;
}

bool NextValue(std::string_view& values, Value& out) {
    if (values.empty())
        return false;
    const auto flags = static_cast<std::uint8_t>(values.front());
    out.fraction = flags & 0x1F;
    out.negative = (flags & 0x20) != 0;
    out.exact = (flags & 0x40) != 0;
    if (out.fraction > 18)
        return false;
    if (!out.exact && values.size() >= 2 && (values[1] & 0x80) == 0) {
        // The common case: a mantissa below 128.
        out.mantissa = static_cast<std::uint8_t>(values[1]);
        values.remove_prefix(2);
        return true;
    }
    Reader r(values.substr(1));
    const bool ok = out.exact ? r.LongDouble(out.number) : r.Varint(out.mantissa);
    values.remove_prefix(values.size() - r.Left());
    return ok;
}

namespace {

// Expands runs into out (rows values); false when they do not add up to rows.
bool ReadRuns(std::string_view bytes, std::size_t rows, std::uint64_t limit,
              std::vector<std::uint32_t>& out) {
    out.clear();
    Reader r(bytes);
    while (!r.AtEnd()) {
        std::uint64_t value;
        std::uint64_t run;
        if (!r.Varint(value) || !r.Varint(run) || value >= limit || run > rows - out.size())
            return false;
        out.insert(out.end(), static_cast<std::size_t>(run), static_cast<std::uint32_t>(value));
    }
    return out.size() == rows;
}

template <int Width>
std::uint64_t Fixed(const char* p) {
    if constexpr (Width == 1) {
        return static_cast<unsigned char>(*p);
    } else {
        std::conditional_t<Width == 2, std::uint16_t,
                           std::conditional_t<Width == 4, std::uint32_t, std::uint64_t>>
            v;
        std::memcpy(&v, p, Width);
        return v;
    }
}

template <int Width>
void Starts(const char* p, std::size_t rows, std::int32_t* out) {
    std::int64_t s = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        s += Unzigzag(Fixed<Width>(p + i * Width));
        out[i] = static_cast<std::int32_t>(s);
    }
}

template <int Width>
void Ends(const char* p, std::size_t rows, const std::int32_t* starts, std::int32_t* out) {
    for (std::size_t i = 0; i < rows; ++i)
        out[i] = static_cast<std::int32_t>(starts[i] + Unzigzag(Fixed<Width>(p + i * Width)));
}

}  // namespace

bool DecodeBlock(std::string_view bytes, const BlockInfo& info, map::TrackKind kind,
                 std::uint64_t colourCodes, bool withPlaces, Columns& out) {
    const std::size_t n = info.rows;
    out.rows = n;
    Reader r(bytes);
    std::uint8_t ws;
    std::uint8_t we;
    std::uint32_t nameBytes;
    std::uint32_t colourBytes;
    std::uint32_t placeBytes;
    std::uint64_t firstOffset;
    if (!r.Raw(ws) || !r.Raw(we) || !r.Raw(nameBytes) || !r.Raw(colourBytes) ||
        !r.Raw(placeBytes) || !r.Raw(firstOffset))
        return false;
    const auto validWidth = [](std::uint8_t w) { return w == 1 || w == 2 || w == 4 || w == 8; };
    const char* names;
    const char* colours;
    const char* starts;
    const char* ends;
    const char* places;
    if (!validWidth(ws) || !validWidth(we) || !r.Skip(nameBytes, names) ||
        !r.Skip(colourBytes, colours) || !r.Skip(n * ws, starts) || !r.Skip(n * we, ends) ||
        !r.Skip(placeBytes, places) || !r.AtEnd())
        return false;
    if (!ReadRuns(std::string_view(names, nameBytes), n, std::uint64_t{info.maxName} + 1, out.name))
        return false;
    out.start.resize(n);
    out.end.resize(n);
    switch (ws) {
        case 1:
            Starts<1>(starts, n, out.start.data());
            break;
        case 2:
            Starts<2>(starts, n, out.start.data());
            break;
        case 4:
            Starts<4>(starts, n, out.start.data());
            break;
        default:
            Starts<8>(starts, n, out.start.data());
            break;
    }
    switch (we) {
        case 1:
            Ends<1>(ends, n, out.start.data(), out.end.data());
            break;
        case 2:
            Ends<2>(ends, n, out.start.data(), out.end.data());
            break;
        case 4:
            Ends<4>(ends, n, out.start.data(), out.end.data());
            break;
        default:
            Ends<8>(ends, n, out.start.data(), out.end.data());
            break;
    }
    if (kind == map::TrackKind::Graph) {
        out.values = std::string_view(colours, colourBytes);
    } else if (!ReadRuns(std::string_view(colours, colourBytes), n, colourCodes, out.colour)) {
        return false;
    }
    if (withPlaces) {
        out.offset.resize(n);
        out.length.resize(n);
        Reader p(std::string_view(places, placeBytes));
        std::uint64_t at = 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t delta;
            std::uint64_t length;
            if (!p.Varint(delta) || !p.Varint(length) || length > UINT32_MAX)
                return false;
            at += delta;
            out.offset[i] = at;
            out.length[i] = static_cast<std::uint32_t>(length);
        }
        if (!p.AtEnd() || (n > 0 && out.offset[0] != firstOffset))
            return false;
    }
    return true;
}

}  // namespace corvane::tracks::record
