/*
 * Implements file identities, the checksum and FileCache with its Entry and Writer. A Writer
 * streams the head, the blob and the trailer into an AtomicFileWriter, commits it and then calls
 * Trim. Open checks the head, the trailer and the checksum before it hands out an Entry bounded to
 * the blob. Both record the entry's file name, relative to the folder, in the shared Used sets
 * under its mutex, and Trim reads those sets to rank entries. Within a rank, the modification time
 * that Open touches orders eviction.
 */
#include "platform/file_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <vector>

#include "platform/fs.h"

namespace corvane::platform {

namespace {

// The head starts with it and the trailer ends with it; Open checks both places.
constexpr char kMagic[8] = {'C', 'V', 'C', 'A', 'C', 'H', 'E', '\n'};
constexpr std::uint32_t kFormat = 1;
// magic, format, key length
constexpr std::size_t kHeadFixed = sizeof kMagic + 4 + 4;
// blob size, checksum, magic
constexpr std::size_t kTrailer = 8 + 8 + sizeof kMagic;
// Keys longer than this are no keys of ours (a damaged length).
constexpr std::uint32_t kMaxKey = 1 << 16;

// Bytes go out in little-endian order whatever the host is; Get64 reads them back the same way.
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// It builds the value from the last byte down, so p[0] ends up in the lowest byte, matching Put64.
std::uint64_t Get64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Example: a 5-byte key gives a 21-byte head, made of 8 bytes of magic, 4 of format, 4 of key
// length, then the key.
std::string Head(std::string_view key) {
    std::string head(kMagic, sizeof kMagic);
    Put32(head, kFormat);
    Put32(head, static_cast<std::uint32_t>(key.size()));
    head.append(key);
    return head;
}

// pread may return fewer bytes, so this loops. EINTR is retried. An error and an early end of file
// (0) both count as failure, so a truncated entry reads as absent.
bool ReadFully(int fd, std::uint64_t offset, void* out, std::size_t n) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Makes folder and its missing parents, each with mode 0700. True when it is a folder now.
bool MakeFolders(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Trailing slashes are stripped so that rfind finds the parent. For "/a/b", "/a" is made first
    // and then "/a/b"; a slash at index 0 stops the recursion at the root.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
        return false;
    // EEXIST counts as success, for example when another process made the folder after the stat.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

// Example: mtime 5000000000 and ctime 7000000000 ns are both whole seconds, so the result is 2 s.
// Any nonzero nanosecond part in either gives 20 ms.
std::int64_t FileIdentity::GranularityNs() const {
    constexpr std::int64_t kSecond = 1'000'000'000;
    if (mtimeNs % kSecond == 0 && ctimeNs % kSecond == 0)
        return 2 * kSecond;
    return 20'000'000;
}

// Seconds and nanoseconds are folded into one count since the epoch, so identities compare with a
// plain ==.
std::optional<FileIdentity> IdentityOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    id.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return id;
}

std::int64_t NowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::uint64_t Checksum64(const void* data, std::size_t size, std::uint64_t seed) {
    // Four independent lanes of multiply-rotate over 8-byte words, folded at the end.
    constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
    constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t lane[4] = {seed + kPrime1, seed ^ kPrime2, seed + 1, seed - kPrime1};
    const auto mix = [](std::uint64_t h, std::uint64_t w) {
        h += w * kPrime2;
        h = (h << 31) | (h >> 33);
        return h * kPrime1;
    };
    // Whole 32-byte blocks feed one 8-byte word to each lane. The lanes and the size are then
    // folded into h, and leftover words and bytes are mixed in after that. memcpy loads words from
    // any alignment, in host byte order.
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            std::memcpy(&w, p + i + 8 * static_cast<std::size_t>(k), 8);
            lane[k] = mix(lane[k], w);
        }
    }
    std::uint64_t h = size;
    for (std::uint64_t l : lane)
        h = mix(h ^ l, l);
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = mix(h, w);
    }
    for (; i < size; ++i)
        h = mix(h, p[i]);
    // The final shifts and multiply spread the high bits into the low ones.
    h ^= h >> 29;
    h *= kPrime1;
    h ^= h >> 32;
    return h;
}

