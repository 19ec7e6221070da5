/*
 * Checks a big file's fixed header, zoom headers and chromosome tree through bounded positional
 * reads, and returns an empty string when everything holds or a reason for the user at the first
 * problem. CheckBigFileStructure reads the 64-byte header, checks its offsets and zoom headers,
 * then reads the tree header. It must set the TreeWalk's keySize, itemCount and cleared seenIds
 * before walking from the root, because Node sizes items by keySize and indexes seenIds.
 */
#include "import/big_file_check.h"

#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

namespace corvane::import::detail {

namespace {

constexpr std::uint32_t kChromTreeMagic = 0x78CA8C91;
constexpr std::uint64_t kHeaderBytes = 64;
constexpr std::uint64_t kZoomHeaderBytes = 24;
constexpr std::uint64_t kTreeHeaderBytes = 32;
// Bounds Node's recursion so that a long chain of distinct interior nodes cannot exhaust the
// stack; seenNodes only stops a node from being met again.
constexpr int kMaxDepth = 64;

// Reads little-endian numbers from the file at given offsets; false once a read falls short.
class Reader {
  public:
    Reader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    // Testing at > size_ first keeps size_ - at from wrapping, so at + n is never computed: with
    // size 100, at 96 and n 8 it fails because 8 > 4. pread can return short, so it loops; a zero
    // or negative return gives false.
    bool Bytes(std::uint64_t at, void* out, std::size_t n) const {
        if (at > size_ || n > size_ - at)
            return false;
        auto* p = static_cast<char*>(out);
        std::size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(at + done));
            if (r <= 0)
                return false;
            done += static_cast<std::size_t>(r);
        }
        return true;
    }
    template <typename T>
    static T At(const unsigned char* bytes) {
        T v = 0;
        for (std::size_t i = sizeof(T); i-- > 0;)
            v = static_cast<T>((v << 8) | bytes[i]);
        return v;
    }
    std::uint64_t Size() const { return size_; }

  private:
    int fd_;
    std::uint64_t size_;
};

struct TreeWalk {
    explicit TreeWalk(const Reader& reader) : file(reader) {}
    const Reader& file;
    std::uint32_t keySize = 0;
    std::uint64_t itemCount = 0;
    std::vector<bool> seenIds;
    // A node offset met a second time is rejected, whether it comes from a cycle or from two
    // parents.
    std::set<std::uint64_t> seenNodes;
    std::uint64_t leaves = 0;

    std::string Node(std::uint64_t at, int depth) {
        if (depth > kMaxDepth)
            return "its chromosome tree is deeper than 64 levels";
        if (!seenNodes.insert(at).second)
            return "its chromosome tree meets a node twice";
        unsigned char head[4];
        if (!file.Bytes(at, head, sizeof head))
            return "a node of its chromosome tree lies past the file's end";
        // A nonzero first byte marks a leaf, and bytes 2 and 3 hold the item count, so one read
        // covers at most 65535 items of keySize plus 8 bytes.
        const bool leaf = head[0] != 0;
        const auto count = Reader::At<std::uint16_t>(head + 2);
        const std::uint64_t itemBytes = std::uint64_t{keySize} + 8;
        std::vector<unsigned char> items(static_cast<std::size_t>(itemBytes * count));
        if (!items.empty() && !file.Bytes(at + 4, items.data(), items.size()))
            return "a node of its chromosome tree lies past the file's end";
        for (std::uint32_t i = 0; i < count; ++i) {
            // Each item's key is skipped. A leaf's value starts with a 4-byte chromosome index; an
            // interior item's value is an 8-byte child offset, which Bytes bounds-checks when that
            // child is read.
            const unsigned char* item = items.data() + itemBytes * i + keySize;
            if (leaf) {
                const auto id = Reader::At<std::uint32_t>(item);
                // The range test comes first, so seenIds is never indexed at or past itemCount.
                if (id >= itemCount || seenIds[id])
                    return "its chromosome tree names chromosome index " + std::to_string(id) +
                           (id >= itemCount
                                ? ", beyond its " + std::to_string(itemCount) + " chromosomes"
                                : " twice");
                seenIds[id] = true;
                ++leaves;
            } else {
                const auto child = Reader::At<std::uint64_t>(item);
                if (std::string problem = Node(child, depth + 1); !problem.empty())
                    return problem;
            }
        }
        return {};
    }
};

}  // namespace

