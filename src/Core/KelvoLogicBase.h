// The base of every logic module, over the module's interface I: links to the implementation object,
// the SDK entity and the configuration directory; observers; string parameters; requests parked while a
// device-SDK answer is outstanding; and the request and notification roads every module follows.
// Host threads add observers, set parameters and post requests; the bus thread handles messages and
// calls observers (observer mutex held); SDK threads complete parked requests (pending mutex).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "IKelvoLogicObserver.h"
#include "KelvoLogicImpl.h"
#include "KelvoLogicMsg.h"
#include "ozl/DMsgBus.h"
#include "ozl/DMutex.h"
#include "ozl/DPrintLog.h"
#include "tarsdk/SdkMsg.h"

namespace Tarsdk {
class ITARSDKEntity;
}

namespace KelvoLogic {

// What an SDK request operation gives for a request it refuses (any negative id is a refusal); also
// what a module's own parking call gives when the sub-interface it needs is missing.
constexpr int SDK_REQUEST_REFUSED = -1;

// What a module posts to itself to go on with a request on the bus thread once work that had to wait for
// a peer (on a worker of its own) has ended; it carries no event. The request's message stays parked in
// the work and its continuation until then. Made on any thread, run once on the bus thread.
class BusContinuationMsg : public KelvoLogicMsg {
public:
    explicit BusContinuationMsg(std::function<void()> fnRun) : KelvoLogicMsg(0), m_fnRun(std::move(fnRun)) {}
    void Run() {
        std::function<void()> fnRun = std::move(m_fnRun);
        m_fnRun = nullptr;
        if (fnRun) fnRun();
    }

private:
    std::function<void()> m_fnRun;
};

template <class I>
class KelvoLogicBase : public I, public ozl::DMsgHandler {
public:
    KelvoLogicBase(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir)
        : m_pOwner(pOwner),
          m_pEntity(pEntity),
          m_strConfigDir(pszConfigDir ? pszConfigDir : ""),
          m_pBus(pOwner ? pOwner->GetBus() : nullptr),
          m_pObserverMutex(std::make_unique<ozl::DMutex>()),
          m_pPendingMutex(std::make_unique<ozl::DMutex>()) {}

    ~KelvoLogicBase() override {
        {
            ozl::DMutexGuard guard(m_pPendingMutex);
            m_mapPending.clear();  // parked requests go without a response
        }
        m_pBus = nullptr;
        m_pObserverMutex.reset();
        m_pPendingMutex.reset();
    }

    int AddObserver(IKelvoLogicObserver* pObserver) override {
        if (pObserver == nullptr) return -1;
        ozl::DMutexGuard guard(m_pObserverMutex);
        m_setObserver.insert(pObserver);
        return 0;
    }

    int DelObserver(IKelvoLogicObserver* pObserver) override {
        if (pObserver == nullptr) return -1;
        // Waits for a walk in flight on another thread, so the host may free the observer afterwards.
        ozl::DMutexGuard guard(m_pObserverMutex);
        m_setObserver.erase(pObserver);
        return 0;
    }

    int SetParam(const char* pszKey, const char* pszValue) override {
        if (pszKey == nullptr) return -1;
        ozl::DMutexGuard lock(m_paramMutex);
        // Every distinct value a key had stays stored once, so a pointer GetParam gave stays valid for
        // the module's life; a value set again reuses its copy, so setting in a loop does not grow.
        std::set<std::string>& setValues = m_mapParamValues[pszKey];
        m_mapParam[pszKey] = &*setValues.insert(pszValue ? pszValue : "").first;
        return 0;
    }

    const char* GetParam(const char* pszKey) override {
        if (pszKey == nullptr) return nullptr;
        ozl::DMutexGuard lock(m_paramMutex);
        auto it = m_mapParam.find(pszKey);
        return it == m_mapParam.end() ? pszKey : it->second->c_str();
    }

    virtual int FireResponse(KelvoLogicEvent* pEvent) { return Fire(pEvent, EVENT_STAGE_RESPONSE); }
    virtual int FireNotify(KelvoLogicEvent* pEvent) { return Fire(pEvent, EVENT_STAGE_NOTIFY); }

