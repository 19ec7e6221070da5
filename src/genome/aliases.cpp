/*
 * Resolves chromosome names written in other spellings. ChromosomeNames keeps the chromosome names
 * and the aliases each in two maps, one keyed by the exact text and one by the lower-cased text.
 * Find tries exact, case-ignoring, alias and "chr"-toggled look-ups in that order and stops at the
 * first hit. Aliases come in through AddAliases, which LoadAliasesFile feeds with a file's text;
 * UsualAliases proposes the common other names, and AliasesText writes the aliases back out in the
 * file's form.
 */
#include "genome/aliases.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/textlist.h"

namespace corvane::genome {

namespace {

// ASCII letters are compared ignoring case by setting bit 0x20; a name needs at least one
// character after the prefix, so "chr" on its own does not count.
bool StartsWithChr(std::string_view name) {
    return name.size() > 3 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'h' &&
           (name[2] | 0x20) == 'r';
}

// The columns of an aliases line: at TABs when it has one, else at runs of blanks.
std::vector<std::string_view> Columns(std::string_view line) {
    std::vector<std::string_view> out;
    const bool tabs = line.find('\t') != std::string_view::npos;
    std::size_t at = 0;
    // The <= lets the column after the last separator be read. Empty pieces are dropped, so runs
    // of blanks or TABs add no columns: "2   chr2" gives two. With a TAB present, blanks inside a
    // column are kept: "chr 1\tone" gives "chr 1" and "one".
    while (at <= line.size()) {
        std::size_t end = tabs ? line.find('\t', at) : line.find_first_of(" \t", at);
        if (end == std::string_view::npos)
            end = line.size();
        const std::string_view column = text::Trim(line.substr(at, end - at));
        if (!column.empty())
            out.push_back(column);
        at = end + 1;
    }
    return out;
}

constexpr std::array<std::string_view, 6> kMitochondrion = {"M",     "MT",   "chrM",
                                                            "chrMT", "Mito", "mitochondrion"};
constexpr std::array<std::string_view, 4> kPlastid = {"Pt", "chrPt", "chrC", "chloroplast"};

// The other names a chromosome's name is known by among the forms of a group, or nothing.
template <std::size_t N>
bool InGroup(const std::array<std::string_view, N>& group, std::string_view name) {
    // True when name equals any form of the group, letter case ignored.
    return std::any_of(group.begin(), group.end(),
                       [&](std::string_view form) { return platform::SameText(form, name); });
}

}  // namespace

ChromosomeNames::ChromosomeNames(std::vector<std::string> names) : names_(std::move(names)) {
    exact_.reserve(names_.size());
    lower_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        exact_.emplace(names_[i], static_cast<int>(i));
        // When names differ only in letter case, lower_ keeps the first of them, as emplace leaves
        // an existing key alone.
        lower_.emplace(platform::LowerCase(names_[i]), static_cast<int>(i));
    }
}

// Used for both the chromosome maps and the alias maps: the exact text first, then the lower-cased
// text.
int ChromosomeNames::Lookup(const std::unordered_map<std::string, int>& exact,
                            const std::unordered_map<std::string, int>& lower,
                            std::string_view name) const {
    if (const auto it = exact.find(std::string(name)); it != exact.end())
        return it->second;
    if (const auto it = lower.find(platform::LowerCase(name)); it != lower.end())
        return it->second;
    return -1;
}

int ChromosomeNames::Find(std::string_view name, Rules rules) const {
    if (const auto it = exact_.find(std::string(name)); it != exact_.end())
        return it->second;
    if (rules == Rules::Exact)
        return -1;
    if (const auto it = lower_.find(platform::LowerCase(name)); it != lower_.end())
        return it->second;
    if (rules == Rules::IgnoringCase)
        return -1;
    if (const int index = Lookup(aliasExact_, aliasLower_, name); index >= 0)
        return index;
    // Last, the "chr" prefix is toggled and looked up among the chromosome names only, not the
    // aliases: "chr2" tries "2", and "2" tries "chr2".
    const std::string other =
        StartsWithChr(name) ? std::string(name.substr(3)) : "chr" + std::string(name);
    return Lookup(exact_, lower_, other);
}

