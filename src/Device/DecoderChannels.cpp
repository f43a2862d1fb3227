/*
 * Builds decoder video inputs on top of MakeVideoInput, adding text and value before the map takes
 * ownership; entries whose index no record repeats stay, so callers clear the map first.
 */
#include "DecoderChannels.h"

#include "ChannelLoaders.h"

namespace KelvoLogic {

void StoreDecoderInputs(const std::vector<Tarsdk::VideoInputRecord>& vecRecords, int32_t& iCount,
                        ChannelMap& mapChannel) {
    iCount = CountOf(vecRecords.size());
    for (const Tarsdk::VideoInputRecord& stRecord : vecRecords) {
        auto pChannel = MakeVideoInput(stRecord);
        pChannel->SetText(stRecord.strText.c_str());
        pChannel->SetValue(stRecord.iValue);
        StoreChannel(mapChannel, stRecord.iIndex, std::move(pChannel));
    }
}

}  // namespace KelvoLogic
