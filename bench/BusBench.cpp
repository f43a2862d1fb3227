// Push-to-HandleMsg throughput of the bus beside a bare mutex + condition variable + deque hand-off of
// the same messages, with 1 and 4 producers. Run by hand: ./build/bench/BusBench [messages]
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ozl/ozl.h"

namespace {

// Measures how many messages per second pass from producer threads to one receiver, first over the
// bus and then over a plain locked queue. RunBus registers a CountingHandler, lets the producers
// push to its ID and waits in WaitAll until the handler has counted the target. RunBare does the
// same with its own consumer thread. The target has to be set before the first push, because the
// handler compares its count with it on each message.
class CountingHandler : public ozl::DMsgHandler {
public:
    int HandleMsg(const ozl::DRef<ozl::DMsg>&) override {
        // fetch_add returns the old value, so exactly one call sees the count reach the target and
        // notifies. Taking the mutex first means a waiter that has just tested the count cannot
        // miss the wake-up before it sleeps.
        if (m_iSeen.fetch_add(1, std::memory_order_relaxed) + 1 == m_iTarget) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cv.notify_all();
        }
        return 0;
    }
    void WaitAll() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return m_iSeen.load() >= m_iTarget; });
    }
    std::atomic<int> m_iSeen{0};
    int m_iTarget = 0;
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

double RunBus(int iProducers, int iTotal) {
    ozl::DMsgBus bus(1, 65535);
    ozl::DRef<CountingHandler> h(new CountingHandler);
    h->m_iTarget = iTotal;
    uint32_t uID = bus.AddHandler(h);
    bus.Start();
    // The clock starts before the producer threads are made, as in RunBare, so both sides pay for
    // thread creation. Stopping the bus comes after the time is taken.
    auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < iProducers; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < iTotal / iProducers; ++i) {
                bus.PushMsg(ozl::DRef<ozl::DMsg>(new ozl::DMsg(1, ozl::NO_HANDLER_ID, uID)), 0);
            }
        });
    }
    for (auto& t : threads) t.join();
    h->WaitAll();
    double dSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bus.Stop();
    return iTotal / dSec;
}

double RunBare(int iProducers, int iTotal) {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<ozl::DRef<ozl::DMsg>> queue;
    std::atomic<int> iSeen{0};
    auto t0 = std::chrono::steady_clock::now();
    std::thread consumer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The count is tested before each wait, so after the last message the consumer leaves
        // instead of waiting on an empty queue.
        while (iSeen.load() < iTotal) {
            cv.wait(lock, [&] { return !queue.empty(); });
            ozl::DRef<ozl::DMsg> msg = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            if (msg->GetType() == 1) iSeen.fetch_add(1, std::memory_order_relaxed);
            // Drops the reference while the lock is free, so that destroying the message does not
            // hold up the producers.
            msg.Reset();
            lock.lock();
        }
    });
    std::vector<std::thread> threads;
    for (int p = 0; p < iProducers; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < iTotal / iProducers; ++i) {
                ozl::DRef<ozl::DMsg> msg(new ozl::DMsg(1, ozl::NO_HANDLER_ID, 1));
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(std::move(msg));
                cv.notify_one();
            }
        });
    }
    for (auto& t : threads) t.join();
    consumer.join();
    return iTotal / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    int iTotal = argc > 1 ? std::atoi(argv[1]) : 2000000;
    ozl::DBaseLib::Init(nullptr);
    for (int iProducers : {1, 4}) {
        // Its result is discarded.
        RunBus(iProducers, iTotal / 10);  // warm-up
        double dBus = 0, dBare = 0;
        for (int r = 0; r < 3; ++r) {
            dBus += RunBus(iProducers, iTotal);
            dBare += RunBare(iProducers, iTotal);
        }
        // Averages the three rates, not the times. A ratio above 1 means the bus was faster.
        dBus /= 3;
        dBare /= 3;
        std::printf("producers=%d  bus=%.0f msg/s  bare-queue=%.0f msg/s  ratio=%.2f\n", iProducers, dBus,
                    dBare, dBus / dBare);
    }
    ozl::DBaseLib::Uninit();
    return 0;
}
