#pragma once
// A keyed cache of blobs in files of one folder, for data that can always be made again: the
// cache is a speed-up, never a source of truth, so every failure (a folder that cannot be made
// or written, a full disk, a damaged or foreign file) is answered by "not cached" and never by
// an error.
//
// - A key is any bytes; its entry is the file "<16 hex digits>.blob" named by a hash of the key,
//   which also holds the key itself, so two keys with the same hash never read each other's blob.
// - An entry is written whole through AtomicFileWriter (not synced: a crash can only damage it,
//   which its checks find): a reader sees the old blob or the new one, never a part. Its layout:
//   magic, format version, key length, key, the blob, and a trailer with the blob's size, a
//   checksum of everything before it, and the magic again. The checksum covers the key and the size
//   only (Open would otherwise read the whole blob): the blob's own integrity is its writer's
//   business (Checksum64 helps).
// - The folder is made with mode 0700 and every entry with mode 0600 (the blobs describe the
//   user's files). A folder that is not the user's, or that others may write to, is not used at
//   all (FolderFault): another user could read the entries there or put forged ones in.
// - Only regular files are entries: an entry's file is opened without following a link and
//   without waiting (a FIFO or a device under an entry's name is no entry and never blocks).
// - Size bound: an entry larger than three quarters of the bound is not kept. After every write,
//   when the entries' sizes add up to more than the bound, entries are removed until they fit in
//   three quarters of it: first those this process has not used, the least recently used first,
//   then those it wrote but has not opened since; never one it opened (a record in use) nor the
//   one just written, unless those alone are over the bound: then the one just written is not
//   kept. So two large entries of files in use that do not fit together do not remove each other
//   at every write; one of them stays. An entry's modification time is its last use (Open
//   touches it).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane::platform {

// What identifies one version of a file's content: device, inode, size, modification and change
// times in nanoseconds. A write, a truncation, a rename over it or a chmod changes at least one.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;

    bool operator==(const FileIdentity&) const = default;
    // The later of the modification and change times.
    std::int64_t LatestStampNs() const { return mtimeNs > ctimeNs ? mtimeNs : ctimeNs; }
    // How far apart two stamps must be to tell changes apart on this file's file system: 2 s
    // when both stamps are whole seconds (file systems that keep no finer stamps; the coarsest
    // common one keeps 2 s), else 20 ms (kernels stamp files with a clock that advances once a
    // timer tick, up to 10 ms, and may trail the real time by that much).
    std::int64_t GranularityNs() const;
};

// The identity of an open file; nullopt when fstat fails.
std::optional<FileIdentity> IdentityOf(int fd);
// The real-time clock in nanoseconds since the epoch.
std::int64_t NowNs();

// A 64-bit checksum of bytes (not cryptographic; finds damage, not forgery). Reads 8 bytes at a
// time, so checking megabytes costs little.
std::uint64_t Checksum64(const void* data, std::size_t size, std::uint64_t seed = 0);

// The cache folder of a program: $XDG_CACHE_HOME/<program>, else $HOME/.cache/<program>, when
// that variable is set and absolute; nullopt otherwise.
std::optional<std::string> CacheFolder(const char* xdgCacheHome, const char* home,
                                       std::string_view program);

class FileCache {
  public:
    // folder: where the entries live (made on the first write); maxBytes: the size bound.
    FileCache(std::string folder, std::uint64_t maxBytes);

    const std::string& Folder() const { return folder_; }
    std::uint64_t MaxBytes() const { return maxBytes_; }
    // The largest entry kept: three quarters of the bound, where eviction stops.
    std::uint64_t KeptBytes() const { return maxBytes_ / 4 * 3; }

    // Why the folder cannot be used: it is not the user's (its owner is not the effective user)
    // or its group or others may write to it, or it is no folder; nullopt when it can be used or
    // does not exist yet (it is then made private on the first write). Open and Writer check it
    // and find nothing, or write nothing, in a folder it refuses.
    std::optional<std::string> FolderFault() const;

    // A blob found in the cache, read in pieces at offsets from its start.
    class Entry {
      public:
        Entry(int fd, std::uint64_t begin, std::uint64_t size)
            : fd_(fd), begin_(begin), size_(size) {}
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&&) = delete;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();
        std::uint64_t Size() const { return size_; }
        void SetBounds(std::uint64_t begin, std::uint64_t size) {
            begin_ = begin;
            size_ = size;
        }
        // Reads n bytes at offset of the blob; false when they are not all there.
        bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const;

      private:
        int fd_;
        std::uint64_t begin_;
        std::uint64_t size_;
    };

    // The blob of key, or nullopt when there is none or its file is not a whole entry of key.
    std::optional<Entry> Open(std::string_view key) const;
    // Removes the entry of key (a blob its reader found damaged).
    void Remove(std::string_view key) const;

    // Writes a blob for key in pieces; Commit puts it in place. Any failure makes the writer
    // quietly do nothing more (Commit then returns false and the old entry stays).
    class Writer {
      public:
        Writer(const FileCache& cache, std::string_view key);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        void Write(std::string_view data);
        bool Commit();
        bool Failed() const { return failed_; }
        // Whether the last Commit left the entry out for room: it is larger than KeptBytes, or
        // the entries this process uses fill the bound without it (see above). Commit then
        // returns false.
        bool TooLarge() const { return tooLarge_; }

      private:
        struct Impl;
        const FileCache& cache_;
        std::unique_ptr<Impl> impl_;
        std::string head_;
        std::uint64_t blobSize_ = 0;
        bool failed_ = false;
        bool tooLarge_ = false;
    };

    // The path of key's entry.
    std::string PathOf(std::string_view key) const;
    // Removes entries until the entries fit the bound (see above); written: the file name of
    // the entry just written, or empty. False when that entry was removed for room.
    bool Trim(const std::string& written = {}) const;

  private:
    // The entries' file names this process opened, and those it wrote: shared by the copies of
    // a cache.
    struct Used {
        std::mutex mutex;
        std::set<std::string> opened;
        std::set<std::string> written;
    };
    std::string folder_;  // ends in '/'
    std::uint64_t maxBytes_;
    std::shared_ptr<Used> used_ = std::make_shared<Used>();
};

}  // namespace corvane::platform
