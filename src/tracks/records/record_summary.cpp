// Making and reading the summaries of record blocks (see record_summary_internal.h).

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/file_cache.h"
#include "tracks/records/record_internal.h"

#include "tracks/records/record_format_internal.h"
#include "tracks/records/record_summary_internal.h"

namespace corvane::tracks::record::summary {

using namespace format;

namespace {

// The bin of nucleotide p at shift: floor(p / 2^shift).
std::int64_t BinOf(std::int32_t p, int shift) {
    // Widening to 64 bits before the arithmetic shift floors negative positions too: p = 17 at
    // shift 4 is bin 1, and p = -1 is bin -1 rather than 0. So a bin always covers 2^shift
    // consecutive nucleotides.
    return std::int64_t{p} >> shift;
}

// What a bin item being gathered paints.
struct OpenBin {
    // rows counts every row merged into the item, drawn or not. first is the row it opens at,
    // where its offset goes in starts. mask and black hold rises kMaskLow to kMaskLow + 63 as
    // bits, and extras holds the other rises with their black flags.
    std::uint32_t name = 0;
    std::int64_t bin = 0;
    std::uint32_t rows = 0;
    std::size_t first = 0;  // its first row
    std::uint64_t mask = 0;
    std::uint64_t black = 0;
    std::vector<std::pair<std::int64_t, bool>> extras;
    std::uint32_t colour = 0;

