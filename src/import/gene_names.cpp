// The genes' other names: read from an annotation's attributes or a two-column table and written
// to _data/gene_names.

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "genome/gene_names.h"
#include "genome/genome.h"
#include "import/annotation.h"
#include "import/attributes.h"
#include "import/chromosome_matcher.h"
#include "import/input.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "text/fields.h"
#include "text/quoted.h"
#include "text/textlist.h"

namespace corvane::import {

namespace detail {

namespace {

// The GFF3 attributes read, in this order; since a repeated name keeps its first kind, a name
// under both Name and gene is kept as Name.
constexpr std::array<std::string_view, 7> kGff3Kinds = {
    "Name", "Alias", "gene_name", "gene", "locus_tag", "old_locus_tag", "Dbxref"};
// The GTF attributes read, in the same first-kind-wins order.
constexpr std::array<std::string_view, 3> kGtfKinds = {"gene_name", "gene_synonym", "locus_tag"};

}  // namespace

// Appends the other names found in one feature's attributes to names, which may already hold some.
// A name refused by GeneNameProblem is reported through refused and left out. A name equal to the
// gene's ID is left out. A name already in the list, under any kind, is left out.
void AddAnnotationNames(std::string_view attributes, bool gtf, std::string_view id,
                        std::vector<FeatureName>& names,
                        const std::function<void(std::string)>& refused) {
    auto add = [&](std::string_view kind, std::string name) {
        if (const auto problem = genome::GeneNameProblem(name)) {
            refused("the " + std::string(kind) + " of gene " + text::QuotedWord(id) + ": " +
                    *problem + "; the name is left out");
            return;
        }
        if (name == id)
            return;
        // Duplicates are matched by name alone, so for Name=abcA;gene=abcA one entry of kind
        // "Name" remains.
        for (const FeatureName& n : names) {
            if (n.name == name)
                return;
        }
        names.push_back(FeatureName{std::string(kind), std::move(name)});
    };
    // GTF and GFF3 attributes are parsed by different readers, chosen by the flag.
    if (gtf) {
        for (const std::string_view kind : kGtfKinds) {
            for (std::string& name : GtfValues(attributes, kind))
                add(kind, std::move(name));
        }
        return;
    }
    for (const std::string_view kind : kGff3Kinds) {
        for (std::string& name : Gff3Values(attributes, kind))
            add(kind, std::move(name));
    }
}

}  // namespace detail

namespace {

// The IDs of the genes file, each once, in file order.
std::vector<std::string> GeneIds(const std::string& genesPath) {
    text::TextList genes;
    genes.LoadFromFile(genesPath);
    std::vector<std::string> ids;
    // The views point into the lines held by genes, which lives until the function returns; ids
    // holds its own copies.
    std::unordered_set<std::string_view> seen;
    for (const std::string& line : genes.Lines()) {
        if (line.empty() || line.front() == '#')
            continue;
        // A line without that field gives an empty ID and adds nothing.
        const std::string_view id = text::FieldView(5, line, text::kTab);
        if (!id.empty() && seen.insert(id).second)
            ids.emplace_back(id);
    }
    return ids;
}

// Names by gene ID, each ID's names in the order read, each name once.
class NamesById {
  public:
    // A new ID gets an empty list and a place in order_ on its first Add, whatever its name turns
    // out to be.
    void Add(std::string_view id, std::string_view kind, std::string_view name) {
        const auto [it, added] = names_.try_emplace(std::string(id));
        if (added)
            order_.push_back(it->first);
        auto& list = it->second;
        // As in AddAnnotationNames, a repeated name keeps the kind it was first added with.
        for (const detail::FeatureName& n : list) {
            if (n.name == name)
                return;
        }
        list.push_back(detail::FeatureName{std::string(kind), std::string(name)});
    }
    // Each name goes through the single-name Add, so names from several annotation lines with one
    // ID are merged without repeats.
    void Add(std::string_view id, std::vector<detail::FeatureName>&& names) {
        for (detail::FeatureName& n : names)
            Add(id, n.kind, n.name);
    }
    // Null for an ID that was never added; callers skip such IDs.
    const std::vector<detail::FeatureName>* Find(const std::string& id) const {
        const auto it = names_.find(id);
        return it == names_.end() ? nullptr : &it->second;
    }
    // The IDs in the order they were first read.
    const std::vector<std::string>& OrderedIds() const { return order_; }

