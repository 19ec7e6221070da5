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

// A gene (or feature) as the genes file and posn tracks hold it.
struct Feature {
    int chromosome = -1;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string strand;
    std::string id;
};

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
    void Unknown(std::string_view name, std::uint64_t rows = 1);
};
void ReadAnnotation(const std::string& path, Format format, const std::vector<std::string>& types,
                    const std::string& idAttribute, ChromosomeMatcher& matcher, Observer& observer,
                    AnnotationCounts& counts,
                    const std::function<void(Feature&&, std::uint64_t line)>& onFeature);

}  // namespace corvane::import::detail
