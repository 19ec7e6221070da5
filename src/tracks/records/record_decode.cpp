// Reading track records: the directory and the blocks (see record_internal.h).

#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tracks/records/record_format_internal.h"
#include "tracks/records/record_internal.h"

namespace corvane::tracks::record {

using namespace format;

// Returns a checksum of the source's size and a sample of its bytes, or nothing when a read
// throws. A file of at most kWholeSample bytes is summed whole; a larger one is summed in
// kSamplePages pieces of kSamplePage bytes, so the cost stays bounded however large the file is.
std::optional<std::uint64_t> SampleContent(const platform::ByteSource& source) {
    const std::uint64_t size = source.Size();
    // The pieces read: the whole file, or kSamplePages pages from the first to the last.
    std::uint64_t pieces = 1;
    std::uint64_t piece = size;
    if (size > kWholeSample) {
        pieces = kSamplePages;
        piece = kSamplePage;
    }
    std::string buffer(static_cast<std::size_t>(piece), '\0');
    // The sum starts from the size, so the size enters the result along with the sampled bytes.
    std::uint64_t sum = size;
    try {
        for (std::uint64_t i = 0; i < pieces; ++i) {
            // Evenly spread, on page boundaries (a write through a mapping dirties whole pages).
            std::uint64_t at = pieces == 1 ? 0 : (size - piece) / (pieces - 1) * i;
            // Dividing before multiplying keeps at no greater than size - piece, so a piece never
            // runs past the end. For instance, with 3 pieces of 4096 bytes in a 41060-byte file,
            // the middle piece's 18482 rounds down to 16384.
            at -= at % kSamplePage;
            // Rounding down would leave the file's tail unsampled. The last piece is therefore
            // pinned to end exactly at size (36964 in that example), which need not be a page
            // boundary.
            if (i + 1 == pieces && pieces > 1)
                at = size - piece;
            std::size_t got = 0;
            // ReadAt may return fewer bytes than asked, so the loop keeps reading. It stops at 0,
            // so a source shorter than its reported size sums only the bytes it gave.
            while (got < buffer.size()) {
                const std::size_t n =
                    source.ReadAt(at + got, buffer.data() + got, buffer.size() - got);
                if (n == 0)
                    break;
                got += n;
            }
            // Each piece's sum seeds the next, so every piece read feeds the final value.
            sum = platform::Checksum64(buffer.data(), got, sum);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return sum;
}

// Parses the directory from the blob's end. The last kTail bytes hold the directory's size, its
// checksum and the kClosing mark; the directory lies just before them, and the blocks fill
// everything before it. Any short read, wrong mark, checksum mismatch, out-of-range field or
// leftover byte yields nothing rather than a partial Directory.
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
    // Size and checksum are copied in native byte order; the kByteOrder check below refuses a
    // directory whose order differs.
    std::memcpy(&dirSize, tail, 8);
    std::memcpy(&dirSum, tail + 8, 8);
    // Checked before the subtraction below, so that subtraction cannot wrap.
    if (dirSize > blob.Size() - kTail)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(dirSize), '\0');
    // The checksum is compared before any field is parsed.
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
    // Fields must appear in exactly this order. Long doubles are stored raw, so a record made
    // where long double has another size is refused.
    if (!r.Raw(order) || order != kByteOrder || !r.Raw(kind) || !r.Raw(d.separator) ||
        !r.Raw(longDouble) || longDouble != sizeof(long double) || !r.Raw(d.identity.device) ||
        !r.Raw(d.identity.inode) || !r.Raw(d.identity.size) || !r.Raw(d.identity.mtimeNs) ||
        !r.Raw(d.identity.ctimeNs) || !r.Raw(d.madeNs) || !r.Raw(d.contentSample) ||
        !r.Raw(d.rows) || !r.Varint(count) || count > kMaxNames)
        return std::nullopt;
    // Rejected before the cast, so d.kind never holds a value above Graph.
    if (kind > static_cast<std::uint8_t>(map::TrackKind::Graph))
        return std::nullopt;
    d.kind = static_cast<map::TrackKind>(kind);
    d.names.resize(static_cast<std::size_t>(count));
    for (std::string& n : d.names) {
        if (!r.Text(n))
            return std::nullopt;
    }
    // Colour texts are bounded by kMaxTexts, as names are by kMaxNames, so a damaged count cannot
    // force a huge resize.
    if (!r.Varint(count) || count > kMaxTexts)
        return std::nullopt;
    d.colourTexts.resize(static_cast<std::size_t>(count));
    for (std::string& t : d.colourTexts) {
        if (!r.Text(t))
            return std::nullopt;
    }
    // Each block entry takes many bytes, so a block count above the directory's own size cannot be
    // genuine; bounding it there caps the resize below.
    if (!r.Raw(d.graphColour) || !r.LongDouble(d.graphMin) || !r.LongDouble(d.graphMax) ||
        !r.Raw(d.summaryPitch) || !r.Varint(count) || count > bytes.size())
        return std::nullopt;
    // A colour code is valid only below kFirstText plus the number of colour texts; each block's
    // whole colour is held to the same bound.
    if (d.graphColour >= kFirstText + d.colourTexts.size())
        return std::nullopt;
    d.blocks.resize(static_cast<std::size_t>(count));
    std::uint64_t rows = 0;
    for (BlockInfo& b : d.blocks) {
        if (!r.Raw(b.offset) || !r.Raw(b.drawBytes) || !r.Raw(b.placeBytes) || !r.Raw(b.rows) ||
            !r.Raw(b.drawChecksum) || !r.Raw(b.placeChecksum) || !r.Raw(b.minStart) ||
            !r.Raw(b.maxEnd) || !r.Raw(b.minName) || !r.Raw(b.maxName) || !r.Raw(b.summaryBytes) ||
            !r.Raw(b.summaryChecksum) || !r.Raw(b.summaryShift) || b.summaryShift > 32)
            return std::nullopt;
        // The whole-kept flag must be exactly 0 or 1. When set, a mask, black bits and a colour
        // follow; the black bits must lie within the mask, and the block must hold a single name.
        std::uint8_t whole;
        if (!r.Raw(whole) || whole > 1)
            return std::nullopt;
        b.wholeKept = whole == 1;
        if (b.wholeKept && (!r.Raw(b.wholeMask) || !r.Raw(b.wholeBlack) || !r.Raw(b.wholeColour) ||
                            (b.wholeBlack & ~b.wholeMask) != 0 || b.minName != b.maxName ||
                            b.wholeColour >= kFirstText + d.colourTexts.size()))
            return std::nullopt;
        // offset is checked first so blocksEnd - offset cannot wrap, and the part sizes are added
        // in 64 bits. For example, blocksEnd 1000 with offset 900 allows at most 100 bytes of
        // drawing, places and summary together.
        if (b.offset > blocksEnd ||
            std::uint64_t{b.drawBytes} + b.placeBytes + b.summaryBytes > blocksEnd - b.offset ||
            b.rows == 0 || b.rows > kBlockRows || b.minName > b.maxName ||
            b.maxName >= d.names.size())
            return std::nullopt;
        rows += b.rows;
    }
    // Every directory byte must be consumed and the blocks' rows must add up to the recorded
    // total, so a truncated or padded directory is refused.
    if (!r.AtEnd() || rows != d.rows)
        return std::nullopt;
    return d;
}

// Reads one graph value from the front of values and advances past it. The flags byte holds the
// fraction in its low five bits, the sign in bit 5 and, in bit 6, whether a raw long double
// follows instead of a varint mantissa. For example, 0x23 0x05 gives fraction 3, negative,
// mantissa 5, and consumes two bytes.
bool NextValue(std::string_view& values, Value& out) {
    if (values.empty())
        return false;
    const auto flags = static_cast<std::uint8_t>(values.front());
    out.fraction = flags & 0x1F;
    out.negative = (flags & 0x20) != 0;
    out.exact = (flags & 0x40) != 0;
    // A fraction above 18 is refused with values left unadvanced.
    if (out.fraction > 18)
        return false;
    // A one-byte varint has its top bit clear, so this shortcut yields the same mantissa Varint
    // would, without building a Reader.
    if (!out.exact && values.size() >= 2 && (values[1] & 0x80) == 0) {
        // The common case: a mantissa below 128.
        out.mantissa = static_cast<std::uint8_t>(values[1]);
        values.remove_prefix(2);
        return true;
    }
    Reader r(values.substr(1));
    const bool ok = out.exact ? r.LongDouble(out.number) : r.Varint(out.mantissa);
    // Advances by the bytes the reader used plus the flags byte, and does so even when the read
    // failed.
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
        // Each run is a varint value and a varint length, and value must be below limit. A run may
        // not carry out past rows, so out never exceeds rows and rows - out.size() cannot wrap.
        // Zero-length runs pass, and empty bytes succeed only for zero rows.
        if (!r.Varint(value) || !r.Varint(run) || value >= limit || run > rows - out.size())
            return false;
        out.insert(out.end(), static_cast<std::size_t>(run), static_cast<std::uint32_t>(value));
    }
    // Runs that stop short of rows count as damage too.
    return out.size() == rows;
}

