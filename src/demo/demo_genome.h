#pragma once
// The demo genome: a small, realistic genome folder to try the program on before one has data.

#include <string>

namespace corvane::demo {

inline constexpr int kMaxDivisor = 10000;

// Writes the demo genome into folder (created with its parents when missing): _data/
// (chromosomes, genes, colors and one FASTA file per chromosome), the empty temp/ folder, and
// track folders beside them with one file of every track kind. Files already there with the
// same names are replaced. The bytes depend on nothing but divisor (1 to kMaxDivisor; every
// chromosome length and the number of genes are divided by it, for quick tests). Throws
// corvane::Error when a folder or file cannot be made.
void WriteDemoGenome(const std::string& folder, int divisor = 1);

}  // namespace corvane::demo
