#pragma once
// Memory placement hints.

#include <cstddef>

namespace corvane::platform {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size) with huge pages when
// they are first touched. A text or picture of many megabytes that is written once then costs a
// few hundred page faults instead of tens of thousands, which matters where first touches of
// fresh memory are slow (virtual machines). Only a hint: it changes no contents and is ignored
// where the kernel does not support it or the range holds no whole huge page.
void PreferHugePages(void* data, std::size_t size);

}  // namespace corvane::platform
