#pragma once
// Helpers shared by the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::fuzz {

// The input split at the lines "%%%" into at most `parts` texts, so that seeds stay readable:
// "chr1=100\n%%%\nfg00001\tchr1\n" is two parts.
inline std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size,
                                           std::size_t parts) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> out;
    constexpr std::string_view kMark = "\n%%%\n";
    while (out.size() + 1 < parts) {
        const auto at = all.find(kMark);
        if (at == std::string_view::npos)
            break;
        out.emplace_back(all.substr(0, at));
        all.remove_prefix(at + kMark.size());
    }
    out.emplace_back(all);
    out.resize(parts);
    return out;
}

// Stops the run with a message: a difference between two ways that must agree.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace corvane::fuzz