    // Merges one more row. A marker bin keeps only the colour of its last row. A graph bin adds
    // each drawn row's rise once, the black flag of a rise being that of the last row reaching it,
    // so the bin paints as its rows painted in order would leave it.
    void Take(const RowPaint& p, bool graph) {
        ++rows;
        if (!graph) {
            colour = p.colour;
            return;
        }
        if (!p.drawn)
            return;
        if (p.rise >= kMaskLow && p.rise < kMaskLow + 64) {
            const std::uint64_t bit = std::uint64_t{1} << (p.rise - kMaskLow);
            mask |= bit;
            // For example, a black row at rise kMaskLow + 3 followed by a plain one at the same
            // rise leaves bit 3 set in mask and clear in black.
            black = p.black ? black | bit : black & ~bit;
            return;
        }
        // Rises outside the 64-bit window are searched for one by one; a repeated rise only
        // updates its flag, so extras holds each rise once.
        for (auto& e : extras) {
            if (e.first == p.rise) {
                e.second = p.black;
                return;
            }
        }
        extras.emplace_back(p.rise, p.black);
    }
};

// Writes one level of rows at shift into out; starts[r] is set to the byte offset of the item
// beginning at row r. finer (when not null) gives the offsets of the level below.
std::uint64_t PutLevel(const BlockRows& rows, int shift, const std::vector<std::uint32_t>* finer,
                       std::string& out, std::vector<std::uint32_t>& starts) {
    // Rows that follow one another with one name, and with start and end in one bin, become a
    // single bin item; every other row becomes a row item. Each item's first varint is the name
    // shifted left, its low bit 0 for a bin and 1 for a row, which ItemReader::Next reads back.
    // Only rows that open an item get their entry in starts; the others keep whatever was there.
    std::uint64_t items = 0;
    OpenBin open;
    bool isOpen = false;
    const auto close = [&] {
        if (!isOpen)
            return;
        starts[open.first] = static_cast<std::uint32_t>(out.size());
        PutVarint(out, std::uint64_t{open.name} << 1);
        PutVarint(out, open.rows);
        PutVarint(out, Zigzag(open.bin));
        // The row that opens this bin also opens an item at the finer level: rows sharing a finer
        // bin share this coarser one, and would have merged here too. Its offset is what a reader
        // follows to descend.
        if (finer != nullptr)
            PutVarint(out, (*finer)[open.first]);
        if (rows.graph) {
            // ItemReader::Next turns each mask by 32 again, which restores it, since two half
            // turns of a 64-bit word cancel.
            PutVarint(out, std::rotl(open.mask, 32));
            PutVarint(out, std::rotl(open.black, 32));
            PutVarint(out, open.extras.size());
            for (const auto& e : open.extras) {
                PutVarint(out, Zigzag(e.first));
                out.push_back(e.second ? 1 : 0);
            }
        } else {
            PutVarint(out, open.colour);
        }
        ++items;
        isOpen = false;
    };
    for (std::size_t i = 0; i < rows.rows; ++i) {
        const std::int32_t s = rows.start[i];
        const std::int32_t e = rows.end[i];
        const RowPaint& p = rows.paint[i];
        // A row with its start after its end never joins a bin; it is kept as a row item with a
        // negative length.
        if (s <= e && BinOf(s, shift) == BinOf(e, shift)) {
            const std::int64_t bin = BinOf(s, shift);
            // Only the item still open can take the row. A row of another name or bin in between
            // closes it, so one bin may appear as several items, in row order.
            if (isOpen && open.name == rows.name[i] && open.bin == bin) {
                open.Take(p, rows.graph);
                continue;
            }
            close();
            open.name = rows.name[i];
            open.bin = bin;
            open.rows = 0;
            open.first = i;
            open.mask = 0;
            open.black = 0;
            open.extras.clear();
            open.Take(p, rows.graph);
            isOpen = true;
            continue;
        }
        close();
        starts[i] = static_cast<std::uint32_t>(out.size());
        PutVarint(out, (std::uint64_t{rows.name[i]} << 1) | 1);
        PutVarint(out, Zigzag(s));
        // The length is taken in 64 bits, so e = INT32_MAX and s = INT32_MIN give 2^32 - 1 without
        // overflow; zigzag keeps a negative length short.
        PutVarint(out, Zigzag(std::int64_t{e} - s));
        if (rows.graph) {
            // Flags byte: 0 not drawn, 1 drawn, 2 drawn black. The rise follows only for drawn
            // rows, as the reader expects.
            out.push_back(static_cast<char>(!p.drawn ? 0 : p.black ? 2 : 1));
            if (p.drawn)
                PutVarint(out, Zigzag(p.rise));
        } else {
            PutVarint(out, p.colour);
        }
        ++items;
    }
    close();
    return items;
}

}  // namespace

// Returns an empty string when there are no rows, when no row has its start at or before its end,
// or when not even the coarsest level fits in limit; the block then has no summary.
std::string Build(const BlockRows& rows, std::size_t rowsPerBin, std::size_t limit) {
    if (rows.rows == 0)
        return {};
    // The span of the rows that may fit a bin, and the finest bin that holds about rowsPerBin
    // of them where they lie evenly.
    std::int64_t lo = std::numeric_limits<std::int64_t>::max();
    std::int64_t hi = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = 0; i < rows.rows; ++i) {
        if (rows.start[i] > rows.end[i])
            continue;
        lo = std::min<std::int64_t>(lo, rows.start[i]);
        hi = std::max<std::int64_t>(hi, rows.end[i]);
    }
    if (lo > hi)
        return {};
    // Example: rows spanning 1,000,000 nucleotides, with rowsPerBin 16 and 4000 rows, give grain
    // 4000 and first shift 12, since bit_width(3999) is 12 and 4096 is the first power of two of
    // at least 4000. A grain of 1 gives shift 0.
    const auto span = static_cast<std::uint64_t>(hi - lo + 1);
    const std::uint64_t grain =
        std::max<std::uint64_t>(1, span * std::max<std::size_t>(rowsPerBin, 1) / rows.rows);
    int first = static_cast<int>(std::bit_width(grain - 1));  // 2^first >= grain
    // Levels go from first upward by kLevelStep, with at most kMaxLevels of them and no shift
    // above 32. They stop at the first level whose bin is as wide as the whole span.
    std::vector<int> shifts;
    for (int shift = first; shift <= 32 && static_cast<int>(shifts.size()) < kMaxLevels;
         shift += kLevelStep) {
        shifts.push_back(shift);
        if ((std::uint64_t{1} << shift) >= span)
            break;
    }
    // Levels from `from` on, the one at `from` the finest (its bin items keep no finer offset).
    std::vector<std::string> bytes(shifts.size());
    std::vector<std::uint64_t> items(shifts.size());
    std::vector<std::uint32_t> finer(rows.rows);
    std::vector<std::uint32_t> starts(rows.rows);
    // make(from) rewrites every level from `from` on. After each level the starts it wrote are
    // swapped into finer, so the next coarser level points its bin items into the level just
    // written.
    const auto make = [&](std::size_t from) {
        for (std::size_t l = from; l < shifts.size(); ++l) {
            bytes[l].clear();
            items[l] = PutLevel(rows, shifts[l], l == from ? nullptr : &finer, bytes[l], starts);
            finer.swap(starts);
        }
    };
    // An upper bound of the finished size: one count byte, then per level its shift byte, two
    // varints counted at ten bytes each (the most a 64-bit varint takes), and its items.
    const auto size = [&](std::size_t from) {
        std::size_t total = 1;
        for (std::size_t l = from; l < shifts.size(); ++l)
            total += 1 + 10 + 10 + bytes[l].size();
        return total;
    };
    std::size_t from = 0;
    make(from);
    // When the summary is too large, the finest level is dropped and the rest rebuilt. The new
    // finest must lose its finer offsets, which moves its items and so every offset above it.
    while (from < shifts.size() && size(from) > limit) {
        ++from;
        if (from < shifts.size())
            make(from);
    }
    if (from == shifts.size())
        return {};
    // Layout: the level count; for each level its shift, item count and byte size; then the
    // levels' bytes from finest to coarsest. ReadLevels reads back this order and rejects shifts
    // that do not rise.
    std::string out;
    out.push_back(static_cast<char>(shifts.size() - from));
    for (std::size_t l = from; l < shifts.size(); ++l) {
        out.push_back(static_cast<char>(shifts[l]));
        PutVarint(out, items[l]);
        PutVarint(out, bytes[l].size());
    }
    for (std::size_t l = from; l < shifts.size(); ++l)
        out += bytes[l];
    if (out.size() > limit)
        return {};
    return out;
}

