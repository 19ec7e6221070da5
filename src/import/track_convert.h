#pragma once
// The converter of one track import: reads the rows of another tool's file and writes the track
// file's rows, through the write-behind thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "import/import.h"
#include "import/internal.h"
#include "import/quick_bedgraph.h"
#include "import/row_blocks.h"
#include "platform/locale.h"
#include "tracks/graph_range.h"

namespace corvane::import::detail {

// The converter of one import: reads rows, writes the track file's rows into out.
class TrackConverter {
  public:
    TrackConverter(const std::string& source, const std::string& kind, Format format,
                   const TrackOptions& options, ChromosomeMatcher& matcher, Observer& observer,
                   RowBuffer& out)
        : source_(source),
          kind_(kind),
          format_(TextFormatOf(format)),
          options_(options),
          matcher_(matcher),
          observer_(observer),
          out_(out),
          separator_(platform::DecimalSeparator()),
          colourText_(genome::StorableColourText(options.colour)) {}

    // The chromosomes' lengths, in the matcher's order: rows that reach past their chromosome's
    // end are written and counted (TrackResult::beyondEnd).
    void SetLengths(const std::vector<std::int64_t>& lengths) { lengths_ = &lengths; }
    // For alignments: the program folder (a CRAM's reference is its genome's sequences) and
    // the folder to put that reference in while it is read.
    void SetFolders(const std::string& programFolder, const std::string& workParent) {
        programFolder_ = programFolder;
        workParent_ = workParent;
    }
    // Converts every row into out, without finishing it.
    void Run(TrackResult& result);
    // Once the rows are all written: the range of a graph track, and the header 2 that says
    // it, to be written over the room the header left for it at RangeOffset (the header is
    // padded with blanks to that room's size). Empty when the header needs nothing more.
    std::string FinalRangeHeader(TrackResult& result) const;
    std::uint64_t RangeOffset() const { return rangeOffset_; }

  private:
    void Bad(std::uint64_t line, std::string reason) {
        ++result_->malformed;
        observer_.Problem(LineProblem{source_, line, std::move(reason)});
    }
    void Unknown(std::string_view name) { counts_.Unknown(name); }
    // The header, written before the first row.
    void Header();
    void CountBeyondEnd(int chromosome, std::int64_t end) {
        if (lengths_ != nullptr && end > (*lengths_)[static_cast<std::size_t>(chromosome)])
            ++result_->beyondEnd;
    }
    void GraphHeader(std::string& h);
    // counted: whether a row past its chromosome's end is counted (a BLAST row above the
    // e-value threshold is written but never drawn, so the map loses nothing of it).
    void StartRow(int chromosome, std::int64_t start, std::int64_t end, bool counted = true) {
        if (!headerDone_)
            Header();
        if (counted)
            CountBeyondEnd(chromosome, end);
        out_.Append(matcher_.Name(chromosome));
        out_.Push('\t');
        out_.Integer(start);
        out_.Push('\t');
        out_.Integer(end);
    }
    // A row of BED or bedGraph: the stretch BedStretch made 1-based, written from the fields'
    // texts where it can (start + 1 by incrementing its digits).
    void BedRowStart(int chromosome, std::int64_t start, std::int64_t end) {
        if (!headerDone_)
            Header();
        CountBeyondEnd(chromosome, end);
        out_.Append(matcher_.Name(chromosome));
        out_.Push('\t');
        out_.Position(f_.at[1], start - 1, true);
        out_.Push('\t');
        if (emptyStretch_)
            out_.Position(f_.at[1], start - 1, true);
        else
            out_.Position(f_.at[2], end, false);
    }
    void EndRow() {
        out_.Push('\n');
        ++result_->rows;
        out_.EndRow();
    }
    void Field(std::string_view text) {
        out_.Push('\t');
        out_.Append(text.empty() ? std::string_view(".") : text);
    }
    void DecimalField(std::string_view text) {
        out_.Push('\t');
        out_.Decimal(text, separator_);
    }
    // A graph row's value (as other tools write it), for the range.
    void GraphValue(std::string_view text);
    // The usual bedGraph row (four TAB-separated columns, plain digits for the positions, a
    // plain decimal value), converted in one pass over its bytes. False, with nothing written
    // or counted, for every other row: BedGraphRow then reads it and tells what is wrong.
    bool QuickBedGraphRow(std::string_view line);
    // One line of a file of rows (not of GFF3 or GTF), as the reader gives it.
    void Line(std::string_view line, std::uint64_t number);
    // The lines of reader converted in blocks on threads of their own (bedGraph), with the rows
    // written in the file's order and the problems told in it.
    void RunBlocks(LineReader& reader, std::size_t maxLine, unsigned threads,
                   std::size_t blockBytes);
    // On a converter thread: the usual rows of block, and the other lines left for TakeBlock.
    void ConvertBlock(RowBlock& block, ChromosomeMatcher& matcher, QuickNames& names,
                      std::size_t maxLine) const;
    // On this thread, in the file's order: block's rows written, its other lines converted here,
    // first its lines numbered from first.
    void TakeBlock(RowBlock& block, std::uint64_t first, std::size_t maxLine);
    // A 0-based half-open stretch of BED and bedGraph, checked and made 1-based inclusive.
    bool BedStretch(const Fields& f, std::uint64_t line, std::int64_t& start, std::int64_t& end);
    void TrackLine(std::string_view line);

    void BedRow(std::string_view line, std::uint64_t number);
    void BedGraphRow(std::string_view line, std::uint64_t number);
    void WiggleLine(std::string_view line, std::uint64_t number);
    void VcfRow(std::string_view line, std::uint64_t number);
    void BlastRow(std::string_view line, std::uint64_t number);
    void Annotation();
    // BAM, CRAM, SAM: runs of read depth as graph rows (alignments.cpp).
    void Alignments();

    const std::string& source_;
    const std::string& kind_;
    Format format_;
    const TrackOptions& options_;
    ChromosomeMatcher& matcher_;
    Observer& observer_;
    RowBuffer& out_;
    char separator_;
    std::string colourText_;  // the --colour text as a header holds it
    // The values of a graph track's rows, while its range is to be computed from them.
    bool collectValues_ = false;
    TrackOptions::Range rangeMode_ = TrackOptions::Range::Full;  // as settled by the header
    std::string givenRange_;  // a Fixed range's "A to B", as the header has it
    tracks::ValueQuantiles values_;
    std::uint64_t rangeOffset_ = 0;
    TrackResult* result_ = nullptr;
    AnnotationCounts counts_;
    Fields f_;
    const std::vector<std::int64_t>* lengths_ = nullptr;
    std::string programFolder_;
    std::string workParent_;
    std::uint64_t nameValues_ = 0;  // bedGraph rows whose value is a word
    bool headerDone_ = false;
    bool emptyStretch_ = false;  // the last BedStretch was an insertion point
    std::string trackColour_;    // from the track line's color=
    std::string viewLimits_;     // from the track line's viewLimits=
    // The chromosome name of the last row QuickBedGraphRow read, and its match.
    QuickNames quick_;
    // Wiggle declarations.
    enum class Step { None, Fixed, Variable, Bad } step_ = Step::None;
    int wigChromosome_ = -1;
    std::string wigName_;
    std::int64_t wigNext_ = 0;
    std::int64_t wigStep_ = 1;
    std::int64_t wigSpan_ = 1;
};

}  // namespace corvane::import::detail
