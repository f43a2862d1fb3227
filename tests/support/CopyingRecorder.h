// An event recorder that also keeps a copy of each event of one module as its own class, in arrival
// order, so a test can read the payload of a response or a notification after the call-back returned.
// The module's tests give the copier (null for an event it does not keep). Thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "EventRecorder.h"
#include "KelvoLogicEvent.h"

namespace kelvotest {

class CopyingRecorder : public EventRecorder {
public:
    using Copier = std::function<std::shared_ptr<KelvoLogic::KelvoLogicEvent>(KelvoLogic::KelvoLogicEvent*)>;

    explicit CopyingRecorder(Copier fnCopy) : m_fnCopy(std::move(fnCopy)) {
        m_onEvent = [this](KelvoLogic::KelvoLogicEvent* pEvent) {
            if (m_beforeCopy) m_beforeCopy(pEvent);
            std::shared_ptr<KelvoLogic::KelvoLogicEvent> pCopy = m_fnCopy(pEvent);
            if (!pCopy) return;
            std::lock_guard<std::mutex> lock(m_copyMutex);
            m_vecCopies.push_back(std::move(pCopy));
        };
    }

    // Runs first in every call-back (bus thread); set it before the events it must see.
    std::function<void(KelvoLogic::KelvoLogicEvent*)> m_beforeCopy;

    // The response to the request as its class (null when none came within the time-out).
    template <class E>
    std::shared_ptr<E> Response(int iSequence) {
        if (iSequence < 0 || !WaitFor(1, IsResponseTo(iSequence))) return nullptr;
        std::lock_guard<std::mutex> lock(m_copyMutex);
        for (const auto& p : m_vecCopies) {
            if (p->m_iStage == KelvoLogic::EVENT_STAGE_RESPONSE &&
                p->m_uSequence == static_cast<uint32_t>(iSequence))
                return std::dynamic_pointer_cast<E>(p);
        }
        return nullptr;
    }
    // The result of the request's response, or -2 when none came.
    int Result(int iSequence) {
        auto p = Response<KelvoLogic::KelvoLogicEvent>(iSequence);
        return p ? p->m_iResult : -2;
    }
    size_t ResponsesTo(int iSequence) { return Count(IsResponseTo(iSequence)); }
    size_t NotifyCount(int iCode) { return Count(IsNotifyOf(iCode)); }

    // Waits for n notifications of the code in all; the copies in arrival order.
    template <class E>
    std::vector<std::shared_ptr<E>> Notifications(int iCode, size_t n) {
        WaitFor(n, IsNotifyOf(iCode));
        std::vector<std::shared_ptr<E>> vec;
        std::lock_guard<std::mutex> lock(m_copyMutex);
        for (const auto& p : m_vecCopies) {
            if (p->m_iStage == KelvoLogic::EVENT_STAGE_NOTIFY && p->m_iCode == iCode)
                vec.push_back(std::static_pointer_cast<E>(p));
        }
        return vec;
    }

    // A copier's piece: the event copied as the class E of its code (null when it is not of that class).
    template <class E>
    static std::shared_ptr<KelvoLogic::KelvoLogicEvent> Copy(KelvoLogic::KelvoLogicEvent* p) {
        auto* pEvent = dynamic_cast<E*>(p);
        if (pEvent == nullptr) return nullptr;
        return std::make_shared<E>(*pEvent);
    }

    // A copier keyed by code: a row per code, naming the class its events are copied as.
    struct CopyRow {
        int iCode;
        std::shared_ptr<KelvoLogic::KelvoLogicEvent> (*fnCopy)(KelvoLogic::KelvoLogicEvent*);
    };
    template <class E>
    static CopyRow Row(int iCode) {
        return CopyRow{iCode, &Copy<E>};
    }
    // The copy the row of the event's code makes (null when no row has the code).
    static std::shared_ptr<KelvoLogic::KelvoLogicEvent> CopyByCode(const std::vector<CopyRow>& vecRows,
                                                                   KelvoLogic::KelvoLogicEvent* p) {
        for (const CopyRow& row : vecRows) {
            if (row.iCode == p->m_iCode) return row.fnCopy(p);
        }
        return nullptr;
    }

private:
    static std::function<bool(const SeenEvent&)> IsResponseTo(int iSequence) {
        return [iSequence](const SeenEvent& e) {
            return e.iStage == KelvoLogic::EVENT_STAGE_RESPONSE &&
                   e.uSequence == static_cast<uint32_t>(iSequence);
        };
    }
    static std::function<bool(const SeenEvent&)> IsNotifyOf(int iCode) {
        return [iCode](const SeenEvent& e) {
            return e.iStage == KelvoLogic::EVENT_STAGE_NOTIFY && e.iCode == iCode;
        };
    }

    Copier m_fnCopy;
    std::mutex m_copyMutex;
    std::vector<std::shared_ptr<KelvoLogic::KelvoLogicEvent>> m_vecCopies;
};

}  // namespace kelvotest
