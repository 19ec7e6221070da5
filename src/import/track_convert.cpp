// The rows of each format converted into the rows of a track file.

#include "import/track_convert.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "platform/error.h"
#include "platform/locale.h"
#include "text/numbers.h"
#include "text/quoted.h"

namespace corvane::import::detail {

namespace {

constexpr std::int64_t kMaxPosition = INT32_MAX;
// The bytes header 2 of a graph takes when its range is known only at the end, line end
// included: the longest range header and blanks after it, which the header's reading trims.
constexpr std::size_t kRangeRoom = 72;
constexpr std::string_view kPosnColumns = "# chromosome\tstart\tend\tstrand\tname\n";

// The default classes of a freq track made from VCF values (allele frequencies): rare below
// 0.05, then four classes up to 0.75 and above. Decimal points become the program's separator.
constexpr std::string_view kFreqClasses =
    "\t0.05\tclBlue\t0.25\tclGreen\t0.5\tclFuchsia\t0.75\tclRed";

// "r,g,b" (each 0..255) as the program's colour text $00BBGGRR; nothing when it is not one.
std::optional<std::string> RgbColour(std::string_view text) {
    // Reads up to three comma-separated parts, each by ParsePosition (so an optional '+' and
    // digits) and at most 255. Any text left after the third part leaves start at or below the
    // size. For example, "1,2,3,4" ends with start 6 and size 7, and "1,2,3," ends with start 6
    // and size 6, so both are refused. "1,2,3" ends with start 6 and size 5, which is accepted.
    unsigned parts[3] = {0, 0, 0};
    std::size_t k = 0;
    std::size_t start = 0;
    while (k < 3) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        std::int64_t v = 0;
        if (!ParsePosition(text.substr(start, comma - start), v) || v > 255)
            return std::nullopt;
        parts[k++] = static_cast<unsigned>(v);
        start = comma + 1;
        if (comma == text.size())
            break;
    }
    if (k != 3 || start <= text.size())
        return std::nullopt;
    // Each part becomes two hex digits: the high four bits pick the first, the low four the
    // second.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "$00";
    // The parts are written from the last to the first, so the colour comes out as blue, green,
    // red. For example, "255,0,16" becomes "$001000FF".
    for (int i = 2; i >= 0; --i) {
        out.push_back(kHex[parts[i] >> 4]);
        out.push_back(kHex[parts[i] & 15]);
    }
    return out;
}

}  // namespace

// Writes the header once, before any row. Setting headerDone_ here makes TrackLine ignore later
// track lines and lets QuickBedGraphRow and TakeBlock write rows directly.
void TrackConverter::Header() {
    headerDone_ = true;
    // Rows follow the header; nothing has been written yet.
    std::string h = "#";
    // Colour precedence: colourText_ first, then the track line's color=, then clSilver for freq
    // or clBlack for the other kinds.
    h += !colourText_.empty()    ? colourText_
         : !trackColour_.empty() ? trackColour_
         : kind_ == "freq"       ? std::string("clSilver")
                                 : std::string("clBlack");
    // The freq classes follow the colour on the first line, with each '.' replaced by the
    // program's separator.
    if (kind_ == "freq")
        AppendDecimal(h, kFreqClasses, separator_);
    h += '\n';
    // The second header line depends on the kind: column names for posn, expr and freq, the
    // e-value threshold for blast, and the range line for graph.
    if (kind_ == "posn") {
        h += kPosnColumns;
    } else if (kind_ == "expr") {
        h += "# chromosome\tstart\tend\tstrand\tname\tcolour\n";
    } else if (kind_ == "blast") {
        h += "#";
        AppendDecimal(h, options_.evalue, separator_);
        h += "\n";
    } else if (kind_ == "freq") {
        h += "# chromosome\tstart\tend\tname\t" + options_.valueKey + "\n";
    } else if (kind_ == "graph") {
        GraphHeader(h);
    }
    // Nothing is written before the header.
    out_.Append(h);
}

