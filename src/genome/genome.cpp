#include "genome/genome.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"

namespace corvane::genome {

std::string_view ChromosomeLineName(std::string_view line) {
    return text::HasName(line) ? text::NamePart(line) : std::string_view();
}

std::int32_t ChromosomeLineLength(std::string_view line) {
    return text::IntegerOr(text::ValuePart(line), 0);
}

namespace {

// Number part of a ChromosomeIndex line.
int IndexNumber(std::string_view line) {
    return text::IntegerOr(text::ValuePart(line), 0);
}

}  // namespace

Folders Folders::For(const std::string& programFolder) {
    Folders f;
    f.program = programFolder.empty() ? std::string("./") : programFolder;
    if (f.program.back() != '/')
        f.program += '/';
    f.data = f.program + "_data/";
    f.temp = f.program + "temp/";
    f.stats = f.program + "_stats/";
    f.seqs = f.program + "_seqs/";
    return f;
}

int Genome::ChromosomeNumber(std::string_view name) const {
    const int i = chromosomeIndex.IndexOfName(name);
    return i < 0 ? 0 : IndexNumber(chromosomeIndex[i]);
}

namespace {

std::vector<std::string> IndexNames(const Genome& genome) {
    const int count = std::min(genome.chromosomeCount, genome.chromosomeIndex.Count());
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        names.emplace_back(text::NamePart(genome.chromosomeIndex[i]));
    return names;
}

}  // namespace

int Genome::FindChromosome(std::string_view name, ChromosomeNames::Rules rules) const {
    const int count = std::min(chromosomeCount, chromosomeIndex.Count());
    if (chromosomeNames.Count() == static_cast<std::size_t>(std::max(count, 0)))
        return chromosomeNames.Find(name, rules) + 1;
    // Tables filled without LoadAliases: their names alone.
    return ChromosomeNames(IndexNames(*this)).Find(name, rules) + 1;
}

std::optional<std::string> LoadAliases(Genome& genome, const Folders& folders) {
    genome.chromosomeNames = ChromosomeNames(IndexNames(genome));
    const std::string path = folders.data + "aliases";
    const auto problem = LoadAliasesFile(genome.chromosomeNames, path);
    if (!problem)
        return std::nullopt;
    return problem->line == 0 ? problem->reason
                              : path + ":" + std::to_string(problem->line) + ": " + problem->reason;
}

std::string_view Genome::ChromosomeName(int n) const {
    if (n < 1 || n >= chromosomeTable.Count())
        return {};
    return ChromosomeLineName(chromosomeTable[n]);
}

std::int32_t Genome::ChromosomeLength(int n) const {
    if (n < 1 || n >= chromosomeTable.Count())
        return 0;
    const int i = chromosomeTable.IndexOfName(ChromosomeName(n));
    return i < 0 ? 0 : ChromosomeLineLength(chromosomeTable[i]);
}

namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101;

// A word of a name with the letters A-Z made lower-case, as platform::LowerChar does byte by
// byte; every other byte, also one of 128 and above, stays as it is.
inline std::uint64_t FoldWord(std::uint64_t x) {
    const std::uint64_t low7 = x & (0x7F * kEachByte);
    // Bit 7 of each byte: set where the low seven bits lie above 'Z', or at 'A' or above.
    const std::uint64_t aboveZ = low7 + (0x7F - 'Z') * kEachByte;
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kEachByte;
    const std::uint64_t upper = fromA & ~aboveZ & ~x & (0x80 * kEachByte);
    return x | (upper >> 2);
}

// Bytes [at, at + n) of a name (n 1..8) as one word, byte k at bits 8k, the rest zero. Reads
// only those bytes.
inline std::uint64_t LoadWord(const char* at, std::size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t w = 0;
        if (n == 8) {
            std::memcpy(&w, at, 8);
        } else if (n >= 4) {
            std::uint32_t head;
            std::uint32_t tail;
            std::memcpy(&head, at, 4);
            std::memcpy(&tail, at + n - 4, 4);
            w = head | (std::uint64_t{tail} << (8 * (n - 4)));
        } else {
            const auto byte = [&](std::size_t k) {
                return std::uint64_t{static_cast<unsigned char>(at[k])} << (8 * k);
            };
            w = byte(0) | byte(n / 2) | byte(n - 1);
        }
        return w;
    } else {
        std::uint64_t w = 0;
        for (std::size_t k = 0; k < n; ++k)
            w |= std::uint64_t{static_cast<unsigned char>(at[k])} << (8 * k);
        return w;
    }
}

