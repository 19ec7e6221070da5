#pragma once
// Folders of work in progress: made beside their target, locked while their maker lives, removed
// when it is interrupted by a signal, and found again by the next maker when it was killed
// outright.
//
// The lock is an advisory lock (flock) on the folder itself. The kernel drops it when the
// process ends however it ends (also SIGKILL), so a folder whose lock is free belongs to no
// running process and may be cleared; a folder whose lock is held is in use. Where the file
// system offers no such locks nothing is ever taken for abandoned.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::platform {

// An exclusive flock on a folder, held while the object lives.
class FolderLock {
  public:
    FolderLock() = default;
    // wait: whether to wait for a lock another holder has; otherwise Held() tells whether it
    // was taken. A folder that cannot be opened or locked gives a lock not held.
    FolderLock(const std::string& folder, bool wait);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// While it lives, the folder (and what it holds) is removed when the process is ended by
// SIGINT, SIGTERM or SIGHUP, and the process then ends by that signal as it would have. The
// removal runs in the signal handler with calls safe there only: the folder is first renamed
// (path + ".gone"), so that other threads still writing into it by its name fail instead of
// filling it again, then emptied and removed. Signals this process ignores (nohup) or handles
// itself are left alone. A few folders can be guarded at once; beyond that, the next maker
// clears what is left (see ClaimAbandonedFolders).
class RemoveOnSignal {
  public:
    explicit RemoveOnSignal(const std::string& folder);
    ~RemoveOnSignal();
    RemoveOnSignal(const RemoveOnSignal&) = delete;
    RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

  private:
    int slot_ = -1;
};

// A folder parent (ending in '/') + prefix + six random characters, private to this process's work:
// locked while the object lives (the lock of parent is held while it is made, so that
// ClaimAbandonedFolders never sees it unlocked) and removed by signals (RemoveOnSignal) and by
// the destructor, with everything in it, unless it was renamed away.
class WorkFolder {
  public:
    // Throws corvane::Error "Cannot create file "<target>". <reason>" when the folder cannot be
    // made: target is what the work is for.
    WorkFolder(const std::string& parent, std::string_view prefix, const std::string& target);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    // The folder, without a trailing '/'.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    FolderLock lock_;
    std::optional<RemoveOnSignal> guard_;
};

// The folders parent (ending in '/') + prefix + "*" that no running process holds (their maker
// ended without removing them, killed outright), each locked for the caller, which removes or
// restores it. Folders in use are left out. Nothing when parent cannot be locked (as while a
// WorkFolder is made there) or listed.
std::vector<std::pair<std::string, FolderLock>> ClaimAbandonedFolders(const std::string& parent,
                                                                      std::string_view prefix);

// Removes a folder and everything in it, without following symbolic links. Errors are ignored.
void RemoveFolderTree(const std::string& folder);

}  // namespace corvane::platform
