/*
 * Helpers for the tests. TempDir makes a fresh folder, writes files and folders into it, and
 * deletes all of it on destruction. ReadBytes loads a whole file as raw bytes. RunUnprivileged
 * runs a task as the kNobody user when the process is root, passing the task's returned string
 * back through a pipe from a forked child. Failures are reported as std::runtime_error.
 */
#include "common/testing.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace corvane::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place in the string's buffer.
    std::string pattern = (fs::temp_directory_path() / "corvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    // The trailing slash lets callers append names directly, as in dir.Path() + "map.bmp".
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable so they can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

// Creates missing parent folders, overwrites any existing file, and returns the full path.
std::string TempDir::Write(std::string_view rel, std::string_view bytes) const {
    fs::path full = fs::path(path_) / fs::path(std::string(rel));
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full.string());
    return full.string();
}

std::string TempDir::MakeDir(std::string_view rel) const {
    fs::path full = fs::path(path_) / fs::path(std::string(rel));
    fs::create_directories(full);
    return full.string() + "/";
}

void TempDir::OpenToOthers() const {
    // Opens only the top folder to other users; folders and files inside keep their own rights.
    fs::permissions(path_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
}

std::string RunUnprivileged(const std::function<std::string()>& task) {
    // Without root the task runs in this process and is not dropped to kNobody.
    if (::geteuid() != 0)
        return task();
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::close(fds[0]);
        constexpr unsigned kNobody = 65534;
        // Groups go first, then the group id, then the user id; after setuid the process could no
        // longer change the other two. Exit code 2 marks a failed drop, 3 a thrown exception, 4 a
        // failed write.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        std::string out;
        try {
            out = task();
        } catch (...) {
            ::_exit(3);
        }
        // Loops because write may take only part of the output.
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                ::_exit(4);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Any nonzero exit or death by signal throws, even if output was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the unprivileged task failed");
    return out;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Throws instead of returning an empty string, so a missing file never equals expected empty
    // content.
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace corvane::testing
