// Folders made on the way to an output file.

#include <unistd.h>

#include <cerrno>

#include "import/created_folders.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::import::detail {

// The search starts after base; each later '/' ends one folder to make, and folders that already
// exist are skipped and not recorded.
void CreatedFolders::MakeParents(const std::string& base, const std::string& path) {
    std::size_t at = base.size();
    for (;;) {
        const std::size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            return;
        const std::string folder = path.substr(0, slash);
        at = slash + 1;
        if (folder.size() < base.size() || platform::FolderExists(folder))
            continue;
        if (!platform::CreateFolder(folder))
            throw CannotCreateFile(path, SystemReason(errno));
        made_.push_back(folder);
    }
}

// Folders are removed deepest first; rmdir leaves a non-empty folder in place.
CreatedFolders::~CreatedFolders() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        ::rmdir(it->c_str());
}

}  // namespace corvane::import::detail
