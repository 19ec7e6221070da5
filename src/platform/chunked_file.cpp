/*
 * Opens a regular file for reading from start to end and hands it out in pieces whose size the
 * caller picks, using read(2). The constructor refuses anything but a regular file, records
 * st_size as a hint and advises the kernel of sequential access. Read then loops until the piece
 * is full or the file ends.
 */
#include "platform/chunked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"

namespace corvane::platform {

ChunkedFile::ChunkedFile(const std::string& path) : path_(path) {
    // O_NONBLOCK: opening a FIFO without a writer must not hang; it is refused below.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        throw CannotOpenFile(path, SystemReason(errno));
    struct stat st {};
    const int statResult = ::fstat(fd_, &st);
    // errno is saved here, before close can change it.
    const int err = errno;
    if (statResult != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw CannotOpenFile(path, statResult != 0 ? SystemReason(err) : "Not a regular file");
    }
    sizeHint_ = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

ChunkedFile::~ChunkedFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t ChunkedFile::Read(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // read may return fewer bytes than asked for. The loop keeps going, so only the end of the
        // file gives a short piece.
        const ssize_t n = ::read(fd_, buffer + done, size - done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CannotOpenFile(path_, SystemReason(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace corvane::platform