// Reads a Width-byte unsigned number at p in native byte order; memcpy allows p to be unaligned.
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
    // Sums wrap rather than overflow: a record damaged past its checksum decodes to rows that
    // are wrong but harmless, never to undefined arithmetic.
    std::uint64_t s = 0;
    // Each stored number is the Unzigzag'd difference from the previous start, so the starts are a
    // running sum from 0. For example, differences 100, 5 and -3 give starts 100, 105 and 102.
    for (std::size_t i = 0; i < rows; ++i) {
        s += static_cast<std::uint64_t>(Unzigzag(Fixed<Width>(p + i * Width)));
        out[i] = static_cast<std::int32_t>(s);
    }
}

// Each end is its own row's start plus an Unzigzag'd difference, not a running sum. The arithmetic
// is 64-bit unsigned, so it wraps as the starts do; start 105 with difference 20 gives 125.
template <int Width>
void Ends(const char* p, std::size_t rows, const std::int32_t* starts, std::int32_t* out) {
    for (std::size_t i = 0; i < rows; ++i)
        out[i] = static_cast<std::int32_t>(
            static_cast<std::uint64_t>(starts[i]) +
            static_cast<std::uint64_t>(Unzigzag(Fixed<Width>(p + i * Width))));
}

}  // namespace

// Fixes the width at compile time. Any width but 1, 2 or 4 is read as 8; SplitDrawingPart has
// already refused other widths.
void DecodeStarts(const char* p, int width, std::size_t rows, std::int32_t* out) {
    switch (width) {
        case 1:
            Starts<1>(p, rows, out);
            break;
        case 2:
            Starts<2>(p, rows, out);
            break;
        case 4:
            Starts<4>(p, rows, out);
            break;
        default:
            Starts<8>(p, rows, out);
            break;
    }
}