// Word i of a name, folded.
inline std::uint64_t FoldedWord(std::string_view name, std::size_t i) {
    const std::size_t at = 8 * i;
    const std::size_t n = name.size() - at < 8 ? name.size() - at : 8;
    return FoldWord(LoadWord(name.data() + at, n));
}

// The hash of a name as folded: equal for names that match ignoring letter case.
inline std::uint64_t FoldedHash(std::string_view name) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15;
    std::uint64_t h = (name.size() + 1) * kMultiplier;
    const std::size_t words = (name.size() + 7) / 8;
    for (std::size_t i = 0; i < words; ++i)
        h = (h ^ FoldedWord(name, i)) * kMultiplier;
    // Every bit of the name reaches the low bits (the table's index) and the high (the tag).
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93;
    h ^= h >> 29;
    return h;
}

}  // namespace

ChromosomeLookup::ChromosomeLookup(const Genome& genome) {
    const int count = genome.chromosomeIndex.Count();
    std::size_t slots = 8;
    while (slots < 2 * static_cast<std::size_t>(count > 0 ? count : 0))
        slots *= 2;
    slots_.assign(slots, Slot{0, 0});
    mask_ = slots - 1;
    entries_.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    entryOf_.assign(static_cast<std::size_t>(count > 0 ? count : 0) + 1, 0);
    for (int i = 0; i < count; ++i) {
        const std::string& line = genome.chromosomeIndex[i];
        if (!text::HasName(line))
            continue;  // never matches a name lookup
        const std::string_view name = text::NamePart(line);
        // The first line of a name is kept: the first match wins, as in the linear search.
        if (Number(name) != 0 || name.size() > UINT32_MAX || words_.size() > UINT32_MAX)
            continue;
        const std::uint64_t h = FoldedHash(name);
        std::size_t s = h & mask_;
        while (slots_[s].entry != 0)
            s = (s + 1) & mask_;
        entries_.push_back({static_cast<std::uint32_t>(words_.size()),
                            static_cast<std::uint32_t>(name.size()), IndexNumber(line)});
        slots_[s] = {static_cast<std::uint32_t>(h >> 32),
                     static_cast<std::uint32_t>(entries_.size())};
        const int number = entries_.back().number;
        if (number >= 1 && static_cast<std::size_t>(number) < entryOf_.size())
            entryOf_[static_cast<std::size_t>(number)] =
                static_cast<std::uint32_t>(entries_.size());
        for (std::size_t w = 0; w < (name.size() + 7) / 8; ++w)
            words_.push_back(FoldedWord(name, w));
    }
    // Lengths by number, with the first-line-of-that-name rule of Genome::ChromosomeLength.
    const int lines = genome.chromosomeTable.Count();
    std::unordered_map<std::string, std::int32_t> firstLength;
    firstLength.reserve(static_cast<std::size_t>(lines));
    for (int n = 1; n < lines; ++n) {
        const std::string& line = genome.chromosomeTable[n];
        if (text::HasName(line)) {
            firstLength.emplace(platform::LowerCase(text::NamePart(line)),
                                ChromosomeLineLength(line));
        }
    }
    lengths_.assign(static_cast<std::size_t>(lines > 0 ? lines : 1), 0);
    for (int n = 1; n < lines; ++n) {
        auto it =
            firstLength.find(platform::LowerCase(ChromosomeLineName(genome.chromosomeTable[n])));
        if (it != firstLength.end())
            lengths_[static_cast<std::size_t>(n)] = it->second;
    }
}

int ChromosomeLookup::Number(std::string_view name) const {
    const std::uint64_t h = FoldedHash(name);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t s = h & mask_;; s = (s + 1) & mask_) {
        const Slot slot = slots_[s];
        if (slot.entry == 0)
            return 0;
        if (slot.tag != tag)
            continue;
        const Entry& e = entries_[slot.entry - 1];
        if (Matches(e, name))
            return e.number;
    }
}

