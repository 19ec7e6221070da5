// The tool and the records of track files: kept in the user's cache folder, switched off by the
// environment, never standing in for a file that changed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "cli/cli.h"
#include "common/testing.h"
#include "tracks/records/record_store.h"

namespace corvane::cli {
namespace {

using corvane::testing::ReadBytes;
using corvane::testing::TempDir;

// Runs the tool in this process with its record cache in cache and waits for every record it
// asks for: a run of the tool as a process spends only a share of its own time on records, which
// a loaded machine may not give the test's small file. The records are the tool's own.
void RunMakingRecords(const std::string& cache, const std::vector<std::string>& args) {
    const char* before = std::getenv("XDG_CACHE_HOME");
    const std::optional<std::string> saved =
        before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    {
        tracks::RecordStoreOnDemand records({.deferred = true});
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(cli::Run(args, out, err, records), kOk) << err.str();
        if (tracks::RecordStore* store = records.IfMade())
            store->Drain();
        else
            ADD_FAILURE() << "no record store was made";
    }
    if (saved)
        ::setenv("XDG_CACHE_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

// The tool keeps records of the track files it draws in the user's cache folder, unless
// CORVANE_NO_TRACK_CACHE switches them off; a file rewritten since (in place, to the same
// size) shows as it is now.
TEST(CliProcess, KeepsTrackRecordsUnlessSwitchedOff) {
    TempDir dir;
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", "chr1=5000\nchr2=3000\n");
    std::string rows = "#clRed\n";
    for (int i = 0; i < 3000; ++i)
        rows += std::string(i % 2 ? "chr1" : "chr2") + "\t" + std::to_string(i) + "\t" +
                std::to_string(i + i % 50) + "\tsome gene name\n";
    const std::string track = dir.Write("t/g.posn", rows);
    std::string edited = rows;
    edited.replace(edited.find("#clRed"), 6, "#65280");  // the same size, another colour
    const auto render = [&](const std::string& env, const std::string& png) {
        const std::string cmd = env + " '" + CORVANE_CLI_PATH + "' render '" + dir.Path() +
                                "' -o '" + dir.Path() + png + "' --width 300 --track t/g.posn";
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == kOk) << cmd;
        return ReadBytes(dir.Path() + png);
    };
    const std::string kept = "XDG_CACHE_HOME='" + dir.Path() + "kept'";
    const std::string off = "CORVANE_NO_TRACK_CACHE=1 XDG_CACHE_HOME='" + dir.Path() + "off'";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // stamps older than their step
    RunMakingRecords(dir.Path() + "kept", {"render", dir.Path(), "-o", dir.Path() + "1.png",
                                           "--width", "300", "--track", "t/g.posn"});
    const std::string first = ReadBytes(dir.Path() + "1.png");
    int records = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "kept/corvane"))
        records += e.path().extension() == ".blob" ? 1 : 0;
    EXPECT_EQ(records, 1);
    EXPECT_EQ(render(kept, "2.png"), first);
    EXPECT_EQ(render(off, "3.png"), first);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "off"));
    {
        std::FILE* f = std::fopen(track.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fwrite(edited.data(), 1, edited.size(), f);
        std::fclose(f);
    }
    const std::string now = render(off, "4.png");
    EXPECT_NE(now, first);
    EXPECT_EQ(render(kept, "5.png"), now);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(render(kept, "6.png"), now);
    EXPECT_EQ(render(kept, "7.png"), now);
}

