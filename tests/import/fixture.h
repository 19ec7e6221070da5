#pragma once
// A small genome folder to import into, and helpers around the importers.

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/testing.h"
#include "import/import.h"

namespace corvane::import::testing {

// Collects what an import reports; cancels once cancelAfter progress calls were made.
class Recorder : public Observer {
  public:
    void Problem(const LineProblem& p) override {
        problems.push_back(p.file + ":" + std::to_string(p.line) + ": " + p.reason);
    }
    bool Progress(std::uint64_t, std::uint64_t) override { return ++calls <= cancelAfter; }
    std::vector<std::string> problems;
    int calls = 0;
    int cancelAfter = 1 << 30;
};

// Writes bytes gzip-compressed.
inline void WriteGzip(const std::string& path, std::string_view bytes) {
    gzFile f = gzopen(path.c_str(), "wb");
    if (f == nullptr || gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())) !=
                            static_cast<int>(bytes.size()))
        throw std::runtime_error("cannot write " + path);
    gzclose(f);
}

// G/: chromosomes chr1 (100000), chr2 (50000), scaffold_3 (2000) and a colour alias.
class GenomeFolder {
  public:
    GenomeFolder() {
        dir.Write("G/_data/chromosomes", "chr1=100000\nchr2=50000\nscaffold_3=2000\n");
        dir.Write("G/_data/colors", "hits=clMaroon\n");
        program = dir.Path() + "G/";
    }
    corvane::testing::TempDir dir;
    std::string program;
};

}  // namespace corvane::import::testing
