// The P2P object's own worker: runs the registry's blocking work (device-list queries, port look-ups and
// their pauses) one job after the other, in the order posted, so no caller's thread waits for the
// registry. Owned by P2PLoginThread; Post from any thread; Shutdown from any thread but the worker's.
#pragma once

#include <deque>
#include <functional>

#include "ozl/DMutex.h"
#include "ozl/DThread.h"

namespace KelvoLogic {

class P2PJobThread : public ozl::DThread {
public:
    // Runs on the worker with false; with true (at once, without the work) when dropped by Shutdown.
    using Job = std::function<void(bool bCancelled)>;

    P2PJobThread();
    ~P2PJobThread() override;
    P2PJobThread(const P2PJobThread&) = delete;
    P2PJobThread& operator=(const P2PJobThread&) = delete;

    // Queues the job, starting the worker when it is not running.
    void Post(Job job);
    // Waits for the running job (the caller ends its blocking call first), then tells every queued job
    // that it was cancelled. A later Post starts the worker again.
    void Shutdown();
    // Jobs queued or running.
    size_t Backlog() const;

    int ThreadBody() override;

private:
    mutable ozl::DMutex m_lock;  // the queue and the started flag
    std::deque<Job> m_queue;
    bool m_bStarted = false;
    size_t m_uRunning = 0;
};

}  // namespace KelvoLogic
