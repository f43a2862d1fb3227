/*
 * Puts synchronous questions to the device SDK and flattens failure to false or 0, so a caller of
 * QueryRecorderValue cannot tell a failed query from a value of 0.
 */
#include "RecorderQueries.h"

#include <algorithm>

namespace KelvoLogic {

namespace {
// Taken from the record's own array, so the copy limit and the index check follow a change of its
// size.
constexpr int32_t kChannelInfoValues = static_cast<int32_t>(sizeof(Tarsdk::ChannelInfoRecord::iValue) /
                                                            sizeof(Tarsdk::ChannelInfoRecord::iValue[0]));
}

bool QueryRecorderChannelInfo(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle,
                              Tarsdk::ChannelInfoRecord& stStored) {
    if (pModule == nullptr) return false;
    Tarsdk::ChannelInfoRecord stRecord;
    if (pModule->GetChannelInfo(llLoginHandle, &stRecord) != 0) return false;
    stStored.bFlag = stRecord.bFlag;
    stStored.iCount = stRecord.iCount;
    // The device's count is kept as reported, but only the 36 entries that exist are copied.
    const int32_t iCopy = std::clamp(stRecord.iCount, 0, kChannelInfoValues);
    // Entries beyond the copied count keep what an earlier answer left there.
    std::copy(stRecord.iValue, stRecord.iValue + iCopy, stStored.iValue);
    return stStored.bFlag;
}

int32_t RecorderChannelInfoValue(const Tarsdk::ChannelInfoRecord& stStored, int32_t iIndex) {
    // Checked against the array and not against iCount, so an index past the reported count still
    // reads its stored entry.
    if (iIndex < 0 || iIndex >= kChannelInfoValues) return 0;
    return stStored.iValue[iIndex];
}

int32_t QueryRecorderValue(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle, int32_t iKey) {
    if (pModule == nullptr) return 0;
    Tarsdk::ValueQueryRecord stQuery;
    stQuery.iKey = iKey;
    if (pModule->QueryValue(llLoginHandle, &stQuery) != 0) return 0;
    return stQuery.iValue;
}

}  // namespace KelvoLogic
