/*
 * Turns configuration commands into changes of the simulated device's profile. Each method hands
 * SubmitDeviceCommand an operation name, the arguments as journal text, an answer message and a
 * function that changes the device. That function runs under the core's mutex before the method
 * returns, so it may capture locals by reference; its result becomes the answer's error code, not
 * the return value.
 */
#include "SimCore.h"

namespace Tarsdk {

namespace {

std::shared_ptr<SdkDeviceMsg> Answer(int32_t iType) { return AnswerOf<SdkDeviceMsg>(iType); }

}  // namespace

int SimConfigSubModule::RebootDevice(int64_t llDeviceID) {
    SimCore* pCore = &m_core;
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "RebootDevice", llDeviceID, {}, Answer(SDK_MSG_REBOOT_DONE),
        [pCore](SimCore::DeviceId id, SimCore::Device& stDevice, std::vector<SimFollowUp>& vecFollowUps) {
            // A delay of 0 gives this step the answer's own due time, and being queued later it
            // runs just after the answer. Both steps run after this method has returned, so they
            // capture the core pointer and the id by value.
            vecFollowUps.push_back({0, [pCore, id] { return pCore->GoOfflineLocked(id, true); }});
            vecFollowUps.push_back(
                {stDevice.stProfile.iRebootMs, [pCore, id] { return pCore->ComeBackLocked(id); }});
            return 0;
        });
}

int SimConfigSubModule::SetDeviceTime(int64_t llDeviceID, int64_t llTime) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "SetDeviceTime", llDeviceID, {std::to_string(llTime)}, Answer(SDK_MSG_TIME_SET),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            stDevice.stProfile.llDeviceTime = llTime;
            return 0;
        });
}

int SimConfigSubModule::SetDeviceTimeZone(int64_t llDeviceID, int32_t iTimeZone) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "SetDeviceTimeZone", llDeviceID, {std::to_string(iTimeZone)},
        Answer(SDK_MSG_TIME_ZONE_SET),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            stDevice.stProfile.iTimeZone = iTimeZone;
            return 0;
        });
}

// Renames the video input (or, on a decoder, the decoder input) with that index; the device keeps its name.
int SimConfigSubModule::SetChannelName(int64_t llDeviceID, int32_t iChannel, const char* pszName) {
    const std::string strName = pszName != nullptr ? pszName : "";
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "SetChannelName", llDeviceID, {std::to_string(iChannel), strName},
        Answer(SDK_MSG_CHANNEL_NAME_SET),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            // A null name still gets a request ID; the refusal arrives as the answer's error code.
            if (pszName == nullptr) return SimSdk::kErrBadArgument;
            // Video inputs are searched first and the first match ends the search, so an index
            // present in both lists renames the video input.
            for (auto* pInputs : {&stDevice.stProfile.vecVideoInputs, &stDevice.stProfile.vecDecoderInputs}) {
                for (VideoInputRecord& stInput : *pInputs) {
                    if (stInput.iIndex != iChannel) continue;
                    stInput.strName = strName;
                    return 0;
                }
            }
            return SimSdk::kErrBadArgument;
        });
}

int SimConfigSubModule::EnableAlarmOut(int64_t llDeviceID, int32_t iIndex, bool bOn) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "EnableAlarmOut", llDeviceID, {std::to_string(iIndex), bOn ? "1" : "0"},
        Answer(SDK_MSG_ALARM_OUT_SET),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            for (AlarmOutputRecord& stOutput : stDevice.stProfile.vecAlarmOutputs) {
                if (stOutput.iIndex != iIndex) continue;
                stOutput.bOn = bOn;
                return 0;
            }
            return SimSdk::kErrBadArgument;
        });
}

}  // namespace Tarsdk
