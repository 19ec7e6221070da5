/*
 * Runs the import subcommand by choosing a mode from its first operand: genome, names or track.
 * Each mode handler needs exactly one further operand. It refuses options that belong only to the
 * other modes, turns the rest into the import library's options struct and runs the import through
 * Reporting. An ErrorStream writes the first 20 malformed lines and counts the rest. Command-line
 * mistakes are thrown as UsageError, and failures of the import itself propagate as exceptions.
 * Only a returning import prints its summary to out and gives kOk.
 */
#include "cli/import_command.h"

#include <array>
#include <charconv>

#include "cli/cli.h"
#include "import/import.h"
#include "platform/error.h"

namespace corvane::cli {

// Usage text of import's three modes. The option table below also accepts --gff, read as --gff3,
// and --color, read as --colour; this text lists neither.
const std::string_view kImportHelp =
    "Usage: corvane-cli import genome FOLDER --fasta FILE [--gff3 FILE | --gtf FILE] [--id ATTR]\n"
    "                                  [--force]\n"
    "   or: corvane-cli import names FOLDER --gff3 FILE | --gtf FILE | --table FILE [--id ATTR]\n"
    "   or: corvane-cli import track FOLDER/MENU/NAME.KIND --from FILE [--format F]\n"
    "                                [--colour TEXT] [--rename FILE] [--type T] [--id ATTR]\n"
    "                                [--value KEY] [--evalue E] [--range R] [--min-mapq N]\n"
    "                                [--keep-duplicates] [--keep-secondary] [--region R]\n"
    "                                [--force]\n"
    "Brings your own data in; input files may be gzip- or bgzip-compressed.\n"
    "\n"
    "import genome writes FOLDER/_data: 'chromosomes' (name=length per FASTA record), one\n"
    "NAME.fasta per record (60 bases a line), 'genes' from the annotation's genes (GFF3 gene,\n"
    "ncRNA_gene, pseudogene; GTF gene lines, else the span of each gene_id), ordered by\n"
    "chromosome and start, 'gene_names' (ID, name and kind per line, in the order of\n"
    "'genes'), and 'colors' (kept from an old _data, else a few aliases). A gene's names are\n"
    "GFF3 Name, Alias, gene_name, gene, locus_tag, old_locus_tag and Dbxref (percent-decoded),\n"
    "GTF gene_name, gene_synonym and locus_tag; a name with a TAB, a line break or another\n"
    "control character is refused (FILE:LINE: REASON) and its gene kept.\n"
    "  --fasta FILE      the sequences (.fa, .fasta, .fna, also .gz)\n"
    "  --gff3 FILE, --gtf FILE  the annotation\n"
    "  --id ATTR         the attribute that names a gene (default: ID without 'gene:', or\n"
    "                    gene_id), falling back to the default where a gene lacks it\n"
    "  --force           replace an existing _data whole (it is built beside and renamed in)\n"
    "\n"
    "import names writes (or replaces) FOLDER/_data/gene_names for a genome imported with\n"
    "genes: the names that the source gives the IDs of _data/genes (names of other IDs are\n"
    "left out and counted). The locus box, the searches and 'corvane-cli locate' find genes\n"
    "by them.\n"
    "  --gff3 FILE, --gtf FILE  an annotation: its genes' names as above (--id as above)\n"
    "  --table FILE      ID and name per line, TAB- or blank-separated, an optional third\n"
    "                    column the kind (default 'name'); '#' lines are skipped\n"
    "\n"
    "import track converts FILE into a track of KIND (posn, blast, expr, freq, graph) in the\n"
    "menu folder MENU of the genome folder:\n"
    "  BED -> posn, or expr with each row's itemRgb    bedGraph, wiggle -> graph\n"
    "  GFF3, GTF -> posn (features of --type)          VCF -> posn, or freq with --value\n"
    "  BLAST tabular (-outfmt 6 or 7) -> blast         bigWig -> graph\n"
    "  bigBed -> posn or expr (as BED)                 BCF -> posn or freq (as VCF)\n"
    "  BAM, CRAM, SAM -> graph of the read depth per base (runs of equal depth one row,\n"
    "                    bases without reads none; aligned bases count, deletions and\n"
    "                    skipped reference do not); sorted by position; a CRAM is decoded\n"
    "                    against the genome's own sequences, which must be its reference\n"
    "  --from FILE       the file to convert\n"
    "  --format F        bed, bedgraph, wig, gff3, gtf, vcf, blast, bam, cram, sam, bigwig,\n"
    "                    bigbed or bcf (default: a bigWig, bigBed or BCF from its first\n"
    "                    bytes, else from the file's name, else its content)\n"
    "  --colour TEXT     the track colour: an alias of _data/colors, an identifier (clRed),\n"
    "                    #RRGGBB (red first: #FF0000 is red) or a number laid out as the\n"
    "                    colour files lay it out, 0x00BBGGRR (blue first: 0xFF0000 and\n"
    "                    $FF0000 are blue); default: the track line's color=, else clBlack\n"
    "                    (freq: clSilver)\n"
    "  --rename FILE     lines 'name-in-file chromosome' for names that do not match;\n"
    "                    otherwise a name matches exactly, then ignoring letter case, then\n"
    "                    with a 'chr' prefix added or removed\n"
    "  --type T          GFF3/GTF feature type (default: the gene types)\n"
    "  --id ATTR         GFF3/GTF attribute naming a feature (as for genomes)\n"
    "  --value KEY       VCF INFO key of a freq track's value, such as AF\n"
    "  --evalue E        the blast track's e-value threshold (default 1e-10)\n"
    "  --range R         a graph track's value range, written into its header: auto (the\n"
    "                    default unless the track line has viewLimits=) from 0, or the\n"
    "                    minimum when negative, to the 99.5th percentile of the values, so\n"
    "                    that a few outliers do not flatten the rest (higher values are drawn\n"
    "                    black at the top); full, the file's minimum to maximum; or MIN:MAX\n"
    "                    The summary says the range chosen.\n"
    "  --min-mapq N      alignments: leave out reads of mapping quality below N (default 0);\n"
    "                    unmapped, QC-failed, secondary and duplicate reads are left out\n"
    "  --keep-duplicates, --keep-secondary  alignments: count those reads too\n"
    "  --region R        an indexed BAM or CRAM: only the depth of CHR, CHR:FIRST-LAST or\n"
    "                    CHR:FIRST- (1-based, inclusive), read through its index\n"
    "  --force           replace an existing track file\n"
    "  -h, --help        show this help and exit\n"
    "\n"
    "A pipe (--from /dev/stdin, --from <(zcat FILE)) is read once, as a stream: give\n"
    "--format unless its name tells. Lines above 1 MiB (VCF: 64 MiB) are skipped.\n"
    "\n"
    "Malformed lines are reported on standard error as FILE:LINE: REASON and skipped (the first\n"
    "20, then how many more); a summary line goes to standard output. Exit status: 0 written;\n"
    "1 a mistake in the command line; 2 nothing written (no row could be converted, a refused\n"
    "name, a file that cannot be read or written or is no text, an existing file without\n"
    "--force).\n";

namespace {

// The union of all three modes' options, so the parser accepts any of them; each mode handler then
// refuses those that are not its own. No entry is repeatable, and RequiredValue reads a value
// through p.Last.
constexpr std::array<OptionInfo, 20> kOptions = {{{"fasta", '\0', true, false},
                                                  {"gff3", '\0', true, false},
                                                  {"gtf", '\0', true, false},
                                                  {"id", '\0', true, false},
                                                  {"force", '\0', false, false},
                                                  {"from", '\0', true, false},
                                                  {"format", '\0', true, false},
                                                  {"colour", '\0', true, false},
                                                  {"color", '\0', true, false},
                                                  {"rename", '\0', true, false},
                                                  {"type", '\0', true, false},
                                                  {"value", '\0', true, false},
                                                  {"evalue", '\0', true, false},
                                                  {"gff", '\0', true, false},
                                                  {"range", '\0', true, false},
                                                  {"min-mapq", '\0', true, false},
                                                  {"keep-duplicates", '\0', false, false},
                                                  {"keep-secondary", '\0', false, false},
                                                  {"region", '\0', true, false},
                                                  {"table", '\0', true, false}}};

// Malformed lines go to standard error as they come, the first kShownProblems of them; the
// rest are counted and told in one line at the end (a file of the wrong kind would otherwise
// print a line for each of its rows).
class ErrorStream : public import::Observer {
  public:
    // Problems 1 to 20 are written as they come; from the 21st on they are only counted.
    static constexpr std::uint64_t kShownProblems = 20;
    explicit ErrorStream(std::ostream& err) : err_(err) {}
    void Problem(const import::LineProblem& p) override {
        // count_ is raised before the test, so the first problem compares 1 against 20 and is
        // written, and the 21st is the first one left out.
        if (++count_ <= kShownProblems)
            err_ << MessagePath(p.file) << ':' << p.line << ": " << p.reason << '\n';
    }
    // The count of the lines not shown, once the import has ended (written or not).
    void End() {
        if (count_ > kShownProblems) {
            // For example, 23 problems give more = 3, written as "... and 3 more malformed lines";
            // 21 give "... and 1 more malformed line".
            const std::uint64_t more = count_ - kShownProblems;
            err_ << "... and " << more << " more malformed " << (more == 1 ? "line" : "lines")
                 << '\n';
        }
        // The reset makes a second End print nothing and lets the stream count a later import from
        // zero.
        count_ = 0;
    }

