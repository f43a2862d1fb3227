/*
 * Starts an event at the request stage with result 1, the failure value, so success must be set
 * explicitly.
 */
#include "KelvoLogicEvent.h"

namespace KelvoLogic {

KelvoLogicEvent::KelvoLogicEvent(int iCode)
    : m_iStage(EVENT_STAGE_REQUEST), m_iCode(iCode), m_uSequence(0), m_iResult(1), m_i64Time(0) {}

KelvoLogicEvent::KelvoLogicEvent(const KelvoLogicEvent& other) = default;

KelvoLogicEvent& KelvoLogicEvent::operator=(const KelvoLogicEvent& other) = default;

KelvoLogicEvent::~KelvoLogicEvent() = default;

}  // namespace KelvoLogic