// Decides the graph's range mode and writes its header line. A Default range becomes Fixed only
// when the track line's viewLimits has two decimal numbers around its ':'; otherwise it becomes
// Auto.
void TrackConverter::GraphHeader(std::string& h) {
    using Range = TrackOptions::Range;
    rangeMode_ = options_.range;
    std::string a = options_.rangeMin;
    std::string b = options_.rangeMax;
    if (rangeMode_ == Range::Default) {
        rangeMode_ = Range::Auto;
        // The track line's viewLimits=a:b is the range its author chose.
        const std::size_t colon = viewLimits_.find(':');
        if (colon != std::string::npos) {
            // These copies are used only when the mode turns Fixed. With viewLimits of "abc:1", a
            // and b are overwritten, but the mode stays Auto and they are never read.
            a = viewLimits_.substr(0, colon);
            b = viewLimits_.substr(colon + 1);
            if (IsDecimal(a) && IsDecimal(b))
                rangeMode_ = Range::Fixed;
        }
    }
    // Values are gathered only while the range is still to be found at the end, that is, for Auto
    // or Full.
    collectValues_ = rangeMode_ != Range::Fixed;
    // The file's own range needs only its smallest and largest values.
    if (rangeMode_ == Range::Full)
        values_.KeepExtremesOnly();
    // A fixed range is written at once, with the program's separator, and givenRange_ keeps it for
    // the summary.
    if (rangeMode_ == Range::Fixed) {
        std::string min;
        std::string max;
        AppendDecimal(min, a, separator_);
        AppendDecimal(max, b, separator_);
        h += "#min\t" + min + "\tmax\t" + max + "\n";
        givenRange_ = min + " to " + max;
    } else if (rangeMode_ == Range::Auto) {
        // Room for the range, known once every value is seen; until then it reads as no range.
        rangeOffset_ = h.size();
        // The line is padded with blanks to kRangeRoom - 1 bytes, then '\n', giving exactly
        // kRangeRoom bytes at rangeOffset_. FinalRangeHeader builds its line to the same length so
        // Overwrite fits.
        std::string room = "#range\tfull";
        room.resize(kRangeRoom - 1, ' ');
        h += room + "\n";
    }
}

// Called only for text that IsDecimal accepted. The leading '+' is skipped because from_chars does
// not accept one; from_chars reads '.' whatever the locale.
void TrackConverter::GraphValue(std::string_view text) {
    double v = 0;
    const char* first = text.data();
    if (!text.empty() && *first == '+')
        ++first;
    std::from_chars(first, text.data() + text.size(), v);
    values_.Add(v);
}

// Gives the line that replaces the placeholder, or nothing when the placeholder stays. It returns
// text only for an Auto range that AutoRange could settle, and it records the range for the
// summary in every graph case.
std::string TrackConverter::FinalRangeHeader(TrackResult& result) const {
    using Range = TrackOptions::Range;
    if (kind_ != "graph")
        return {};
    const auto number = [this](double v) { return text::FormatGeneral(v, separator_); };
    if (rangeMode_ == Range::Fixed) {
        result.range = "range " + givenRange_;
        return {};
    }
    const tracks::GraphRange automatic =
        rangeMode_ == Range::Auto ? tracks::AutoRange(values_) : tracks::GraphRange{};
    // When AutoRange gives no Auto mode, or the mode is Full, the placeholder "#range\tfull" stays
    // in the file and the reader works out its own range.
    if (rangeMode_ == Range::Auto && automatic.mode == tracks::GraphRangeMode::Auto) {
        std::string h = tracks::GraphRangeHeader(automatic, separator_);
        // resize both pads the line and cuts anything longer, so the overwrite never goes past the
        // room.
        h.resize(kRangeRoom - 1, ' ');
        result.range = "range " + number(automatic.min) + " to " + number(automatic.max) +
                       " (auto: to the 99.5th percentile; higher values drawn black at the top)";
        return h + "\n";
    }
    // The reader's own range: the smallest value to the largest or 0.
    result.range = "range " + number(values_.Smallest()) + " to " +
                   number(std::max(0.0, values_.Largest())) + " (the file's minimum to maximum)";
    return {};
}

// Only "track" lines seen before the header take effect; browser lines and later track lines
// change nothing. A color= that is not r,g,b is ignored, and each track line replaces viewLimits_,
// even with an empty value.
void TrackConverter::TrackLine(std::string_view line) {
    if (!line.starts_with("track") || headerDone_)
        return;
    if (const std::string rgb = TrackLineValue(line, "color"); !rgb.empty()) {
        if (auto colour = RgbColour(rgb))
            trackColour_ = *colour;
    }
    viewLimits_ = TrackLineValue(line, "viewLimits");
}

