#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/byte_order_mark.h"
#include "platform/error.h"
#include "platform/locale.h"

namespace corvane::platform {

std::string ExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string FolderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return "./";
    return std::string(path.substr(0, slash + 1));
}

std::string BackslashPath(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string ProgramFolder(int argc, const char* const* argv) {
    if (argc >= 2 && argv[1] != nullptr && argv[1][0] != '\0') {
        std::error_code ec;
        auto abs = std::filesystem::absolute(argv[1], ec);
        std::string folder = ec ? std::string(argv[1]) : abs.lexically_normal().string();
        if (folder.empty() || folder.back() != '/')
            folder.push_back('/');
        return folder;
    }
    return FolderOf(ExecutablePath());
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolder(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return ::mkdir(p.c_str(), 0777) == 0;
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return entries;
    const int dfd = ::dirfd(dir);
    while (const dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry e;
        e.name = name;
        struct stat st {};
        const bool have = ::fstatat(dfd, d->d_name, &st, 0) == 0;
        e.isDirectory = have && S_ISDIR(st.st_mode);
        // "A directory with no other attribute" on Linux: a directory, or a symbolic link to
        // one, that this user may list and enter, whatever its write permission. Shared
        // read-only data folders and folders linked in from a data store are ordinary here; a
        // name starting with '.' is hidden.
        e.plainDirectory =
            e.isDirectory && name[0] != '.' && ::faccessat(dfd, d->d_name, R_OK | X_OK, 0) == 0;
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    return entries;
}

std::vector<std::string> ListFolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::optional<std::pair<unsigned long long, unsigned long long>> FolderIdentity(
    const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return std::make_pair(static_cast<unsigned long long>(st.st_dev),
                          static_cast<unsigned long long>(st.st_ino));
}

namespace {

bool UsablePart(std::string_view part) {
    return !part.empty() && part != "." && part != ".." &&
           part.find('/') == std::string_view::npos && part.find('\0') == std::string_view::npos;
}

// Finds one path part inside folder: the exact name first, else the first name (in byte order)
// that equals it ignoring case.
std::optional<std::string> MatchPart(const std::string& folder, std::string_view part) {
    struct stat st {};
    const std::string exact = folder + std::string(part);
    if (::lstat(exact.c_str(), &st) == 0)
        return std::string(part);
    std::optional<std::string> best;
    for (const auto& e : ListFolder(folder)) {
        if (SameText(e.name, part) && (!best || e.name < *best))
            best = e.name;
    }
    return best;
}

}  // namespace

namespace {

// Resolves rest (an entry or its tail) inside folder. A '\' in an entry separates parts, but a
// real name may hold '\' itself, so the next part runs to one of the following '\' or to the
// end: the shortest first (a folder level), then longer ones (a name holding '\'), going back
// when the rest does not resolve below the name found. Only names that exist are ever tried,
// so the search stays within the real folder tree.
std::optional<std::string> ResolveBelow(const std::string& folder, std::string_view rest) {
    std::size_t end = rest.find('\\');
    while (true) {
        const bool last = end == std::string_view::npos;
        const std::string_view part = rest.substr(0, end);
        if (UsablePart(part)) {
            if (auto match = MatchPart(folder, part)) {
                const std::string path = folder + *match;
                if (last)
                    return FileExists(path) ? std::optional<std::string>(path) : std::nullopt;
                if (FolderExists(path)) {
                    if (auto found = ResolveBelow(path + "/", rest.substr(end + 1)))
                        return found;
                }
            }
        }
        if (last)
            return std::nullopt;
        end = rest.find('\\', end + 1);
    }
}

}  // namespace

std::optional<std::string> ResolveEntry(const std::string& base, std::string_view entry) {
    std::string folder = base;
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return ResolveBelow(folder, entry);
}

std::optional<std::string> ResolveParts(const std::string& base,
                                        const std::vector<std::string>& parts) {
    std::string entry;
    for (const std::string& part : parts) {
        if (&part != &parts.front())
            entry.push_back('\\');
        entry += part;
    }
    return ResolveEntry(base, entry);
}

std::string EntryPath(const std::string& base, std::string_view entry) {
    std::string out = base;
    for (char c : entry)
        out.push_back(c == '\\' ? '/' : c);
    return out;
}

bool IsSafeFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CannotOpenFile(path, SystemReason(errno));
    std::string data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            throw CannotOpenFile(path, SystemReason(err));
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

std::string ReadTextFile(const std::string& path) {
    std::string data = ReadFile(path);
    if (StartsWithByteOrderMark(data))
        data.erase(0, kUtf8ByteOrderMark.size());
    return data;
}

void WriteFileAtomic(const std::string& path, std::string_view data) {
    WriteFileAtomic(path, {data});
}

void WriteFileAtomic(const std::string& path, std::initializer_list<std::string_view> pieces) {
    AtomicFileWriter out(path);
    for (const std::string_view data : pieces)
        out.Write(data);
    out.Commit();
}

namespace {

// Whether the regular file at path holds exactly data (false when it cannot be read).
bool HoldsExactly(const std::string& path, std::string_view data) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<std::uint64_t>(st.st_size) == data.size();
    char buf[1 << 16];
    std::size_t at = 0;
    while (same && at < data.size()) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, data.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || std::memcmp(buf, data.data() + at, static_cast<std::size_t>(n)) != 0) {
            same = false;
            break;
        }
        at += static_cast<std::size_t>(n);
    }
    // Nothing may follow: the file may have grown since fstat.
    same = same && ::read(fd, buf, 1) == 0;
    ::close(fd);
    return same;
}

}  // namespace

