/*
 * Repeats ThreadBody on its own thread, with a wait between passes that Wake, SignalStop or a
 * timeout ends. Start launches run, SignalStop only asks it to end, and Stop, called from another
 * thread, also waits for it; a pass under way is not interrupted. After such a Stop, Start may be
 * called again.
 */
#include "ozl/DThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ozl {

struct DThread::Impl {
    std::mutex mutex;
    std::condition_variable cv;
    std::thread thread;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bRunning{false};
    bool bWake = false;
    uint32_t uIdleMs = 10;
};

DThread::DThread() : m_pImpl(new Impl) {}

DThread::~DThread() {
    Stop();
    if (m_pImpl->thread.joinable()) m_pImpl->thread.detach();  // only when destroyed on its own thread
    delete m_pImpl;
}

int DThread::Start() {
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    if (m_pImpl->bRunning.load()) return -1;
    // A finished thread stays joinable, and assigning over it would terminate the program.
    if (m_pImpl->thread.joinable()) {
        if (m_pImpl->thread.get_id() == std::this_thread::get_id()) return -1;
        m_pImpl->thread.join();
    }
    m_pImpl->bStop.store(false);
    m_pImpl->bWake = false;
    // Set before the launch, or a quick run could clear it first and leave it true for good.
    m_pImpl->bRunning.store(true);
    m_pImpl->thread = std::thread([this] {
        run();
        m_pImpl->bRunning.store(false);
    });
    return 0;
}

int DThread::SignalStop() {
    {
        // Under the mutex the flag cannot change between run's check and its sleep, so the notify
        // is not missed.
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        m_pImpl->bStop.store(true);
    }
    m_pImpl->cv.notify_all();
    return 0;
}

int DThread::Stop() {
    SignalStop();
    std::thread toJoin;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        if (!m_pImpl->thread.joinable()) return 0;
        if (m_pImpl->thread.get_id() == std::this_thread::get_id())
            return 0;  // the loop ends after this pass
        toJoin = std::move(m_pImpl->thread);
    }
    // run takes the mutex after each pass, so joining while holding it would hang.
    toJoin.join();
    return 0;
}

void DThread::run() {
    while (!m_pImpl->bStop.load()) {
        ThreadBody();
        std::unique_lock<std::mutex> lock(m_pImpl->mutex);
        m_pImpl->cv.wait_for(lock, std::chrono::milliseconds(m_pImpl->uIdleMs),
                             [this] { return m_pImpl->bStop.load() || m_pImpl->bWake; });
        // A Wake during ThreadBody is kept and skips the next wait; several count as one.
        m_pImpl->bWake = false;
    }
}

bool DThread::IsStopping() const { return m_pImpl->bStop.load(); }

bool DThread::IsRunning() const { return m_pImpl->bRunning.load(); }

void DThread::Wake() {
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        m_pImpl->bWake = true;
    }
    m_pImpl->cv.notify_all();
}

void DThread::SetIdleWait(uint32_t uMs) {
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    m_pImpl->uIdleMs = uMs;
}

}  // namespace ozl
