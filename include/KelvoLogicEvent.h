// The base of every event record: one event travels in one bus message, is a request (stage 0), then
// its response (stage 1), or a notification (stage 2). Events have no locks; one thread owns an event
// at a time (the poster, then the bus thread; observers see it only during their call-back).
#pragma once

#include <cstdint>

#include "KelvoExport.h"

namespace KelvoLogic {

enum EventStage { EVENT_STAGE_REQUEST = 0, EVENT_STAGE_RESPONSE = 1, EVENT_STAGE_NOTIFY = 2 };

enum LogicMdlType {
    LOGIC_MDL_DEVICE_MANAGER = 1,
    LOGIC_MDL_MONITOR = 2,
    LOGIC_MDL_ALARM_MANAGER = 3,
    LOGIC_MDL_VIDEO_WALL = 4,
    LOGIC_MDL_VIDEO_TALK = 5,
    LOGIC_MDL_ACCESS_CONTROL = 6,
};

class KELVO_EXPORT KelvoLogicEvent {
public:
    explicit KelvoLogicEvent(int iCode);
    KelvoLogicEvent(const KelvoLogicEvent& other);
    KelvoLogicEvent& operator=(const KelvoLogicEvent& other);
    virtual ~KelvoLogicEvent();

    int32_t m_iStage;
    int32_t m_iCode;
    uint32_t m_uSequence;
    int32_t m_iResult;  // 1 when built; a response carries 0 for success, 1 for failure
    int64_t m_i64Time;
};

}  // namespace KelvoLogic
