// bigWig and bigBed through libBigWig, BCF through htslib, each turned into the text rows of the
// same data for the converters.

#include "import/binary_input.h"

#include <bigWig.h>
#include <fcntl.h>
#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "import/big_file_check.h"
#include "platform/error.h"

namespace corvane::import::detail {

namespace {

// The magic numbers of the two, as the file's first four bytes read little-endian.
constexpr std::uint32_t kBigWigMagic = 0x888FFC26;
constexpr std::uint32_t kBigBedMagic = 0x8789F2EB;
// Blocks of the file one step of an iterator decompresses (a block holds up to 1024 items).
constexpr std::uint32_t kBlocksPerStep = 32;
// A line is at most this long beside a bigBed row's own text; a piece is closed before it.
constexpr std::size_t kRowRoom = 64;
// A bgzip-compressed file at least this large is decompressed on a second thread.
constexpr off_t kThreadedBytes = off_t{16} << 20;

// The libraries take a name that begins with a scheme ("http://...") as an address: a file is
// always given to them by its absolute path.
std::string AbsolutePath(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::current_path() / p;
    return p.lexically_normal().string();
}

void Append(std::vector<char>& piece, std::string_view text) {
    piece.insert(piece.end(), text.begin(), text.end());
}

void AppendNumber(std::vector<char>& piece, std::uint32_t n) {
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    (void)ec;
    piece.insert(piece.end(), digits, end);
}

void AppendValue(std::vector<char>& piece, float value) {
    // The shortest text that reads back as the same float.
    char digits[32];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    piece.insert(piece.end(), digits, end);
}

// The library's buffer size for its reads, set once per process.
void InitBigWig() {
    static std::once_flag once;
    std::call_once(once, [] { bwInit(std::size_t{1} << 17); });
}

class BigDecoder : public Decoder {
  public:
    BigDecoder(BinaryKind kind, const std::string& path) : bed_(kind == BinaryKind::BigBed) {
        InitBigWig();
        const std::string absolute = AbsolutePath(path);
        struct stat st {};
        if (::stat(absolute.c_str(), &st) == 0)
            size_ = static_cast<std::uint64_t>(st.st_size);
        // The library trusts the file's header and chromosome tree; they are checked first.
        const int fd = ::open(absolute.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw CannotOpenFile(path, std::strerror(errno));
        struct stat opened {};
        std::string problem =
            ::fstat(fd, &opened) == 0
                ? CheckBigFileStructure(fd, static_cast<std::uint64_t>(opened.st_size))
                : std::string(std::strerror(errno));
        ::close(fd);
        if (!problem.empty())
            throw CannotOpenFile(path, std::string("Not a readable ") +
                                           (bed_ ? "bigBed" : "bigWig") +
                                           " file: its header, chromosome list or index is "
                                           "damaged or cut short (" +
                                           problem + ")");
        file_ = bed_ ? bbOpen(absolute.c_str(), nullptr) : bwOpen(absolute.c_str(), nullptr, "r");
        if (file_ == nullptr || file_->cl == nullptr) {
            throw CannotOpenFile(path, std::string("Not a readable ") +
                                           (bed_ ? "bigBed" : "bigWig") +
                                           " file: its header, chromosome list or index is "
                                           "damaged or cut short");
        }
        for (std::int64_t i = 0; i < file_->cl->nKeys; ++i)
            totalBases_ += file_->cl->len[i];
    }
    ~BigDecoder() override {
        if (iterator_ != nullptr)
            bwIteratorDestroy(iterator_);
        bwClose(file_);
    }
    BigDecoder(const BigDecoder&) = delete;
    BigDecoder& operator=(const BigDecoder&) = delete;

    bool Next(std::vector<char>& piece, std::size_t size) override {
        piece.clear();
        while (piece.size() + kRowRoom < size) {
            if (iterator_ == nullptr && !StartChromosome())
                break;
            if (iterator_->data == nullptr) {
                // The library answers a block it cannot read with no data, as at the end: the
                // end is where every block was read.
                const auto* blocks = static_cast<const bwOverlapBlock_t*>(iterator_->blocks);
                if (blocks != nullptr && iterator_->offset < blocks->n)
                    throw Damaged();
                if (blocks != nullptr && blocks->n > 0 && item_ == 0 && firstStep_)
                    throw Damaged();
                bwIteratorDestroy(iterator_);
                iterator_ = nullptr;
                doneBases_ += file_->cl->len[chromosome_];
                ++chromosome_;
                continue;
            }
            const std::string_view name(file_->cl->chrom[chromosome_]);
            const std::uint32_t count = bed_ ? iterator_->entries->l : iterator_->intervals->l;
            for (; item_ < count && piece.size() + kRowRoom < size; ++item_) {
                std::uint32_t start = 0;
                std::uint32_t end = 0;
                Append(piece, name);
                piece.push_back('\t');
                if (bed_) {
                    start = iterator_->entries->start[item_];
                    end = iterator_->entries->end[item_];
                } else {
                    start = iterator_->intervals->start[item_];
                    end = iterator_->intervals->end[item_];
                }
                AppendNumber(piece, start);
                piece.push_back('\t');
                AppendNumber(piece, end);
                if (bed_) {
                    const char* rest = iterator_->entries->str[item_];
                    if (rest != nullptr && *rest != '\0') {
                        piece.push_back('\t');
                        Append(piece, rest);
                    }
                } else {
                    piece.push_back('\t');
                    AppendValue(piece, iterator_->intervals->value[item_]);
                }
                piece.push_back('\n');
                at_ = start;
            }
            if (item_ < count)
                break;
            item_ = 0;
            firstStep_ = false;
            // On a failure the library destroys the iterator itself and answers null.
            iterator_ = bwIteratorNext(iterator_);
            if (iterator_ == nullptr)
                throw Damaged();
        }
        const std::uint64_t bases = doneBases_ + at_;
        consumed_ =
            totalBases_ == 0
                ? size_
                : static_cast<std::uint64_t>(static_cast<long double>(size_) * bases / totalBases_);
        return !piece.empty();
    }

    std::uint64_t Consumed() const override { return consumed_ < size_ ? consumed_ : size_; }

  private:
    Error Damaged() const {
        return Error(std::string("A data block of the ") + (bed_ ? "bigBed" : "bigWig") +
                     " file cannot be read: the file is damaged or cut short");
    }
    bool StartChromosome() {
        if (chromosome_ >= file_->cl->nKeys)
            return false;
        const char* name = file_->cl->chrom[chromosome_];
        const std::uint32_t length = file_->cl->len[chromosome_];
        iterator_ = bed_ ? bbOverlappingEntriesIterator(file_, name, 0, length, 1, kBlocksPerStep)
                         : bwOverlappingIntervalsIterator(file_, name, 0, length, kBlocksPerStep);
        if (iterator_ == nullptr)
            throw Damaged();
        item_ = 0;
        at_ = 0;
        firstStep_ = true;
        return true;
    }

    bool bed_;
    bigWigFile_t* file_ = nullptr;
    bwOverlapIterator_t* iterator_ = nullptr;
    std::int64_t chromosome_ = 0;
    std::uint32_t item_ = 0;
    std::uint32_t at_ = 0;
    bool firstStep_ = true;  // the iterator's data is that of its first blocks
    std::uint64_t doneBases_ = 0;
    std::uint64_t totalBases_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t consumed_ = 0;
};

class BcfDecoder : public Decoder {
  public:
    explicit BcfDecoder(const std::string& path) {
        const std::string absolute = AbsolutePath(path);
        file_ = hts_open(absolute.c_str(), "rb");
        if (file_ == nullptr)
            throw CannotOpenFile(path, SystemReason(errno != 0 ? errno : EIO));
        if (hts_get_format(file_)->format != bcf) {
            hts_close(file_);
            throw CannotOpenFile(path, "Not a BCF file");
        }
        header_ = bcf_hdr_read(file_);
        if (header_ == nullptr) {
            hts_close(file_);
            throw CannotOpenFile(path, "The header of the BCF file is damaged or cut short");
        }
        row_ = bcf_init();
    }
    ~BcfDecoder() override {
        if (row_ != nullptr)
            bcf_destroy(row_);
        bcf_hdr_destroy(header_);
        hts_close(file_);
        ks_free(&text_);
    }
    BcfDecoder(const BcfDecoder&) = delete;
    BcfDecoder& operator=(const BcfDecoder&) = delete;

