// The video wall module's requests on the bus thread: those the wall store and the scheme engine answer
// at once, and those parked on the TV-wall sub-interface under the answer type they expect.
#include <utility>

#include "IDevice.h"
#include "IDeviceManager.h"
#include "IDeviceNVD.h"
#include "KelvoEventCodes.h"
#include "VideoWall.h"
#include "VideoWallSdk.h"
#include "ozl/DStr.h"
#include "ozl/DTime.h"

namespace KelvoLogic {

namespace {

// Decimal text of a composite id, the form in which a screen carries it, since idComposite is a
// string. The longest signed 64-bit value takes 20 characters with its sign, so 32 bytes leave
// room for the terminator. The cast makes the argument match %lld on platforms where int64_t is a
// plain long.
std::string CompositeId(int64_t i64Value) {
    char szBuf[32] = {};
    ozl::DStr::sprintf_x(szBuf, sizeof(szBuf), "%lld", static_cast<long long>(i64Value));
    return szBuf;
}

// The answer type of the TV-wall operation in a slot: its request is matched to nothing else.
constexpr int32_t AnswerTypeOf(int iSlot) {
    // Three runs of numbers, each with its own offset, because 13028 and 13038 belong to no slot.
    // Slot 14 gives 13002 + 10 = 13012 and slot 29 gives 13027; slot 30 starts again at 13029 and
    // slot 38 gives 13037; slot 39 gives 13039 and slot 60 gives 13060. A slot that is off by one
    // would leave its request waiting under another operation's answer type.
    return iSlot <= 29 ? 13002 + (iSlot - 4) : iSlot <= 38 ? 13029 + (iSlot - 30) : 13039 + (iSlot - 39);
}

}  // namespace

using VideoWallSdk::ToSdk;

// Reserves nScreens consecutive numbers for composite ids and returns the first; the caller
// numbers its screens base, base + 1 and so on. The clock supplies the start, and the last
// reservation held in the two members keeps ranges from overlapping when calls come close together
// or the clock is set back.
int64_t VideoWall::FreshCompositeBase(size_t nScreens) {
    int64_t i64Base = ozl::DTime::Now();
    // The sum is the first number not yet reserved. If the last call returned 1000 for 4 screens,
    // 1000 to 1003 are taken: a call at 1002 gets 1004, while a call at 1010 keeps 1010.
    if (i64Base < m_i64LastCompositeBase + m_i64LastCompositeCount) {
        i64Base = m_i64LastCompositeBase + m_i64LastCompositeCount;
    }
    // Base and count must be stored together, as the next call adds them up. A reservation for no
    // screens stores a count of 0, so the next call may return the same base; no id was made from
    // it, so nothing is given twice.
    m_i64LastCompositeBase = i64Base;
    m_i64LastCompositeCount = static_cast<int64_t>(nScreens);
    return i64Base;
}

// Dispatches on the event code, which is also what justifies each static_cast: a code must arrive
// with the event class it is paired with here. The store and the scheme engine report success as
// 0, and any other result is turned into an answer of 1. Requests refused before any work is done
// are answered with 1 and -1.
int VideoWall::HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    switch (pEvent->m_iCode) {
        case EventCode::VideoWallLoadAllWall: {
            auto* e = static_cast<VideoWallLoadAllWallEvent*>(pEvent);
            return AnswerNow(msg, m_pWallManager->LoadXml(e->m_strFilePath.c_str()) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallSaveAllWall: {
            auto* e = static_cast<VideoWallSaveAllWallEvent*>(pEvent);
            return AnswerNow(msg, m_pWallManager->SaveXml(e->m_strFilePath.c_str()) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallUpdateSingleWall:
            return OnRequestUpdateSingleWall(msg, static_cast<VideoWallUpdateSingleWallEvent*>(pEvent));
        case EventCode::VideoWallQuerySingleWallStatus: {
            auto* e = static_cast<VideoWallQuerySingleWallStatusEvent*>(pEvent);
            DeviceKind stKind;
            if (!TestDevice(e->m_i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
            // For a device whose walls are kept in the wall store there is nothing to ask over the
            // SDK, so the request succeeds at once and the event's other fields stay as they came.
            if (stKind.bLocal) {
                return AnswerNow(msg, 0);
            }
            const int64_t i64DeviceID = e->m_i64DeviceID;
            // The lambda holds references to locals of this block, so it may run only while ParkOn
            // is still on the stack. The same holds for the other ParkOn calls in these handlers,
            // several of which also hand the SDK pointers to local lists or structures.
            return ParkOn(msg, m_pTvWall,
                          Expecting(Tarsdk::SDK_MSG_TVWALL_WALL_STATUS, [&](Tarsdk::TvWallSubModule* p) {
                              return p->QuerySingleWallStatus(i64DeviceID);
                          }));
        }
        case EventCode::VideoWallAddSingleWall:
            return OnRequestAddSingleWall(msg, static_cast<VideoWallAddSingleWallEvent*>(pEvent));
        case EventCode::VideoWallDelSingleWall:
            return OnRequestDelSingleWall(msg, static_cast<VideoWallDelSingleWallEvent*>(pEvent));
        case EventCode::VideoWallModifySingleWall:
            return OnRequestModifySingleWall(msg, static_cast<VideoWallModifySingleWallEvent*>(pEvent));
        case EventCode::VideoWallEnableSingleWall:
            return OnRequestEnableSingleWall(msg, static_cast<VideoWallEnableSingleWallEvent*>(pEvent));
        case EventCode::VideoWallAddMultipleWall: {
            auto* e = static_cast<VideoWallAddMultipleWallEvent*>(pEvent);
            if (e->m_pMultipleWall == nullptr) return AnswerNow(msg, 1, -1);
            // The new id goes into the event before the answer is sent, so that the requester can
            // read it from there. The store returns -1 for a wall it did not add, and that same
            // value selects the answer of 1.
            e->m_i64WallID = m_pWallManager->AddMultipleWall(*e->m_pMultipleWall);
            return AnswerNow(msg, e->m_i64WallID == -1 ? 1 : 0);
        }
        case EventCode::VideoWallDelMultipleWall: {
            auto* e = static_cast<VideoWallDelMultipleWallEvent*>(pEvent);
            return AnswerNow(msg, m_pWallManager->DelMultipleWall(e->m_i64WallID) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallModifyMultipleWall: {
            auto* e = static_cast<VideoWallModifyMultipleWallEvent*>(pEvent);
            if (e->m_pMultipleWall == nullptr) return AnswerNow(msg, 1, -1);
            return AnswerNow(msg, m_pWallManager->ModifyMultipleWall(*e->m_pMultipleWall) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallEnableMultipleWall: {
            auto* e = static_cast<VideoWallEnableMultipleWallEvent*>(pEvent);
            return AnswerNow(msg,
                             m_pWallManager->EnableMultipleWall(e->m_i64WallID, e->m_bEnable) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallClearScene:
            return OnRequestClearScene(msg, static_cast<VideoWallClearSceneEvent*>(pEvent));
        case EventCode::VideoWallGetScene:
            return OnRequestGetScene(msg, static_cast<VideoWallGetSceneEvent*>(pEvent));
        // These codes share one handler, which switches on the code again. A code added to this
        // group needs its own case there too, as the handler's default branch casts whatever is
        // left to the set-work-mode event.
        case EventCode::VideoWallGetSplitCap:
        case EventCode::VideoWallSetSplitMode:
        case EventCode::VideoWallOpenWindows:
        case EventCode::VideoWallCloseWindow:
        case EventCode::VideoWallMoveWindow:
        case EventCode::VideoWallSetWindowTop:
        case EventCode::VideoWallSetWindowBottom:
        case EventCode::VideoWallSetWindowSource:
        case EventCode::VideoWallGetWindowWorkMode:
        case EventCode::VideoWallSetWindowWorkMode:
            return OnRequestWindow(msg);
        case EventCode::VideoWallClearWindowTour:
        case EventCode::VideoWallGetWindowTour:
        case EventCode::VideoWallSetWindowTour:
        case EventCode::VideoWallEnableWindowTour:
        case EventCode::VideoWallQueryWindowTourStatus:
            return OnRequestWindowTour(msg);
        case EventCode::VideoWallLoadAllScheme: {
            auto* e = static_cast<VideoWallLoadAllSchemeEvent*>(pEvent);
            return AnswerNow(msg, m_pTour->LoadXml(e->m_strFilePath.c_str()) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallSaveAllScheme: {
            auto* e = static_cast<VideoWallSaveAllSchemeEvent*>(pEvent);
            return AnswerNow(msg, m_pTour->SaveXml(e->m_strFilePath.c_str()) != 0 ? 1 : 0);
        }
        default:
            // A range test in place of nine case labels. It relies on the scheme codes being
            // numbered without a gap from GetSchemeNames to EnableSchemeTour; a new code placed
            // between them would land in OnRequestScheme and be taken there for the enable
            // request.
            if (pEvent->m_iCode >= EventCode::VideoWallGetSchemeNames &&
                pEvent->m_iCode <= EventCode::VideoWallEnableSchemeTour) {
                return OnRequestScheme(msg);
            }
            // Whatever has not matched by now is treated as a replay, screen, power or audio
            // request. The caller must therefore pass in just the codes of this module, because
            // OnRequestReplay casts an unlisted code to the enable-audio event.
            return OnRequestReplay(msg);  // 1095-1114
    }
}

// Windows on a decoder output, named by the output's channel (-1 when the tables do not know the name).
// No device test: the device judges the channel.
int VideoWall::OnRequestWindow(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    using Tv = Tarsdk::TvWallSubModule;
    // Generic, so that it accepts any event class with a device id and an output name. An unknown
    // output name does not stop the request: the channel is then -1 and goes to the device as it
    // is.
    auto addressOf = [this](auto* e, int64_t* pDevice, int32_t* pChannel) {
        *pDevice = e->m_i64DeviceID;
        *pChannel = GetDecoderChannel(e->m_i64DeviceID, e->m_strOutput.c_str());
    };
    int64_t i64DeviceID = -1;
    int32_t iChannel = -1;
    // The window operations that carry only the window number.
    auto windowOnly = [&](auto* e, int iSlot, int (Tv::*pfnOp)(int64_t, int32_t, int32_t)) {
        // Fills the two outer variables that the inner lambda reads, so it has to come before
        // ParkOn. The operation itself comes in as a member pointer with the signature device,
        // channel, window; operations with further arguments are written out in their own cases
        // below.
        addressOf(e, &i64DeviceID, &iChannel);
        const int32_t iWindow = e->m_iWindow;
        return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(iSlot), [&](Tv* p) {
                          return (p->*pfnOp)(i64DeviceID, iChannel, iWindow);
                      }));
    };
    switch (pEvent->m_iCode) {
        case EventCode::VideoWallGetSplitCap: {
            addressOf(static_cast<VideoWallGetSplitCapEvent*>(pEvent), &i64DeviceID, &iChannel);
            // The slot number stands for the operation: AnswerTypeOf(14) is 13012, and the split
            // capability request is completed by an answer of that type. Slot and SDK call have to
            // be changed as a pair.
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(14), [&](Tv* p) {
                              return p->GetSplitCap(i64DeviceID, iChannel);
                          }));
        }
        case EventCode::VideoWallSetSplitMode: {
            auto* e = static_cast<VideoWallSetSplitModeEvent*>(pEvent);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iMode = e->m_iSplitMode;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(15), [&](Tv* p) {
                              return p->SetSplitMode(i64DeviceID, iChannel, iMode);
                          }));
        }
        case EventCode::VideoWallOpenWindows: {
            auto* e = static_cast<VideoWallOpenWindowsEvent*>(pEvent);
            // Both lists are needed, and both are dereferenced just below, so a request lacking
            // either is refused before the channel is looked up or the device is called.
            if (e->m_pWindowParams == nullptr || e->m_pWindowRects == nullptr) return AnswerNow(msg, 1, -1);
            addressOf(e, &i64DeviceID, &iChannel);
            const std::vector<int32_t> vecParams = *e->m_pWindowParams;
            std::vector<Tarsdk::SdkWindowRect> vecRects;
            // Rectangles are converted one by one into the SDK's own type, in the order of the
            // request, so a rectangle keeps its index beside the parameter list. An empty list
            // stays empty and is still sent.
            for (const WindowRect& stRect : *e->m_pWindowRects) vecRects.push_back(ToSdk(stRect));
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(16), [&](Tv* p) {
                              return p->OpenWindows(i64DeviceID, iChannel, &vecParams, &vecRects);
                          }));
        }
        case EventCode::VideoWallCloseWindow:
            return windowOnly(static_cast<VideoWallCloseWindowEvent*>(pEvent), 17, &Tv::CloseWindow);
        case EventCode::VideoWallMoveWindow: {
            auto* e = static_cast<VideoWallMoveWindowEvent*>(pEvent);
            if (e->m_pRect == nullptr) return AnswerNow(msg, 1, -1);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            // The SDK takes the rectangle by address, so the converted copy is a named local that
            // lives until ParkOn returns.
            const Tarsdk::SdkWindowRect stRect = ToSdk(*e->m_pRect);
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(18), [&](Tv* p) {
                              return p->MoveWindow(i64DeviceID, iChannel, iWindow, &stRect);
                          }));
        }
        case EventCode::VideoWallSetWindowTop:
            return windowOnly(static_cast<VideoWallSetWindowTopEvent*>(pEvent), 19, &Tv::SetWindowTop);
        case EventCode::VideoWallSetWindowBottom:
            return windowOnly(static_cast<VideoWallSetWindowBottomEvent*>(pEvent), 20, &Tv::SetWindowBottom);
        case EventCode::VideoWallSetWindowSource: {
            auto* e = static_cast<VideoWallSetWindowSourceEvent*>(pEvent);
            // A missing source is refused here rather than read as a wish to empty the window;
            // closing a window is a request of its own.
            if (e->m_pSource == nullptr) return AnswerNow(msg, 1, -1);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            const Tarsdk::SdkSource stSource = ToSdk(*e->m_pSource);
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(21), [&](Tv* p) {
                              return p->SetWindowSource(i64DeviceID, iChannel, iWindow, &stSource);
                          }));
        }
        case EventCode::VideoWallGetWindowWorkMode:
            // The two work-mode operations use slots 39 and 40, in the third run of answer types,
            // and not the numbers after the other window slots: 22 to 29 are taken by the window
            // tours and 30 to 38 by the schemes.
            return windowOnly(static_cast<VideoWallGetWindowWorkModeEvent*>(pEvent), 39,
                              &Tv::GetWindowWorkMode);
        default: {  // 1094
            auto* e = static_cast<VideoWallSetWindowWorkModeEvent*>(pEvent);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            const int32_t iMode = e->m_iWorkMode;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(40), [&](Tv* p) {
                              return p->SetWindowWorkMode(i64DeviceID, iChannel, iWindow, iMode);
                          }));
        }
    }
}

