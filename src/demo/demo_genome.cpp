/*
 * Writes a sample genome folder whose bytes are fixed: four chromosomes with generated sequence, a
 * gene table, and one file for each track kind (positions, similarity hits, expression, frequency
 * classes, GC graph). WriteDemoGenome sets each chromosome's AT-rich stretch first, because both
 * the sequence maker and the gene placer read those bounds. The genes it then draws feed every
 * later track, and each track picks its rows from them. Each output file uses its own fixed-seed
 * Random, so changing the draws of one file leaves the bytes of the others as they were. Text is
 * built in strings with the Append helpers and handed to Writer, which puts every path under the
 * one folder.
 */
#include "demo/demo_genome.h"

// The random numbers come from a fixed-seed generator written out here and all arithmetic is
// integer, so every build on every machine writes the same bytes.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::demo {

namespace {

// xoshiro256** seeded through splitmix64: small, fast and the same everywhere.
class Random {
  public:
    // Each of the four state words takes the next output of the seed stream, so one seed always
    // gives the same starting state.
    explicit Random(std::uint64_t seed) {
        for (auto& s : state_) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            s = z ^ (z >> 31);
        }
    }
    std::uint64_t Next() {
        // The result is computed from the state before the update; the shifts and rotation below
        // then advance all four words for the next call.
        const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotl(state_[3], 45);
        return result;
    }
    // Uniform in 0..n-1 (n > 0), by the multiply-shift method.
    std::uint32_t Below(std::uint32_t n) {
        // The top 32 bits times n lie in 0..n*2^32-1, and dropping the low 32 bits maps that onto
        // 0..n-1; e.g. n = 4 and a top half of 0xC0000000 give 3.
        return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32);
    }
    // Uniform in lo..hi inclusive.
    std::int32_t Between(std::int32_t lo, std::int32_t hi) {
        // There are hi - lo + 1 values; e.g. Between(-160, 160) draws Below(321) and shifts the
        // result down by 160.
        return lo + static_cast<std::int32_t>(Below(static_cast<std::uint32_t>(hi - lo + 1)));
    }
    // True with probability perMille / 1000.
    bool Chance(std::uint32_t perMille) { return Below(1000) < perMille; }

  private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<std::uint64_t, 4> state_{};
};