bool TrackConverter::BedStretch(const Fields& f, std::uint64_t line, std::int64_t& start,
                                std::int64_t& end) {
    // Start and end go through ParsePosition, so neither may be negative.
    if (!ParsePosition(f.at[1], start) || !ParsePosition(f.at[2], end)) {
        Bad(line, PositionsReason(f.at[1], f.at[2], 0));
        return false;
    }
    // The order is end before start first, then the upper bound. start may not reach kMaxPosition,
    // because one is added to it below.
    if (end < start) {
        Bad(line, "end " + std::to_string(end) + " lies before start " + std::to_string(start));
        return false;
    }
    if (end > kMaxPosition || start >= kMaxPosition) {
        Bad(line, "a position above 2147483647");
        return false;
    }
    // 0-based half-open to 1-based inclusive; an empty stretch (an insertion point) becomes
    // the one nucleotide after the point.
    emptyStretch_ = end == start;
    // For example, "0 100" becomes 1..100, and "5 5" becomes 6..6 with emptyStretch_ set.
    start += 1;
    end = std::max(end, start);
    return true;
}

// Each check runs before the chromosome lookup, so a bad row on an unknown chromosome counts as
// malformed, not unknown.
void TrackConverter::BedRow(std::string_view line, std::uint64_t number) {
    f_.SplitWhitespace(line);
    if (f_.count < 3) {
        Bad(number, "a BED row has at least 3 columns: chromosome, start, end");
        return;
    }
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!BedStretch(f_, number, start, end))
        return;
    // Without a sixth column the strand is '.'.
    const std::string_view strand = f_.count >= 6 ? f_.at[5] : std::string_view(".");
    if (strand != "+" && strand != "-" && strand != ".") {
        Bad(number, "strand " + text::QuotedWord(strand) + " is not +, - or .");
        return;
    }
    std::optional<std::string> rgb;
    // Only expr reads itemRgb (column 9); "0", "." and an empty field mean no colour of the row's
    // own.
    if (kind_ == "expr" && f_.count >= 9 && f_.at[8] != "0" && f_.at[8] != "." &&
        !f_.at[8].empty()) {
        rgb = RgbColour(f_.at[8]);
        if (!rgb) {
            Bad(number, "itemRgb " + text::QuotedWord(f_.at[8]) + " is not r,g,b from 0 to 255");
            return;
        }
    }
    const int chromosome = matcher_.Match(f_.at[0]);
    if (chromosome < 0) {
        Unknown(f_.at[0]);
        return;
    }
    BedRowStart(chromosome, start, end);
    // Strand and name are written only when the row has a name column; a three-column row writes
    // its stretch alone.
    if (f_.count >= 4) {
        Field(strand);
        Field(f_.at[3]);
    }
    if (kind_ == "expr") {
        // The row's own itemRgb goes before the given colour, the track line's colour and clBlack.
        Field(rgb                     ? *rgb
              : !colourText_.empty()  ? colourText_
              : !trackColour_.empty() ? trackColour_
                                      : std::string("clBlack"));
    }
    EndRow();
}

void TrackConverter::BedGraphRow(std::string_view line, std::uint64_t number) {
    f_.SplitWhitespace(line);
    if (f_.count < 4) {
        Bad(number, "a bedGraph row has 4 columns: chromosome, start, end, value");
        return;
    }
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!BedStretch(f_, number, start, end))
        return;
    const std::string_view value = f_.at[3];
    if (!IsDecimal(value)) {
        // A name there is the fourth column of a BED file.
        if (!value.empty() && !IsDecimal(value.substr(0, 1)) && value.front() != '-' &&
            value.front() != '.' && value.front() != '+')
            ++nameValues_;
        Bad(number, "value " + text::QuotedWord(value) + " is not a number");
        return;
    }
    const int chromosome = matcher_.Match(f_.at[0]);
    if (chromosome < 0) {
        Unknown(f_.at[0]);
        return;
    }
    BedRowStart(chromosome, start, end);
    DecimalField(value);
    if (collectValues_)
        GraphValue(value);
    EndRow();
}