// Same dispatch for ends. Starts must already be decoded, since each end builds on its row's
// start.
void DecodeEnds(const char* p, int width, std::size_t rows, const std::int32_t* starts,
                std::int32_t* out) {
    switch (width) {
        case 1:
            Ends<1>(p, rows, starts, out);
            break;
        case 2:
            Ends<2>(p, rows, starts, out);
            break;
        case 4:
            Ends<4>(p, rows, starts, out);
            break;
        default:
            Ends<8>(p, rows, starts, out);
            break;
    }
}

// Reads a block's drawing part into bytes and, when withPlaces, the places part directly after it.
// Each part is checked against its own checksum; false means a read failed or either sum differs.
bool ReadBlock(const platform::FileCache::Entry& blob, const BlockInfo& info, bool withPlaces,
               std::string& bytes) {
    const std::size_t n = std::size_t{info.drawBytes} + (withPlaces ? info.placeBytes : 0);
    bytes.resize(n);
    return blob.ReadAt(info.offset, bytes.data(), n) &&
           platform::Checksum64(bytes.data(), info.drawBytes) == info.drawChecksum &&
           (!withPlaces || platform::Checksum64(bytes.data() + info.drawBytes, info.placeBytes) ==
                               info.placeChecksum);
}

// The summary lies after the drawing and places parts. A block with zero summary bytes has none
// and gives false before any read.
bool ReadSummary(const platform::FileCache::Entry& blob, const BlockInfo& info,
                 std::string& bytes) {
    bytes.resize(info.summaryBytes);
    return info.summaryBytes != 0 &&
           blob.ReadAt(info.offset + info.drawBytes + info.placeBytes, bytes.data(),
                       bytes.size()) &&
           platform::Checksum64(bytes.data(), bytes.size()) == info.summaryChecksum;
}

