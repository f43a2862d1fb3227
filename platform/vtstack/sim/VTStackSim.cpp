#include "vtstack/VTStackSim.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace VTStackSim {

using namespace VTStack;

namespace {

// The number the client is taken to have in calls, whatever number it registered with: it is the
// caller of outgoing calls, and an incoming call reaches the client only when routing yields
// exactly this text.
constexpr const char* kClientNumber = "330103018000000054";
constexpr int kClientSide = 0;
constexpr int kServerSide = 1;

// Job holds an AfterFn and AfterFn takes a Job, so the type is declared ahead of both.
struct Job;
using AfterFn = std::function<void(Sim::State&, int32_t, Job&)>;

// One call-back waiting for delivery. iA, uB and iC become the call-back's first three arguments,
// while i64ID and strNumber go only into the journal. The message starts zeroed, so payload fields
// nobody fills reach the call-back as 0.
struct Job {
    // Stamped by Queue with the side's generation; the worker drops a job whose stamp is no longer
    // current.
    uint64_t uGeneration = 0;
    int32_t iA = 0;
    uint32_t uB = 0;
    int32_t iC = 0;
    int64_t i64ID = 0;
    std::string strNumber;
    VTCallbackMsg stMsg{};
    VTPartyDesc stTarget{};  // where a routing query's answer is written
    AfterFn fnAfter;         // runs under the simulation lock once the call-back answered
};

// State of one stack, guarded by State::mutex. It holds at most one instance at a time; iInstance
// is 0 while there is none.
struct Side {
    bool bInit = false;
    bool bCreated = false;
    int32_t iInstance = 0;
    VTStackCallback pfnCallback = nullptr;
    void* pContext = nullptr;
    // Raised at each release, so that work queued for an earlier instance cannot reach a later
    // one.
    uint64_t uGeneration = 1;
    int32_t iLastError = 0;
    std::deque<std::unique_ptr<Job>> queue;
    // True while the worker is inside the call-back with the mutex released. Idle and ReleaseSide
    // rely on it, since the queue may already be empty then.
    bool bDelivering = false;
    // Lets ReleaseSide recognise that it is being called from this side's own call-back.
    std::thread::id workerID;
    uint16_t uPort = 0;
};

template <class T>
std::vector<uint8_t> Bytes(const T* p) {
    // A null argument is journaled as an empty vector, which sets it apart from a zeroed structure
    // of sizeof(T) bytes.
    if (p == nullptr) return {};
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + sizeof(T));
}

}  // namespace

struct Sim::State {
    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    Side sides[2];
    bool bStop = false;
    std::thread threads[2];
    std::map<std::string, std::pair<int32_t, int32_t>> fails;  // operation -> (count, error)
    std::vector<Terminal> terminals;
    uint32_t uNextConnection = 1;
    int32_t iNextInstance = 1;
    int32_t iRegistration = 0;
    int32_t iNextRegistration = 1;
    uint32_t uClientConnection = 0;
    bool bClientRegistered = false;
    std::map<int32_t, SimCall> calls;
    int32_t iNextCall = 1;
    std::map<int32_t, std::string> monitors;
    int32_t iNextMonitor = 1;
    std::vector<Block> journal;
    bool bKeepHistory = false;

    // Journals the block; without the whole history asked for, the oldest blocks past the bound go, a
    // batch at a time.
    void Journal(Block b) {
        journal.push_back(std::move(b));
        if (!bKeepHistory && journal.size() > kJournalLimit + kJournalLimit / 2)
            journal.erase(journal.begin(), journal.end() - static_cast<std::ptrdiff_t>(kJournalLimit));
    }
    void Record(Block b) {
        Journal(std::move(b));
        cv.notify_all();
    }
    // The call, when it is still known (a closed call is forgotten unless the whole history was asked for).
    SimCall* FindCall(int32_t iCallID) {
        auto it = calls.find(iCallID);
        return it == calls.end() ? nullptr : &it->second;
    }
    void CloseCall(int32_t iCallID) {
        auto it = calls.find(iCallID);
        if (it == calls.end()) return;
        if (bKeepHistory)
            it->second.bOpen = false;
        else
            calls.erase(it);
    }
    int32_t Result(const char* pszOperation, int iSide, int32_t iError, std::vector<uint8_t> vecBytes = {},
                   const std::string& strNumber = "", int64_t i64ID = 0) {
        Block b;
        b.strOperation = pszOperation;
        b.iResult = iError == 0 ? 0 : -1;
        b.strNumber = strNumber;
        b.i64ID = i64ID;
        b.vecBytes = std::move(vecBytes);
        if (iError != 0)
            sides[iSide].iLastError = static_cast<int32_t>(kErrorBit | static_cast<uint32_t>(iError));
        Record(std::move(b));
        return iError == 0 ? 0 : -1;
    }
    // A scripted failure of this operation: its error code, else 0.
    int32_t Scripted(const char* pszOperation) {
        auto it = fails.find(pszOperation);
        if (it == fails.end() || it->second.first <= 0) return 0;
        --it->second.first;
        return it->second.second;
    }
    bool Ready(int iSide, int32_t iInstance) const {
        return sides[iSide].bCreated && sides[iSide].iInstance == iInstance;
    }
    bool ClientReady(int32_t iInstance, int32_t iRegistration) const {
        return Ready(kClientSide, iInstance) && iRegistration != 0 && iRegistration == this->iRegistration;
    }
    Terminal* RegisteredTerminal(const std::string& strNumber) {
        for (auto it = terminals.rbegin(); it != terminals.rend(); ++it)
            if (it->bRegistered && it->strNumber == strNumber) return &*it;
        return nullptr;
    }
    Terminal* ByConnection(uint32_t uConnection) {
        for (Terminal& t : terminals)
            if (t.uConnection == uConnection) return &t;
        return nullptr;
    }
    bool Queue(int iSide, std::unique_ptr<Job> job) {
        Side& side = sides[iSide];
        if (!side.bCreated) return false;
        job->uGeneration = side.uGeneration;
        side.queue.push_back(std::move(job));
        cv.notify_all();
        return true;
    }
    bool Idle() const {
        for (const Side& side : sides)
            if (!side.queue.empty() || side.bDelivering) return false;
        return true;
    }
    void Worker(int iSide);
    void ReleaseSide(int iSide, std::unique_lock<std::mutex>& lock);
    uint32_t QueueRegistration(const std::string& strNumber, const std::string& strAddress, int32_t iResult);
    bool QueueCallEvent(int32_t iCallID, int32_t iEvent, const std::function<void(VTPayloadCall&)>& fnFill);
};