bool WriteFileIfChanged(const std::string& path, std::string_view data) {
    if (HoldsExactly(path, data))
        return false;
    WriteFileAtomic(path, data);
    return true;
}

namespace {

constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;
// The stretch of written bytes after which their write-back to the disk is started.
constexpr std::uint64_t kWriteBackStretch = std::uint64_t{8} << 20;

std::atomic<bool> allowUnnamed{true};

// A short hidden name in folder that no entry has yet, for the file on its way to its place
// (hidden, so a folder menu never shows it).
std::string TemporaryName(const std::string& folder) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's random bytes: the clock and a counter (the caller retries on a
        // name that exists).
        static std::atomic<std::uint64_t> counter{0};
        std::uint64_t v = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u ^
                          static_cast<std::uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          counter.fetch_add(1) * 0xBF58476D1CE4E5B9u;
        for (unsigned char& c : random) {
            c = static_cast<unsigned char>(v);
            v >>= 8;
        }
    }
    std::string name = folder + ".cv-";
    for (const unsigned char c : random)
        name.push_back(kLetters[c % (sizeof kLetters - 1)]);
    return name;
}

// The folder of path for open and link calls: "dir/" of "dir/name", "./" for a bare name.
std::string FolderForWrite(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

namespace detail {
void AllowUnnamedTemporaryFiles(bool allow) {
    allowUnnamed = allow;
}
}  // namespace detail

AtomicFileWriter::AtomicFileWriter(std::string path, Sync sync)
    : path_(std::move(path)), folder_(FolderForWrite(path_)), sync_(sync) {
    // What a plain write would refuse is refused: the replacement needs only the folder's
    // permission, but a file the user made read-only must not come back writable and changed.
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0)
            throw CannotCreateFile(path_, SystemReason(errno));
        mode_ = st.st_mode & 07777;
        owner_ = st.st_uid;
        group_ = st.st_gid;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    }
    if (allowUnnamed) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            return;
        // Other errors (no such folder, no permission) are the folder's, and the named file
        // below meets them too.
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        named_ = TemporaryName(folder_);
        fd_ = ::open(named_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int err = errno;
        named_.clear();
        throw CannotCreateFile(path_, SystemReason(err));
    }
    // The buffer grows with what is written, up to kWriteBuffer: most files written this way
    // are small, and a megabyte taken for each costs more than the file.
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!named_.empty()) {
        ::unlink(named_.c_str());
        named_.clear();
    }
}

