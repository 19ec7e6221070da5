#pragma once
// Blocks of an input's lines converted on threads of their own, side by side, and given back in
// the input's order: the reader reads on while the blocks before are converted, and each block's
// rows are written in turn. What a thread cannot convert alone (a line that needs the whole
// file's state, or a problem to report) it leaves for the caller, marked where it belongs.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "import/input.h"

namespace corvane::import::detail {

// One block of lines and what a converter thread made of it.
struct RowBlock {
    // A line the thread left to the caller, after the rows and values of the lines before it.
    struct Left {
        std::size_t offset = 0;  // the line's text in input.bytes
        std::size_t length = 0;
        std::uint64_t number = 0;  // 1-based in the block
        std::size_t outputAt = 0;  // the rows written before it: output[0, outputAt)
        std::size_t valuesAt = 0;  // the values before it: values[0, valuesAt)
        bool tooLong = false;      // a line above the limit (no text)
    };

    LineBlock input;
    std::string output;  // rows written: its first used bytes
    std::size_t used = 0;
    std::vector<Left> left;
    std::vector<double> values;  // the values of the rows written, in order
    std::uint64_t lines = 0;
    std::uint64_t rows = 0;
    std::uint64_t beyondEnd = 0;  // rows that reach past their chromosome's end
    std::exception_ptr error;

    // n writable bytes at the end of the rows (grown as needed).
    char* Room(std::size_t n) {
        if (output.size() - used < n)
            output.resize(std::max(output.size() + output.size() / 2, used + n));
        return output.data() + used;
    }
    void Clear() {
        used = 0;
        left.clear();
        values.clear();
        lines = rows = beyondEnd = 0;
        error = nullptr;
    }
};

// The threads and the blocks on their way through them. The converter function is called on
// one of the threads with the block and the thread's number (from 0), once per block; what it
// throws is kept in the block's error.
class RowBlockThreads {
  public:
    using Convert = std::function<void(RowBlock&, unsigned thread)>;
    RowBlockThreads(unsigned threads, Convert convert);
    // Stops the threads after the blocks they convert; the others are dropped.
    ~RowBlockThreads();
    RowBlockThreads(const RowBlockThreads&) = delete;
    RowBlockThreads& operator=(const RowBlockThreads&) = delete;

    // A block to fill (one given back before, with its buffers, or a new one).
    std::unique_ptr<RowBlock> Spare();
    // Queues a filled block behind those given before.
    void Submit(std::unique_ptr<RowBlock> block);
    // The oldest block submitted, once converted; nothing when none is on its way.
    std::unique_ptr<RowBlock> NextDone();
    // A block done with, for Spare.
    void GiveBack(std::unique_ptr<RowBlock> block);
    std::size_t OnTheirWay() const { return order_.size(); }

  private:
    void Run(unsigned thread);
    void Stop();
    Convert convert_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<RowBlock>> order_;  // submitted, oldest first
    std::deque<RowBlock*> todo_;                   // of those, the ones no thread took yet
    std::vector<const RowBlock*> done_;
    std::vector<std::unique_ptr<RowBlock>> spare_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// The threads that convert blocks: as many as the processors (at most 4), none on one.
unsigned RowBlockThreadCount();
// The size of the blocks read for the threads; 0 converts on the caller's thread alone. Set
// smaller by tests, to see many blocks in a small file.
std::size_t RowBlockBytes();
void SetRowBlockBytes(std::size_t bytes);

}  // namespace corvane::import::detail
