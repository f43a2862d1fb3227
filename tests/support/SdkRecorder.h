// A call-back target for SDK tests: keeps a copy of every message delivered to it, with the delivering
// sub-interface and thread. Owned by the test; its call-back runs on the SDK's delivery thread and its
// readers on the test's thread, all under its own mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tarsdk/ITARSDKEntity.h"

namespace tarsdktest {

// Copies of an entry share the one message copy behind pMsg, which lives as long as any of them
// does.
struct Received {
    int32_t iSubModule = 0;
    std::shared_ptr<Tarsdk::SdkMsg> pMsg;
    std::thread::id idThread;

    template <class Msg>
    const Msg& As() const {
        // The cast is unchecked: look at iType first and ask for the type that Copy makes for it,
        // such as SdkDeviceStatusMsg for SDK_MSG_DEVICE_STATUS. The reference is good only while
        // some entry still holds the message.
        return static_cast<const Msg&>(*pMsg);
    }
};

class SdkRecorder {
public:
    // Static, so that it can be registered as a plain function; pUser carries the recorder and
    // must be the pointer given at registration. The message is copied before the call returns.
    static int Callback(int iSubModule, const Tarsdk::SdkMsg* pMsg, void* pUser) {
        static_cast<SdkRecorder*>(pUser)->Add(iSubModule, *pMsg);
        return 0;
    }

    // Each id must name a sub-module the entity has, since the result of GetSubModule is used
    // directly. The SDK is given this object's address, so call UnregisterFrom with the same
    // modules before the recorder goes.
    void RegisterOn(const Tarsdk::ITARSDKEntity& entity, const std::vector<int32_t>& vecModules) {
        for (int32_t iId : vecModules) entity.GetSubModule(iId)->RegisterCallback(&Callback, this);
    }
    void UnregisterFrom(const Tarsdk::ITARSDKEntity& entity, const std::vector<int32_t>& vecModules) {
        for (int32_t iId : vecModules) entity.GetSubModule(iId)->UnregisterCallback(&Callback, this);
    }

    std::vector<Received> All() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecReceived;
    }
    // Filters the copy made by All, so the delivery thread can go on adding meanwhile. Arrival
    // order is kept.
    std::vector<Received> OfType(int32_t iType) const {
        std::vector<Received> vecOut;
        for (const Received& stEntry : All()) {
            if (stEntry.pMsg->iType == iType) vecOut.push_back(stEntry);
        }
        return vecOut;
    }
    std::vector<Received> AnswersTo(int32_t iRequestID) const {
        std::vector<Received> vecOut;
        for (const Received& stEntry : All()) {
            // The kind is checked as well as the number, so a message that carries the same
            // iRequestID but is not a response is left out.
            if (stEntry.pMsg->iKind == Tarsdk::SDK_MSG_RESPONSE && stEntry.pMsg->iRequestID == iRequestID) {
                vecOut.push_back(stEntry);
            }
        }
        return vecOut;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecReceived.clear();
    }

private:
    static std::shared_ptr<Tarsdk::SdkMsg> Copy(const Tarsdk::SdkMsg& stMsg) {
        using namespace Tarsdk;
        // Copying through the base reference would cut off the derived fields, so iType picks the
        // concrete type to copy. The casts rely on each iType being sent with the struct named
        // here.
        switch (stMsg.iType) {
            case SDK_MSG_SEARCH_STARTED:
                return std::make_shared<SdkSearchStartedMsg>(static_cast<const SdkSearchStartedMsg&>(stMsg));
            case SDK_MSG_SEARCH_RESULT:
                return std::make_shared<SdkSearchResultMsg>(static_cast<const SdkSearchResultMsg&>(stMsg));
            case SDK_MSG_DEVICE_STATUS:
                return std::make_shared<SdkDeviceStatusMsg>(static_cast<const SdkDeviceStatusMsg&>(stMsg));
            // These four types share one struct; iType in the copy still tells them apart.
            case SDK_MSG_STATE_A_ON:
            case SDK_MSG_STATE_A_OFF:
            case SDK_MSG_STATE_B_ON:
            case SDK_MSG_STATE_B_OFF:
                return std::make_shared<SdkChannelStatusMsg>(static_cast<const SdkChannelStatusMsg&>(stMsg));
            case SDK_MSG_REBOOT_DONE:
            case SDK_MSG_TIME_SET:
            case SDK_MSG_TIME_ZONE_SET:
            case SDK_MSG_CHANNEL_NAME_SET:
            case SDK_MSG_ALARM_OUT_SET:
            case SDK_MSG_DOOR_CONTROLLED:
            case SDK_MSG_TALK_LOG_QUERY_STARTED:
            case SDK_MSG_TALK_LOG_QUERY_STOPPED:
            case SDK_MSG_ALARM_RECORD_QUERY_STARTED:
            case SDK_MSG_ALARM_RECORD_QUERY_STOPPED:
            case SDK_MSG_CARD_DELETED:
            case SDK_MSG_CARD_MODIFIED:
                return std::make_shared<SdkDeviceMsg>(static_cast<const SdkDeviceMsg&>(stMsg));
            case SDK_MSG_CARD_ADDED:
                return std::make_shared<SdkCardAddedMsg>(static_cast<const SdkCardAddedMsg&>(stMsg));
            case SDK_MSG_ANNOUNCEMENT_SENT:
                return std::make_shared<SdkAnnouncementSentMsg>(
                    static_cast<const SdkAnnouncementSentMsg&>(stMsg));
            case SDK_MSG_TALK_LOG_ROWS:
                return std::make_shared<SdkTalkLogRowsMsg>(static_cast<const SdkTalkLogRowsMsg&>(stMsg));
            case SDK_MSG_ALARM_RECORD_ROWS:
                return std::make_shared<SdkAlarmRecordRowsMsg>(
                    static_cast<const SdkAlarmRecordRowsMsg&>(stMsg));
            // For other types only the SdkMsg part is kept. Add a case above before a test uses As
            // with a derived type for one of them.
            default:
                return std::make_shared<SdkMsg>(stMsg);
        }
    }

    void Add(int32_t iSubModule, const Tarsdk::SdkMsg& stMsg) {
        // The thread id must be taken here, on the delivering thread. The copy is made before the
        // lock, so readers wait only for the push_back.
        Received stEntry{iSubModule, Copy(stMsg), std::this_thread::get_id()};
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecReceived.push_back(std::move(stEntry));
    }

    mutable std::mutex m_mutex;
    std::vector<Received> m_vecReceived;
};

}  // namespace tarsdktest
