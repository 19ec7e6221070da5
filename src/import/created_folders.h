#pragma once
// Folders made on the way to an output file, and removed again when the import fails.

#include <string>
#include <vector>

namespace corvane::import::detail {

// Folders created on the way to a file, removed again (deepest first) unless kept.
class CreatedFolders {
  public:
    // Creates the missing folders of path's folder below base (which must exist).
    void MakeParents(const std::string& base, const std::string& path);
    void Keep() { made_.clear(); }
    ~CreatedFolders();

  private:
    std::vector<std::string> made_;
};

}  // namespace corvane::import::detail