// Window tours: other devices by channel and window number, decoders by their own window id (a decoder
// keeping its walls takes the channel from the stored layout 0, as its outputs are named by composite).
int VideoWall::OnRequestWindowTour(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    // Held in a local so that the test and the later calls use the same pointer. Without the
    // device manager the handler cannot tell a decoder from another device, which decides both the
    // SDK call and the answer type, so the request is refused.
    IDeviceManager* pDeviceManager = m_pDeviceManager;
    if (pDeviceManager == nullptr) return AnswerNow(msg, 1, -1);
    int64_t i64DeviceID = -1;
    std::string strOutput;
    int32_t iWindow = -1;
    bool bEnable = false;
    // Stays empty except for a set request. A clear request relies on this: it is sent as a set
    // with an empty list.
    std::vector<Tarsdk::SdkSource> vecSources;
    // Copies out the fields that the five tour events have in common, so that the code after the
    // switch works on plain locals and needs the event code alone to pick the operation.
    auto read = [&](auto* e) {
        i64DeviceID = e->m_i64DeviceID;
        strOutput = e->m_strOutput;
        iWindow = e->m_iWindow;
    };
    const int iCode = pEvent->m_iCode;
    switch (iCode) {
        case EventCode::VideoWallClearWindowTour:
            read(static_cast<VideoWallClearWindowTourEvent*>(pEvent));
            break;
        case EventCode::VideoWallGetWindowTour:
            read(static_cast<VideoWallGetWindowTourEvent*>(pEvent));
            break;
        case EventCode::VideoWallSetWindowTour: {
            auto* e = static_cast<VideoWallSetWindowTourEvent*>(pEvent);
            // A null list is an incomplete request and is refused, while an empty list passes and
            // has the same effect on the SDK call as a clear request.
            if (e->m_pSources == nullptr) return AnswerNow(msg, 1, -1);
            read(e);
            for (const WindowSource& stSource : *e->m_pSources) vecSources.push_back(ToSdk(stSource));
            break;
        }
        case EventCode::VideoWallEnableWindowTour: {
            auto* e = static_cast<VideoWallEnableWindowTourEvent*>(pEvent);
            read(e);
            bEnable = e->m_bEnable;
            break;
        }
        default:
            read(static_cast<VideoWallQueryWindowTourStatusEvent*>(pEvent));
            break;
    }
    // For a decoder this is a first value: it may be replaced below once the device's model flag
    // is known.
    int32_t iChannel = GetDecoderChannel(i64DeviceID, strOutput.c_str());
    using Tv = Tarsdk::TvWallSubModule;
    // Clear and set go out through the same SDK call and so wait for the same answer type: slot 23
    // for other devices, slot 27 for decoders.
    const bool bClearOrSet =
        iCode == EventCode::VideoWallClearWindowTour || iCode == EventCode::VideoWallSetWindowTour;
    // Devices other than decoders use slots 22 to 25 and return from within this block, so
    // everything after it deals with decoders. The two groups have separate SDK calls and answer
    // types, and mixing a call of one with a slot of the other would leave the request unmatched.
    if (pDeviceManager->GetDeviceType(i64DeviceID) != DEVICE_TYPE_NVD) {
        if (bClearOrSet) {
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(23), [&](Tv* p) {
                              return p->SetWindowTour(i64DeviceID, iChannel, iWindow, &vecSources);
                          }));
        }
        if (iCode == EventCode::VideoWallGetWindowTour) {
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(22), [&](Tv* p) {
                              return p->GetWindowTour(i64DeviceID, iChannel, iWindow);
                          }));
        }
        if (iCode == EventCode::VideoWallEnableWindowTour) {
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(24), [&](Tv* p) {
                              return p->EnableWindowTour(i64DeviceID, iChannel, iWindow, bEnable);
                          }));
        }
        // What remains of the five codes is the status query, the one that the switch above reads
        // in its default branch.
        return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(25), [&](Tv* p) {
                          return p->QueryWindowTourStatus(i64DeviceID, iChannel, iWindow);
                      }));
    }
    // GetDevice hands over a reference that has to be given back with Release. The model flag is
    // copied out first, because neither pDevice nor pDecoder, which points to the same object, may
    // be used after that.
    IDevice* pDevice = pDeviceManager->GetDevice(i64DeviceID);
    if (pDevice != nullptr) {
        auto* pDecoder = dynamic_cast<IDeviceNVD*>(pDevice);
        // A device that does not offer the decoder interface makes the cast yield null; the flag
        // is then false and the channel found through GetDecoderChannel is kept. The same channel
        // is used when GetDevice returns null.
        const bool bModelFlag = pDecoder != nullptr && pDecoder->GetModelFlag();
        pDevice->Release();
        if (bModelFlag) iChannel = FindWallByName(i64DeviceID, strOutput.c_str());
    }
    // Turns channel and window number into the decoder's own window id, the address its tour calls
    // take in place of the pair. With -1 there is no window to name, so the request is refused
    // without calling the device.
    const int32_t iWindowID = GetOutputValue(i64DeviceID, iChannel, iWindow);
    if (iWindowID == -1) return AnswerNow(msg, 1, -1);
    if (bClearOrSet) {
        // Slots 26 to 29 repeat the order of 22 to 25, four higher: get, set, enable, status. The
        // source list is empty here for a clear request.
        return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(27), [&](Tv* p) {
                          return p->SetDecoderWindowTour(i64DeviceID, iWindowID, &vecSources);
                      }));
    }
    if (iCode == EventCode::VideoWallGetWindowTour) {
        return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(26), [&](Tv* p) {
                          return p->GetDecoderWindowTour(i64DeviceID, iWindowID);
                      }));
    }
    if (iCode == EventCode::VideoWallEnableWindowTour) {
        return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(28), [&](Tv* p) {
                          return p->EnableDecoderWindowTour(i64DeviceID, iWindowID, bEnable);
                      }));
    }
    return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(29), [&](Tv* p) {
                      return p->QueryDecoderWindowTourStatus(i64DeviceID, iWindowID);
                  }));
}