    // The bus entry of every module, on the bus thread only (checked here; see ExpectBusThread). A
    // continuation runs; a logic message whose event has the message's own code (the handlers cast the
    // event to that code's class) goes by stage: stage 0 to HandleRequest and stage 1 to HandleResponse
    // when IsOwnRequest takes its code, stage 2 to HandleNotify. Anything else gives 0.
    int HandleMsg(const ozl::DRef<ozl::DMsg>& msg) override {
        ExpectBusThread("HandleMsg");
        if (RunContinuation(msg)) return 0;
        ozl::DRef<KelvoLogicMsg> ref = msg.Cast<KelvoLogicMsg>();
        if (!ref || ref->m_pEvent == nullptr) return 0;
        const KelvoLogicEvent* pEvent = ref->m_pEvent;
        if (pEvent->m_iCode != ref->GetType()) return 0;
        switch (pEvent->m_iStage) {
            case EVENT_STAGE_REQUEST:
                return IsOwnRequest(pEvent->m_iCode) ? HandleRequest(ref) : 0;
            case EVENT_STAGE_RESPONSE:
                return IsOwnRequest(pEvent->m_iCode) ? HandleResponse(ref) : 0;
            case EVENT_STAGE_NOTIFY:
                return HandleNotify(ref);
            default:
                return 0;
        }
    }

    // The call-back a module registers on its SDK sub-interfaces, with itself (a Module*) as the user
    // pointer: an answer goes to its OnSdkResponse, a push to its OnSdkNotify. SDK threads.
    template <class Module>
    static int SdkCallback(int, const Tarsdk::SdkMsg* pMsg, void* pUser) {
        KelvoLogicBase* pSelf = static_cast<Module*>(pUser);
        if (pSelf == nullptr || pMsg == nullptr) return 0;
        switch (pMsg->iKind) {
            case Tarsdk::SDK_MSG_RESPONSE:
                return pSelf->OnSdkResponse(pMsg);
            case Tarsdk::SDK_MSG_NOTIFY:
                return pSelf->OnSdkNotify(pMsg);
            default:
                return 0;
        }
    }

protected:
    // An SDK answer (-1: not one of this module's requests) and an SDK push, on the SDK's threads.
    virtual int OnSdkResponse(const Tarsdk::SdkMsg*) { return -1; }
    virtual int OnSdkNotify(const Tarsdk::SdkMsg*) { return 0; }

    // The module's side of HandleMsg, on the bus thread. IsOwnRequest: the codes of the module's own
    // requests. HandleRequest: a request (re-post, park or answer at once). HandleResponse: a request's
    // answer, by default given to the observers. HandleNotify: a notification posted to this module.
    virtual bool IsOwnRequest(int) const { return false; }
    virtual int HandleRequest(const ozl::DRef<KelvoLogicMsg>&) { return 0; }
    virtual int HandleResponse(const ozl::DRef<KelvoLogicMsg>& msg) { return FireResponse(msg->m_pEvent); }
    virtual int HandleNotify(const ozl::DRef<KelvoLogicMsg>&) { return 0; }

    // The one request poster of a host-thread operation: builds the event of the code, lets fnFill write
    // its fields and posts it through PostRequest; the sequence number, or -1 (nothing posted) off the
    // bus, for an unknown code or when the code's event is not an E.
    template <class E, class Fill>
    int Post(int iCode, Fill&& fnFill) {
        if (m_pOwner == nullptr || m_pBus == nullptr) return -1;
        ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(iCode));
        E* pEvent = dynamic_cast<E*>(msg->m_pEvent);
        if (pEvent == nullptr) return -1;
        fnFill(*pEvent);
        return PostRequest(msg);
    }

    // The one answer at once of a stage-0 handler: the event's result becomes iResult and the message
    // goes on to stage 1 (dropped off the bus); gives iReturn.
    int AnswerNow(const ozl::DRef<KelvoLogicMsg>& msg, int iResult, int iReturn = 0) {
        msg->m_pEvent->m_iResult = iResult;
        PostResponse(msg);
        return iReturn;
    }

    // The one way a stage-0 handler parks on an SDK sub-interface: sdkCall(pSub) runs under the pending
    // mutex and the message is parked under the request id it gives (see ParkRequest). Without the
    // sub-interface no answer could ever come: the request is refused at once as an SDK refusal is, with
    // result 1 through stage 1. 0 when parked, -1 when refused.
    template <class Sub, class SdkCall>
    int ParkOn(const ozl::DRef<KelvoLogicMsg>& msg, Sub* pSub, SdkCall&& sdkCall) {
        if (pSub == nullptr) return AnswerNow(msg, 1, -1);
        return ParkRequest(msg, [&] { return sdkCall(pSub); });
    }

