// Loads any bytes as "VideoTalk.xml" into the intercom settings and saves them again: a damaged or
// hostile file may be refused or give odd values but must not crash, hang or read out of range, and
// what was loaded must save.
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "VideoTalkSettings.h"

using namespace KelvoLogic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    static const std::string s_strPath = kelvofuzz::InputPath("videotalk-settings-fuzz", ".xml");
    if (!kelvofuzz::WriteInput(s_strPath, pData, uSize)) return 0;
    VideoTalkSettings* pSettings = VideoTalkSettings::Instance();
    if (pSettings->Load(s_strPath)) {
        pSettings->GetAddress();
        pSettings->GetCallSound();
        pSettings->GetRingSound();
        if (!pSettings->Save(s_strPath)) abort();
        // What was saved loads again to the same values.
        const std::string strAddress = pSettings->GetAddress();
        const int32_t iPort = pSettings->GetPort();
        const int32_t iMaxTalkTime = pSettings->GetMaxTalkTime();
        if (!pSettings->Load(s_strPath)) abort();
        if (pSettings->GetAddress() != strAddress || pSettings->GetPort() != iPort ||
            pSettings->GetMaxTalkTime() != iMaxTalkTime)
            abort();
    }
    VideoTalkSettings::DestroyInstance();
    std::remove(s_strPath.c_str());
    return 0;
}