void Sim::State::Worker(int iSide) {
    Side& side = sides[iSide];
    std::unique_lock<std::mutex> lock(mutex);
    side.workerID = std::this_thread::get_id();
    for (;;) {
        cv.wait(lock, [&] { return bStop || !side.queue.empty(); });
        if (bStop) return;
        std::unique_ptr<Job> job = std::move(side.queue.front());
        side.queue.pop_front();
        if (!side.bCreated || job->uGeneration != side.uGeneration) {
            cv.notify_all();
            continue;
        }
        if (job->stMsg.iKind == 21) PayloadAs<VTPayloadRoute>(&job->stMsg)->pTarget = &job->stTarget;
        VTStackCallback pfn = side.pfnCallback;
        void* pContext = side.pContext;
        side.bDelivering = true;
        lock.unlock();
        int32_t iResult = pfn(job->iA, job->uB, job->iC, &job->stMsg, pContext);
        lock.lock();
        side.bDelivering = false;
        if (job->stMsg.iKind == 21) PayloadAs<VTPayloadRoute>(&job->stMsg)->pTarget = nullptr;
        Block b;
        b.strOperation = iSide == kClientSide ? "Callback" : "ServerCallback";
        b.iKind = job->stMsg.iKind;
        if (b.iKind == 5 || b.iKind == 6) b.iEvent = *reinterpret_cast<int32_t*>(job->stMsg.aPayload);
        b.i64ID = job->i64ID;
        b.iResult = iResult;
        b.strNumber = job->strNumber;
        b.vecBytes = Bytes(&job->stMsg);
        Journal(std::move(b));
        if (job->fnAfter) job->fnAfter(*this, iResult, *job);
        cv.notify_all();
    }
}

// Detaches the side's instance, discards its queue and waits for a running call-back, so its
// context is no longer in use on return. The wait lets go of the mutex, so other state may have
// changed afterwards.
void Sim::State::ReleaseSide(int iSide, std::unique_lock<std::mutex>& lock) {
    Side& side = sides[iSide];
    side.bCreated = false;
    side.iInstance = 0;
    ++side.uGeneration;
    side.queue.clear();
    // Called from within this side's own call-back, waiting would never end, since bDelivering
    // falls only after that call-back returns.
    if (std::this_thread::get_id() != side.workerID) cv.wait(lock, [&] { return !side.bDelivering; });
    cv.notify_all();
}

// Starts a terminal's registration and returns its connection id, or 0 if a text does not fit or
// the server has no instance. The server first gets a request (kind 2); if it answers 0, a result
// (kind 3) carrying iResult follows. The terminal counts as registered only when iResult and the
// second answer are both 0.
uint32_t Sim::State::QueueRegistration(const std::string& strNumber, const std::string& strAddress,
                                       int32_t iResult) {
    auto job = std::make_unique<Job>();
    job->stMsg.iKind = 2;
    auto* p = PayloadAs<VTPayloadRegister>(&job->stMsg);
    // Checked before an id is taken, so a refused text uses none up. The longest number is 19
    // characters and the longest address 31, each leaving room for the NUL.
    if (!SetFieldText(p->szNumber, strNumber) || !SetFieldText(p->szAddress, strAddress)) return 0;
    uint32_t uConnection = uNextConnection++;
    job->uB = uConnection;
    job->i64ID = uConnection;
    job->strNumber = strNumber;
    job->fnAfter = [uConnection, iResult, strNumber](State& s, int32_t iAnswer, Job&) {
        // Looked up again by id, as the vector may have moved its entries since. A terminal that
        // left in the meantime ends the chain here.
        Terminal* t = s.ByConnection(uConnection);
        if (iAnswer != 0 || t == nullptr || t->bLeft) return;
        auto result = std::make_unique<Job>();
        result->stMsg.iKind = 3;
        PayloadAs<VTPayloadValue>(&result->stMsg)->iValue = iResult;
        result->uB = uConnection;
        result->i64ID = uConnection;
        result->strNumber = strNumber;
        result->fnAfter = [uConnection, iResult](State& s2, int32_t iAnswer2, Job&) {
            Terminal* t = s2.ByConnection(uConnection);
            if (t == nullptr || t->bLeft || iResult != 0 || iAnswer2 != 0) return;
            t->bRegistered = true;
            if (uConnection == s2.uClientConnection) s2.bClientRegistered = true;
        };
        s.Queue(kServerSide, std::move(result));
    };
    if (!Queue(kServerSide, std::move(job))) return 0;
    // Adding the entry after queueing is early enough: the worker cannot take the job before the
    // caller releases the mutex.
    terminals.push_back(Terminal{strNumber, strAddress, uConnection, false});
    return uConnection;
}

