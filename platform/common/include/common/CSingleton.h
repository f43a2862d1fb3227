// The common library's singleton accessor: one T per process, built on first use, destroyed at exit.
// Owned by the accessor itself; any thread may call GetInstance (first-use construction is thread-safe).
#pragma once

namespace Common {

template <class T>
class CSingleton {
public:
    CSingleton() = delete;

    // A T whose one object is shared by several shared libraries declares an explicit specialisation
    // of this function and defines it in its own library (as CGlobalDataCenter does): with this generic
    // body every library built with hidden visibility would get a copy of its own.
    static T* GetInstance();
};

template <class T>
T* CSingleton<T>::GetInstance() {
    static T s_instance;
    return &s_instance;
}

}  // namespace Common
