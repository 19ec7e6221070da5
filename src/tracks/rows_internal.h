#pragma once
// The hot loop of the track readers: one pass over a whole file that splits it into lines and
// every line into its TAB-separated fields at the same time, without copying or allocating.
//
// Lines end at CR LF, LF or CR, exactly as text::ForEachLine splits them (a last line without a
// line end counts; a final line end adds no empty line). Fields follow text::ForEachField with
// the TAB set: a run of TABs separates like one and TABs at either end are ignored, so no field
// is empty. Blanks are part of a field.
//
// The splitting looks only at the three bytes that end a field (TAB, LF, CR): SpecialBytes finds
// them 64 bytes at a time as a bit mask (SSE2 where available, a byte loop elsewhere), so the
// work per line is a few instructions per field instead of a test per byte.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::tracks {

// The offsets of the TABs, LFs and CRs of a text, in order. The state is two words that callers
// copy into locals for the length of a loop (Take), so that the compiler can keep them in
// registers while the loop writes field views to memory.
class SpecialBytes {
  public:
    static constexpr std::size_t kBlock = 64;

    explicit SpecialBytes(std::string_view text) : data_(text.data()), size_(text.size()) {
        mask_ = BlockMask(data_, size_, 0);
    }

    // A cursor over the same text; Give it back when done.
    struct Cursor {
        const char* data;
        std::size_t size;
        std::size_t block;   // offset of the block that mask describes
        std::uint64_t mask;  // the special bytes of that block not yet visited

        // The offset of the next TAB, LF or CR; size when none is left.
        [[gnu::always_inline]] std::size_t Next() {
            while (mask == 0) {
                if (size - block <= kBlock) {
                    block = size;
                    return size;
                }
                block += kBlock;
                mask = BlockMask(data, size, block);
            }
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(mask));
            mask &= mask - 1;
            return at;
        }
    };
    Cursor Take() const { return Cursor{data_, size_, block_, mask_}; }
    void Give(const Cursor& c) {
        block_ = c.block;
        mask_ = c.mask;
    }

    // Bit i set when p[i] (0 <= i < 64) is a TAB, LF or CR. p must have 64 readable bytes.
    static std::uint64_t Mask(const char* p) {
#if defined(__SSE2__)
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        std::uint64_t m = 0;
        for (std::size_t k = 0; k < kBlock; k += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            const __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(x, tab), _mm_cmpeq_epi8(x, lf)), _mm_cmpeq_epi8(x, cr));
            m |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(hit))} << k;
        }
        return m;
#else
        std::uint64_t m = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            if (p[k] == '\t' || p[k] == '\n' || p[k] == '\r')
                m |= std::uint64_t{1} << k;
        }
        return m;
#endif
    }

    // The mask of the block at offset block; a last, short block is read from a zero-padded copy
    // (a NUL is no special byte), so nothing past the text is touched. Kept out of line: it runs
    // once per block, and inlined copies let the compiler warn about blocks it cannot rule out.
    [[gnu::noinline]] static std::uint64_t BlockMask(const char* data, std::size_t size,
                                                     std::size_t block) {
        const std::size_t left = size - block;
        if (left >= kBlock)
            return Mask(data + block);
        char tail[kBlock] = {};
        if (left > 0)
            std::memcpy(tail, data + block, left);
        return Mask(tail);
    }

    // The TABs of the block at offset block, as BlockMask finds all three.
    [[gnu::noinline]] static std::uint64_t BlockTabs(const char* data, std::size_t size,
                                                     std::size_t block) {
        const std::size_t left = size - block;
        char tail[kBlock] = {};
        const char* p = data + block;
        if (left < kBlock) {
            if (left > 0)
                std::memcpy(tail, data + block, left);
            p = tail;
        }
#if defined(__SSE2__)
        const __m128i tab = _mm_set1_epi8('\t');
        std::uint64_t m = 0;
        for (std::size_t k = 0; k < kBlock; k += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            m |=
                std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, tab)))}
                << k;
        }
        return m;
#else
        std::uint64_t m = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            if (p[k] == '\t')
                m |= std::uint64_t{1} << k;
        }
        return m;
#endif
    }

  private:
    const char* data_;
    std::size_t size_;
    std::size_t block_ = 0;
    std::uint64_t mask_ = 0;
};

// One line and its fields.
struct TabRow {
    // Fields 1..7 are kept; the readers use no later one but the last.
    static constexpr int kKept = 7;
    std::string_view line;
    int count = 0;                              // number of fields
    std::array<std::string_view, kKept> field;  // field[i] is field i + 1 when i < count
    std::string_view last;                      // field number count; empty when count == 0