// Queues a call event (kind 6) for the client if the call exists and is open. The call's state is
// left alone; End and Release close it themselves. The journal gets the other party's number as
// the client sees it: the caller of an incoming call, the callee of an outgoing one.
bool Sim::State::QueueCallEvent(int32_t iCallID, int32_t iEvent,
                                const std::function<void(VTPayloadCall&)>& fnFill) {
    auto it = calls.find(iCallID);
    if (it == calls.end() || !it->second.bOpen) return false;
    auto job = std::make_unique<Job>();
    job->stMsg.iKind = 6;
    auto* p = PayloadAs<VTPayloadCall>(&job->stMsg);
    p->iEvent = iEvent;
    if (fnFill) fnFill(*p);
    job->iC = iCallID;
    job->i64ID = iCallID;
    job->strNumber = it->second.bIncoming ? it->second.strCaller : it->second.strCallee;
    return Queue(kClientSide, std::move(job));
}

namespace {

std::mutex& ActiveMutex() {
    static std::mutex* s_pMutex = new std::mutex;  // used by entry points until the process ends
    return *s_pMutex;
}

// Read or change the slot only with ActiveMutex held.
std::shared_ptr<Sim::State>& ActiveSlot() {
    static std::shared_ptr<Sim::State>* s_pActive = new std::shared_ptr<Sim::State>;
    return *s_pActive;
}

// Returns a shared reference, so the State stays alive for an entry point that is still running
// when its Sim is destroyed.
std::shared_ptr<Sim::State> Active() {
    std::lock_guard<std::mutex> lock(ActiveMutex());
    return ActiveSlot();
}

// Common start of the entry points: finds the active State, locks it and applies a scripted
// failure. It declares s and lock in the enclosing function, so it can be used once per function.
// A scripted failure returns before any argument is looked at, hence its journal entry has no
// bytes.
#define SIM_ENTER(side, name)                    \
    std::shared_ptr<Sim::State> s = Active();    \
    if (!s) return VT_NOT_LOADED;                \
    std::unique_lock<std::mutex> lock(s->mutex); \
    if (int32_t iScripted = s->Scripted(name)) return s->Result(name, side, iScripted)

int32_t InitStack(int iSide, const char* pszName) {
    SIM_ENTER(iSide, pszName);
    s->sides[iSide].bInit = true;
    return s->Result(pszName, iSide, 0);
}

int32_t CleanupStack(int iSide, const char* pszName) {
    SIM_ENTER(iSide, pszName);
    // An instance still in place is released first, which may wait for a running call-back.
    if (s->sides[iSide].bCreated) s->ReleaseSide(iSide, lock);
    s->sides[iSide].bInit = false;
    return s->Result(pszName, iSide, 0);
}

// Neither journaled nor open to scripted failures, so asking for the error does not disturb what
// is being observed. The value stays until the next failure on that side.
int32_t GetLastError(int iSide) {
    std::shared_ptr<Sim::State> s = Active();
    if (!s) return VT_NOT_LOADED;
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->sides[iSide].iLastError;
}

// Returns an error code instead of journaling, because the two stacks record different bytes.
// Instance numbers come from one counter for both sides, so a client instance number is not
// accepted by the server stack.
int32_t Create(Sim::State& s, int iSide, VTStackCallback pfn, void* pContext, int32_t* piInstance) {
    Side& side = s.sides[iSide];
    if (!side.bInit || side.bCreated) return kErrState;
    if (pfn == nullptr || piInstance == nullptr) return kErrBadBlock;
    side.bCreated = true;
    side.pfnCallback = pfn;
    side.pContext = pContext;
    side.iInstance = s.iNextInstance++;
    *piInstance = side.iInstance;
    return 0;
}

int32_t ReleaseInstance(int iSide, const char* pszName, int32_t iInstance) {
    SIM_ENTER(iSide, pszName);
    if (!s->Ready(iSide, iInstance)) return s->Result(pszName, iSide, kErrState);
    if (iSide == kClientSide) {
        // Cleared before ReleaseSide, which may give up the mutex while it waits. The server is
        // not told: no unregistration message is queued here.
        s->iRegistration = 0;
        s->bClientRegistered = false;
    }
    s->ReleaseSide(iSide, lock);
    return s->Result(pszName, iSide, 0);
}

int32_t SetLocalInfo(int iSide, const char* pszName, int32_t iInstance, const VTLocalInfo* pInfo) {
    SIM_ENTER(iSide, pszName);
    if (!s->Ready(iSide, iInstance)) return s->Result(pszName, iSide, kErrState);
    // strnlen giving the full field size, 20, means there is no NUL in the field, and the block is
    // refused. Accepted information is only journaled, not stored.
    if (pInfo == nullptr || strnlen(pInfo->szNumber, sizeof pInfo->szNumber) == sizeof pInfo->szNumber)
        return s->Result(pszName, iSide, kErrBadBlock, Bytes(pInfo));
    return s->Result(pszName, iSide, 0, Bytes(pInfo), FieldText(pInfo->szNumber));
}

int32_t SetKeepAliveInfo(int iSide, const char* pszName, int32_t iInstance, const VTKeepAliveInfo* pInfo) {
    SIM_ENTER(iSide, pszName);
    if (!s->Ready(iSide, iInstance)) return s->Result(pszName, iSide, kErrState);
    return s->Result(pszName, iSide, pInfo == nullptr ? kErrBadBlock : 0, Bytes(pInfo));
}

// Client stack.

int32_t SimVTC_InitStack() { return InitStack(kClientSide, "VTC_InitStack"); }
int32_t SimVTC_CleanupStack() { return CleanupStack(kClientSide, "VTC_CleanupStack"); }
int32_t SimVTC_GetLastError() { return GetLastError(kClientSide); }

int32_t SimVTC_CreateInstance(VTStackCallback pfn, void* pContext, int32_t* piInstance) {
    SIM_ENTER(kClientSide, "VTC_CreateInstance");
    return s->Result("VTC_CreateInstance", kClientSide, Create(*s, kClientSide, pfn, pContext, piInstance));
}

int32_t SimVTC_ReleaseInstance(int32_t iInstance) {
    return ReleaseInstance(kClientSide, "VTC_ReleaseInstance", iInstance);
}

int32_t SimVTC_SetLocalInfo(int32_t iInstance, const VTLocalInfo* pInfo) {
    return SetLocalInfo(kClientSide, "VTC_SetLocalInfo", iInstance, pInfo);
}

int32_t SimVTC_SetKeepAliveInfo(int32_t iInstance, const VTKeepAliveInfo* pInfo) {
    return SetKeepAliveInfo(kClientSide, "VTC_SetKeepAliveInfo", iInstance, pInfo);
}

// Success means that the request was queued, not that the server accepted it: bClientRegistered
// turns true after the server's call-back has answered both messages with 0.
int32_t SimVTC_Register(int32_t iInstance, int32_t* piRegistration, const VTRegisterBlock* pBlock) {
    const char* pszName = "VTC_Register";
    SIM_ENTER(kClientSide, pszName);
    // One registration at a time; the client has to unregister before it can register again.
    if (!s->Ready(kClientSide, iInstance) || s->iRegistration != 0)
        return s->Result(pszName, kClientSide, kErrState, Bytes(pBlock));
    if (pBlock == nullptr || piRegistration == nullptr ||
        strnlen(pBlock->szNumber, sizeof pBlock->szNumber) == sizeof pBlock->szNumber ||
        strnlen(pBlock->szServerAddress, sizeof pBlock->szServerAddress) == sizeof pBlock->szServerAddress)
        return s->Result(pszName, kClientSide, kErrBadBlock, Bytes(pBlock));
    const Side& server = s->sides[kServerSide];
    // The server is reachable only while it has an instance, under exactly this address text and
    // the port given at its creation.
    if (!server.bCreated || FieldText(pBlock->szServerAddress) != "127.0.0.1" ||
        pBlock->uServerPort != server.uPort)
        return s->Result(pszName, kClientSide, kErrNoServer, Bytes(pBlock));
    // The client reaches its own server over loopback: that is the source address the server sees.
    uint32_t uConnection = s->QueueRegistration(FieldText(pBlock->szNumber), "127.0.0.1", 0);
    if (uConnection == 0) return s->Result(pszName, kClientSide, kErrBadBlock, Bytes(pBlock));
    // Set under the same lock that queued the request, so the follow-up already finds the client's
    // connection when it compares ids.
    s->uClientConnection = uConnection;
    s->iRegistration = s->iNextRegistration++;
    *piRegistration = s->iRegistration;
    // The journal carries the connection id, while the caller receives the registration number.
    return s->Result(pszName, kClientSide, 0, Bytes(pBlock), FieldText(pBlock->szNumber), uConnection);
}

int32_t SimVTC_UnRegister(int32_t iInstance, int32_t iRegistration) {
    const char* pszName = "VTC_UnRegister";
    SIM_ENTER(kClientSide, pszName);
    if (!s->ClientReady(iInstance, iRegistration)) return s->Result(pszName, kClientSide, kErrState);
    s->iRegistration = 0;
    s->bClientRegistered = false;
    // The client's state changes at once and the server hears of it later through kind 24. Marking
    // the terminal as left also stops a registration whose call-backs are still under way.
    if (Terminal* t = s->ByConnection(s->uClientConnection)) {
        t->bRegistered = false;
        t->bLeft = true;
        auto job = std::make_unique<Job>();
        job->stMsg.iKind = 24;
        job->uB = t->uConnection;
        job->i64ID = t->uConnection;
        job->strNumber = t->strNumber;
        s->Queue(kServerSide, std::move(job));
    }
    return s->Result(pszName, kClientSide, 0);
}

// The journaled bytes are the video block followed by the party: 56 + 69 = 125 bytes, or less if
// one pointer is null. They are gathered before the checks, so refused requests show them too.
int32_t SimVTC_StartMonitor(int32_t iInstance, int32_t iRegistration, int32_t* piMonitor,
                            const VTVideoDesc* pVideo, const VTPartyDesc* pParty) {
    const char* pszName = "VTC_StartMonitor";
    SIM_ENTER(kClientSide, pszName);
    std::vector<uint8_t> vecBytes = Bytes(pVideo);
    std::vector<uint8_t> vecParty = Bytes(pParty);
    vecBytes.insert(vecBytes.end(), vecParty.begin(), vecParty.end());
    if (!s->ClientReady(iInstance, iRegistration))
        return s->Result(pszName, kClientSide, kErrState, vecBytes);
    if (pVideo == nullptr || pParty == nullptr || piMonitor == nullptr)
        return s->Result(pszName, kClientSide, kErrBadBlock, vecBytes);
    std::string strNumber = FieldText(pParty->szNumber);
    if (s->RegisteredTerminal(strNumber) == nullptr)
        return s->Result(pszName, kClientSide, kErrUnreachable, vecBytes, strNumber);
    *piMonitor = s->iNextMonitor++;
    s->monitors[*piMonitor] = strNumber;
    return s->Result(pszName, kClientSide, 0, vecBytes, strNumber, *piMonitor);
}

int32_t MonitorOp(const char* pszName, int32_t iInstance, int32_t iRegistration, int32_t iMonitor,
                  std::vector<uint8_t> vecBytes, bool bErase) {
    SIM_ENTER(kClientSide, pszName);
    if (!s->ClientReady(iInstance, iRegistration))
        return s->Result(pszName, kClientSide, kErrState, vecBytes);
    auto it = s->monitors.find(iMonitor);
    if (it == s->monitors.end()) return s->Result(pszName, kClientSide, kErrNoCall, vecBytes, "", iMonitor);
    // Copied before the erase, which invalidates the iterator.
    std::string strNumber = it->second;
    if (bErase) s->monitors.erase(it);
    return s->Result(pszName, kClientSide, 0, std::move(vecBytes), strNumber, iMonitor);
}

int32_t SimVTC_StopMonitor(int32_t iInstance, int32_t iRegistration, int32_t iMonitor, int32_t) {
    return MonitorOp("VTC_StopMonitor", iInstance, iRegistration, iMonitor, {}, true);
}

int32_t SimVTC_StartShout(int32_t iInstance, int32_t iRegistration, int32_t iMonitor,
                          const VTAudioDesc* pAudio) {
    // Monitoring ids start at 1, so passing 0 makes a null block end in kErrNoCall, provided the
    // registration is valid.
    if (pAudio == nullptr) return MonitorOp("VTC_StartShout", iInstance, iRegistration, 0, {}, false);
    return MonitorOp("VTC_StartShout", iInstance, iRegistration, iMonitor, Bytes(pAudio), false);
}

int32_t SimVTC_StopShout(int32_t iInstance, int32_t iRegistration, int32_t iMonitor) {
    return MonitorOp("VTC_StopShout", iInstance, iRegistration, iMonitor, {}, false);
}

// Opens an outgoing call to a registered terminal. No event follows by itself: ringing, answer and
// end come from Ring, Answer, End or Release, using the id returned here.
int32_t SimVTC_Call(int32_t iInstance, int32_t iRegistration, int32_t* piCall, const VTCallMedia* pMedia,
                    const VTPartyDesc* pParty) {
    const char* pszName = "VTC_Call";
    SIM_ENTER(kClientSide, pszName);
    std::vector<uint8_t> vecBytes = Bytes(pMedia);
    std::vector<uint8_t> vecParty = Bytes(pParty);
    vecBytes.insert(vecBytes.end(), vecParty.begin(), vecParty.end());
    if (!s->ClientReady(iInstance, iRegistration))
        return s->Result(pszName, kClientSide, kErrState, vecBytes);
    if (pMedia == nullptr || pParty == nullptr || piCall == nullptr)
        return s->Result(pszName, kClientSide, kErrBadBlock, vecBytes);
    std::string strNumber = FieldText(pParty->szNumber);
    if (s->RegisteredTerminal(strNumber) == nullptr)
        return s->Result(pszName, kClientSide, kErrUnreachable, vecBytes, strNumber);
    SimCall call;
    call.iCallID = s->iNextCall++;
    call.strCaller = kClientNumber;
    call.strCallee = strNumber;
    s->calls[call.iCallID] = call;
    *piCall = call.iCallID;
    return s->Result(pszName, kClientSide, 0, vecBytes, strNumber, call.iCallID);
}

// Ends (or, for an accept, keeps) one open call the client is part of.
int32_t CallOp(const char* pszName, int32_t iInstance, int32_t iRegistration, int32_t iCall,
               std::vector<uint8_t> vecBytes, bool bEnd, bool bIncomingOnly) {
    SIM_ENTER(kClientSide, pszName);
    if (!s->ClientReady(iInstance, iRegistration))
        return s->Result(pszName, kClientSide, kErrState, vecBytes);
    auto it = s->calls.find(iCall);
    if (it == s->calls.end() || !it->second.bOpen || (bIncomingOnly && !it->second.bIncoming))
        return s->Result(pszName, kClientSide, kErrNoCall, vecBytes, "", iCall);
    std::string strNumber = it->second.bIncoming ? it->second.strCaller : it->second.strCallee;
    if (bEnd) s->CloseCall(iCall);
    return s->Result(pszName, kClientSide, 0, std::move(vecBytes), strNumber, iCall);
}

int32_t SimVTC_AcceptCall(int32_t iInstance, int32_t iRegistration, int32_t iCall,
                          const VTCallMedia* pMedia) {
    // Id 0 is never given to a call, so a missing media block is reported as kErrNoCall. An
    // accepted call stays open.
    if (pMedia == nullptr) return CallOp("VTC_AcceptCall", iInstance, iRegistration, 0, {}, false, true);
    return CallOp("VTC_AcceptCall", iInstance, iRegistration, iCall, Bytes(pMedia), false, true);
}

int32_t SimVTC_RefuseCall(int32_t iInstance, int32_t iRegistration, int32_t iCall) {
    return CallOp("VTC_RefuseCall", iInstance, iRegistration, iCall, {}, true, true);
}

// Works on calls in either direction, just as VTC_Hangup does; apart from the journaled name the
// two behave alike, and the last argument is ignored.
int32_t SimVTC_CancelCall(int32_t iInstance, int32_t iRegistration, int32_t iCall, int32_t) {
    return CallOp("VTC_CancelCall", iInstance, iRegistration, iCall, {}, true, false);
}

int32_t SimVTC_Hangup(int32_t iInstance, int32_t iRegistration, int32_t iCall) {
    return CallOp("VTC_Hangup", iInstance, iRegistration, iCall, {}, true, false);
}

// Server stack.

int32_t SimVTS_InitStack() { return InitStack(kServerSide, "VTS_InitStack"); }
int32_t SimVTS_CleanupStack() { return CleanupStack(kServerSide, "VTS_CleanupStack"); }
int32_t SimVTS_GetLastError() { return GetLastError(kServerSide); }

int32_t SimVTS_CreateInstance(VTSCreateParam stParam, int32_t* piInstance) {
    const char* pszName = "VTS_CreateInstance";
    SIM_ENTER(kServerSide, pszName);
    if (strnlen(stParam.szAddress, sizeof stParam.szAddress) == sizeof stParam.szAddress)
        return s->Result(pszName, kServerSide, kErrBadBlock, Bytes(&stParam));
    int32_t iError = Create(*s, kServerSide, stParam.pfnCallback, stParam.pContext, piInstance);
    // Kept for VTC_Register, which compares the port it is given with this one. The address and
    // the second port are only journaled.
    if (iError == 0) s->sides[kServerSide].uPort = stParam.uPort;
    return s->Result(pszName, kServerSide, iError, Bytes(&stParam));
}

int32_t SimVTS_ReleaseInstance(int32_t iInstance) {
    return ReleaseInstance(kServerSide, "VTS_ReleaseInstance", iInstance);
}

int32_t SimVTS_SetLocalInfo(int32_t iInstance, const VTLocalInfo* pInfo) {
    return SetLocalInfo(kServerSide, "VTS_SetLocalInfo", iInstance, pInfo);
}

int32_t SimVTS_SetKeepAliveInfo(int32_t iInstance, const VTKeepAliveInfo* pInfo) {
    return SetKeepAliveInfo(kServerSide, "VTS_SetKeepAliveInfo", iInstance, pInfo);
}

#undef SIM_ENTER

// The initialiser is positional, so its order must follow the members of VTStackApi. Entries of
// the same signature, such as SimVTC_RefuseCall and SimVTC_Hangup, would compile even when
// swapped.
const VTStackApi g_api = {
    SimVTC_InitStack,        SimVTC_CleanupStack,   SimVTC_GetLastError,     SimVTC_CreateInstance,
    SimVTC_ReleaseInstance,  SimVTC_SetLocalInfo,   SimVTC_SetKeepAliveInfo, SimVTC_Register,
    SimVTC_UnRegister,       SimVTC_StartMonitor,   SimVTC_StopMonitor,      SimVTC_StartShout,
    SimVTC_StopShout,        SimVTC_Call,           SimVTC_AcceptCall,       SimVTC_RefuseCall,
    SimVTC_CancelCall,       SimVTC_Hangup,         SimVTS_InitStack,        SimVTS_CleanupStack,
    SimVTS_GetLastError,     SimVTS_CreateInstance, SimVTS_ReleaseInstance,  SimVTS_SetLocalInfo,
    SimVTS_SetKeepAliveInfo,
};

}  // namespace

