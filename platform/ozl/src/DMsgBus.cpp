/*
 * Queues messages and hands them, in push order, to handlers on one dispatch thread per run.
 * PushMsg appends to the queue under the mutex and wakes Loop, which looks up the destination id
 * in the handler table and calls HandleMsg with the mutex released, so a handler may push,
 * register, remove or stop from inside its call. Start must precede PushMsg, because a stopped bus
 * takes no messages, while handlers may be added at either time. Stop discards what is still
 * queued.
 */
#include "ozl/DMsgBus.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ozl/DPrintLog.h"

namespace ozl {

DMsgHandler::DMsgHandler() : m_uID(NO_HANDLER_ID) {}

// Pairs with the release stores in AddHandler, DelHandler and the bus destructor, so the id can be
// read without the bus mutex.
uint32_t DMsgHandler::GetID() const { return m_uID.load(std::memory_order_acquire); }

struct DMsgBus::Impl {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<DRef<DMsg>> queue;
    std::map<uint32_t, DRef<DMsgHandler>> handlers;
    uint32_t uNextID = 1;
    uint32_t uHighWater = 65535;
    bool bRunning = false;
    bool bOverHighWater = false;
    // Start and Stop both raise this, so a loop that slept through a stop and a restart still
    // ends: begun as 1, it finds 3 and returns although bRunning is true again.
    uint64_t u64Generation = 0;
    std::thread thread;
    // A dispatch thread that was stopped from inside its own HandleMsg: it cannot be joined then, so
    // it is joined by the next Start or by the destructor.
    std::thread zombie;

    static thread_local const Impl* t_pDispatching;

    void Loop(uint64_t u64Gen, std::shared_ptr<Impl> self) {
        (void)self;  // keeps the state alive if the bus is destroyed from inside HandleMsg
        t_pDispatching = this;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            cv.wait(lock, [&] { return !bRunning || u64Generation != u64Gen || !queue.empty(); });
            if (!bRunning || u64Generation != u64Gen) return;
            DRef<DMsg> msg = std::move(queue.front());
            queue.pop_front();
            // Re-arms the warning only below half the mark, so a queue hovering at the mark logs
            // once; with 65535 the half is 32767, so 32766 waiting messages re-arm it.
            if (bOverHighWater && queue.size() < uHighWater / 2) bOverHighWater = false;
            // This reference keeps the handler alive through the call even if DelHandler removes
            // it meanwhile.
            DRef<DMsgHandler> handler;
            auto it = handlers.find(msg->GetDstID());
            if (it != handlers.end()) handler = it->second;
            lock.unlock();
            if (handler) {
                handler->HandleMsg(msg);
            } else {
                OZL_LOG(LOG_WARN, "message of type %d for unknown handler %u dropped", msg->GetType(),
                        msg->GetDstID());
            }
            // Both references go before the lock is retaken, since a destructor run here may call
            // the bus, whose mutex is not recursive.
            msg.Reset();
            handler.Reset();
            lock.lock();
        }
    }
};

thread_local const DMsgBus::Impl* DMsgBus::Impl::t_pDispatching = nullptr;

bool DMsgBus::IsDispatchThread() const { return Impl::t_pDispatching == m_pImpl.get(); }

DMsgBus::DMsgBus(uint32_t uThreads, uint32_t uHighWater) : m_pImpl(std::make_shared<Impl>()) {
    (void)uThreads;  // one dispatch thread always: handlers rely on push order
    m_pImpl->uHighWater = uHighWater == 0 ? 1 : uHighWater;
}

DMsgBus::~DMsgBus() {
    Stop();
    std::thread zombie;
    std::map<uint32_t, DRef<DMsgHandler>> handlers;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        zombie = std::move(m_pImpl->zombie);
        handlers.swap(m_pImpl->handlers);
    }
    for (auto& kv : handlers) kv.second->m_uID.store(NO_HANDLER_ID, std::memory_order_release);
    // A bus destroyed from inside HandleMsg cannot join the thread it runs on; the thread is let
    // go, and Loop's own shared pointer keeps the state until it returns.
    if (zombie.joinable()) {
        if (zombie.get_id() == std::this_thread::get_id()) {
            zombie.detach();
        } else {
            zombie.join();
        }
    }
}

