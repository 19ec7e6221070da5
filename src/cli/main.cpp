// corvane-cli: see cli/cli.h.

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/memory.h"
#include "tracks/record_store.h"

int main(int argc, char** argv) {
    corvane::platform::PreferHugePagesForHeap();
    // Decimal numbers follow the user's locale, as in the window.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = corvane::cli::Run(args, std::cout, std::cerr);
    std::cout.flush();
    // The records of the track files read afresh are written before the process ends, so that
    // the next run draws from them.
    if (corvane::tracks::RecordStore* records = corvane::tracks::RecordStore::Shared())
        records->Drain();
    if (!std::cout && status == corvane::cli::kOk) {
        std::cerr << "corvane-cli: cannot write to standard output\n";
        return corvane::cli::kFailure;
    }
    return status;
}
