// The chromosomes of the genome that rows are imported into, and matching the names rows give.

#include "import/chromosome_matcher.h"
#include "genome/genome.h"
#include "import/row_fields.h"
#include "platform/error.h"
#include "text/fields.h"
#include "text/quoted.h"
#include "text/textlist.h"

namespace corvane::import::detail {

// When both renameFile and renameText are given, the file is read and the text is ignored; with
// neither, only the genome's names are matched.
ChromosomeMatcher::ChromosomeMatcher(genome::ChromosomeNames names, const std::string& renameFile,
                                     std::string_view renameText)
    : names_(std::move(names)) {
    if (renameFile.empty() && renameText.empty())
        return;
    text::TextList lines;
    if (renameFile.empty())
        lines.SetText(renameText);
    else
        lines.LoadFromFile(renameFile);
    // A table typed into the import dialog is named as such in its messages.
    const std::string where = renameFile.empty() ? std::string("rename table") : renameFile;
    for (int k = 0; k < lines.Count(); ++k) {
        const std::string_view line = lines[k];
        if (text::IsBlankLine(line) || line.front() == '#')
            continue;
        Fields f;
        f.SplitWhitespace(line);
        // Columns past the second are ignored. A line with a single column stops the import with
        // an error instead of being skipped.
        if (f.count < 2 || f.at[0].empty() || f.at[1].empty()) {
            throw Error(where + ":" + std::to_string(k + 1) +
                        ": a rename line needs two columns: the name in the file, then the "
                        "chromosome's name");
        }
        // The target must be a name that the genome's names find, so a rename never stores a
        // negative index.
        const int index = names_.Find(f.at[1]);
        if (index < 0) {
            throw Error(where + ":" + std::to_string(k + 1) + ": " + text::QuotedWord(f.at[1]) +
                        " is not a chromosome of _data/chromosomes");
        }
        renamed_.emplace(std::string(f.at[0]), index);
    }
}

// The rename table is searched before the genome's names, so an entry can redirect a name the
// genome also knows; a name found in neither gets Find's negative answer.
int ChromosomeMatcher::Lookup(std::string_view name) const {
    if (const auto it = renamed_.find(std::string(name)); it != renamed_.end())
        return it->second;
    return names_.Find(name);
}

int ChromosomeMatcher::Match(std::string_view name) {
    // Rows come in runs of one chromosome: the last answer first.
    if (haveLast_ && name == last_)
        return lastIndex_;
    int index;
    // Misses are cached too, so each absent name is looked up only once while the cache holds it.
    if (const auto it = cache_.find(std::string(name)); it != cache_.end()) {
        index = it->second;
    } else {
        index = Lookup(name);
        // Files with millions of distinct names (hits on other genomes) keep the cache small.
        if (cache_.size() > 100000)
            cache_.clear();
        cache_.emplace(std::string(name), index);
    }
    last_.assign(name);
    lastIndex_ = index;
    haveLast_ = true;
    return index;
}

ProgramChromosomes ReadProgramChromosomes(const std::string& programFolder, Observer& observer) {
    const genome::Folders folders = genome::Folders::For(programFolder);
    const text::TextList table = genome::ReadChromosomeTable(folders);
    std::vector<std::string> names;
    ProgramChromosomes chromosomes;
    // Row 0 of the table is skipped. Names and lengths stay parallel, so a chromosome's index in
    // names is also its index in lengths.
    for (int n = 1; n < table.Count(); ++n) {
        names.emplace_back(genome::ChromosomeLineName(table[n]));
        chromosomes.lengths.push_back(genome::ChromosomeLineLength(table[n]));
    }
    chromosomes.names = genome::ChromosomeNames(std::move(names));
    const std::string path = folders.data + "aliases";
    // A faulty aliases file is reported to the observer with its line and reason, and the
    // chromosomes are still returned.
    if (const auto problem = genome::LoadAliasesFile(chromosomes.names, path))
        observer.Problem({path, problem->line, problem->reason});
    return chromosomes;
}

}  // namespace corvane::import::detail

namespace corvane::import {

// Reads the same table but keeps only the names, dropping the lengths.
genome::ChromosomeNames ChromosomeNamesOf(const std::string& programFolder, Observer& observer) {
    return detail::ReadProgramChromosomes(programFolder, observer).names;
}

}  // namespace corvane::import
