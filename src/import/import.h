#pragma once
// Bringing a user's own data in: a genome (FASTA and an optional GFF3 or GTF annotation) becomes
// the _data folder, and the files of other tools (BED, bedGraph, wiggle, GFF3, GTF, VCF, BLAST
// tabular, and alignments as BAM, CRAM or SAM) become track files of this program's kinds.
//
// Input is read as a stream (gzip-compressed or plain, told apart by the file's first bytes), so
// memory does not grow with the input; only the gene list of a genome import is held and sorted.
// Output goes through the project's atomic writers: a failed, refused or cancelled import leaves
// no file behind and an existing file as it was. Alignments are read through htslib, as their
// depth per base.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "genome/aliases.h"

namespace corvane::import {

// The text formats, and those read through the field's libraries: alignments (BAM, CRAM,
// SAM) as their read depth, bigWig and bigBed (libBigWig), BCF (htslib). A bgzip-compressed file
// (VCF.gz, GFF3.gz, BED.gz) is its text format.
enum class Format {
    Unknown,
    Bed,
    BedGraph,
    Wiggle,
    Gff3,
    Gtf,
    Vcf,
    Blast,
    Bam,
    Cram,
    Sam,
    BigWig,
    BigBed,
    Bcf
};

// The names accepted by --format and shown by the dialog: bed, bedgraph, wig, gff3, gtf, vcf,
// blast, bam, cram, sam, bigwig, bigbed, bcf.
std::string_view FormatName(Format format);
// A --format word (letter case ignored; also "wiggle", "gff", "bdg" and "blast6"/"blast7").
Format FormatNamed(std::string_view word);
// The format a file's name gives (".gz" looked through): .bed, .bedgraph/.bdg, .wig, .gff3/.gff,
// .gtf, .vcf, .blast/.blastn/.tsv/.outfmt6/.m8, .bam, .cram, .sam, .bw/.bigwig, .bb/.bigbed,
// .bcf. Unknown otherwise.
Format FormatFromName(std::string_view fileName);
// The format of a binary file from its first bytes (the bigWig and bigBed magic numbers, "BCF"
// plain or BGZF-compressed); Unknown for any other file.
Format BinaryFormatOf(const std::string& path);
// The text format whose rows a binary format's data is read as: bedGraph for bigWig, BED for
// bigBed, VCF for BCF; a text format itself.
Format TextFormatOf(Format format);
// The format of a file from its first bytes when it is binary, else from its name, else from
// its first lines (a "track type=bedGraph" line,
// fixedStep/variableStep, "##gff-version", "##fileformat=VCF", "# BLAST" comments, the shape of
// the first data rows; BAM, CRAM and SAM by their first bytes). Unknown when neither tells; a
// file that cannot be read is Unknown too.
Format DetectFormat(const std::string& path);
// The track kinds (extensions) a format can become, the usual one first.
std::vector<std::string_view> KindsFor(Format format);
// BAM, CRAM and SAM: alignments, whose track is their read depth.
bool IsAlignmentFormat(Format format);
// For BED: whether the first data rows carry an itemRgb colour (then "expr" is the better kind).
bool BedHasItemRgb(const std::string& path);

// A malformed line: "file:line: reason".
struct LineProblem {
    std::string file;
    std::uint64_t line = 0;
    std::string reason;
};

// What an import tells while it runs.
class Observer {
  public:
    virtual ~Observer() = default;
    // A line that was skipped because it is malformed.
    virtual void Problem(const LineProblem& problem) = 0;
    // Bytes of the input read so far (of the file on disk, compressed or not) and the file's
    // size. Returning false cancels the import: nothing is written.
    virtual bool Progress(std::uint64_t done, std::uint64_t total) {
        (void)done;
        (void)total;
        return true;
    }
};

// Thrown when the observer cancelled an import.
class Cancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "The import was cancelled"; }
};

// --- tracks -------------------------------------------------------------------------------------

struct TrackOptions {
    Format format = Format::Unknown;  // Unknown: from the source's name, then its content
    std::string colour;               // header colour text; empty: the track line's, else black
    std::string renameFile;           // two columns: name in the file, chromosome name
    std::string renameText;           // the same lines as text, used when renameFile is empty
    std::string type;                 // GFF3/GTF feature type; empty: the gene types
    std::string idAttribute;          // GFF3/GTF attribute for the name; empty: ID / gene_id
    std::string valueKey;             // VCF INFO key of a freq track's value
    std::string evalue = "1e-10";     // blast threshold, as written in header 2
    bool force = false;               // replace an existing track file
    // A graph track's range (header 2). Default: the track line's viewLimits=, else Auto.
    enum class Range { Default, Auto, Full, Fixed } range = Range::Default;
    std::string rangeMin, rangeMax;  // Fixed: the ends as numbers are written ('.' separator)

