#pragma once
// Alignments (BAM, CRAM, SAM) read through htslib, as the depth of their reads per base.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "import/chromosome_matcher.h"
#include "import/import.h"

namespace corvane::import::detail {

// Bam, Cram or Sam when the file's first bytes are those of one (as htslib tells them); Unknown
// otherwise, also for a file that cannot be read.
Format AlignmentFormatOf(const std::string& path);

// The depth per base of one reference sequence's reads, which come ordered by their start, as
// runs of equal depth. Memory holds a ring of depth changes as long as the longest read's span
// (from its start to its end on the reference), not the sequence: a position is final once a
// read starts after it, and goes out then. The ring grows up to kMaxRing positions; the changes
// of a read reaching farther (a skip of many megabases in a damaged file) are kept apart, one
// entry each, until the ring reaches them.
class DepthRuns {
  public:
    static constexpr std::size_t kMaxRing = std::size_t{1} << 22;
    // A run: 0-based first and last (inclusive) and its depth, never 0.
    using Sink = std::function<void(std::int64_t first, std::int64_t last, std::int32_t depth)>;
    explicit DepthRuns(Sink sink);
    // Only positions clipFirst..clipLast (0-based, inclusive) are given out.
    void Clip(std::int64_t clipFirst, std::int64_t clipLast) {
        clipFirst_ = clipFirst;
        clipLast_ = clipLast;
    }
    // A read at the 0-based position pos with its CIGAR (htslib's packed operations, 32 bits
    // each, read without a claim on their alignment): its aligned bases (M, =, X) count;
    // deletions and skipped reference (N) move along without counting. pos is not before the
    // last read's.
    void Add(std::int64_t pos, const void* cigar, std::uint32_t operations);
    // Gives out every run left (at the sequence's end) and starts again at position 0.
    void Finish();
    std::size_t RingSize() const { return ring_.size(); }

  private:
    void FlushBefore(std::int64_t pos);  // positions before pos are final
    void Change(std::int64_t pos, std::int32_t delta);
    void Emit(std::int64_t first, std::int64_t last, std::int32_t depth);
    void Grow(std::int64_t span);
    void PullFar();  // moves the far changes the ring now reaches into it
    Sink sink_;
    std::vector<std::int32_t> ring_;  // depth changes at positions base_.. (index & mask_)
    std::size_t mask_ = 0;
    std::map<std::int64_t, std::int32_t> far_;  // changes beyond the ring's reach
    std::int64_t base_ = 0;                     // the first position not yet final
    std::int64_t lastChange_ = -1;              // the last position holding a change; none beyond
    std::int32_t depth_ = 0;                    // the depth before base_
    std::int64_t runStart_ = 0;                 // where the run of depth_ began
    std::int64_t clipFirst_ = 0;
    std::int64_t clipLast_ = INT64_MAX;
};

// What reading alignments found beside the runs.
struct AlignmentCounts {
    std::uint64_t reads = 0;    // counted into the depth
    std::uint64_t leftOut = 0;  // left out by the filters
    std::uint64_t malformed = 0;
    // Reads (that the filters keep) on each reference sequence that matched no chromosome.
    std::vector<std::pair<std::string, std::uint64_t>> unknown;
};

// Where the alignments are read from and what they are checked against.
struct AlignmentSource {
    std::string path;
    Format format = Format::Bam;
    std::string programFolder;  // for a CRAM's reference: the genome's sequences
    std::string workParent;     // where a CRAM's reference is put while it is read
};

// Reads every alignment of source (or only options.region's) and gives out the depth runs of
// each chromosome: sink(chromosome, first, last, depth) with 1-based inclusive positions, in the
// file's order. Throws corvane::Error naming the file and the reason for a file that cannot be
// read, is truncated or damaged, or is not sorted by position; a region without a usable index;
// a CRAM whose reference does not match the genome; Cancelled when the observer cancels.
using ChromosomeRunSink =
    std::function<void(int chromosome, std::int64_t first, std::int64_t last, std::int32_t depth)>;
void ReadAlignmentDepth(const AlignmentSource& source, const TrackOptions& options,
                        ChromosomeMatcher& matcher, Observer& observer, AlignmentCounts& counts,
                        const ChromosomeRunSink& sink);

}  // namespace corvane::import::detail