int ChromosomeLookup::NumberAfter(int previous, std::string_view name) const {
    if (previous >= 0 && static_cast<std::size_t>(previous) + 1 < entryOf_.size()) {
        const std::uint32_t next = entryOf_[static_cast<std::size_t>(previous) + 1];
        if (next != 0 && Matches(entries_[next - 1], name))
            return previous + 1;
    }
    return Number(name);
}

bool ChromosomeLookup::Matches(const Entry& e, std::string_view name) const {
    if (e.size != name.size())
        return false;
    const std::uint64_t* stored = words_.data() + e.word;
    const std::size_t words = (name.size() + 7) / 8;
    for (std::size_t w = 0; w < words; ++w) {
        if (stored[w] != FoldedWord(name, w))
            return false;
    }
    return true;
}

std::int32_t ChromosomeLookup::Length(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) >= lengths_.size())
        return 0;
    return lengths_[static_cast<std::size_t>(n)];
}

bool IsGenomeFolder(const Folders& folders) {
    return platform::FileExists(folders.data + "chromosomes");
}

namespace {

// Without a chromosomes file there is no genome yet: the message says how to make one from the
// user's data.
Error WithImportHint(const Error& e, const Folders& folders) {
    return Error(std::string(e.what()) + ". To import a genome: corvane-cli import genome \"" +
                 folders.program + "\" --fasta FILE [--gff3 FILE | --gtf FILE]");
}

}  // namespace

void RequireGenomeFolder(const Folders& folders) {
    const std::string path = folders.data + "chromosomes";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw WithImportHint(CannotOpenFile(path, SystemReason(errno)), folders);
    if (S_ISDIR(st.st_mode))
        throw CannotOpenFile(path, SystemReason(EISDIR));
}

void LoadColours(Genome& genome, const Folders& folders) {
    genome.colourTable.LoadFromFile(folders.data + "colors");
}

text::TextList ReadChromosomeTable(const Folders& folders) {
    text::TextList file;
    file.LoadFromFile(folders.data + "chromosomes");

    // Blank lines are dropped; every other line is kept exactly as read, in file order.
    std::vector<std::string> kept;
    kept.reserve(static_cast<std::size_t>(file.Count()) + 1);
    kept.emplace_back("#");  // placeholder: chromosome n is line n
    for (const std::string& line : file.Lines()) {
        if (!text::IsBlankLine(line))
            kept.push_back(line);
    }
    text::TextList table;
    table.Assign(std::move(kept));
    return table;
}

std::int32_t LoadChromosomes(Genome& genome, const Folders& folders) {
    genome.chromosomeNames = ChromosomeNames();  // built again by LoadAliases
    const std::string path = folders.data + "chromosomes";
    try {
        genome.chromosomeTable = ReadChromosomeTable(folders);
    } catch (const Error& e) {
        if (platform::FileExists(path))
            throw;
        throw WithImportHint(e, folders);
    }
    const int count = genome.chromosomeTable.Count() - 1;
    genome.chromosomeCount = count;

    // A name's length is that of the first line with the name (letter case ignored). A hash of
    // first occurrences keeps this linear for genomes of many scaffolds.
    std::unordered_map<std::string, std::int32_t> firstLength;
    firstLength.reserve(static_cast<std::size_t>(count));
    std::vector<std::string> index;
    index.reserve(static_cast<std::size_t>(count));
    std::int32_t longest = 0;
    for (int n = 1; n <= count; ++n) {
        const std::string& line = genome.chromosomeTable[n];
        const std::string_view name = ChromosomeLineName(line);
        index.push_back(std::string(name) + "=" + std::to_string(n));
        if (text::HasName(line))
            firstLength.emplace(platform::LowerCase(name), ChromosomeLineLength(line));
        auto it = firstLength.find(platform::LowerCase(name));
        const std::int32_t length = it == firstLength.end() ? 0 : it->second;
        if (length > longest)
            longest = length;
    }
    genome.chromosomeIndex.Assign(std::move(index));

    // The next multiple of 1000 above the longest length. A length within 1000 of the 32-bit
    // limit has no such multiple; the span then stays at the largest value the range controls can
    // hold instead of turning negative.
    const std::int64_t span = (std::int64_t{longest} / 1000 + 1) * 1000;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    genome.genomeSpan = text::Wrap32(span > kMax ? kMax : span);
    return genome.genomeSpan;
}

