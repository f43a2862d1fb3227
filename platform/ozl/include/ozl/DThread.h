// A worker thread: Start runs run() on a new thread, which calls the subclass's body (ThreadBody)
// again and again until stopped, waiting a short, interruptible moment between passes so an idle
// worker does not spin. SignalStop asks the loop to end; Stop asks and joins (not from the thread
// itself). Start after Stop starts a new thread.
#pragma once

#include <cstdint>

namespace ozl {

class DThread {
public:
    DThread();
    virtual ~DThread();  // the subclass must Stop before its own members go
    DThread(const DThread&) = delete;
    DThread& operator=(const DThread&) = delete;

    virtual int Start();
    virtual int SignalStop();
    virtual int Stop();
    // The thread's loop; calls ThreadBody until stopped.
    virtual void run();
    // One pass of the worker's work; its result is not used by the loop.
    virtual int ThreadBody() = 0;

    bool IsStopping() const;
    bool IsRunning() const;
    // Ends the wait between passes early (new work has arrived).
    void Wake();
    // The wait between passes, in ms (default 10).
    void SetIdleWait(uint32_t uMs);

    struct Impl;

private:
    Impl* m_pImpl;
};

}  // namespace ozl