// Fills out with views into summary and sets rest to the bytes after the levels (the row groups,
// in DrawSummaryIn). Returns false on a count of 0 or above kMaxLevels, a shift above 32 or not
// above the previous one, or bytes that run short.
bool ReadLevels(std::string_view summary, std::vector<Level>& out, std::string_view& rest) {
    out.clear();
    Reader r(summary);
    std::uint8_t count;
    if (!r.Raw(count) || count == 0 || count > kMaxLevels)
        return false;
    out.resize(count);
    int previous = -1;
    for (Level& level : out) {
        std::uint8_t shift;
        std::uint64_t size;
        if (!r.Raw(shift) || shift > 32 || shift <= previous || !r.Varint(level.items) ||
            !r.Varint(size))
            return false;
        previous = shift;
        level.shift = shift;
        // Only the size is known here, since all heads come before the first level's bytes; the
        // second pass points each view at its bytes.
        level.bytes = std::string_view(nullptr, static_cast<std::size_t>(size));
    }
    for (Level& level : out) {
        const char* at;
        if (!r.Skip(level.bytes.size(), at))
            return false;
        level.bytes = std::string_view(at, level.bytes.size());
    }
    rest = summary.substr(summary.size() - r.Left());
    return true;
}

// In the part head, byte 0 is the width of each start and byte 1 that of each end, then come the
// names' and values' byte counts as 32-bit numbers. The part runs head, names, values, starts,
// ends, and the ends must finish exactly at drawBytes: 100 rows with 2-byte starts and 1-byte ends
// need drawBytes = startsAt + 200 + 100.
bool ReadPartHead(const char* head, const char* formHead, std::size_t formHeadBytes,
                  std::uint64_t drawBytes, std::size_t rows, PartHead& out) {
    const auto ws = static_cast<std::uint8_t>(head[0]);
    const auto we = static_cast<std::uint8_t>(head[1]);
    std::uint32_t nameBytes;
    std::uint32_t valueBytes;
    std::memcpy(&nameBytes, head + 2, 4);
    std::memcpy(&valueBytes, head + 6, 4);
    const auto validWidth = [](int w) { return w == 1 || w == 2 || w == 4 || w == 8; };
    if (!validWidth(ws) || !validWidth(we) || formHeadBytes < 3)
        return false;
    out.startWidth = ws;
    out.endWidth = we;
    out.valuesAt = PartHead::kBytes + std::uint64_t{nameBytes};
    out.valueBytes = valueBytes;
    out.startsAt = out.valuesAt + valueBytes;
    out.endsAt = out.startsAt + rows * ws;
    if (out.endsAt + rows * we != drawBytes)
        return false;
    const auto* f = reinterpret_cast<const unsigned char*>(formHead);
    out.form = f[0];
    // A plain form head is form, fraction (at most 18) and value width. The values are that head
    // followed by one word of 1, 2, 3, 4 or 8 bytes per row, and nothing more.
    if (out.form == static_cast<int>(ValueForm::Plain)) {
        out.formHead = 3;
        out.fraction = f[1];
        out.valueWidth = f[2];
        if (out.fraction > 18 || !(validWidth(out.valueWidth) || out.valueWidth == 3) ||
            valueBytes != 3 + rows * static_cast<std::uint64_t>(out.valueWidth))
            return false;
        out.valueSliceAt = out.valuesAt + 3;
        return true;
    }
    // A table form head is form, index width (1 or 2) and a 16-bit little-endian table count of at
    // least one. An index of one entry per row ends the values section, and the table lies between
    // the head and that index.
    if (out.form == static_cast<int>(ValueForm::Table)) {
        if (formHeadBytes < 4)
            return false;
        out.formHead = 4;
        out.valueWidth = f[1];
        out.tableCount = f[2] | std::size_t{f[3]} << 8;
        const std::uint64_t index = rows * static_cast<std::uint64_t>(out.valueWidth);
        if ((out.valueWidth != 1 && out.valueWidth != 2) || out.tableCount == 0 ||
            valueBytes < 4 + index)
            return false;
        out.valueSliceAt = out.valuesAt + valueBytes - index;
        return true;
    }
    return false;
}

