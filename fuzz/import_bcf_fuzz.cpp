// Track import of BCF files read through htslib (see import_fuzz.h for what is
// checked): the bytes are the file, after the first byte that picks the options.

#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzz::RunTrackImport(corvane::import::Format::Bcf, "bcf", data, size);
}
