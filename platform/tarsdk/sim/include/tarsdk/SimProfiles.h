// Ready simulated devices, one per device kind, for tests and the example host: each profile logs in
// with kUserName / kPassword on its address and port 37777, reports its kind's channel counts with the
// log-in, and answers the direct queries a refresh of that kind makes. Plain value builders; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "tarsdk/SimSdk.h"

namespace Tarsdk {
namespace SimProfiles {

inline constexpr const char* kUserName = "admin";
inline constexpr const char* kPassword = "sim-password";
inline constexpr int32_t kPort = 37777;

// Recorders and cameras: video inputs 0..channels-1 (named "Camera <n>", flag A set), alarm inputs and
// outputs; the IPC adds its camera record, DVR and NVR their channel information and values, the NVR its
// integer pairs.
SimDeviceProfile Ipc(const std::string& strAddress, int32_t iChannels = 1);
SimDeviceProfile Dvr(const std::string& strAddress, int32_t iChannels = 4);
SimDeviceProfile Nvr(const std::string& strAddress, int32_t iChannels = 8);
SimDeviceProfile Evs(const std::string& strAddress, int32_t iChannels = 4);
SimDeviceProfile Nvs(const std::string& strAddress, int32_t iChannels = 4);
SimDeviceProfile Atm(const std::string& strAddress, int32_t iChannels = 1);
// Video inputs only; it may report more than the 32 a PCNVR keeps.
SimDeviceProfile Pcnvr(const std::string& strAddress, int32_t iChannels = 8);
// A decoder the video wall drives through the SDK: an unlisted model, decoder inputs and video outputs.
SimDeviceProfile Nvd(const std::string& strAddress, int32_t iOutputs = 4);
// A local decoder (the wall is composed by the library): it reports strModel, which the caller takes from
// the library's local-decoder list.
SimDeviceProfile LocalDecoder(const std::string& strAddress, const std::string& strModel,
                              int32_t iOutputs = 4);
// Decoder inputs (with text and value) and decoder outputs (with two values and a name).
SimDeviceProfile Matrix(const std::string& strAddress, int32_t iInputs = 4, int32_t iOutputs = 2);
SimDeviceProfile Dscon(const std::string& strAddress, int32_t iInputs = 4, int32_t iOutputs = 2);
// A door station of building 3, unit 1, room 1 with rooms "101", "102", "201", "202", ... (two a floor).
SimDeviceProfile Vto(const std::string& strAddress, int32_t iRooms = 4);
SimDeviceProfile Vts(const std::string& strAddress);
// A door controller with that many doors and two alarm inputs.
SimDeviceProfile Bsc(const std::string& strAddress, int32_t iDoors = 4);
// A device whose class the SDK does not name (0): it stays a placeholder.
SimDeviceProfile Unknown(const std::string& strAddress);

}  // namespace SimProfiles
}  // namespace Tarsdk
