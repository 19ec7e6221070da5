// corvane-cli: see cli/cli.h.

#include <algorithm>
#include <chrono>
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/memory.h"
#include "tracks/records/record_store.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    corvane::platform::PreferHugePagesForHeap();
    // Decimal numbers follow the user's locale, as in the window.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    // Records are made after the command's work, within the wait below, never competing with it.
    corvane::tracks::RecordStoreOnDemand records({.deferred = true});
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = corvane::cli::Run(args, std::cout, std::cerr, records);
    std::cout.flush();
    // The records of the track files read afresh are made before the process ends, so that the
    // next run draws from them; but a run in a pipeline spends on them at most a fifth of what
    // it took (20 ms at least), so that it costs at most a fifth more than without records. A
    // record that cannot be made in that time (that of a large file) is not set about.
    if (corvane::tracks::RecordStore* store = records.IfMade()) {
        const auto spent = std::chrono::steady_clock::now() - started;
        store->DrainFor(std::max<std::chrono::steady_clock::duration>(
            spent / 5, std::chrono::milliseconds(20)));
    }
    if (!std::cout && status == corvane::cli::kOk) {
        std::cerr << "corvane-cli: cannot write to standard output\n";
        return corvane::cli::kFailure;
    }
    return status;
}
