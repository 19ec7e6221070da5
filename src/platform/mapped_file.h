#pragma once
// A whole file held in memory for reading, without copying it when that can be avoided: a
// regular file with a size is mapped read-only; a regular file that reports no size (such as the
// files of /proc) is read. The bytes are read-only and live as long as the object.
//
// Only regular files are accepted: a FIFO or a device could block or never end, so it fails like
// a file that cannot be opened. While the object lives, the file must not be truncated by another
// process (a mapped page that no longer exists cannot be read, and the process dies of SIGBUS):
// files that another program may be writing are better read through ByteSource.

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::platform {

class MappedFile {
  public:
    // Throws corvane::Error "Cannot open file "<path>". <reason>" when the file cannot be opened
    // or read, or is not a regular file.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view View() const { return view_; }

  private:
    void* map_ = nullptr;
    std::size_t mapSize_ = 0;
    std::string copy_;  // used when the file is read instead of mapped
    std::string_view view_;
};

}  // namespace corvane::platform
