#include "platform/write_behind.h"

#include <utility>

namespace corvane::platform {

WriteBehind::WriteBehind() : thread_([this] { Run(); }) {}

WriteBehind::~WriteBehind() {
    std::deque<Work> dropped;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        dropped.swap(queue_);
    }
    changed_.notify_all();
    thread_.join();
    // The files dropped here go after the thread: one never committed removes its temporary
    // file when its last owner lets it go.
}

void WriteBehind::ThrowIfFailed() {
    if (error_)
        std::rethrow_exception(error_);
}

void WriteBehind::Queue(Work&& work) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ || queue_.size() < kQueued; });
    ThrowIfFailed();
    queue_.push_back(std::move(work));
    changed_.notify_all();
}

std::string WriteBehind::Write(const File& file, std::string&& piece) {
    std::string next = WriteKeepingSize(file, std::move(piece));
    next.clear();
    return next;
}

std::string WriteBehind::WriteKeepingSize(const File& file, std::string&& piece) {
    Queue(Work{file, std::move(piece), false});
    std::lock_guard lock(mutex_);
    if (spare_.empty())
        return {};
    std::string next = std::move(spare_.back());
    spare_.pop_back();
    return next;
}

void WriteBehind::Commit(const File& file) {
    Queue(Work{file, {}, true});
}

void WriteBehind::Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ || (queue_.empty() && !busy_); });
    ThrowIfFailed();
}

void WriteBehind::Run() {
    for (;;) {
        Work work;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            work = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        std::exception_ptr error;
        try {
            if (work.commit)
                work.file->Commit();
            else
                work.file->Write(work.piece);
        } catch (...) {
            error = std::current_exception();
        }
        // The file goes before the thread says it is done, so that a file dropped by the
        // caller is gone (and its temporary file with it) when Finish or the destructor return.
        work.file.reset();
        std::lock_guard lock(mutex_);
        busy_ = false;
        if (error) {
            error_ = error;
            queue_.clear();
        } else if (!work.commit && spare_.size() < kQueued) {
            spare_.push_back(std::move(work.piece));
        }
        changed_.notify_all();
    }
}

}  // namespace corvane::platform
