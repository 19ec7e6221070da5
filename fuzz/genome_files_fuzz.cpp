// The genome files together: colors, chromosomes and genes (the three parts of the input, in
// that order) loaded as start-up loads them, the genes distributed, the lookup built, and the
// gene files and the report written. Every step either succeeds or fails with a user's message;
// the lookup answers as the linear search does. Files go to a folder in memory (/dev/shm) when
// there is one.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.h"
#include "genome/genome.h"
#include "platform/error.h"

using namespace corvane;

namespace {

std::string MakeFolder() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/corvane-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        fuzz::Fail("mkdtemp failed");
    const std::string folder = pattern + "/";
    std::filesystem::create_directories(folder + "_data");
    std::filesystem::create_directories(folder + "_stats");
    return folder;
}

void Write(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = MakeFolder();
    static const genome::Folders folders = genome::Folders::For(folder);
    const auto parts = fuzz::SplitParts(data, size, 3);
    Write(folders.data + "colors", parts[0]);
    Write(folders.data + "chromosomes", parts[1]);
    if (parts[2].empty())
        std::filesystem::remove(folders.data + "genes");
    else
        Write(folders.data + "genes", parts[2]);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folders.stats, ec))
        std::filesystem::remove_all(e.path(), ec);

    genome::Genome g;
    try {
        genome::LoadColours(g, folders);
        genome::LoadChromosomes(g, folders);
        const genome::ChromosomeLookup lookup(g);
        for (int n = 0; n <= g.chromosomeCount + 1; ++n) {
            const std::string_view name = g.ChromosomeName(n);
            if (lookup.Number(name) != g.ChromosomeNumber(name))
                fuzz::Fail("ChromosomeLookup::Number differs from the linear search");
            if (lookup.Length(n) != g.ChromosomeLength(n))
                fuzz::Fail("ChromosomeLookup::Length differs");
        }
        if (genome::LoadGeneTable(g, folders)) {
            genome::DistributeGenes(g);
            genome::WriteGeneListFiles(g, folders);
            genome::WriteGenomeStats(g, folders);
        }
    } catch (const Error& e) {
        const std::string m = e.what();
        if (m.rfind("Cannot open file \"", 0) != 0 && m.rfind("Cannot create file \"", 0) != 0)
            fuzz::Fail("unexpected message: " + m);
    }
    return 0;
}