  private:
    std::ostream& err_;
    // Counted in 64 bits, so a very large file of the wrong kind cannot wrap the count.
    std::uint64_t count_ = 0;
};

// Runs an import, then tells how many problems were not shown, also when it failed.
template <typename F>
auto Reporting(ErrorStream& problems, F&& run) {
    // End runs on both paths, so the count of hidden problems is written even when the import
    // throws.
    try {
        auto result = run();
        problems.End();
        return result;
    } catch (...) {
        problems.End();
        // The exception is passed on unchanged, after the count line has been written.
        throw;
    }
}

// An option that is given but empty is refused like a missing one. Handlers that first test Has
// therefore never accept an empty value.
std::string RequiredValue(const ParsedOptions& p, std::string_view name) {
    auto v = p.Last(name);
    if (!v || v->empty())
        throw UsageError("missing required option --" + std::string(name));
    return *v;
}

// Throws for the first listed name that was given, in list order. For example, 'import genome'
// given both --from and --table reports --from.
void Refuse(const ParsedOptions& p, std::initializer_list<const char*> names, const char* what) {
    for (const char* name : names) {
        if (p.Has(name))
            throw UsageError(std::string("--") + name + " does not go with " + what);
    }
}

// operands[0] is the mode word "genome" and operands[1] the folder, so exactly two operands are
// allowed.
int Genome(const ParsedOptions& p, std::ostream& out, std::ostream& err) {
    if (p.operands.size() < 2)
        throw UsageError("missing FOLDER");
    if (p.operands.size() > 2)
        throw UsageError("unexpected operand '" + p.operands[2] + "'");
    // Refuses every track-only option and --table. --id and --force are shared with other modes,
    // so they are not listed.
    Refuse(p,
           {"from", "format", "colour", "color", "rename", "type", "value", "evalue", "range",
            "min-mapq", "keep-duplicates", "keep-secondary", "region", "table"},
           "import genome");
    import::GenomeOptions o;
    o.fasta = RequiredValue(p, "fasta");
    // Each Has adds 0 or 1. --gff counts like --gff3, so giving both is two annotations and is
    // refused.
    const int annotations = int{p.Has("gff3")} + int{p.Has("gff")} + int{p.Has("gtf")};
    if (annotations > 1)
        throw UsageError("give one annotation: --gff3 or --gtf");
    // At most one annotation is left here: --gtf, otherwise whichever of --gff3 and --gff was
    // given. With none, o.annotation stays empty.
    if (p.Has("gtf")) {
        o.annotation = RequiredValue(p, "gtf");
        o.annotationFormat = import::Format::Gtf;
    } else if (annotations == 1) {
        o.annotation = RequiredValue(p, p.Has("gff3") ? "gff3" : "gff");
        o.annotationFormat = import::Format::Gff3;
    }
    if (p.Has("id")) {
        // An empty o.annotation means no annotation was given, since RequiredValue never returns
        // an empty value.
        if (o.annotation.empty())
            throw UsageError("--id goes with --gff3 or --gtf");
        o.idAttribute = RequiredValue(p, "id");
    }
    o.force = p.Has("force");
    // The same ErrorStream is the import's Observer and the stream Reporting ends.
    ErrorStream problems(err);
    const import::GenomeResult r =
        Reporting(problems, [&] { return import::ImportGenome(p.operands[1], o, problems); });
    // Reached only when the import returned; a failed import throws before any summary is written.
    out << r.Summary() << '\n';
    return kOk;
}

// Like Genome, with exactly two operands, but exactly one source of names must be given. --force
// and --fasta are refused here.
int Names(const ParsedOptions& p, std::ostream& out, std::ostream& err) {
    if (p.operands.size() < 2)
        throw UsageError("missing FOLDER");
    if (p.operands.size() > 2)
        throw UsageError("unexpected operand '" + p.operands[2] + "'");
    Refuse(p,
           {"fasta", "force", "from", "format", "colour", "color", "rename", "type", "value",
            "evalue", "range", "min-mapq", "keep-duplicates", "keep-secondary", "region"},
           "import names");
    import::NamesOptions o;
    const int sources =
        int{p.Has("gff3")} + int{p.Has("gff")} + int{p.Has("gtf")} + int{p.Has("table")};
    // Zero sources or two sources (for example --gff3 with --table) are both refused.
    if (sources != 1)
        throw UsageError("give one source of names: --gff3, --gtf or --table");
    if (p.Has("table")) {
        o.source = RequiredValue(p, "table");
        // A table already names its IDs, so --id is refused with --table.
        if (p.Has("id"))
            throw UsageError("--id goes with --gff3 or --gtf");
    } else {
        o.format = p.Has("gtf") ? import::Format::Gtf : import::Format::Gff3;
        // Exactly one source is present because sources is 1, so this picks it: --gtf, then
        // --gff3, then --gff.
        o.source = RequiredValue(p, p.Has("gtf") ? "gtf" : (p.Has("gff3") ? "gff3" : "gff"));
        if (p.Has("id"))
            o.idAttribute = RequiredValue(p, "id");
    }
    ErrorStream problems(err);
    const import::NamesResult r =
        Reporting(problems, [&] { return import::ImportNames(p.operands[1], o, problems); });
    out << r.Summary() << '\n';
    return kOk;
}

// Only the genome and names sources are refused here. Every other option belongs to track and is
// checked one by one.
int Track(const ParsedOptions& p, std::ostream& out, std::ostream& err) {
    if (p.operands.size() < 2)
        throw UsageError("missing FOLDER/MENU/NAME.KIND");
    if (p.operands.size() > 2)
        throw UsageError("unexpected operand '" + p.operands[2] + "'");
    Refuse(p, {"fasta", "gff3", "gff", "gtf", "table"}, "import track");
    // Passed to the import as written: a path of the form FOLDER/MENU/NAME.KIND.
    const std::string destination = p.operands[1];
    import::TrackOptions o;
    const std::string source = RequiredValue(p, "from");
    if (p.Has("format")) {
        const std::string word = RequiredValue(p, "format");
        o.format = import::FormatNamed(word);
        // An unknown word is a command-line mistake. Detection from the file's bytes, name or
        // content applies only when --format is absent.
        if (o.format == import::Format::Unknown) {
            throw UsageError("--format '" + word +
                             "' is none of bed, bedgraph, wig, gff3, gtf, vcf, blast, bam, cram, "
                             "sam, bigwig, bigbed, bcf");
        }
    }
    // The two spellings name the same option, so giving both is refused rather than one of them
    // winning.
    if (p.Has("colour") && p.Has("color"))
        throw UsageError("give the colour once");
    if (p.Has("colour") || p.Has("color")) {
        const std::string colour = RequiredValue(p, p.Has("colour") ? "colour" : "color");
        // Checked against the genome folder's aliases; a folder that is not found is reported
        // by the import itself.
        std::string program;
        // If the genome folder cannot be found from the destination, the error is swallowed and
        // program stays empty. The colour then goes unchecked, and the import reports the folder
        // itself.
        try {
            program = import::ProgramFolderOfTrack(destination);
        } catch (const Error&) {
        }
        if (!program.empty()) {
            try {
                import::CheckColourText(program, colour);
            } catch (const Error&) {
                // A colour rejected against the folder's aliases becomes a UsageError, so it
                // counts as a command-line mistake. Its example follows the 0x00BBGGRR layout:
                // 0x0000FF puts FF in the red byte.
                throw UsageError("--colour '" + colour +
                                 "' is not a colour (an alias of _data/colors, clRed, "
                                 "#FF0000 for red, 0x0000FF for red, ...)");
            }
        }
        o.colour = colour;
    }
    if (p.Has("rename"))
        o.renameFile = RequiredValue(p, "rename");
    if (p.Has("type"))
        o.type = RequiredValue(p, "type");
    if (p.Has("id"))
        o.idAttribute = RequiredValue(p, "id");
    if (p.Has("value"))
        o.valueKey = RequiredValue(p, "value");
    if (p.Has("evalue")) {
        // Kept as text once IsEvalueText accepts it; it is not converted here.
        o.evalue = RequiredValue(p, "evalue");
        if (!import::IsEvalueText(o.evalue))
            throw UsageError("--evalue '" + o.evalue + "' is not a number from 0 such as 1e-10");
    }
    if (p.Has("range")) {
        const std::string range = RequiredValue(p, "range");
        // ParseRangeOption writes the chosen range into o when it returns true.
        if (!import::ParseRangeOption(range, o)) {
            throw UsageError("--range '" + range +
                             "' is none of auto, full or MIN:MAX (two numbers, MIN below MAX)");
        }
    }
    if (p.Has("min-mapq")) {
        const std::string text = RequiredValue(p, "min-mapq");
        int value = -1;
        // The whole text must parse as an int from 0 to 255. "30" gives 30. "30x" fails because
        // end stops short. "-1" and "256" fail the bounds, and a number too large for int fails
        // through ec.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
            throw UsageError("--min-mapq '" + text + "' is not a mapping quality from 0 to 255");
        o.minMappingQuality = value;
    }
    // Set whatever the input format; they only matter for alignment files.
    o.keepDuplicates = p.Has("keep-duplicates");
    o.keepSecondary = p.Has("keep-secondary");
    if (p.Has("region")) {
        const std::string region = RequiredValue(p, "region");
        // ParseRegionOption fills o from the region text when it returns true.
        if (!import::ParseRegionOption(region, o)) {
            throw UsageError("--region '" + region +
                             "' is none of CHR, CHR:FIRST-LAST or CHR:FIRST- (positions from 1)");
        }
    }
    o.force = p.Has("force");
    ErrorStream problems(err);
    const import::TrackResult r =
        Reporting(problems, [&] { return import::ImportTrack(destination, source, o, problems); });
    // Printed as destination, then ': ', then the summary, on one line of standard output.
    out << r.destination << ": " << r.Summary() << '\n';
    return kOk;
}

}  // namespace

std::span<const OptionInfo> ImportOptions() {
    // The table the parser uses for the import subcommand: every option of all three modes.
    return kOptions;
}

int ImportCommand(const ParsedOptions& p, std::ostream& out, std::ostream& err) {
    // The mode word is operands[0]; the handlers read their own operand at operands[1].
    if (p.operands.empty())
        throw UsageError("missing 'genome', 'names' or 'track'");
    if (p.operands[0] == "genome")
        return Genome(p, out, err);
    if (p.operands[0] == "names")
        return Names(p, out, err);
    if (p.operands[0] == "track")
        return Track(p, out, err);
    // Any other word is refused and quoted in the message, for example "import what? ... not
    // 'tracks'".
    throw UsageError("import what? 'genome', 'names' or 'track', not '" + p.operands[0] + "'");
}

}  // namespace corvane::cli