// Writes v in decimal without padding; 24 characters hold any 64-bit value with its sign.
void AppendInt(std::string& out, std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// value / 10^decimals in plain notation with a full stop, e.g. (734, 3) -> "0.734".
void AppendFixed(std::string& out, std::int64_t value, int decimals) {
    if (value < 0) {
        out += '-';
        value = -value;
    }
    // unit is 10^decimals; e.g. (5, 2) gives unit 100, whole part 0 and remainder "5".
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    AppendInt(out, value / unit);
    if (decimals == 0)
        return;
    out += '.';
    std::string frac = std::to_string(value % unit);
    // Left-pads the remainder with zeros to exactly decimals digits, so (5, 2) prints "0.05" and
    // not "0.5".
    out.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
    out += frac;
}

// One chromosome being built: its length, the 1-based bounds of its AT-rich stretch (set by
// WriteDemoGenome before the sequence is made) and its generated bases.
struct Chromosome {
    std::string name;
    std::int32_t length;
    // An AT-rich, gene-poor stretch (repeats), as fungal chromosomes commonly have.
    std::int32_t atRichStart = 0;
    std::int32_t atRichEnd = 0;
    std::string sequence;
};

// A placed gene with 1-based inclusive bounds; id stays empty until every chromosome's genes are
// placed.
struct Gene {
    int chromosome;  // index into the chromosome list
    std::int32_t start;
    std::int32_t end;
    char strand;
    std::string id;
    std::string product;
};

// MakeGenes favours the first two entries, and it uses the first as the fallback for dropped
// secondary-metabolism products, so the order matters.
constexpr std::array<std::string_view, 16> kProducts = {
    "hypothetical protein",
    "conserved hypothetical protein",
    "related to ABC transporter",
    "probable cytochrome P450 monooxygenase",
    "polyketide synthase",
    "nonribosomal peptide synthetase",
    "related to C6 transcription factor",
    "MFS sugar transporter",
    "glycoside hydrolase family 3",
    "heat shock protein 70",
    "related to serine protease",
    "probable alcohol dehydrogenase",
    "chitin synthase",
    "related to short-chain dehydrogenase",
    "histone H3",
    "ribosomal protein L7",
};
// Decides both which products are made rare and which genes go to the secondary metabolism track,
// so it must match the strings in kProducts exactly.
bool IsSecondaryMetabolism(std::string_view product) {
    return product == "polyketide synthase" || product == "nonribosomal peptide synthetase";
}

// Joins every relative path to the output folder, which must end in '/'.
class Writer {
  public:
    explicit Writer(std::string folder) : folder_(std::move(folder)) {}

    void Folder(const std::string& rel) {
        const std::string path = folder_ + rel;
        std::error_code ec;
        // create_directories also makes missing parents and does not fail when the folder is
        // already there; any failure becomes an Error with the system's message.
        std::filesystem::create_directories(path, ec);
        if (ec)
            throw Error("Cannot create folder \"" + path + "\". " + ec.message());
    }
    void File(const std::string& rel, std::string_view data) {
        platform::WriteFileAtomic(folder_ + rel, data);
    }

  private:
    std::string folder_;
};

// Fills the sequence in blocks of 1000 bases. Each block's GC share drifts, and each base draws
// one 64-bit number: its low 16 bits choose GC or AT, and bit 16 chooses which base of the pair.
void MakeSequence(Chromosome& c, std::uint64_t seed) {
    Random rng(seed);
    c.sequence.resize(static_cast<std::size_t>(c.length));
    // GC content in parts per 65536 drifts from block to block around 48 %, pulled back toward
    // the mean; the AT-rich stretch sits near 33 %.
    constexpr std::int64_t kMean = 31457;    // 48 %
    constexpr std::int64_t kAtRich = 21627;  // 33 %
    std::int64_t gc = kMean;
    static constexpr char kGc[2] = {'G', 'C'};
    static constexpr char kAt[2] = {'A', 'T'};
    for (std::int32_t block = 0; block < c.length; block += 1000) {
        gc += static_cast<std::int64_t>(rng.Below(2621)) - 1310;  // +-2 % per block
        // Mean reversion: one twentieth of the distance to the mean is pulled back; e.g. gc 35457
        // (4000 above the mean) loses 200 before the clamp.
        gc += (kMean - gc) / 20;
        gc = std::clamp<std::int64_t>(gc, 19661, 40632);  // 30 % .. 62 %
        // block is 0-based while the stretch bounds are 1-based, hence block + 1; a block takes
        // the AT-rich share only when its first base lies inside the stretch.
        const bool atRich = block + 1 >= c.atRichStart && block + 1 <= c.atRichEnd;
        const std::uint64_t threshold = static_cast<std::uint64_t>(atRich ? kAtRich : gc);
        // The last block stops at the chromosome's end when the length is not a multiple of 1000.
        const std::int32_t stop = std::min(c.length, block + 1000);
        for (std::int32_t p = block; p < stop; ++p) {
            const std::uint64_t r = rng.Next();
            const bool isGc = (r & 0xFFFF) < threshold;
            c.sequence[static_cast<std::size_t>(p)] = (isGc ? kGc : kAt)[(r >> 16) & 1];
        }
    }
    // Two assembly gaps of 100 unknown nucleotides.
    for (int gap = 0; gap < 2 && c.length > 1000; ++gap) {
        // at is at most length - 200, so the 100 Ns end at least 100 bases before the end;
        // chromosomes of 1000 bases or fewer get no gaps, and the two gaps may overlap.
        const std::int32_t at = rng.Between(1, c.length - 200);
        std::fill_n(c.sequence.begin() + at, 100, 'N');
    }
}

// The header is '>name description', and the sequence follows in lines of 80 bases with a shorter
// last line; the reserve covers the bases, one newline per line and the header.
std::string Fasta(const Chromosome& c, std::string_view description) {
    std::string out;
    out.reserve(c.sequence.size() + c.sequence.size() / 80 + 100);
    out += '>';
    out += c.name;
    out += ' ';
    out += description;
    out += '\n';
    for (std::size_t i = 0; i < c.sequence.size(); i += 80) {
        out.append(c.sequence, i, 80);
        out += '\n';
    }
    return out;
}

// Gives each chromosome its share of totalGenes in proportion to its length, rounded down, so the
// genes may total slightly fewer, and a share of 0 gives that chromosome none. Genes are then laid
// left to right with random gaps, and the walk stops early when the next gene would pass the end.
std::vector<Gene> MakeGenes(const std::vector<Chromosome>& chromosomes, int totalGenes,
                            Random& rng) {
    std::int64_t total = 0;
    for (const Chromosome& c : chromosomes)
        total += c.length;
    std::vector<Gene> genes;
    for (std::size_t ci = 0; ci < chromosomes.size(); ++ci) {
        const Chromosome& c = chromosomes[ci];
        const std::int64_t wanted = std::int64_t{totalGenes} * c.length / total;
        if (wanted <= 0)
            continue;
        // Mean spacing leaves room for the gene-poor stretch.
        const std::int64_t usable = c.length - (c.atRichEnd - c.atRichStart);
        // spacing is the average stride over the length less the stretch; e.g. 1,000,000 usable
        // bases for 400 genes give 2500.
        const std::int32_t spacing = static_cast<std::int32_t>(usable / wanted);
        std::int32_t pos = 1 + rng.Between(0, spacing / 2);
        for (std::int64_t k = 0; k < wanted; ++k) {
            // A gene whose start falls in the stretch is moved to just past it; a gene starting
            // before the stretch may still reach into it.
            if (pos >= c.atRichStart && pos <= c.atRichEnd)
                pos = c.atRichEnd + 1;
            // Gene length: the sum of three uniforms gives a hump around 1.6 kb.
            const std::int32_t length =
                300 + rng.Between(0, 900) + rng.Between(0, 900) + rng.Between(0, 900);
            if (pos + length > c.length)
                break;
            Gene g;
            g.chromosome = static_cast<int>(ci);
            g.start = pos;
            g.end = pos + length - 1;
            g.strand = rng.Chance(500) ? '+' : '-';
            // Mostly (conserved) hypothetical proteins; secondary metabolism genes are rare.
            std::string_view product =
                rng.Chance(550)
                    ? kProducts[rng.Below(2)]
                    : kProducts[rng.Below(static_cast<std::uint32_t>(kProducts.size()))];
            // Only 15 % of the secondary-metabolism products drawn are kept; the rest become the
            // first product.
            if (IsSecondaryMetabolism(product) && !rng.Chance(150))
                product = kProducts[0];
            g.product = std::string(product);
            const std::int32_t end = g.end;
            genes.push_back(std::move(g));
            // The gaps average the spacing less the gene, at least 50 nucleotides.
            const std::int32_t gap = std::max<std::int32_t>(100, spacing - length);
            // gap / 2 + Between(0, gap) averages gap; e.g. spacing 2600 and length 1600 give gap
            // 1000 and a next start 500 to 1500 bases past the gene's end.
            pos = end + 1 + std::max<std::int32_t>(50, gap / 2 + rng.Between(0, gap));
        }
    }
    // IDs run across all chromosomes in placement order, fg00001, fg00002, ..., so they follow
    // chromosome order and then position.
    int n = 0;
    for (Gene& g : genes) {
        char id[16];
        std::snprintf(id, sizeof id, "fg%05d", ++n);
        g.id = id;
    }
    return genes;
}

// Writes the tab-separated chromosome, start and end columns that every track row shares; callers
// add the other columns and the newline.
void AppendRow(std::string& out, const Chromosome& c, std::int32_t start, std::int32_t end) {
    out += c.name;
    out += '\t';
    AppendInt(out, start);
    out += '\t';
    AppendInt(out, end);
}

void AppendGene(std::string& out, const std::vector<Chromosome>& cs, const Gene& g) {
    AppendRow(out, cs[static_cast<std::size_t>(g.chromosome)], g.start, g.end);
    out += '\t';
    out += g.strand;
    out += '\t';
    out += g.id;
}

// An e-value as a similarity search prints it: "0.0", "3e-87", "0.002".
void AppendEvalue(std::string& out, Random& rng) {
    // kind splits the draws: 0 to 14 give exactly zero, 15 to 79 give exponents 6 to 120, and 80
    // to 99 give exponents 1 to 5.
    const std::uint32_t kind = rng.Below(100);
    if (kind < 15) {
        out += "0.0";
        return;
    }
    const int mantissa = rng.Between(1, 9);
    const int exponent = kind < 80 ? rng.Between(6, 120) : rng.Between(1, 5);
    // Small exponents are written as plain decimals: exponent 3 with mantissa 2 gives "0.", two
    // zeros and "2", that is "0.002", while exponent 4 gives "2e-4".
    if (exponent <= 3) {
        out += "0.";
        out.append(static_cast<std::size_t>(exponent - 1), '0');
        AppendInt(out, mantissa);
    } else {
        AppendInt(out, mantissa);
        out += "e-";
        AppendInt(out, exponent);
    }
}

}  // namespace

