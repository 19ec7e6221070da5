#pragma once
// The byte layout shared by the writing and the reading of track records (record_internal.h): fixed
// values, and the encodings of numbers and texts. Private to record.cpp and record_decode.cpp.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace corvane::tracks::record::format {

inline constexpr char kClosing[8] = {'C', 'V', 'T', 'R', 'E', 'C', '0', '6'};
inline constexpr std::uint32_t kByteOrder = 0x01020304;
// More distinct names or colour texts than these make no record: the tables are held in memory
// and looked up at every draw.
inline constexpr std::size_t kMaxNames = std::size_t{1} << 20;
inline constexpr std::size_t kMaxTexts = std::size_t{1} << 16;

// ---- encoding ----------------------------------------------------------------------------------

inline void PutVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
template <typename T>
inline void PutRaw(std::string& out, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out.append(bytes, sizeof(T));
}
inline void PutLongDouble(std::string& out, long double v) {
    // Only the value's bytes are written, the padding is zero: equal values give equal bytes.
    char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v, std::numeric_limits<long double>::digits == 64 ? 10 : sizeof v);
    out.append(bytes, sizeof bytes);
}
inline void PutText(std::string& out, std::string_view text) {
    PutVarint(out, text.size());
    out.append(text);
}
inline std::uint64_t Zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
inline std::int64_t Unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
inline int WidthFor(std::uint64_t largest) {
    if (largest <= 0xFF)
        return 1;
    if (largest <= 0xFFFF)
        return 2;
    if (largest <= 0xFFFFFFFF)
        return 4;
    return 8;
}
inline void PutFixed(std::string& out, std::uint64_t v, int width) {
    char bytes[8];
    std::memcpy(bytes, &v, 8);  // little-endian host (checked by the directory's byte order)
    out.append(bytes, static_cast<std::size_t>(width));
}

// Reads what the Put functions wrote; every read fails cleanly at the end of the bytes.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    bool Varint(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_)
                return false;
            const auto b = static_cast<unsigned char>(*p_++);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }
    template <typename T>
    bool Raw(T& v) {
        if (static_cast<std::size_t>(end_ - p_) < sizeof(T))
            return false;
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return true;
    }
    bool LongDouble(long double& v) {
        if (static_cast<std::size_t>(end_ - p_) < sizeof(long double))
            return false;
        v = 0;
        std::memcpy(&v, p_, std::numeric_limits<long double>::digits == 64 ? 10 : sizeof v);
        p_ += sizeof(long double);
        return true;
    }
    bool Text(std::string& v) {
        std::uint64_t n;
        if (!Varint(n) || n > static_cast<std::uint64_t>(end_ - p_))
            return false;
        v.assign(p_, static_cast<std::size_t>(n));
        p_ += n;
        return true;
    }
    bool Skip(std::size_t n, const char*& at) {
        if (n > static_cast<std::size_t>(end_ - p_))
            return false;
        at = p_;
        p_ += n;
        return true;
    }
    bool AtEnd() const { return p_ == end_; }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }

  private:
    const char* p_;
    const char* end_;
};

}  // namespace corvane::tracks::record::format
