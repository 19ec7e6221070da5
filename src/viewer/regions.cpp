/*
 * Moves regions of interest between the map's 1-based inclusive coordinates, BED's 0-based
 * half-open lines and FASTA output, and turns them into translucent bands over the picture.
 * FitRegion is the one clamp that both RegionList::Add and ReadBedRegions pass each region
 * through. BedText undoes the BED shift, so the coordinates it writes read back unchanged.
 * GeneIndex keeps each chromosome's gene starts and ends in separate sorted lists, so counting
 * overlaps takes two binary searches. RegionBands turns regions into merged column spans on each
 * chromosome block, and PaintRegionBands blends those spans over a canvas.
 */
#include "viewer/regions.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/error.h"
#include "platform/fs.h"
#include "selection/fragment.h"
#include "text/fields.h"
#include "text/numbers.h"

namespace corvane::viewer {

namespace {

// Bases per line of exported FASTA; kProblemsShown is how many problem lines Message lists before
// ending with "...".
constexpr std::size_t kFastaLine = 80;
constexpr std::size_t kProblemsShown = 5;

// The fields of a line split at tabs, or at runs of blanks when it has no tab.
std::vector<std::string_view> BedFields(std::string_view line) {
    std::vector<std::string_view> fields;
    // In tab mode, empty fields are kept: "a\t\tb" gives "a", "", "b", and since the loop runs
    // while at <= size, a trailing tab adds an empty last field. Only in blank mode are runs of
    // spaces skipped, so no empty fields appear there.
    const bool tabs = line.find('\t') != std::string_view::npos;
    std::size_t at = 0;
    while (at <= line.size()) {
        if (!tabs) {
            while (at < line.size() && line[at] == ' ')
                ++at;
            // A line ending in blanks stops here, so no empty field is added after the last word.
            if (at == line.size())
                break;
        }
        std::size_t end = line.find(tabs ? '\t' : ' ', at);
        if (end == std::string_view::npos)
            end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

// The whole text must be consumed and must fit in 64 bits, so "12a", " 12", "+12" and an empty
// text all give nullopt; a leading '-' is accepted, and the caller rejects negatives.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return v;
}

// Tabs and line breaks become blanks so a name cannot split a BED line into extra columns or a
// FASTA header into two lines.
std::string OneLine(std::string_view text) {
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return out;
}

// Limits a quoted field to 60 characters plus "..." in a problem message, so one long token cannot
// flood the message.
std::string Shown(std::string_view text) {
    constexpr std::size_t kShown = 60;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

}  // namespace

// Both vectors have chromosomeCount + 1 entries so the chromosome number indexes them directly;
// entry 0 stays empty. Starts and ends are sorted separately, which loses which end belongs to
// which start, but Overlapping only needs the two counts.
GeneIndex::GeneIndex(const genome::Genome& genome, const genome::ChromosomeLookup& chromosomes)
    : starts_(static_cast<std::size_t>(genome.chromosomeCount) + 1),
      ends_(static_cast<std::size_t>(genome.chromosomeCount) + 1) {
    for (const std::string& line : genome.geneTable.Lines()) {
        const int n = chromosomes.Number(text::FieldView(1, line, text::kTab));
        const auto a = text::ParseInteger(text::FieldView(2, line, text::kTab));
        const auto b = text::ParseInteger(text::FieldView(3, line, text::kTab));
        // Lines with an unknown chromosome or unreadable numbers are left out silently.
        if (n < 1 || n > genome.chromosomeCount || !a || !b)
            continue;
        // min and max let a gene written end-first count as if written in order.
        starts_[static_cast<std::size_t>(n)].push_back(std::min(*a, *b));
        ends_[static_cast<std::size_t>(n)].push_back(std::max(*a, *b));
    }
    for (auto& v : starts_)
        std::sort(v.begin(), v.end());
    for (auto& v : ends_)
        std::sort(v.begin(), v.end());
}

std::size_t GeneIndex::Overlapping(const Region& r) const {
    // A chromosome number outside the index counts no genes.
    if (r.chromosome < 1 || static_cast<std::size_t>(r.chromosome) >= starts_.size())
        return 0;
    const auto& starts = starts_[static_cast<std::size_t>(r.chromosome)];
    const auto& ends = ends_[static_cast<std::size_t>(r.chromosome)];
    // Genes starting at or before the region's last nucleotide, less those that ended before its
    // first (which all started before it too).
    const auto begun = std::upper_bound(starts.begin(), starts.end(), r.last) - starts.begin();
    const auto ended = std::lower_bound(ends.begin(), ends.end(), r.first) - ends.begin();
    return static_cast<std::size_t>(begun - ended);
}

RegionFit FitRegion(const genome::Genome& genome, Region& r) {
    if (r.chromosome < 1 || r.chromosome > genome.chromosomeCount)
        return RegionFit::Refused;
    if (r.first > r.last)
        std::swap(r.first, r.last);
    const std::int32_t length = genome.ChromosomeLength(r.chromosome);
    bool cut = false;
    if (r.first < 1) {
        r.first = 1;
        cut = true;
    }
    // A chromosome with no length takes no region.
    if (length < 1 || r.first > length)
        return RegionFit::Refused;
    if (r.last > length) {
        r.last = length;
        cut = true;
    }
    // This is reached only when the whole region lay before 1: -5..-2 has its first raised to 1,
    // its last stays -2, so it becomes 1..1 and counts as Cut.
    if (r.last < r.first)
        r.last = r.first;
    return cut ? RegionFit::Cut : RegionFit::Kept;
}

RegionFit RegionList::Add(const genome::Genome& genome, Region r) {
    const RegionFit fit = FitRegion(genome, r);
    // The version moves only when the list really changed.
    if (fit != RegionFit::Refused) {
        items_.push_back(std::move(r));
        ++version_;
    }
    return fit;
}

// Nothing here is fitted or checked, and the version moves even for an empty vector.
void RegionList::Append(std::vector<Region> regions) {
    items_.insert(items_.end(), std::make_move_iterator(regions.begin()),
                  std::make_move_iterator(regions.end()));
    ++version_;
}

void RegionList::Rename(std::size_t index, std::string name) {
    // An index past the end is ignored and leaves the version unchanged; Rename, SetNote and
    // Remove all follow this rule.
    if (index >= items_.size())
        return;
    items_[index].name = std::move(name);
    ++version_;
}

void RegionList::SetNote(std::size_t index, std::string note) {
    if (index >= items_.size())
        return;
    items_[index].note = std::move(note);
    ++version_;
}

void RegionList::Remove(std::size_t index) {
    if (index >= items_.size())
        return;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    ++version_;
}

void RegionList::Clear() {
    items_.clear();
    ++version_;
}

// Gives an empty text when nothing was cut and no line was refused. Otherwise it names the cut
// count, then the problem count, followed by at most kProblemsShown problems.
std::string BedRegions::Message() const {
    std::string text;
    if (cut > 0)
        text += std::to_string(cut) + (cut == 1 ? " region reached" : " regions reached") +
                " beyond the end of its chromosome and was cut back at the end.";
    if (!problems.empty()) {
        if (!text.empty())
            text += '\n';
        text += std::to_string(problems.size()) +
                (problems.size() == 1 ? " line was" : " lines were") + " left out:";
        for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
            text += "\n" + problems[i];
        if (problems.size() > kProblemsShown)
            text += "\n...";
    }
    return text;
}

BedRegions ReadBedRegions(std::string_view text, const genome::Genome& genome) {
    BedRegions out;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    // Text that ends with LF yields no extra empty line, because the loop stops when at reaches
    // the size.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Every line is counted, skipped ones too, so a problem's number matches the line in the
        // file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t start = line.find_first_not_of(" \t");
        // '#' is found after leading blanks and tabs, but "track" and "browser" only count at the
        // very start of the line.
        if (start == std::string_view::npos || line[start] == '#' || line.starts_with("track") ||
            line.starts_with("browser"))
            continue;
        const auto problem = [&](const std::string& why) {
            out.problems.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        const std::vector<std::string_view> fields = BedFields(line);
        if (fields.size() < 3) {
            problem("fewer than three fields (chromosome, start, end)");
            continue;
        }
        const int chromosome = genome.FindChromosome(fields[0]);
        if (chromosome < 1 || chromosome > genome.chromosomeCount) {
            problem("no chromosome \"" + Shown(fields[0]) + "\" in this genome");
            continue;
        }
        const auto from = WholeNumber(fields[1]);
        const auto to = WholeNumber(fields[2]);
        // The BED interval is 0-based and its end is exclusive, so start < end means at least one
        // nucleotide.
        if (!from || !to || *from < 0 || *to <= *from) {
            problem("the start and end must be whole numbers with 0 <= start < end");
            continue;
        }
        const std::string_view name = fields.size() > 3 ? fields[3] : std::string_view();
        // Names longer than kMaxRegionText are refused here rather than cut short.
        if (name.size() > kMaxRegionText) {
            problem("the name is longer than " + std::to_string(kMaxRegionText) + " bytes");
            continue;
        }
        constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
        Region r;
        r.chromosome = chromosome;
        // Both values are clamped to the int32 range before narrowing. Example: start 0, end 100
        // gives 1..100. An end beyond the int32 range is cut to its maximum, then FitRegion cuts
        // it to the chromosome's length and it counts as Cut.
        r.first = static_cast<std::int32_t>(std::min(*from + 1, kMax));
        r.last = static_cast<std::int32_t>(std::min(*to, kMax));
        // "." is BED's empty name.
        r.name = name == "." ? std::string() : std::string(name);
        switch (FitRegion(genome, r)) {
            // The chromosome number was checked above, so a refusal here comes from the
            // chromosome's length.
            case RegionFit::Refused:
                problem("the region starts beyond the end of chromosome " +
                        std::string(genome.ChromosomeName(chromosome)));
                continue;
            case RegionFit::Cut:
                ++out.cut;
                break;
            case RegionFit::Kept:
                break;
        }
        out.regions.push_back(std::move(r));
    }
    return out;
}

std::string BedText(const std::vector<Region>& regions, const genome::Genome& genome) {
    std::string out;
    for (const Region& r : regions) {
        out += genome.ChromosomeName(r.chromosome);
        out += '\t';
        // The subtraction is done in 64 bits. Example: region 101..200 is written as "\t100\t200",
        // which ReadBedRegions reads back as 101..200.
        out += std::to_string(std::int64_t{r.first} - 1);
        out += '\t';
        out += std::to_string(r.last);
        out += '\t';
        out += r.name.empty() ? std::string(".") : OneLine(r.name);
        out += '\n';
    }
    return out;
}

void WriteRegionsFasta(const genome::Folders& folders, const genome::Genome& genome,
                       const std::vector<Region>& regions,
                       const std::function<void(std::string_view)>& write) {
    // Every FASTA file first: a missing one is said before anything is written.
    std::vector<std::string> files(static_cast<std::size_t>(genome.chromosomeCount) + 1);
    for (const Region& r : regions) {
        std::string& file = files.at(static_cast<std::size_t>(r.chromosome));
        if (!file.empty())
            continue;
        const std::string name(genome.ChromosomeName(r.chromosome));
        // A name that IsSafeFileName does not accept is reported the same way as a missing file.
        const auto path = platform::IsSafeFileName(name)
                              ? platform::ResolveEntry(folders.data, name + ".fasta")
                              : std::nullopt;
        if (!path)
            throw Error(selection::FastaNotFoundMessage(name));
        file = *path;
    }
    for (const Region& r : regions) {
        const std::string_view chromosome = genome.ChromosomeName(r.chromosome);
        std::string header = ">";
        if (!r.name.empty())
            header += OneLine(r.name) + " ";
        header += std::string(chromosome) + ":" + std::to_string(r.first) + "-" +
                  std::to_string(r.last) + "\n";
        write(header);
        const selection::FastaCut cut =
            selection::CutFasta(files[static_cast<std::size_t>(r.chromosome)], r.first, r.last);
        // The cut's lines are ended by CR LF; the export's by LF, in lines of 80 as well.
        std::string sequence;
        // The sequence can only be shorter than the cut, because CR and LF are dropped, so this
        // size is enough.
        sequence.reserve(cut.lines.size());
        for (char c : cut.lines)
            if (c != '\r' && c != '\n')
                sequence += c;
        std::string lines;
        // One LF per started line of 80. Example: 200 bases make lines of 80, 80 and 40, which is
        // 203 bytes, and the reserve is 200 + 2 + 1.
        lines.reserve(sequence.size() + sequence.size() / kFastaLine + 1);
        for (std::size_t i = 0; i < sequence.size(); i += kFastaLine) {
            // The last slice copies only what is left when fewer than 80 bases remain.
            lines.append(sequence, i, kFastaLine);
            lines += '\n';
        }
        write(lines);
    }
}

std::vector<RegionBand> RegionBands(const map::Geometry& g, const std::vector<Region>& regions) {
    struct Span {
        int chromosome;
        int left;
        int right;
    };
    std::vector<Span> spans;
    spans.reserve(regions.size());
    const auto column = [&](std::int64_t p) {
        // XWide can fall outside the picture for a nucleotide beyond the view's range, so it is
        // clamped to 0..width.
        return static_cast<int>(std::clamp<std::int64_t>(g.XWide(p), 0, g.width));
    };
    for (const Region& r : regions) {
        // Regions on unknown chromosomes, regions wholly outside g.first..g.last, and a picture
        // with no width get no band.
        if (r.chromosome < 1 || r.chromosome > g.chromosomeCount || r.last < g.first ||
            r.first > g.last || g.width < 1)
            continue;
        // Keeps the left edge inside the picture, so a region starting at the right edge still
        // gets its last column.
        const int left = std::min(column(r.first), g.width - 1);
        // Every column that holds a nucleotide of the region, the last one's too.
        const int right = std::min(std::max(column(r.last) + 1, left + 1), g.width);
        spans.push_back({r.chromosome, left, right});
    }
    // Sorting by chromosome and then by left lets one pass merge neighbours.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.chromosome != b.chromosome ? a.chromosome < b.chromosome : a.left < b.left;
    });
    std::vector<RegionBand> bands;
    for (std::size_t i = 0; i < spans.size();) {
        Span merged = spans[i++];
        while (i < spans.size() && spans[i].chromosome == merged.chromosome &&
               spans[i].left <= merged.right) {
            merged.right = std::max(merged.right, spans[i].right);
            ++i;
        }
        bands.push_back({merged.left, g.BlockTop(merged.chromosome), merged.right,
                         g.BlockBottom(merged.chromosome)});
    }
    return bands;
}

void PaintRegionBands(map::MapCanvas& band, const std::vector<RegionBand>& bands) {
    // The bands are in picture rows; Row is given the picture's row y, and only the rows the
    // canvas covers are painted.
    const int top = band.Top();
    const int bottom = top + band.Height();
    // Per 8-bit channel, with +127 to round. Example: a channel of 0xFF over 0x00 at alpha 72
    // gives (255 x 72 + 127) / 255 = 72.
    const auto blend = [](map::Colour pixel, int shift) {
        const int over = static_cast<int>((kRegionColour >> shift) & 0xFF);
        const int under = static_cast<int>((pixel >> shift) & 0xFF);
        return static_cast<map::Colour>((over * kRegionAlpha + under * (255 - kRegionAlpha) + 127) /
                                        255)
               << shift;
    };
    for (const RegionBand& b : bands) {
        const int y0 = std::max(b.top, top);
        const int y1 = std::min(b.bottom, bottom);
        const int x0 = std::max(b.left, 0);
        const int x1 = std::min(b.right, band.Width());
        for (int y = y0; y < y1; ++y) {
            map::Colour* row = band.Row(y);
            for (int x = x0; x < x1; ++x)
                row[x] = blend(row[x], 0) | blend(row[x], 8) | blend(row[x], 16);
        }
    }
}

}  // namespace corvane::viewer