    // Alignments (BAM, CRAM, SAM) become a graph of read depth per base: runs of equal depth
    // are one row each, bases no read covers have none. Unmapped and QC-failed reads are left
    // out, and so are secondary and duplicate reads unless kept, and reads whose mapping quality
    // is below minMappingQuality. Aligned bases (M, =, X) count; deletions, skipped reference
    // (N), insertions and clipped bases do not.
    int minMappingQuality = 0;
    bool keepDuplicates = false;
    bool keepSecondary = false;
    // With a chromosome: only the reads of this stretch of an indexed BAM or CRAM, read through
    // its index (.bai, .csi or .crai), and only its depth written, so that the stretch in view
    // can be shown before the rest. chromosome is matched as the rows' names are (aliases,
    // letter case, "chr"); first and last are 1-based and inclusive, last 0 for the
    // chromosome's end.
    struct Region {
        std::string chromosome;
        std::int64_t first = 1;
        std::int64_t last = 0;
    } region;
};

// Whether path is a BAM or CRAM whose index (.bai, .csi or .crai) can be read, so that one
// region of it can be converted first (TrackOptions::region).
bool HasAlignmentIndex(const std::string& path);

// "CHR", "CHR:FIRST-LAST" or "CHR:FIRST-" (1-based, inclusive; digits may hold ',') as the
// region of options; false, with options unchanged, for anything else.
bool ParseRegionOption(std::string_view text, TrackOptions& options);

struct TrackResult {
    std::string destination;  // the file written
    std::string kind;
    Format format = Format::Unknown;
    std::uint64_t rows = 0;       // rows written
    std::uint64_t malformed = 0;  // lines reported and skipped
    std::uint64_t unknownRows = 0;
    // Rows skipped per chromosome name that matched none (the first 1000 names; the rest are
    // counted in unknownRows only).
    std::vector<std::pair<std::string, std::uint64_t>> unknownNames;
    std::uint64_t withoutValue = 0;  // VCF rows without the --value key (freq tracks)
    // Alignments: the reads counted into the depth, and those the filters left out.
    std::uint64_t reads = 0;
    std::uint64_t readsLeftOut = 0;
    // Rows written that reach past their chromosome's end (the map draws nothing past it).
    std::uint64_t beyondEnd = 0;
    // The likely cause when many lines were malformed ("the fourth column is a name: import as
    // BED?"); empty when there is none to tell.
    std::string hint;
    std::string range;  // a graph's range as chosen, for the user; else empty
    // One line for the user: what was written and what was skipped.
    std::string Summary() const;
};

// The program folder (holding _data/chromosomes) that a track destination lies in: the nearest
// folder above the destination's own folder that holds _data/chromosomes. Throws corvane::Error
// when there is none.
std::string ProgramFolderOfTrack(const std::string& destination);

// The chromosomes of a program folder (its _data/chromosomes) with their aliases (its
// _data/aliases, when present), as every import matches names against them. A line of the
// aliases file that cannot be used is told to the observer once (line 0: the file cannot be
// read); the rest is used. Throws corvane::Error when the chromosomes cannot be read.
genome::ChromosomeNames ChromosomeNamesOf(const std::string& programFolder, Observer& observer);

// What a track import did not match, for the import dialog: the names of the file that matched
// no chromosome (with their rows), and for each whose chromosome is plain across naming styles
// (letter case, "chr"/"Chr"/"chromosome" prefixes, leading zeros, Roman numerals, the
// mitochondrion's names: "chr04" and "chrIV" are "IV" or "4") that chromosome.
struct NameAdvice {
    std::vector<std::pair<std::string, std::uint64_t>> unmatched;  // as TrackResult::unknownNames
    std::uint64_t unmatchedRows = 0;
    std::vector<std::pair<std::string, std::string>> guesses;  // name in the file, chromosome
    // "name-in-file<TAB>chromosome" per guess: what the rename table (--rename) takes.
    std::string RenameText() const;
    // For the user: what did not match, the likely chromosomes and how to match them; empty
    // when every row matched.
    std::string Message() const;
};
// names: ChromosomeNamesOf the import's program folder.
NameAdvice AdviseOnNames(const TrackResult& result, const genome::ChromosomeNames& names);