// Schemes: the scheme store keeps those of a local decoder, any other device keeps its own.
int VideoWall::OnRequestScheme(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    using Tv = Tarsdk::TvWallSubModule;
    int64_t i64DeviceID = -1;
    int32_t iLayoutID = -1;
    // Stores the address shared by the scheme events and returns the event with its concrete type,
    // so that each case can read the address and take the typed pointer in one line. It has to run
    // before TestDevice, which reads i64DeviceID.
    auto read = [&](auto* e) {
        i64DeviceID = e->m_i64DeviceID;
        iLayoutID = e->m_iLayoutID;
        return e;
    };
    DeviceKind stKind;
    switch (pEvent->m_iCode) {
        case EventCode::VideoWallGetSchemeNames: {
            auto* e = read(static_cast<VideoWallGetSchemeNamesEvent*>(pEvent));
            // The pattern of each case: TestDevice fills stKind or refuses the device, a device
            // that is not local gets the request over the SDK, and a local one is served by
            // m_pTour and answered at once. stKind may be read only after the test has succeeded.
            if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
            if (!stKind.bLocal) {
                return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(30), [&](Tv* p) {
                                  return p->GetSchemeNames(i64DeviceID, iLayoutID);
                              }));
            }
            // Gives the event a new empty list before the store writes through the pointer, so
            // that names from an earlier use of the event do not mix with the new ones. A layout
            // without schemes is a success with an empty list.
            ReplaceOwned(e->m_pNames, std::vector<std::string>());
            m_pTour->GetSchemeNames(i64DeviceID, iLayoutID, *e->m_pNames);
            return AnswerNow(msg, 0);
        }
        case EventCode::VideoWallGetCurrentScheme: {
            auto* e = read(static_cast<VideoWallGetCurrentSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
            if (!stKind.bLocal) {
                return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(31), [&](Tv* p) {
                                  return p->GetCurrentScheme(i64DeviceID, iLayoutID);
                              }));
            }
            e->m_strScheme = m_pTour->GetCurrentScheme(i64DeviceID, iLayoutID);
            // For a local decoder the running state is derived from the name: an empty current
            // scheme is reported as not running, any other name as running.
            e->m_bTourRunning = !e->m_strScheme.empty();
            return AnswerNow(msg, 0);
        }
        case EventCode::VideoWallLoadScheme: {
            auto* e = read(static_cast<VideoWallLoadSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
            // Copied so that the c_str() handed to the SDK belongs to a local that lives until the
            // call is over, whatever happens to the event.
            const std::string strName = e->m_strScheme;
            if (!stKind.bLocal) {
                return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(32), [&](Tv* p) {
                                  return p->LoadScheme(i64DeviceID, iLayoutID, strName.c_str());
                              }));
            }
            return AnswerNow(msg, m_pTour->LoadScheme(i64DeviceID, iLayoutID, strName.c_str()) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallSaveScheme: {
            auto* e = read(static_cast<VideoWallSaveSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
            const std::string strName = e->m_strScheme;
            if (!stKind.bLocal) {
                return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(33), [&](Tv* p) {
                                  return p->SaveScheme(i64DeviceID, iLayoutID, strName.c_str());
                              }));
            }
            // A local save needs the stored wall, since the scheme engine is told which screens
            // the scheme covers. The layout id of the request is used unchanged, and when the
            // store has no such layout nothing is saved.
            SingleWall stStored;
            if (m_pWallManager->GetSingleWall(i64DeviceID, iLayoutID, stStored) != 0)
                return AnswerNow(msg, 1, -1);
            // The composite ids identify the screens to the scheme engine and are passed in the
            // order of the stored layout. They are given anew when a wall is modified, which is
            // why that request can also drop the schemes.
            std::vector<std::string> vecComposites;
            for (const WallScreen& stScreen : stStored.layout.screens)
                vecComposites.push_back(stScreen.idComposite);
            return AnswerNow(
                msg,
                m_pTour->SaveScheme(i64DeviceID, iLayoutID, strName.c_str(), vecComposites) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallRenameScheme: {
            auto* e = read(static_cast<VideoWallRenameSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
            // Both names are copied before the paths part, so the SDK and the scheme engine get
            // the same pair, old name first.
            const std::string strOld = e->m_strScheme;
            const std::string strNew = e->m_strNewScheme;
            if (!stKind.bLocal) {
                return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(34), [&](Tv* p) {
                                  return p->RenameScheme(i64DeviceID, iLayoutID, strOld.c_str(),
                                                         strNew.c_str());
                              }));
            }
            return AnswerNow(
                msg,
                m_pTour->RenameScheme(i64DeviceID, iLayoutID, strOld.c_str(), strNew.c_str()) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallDelScheme: {
            auto* e = read(static_cast<VideoWallDelSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
            const std::string strName = e->m_strScheme;
            if (!stKind.bLocal) {
                return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(35), [&](Tv* p) {
                                  return p->DelScheme(i64DeviceID, iLayoutID, strName.c_str());
                              }));
            }
            return AnswerNow(msg, m_pTour->DelScheme(i64DeviceID, iLayoutID, strName.c_str()) != 0 ? 1 : 0);
        }
        case EventCode::VideoWallGetSchemeTour: {
            auto* e = read(static_cast<VideoWallGetSchemeTourEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
            if (!stKind.bLocal) {
                return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(36), [&](Tv* p) {
                                  return p->GetSchemeTour(i64DeviceID, iLayoutID);
                              }));
            }
            // As with the scheme names, the list must exist and be empty before it is passed on by
            // reference; the event's own interval field goes with it.
            ReplaceOwned(e->m_pNames, std::vector<std::string>());
            m_pTour->GetSchemeTour(i64DeviceID, iLayoutID, e->m_iInterval, *e->m_pNames);
            return AnswerNow(msg, 0);
        }
        case EventCode::VideoWallSetSchemeTour: {
            auto* e = read(static_cast<VideoWallSetSchemeTourEvent*>(pEvent));
            // The order matters little to the outcome, as both failures give the same answer, but
            // the null test has to come before either path: the local one dereferences the list
            // and the SDK one passes its address.
            if (!TestDevice(i64DeviceID, stKind) || e->m_pNames == nullptr) return AnswerNow(msg, 1, -1);
            const int32_t iInterval = e->m_iInterval;
            // The list is not copied here. The pointer leads into the event, which the message
            // keeps, and so the event's list must not be replaced while the call runs.
            const std::vector<std::string>* pNames = e->m_pNames;
            if (!stKind.bLocal) {
                return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(37), [&](Tv* p) {
                                  return p->SetSchemeTour(i64DeviceID, iLayoutID, iInterval, pNames);
                              }));
            }
            return AnswerNow(msg,
                             m_pTour->SetSchemeTour(i64DeviceID, iLayoutID, iInterval, *pNames) != 0 ? 1 : 0);
        }
        default: {  // 1092
            auto* e = read(static_cast<VideoWallEnableSchemeTourEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
            const bool bEnable = e->m_bEnable;
            if (!stKind.bLocal) {
                return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(38), [&](Tv* p) {
                                  return p->EnableSchemeTour(i64DeviceID, iLayoutID, bEnable);
                              }));
            }
            return AnswerNow(msg, m_pTour->EnableSchemeTour(i64DeviceID, iLayoutID, bEnable) != 0 ? 1 : 0);
        }
    }
}

