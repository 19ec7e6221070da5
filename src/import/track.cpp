// Track import: a file of another tool becomes a track file of one of the five kinds.

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "genome/genome.h"
#include "import/internal.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/textlist.h"

namespace corvane::import {

using detail::AppendDecimal;
using detail::AppendInteger;
using detail::Fields;
using detail::IsDecimal;
using detail::ParsePosition;

namespace {

constexpr std::size_t kFlushAt = std::size_t{1} << 20;
constexpr std::int64_t kMaxPosition = INT32_MAX;
constexpr std::string_view kPosnColumns = "# chromosome\tstart\tend\tstrand\tname\n";

// The default classes of a freq track made from VCF values (allele frequencies): rare below
// 0.05, then four classes up to 0.75 and above. Decimal points become the program's separator.
constexpr std::string_view kFreqClasses =
    "\t0.05\tclBlue\t0.25\tclGreen\t0.5\tclFuchsia\t0.75\tclRed";

std::string Lower(std::string_view s) {
    return platform::LowerCase(s);
}

// key=value and key="value with blanks" words of a "track" line.
std::string TrackLineValue(std::string_view line, std::string_view key) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
            ++i;
        const std::string_view name = line.substr(keyStart, i - keyStart);
        if (i >= n || line[i] != '=')
            continue;
        ++i;
        std::string_view value;
        if (i < n && line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            const std::size_t stop = close == std::string_view::npos ? n : close;
            value = line.substr(i + 1, stop - i - 1);
            i = stop == n ? n : stop + 1;
        } else {
            const std::size_t start = i;
            while (i < n && line[i] != ' ' && line[i] != '\t')
                ++i;
            value = line.substr(start, i - start);
        }
        if (name == key)
            return std::string(value);
    }
    return {};
}

// "r,g,b" (each 0..255) as the program's colour text $00BBGGRR; nothing when it is not one.
std::optional<std::string> RgbColour(std::string_view text) {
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
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "$00";
    for (int i = 2; i >= 0; --i) {
        out.push_back(kHex[parts[i] >> 4]);
        out.push_back(kHex[parts[i] & 15]);
    }
    return out;
}

bool IsTrackOrBrowserLine(std::string_view line) {
    return line.starts_with("track") || line.starts_with("browser");
}

// The converter of one import: reads rows, writes the track file.
class TrackImport {
  public:
    TrackImport(const std::string& source, const std::string& kind, Format format,
                const TrackOptions& options, detail::ChromosomeMatcher& matcher, Observer& observer,
                platform::AtomicFileWriter& writer)
        : source_(source),
          kind_(kind),
          format_(format),
          options_(options),
          matcher_(matcher),
          observer_(observer),
          writer_(writer),
          separator_(platform::DecimalSeparator()) {
        out_.reserve(kFlushAt + 4096);
    }

    void Run(TrackResult& result);

  private:
    void Bad(std::uint64_t line, std::string reason) {
        ++result_->malformed;
        observer_.Problem(LineProblem{source_, line, std::move(reason)});
    }
    void Unknown(std::string_view name) { counts_.Unknown(name); }
    // The header, written before the first row.
    void Header();
    void StartRow(int chromosome, std::int64_t start, std::int64_t end) {
        if (!headerDone_)
            Header();
        out_.append(matcher_.Name(chromosome));
        out_.push_back('\t');
        AppendInteger(out_, start);
        out_.push_back('\t');
        AppendInteger(out_, end);
    }
    // A row of BED or bedGraph: the stretch BedStretch made 1-based, written from the fields'
    // texts where it can (start + 1 by incrementing its digits).
    void BedRowStart(int chromosome, std::int64_t start, std::int64_t end) {
        if (!headerDone_)
            Header();
        out_.append(matcher_.Name(chromosome));
        out_.push_back('\t');
        detail::AppendPosition(out_, f_.at[1], start - 1, true);
        out_.push_back('\t');
        if (emptyStretch_)
            detail::AppendPosition(out_, f_.at[1], start - 1, true);
        else
            detail::AppendPosition(out_, f_.at[2], end, false);
    }
    void EndRow() {
        out_.push_back('\n');
        ++result_->rows;
        if (out_.size() >= kFlushAt) {
            writer_.Write(out_);
            out_.clear();
        }
    }
    void Field(std::string_view text) {
        out_.push_back('\t');
        out_.append(text.empty() ? std::string_view(".") : text);
    }
    void DecimalField(std::string_view text) {
        out_.push_back('\t');
        AppendDecimal(out_, text, separator_);
    }
    // A 0-based half-open stretch of BED and bedGraph, checked and made 1-based inclusive.
    bool BedStretch(const Fields& f, std::uint64_t line, std::int64_t& start, std::int64_t& end);
    void TrackLine(std::string_view line);

