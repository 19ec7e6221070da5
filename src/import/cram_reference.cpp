// A CRAM's reference made from the genome's sequences.

#include "import/cram_reference.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "genome/genome.h"
#include "import/input.h"
#include "platform/error.h"
#include "platform/fs.h"

// htslib's MD5 (hts_md5.h, which the Debian package does not install; the functions are part of
// the library's exported interface).
extern "C" {
// The context type is opaque and is used only through pointers.
struct hts_md5_context;
hts_md5_context* hts_md5_init(void);
void hts_md5_update(hts_md5_context* ctx, const void* data, unsigned long size);
void hts_md5_final(unsigned char* digest, hts_md5_context* ctx);
void hts_md5_destroy(hts_md5_context* ctx);
}

namespace corvane::import::detail {

namespace {

// Every full line holds 60 bases plus '\n', which gives the 60 and 61 written to each .fai line.
constexpr std::size_t kLineBases = 60;
// This prefix names this code's work folders and is how abandoned ones are found.
constexpr std::string_view kPrefix = ".corvane-reference-";

struct Md5Free {
    void operator()(hts_md5_context* c) const { hts_md5_destroy(c); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The FASTA being written, with the positions its index needs.
class FastaOut {
  public:
    explicit FastaOut(const std::string& path)
        : path_(path), file_(std::fopen(path.c_str(), "wb")) {
        if (!file_)
            throw CannotCreateFile(path, SystemReason(errno));
        buffer_.reserve(std::size_t{1} << 20);
    }
    void Put(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= (std::size_t{1} << 20))
            Flush();
    }
    // The file offset of the next byte, counting what is still buffered; it gives the .fai offset
    // column.
    std::uint64_t Offset() const { return written_ + buffer_.size(); }
    void Close() {
        Flush();
        // release() keeps the unique_ptr from closing the file a second time. An fclose failure,
        // such as a delayed write error, is reported.
        if (std::fclose(file_.release()) != 0)
            throw CannotCreateFile(path_, SystemReason(errno));
    }

  private:
    void Flush() {
        if (!buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size())
            throw CannotCreateFile(path_, SystemReason(errno));
        written_ += buffer_.size();
        buffer_.clear();
    }
    std::string path_;
    std::unique_ptr<std::FILE, FileClose> file_;
    std::string buffer_;
    std::uint64_t written_ = 0;
};

// Copies the bases of the one record of a genome's FASTA file to out in lines of kLineBases, and
// gives their count and the MD5 of their upper-case letters in hex, as a SAM header's M5 is
// made.
std::uint64_t CopySequence(const std::string& path, FastaOut& out, std::string& md5) {
    InputFile in(path);
    const std::unique_ptr<hts_md5_context, Md5Free> md5Context(hts_md5_init());
    if (!md5Context)
        throw std::bad_alloc();
    std::vector<char> buffer(std::size_t{1} << 20);
    std::string line;
    std::string upper;
    std::uint64_t bases = 0;
    // header is true from a '>' at a line start up to its '\n'.
    bool header = false;  // within a '>' line
    bool atLineStart = true;
    bool done = false;
    while (!done) {
        const std::size_t n = in.Read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        upper.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (atLineStart && c == '>') {
                // Text before the first base may hold a header, but a '>' line after bases ends
                // the copy.
                if (bases > 0) {
                    done = true;  // a second record: not part of this sequence
                    break;
                }
                header = true;
            }
            atLineStart = c == '\n';
            if (header) {
                header = c != '\n';
                continue;
            }
            // Bytes at or below ' ' (line ends, CR, blanks, control bytes) are neither copied nor
            // counted.
            if (static_cast<unsigned char>(c) <= ' ')
                continue;
            line.push_back(c);
            // Only the MD5 input is upper-cased; the FASTA keeps the file's case.
            upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
            ++bases;
            if (line.size() == kLineBases) {
                line.push_back('\n');
                out.Put(line);
                line.clear();
            }
        }
        // The MD5 is fed once per chunk. When a second record stops the loop, the bases before it
        // are still in upper and are included.
        hts_md5_update(md5Context.get(), upper.data(), upper.size());
    }
    // A last line shorter than 60 bases still ends in '\n'.
    if (!line.empty()) {
        line.push_back('\n');
        out.Put(line);
    }
    unsigned char digest[16];
    hts_md5_final(digest, md5Context.get());
    static constexpr char kHex[] = "0123456789abcdef";
    md5.clear();
    for (const unsigned char d : digest) {
        // Two lower-case hex digits per byte, high nibble first.
        md5.push_back(kHex[d >> 4]);
        md5.push_back(kHex[d & 15]);
    }
    return bases;
}

}  // namespace

CramReference::CramReference(const std::string& cramPath, const std::string& programFolder,
                             const std::string& workParent,
                             const std::vector<CramTarget>& targets) {
    // What a reader killed outright left behind goes first.
    for (auto& [abandoned, lock] : platform::ClaimAbandonedFolders(workParent, kPrefix))
        platform::RemoveFolderTree(abandoned);
    // The reference lives in this folder for as long as the object does.
    folder_.emplace(workParent, kPrefix, cramPath);
    fasta_ = folder_->Path() + "/reference.fa";
    FastaOut out(fasta_);
    std::string index;
    const genome::Folders folders = genome::Folders::For(programFolder);
    const std::string shown = "\"" + MessagePath(cramPath) + "\"";
    for (const CramTarget& t : targets) {
        // The chromosome's sequence file is found in the genome's data folder; an empty result
        // means there is none.
        const auto sequence = platform::ResolveEntry(folders.data, t.chromosome + ".fasta");
        if (!sequence) {
            throw Error(shown + " is decoded against the genome's sequence of " + t.chromosome +
                        " (its reference " + t.name + "), and the genome folder holds none (" +
                        folders.data + t.chromosome + ".fasta)");
        }
        // The header uses the CRAM's own name so the decoder finds the sequence by that name.
        out.Put(">" + t.name + "\n");
        // Taken after the '>' line, this is where the bases start, as .fai needs.
        const std::uint64_t offset = out.Offset();
        std::string md5;
        const std::uint64_t bases = CopySequence(*sequence, out, md5);
        // A length of 0 means the header gave none, so no length check is made.
        if (t.length > 0 && bases != static_cast<std::uint64_t>(t.length)) {
            throw Error(shown + " was written against another reference: its " + t.name + " has " +
                        std::to_string(t.length) + " bases, the genome's " + t.chromosome + " " +
                        std::to_string(bases));
        }
        if (!t.md5.empty() && t.md5 != md5) {
            throw Error(shown + " was written against another reference: its " + t.name +
                        " is not the genome's sequence of " + t.chromosome +
                        " (their MD5 checksums differ)");
        }
        // Each index line holds the name, the base count, the bases' offset, the bases per line
        // and the bytes per line.
        index += t.name + "\t" + std::to_string(bases) + "\t" + std::to_string(offset) + "\t" +
                 std::to_string(kLineBases) + "\t" + std::to_string(kLineBases + 1) + "\n";
    }
    // The index is written only after every target has passed its checks, so a thrown error leaves
    // no .fai.
    out.Close();
    FastaOut indexOut(fasta_ + ".fai");
    indexOut.Put(index);
    indexOut.Close();
}

}  // namespace corvane::import::detail
