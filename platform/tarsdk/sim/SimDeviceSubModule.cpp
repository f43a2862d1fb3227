#include <algorithm>

#include "SimCore.h"

namespace Tarsdk {

namespace {

// Building a std::string from a null pointer is undefined, so null becomes the empty string and
// the callers need no check of their own.
std::string Text(const char* psz) { return psz != nullptr ? psz : ""; }

// Appends rather than replaces: rows already in the target stay in front. A target holding 2 rows
// and a profile list of 3 gives 5, so a caller that reuses a vector has to clear it first.
template <class Record>
int32_t CopyList(const std::vector<Record>& vecFrom, std::vector<Record>* pTo) {
    if (pTo == nullptr) return SimSdk::kErrBadArgument;
    pTo->insert(pTo->end(), vecFrom.begin(), vecFrom.end());
    return 0;
}

// Overwrites the target by assignment, unlike CopyList, so a repeated call leaves just the latest
// value.
template <class Record>
int32_t CopyRecord(const Record& stFrom, Record* pTo) {
    if (pTo == nullptr) return SimSdk::kErrBadArgument;
    *pTo = stFrom;
    return 0;
}

}  // namespace

// The pointer is tested inside the callback, so a null pModel is reported only once Query has got
// as far as running it. The other readers built on CopyRecord and CopyList behave the same way.
int SimDeviceSubModule::GetDeviceModel(int64_t llLoginHandle, std::string* pModel) {
    return m_core.Query("GetDeviceModel", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyRecord(stDevice.strModel, pModel);
    });
}

int SimDeviceSubModule::GetDeviceInfo(int64_t llLoginHandle, DeviceInfoRecord* pInfo) {
    return m_core.Query("GetDeviceInfo", llLoginHandle, {},
                        [&](const SimDeviceProfile& stDevice) { return CopyRecord(stDevice.stInfo, pInfo); });
}

// Merges into the caller's map: a key the device also has takes the device's value, and other keys
// stay. A map {1:5, 2:6} and device pairs {2:9} give {1:5, 2:9}.
int SimDeviceSubModule::GetIntPairs(int64_t llLoginHandle, std::map<int32_t, int32_t>* pPairs) {
    return m_core.Query("GetIntPairs", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        if (pPairs == nullptr) return SimSdk::kErrBadArgument;
        for (const auto& pair : stDevice.mapIntPairs) (*pPairs)[pair.first] = pair.second;
        return 0;
    });
}

int SimDeviceSubModule::GetIpcInfo(int64_t llLoginHandle, IpcInfoRecord* pInfo) {
    return m_core.Query("GetIpcInfo", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyRecord(stDevice.stIpcInfo, pInfo);
    });
}

int SimDeviceSubModule::GetChannelInfo(int64_t llLoginHandle, ChannelInfoRecord* pInfo) {
    return m_core.Query("GetChannelInfo", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyRecord(stDevice.stChannelInfo, pInfo);
    });
}

// The record is both input and output: iKey selects the entry and iValue receives it. For an
// unknown key iValue keeps what the caller had in it.
int SimDeviceSubModule::QueryValue(int64_t llLoginHandle, ValueQueryRecord* pQuery) {
    // The argument list is built before the callback can reject a null record, so the pointer has
    // to be tested here as well.
    const std::string strKey = pQuery != nullptr ? std::to_string(pQuery->iKey) : "";
    return m_core.Query("QueryValue", llLoginHandle, {strKey}, [&](const SimDeviceProfile& stDevice) {
        if (pQuery == nullptr) return SimSdk::kErrBadArgument;
        // The profile is const here, so the lookup uses find; operator[] would not compile and
        // would add missing keys.
        auto it = stDevice.mapValues.find(pQuery->iKey);
        if (it == stDevice.mapValues.end()) return SimSdk::kErrBadArgument;
        pQuery->iValue = it->second;
        return 0;
    });
}