const VTStackApi* Api() { return &g_api; }

// Starts both workers, then makes this Sim the one the entry points use, replacing any earlier
// one. The threads hold a plain pointer to the State, which the destructor covers by joining them
// first.
Sim::Sim() : m_pState(std::make_shared<State>()) {
    for (int i = 0; i < 2; ++i) m_pState->threads[i] = std::thread([p = m_pState.get(), i] { p->Worker(i); });
    std::lock_guard<std::mutex> lock(ActiveMutex());
    ActiveSlot() = m_pState;
}

Sim::~Sim() {
    {
        std::lock_guard<std::mutex> lock(ActiveMutex());
        // A Sim created later may have taken the slot, and its State must stay there.
        if (ActiveSlot() == m_pState) ActiveSlot().reset();
    }
    {
        // Setting the flag under the mutex keeps a worker from missing the wake-up between its
        // check and its wait.
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        m_pState->bStop = true;
        m_pState->cv.notify_all();
    }
    // Joined without the mutex, which the workers need in order to leave their loops. This waits
    // for a running call-back, so a Sim must not be destroyed from inside one.
    for (std::thread& t : m_pState->threads) t.join();
}

// Replaces an earlier script for the same operation rather than adding to it; a count of 0 cancels
// it. The operation is the name the entry point journals, such as "VTC_Register".
void Sim::FailNext(const std::string& strOperation, int32_t iCount, int32_t iError) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->fails[strOperation] = {iCount, iError};
}

