// The intercom settings of the client: the media address it offers, the registration and media ports, the
// ring and talk time limits and the two sound files, kept in "VideoTalk.xml". One heap singleton, built
// when the library is loaded. Any thread: the fields are guarded by the object's own mutex and the
// getters return copies (the host may set the address while the stack threads read it).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace KelvoLogic {

class VideoTalkSettings {
public:
    static VideoTalkSettings* Instance();
    static void DestroyInstance();

    std::string GetAddress() const;
    int32_t GetPort() const;
    int32_t GetAudioPort() const;
    int32_t GetVideoPort() const;
    int32_t GetMaxRingTime() const;
    int32_t GetMaxTalkTime() const;
    std::string GetCallSound() const;
    std::string GetRingSound() const;
    // False (logged, the old address kept) for a text holding a NUL.
    bool SetAddress(const std::string& strAddress);

    // Reads the file: false (nothing changed) when it cannot be read or parsed or has no "VideoTalk" root;
    // such a file is moved aside as "<name>.damaged-<stamp>" with a warning naming both, so that the next
    // save does not destroy it. Elements that are missing leave their values as they were.
    bool Load(const std::string& strPath);
    // Writes every value, replacing the file as a whole; false (the old file kept) when that failed.
    bool Save(const std::string& strPath) const;

private:
    VideoTalkSettings() = default;

    mutable std::mutex m_mutex;
    std::string m_strAddress = "127.0.0.1";
    int32_t m_iPort = 12801;
    int32_t m_iAudioPort = 12851;
    int32_t m_iVideoPort = 12852;
    int32_t m_iMaxRingTime = 45;
    int32_t m_iMaxTalkTime = 300;
    std::string m_strCallSound = "sound/VideoTalk/Call.wav";
    std::string m_strRingSound = "sound/VideoTalk/Ring.wav";
};

}  // namespace KelvoLogic
