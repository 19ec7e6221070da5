#include "genome/gene_names.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"

namespace corvane::genome {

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

// The first eight bytes of text with A-Z as a-z, the first byte in the highest: heads compare
// as the folded texts' beginnings do (a shorter text is padded with zero bytes).
std::uint64_t FoldedHead(std::string_view text) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto c =
            i < text.size() ? static_cast<unsigned char>(platform::LowerChar(text[i])) : 0u;
        head = (head << 8) | c;
    }
    return head;
}

// Compares the folded bytes of a and b from byte 8 on, then their lengths.
int CompareFoldedTail(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 8; i < n; ++i) {
        const auto x = static_cast<unsigned char>(platform::LowerChar(a[i]));
        const auto y = static_cast<unsigned char>(platform::LowerChar(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The TAB-separated columns of a names line (a TAB is never part of a column).
std::vector<std::string_view> Columns(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
        if (tab == std::string_view::npos)
            return out;
        at = tab + 1;
    }
}

}  // namespace

GeneIndex::Span GeneIndex::Keep(std::string_view text) {
    // Offsets are 32-bit: four gigabytes of IDs and names are far beyond any annotation.
    if (text.size() > UINT32_MAX - chars_.size())
        throw Error("The gene IDs and names are too large to index (4 GB)");
    const Span s{static_cast<std::uint32_t>(chars_.size()),
                 static_cast<std::uint32_t>(text.size())};
    chars_.append(text);
    return s;
}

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
    auto problem = [&](std::string reason) {
        if (problem_)
            ++more;
        else
            problem_ = LineProblem{number, std::move(reason)};
    };
    std::uint32_t lastKind = UINT32_MAX;
    text::ForEachLine(namesText, [&](std::string_view line) {
        ++number;
        if (line.empty() || line.front() == '#')
            return;
        const std::vector<std::string_view> columns = Columns(line);
        if (columns.size() < 2 || columns.size() > 3 || columns[0].empty()) {
            problem("a line holds an ID, a TAB, a name, and a TAB and its kind");
            return;
        }
        if (const auto bad = GeneNameProblem(columns[1])) {
            problem(*bad);
            return;
        }
        const auto it = geneOf.find(columns[0]);
        if (it == geneOf.end()) {
            problem(QuotedWord(columns[0]) + " is not a gene ID of _data/genes");
            return;
        }
        const std::string_view kind =
            columns.size() == 3 && !columns[2].empty() ? columns[2] : std::string_view("name");
        if (lastKind == UINT32_MAX || kinds_[lastKind] != kind) {
            const auto k = std::find(kinds_.begin(), kinds_.end(), kind);
            lastKind = static_cast<std::uint32_t>(k - kinds_.begin());
            if (k == kinds_.end())
                kinds_.emplace_back(kind);
        }
        Gene& gene = genes_[it->second];
        if (gene.firstName == UINT32_MAX && !platform::SameText(columns[1], View(gene.id)))
            gene.firstName = static_cast<std::uint32_t>(names_.size());
        names_.push_back(Name{Keep(columns[1]), it->second, lastKind});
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
    for (std::uint32_t g = 0; g < genes_.size(); ++g)
        keys_.push_back(Key{FoldedHead(View(genes_[g].id)), genes_[g].id, g, kIdEntry});
    for (std::uint32_t n = 0; n < names_.size(); ++n)
        keys_.push_back(Key{FoldedHead(View(names_[n].text)), names_[n].text, names_[n].gene, n});
    const auto order = [](std::uint32_t name) { return name + 1; };  // kIdEntry wraps to 0
    std::sort(keys_.begin(), keys_.end(), [&](const Key& a, const Key& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (const int c = CompareFoldedTail(View(a.text), View(b.text)); c != 0)
            return c < 0;
        if (a.gene != b.gene)
            return a.gene < b.gene;
        return order(a.name) < order(b.name);
    });
    // A gene once per text.
    const auto same = [&](const Key& a, const Key& b) {
        return a.gene == b.gene && a.head == b.head &&
               CompareFoldedTail(View(a.text), View(b.text)) == 0;
    };
    keys_.erase(std::unique(keys_.begin(), keys_.end(), same), keys_.end());
    keys_.shrink_to_fit();
}

int GeneIndex::CompareFolded(const Key& key, std::uint64_t head, std::string_view text) const {
    if (key.head != head)
        return key.head < head ? -1 : 1;
    return CompareFoldedTail(View(key.text), text);
}

std::pair<std::size_t, std::size_t> GeneIndex::EqualRange(std::string_view text) const {
    const std::uint64_t head = FoldedHead(text);
    const auto first = std::partition_point(
        keys_.begin(), keys_.end(), [&](const Key& k) { return CompareFolded(k, head, text) < 0; });
    const auto last = std::partition_point(
        first, keys_.end(), [&](const Key& k) { return CompareFolded(k, head, text) == 0; });
    return {static_cast<std::size_t>(first - keys_.begin()),
            static_cast<std::size_t>(last - keys_.begin())};
}

GeneMatch GeneIndex::MatchOf(const Key& key) const {
    const Gene& g = genes_[key.gene];
    const std::string_view kind =
        key.name == kIdEntry ? kIdKind : std::string_view(kinds_[names_[key.name].kind]);
    return GeneMatch{View(key.text), kind, View(g.id), View(g.chromosome), g.line, key.gene};
}

std::vector<GeneMatch> GeneIndex::Complete(std::string_view prefix, std::size_t most) const {
    std::vector<GeneMatch> out;
    if (prefix.empty())
        return out;
    const std::uint64_t head = FoldedHead(prefix);
    auto it = std::partition_point(keys_.begin(), keys_.end(), [&](const Key& k) {
        return CompareFolded(k, head, prefix) < 0;
    });
    for (; it != keys_.end() && out.size() < most; ++it) {
        const std::string_view text = View(it->text);
        if (text.size() < prefix.size() ||
            !platform::SameText(text.substr(0, prefix.size()), prefix))
            break;
        out.push_back(MatchOf(*it));
    }
    return out;
}

std::vector<GeneMatch> GeneIndex::FindId(std::string_view text) const {
    std::vector<GeneMatch> out;
    const auto [first, last] = EqualRange(text);
    for (std::size_t i = first; i < last; ++i) {
        if (keys_[i].name == kIdEntry)
            out.push_back(MatchOf(keys_[i]));
    }
    return out;
}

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
        if (k.name != kIdEntry || View(k.text) != id)
            continue;
        const std::uint32_t name = genes_[k.gene].firstName;
        return name == UINT32_MAX ? std::string_view() : View(names_[name].text);
    }
    return {};
}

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

std::string GeneNamesText(const std::vector<GeneNameEntry>& entries) {
    std::string out(kGeneNamesHeader);
    out += '\n';
    for (const GeneNameEntry& e : entries) {
        out.append(e.id).append("\t").append(e.name).append("\t").append(e.kind).append("\n");
    }
    return out;
}

}  // namespace corvane::genome