// Builds the row groups kept after a graph block's summary: the value form (a lone 0 when the
// part's head does not read), the group count, copies of the part's and form's heads, the table's
// checksum for a table, then each group's checksum and the start of its first row. With kGroupRows
// rows per group, the last group holds what is left.
std::string Groups(std::string_view part, std::size_t rows, const std::int32_t* start) {
    std::string out;
    if (part.size() < PartHead::kBytes)
        return out;
    std::uint32_t nameBytes;
    std::memcpy(&nameBytes, part.data() + 2, 4);
    const std::uint64_t valuesAt = PartHead::kBytes + std::uint64_t{nameBytes};
    PartHead head;
    if (valuesAt >= part.size() ||
        !ReadPartHead(part.data(), part.data() + valuesAt,
                      std::min<std::size_t>(4, part.size() - valuesAt), part.size(), rows, head)) {
        out.push_back(0);
        return out;
    }
    out.push_back(static_cast<char>(head.form));
    const std::size_t groups = (rows + kGroupRows - 1) / kGroupRows;
    PutVarint(out, groups);
    // A copy of the part's head and of its value form's head, so that drawing reads neither.
    out.append(part.data(), PartHead::kBytes);
    out.append(part.data() + valuesAt, head.formHead);
    if (head.form == static_cast<int>(ValueForm::Table)) {
        const std::uint64_t tableAt = head.valuesAt + head.formHead;
        PutRaw(out, platform::Checksum64(part.data() + tableAt, head.valueSliceAt - tableAt));
    }
    // ReadGroupHead repeats this chain into headChecksum_. The part head's checksum seeds the form
    // head's, and each group's checksum is seeded with the result, so a group checks out only with
    // the head it was made under.
    const std::uint64_t h0 = platform::Checksum64(
        part.data() + valuesAt, head.formHead, platform::Checksum64(part.data(), PartHead::kBytes));
    const auto ws = static_cast<std::size_t>(head.startWidth);
    const auto we = static_cast<std::size_t>(head.endWidth);
    const auto vw = static_cast<std::size_t>(head.valueWidth);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t from = g * kGroupRows;
        const std::size_t n = std::min(rows, from + kGroupRows) - from;
        std::uint64_t h = platform::Checksum64(part.data() + head.startsAt + from * ws, n * ws, h0);
        h = platform::Checksum64(part.data() + head.endsAt + from * we, n * we, h);
        h = platform::Checksum64(part.data() + head.valueSliceAt + from * vw, n * vw, h);
        PutRaw(out, h);
        // Starts are stored as differences from the row before. Keeping each group's first start
        // lets DecodeGroup decode one group without the groups before it.
        PutVarint(out, Zigzag(start[from]));
    }
    return out;
}