bool IsTooLongLength(std::string_view text) {
    if (text::ParseInteger(text))
        return false;
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return false;
    text.remove_prefix(start);
    if (text.front() == '+')
        text.remove_prefix(1);
    return text::IsDigitString(text);
}

std::optional<std::string> UnusableLengthsMessage(const Genome& genome) {
    constexpr int kNamed = 10;
    std::string names;
    int count = 0;
    std::unordered_map<std::string, bool> seen;
    for (int n = 1; n <= genome.chromosomeCount; ++n) {
        const std::string& line = genome.chromosomeTable[n];
        if (!text::HasName(line) ||
            !seen.emplace(platform::LowerCase(ChromosomeLineName(line)), true).second)
            continue;
        const std::string_view length = text::ValuePart(line);
        if (!IsTooLongLength(length))
            continue;
        if (++count > kNamed)
            continue;
        if (count > 1)
            names += ", ";
        names += MessageText(ChromosomeLineName(line)) + " (" + MessageText(length) + ")";
    }
    if (count == 0)
        return std::nullopt;
    if (count > kNamed)
        names += " and " + std::to_string(count - kNamed) + " more";
    const bool one = count == 1;
    return std::string(one ? "This chromosome is" : "These chromosomes are") +
           " longer than 2147483647 nt, the longest length the map can use, so " +
           (one ? "it is" : "they are") + " drawn without a backbone: " + names;
}

bool LoadGeneTable(Genome& genome, const Folders& folders) {
    const std::string path = folders.data + "genes";
    if (!platform::FileExists(path))
        return false;
    genome.geneTable.LoadFromFile(path);
    return true;
}

std::optional<std::string> DistributeGenes(Genome& genome) {
    for (int n = 1; n <= kMaxGeneLists; ++n)
        genome.chromosomeGeneLists[n].Clear();

    const ChromosomeLookup lookup(genome);
    for (const std::string& line : genome.geneTable.Lines()) {
        if (line.empty() || line[0] == '#')
            continue;
        // At least five fields; found without counting the rest of a long line.
        if (!text::FieldStart(5, line, text::kTab).found)
            continue;
        const int n = lookup.Number(text::FieldView(1, line, text::kTab));
        // Gene lists exist for chromosomes 1..200 only; genes of later chromosomes are ignored.
        if (n < 1 || n > kMaxGeneLists)
            continue;
        genome.chromosomeGeneLists[static_cast<std::size_t>(n)].Add(line);
    }

    // Sample identifier: the middle gene of the first chromosome that has genes.
    const int last =
        genome.chromosomeCount < kMaxGeneLists ? genome.chromosomeCount : kMaxGeneLists;
    for (int n = 1; n <= last; ++n) {
        const text::TextList& list = genome.chromosomeGeneLists[static_cast<std::size_t>(n)];
        if (list.Empty())
            continue;
        return text::FieldAt(5, list[list.Count() / 2], text::kTab);
    }
    return std::nullopt;
}

void WriteGeneListFiles(const Genome& genome, const Folders& folders) {
    const int last = genome.chromosomeTable.Count() - 1 < kMaxGeneLists
                         ? genome.chromosomeTable.Count() - 1
                         : kMaxGeneLists;
    for (int n = 1; n <= last; ++n) {
        const text::TextList& list = genome.chromosomeGeneLists[static_cast<std::size_t>(n)];
        const std::string& line = genome.chromosomeTable[n];
        if (list.Empty() || text::FieldCount(line, text::kEquals) != 2)
            continue;
        const std::string name = text::FieldAt(1, line, text::kEquals);
        const std::string path = folders.stats + name + ".genes.txt";
        // The name comes from the data file: it must not lead out of the stats folder.
        if (!platform::IsSafeFileName(name)) {
            throw CannotCreateFile(path, "The chromosome name is not a valid file name.");
        }
        // Rewritten at every start; left alone when it comes out the same.
        platform::WriteFileIfChanged(path, list.Text());
    }
}

}  // namespace corvane::genome
