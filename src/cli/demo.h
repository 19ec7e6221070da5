#pragma once
// The demo subcommand's work: the demo genome written into a new or empty folder, whole or not
// at all.

#include <string>

namespace corvane::cli {

// Writes the demo genome (demo/demo_genome.h) into folder, which must not exist yet or be an
// empty folder; missing parent folders are made. The genome is written into a new folder beside
// folder first and renamed into place once complete, so an interrupted or failed run leaves no
// half-made genome and never touches a folder that holds anything. Throws corvane::Error with
// the reason otherwise. Returns the folder written, as an absolute path without a trailing '/'.
std::string WriteDemoFolder(const std::string& folder);

// The line said on success: where the genome was written and how to open it, the folder quoted
// for the shell where it needs quotes.
std::string DemoWrittenLine(const std::string& written);

}  // namespace corvane::cli