// Little-endian base-128: seven bits per byte, lowest first, a set top bit meaning more bytes
// follow. Returns false when the bytes end first, or when ten bytes all carry the top bit. Bits of
// the tenth byte shifted beyond 64 are lost.
bool ItemReader::Varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at_ >= bytes_.size())
            return false;
        const auto b = static_cast<unsigned char>(bytes_[at_++]);
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return true;
    }
    return false;
}

// Reads one item as PutLevel wrote it, and fails on anything PutLevel would not write: a name
// above 32 bits, a row whose start or end leaves the 32-bit range, a flags byte above 2, a bin of
// no rows, a black bit outside the mask, an extras flag above 1, or a colour above 32 bits.
bool ItemReader::Next(Item& out) {
    std::uint64_t head;
    if (!Varint(head) || (head >> 1) > std::numeric_limits<std::uint32_t>::max())
        return false;
    out.name = static_cast<std::uint32_t>(head >> 1);
    out.row = (head & 1) != 0;
    constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
    if (out.row) {
        std::uint64_t s;
        std::uint64_t d;
        if (!Varint(s) || !Varint(d))
            return false;
        out.rows = 1;
        out.lo = Unzigzag(s);
        const std::int64_t e = out.lo + Unzigzag(d);
        if (out.lo < kInt32Min || out.lo > kInt32Max || e < kInt32Min || e > kInt32Max)
            return false;
        out.hi = e;
        if (graph_) {
            if (at_ >= bytes_.size())
                return false;
            const auto flags = static_cast<unsigned char>(bytes_[at_++]);
            if (flags > 2)
                return false;
            out.drawn = flags != 0;
            out.riseBlack = flags == 2;
            std::uint64_t rise = 0;
            if (out.drawn && !Varint(rise))
                return false;
            out.rise = Unzigzag(rise);
        } else {
            std::uint64_t colour;
            if (!Varint(colour) || colour > std::numeric_limits<std::uint32_t>::max())
                return false;
            out.colour = static_cast<std::uint32_t>(colour);
        }
        return true;
    }
    std::uint64_t rows;
    std::uint64_t bin;
    if (!Varint(rows) || !Varint(bin) || rows == 0 ||
        rows > std::numeric_limits<std::uint32_t>::max())
        return false;
    out.rows = static_cast<std::uint32_t>(rows);
    const std::int64_t b = Unzigzag(bin);
    // Bins of nucleotides of 32-bit numbers.
    if (b < (kInt32Min >> shift_) || b > (kInt32Max >> shift_))
        return false;
    out.lo = b * (std::int64_t{1} << shift_);
    out.hi = out.lo + (std::int64_t{1} << shift_) - 1;
    // Only levels above the finest carry the offset of the finer items.
    if (children_ && !Varint(out.child))
        return false;
    if (graph_) {
        std::uint64_t extras;
        if (!Varint(out.mask) || !Varint(out.black))
            return false;
        out.mask = std::rotl(out.mask, 32);
        out.black = std::rotl(out.black, 32);
        // Each extra takes at least two bytes, so a count above the bytes left is rejected before
        // any extra is gathered.
        if ((out.black & ~out.mask) != 0 || !Varint(extras) || extras > bytes_.size() - at_)
            return false;
        out.extras.clear();
        for (std::uint64_t k = 0; k < extras; ++k) {
            std::uint64_t rise;
            if (!Varint(rise) || at_ >= bytes_.size())
                return false;
            const auto black = static_cast<unsigned char>(bytes_[at_++]);
            if (black > 1)
                return false;
            out.extras.emplace_back(Unzigzag(rise), black == 1);
        }
    } else {
        std::uint64_t colour;
        if (!Varint(colour) || colour > std::numeric_limits<std::uint32_t>::max())
            return false;
        out.colour = static_cast<std::uint32_t>(colour);
    }
    return true;
}

}  // namespace corvane::tracks::record::summary
