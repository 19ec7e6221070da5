#pragma once
// The reading path every track kind shares: a file's lines handed to a pass, in two halves on
// two threads when the file is large enough.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/byte_source.h"
#include "tracks/headers_internal.h"
#include "tracks/line_chunks_internal.h"
#include "tracks/rows_internal.h"
#include "tracks/surfaces_internal.h"
#include "tracks/tracks.h"

namespace corvane::tracks::detail {

// The file of an entry, opened for reading, or nothing when it does not exist (after the
// warning).
std::optional<platform::ByteSource> OpenTrack(TrackContext& ctx, const map::TrackEntry& entry);

// What every pass over a file's lines offers to ReadLines:
//   void HeadLine(std::string_view line)    a header line among the leading lines of the file
//   template <class Surface>
//   bool Lines(std::string_view lines, std::uint64_t offset, const char* readableEnd,
//              Surface& surface)          every line of a run (at offset in the source) in
//                                           order; false stops the pass
//   bool Done() const                       nothing more is to be read
//   int Headers() const                     header lines counted so far (0 when it counts none)
//   void Adopt(const Pass& later)           takes over the state a pass over the lines that
//                                           follow this one's ended in
// A pass is copied to read the second half of a file; the copy starts from the state after the
// leading header lines.

// Reads the lines of source from begin to end through pass, drawing on surface.
template <typename Pass, typename Surface>
void ReadRange(const platform::ByteSource& source, std::uint64_t begin, std::uint64_t end,
               Pass& pass, Surface& surface, std::vector<char>& buffer, std::size_t chunk,
               const std::atomic<bool>* stop) {
    if (pass.Done())
        return;
    LineChunks chunks(source, begin, end, buffer, chunk);
    std::string_view lines;
    while (chunks.Next(lines)) {
        if (!pass.Lines(lines, chunks.Offset(), chunks.ReadableEnd(), surface))
            return;
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return;
    }
}

// The offset of the first data row of source, after handing its leading header lines to
// pass; nothing when the file holds no data row or the pass is done.
template <typename Pass>
std::optional<std::uint64_t> ReadHead(const platform::ByteSource& source, Pass& pass,
                                      std::vector<char>& buffer, std::size_t chunk) {
    LineChunks chunks(source, 0, LineChunks::kToEnd, buffer, chunk);
    std::string_view lines;
    while (chunks.Next(lines)) {
        RowScanner scan(lines);
        TabRow row;
        while (scan.Next(row)) {
            if (row.line.empty())
                continue;
            if (!IsHeader(row.line))
                return chunks.Offset() + static_cast<std::uint64_t>(row.line.data() - lines.data());
            pass.HeadLine(row.line);
            if (pass.Done())
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// The second thread of the readers, started once and kept, so that a read in two halves
// does not start a thread of its own.
class HalfWorker {
  public:
    static HalfWorker& Get() {
        static HalfWorker worker;
        return worker;
    }
    // Runs job on the worker; false (and job not run) when the worker is busy with another
    // caller's job.
    bool Start(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        if (job_ || running_)
            return false;
        job_ = std::move(job);
        running_ = true;
        wake_.notify_all();
        return true;
    }
    // Waits until the job that Start accepted is done.
    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return !running_; });
    }
    // Runs later on the worker while first runs on this thread, and returns once both are done;
    // false, with neither run, when the worker is busy (the caller then reads in order). An
    // exception of later is kept in laterError, for the caller to rethrow where the order of
    // the rows puts it. An exception of first sets stop, so that later ends early, and goes on
    // once later is done: nothing the worker uses is left behind while it runs.
    template <typename Later, typename First>
    bool RunHalves(Later&& later, First&& first, std::atomic<bool>& stop,
                   std::exception_ptr& laterError) {
        const bool started = Start([&] {
            try {
                later();
            } catch (...) {
                laterError = std::current_exception();
            }
        });
        if (!started)
            return false;
        try {
            first();
        } catch (...) {
            stop = true;
            Wait();
            throw;
        }
        Wait();
        return true;
    }

  private:
    HalfWorker() : thread_([this] { Loop(); }) {}
    ~HalfWorker() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            wake_.notify_all();
        }
        thread_.join();
    }
    void Loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return quit_ || job_; });
            if (quit_)
                return;
            auto job = std::move(job_);
            job_ = nullptr;
            lock.unlock();
            job();  // catches its own exceptions
            lock.lock();
            running_ = false;
            done_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void()> job_;
    bool running_ = false;
    bool quit_ = false;
    std::thread thread_;
};

