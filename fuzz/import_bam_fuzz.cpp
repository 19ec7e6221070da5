// Read depth from BAM files (see import_fuzz.h for what is checked). With bit 16 of the first
// byte the rest is the BAM's content before compression, compressed here into BGZF blocks as a
// BAM is, so that the fuzzer's changes reach the header and the reads and not only the
// compressed stream; otherwise the rest is the file as it is.

#include <htslib/bgzf.h>

#include <vector>

#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || (data[0] & 16) == 0)
        return corvane::fuzz::RunTrackImport(corvane::import::Format::Bam, "bam", data, size);
    static const std::string path = [] {
        std::string pattern =
            std::string(corvane::platform::FolderExists("/dev/shm") ? "/dev/shm" : "/tmp") +
            "/corvane-bam-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            corvane::fuzz::Fail("cannot make a file");
        ::close(fd);
        return pattern;
    }();
    BGZF* out = bgzf_open(path.c_str(), "w");
    if (out == nullptr || bgzf_write(out, data + 1, size - 1) < 0 || bgzf_close(out) != 0)
        corvane::fuzz::Fail("cannot compress");
    const std::string compressed = corvane::platform::ReadFile(path);
    std::vector<std::uint8_t> file(1 + compressed.size());
    file[0] = data[0];
    std::copy(compressed.begin(), compressed.end(), file.begin() + 1);
    return corvane::fuzz::RunTrackImport(corvane::import::Format::Bam, "bam", file.data(),
                                         file.size());
}
