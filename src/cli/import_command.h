#pragma once
// corvane-cli import: a genome from FASTA and GFF3/GTF, or a track from another tool's file.

#include <ostream>
#include <span>
#include <string_view>

#include "cli/options.h"

namespace corvane::cli {

extern const std::string_view kImportHelp;
std::span<const OptionInfo> ImportOptions();
// Runs "import genome ..." or "import track ...". Throws UsageError for a mistake in the call
// and corvane::Error for what stops the import; returns the exit status otherwise.
int ImportCommand(const ParsedOptions& p, std::ostream& out, std::ostream& err);

}  // namespace corvane::cli