uint32_t Sim::Register(const std::string& strNumber, const std::string& strAddress, int32_t iResult) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->QueueRegistration(strNumber, strAddress, iResult);
}

// Registers a terminal under the address in the simulated device's profile; 0 if there is no such
// device.
uint32_t Sim::RegisterDevice(Tarsdk::SimSdk* pSdk, Tarsdk::SimSdk::DeviceId id,
                             const std::string& strNumber) {
    Tarsdk::SimDeviceProfile stProfile;
    if (pSdk == nullptr || !pSdk->GetDevice(id, &stProfile)) return 0;
    return Register(strNumber, stProfile.strAddress);
}

namespace {
// Takes a terminal away and tells the server with the given kind. The terminal's flags change even
// if no server instance exists, in which case the result is false. For the client's own
// connection, iRegistration is kept, so its entry points still accept the number.
bool QueueLeave(Sim::State& s, uint32_t uConnection, int32_t iKind) {
    Terminal* t = s.ByConnection(uConnection);
    if (t == nullptr) return false;
    t->bRegistered = false;
    t->bLeft = true;
    if (uConnection == s.uClientConnection) s.bClientRegistered = false;
    auto job = std::make_unique<Job>();
    job->stMsg.iKind = iKind;
    job->uB = uConnection;
    job->i64ID = uConnection;
    job->strNumber = t->strNumber;
    return s.Queue(kServerSide, std::move(job));
}
}  // namespace

