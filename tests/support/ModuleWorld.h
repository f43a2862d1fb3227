// One module of the library as a host gets it, for that module's tests: the library fixture, the module
// of type kType as its class or interface M, observed by the recorder R for as long as the library runs,
// and wired to device management when the module takes it. Start, Stop and Restart keep the module,
// the recorder and device management wired as the host wires them. A module's own world derives from
// this and adds only what is its own. One test body at a time; everything runs on the test thread.
#pragma once

#include <type_traits>
#include <utility>

#include "IDeviceManager.h"
#include "LibraryFixture.h"

namespace kelvotest {

template <class M, int kType, class R>
class ModuleWorld : public LibraryFixture {
public:
    explicit ModuleWorld(const LibraryOptions& options = LibraryOptions()) : LibraryFixture(options) {
        if (options.bStart) Open();
    }
    ~ModuleWorld() { Stop(); }

    // Starts the library in the same directory (again, after Stop) and wires the module as before.
    void Start() {
        LibraryFixture::Start();
        Open();
    }
    // Shuts the library down; the module is gone afterwards.
    void Stop() {
        Close();
        LibraryFixture::Stop();
    }
    // Stops the whole library (every module's UnInit after the bus stopped), then starts it again.
    void Restart() {
        Stop();
        Start();
    }

    M* operator->() const { return m_pModule; }
    M* Module() const { return m_pModule; }
    using LibraryFixture::Module;

    R m_recorder;
    M* m_pModule = nullptr;

private:
    template <class T, class = void>
    struct TakesDeviceManager : std::false_type {};
    template <class T>
    struct TakesDeviceManager<T, std::void_t<decltype(std::declval<T&>().SetDeviceManager(
                                     std::declval<KelvoLogic::IDeviceManager*>()))>> : std::true_type {};

    void Open() {
        m_pModule = LibraryFixture::Module<M>(kType);
        m_pModule->AddObserver(&m_recorder);
        if constexpr (TakesDeviceManager<M>::value) m_pModule->SetDeviceManager(m_pDeviceManager);
    }
    void Close() {
        if (m_pModule != nullptr) m_pModule->DelObserver(&m_recorder);
        m_pModule = nullptr;
    }
};

}  // namespace kelvotest
