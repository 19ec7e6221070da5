// Alignments read through htslib and turned into runs of read depth.

#include "import/alignments.h"

#include <htslib/bgzf.h>
#include <htslib/cram.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/sam.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "import/cram_reference.h"
#include "import/input.h"
#include "import/track_convert.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::import::detail {

namespace {

// Largest end a counted read may reach. bam_endpos gives the 0-based end one past the last aligned
// base, which equals the 1-based last position, so a read passes only while its last base is at
// most 2147483647.
constexpr std::int64_t kMaxPosition = INT32_MAX;
// BAM files from this size on are decompressed on a thread of their own.
constexpr std::uint64_t kThreadedSize = std::uint64_t{16} << 20;
// Reads between two questions to the observer.
constexpr std::uint64_t kProgressReads = std::uint64_t{1} << 16;

// Deleters that let unique_ptr release each htslib object with the matching htslib call, so every
// early throw below still closes files and frees headers, records, indexes and iterators.
struct FileClose {
    void operator()(htsFile* f) const { hts_close(f); }
};
struct BgzfClose {
    void operator()(BGZF* f) const { bgzf_close(f); }
};
struct HeaderFree {
    void operator()(sam_hdr_t* h) const { sam_hdr_destroy(h); }
};
struct RecordFree {
    void operator()(bam1_t* b) const { bam_destroy1(b); }
};
struct IndexFree {
    void operator()(hts_idx_t* i) const { hts_idx_destroy(i); }
};
struct IteratorFree {
    void operator()(hts_itr_t* i) const { hts_itr_destroy(i); }
};

// The path as messages show it, in double quotes.
std::string Shown(const std::string& path) {
    return "\"" + MessagePath(path) + "\"";
}

// htslib's own messages go nowhere: every failure is told as an error of the import.
void QuietLibrary() {
    // A function-local static is initialised once, even when several threads arrive together, so
    // the log level is set a single time however often the entry points run.
    static const bool quiet = [] {
        hts_set_log_level(HTS_LOG_OFF);
        return true;
    }();
    (void)quiet;
}

// Size in bytes of a regular file. A failed stat or a pipe gives 0, which CheckBamHeader takes as
// a stream and which Progress receives as an unknown total.
std::uint64_t SizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
               ? static_cast<std::uint64_t>(st.st_size)
               : 0;
}

// Bytes of the file read so far.
std::uint64_t Consumed(htsFile* fp) {
    // CRAM keeps its underlying hFILE inside the CRAM descriptor, the other formats behind their
    // BGZF stream. htell there counts compressed bytes, the same unit as SizeOf, so progress
    // compares like with like.
    hFILE* h = fp->format.format == cram ? cram_fd_get_fp(fp->fp.cram) : fp->fp.bgzf->fp;
    const off_t at = h != nullptr ? htell(h) : 0;
    return at > 0 ? static_cast<std::uint64_t>(at) : 0;
}

// The index beside path, or an error that tells why there is none to use.
std::unique_ptr<hts_idx_t, IndexFree> LoadIndex(htsFile* fp, const std::string& path) {
    // htslib looks for the index beside path on its own. HTS_IDX_SILENT_FAIL keeps a missing index
    // from being reported, so the checks below can give the reason instead.
    std::unique_ptr<hts_idx_t, IndexFree> index(
        sam_index_load3(fp, path.c_str(), nullptr, HTS_IDX_SILENT_FAIL));
    if (index)
        return index;
    // Cuts the extension only when its dot comes after the last slash: "data/x.bam" becomes
    // "data/x", so "data/x.bai" is also tried, while a dot in a folder name is left alone.
    std::string stem = path;
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > stem.rfind('/'))
        stem.resize(dot);
    // An index file that exists but did not load is called damaged or foreign. Only when none of
    // these names exists is the index called missing.
    for (const std::string& candidate :
         {path + ".bai", path + ".csi", path + ".crai", stem + ".bai", stem + ".csi"}) {
        if (platform::FileExists(candidate)) {
            throw Error("The index of " + Shown(path) + " (" + MessagePath(candidate) +
                        ") cannot be read: it is damaged or of another file");
        }
    }
    throw Error(Shown(path) +
                " has no index beside it (.bai, .csi or .crai), which reading one region needs");
}