    // The request road: fills stage 0 and a fresh sequence number and posts to this module; gives the
    // sequence number, or -1 (nothing posted) without a bus, a handler id or an event.
    int PostRequest(const ozl::DRef<KelvoLogicMsg>& msg) {
        if (m_pOwner == nullptr || m_pBus == nullptr || !msg || msg->m_pEvent == nullptr) return -1;
        uint32_t uID = GetID();
        if (uID == ozl::NO_HANDLER_ID) return -1;
        msg->SetSrcID(ozl::NO_HANDLER_ID);
        msg->SetDstID(uID);
        msg->m_pEvent->m_iStage = EVENT_STAGE_REQUEST;
        msg->m_pEvent->m_uSequence = static_cast<uint32_t>(m_pOwner->NextSeq());
        // Read before the push: once pushed, the bus thread may have answered and freed the message.
        uint32_t uSequence = msg->m_pEvent->m_uSequence;
        m_pBus->PushMsg(msg, 0);
        return static_cast<int>(uSequence);
    }

    // Sends the message back to this module as a response (stage 1); dropped when off the bus.
    void PostResponse(const ozl::DRef<KelvoLogicMsg>& msg) {
        uint32_t uID = GetID();
        if (m_pBus == nullptr || uID == ozl::NO_HANDLER_ID || !msg || msg->m_pEvent == nullptr) return;
        msg->SetSrcID(ozl::NO_HANDLER_ID);
        msg->SetDstID(uID);
        msg->m_pEvent->m_iStage = EVENT_STAGE_RESPONSE;
        m_pBus->PushMsg(msg, 0);
    }

    // The notification road: stage 2, result 0, a fresh sequence number, to the given handler; nothing
    // is posted (-1) when there is no such handler.
    int PostNotify(const ozl::DRef<KelvoLogicMsg>& msg, uint32_t uDst) {
        if (m_pOwner == nullptr || m_pBus == nullptr || !msg || msg->m_pEvent == nullptr) return -1;
        if (uDst == ozl::NO_HANDLER_ID) return -1;
        msg->SetSrcID(ozl::NO_HANDLER_ID);
        msg->SetDstID(uDst);
        msg->m_pEvent->m_iStage = EVENT_STAGE_NOTIFY;
        msg->m_pEvent->m_iResult = 0;
        msg->m_pEvent->m_uSequence = static_cast<uint32_t>(m_pOwner->NextSeq());
        m_pBus->PushMsg(msg, 0);
        return 0;
    }
    int PostNotifyToSelf(const ozl::DRef<KelvoLogicMsg>& msg) { return PostNotify(msg, GetID()); }
    int PostNotifyToModule(const ozl::DRef<KelvoLogicMsg>& msg, int iType) {
        return m_pOwner ? PostNotify(msg, m_pOwner->GetHandlerID(iType)) : -1;
    }

    // Hands work back to the bus thread (from a worker, any thread): fnRun runs there after everything
    // posted to this module before it. False (nothing posted) off the bus; HandleMsg runs it through
    // RunContinuation.
    bool PostContinuation(std::function<void()> fnRun) {
        uint32_t uID = GetID();
        if (m_pBus == nullptr || uID == ozl::NO_HANDLER_ID) return false;
        ozl::DRef<KelvoLogicMsg> msg(new BusContinuationMsg(std::move(fnRun)));
        msg->SetSrcID(ozl::NO_HANDLER_ID);
        msg->SetDstID(uID);
        m_pBus->PushMsg(msg, 0);
        return true;
    }
    // True when the message was a continuation (then it has run).
    static bool RunContinuation(const ozl::DRef<ozl::DMsg>& msg) {
        auto* p = dynamic_cast<BusContinuationMsg*>(msg.Get());
        if (p == nullptr) return false;
        p->Run();
        return true;
    }