// Replay on a window, output screens, power and audio: all sent to the device (no device test).
int VideoWall::OnRequestReplay(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    using Tv = Tarsdk::TvWallSubModule;
    int64_t i64DeviceID = -1;
    int64_t i64ReplayID = -1;
    // As in the scheme handler, this stores the address and returns the typed event. Requests that
    // name no replay instance skip it and set the device id alone; i64ReplayID then stays -1 and
    // is not used.
    auto read = [&](auto* e) {
        i64DeviceID = e->m_i64DeviceID;
        i64ReplayID = e->m_i64ReplayID;
        return e;
    };
    // The replay operations that carry only the instance.
    auto replayOnly = [&](auto* e, int iSlot, int (Tv::*pfnOp)(int64_t, int64_t)) {
        read(e);
        return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(iSlot), [&](Tv* p) {
                          return (p->*pfnOp)(i64DeviceID, i64ReplayID);
                      }));
    };
    switch (pEvent->m_iCode) {
        case EventCode::VideoWallGetReplayInstance: {
            auto* e = static_cast<VideoWallGetReplayInstanceEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            // An instance is looked up by where it is shown, so this request carries an output
            // name and a window number instead of an instance id. An unknown name gives channel
            // -1, which the device has to judge.
            const int32_t iChannel = GetDecoderChannel(i64DeviceID, e->m_strOutput.c_str());
            const int32_t iWindow = e->m_iWindow;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(41), [&](Tv* p) {
                              return p->GetReplayInstance(i64DeviceID, iChannel, iWindow);
                          }));
        }
        case EventCode::VideoWallOpenReplay: {
            auto* e = read(static_cast<VideoWallOpenReplayEvent*>(pEvent));
            // Tested before the conversion, which dereferences the pointer. The converted source
            // is a local because the SDK takes its address.
            if (e->m_pReplaySource == nullptr) return AnswerNow(msg, 1, -1);
            const Tarsdk::SdkReplaySource stSource = ToSdk(*e->m_pReplaySource);
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(42), [&](Tv* p) {
                              return p->OpenReplay(i64DeviceID, i64ReplayID, &stSource);
                          }));
        }
        case EventCode::VideoWallCloseReplay:
            return replayOnly(static_cast<VideoWallCloseReplayEvent*>(pEvent), 43, &Tv::CloseReplay);
        case EventCode::VideoWallGetReplayList:
            return replayOnly(static_cast<VideoWallGetReplayListEvent*>(pEvent), 44, &Tv::GetReplayList);
        case EventCode::VideoWallStartReplay:
            return replayOnly(static_cast<VideoWallStartReplayEvent*>(pEvent), 45, &Tv::StartReplay);
        case EventCode::VideoWallStopReplay:
            return replayOnly(static_cast<VideoWallStopReplayEvent*>(pEvent), 46, &Tv::StopReplay);
        case EventCode::VideoWallPauseReplay:
            return replayOnly(static_cast<VideoWallPauseReplayEvent*>(pEvent), 47, &Tv::PauseReplay);
        case EventCode::VideoWallResumeReplay:
            return replayOnly(static_cast<VideoWallResumeReplayEvent*>(pEvent), 48, &Tv::ResumeReplay);
        case EventCode::VideoWallSeekReplay: {
            // read returns the typed event, so address and position are taken in one statement.
            // The position is passed on as it came, without a check against the length of the
            // recording.
            const int64_t i64Position = read(static_cast<VideoWallSeekReplayEvent*>(pEvent))->m_i64Position;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(49), [&](Tv* p) {
                              return p->SeekReplay(i64DeviceID, i64ReplayID, i64Position);
                          }));
        }
        case EventCode::VideoWallStepReplay: {
            const bool bFlag = read(static_cast<VideoWallStepReplayEvent*>(pEvent))->m_bStepFlag;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(50), [&](Tv* p) {
                              return p->StepReplay(i64DeviceID, i64ReplayID, bFlag);
                          }));
        }
        case EventCode::VideoWallGetReplayTime:
            return replayOnly(static_cast<VideoWallGetReplayTimeEvent*>(pEvent), 51, &Tv::GetReplayTime);
        case EventCode::VideoWallGetReplayStatus:
            return replayOnly(static_cast<VideoWallGetReplayStatusEvent*>(pEvent), 52, &Tv::GetReplayStatus);
        case EventCode::VideoWallGetReplaySpeed:
            return replayOnly(static_cast<VideoWallGetReplaySpeedEvent*>(pEvent), 53, &Tv::GetReplaySpeed);
        case EventCode::VideoWallSetReplaySpeed: {
            const float fSpeed = read(static_cast<VideoWallSetReplaySpeedEvent*>(pEvent))->m_fSpeed;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(54), [&](Tv* p) {
                              return p->SetReplaySpeed(i64DeviceID, i64ReplayID, fSpeed);
                          }));
        }
        case EventCode::VideoWallGetReplayVolume:
            return replayOnly(static_cast<VideoWallGetReplayVolumeEvent*>(pEvent), 55, &Tv::GetReplayVolume);
        case EventCode::VideoWallSetReplayVolume: {
            const int32_t iVolume = read(static_cast<VideoWallSetReplayVolumeEvent*>(pEvent))->m_iVolume;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(56), [&](Tv* p) {
                              return p->SetReplayVolume(i64DeviceID, i64ReplayID, iVolume);
                          }));
        }
        case EventCode::VideoWallDisplayOutputScreen: {
            auto* e = static_cast<VideoWallDisplayOutputScreenEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            const bool bDisplay = e->m_bDisplay;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(57), [&](Tv* p) {
                              return p->DisplayOutputScreen(i64DeviceID, bDisplay);
                          }));
        }
        case EventCode::VideoWallControlPower: {
            auto* e = static_cast<VideoWallControlPowerEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            // The power parameters go through uninterpreted, in the order the SDK call expects:
            // number, text, number, flag. The text is copied so that its c_str() stays valid
            // during the call.
            const int32_t iParam1 = e->m_iPowerParam1;
            const std::string strParam = e->m_strPowerParam;
            const int32_t iParam2 = e->m_iPowerParam2;
            const bool bFlag = e->m_bPowerFlag;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(58), [&](Tv* p) {
                              return p->ControlPower(i64DeviceID, iParam1, strParam.c_str(), iParam2, bFlag);
                          }));
        }
        case EventCode::VideoWallQueryAudioStatus: {
            auto* e = static_cast<VideoWallQueryAudioStatusEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            const int32_t iChannel = GetDecoderChannel(i64DeviceID, e->m_strOutput.c_str());
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(59), [&](Tv* p) {
                              return p->QueryAudioStatus(i64DeviceID, iChannel);
                          }));
        }
        default: {  // 1114
            auto* e = static_cast<VideoWallEnableAudioEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            // Audio is addressed by output, like the windows, and not by replay instance.
            const int32_t iChannel = GetDecoderChannel(i64DeviceID, e->m_strOutput.c_str());
            const int32_t iParam = e->m_iAudioParam;
            const bool bEnable = e->m_bEnable;
            return ParkOn(msg, m_pTvWall, Expecting(AnswerTypeOf(60), [&](Tv* p) {
                              return p->EnableAudio(i64DeviceID, iChannel, iParam, bEnable);
                          }));
        }
    }
}

