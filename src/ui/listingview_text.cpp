// ListingView's text: the line records over the listing's bytes, the offsets of the text as
// shown, and the edits kept beside the original bytes.

#include "ui/listingview.h"

#include <QAccessible>
#include <QScrollBar>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "ui/listing_lines.h"

namespace corvane::ui {

void ListingView::SetText(std::string text) {
    text_ = std::move(text);
    std::string_view all = text_;
    // A final break is dropped before counting and remembered, so "a\nb\n" gives two lines and not
    // a third empty one; Text() puts the break back.
    finalBreak_ = !all.empty() && all.back() == '\n';
    if (finalBreak_)
        all.remove_suffix(1);
    // Lines are breaks plus one: "a\nb" has one break and two lines, and an empty text gives one
    // empty line, so LineCount() is never zero.
    const std::size_t count =
        static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
    lines_.clear();
    strideOffsets_.clear();
    edits_.clear();
    freeEdits_.clear();
    // Releases the capacity left by a larger previous text before reserving for this one.
    lines_.shrink_to_fit();
    strideOffsets_.shrink_to_fit();
    edits_.shrink_to_fit();
    freeEdits_.shrink_to_fit();
    edited_ = false;
    lines_.reserve(count);
    strideOffsets_.reserve(count / static_cast<std::size_t>(kStride) + 1);
    widestCells_ = 0;
    qsizetype offset = 0;
    std::size_t start = 0;
    while (true) {
        // A null result means no break is left, so this line runs to the end and is the last one.
        const void* found = std::memchr(all.data() + start, '\n', all.size() - start);
        const std::size_t end =
            found != nullptr
                ? static_cast<std::size_t>(static_cast<const char*>(found) - all.data())
                : all.size();
        const LineScan scan = ScanLine(all.substr(start, end - start));
        // Checked before the push, so strideOffsets_[k] holds the offset at which line k * kStride
        // starts.
        if (lines_.size() % static_cast<std::size_t>(kStride) == 0)
            strideOffsets_.push_back(offset);
        lines_.push_back({start, end - start});
        widestCells_ = std::max(widestCells_, scan.cells);
        offset += scan.units;
        if (found == nullptr)
            break;
        // Each break takes one offset, matching the '\n' that TextBetween puts between lines.
        ++offset;  // the line break
        start = end + 1;
    }
    // Excludes the dropped final break, so the last offset is the end of the last line.
    characterCount_ = offset;
    cursor_ = anchor_ = Position{};
    goalCell_ = -1;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
    emit selectionChanged();
    emit cursorPositionChanged();
    emit textChanged();
    NotifyAccessibility(true);
}

// Unedited text is returned as loaded; otherwise the lines' bytes are joined with '\n' and the
// final break restored, with the size summed first so the string allocates once.
std::string ListingView::Text() const {
    if (!edited_)
        return text_;
    std::size_t size = finalBreak_ ? 1 : 0;
    for (qsizetype i = 0; i < LineCount(); ++i)
        size += LineBytes(i).size() + (i > 0 ? 1 : 0);
    std::string out;
    out.reserve(size);
    for (qsizetype i = 0; i < LineCount(); ++i) {
        if (i > 0)
            out += '\n';
        out += LineBytes(i);
    }
    if (finalBreak_)
        out += '\n';
    return out;
}

std::string_view ListingView::LineBytes(qsizetype i) const {
    const LineRecord& r = lines_[static_cast<std::size_t>(i)];
    // An edited record carries kEdited in size, and its start is then an index into edits_ rather
    // than a byte offset into text_.
    if ((r.size & kEdited) != 0)
        return edits_[r.start];
    return std::string_view(text_).substr(r.start, r.size);
}

qsizetype ListingView::LineLength(qsizetype i) const {
    // Scans the line again on every call, so callers that loop over lines pay for each line's
    // length.
    return ScanLine(LineBytes(i)).units;
}

// Starts from the offset of i's stride and adds the length plus one break for each of the at most
// kStride - 1 lines before i in that stride.
qsizetype ListingView::LineOffset(qsizetype i) const {
    qsizetype line = i / kStride * kStride;
    qsizetype offset = strideOffsets_[static_cast<std::size_t>(i / kStride)];
    for (; line < i; ++line)
        offset += LineLength(line) + 1;
    return offset;
}

QString ListingView::Line(qsizetype i) const {
    if (i < 0 || i >= LineCount())
        return QString();
    return DecodeLine(LineBytes(i));
}

qsizetype ListingView::CharacterCount() const {
    return characterCount_;
}

// Clamping end to at least start turns a reversed range into an empty string. The loop walks lines
// from start's position, taking up to left units of each and a '\n' between lines while units
// remain.
QString ListingView::TextBetween(qsizetype start, qsizetype end) const {
    start = std::clamp<qsizetype>(start, 0, characterCount_);
    end = std::clamp<qsizetype>(end, start, characterCount_);
    QString out;
    out.reserve(end - start);
    Position at = PositionAt(start);
    qsizetype left = end - start;
    while (left > 0) {
        const QString line = Line(at.line);
        const qsizetype take = std::min(left, line.size() - at.column);
        out.append(QStringView(line).mid(at.column, take));
        left -= take;
        if (left > 0) {
            out.append(QLatin1Char('\n'));
            --left;
        }
        at = {at.line + 1, 0};
    }
    return out;
}

QString ListingView::toPlainText() const {
    return TextBetween(0, characterCount_);
}

QString ListingView::SelectedText() const {
    // Orders the two ends, so a selection made backwards still gives a forward range.
    const auto [from, to] = std::minmax(cursor_, anchor_);
    return TextBetween(OffsetOf(from), OffsetOf(to));
}

qsizetype ListingView::OffsetOf(Position at) const {
    // An out-of-range position maps to the nearest valid offset instead of reading past lines_.
    at = Clamp(at);
    return LineOffset(at.line) + at.column;
}

ListingView::Position ListingView::PositionAt(qsizetype offset) const {
    offset = std::clamp<qsizetype>(offset, 0, characterCount_);
    // strideOffsets_[0] is 0 and offset is at least 0, so upper_bound never returns begin and the
    // step back stays in range.
    const auto stride = std::upper_bound(strideOffsets_.begin(), strideOffsets_.end(), offset) - 1;
    qsizetype line = static_cast<qsizetype>(stride - strideOffsets_.begin()) * kStride;
    qsizetype start = *stride;
    // A line's break belongs to it: offsets start .. start + length lie on the line.
    for (;; ++line) {
        const qsizetype length = LineLength(line);
        // offset == start + length is the end of the line, before its break, and stays on this
        // line; the last line takes whatever is left.
        if (offset <= start + length || line + 1 == LineCount())
            return Clamp({line, offset - start});
        start += length + 1;
    }
}

ListingView::Position ListingView::Clamp(Position at) const {
    at.line = std::clamp<qsizetype>(at.line, 0, LineCount() - 1);
    at.column = std::clamp<qsizetype>(at.column, 0, LineLength(at.line));
    return at;
}

// --- Editing -------------------------------------------------------------------------------------

ListingView::Position ListingView::PreviousCharacter(Position at) const {
    at = Clamp(at);
    // At a line's start it steps back over the break to the end of the previous line; at the
    // text's start it stays.
    if (at.column == 0)
        return at.line > 0 ? Position{at.line - 1, LineLength(at.line - 1)} : at;
    const QString line = Line(at.line);
    // A surrogate pair counts as one character, so the caret never lands between its halves.
    const bool pair = at.column > 1 && line[at.column - 1].isLowSurrogate() &&
                      line[at.column - 2].isHighSurrogate();
    return {at.line, at.column - (pair ? 2 : 1)};
}

ListingView::Position ListingView::NextCharacter(Position at) const {
    at = Clamp(at);
    const QString line = Line(at.line);
    // At a line's end it steps over the break to the next line; at the text's end it stays.
    if (at.column >= line.size())
        return at.line + 1 < LineCount() ? Position{at.line + 1, 0} : at;
    const bool pair = at.column + 1 < line.size() && line[at.column].isHighSurrogate() &&
                      line[at.column + 1].isLowSurrogate();
    return {at.line, at.column + (pair ? 2 : 1)};
}

ListingView::LineRecord ListingView::MakeRecord(const QString& shown, const LineRecord* span) {
    // Text that the original bytes already show keeps them: an untouched piece of a line stays
    // byte for byte what the listing holds, Latin-1 or not.
    if (span != nullptr &&
        DecodeLine(std::string_view(text_).substr(span->start, span->size)) == shown)
        return *span;
    // Otherwise the shown text is stored as UTF-8 in edits_, reusing a freed slot first so
    // repeated edits don't grow the vector.
    std::uint64_t slot = 0;
    if (freeEdits_.empty()) {
        slot = edits_.size();
        edits_.push_back(shown.toStdString());
    } else {
        slot = freeEdits_.back();
        freeEdits_.pop_back();
        edits_[slot] = shown.toStdString();
    }
    return {slot, kEdited};
}

void ListingView::ReleaseEdits(qsizetype first, qsizetype last) {
    for (qsizetype i = first; i < last; ++i) {
        const LineRecord& r = lines_[static_cast<std::size_t>(i)];
        if ((r.size & kEdited) != 0) {
            // Emptying the string frees its memory while the slot waits on freeEdits_ for reuse.
            edits_[r.start] = std::string();
            freeEdits_.push_back(r.start);
        }
    }
}

// Replaces from..to with text by splitting head + inserted + tail into new lines and putting their
// records in place of the old lines from.line..to.line. Indexes, signals and the caret follow.
void ListingView::ReplaceRange(Position from, Position to, const QString& text) {
    from = Clamp(from);
    to = Clamp(to);
    if (to < from)
        std::swap(from, to);
    QString inserted = text;
    // CRLF becomes LF, so a pasted break counts as one character and one line split.
    inserted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (from == to && inserted.isEmpty())
        return;
    const qsizetype start = OffsetOf(from);
    const qsizetype removedChars = OffsetOf(to) - start;
    // The removed text is read only when an assistive client listens, since only the update event
    // uses it.
    const QString removed =
        QAccessible::isActive() ? TextBetween(start, start + removedChars) : QString();
    const QString firstLine = Line(from.line);
    const QString lastLine = from.line == to.line ? firstLine : Line(to.line);
    const QString head = firstLine.left(from.column);
    const QString tail = lastLine.mid(to.column);
    const QStringList pieces = (head + inserted + tail).split(QLatin1Char('\n'));

    // Where the first piece is the untouched start of its line, or the last piece the untouched
    // end of its line, they may keep the original bytes.
    const LineRecord firstRecord = lines_[static_cast<std::size_t>(from.line)];
    const LineRecord lastRecord = lines_[static_cast<std::size_t>(to.line)];
    std::optional<LineRecord> headSpan;
    std::optional<LineRecord> tailSpan;
    if ((firstRecord.size & kEdited) == 0) {
        // headSpan covers the original bytes of the line's first from.column units, tailSpan those
        // after to.column.
        const std::size_t bytes = BytesOfPrefix(LineBytes(from.line), from.column);
        headSpan = LineRecord{firstRecord.start, bytes};
    }
    if ((lastRecord.size & kEdited) == 0) {
        const std::size_t bytes = BytesOfPrefix(LineBytes(to.line), to.column);
        tailSpan = LineRecord{lastRecord.start + bytes, lastRecord.size - bytes};
    }
    // Runs after the old records were copied and before MakeRecord, so the slots of the replaced
    // lines can be reused by the new ones.
    ReleaseEdits(from.line, to.line + 1);
    std::vector<LineRecord> fresh;
    fresh.reserve(static_cast<std::size_t>(pieces.size()));
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const LineRecord* span = nullptr;
        // Typing "x" at column 3 of "abcdef" gives the one piece "abcxdef", which matches no span
        // and becomes an edit. Enter there gives "abc" and "def", which keep the head and tail
        // bytes and need no edit slot.
        if (k == 0 && headSpan && pieces[k] == head)
            span = &*headSpan;
        else if (k + 1 == pieces.size() && tailSpan && pieces[k] == tail)
            span = &*tailSpan;
        else if (pieces.size() == 1 && (firstRecord.size & kEdited) == 0 && from.line == to.line &&
                 pieces[k] == firstLine)
            span = &firstRecord;
        fresh.push_back(MakeRecord(pieces[k], span));
        // Only ever grows here; removing the widest line does not shrink it.
        widestCells_ = std::max(widestCells_, CellsBefore(pieces[k], pieces[k].size()));
    }

