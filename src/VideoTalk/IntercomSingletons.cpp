/*
 * Supplies Instance and DestroyInstance for the three intercom singletons, each kept in one atomic
 * pointer that is filled on first use.
 */
#include <atomic>

#include "VT/VTClient.h"
#include "VT/VTServer.h"
#include "VideoTalkSettings.h"

namespace KelvoLogic {

namespace {

// Heap singletons made once; DestroyInstance frees them (not thread-safe against Instance, like every
// singleton of the library: the host calls it at shut-down only).
template <class T>
struct HeapSingleton {
    static std::atomic<T*>& Slot() {
        // A function-local static inside a template gives every T its own slot, starting at null.
        static std::atomic<T*> s_p{nullptr};
        return s_p;
    }
};

}  // namespace

// Two threads may both see null and both build an object. Only one compare_exchange_strong
// succeeds; for the loser it writes the winner's pointer into p, so the loser deletes its own copy
// and returns the shared one. Constructors must therefore tolerate an extra object being made and
// dropped.
#define KELVO_HEAP_SINGLETON(T)                                                         \
    T* T::Instance() {                                                                  \
        T* p = HeapSingleton<T>::Slot().load();                                         \
        if (p == nullptr) {                                                             \
            T* pNew = new T();                                                          \
            if (HeapSingleton<T>::Slot().compare_exchange_strong(p, pNew)) return pNew; \
            delete pNew;                                                                \
        }                                                                               \
        return p;                                                                       \
    }                                                                                   \
    void T::DestroyInstance() { delete HeapSingleton<T>::Slot().exchange(nullptr); }

KELVO_HEAP_SINGLETON(VideoTalkSettings)
KELVO_HEAP_SINGLETON(VTClient)
KELVO_HEAP_SINGLETON(VTServer)

}  // namespace KelvoLogic