std::string CheckBigFileStructure(int fd, std::uint64_t size) {
    const Reader file(fd, size);
    unsigned char h[kHeaderBytes];
    if (!file.Bytes(0, h, sizeof h))
        return "its header is cut short";
    const auto zoomLevels = Reader::At<std::uint16_t>(h + 6);
    const auto chromTree = Reader::At<std::uint64_t>(h + 8);
    const auto fullData = Reader::At<std::uint64_t>(h + 16);
    const auto fullIndex = Reader::At<std::uint64_t>(h + 24);
    const auto autoSql = Reader::At<std::uint64_t>(h + 36);
    const auto totalSummary = Reader::At<std::uint64_t>(h + 44);
    const auto extension = Reader::At<std::uint64_t>(h + 56);
    for (const std::uint64_t offset : {chromTree, fullData, fullIndex})
        if (offset < kHeaderBytes || offset >= size)
            return "its header points past the file's end";
    for (const std::uint64_t offset : {autoSql, totalSummary, extension})
        if (offset >= size)
            return "its header points past the file's end";
    if (zoomLevels > 255)
        return "its header claims " + std::to_string(zoomLevels) + " zoom levels";
    std::vector<unsigned char> zooms(static_cast<std::size_t>(kZoomHeaderBytes * zoomLevels));
    if (!zooms.empty() && !file.Bytes(kHeaderBytes, zooms.data(), zooms.size()))
        return "its zoom headers are cut short";
    for (std::uint16_t z = 0; z < zoomLevels; ++z) {
        const unsigned char* zoom = zooms.data() + kZoomHeaderBytes * z;
        // Only the two offsets at bytes 8 and 16 of each 24-byte zoom header are checked.
        if (Reader::At<std::uint64_t>(zoom + 8) >= size ||
            Reader::At<std::uint64_t>(zoom + 16) >= size)
            return "a zoom header points past the file's end";
    }

    unsigned char t[kTreeHeaderBytes];
    if (!file.Bytes(chromTree, t, sizeof t))
        return "its chromosome tree is cut short";
    if (Reader::At<std::uint32_t>(t) != kChromTreeMagic)
        return "its chromosome tree's magic number does not match";
    TreeWalk walk(file);
    walk.keySize = Reader::At<std::uint32_t>(t + 8);
    const auto valueSize = Reader::At<std::uint32_t>(t + 12);
    walk.itemCount = Reader::At<std::uint64_t>(t + 16);
    // Node lays out every item as keySize plus 8 bytes, which matches only 8-byte values; a
    // keySize of at most 255 bounds each node's read.
    if (walk.keySize == 0 || walk.keySize > 255 || valueSize != 8)
        return "its chromosome tree's key or value size is not one a file has";
    // Each chromosome takes at least its key and 8 bytes in the file.
    if (walk.itemCount == 0 || walk.itemCount > size / (walk.keySize + 8))
        return "its chromosome tree claims " + std::to_string(walk.itemCount) + " chromosomes";
    // Sized only after the bound above: a 1000-byte file with 5-byte keys allows at most 1000 / 13
    // = 76 entries.
    walk.seenIds.assign(static_cast<std::size_t>(walk.itemCount), false);
    if (std::string problem = walk.Node(chromTree + kTreeHeaderBytes, 0); !problem.empty())
        return problem;
    // Node never counts an index twice, so equality means each index was named exactly once; fewer
    // leaves means some chromosome is absent from the tree.
    if (walk.leaves != walk.itemCount)
        return "its chromosome tree holds " + std::to_string(walk.leaves) + " of its " +
               std::to_string(walk.itemCount) + " chromosomes";
    return {};
}

}  // namespace corvane::import::detail