std::optional<std::string> CacheFolder(const char* xdgCacheHome, const char* home,
                                       std::string_view program) {
    std::string base;
    // Only an absolute value is used. Example: with XDG_CACHE_HOME unset and HOME "/home/u", the
    // result is "/home/u/.cache/<program>/".
    if (xdgCacheHome != nullptr && xdgCacheHome[0] == '/') {
        base = xdgCacheHome;
    } else if (home != nullptr && home[0] == '/') {
        base = home;
        if (base.back() != '/')
            base.push_back('/');
        base += ".cache";
    } else {
        return std::nullopt;
    }
    if (base.back() != '/')
        base.push_back('/');
    base.append(program);
    base.push_back('/');
    return base;
}

FileCache::FileCache(std::string folder, std::uint64_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {
    // folder_ ends in '/' from here on. PathOf's result, and the folder prefix that Open and
    // Commit strip, rely on it.
    if (folder_.empty() || folder_.back() != '/')
        folder_.push_back('/');
}

std::string FileCache::PathOf(std::string_view key) const {
    static constexpr char kHex[] = "0123456789abcdef";
    // The seed is fixed. The hash is written as 16 lowercase hex digits, most significant first,
    // so every entry name with ".blob" has 21 characters, the length Trim filters on.
    std::uint64_t h = Checksum64(key.data(), key.size(), 0x636f7276616e65ULL);
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i) {
        name[static_cast<std::size_t>(i)] = kHex[h & 0xF];
        h >>= 4;
    }
    return folder_ + name + ".blob";
}

// Takes other's descriptor and leaves it -1, so only one Entry closes it.
FileCache::Entry::Entry(Entry&& other) noexcept
    : fd_(other.fd_), begin_(other.begin_), size_(other.size_) {
    other.fd_ = -1;
}

FileCache::Entry::~Entry() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileCache::Entry::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
    // Comparing n with size_ - offset avoids overflow in offset + n. With size 10, offset 8 and n
    // 3, 3 > 2 refuses the read.
    if (offset > size_ || n > size_ - offset)
        return false;
    return ReadFully(fd_, begin_ + offset, out, n);
}

std::optional<std::string> FileCache::FolderFault() const {
    // stat follows a link at the folder's path, so the folder it leads to is the one judged; its
    // owner is compared with the effective user id.
    struct stat st {};
    if (::stat(folder_.c_str(), &st) != 0)
        return std::nullopt;  // made private on the first write
    if (!S_ISDIR(st.st_mode))
        return "it is not a folder";
    if (st.st_uid != ::geteuid())
        return "it belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others can write to it";
    return std::nullopt;
}

