#pragma once
// The genome tables and how they are loaded from the data folder.
//
// Chromosome numbers are 1-based; 0 means "no chromosome". ChromosomeTable line 0 is the
// placeholder "#"; line n is chromosome n's line "name=length" exactly as read (untrimmed).
// The loading steps are separate functions so that the caller can run them in the start-up order
// and set its range controls between them; each throws corvane::Error with the user's message.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "genome/aliases.h"
#include "text/textlist.h"

namespace corvane::genome {

inline constexpr int kMaxGeneLists = 200;  // gene lists exist for chromosomes 1..200

// The working folders, native paths each ending in '/'.
struct Folders {
    std::string program;  // the program folder
    std::string data;     // program + "_data/"
    std::string temp;     // program + "temp/"
    std::string stats;    // program + "_stats/"
    std::string seqs;     // program + "_seqs/"
    // A '/' is added to programFolder when it lacks one; an empty text means "./".
    static Folders For(const std::string& programFolder);
};

struct Genome {
    text::TextList chromosomeTable;
    int chromosomeCount = 0;
    text::TextList chromosomeIndex;  // "name=n" per chromosome, in chromosome order
    std::int32_t genomeSpan = 0;
    text::TextList geneTable;
    // Index 0 is the report buffer of WriteGenomeStats; 1..200 the gene lines per chromosome.
    std::array<text::TextList, kMaxGeneLists + 1> chromosomeGeneLists;
    text::TextList colourTable;
    // The chromosomes' names and aliases (LoadAliases).
    ChromosomeNames chromosomeNames;

    // Number of the first chromosome whose name equals name ignoring case; 0 when none.
    int ChromosomeNumber(std::string_view name) const;
    // Number of the chromosome a name the user typed or another tool wrote stands for (see
    // ChromosomeNames: exact, ignoring case, aliases, "chr" added or removed, as far as rules
    // go); 0 when none.
    int FindChromosome(std::string_view name,
                       ChromosomeNames::Rules rules = ChromosomeNames::Rules::All) const;
    // Name part of ChromosomeTable line n (n in 1..chromosomeCount): the text before its first
    // '=', empty when it has none or n is not a chromosome.
    std::string_view ChromosomeName(int n) const;
    // Length found for chromosome n's name: the value of the first ChromosomeTable line with
    // that name, by the integer rule; 0 when not an integer.
    std::int32_t ChromosomeLength(int n) const;
};

// Fast name -> chromosome number lookup with the same answers as Genome::ChromosomeNumber
// (letter case ignored, first match wins), and chromosome lengths with the answers of
// Genome::ChromosomeLength. Built once per use over a loaded genome; it copies what it needs and
// does not follow later changes of the genome.
class ChromosomeLookup {
  public:
    explicit ChromosomeLookup(const Genome& genome);
    // Safe to call from several threads at once (the track readers read files in two halves).
    int Number(std::string_view name) const;
    // The same answer, trying chromosome previous + 1 first: rows of a track usually follow the
    // order of the genome, so the next name read is most often the next chromosome's, and then
    // is found without a hash and in the order the names are kept in memory.
    int NumberAfter(int previous, std::string_view name) const;
    // Length of chromosome n; 0 for a number that is not a chromosome.
    std::int32_t Length(int n) const;

  private:
    // The names are kept lower-cased, eight bytes a word (the last word padded with zero bytes),
    // and found through an open-addressing table of their hashes: a look-up folds and hashes the
    // name a word at a time and compares words, without making a string or following a list.
    struct Entry {
        std::uint32_t word;  // index of the name's first word in words_
        std::uint32_t size;  // the name's length in bytes
        int number;
    };
    struct Slot {
        std::uint32_t tag;    // the high half of the name's hash
        std::uint32_t entry;  // 1 + index into entries_; 0: an empty slot
    };
    // Whether name matches e's name ignoring letter case.
    bool Matches(const Entry& e, std::string_view name) const;

