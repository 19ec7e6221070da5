#pragma once
// Memory placement hints, and an allocator for large buffers that huge pages can back whole.

#include <cstddef>
#include <cstdint>
#include <new>

namespace corvane::platform {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size) with huge pages when
// they are first touched. A text or picture of many megabytes that is written once then costs a
// few hundred page faults instead of tens of thousands, which matters where first touches of
// fresh memory are slow (virtual machines). Only a hint: it changes no contents and is ignored
// where the kernel does not support it or the range holds no whole huge page.
void PreferHugePages(void* data, std::size_t size);

// Lets the heap of small allocations (the genome's thousands of lines, the menus) grow in
// steps of many megabytes advised as above, instead of page by page: start-up then touches
// fresh memory in huge pages. Called once, at the start of main. Only a hint, like the above.
void PreferHugePagesForHeap();

// The memory, in bytes, that the system can still give this process without swapping or
// killing anything: the kernel's estimate of available memory, lowered to what the process's
// control group still allows when it has a limit. A large number when neither can be read.
std::uint64_t AvailableMemory();

// Memory for size bytes; from size kHugePageBytes on it starts at a huge-page boundary and is
// advised as above, so that every page of it can be a huge page (an allocation from the heap
// starts anywhere, and its partial huge pages at both ends are faulted in 4 KiB pages, each
// fault as slow as zeroing two hundred pages where first touches go through a hypervisor).
// Release with DeallocateLarge and the same size.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
void* AllocateLarge(std::size_t size);
void DeallocateLarge(void* data, std::size_t size) noexcept;

// A standard allocator over AllocateLarge, for containers that may grow to megabytes.
template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { DeallocateLarge(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace corvane::platform