    void BedRow(std::string_view line, std::uint64_t number);
    void BedGraphRow(std::string_view line, std::uint64_t number);
    void WiggleLine(std::string_view line, std::uint64_t number);
    void VcfRow(std::string_view line, std::uint64_t number);
    void BlastRow(std::string_view line, std::uint64_t number);
    void Annotation();

    const std::string& source_;
    const std::string& kind_;
    Format format_;
    const TrackOptions& options_;
    detail::ChromosomeMatcher& matcher_;
    Observer& observer_;
    platform::AtomicFileWriter& writer_;
    char separator_;
    TrackResult* result_ = nullptr;
    detail::AnnotationCounts counts_;
    std::string out_;
    Fields f_;
    bool headerDone_ = false;
    bool emptyStretch_ = false;  // the last BedStretch was an insertion point
    std::string trackColour_;    // from the track line's color=
    std::string viewLimits_;     // from the track line's viewLimits=
    // Wiggle declarations.
    enum class Step { None, Fixed, Variable, Bad } step_ = Step::None;
    int wigChromosome_ = -1;
    std::string wigName_;
    std::int64_t wigNext_ = 0;
    std::int64_t wigStep_ = 1;
    std::int64_t wigSpan_ = 1;
};

void TrackImport::Header() {
    headerDone_ = true;
    // Rows follow the header; nothing has been written yet.
    std::string h = "#";
    h += !options_.colour.empty() ? options_.colour
         : !trackColour_.empty()  ? trackColour_
         : kind_ == "freq"        ? std::string("clSilver")
                                  : std::string("clBlack");
    if (kind_ == "freq")
        AppendDecimal(h, kFreqClasses, separator_);
    h += '\n';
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
    } else if (kind_ == "graph" && !viewLimits_.empty()) {
        const std::size_t colon = viewLimits_.find(':');
        const std::string a = viewLimits_.substr(0, colon);
        const std::string b = colon == std::string::npos ? "" : viewLimits_.substr(colon + 1);
        if (IsDecimal(a) && IsDecimal(b)) {
            h += "#min\t";
            AppendDecimal(h, a, separator_);
            h += "\tmax\t";
            AppendDecimal(h, b, separator_);
            h += "\n";
        }
    }
    out_.insert(0, h);
}

void TrackImport::TrackLine(std::string_view line) {
    if (!line.starts_with("track") || headerDone_)
        return;
    if (const std::string rgb = TrackLineValue(line, "color"); !rgb.empty()) {
        if (auto colour = RgbColour(rgb))
            trackColour_ = *colour;
    }
    viewLimits_ = TrackLineValue(line, "viewLimits");
}

bool TrackImport::BedStretch(const Fields& f, std::uint64_t line, std::int64_t& start,
                             std::int64_t& end) {
    if (!ParsePosition(f.at[1], start) || !ParsePosition(f.at[2], end)) {
        Bad(line, "start '" + std::string(f.at[1]) + "' or end '" + std::string(f.at[2]) +
                      "' is not a whole number");
        return false;
    }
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
    start += 1;
    end = std::max(end, start);
    return true;
}