    std::vector<std::uint64_t> words_;
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;  // a power of two of them, at most half of them used
    // Index n: 1 + the entry of chromosome n when n is the first chromosome of its name, else 0.
    std::vector<std::uint32_t> entryOf_;
    std::size_t mask_ = 0;
    std::vector<std::int32_t> lengths_;  // index n: chromosome n's length
};

// Whether folders describe a genome folder: its data folder holds the file "chromosomes" (not a
// folder of that name). Working folders are created only in such a folder, so a folder given by
// mistake is left as it was.
bool IsGenomeFolder(const Folders& folders);
// Throws the file error of the chromosomes file, "Cannot open file "<data>chromosomes".
// <reason>" with the system's reason, unless IsGenomeFolder(folders).
void RequireGenomeFolder(const Folders& folders);

// Start-up's colour table: ColourTable := the lines of data + "colors", as read.
void LoadColours(Genome& genome, const Folders& folders);
// The chromosome table of data + "chromosomes": the placeholder "#" as line 0, then every line
// that is not blank (empty after trimming codes 0..32) as read, in file order, so that chromosome
// n is line n. Throws the file's own error ("Cannot open file ..."), without LoadChromosomes' hint.
text::TextList ReadChromosomeTable(const Folders& folders);
// The name of a chromosome line: the text before its first '='; empty when it has none (such a
// chromosome can only be found under the empty name).
std::string_view ChromosomeLineName(std::string_view line);
// The length of a chromosome line: the text after its first '=' by the integer rule; 0 when it is
// no integer or the line has no '='.
std::int32_t ChromosomeLineLength(std::string_view line);
// Reads the chromosome table (ReadChromosomeTable) and fills chromosomeTable, chromosomeCount,
// chromosomeIndex and genomeSpan. Blank lines (empty after trimming codes 0..32) are dropped, the
// others kept as read; genomeSpan is the next multiple of 1000 above the longest length (1000 when
// there is none), held at INT32_MAX when that multiple would not fit. Returns genomeSpan.
std::int32_t LoadChromosomes(Genome& genome, const Folders& folders);
// Whether a length text is a whole decimal number (blanks before it, an optional '+') that the
// integer rule refuses only because it is above 2147483647: a real length the map cannot use.
bool IsTooLongLength(std::string_view length);

// The chromosomes whose length is a whole number too large for the map (above 2147483647 nt):
// each is drawn without a backbone, which the map alone does not explain. A message that names
// them (the first ten, then how many more), or nullopt when there are none. Only the first line
// of a name counts, as for ChromosomeLength.
std::optional<std::string> UnusableLengthsMessage(const Genome& genome);

// Builds chromosomeNames over the loaded chromosomes and the aliases of data + "aliases" (when
// it exists). A line of it that cannot be used, or a file that cannot be read, is returned as a
// message to show once ("<file>:<line>: <reason>"); the rest is used.
std::optional<std::string> LoadAliases(Genome& genome, const Folders& folders);

// If data + "genes" exists, loads it into geneTable and returns true; false when it does not.
bool LoadGeneTable(Genome& genome, const Folders& folders);
// Fills chromosomeGeneLists[1..200] from geneTable. Returns the sample gene identifier, or
// nullopt when every list is empty. Genes of chromosomes numbered above 200 are ignored.
std::optional<std::string> DistributeGenes(Genome& genome);
// Writes stats + name + ".genes.txt" for every chromosome 1..200 with genes and a line of
// exactly two fields at '='. A name that is not a safe file name (see platform::IsSafeFileName)
// fails like a file the system refuses: corvane::Error "Cannot create file ...", and the
// remaining files are not written.
void WriteGeneListFiles(const Genome& genome, const Folders& folders);
// Builds the report in chromosomeGeneLists[0] (emptied first) and writes stats + "stats": the
// header, a row "%3d %4s %7d %4d %5d" (number, name, length, genes, length div genes) per
// chromosome 1..200 with genes and a two-field line, then an empty line.
void WriteGenomeStats(Genome& genome, const Folders& folders);

// Colours: 32-bit values 0x00BBGGRR.
using Colour = std::uint32_t;
struct ColourIdentifier {
    std::string_view name;
    Colour value;
};
// The 52 colour identifiers: the 20 fixed colours, clNone, clDefault and the 30 system colours.
std::span<const ColourIdentifier> ColourIdentifiers();
// The 20 fixed colours followed by the system colours: what the colour pickers list.
std::span<const ColourIdentifier> PickerColours();
// Identifier of a colour value, if it has one (first in table order).
std::optional<std::string_view> ColourIdentifierName(Colour value);
// Colour text to colour value: an alias of colourTable (one level), then an identifier, then
// "#RRGGBB" (red first, as web pages write it), then the integer rule, whose numbers are laid out
// 0x00BBGGRR (so 0xFF0000 and $FF0000 are blue). Throws corvane::Error "'<word>' is not a valid
// integer value" (the word after the alias lookup).
Colour ResolveColour(const text::TextList& colourTable, std::string_view word);
// "#RRGGBB" (six hexadecimal digits, either case) as a colour value; nothing for any other text.
std::optional<Colour> ParseHashColour(std::string_view text);
// The colour value as the integer rule reads it back: "$" and eight hexadecimal digits.
std::string ColourNumberText(Colour colour);
// A colour text as a track file's header can hold it: a header loses every '#', so "#RRGGBB"
// becomes its "$00BBGGRR" number; any other text is kept as it is.
std::string StorableColourText(std::string_view text);
// Every alias of colourTable (the name part of each line with an equals sign), in file order,
// each once (the first line of a name is the one that counts).
std::vector<std::string> ColourAliases(const text::TextList& colourTable);

// Resolves colour texts against one ColourTable, remembering earlier answers: an expr track
// names a handful of colours over millions of rows.
class ColourResolver {
  public:
    explicit ColourResolver(const text::TextList& colourTable) : table_(colourTable) {}
    Colour Resolve(std::string_view word);

  private:
    const text::TextList& table_;
    std::unordered_map<std::string, Colour> cache_;  // successful answers only
    std::string key_;
};

}  // namespace corvane::genome