// The device type and count reach Query as argument texts only. The callback does not filter or
// cut by them, so the whole input list is appended.
int SimDeviceSubModule::GetVideoInputs(int64_t llLoginHandle, int32_t iDeviceType, int32_t iCount,
                                       std::vector<VideoInputRecord>* pInputs) {
    return m_core.Query(
        "GetVideoInputs", llLoginHandle, {std::to_string(iDeviceType), std::to_string(iCount)},
        [&](const SimDeviceProfile& stDevice) { return CopyList(stDevice.vecVideoInputs, pInputs); });
}

int SimDeviceSubModule::GetVideoOutputs(int64_t llLoginHandle, std::vector<VideoOutputRecord>* pOutputs) {
    return m_core.Query("GetVideoOutputs", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyList(stDevice.vecVideoOutputs, pOutputs);
    });
}

int SimDeviceSubModule::GetDecoderInputs(int64_t llLoginHandle, std::vector<VideoInputRecord>* pInputs) {
    return m_core.Query("GetDecoderInputs", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyList(stDevice.vecDecoderInputs, pInputs);
    });
}

int SimDeviceSubModule::GetDecoderOutputs(int64_t llLoginHandle, std::vector<VideoOutputRecord>* pOutputs) {
    return m_core.Query("GetDecoderOutputs", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyList(stDevice.vecDecoderOutputs, pOutputs);
    });
}

int SimDeviceSubModule::GetAlarmOutputs(int64_t llLoginHandle, std::vector<AlarmOutputRecord>* pOutputs) {
    return m_core.Query("GetAlarmOutputs", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyList(stDevice.vecAlarmOutputs, pOutputs);
    });
}

int SimDeviceSubModule::GetVtoInfo(int64_t llLoginHandle, VtoInfoRecord* pInfo) {
    return m_core.Query("GetVtoInfo", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyRecord(stDevice.stVtoInfo, pInfo);
    });
}

int SimDeviceSubModule::GetVtoRooms(int64_t llLoginHandle, std::vector<VtoRoomRecord>* pRooms) {
    return m_core.Query("GetVtoRooms", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyList(stDevice.vecVtoRooms, pRooms);
    });
}

int SimDeviceSubModule::GetDoorInfo(int64_t llLoginHandle, DoorInfoRecord* pInfo) {
    return m_core.Query("GetDoorInfo", llLoginHandle, {}, [&](const SimDeviceProfile& stDevice) {
        return CopyRecord(stDevice.stDoorInfo, pInfo);
    });
}

// The callback ignores the profile and returns 0, so any other result can come only from Query
// itself.
int SimDeviceSubModule::FinishRefresh(int64_t llLoginHandle) {
    return m_core.Query("FinishRefresh", llLoginHandle, {}, [](const SimDeviceProfile&) { return 0; });
}

int SimDeviceSubModule::StartSearchDevice() {
    // SubmitRequestLocked and the search tables expect the mutex to be held already, so it is
    // taken first and kept until the method returns.
    std::lock_guard<std::mutex> lock(m_core.m_mutex);
    // Kept in a local because the handler writes the handle into the same message object that is
    // handed to the request.
    auto pAnswer = AnswerOf<SdkSearchStartedMsg>(SDK_MSG_SEARCH_STARTED);
    return m_core.SubmitRequestLocked(
        SDK_MODULE_DEVICE, "StartSearchDevice", 0, {}, SimSdk::kAnyDevice, pAnswer,
        [&](std::vector<SimFollowUp>& vecFollowUps) {
            // The handle is the incremented counter: after a last search of 4 this one is 5.
            // Stopping a search does not lower the counter, so a handle is not given out again.
            const int64_t llSearch = ++m_core.m_llLastSearch;
            // StopSearchDevice recognises a running search by its entry in this set.
            m_core.m_setSearch.insert(llSearch);
            pAnswer->llSearchHandle = llSearch;
            SimCore* pCore = &m_core;
            // The follow-up copies the handle and the core pointer, as the locals are gone by the
            // time it may run. Its filter accepts every profile, in contrast to the address filter
            // in SearchDevice.
            vecFollowUps.push_back({0, [pCore, llSearch] {
                                        return pCore->SearchHitsLocked(
                                            llSearch, [](const SimDeviceProfile&) { return true; });
                                    }});
            return 0;
        });
}

