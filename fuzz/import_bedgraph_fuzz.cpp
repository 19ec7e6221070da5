// Track import of BedGraph files (see import_fuzz.h for what is checked).

#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzz::RunTrackImport(corvane::import::Format::BedGraph, "bedgraph", data, size);
}