unsigned Cores();

// A drawing may go in two halves on two threads when there is a second core and the layer the
// later half draws onto (a copy of the map's size) fits the reading budget.
bool MayDrawInHalves(const TrackContext& ctx);

// The buffer each thread reads into, kept from read to read. One that a very long line made
// large is let go afterwards.
std::vector<char>& ThreadBuffer();
void TrimBuffer(std::vector<char>& buffer, std::size_t chunk);
// Trims a buffer when the scope ends, however it ends.
struct TrimOnExit {
    std::vector<char>& buffer;
    std::size_t chunk;
    ~TrimOnExit() { TrimBuffer(buffer, chunk); }
};

// Reads every line of source through pass, in two halves on two threads when the file is large
// enough (ReadOptions). The second half starts from the state after the file's leading header
// lines; if the first half meets a header line after all, that state was wrong, and the second
// half is read again, after the first, from the right one. Errors are those of the first
// failing row in file order.
// How ReadLines went through a file: from begin, in one piece, or in two halves split at
// middle whose second half's pass ended as second.
template <typename Pass>
struct ReadPlan {
    std::uint64_t begin = 0;
    std::uint64_t middle = 0;    // 0: in one piece
    std::optional<Pass> second;  // set with middle
};

template <typename Pass>
void ReadLines(TrackContext& ctx, const platform::ByteSource& source, Pass& pass,
               ReadPlan<Pass>* plan = nullptr) {
    const ReadOptions& options = ctx.read;
    const std::size_t chunk = std::max<std::size_t>(options.chunkBytes, 1);
    std::vector<char>& buffer = ThreadBuffer();
    const TrimOnExit trim{buffer, chunk};
    const auto head = ReadHead(source, pass, buffer, std::min<std::size_t>(chunk, 64 * 1024));
    if (!head)
        return;
    const std::uint64_t begin = *head;
    CanvasSurface canvas(ctx.canvas);
    if (plan != nullptr)
        plan->begin = begin;

    const std::uint64_t size = source.Size();
    std::uint64_t middle = 0;
    if (size > begin && size - begin >= std::max<std::uint64_t>(options.splitFrom, 2) &&
        MayDrawInHalves(ctx))
        middle = LineStartFrom(source, begin + (size - begin) / 2);
    if (middle <= begin || middle >= size) {
        ReadRange(source, begin, LineChunks::kToEnd, pass, canvas, buffer, chunk, nullptr);
        return;
    }

    Pass second = pass;
    Layer layer(ctx.canvas);
    std::exception_ptr secondError;
    std::atomic<bool> stop{false};
    const int headers = pass.Headers();
    const bool started = HalfWorker::Get().RunHalves(
        [&] {
            std::vector<char>& own = ThreadBuffer();
            const TrimOnExit trimOwn{own, chunk};
            ReadRange(source, middle, LineChunks::kToEnd, second, layer, own, chunk, &stop);
        },
        [&] { ReadRange(source, begin, middle, pass, canvas, buffer, chunk, nullptr); }, stop,
        secondError);
    if (!started) {
        ReadRange(source, begin, LineChunks::kToEnd, pass, canvas, buffer, chunk, nullptr);
        return;
    }
    if (pass.Headers() != headers) {
        // The second half began in another state: read it again, now in order.
        ReadRange(source, middle, LineChunks::kToEnd, pass, canvas, buffer, chunk, nullptr);
        return;
    }
    // The rows the second half drew before an error are on the map too, as in an ordered read.
    layer.ComposeOnto(ctx.canvas);
    if (secondError)
        std::rethrow_exception(secondError);
    pass.Adopt(second);
    if (plan != nullptr) {
        plan->middle = middle;
        plan->second.emplace(std::move(second));
    }
}

}  // namespace corvane::tracks::detail
