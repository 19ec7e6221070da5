#pragma once
// A program folder in a temporary directory with the genome files written by the test.

#include <optional>
#include <string>
#include <string_view>

#include "common/testing.h"
#include "genome/genome.h"
#include "platform/error.h"

namespace corvane::genome::testing {

class GenomeFolder {
  public:
    GenomeFolder() : folders_(Folders::For(dir_.Path())) {
        dir_.MakeDir("_data");
        dir_.MakeDir("_stats");
    }

    const Folders& folders() const { return folders_; }
    const corvane::testing::TempDir& dir() const { return dir_; }

    void WriteData(std::string_view name, std::string_view bytes) const {
        dir_.Write("_data/" + std::string(name), bytes);
    }
    std::string Stats(std::string_view name) const {
        return corvane::testing::ReadBytes(folders_.stats + std::string(name));
    }

    // Loads chromosomes and genes (when a genes file was written) and distributes the genes.
    Genome Load(std::optional<std::string>* sample = nullptr) const {
        Genome g;
        LoadChromosomes(g, folders_);
        if (LoadGeneTable(g, folders_)) {
            auto id = DistributeGenes(g);
            if (sample != nullptr)
                *sample = id;
        }
        return g;
    }

  private:
    corvane::testing::TempDir dir_;
    Folders folders_;
};

// The message of the corvane::Error that f throws, or "(no error)". A message holding a NUL byte
// ends there, as what() gives it.
template <typename F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// The text up to its first NUL byte: what a message holding text shows of it.
inline std::string UpToNul(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

// n gene lines on chromosome name, identifiers prefix + index.
inline std::string GeneLines(std::string_view name, int n, std::string_view prefix = "g") {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += std::string(name) + "\t" + std::to_string(100 * i + 1) + "\t" +
               std::to_string(100 * i + 90) + "\t+\t" + std::string(prefix) + std::to_string(i) +
               "\n";
    }
    return out;
}

}  // namespace corvane::genome::testing
