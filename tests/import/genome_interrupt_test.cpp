// Genome import interrupted by signals, killed outright, or run on a _data the user protected:
// the old _data stays whole and nothing is left beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "import/fixture.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using corvane::testing::TempDir;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::ListFolder(folder))
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// The build folders of imports in folder.
std::vector<std::string> BuildFolders(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : Names(folder)) {
        if (name.rfind(".corvane-", 0) == 0)
            found.push_back(name);
    }
    return found;
}

// Waits (at most 30 s) until folder holds a build folder; its name, or "" on time-out.
std::string AwaitBuildFolder(const std::string& folder) {
    for (int i = 0; i < 3000; ++i) {
        if (const auto found = BuildFolders(folder); !found.empty())
            return found.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// How a child ended: "signal N", "exit N", or "running" when it did not end within 30 s (it is
// then killed).
std::string AwaitEnd(pid_t pid) {
    for (int i = 0; i < 3000; ++i) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            if (WIFSIGNALED(status))
                return "signal " + std::to_string(WTERMSIG(status));
            return "exit " + std::to_string(WEXITSTATUS(status));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return "running";
}

// An old genome in G/_data.
std::string OldGenome(const TempDir& dir) {
    dir.Write("G/_data/chromosomes", "old=5\n");
    dir.Write("G/_data/old.fasta", ">old\nACGTA\n");
    return dir.Path() + "G/";
}

void ExpectOldGenome(const std::string& genome) {
    EXPECT_EQ(Names(genome), std::vector<std::string>{"_data"});
    EXPECT_EQ(Names(genome + "_data/"), (std::vector<std::string>{"chromosomes", "old.fasta"}));
    EXPECT_EQ(ReadBytes(genome + "_data/chromosomes"), "old=5\n");
    EXPECT_EQ(ReadBytes(genome + "_data/old.fasta"), ">old\nACGTA\n");
}

// A FASTA of 24 records of 256 kb.
std::string SizeableFasta(const TempDir& dir) {
    std::string fasta;
    for (int k = 0; k < 24; ++k)
        fasta += ">contig_" + std::to_string(k) + "\n" + std::string(256000, "ACGT"[k % 4]) + "\n";
    return dir.Write("g.fa", fasta);
}

// Stops the import, once its FASTA was read into the build folder, until a signal ends it.
class HoldAfterReading : public Observer {
  public:
    explicit HoldAfterReading(int ready) : ready_(ready) {}
    void Problem(const LineProblem&) override {}
    bool Progress(std::uint64_t done, std::uint64_t total) override {
        if (done == total && ::write(ready_, "x", 1) == 1) {
            for (;;)
                ::pause();
        }
        return true;
    }

  private:
    int ready_;
};

// A child process that imports the FASTA into genome and holds there; returns its pid once the
// build folder is filled.
pid_t HeldImport(const std::string& genome, const std::string& fasta) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        GenomeOptions o;
        o.fasta = fasta;
        o.force = true;
        HoldAfterReading hold(ready[1]);
        try {
            ImportGenome(genome, o, hold);
        } catch (...) {
        }
        ::_exit(3);
    }
    ::close(ready[1]);
    char c = 0;
    const bool held = pid > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!held && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// corvane-cli import genome --force, ended by a signal while it waits for its FASTA (a FIFO that
// no one writes: the build folder exists, its input does not come), and the library's import
// ended by a signal once its build folder holds the records. The process ends by that signal;
// the old _data is whole and the build folder is gone.
TEST(GenomeImportInterrupted, SignalsRemoveTheBuildFolder) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        {
            SCOPED_TRACE("corvane-cli waiting for its input");
            TempDir dir;
            const std::string genome = OldGenome(dir);
            const std::string fifo = dir.Path() + "g.fa";
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                // The signal's default action, as from a shell.
                ::signal(signal, SIG_DFL);
                ::execl(CORVANE_CLI_PATH, "corvane-cli", "import", "genome", genome.c_str(),
                        "--fasta", fifo.c_str(), "--force", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            EXPECT_NE(AwaitBuildFolder(genome), "");
            ::kill(pid, signal);
            EXPECT_EQ(AwaitEnd(pid), "signal " + std::to_string(signal));
            ExpectOldGenome(genome);
        }
        {
            SCOPED_TRACE("an import holding its records");
            TempDir dir;
            const std::string genome = OldGenome(dir);
            const pid_t pid = HeldImport(genome, SizeableFasta(dir));
            ASSERT_GT(pid, 0);
            const std::vector<std::string> build = BuildFolders(genome);
            ASSERT_EQ(build.size(), 1u);
            // The records before the last are committed by the writing thread.
            for (int i = 0; i < 1000 && Names(genome + build[0] + "/").size() < 23; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_GE(Names(genome + build[0] + "/").size(), 23u);
            ::kill(pid, signal);
            EXPECT_EQ(AwaitEnd(pid), "signal " + std::to_string(signal));
            ExpectOldGenome(genome);
        }
    }
}

// A build folder left by a kill -9 is cleared by the next import, one of an import still running
// is not (it goes when that import is ended); an old _data moved aside by an import killed before
// the new one took its place is put back.
TEST(GenomeImportInterrupted, TheNextImportClearsWhatAKilledOneLeft) {
    TempDir dir;
    const std::string genome = OldGenome(dir);
    const std::string fasta = SizeableFasta(dir);
    const pid_t killed = HeldImport(genome, fasta);
    ASSERT_GT(killed, 0);
    ::kill(killed, SIGKILL);
    EXPECT_EQ(AwaitEnd(killed), "signal " + std::to_string(SIGKILL));
    const std::vector<std::string> left = BuildFolders(genome);
    ASSERT_EQ(left.size(), 1u) << "a kill -9 leaves the build folder";

    const pid_t running = HeldImport(genome, fasta);
    ASSERT_GT(running, 0);
    std::vector<std::string> inUse = BuildFolders(genome);
    std::erase(inUse, left[0]);
    ASSERT_EQ(inUse.size(), 1u);

    GenomeOptions o;
    o.fasta = dir.Write("new.fa", ">new\nACGT\n");
    o.force = true;
    testing::Recorder r;
    ImportGenome(genome, o, r);
    EXPECT_EQ(ReadBytes(genome + "_data/chromosomes"), "new=4\n");
    EXPECT_EQ(BuildFolders(genome), inUse) << "the killed import's folder goes, not the other";

    ::kill(running, SIGTERM);
    EXPECT_EQ(AwaitEnd(running), "signal " + std::to_string(SIGTERM));
    EXPECT_EQ(Names(genome), std::vector<std::string>{"_data"});

    // An old _data aside with no _data in its place: put back, and not replaced unforced.
    ASSERT_EQ(::rename((genome + "_data").c_str(), (genome + ".corvane-old-Ab12Cd").c_str()), 0);
    o.force = false;
    EXPECT_THROW(ImportGenome(genome, o, r), Error);
    EXPECT_EQ(Names(genome), std::vector<std::string>{"_data"});
    EXPECT_EQ(ReadBytes(genome + "_data/chromosomes"), "new=4\n");
}

// As an ordinary user (root writes anything, so the import runs as "nobody" on a genome that
// user owns), a _data made read-only, or holding a read-only file, is refused with the reason
// a plain write gets; nothing changes. A writable one is replaced.
TEST(GenomeImportInterrupted, AProtectedGenomeIsNotReplaced) {
    TempDir dir;
    dir.OpenToOthers();
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t chromosomesMode;
        mode_t fastaMode;
        const char* refused;  // the path refused, below G/; "" when replaced
    };
    const Case cases[] = {
        {"read-only folder and files", 0555, 0444, 0444, "_data"},
        {"read-only folder", 0555, 0644, 0644, "_data"},
        {"one read-only file", 0755, 0644, 0444, "_data/old.fasta"},
        {"writable", 0755, 0644, 0644, ""},
    };
    const std::string fasta = dir.Write("new.fa", ">new\nACGT\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string genome = dir.Path() + c.name + "/";
        dir.Write(std::string(c.name) + "/_data/chromosomes", "old=5\n");
        dir.Write(std::string(c.name) + "/_data/old.fasta", ">old\nACGTA\n");
        const std::string data = genome + "_data";
        if (root) {
            for (const std::string& path :
                 {genome, data, data + "/chromosomes", data + "/old.fasta"})
                ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        ::chmod((data + "/chromosomes").c_str(), c.chromosomesMode);
        ::chmod((data + "/old.fasta").c_str(), c.fastaMode);
        ::chmod(data.c_str(), c.folderMode);
        const std::string outcome = corvane::testing::RunUnprivileged([&] {
            GenomeOptions o;
            o.fasta = fasta;
            o.force = true;
            testing::Recorder r;
            try {
                ImportGenome(genome, o, r);
            } catch (const Error& e) {
                return std::string(e.what());
            }
            return std::string("replaced");
        });
        ::chmod(data.c_str(), 0755);
        if (*c.refused == '\0') {
            EXPECT_EQ(outcome, "replaced");
            EXPECT_EQ(ReadBytes(data + "/chromosomes"), "new=4\n");
            continue;
        }
        EXPECT_EQ(outcome, "Cannot create file \"" + genome + c.refused + "\". Permission denied");
        ExpectOldGenome(genome);
        struct stat st {};
        ASSERT_EQ(::stat((data + "/old.fasta").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.fastaMode);
    }
}

}  // namespace
}  // namespace corvane::import