// A BAM header's counts, checked against what a file of its size can hold before htslib
// reserves memory for what they claim: a damaged count would otherwise ask for gigabytes. A
// BGZF block holds at most 64 KiB and takes at least 28 bytes of the file.
void CheckBamHeader(const std::string& path, std::uint64_t size) {
    // Without a size there is nothing to bound the counts against.
    if (size == 0)
        return;  // a stream: read once, by htslib alone
    // Upper bound on the decompressed bytes: each 28 file bytes can hold at most one 64 KiB block.
    // A 280-byte file gives (10 + 1) * 65536 = 720896.
    const std::uint64_t most = (size / 28 + 1) * 65536;
    std::unique_ptr<BGZF, BgzfClose> in(bgzf_open(path.c_str(), "r"));
    if (!in)
        return;  // htslib's own opening tells
    // A BAM begins with four magic bytes and then the 32-bit length of its header text. The magic
    // is not checked here because the format has already been detected.
    char magic[4];
    std::int32_t text = 0;
    if (bgzf_read(in.get(), magic, 4) != 4 || bgzf_read(in.get(), &text, 4) != 4)
        return;
    const std::string damaged = Shown(path) + " has a damaged header: it claims ";
    // A negative length or one above the bound is refused before htslib allocates for it.
    if (text < 0 || static_cast<std::uint64_t>(text) > most)
        throw Error(damaged + std::to_string(text) +
                    " bytes of header text, more than the file holds");
    // Skips the header text in 64 KiB pieces. A short read ends the check quietly and leaves the
    // failure for sam_hdr_read to report.
    std::vector<char> skip(std::size_t{1} << 16);
    for (std::int64_t left = text; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 16));
        if (bgzf_read(in.get(), skip.data(), n) != static_cast<ssize_t>(n))
            return;
        left -= static_cast<std::int64_t>(n);
    }
    // Number of reference sequences. At 9 bytes each, the 720896-byte bound above allows at most
    // 80099 of them.
    std::int32_t references = 0;
    if (bgzf_read(in.get(), &references, 4) != 4)
        return;
    // Each reference sequence takes at least 9 bytes: its name's length, one character, its
    // length.
    if (references < 0 || static_cast<std::uint64_t>(references) * 9 > most) {
        throw Error(damaged + std::to_string(references) +
                    " reference sequences, more than the file holds");
    }
}

}  // namespace

// Detects the format from the file's first bytes without opening it as alignments. A file that
// cannot be opened, is not sequence data, or is another sequence format such as FASTA gives
// Unknown.
Format AlignmentFormatOf(const std::string& path) {
    QuietLibrary();
    // Closed abruptly because nothing was written, so there is nothing to flush.
    hFILE* h = hopen(path.c_str(), "r");
    if (h == nullptr)
        return Format::Unknown;
    htsFormat format{};
    const int detected = hts_detect_format2(h, path.c_str(), &format);
    hclose_abruptly(h);
    if (detected < 0 || format.category != sequence_data)
        return Format::Unknown;
    switch (format.format) {
        case bam:
            return Format::Bam;
        case cram:
            return Format::Cram;
        case sam:
            return Format::Sam;
        default:
            return Format::Unknown;
    }
}

}  // namespace corvane::import::detail

namespace corvane::import {

// True only for a seekable BAM or CRAM whose index loads. A stream, a SAM, or a file that does not
// open gives false.
bool HasAlignmentIndex(const std::string& path) {
    detail::QuietLibrary();
    if (detail::IsStream(path))
        return false;
    const std::unique_ptr<htsFile, detail::FileClose> fp(hts_open(path.c_str(), "r"));
    if (!fp || (fp->format.format != bam && fp->format.format != cram))
        return false;
    const std::unique_ptr<hts_idx_t, detail::IndexFree> index(
        sam_index_load3(fp.get(), path.c_str(), nullptr, HTS_IDX_SILENT_FAIL));
    return index != nullptr;
}

}  // namespace corvane::import