// Every refusal below returns nullopt. A folder that FolderFault refuses is not searched at all.
std::optional<FileCache::Entry> FileCache::Open(std::string_view key) const {
    if (FolderFault())
        return std::nullopt;
    const std::string path = PathOf(key);
    // Without waiting: opening a FIFO for reading would block until a writer came, and a
    // device's open can wait or act. Neither is an entry, and fstat refuses them below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    Entry entry(fd, 0, 0);  // closes fd on every way out until it holds the blob's bounds
    struct stat st {};
    // The owner check refuses a file that another user placed under the entry's name.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return std::nullopt;
    // An entry an earlier version wrote with the user's umask is made private.
    if ((st.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const std::string head = Head(key);
    // This check also keeps fileSize - kTrailer below from wrapping. A key longer than kMaxKey is
    // one the Writer never writes.
    if (fileSize < head.size() + kTrailer || key.size() > kMaxKey)
        return std::nullopt;
    std::string found(head.size(), '\0');
    // Comparing the whole head checks the magic, the format and the key at once, so a file of
    // another key with the same hash is refused.
    if (!ReadFully(fd, 0, found.data(), found.size()) || found != head)
        return std::nullopt;
    unsigned char trailer[kTrailer];
    // Trailer layout: bytes 0-7 hold the blob size, 8-15 the checksum, 16-23 the magic.
    if (!ReadFully(fd, fileSize - kTrailer, trailer, kTrailer) ||
        std::memcmp(trailer + 16, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const std::uint64_t blobSize = Get64(trailer);
    // The recorded size must fill exactly the gap between head and trailer. Example: a 21-byte
    // head and a 24-byte trailer in a 1045-byte file need 1000.
    if (blobSize != fileSize - head.size() - kTrailer)
        return std::nullopt;
    std::string summed = head;
    Put64(summed, blobSize);
    if (Get64(trailer + 8) != Checksum64(summed.data(), summed.size()))
        return std::nullopt;
    // Its use makes it the most recently used entry.
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::futimens(fd, times);
    {
        // futimens above sets only mtime (atime is omitted), and Trim orders entries by mtime. The
        // name relative to the folder is recorded as opened, which is rank 2 in Trim.
        std::lock_guard lock(used_->mutex);
        used_->opened.insert(path.substr(folder_.size()));
    }
    // Only now can the Entry read anything: until here its size of 0 made ReadAt refuse every
    // read.
    entry.SetBounds(head.size(), blobSize);
    return std::optional<Entry>(std::move(entry));
}

// The file is unlinked without any checks; a missing file is simply not there to remove.
void FileCache::Remove(std::string_view key) const {
    ::unlink(PathOf(key).c_str());
}

struct FileCache::Writer::Impl {
    // An entry is not synced to the disk: one that a crash leaves empty or in part is found out
    // by its head, trailer and its writer's checksums, and is only made again. Waiting for the
    // disk would make every record cost a disk flush.
    explicit Impl(const std::string& path) : file(path, AtomicFileWriter::Sync::ByCaller) {}
    AtomicFileWriter file;
};

FileCache::Writer::Writer(const FileCache& cache, std::string_view key) : cache_(cache) {
    // MakeFolders runs before FolderFault, so the folder is judged whether it was just made or
    // already there. Any failure leaves the writer failed with no file begun.
    if (key.size() > kMaxKey || !MakeFolders(cache.folder_) || cache.FolderFault()) {
        failed_ = true;
        return;
    }
    try {
        impl_ = std::make_unique<Impl>(cache.PathOf(key));
        // Mode 0600 is set before any byte is written.
        impl_->file.SetMode(0600);
        head_ = Head(key);
        impl_->file.Write(head_);
    } catch (const std::exception&) {
        failed_ = true;
        impl_.reset();
    }
}

FileCache::Writer::~Writer() = default;

void FileCache::Writer::Write(std::string_view data) {
    if (failed_)
        return;
    // An entry too large to be kept is not written on.
    if (head_.size() + blobSize_ + data.size() + kTrailer > cache_.KeptBytes()) {
        tooLarge_ = true;
        failed_ = true;
        // Resetting impl_ drops the unfinished AtomicFileWriter.
        impl_.reset();
        return;
    }
    try {
        impl_->file.Write(data);
        blobSize_ += data.size();
    } catch (const std::exception&) {
        failed_ = true;
        impl_.reset();
    }
}

bool FileCache::Writer::Commit() {
    if (failed_)
        return false;
    // An entry that could not stay after eviction is not kept (it would remove every other
    // entry and then itself be removed by the next write).
    if (head_.size() + blobSize_ + kTrailer > cache_.KeptBytes()) {
        tooLarge_ = true;
        failed_ = true;
        impl_.reset();
        return false;
    }
    try {
        // The trailer's checksum covers the head and the blob size.
        std::string summed = head_;
        Put64(summed, blobSize_);
        std::string trailer;
        Put64(trailer, blobSize_);
        Put64(trailer, Checksum64(summed.data(), summed.size()));
        trailer.append(kMagic, sizeof kMagic);
        // The trailer is written last, so a file cut short lacks the final magic and Open refuses
        // it.
        impl_->file.Write(trailer);
        impl_->file.Commit();
    } catch (const std::exception&) {
        failed_ = true;
        impl_.reset();
        return false;
    }
    // impl_ is released before Trim, so the committed file is complete when its size is counted.
    impl_.reset();
    // The key is recovered from head_, past the fixed part. Stripping the folder gives the same
    // 21-character name that readdir returns in Trim.
    std::string name = cache_.PathOf(std::string_view(head_).substr(kHeadFixed));
    name.erase(0, cache_.folder_.size());
    {
        std::lock_guard lock(cache_.used_->mutex);
        cache_.used_->written.insert(name);
    }
    // False here means Trim removed this entry for room; the writer reports TooLarge while failed_
    // stays false.
    if (!cache_.Trim(name)) {
        tooLarge_ = true;
        return false;
    }
    return true;
}

// Trimming starts only above maxBytes_ but goes down to KeptBytes. With a bound of 100 and a total
// of 101, entries are removed until at most 75 remain, so the next write does not trim again at
// once.
bool FileCache::Trim(const std::string& written) const {
    DIR* dir = ::opendir(folder_.c_str());
    // A folder that cannot be listed is left as it is and reported as kept.
    if (dir == nullptr)
        return true;
    bool kept = true;
    struct Item {
        std::string name;
        std::uint64_t size;
        std::int64_t used;
        int rank;  // 0: not used by this process, 1: written by it, 2: opened by it or just written
    };
    std::vector<Item> items;
    std::uint64_t total = 0;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        // Only names of 16 characters followed by ".blob" are entries; any other name is skipped.
        if (name.size() != 21 || !name.ends_with(".blob"))
            continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW keeps a link from being counted with its target's size.
        if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        const std::int64_t used =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        items.push_back({std::string(name), static_cast<std::uint64_t>(st.st_size), used, 0});
        total += static_cast<std::uint64_t>(st.st_size);
    }
    if (total > maxBytes_) {
        {
            std::lock_guard lock(used_->mutex);
            for (Item& item : items) {
                // Rank 2 is checked first, so an entry that was both written and opened counts as
                // opened.
                if (item.name == written || used_->opened.count(item.name) != 0)
                    item.rank = 2;
                else if (used_->written.count(item.name) != 0)
                    item.rank = 1;
            }
        }
        // Lower ranks come first, and within a rank the oldest modification time comes first.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.used < b.used;
        });
        const std::uint64_t goal = KeptBytes();
        const auto remove = [&](const Item& item) {
            // total drops only when unlink succeeds, so an entry that cannot be removed keeps
            // counting toward the total.
            if (::unlinkat(::dirfd(dir), item.name.c_str(), 0) == 0)
                total -= item.size;
        };
        std::size_t next = 0;
        // The loop stops at the first rank-2 item; the sort puts every such item after this point.
        for (; next < items.size() && items[next].rank < 2 && total > goal; ++next)
            remove(items[next]);
        // What is left is in use by this process: the entry just written gives way first.
        if (total > maxBytes_ && !written.empty()) {
            for (const Item& item : items) {
                if (item.name == written) {
                    remove(item);
                    kept = false;
                    break;
                }
            }
        }
        // Goes on through the remaining items, least recently used first, skipping the entry just
        // written, while the total still exceeds maxBytes_.
        for (; next < items.size() && total > maxBytes_; ++next) {
            if (items[next].name != written)
                remove(items[next]);
        }
    }
    ::closedir(dir);
    return kept;
}

}  // namespace corvane::platform
