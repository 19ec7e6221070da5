#pragma once
// GFF3 and GTF: the features of chosen types with their identifiers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "import/chromosome_matcher.h"
#include "import/import.h"

namespace corvane::import::detail {

// One of a gene's other names and the attribute it came from.
struct FeatureName {
    std::string kind;
    std::string name;
};

// A gene (or feature) as the genes file and posn tracks hold it.
struct Feature {
    int chromosome = -1;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string strand;
    std::string id;
    std::vector<FeatureName> names;  // read only when asked (AnnotationCounts::onRefusedName)
};

// The attributes that name a gene, in the order its names are kept: GFF3 Name, each Alias,
// gene_name, gene, locus_tag, old_locus_tag, each Dbxref (percent-decoded); GTF gene_name, each
// gene_synonym, locus_tag. The attribute's key is the name's kind.
// Adds the names of a row's attributes to names: each name once (the first kind kept), the ID
// itself left out. A name that cannot be kept (a TAB, a line break or another control
// character) goes to refused with the reason, and is left out.
void AddAnnotationNames(std::string_view attributes, bool gtf, std::string_view id,
                        std::vector<FeatureName>& names,
                        const std::function<void(std::string)>& refused);

// Reads the features of a GFF3 or GTF file that have one of types (none: gene, ncRNA_gene and
// pseudogene), with their identifiers (idAttribute first, then ID without "gene:" / gene_id).
// A GTF read for genes without any gene line gives each gene_id the span of its features.
// Calls onFeature for each in file order (for the aggregated GTF genes, the order of their first
// feature). Reports malformed lines to the observer and counts them in malformed; rows whose
// sequence matches none are counted in unknown (per name, see TrackResult).
struct AnnotationCounts {
    static constexpr std::size_t kTypesKept = 12;
    std::uint64_t malformed = 0;
    bool typeFound = false;              // a row had one of the types asked for
    std::vector<std::string> typesSeen;  // the first kTypesKept types of the file's rows
    std::uint64_t unknownRows = 0;
    std::vector<std::pair<std::string, std::uint64_t>> unknownNames;
    std::unordered_map<std::string, std::size_t> unknownIndex;
    // Set to read the genes' names into Feature::names: a name that cannot be kept comes here
    // with its line and reason (it is no malformed line: the gene is kept).
    std::function<void(std::uint64_t line, std::string reason)> onRefusedName;
    void Unknown(std::string_view name, std::uint64_t rows = 1);
};
void ReadAnnotation(const std::string& path, Format format, const std::vector<std::string>& types,
                    const std::string& idAttribute, ChromosomeMatcher& matcher, Observer& observer,
                    AnnotationCounts& counts,
                    const std::function<void(Feature&&, std::uint64_t line)>& onFeature);

}  // namespace corvane::import::detail