  private:
    std::unordered_map<std::string, std::vector<detail::FeatureName>> names_;
    // Keys of names_ in first-read order, used so the first unknown ID reported is the earliest
    // one read.
    std::vector<std::string> order_;
};

// A table of two columns, ID and name (an optional third: the kind), split at TABs when the line
// has one, else at blanks. Lines starting with '#' and blank lines are skipped.
void ReadTable(const std::string& path, NamesById& names, NamesResult& result, Observer& observer) {
    detail::LineReader reader(path, observer);
    reader.ForEach(
        [&](std::string_view line, std::uint64_t number) {
            // The blank test comes first, so the trimmed line is never empty when front() is
            // taken.
            if (text::IsBlankLine(line) || text::Trim(line).front() == '#')
                return true;
            // Counts and reports the line, then returns true so that reading goes on with the next
            // line.
            auto problem = [&](std::string reason) {
                ++result.refused;
                observer.Problem(LineProblem{path, number, std::move(reason)});
                return true;
            };
            // With a TAB anywhere, only TABs split and each column is trimmed, so a name may hold
            // blanks; otherwise TABs and blanks both split.
            const bool tabs = line.find('\t') != std::string_view::npos;
            std::vector<std::string_view> columns;
            text::ForEachField(line, tabs ? text::kTab : text::kTabBlank, [&](std::string_view c) {
                columns.push_back(tabs ? text::Trim(c) : c);
                return true;
            });
            // Empty columns are dropped: "g1\t\tabcA" gives the two columns g1 and abcA.
            std::erase_if(columns, [](std::string_view c) { return c.empty(); });
            if (columns.size() < 2 || columns.size() > 3)
                return problem("a line holds an ID and a name (and optionally its kind)");
            // Only the name is checked here; IDs missing from the genes file are counted later,
            // not refused.
            if (const auto bad = genome::GeneNameProblem(columns[1]))
                return problem(*bad + "; the name is left out");
            if (detail::HasInnerCr(line))
                return problem(std::string(detail::kInnerCrReason));
            // Without a third column the kind is "name".
            names.Add(columns[0], columns.size() == 3 ? columns[2] : "name", columns[1]);
            return true;
        },
        [&](std::uint64_t number) {
            // Called for a line longer than kMaxLine; it is refused like a bad line.
            ++result.refused;
            observer.Problem(LineProblem{path, number, detail::LongLineReason(detail::kMaxLine)});
        });
}

}  // namespace

std::string NamesResult::Summary() const {
    std::string s = std::to_string(names) + (names == 1 ? " name" : " names") + " of " +
                    std::to_string(genes) + (genes == 1 ? " gene" : " genes") + " written to " +
                    file;
    if (unknownIds > 0) {
        s += "; " + std::to_string(unknownIds) + (unknownIds == 1 ? " ID" : " IDs") +
             " not in the genes file left out (first: " + text::QuotedWord(firstUnknown) + ")";
    }
    if (refused > 0)
        s += "; " + std::to_string(refused) + (refused == 1 ? " line" : " lines") + " refused";
    return s;
}

// Needs the genome's genes file, reads the names from a table or an annotation, and rewrites the
// gene names file with them in the genes file's order.
NamesResult ImportNames(const std::string& folder, const NamesOptions& options,
                        Observer& observer) {
    const genome::Folders folders = genome::Folders::For(folder);
    genome::RequireGenomeFolder(folders);
    const std::string genesPath = folders.data + "genes";
    if (!platform::FileExists(genesPath)) {
        throw Error("The genome in \"" + folders.program +
                    "\" has no genes file: import it with an annotation (--gff3 or --gtf) first");
    }
    // Opening a named source here makes an unreadable one fail before the genes file is read.
    if (!detail::IsStream(options.source))
        detail::InputFile probe(options.source);  // unreadable: stop before reading the genome
    const std::vector<std::string> ids = GeneIds(genesPath);

    NamesResult result;
    result.file = folders.data + std::string(genome::kGeneNamesFile);
    NamesById names;
    // An unknown format means the source is read as a table.
    if (options.format == Format::Unknown) {
        ReadTable(options.source, names, result, observer);
    } else {
        if (options.format != Format::Gff3 && options.format != Format::Gtf)
            throw Error("The names come from a GFF3 or GTF file, or from a table");
        detail::ChromosomeMatcher matcher(ChromosomeNamesOf(folders.program, observer));
        detail::AnnotationCounts counts;
        // Names refused by the annotation reader add to result.refused, like refused table lines.
        counts.onRefusedName = [&](std::uint64_t line, std::string reason) {
            ++result.refused;
            observer.Problem(LineProblem{options.source, line, std::move(reason)});
        };
        detail::ReadAnnotation(
            options.source, options.format, {}, options.idAttribute, matcher, observer, counts,
            [&](detail::Feature&& f, std::uint64_t) { names.Add(f.id, std::move(f.names)); });
    }

    // The genes file's order; names of IDs it lacks are left out and counted.
    std::vector<genome::GeneNameEntry> entries;
    // Views into ids, which outlives this loop and the one that reads known.
    std::unordered_set<std::string_view> known;
    for (const std::string& id : ids) {
        known.insert(id);
        const auto* list = names.Find(id);
        if (list == nullptr)
            continue;
        bool any = false;
        for (const detail::FeatureName& n : *list) {
            // A table may give an ID as its own name; it is not written.
            if (n.name == id)
                continue;
            entries.push_back(genome::GeneNameEntry{id, n.name, n.kind});
            any = true;
        }
        // A gene counts only when at least one of its names is written.
        result.genes += any ? 1 : 0;
    }
    result.names = entries.size();
    std::size_t unknown = 0;
    for (const std::string& id : names.OrderedIds()) {
        // The post-increment sets firstUnknown only for the first unknown ID: for IDs read as a,
        // x, b, y with x and y unknown, unknown is 2 and firstUnknown is x.
        if (known.count(id) == 0 && unknown++ == 0)
            result.firstUnknown = id;
    }
    result.unknownIds = unknown;
    // A cancel here ends the import before the file is replaced.
    if (!observer.Progress(1, 1))
        throw Cancelled();
    // The whole file is replaced, even when no entries remain.
    platform::WriteFileAtomic(result.file, genome::GeneNamesText(entries));
    return result;
}

}  // namespace corvane::import