bool Sim::UnRegister(uint32_t uConnection) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return QueueLeave(*m_pState, uConnection, 24);
}

bool Sim::LoseKeepAlive(uint32_t uConnection) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return QueueLeave(*m_pState, uConnection, 1);
}

// Delivers a message exactly as given, with no check of kind or payload and no follow-up. For a
// routing query the worker still points pTarget at the job's own target.
void Sim::ServerMessage(uint32_t uConnection, const VTCallbackMsg& stMsg) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    auto job = std::make_unique<Job>();
    job->stMsg = stMsg;
    job->uB = uConnection;
    job->i64ID = uConnection;
    m_pState->Queue(kServerSide, std::move(job));
}

void Sim::ClientMessage(int32_t iID, const VTCallbackMsg& stMsg) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    auto job = std::make_unique<Job>();
    job->stMsg = stMsg;
    job->iC = iID;
    job->i64ID = iID;
    m_pState->Queue(kClientSide, std::move(job));
}

int32_t Sim::Call(const std::string& strCaller, uint8_t uCalledType, const std::string& strCalledDigits,
                  const std::string& strAudioAddress, uint16_t uAudioPort) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    State& s = *m_pState;
    if (s.RegisteredTerminal(strCaller) == nullptr || strCaller.size() < 2) return 0;
    auto job = std::make_unique<Job>();
    job->stMsg.iKind = 21;
    job->stMsg.stFirst.uType =
        static_cast<uint8_t>(std::atoi(strCaller.substr(strCaller.size() - 2).c_str()));
    auto* p = PayloadAs<VTPayloadRoute>(&job->stMsg);
    p->iQuery = 1;
    p->uCalledType = uCalledType;
    if (!SetFieldText(job->stMsg.stFirst.szNumber, strCaller) ||
        !SetFieldText(p->szCalledDigits, strCalledDigits))
        return 0;
    SimCall call;
    call.iCallID = s.iNextCall++;
    call.strCaller = strCaller;
    call.bOpen = true;
    s.calls[call.iCallID] = call;
    int32_t iCallID = call.iCallID;
    job->i64ID = iCallID;
    job->strNumber = strCaller;
    VTCallbackMsg stSecond = job->stMsg;
    job->fnAfter = [iCallID, stSecond, strAudioAddress, uAudioPort](State& st, int32_t, Job& first) {
        if (PayloadAs<VTPayloadRoute>(&first.stMsg)->iFlag == 0) {
            st.CloseCall(iCallID);
            return;
        }
        auto second = std::make_unique<Job>();
        second->stMsg = stSecond;
        PayloadAs<VTPayloadRoute>(&second->stMsg)->iFlag = 1;
        second->i64ID = iCallID;
        second->strNumber = first.strNumber;
        second->fnAfter = [iCallID, strAudioAddress, uAudioPort](State& st2, int32_t, Job& routed) {
            SimCall* pCall2 = st2.FindCall(iCallID);
            if (pCall2 == nullptr) return;
            SimCall& c = *pCall2;
            c.strCallee = FieldText(routed.stTarget.szNumber);
            if (c.strCallee != kClientNumber) return;  // a call between two terminals: not the client's
            c.bIncoming = true;
            auto coming = std::make_unique<Job>();
            coming->stMsg.iKind = 6;
            coming->stMsg.stFirst = routed.stMsg.stFirst;
            auto* pCall = PayloadAs<VTPayloadCall>(&coming->stMsg);
            pCall->iEvent = 1;
            pCall->stMedia.stCallingAudio.iPayloadType = 97;
            SetFieldText(pCall->stMedia.stCallingAudio.szAddress, strAudioAddress);
            pCall->stMedia.stCallingAudio.uPort = uAudioPort;
            coming->iC = iCallID;
            coming->i64ID = iCallID;
            coming->strNumber = c.strCaller;
            coming->fnAfter = [iCallID](State& st3, int32_t iAnswer, Job& delivered) {
                SimCall* pCall3 = st3.FindCall(iCallID);
                if (pCall3 == nullptr) return;
                pCall3->iAnswer = iAnswer;
                pCall3->stAnswerMedia = PayloadAs<VTPayloadCall>(&delivered.stMsg)->stMedia;
                if (iAnswer != 0) st3.CloseCall(iCallID);
            };
            if (!st2.bClientRegistered || !st2.Queue(kClientSide, std::move(coming))) st2.CloseCall(iCallID);
        };
        st.Queue(kServerSide, std::move(second));
    };
    if (!s.Queue(kServerSide, std::move(job))) {
        s.CloseCall(iCallID);
        return 0;
    }
    return iCallID;
}