// Brings the wall information of a device up to date. Another device is asked for its walls over
// the SDK; for a local one the store is the source, so the work is to make sure that layout 0
// exists, building a default wall the first time. A wall already stored is left as it is.
int VideoWall::OnRequestUpdateSingleWall(const ozl::DRef<KelvoLogicMsg>& msg,
                                         VideoWallUpdateSingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
    if (!stKind.bLocal) {
        return ParkOn(msg, m_pTvWall,
                      Expecting(Tarsdk::SDK_MSG_TVWALL_WALLS, [&](Tarsdk::TvWallSubModule* p) {
                          return p->UpdateSingleWall(i64DeviceID);
                      }));
    }
    SingleWall stStored;
    if (m_pWallManager->GetSingleWall(i64DeviceID, 0, stStored) != 0) {
        // The default layout: one screen per video output, side by side.
        const int32_t n = stKind.iOutputs > 0 ? stKind.iOutputs : 0;
        // Reserves one id per screen before any is built. With n at 0, from a device reporting no
        // outputs or a negative count, the loop does not run and a wall without screens is stored.
        const int64_t i64Base = FreshCompositeBase(static_cast<size_t>(n));
        SingleWall stWall;
        stWall.idDevice = i64DeviceID;
        stWall.bLocal = true;
        stWall.layout.idLayout = 0;
        stWall.layout.enable = true;
        stWall.layout.name = "MonitorWall";
        stWall.layout.row = 24;
        stWall.layout.col = 24;
        // Screen i occupies the single cell at column i of row 0; left and right are equal because
        // the bounds include both ends. With 3 outputs and a base of 5000 the screens are "5000",
        // "5001" and "5002" in columns 0, 1 and 2, each bound to the output of the same number.
        for (int32_t i = 0; i < n; ++i) {
            WallScreen stScreen;
            stScreen.idComposite = CompositeId(i64Base + i);
            stScreen.name = "Screen";
            stScreen.row = 1;
            stScreen.col = 1;
            stScreen.left = i;
            stScreen.top = 0;
            stScreen.right = i;
            stScreen.bottom = 0;
            stScreen.outputs.push_back({"Screen", i});
            stWall.layout.screens.push_back(std::move(stScreen));
        }
        m_pWallManager->AddSingleWall(i64DeviceID, stWall);
    }
    return AnswerNow(msg, 0);
}