namespace corvane::import::detail {

// --- depth runs ---------------------------------------------------------------------------------

DepthRuns::DepthRuns(Sink sink) : sink_(std::move(sink)), ring_(std::size_t{1} << 16, 0) {
    // The ring's size is kept a power of two, so position & mask_ is the position modulo the size.
    mask_ = ring_.size() - 1;
}

// Narrows a run to the clip range and drops it when it is empty or has depth 0, so gaps between
// reads produce no rows.
void DepthRuns::Emit(std::int64_t first, std::int64_t last, std::int32_t depth) {
    first = std::max(first, clipFirst_);
    last = std::min(last, clipLast_);
    if (depth != 0 && first <= last)
        sink_(first, last, depth);
}

// Doubles the ring until it holds more than span positions, or until kMaxRing is reached. In that
// case the position stays too far and Change sends it to far_.
void DepthRuns::Grow(std::int64_t span) {
    std::size_t size = ring_.size();
    while (static_cast<std::int64_t>(size) <= span && size < kMaxRing)
        size *= 2;
    if (size == ring_.size())
        return;
    std::vector<std::int32_t> grown(size, 0);
    const std::size_t mask = size - 1;
    // Only positions from base_ up to the last change can hold nonzero cells. Each one moves to
    // its index under the new mask, then far changes that now fit are pulled in.
    const std::int64_t end =
        std::min(lastChange_ + 1, base_ + static_cast<std::int64_t>(ring_.size()));
    for (std::int64_t p = base_; p < end; ++p)
        grown[static_cast<std::size_t>(p) & mask] = ring_[static_cast<std::size_t>(p) & mask_];
    ring_ = std::move(grown);
    mask_ = mask;
    PullFar();
}

// Adds each far change whose position now falls below base_ plus the ring size into its ring cell.
// It stops at the first far change that is still beyond that reach.
void DepthRuns::PullFar() {
    const std::int64_t reach = base_ + static_cast<std::int64_t>(ring_.size());
    while (!far_.empty() && far_.begin()->first < reach) {
        ring_[static_cast<std::size_t>(far_.begin()->first) & mask_] += far_.begin()->second;
        far_.erase(far_.begin());
    }
}

// Records a depth step at pos: +1 where coverage starts and -1 one past where it ends. The ring is
// grown first when pos lies beyond it.
void DepthRuns::Change(std::int64_t pos, std::int32_t delta) {
    if (pos - base_ >= static_cast<std::int64_t>(ring_.size()))
        Grow(pos - base_);
    if (pos - base_ < static_cast<std::int64_t>(ring_.size()))
        ring_[static_cast<std::size_t>(pos) & mask_] += delta;
    else
        far_[pos] += delta;
    lastChange_ = std::max(lastChange_, pos);
}

// Emits every run that ends before pos. Walking the difference cells from base_, each nonzero cell
// closes the run so far and opens a new one. For a read at 100 with 50M, the cells are +1 at 100
// and -1 at 150: a depth-0 run is dropped, then run 100..149 at depth 1 goes out.
void DepthRuns::FlushBefore(std::int64_t pos) {
    if (pos <= base_)
        return;
    // Past the last change the depth is 0 and the ring empty: nothing to walk through.
    const std::int64_t stop = std::min(pos, lastChange_ + 1);
    std::int32_t* const ring = ring_.data();
    while (base_ < stop) {
        // The positions the ring holds now, with the far changes among them.
        PullFar();
        const std::int64_t end = std::min(stop, base_ + static_cast<std::int64_t>(ring_.size()));
        for (std::int64_t p = base_; p < end; ++p) {
            // Each cell is zeroed after use because it is reused for position p plus the ring
            // size.
            std::int32_t& change = ring[static_cast<std::size_t>(p) & mask_];
            if (change != 0) {
                Emit(runStart_, p - 1, depth_);
                depth_ += change;
                change = 0;
                runStart_ = p;
            }
        }
        base_ = end;
    }
    // Moves base_ to pos even past the last change: those positions held no steps.
    base_ = std::max(base_, pos);
}

// Flushing before pos is correct only because reads come sorted by position, so no later read can
// change a position below pos. The CIGAR is read with memcpy because the record's bytes need not
// be aligned for uint32.
void DepthRuns::Add(std::int64_t pos, const void* cigar, std::uint32_t operations) {
    FlushBefore(pos);
    std::int64_t at = pos;
    const auto* bytes = static_cast<const unsigned char*>(cigar);
    for (std::uint32_t i = 0; i < operations; ++i) {
        std::uint32_t operation = 0;
        std::memcpy(&operation, bytes + std::size_t{4} * i, 4);
        const std::int64_t length = bam_cigar_oplen(operation);
        // Only M, = and X add coverage. D and N move along the reference without covering it. The
        // other operations, such as I, S, H and P, take no reference bases.
        switch (bam_cigar_op(operation)) {
            case BAM_CMATCH:
            case BAM_CEQUAL:
            case BAM_CDIFF:
                if (length > 0) {
                    Change(at, 1);
                    Change(at + length, -1);
                }
                at += length;
                break;
            case BAM_CDEL:
            case BAM_CREF_SKIP:
                at += length;
                break;
            default:
                break;
        }
    }
}

// Every +1 has its -1, so after the last change the depth is back to 0. Resetting lets the next
// reference sequence start from position 0 with an empty ring.
void DepthRuns::Finish() {
    FlushBefore(lastChange_ + 1);
    // The depth is 0 again after the last change; the ring is empty.
    base_ = 0;
    lastChange_ = -1;
    depth_ = 0;
    runStart_ = 0;
}

// --- reading ------------------------------------------------------------------------------------

void ReadAlignmentDepth(const AlignmentSource& source, const TrackOptions& options,
                        ChromosomeMatcher& matcher, Observer& observer, AlignmentCounts& counts,
                        const ChromosomeRunSink& sink) {
    QuietLibrary();
    const std::string& path = source.path;
    // Cleared so that a failure which sets no errno is reported with EINVAL rather than a stale
    // reason.
    errno = 0;
    std::unique_ptr<htsFile, FileClose> fp(hts_open(path.c_str(), "r"));
    if (!fp)
        throw CannotOpenFile(path, SystemReason(errno != 0 ? errno : EINVAL));
    const htsExactFormat exact = fp->format.format;
    if (fp->format.category != sequence_data || (exact != bam && exact != cram && exact != sam))
        throw Error(Shown(path) + " holds no alignments (BAM, CRAM or SAM)");
    const std::uint64_t size = SizeOf(path);
    // Runs before sam_hdr_read so that an impossible count fails before htslib reserves memory for
    // it.
    if (exact == bam)
        CheckBamHeader(path, size);
    std::unique_ptr<sam_hdr_t, HeaderFree> header(sam_hdr_read(fp.get()));
    if (!header)
        throw Error(Shown(path) + " has a header that cannot be read: it is damaged or no " +
                    std::string(exact == cram  ? "CRAM"
                                : exact == bam ? "BAM"
                                               : "SAM"));
    // Only the answer 0, an end-of-file marker that is missing, stops the import. Other answers,
    // such as input that cannot be checked, let reading go on.
    if (hts_check_EOF(fp.get()) == 0)
        throw Error(Shown(path) + " is truncated: it lacks the end-of-file block written last");

    // Each reference sequence's chromosome, and for a region the one to read.
    const int targets = sam_hdr_nref(header.get());
    // Index t is the matcher's chromosome for reference sequence t, or -1 when the genome has
    // none. The max guards against a negative count.
    std::vector<int> chromosomeOf(static_cast<std::size_t>(std::max(targets, 0)), -1);
    for (int t = 0; t < targets; ++t)
        chromosomeOf[static_cast<std::size_t>(t)] =
            matcher.Match(sam_hdr_tid2name(header.get(), t));
    const bool region = !options.region.chromosome.empty();
    int regionTarget = -1;
    if (region) {
        const int chromosome = matcher.Match(options.region.chromosome);
        if (chromosome < 0)
            throw Error("The genome has no chromosome " + options.region.chromosome);
        // The first reference that maps to the region's chromosome is read. When there is none,
        // nothing is read and no rows are produced.
        const auto it = std::find(chromosomeOf.begin(), chromosomeOf.end(), chromosome);
        if (it == chromosomeOf.end())
            return;  // no read lies there
        regionTarget = static_cast<int>(it - chromosomeOf.begin());
    }

    // A CRAM is decoded against the genome's own sequences.
    std::optional<CramReference> reference;
    // Only references that map to the genome, and for a region only its own reference, are handed
    // to CramReference. Their M5 checksums are lower-cased to one spelling.
    if (exact == cram) {
        std::vector<CramTarget> used;
        for (int t = 0; t < targets; ++t) {
            const int c = chromosomeOf[static_cast<std::size_t>(t)];
            if (c < 0 || (region && t != regionTarget))
                continue;
            CramTarget target;
            target.name = sam_hdr_tid2name(header.get(), t);
            target.length = sam_hdr_tid2len(header.get(), t);
            kstring_t md5 = KS_INITIALIZE;
            if (sam_hdr_find_tag_id(header.get(), "SQ", "SN", target.name.c_str(), "M5", &md5) == 0)
                target.md5.assign(md5.s, md5.l);
            ks_free(&md5);
            std::transform(target.md5.begin(), target.md5.end(), target.md5.begin(),
                           [](char ch) { return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch; });
            target.chromosome = matcher.Name(c);
            used.push_back(std::move(target));
        }
        reference.emplace(path, source.programFolder, source.workParent, used);
        if (hts_set_fai_filename(fp.get(), reference->Fasta().c_str()) != 0)
            throw Error(Shown(path) + " cannot be given the genome's sequences as its reference");
        // The depth needs neither bases nor qualities: what is not decoded needs no reference.
        hts_set_opt(fp.get(), CRAM_OPT_REQUIRED_FIELDS,
                    SAM_QNAME | SAM_FLAG | SAM_RNAME | SAM_POS | SAM_MAPQ | SAM_CIGAR);
    } else if (exact == bam && size >= kThreadedSize) {
        // Decompression on a second thread, beside the counting on this one. Not for small
        // files, where it gains nothing (and htslib 1.16 loses a few bytes when a threaded
        // read fails).
        hts_set_threads(fp.get(), 1);
    }

    // Region ends are turned into 0-based inclusive values. For 1000-2000 this gives 999..1999,
    // queried as [999, 2000). With no end given and a length of 5000, the end is 4999.
    std::unique_ptr<hts_idx_t, IndexFree> index;
    std::unique_ptr<hts_itr_t, IteratorFree> iterator;
    std::int64_t clipFirst = 0;
    std::int64_t clipLast = INT64_MAX;
    if (region) {
        if (exact == sam)
            throw Error("Reading one region needs a BAM or CRAM with its index, not SAM");
        index = LoadIndex(fp.get(), path);
        const std::int64_t length = sam_hdr_tid2len(header.get(), regionTarget);
        clipFirst = std::max<std::int64_t>(options.region.first, 1) - 1;
        clipLast = options.region.last > 0 ? options.region.last - 1
                                           : std::max<std::int64_t>(length, 1) - 1;
        if (clipLast < clipFirst)
            throw Error("The region " + options.region.chromosome + ":" +
                        std::to_string(clipFirst + 1) + "-" + std::to_string(clipLast + 1) +
                        " ends before it begins");
        iterator.reset(sam_itr_queryi(index.get(), regionTarget, clipFirst, clipLast + 1));
        if (!iterator)
            throw Error("The index of " + Shown(path) + " cannot be used: it is damaged");
    }

    // The sink reads this by reference. runs.Finish must therefore flush before it is changed, so
    // that the last runs of a reference go to the right chromosome.
    int chromosome = -1;  // of the reads being counted
    // Runs arrive 0-based and inclusive and leave 1-based.
    DepthRuns runs([&](std::int64_t first, std::int64_t last, std::int32_t depth) {
        sink(chromosome, first + 1, last + 1, depth);
    });
    runs.Clip(clipFirst, clipLast);
    std::vector<std::uint64_t> unknown(chromosomeOf.size(), 0);
    // Catches two references that match the same chromosome. Their runs would otherwise be emitted
    // twice for it.
    std::vector<bool> chromosomeDone(matcher.Count(), false);
    const std::uint32_t excluded = BAM_FUNMAP | BAM_FQCFAIL |
                                   (options.keepSecondary ? 0u : BAM_FSECONDARY) |
                                   (options.keepDuplicates ? 0u : BAM_FDUP);
    std::unique_ptr<bam1_t, RecordFree> record(bam_init1());
    if (!record)
        throw std::bad_alloc();
    bam1_t* const b = record.get();
    std::int32_t lastTarget = -1;
    std::int64_t lastPos = -1;
    std::uint64_t number = 0;
    for (;;) {
        // With a region the index iterator yields only overlapping reads; otherwise the file is
        // read from start to end.
        const int got = iterator ? sam_itr_next(fp.get(), iterator.get(), b)
                                 : sam_read1(fp.get(), header.get(), b);
        // -1 is the normal end and anything lower is a read failure. A reference number beyond the
        // header is taken as damage as well.
        if (got < -1 || (got >= 0 && b->core.tid >= targets)) {
            std::string where = number == 0 ? std::string(" at its first read")
                                            : " after read " + std::to_string(number);
            if (lastTarget >= 0) {
                where += " (" + std::string(sam_hdr_tid2name(header.get(), lastTarget)) + ":" +
                         std::to_string(lastPos + 1) + ")";
            }
            throw Error(Shown(path) + " cannot be read" + where + ": it is truncated or damaged" +
                        (exact == cram ? ", or its reference is not the genome's sequence" : ""));
        }
        if (got == -1)
            break;
        ++number;
        // Every 65536 reads, the observer may cancel. It is given bytes consumed against the file
        // size, or 0 for a stream.
        if (number % kProgressReads == 0 && !observer.Progress(Consumed(fp.get()), size))
            throw Cancelled();
        const bam1_core_t& c = b->core;
        // Reads without a reference (tid -1) are exempt from the sort check, so unplaced reads may
        // follow the rest.
        if (c.tid >= 0) {
            if (c.tid < lastTarget || (c.tid == lastTarget && c.pos < lastPos)) {
                throw Error(Shown(path) + " is not sorted by position (read " +
                            std::to_string(number) + " lies before the one above it); sort it " +
                            "first, as samtools sort does");
            }
            if (c.tid != lastTarget) {
                // Flushes the previous reference while chromosome still names it.
                runs.Finish();
                chromosome = chromosomeOf[static_cast<std::size_t>(c.tid)];
                if (chromosome >= 0) {
                    if (chromosomeDone[static_cast<std::size_t>(chromosome)]) {
                        throw Error(Shown(path) + " names chromosome " + matcher.Name(chromosome) +
                                    " twice (its reference " +
                                    sam_hdr_tid2name(header.get(), c.tid) +
                                    " matches it too); rename one of them");
                    }
                    chromosomeDone[static_cast<std::size_t>(chromosome)] = true;
                }
            }
            lastTarget = c.tid;
            lastPos = c.pos;
        }
        // Filtered reads, and reads without a reference, count as left out but still took part in
        // the sort check above.
        if ((c.flag & excluded) != 0 || c.tid < 0 || c.qual < options.minMappingQuality) {
            ++counts.leftOut;
            continue;
        }
        if (chromosome < 0) {
            ++unknown[static_cast<std::size_t>(c.tid)];
            continue;
        }
        // Reads with no position, or running past kMaxPosition, are counted and reported, and the
        // import continues.
        if (c.pos < 0 || bam_endpos(b) > kMaxPosition) {
            ++counts.malformed;
            observer.Problem(LineProblem{path, number,
                                         "read " + std::string(bam_get_qname(b)) +
                                             (c.pos < 0 ? " is mapped but has no position"
                                                        : " reaches past position 2147483647")});
            continue;
        }
        ++counts.reads;
        // BAM stores the CIGAR right after the read name in data.
        runs.Add(c.pos, b->data + c.l_qname, c.n_cigar);
    }
    // Flushes the runs of the last reference read.
    runs.Finish();
    // Each reference with reads but no chromosome is reported once, by name, with its count.
    for (std::size_t t = 0; t < unknown.size(); ++t) {
        if (unknown[t] > 0)
            counts.unknown.emplace_back(sam_hdr_tid2name(header.get(), static_cast<int>(t)),
                                        unknown[t]);
    }
}

}  // namespace corvane::import::detail

namespace corvane::import::detail {

// Converts the alignments into rows of chromosome, span and depth, one row per run.
void TrackConverter::Alignments() {
    AlignmentSource source;
    source.path = source_;
    source.format = format_;
    source.programFolder = programFolder_;
    source.workParent = workParent_;
    AlignmentCounts counts;
    ReadAlignmentDepth(
        source, options_, matcher_, observer_, counts,
        [&](int chromosome, std::int64_t first, std::int64_t last, std::int32_t depth) {
            StartRow(chromosome, first, last);
            out_.Push('\t');
            out_.Integer(depth);
            // Depths are kept only when the caller asked for the values.
            if (collectValues_)
                values_.Add(depth);
            EndRow();
        });
    // A region without reads is a track without rows, not a failure: its header says so.
    if (!headerDone_ && !options_.region.chromosome.empty())
        Header();
    result_->reads = counts.reads;
    result_->readsLeftOut = counts.leftOut;
    // Added rather than assigned, so malformed counts already in the result are kept. Reads and
    // left-out reads are replaced.
    result_->malformed += counts.malformed;
    for (const auto& [name, reads] : counts.unknown)
        counts_.Unknown(name, reads);
}

}  // namespace corvane::import::detail