bool Sim::Ring(int32_t iCallID, int32_t iMaxRingTime, int32_t iMaxTalkTime) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->QueueCallEvent(iCallID, 2, [&](VTPayloadCall& p) {
        p.iMaxRingTime = iMaxRingTime;
        p.iMaxTalkTime = iMaxTalkTime;
    });
}

bool Sim::Answer(int32_t iCallID, const std::string& strAudioAddress, uint16_t uAudioPort) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->QueueCallEvent(iCallID, 5, [&](VTPayloadCall& p) {
        p.stMedia.stCalledAudio.iPayloadType = 97;
        // An address too long for its 32-byte field is not copied, so the event then carries an
        // empty one.
        SetFieldText(p.stMedia.stCalledAudio.szAddress, strAudioAddress);
        p.stMedia.stCalledAudio.uPort = uAudioPort;
    });
}

bool Sim::End(int32_t iCallID, int32_t iReason) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    if (!m_pState->QueueCallEvent(iCallID, 4, [&](VTPayloadCall& p) { p.iReason = iReason; })) return false;
    m_pState->CloseCall(iCallID);
    return true;
}

bool Sim::Release(int32_t iCallID) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    if (!m_pState->QueueCallEvent(iCallID, 11, nullptr)) return false;
    m_pState->CloseCall(iCallID);
    return true;
}

