#pragma once
// An import run on a thread of its own while a dialog shows its progress: the import's
// observer counts the bytes read, keeps the first few malformed lines and answers Cancel. The
// dialog polls it from the interface thread and, once it is done, takes what it ended with.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "import/import.h"

namespace corvane::ui {

template <class Result>
class ImportWorker {
  public:
    // How an import ended: its result, or the reason it failed, or that it was cancelled; and
    // the first malformed lines, each on a line of its own after a '\n'.
    struct Outcome {
        Result result;
        std::string error;
        bool cancelled = false;
        std::string problems;
    };

    ImportWorker() = default;
    ImportWorker(const ImportWorker&) = delete;
    ImportWorker& operator=(const ImportWorker&) = delete;
    // An import still running is cancelled and waited for.
    ~ImportWorker() {
        if (thread_.joinable()) {
            cancelled_ = true;
            thread_.join();
        }
    }

    // Runs run(observer) on a new thread; nothing may be running.
    void Start(std::function<Result(import::Observer&)> run) {
        cancelled_ = false;
        done_ = false;
        doneBytes_ = 0;
        totalBytes_ = 0;
        problems_.clear();
        thread_ = std::thread([this, run = std::move(run)] {
            Reporter reporter(*this);
            Outcome outcome;
            try {
                outcome.result = run(reporter);
            } catch (const import::Cancelled&) {
                outcome.cancelled = true;
            } catch (const std::exception& e) {
                outcome.error = e.what();
            }
            {
                std::lock_guard lock(mutex_);
                outcome_ = std::move(outcome);
            }
            done_ = true;
        });
    }
    bool Running() const { return thread_.joinable(); }
    // The import stops at its next progress report, leaving nothing behind.
    void Cancel() { cancelled_ = true; }
    bool Done() const { return done_; }
    // Thousandths of the input read; nullopt while its size is unknown.
    std::optional<int> Permille() const {
        const std::uint64_t total = totalBytes_;
        if (total == 0)
            return std::nullopt;
        return static_cast<int>(std::min<std::uint64_t>(1000, doneBytes_ * 1000 / total));
    }
    // Once Done: waits for the thread and gives how the import ended.
    Outcome Finish() {
        thread_.join();
        std::lock_guard lock(mutex_);
        Outcome outcome = std::move(outcome_);
        for (const std::string& p : problems_)
            outcome.problems += "\n" + p;
        return outcome;
    }

  private:
    static constexpr std::size_t kShownProblems = 5;

    class Reporter : public import::Observer {
      public:
        explicit Reporter(ImportWorker& w) : w_(w) {}
        void Problem(const import::LineProblem& p) override {
            std::lock_guard lock(w_.mutex_);
            if (w_.problems_.size() < kShownProblems)
                w_.problems_.push_back(p.file + ":" + std::to_string(p.line) + ": " + p.reason);
        }
        bool Progress(std::uint64_t done, std::uint64_t total) override {
            w_.doneBytes_ = done;
            w_.totalBytes_ = total;
            return !w_.cancelled_;
        }

      private:
        ImportWorker& w_;
    };

    std::thread thread_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> done_{false};
    std::atomic<std::uint64_t> doneBytes_{0};
    std::atomic<std::uint64_t> totalBytes_{0};
    std::mutex mutex_;  // guards what follows
    std::vector<std::string> problems_;
    Outcome outcome_;
};

}  // namespace corvane::ui