// Returns true when the line is finished: its row written, or its chromosome counted as unknown.
// False sends the line on to Line's full checks.
bool TrackConverter::QuickBedGraphRow(std::string_view line) {
    const QuickRow r = ConvertQuickBedGraphRow(line, matcher_, quick_, separator_,
                                               [this](std::size_t n) { return out_.Room(n); });
    // Other means the line is not a plain bedGraph row; BedGraphRow or TrackLine then handles it
    // and gives the reason.
    if (r.kind == QuickRow::Kind::Other)
        return false;
    // Returning true keeps the full path from counting the same unknown name a second time.
    if (r.kind == QuickRow::Kind::Unknown) {
        Unknown(r.name);
        return true;
    }
    if (!headerDone_) {
        // The header goes first; the row is written again behind it.
        Header();
        return false;
    }
    // Counts rows whose last position lies past the chromosome's length.
    CountBeyondEnd(r.chromosome, r.LastPosition());
    out_.Done(r.end);
    if (collectValues_)
        values_.Add(r.Value());
    ++result_->rows;
    out_.EndRow();
    return true;
}

void TrackConverter::WiggleLine(std::string_view line, std::uint64_t number) {
    const bool fixed = line.starts_with("fixedStep");
    if (fixed || line.starts_with("variableStep")) {
        // Set to Bad before anything is read, so after a declaration that fails, its data lines
        // are refused rather than read under the previous declaration.
        step_ = Step::Bad;
        wigName_ = TrackLineValue(line, "chrom");
        const std::string startText = TrackLineValue(line, "start");
        const std::string stepText = TrackLineValue(line, "step");
        const std::string spanText = TrackLineValue(line, "span");
        // Defaults of 1 apply when step= or span= is absent. A variableStep line's start= is never
        // read, and its step=, when present, is checked only as a whole number.
        std::int64_t start = 1;
        std::int64_t step = 1;
        std::int64_t span = 1;
        if (wigName_.empty() || (fixed && !ParsePosition(startText, start)) ||
            (!stepText.empty() && !ParsePosition(stepText, step)) ||
            (!spanText.empty() && !ParsePosition(spanText, span)) || start < 1 || span < 1 ||
            (fixed && step < 1)) {
            Bad(number, fixed ? "a fixedStep line needs chrom=, start= (from 1) and whole "
                                "numbers from 1 for step= and span="
                              : "a variableStep line needs chrom= and a whole number for span=");
            return;
        }
        step_ = fixed ? Step::Fixed : Step::Variable;
        // The chromosome is looked up once per declaration; an unknown name is counted on each
        // data line under it.
        wigChromosome_ = matcher_.Match(wigName_);
        wigNext_ = start;
        wigStep_ = step;
        wigSpan_ = span;
        return;
    }
    f_.SplitWhitespace(line);
    std::int64_t start = 0;
    std::string_view value;
    switch (step_) {
        case Step::None:
            // Rows of four columns before any declaration are bedGraph rows.
            BedGraphRow(line, number);
            return;
        case Step::Bad:
            Bad(number, "a data line under a step line that could not be read");
            return;
        case Step::Fixed:
            if (f_.count != 1) {
                Bad(number, "a fixedStep data line holds one value");
                return;
            }
            // The next position advances before the value is checked, so a bad value still uses up
            // its position. For example, start=10 and step=5 put the rows at 10, 15 and 20.
            start = wigNext_;
            wigNext_ += wigStep_;
            value = f_.at[0];
            break;
        case Step::Variable:
            if (f_.count != 2 || !ParsePosition(f_.at[0], start) || start < 1) {
                Bad(number, "a variableStep data line holds a position from 1 and a value");
                return;
            }
            value = f_.at[1];
            break;
    }
    if (!IsDecimal(value)) {
        Bad(number, "value " + text::QuotedWord(value) + " is not a number");
        return;
    }
    // span covers start to start + span - 1, so span=3 at 10 gives 10..12.
    const std::int64_t end = start + wigSpan_ - 1;
    if (end > kMaxPosition) {
        Bad(number, "a position above 2147483647");
        return;
    }
    if (wigChromosome_ < 0) {
        Unknown(wigName_);
        return;
    }
    StartRow(wigChromosome_, start, end);
    DecimalField(value);
    if (collectValues_)
        GraphValue(value);
    EndRow();
}

