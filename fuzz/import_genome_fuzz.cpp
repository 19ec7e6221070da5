// Genome import from a FASTA file and, after a line "%%%", a GFF3 file. An import either stops
// with the user's error (and leaves no _data) or writes a _data folder whose chromosomes file has
// no problem for the checker, whose lengths add up to the bases counted and match each record's
// file, and whose genes lie on those chromosomes, within their lengths, in order.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "genome/check.h"
#include "import_fuzz.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "text/textlist.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ImportSetup setup;
    const std::vector<std::string> parts = fuzz::SplitParts(data, size, 2);
    import::GenomeOptions options;
    options.fasta = setup.root + "in.fa";
    fuzz::WritePlain(options.fasta, parts[0]);
    if (!parts[1].empty()) {
        options.annotation = setup.root + "in.gff3";
        options.annotationFormat = import::Format::Gff3;
        fuzz::WritePlain(options.annotation, parts[1]);
    }
    options.force = true;
    const std::string folder = setup.root + "N/";
    fuzz::Quiet quiet;
    import::GenomeResult result;
    try {
        result = import::ImportGenome(folder, options, quiet);
    } catch (const Error&) {
        return 0;
    }
    const std::string chromosomes = platform::ReadFile(folder + "_data/chromosomes");
    if (!genome::CheckChromosomesText(chromosomes).empty())
        fuzz::Fail("the chromosomes file has a problem");
    std::unordered_map<std::string, std::int64_t> lengths;
    std::uint64_t bases = 0;
    text::ForEachLine(chromosomes, [&](std::string_view line) {
        const std::size_t eq = line.find('=');
        const std::string name(line.substr(0, eq));
        const std::int64_t length = text::IntegerOr(line.substr(eq + 1), 0);
        lengths[name] = length;
        bases += static_cast<std::uint64_t>(length);
        // The record's file: its header, then the bases 60 a line.
        const std::string fasta = platform::ReadFile(folder + "_data/" + name + ".fasta");
        const std::size_t lines = (static_cast<std::size_t>(length) + 59) / 60;
        if (!fasta.starts_with(">" + name + "\n") ||
            fasta.size() != name.size() + 2 + static_cast<std::size_t>(length) + lines)
            fuzz::Fail("a record's file does not hold its length");
        return true;
    });
    if (bases != result.bases || lengths.size() != result.sequences)
        fuzz::Fail("the chromosomes differ from the import's count");
    if (options.annotation.empty())
        return 0;
    const std::string genes = platform::ReadFile(folder + "_data/genes");
    std::size_t count = 0;
    std::string lastName;
    std::int64_t lastStart = 0;
    text::ForEachLine(genes, [&](std::string_view line) {
        if (line.starts_with("#"))
            return true;
        ++count;
        const std::string name = text::FieldAt(1, line, text::kTab);
        const auto it = lengths.find(name);
        const std::int64_t start = text::IntegerOr(text::FieldView(2, line, text::kTab), 0);
        const std::int64_t end = text::IntegerOr(text::FieldView(3, line, text::kTab), 0);
        if (it == lengths.end() || start < 1 || end < start || end > it->second)
            fuzz::Fail("a gene lies outside its chromosome");
        if (name == lastName && start < lastStart)
            fuzz::Fail("genes out of order");
        lastName = name;
        lastStart = start;
        return true;
    });
    if (count != result.genes)
        fuzz::Fail("the genes differ from the import's count");
    return 0;
}
