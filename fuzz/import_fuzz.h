#pragma once
// Track import of one format, from the fuzzer's bytes written to a file. The first byte picks
// the options (the other kind a format can become, a feature type, an e-value threshold); the
// rest is the file. An import either stops with the user's error or writes a track whose every
// row the track reader reads as written: the row checker finds no problem but the rows that reach
// past their chromosome's end, and exactly as many as the import counted, and the file holds
// exactly the rows the import says it wrote.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "genome/genome.h"
#include "import/import.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "tracks/check.h"

namespace corvane::fuzz {

class Quiet : public import::Observer {
  public:
    void Problem(const import::LineProblem&) override {}
};

// The bytes as the whole file path, without a sync: the memory file system loses nothing here.
inline void WritePlain(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        Fail("cannot write " + path);
    std::fclose(f);
}

// A genome folder made once per run of the target (on the memory file system where there is
// one, since every import syncs its file), with the genome the checker reads.
struct ImportSetup {
    std::string root;
    std::string program;
    genome::Genome genome;
    std::unique_ptr<genome::ChromosomeLookup> lookup;
    ImportSetup() {
        std::string pattern =
            std::string(platform::FolderExists("/dev/shm") ? "/dev/shm" : "/tmp") +
            "/corvane-import-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            Fail("cannot make a folder");
        root = pattern + "/";
        program = root + "G/";
        platform::CreateFolder(program);
        platform::CreateFolder(program + "_data");
        const std::string chromosomes = "chr1=1000\nchr2=500\nCHR3=2000\n";
        WritePlain(program + "_data/chromosomes", chromosomes);
        genome.chromosomeTable.SetText("#\n" + chromosomes);
        genome.chromosomeIndex.SetText("chr1=1\nchr2=2\nCHR3=3\n");
        genome.chromosomeCount = 3;
        genome.genomeSpan = 3500;
        lookup = std::make_unique<genome::ChromosomeLookup>(genome);
    }
    ~ImportSetup() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ImportSetup(const ImportSetup&) = delete;
    ImportSetup& operator=(const ImportSetup&) = delete;
};

inline map::TrackKind KindOf(const std::string& kind) {
    return kind == "posn"    ? map::TrackKind::Posn
           : kind == "blast" ? map::TrackKind::Blast
           : kind == "expr"  ? map::TrackKind::Expr
           : kind == "freq"  ? map::TrackKind::Freq
                             : map::TrackKind::Graph;
}

inline int RunTrackImport(import::Format format, const char* extension, const std::uint8_t* data,
                          std::size_t size) {
    static ImportSetup setup;
    if (size < 1)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string_view> kinds = import::KindsFor(format);
    const std::string kind(kinds[(choice & 1) != 0 && kinds.size() > 1 ? 1 : 0]);
    import::TrackOptions options;
    options.format = (choice & 2) != 0 ? import::Format::Unknown : format;
    options.force = true;
    if (kind == "freq")
        options.valueKey = "AF";
    if ((choice & 4) != 0 && (format == import::Format::Gff3 || format == import::Format::Gtf))
        options.type = "exon";
    if ((choice & 8) != 0)
        options.evalue = "1e-3";
    const std::string source = setup.root + "input." + extension;
    WritePlain(source, file);
    const std::string destination = setup.program + "T/track." + kind;
    Quiet quiet;
    import::TrackResult result;
    try {
        result = import::ImportTrack(destination, source, options, quiet);
    } catch (const Error&) {
        return 0;  // the user's error: nothing to check
    }
    const std::string written = platform::ReadFile(destination);
    std::uint64_t rows = 0;
    std::size_t at = 0;
    while (at < written.size()) {
        const std::size_t nl = written.find('\n', at);
        if (nl == std::string::npos)
            Fail("the track does not end with a line end");
        if (written[at] != '#')
            ++rows;
        at = nl + 1;
    }
    if (rows != result.rows)
        Fail("rows in the file differ from the rows counted");
    const tracks::CheckContext ctx{setup.genome, *setup.lookup, platform::DecimalSeparator()};
    std::uint64_t beyond = 0;
    for (const tracks::RowProblem& p : tracks::CheckTrackText(KindOf(kind), written, ctx)) {
        if (p.reason.find(" past the end of ") != std::string::npos) {
            ++beyond;
        } else if (!(p.line == 0 && kind == "graph")) {
            Fail("a written row does not read as written: line " + std::to_string(p.line) + ": " +
                 p.reason);
        }
    }
    if (beyond != result.beyondEnd)
        Fail("rows past the end differ from those counted");
    return 0;
}

}  // namespace corvane::fuzz
