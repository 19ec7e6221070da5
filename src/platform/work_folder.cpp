#include "platform/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/error.h"

namespace corvane::platform {

// --- locks ---------------------------------------------------------------------------------------

FolderLock::FolderLock(const std::string& folder, bool wait) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    int got;
    do {
        got = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (got != 0 && errno == EINTR);
    if (got != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// --- removal on signals --------------------------------------------------------------------------

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSlots = 8;
constexpr char kGoneSuffix[] = ".gone";

enum SlotState : int { kFree, kFilling, kReady, kRemoving };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
    char gone[PATH_MAX + sizeof kGoneSuffix];
};

Slot slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free flags");

// The layout the getdents64 system call fills in.
struct DirEntry64 {
    ino64_t ino;
    off64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Empties and removes name (relative to the folder at at) with calls that are safe in a signal
// handler: no memory is allocated and no lock is taken. Passes are repeated while they find
// something, as entries removed during a listing can hide others.
void RemoveTreeSafely(int at, const char* name, int depth) {
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(at, name, 0);
        return;
    }
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < 64; ++pass) {
        bool found = false;
        ::lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (long at2 = 0; at2 < got;) {
                const auto* e = reinterpret_cast<const DirEntry64*>(buffer + at2);
                at2 += e->reclen;
                if (IsDotOrDotDot(e->name))
                    continue;
                found = true;
                if (::unlinkat(fd, e->name, 0) != 0 && (errno == EISDIR || errno == EPERM) &&
                    depth < 16)
                    RemoveTreeSafely(fd, e->name, depth + 1);
            }
        }
        if (!found)
            break;
    }
    ::close(fd);
    ::unlinkat(at, name, AT_REMOVEDIR);
}

extern "C" void RemoveGuardedFolders(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : slots) {
        int ready = kReady;
        if (!slot.state.compare_exchange_strong(ready, kRemoving))
            continue;
        // Renamed first: threads writing into the folder by its name now fail instead of
        // filling it again while it is emptied.
        const char* path = ::rename(slot.path, slot.gone) == 0 ? slot.gone : slot.path;
        RemoveTreeSafely(AT_FDCWD, path, 0);
        // The slot stays kRemoving: the process ends below.
    }
    // Ends the process as the signal would have: its default action, delivered when the handler
    // returns (it is blocked while the handler runs).
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

void InstallHandlers() {
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0)
            continue;
        // Ignored (nohup) or handled by the program itself: left as it is.
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveGuardedFolders;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

// Blocks the guarded signals in this thread while it lives: a folder and its guard come into
// being together.
class BlockSignals {
  public:
    BlockSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : kSignals)
            sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~BlockSignals() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    BlockSignals(const BlockSignals&) = delete;
    BlockSignals& operator=(const BlockSignals&) = delete;

  private:
    sigset_t old_;
};

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& folder) {
    if (folder.size() >= PATH_MAX)
        return;  // too long to be made; nothing to guard
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    for (int i = 0; i < kSlots; ++i) {
        int free = kFree;
        if (!slots[i].state.compare_exchange_strong(free, kFilling))
            continue;
        std::memcpy(slots[i].path, folder.c_str(), folder.size() + 1);
        std::memcpy(slots[i].gone, folder.c_str(), folder.size());
        std::memcpy(slots[i].gone + folder.size(), kGoneSuffix, sizeof kGoneSuffix);
        slots[i].state.store(kReady);
        slot_ = i;
        return;
    }
}

RemoveOnSignal::~RemoveOnSignal() {
    if (slot_ < 0)
        return;
    int ready = kReady;
    if (slots[slot_].state.compare_exchange_strong(ready, kFree))
        return;
    // A signal handler on another thread is removing the folder and ends the process next.
    for (;;)
        ::pause();
}

// --- work folders --------------------------------------------------------------------------------

WorkFolder::WorkFolder(const std::string& parent, std::string_view prefix,
                       const std::string& target) {
    BlockSignals blocked;
    FolderLock parentLock(parent, true);
    std::string pattern = parent + std::string(prefix) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw CannotCreateFile(target, SystemReason(errno));
    path_ = pattern;
    lock_ = FolderLock(path_, false);
    guard_.emplace(path_);
}

WorkFolder::~WorkFolder() {
    RemoveFolderTree(path_);
    guard_.reset();
}

std::vector<std::pair<std::string, FolderLock>> ClaimAbandonedFolders(const std::string& parent,
                                                                      std::string_view prefix) {
    std::vector<std::pair<std::string, FolderLock>> claimed;
    const FolderLock parentLock(parent, true);
    if (!parentLock.Held())
        return claimed;
    DIR* dir = ::opendir(parent.c_str());
    if (dir == nullptr)
        return claimed;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
            continue;
        std::string path = parent + std::string(name);
        // Only a folder of that name, not a link to one elsewhere.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        FolderLock lock(path, false);
        if (lock.Held())
            claimed.emplace_back(std::move(path), std::move(lock));
    }
    ::closedir(dir);
    return claimed;
}

void RemoveFolderTree(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace corvane::platform