    const auto oldCount = to.line - from.line + 1;
    const auto newCount = static_cast<qsizetype>(fresh.size());
    const auto at = lines_.begin() + from.line;
    const qsizetype common = std::min(oldCount, newCount);
    // Overwrites the records that both counts share, then inserts or erases only the difference,
    // so the rest of lines_ shifts once.
    std::copy(fresh.begin(), fresh.begin() + common, at);
    if (newCount > oldCount)
        lines_.insert(at + common, fresh.begin() + common, fresh.end());
    else if (newCount < oldCount)
        lines_.erase(at + common, at + oldCount);

    const qsizetype insertedChars = inserted.size();
    Reindex(from.line, from.line + newCount, newCount - oldCount, insertedChars - removedChars);
    edited_ = true;

    // The caret goes to the end of the inserted text: inserting "xy" at column 3 of "abcdef" gives
    // the piece "abcxydef", whose 8 units minus the tail "def" leave column 5.
    const Position after{from.line + newCount - 1, pieces.back().size() - tail.size()};
    UpdateScrollBars();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent update(
            this, static_cast<int>(std::min<qsizetype>(start, INT_MAX)), removed, inserted);
        QAccessible::updateAccessibility(&update);
    }
    emit textChanged();
    const bool hadSelection = HasSelection();
    cursor_ = anchor_ = from;  // so that the move below reports a cleared selection
    MoveCursor(after, false);
    // Reported only when a selection existed, because the replacement always clears it.
    if (hadSelection)
        emit selectionChanged();
    viewport()->update();
}

