#pragma once
// The other names of genes, and the index that finds a gene by its ID or by any of its names.
//
// _data/gene_names holds a header line, then one line per gene and name, "ID<TAB>name<TAB>kind",
// in the order of the genes file. The kind says where the name came from (the annotation's
// attribute, such as Name, Alias or locus_tag). Lines starting with '#' are comments. A genome
// without the file has no names: its genes are found by their IDs alone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "genome/check.h"
#include "text/textlist.h"

namespace corvane::genome {

inline constexpr std::string_view kGeneNamesFile = "gene_names";
inline constexpr std::string_view kGeneNamesHeader = "# ID\tname\tkind";
// The kind of a match by the gene's ID.
inline constexpr std::string_view kIdKind = "ID";
// The most completions a prefix gets.
inline constexpr std::size_t kMostCompletions = 20;

// Why a text cannot be kept as a gene's name (empty, or holding a TAB, a line break or another
// control character, which would break the names file's rows), or nullopt when it can.
std::optional<std::string> GeneNameProblem(std::string_view name);

// One way to a gene: the text that found it (its ID or one of its names, as spelled), and the
// gene's ID, chromosome and first line of the gene table.
struct GeneMatch {
    std::string_view text;
    std::string_view kind;  // kIdKind or the name's kind
    std::string_view id;
    std::string_view chromosome;  // field 1 of the gene's line, as written
    int line = -1;                // index of the gene's first line in the gene table
    std::size_t gene = 0;         // the gene's number: genes are numbered in table order
};

// The genes of a gene table (field 5 is the ID, field 1 the chromosome; the first line of an ID
// is its gene) with their names, found by ID or name with letter case ignored (A-Z as a-z). The
// texts are copied: the index does not follow later changes of the table.
class GeneIndex {
  public:
    GeneIndex() = default;
    // namesText: the text of a gene_names file (empty: no names). A line that is damaged or that
    // names an ID the table does not hold is left out; the first such line is Problem() (its
    // reason counts the others).
    GeneIndex(const text::TextList& geneTable, std::string_view namesText);

    const std::optional<LineProblem>& Problem() const { return problem_; }
    std::size_t GeneCount() const { return genes_.size(); }
    std::size_t NameCount() const { return names_.size(); }

    // Up to most IDs and names that start with prefix, letter case ignored, in alphabetical
    // order of their lower-case form; a text that several genes carry comes once per gene, a
    // gene once per text (its ID before its names). Empty for an empty prefix.
    std::vector<GeneMatch> Complete(std::string_view prefix,
                                    std::size_t most = kMostCompletions) const;
    // The genes whose ID equals text, letter case ignored, in table order.
    std::vector<GeneMatch> FindId(std::string_view text) const;
    // The genes that carry the name text, letter case ignored, each once (with the first of its
    // names that matches), in table order.
    std::vector<GeneMatch> FindName(std::string_view text) const;
    // The first name of the gene whose ID is id exactly that differs from the ID (letter case
    // ignored); empty when it has none.
    std::string_view FirstName(std::string_view id) const;

  private:
    struct Span {
        std::uint32_t at = 0;
        std::uint32_t size = 0;
    };
    struct Gene {
        Span id;
        Span chromosome;
        int line = -1;
        std::uint32_t firstName = UINT32_MAX;  // index into names_, or none
    };
    struct Name {
        Span text;
        std::uint32_t gene = 0;
        std::uint32_t kind = 0;  // index into kinds_
    };
    // A sorted entry: a gene's ID (name == kIdEntry) or one of its names.
    struct Key {
        std::uint64_t head = 0;  // the first eight folded bytes, the first in the highest byte
        std::uint64_t next = 0;  // the next eight
        Span text;
        std::uint32_t gene = 0;
        std::uint32_t name = 0;
    };
    static constexpr std::uint32_t kIdEntry = UINT32_MAX;

    std::string_view View(Span s) const { return {chars_.data() + s.at, s.size}; }
    std::string_view Folded(Span s) const { return {folded_.data() + s.at, s.size}; }
    Span Keep(std::string_view text);
    // key's folded text against folded (its first sixteen bytes as words: head, next): <0, 0
    // or >0.
    int CompareFolded(const Key& key, std::uint64_t head, std::uint64_t next,
                      std::string_view folded) const;
    // The keys whose folded text equals text: [first, last).
    std::pair<std::size_t, std::size_t> EqualRange(std::string_view text) const;
    GeneMatch MatchOf(const Key& key) const;
    void ReadNames(std::string_view namesText);

    std::string chars_;
    std::string folded_;  // chars_ with A-Z as a-z, at the same offsets: what keys compare
    std::vector<Gene> genes_;
    std::vector<Name> names_;
    std::vector<std::string> kinds_;
    std::vector<Key> keys_;
    std::optional<LineProblem> problem_;
};

// The index of genome's gene table (loaded) and of the names file path, when it exists. A file
// that cannot be read, or its lines that cannot be used, are returned as one message to show
// ("<file>:<line>: <reason>"); the rest is used.
struct LoadedGeneIndex {
    std::shared_ptr<const GeneIndex> index;
    std::optional<std::string> problem;
};
LoadedGeneIndex LoadGeneIndex(const text::TextList& geneTable, const std::string& namesPath);

// The text of a names file: the header, then "ID<TAB>name<TAB>kind" per entry.
struct GeneNameEntry {
    std::string id;
    std::string name;
    std::string kind;
};
std::string GeneNamesText(const std::vector<GeneNameEntry>& entries);

}  // namespace corvane::genome
