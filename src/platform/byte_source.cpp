/*
 * Opens a regular file or wraps a buffer as a ByteSource, then reads it at offsets. OpenFile
 * checks the descriptor with fstat and reads the first three bytes through ReadAt while base_ is
 * still 0. If they are a byte-order mark, it raises base_ and shrinks size_ so that offset 0 falls
 * after the mark. InMemory strips the mark from the view up front instead, so ReadAt's memory
 * branch never uses base_.
 */
#include "platform/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/byte_order_mark.h"
#include "platform/error.h"

namespace corvane::platform {

ByteSource ByteSource::OpenFile(const std::string& path) {
    // O_NONBLOCK: opening a FIFO without a writer must not hang; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw CannotOpenFile(path, SystemReason(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // errno is saved first, because close may overwrite it.
        const int err = errno;
        ::close(fd);
        throw CannotOpenFile(path, SystemReason(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw CannotOpenFile(path, "Not a regular file");
    }
    // A zero or negative st_size becomes 0, and it stays 0 after a mark is skipped; readers still
    // read such a file to its end.
    auto size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    ByteSource source(fd, {}, 0, size, path);
    char head[kUtf8ByteOrderMark.size()];
    const std::size_t got = source.ReadAt(0, head, sizeof head);
    if (StartsWithByteOrderMark(std::string_view(head, got))) {
        source.base_ = sizeof head;
        // The guard keeps size_ from wrapping when the file grew after fstat reported fewer than
        // three bytes. Example: a 10-byte file that starts with the mark gets base_ 3 and size_ 7.
        source.size_ = size >= sizeof head ? size - sizeof head : 0;
    }
    return source;
}

std::optional<FileIdentity> ByteSource::Identity() const {
    if (fd_ < 0)
        return std::nullopt;
    return IdentityOf(fd_);
}

ByteSource ByteSource::InMemory(std::string_view memory, std::string path) {
    memory = WithoutByteOrderMark(memory);
    return ByteSource(-1, memory, 0, memory.size(), std::move(path));
}

// other is left with fd_ -1 so that only the new source closes the file; memory_ is a view, so
// both see the same bytes.
ByteSource::ByteSource(ByteSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      memory_(other.memory_),
      base_(other.base_),
      size_(other.size_),
      path_(std::move(other.path_)) {}

ByteSource::~ByteSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t ByteSource::ReadAt(std::uint64_t offset, char* out, std::size_t n) const {
    if (fd_ < 0) {
        if (offset >= memory_.size())
            return 0;
        // The copy is clamped to the bytes left: with 5 bytes and offset 3, a request for 10
        // copies 2.
        const std::size_t k =
            std::min<std::size_t>(n, memory_.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, memory_.data() + offset, k);
        return k;
    }
    while (true) {
        // Adding base_ turns a text offset into a file offset. A short or zero result is returned
        // as it is, and an interrupted call is retried.
        const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset + base_));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw CannotOpenFile(path_, SystemReason(errno));
    }
}

}  // namespace corvane::platform
