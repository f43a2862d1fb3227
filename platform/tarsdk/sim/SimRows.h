// The row messages of a running device query, as the simulated door controller and door station push
// them. Built on the delivery thread under SimCore's mutex; plain values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "SimCore.h"

namespace Tarsdk {

// The rows in messages of iBatch rows; one empty message when there are none.
template <class Msg, class Record>
SimMsgList RowMessages(int64_t llDeviceID, int32_t iType, const std::vector<Record>& vecRows,
                       int32_t iBatch) {
    SimMsgList vecMsgs;
    const size_t uBatch = static_cast<size_t>(std::max(iBatch, 1));
    size_t u = 0;
    do {
        auto pMsg = std::make_shared<Msg>();
        pMsg->iType = iType;
        pMsg->iKind = SDK_MSG_NOTIFY;
        pMsg->llDeviceID = llDeviceID;
        for (size_t n = 0; n < uBatch && u < vecRows.size(); ++n, ++u) {
            pMsg->stPayload.vecRecords.push_back(vecRows[u]);
        }
        vecMsgs.push_back(pMsg);
    } while (u < vecRows.size());
    return vecMsgs;
}

}  // namespace Tarsdk
