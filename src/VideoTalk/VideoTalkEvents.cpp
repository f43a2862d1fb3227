#include "VideoTalkEvents.h"

namespace KelvoLogic {

VideoTalkAddCardEvent::VideoTalkAddCardEvent() : KelvoLogicEvent(1131) {}
VideoTalkAddCardEvent::VideoTalkAddCardEvent(const VideoTalkAddCardEvent& other) = default;
VideoTalkAddCardEvent& VideoTalkAddCardEvent::operator=(const VideoTalkAddCardEvent& other) = default;
VideoTalkAddCardEvent::~VideoTalkAddCardEvent() = default;

}  // namespace KelvoLogic
