/*
 * Turns the locus box's text into a Locus on the genome and a Locus into the nucleotide range the
 * map shows. ReadLocus tries the whole text as a chromosome or a gene ID (exactly, then ignoring
 * case), then through FindChromosome's default rules, then as a gene name from the optional index,
 * and only then as "name:start-end" or "name:position". Gene lines are read by tab-separated
 * fields: 1 is the chromosome, 2 and 3 the ends, 5 the ID. LocateAll collects every such match for
 * scripts. LocusView and WheelZoomView widen ranges to whole map widths and move them inside the
 * genome through Within, and ScrollToShow picks a scroll position.
 */
#include "viewer/locus.h"

#include <algorithm>
#include <utility>

#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "text/textlist.h"

namespace corvane::viewer {

namespace {

constexpr std::string_view kTab = "\t";

// n is 1-based and chromosomeIndex 0-based, so the caller must keep n within 1..ChromosomeCount.
std::string_view ChromosomeNameOf(const genome::Genome& genome, int n) {
    return text::NamePart(genome.chromosomeIndex[n - 1]);
}

// The lesser of the declared count and the index's entries, so any n up to it can index
// chromosomeIndex.
int ChromosomeCount(const genome::Genome& genome) {
    return std::min(genome.chromosomeCount, genome.chromosomeIndex.Count());
}

// The first line of the genes file whose ID (field 5) is id.
std::optional<std::string_view> FindGene(const genome::Genome& genome, std::string_view id,
                                         bool ignoreCase) {
    // Lines are scanned in table order and the first match wins; lines with fewer than five fields
    // are skipped so that field 5 exists.
    for (int i = 0; i < genome.geneTable.Count(); ++i) {
        const std::string_view line = genome.geneTable[i];
        if (text::FieldCount(line, kTab) < 5)
            continue;
        const std::string_view field = text::FieldView(5, line, kTab);
        if (ignoreCase ? platform::SameText(field, id) : field == id)
            return line;
    }
    return std::nullopt;
}

// At least 1, so a chromosome of length 0 still gives the range 1..1 with first <= last.
std::int32_t LengthOf(const genome::Genome& genome, int n) {
    return std::max<std::int32_t>(genome.ChromosomeLength(n), 1);
}

Locus WholeChromosome(const genome::Genome& genome, int n) {
    return {LocusKind::Chromosome, n, std::string(ChromosomeNameOf(genome, n)), {}, 1,
            LengthOf(genome, n)};
}

LocusAnswer GeneLocus(const genome::Genome& genome, std::string_view line) {
    const std::string id(text::FieldView(5, line, kTab));
    const std::string_view chromosome = text::FieldView(1, line, kTab);
    const int n = genome.FindChromosome(chromosome);
    // Checking the upper bound too keeps ChromosomeNameOf from reading past chromosomeIndex.
    if (n < 1 || n > ChromosomeCount(genome)) {
        return {std::nullopt,
                "Gene " + id + " lies on " + std::string(chromosome) +
                    ", which is not a chromosome of this genome",
                {}};
    }
    // Unreadable ends become 0 and are then clamped: start "500", end "200" gives 200..500; both
    // unreadable gives 1..1.
    std::int32_t s = text::IntegerOr(text::FieldView(2, line, kTab), 0);
    std::int32_t e = text::IntegerOr(text::FieldView(3, line, kTab), 0);
    if (s > e)
        std::swap(s, e);
    // After the swap s <= e; raising s to 1 and then e to s keeps first <= last, e.g. -5..-2
    // becomes 1..1.
    s = std::max<std::int32_t>(s, 1);
    e = std::max(e, s);
    return {Locus{LocusKind::Gene, n, std::string(ChromosomeNameOf(genome, n)), id, s, e}, {}, {}};
}

// The loci of genes found in the index; genes whose chromosome is not one of the genome are
// left out.
std::vector<Locus> GeneLoci(const genome::Genome& genome,
                            const std::vector<genome::GeneMatch>& matches) {
    std::vector<Locus> out;
    // Genes on chromosomes that are not the genome's are dropped without a problem, so out can be
    // shorter than matches.
    for (const genome::GeneMatch& m : matches) {
        LocusAnswer a = GeneLineLocus(genome, m.line);
        if (a.locus)
            out.push_back(std::move(*a.locus));
    }
    return out;
}

// Decimal digits, optionally grouped by commas in threes ("100,000"); at least 1, at most
// INT32_MAX.
std::optional<std::int32_t> ReadPosition(std::string_view text) {
    text = text::Trim(text);
    if (text.empty())
        return std::nullopt;
    // With any comma, the last group must have exactly three digits: "1,00" and "5," are refused.
    const bool grouped = text.find(',') != std::string_view::npos;
    std::int64_t value = 0;
    std::size_t digitsInGroup = 0;
    bool firstGroup = true;
    for (const char c : text) {
        if (c == ',') {
            // The first group takes 1 to 3 digits, every later one exactly 3: "100,000" passes,
            // "1000,000" and ",5" do not.
            if (digitsInGroup == 0 || digitsInGroup > 3 || (!firstGroup && digitsInGroup != 3))
                return std::nullopt;
            firstGroup = false;
            digitsInGroup = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value stays at most INT32_MAX * 10 + 9 and int64 never
        // overflows.
        if (value > INT32_MAX)
            return std::nullopt;
        ++digitsInGroup;
    }
    if (grouped && digitsInGroup != 3)
        return std::nullopt;
    // Refuses 0, also written as "0,000".
    if (value < 1)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string NotALocus(std::string_view text) {
    return "Not a locus: \"" + std::string(text) +
           "\" (a chromosome, chromosome:start-end, chromosome:position or a gene ID)";
}

}  // namespace

LocusAnswer ReadLocus(std::string_view text, const genome::Genome& genome,
                      const genome::GeneIndex* genes) {
    text = text::Trim(text);
    if (text.empty())
        return {std::nullopt,
                "Type a chromosome, chromosome:start-end, chromosome:position or a "
                "gene ID",
                {}};
    // A chromosome, then a gene ID, as spelled; then both ignoring letter case; then the
    // chromosomes' aliases; then the genes' names.
    using Rules = genome::ChromosomeNames::Rules;
    // The exact pass runs first, so an exact spelling wins over a case-insensitive match; in each
    // pass a chromosome beats a gene.
    for (const bool ignoreCase : {false, true}) {
        if (const int n =
                genome.FindChromosome(text, ignoreCase ? Rules::IgnoringCase : Rules::Exact))
            return {WholeChromosome(genome, n), {}, {}};
        if (const auto line = FindGene(genome, text, ignoreCase))
            return GeneLocus(genome, *line);
    }
    if (const int n = genome.FindChromosome(text))
        return {WholeChromosome(genome, n), {}, {}};
    // A gene's other name: the gene, or the genes to choose from.
    if (genes != nullptr) {
        const std::vector<genome::GeneMatch> named = genes->FindName(text);
        // One match is taken at once; with several, only those whose chromosome is the genome's
        // become choices, and a single survivor becomes the answer.
        if (named.size() == 1)
            return GeneLineLocus(genome, named.front().line);
        if (named.size() > 1) {
            LocusAnswer answer;
            answer.choices = GeneLoci(genome, named);
            if (answer.choices.size() == 1) {
                answer.locus = std::move(answer.choices.front());
                answer.choices.clear();
                return answer;
            }
            // The count is of every gene carrying the name, including any GeneLoci dropped.
            answer.problem = std::string(named.front().text) + " is the name of " +
                             std::to_string(named.size()) + " genes: choose one";
            return answer;
        }
    }
    // The last colon splits, so "chr:a:100" reads chromosome "chr:a" at position 100.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        // Gene names are mentioned only when an index with at least one name was given.
        return {std::nullopt,
                std::string(genes != nullptr && genes->NameCount() > 0
                                ? "Unknown chromosome, gene ID or gene name: "
                                : "Unknown chromosome or gene ID: ") +
                    std::string(text),
                {}};
    }
    const std::string_view name = text::Trim(text.substr(0, colon));
    const std::string_view where = text::Trim(text.substr(colon + 1));
    const int n = genome.FindChromosome(name);
    if (n == 0)
        return {std::nullopt, "Unknown chromosome: " + std::string(name), {}};
    Locus locus = WholeChromosome(genome, n);
    // WholeChromosome's last is the chromosome's length, at least 1.
    const std::int32_t length = locus.last;
    const std::size_t dash = where.find('-');
    // Without a dash, substr(0, npos) is the whole text and last equals first; "II:100-" fails on
    // the empty end.
    const auto first = ReadPosition(where.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : ReadPosition(where.substr(dash + 1));
    if (!first || !last)
        return {std::nullopt, NotALocus(text), {}};
    locus.kind = dash == std::string_view::npos ? LocusKind::Position : LocusKind::Stretch;
    locus.first = std::min(*first, *last);
    locus.last = std::max(*first, *last);
    // Only the start is refused beyond the end; the end is cut back, so on a chromosome of 5000 nt
    // "II:4000-9000" gives 4000..5000.
    if (locus.first > length) {
        return {std::nullopt,
                "Beyond the end of " + locus.name + " (" + std::to_string(length) +
                    " nt): " + std::to_string(locus.first),
                {}};
    }
    locus.last = std::min(locus.last, length);
    return {std::move(locus), {}, {}};
}

LocusAnswer GeneLineLocus(const genome::Genome& genome, int line) {
    // line is checked before indexing geneTable, so indexes from a gene index need not be trusted
    // to fit the table.
    if (line < 0 || line >= genome.geneTable.Count())
        return {std::nullopt, "No gene line " + std::to_string(line), {}};
    return GeneLocus(genome, genome.geneTable[line]);
}

std::vector<LocusMatch> LocateAll(std::string_view text, const genome::Genome& genome,
                                  const genome::GeneIndex& genes) {
    text = text::Trim(text);
    std::vector<LocusMatch> out;
    if (text.empty())
        return out;
    // Only FindChromosome's default rules are tried here, once.
    if (const int n = genome.FindChromosome(text))
        out.push_back({WholeChromosome(genome, n), "chromosome"});
    // seen holds each gene already added, so a gene found by its ID and again by a name is listed
    // once, with the first kind.
    std::vector<std::size_t> seen;
    auto add = [&](const std::vector<genome::GeneMatch>& matches) {
        for (const genome::GeneMatch& m : matches) {
            if (std::find(seen.begin(), seen.end(), m.gene) != seen.end())
                continue;
            seen.push_back(m.gene);
            LocusAnswer a = GeneLineLocus(genome, m.line);
            if (a.locus)
                out.push_back({std::move(*a.locus), std::string(m.kind)});
        }
    };
    add(genes.FindId(text));
    add(genes.FindName(text));
    // Coordinates are read only when no chromosome or gene matched and the text holds a colon.
    if (!out.empty())
        return out;
    if (text.find(':') != std::string_view::npos) {
        // Called without the gene index, so ReadLocus does no name lookup here.
        LocusAnswer a = ReadLocus(text, genome);
        if (a.locus) {
            const char* how = a.locus->kind == LocusKind::Position ? "position" : "stretch";
            out.push_back({std::move(*a.locus), how});
        }
    }
    return out;
}

namespace {

// first..first + span - 1 moved inwards into 1..genomeSpan; the whole of it when span is wider.
ViewSpan Within(std::int64_t first, std::int64_t span, std::int32_t genomeSpan) {
    // most is at least 1; clamping first to 1..most - span + 1 keeps last within most: genomeSpan
    // 1000, span 300, first 800 gives 701..1000.
    const std::int64_t most = std::max<std::int64_t>(genomeSpan, 1);
    if (span >= most)
        return {1, static_cast<std::int32_t>(most)};
    first = std::clamp<std::int64_t>(first, 1, most - span + 1);
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(first + span - 1)};
}

}  // namespace

ViewSpan LocusView(const Locus& locus, int width, std::int32_t genomeSpan) {
    const std::int64_t w = std::max(width, 1);
    std::int64_t a = locus.first;
    std::int64_t b = locus.last;
    if (locus.kind == LocusKind::Position) {
        // At 1 nt a column the map shows width nucleotides.
        const std::int64_t window = std::max<std::int64_t>(kPositionWindow, w);
        // Centred on the position: with a window of 10001, a is first - 5000 and b is first +
        // 5000.
        a = locus.first - (window - 1) / 2;
        b = a + window - 1;
    }
    const std::int64_t length = b - a + 1;
    // Ceiling division: length 2500 at width 1000 gives scale 3 and span 3000, started 250 before
    // a so the locus sits in the middle.
    const std::int64_t scale = std::max<std::int64_t>((length + w - 1) / w, 1);
    // At scale 1 the range controls keep first + width as the last at least.
    const std::int64_t span = scale == 1 ? w + 1 : scale * w;
    return Within(a - (span - length) / 2, span, genomeSpan);
}

std::optional<ViewSpan> WheelZoomView(const map::Geometry& g, int x, int notches,
                                      std::int32_t genomeSpan) {
    if (notches == 0 || g.width < 1)
        return std::nullopt;
    const std::int64_t w = g.width;
    const std::int64_t column = std::clamp<std::int64_t>(x, 0, w - 1);
    const std::int64_t scale = std::max<std::int32_t>(g.scale, 1);
    // at is the nucleotide under the clamped column.
    const std::int64_t at = g.first + column * scale;
    // The cap of 31 keeps the shifts defined; scale << 31 still fits int64 before the INT32_MAX
    // limit.
    const int steps = std::min(std::abs(notches), 31);
    // E.g. scale 8: two notches in give 2, one notch out gives 16; scale 1 zoomed in stays 1 and
    // returns nullopt.
    std::int64_t next = notches > 0 ? std::max<std::int64_t>(scale >> steps, 1)
                                    : std::min<std::int64_t>(scale << steps, INT32_MAX);
    if (next == scale)
        return std::nullopt;
    const std::int64_t span = next == 1 ? w + 1 : next * w;
    // Starting at at - column * next keeps at in the same column: first 1001, scale 8, column 100
    // gives at 1801, and next 4 starts at 1401.
    const ViewSpan view = Within(at - column * next, span, genomeSpan);
    // A view equal to the current one, such as the whole genome zoomed out again, is no change.
    if (view.first == g.first && view.last == g.last)
        return std::nullopt;
    return view;
}

int ScrollToShow(int top, int bottom, int current, int panelHeight, int scrollMax) {
    // int64 keeps bottom - top and current + panelHeight from overflowing int.
    const std::int64_t height = std::int64_t{bottom} - top;
    std::int64_t position = current;
    if (top < current || std::int64_t{bottom} > std::int64_t{current} + panelHeight)
        position = height >= panelHeight ? top : top - (panelHeight - height) / 2;
    return static_cast<int>(std::clamp<std::int64_t>(position, 0, std::max(scrollMax, 0)));
}

}  // namespace corvane::viewer
