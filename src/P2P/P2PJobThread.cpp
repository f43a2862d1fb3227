/*
 * Runs queued jobs one at a time on a worker thread that the first Post starts. ThreadBody takes
 * jobs from the front and returns once the queue is empty; Shutdown stops the thread, then calls
 * the jobs left over on its own caller's thread. The lock guards queue, flag and count, and is
 * released while a job runs.
 */
#include "P2PJobThread.h"

#include <utility>

namespace KelvoLogic {

namespace {

// Post wakes the worker, so the wait between passes only bounds how long an idle worker sleeps.
constexpr uint32_t kIdleWaitMs = 1000;

}  // namespace

P2PJobThread::P2PJobThread() { SetIdleWait(kIdleWaitMs); }

P2PJobThread::~P2PJobThread() { Shutdown(); }

void P2PJobThread::Post(Job job) {
    {
        ozl::DMutexGuard guard(m_lock);
        m_queue.push_back(std::move(job));
        if (!m_bStarted) {
            m_bStarted = true;
            Start();
        }
    }
    Wake();
}

void P2PJobThread::Shutdown() {
    Stop();
    std::deque<Job> dropped;
    {
        ozl::DMutexGuard guard(m_lock);
        dropped.swap(m_queue);
        m_bStarted = false;
    }
    for (Job& job : dropped) job(true);
}

size_t P2PJobThread::Backlog() const {
    ozl::DMutexGuard guard(m_lock);
    return m_queue.size() + m_uRunning;
}

int P2PJobThread::ThreadBody() {
    while (!IsStopping()) {
        Job job;
        {
            ozl::DMutexGuard guard(m_lock);
            if (m_queue.empty()) return 0;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            // Counted in the same hold as the pop, so Backlog still sees the job.
            ++m_uRunning;
        }
        job(false);
        ozl::DMutexGuard guard(m_lock);
        --m_uRunning;
    }
    return 0;
}

}  // namespace KelvoLogic