    bool Next(std::vector<char>& piece, std::size_t size) override {
        piece.clear();
        if (!headerDone_) {
            headerDone_ = true;
            text_.l = 0;
            if (bcf_hdr_format(header_, 0, &text_) < 0)
                throw Error("The header of the BCF file cannot be written out as text");
            piece.insert(piece.end(), text_.s, text_.s + text_.l);
        }
        while (!ended_ && piece.size() < size) {
            const int got = bcf_read(file_, header_, row_);
            if (got == -1) {
                ended_ = true;
                break;
            }
            if (got < -1 || (row_->errcode & ~BCF_ERR_LIMITS) != 0)
                throw Error(
                    "A record of the BCF file cannot be read: the file is damaged or cut "
                    "short");
            text_.l = 0;
            if (vcf_format(header_, row_, &text_) < 0)
                throw Error("A record of the BCF file cannot be written out as text");
            piece.insert(piece.end(), text_.s, text_.s + text_.l);
        }
        if (BGZF* bgzf = hts_get_bgzfp(file_); bgzf != nullptr)
            consumed_ = static_cast<std::uint64_t>(bgzf_tell(bgzf)) >> 16;
        return !piece.empty();
    }

    std::uint64_t Consumed() const override { return consumed_; }

  private:
    htsFile* file_ = nullptr;
    bcf_hdr_t* header_ = nullptr;
    bcf1_t* row_ = nullptr;
    kstring_t text_ = KS_INITIALIZE;
    bool headerDone_ = false;
    bool ended_ = false;
    std::uint64_t consumed_ = 0;
};

// A bgzip-compressed text (VCF.gz, GFF3.gz, BED.gz as pipelines write them) through htslib,
// whose inflater is markedly faster than zlib's and decompresses blocks on a thread of its own.
class BgzfDecoder : public Decoder {
  public:
    explicit BgzfDecoder(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw CannotOpenFile(path, SystemReason(errno));
        file_ = bgzf_dopen(fd, "r");
        if (file_ == nullptr) {
            ::close(fd);
            throw CannotOpenFile(path, "Not a readable bgzip-compressed file");
        }
        // bgzip ends every file with an empty block: without it the file was cut short.
        if (bgzf_check_EOF(file_) == 0) {
            bgzf_close(file_);
            throw CannotOpenFile(path,
                                 "The compressed file ends early (its last block is "
                                 "missing: it was cut short)");
        }
        // Decompression on a thread of its own, beside the conversion. Not for small files,
        // where it gains nothing (and htslib 1.16 loses a few bytes when a threaded read fails).
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size >= kThreadedBytes)
            bgzf_mt(file_, 1, 64);
    }
    ~BgzfDecoder() override { bgzf_close(file_); }
    BgzfDecoder(const BgzfDecoder&) = delete;
    BgzfDecoder& operator=(const BgzfDecoder&) = delete;

