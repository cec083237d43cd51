// SPDX-License-Identifier: MIT
// The link between long work and whoever waits for it: how far the work has come, and a request
// to stop.
//
// Long work (a save of millions of points, a large study, a copy of many rows) takes a
// TProgress and calls Step now and then, every few milliseconds at most: Step stores how far it
// has come and throws ECancelled once Cancel has been called, so that the work unwinds and
// leaves nothing half made (a file that is being written is removed by its writer). The one who
// waits (dialogs::RunLongWork, long_work.h, shows it in a progress dialog) reads Done and Total
// and calls Cancel, from any thread: the work may run in another thread than the waiting one.
// Nothing here knows Qt.
#pragma once

#include "runtime/exceptions.h"

#include <atomic>
#include <cstdint>

namespace rt {

// Long work stopped because it was asked to (TProgress::Cancel); not an error for the user.
class ECancelled : public Exception {
public:
    ECancelled() : Exception("Cancelled") {}
    const char* ClassName() const noexcept override { return "ECancelled"; }
};

class TProgress {
public:
    TProgress() = default;
    virtual ~TProgress() = default;
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // For the work: `done` of `total` units of its own (bytes, rows, points) are done. Calls
    // Pulse (in the work's thread) and throws ECancelled once the work is to stop, before it
    // or after it: the work reads nothing that the Pulse of a cancel may have changed.
    void Step(std::uint64_t done, std::uint64_t total) {
        done_.store(done, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
        ThrowIfCancelled();
        Pulse();
        ThrowIfCancelled();
    }
    // For work that cannot say how far it is (inside a run): throws ECancelled once it is to
    // stop, and does nothing else.
    void ThrowIfCancelled() const {
        if (cancelled_.load(std::memory_order_relaxed)) [[unlikely]] {
            throw ECancelled();
        }
    }

    // For the one who waits, from any thread.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }
    std::uint64_t Total() const { return total_.load(std::memory_order_relaxed); }

protected:
    // What the one who waits does at each step in the work's own thread (process its events,
    // for work on the thread of a window); nothing by default. It may call Cancel.
    virtual void Pulse() {}

private:
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<bool> cancelled_{false};
};

} // namespace rt