void AtomicFileWriter::Fail(int err) {
    Discard();
    throw CannotCreateFile(path_, SystemReason(err));
}

void AtomicFileWriter::WriteOut(const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += size;
    if (written_ - writeBackFrom_ >= kWriteBackStretch)
        StartWriteBack();
}

void AtomicFileWriter::StartWriteBack() {
    // The disk starts on what is written while the rest is still being made, so the sync at
    // Commit has little left to wait for, and a large file does not pile up in memory as dirty
    // pages. Only the start is asked for: waiting here would hold the writer up, and an error
    // seen by a waiting call would be reported there and not again by the sync at Commit.
    if (!writeBack_)
        return;
    if (::sync_file_range(fd_, static_cast<off_t>(writeBackFrom_),
                          static_cast<off_t>(written_ - writeBackFrom_),
                          SYNC_FILE_RANGE_WRITE) != 0) {
        const int err = errno;
        if (err != EINVAL && err != ENOSYS && err != ESPIPE && err != EOPNOTSUPP)
            Fail(err);
        writeBack_ = false;  // the file system offers no such call; the sync does it all
    }
    writeBackFrom_ = written_;
}

void AtomicFileWriter::Write(std::string_view data) {
    if (fd_ < 0)
        throw CannotCreateFile(path_, SystemReason(EBADF));
    if (data.size() >= kWriteBuffer / 4) {
        // A large piece goes out as it is, after what the buffer holds, without passing
        // through the buffer: copying it would cost more than the call it saves.
        if (!buffer_.empty())
            Flush();
        WriteOut(data.data(), data.size());
        return;
    }
    if (buffer_.size() + data.size() > kWriteBuffer)
        Flush();
    buffer_.append(data);
}

void AtomicFileWriter::Flush() {
    WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void AtomicFileWriter::Overwrite(std::uint64_t offset, std::string_view data) {
    if (fd_ < 0)
        throw CannotCreateFile(path_, SystemReason(EBADF));
    Flush();
    if (offset + data.size() > written_)
        Fail(EINVAL);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::Commit() {
    if (fd_ < 0)
        throw CannotCreateFile(path_, SystemReason(EBADF));
    Flush();
    // A replaced file keeps its owner (where this user may give it) and its permission bits.
    if (owner_ >= 0 &&
        (static_cast<uid_t>(owner_) != ::geteuid() || static_cast<gid_t>(group_) != ::getegid())) {
        if (::fchown(fd_, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0) {
            // Not allowed: the new file is this user's, as a plain create would make it.
        }
    }
    ::fchmod(fd_, static_cast<mode_t>(mode_));
    if (sync_ == Sync::AtCommit && ::fsync(fd_) != 0)
        Fail(errno);
    if (named_.empty()) {
        // The complete file gets a name; a link cannot replace an existing name, so it is a
        // short temporary one, renamed over the target below.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        int err = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = TemporaryName(folder_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                (errno == ENOENT &&
                 ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
                named_ = name;
                break;
            }
            err = errno;
            if (err != EEXIST)
                break;
        }
        if (named_.empty())
            Fail(err);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail(errno);
    if (::rename(named_.c_str(), path_.c_str()) != 0)
        Fail(errno);
    named_.clear();
}

FileSystemSync::FileSystemSync(const std::string& folder) : folder_(folder) {
    // The file system's record of write errors is read when the folder is opened: syncfs
    // reports those that came after.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        throw CannotCreateFile(folder_, SystemReason(errno));
}

FileSystemSync::~FileSystemSync() {
    ::close(fd_);
}

void FileSystemSync::Run() {
    if (::syncfs(fd_) != 0)
        throw CannotCreateFile(folder_, SystemReason(errno));
}

}  // namespace corvane::platform