int SimDeviceSubModule::StopSearchDevice(int64_t llSearchHandle) {
    std::lock_guard<std::mutex> lock(m_core.m_mutex);
    return m_core.SubmitRequestLocked(
        SDK_MODULE_DEVICE, "StopSearchDevice", llSearchHandle, {}, SimSdk::kAnyDevice,
        AnswerOf<SdkMsg>(SDK_MSG_SEARCH_STOPPED), [&](std::vector<SimFollowUp>&) {
            // erase returns the number of entries removed, so the first stop of a handle gives 0
            // and a second stop of the same one gives kErrUnknownTarget.
            return m_core.m_setSearch.erase(llSearchHandle) != 0 ? 0 : SimSdk::kErrUnknownTarget;
        });
}

int SimDeviceSubModule::SearchDevice(const char* pszText, const std::vector<std::string>* pTexts) {
    // The first target is present even for a null text, as an empty string. A null text with a
    // list of two addresses gives three targets, the first of them empty.
    std::vector<std::string> vecTargets{Text(pszText)};
    // The strings are copied, so the follow-up does not depend on the caller's vector still
    // existing.
    if (pTexts != nullptr) vecTargets.insert(vecTargets.end(), pTexts->begin(), pTexts->end());
    std::lock_guard<std::mutex> lock(m_core.m_mutex);
    // Directed search: the LAN devices whose address is the text or one of the list.
    return m_core.SubmitRequestLocked(
        SDK_MODULE_DEVICE, "SearchDevice", 0, vecTargets, SimSdk::kAnyDevice,
        AnswerOf<SdkMsg>(SDK_MSG_SEARCH_DIRECTED), [&](std::vector<SimFollowUp>& vecFollowUps) {
            SimCore* pCore = &m_core;
            // vecTargets is captured by value, which is also why it is passed to the request as a
            // copy and not moved.
            vecFollowUps.push_back({0, [pCore, vecTargets] {
                                        // The handle passed is 0 because a directed search
                                        // registers nothing in m_setSearch; there is nothing for
                                        // StopSearchDevice to stop.
                                        return pCore->SearchHitsLocked(
                                            0, [&](const SimDeviceProfile& stDevice) {
                                                // The whole address string must be equal, and the
                                                // port is not compared, so several devices sharing
                                                // an address would all match.
                                                return std::find(vecTargets.begin(), vecTargets.end(),
                                                                 stDevice.strAddress) != vecTargets.end();
                                            });
                                    }});
            return 0;
        });
}

// This SDK's convention: text 1 and the value are the device's current address and port, texts 2 and 3
// its user name and password; the settings' text 1 is the new address and its value, when positive, the
// new port. The device keeps the whole settings record.
int SimDeviceSubModule::ModifyDeviceIp(const char* pszText1, int32_t iValue, const char* pszText2,
                                       const char* pszText3, const SdkIpSettingsRecord* pSettings) {
    std::vector<std::string> vecArgs{Text(pszText1), std::to_string(iValue), Text(pszText2), "***"};
    if (pSettings != nullptr) {
        vecArgs.insert(vecArgs.end(), {std::to_string(pSettings->iValue), pSettings->strText1,
                                       pSettings->strText2, pSettings->strText3, pSettings->strText4});
    }
    const std::string strUserName = Text(pszText2);
    const std::string strPassword = Text(pszText3);
    std::lock_guard<std::mutex> lock(m_core.m_mutex);
    const SimCore::DeviceId id = m_core.FindDeviceLocked(Text(pszText1), iValue);
    return m_core.SubmitRequestLocked(
        SDK_MODULE_DEVICE, "ModifyDeviceIp", 0, std::move(vecArgs), id, AnswerOf<SdkMsg>(SDK_MSG_IP_MODIFIED),
        [&](std::vector<SimFollowUp>&) {
            if (pSettings == nullptr) return SimSdk::kErrBadArgument;
            auto it = m_core.m_mapDevice.find(id);
            if (it == m_core.m_mapDevice.end() || !it->second.bReachable) return SimSdk::kErrUnknownTarget;
            SimDeviceProfile& stDevice = it->second.stProfile;
            if (stDevice.strUserName != strUserName || stDevice.strPassword != strPassword) {
                return SimSdk::kErrBadCredentials;
            }
            stDevice.stIpSettings = *pSettings;
            if (!pSettings->strText1.empty()) stDevice.strAddress = pSettings->strText1;
            if (pSettings->iValue > 0) stDevice.iPort = pSettings->iValue;
            m_core.IndexDeviceLocked(id, it->second);
            return 0;
        });
}

