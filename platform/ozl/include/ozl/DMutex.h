// Re-entrant mutex: a thread may take a mutex it already holds (stores rely on it). DAtomic is the
// shared counter whose Inc hands out values no other call returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ozl {

class DMutex {
public:
    void Lock() { m_mutex.lock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    void Unlock() { m_mutex.unlock(); }
    // For std::unique_lock / std::condition_variable_any.
    void lock() { Lock(); }
    bool try_lock() { return TryLock(); }
    void unlock() { Unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class DMutexGuard {
public:
    explicit DMutexGuard(DMutex& m) : m_p(&m) { m_p->Lock(); }
    explicit DMutexGuard(DMutex* p) : m_p(p) {
        if (m_p) m_p->Lock();
    }
    // An owned mutex (held through std::unique_ptr); an empty one is not locked.
    explicit DMutexGuard(const std::unique_ptr<DMutex>& p) : DMutexGuard(p.get()) {}
    ~DMutexGuard() {
        if (m_p) m_p->Unlock();
    }
    DMutexGuard(const DMutexGuard&) = delete;
    DMutexGuard& operator=(const DMutexGuard&) = delete;

private:
    DMutex* m_p;
};

class DAtomic {
public:
    explicit DAtomic(int32_t iInit = 0) : m_iValue(iInit) {}
    // Increments and gives the new value (wraps around after INT32_MAX).
    int32_t Inc() {
        return static_cast<int32_t>(static_cast<uint32_t>(m_iValue.fetch_add(1, std::memory_order_acq_rel)) +
                                    1u);
    }
    int32_t Dec() {
        return static_cast<int32_t>(static_cast<uint32_t>(m_iValue.fetch_sub(1, std::memory_order_acq_rel)) -
                                    1u);
    }
    void Set(int32_t iValue) { m_iValue.store(iValue, std::memory_order_release); }
    int32_t Read() const { return m_iValue.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_iValue;
};

}  // namespace ozl
