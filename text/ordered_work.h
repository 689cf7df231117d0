// Work done on a few threads, its results handed on in the order the work
// came, on the thread that hands the work in: what is built in parallel is
// written as one thread would write it.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ruvuvov1 {

// How many threads an export uses at most, the calling one included: the
// machine's cores, up to 16.
inline unsigned MachineThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 16u); }

template <typename Result>
class OrderedWork {
public:
    // `threads` counts the calling thread: with 1 the work is done where it
    // is submitted. At most `inFlight` pieces wait for their turn at once,
    // which bounds the memory they hold.
    OrderedWork(unsigned threads, std::function<void(Result&)> deliver)
        : deliver_(std::move(deliver)), inFlight_(std::max(2u, threads * 2)) {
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
    std::mutex mutex_;
    std::condition_variable jobsChanged_, slotDone_;
    std::deque<Job> jobs_;
    std::deque<std::shared_ptr<Slot>> pending_;
    bool stopping_ = false;
};

}  // namespace ruvuvov1
