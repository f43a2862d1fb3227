// The one way a device or channel object copies itself for Clone: a copy that runs out of memory gives
// null instead of throwing, since no exception may cross an interface. Stateless; any thread.
#pragma once

#include <new>

namespace KelvoLogic {

template <class T>
T* NewCopyOrNull(const T& source) {
    try {
        return new T(source);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace KelvoLogic
