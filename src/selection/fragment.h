#pragma once
// The FASTA fragment of one chromosome: the selected stretch of its sequence cut from
// data folder + name + ".fasta" and written to seqs folder + name + "_fragment.fasta".
//
// FASTA input: lines end at CR LF, LF or CR; every line is trimmed (codes 0 to 32 at both ends)
// and empty lines are ignored; a line starting with '>' is a header line, every other line is
// sequence text taken as it is. Several records are joined into one sequence and the last header
// line is the one used.
//
// Fragment file, every line ended by CR LF: the header line, "  -> Selected Nucleotides: ",
// the first and the last nucleotide actually cut ("%s  -> Selected Nucleotides: %d - %d"), then
// the cut in lines of 80 characters; an empty cut gives one empty line.

#include <cstdint>
#include <string>
#include <string_view>

#include "genome/genome.h"
#include "platform/byte_source.h"

namespace corvane::selection {

struct FastaCut {
    std::string header;       // the last header line (trimmed, with its '>'); empty when none
    std::int64_t length = 0;  // the length of the whole sequence
    std::int32_t first = 0;   // the first nucleotide asked for
    std::int32_t last = 0;    // the last nucleotide cut: the one asked for, at most length
    // The characters at 1-based positions first..last in lines of 80, each ended by CR LF; one
    // empty line when there are none. Built while the file is read, so the cut is held once.
    std::string lines;

    // The fragment file's first line, with its CR LF.
    std::string HeaderLine() const;
};

// Reads the FASTA file in pieces (never whole: memory stays near the size of the cut) and cuts
// positions first..last, 1-based and inclusive; positions below 1 hold nothing. Throws
// corvane::Error "Cannot open file ..." when the file cannot be read.
FastaCut CutFasta(const std::string& path, std::int32_t first, std::int32_t last);
// The same for the bytes of source.
FastaCut CutFastaFrom(const platform::ByteSource& source, std::int32_t first, std::int32_t last);

// The bytes of the fragment file: the header line, then the cut's lines.
std::string FragmentText(const FastaCut& cut);

// "Fasta file not found: <name>.fasta"
std::string FastaNotFoundMessage(std::string_view chromosome);

enum class FragmentResult { Written, FastaMissing };

// The fragment file of chromosome: <seqs folder><chromosome>_fragment.fasta.
std::string FragmentPath(const genome::Folders& folders, std::string_view chromosome);

// Cuts chromosome's FASTA file (found in folders.data as the track entries are: the exact name
// first, else one that differs only in letter case) and writes the fragment file atomically.
// A missing FASTA file writes nothing and gives FastaMissing. A name that cannot be a file name
// inside the seqs folder (see platform::IsSafeFileName) throws corvane::Error
// "Cannot create file ..." before anything is read; a FASTA file that cannot be read or a
// fragment that cannot be written throws the file system's error.
FragmentResult SaveFragment(const genome::Folders& folders, std::string_view chromosome,
                            std::int32_t first, std::int32_t last);

}  // namespace corvane::selection
