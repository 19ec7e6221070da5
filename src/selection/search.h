#pragma once
// The gene ID searches: the result files they write and the ID lists they read.
//
// Both searches read the gene table, whose lines carry the gene ID in field 5 (fields split at
// TABs, runs of TABs separating like one). Their result is a posn track file: a colour header,
// the column line, the matching gene lines unchanged, every line followed by CR LF.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "genome/gene_names.h"
#include "genome/genome.h"
#include "text/textlist.h"

namespace corvane::selection {

inline constexpr std::string_view kColumnLine = "# chromosome\tstart\tend\tstrand\tname";
inline constexpr std::string_view kQuickSearchFile = "temp.posn";
inline constexpr std::string_view kResultExtension = "posn";

// The colour as a track file names it: its identifier (e.g. "clRed") when it has one, else "$"
// and eight upper-case hexadecimal digits of the value 0x00BBGGRR.
std::string ColourText(genome::Colour colour);

// The quick search for id, compared with field 5 of every gene line exactly (letter case
// included, nothing trimmed). The result file's text: "#" + colour text, the column line, then
// every matching gene line in table order. nullopt when no line matches.
std::optional<std::string> QuickSearchResult(const text::TextList& geneTable, std::string_view id,
                                             genome::Colour colour);
// The same, and when no line has the ID id: the lines of the genes that carry id as a name
// (letter case ignored), every line of each such ID, in table order. genes: the index of
// geneTable with its names.
std::optional<std::string> QuickSearchResult(const text::TextList& geneTable, std::string_view id,
                                             genome::Colour colour, const genome::GeneIndex& genes);

// A set of gene IDs that ignores letter case (platform::CompareText): adding an ID that is there
// already, in any letter case, keeps the first spelling. Lookups cost one hash of the text.
class IdList {
  public:
    // False when the ID was there already.
    bool Add(std::string_view id);
    bool Contains(std::string_view id) const { return ids_.find(id) != ids_.end(); }
    // Removes the ID (in any letter case); false when it was not there.
    bool Remove(std::string_view id);
    std::size_t Size() const { return ids_.size(); }
    bool Empty() const { return ids_.empty(); }
    // The IDs in case-insensitive alphabetical order.
    std::vector<std::string> Sorted() const;

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept;
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    std::unordered_set<std::string, Hash, Equal> ids_;
};

// The IDs of a pasted list: every line (split at CR LF, CR or LF) is trimmed of codes 0 to 32 at
// both ends and split at TABs and blanks; each field longer than one character that is not made
// of decimal digits only is an ID.
IdList ParseIdList(std::string_view pasted);

// The list search: "# " + colour text, the column line, for each ID the first gene line whose
// field 5 equals it ignoring letter case (in gene table order), then "# <ID> was not found!" for
// every ID without a gene line, in case-insensitive alphabetical order. One pass over the table.
std::string ListSearchResult(const text::TextList& geneTable, const IdList& ids,
                             genome::Colour colour);

// How the lines of a list were found.
struct ListSearchCounts {
    std::size_t byId = 0;
    std::size_t byName = 0;
    std::size_t notFound = 0;
    // "12 lines: 9 found by ID, 2 by name, 1 not found" (the ID-list dialog's status).
    std::string Text() const;
};
// The list search with names: an ID that a gene line carries is found as ListSearchResult finds
// it; one that none carries but that is a gene's name (letter case ignored) finds the first
// line of each gene of that name; the rest are "not found". The gene lines in table order, each
// once. With counts, how each list line was found.
std::string ListSearchResult(const text::TextList& geneTable, const IdList& ids,
                             genome::Colour colour, const genome::GeneIndex& genes,
                             ListSearchCounts* counts = nullptr);

// Why a list name cannot name a result file, or nullopt when it can. The name becomes the file
// name name + ".posn" in the temp folder and the caption of a menu item: "." and "..", "/", "\",
// NUL and "&" are refused. The empty name is accepted (the file ".posn").
std::optional<std::string> ListNameProblem(std::string_view name);

}  // namespace corvane::selection
