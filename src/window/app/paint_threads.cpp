// SPDX-License-Identifier: MIT
// Qt's global thread pool, whose threads the raster painting uses, filled once and kept.
#include "window/app/paint_threads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <memory>

namespace window {

void StartPaintThreads() {
    QThreadPool& pool = *QThreadPool::globalInstance();
    // A fill's part uses a few buffers of some 16 KiB on its stack: 1 MiB is plenty, where
    // the default would take as much as the main thread's (8 MiB) each.
    constexpr unsigned kStackSize = 1u << 20;
    pool.setStackSize(kStackSize);
    pool.setExpiryTimeout(-1);
    // Each task waits until all of them have begun, so that none can take over the thread of
    // another and the pool starts one thread per task. Shared, so that a task still queued
    // when this gives up waiting finds its semaphores.
    struct TStart {
        QSemaphore begun;
        QSemaphore go;
    };
    const auto start = std::make_shared<TStart>();
    const int count = pool.maxThreadCount();
    for (int i = 0; i < count; ++i) {
        pool.start([start] {
            start->begun.release();
            start->go.acquire();
        });
    }
    // Where the system could not start a thread, its task waits in the queue; the others go
    // on, and painting hands its parts to the threads there are.
    constexpr int kWaitMs = 10000;
    const bool all = start->begun.tryAcquire(count, kWaitMs);
    start->go.release(count);
    if (all) {
        pool.waitForDone();
    }
}

} // namespace window
