#pragma once
// Files written on a thread of their own. The caller hands over a filled buffer and goes on
// filling the next while the last ones go to their files (and, started early by the atomic
// writer, to the disk); a file's Commit, with its sync, runs there too. On two cores the making
// of a file and its writing then take the time of the slower of the two, not of both.
//
// Files handed to the thread are atomic writers (see AtomicFileWriter): what the thread does not
// commit, because an earlier piece failed or because the caller gave up (it destroyed the
// WriteBehind or dropped the file), leaves nothing behind and an existing file as it was.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"

namespace corvane::platform {

class WriteBehind {
  public:
    // A file shared by the caller and the thread until both are done with it. Once handed to
    // Write or Commit, the caller leaves the file to the thread until Finish returns.
    using File = std::shared_ptr<AtomicFileWriter>;

    WriteBehind();
    // Stops the thread after the piece it is writing; what is still queued is dropped.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Queues piece to be appended to file, and returns an empty buffer to fill next (one
    // written before, keeping its capacity). Waits while a few pieces are queued already, so
    // memory stays bounded. Throws the error of earlier work (corvane::Error, "Cannot create
    // file ..."); nothing more is written then.
    std::string Write(const File& file, std::string&& piece);
    // Write, for a caller that fills its buffers by their size: the buffer returned keeps the
    // size (and the stale bytes) it had when written, so that it need not be zeroed again.
    std::string WriteKeepingSize(const File& file, std::string&& piece);
    // Queues the file's Commit behind its pieces.
    void Commit(const File& file);
    // Waits until everything queued is done. Throws the first error of the work.
    void Finish();

  private:
    struct Work {
        File file;
        std::string piece;
        bool commit = false;
    };
    void Queue(Work&& work);
    void Run();
    void ThrowIfFailed();  // with mutex_ held

    static constexpr std::size_t kQueued = 4;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Work> queue_;
    std::vector<std::string> spare_;
    bool busy_ = false;  // the thread is doing one piece of work
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace corvane::platform