// Adds a wall under composite ids made here; ids that the requester put into its screens are
// overwritten. The work is done on a copy, so the requester's wall keeps its own values, and a
// local wall is forced to layout 0.
int VideoWall::OnRequestAddSingleWall(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallAddSingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind) || e->m_pSingleWall == nullptr) return AnswerNow(msg, 1, -1);
    // Comes after the null test, as it reads the screen count, and before the paths part, so local
    // walls and those sent to devices draw on one sequence of ids.
    const int64_t i64Base = FreshCompositeBase(e->m_pSingleWall->layout.screens.size());
    if (stKind.bLocal) {
        // Reported back through the event, so the requester learns the layout id in use even if
        // its wall named another.
        e->m_iLayoutID = 0;
        SingleWall stWall = *e->m_pSingleWall;
        stWall.idDevice = i64DeviceID;
        stWall.bLocal = true;
        stWall.layout.idLayout = 0;
        for (size_t i = 0; i < stWall.layout.screens.size(); ++i) {
            stWall.layout.screens[i].idComposite = CompositeId(i64Base + static_cast<int64_t>(i));
        }
        return AnswerNow(msg, m_pWallManager->AddSingleWall(i64DeviceID, stWall) != 0 ? 1 : 0);
    }
    // The SDK has its own layout type. The ids are set after the conversion, on the SDK copy, with
    // the same numbering as in the local path: screen i gets base + i.
    Tarsdk::SdkWallLayout stLayout = ToSdk(e->m_pSingleWall->layout);
    for (size_t i = 0; i < stLayout.screens.size(); ++i) {
        stLayout.screens[i].idComposite = CompositeId(i64Base + static_cast<int64_t>(i));
    }
    return ParkOn(msg, m_pTvWall,
                  Expecting(Tarsdk::SDK_MSG_TVWALL_WALL_ADDED, [&](Tarsdk::TvWallSubModule* p) {
                      return p->AddSingleWall(i64DeviceID, &stLayout);
                  }));
}

