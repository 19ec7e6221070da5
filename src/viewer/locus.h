#pragma once
// Going to a place on the map by name: the locus box's text read as a chromosome, a stretch of
// one, a position on one, or a gene ID, and the view range that shows it; the view range of a
// zoom around a pixel column. Nothing here draws or knows a window.
//
// Coordinates are nucleotides, 1-based and inclusive, as everywhere on the map.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "genome/gene_names.h"
#include "genome/genome.h"
#include "map/layout.h"

namespace corvane::viewer {

// A position alone ("II:150000") is shown in a window of this many nucleotides around it (at
// least the map's width, so it is never narrower than the map can show): about five genes of a
// compact fungal genome, so the position is seen among its neighbours, while every feature of a
// few nucleotides still covers a pixel column of its own on a map of 1000 columns or more.
inline constexpr std::int32_t kPositionWindow = 10001;

enum class LocusKind { Chromosome, Stretch, Position, Gene };

// What a locus text names: chromosome `chromosome` (1-based) and the stretch first..last on it
// (first <= last, both within 1..the chromosome's length where the length is known).
struct Locus {
    LocusKind kind = LocusKind::Chromosome;
    int chromosome = 0;
    std::string name;    // the chromosome's name as the genome spells it
    std::string geneId;  // for LocusKind::Gene: the ID as the genes file spells it
    std::int32_t first = 1;
    std::int32_t last = 1;
    friend bool operator==(const Locus&, const Locus&) = default;
};

// A locus, or the sentence that says why the text names none.
struct LocusAnswer {
    std::optional<Locus> locus;
    std::string problem;
    // A name that several genes carry: their loci, in table order, to choose from (locus is
    // empty and problem says so).
    std::vector<Locus> choices;
};

// Reads text (trimmed of codes 0 to 32 at both ends) against the genome:
// - "II": the whole chromosome II;
// - "II:100000-120000" or "II:100,000-120,000": that stretch (the ends may come in either order;
//   an end beyond the chromosome is cut back to its length; a start beyond it is refused);
// - "II:150000": that position;
// - a gene ID of the genes file (field 5): the gene's own stretch, on its chromosome.
// A whole text is tried as a chromosome name, then as a gene ID, each exactly first and then
// ignoring letter case (a chromosome before a gene at each step). The name before ':' is matched
// as a chromosome name the same way. Numbers are decimal digits, optionally grouped by commas in
// threes; 0, a sign, or a number too large for the map is refused.
// With genes (the index of the gene table and its names), a text that names no chromosome and
// no gene ID is then tried as a gene's name, letter case ignored: the gene that carries it, or
// the choices when several do.
LocusAnswer ReadLocus(std::string_view text, const genome::Genome& genome,
                      const genome::GeneIndex* genes = nullptr);

// The locus of the gene whose first line is line `line` of the gene table: its own stretch on
// its chromosome; a problem when its chromosome is not one of the genome.
LocusAnswer GeneLineLocus(const genome::Genome& genome, int line);

// One place a text names, and how it was found: "chromosome", "ID", a name's kind ("Name",
// "Alias", ...), "stretch" or "position".
struct LocusMatch {
    Locus locus;
    std::string matchedAs;
};
// Every place text names, for scripts: the chromosome the locus box would take (exactly,
// ignoring case or by an alias), then every gene whose ID equals the text ignoring case, then
// every other gene that carries it as a name (ignoring case), each gene once, in table order;
// when none, the stretch or position ReadLocus reads. Empty when the text names nothing.
std::vector<LocusMatch> LocateAll(std::string_view text, const genome::Genome& genome,
                                  const genome::GeneIndex& genes);

// A nucleotide range for the range controls.
struct ViewSpan {
    std::int32_t first = 1;
    std::int32_t last = 1;
    friend bool operator==(const ViewSpan&, const ViewSpan&) = default;
};

// The range that shows a locus whole on a map `width` columns wide, within 1..genomeSpan: a
// position gets its kPositionWindow around it; a stretch is widened to the next whole number of
// map widths (the map shows first .. first + width x scale - 1, so a range that is no multiple
// of the width would lose its end beyond the right edge), at least width + 1 nucleotides (the
// narrowest range the range controls allow). The widening is shared between both sides, so the
// locus lies in the middle, and the range is moved inwards where it would leave 1..genomeSpan.
ViewSpan LocusView(const Locus& locus, int width, std::int32_t genomeSpan);

// The range after notches steps of the mouse wheel over column x (positive: zoom in, each step
// halving the scale; negative: zoom out, each step doubling it), keeping the nucleotide of
// column x in that column where the bounds 1..genomeSpan allow. nullopt when nothing changes
// (already at 1 nt/pixel, or already showing the whole genome).
std::optional<ViewSpan> WheelZoomView(const map::Geometry& geometry, int x, int notches,
                                      std::int32_t genomeSpan);

// The scroll position (0..scrollMax) that brings the rows top..bottom (exclusive) of a map into
// a panel of panelHeight rows that now shows the map from row current: unchanged when they are
// in view already, else centred on them (their top when they are taller than the panel).
int ScrollToShow(int top, int bottom, int current, int panelHeight, int scrollMax);

}  // namespace corvane::viewer
