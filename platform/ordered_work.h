// Work done on a few threads, its results handed on in the order the work
// came, on the thread that hands the work in: what is built in parallel is
// written as one thread would write it.
#pragma once

#include "platform/threads.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace ruvuvov1 {

// How many threads an export uses at most, the calling one included: the
// cores the process may run on, up to 16.
inline unsigned MachineThreads() { return std::clamp(UsableCores(), 1u, 16u); }

// The threads for `pieces` pieces of work all handed in at once, each on a
// worker of its own while the calling thread waits to gather them (it counts
// as one of the threads): one thread for one piece.
inline unsigned ThreadsForPieces(std::size_t pieces) { return pieces > 1 ? static_cast<unsigned>(pieces) + 1 : 1; }

template <typename Result>
class OrderedWork {
public:
    // `threads` counts the calling thread: with 1 the work is done where it
    // is submitted. At most `inFlight` pieces (twice the threads unless
    // given) wait for their turn at once, which bounds the memory they hold.
    OrderedWork(unsigned threads, std::function<void(Result&)> deliver, std::size_t inFlight = 0)
        : deliver_(std::move(deliver)), inFlight_(inFlight ? inFlight : std::max(2u, threads * 2)) {
        if constexpr (!kHasThreads) threads = 1;
        for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
    }

    // Work not yet begun is dropped: an export that stops does not finish it.
    ~OrderedWork() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        jobsChanged_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Runs `work`; its result is delivered after every earlier one. A work
    // that throws passes its exception on at its delivery.
    void Submit(std::function<Result()> work) {
        auto slot = std::make_shared<Slot>();
        if (workers_.empty()) {
            Run(*slot, work);
            Deliver(*slot);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(slot);
            jobs_.push_back({slot, std::move(work)});
        }
        jobsChanged_.notify_one();
        DeliverReady(inFlight_);
    }

    // Waits for all the work and delivers what is left.
    void Finish() { DeliverReady(0); }

private:
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool done = false;
    };
    struct Job {
        std::shared_ptr<Slot> slot;
        std::function<Result()> work;
    };

    static void Run(Slot& slot, const std::function<Result()>& work) {
        try {
            slot.result.emplace(work());
        } catch (...) {
            slot.failure = std::current_exception();
        }
        slot.done = true;
    }

    void Deliver(Slot& slot) {
        if (slot.failure) std::rethrow_exception(slot.failure);
        deliver_(*slot.result);
    }

    // Delivers the finished pieces at the front; waits while more than `keep` are pending.
    void DeliverReady(std::size_t keep) {
        for (;;) {
            std::shared_ptr<Slot> front;
            {
                std::unique_lock lock(mutex_);
                if (pending_.empty()) return;
                if (!pending_.front()->done) {
                    if (pending_.size() <= keep) return;
                    slotDone_.wait(lock, [this] { return pending_.front()->done; });
                }
                front = pending_.front();
                pending_.pop_front();
            }
            Deliver(*front);
        }
    }

    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                jobsChanged_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            Slot result;
            Run(result, job.work);
            {
                std::lock_guard lock(mutex_);
                *job.slot = std::move(result);
            }
            slotDone_.notify_all();
        }
    }

    std::function<void(Result&)> deliver_;
    const std::size_t inFlight_;
    std::vector<std::thread> workers_;
    Mutex mutex_;
    Condition jobsChanged_, slotDone_;
    std::deque<Job> jobs_;
    std::deque<std::shared_ptr<Slot>> pending_;
    bool stopping_ = false;
};

// Tasks run one after the other, in the order they came, on a thread of
// their own: a stage of work that the submitting thread need not wait for.
// Where the platform has no threads (kHasThreads), each task runs as it is
// posted, on the posting thread.
class SerialWork {
public:
    // At most `waiting` tasks wait at once; Post() waits for room beyond that.
    explicit SerialWork(std::size_t waiting = 4) : waiting_(waiting) {
        if constexpr (kHasThreads) thread_ = std::thread([this] { Work(); });
    }

    // Tasks not yet begun are dropped.
    ~SerialWork() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            tasks_.clear();
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    SerialWork(const SerialWork&) = delete;
    SerialWork& operator=(const SerialWork&) = delete;

    void Post(std::function<void()> task) {
        if constexpr (!kHasThreads) {
            if (failure_) return;  // the tasks after one that threw are dropped
            try {
                task();
            } catch (...) {
                failure_ = std::current_exception();
            }
            return;
        }
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return tasks_.size() < waiting_; });
            tasks_.push_back(std::move(task));
        }
        changed_.notify_all();
    }

    // Waits until every task posted has run; a task that threw passes its
    // exception on here, and the tasks after it were dropped.
    void Drain() {
        Wait();
        std::lock_guard lock(mutex_);
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

    // The same, without the exception: for a caller that is unwinding.
    void Wait() noexcept {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return tasks_.empty() && !running_; });
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            running_ = true;
            lock.unlock();
            std::exception_ptr failure;
            try {
                task();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            running_ = false;
            if (failure) {
                failure_ = failure;
                tasks_.clear();
            }
            changed_.notify_all();
        }
    }

    const std::size_t waiting_;
    Mutex mutex_;
    Condition changed_;
    std::deque<std::function<void()>> tasks_;
    std::exception_ptr failure_;
    bool running_ = false, stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is ready; none without threads
};

}  // namespace ruvuvov1
