// Input formats: their names, and telling them from a file's name and first lines.

#include <array>
#include <string>

#include "import/alignments.h"
#include "import/binary_input.h"
#include "import/input.h"
#include "import/row_fields.h"
#include "import/row_numbers.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "text/fields.h"

namespace corvane::import {

namespace {

struct FormatWord {
    std::string_view word;
    Format format;
};

// Extensions and --format words (lower case).
constexpr std::array<FormatWord, 25> kWords = {
    {{"bed", Format::Bed},       {"bedgraph", Format::BedGraph}, {"bdg", Format::BedGraph},
     {"wig", Format::Wiggle},    {"wiggle", Format::Wiggle},     {"gff3", Format::Gff3},
     {"gff", Format::Gff3},      {"gtf", Format::Gtf},           {"vcf", Format::Vcf},
     {"blast", Format::Blast},   {"blast6", Format::Blast},      {"blast7", Format::Blast},
     {"blastn", Format::Blast},  {"blastp", Format::Blast},      {"blastx", Format::Blast},
     {"outfmt6", Format::Blast}, {"m8", Format::Blast},          {"bam", Format::Bam},
     {"cram", Format::Cram},     {"sam", Format::Sam},           {"bigwig", Format::BigWig},
     {"bw", Format::BigWig},     {"bigbed", Format::BigBed},     {"bb", Format::BigBed},
     {"bcf", Format::Bcf}}};

// The sniffing reads at most this many lines.
constexpr std::uint64_t kSniffLines = 200;

// Drops every line problem, so sniffing a file reports nothing.
class Quiet : public Observer {
  public:
    void Problem(const LineProblem&) override {}
};

}  // namespace

// Gives one word per format, although kWords maps several words to some formats; Wiggle, for
// example, gives "wig".
std::string_view FormatName(Format format) {
    switch (format) {
        case Format::Bed:
            return "bed";
        case Format::BedGraph:
            return "bedgraph";
        case Format::Wiggle:
            return "wig";
        case Format::Gff3:
            return "gff3";
        case Format::Gtf:
            return "gtf";
        case Format::Vcf:
            return "vcf";
        case Format::Blast:
            return "blast";
        case Format::BigWig:
            return "bigwig";
        case Format::BigBed:
            return "bigbed";
        case Format::Bcf:
            return "bcf";
        case Format::Bam:
            return "bam";
        case Format::Cram:
            return "cram";
        case Format::Sam:
            return "sam";
        case Format::Unknown:
            break;
    }
    return "unknown";
}

// The match is exact and ignores letter case, so "BED" gives Bed; an unlisted word gives Unknown.
Format FormatNamed(std::string_view word) {
    const std::string lower = platform::LowerCase(word);
    for (const FormatWord& w : kWords) {
        if (w.word == lower)
            return w.format;
    }
    return Format::Unknown;
}

// The last path component's final extension decides, once a ".gz" is removed. For example,
// "/d/peaks.BedGraph.gz" gives "bedgraph", so BedGraph. Dots in folder names play no part.
Format FormatFromName(std::string_view fileName) {
    std::string lower = platform::LowerCase(fileName);
    const std::size_t slash = lower.rfind('/');
    if (slash != std::string::npos)
        lower.erase(0, slash + 1);
    if (lower.ends_with(".gz"))
        lower.resize(lower.size() - 3);
    const std::size_t dot = lower.rfind('.');
    if (dot == std::string::npos)
        return Format::Unknown;
    // .tsv and .txt say nothing by themselves; the content decides.
    return FormatNamed(std::string_view(lower).substr(dot + 1));
}

// Unknown gives an empty list.
std::vector<std::string_view> KindsFor(Format format) {
    switch (format) {
        case Format::Bed:
            return {"posn", "expr"};
        case Format::BedGraph:
        case Format::Wiggle:
        case Format::Bam:
        case Format::Cram:
        case Format::Sam:
            return {"graph"};
        case Format::Gff3:
        case Format::Gtf:
            return {"posn"};
        case Format::Vcf:
            return {"posn", "freq"};
        case Format::Blast:
            return {"blast"};
        case Format::BigWig:
            return {"graph"};
        case Format::BigBed:
            return {"posn", "expr"};
        case Format::Bcf:
            return {"posn", "freq"};
        case Format::Unknown:
            break;
    }
    return {};
}

Format TextFormatOf(Format format) {
    switch (format) {
        case Format::BigWig:
            return Format::BedGraph;
        case Format::BigBed:
            return Format::Bed;
        case Format::Bcf:
            return Format::Vcf;
        default:
            return format;
    }
}

// A BGZF file by itself names no format here; the text inside decides.
Format BinaryFormatOf(const std::string& path) {
    switch (detail::BinaryKindOf(path)) {
        case detail::BinaryKind::BigWig:
            return Format::BigWig;
        case detail::BinaryKind::BigBed:
            return Format::BigBed;
        case detail::BinaryKind::Bcf:
            return Format::Bcf;
        case detail::BinaryKind::Bgzf:
        case detail::BinaryKind::None:
            break;
    }
    return Format::Unknown;
}

Format DetectFormat(const std::string& path) {
    // A binary file's first bytes say what it is, whatever its name.
    if (const Format binary = BinaryFormatOf(path); binary != Format::Unknown)
        return binary;
    const Format byName = FormatFromName(path);
    if (byName != Format::Unknown)
        return byName;
    // Unknown is returned whenever no row settles the format.
    Format found = Format::Unknown;
    // A pipe is read once, by the import: its format comes from its name or from --format.
    if (detail::IsStream(path))
        return found;
    // Alignments by their first bytes (BAM and CRAM are no text for the lines below).
    if (const Format alignments = detail::AlignmentFormatOf(path); alignments != Format::Unknown)
        return alignments;
    try {
        Quiet quiet;
        // The lambda returns true to read on and false to stop; a read error throws Error, which
        // gives Unknown below.
        detail::LineReader reader(path, quiet);
        reader.ForEach(
            [&](std::string_view line, std::uint64_t number) {
                if (number > kSniffLines)
                    return false;
                if (line.empty())
                    return true;
                // The first 200 characters are enough for the prefixes and track types tested
                // here.
                const std::string lower = platform::LowerCase(line.substr(0, 200));
                if (lower.starts_with("##gff-version")) {
                    found = Format::Gff3;
                } else if (lower.starts_with("##fileformat=vcf")) {
                    found = Format::Vcf;
                } else if (lower.starts_with("# blast")) {
                    found = Format::Blast;
                } else if (lower.starts_with("fixedstep") || lower.starts_with("variablestep")) {
                    found = Format::Wiggle;
                } else if (lower.starts_with("track")) {
                    if (lower.find("type=bedgraph") != std::string::npos)
                        found = Format::BedGraph;
                    else if (lower.find("type=wiggle") != std::string::npos)
                        found = Format::Wiggle;
                    // A track line without a type leaves found Unknown, so reading goes on.
                    return found == Format::Unknown;
                } else if (lower.starts_with("#") || lower.starts_with("browser")) {
                    return true;
                } else {
                    // The shape of the first data row.
                    detail::Fields f;
                    f.SplitTabs(line);
                    // Twelve or more TAB fields is read as BLAST tabular output.
                    if (f.count >= 12) {
                        found = Format::Blast;
                    } else if (f.count == 9) {
                        // Nine TAB fields is GTF when the attribute column has a quoted gene_id or
                        // transcript_id, else GFF3.
                        found = f.at[8].find("gene_id \"") != std::string_view::npos ||
                                        f.at[8].find("transcript_id \"") != std::string_view::npos
                                    ? Format::Gtf
                                    : Format::Gff3;
                    } else {
                        f.SplitWhitespace(line);
                        std::int64_t a = 0;
                        std::int64_t b = 0;
                        if (f.count >= 3 && detail::ParsePosition(f.at[1], a) &&
                            detail::ParsePosition(f.at[2], b)) {
                            // Fields 2 and 3 must be positions. Exactly four fields with a decimal
                            // fourth is bedGraph; for example, "chr1 100 200 0.5" gives BedGraph
                            // and "chr1 100 200 peak1" gives Bed. A row that fits nothing lets the
                            // next line decide.
                            found = f.count == 4 && detail::IsDecimal(f.at[3]) ? Format::BedGraph
                                                                               : Format::Bed;
                        }
                    }
                }
                return found == Format::Unknown;
            },
            [](std::uint64_t) {});
    } catch (const Error&) {
        return Format::Unknown;
    }
    return found;
}

bool IsAlignmentFormat(Format format) {
    return format == Format::Bam || format == Format::Cram || format == Format::Sam;
}

// A ninth column that holds a comma is taken as an itemRgb value such as "255,0,0". Reading stops
// at the first such row. A stream is not read here, because it can be read only once.
bool BedHasItemRgb(const std::string& path) {
    bool rgb = false;
    if (detail::IsStream(path))
        return rgb;
    try {
        Quiet quiet;
        detail::LineReader reader(path, quiet);
        reader.ForEach(
            [&](std::string_view line, std::uint64_t number) {
                if (number > kSniffLines)
                    return false;
                // These prefixes are tested as written, without the lower-casing DetectFormat
                // does.
                if (line.empty() || line.front() == '#' || line.starts_with("track") ||
                    line.starts_with("browser"))
                    return true;
                detail::Fields f;
                f.SplitWhitespace(line);
                if (f.count >= 9 && f.at[8].find(',') != std::string_view::npos)
                    rgb = true;
                return !rgb;
            },
            [](std::uint64_t) {});
    } catch (const Error&) {
        // A file that cannot be read is treated as having no itemRgb.
        return false;
    }
    return rgb;
}

}  // namespace corvane::import