// A decimal number as other tools write it ('.' as separator, optional exponent), as the
// --evalue option takes it.
bool IsNumberText(std::string_view text);
// An e-value as --evalue and the rows of a BLAST file give it: a number as IsNumberText takes it,
// not below 0 and not too large for a double (1e400 is refused as inf is).
bool IsEvalueText(std::string_view text);

// Throws corvane::Error "'<text>' is not a valid integer value" unless colour is a colour text
// of the program folder (an alias of its _data/colors, an identifier or a number).
void CheckColourText(const std::string& programFolder, std::string_view colour);

// "auto", "full" or "MIN:MAX" (two numbers, MIN below MAX) as the range of options; false,
// with options unchanged, for anything else.
bool ParseRangeOption(std::string_view text, TrackOptions& options);

// Converts source into the track file destination (its extension is the kind). Throws
// corvane::Error with the user's message for what stops the import (a file that cannot be read
// or written, an existing destination without force, a kind the format cannot become, no row
// converted; for alignments also a file that is truncated, damaged or not sorted by position, a
// region without a usable index, a CRAM whose reference is not the genome's sequence), Cancelled
// when the observer cancelled. Folders on the way to the destination are created, and removed again
// when nothing was written.
TrackResult ImportTrack(const std::string& destination, const std::string& source,
                        const TrackOptions& options, Observer& observer);

// The same conversion into a file outside the program folder (the cache of files opened as they
// are): programFolder's chromosomes are matched, and destination's folder must exist; nothing is
// checked of where the destination lies.
TrackResult ConvertTrack(const std::string& programFolder, const std::string& destination,
                         const std::string& source, const TrackOptions& options,
                         Observer& observer);

// --- genomes ------------------------------------------------------------------------------------

struct GenomeOptions {
    std::string fasta;
    std::string annotation;                     // empty: no genes file
    Format annotationFormat = Format::Unknown;  // Gff3 or Gtf; Unknown: from the name
    std::string idAttribute;
    bool force = false;  // replace an existing _data whole
};

struct GenomeResult {
    std::string dataFolder;
    std::size_t sequences = 0;
    std::uint64_t bases = 0;
    std::size_t genes = 0;
    std::uint64_t skippedGenes = 0;
    std::vector<std::string> skipReasons;  // the first few
    std::size_t names = 0;                 // lines of _data/gene_names
    std::uint64_t refusedNames = 0;        // names refused (told to the observer)
    bool coloursWritten = false;
    std::string Summary() const;
};

// A name that cannot be a chromosome name of this program: the reason, or nothing when it can.
std::optional<std::string> BadSequenceName(std::string_view name);

// Builds folder/_data from a FASTA file and an optional annotation, beside the old one, and
// renames it into place. Throws corvane::Error (nothing changed) for an existing _data without
// force, a refused sequence name, unreadable input or a folder that cannot be written.
GenomeResult ImportGenome(const std::string& folder, const GenomeOptions& options,
                          Observer& observer);

// --- gene names ---------------------------------------------------------------------------------

struct NamesOptions {
    std::string source;               // the annotation or the table
    Format format = Format::Unknown;  // Gff3 or Gtf; Unknown: a table (ID, name[, kind])
    std::string idAttribute;          // as for genomes: the attribute that names a gene
};

struct NamesResult {
    std::string file;            // the names file written
    std::size_t genes = 0;       // genes with at least one name
    std::size_t names = 0;       // lines written
    std::size_t unknownIds = 0;  // IDs of the source that the genes file lacks
    std::string firstUnknown;    // the first of them
    std::uint64_t refused = 0;   // names and lines refused (told to the observer)
    std::string Summary() const;
};

// Writes folder/_data/gene_names (replacing it) with the names that source gives the genes of
// folder/_data/genes, in that file's order. A name with a TAB, a line break or another control
// character is refused and told to the observer as "file:line: reason"; the rest is used.
// Throws corvane::Error for a folder without a genome or genes file, an unreadable source or a
// file that cannot be written (nothing changed then).
NamesResult ImportNames(const std::string& folder, const NamesOptions& options, Observer& observer);

}  // namespace corvane::import