    // The one way a stage-0 handler parks a device request: under the pending mutex, run the SDK call
    // and park the message under the request id it gives, so the answer always finds it. A refused
    // request (negative id) is answered at once with result 1 instead of waiting for ever; an id that
    // is somehow already parked has its earlier message answered with result 1, never silently lost.
    template <class SdkCall>
    int ParkRequest(const ozl::DRef<KelvoLogicMsg>& msg, SdkCall&& sdkCall) {
        ozl::DRef<KelvoLogicMsg> earlier;
        int iRequestID;
        {
            ozl::DMutexGuard guard(m_pPendingMutex);
            iRequestID = sdkCall();
            if (iRequestID >= 0) {
                auto it = m_mapPending.find(iRequestID);
                if (it != m_mapPending.end()) earlier = std::move(it->second);
                m_mapPending[iRequestID] = msg;
            }
        }
        if (earlier) {
            OZL_LOG(ozl::LOG_ERROR, "request id %d given twice by the SDK; earlier request failed",
                    iRequestID);
            earlier->m_pEvent->m_iResult = 1;
            PostResponse(earlier);
        }
        return iRequestID < 0 ? AnswerNow(msg, 1, -1) : 0;
    }

    // Takes a parked request out (an empty reference when the id is not parked here).
    ozl::DRef<KelvoLogicMsg> TakePending(int iRequestID) {
        ozl::DMutexGuard guard(m_pPendingMutex);
        auto it = m_mapPending.find(iRequestID);
        if (it == m_mapPending.end()) return ozl::DRef<KelvoLogicMsg>();
        ozl::DRef<KelvoLogicMsg> msg = std::move(it->second);
        m_mapPending.erase(it);
        return msg;
    }

    size_t PendingCount() const {
        ozl::DMutexGuard guard(m_pPendingMutex);
        return m_mapPending.size();
    }

    // Observers of a module on the bus are called, and its stage handlers run, on the bus thread only. A
    // call from elsewhere is a fault of the caller: logged, and fatal in builds with thread checks (debug
    // and test builds).
    void ExpectBusThread(const char* pszWhere) const {
        if (m_pBus == nullptr || GetID() == ozl::NO_HANDLER_ID || !m_pBus->IsRunning()) return;
        if (m_pBus->IsDispatchThread()) return;
        OZL_LOG(ozl::LOG_ERROR, "%s::%s called off the bus thread", GetName(), pszWhere);
#ifdef KELVO_THREAD_CHECKS
        std::abort();
#endif
    }

    static KelvoLogicEvent* EventOf(const ozl::DRef<ozl::DMsg>& msg) {
        auto* p = dynamic_cast<KelvoLogicMsg*>(msg.Get());
        return p ? p->m_pEvent : nullptr;
    }

    KelvoLogicImpl* m_pOwner;
    const Tarsdk::ITARSDKEntity* m_pEntity;
    std::string m_strConfigDir;
    ozl::DMsgBus* m_pBus;
    std::unique_ptr<ozl::DMutex> m_pObserverMutex;
    std::set<IKelvoLogicObserver*> m_setObserver;
    std::unique_ptr<ozl::DMutex> m_pPendingMutex;
    std::map<int, ozl::DRef<KelvoLogicMsg>> m_mapPending;
    // Key -> the latest value, one of the key's values kept in m_mapParamValues.
    std::map<std::string, const std::string*> m_mapParam;

private:
    int Fire(KelvoLogicEvent* pEvent, int iStage) {
        if (pEvent == nullptr) return -1;
        ExpectBusThread("Fire");
        pEvent->m_iStage = iStage;
        ozl::DMutexGuard guard(m_pObserverMutex);
        // A call-back may add or remove observers (the mutex is re-entrant): walk a snapshot and call
        // only those still registered.
        std::vector<IKelvoLogicObserver*> vecSnapshot(m_setObserver.begin(), m_setObserver.end());
        for (IKelvoLogicObserver* pObserver : vecSnapshot) {
            if (m_setObserver.count(pObserver) == 0) continue;
            if (iStage == EVENT_STAGE_RESPONSE) {
                pObserver->OnResponse(pEvent);
            } else {
                pObserver->OnNotify(pEvent);
            }
        }
        return 0;
    }

    ozl::DMutex m_paramMutex;
    std::map<std::string, std::set<std::string>> m_mapParamValues;  // every distinct value of each key
};

}  // namespace KelvoLogic