void TrackConverter::VcfRow(std::string_view line, std::uint64_t number) {
    f_.SplitTabs(line);
    if (f_.count < 8) {
        Bad(number, "a VCF row has at least 8 TAB-separated columns");
        return;
    }
    std::int64_t pos = 0;
    if (!ParsePosition(f_.at[1], pos) || pos < 1) {
        Bad(number, "POS " + text::QuotedWord(f_.at[1]) + " is not a position from 1");
        return;
    }
    const std::string_view ref = f_.at[3];
    if (ref.empty() || ref == ".") {
        Bad(number, "no REF bases");
        return;
    }
    // The row covers the REF bases; for example, POS 100 with REF "ACG" gives 100..102.
    const std::int64_t end = pos + static_cast<std::int64_t>(ref.size()) - 1;
    if (end > kMaxPosition) {
        Bad(number, "a position above 2147483647");
        return;
    }
    std::string value;
    if (kind_ == "freq") {
        // The value is the INFO entry for the given key. Rows without it, or with '.', are counted
        // as without a value, not as malformed.
        value = Gff3Attribute(f_.at[7], options_.valueKey);
        if (value.empty() || value == ".") {
            ++result_->withoutValue;
            return;
        }
        if (!IsDecimal(value)) {
            Bad(number, text::ShownWord(options_.valueKey) + " " + text::QuotedWord(value) +
                            " is not a number");
            return;
        }
    }
    const int chromosome = matcher_.Match(f_.at[0]);
    if (chromosome < 0) {
        Unknown(f_.at[0]);
        return;
    }
    StartRow(chromosome, pos, end);
    // freq writes the ID and the value; any other kind writes '.' as the strand and the ID as the
    // name.
    if (kind_ == "freq") {
        Field(f_.at[2]);
        DecimalField(value);
    } else {
        Field(".");
        Field(f_.at[2]);
    }
    EndRow();
}

void TrackConverter::BlastRow(std::string_view line, std::uint64_t number) {
    f_.SplitTabs(line);
    if (f_.count < 12) {
        Bad(number, "a BLAST tabular row has 12 TAB-separated columns, this one " +
                        std::to_string(f_.count));
        return;
    }
    std::int64_t s = 0;
    std::int64_t e = 0;
    // Columns 8 and 9 are sstart and send; both must lie in 1..2147483647.
    if (!ParsePosition(f_.at[8], s) || !ParsePosition(f_.at[9], e) || s < 1 || e < 1 ||
        s > kMaxPosition || e > kMaxPosition) {
        Bad(number, "sstart " + text::QuotedWord(f_.at[8]) + " or send " +
                        text::QuotedWord(f_.at[9]) + " is not a position from 1 to 2147483647");
        return;
    }
    if (!IsDecimal(f_.at[10]) || !IsDecimal(f_.at[2]) || !IsDecimal(f_.at[11])) {
        Bad(number, "pident " + text::QuotedWord(f_.at[2]) + ", evalue " +
                        text::QuotedWord(f_.at[10]) + " or bitscore " +
                        text::QuotedWord(f_.at[11]) + " is not a number");
        return;
    }
    // Checked after IsDecimal, so EvalueProblem only has to tell a negative number from one too
    // large.
    if (!IsEvalue(f_.at[10])) {
        Bad(number, "evalue " + text::QuotedWord(f_.at[10]) + " is " + EvalueProblem(f_.at[10]));
        return;
    }
    const int chromosome = matcher_.Match(f_.at[1]);
    if (chromosome < 0) {
        Unknown(f_.at[1]);
        return;
    }
    // The reader draws a row whose e-value is at most header 2's threshold, reading either as 10
    // when it is no number it can read.
    const long double threshold = text::DecimalOr(options_.evalue, '.', 10);
    const bool drawn = text::DecimalOr(f_.at[10], '.', 10) <= threshold;
    // The row is stored from the lower position to the higher, and the order gives the strand. For
    // example, sstart 500 and send 200 become 200..500 on '-'.
    StartRow(chromosome, std::min(s, e), std::max(s, e), drawn);
    Field(s <= e ? "+" : "-");
    Field(f_.at[0]);
    DecimalField(f_.at[2]);
    DecimalField(f_.at[10]);
    DecimalField(f_.at[11]);
    EndRow();
}