int SimDeviceSubModule::LoginDevice(const char* pszAddress, int32_t iPort, const char* pszUserName,
                                    const char* pszPassword, int32_t iProtocol, int32_t iConnect) {
    const std::string strAddress = Text(pszAddress);
    const std::string strUserName = Text(pszUserName);
    const std::string strPassword = Text(pszPassword);
    std::lock_guard<std::mutex> lock(m_core.m_mutex);
    const SimCore::DeviceId id = m_core.FindDeviceLocked(strAddress, iPort);
    return m_core.SubmitRequestLocked(
        SDK_MODULE_DEVICE, "LoginDevice", 0,
        {strAddress, std::to_string(iPort), strUserName, "***", std::to_string(iProtocol),
         std::to_string(iConnect)},
        id, AnswerOf<SdkMsg>(SDK_MSG_LOGIN_ACCEPTED), [&](std::vector<SimFollowUp>& vecFollowUps) {
            auto itSession = m_core.SessionAtLocked(strAddress, iPort);
            SimCore::Session stProbe;
            stProbe.strAddress = strAddress;
            stProbe.iPort = iPort;
            stProbe.iConnect = iConnect;
            std::shared_ptr<SdkDeviceStatusMsg> pStatus;
            int64_t llHandle = 0;
            auto itDevice = m_core.m_mapDevice.find(id);
            if (itDevice == m_core.m_mapDevice.end() || !itDevice->second.bReachable ||
                itDevice->second.bBooting) {
                pStatus = m_core.StatusMsgLocked(stProbe, false, false, false, SimSdk::kStatusUnreachable);
            } else if (itDevice->second.stProfile.strUserName != strUserName ||
                       itDevice->second.stProfile.strPassword != strPassword) {
                m_core.EraseSessionLocked(itSession);
                pStatus = m_core.StatusMsgLocked(stProbe, false, false, false, SimSdk::kStatusBadCredentials);
            } else {
                // A log-in at an address and port already logged in keeps its session and handle.
                const bool bKeep = itSession != m_core.m_mapSession.end();
                if (!bKeep) {
                    stProbe.llHandle = ++m_core.m_llLastHandle;
                    stProbe.idDevice = id;
                    itSession = m_core.AddSessionLocked(stProbe);
                }
                SimCore::Session& stSession = itSession->second;
                llHandle = stSession.llHandle;
                stSession.iConnect = iConnect;
                stSession.bOnline = true;
                pStatus = m_core.StatusMsgLocked(stSession, true, bKeep, false, SimSdk::kStatusOk);
            }
            SimCore* pCore = &m_core;
            vecFollowUps.push_back({0, [pCore, llHandle, pStatus]() -> SimMsgList {
                                        if (llHandle != 0 && pCore->m_mapSession.count(llHandle) == 0)
                                            return {};
                                        return {pStatus};
                                    }});
            return 0;
        });
}

int SimDeviceSubModule::LogoutDevice(const char* pszAddress, int32_t iPort) {
    const std::string strAddress = Text(pszAddress);
    std::lock_guard<std::mutex> lock(m_core.m_mutex);
    const SimCore::DeviceId id = m_core.FindDeviceLocked(strAddress, iPort);
    return m_core.SubmitRequestLocked(
        SDK_MODULE_DEVICE, "LogoutDevice", 0, {strAddress, std::to_string(iPort)}, id,
        AnswerOf<SdkMsg>(SDK_MSG_LOGOUT_DONE), [&](std::vector<SimFollowUp>&) {
            for (auto it = m_core.SessionAtLocked(strAddress, iPort); it != m_core.m_mapSession.end();
                 it = m_core.SessionAtLocked(strAddress, iPort)) {
                m_core.EraseSessionLocked(it);
            }
            return 0;
        });
}

}  // namespace Tarsdk
