// The lines of a bedGraph converted in blocks on threads of their own, written in the file's
// order.

#include <span>

#include "import/track_convert.h"

namespace corvane::import::detail {

void TrackConverter::RunBlocks(LineReader& reader, std::size_t maxLine, unsigned threads,
                               std::size_t blockBytes) {
    // Each thread looks names up through a matcher of its own, since a matcher keeps the names
    // it met. Declared before the threads, they outlive them.
    std::vector<ChromosomeMatcher> matchers(threads, matcher_);
    std::vector<QuickNames> names(threads);
    RowBlockThreads blocks(threads, [&](RowBlock& block, unsigned k) {
        ConvertBlock(block, matchers[k], names[k], maxLine);
    });
    // Read ahead: a block for each thread to convert and one more waiting, so that no thread
    // waits for the reader, while memory stays a few blocks.
    const std::size_t ahead = threads + 2;
    std::uint64_t lines = 0;
    bool more = true;
    for (;;) {
        while (more && blocks.OnTheirWay() < ahead) {
            std::unique_ptr<RowBlock> block = blocks.Spare();
            if (!reader.NextBlock(block->input, blockBytes)) {
                more = false;
                blocks.GiveBack(std::move(block));
                break;
            }
            blocks.Submit(std::move(block));
        }
        std::unique_ptr<RowBlock> block = blocks.NextDone();
        if (!block)
            break;
        if (block->error)
            std::rethrow_exception(block->error);
        TakeBlock(*block, lines, maxLine);
        lines += block->lines;
        blocks.GiveBack(std::move(block));
    }
}

void TrackConverter::ConvertBlock(RowBlock& block, ChromosomeMatcher& matcher, QuickNames& names,
                                  std::size_t maxLine) const {
    // The values are kept for any range not given: the header that settles it may still come.
    const bool collect = options_.range != TrackOptions::Range::Fixed;
    const char* const base = block.input.bytes.data();
    const std::size_t size = block.input.end - block.input.begin;
    if (block.output.size() < size + size / 4 + 64)
        block.output.resize(size + size / 4 + 64);
    const auto room = [&block](std::size_t n) { return block.Room(n); };
    // The rows may be read a few bytes past their lines' ends, within the buffer.
    const char* const readable = base + block.input.bytes.size();
    const auto leave = [&](std::uint64_t number, const char* text, std::size_t length,
                           bool tooLong) {
        block.left.push_back(RowBlock::Left{static_cast<std::size_t>(text - base), length, number,
                                            block.used, block.values.size(), tooLong});
    };
    block.lines = ForEachLineOfBlock(
        block.input, maxLine,
        [&](std::string_view line, std::uint64_t number) {
            // Empty lines and comments are nothing, here as in Line.
            if (line.empty() || line.front() == '#')
                return;
            if (!IsTrackOrBrowserLine(line)) {
                const QuickRow r =
                    ConvertQuickBedGraphRow(line, matcher, names, separator_, room, readable);
                if (r.kind == QuickRow::Kind::Row) {
                    block.used = static_cast<std::size_t>(r.end - block.output.data());
                    ++block.rows;
                    if (lengths_ != nullptr &&
                        r.LastPosition() > (*lengths_)[static_cast<std::size_t>(r.chromosome)])
                        ++block.beyondEnd;
                    if (collect)
                        block.values.push_back(r.Value());
                    return;
                }
            }
            leave(number, line.data(), line.size(), false);
        },
        [&](std::uint64_t number) { leave(number, base, 0, true); });
}

void TrackConverter::TakeBlock(RowBlock& block, std::uint64_t first, std::size_t maxLine) {
    const auto tooLong = [&](std::uint64_t n) { Bad(first + n, LongLineReason(maxLine)); };
    if (!headerDone_) {
        // Until the first row has written the header (after any track line, which sets its
        // colour and range), the lines are converted here, each as the reader gives it.
        ForEachLineOfBlock(
            block.input, maxLine,
            [&](std::string_view line, std::uint64_t n) { Line(line, first + n); }, tooLong);
        return;
    }
    // The rows of the block up to each line left, then that line, in the file's order.
    const std::span<const double> values(block.values);
    std::size_t written = 0;
    std::size_t counted = 0;
    const auto upTo = [&](std::size_t outputAt, std::size_t valuesAt) {
        if (outputAt > written)
            out_.Append(std::string_view(block.output.data() + written, outputAt - written));
        written = outputAt;
        if (collectValues_)
            values_.AddAll(values.subspan(counted, valuesAt - counted));
        counted = valuesAt;
    };
    for (const RowBlock::Left& l : block.left) {
        upTo(l.outputAt, l.valuesAt);
        if (l.tooLong)
            tooLong(l.number);
        else
            Line(std::string_view(block.input.bytes.data() + l.offset, l.length), first + l.number);
    }
    if (written == 0 && block.used > 0) {
        // The usual block: its rows go to the writer as they are, without a copy.
        block.output.resize(block.used);
        block.output = out_.HandOver(std::move(block.output));
        written = block.used;
    }
    upTo(block.used, block.values.size());
    result_->rows += block.rows;
    result_->beyondEnd += block.beyondEnd;
}

}  // namespace corvane::import::detail
