// Intrusive reference counting: DRefObj is the one virtual base of every shared object of the base
// library (messages, message handlers, timer handlers, socket handlers); DRef holds a reference.
// Counts are atomic, so references may be taken and dropped on any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace ozl {

class DRefObj {
public:
    DRefObj() : m_lRefs(0) {}
    DRefObj(const DRefObj&) : m_lRefs(0) {}
    DRefObj& operator=(const DRefObj&) { return *this; }

    // Text naming the object for diagnostics.
    virtual const char* GetObjInfo() const { return "DRefObj"; }
    virtual ~DRefObj() = default;
    // Called when the last reference goes; deletes the object.
    virtual void destroy() { delete this; }

    void AddRef() const { m_lRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const {
        if (m_lRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) const_cast<DRefObj*>(this)->destroy();
    }
    long GetRefCount() const { return m_lRefs.load(std::memory_order_acquire); }
    // Takes a reference only while the object is still alive (count above 0); for holders of plain
    // pointers, such as the timer manager, that must not revive an object being destroyed.
    bool TryAddRef() const {
        long lNow = m_lRefs.load(std::memory_order_acquire);
        while (lNow > 0) {
            if (m_lRefs.compare_exchange_weak(lNow, lNow + 1, std::memory_order_acq_rel)) return true;
        }
        return false;
    }

private:
    mutable std::atomic<long> m_lRefs;
};

template <class T>
class DRef {
public:
    DRef() : m_p(nullptr) {}
    DRef(std::nullptr_t) : m_p(nullptr) {}
    DRef(T* p) : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    DRef(const DRef& o) : m_p(o.m_p) {
        if (m_p) m_p->AddRef();
    }
    DRef(DRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <class U>
    DRef(const DRef<U>& o) : m_p(o.Get()) {
        if (m_p) m_p->AddRef();
    }
    ~DRef() {
        if (m_p) m_p->Release();
    }
    DRef& operator=(DRef o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const DRef& o) const { return m_p == o.m_p; }
    bool operator!=(const DRef& o) const { return m_p != o.m_p; }
    void Reset() { DRef().Swap(*this); }
    void Swap(DRef& o) noexcept { std::swap(m_p, o.m_p); }

    // A DRef of a derived class, or an empty one when the object is not of that class.
    // Adopts a reference the caller already took (TryAddRef).
    static DRef Adopt(T* p) {
        DRef r;
        r.m_p = p;
        return r;
    }

    template <class U>
    DRef<U> Cast() const {
        return DRef<U>(dynamic_cast<U*>(m_p));
    }

private:
    T* m_p;
};

}  // namespace ozl
