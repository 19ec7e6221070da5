#pragma once
// corvane-cli: the viewer's deterministic jobs without a window, through the same Viewer and
// core code as the window, so the same pictures and files.
//
//   corvane-cli SUBCOMMAND FOLDER [options]
//
// Exit status: kOk; kUsage for a mistake in the call (unknown subcommand or option, a missing
// required option, a value that is not a number or not a colour); kFailure for everything the
// window reports in a message box as an error, for "not found" results, and for files that
// cannot be written.

#include <ostream>
#include <span>
#include <string>

namespace corvane::tracks {
class RecordStoreOnDemand;
}  // namespace corvane::tracks

namespace corvane::cli {

inline constexpr int kOk = 0;
inline constexpr int kUsage = 1;
inline constexpr int kFailure = 2;

// Runs the tool with args (the words after the program name). Subcommand output goes to out,
// messages to err. The track records are those of records, made when a subcommand first starts
// a viewer. Never throws.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
        tracks::RecordStoreOnDemand& records);
// Runs the tool as above with a record store of this run alone, made from the environment.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace corvane::cli
