// Request-to-OnResponse round trips per second through one module answering locally (stage 0, then
// stage 1, then the observer), beside the bare bus handing one message to a handler and back, in the
// same run. Run by hand: ./build/bench/RequestRoundTripBench [round trips]
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "EventRecorder.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "TestModule.h"

namespace {

// One request at a time: post, wait for the response, post the next.
class PingPong : public KelvoLogic::IKelvoLogicObserver {
public:
    void OnResponse(KelvoLogic::KelvoLogicEvent*) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_iDone;
        m_cv.notify_one();
    }
    void OnNotify(KelvoLogic::KelvoLogicEvent*) override {}
    void WaitFor(int n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return m_iDone >= n; });
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_iDone = 0;
};

double RunModule(int iTrips) {
    KelvoLogic::KelvoLogicImpl impl{KelvoLogic::LibraryModules()};
    impl.Init(nullptr, "");
    ozl::DRef<kelvotest::TestModule> module(new kelvotest::TestModule(&impl, nullptr, ""));
    impl.GetBus()->AddHandler(module);
    PingPong obs;
    module->AddObserver(&obs);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= iTrips; ++i) {
        module->LocalRequest();
        obs.WaitFor(i);
    }
    double dSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    impl.GetBus()->Stop();
    impl.GetBus()->DelHandler(module->GetID());
    return iTrips / dSec;
}

// The bare bus: a message to a handler that pushes it once more to itself, then signals.
class Bouncer : public ozl::DMsgHandler {
public:
    int HandleMsg(const ozl::DRef<ozl::DMsg>& msg) override {
        if (msg->GetType() == 1) {
            m_pBus->PushMsg(ozl::DRef<ozl::DMsg>(new ozl::DMsg(2, ozl::NO_HANDLER_ID, GetID())), 0);
        } else {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_iDone;
            m_cv.notify_one();
        }
        return 0;
    }
    ozl::DMsgBus* m_pBus = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_iDone = 0;
};

double RunBareBus(int iTrips) {
    ozl::DMsgBus bus(1, 65535);
    ozl::DRef<Bouncer> h(new Bouncer);
    h->m_pBus = &bus;
    uint32_t uID = bus.AddHandler(h);
    bus.Start();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= iTrips; ++i) {
        bus.PushMsg(ozl::DRef<ozl::DMsg>(new ozl::DMsg(1, ozl::NO_HANDLER_ID, uID)), 0);
        std::unique_lock<std::mutex> lock(h->m_mutex);
        h->m_cv.wait(lock, [&] { return h->m_iDone >= i; });
    }
    double dSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bus.Stop();
    return iTrips / dSec;
}

}  // namespace

int main(int argc, char** argv) {
    int iTrips = argc > 1 ? std::atoi(argv[1]) : 200000;
    ozl::DPrintLog::instance()->SetLevel(6);
    RunModule(iTrips / 10);
    RunBareBus(iTrips / 10);
    double dModule = 0, dBare = 0;
    for (int r = 0; r < 3; ++r) {
        dModule += RunModule(iTrips) / 3;
        dBare += RunBareBus(iTrips) / 3;
    }
    std::printf("module round trips=%.0f/s  bare bus round trips=%.0f/s  ratio=%.2f\n", dModule, dBare,
                dModule / dBare);
    return 0;
}
