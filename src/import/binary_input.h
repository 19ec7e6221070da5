#pragma once
// Files that pipelines write in binary forms, read through the field's libraries and given to
// the converters as the text rows of the same data: a bigWig as bedGraph rows, a bigBed as BED
// rows, a BCF as VCF text (header included). The converters then treat them exactly as the text
// files, so a bigWig and the bedGraph of its intervals become the same track.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane::import::detail {

// What a file's first bytes say it is (BCF also when BGZF-compressed, as it is written). Bgzf:
// another bgzip-compressed file (a VCF.gz, GFF3.gz...), whose text htslib decompresses faster
// than zlib does; its bytes are given as they are.
enum class BinaryKind { None, BigWig, BigBed, Bcf, Bgzf };
// The kind of the regular file at path; None for text, plain gzip, a pipe or an unreadable file.
BinaryKind BinaryKindOf(const std::string& path);
// "bigWig", "bigBed", "BCF", "bgzip".
const char* BinaryKindName(BinaryKind kind);

// Turns a binary file into text rows, piece by piece, with memory bounded by a piece and the
// library's blocks (never by the file's size).
class Decoder {
  public:
    virtual ~Decoder() = default;
    // Replaces piece with the next text, about size bytes of it (whole lines but for Bgzf, whose
    // bytes come as they are); false, with piece empty, at the end. Throws corvane::Error with the
    // reason (a damaged block, a file cut short) when the file cannot be read on.
    virtual bool Next(std::vector<char>& piece, std::size_t size) = 0;
    // Bytes of the file on disk read so far (an estimate where the library does not tell).
    virtual std::uint64_t Consumed() const = 0;
};

// Opens path (a regular file of that kind) for decoding. Throws corvane::Error "Cannot open
// file "<path>". <reason>" for a file the library cannot open (a damaged header, chromosome list
// or index, a file cut short).
std::unique_ptr<Decoder> OpenDecoder(BinaryKind kind, const std::string& path);

}  // namespace corvane::import::detail