// Splits a drawing part laid out as: start width, end width (each 1, 2, 4 or 8), names size and
// values size (32 bits each), the names, the values, then rows starts and rows ends at their
// widths, with nothing after. out's views point into drawing, which must outlive them.
bool SplitDrawingPart(std::string_view drawing, std::size_t rows, DrawingPart& out) {
    Reader r(drawing);
    std::uint8_t ws;
    std::uint8_t we;
    std::uint32_t nameBytes;
    std::uint32_t valueBytes;
    if (!r.Raw(ws) || !r.Raw(we) || !r.Raw(nameBytes) || !r.Raw(valueBytes))
        return false;
    const auto validWidth = [](std::uint8_t w) { return w == 1 || w == 2 || w == 4 || w == 8; };
    const char* names;
    const char* values;
    if (!validWidth(ws) || !validWidth(we) || !r.Skip(nameBytes, names) ||
        !r.Skip(valueBytes, values) || !r.Skip(rows * ws, out.starts) ||
        !r.Skip(rows * we, out.ends) || !r.AtEnd())
        return false;
    out.startWidth = ws;
    out.endWidth = we;
    out.names = std::string_view(names, nameBytes);
    out.values = std::string_view(values, valueBytes);
    return true;
}

// Decodes a block read by ReadBlock into columns: names from their runs, starts and ends, colour
// codes for non-graph tracks and, with withPlaces, each row's offset and length. out.rows is set
// even when decoding fails.
bool DecodeBlock(std::string_view bytes, const BlockInfo& info, map::TrackKind kind,
                 std::uint64_t colourCodes, bool withPlaces, Columns& out) {
    const std::size_t n = info.rows;
    out.rows = n;
    // The size must match exactly what ReadBlock read for the same withPlaces; otherwise places
    // bytes could be taken as drawing bytes.
    if (bytes.size() != std::size_t{info.drawBytes} + (withPlaces ? info.placeBytes : 0))
        return false;
    DrawingPart part;
    if (!SplitDrawingPart(bytes.substr(0, info.drawBytes), n, part))
        return false;
    // maxName + 1 as the limit admits a name equal to maxName, the bound ReadDirectory checked
    // against names.size().
    if (!ReadRuns(part.names, n, std::uint64_t{info.maxName} + 1, out.name))
        return false;
    out.start.resize(n);
    out.end.resize(n);
    DecodeStarts(part.starts, part.startWidth, n, out.start.data());
    DecodeEnds(part.ends, part.endWidth, n, out.start.data(), out.end.data());
    // A graph's values are not colour runs, so out.colour is left untouched for graphs.
    if (kind != map::TrackKind::Graph && !ReadRuns(part.values, n, colourCodes, out.colour))
        return false;
    if (withPlaces) {
        out.offset.resize(n);
        out.length.resize(n);
        Reader p(bytes.substr(info.drawBytes));
        std::uint64_t at = 0;
        // Places are varint pairs. Each offset is the previous one plus a delta, starting from 0,
        // and each length must fit 32 bits; deltas 10, 0 and 7 give offsets 10, 10 and 17.
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t delta;
            std::uint64_t length;
            if (!p.Varint(delta) || !p.Varint(length) || length > UINT32_MAX)
                return false;
            at += delta;
            out.offset[i] = at;
            out.length[i] = static_cast<std::uint32_t>(length);
        }
        // Bytes left after the last row's place are damage.
        if (!p.AtEnd())
            return false;
    }
    return true;
}

}  // namespace corvane::tracks::record