void TrackImport::BedRow(std::string_view line, std::uint64_t number) {
    f_.SplitWhitespace(line);
    if (f_.count < 3) {
        Bad(number, "a BED row has at least 3 columns: chromosome, start, end");
        return;
    }
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!BedStretch(f_, number, start, end))
        return;
    const std::string_view strand = f_.count >= 6 ? f_.at[5] : std::string_view(".");
    if (strand != "+" && strand != "-" && strand != ".") {
        Bad(number, "strand '" + std::string(strand) + "' is not +, - or .");
        return;
    }
    std::optional<std::string> rgb;
    if (kind_ == "expr" && f_.count >= 9 && f_.at[8] != "0" && f_.at[8] != "." &&
        !f_.at[8].empty()) {
        rgb = RgbColour(f_.at[8]);
        if (!rgb) {
            Bad(number, "itemRgb '" + std::string(f_.at[8]) + "' is not r,g,b from 0 to 255");
            return;
        }
    }
    const int chromosome = matcher_.Match(f_.at[0]);
    if (chromosome < 0) {
        Unknown(f_.at[0]);
        return;
    }
    BedRowStart(chromosome, start, end);
    if (f_.count >= 4) {
        Field(strand);
        Field(f_.at[3]);
    }
    if (kind_ == "expr") {
        Field(rgb                        ? *rgb
              : !options_.colour.empty() ? options_.colour
              : !trackColour_.empty()    ? trackColour_
                                         : std::string("clBlack"));
    }
    EndRow();
}

void TrackImport::BedGraphRow(std::string_view line, std::uint64_t number) {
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
        Bad(number, "value '" + std::string(value) + "' is not a number");
        return;
    }
    const int chromosome = matcher_.Match(f_.at[0]);
    if (chromosome < 0) {
        Unknown(f_.at[0]);
        return;
    }
    BedRowStart(chromosome, start, end);
    DecimalField(value);
    EndRow();
}

void TrackImport::WiggleLine(std::string_view line, std::uint64_t number) {
    const bool fixed = line.starts_with("fixedStep");
    if (fixed || line.starts_with("variableStep")) {
        step_ = Step::Bad;
        wigName_ = TrackLineValue(line, "chrom");
        const std::string startText = TrackLineValue(line, "start");
        const std::string stepText = TrackLineValue(line, "step");
        const std::string spanText = TrackLineValue(line, "span");
        std::int64_t start = 1;
        std::int64_t step = 1;
        std::int64_t span = 1;
        if (wigName_.empty() || (fixed && !ParsePosition(startText, start)) ||
            (!stepText.empty() && !ParsePosition(stepText, step)) ||
            (!spanText.empty() && !ParsePosition(spanText, span)) || start < 1 || span < 1) {
            Bad(number, fixed ? "a fixedStep line needs chrom=, start= (from 1) and whole "
                                "numbers for step= and span="
                              : "a variableStep line needs chrom= and a whole number for span=");
            return;
        }
        step_ = fixed ? Step::Fixed : Step::Variable;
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
        Bad(number, "value '" + std::string(value) + "' is not a number");
        return;
    }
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
    EndRow();
}

void TrackImport::VcfRow(std::string_view line, std::uint64_t number) {
    f_.SplitTabs(line);
    if (f_.count < 8) {
        Bad(number, "a VCF row has at least 8 TAB-separated columns");
        return;
    }
    std::int64_t pos = 0;
    if (!ParsePosition(f_.at[1], pos) || pos < 1) {
        Bad(number, "POS '" + std::string(f_.at[1]) + "' is not a position from 1");
        return;
    }
    const std::string_view ref = f_.at[3];
    if (ref.empty() || ref == ".") {
        Bad(number, "no REF bases");
        return;
    }
    const std::int64_t end = pos + static_cast<std::int64_t>(ref.size()) - 1;
    if (end > kMaxPosition) {
        Bad(number, "a position above 2147483647");
        return;
    }
    std::string value;
    if (kind_ == "freq") {
        value = detail::Gff3Attribute(f_.at[7], options_.valueKey);
        if (value.empty() || value == ".") {
            ++result_->withoutValue;
            return;
        }
        if (!IsDecimal(value)) {
            Bad(number, options_.valueKey + " '" + value + "' is not a number");
            return;
        }
    }
    const int chromosome = matcher_.Match(f_.at[0]);
    if (chromosome < 0) {
        Unknown(f_.at[0]);
        return;
    }
    StartRow(chromosome, pos, end);
    if (kind_ == "freq") {
        Field(f_.at[2]);
        DecimalField(value);
    } else {
        Field(".");
        Field(f_.at[2]);
    }
    EndRow();
}

