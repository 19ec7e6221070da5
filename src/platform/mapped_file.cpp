/*
 * Opens the path without blocking and accepts only a regular file. It maps the file read-only when
 * it reports a size, and otherwise, or when mapping fails, reads it into copy_. View then points
 * at whichever holds the bytes, and the destructor unmaps only a mapping.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"

namespace corvane::platform {

namespace {

// Closes the descriptor on every exit from the constructor, whether it returns or throws; a
// mapping stays valid after its descriptor is closed.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

MappedFile::MappedFile(const std::string& path) {
    // O_NONBLOCK: opening a FIFO without a writer must not hang; it is refused below.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0)
        throw CannotOpenFile(path, SystemReason(errno));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        throw CannotOpenFile(path, SystemReason(errno));
    if (!S_ISREG(st.st_mode))
        throw CannotOpenFile(path, "Not a regular file");
    if (st.st_size > 0) {
        mapSize_ = static_cast<std::size_t>(st.st_size);
        void* p = ::mmap(nullptr, mapSize_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.Get(), 0);
        if (p != MAP_FAILED) {
            map_ = p;
            ::madvise(map_, mapSize_, MADV_SEQUENTIAL);
            view_ = std::string_view(static_cast<const char*>(map_), mapSize_);
            return;
        }
        // The mapping failed, so mapSize_ is reset to keep the destructor from unmapping, and the
        // known size lets copy_ reserve once.
        mapSize_ = 0;
        copy_.reserve(static_cast<std::size_t>(st.st_size));
    }
    // Not mappable (or no size known): read it to its end.
    char buf[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
        // A size of 0 can still hide content, so only end of file stops the reading, and EINTR
        // retries.
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CannotOpenFile(path, SystemReason(errno));
        }
        copy_.append(buf, static_cast<std::size_t>(n));
    }
    view_ = copy_;
}

MappedFile::~MappedFile() {
    if (map_ != nullptr)
        ::munmap(map_, mapSize_);
}

}  // namespace corvane::platform