int VideoWall::OnRequestDelSingleWall(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallDelSingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
    if (stKind.bLocal) {
        // A local decoder has only layout 0, whatever the request names; the schemes dropped are those
        // of the layout it names.
        e->m_iResult = m_pWallManager->DelSingleWall(i64DeviceID, 0) != 0 ? 1 : 0;
        // Schemes are dropped only once the wall is gone; if the store refuses the deletion, they
        // stay usable with the wall that is still there.
        if (e->m_iResult == 0) m_pTour->RemoveLayout(i64DeviceID, e->m_iLayoutID);
        return AnswerNow(msg, e->m_iResult);
    }
    SingleWall stStored;
    // The request gives a layout id but the SDK deletes by name, so the store has to supply the
    // name. A layout that the store does not hold is refused without asking the device.
    if (m_pWallManager->GetSingleWall(i64DeviceID, e->m_iLayoutID, stStored) != 0)
        return AnswerNow(msg, 1, -1);
    const std::string strName = stStored.layout.name;
    return ParkOn(msg, m_pTvWall,
                  Expecting(Tarsdk::SDK_MSG_TVWALL_WALL_DELETED, [&](Tarsdk::TvWallSubModule* p) {
                      return p->DelSingleWall(i64DeviceID, strName.c_str());
                  }));
}

