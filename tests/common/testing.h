#pragma once
// Test helpers: a temporary folder that removes itself, and small file utilities.

#include <functional>
#include <string>
#include <string_view>

namespace corvane::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, ending in '/'.
    const std::string& Path() const { return path_; }
    // Writes rel (relative, '/' between parts; parent folders are created) with these bytes and
    // returns its full path.
    std::string Write(std::string_view rel, std::string_view bytes) const;
    // Creates a folder (and its parents) below the temporary folder; returns its path with '/'.
    std::string MakeDir(std::string_view rel) const;
    // Lets other users enter the temporary folder itself (for RunUnprivileged).
    void OpenToOthers() const;

  private:
    std::string path_;
};

// The bytes of a file; throws std::runtime_error when it cannot be read.
std::string ReadBytes(const std::string& path);

// Runs task as an ordinary user and returns its text. Tests run as root, and root reads every
// folder whatever its permissions; when the test runs as root, task runs in a child process
// that has dropped to the user "nobody" (uid and gid 65534), so permissions apply to it.
// Folders that task reads must be open to others (TempDir::OpenToOthers). Otherwise task runs
// in this process. Throws std::runtime_error when the child cannot be started or fails.
std::string RunUnprivileged(const std::function<std::string()>& task);

}  // namespace corvane::testing