    bool Next(std::vector<char>& piece, std::size_t size) override {
        piece.resize(size);
        const ssize_t got = bgzf_read(file_, piece.data(), size);
        if (got < 0 || (got == 0 && file_->errcode != 0)) {
            // A cut block is told apart from a damaged one where htslib says which.
            throw Error(file_->errcode & BGZF_ERR_IO ? "The compressed file ends early"
                                                     : "Not a valid gzip file: a damaged block");
        }
        piece.resize(static_cast<std::size_t>(got));
        consumed_ = static_cast<std::uint64_t>(bgzf_tell(file_)) >> 16;
        return got > 0;
    }

    std::uint64_t Consumed() const override { return consumed_; }

  private:
    BGZF* file_ = nullptr;
    std::uint64_t consumed_ = 0;
};

// Whether the gzip-compressed file's content starts with prefix: the first member is inflated
// only as far as needed, so a file cut short after its first bytes is still told by them.
bool DecompressedStartsWith(int fd, std::string_view prefix) {
    unsigned char in[4096];
    const ssize_t got = ::pread(fd, in, sizeof in, 0);
    if (got <= 0)
        return false;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return false;
    char out[8] = {};
    z.next_in = in;
    z.avail_in = static_cast<uInt>(got);
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(prefix.size());
    inflate(&z, Z_SYNC_FLUSH);
    const std::size_t made = prefix.size() - z.avail_out;
    inflateEnd(&z);
    return made == prefix.size() && std::string_view(out, made) == prefix;
}

}  // namespace

BinaryKind BinaryKindOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return BinaryKind::None;
    struct stat st {};
    unsigned char head[4] = {0, 0, 0, 0};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool read = regular && ::pread(fd, head, 4, 0) == 4;
    unsigned char extra[14] = {};
    const bool bgzf = read && head[0] == 0x1f && head[1] == 0x8b && (head[3] & 4) != 0 &&
                      ::pread(fd, extra, sizeof extra, 0) == sizeof extra && extra[12] == 'B' &&
                      extra[13] == 'C';
    const bool bgzfBcf =
        read && head[0] == 0x1f && head[1] == 0x8b && DecompressedStartsWith(fd, "BCF");
    const bool bgzfBam = bgzf && !bgzfBcf && DecompressedStartsWith(fd, "BAM");
    ::close(fd);
    if (!read)
        return BinaryKind::None;
    const std::uint32_t magic = std::uint32_t{head[0]} | std::uint32_t{head[1]} << 8 |
                                std::uint32_t{head[2]} << 16 | std::uint32_t{head[3]} << 24;
    if (magic == kBigWigMagic)
        return BinaryKind::BigWig;
    if (magic == kBigBedMagic)
        return BinaryKind::BigBed;
    if (std::memcmp(head, "BCF", 3) == 0)
        return BinaryKind::Bcf;
    if (bgzfBcf)
        return BinaryKind::Bcf;
    // A gzip member with the BGZF extra field ("BC") is read through htslib; a BAM is left to
    // the alignments' reader, which reads it through htslib as alignments.
    if (bgzf && !bgzfBam)
        return BinaryKind::Bgzf;
    return BinaryKind::None;
}

const char* BinaryKindName(BinaryKind kind) {
    switch (kind) {
        case BinaryKind::BigWig:
            return "bigWig";
        case BinaryKind::BigBed:
            return "bigBed";
        case BinaryKind::Bcf:
            return "BCF";
        case BinaryKind::Bgzf:
            return "bgzip";
        case BinaryKind::None:
            break;
    }
    return "text";
}

std::unique_ptr<Decoder> OpenDecoder(BinaryKind kind, const std::string& path) {
    if (kind == BinaryKind::Bcf)
        return std::make_unique<BcfDecoder>(path);
    if (kind == BinaryKind::Bgzf)
        return std::make_unique<BgzfDecoder>(path);
    return std::make_unique<BigDecoder>(kind, path);
}

}  // namespace corvane::import::detail