// Replaces a wall. Locally this is a delete followed by an add, with new composite ids for the
// screens; a device gets the whole new layout in one SDK call, together with the wish to clear its
// schemes.
int VideoWall::OnRequestModifySingleWall(const ozl::DRef<KelvoLogicMsg>& msg,
                                         VideoWallModifySingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind) || e->m_pSingleWall == nullptr) return AnswerNow(msg, 1, -1);
    const int64_t i64Base = FreshCompositeBase(e->m_pSingleWall->layout.screens.size());
    if (stKind.bLocal) {
        SingleWall stWall = *e->m_pSingleWall;
        stWall.idDevice = i64DeviceID;
        stWall.bLocal = true;
        stWall.layout.idLayout = 0;
        for (size_t i = 0; i < stWall.layout.screens.size(); ++i) {
            stWall.layout.screens[i].idComposite = CompositeId(i64Base + static_cast<int64_t>(i));
        }
        // The old layout 0 goes first, as the new wall takes the same id. The result is not looked
        // at: when nothing was stored, the modification simply becomes an addition, and the add
        // decides the answer.
        m_pWallManager->DelSingleWall(i64DeviceID, 0);
        e->m_iResult = m_pWallManager->AddSingleWall(i64DeviceID, stWall) != 0 ? 1 : 0;
        // Schemes were saved with the composite ids of the old screens, which the new wall no
        // longer has. They are removed on request, and only after the new wall has been stored.
        if (e->m_iResult == 0 && e->m_bClearScheme) {
            std::vector<std::string> vecNames;
            m_pTour->GetSchemeNames(i64DeviceID, 0, vecNames);
            // Starts as true, so a layout without schemes counts as cleared. One failed deletion
            // turns it to false, but the loop goes on and removes the others. The names are in a
            // local list, which the deletions do not disturb.
            e->m_bSchemeCleared = true;
            for (const std::string& strName : vecNames) {
                if (m_pTour->DelScheme(i64DeviceID, 0, strName.c_str()) != 0) e->m_bSchemeCleared = false;
            }
        }
        return AnswerNow(msg, e->m_iResult);
    }
    Tarsdk::SdkWallLayout stLayout = ToSdk(e->m_pSingleWall->layout);
    for (size_t i = 0; i < stLayout.screens.size(); ++i) {
        stLayout.screens[i].idComposite = CompositeId(i64Base + static_cast<int64_t>(i));
    }
    const bool bClearScheme = e->m_bClearScheme;
    return ParkOn(msg, m_pTvWall,
                  Expecting(Tarsdk::SDK_MSG_TVWALL_WALL_MODIFIED, [&](Tarsdk::TvWallSubModule* p) {
                      return p->ModifySingleWall(i64DeviceID, &stLayout, bClearScheme);
                  }));
}

// A local decoder is switched at layout 0, whatever layout the request names. For other devices
// the layout id is turned into a name through the store, as for deletion, because the SDK call
// takes the wall by name.
int VideoWall::OnRequestEnableSingleWall(const ozl::DRef<KelvoLogicMsg>& msg,
                                         VideoWallEnableSingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
    if (stKind.bLocal) {
        return AnswerNow(msg, m_pWallManager->EnableSingleWall(i64DeviceID, 0, e->m_bEnable) != 0 ? 1 : 0);
    }
    SingleWall stStored;
    if (m_pWallManager->GetSingleWall(i64DeviceID, e->m_iLayoutID, stStored) != 0)
        return AnswerNow(msg, 1, -1);
    const std::string strName = stStored.layout.name;
    const bool bEnable = e->m_bEnable;
    return ParkOn(msg, m_pTvWall,
                  Expecting(Tarsdk::SDK_MSG_TVWALL_WALL_ENABLED, [&](Tarsdk::TvWallSubModule* p) {
                      return p->EnableSingleWall(i64DeviceID, strName.c_str(), bEnable);
                  }));
}

// Clears what a wall shows; the stored wall itself is not changed. Both paths need it, the decoder
// path for its channels and the other for its composite ids, so a layout missing from the store is
// refused first.
int VideoWall::OnRequestClearScene(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallClearSceneEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    const int32_t iLayoutID = e->m_iLayoutID;
    if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
    SingleWall stStored;
    if (m_pWallManager->GetSingleWall(i64DeviceID, iLayoutID, stStored) != 0) return AnswerNow(msg, 1, -1);
    // The choice here is bDecoder and not bLocal: a decoder is cleared by channel wherever its
    // walls are kept. It is given an empty scene list along with the channels.
    if (stKind.bDecoder) {
        const std::vector<int32_t> vecChannels = ChannelsOf(i64DeviceID, stStored);
        const std::vector<Tarsdk::SdkScene> vecScenes;
        return ParkOn(
            msg, m_pTvWall,
            Expecting(Tarsdk::SDK_MSG_TVWALL_DECODER_SCENE_CLEARED, [&](Tarsdk::TvWallSubModule* p) {
                return p->ClearDecoderScene(i64DeviceID, &vecChannels, &vecScenes);
            }));
    }
    std::vector<Tarsdk::SdkScene> vecScenes;
    // Other devices get one scene per screen, naming the composite and setting no window content,
    // so the list says which screens to clear.
    for (const WallScreen& stScreen : stStored.layout.screens) {
        Tarsdk::SdkScene stScene;
        stScene.idComposite = stScreen.idComposite;
        stScene.bExtra = false;
        vecScenes.push_back(std::move(stScene));
    }
    return ParkOn(msg, m_pTvWall,
                  Expecting(Tarsdk::SDK_MSG_TVWALL_SCENE_CLEARED, [&](Tarsdk::TvWallSubModule* p) {
                      return p->ClearScene(i64DeviceID, iLayoutID, &vecScenes);
                  }));
}

// Reads the current scene. A local decoder has no wall of its own to refer to, so the stored
// layout is turned into output channels and those are queried; any other device is asked by layout
// id, without a look into the store.
int VideoWall::OnRequestGetScene(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallGetSceneEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    const int32_t iLayoutID = e->m_iLayoutID;
    if (!TestDevice(i64DeviceID, stKind)) return AnswerNow(msg, 1, -1);
    if (stKind.bLocal) {
        SingleWall stStored;
        if (m_pWallManager->GetSingleWall(i64DeviceID, iLayoutID, stStored) != 0)
            return AnswerNow(msg, 1, -1);
        const std::vector<int32_t> vecChannels = ChannelsOf(i64DeviceID, stStored);
        // The two paths wait for different answer types, the decoder scene and the wall scene, so
        // the constant has to stay with its SDK call.
        return ParkOn(msg, m_pTvWall,
                      Expecting(Tarsdk::SDK_MSG_TVWALL_DECODER_SCENE, [&](Tarsdk::TvWallSubModule* p) {
                          return p->GetDecoderScene(i64DeviceID, &vecChannels);
                      }));
    }
    return ParkOn(msg, m_pTvWall, Expecting(Tarsdk::SDK_MSG_TVWALL_SCENE, [&](Tarsdk::TvWallSubModule* p) {
                      return p->GetScene(i64DeviceID, iLayoutID);
                  }));
}

}  // namespace KelvoLogic