void ListingView::Reindex(qsizetype first, qsizetype changedEnd, qsizetype addedLines,
                          qsizetype addedChars) {
    // The stride that holds the first changed line starts at or before it: its offset stands.
    const qsizetype base = first / kStride;
    // The rebuilt strides cover every line, a partly filled last stride included.
    const std::vector<qsizetype> old = std::move(strideOffsets_);
    const auto oldStrides = static_cast<qsizetype>(old.size());
    const qsizetype strides = (LineCount() + kStride - 1) / kStride;
    strideOffsets_.clear();
    strideOffsets_.reserve(static_cast<std::size_t>(strides));
    strideOffsets_.assign(old.begin(), old.begin() + base + 1);
    // The lines after the change are the old ones moved by addedLines: a stride that starts
    // there starts where its line started before, plus the characters added. That start is
    // counted from the nearer old stride on the same side of the change, so one typed line
    // break costs a line or two per stride, not the whole text.
    const qsizetype oldChangedEnd = changedEnd - addedLines;
    // oldLength(m) reads old line m at its new index; this is valid only for lines after the
    // change, the only ones it is asked about.
    auto oldLength = [&](qsizetype m) { return LineLength(m + addedLines) + 1; };
    for (qsizetype k = base + 1; k < strides; ++k) {
        const qsizetype start = k * kStride;
        qsizetype offset = 0;
        bool known = false;
        if (start >= changedEnd) {
            const qsizetype j = start - addedLines;  // the same line before the change
            const qsizetype q = j / kStride;
            const qsizetype r = j % kStride;
            // backward holds when the old stride q starts at or after the change, so lines q *
            // kStride .. j are unchanged. forward counts back from stride q + 1 over lines j and
            // later, which are unchanged since j is at least oldChangedEnd.
            const bool backward = q * kStride >= oldChangedEnd && q < oldStrides;
            const bool forward = q + 1 < oldStrides;
            // The nearer old stride is used: backward for the first half of the stride, forward
            // otherwise or when no later stride exists.
            if (backward && (r <= kStride / 2 || !forward)) {
                offset = old[static_cast<std::size_t>(q)];
                for (qsizetype m = q * kStride; m < j; ++m)
                    offset += oldLength(m);
                known = true;
            } else if (forward) {
                offset = old[static_cast<std::size_t>(q + 1)];
                for (qsizetype m = j; m < (q + 1) * kStride; ++m)
                    offset -= oldLength(m);
                known = true;
            }
            offset += addedChars;
        }
        // Taken when the stride starts inside the rewritten lines or when neither old stride is
        // usable: the previous new stride's offset plus its kStride lines.
        if (!known) {  // among or just after the rewritten lines: counted line by line
            offset = strideOffsets_.back();
            for (qsizetype m = start - kStride; m < start; ++m)
                offset += LineLength(m) + 1;
        }
        strideOffsets_.push_back(offset);
    }
    // Updated last, because the loop counts from the old strides and the added characters
    // separately.
    characterCount_ += addedChars;
}

}  // namespace corvane::ui
