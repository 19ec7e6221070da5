// Blocks of lines converted on threads of their own, given back in order.

#include "import/row_blocks.h"

#include <algorithm>
#include <atomic>

namespace corvane::import::detail {

namespace {

// 1 MiB: large enough that handing a block over costs little beside converting it, small
// enough that the blocks on their way hold little memory and the last one, converted by one
// thread alone, is soon done.
std::atomic<std::size_t> g_blockBytes{std::size_t{1} << 20};

}  // namespace

unsigned RowBlockThreadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() reports 0 when unknown, so both 0 and 1 give no threads; 8 cores give
    // 4.
    return cores <= 1 ? 0 : std::min(cores, 4u);
}

std::size_t RowBlockBytes() {
    return g_blockBytes.load();
}

void SetRowBlockBytes(std::size_t bytes) {
    g_blockBytes = bytes;
}

RowBlockThreads::RowBlockThreads(unsigned threads, Convert convert) : convert_(std::move(convert)) {
    threads_.reserve(threads);
    try {
        for (unsigned k = 0; k < threads; ++k)
            threads_.emplace_back([this, k] { Run(k); });
    } catch (...) {
        // Joins the threads already started before rethrowing, since destroying a joinable
        // std::thread terminates the program.
        Stop();
        throw;
    }
}

RowBlockThreads::~RowBlockThreads() {
    Stop();
}

void RowBlockThreads::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Blocks no thread has taken are dropped here; a thread converting a block finishes it,
        // because stop_ is only checked between blocks.
        todo_.clear();
    }
    changed_.notify_all();
    for (std::thread& t : threads_) {
        if (t.joinable())
            t.join();
    }
}

std::unique_ptr<RowBlock> RowBlockThreads::Spare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty())
        return std::make_unique<RowBlock>();
    std::unique_ptr<RowBlock> block = std::move(spare_.back());
    spare_.pop_back();
    return block;
}

void RowBlockThreads::Submit(std::unique_ptr<RowBlock> block) {
    // Resets the counts and error of any earlier use but keeps the buffers' capacity.
    block->Clear();
    {
        std::lock_guard lock(mutex_);
        todo_.push_back(block.get());
        order_.push_back(std::move(block));
    }
    changed_.notify_all();
}

std::unique_ptr<RowBlock> RowBlockThreads::NextDone() {
    std::unique_lock lock(mutex_);
    if (order_.empty())
        return nullptr;
    const RowBlock* oldest = order_.front().get();
    // Waits for the oldest block in particular, so later blocks finished first stay in done_ until
    // their turn, which keeps the input's order.
    changed_.wait(lock,
                  [&] { return std::find(done_.begin(), done_.end(), oldest) != done_.end(); });
    done_.erase(std::find(done_.begin(), done_.end(), oldest));
    std::unique_ptr<RowBlock> block = std::move(order_.front());
    order_.pop_front();
    return block;
}

void RowBlockThreads::GiveBack(std::unique_ptr<RowBlock> block) {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(block));
}

void RowBlockThreads::Run(unsigned thread) {
    for (;;) {
        RowBlock* block = nullptr;
        {
            std::unique_lock lock(mutex_);
            // stop_ wins over queued work, so no new block is taken once Stop has run.
            changed_.wait(lock, [&] { return stop_ || !todo_.empty(); });
            if (stop_)
                return;
            block = todo_.front();
            todo_.pop_front();
        }
        try {
            convert_(*block, thread);
        } catch (...) {
            // The exception is kept, not rethrown, so the block still reaches done_ and NextDone
            // does not wait forever.
            block->error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            done_.push_back(block);
        }
        changed_.notify_all();
    }
}

}  // namespace corvane::import::detail
