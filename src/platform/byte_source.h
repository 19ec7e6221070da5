#pragma once
// Bytes read in pieces at given offsets, from a regular file or from a buffer in memory, so that
// a reader can go through a file of any size with a buffer of its own choosing and never holds
// the whole file.
//
// A file is opened once; reading uses pread, so any number of threads may read different parts
// of the same source at the same time. A file that shrinks or changes while it is read is no
// fault: reading ends where the file now ends and returns what the file held when each piece was
// read (unlike a mapping, whose vanished pages would kill the process).
//
// The sources are text files: a UTF-8 byte-order mark at the start is no part of the text, so a
// source that starts with one leaves it out. Offset 0 is the first byte after the mark, Size()
// does not count it, and every offset a reader finds and reads again refers to the same bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_cache.h"

namespace corvane::platform {

class ByteSource {
  public:
    // Opens a regular file for reading. Throws corvane::Error "Cannot open file "<path>".
    // <reason>" when it cannot be opened or is no regular file (a FIFO or a device could block
    // or never end).
    static ByteSource OpenFile(const std::string& path);
    // The bytes of memory, which must outlive the source; path names it in messages.
    static ByteSource InMemory(std::string_view memory, std::string path = "memory");

    ByteSource(ByteSource&& other) noexcept;
    ByteSource& operator=(ByteSource&&) = delete;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ~ByteSource();

    // The size when opened; 0 for files that report none (such as those of /proc), which are
    // still read to their end.
    std::uint64_t Size() const { return size_; }
    const std::string& Path() const { return path_; }
    // The identity of the open file now; nullopt for memory or when it cannot be read.
    std::optional<FileIdentity> Identity() const;

    // Reads up to n bytes at offset into out and returns how many it read; 0 only at the end.
    // Throws corvane::Error "Cannot open file ..." with the system's reason when reading fails.
    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t n) const;

  private:
    ByteSource(int fd, std::string_view memory, std::uint64_t base, std::uint64_t size,
               std::string path)
        : fd_(fd), memory_(memory), base_(base), size_(size), path_(std::move(path)) {}
    int fd_ = -1;              // the file; -1 for memory
    std::string_view memory_;  // the bytes when fd_ is -1, after any byte-order mark
    std::uint64_t base_ = 0;   // the file offset of offset 0: 3 after a byte-order mark, else 0
    std::uint64_t size_ = 0;
    std::string path_;
};

}  // namespace corvane::platform