// A type that was asked for but found nowhere throws, even when rows of other types exist.
void TrackConverter::Annotation() {
    // "gene" named as the type is the default: the gene types, and the genes of a GTF without
    // gene lines.
    std::vector<std::string> types;
    if (!options_.type.empty() && options_.type != "gene")
        types.push_back(options_.type);
    ReadAnnotation(source_, format_, types, options_.idAttribute, matcher_, observer_, counts_,
                   [&](Feature&& feature, std::uint64_t) {
                       StartRow(feature.chromosome, feature.start, feature.end);
                       Field(feature.strand);
                       Field(feature.id);
                       EndRow();
                   });
    result_->malformed += counts_.malformed;
    if (!types.empty() && !counts_.typeFound) {
        std::string present;
        for (const std::string& t : counts_.typesSeen)
            present += (present.empty() ? "" : ", ") + text::ShownWord(t);
        // typesSeen holds at most kTypesKept types; a full list may leave some out, so "..." is
        // added.
        if (counts_.typesSeen.size() == AnnotationCounts::kTypesKept)
            present += ", ...";
        throw Error("No feature of \"" + MessagePath(source_) + "\" has the type " +
                    text::QuotedWord(options_.type) + "; nothing was written" +
                    (present.empty() ? std::string() : " (the types there: " + present + ")"));
    }
}

// Skips empty lines and comments, tries the fast bedGraph path, then refuses lines with an inner
// CR, then takes track and browser lines, then parses by format.
void TrackConverter::Line(std::string_view line, std::uint64_t number) {
    if (line.empty())
        return;
    const char first = line.front();
    if (first == '#')
        return;
    // The usual bedGraph row first: what it writes is digits, TABs and a known chromosome's
    // name, so it needs none of the checks below.
    if (format_ == Format::BedGraph && !IsTrackOrBrowserLine(line) && QuickBedGraphRow(line))
        return;
    if (HasInnerCr(line)) {
        Bad(number, std::string(kInnerCrReason));
        return;
    }
    // VCF and BLAST lines are never taken as track or browser lines.
    if ((first == 't' || first == 'b') && format_ != Format::Vcf && format_ != Format::Blast &&
        IsTrackOrBrowserLine(line)) {
        TrackLine(line);
        return;
    }
    switch (format_) {
        case Format::Bed:
            BedRow(line, number);
            break;
        case Format::BedGraph:
            BedGraphRow(line, number);
            break;
        case Format::Wiggle:
            WiggleLine(line, number);
            break;
        case Format::Vcf:
            VcfRow(line, number);
            break;
        case Format::Blast:
            BlastRow(line, number);
            break;
        // Annotation and alignment formats are read in Run and never reach here.
        default:
            break;
    }
}

void TrackConverter::Run(TrackResult& result) {
    // Set first, since every row method counts into the result through result_.
    result_ = &result;
    if (format_ == Format::Gff3 || format_ == Format::Gtf) {
        Annotation();
    } else if (IsAlignmentFormat(format_)) {
        Alignments();
    } else {
        const std::size_t maxLine = format_ == Format::Vcf ? kMaxVcfLine : kMaxLine;
        LineReader reader(source_, observer_, maxLine);
        const unsigned threads = RowBlockThreadCount();
        const std::size_t blockBytes = RowBlockBytes();
        // Only bedGraph is converted in blocks, and only when both the thread count and the block
        // size are above zero.
        if (format_ == Format::BedGraph && threads > 0 && blockBytes > 0) {
            RunBlocks(reader, maxLine, threads, blockBytes);
        } else {
            reader.ForEach(
                [&](std::string_view line, std::uint64_t number) {
                    Line(line, number);
                    return true;
                },
                [&](std::uint64_t number) { Bad(number, LongLineReason(maxLine)); });
        }
    }
    // counts_ collects the unknown rows and names from Unknown and from the annotation reader;
    // they reach the result only here.
    result.unknownRows = counts_.unknownRows;
    result.unknownNames = std::move(counts_.unknownNames);
    // Most malformed rows of a bedGraph with a name for the value: a BED file.
    if (format_ == Format::BedGraph && nameValues_ > 0 && nameValues_ * 2 >= result.malformed)
        result.hint = "the fourth column is a name: import as BED?";
}

}  // namespace corvane::import::detail
