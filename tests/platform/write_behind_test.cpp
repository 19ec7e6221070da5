// Large files through the atomic writer, directly and on the write-behind thread: what is
// committed is byte for byte what was handed over, and what is not committed (abandoned, failed)
// leaves the old file whole and nothing beside it, also once the disk has been asked to start
// writing the new file's first stretches.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/write_behind.h"

namespace corvane::platform {
namespace {

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : ListFolder(folder))
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Piece k of a file: bytes that differ from piece to piece and from place to place, so that a
// piece lost, doubled, reordered or shifted shows.
std::string Piece(int k, std::size_t size) {
    std::string s(size, '\0');
    std::uint32_t v = 2654435761u * static_cast<std::uint32_t>(k + 1);
    for (char& c : s) {
        v = v * 1664525u + 1013904223u;
        c = static_cast<char>(v >> 24);
    }
    return s;
}

// How a test writes: straight through the writer, or handed to the write-behind thread.
struct Way {
    const char* name;
    bool behind;
};
constexpr Way kWays[] = {{"direct", false}, {"write-behind", true}};

// Writes pieces into path, commits when asked; returns the error message, empty when none.
std::string WritePieces(const Way& way, const std::string& path, const std::vector<int>& sizes,
                        bool commit) {
    try {
        if (!way.behind) {
            AtomicFileWriter out(path);
            for (std::size_t k = 0; k < sizes.size(); ++k)
                out.Write(Piece(static_cast<int>(k), static_cast<std::size_t>(sizes[k])));
            if (commit)
                out.Commit();
            return {};
        }
        WriteBehind behind;
        const auto file = std::make_shared<AtomicFileWriter>(path);
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            std::string next =
                behind.Write(file, Piece(static_cast<int>(k), static_cast<std::size_t>(sizes[k])));
            EXPECT_TRUE(next.empty()) << "a buffer to fill comes back empty";
        }
        if (commit) {
            behind.Commit(file);
            behind.Finish();
        }
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

std::string Expected(const std::vector<int>& sizes) {
    std::string all;
    for (std::size_t k = 0; k < sizes.size(); ++k)
        all += Piece(static_cast<int>(k), static_cast<std::size_t>(sizes[k]));
    return all;
}

constexpr int kMiB = 1 << 20;

TEST(LargeAtomicWrites, CommittedFilesHoldExactlyThePiecesInOrder) {
    const std::vector<std::vector<int>> files = {
        {},                                     // an empty file
        {5},                                    // a small one, gathered in the buffer
        {kMiB - 1, 1, 3 * kMiB, 17, 9 * kMiB},  // across the write-back stretches
        std::vector<int>(40, kMiB / 2 + 3),     // many pieces, no stretch boundary on a piece
    };
    for (const Way& way : kWays) {
        for (std::size_t f = 0; f < files.size(); ++f) {
            SCOPED_TRACE(std::string(way.name) + ", file " + std::to_string(f));
            testing::TempDir dir;
            const std::string path = dir.Write("track.graph", "old");
            EXPECT_EQ(WritePieces(way, path, files[f], true), "");
            EXPECT_TRUE(testing::ReadBytes(path) == Expected(files[f]));
            EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"track.graph"});
        }
    }
}

TEST(LargeAtomicWrites, AbandonedFilesLeaveTheOldOneAndNothingBesideIt) {
    for (const bool unnamed : {true, false}) {
        detail::AllowUnnamedTemporaryFiles(unnamed);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(way.name) + (unnamed ? ", unnamed" : ", named"));
            testing::TempDir dir;
            const std::string path = dir.Write("chr1.fasta", "old sequence");
            // 20 MiB: the write-back of the first stretches has been started.
            EXPECT_EQ(WritePieces(way, path, std::vector<int>(20, kMiB), false), "");
            EXPECT_EQ(testing::ReadBytes(path), "old sequence");
            EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"chr1.fasta"});
        }
    }
    detail::AllowUnnamedTemporaryFiles(true);
}