void WriteDemoGenome(const std::string& folderArg, int divisor) {
    if (folderArg.empty())
        throw Error("No folder given for the demo genome");
    if (divisor < 1 || divisor > kMaxDivisor)
        throw Error("The demo genome's divisor must be a whole number from 1 to 10000");
    // Writer joins paths by plain concatenation, so the folder must end in '/'.
    std::string folder = folderArg;
    if (folder.back() != '/')
        folder += '/';
    Writer out(folder);
    out.Folder("_data");
    out.Folder("temp");

    // The lengths are divided by divisor with integer division; the stretch bounds are filled in
    // below.
    std::vector<Chromosome> cs = {
        {"chr1", 11703402 / divisor, 0, 0, {}},
        {"chr2", 8012967 / divisor, 0, 0, {}},
        {"chr3", 7744320 / divisor, 0, 0, {}},
        {"chr4", 9318555 / divisor, 0, 0, {}},
    };
    Random layout(20240611);
    for (Chromosome& c : cs) {
        const std::int32_t span = c.length / 30;
        // The stretch is length/30 long and starts between length/4 and 3*length/4 - 1, so it
        // always starts after the chromosome's first quarter.
        c.atRichStart = c.length / 4 + static_cast<std::int32_t>(
                                           layout.Below(static_cast<std::uint32_t>(c.length / 2)));
        c.atRichEnd = c.atRichStart + span;
    }

    std::string chromosomes;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        Chromosome& c = cs[i];
        chromosomes += c.name + "=" + std::to_string(c.length) + "\n";
        // Each chromosome has its own sequence seed, so its bases depend only on its own length
        // and stretch.
        MakeSequence(c, 1000 + i);
        out.File("_data/" + c.name + ".fasta",
                 Fasta(c, "demo fungus chromosome " + std::to_string(i + 1)));
    }
    out.File("_data/chromosomes", chromosomes);

    Random geneRng(77);
    const std::vector<Gene> genes = MakeGenes(cs, 14000 / divisor, geneRng);
    // The .posn headers name their colour by a key of the colors file written below.
    std::string genesFile = "# chromosome\tstart\tend\tstrand\tname\tproduct\n";
    std::string allGenes = "#gene\n# chromosome\tstart\tend\tstrand\tname\n";
    std::string secmet = "#secmet\n# chromosome\tstart\tend\tstrand\tname\n";
    for (const Gene& g : genes) {
        AppendGene(genesFile, cs, g);
        genesFile += '\t';
        genesFile += g.product;
        genesFile += '\n';
        AppendGene(allGenes, cs, g);
        allGenes += '\n';
        if (IsSecondaryMetabolism(g.product)) {
            AppendGene(secmet, cs, g);
            secmet += '\n';
        }
    }
    out.File("_data/genes", genesFile);
    // These keys are the names used by the track headers and the expression rows: gene, secmet,
    // hit, gc, up, down and unchanged.
    out.File("_data/colors",
             "gene=clNavy\nsecmet=clFuchsia\nup=clRed\ndown=clGreen\nhit=$0080FF\n"
             "gc=clTeal\nunchanged=clSilver\n");

    out.Folder("Genes");
    out.File("Genes/all genes.posn", allGenes);
    out.File("Genes/secondary metabolism.posn", secmet);

    // ESTs: hits on exons of about a third of the genes, some too weak for the threshold.
    Random estRng(4242);
    std::string ests = "#hit\n#1e-5\n";
    int est = 0;
    for (const Gene& g : genes) {
        // About a third of the genes get one hit. The hit starts in the gene's first third, is 151
        // to 751 bases long, and is cut at the gene's end.
        if (!estRng.Chance(330))
            continue;
        const std::int32_t len = g.end - g.start + 1;
        const std::int32_t a = g.start + estRng.Between(0, len / 3);
        const std::int32_t b = std::min(g.end, a + 150 + estRng.Between(0, 600));
        AppendRow(ests, cs[static_cast<std::size_t>(g.chromosome)], a, b);
        ests += "\test";
        AppendInt(ests, ++est);
        ests += '\t';
        ests += g.id;
        ests += '\t';
        // Tenths: a draw of 853 prints as 85.3.
        AppendFixed(ests, estRng.Between(700, 1000), 1);  // percent identity
        ests += '\t';
        AppendEvalue(ests, estRng);
        ests += '\t';
        AppendInt(ests, estRng.Between(40, 900));  // bit score
        ests += '\n';
    }
    out.Folder("Homology");
    out.File("Homology/ESTs.blast", ests);

    // Expression on day 3: log2 ratios with a colour per row (aliases, identifiers, integers).
    Random exprRng(303);
    std::string expr =
        "# day 3 leaf infection versus mycelium\n"
        "# chromosome\tstart\tend\tname\tlog2 ratio\tcolour\n";
    for (const Gene& g : genes) {
        if (!exprRng.Chance(250))
            continue;
        // Hundredths; the sum of two uniforms gathers most genes near no change.
        const std::int32_t ratio = exprRng.Between(-160, 160) + exprRng.Between(-160, 160);
        AppendRow(expr, cs[static_cast<std::size_t>(g.chromosome)], g.start, g.end);
        expr += '\t';
        expr += g.id;
        expr += '\t';
        AppendFixed(expr, ratio, 2);
        expr += '\t';
        // Rows at 2.00 or above give their colour as an integer. Rows from 1.00 up to 2.00 use the
        // colors file's up, rows at -1.00 or below use down, and the rest take one of two grey
        // names at random; e.g. 215 prints as 2.15.
        if (ratio >= 200) {
            expr += "$000000C0";  // strongly up: dark red as an integer colour
        } else if (ratio >= 100) {
            expr += "up";
        } else if (ratio <= -100) {
            expr += "down";
        } else {
            expr += exprRng.Chance(500) ? "unchanged" : "clGray";
        }
        expr += '\n';
    }
    // create_directories also makes Expression, so the SNP file below can be written into it.
    out.Folder("Expression/leaf");
    out.File("Expression/leaf/day3.expr", expr);

    // SNP density per 20 kb window, in SNPs per kb, classed silver / yellow / red.
    Random snpRng(5150);
    std::string snp = "#clSilver\t0.5\tclYellow\t0.8\tclRed\n# chromosome\tstart\tend\tSNPs/kb\n";
    for (const Chromosome& c : cs) {
        // level moves by up to 120 per window and is kept in 0 to 1500; it starts again at 300 on
        // each chromosome.
        std::int32_t level = 300;  // thousandths
        for (std::int32_t start = 1; start <= c.length; start += 20000) {
            level = std::clamp(level + snpRng.Between(-120, 120), 0, 1500);
            const bool atRich = start >= c.atRichStart && start <= c.atRichEnd;
            AppendRow(snp, c, start, std::min(c.length, start + 19999));
            snp += '\t';
            // Windows starting in the stretch print a quarter of the level; e.g. 600 prints as
            // 0.600 outside the stretch and 0.150 inside it.
            AppendFixed(snp, atRich ? level / 4 : level, 3);
            snp += '\n';
        }
    }
    out.File("Expression/SNP density.freq", snp);

    // GC content of the generated sequence per 10 kb window, in percent.
    std::string gc = "#gc\n#min\t0\tmax\t70\n";
    for (const Chromosome& c : cs) {
        for (std::int32_t start = 1; start <= c.length; start += 10000) {
            const std::int32_t end = std::min(c.length, start + 9999);
            std::int64_t known = 0, strong = 0;
            for (std::int32_t p = start - 1; p < end; ++p) {
                const char b = c.sequence[static_cast<std::size_t>(p)];
                if (b == 'N')
                    continue;
                ++known;
                strong += (b == 'G' || b == 'C') ? 1 : 0;
            }
            // A window made only of gap Ns has no known base, so it is left out instead of being
            // divided by zero.
            if (known == 0)
                continue;
            AppendRow(gc, c, start, end);
            gc += '\t';
            // Tenths of a percent, rounded half up: 4812 strong of 10000 known bases give (4812000
            // + 5000) / 10000 = 481, printed as 48.1.
            AppendFixed(gc, (strong * 1000 + known / 2) / known, 1);
            gc += '\n';
        }
    }
    out.Folder("Composition");
    out.File("Composition/GC content.graph", gc);
}

}  // namespace corvane::demo
