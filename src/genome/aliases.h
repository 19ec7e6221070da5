#pragma once
// Chromosome names as other tools spell them, and the one place that finds a chromosome by a
// name: its exact name, else its name ignoring letter case, else an alias of _data/aliases
// (exactly, then ignoring case), else the name with a "chr" prefix added or removed.
//
// _data/aliases holds one chromosome a line: its name, then a TAB and another name for it (more
// TAB-separated names may follow; blanks may stand for the TABs). Lines starting with '#' and
// blank lines are ignored. Import writes it with the usual forms (with and without "chr", the
// mitochondrion's and the plastid's names); the user may edit it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "genome/check.h"

namespace corvane::genome {

class ChromosomeNames {
  public:
    // How far a look-up goes.
    enum class Rules {
        Exact,         // the name as spelled
        IgnoringCase,  // then letter case ignored
        All,           // then the aliases, then "chr" added or removed
    };

    ChromosomeNames() = default;
    // names: the chromosomes in order (index i is chromosome i + 1); the first of equal names
    // wins.
    explicit ChromosomeNames(std::vector<std::string> names);

    // Adds the aliases of an aliases file's text. Lines that cannot be used are skipped: a line
    // with one column, a first column that is no chromosome, an alias that is another
    // chromosome's name or an alias of another chromosome already. Returns the first such line
    // (its reason says how many more there are), or nothing.
    std::optional<LineProblem> AddAliases(std::string_view text);

    // The index of the chromosome that name stands for, or -1.
    int Find(std::string_view name, Rules rules = Rules::All) const;

    std::size_t Count() const { return names_.size(); }
    const std::string& Name(int index) const { return names_[static_cast<std::size_t>(index)]; }
    // The aliases in the order they were added: chromosome index and alias.
    const std::vector<std::pair<int, std::string>>& Aliases() const { return aliases_; }

  private:
    int Lookup(const std::unordered_map<std::string, int>& exact,
               const std::unordered_map<std::string, int>& lower, std::string_view name) const;
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> exact_;
    std::unordered_map<std::string, int> lower_;
    std::unordered_map<std::string, int> aliasExact_;
    std::unordered_map<std::string, int> aliasLower_;
    std::vector<std::pair<int, std::string>> aliases_;
};

// The usual other names of the chromosomes names: with the "chr" prefix added or removed, and
// for the mitochondrion (M, MT, chrM, chrMT, Mito, mitochondrion) and the plastid (Pt, chrPt,
// chrC, chloroplast) its other names. An alias that is a chromosome's name (letter case
// ignored) or that two chromosomes would share is left out.
std::vector<std::pair<int, std::string>> UsualAliases(const std::vector<std::string>& names);

// The text of an aliases file: a comment line, then "name<TAB>alias" per alias.
std::string AliasesText(const ChromosomeNames& names);

// Reads the aliases file path into names when it exists. A line that cannot be used, or a file
// that cannot be read (line 0), is returned; the rest is used.
std::optional<LineProblem> LoadAliasesFile(ChromosomeNames& names, const std::string& path);

}  // namespace corvane::genome
