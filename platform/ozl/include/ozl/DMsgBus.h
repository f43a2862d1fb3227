// The message bus: handlers are added and get an id; messages are pushed from any thread and handed
// by the bus's one dispatch thread to the destination handler's HandleMsg, one by one, in push order.
// PushMsg never blocks (the queue is unbounded; the high-water mark only logs a warning), so callers
// may push while holding locks that handlers take. After Stop nothing more is dispatched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ozl/DRef.h"

namespace ozl {

constexpr uint32_t NO_HANDLER_ID = 0xFFFFFFFFu;

class DMsg : public virtual DRefObj {
public:
    DMsg(int iType, uint32_t uSrcID, uint32_t uDstID) : m_iType(iType), m_uSrcID(uSrcID), m_uDstID(uDstID) {}
    ~DMsg() override = default;
    const char* GetObjInfo() const override { return "DMsg"; }

    int GetType() const { return m_iType; }
    uint32_t GetSrcID() const { return m_uSrcID; }
    uint32_t GetDstID() const { return m_uDstID; }
    void SetSrcID(uint32_t uID) { m_uSrcID = uID; }
    void SetDstID(uint32_t uID) { m_uDstID = uID; }

private:
    int m_iType;
    uint32_t m_uSrcID;
    uint32_t m_uDstID;
};

class DMsgBus;

class DMsgHandler : public virtual DRefObj {
public:
    DMsgHandler();
    ~DMsgHandler() override = default;

    // NO_HANDLER_ID until added to a bus and after it was removed.
    uint32_t GetID() const;
    virtual const char* GetName() const { return "DMsgHandler"; }
    virtual int HandleMsg(const DRef<DMsg>& msg) = 0;

private:
    friend class DMsgBus;
    std::atomic<uint32_t> m_uID;
};

class DMsgBus {
public:
    // uThreads: dispatch threads (this bus always runs one, so order holds); uHighWater: queue length
    // at which a warning is logged.
    DMsgBus(uint32_t uThreads, uint32_t uHighWater);
    ~DMsgBus();
    DMsgBus(const DMsgBus&) = delete;
    DMsgBus& operator=(const DMsgBus&) = delete;

    int Start();
    // Waits for the message in flight (unless called from the dispatch thread itself); messages still
    // queued are released without being dispatched.
    int Stop();
    bool IsRunning() const;

    // Gives the handler's id (unique for the bus's life, never reused); the bus holds a reference.
    uint32_t AddHandler(const DRef<DMsgHandler>& handler);
    int DelHandler(uint32_t uID);
    int PushMsg(const DRef<DMsg>& msg, int iPriority);

    // Messages queued and not yet dispatched.
    size_t QueueLength() const;
    // True on this bus's dispatch thread (inside a HandleMsg it called), false on every other thread.
    bool IsDispatchThread() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_pImpl;
};

}  // namespace ozl