    std::string_view Field(int n) const {  // 1-based; empty when absent or beyond kKept
        return n >= 1 && n <= count && n <= kKept ? field[static_cast<std::size_t>(n - 1)]
                                                  : std::string_view();
    }
};

class RowScanner {
  public:
    explicit RowScanner(std::string_view text)
        : data_(text.data()), size_(text.size()), specials_(text) {}

    // Reads the next line into row; false after the last line. Always inlined: it is the body of
    // every reader's loop.
    [[gnu::always_inline]] bool Next(TabRow& row) {
        std::size_t p = p_;
        if (p >= size_)
            return false;
        const char* const data = data_;
        const std::size_t size = size_;
        SpecialBytes::Cursor specials = specials_.Take();
        const std::size_t lineStart = p;
        int count = 0;
        std::size_t lastStart = p;
        std::size_t lastEnd = p;
        std::size_t s;
        // Every special byte at or after p is visited in order: a TAB ends a field (or adds to a
        // run), LF or CR ends the line.
        while (true) {
            s = specials.Next();
            if (s > p) {
                lastStart = p;
                lastEnd = s;
                if (count < TabRow::kKept)
                    row.field[static_cast<std::size_t>(count)] = std::string_view(data + p, s - p);
                ++count;
            }
            if (s >= size || data[s] != '\t')
                break;
            p = s + 1;
        }
        row.line = std::string_view(data + lineStart, s - lineStart);
        row.count = count;
        row.last = std::string_view(data + lastStart, lastEnd - lastStart);
        if (s < size && data[s] == '\r' && s + 1 < size && data[s + 1] == '\n') {
            specials.Next();  // the LF of the CR LF
            ++s;
        }
        specials_.Give(specials);
        p_ = s + 1;
        return true;
    }

  private:
    const char* data_;
    std::size_t size_;
    std::size_t p_ = 0;  // start of the next line
    SpecialBytes specials_;
};

// Lines and only the last field of each, for a pass that needs nothing else. Splits exactly as
// RowScanner does, but visits only the line ends: the last field is found back from the line's
// end through the TAB bits of the block it ends in (byte by byte in the rare case that the
// field reaches back into an earlier block).
class LastFieldScanner {
  public:
    static constexpr std::size_t kBlock = SpecialBytes::kBlock;

    explicit LastFieldScanner(std::string_view text) : data_(text.data()), size_(text.size()) {
        Load();
    }

    [[gnu::always_inline]] bool Next(std::string_view& line, std::string_view& last) {
        const std::size_t start = p_;
        if (start >= size_)
            return false;
        std::size_t e = NextEnd();
        line = std::string_view(data_ + start, e - start);
        std::size_t q = e;
        while (q > start && data_[q - 1] == '\t')
            --q;
        // The last TAB before q: from the block's TAB bits when q lies inside the block whose
        // ends are being visited, else byte by byte.
        std::size_t f = q;
        if (e < size_ && q > block_) {
            const std::size_t within = q - block_;  // 1..64
            const std::uint64_t below =
                tabs_ & (within == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << within) - 1);
            if (below != 0) {
                const std::size_t t =
                    block_ + kBlock - 1 - static_cast<std::size_t>(std::countl_zero(below));
                f = t >= start ? t + 1 : start;
            } else {
                f = block_ > start ? block_ : start;
            }
        }
        while (f > start && data_[f - 1] != '\t')
            --f;
        last = std::string_view(data_ + f, q - f);
        if (e < size_ && data_[e] == '\r' && e + 1 < size_ && data_[e + 1] == '\n') {
            NextEnd();  // the LF of the CR LF
            ++e;
        }
        p_ = e + 1;
        return true;
    }

  private:
    // The offset of the next LF or CR; size_ when none is left.
    [[gnu::always_inline]] std::size_t NextEnd() {
        while (ends_ == 0) {
            if (size_ - block_ <= kBlock) {
                block_ = size_;
                tabs_ = 0;
                return size_;
            }
            block_ += kBlock;
            Load();
        }
        const std::size_t at = block_ + static_cast<std::size_t>(std::countr_zero(ends_));
        ends_ &= ends_ - 1;
        return at;
    }
    void Load() {
        const std::uint64_t all = SpecialBytes::BlockMask(data_, size_, block_);
        tabs_ = SpecialBytes::BlockTabs(data_, size_, block_);
        ends_ = all & ~tabs_;
    }

    const char* data_;
    std::size_t size_;
    std::size_t p_ = 0;
    std::size_t block_ = 0;   // offset of the block the masks describe
    std::uint64_t ends_ = 0;  // its LFs and CRs not yet visited
    std::uint64_t tabs_ = 0;  // its TABs
};

}  // namespace corvane::tracks