void TrackImport::BlastRow(std::string_view line, std::uint64_t number) {
    f_.SplitTabs(line);
    if (f_.count < 12) {
        Bad(number, "a BLAST tabular row has 12 TAB-separated columns, this one " +
                        std::to_string(f_.count));
        return;
    }
    std::int64_t s = 0;
    std::int64_t e = 0;
    if (!ParsePosition(f_.at[8], s) || !ParsePosition(f_.at[9], e) || s < 1 || e < 1 ||
        s > kMaxPosition || e > kMaxPosition) {
        Bad(number, "sstart '" + std::string(f_.at[8]) + "' or send '" + std::string(f_.at[9]) +
                        "' is not a position from 1 to 2147483647");
        return;
    }
    if (!IsDecimal(f_.at[10]) || !IsDecimal(f_.at[2]) || !IsDecimal(f_.at[11])) {
        Bad(number, "pident '" + std::string(f_.at[2]) + "', evalue '" + std::string(f_.at[10]) +
                        "' or bitscore '" + std::string(f_.at[11]) + "' is not a number");
        return;
    }
    const int chromosome = matcher_.Match(f_.at[1]);
    if (chromosome < 0) {
        Unknown(f_.at[1]);
        return;
    }
    StartRow(chromosome, std::min(s, e), std::max(s, e));
    Field(s <= e ? "+" : "-");
    Field(f_.at[0]);
    DecimalField(f_.at[2]);
    DecimalField(f_.at[10]);
    DecimalField(f_.at[11]);
    EndRow();
}

void TrackImport::Annotation() {
    // "gene" named as the type is the default: the gene types, and the genes of a GTF without
    // gene lines.
    std::vector<std::string> types;
    if (!options_.type.empty() && options_.type != "gene")
        types.push_back(options_.type);
    detail::ReadAnnotation(source_, format_, types, options_.idAttribute, matcher_, observer_,
                           counts_, [&](detail::Feature&& feature, std::uint64_t) {
                               StartRow(feature.chromosome, feature.start, feature.end);
                               Field(feature.strand);
                               Field(feature.id);
                               EndRow();
                           });
    result_->malformed += counts_.malformed;
}

void TrackImport::Run(TrackResult& result) {
    result_ = &result;
    if (format_ == Format::Gff3 || format_ == Format::Gtf) {
        Annotation();
    } else {
        detail::LineReader reader(source_, observer_);
        reader.ForEach([&](std::string_view line, std::uint64_t number) {
            if (line.empty())
                return true;
            const char first = line.front();
            if (first == '#')
                return true;
            if ((first == 't' || first == 'b') && format_ != Format::Vcf &&
                format_ != Format::Blast && IsTrackOrBrowserLine(line)) {
                TrackLine(line);
                return true;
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
                default:
                    break;
            }
            return true;
        });
    }
    if (!out_.empty())
        writer_.Write(out_);
    out_.clear();
    result.unknownRows = counts_.unknownRows;
    result.unknownNames = std::move(counts_.unknownNames);
}

std::string Absolute(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::current_path() / p;
    return p.lexically_normal().string();
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

bool HoldsChromosomes(const std::string& folder) {
    return platform::FileExists((folder == "/" ? std::string() : folder) + "/_data/chromosomes");
}

}  // namespace

std::string ProgramFolderOfTrack(const std::string& destination) {
    const std::string dest = Absolute(destination);
    std::string folder = ParentOf(dest);
    if (HoldsChromosomes(folder)) {
        throw Error("A track goes into a track folder below \"" + folder + "/\", for example " +
                    folder + "/Tracks/" + dest.substr(dest.rfind('/') + 1));
    }
    while (folder != "/") {
        folder = ParentOf(folder);
        if (HoldsChromosomes(folder))
            return folder == "/" ? folder : folder + "/";
    }
    throw Error("No genome folder (one holding _data/chromosomes) holds \"" + dest + "\"");
}

