#pragma once
// A file read from start to end in pieces with read(2), for readers that must not hold the whole
// file: the caller owns the buffer and decides how large a piece is.
//
// Only regular files are accepted: a FIFO or a device could block or never end, so it fails like
// a file that cannot be opened.

#include <cstddef>
#include <string>

namespace corvane::platform {

class ChunkedFile {
  public:
    // Throws corvane::Error "Cannot open file "<path>". <reason>" when the file cannot be opened
    // or is not a regular file.
    explicit ChunkedFile(const std::string& path);
    ~ChunkedFile();
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;

    // Reads up to size bytes into buffer and returns how many; fewer only at the end of the file,
    // 0 once it is reached. Throws corvane::Error "Cannot open file ..." on a read error.
    std::size_t Read(char* buffer, std::size_t size);
    // The file's size when it was opened (a hint: the file may change while it is read).
    std::size_t SizeHint() const { return sizeHint_; }

  private:
    std::string path_;
    int fd_ = -1;
    std::size_t sizeHint_ = 0;
};

}  // namespace corvane::platform
