/*
 * Builds an index of the genes in a gene table and of their names from an optional names file,
 * then answers completion and exact lookups by ID or name with letter case ignored. Each kept text
 * is appended to one character buffer, with a lower-cased copy at the same offsets, and genes,
 * names and sort keys point into both by a 32-bit offset and size. The constructor reads the genes
 * first, then the names, then sorts one key per ID and per name by folded text. Each key packs its
 * first sixteen folded bytes into two integers, so most comparisons need no byte loop. Every
 * lookup is a binary search over the sorted keys.
 */
#include "genome/gene_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"

namespace corvane::genome {

// The checks run byte by byte, and the first bad byte decides the message. TAB and line breaks are
// tested before the general control range, which also holds them. Bytes of 128 and above pass.
std::optional<std::string> GeneNameProblem(std::string_view name) {
    if (name.empty())
        return std::string("the name is empty");
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\t')
            return "the name " + QuotedWord(name) + " holds a TAB";
        if (c == '\n' || c == '\r')
            return "the name " + QuotedWord(name) + " holds a line break";
        if (u < 32 || u == 127)
            return "the name " + QuotedWord(name) + " holds a control character";
    }
    return std::nullopt;
}

namespace {

// Eight bytes of a folded text from byte at, the first in the highest: words compare as the
// texts' bytes do (a shorter text is padded with zero bytes).
std::uint64_t FoldedWord(std::string_view folded, std::size_t at) {
    // Bytes are packed big-endian, so comparing words compares bytes in order: "ab" at 0 gives
    // 0x6162000000000000. Because of the zero padding, "ab" and "ab\0" give the same words, so
    // lengths have to decide ties later.
    std::uint64_t word = 0;
    for (std::size_t i = at; i < at + 8; ++i) {
        const unsigned c = i < folded.size() ? static_cast<unsigned char>(folded[i]) : 0u;
        word = (word << 8) | c;
    }
    return word;
}

// Compares two folded texts from byte 16 on (their first sixteen are equal), then their
// lengths.
int CompareFoldedTail(std::string_view a, std::string_view b) {
    // The memcmp runs only when both texts are longer than sixteen bytes. When the bytes are
    // equal, the shorter text sorts first, so a prefix comes before its extensions.
    const std::size_t n = std::min(a.size(), b.size());
    if (n > 16) {
        if (const int c = std::memcmp(a.data() + 16, b.data() + 16, n - 16); c != 0)
            return c;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Splits a names line at its TABs into columns (at most four are looked at); the number of
// columns.
std::size_t SplitColumns(std::string_view line, std::array<std::string_view, 4>& columns) {
    // "g1\tabc\tName" gives 3 columns, and a trailing TAB adds an empty last column. Columns past
    // the fourth are counted but not stored, so the caller can still reject a line with too many.
    std::size_t count = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        const std::string_view column =
            line.substr(at, tab == std::string_view::npos ? tab : tab - at);
        if (count < columns.size())
            columns[count] = column;
        ++count;
        if (tab == std::string_view::npos)
            return count;
        at = tab + 1;
    }
}

}  // namespace

// The original text and its folded copy are appended at the same offset, so one Span serves both
// View and Folded. The size check runs before the append, so a failure leaves both buffers
// unchanged.
GeneIndex::Span GeneIndex::Keep(std::string_view text) {
    // Offsets are 32-bit: four gigabytes of IDs and names are far beyond any annotation.
    if (text.size() > UINT32_MAX - chars_.size())
        throw Error("The gene IDs and names are too large to index (4 GB)");
    const Span s{static_cast<std::uint32_t>(chars_.size()),
                 static_cast<std::uint32_t>(text.size())};
    chars_.append(text);
    const std::size_t at = folded_.size();
    folded_.resize(at + text.size());
    std::transform(text.begin(), text.end(), folded_.begin() + static_cast<std::ptrdiff_t>(at),
                   platform::LowerChar);
    return s;
}

// geneOf holds views into geneTable's lines; it is local and dies with the constructor, so it
// never outlives the table.
GeneIndex::GeneIndex(const text::TextList& geneTable, std::string_view namesText) {
    // The genes: the first line of each ID, in table order.
    std::unordered_map<std::string_view, std::uint32_t> geneOf;
    geneOf.reserve(static_cast<std::size_t>(geneTable.Count()));
    for (int i = 0; i < geneTable.Count(); ++i) {
        const std::string_view line = geneTable[i];
        if (line.empty() || line.front() == '#')
            continue;
        const std::string_view id = text::FieldView(5, line, text::kTab);
        if (id.empty() || id.size() > UINT32_MAX)
            continue;
        // Only the first line of an ID becomes a gene; later lines with the same ID are skipped,
        // and gene numbers follow table order.
        if (!geneOf.emplace(id, static_cast<std::uint32_t>(genes_.size())).second)
            continue;
        Gene g;
        g.id = Keep(id);
        g.chromosome = Keep(text::FieldView(1, line, text::kTab));
        g.line = i;
        genes_.push_back(g);
    }

    // The names, of known IDs only.
    std::size_t number = 0;
    std::size_t more = 0;
    // Only the first problem is kept, with its line number; later ones are only counted, for the
    // suffix added after the loop.
    auto problem = [&](std::string reason) {
        if (problem_)
            ++more;
        else
            problem_ = LineProblem{number, std::move(reason)};
    };
    std::uint32_t lastKind = UINT32_MAX;
    std::uint32_t lastGene = UINT32_MAX;
    text::ForEachLine(namesText, [&](std::string_view line) {
        // Blank and comment lines, the header among them, are counted too, so reported line
        // numbers match the file.
        ++number;
        if (line.empty() || line.front() == '#')
            return;
        std::array<std::string_view, 4> columns;
        const std::size_t count = SplitColumns(line, columns);
        // A line needs two or three columns and a non-empty ID; a missing kind and an empty kind
        // both become "name" below.
        if (count < 2 || count > 3 || columns[0].empty()) {
            problem("a line holds an ID, a TAB, a name, and a TAB and its kind");
            return;
        }
        if (const auto bad = GeneNameProblem(columns[1])) {
            problem(*bad);
            return;
        }
        // The file follows the genes' order: its ID is most often the last line's or the next
        // gene's, found without a hash.
        std::uint32_t gene = UINT32_MAX;
        // This tries the previous line's gene, then the next gene in table order, before falling
        // back to the hash map.
        if (lastGene < genes_.size() && View(genes_[lastGene].id) == columns[0]) {
            gene = lastGene;
        } else if (lastGene + 1 < genes_.size() && View(genes_[lastGene + 1].id) == columns[0]) {
            gene = lastGene + 1;
        } else if (const auto it = geneOf.find(columns[0]); it != geneOf.end()) {
            gene = it->second;
        }
        if (gene == UINT32_MAX) {
            problem(QuotedWord(columns[0]) + " is not a gene ID of _data/genes");
            return;
        }
        lastGene = gene;
        const std::string_view kind =
            count == 3 && !columns[2].empty() ? columns[2] : std::string_view("name");
        // The linear search over kinds_ runs only when the kind differs from the previous line's;
        // a new kind is appended at index kinds_.size().
        if (lastKind == UINT32_MAX || kinds_[lastKind] != kind) {
            const auto k = std::find(kinds_.begin(), kinds_.end(), kind);
            lastKind = static_cast<std::uint32_t>(k - kinds_.begin());
            if (k == kinds_.end())
                kinds_.emplace_back(kind);
        }
        Gene& g = genes_[gene];
        // A gene's first name is its earliest one that differs from its ID ignoring case, so a
        // name that only repeats the ID is never returned by FirstName.
        if (g.firstName == UINT32_MAX && !platform::SameText(columns[1], View(g.id)))
            g.firstName = static_cast<std::uint32_t>(names_.size());
        names_.push_back(Name{Keep(columns[1]), gene, lastKind});
    });
    if (problem_ && more > 0) {
        problem_->reason += " (and " + std::to_string(more) + " more " +
                            (more == 1 ? "problem" : "problems") + " in the file)";
    }
    if (problem_)
        problem_->reason += "; the rest of the file is used";

    // Every ID and name, sorted by folded text, then gene, the ID before the names, the names in
    // file order.
    keys_.reserve(genes_.size() + names_.size());
    const auto key = [&](Span text, std::uint32_t gene, std::uint32_t name) {
        const std::string_view folded = Folded(text);
        return Key{FoldedWord(folded, 0), FoldedWord(folded, 8), text, gene, name};
    };
    for (std::uint32_t g = 0; g < genes_.size(); ++g)
        keys_.push_back(key(genes_[g].id, g, kIdEntry));
    for (std::uint32_t n = 0; n < names_.size(); ++n)
        keys_.push_back(key(names_[n].text, names_[n].gene, n));
    // kIdEntry plus one wraps to 0, so a gene's ID key sorts before its names, and its names keep
    // file order.
    const auto order = [](std::uint32_t name) { return name + 1; };  // kIdEntry wraps to 0
    std::sort(keys_.begin(), keys_.end(), [&](const Key& a, const Key& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        if (const int c = CompareFoldedTail(Folded(a.text), Folded(b.text)); c != 0)
            return c < 0;
        if (a.gene != b.gene)
            return a.gene < b.gene;
        return order(a.name) < order(b.name);
    });
    // A gene once per text.
    const auto same = [&](const Key& a, const Key& b) {
        return a.gene == b.gene && a.head == b.head && a.next == b.next &&
               CompareFoldedTail(Folded(a.text), Folded(b.text)) == 0;
    };
    // After the sort, equal folded texts of one gene are adjacent, and std::unique keeps the first
    // of each run: the ID, or the earliest name in the file.
    keys_.erase(std::unique(keys_.begin(), keys_.end(), same), keys_.end());
    keys_.shrink_to_fit();
}

// Comparing head and next as integers orders the first sixteen bytes the same way as byte-wise
// comparison, because FoldedWord packs them big-endian.
int GeneIndex::CompareFolded(const Key& key, std::uint64_t head, std::uint64_t next,
                             std::string_view folded) const {
    if (key.head != head)
        return key.head < head ? -1 : 1;
    if (key.next != next)
        return key.next < next ? -1 : 1;
    return CompareFoldedTail(Folded(key.text), folded);
}

// The first partition_point finds the first key not less than the folded text. The second, run
// from there, ends the run of equal keys.
std::pair<std::size_t, std::size_t> GeneIndex::EqualRange(std::string_view original) const {
    const std::string text = platform::LowerCase(original);
    const std::uint64_t head = FoldedWord(text, 0);
    const std::uint64_t next = FoldedWord(text, 8);
    const auto first = std::partition_point(keys_.begin(), keys_.end(), [&](const Key& k) {
        return CompareFolded(k, head, next, text) < 0;
    });
    const auto last = std::partition_point(
        first, keys_.end(), [&](const Key& k) { return CompareFolded(k, head, next, text) == 0; });
    return {static_cast<std::size_t>(first - keys_.begin()),
            static_cast<std::size_t>(last - keys_.begin())};
}

GeneMatch GeneIndex::MatchOf(const Key& key) const {
    const Gene& g = genes_[key.gene];
    const std::string_view kind =
        key.name == kIdEntry ? kIdKind : std::string_view(kinds_[names_[key.name].kind]);
    return GeneMatch{View(key.text), kind, View(g.id), View(g.chromosome), g.line, key.gene};
}

// Keys that start with the prefix are contiguous from the first key not less than it, so the loop
// stops at the first key without the prefix or after most matches; a most of 0 gives nothing.
std::vector<GeneMatch> GeneIndex::Complete(std::string_view prefix, std::size_t most) const {
    std::vector<GeneMatch> out;
    if (prefix.empty())
        return out;
    const std::string folded = platform::LowerCase(prefix);
    const std::uint64_t head = FoldedWord(folded, 0);
    const std::uint64_t next = FoldedWord(folded, 8);
    auto it = std::partition_point(keys_.begin(), keys_.end(), [&](const Key& k) {
        return CompareFolded(k, head, next, folded) < 0;
    });
    for (; it != keys_.end() && out.size() < most; ++it) {
        if (!Folded(it->text).starts_with(folded))
            break;
        out.push_back(MatchOf(*it));
    }
    return out;
}

// Inside an equal range the keys are ordered by gene number, so the results follow table order.
// The deduplication leaves at most one ID key per gene.
std::vector<GeneMatch> GeneIndex::FindId(std::string_view text) const {
    std::vector<GeneMatch> out;
    const auto [first, last] = EqualRange(text);
    for (std::size_t i = first; i < last; ++i) {
        if (keys_[i].name == kIdEntry)
            out.push_back(MatchOf(keys_[i]));
    }
    return out;
}

// The deduplication leaves one key per gene and text, so each gene appears once, with its earliest
// matching name.
std::vector<GeneMatch> GeneIndex::FindName(std::string_view text) const {
    std::vector<GeneMatch> out;
    const auto [first, last] = EqualRange(text);
    for (std::size_t i = first; i < last; ++i) {
        if (keys_[i].name != kIdEntry)
            out.push_back(MatchOf(keys_[i]));
    }
    return out;
}

std::string_view GeneIndex::FirstName(std::string_view id) const {
    const auto [first, last] = EqualRange(id);
    for (std::size_t i = first; i < last; ++i) {
        const Key& k = keys_[i];
        // The folded range ignores letter case, but only a key spelled exactly like id is
        // accepted.
        if (k.name != kIdEntry || View(k.text) != id)
            continue;
        const std::uint32_t name = genes_[k.gene].firstName;
        return name == UINT32_MAX ? std::string_view() : View(names_[name].text);
    }
    return {};
}

// A missing file leaves the text empty, which gives an index without names and no problem. When
// the read fails, the text stays empty too, so the index adds no problem of its own.
LoadedGeneIndex LoadGeneIndex(const text::TextList& geneTable, const std::string& namesPath) {
    std::string text;
    std::optional<std::string> problem;
    if (platform::FileExists(namesPath)) {
        try {
            text = platform::ReadTextFile(namesPath);
        } catch (const Error& e) {
            problem = e.what();  // the genes are found by their IDs alone
        }
    }
    auto index = std::make_shared<const GeneIndex>(geneTable, text);
    if (const auto& p = index->Problem())
        problem = namesPath + ":" + std::to_string(p->line) + ": " + p->reason;
    return {std::move(index), std::move(problem)};
}

// Each field is written as given, so a TAB or line break in one would shift the columns;
// GeneNameProblem reports such names.
std::string GeneNamesText(const std::vector<GeneNameEntry>& entries) {
    std::string out(kGeneNamesHeader);
    out += '\n';
    for (const GeneNameEntry& e : entries) {
        out.append(e.id).append("\t").append(e.name).append("\t").append(e.kind).append("\n");
    }
    return out;
}

}  // namespace corvane::genome
