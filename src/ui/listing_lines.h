#pragma once
// The listing box's lines as text: which bytes of a line make well-formed UTF-8, how a line is
// shown (as UTF-8 when it is well-formed, else as Latin-1), and where its characters fall in the
// fixed-pitch cells of the box, tabs expanded. Free functions over a line's bytes or its shown
// text, with nothing of the widget.

#include <QString>
#include <cstddef>
#include <string_view>

namespace corvane::ui {

// Tab stops lie every kListingTabCells character cells.
inline constexpr int kListingTabCells = 8;

// The length of the well-formed UTF-8 sequence at p (n bytes left, p[0] >= 0x80), or 0 when
// the bytes there are no well-formed sequence (a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF or a cut sequence).
int Utf8SequenceLength(const unsigned char* p, std::size_t n);

// The cell of the tab stop after cells.
qsizetype NextTab(qsizetype cells);

struct LineScan {
    bool utf8;
    qsizetype units;  // UTF-16 units as shown
    qsizetype cells;  // character cells, tabs expanded
};

// How one line is shown: as UTF-8 when it is well-formed, else as Latin-1.
LineScan ScanLine(std::string_view bytes);
// A line's bytes as shown.
QString DecodeLine(std::string_view bytes);
// The bytes of the first `units` UTF-16 units of a line as shown.
std::size_t BytesOfPrefix(std::string_view bytes, qsizetype units);

// The cells before each column of a shown line follow from its characters: a tab moves to the
// next tab stop, a surrogate pair takes one cell, every other character one.
template <class F>
void ForEachCell(const QString& line, F&& f) {
    qsizetype cells = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        qsizetype next = cells;
        if (c == QLatin1Char('\t'))
            next = NextTab(cells);
        else if (!c.isLowSurrogate() || i == 0 || !line[i - 1].isHighSurrogate())
            next = cells + 1;
        if (!f(i, cells, next))
            return;
        cells = next;
    }
    f(line.size(), cells, cells);
}

// The cells before a column of a shown line.
qsizetype CellsBefore(const QString& line, qsizetype column);
// The column whose left edge lies nearest to the cell position.
qsizetype ColumnAtCell(const QString& line, double cell);

}  // namespace corvane::ui