// A file-size limit stops root too; it is met after the first write-back stretches.
TEST(LargeAtomicWrites, AWriteFailingPartWayIsReportedAndLeavesTheOldFile) {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < 32u * kMiB)
        GTEST_SKIP() << "the file-size limit is below what the test writes";
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        testing::TempDir dir;
        const std::string path = dir.Write("hits.blast", "old hits");
        struct rlimit small = saved;
        small.rlim_cur = 20u * kMiB + 5;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string message = WritePieces(way, path, std::vector<int>(32, kMiB), true);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(message, "Cannot create file \"" + path + "\". File too large");
        EXPECT_EQ(testing::ReadBytes(path), "old hits");
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"hits.blast"});
    }
    std::signal(SIGXFSZ, previous);
}

// The thread writes several files in turn; one that fails stops the work queued behind it, and
// the caller hears of it at its next call.
TEST(WriteBehind, OneThreadWritesFilesInTurnAndStopsAtTheFirstFailure) {
    testing::TempDir dir;
    {
        WriteBehind behind;
        std::vector<std::shared_ptr<AtomicFileWriter>> files;
        for (int f = 0; f < 3; ++f) {
            files.push_back(
                std::make_shared<AtomicFileWriter>(dir.Path() + "f" + std::to_string(f)));
            for (int k = 0; k < 3; ++k)
                behind.Write(files.back(), Piece(f * 10 + k, kMiB + 1));
            behind.Commit(files.back());
        }
        files.clear();  // the thread keeps what it still has to write
        behind.Finish();
    }
    for (int f = 0; f < 3; ++f) {
        EXPECT_TRUE(testing::ReadBytes(dir.Path() + "f" + std::to_string(f)) ==
                    Piece(f * 10, kMiB + 1) + Piece(f * 10 + 1, kMiB + 1) +
                        Piece(f * 10 + 2, kMiB + 1))
            << "file " << f;
    }

    // The first file meets a file-size limit (which stops root too); the second, queued behind
    // it, is not written, and every later call reports the failure.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < 4u * kMiB)
        GTEST_SKIP() << "the file-size limit is below what the test writes";
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = kMiB + 5;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string firstPath = dir.Path() + "f0";
    std::string message;
    {
        WriteBehind behind;
        auto first = std::make_shared<AtomicFileWriter>(firstPath);
        auto second = std::make_shared<AtomicFileWriter>(dir.Path() + "second");
        try {
            behind.Write(first, Piece(0, kMiB));
            behind.Write(first, Piece(1, kMiB));
            behind.Commit(first);
            behind.Write(second, "b");
            behind.Commit(second);
            behind.Finish();
        } catch (const Error& e) {
            message = e.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_THROW(behind.Finish(), Error);
        EXPECT_THROW(behind.Write(second, "c"), Error);
    }
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(message, "Cannot create file \"" + firstPath + "\". File too large");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"f0", "f1", "f2"}));
    EXPECT_TRUE(testing::ReadBytes(firstPath) ==
                Piece(0, kMiB + 1) + Piece(1, kMiB + 1) + Piece(2, kMiB + 1));
}

// Files left to the caller's sync are whole once it has run; a folder it cannot open is named
// in the error with the system's reason.
TEST(FileSystemSync, SyncsFilesCommittedWithoutTheirOwnSyncAndNamesAMissingFolder) {
    testing::TempDir dir;
    FileSystemSync sync(dir.Path());
    {
        AtomicFileWriter out(dir.Path() + "chr1.fasta", AtomicFileWriter::Sync::ByCaller);
        out.Write(Piece(1, 9 * kMiB));
        out.Commit();
    }
    sync.Run();
    EXPECT_TRUE(testing::ReadBytes(dir.Path() + "chr1.fasta") == Piece(1, 9 * kMiB));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"chr1.fasta"});

    const std::string file = dir.Path() + "chr1.fasta";
    for (const auto& [folder, reason] :
         {std::pair{dir.Path() + "absent/", std::string("No such file or directory")},
          std::pair{file, std::string("Not a directory")}}) {
        try {
            FileSystemSync missing(folder);
            ADD_FAILURE() << folder << " was opened";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + folder + "\". " + reason);
        }
    }
}

}  // namespace
}  // namespace corvane::platform
