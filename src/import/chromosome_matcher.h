#pragma once
// The chromosomes of the genome that rows are imported into, and the matcher that finds the one
// a row names.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "genome/aliases.h"
#include "import/import.h"

namespace corvane::import::detail {

// The chromosome a row names, by the genome's rules (genome::ChromosomeNames: exactly, else
// ignoring letter case, else an alias, else with a "chr" prefix added or removed), unless a
// rename table names it first.
class ChromosomeMatcher {
  public:
    // names: the chromosomes in order, with their aliases. renameFile: empty, or two columns per
    // line (TAB or blanks), name in the files then a chromosome's name; throws corvane::Error
    // for a line whose second column is no chromosome. renameText: the same lines as text, used
    // when renameFile is empty (the import dialog's rename field).
    explicit ChromosomeMatcher(genome::ChromosomeNames names, const std::string& renameFile = {},
                               std::string_view renameText = {});
    explicit ChromosomeMatcher(std::vector<std::string> names)
        : ChromosomeMatcher(genome::ChromosomeNames(std::move(names))) {}
    // The chromosome's index in names, or -1.
    int Match(std::string_view name);
    const std::string& Name(int index) const { return names_.Name(index); }
    std::size_t Count() const { return names_.Count(); }

  private:
    int Lookup(std::string_view name) const;  // the rules, without the cache
    genome::ChromosomeNames names_;
    std::unordered_map<std::string, int> renamed_;
    std::unordered_map<std::string, int> cache_;
    std::string last_;
    int lastIndex_ = -1;
    bool haveLast_ = false;
};

// The chromosomes of a program folder, from one reading of its _data/chromosomes by the genome's
// own reader (genome::ReadChromosomeTable): their names, with the aliases of _data/aliases (a line
// of it that cannot be used is reported to the observer), and each line's length, in file order.
struct ProgramChromosomes {
    genome::ChromosomeNames names;
    std::vector<std::int64_t> lengths;
};
ProgramChromosomes ReadProgramChromosomes(const std::string& programFolder, Observer& observer);

}  // namespace corvane::import::detail