TrackResult ImportTrack(const std::string& destination, const std::string& source,
                        const TrackOptions& options, Observer& observer) {
    TrackResult result;
    const std::string dest = Absolute(destination);
    result.destination = dest;
    const std::size_t slash = dest.rfind('/');
    const std::string fileName = dest.substr(slash + 1);
    const std::size_t dot = fileName.rfind('.');
    result.kind = dot == std::string::npos ? std::string() : Lower(fileName.substr(dot + 1));
    const std::vector<std::string_view> allKinds = {"posn", "blast", "expr", "freq", "graph"};
    if (std::find(allKinds.begin(), allKinds.end(), result.kind) == allKinds.end()) {
        throw Error("\"" + fileName +
                    "\" is no track name: it ends in .posn, .blast, .expr, .freq or .graph");
    }
    if (dot == 0)
        throw Error("\"" + fileName + "\" has no name before its extension");

    result.format = options.format != Format::Unknown ? options.format : DetectFormat(source);
    if (result.format == Format::Unknown) {
        if (!platform::FileExists(source))
            throw CannotOpenFile(source, SystemReason(ENOENT));
        throw Error("The format of \"" + source +
                    "\" is not known from its name or content; name it (bed, bedgraph, wig, "
                    "gff3, gtf, vcf, blast)");
    }
    const std::vector<std::string_view> kinds = KindsFor(result.format);
    if (std::find(kinds.begin(), kinds.end(), result.kind) == kinds.end()) {
        std::string list;
        for (const std::string_view k : kinds)
            list += (list.empty() ? "." : " or .") + std::string(k);
        throw Error("A " + std::string(FormatName(result.format)) + " file becomes a " + list +
                    " track, not ." + result.kind);
    }
    if (result.kind == "freq" && options.valueKey.empty())
        throw Error("A freq track from VCF needs the INFO key of its value (such as AF)");

    const std::string program = ProgramFolderOfTrack(dest);
    const std::string relative = dest.substr(program.size());
    if (relative.front() == '_' || relative.front() == '.') {
        throw Error("\"" + dest +
                    "\" would show in no menu: track folders do not begin with "
                    "\"_\" or \".\"");
    }
    if (platform::FolderExists(dest))
        throw CannotCreateFile(dest, SystemReason(EISDIR));
    if (platform::FileExists(dest) && !options.force)
        throw Error("\"" + dest + "\" exists already; it is replaced only when forced");

    const detail::ChromosomeList chromosomes = detail::ReadChromosomeList(program);
    detail::ChromosomeMatcher matcher(chromosomes.names, options.renameFile);
    // Opens the input before anything is made, so a missing file makes nothing.
    { detail::InputFile probe(source); }

    detail::CreatedFolders folders;
    folders.MakeParents(program, dest);
    platform::AtomicFileWriter writer(dest);
    TrackImport run(source, result.kind, result.format, options, matcher, observer, writer);
    run.Run(result);
    if (result.rows == 0) {
        throw Error("No row of \"" + source + "\" could be converted; nothing was written (" +
                    result.Summary() + ")");
    }
    writer.Commit();
    folders.Keep();
    return result;
}

bool IsNumberText(std::string_view text) {
    return IsDecimal(text);
}

void CheckColourText(const std::string& programFolder, std::string_view colour) {
    genome::Genome g;
    genome::LoadColours(g, genome::Folders::For(programFolder));
    genome::ResolveColour(g.colourTable, colour);
}

std::string TrackResult::Summary() const {
    std::string s = std::to_string(rows) + (rows == 1 ? " row" : " rows") + " written";
    std::vector<std::string> skipped;
    if (malformed > 0)
        skipped.push_back(std::to_string(malformed) + " malformed");
    if (unknownRows > 0) {
        std::string u = std::to_string(unknownRows) + " on unknown chromosomes (";
        std::size_t shown = 0;
        for (const auto& [name, count] : unknownNames) {
            if (shown == 5)
                break;
            u += (shown++ ? ", " : "") + name + " " + std::to_string(count);
        }
        if (unknownNames.size() > 5 || unknownNames.size() == 1000)
            u += ", ...";
        skipped.push_back(u + ")");
    }
    if (withoutValue > 0)
        skipped.push_back(std::to_string(withoutValue) + " without a value");
    if (!skipped.empty()) {
        s += "; skipped ";
        for (std::size_t i = 0; i < skipped.size(); ++i)
            s += (i ? ", " : "") + skipped[i];
    }
    return s;
}

}  // namespace corvane::import
