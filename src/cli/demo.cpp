#include "cli/demo.h"

#include "cli/cli.h"
#include "cli/command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "demo/demo_genome.h"
#include "platform/error.h"

namespace corvane::cli {

namespace {

namespace fs = std::filesystem;

Error CannotMake(const fs::path& folder, const std::string& reason) {
    return Error("Cannot make the demo genome in \"" + folder.string() + "\". " + reason);
}

// Throws unless folder is missing or a directory with no entries.
void RequireNewOrEmpty(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (status.type() == fs::file_type::not_found)
        return;
    if (ec)
        throw CannotMake(folder, ec.message());
    if (status.type() != fs::file_type::directory)
        throw CannotMake(folder, "It exists and is not a folder.");
    if (!fs::is_empty(folder, ec) || ec)
        throw CannotMake(folder, ec ? ec.message() : "The folder is not empty.");
}

// A new folder beside target whose name starts with "." (so no genome menu lists it while it is
// being written), made with the permissions a plain mkdir would give.
fs::path NewStagingFolder(const fs::path& target) {
    const fs::path parent = target.parent_path();
    const std::string stem = "." + target.filename().string() + ".demo-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            parent / (stem + std::to_string(::getpid()) + "-" + std::to_string(attempt));
        if (::mkdir(candidate.c_str(), 0777) == 0)
            return candidate;
        if (errno != EEXIST)
            throw CannotMake(target, SystemReason(errno));
    }
    throw CannotMake(target, "No free name for a folder to write it in.");
}

}  // namespace

std::string WriteDemoFolder(const std::string& folder) {
    fs::path target = fs::path(folder).lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();  // "demo/" names the folder demo
    if (target.empty() || target.filename() == "." || target.filename() == "..")
        throw CannotMake(folder, "Name a new folder for it.");
    target = fs::absolute(target);

    // Checked before anything is written; the rename below catches a folder filled meanwhile.
    RequireNewOrEmpty(target);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        throw CannotMake(target, ec.message());

    const fs::path staging = NewStagingFolder(target);
    try {
        demo::WriteDemoGenome(staging.string());
        // rename(2) puts a folder in place of a missing or an empty one, and fails on a folder
        // that has been filled in the meantime.
        if (std::rename(staging.c_str(), target.c_str()) != 0) {
            const int err = errno;
            throw CannotMake(target, err == ENOTEMPTY || err == EEXIST
                                         ? std::string("The folder is not empty.")
                                         : SystemReason(err));
        }
    } catch (...) {
        fs::remove_all(staging, ec);
        throw;
    }
    return target.string();
}

std::string DemoWrittenLine(const std::string& written) {
    const bool plain = !written.empty() && std::all_of(written.begin(), written.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' ||
               c == '-' || c == '+' || c == ',';
    });
    std::string quoted = written;
    if (!plain) {
        quoted = "'";
        for (const char c : written)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
    }
    return "Demo genome written to " + written + "/; open it with: corvane " + quoted;
}

// The demo subcommand: the demo genome into the folder operand.
int Demo(const ParsedOptions& p, Io io) {
    io.out << DemoWrittenLine(WriteDemoFolder(Operands(p, {"FOLDER"})[0])) << '\n';
    return kOk;
}

}  // namespace corvane::cli