int DMsgBus::Start() {
    std::thread oldZombie;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        if (m_pImpl->bRunning) return 0;
        if (m_pImpl->zombie.joinable()) {
            if (m_pImpl->zombie.get_id() == std::this_thread::get_id()) {
                m_pImpl->zombie.detach();  // restarted from its own HandleMsg; its generation is over
            } else {
                oldZombie = std::move(m_pImpl->zombie);
            }
        }
        m_pImpl->bRunning = true;
        uint64_t u64Gen = ++m_pImpl->u64Generation;
        std::shared_ptr<Impl> impl = m_pImpl;
        m_pImpl->thread = std::thread([impl, u64Gen] { impl->Loop(u64Gen, impl); });
    }
    // Joined with the mutex free, because the old loop has to take it once more before it can see
    // that its run is over.
    if (oldZombie.joinable()) oldZombie.join();
    return 0;
}

int DMsgBus::Stop() {
    std::deque<DRef<DMsg>> dropped;
    std::thread toJoin;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        if (!m_pImpl->bRunning) return 0;
        m_pImpl->bRunning = false;
        ++m_pImpl->u64Generation;
        dropped.swap(m_pImpl->queue);
        m_pImpl->bOverHighWater = false;
        if (m_pImpl->thread.get_id() == std::this_thread::get_id()) {
            // zombie is empty here: Start clears it before setting bRunning, and assigning over a
            // joinable std::thread would terminate the program.
            m_pImpl->zombie = std::move(m_pImpl->thread);
        } else {
            toJoin = std::move(m_pImpl->thread);
        }
    }
    m_pImpl->cv.notify_all();
    // Waits for a HandleMsg in progress, so the caller must not hold a lock which that handler
    // needs.
    if (toJoin.joinable()) toJoin.join();
    if (!dropped.empty()) OZL_LOG(LOG_WARN, "bus stopped with %zu messages queued; released", dropped.size());
    return 0;
}

bool DMsgBus::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    return m_pImpl->bRunning;
}

uint32_t DMsgBus::AddHandler(const DRef<DMsgHandler>& handler) {
    if (!handler) return NO_HANDLER_ID;
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    uint32_t uID = m_pImpl->uNextID++;
    if (m_pImpl->uNextID == NO_HANDLER_ID) m_pImpl->uNextID = 1;  // ids never reach NO_HANDLER_ID
    m_pImpl->handlers[uID] = handler;
    handler->m_uID.store(uID, std::memory_order_release);
    return uID;
}

int DMsgBus::DelHandler(uint32_t uID) {
    DRef<DMsgHandler> handler;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        auto it = m_pImpl->handlers.find(uID);
        if (it == m_pImpl->handlers.end()) return -1;
        handler = std::move(it->second);
        m_pImpl->handlers.erase(it);
        handler->m_uID.store(NO_HANDLER_ID, std::memory_order_release);
    }
    return 0;  // the reference goes outside the lock: a handler's destructor may use the bus
}

int DMsgBus::PushMsg(const DRef<DMsg>& msg, int iPriority) {
    (void)iPriority;
    if (!msg) return -1;
    bool bWarn = false;
    size_t uLen = 0;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        // A message pushed while stopped is released with the caller's reference; logged below so a
        // lost message is visible.
        if (m_pImpl->bRunning) {
            m_pImpl->queue.push_back(msg);
            uLen = m_pImpl->queue.size();
            if (!m_pImpl->bOverHighWater && uLen >= m_pImpl->uHighWater) {
                m_pImpl->bOverHighWater = true;
                bWarn = true;
            }
            m_pImpl->cv.notify_one();
        }
    }
    // An accepted message makes the length at least 1, so 0 means the bus was stopped.
    if (uLen != 0) {
        if (bWarn) OZL_LOG(LOG_WARN, "bus queue reached %zu messages", uLen);
        return 0;
    }
    OZL_LOG(LOG_WARN, "message of type %d pushed while the bus is stopped; released", msg->GetType());
    return -1;
}

size_t DMsgBus::QueueLength() const {
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    return m_pImpl->queue.size();
}

}  // namespace ozl
