#pragma once
// A check of a bigWig or bigBed file's header, zoom headers and chromosome tree before the
// library opens it. The library trusts what these parts claim (a chromosome's index in its list,
// the number of chromosomes it allocates for, the offsets it reads from), so a damaged file could
// make it write outside its arrays; a file that passes this check gives it only claims that hold.

#include <cstdint>
#include <string>

namespace corvane::import::detail {

// Empty when the parts the library reads at opening are whole and consistent: the header within
// the file, its offsets inside the file, at most 255 zoom levels with their headers in the file,
// the chromosome tree's magic number, key and value sizes, and its nodes (inside the file, at
// most 64 levels deep, each node met once) naming each chromosome index below the tree's item
// count exactly once. Otherwise what is wrong, for the user.
std::string CheckBigFileStructure(int fd, std::uint64_t size);

}  // namespace corvane::import::detail