// Sends the client an event for a monitoring it has open. An address that does not fit returns
// false before anything changes, and the number is copied before event 3 erases the entry.
bool Sim::MonitorEvent(int32_t iMonitorID, int32_t iEvent, const std::string& strAudioAddress,
                       uint16_t uAudioPort) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    State& s = *m_pState;
    auto it = s.monitors.find(iMonitorID);
    if (it == s.monitors.end()) return false;
    auto job = std::make_unique<Job>();
    job->stMsg.iKind = 5;
    auto* p = PayloadAs<VTPayloadMonitor>(&job->stMsg);
    p->iEvent = iEvent;
    p->stPeerAudio.iPayloadType = 1;
    if (!SetFieldText(p->stPeerAudio.szAddress, strAudioAddress)) return false;
    p->stPeerAudio.uPort = uAudioPort;
    job->iC = iMonitorID;
    job->i64ID = iMonitorID;
    job->strNumber = it->second;
    if (iEvent == 3) s.monitors.erase(it);  // interrupted by the far end: the monitoring is gone
    return s.Queue(kClientSide, std::move(job));
}

std::vector<SimCall> Sim::Calls() const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    std::vector<SimCall> vec;
    for (const auto& kv : m_pState->calls) vec.push_back(kv.second);
    return vec;
}

// Finds the newest open outgoing call to this number, as ids grow and the map is walked backwards;
// 0 if there is none.
int32_t Sim::CallTo(const std::string& strCallee) const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    for (auto it = m_pState->calls.rbegin(); it != m_pState->calls.rend(); ++it)
        if (it->second.bOpen && !it->second.bIncoming && it->second.strCallee == strCallee) return it->first;
    return 0;
}

std::vector<int32_t> Sim::OpenMonitors() const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    std::vector<int32_t> vec;
    for (const auto& kv : m_pState->monitors) vec.push_back(kv.first);
    return vec;
}

// Includes terminals that never completed registration or have left; check bRegistered and bLeft.
std::vector<Terminal> Sim::Terminals() const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->terminals;
}

bool Sim::ClientRegistered() const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->bClientRegistered;
}

std::vector<Block> Sim::Journal() const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->journal;
}

std::vector<Block> Sim::Blocks(const std::string& strOperation) const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    std::vector<Block> vec;
    for (const Block& b : m_pState->journal)
        if (b.strOperation == strOperation) vec.push_back(b);
    return vec;
}

void Sim::KeepHistory(bool bKeep) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->bKeepHistory = bKeep;
}

void Sim::ClearJournal() {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->journal.clear();
}

// Waits until both sides are idle and fnDone, if given, accepts the journal; false on timeout.
// fnDone runs with the mutex held, so it must not call Sim methods or entry points. Called from
// inside a call-back it can only time out, as that side counts as delivering.
bool Sim::WaitFor(const std::function<bool(const std::vector<Block>&)>& fnDone, int iTimeoutMs) const {
    std::unique_lock<std::mutex> lock(m_pState->mutex);
    return m_pState->cv.wait_for(lock, std::chrono::milliseconds(iTimeoutMs),
                                 [&] { return m_pState->Idle() && (!fnDone || fnDone(m_pState->journal)); });
}

bool Sim::WaitIdle(int iTimeoutMs) const { return WaitFor(nullptr, iTimeoutMs); }

}  // namespace VTStackSim