// `list` takes the rows of an unchanged file through its record (the record is used: its entry's
// time of last use moves) and writes the bytes its text gives; switched off by the environment,
// it leaves the record alone; a file rewritten in place to the same size lists as it is now.
TEST(CliProcess, ListsThroughTheRecordsTheBytesOfTheText) {
    TempDir dir;
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", "chr1=50000\nchr2=30000\n");
    std::string rows = "\xEF\xBB\xBF#clRed\r\n";
    for (int i = 0; i < 20000; ++i)
        rows += std::string(i % 7 ? "chr1" : "chr2") + "\t" + std::to_string(i * 2) + "\t" +
                std::to_string(i * 2 + i % 50) + "\tgene " + std::to_string(i) + "\r\n";
    const std::string track = dir.Write("t/g.posn", rows);
    const auto run = [&](const std::string& env, const std::string& args, const std::string& out) {
        const std::string cmd = env + " '" + CORVANE_CLI_PATH + "' " + args + " '" + dir.Path() +
                                "' --track t/g.posn > '" + dir.Path() + out + "'";
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == kOk) << cmd;
        return ReadBytes(dir.Path() + out);
    };
    const std::string list = "list --chromosomes CHR1 --from 20001 --to 21000";
    const std::string kept = "XDG_CACHE_HOME='" + dir.Path() + "kept'";
    const std::string off = "CORVANE_NO_TRACK_CACHE=1 XDG_CACHE_HOME='" + dir.Path() + "kept'";
    const std::string text = run("CORVANE_NO_TRACK_CACHE=1", list, "text.txt");
    ASSERT_NE(text.find("chr1\t"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // stamps older than their step
    RunMakingRecords(dir.Path() + "kept", {"render", dir.Path(), "-o", dir.Path() + "m.png",
                                           "--width", "300", "--track", "t/g.posn"});
    std::filesystem::path blob;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "kept/corvane")) {
        if (e.path().extension() == ".blob")
            blob = e.path();
    }
    ASSERT_FALSE(blob.empty());
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(blob, old);
    EXPECT_EQ(run(off, list, "off.txt"), text);
    EXPECT_EQ(std::filesystem::last_write_time(blob), old);
    EXPECT_EQ(run(kept, list, "kept.txt"), text);
    EXPECT_GT(std::filesystem::last_write_time(blob), old);

    // The same size, another name in a row of the range (chr1, 20008 to 20012).
    std::string edited = rows;
    edited.replace(edited.find("gene 10004\r"), 10, "gene 99999");
    {
        std::FILE* f = std::fopen(track.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fwrite(edited.data(), 1, edited.size(), f);
        std::fclose(f);
    }
    const std::string now = run("CORVANE_NO_TRACK_CACHE=1", list, "now.txt");
    EXPECT_NE(now, text);
    EXPECT_EQ(run(kept, list, "kept2.txt"), now);
}

// A cache folder that is not the user's, or that others may write to, is not used: the tool says
// so once, draws the picture it draws without records, and leaves the folder as it was.
TEST(CliProcess, RefusesACacheFolderOthersControl) {
    TempDir dir;
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", "chr1=5000\nchr2=3000\n");
    std::string rows = "#clRed\n";
    for (int i = 0; i < 300; ++i)
        rows += std::string(i % 2 ? "chr1" : "chr2") + "\t" + std::to_string(i * 10) + "\t" +
                std::to_string(i * 10 + 40) + "\tgene\n";
    dir.Write("t/a.posn", rows);
    dir.Write("t/b.posn", rows + "chr1\t1\t4000\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // stamps older than their step
    const auto render = [&](const std::string& env, const std::string& name) {
        const std::string cmd = env + " '" + CORVANE_CLI_PATH + "' render '" + dir.Path() +
                                "' -o '" + dir.Path() + name +
                                ".png' --width 300 --track t/a.posn" + " --track t/b.posn 2> '" +
                                dir.Path() + name + ".err'";
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == kOk) << cmd;
        return ReadBytes(dir.Path() + name + ".png");
    };
    const std::string text = render("CORVANE_NO_TRACK_CACHE=1", "text");
    struct Case {
        const char* name;
        mode_t mode;
        bool otherOwner;
    };
    const Case cases[] = {{"writable by all", 0777, false},
                          {"writable by the group", 0770, false},
                          {"another user's", 0700, true}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string cache = dir.MakeDir("cache" + std::to_string(i));
        const std::string folder = dir.MakeDir("cache" + std::to_string(i) + "/corvane");
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.otherOwner) {
            if (::geteuid() != 0)
                continue;  // only root can give a folder away
            ASSERT_EQ(::chown(folder.c_str(), 4242, 4242), 0);
        }
        const std::string env = "XDG_CACHE_HOME='" + cache + "'";
        EXPECT_EQ(render(env, "r1"), text);
        EXPECT_EQ(render(env, "r2"), text);
        const std::string err = ReadBytes(dir.Path() + "r2.err");
        const std::string said = "Track records are off: the cache folder \"" + folder;
        EXPECT_NE(err.find(said), std::string::npos) << err;
        EXPECT_EQ(err.find(said), err.rfind(said)) << err;  // once, for two tracks
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

}  // namespace
}  // namespace corvane::cli
