#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

namespace corvane::platform {

void PreferHugePages(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = kHugePageBytes;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void PreferHugePagesForHeap() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // Each growth of the heap takes this much beyond what it needs (and a trim keeps it).
    constexpr std::size_t kStep = std::size_t{32} << 20;
    if (::mallopt(M_TOP_PAD, static_cast<int>(kStep)) == 0)
        return;
    // Grow the heap once now, by an allocation larger than what is left of its top but below
    // the size that is mapped on its own, and advise the whole new top.
    void* probe = std::malloc(std::size_t{96} << 10);
    if (probe == nullptr)
        return;
    void* const top = ::sbrk(0);
    const auto from = reinterpret_cast<std::uintptr_t>(probe);
    const auto to = reinterpret_cast<std::uintptr_t>(top);
    if (top != reinterpret_cast<void*>(-1) && to > from)
        PreferHugePages(probe, to - from);
    std::free(probe);
#endif
}

namespace {

// Large sizes are rounded up to whole huge pages: the last one is then the allocation's own.
std::size_t LargeSize(std::size_t size) {
    return (size + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

// Blocks given back are kept for the next request of the same size, up to kKeptBytes in all:
// every redraw asks for the same few buffers again, and a kept block's pages are already there
// (the heap does not keep these: an aligned request of this size is mapped anew each time).
// A block larger than kKeptBytes (a whole-genome picture) always goes back to the system.
constexpr std::size_t kKeptBytes = std::size_t{64} << 20;
constexpr std::size_t kKeptBlocks = 4;

struct KeptBlock {
    void* data;
    std::size_t size;
};

class KeptBlocks {
  public:
    void* Take(std::size_t size) {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < count_; ++i) {
            if (blocks_[i].size == size) {
                void* data = blocks_[i].data;
                bytes_ -= size;
                blocks_[i] = blocks_[--count_];
                return data;
            }
        }
        return nullptr;
    }
    // Keeps the block, giving back the blocks kept longest when there is no room.
    void Keep(void* data, std::size_t size) {
        std::array<KeptBlock, kKeptBlocks> dropped{};
        std::size_t drops = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            while (count_ > 0 && (count_ == kKeptBlocks || bytes_ + size > kKeptBytes)) {
                dropped[drops++] = blocks_[0];
                bytes_ -= blocks_[0].size;
                for (std::size_t i = 1; i < count_; ++i)
                    blocks_[i - 1] = blocks_[i];
                --count_;
            }
            blocks_[count_++] = KeptBlock{data, size};
            bytes_ += size;
        }
        for (std::size_t i = 0; i < drops; ++i)
            Release(dropped[i].data);
    }
    static void Release(void* data) { ::operator delete (data, std::align_val_t{kHugePageBytes}); }

  private:
    std::mutex mutex_;
    std::array<KeptBlock, kKeptBlocks> blocks_{};
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

// Never destroyed: a thread may give a block back while the process exits.
KeptBlocks& Kept() {
    static auto* kept = new KeptBlocks;
    return *kept;
}

}  // namespace

void* AllocateLarge(std::size_t size) {
    if (size < kHugePageBytes)
        return ::operator new(size);
    const std::size_t whole = LargeSize(size);
    if (whole < size)
        throw std::bad_alloc();
    if (void* kept = Kept().Take(whole))
        return kept;
    void* data = ::operator new (whole, std::align_val_t{kHugePageBytes});
    PreferHugePages(data, whole);
    return data;
}

void DeallocateLarge(void* data, std::size_t size) noexcept {
    if (size < kHugePageBytes) {
        ::operator delete(data);
        return;
    }
    const std::size_t whole = LargeSize(size);
    if (whole <= kKeptBytes)
        Kept().Keep(data, whole);
    else
        KeptBlocks::Release(data);
}

}  // namespace corvane::platform

namespace corvane::platform {

namespace {

// The first number of a file, or nothing (a file that is missing, or holds "max").
std::optional<std::uint64_t> NumberIn(const std::string& path) {
    std::ifstream in(path);
    std::uint64_t v = 0;
    if (in >> v)
        return v;
    return std::nullopt;
}

}  // namespace

std::uint64_t AvailableMemory() {
    std::uint64_t available = std::numeric_limits<std::uint64_t>::max() / 2;
    {
        std::ifstream meminfo("/proc/meminfo");
        std::string key;
        std::uint64_t kib = 0;
        std::string unit;
        while (meminfo >> key >> kib) {
            std::getline(meminfo, unit);
            if (key == "MemAvailable:") {
                available = kib * 1024;
                break;
            }
        }
    }
    // A process in a control group with a memory limit (a container, a job on a cluster) is
    // killed at the limit, whatever the machine has.
    std::ifstream cgroup("/proc/self/cgroup");
    std::string line;
    while (std::getline(cgroup, line)) {
        std::optional<std::uint64_t> max;
        std::optional<std::uint64_t> current;
        const auto v1 = line.find(":memory:");
        if (line.rfind("0::", 0) == 0) {
            const std::string folder = "/sys/fs/cgroup" + line.substr(3);
            max = NumberIn(folder + "/memory.max");
            current = NumberIn(folder + "/memory.current");
        } else if (v1 != std::string::npos) {
            const std::string folder = "/sys/fs/cgroup/memory" + line.substr(v1 + 8);
            max = NumberIn(folder + "/memory.limit_in_bytes");
            current = NumberIn(folder + "/memory.usage_in_bytes");
        }
        if (max && current)
            available = std::min(available, *max > *current ? *max - *current : 0);
    }
    return available;
}

}  // namespace corvane::platform
