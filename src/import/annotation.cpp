// GFF3 and GTF: the features of chosen types with their identifiers.

#include <algorithm>
#include <array>
#include <unordered_map>

#include "import/annotation.h"
#include "import/attributes.h"
#include "import/input.h"
#include "import/row_fields.h"
#include "import/row_numbers.h"
#include "text/quoted.h"

namespace corvane::import::detail {

namespace {

// When no types are asked for, a row is wanted only if its type column equals one of these three
// exactly.
constexpr std::array<std::string_view, 3> kGeneTypes = {"gene", "ncRNA_gene", "pseudogene"};

// Exactly four one-character strands pass, so a value such as "++" or an empty column makes the
// row malformed.
bool IsStrand(std::string_view s) {
    return s == "+" || s == "-" || s == "." || s == "?";
}

// A gene of a GTF without gene lines: the span of the features that share its gene_id.
struct GeneSpan {
    std::string sequence;  // as written in the file
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string strand;
    std::string id;
    std::uint64_t line = 0;
};

}  // namespace

// Every call adds to unknownRows. Only the first 1000 distinct names get an entry; later new names
// add to the total but not to unknownNames. unknownIndex maps a name to its position in
// unknownNames.
void AnnotationCounts::Unknown(std::string_view name, std::uint64_t rows) {
    unknownRows += rows;
    const auto it = unknownIndex.find(std::string(name));
    if (it != unknownIndex.end()) {
        unknownNames[it->second].second += rows;
    } else if (unknownNames.size() < 1000) {
        unknownIndex.emplace(std::string(name), unknownNames.size());
        unknownNames.emplace_back(std::string(name), rows);
    }
}

void ReadAnnotation(const std::string& path, Format format, const std::vector<std::string>& types,
                    const std::string& idAttribute, ChromosomeMatcher& matcher, Observer& observer,
                    AnnotationCounts& counts,
                    const std::function<void(Feature&&, std::uint64_t line)>& onFeature) {
    const bool gtf = format == Format::Gtf;
    const bool genes = types.empty();
    auto wanted = [&](std::string_view type) {
        if (genes)
            return std::find(kGeneTypes.begin(), kGeneTypes.end(), type) != kGeneTypes.end();
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    auto bad = [&](std::uint64_t line, std::string reason) {
        ++counts.malformed;
        observer.Problem(LineProblem{path, line, std::move(reason)});
    };
    // The idAttribute value comes first. If it is missing or empty, the code falls back to gene_id
    // (GTF) or ID (GFF3). For GFF3 a leading "gene:" is dropped, so "ID=gene:ENSG1" gives "ENSG1".
    auto identifier = [&](std::string_view attributes) {
        std::string id;
        if (!idAttribute.empty())
            id = gtf ? GtfAttribute(attributes, idAttribute)
                     : Gff3Attribute(attributes, idAttribute);
        if (id.empty()) {
            id = gtf ? GtfAttribute(attributes, "gene_id") : Gff3Attribute(attributes, "ID");
            if (!gtf && id.starts_with("gene:"))
                id.erase(0, 5);
        }
        return id;
    };

    // For the genes of a GTF: the spans of gene_ids, used only when no gene line comes.
    const bool aggregate = gtf && genes;
    // In GTF gene mode, spans gather every feature's gene_id until a real gene line shows up. The
    // first gene line throws the spans away, and from then on only gene lines give features.
    bool sawGeneLine = false;
    std::vector<GeneSpan> spans;
    std::unordered_map<std::string, std::size_t> spanOf;

    LineReader reader(path, observer);
    Fields f;
    reader.ForEach(
        [&](std::string_view line, std::uint64_t number) {
            if (line.empty())
                return true;
            if (line.front() == '#')
                return !line.starts_with("##FASTA");  // sequences follow; the annotation ends
            if (HasInnerCr(line)) {
                bad(number, std::string(kInnerCrReason));
                return true;
            }
            f.SplitTabs(line);
            // Fewer than 9 columns is malformed. Extra columns past the ninth are accepted and
            // ignored.
            if (f.count < 9) {
                bad(number, "an annotation row has 9 TAB-separated columns, this one " +
                                std::to_string(f.count));
                return true;
            }
            const bool isWanted = wanted(f.at[2]);
            // The file's types are recorded only while explicit types were asked for and none has
            // matched yet. The first wanted row sets typeFound and ends the recording. typesSeen
            // holds up to kTypesKept distinct types, in the order they first appear.
            if (!genes && !counts.typeFound) {
                counts.typeFound = isWanted;
                if (counts.typesSeen.size() < AnnotationCounts::kTypesKept &&
                    std::find(counts.typesSeen.begin(), counts.typesSeen.end(), f.at[2]) ==
                        counts.typesSeen.end())
                    counts.typesSeen.emplace_back(f.at[2]);
            }
            // An unwanted row is skipped, except in GTF gene mode before any gene line. There a
            // row such as an exon is still checked, so it can widen its gene_id's span.
            if (!isWanted && (!aggregate || sawGeneLine))
                return true;
            std::int64_t start = 0;
            std::int64_t end = 0;
            if (!ParsePosition(f.at[3], start) || !ParsePosition(f.at[4], end)) {
                bad(number, PositionsReason(f.at[3], f.at[4], 1));
                return true;
            }
            // Positions must form a 1-based stretch that fits in 32 bits. For example, 0..5 fails,
            // and so does 10..5.
            if (start < 1 || end < start || end > INT32_MAX) {
                bad(number, "positions " + std::to_string(start) + ".." + std::to_string(end) +
                                " are not a stretch from 1 to 2147483647");
                return true;
            }
            if (!IsStrand(f.at[6])) {
                bad(number, "strand " + text::QuotedWord(f.at[6]) + " is not +, -, . or ?");
                return true;
            }
            if (isWanted) {
                // Clearing here means spans built from earlier non-gene rows are never given out.
                // Since sawGeneLine is now set, the check above skips later non-gene rows.
                if (aggregate && !sawGeneLine) {
                    sawGeneLine = true;
                    spans.clear();
                    spanOf.clear();
                }
                std::string id = identifier(f.at[8]);
                if (id.empty()) {
                    bad(number, gtf ? "no gene_id attribute" : "no ID attribute");
                    return true;
                }
                // A negative match means the sequence name maps to no chromosome. The row is
                // counted under that name and gives no feature.
                const int chromosome = matcher.Match(f.at[0]);
                if (chromosome < 0) {
                    counts.Unknown(f.at[0]);
                    return true;
                }
                onFeature(Feature{chromosome, start, end, std::string(f.at[6]), std::move(id)},
                          number);
                return true;
            }
            // A feature of a GTF that has shown no gene line yet: widen its gene's span.
            std::string geneId = GtfAttribute(f.at[8], "gene_id");
            // A row without a gene_id cannot join any span. It is skipped without being counted as
            // malformed.
            if (geneId.empty())
                return true;
            // A new gene_id is given the index spans.size() before the push_back, which keeps
            // spanOf and spans in step. The spans therefore stay in the order of each gene's first
            // feature.
            const auto [it, added] = spanOf.emplace(geneId, spans.size());
            if (added) {
                std::string id;
                if (!idAttribute.empty())
                    id = GtfAttribute(f.at[8], idAttribute);
                spans.push_back(GeneSpan{std::string(f.at[0]), start, end, std::string(f.at[6]),
                                         id.empty() ? geneId : id, number});
                return true;
            }
            GeneSpan& span = spans[it->second];
            if (span.sequence != f.at[0])
                return true;  // a gene_id on two sequences keeps its first
            span.start = std::min(span.start, start);
            span.end = std::max(span.end, end);
            // span.id still equal to geneId means no idAttribute value has been found yet, so the
            // first later row carrying one supplies it. For example, an exon without gene_name
            // followed by one with gene_name "ABC" gives the id "ABC".
            if (!idAttribute.empty() && span.id == geneId) {
                std::string id = GtfAttribute(f.at[8], idAttribute);
                if (!id.empty())
                    span.id = std::move(id);
            }
            return true;
        },
        [&](std::uint64_t number) { bad(number, LongLineReason(kMaxLine)); });
    // The spans are given out only when a GTF was read for genes and no gene line appeared.
    // Otherwise every feature was already given out row by row.
    if (!aggregate || sawGeneLine)
        return;
    for (GeneSpan& span : spans) {
        const int chromosome = matcher.Match(span.sequence);
        if (chromosome < 0) {
            counts.Unknown(span.sequence);
            continue;
        }
        // Each span is handed on with the line of its first feature. Strand and id are moved out,
        // because spans are not read again.
        onFeature(
            Feature{chromosome, span.start, span.end, std::move(span.strand), std::move(span.id)},
            span.line);
    }
}

}  // namespace corvane::import::detail
