/*
 * Dispatches a command line to a subcommand. When the first word is missing or starts with '-',
 * only the tool's own options are read: help or version print and succeed, and anything else is a
 * usage error. Otherwise the first word picks a table entry, whose option list parses the
 * remaining words and whose function runs. Exceptions become exit statuses: usage errors give
 * kUsage with a help hint, and other errors give kFailure with the message on err.
 */
#include "cli/cli.h"

#include <array>
#include <exception>
#include <string_view>

#include "build_info.h"
#include "cli/command.h"
#include "cli/help.h"
#include "cli/import_command.h"
#include "cli/options.h"
#include "platform/error.h"
#include "tracks/records/record_store.h"

namespace corvane::cli {

namespace {

// Adapts ImportCommand, which takes the two streams rather than an Io, to the table's function
// type.
int Import(const ParsedOptions& p, Io io) {
    return ImportCommand(p, io.out, io.err);
}

// --- dispatch ------------------------------------------------------------------------------------

struct Subcommand {
    std::string_view name;
    std::string_view help;
    std::span<const OptionInfo> options;
    int (*run)(const ParsedOptions&, Io);
};

const std::array<Subcommand, 9> kSubcommands = {{
    {"render", kRenderHelp, kRenderOptions, Render},
    {"genome-map", kGenomeMapHelp, kGenomeMapOptions, GenomeMap},
    {"search", kSearchHelp, kSearchOptions, Search},
    {"locate", kLocateHelp, kLocateOptions, Locate},
    {"list", kListHelp, kListOptions, List},
    {"fragment", kFragmentHelp, kFragmentOptions, Fragment},
    {"check", kCheckHelp, kCheckOptions, Check},
    {"demo", kDemoHelp, kDemoOptions, Demo},
    {"import", kImportHelp, ImportOptions(), Import},
}};

// An empty subcommand gives "Try 'corvane-cli --help'"; "check" gives "Try 'corvane-cli check
// --help'".
int UsageFailure(Io io, const std::string& message, std::string_view subcommand) {
    io.err << kProgram << ": " << message << '\n';
    io.err << "Try '" << kProgram << (subcommand.empty() ? "" : " ") << subcommand
           << " --help' for more information.\n";
    return kUsage;
}

}  // namespace

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // The record store lives only for this call.
    tracks::RecordStoreOnDemand records;
    return Run(args, out, err, records);
}

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
        tracks::RecordStoreOnDemand& records) {
    Io io{out, err, records};
    std::string_view subcommand;
    try {
        if (args.empty() || args[0].starts_with("-")) {
            const ParsedOptions p = ParseOptions(args, kToolOptions);
            if (p.help) {
                out << kToolHelp;
                return kOk;
            }
            if (p.Has("version")) {
                out << kProgram << ' ' << build::VersionText() << '\n';
                return kOk;
            }
            // No operands at all means no subcommand was named. Any operand after leading options
            // means the options came first.
            throw UsageError(p.operands.empty() ? "missing SUBCOMMAND"
                                                : "options must follow the SUBCOMMAND");
        }
        const Subcommand* found = nullptr;
        // The loop keeps the last matching name, so a duplicate name in the table would resolve to
        // the later entry.
        for (const Subcommand& s : kSubcommands) {
            if (s.name == args[0])
                found = &s;
        }
        if (found == nullptr)
            throw UsageError("unknown subcommand '" + args[0] + "'");
        // Set only once a subcommand is found, so usage errors raised before this point hint at
        // the tool's own help.
        subcommand = found->name;
        const ParsedOptions p = ParseOptions(args.subspan(1), found->options);
        if (p.help) {
            out << found->help;
            return kOk;
        }
        return found->run(p, io);
    } catch (const UsageError& e) {
        return UsageFailure(io, e.what(), subcommand);
    } catch (const Error& e) {
        err << e.what() << '\n';
        return kFailure;
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << '\n';
        return kFailure;
    }
}

}  // namespace corvane::cli
