#pragma once
// Test helpers: a temporary folder that removes itself, and small file utilities.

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

  private:
    std::string path_;
};

// The bytes of a file; throws std::runtime_error when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace corvane::testing