std::optional<LineProblem> ChromosomeNames::AddAliases(std::string_view text) {
    std::optional<LineProblem> first;
    std::size_t more = 0;
    // number counts every line, blank and comment lines too, so a problem's number is its line in
    // the file.
    std::size_t number = 0;
    // Only the first problem keeps its text; later ones are only counted for the summary.
    auto problem = [&](std::string reason) {
        if (first)
            ++more;
        else
            first = LineProblem{number, std::move(reason)};
    };
    text::ForEachLine(text, [&](std::string_view line) {
        ++number;
        if (text::IsBlankLine(line) || text::Trim(line).front() == '#')
            return;
        const std::vector<std::string_view> columns = Columns(line);
        if (columns.size() < 2) {
            problem("a line needs a chromosome's name, then a TAB and another name for it");
            return;
        }
        const int index = Lookup(exact_, lower_, columns[0]);
        if (index < 0) {
            problem(QuotedWord(columns[0]) + " is not a chromosome of _data/chromosomes");
            return;
        }
        for (std::size_t c = 1; c < columns.size(); ++c) {
            const std::string_view alias = columns[c];
            // An alias that is its own chromosome's name, or is already one of its aliases, is
            // skipped without a problem, so aliases_ holds no repeats.
            const int named = Lookup(exact_, lower_, alias);
            if (named >= 0) {
                if (named != index) {
                    problem(QuotedWord(alias) + " is the name of the chromosome " +
                            QuotedWord(names_[static_cast<std::size_t>(named)]));
                }
                continue;
            }
            const int known = Lookup(aliasExact_, aliasLower_, alias);
            if (known >= 0) {
                if (known != index) {
                    problem(QuotedWord(alias) + " is an alias of " +
                            QuotedWord(names_[static_cast<std::size_t>(known)]) + " already");
                }
                continue;
            }
            // The three containers are updated together: the two maps serve Find, and aliases_
            // keeps the file's order for Aliases.
            aliasExact_.emplace(alias, index);
            aliasLower_.emplace(platform::LowerCase(alias), index);
            aliases_.emplace_back(index, std::string(alias));
        }
    });
    // E.g. three bad lines give the first one's reason followed by " (and 2 more problems in the
    // file); the rest of the file is used".
    if (first && more > 0) {
        first->reason += " (and " + std::to_string(more) + " more " +
                         (more == 1 ? "problem" : "problems") + " in the file)";
    }
    if (first)
        first->reason += "; the rest of the file is used";
    return first;
}

std::vector<std::pair<int, std::string>> UsualAliases(const std::vector<std::string>& names) {
    std::unordered_set<std::string> taken;  // lower-cased names of the chromosomes
    for (const std::string& name : names)
        taken.insert(platform::LowerCase(name));
    std::vector<std::pair<int, std::string>> candidates;
    std::unordered_map<std::string, int> owner;  // lower-cased alias -> chromosome, -1: shared
    auto offer = [&](int index, std::string_view alias) {
        std::string lower = platform::LowerCase(alias);
        if (alias.empty() || taken.count(lower) != 0)
            return;
        // owner records the chromosome that first offered a lower-cased alias. A different
        // chromosome offering the same alias marks it -1, while the same chromosome offering it
        // again changes nothing.
        const auto [it, fresh] = owner.emplace(std::move(lower), index);
        if (fresh)
            candidates.emplace_back(index, std::string(alias));
        else if (it->second != index)
            it->second = -1;
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int index = static_cast<int>(i);
        const std::string_view name = names[i];
        offer(index, StartsWithChr(name) ? name.substr(3) : "chr" + std::string(name));
        if (InGroup(kMitochondrion, name)) {
            for (const std::string_view form : kMitochondrion)
                offer(index, form);
        }
        if (InGroup(kPlastid, name)) {
            for (const std::string_view form : kPlastid)
                offer(index, form);
        }
    }
    // Drops the aliases two chromosomes would share: with chromosomes M and chrM both offer MT,
    // its owner becomes -1, and its single candidate is removed.
    std::erase_if(candidates, [&](const auto& c) {
        return owner.at(platform::LowerCase(c.second)) != c.first;
    });
    return candidates;
}

std::string AliasesText(const ChromosomeNames& names) {
    std::string out =
        "# chromosome\tanother name for it (edit freely; used by import, the locus "
        "box and the searches)\n";
    for (const auto& [index, alias] : names.Aliases())
        out += names.Name(index) + "\t" + alias + "\n";
    return out;
}

std::optional<LineProblem> LoadAliasesFile(ChromosomeNames& names, const std::string& path) {
    if (!platform::FileExists(path))
        return std::nullopt;
    std::string text;
    try {
        text = platform::ReadTextFile(path);
    } catch (const Error& e) {
        return LineProblem{0, e.what()};
    }
    return names.AddAliases(text);
}

}  // namespace corvane::genome
