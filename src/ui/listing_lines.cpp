/*
 * Decides how the listing box shows one line of bytes and where its characters sit on the box's
 * fixed-pitch grid. ScanLine reads the bytes once: if every sequence is well-formed UTF-8, the
 * line is UTF-8 and counted in UTF-16 units; otherwise the whole line falls back to Latin-1, one
 * unit and one cell per byte. DecodeLine and BytesOfPrefix use the same verdict, so a shown column
 * maps back to the bytes it came from. CellsBefore and ColumnAtCell walk the shown text through
 * ForEachCell to convert between columns and cell positions.
 */
#include "ui/listing_lines.h"

#include <algorithm>

namespace corvane::ui {

int Utf8SequenceLength(const unsigned char* p, std::size_t n) {
    const unsigned c = p[0];
    auto tail = [&](std::size_t i, unsigned lo, unsigned hi) {
        return i < n && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return tail(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // The narrowed second-byte ranges reject overlong forms after E0 and surrogates after ED;
        // for example, E0 80 80 returns 0.
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : 0xBF;
        return tail(1, lo, hi) && tail(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // After F0, a second byte of at least 0x90 rules out overlong forms; after F4, at most
        // 0x8F keeps the value at or below U+10FFFF.
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
        return tail(1, lo, hi) && tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

qsizetype NextTab(qsizetype cells) {
    // A tab always moves forward: 5 cells gives 8, and 8 gives 16, not 8.
    return (cells / kListingTabCells + 1) * kListingTabCells;
}

namespace {

LineScan ScanLatin1(std::string_view bytes) {
    qsizetype cells = 0;
    for (const char c : bytes)
        cells = c == '\t' ? NextTab(cells) : cells + 1;
    return {false, static_cast<qsizetype>(bytes.size()), cells};
}

}  // namespace

LineScan ScanLine(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    qsizetype units = 0;
    qsizetype cells = 0;
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            cells = c == '\t' ? NextTab(cells) : cells + 1;
            ++units;
            ++i;
            continue;
        }
        const int length = Utf8SequenceLength(p + i, n - i);
        if (length == 0)
            return ScanLatin1(bytes);
        // A four-byte sequence lies outside the BMP, so it becomes a surrogate pair of two units
        // but still takes one cell.
        units += length == 4 ? 2 : 1;
        ++cells;
        i += static_cast<std::size_t>(length);
    }
    return {true, units, cells};
}

QString DecodeLine(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    return ScanLine(bytes).utf8 ? QString::fromUtf8(bytes.data(), size)
                                : QString::fromLatin1(bytes.data(), size);
}

std::size_t BytesOfPrefix(std::string_view bytes, qsizetype units) {
    // In Latin-1 each shown unit is one byte, so the count carries over unchanged.
    if (!ScanLine(bytes).utf8)
        return static_cast<std::size_t>(units);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (units > 0 && i < bytes.size()) {
        const int length = p[i] < 0x80 ? 1 : Utf8SequenceLength(p + i, bytes.size() - i);
        units -= length == 4 ? 2 : 1;
        i += static_cast<std::size_t>(std::max(length, 1));
    }
    return i;
}

qsizetype CellsBefore(const QString& line, qsizetype column) {
    qsizetype result = 0;
    ForEachCell(line, [&](qsizetype i, qsizetype cells, qsizetype) {
        result = cells;
        // Returning false stops the walk at column; if column is past the end, the final call
        // leaves the cells of the whole line.
        return i < column;
    });
    return result;
}

qsizetype ColumnAtCell(const QString& line, double cell) {
    qsizetype result = line.size();
    ForEachCell(line, [&](qsizetype i, qsizetype cells, qsizetype next) {
        // A column is chosen by which side of the midpoint of its cell the position falls: with
        // cells 3 and next 4, a cell of 3.4 is below 3.5 and picks i.
        if (i == line.size() || cell < (cells + next) / 2.0) {
            result = i;
            return false;
        }
        return true;
    });
    // Never return a column between the two halves of a surrogate pair; step back to the pair's
    // start.
    if (result > 0 && result < line.size() && line[result].isLowSurrogate() &&
        line[result - 1].isHighSurrogate())
        --result;
    return result;
}

}  // namespace corvane::ui
