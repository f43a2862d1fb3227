/*
 * Builds ready-made profiles of simulated devices, one builder for each kind, and returns them by
 * value without registering them anywhere. Each builder starts from Base, which sets the address,
 * login and identity, and then layers inputs, outputs and alarms on top through the Add helpers.
 * Recorder, Decoder and Switch hold what several kinds have in common. The builders share no
 * state, so a caller can change a returned profile freely before using it. Indices start at 0
 * throughout, while the numbers in display names start at 1.
 */
#include "tarsdk/SimProfiles.h"

namespace Tarsdk {
namespace SimProfiles {

namespace {

// The common start of every profile. The port and login are the same for all, and the serial
// number is derived from the address, so devices differ in serial only if their addresses differ.
// Counts and lists keep their defaults until a builder sets them.
SimDeviceProfile Base(const std::string& strAddress, int32_t iDeviceClass, const char* pszKind) {
    SimDeviceProfile stDevice;
    stDevice.strAddress = strAddress;
    stDevice.iPort = kPort;
    stDevice.strUserName = kUserName;
    stDevice.strPassword = kPassword;
    stDevice.iDeviceClass = iDeviceClass;
    stDevice.strModel = std::string("SIM-") + pszKind;
    // Filled by position, so the order must follow the members of the record. It holds its own
    // copy of the model text, which does not change when a builder later replaces strModel.
    stDevice.stInfo = {pszKind, "SN-" + strAddress, "V1.0.0", std::string("SIM-") + pszKind};
    return stDevice;
}

// Sets the input count and adds one record per channel, so that both agree. The iIndex values
// written here, 0 to iChannels - 1, are the channel numbers camera requests accept.
void AddVideoInputs(SimDeviceProfile& stDevice, int32_t iChannels) {
    stDevice.iVideoInCount = iChannels;
    for (int32_t i = 0; i < iChannels; ++i) {
        VideoInputRecord stInput;
        stInput.iIndex = i;
        stInput.strName = "Camera " + std::to_string(i + 1);
        stInput.bFlagA = true;
        // True for odd indices, so four channels get false, true, false, true.
        stInput.bFlagB = i % 2 == 1;
        stDevice.vecVideoInputs.push_back(stInput);
    }
}

// Inputs exist only as a count, while each output also gets a record. The flag in that record is
// true for output 0 and false for the rest.
void AddAlarms(SimDeviceProfile& stDevice, int32_t iInputs, int32_t iOutputs) {
    stDevice.iAlarmInCount = iInputs;
    stDevice.iAlarmOutCount = iOutputs;
    for (int32_t i = 0; i < iOutputs; ++i) stDevice.vecAlarmOutputs.push_back({i, i == 0});
}

// The common part of DVR, NVR, EVS and NVS: cameras, 4 alarm inputs, 2 alarm outputs and a channel
// table.
SimDeviceProfile Recorder(const std::string& strAddress, int32_t iDeviceClass, const char* pszKind,
                          int32_t iChannels) {
    SimDeviceProfile stDevice = Base(strAddress, iDeviceClass, pszKind);
    AddVideoInputs(stDevice, iChannels);
    AddAlarms(stDevice, 4, 2);
    stDevice.stChannelInfo.bFlag = true;
    // The channel table is capped at 36 entries, and the loop below runs to the capped count so it
    // never writes past them. With 40 channels there are 40 video inputs but only 36 table values,
    // 100 to 135.
    stDevice.stChannelInfo.iCount = iChannels < 36 ? iChannels : 36;
    for (int32_t i = 0; i < stDevice.stChannelInfo.iCount; ++i) stDevice.stChannelInfo.iValue[i] = 100 + i;
    stDevice.mapValues = {{1, 25}, {2, 1}};
    return stDevice;
}

// Appends the sources but does not touch iVideoInCount, so each caller has to set that count to
// the same number. Source 0 is named "Source 1" and gets iValue 1.
void AddDecoderInputs(SimDeviceProfile& stDevice, int32_t iInputs) {
    for (int32_t i = 0; i < iInputs; ++i) {
        VideoInputRecord stInput;
        stInput.iIndex = i;
        stInput.strName = "Source " + std::to_string(i + 1);
        stInput.bFlagA = true;
        stInput.strText = "rtsp://10.1.0." + std::to_string(i + 1) + "/live";
        stInput.iValue = i + 1;
        stDevice.vecDecoderInputs.push_back(stInput);
    }
}

// The common part of Nvd and LocalDecoder. It adds outputs and windows but no inputs; Nvd adds
// those itself. The model given here replaces the one from Base in strModel only.
SimDeviceProfile Decoder(const std::string& strAddress, const std::string& strModel, int32_t iOutputs) {
    SimDeviceProfile stDevice = Base(strAddress, SDK_DEVICE_CLASS_NVD, "NVD");
    stDevice.strModel = strModel;
    stDevice.iVideoOutCount = iOutputs;
    for (int32_t i = 0; i < iOutputs; ++i) {
        stDevice.vecVideoOutputs.push_back({i, 0, 0, "Output " + std::to_string(i + 1)});
        // One window per output, with an ID that cannot be confused with the output index: output
        // 2 has window 1002.
        stDevice.vecWindowIds.push_back({i, 0, 1000 + i});
    }
    AddAlarms(stDevice, 2, 1);
    return stDevice;
}

// The common part of Matrix and Dscon. Its sources and screens go into the decoder lists, not into
// vecVideoInputs, so camera requests find no channel on such a device.
SimDeviceProfile Switch(const std::string& strAddress, int32_t iDeviceClass, const char* pszKind,
                        int32_t iInputs, int32_t iOutputs) {
    SimDeviceProfile stDevice = Base(strAddress, iDeviceClass, pszKind);
    stDevice.iVideoInCount = iInputs;
    stDevice.iVideoOutCount = iOutputs;
    AddDecoderInputs(stDevice, iInputs);
    for (int32_t i = 0; i < iOutputs; ++i) {
        stDevice.vecDecoderOutputs.push_back({i, 1920, 1080, "Screen " + std::to_string(i + 1)});
    }
    return stDevice;
}

}  // namespace

SimDeviceProfile Ipc(const std::string& strAddress, int32_t iChannels) {
    SimDeviceProfile stDevice = Base(strAddress, SDK_DEVICE_CLASS_IPC, "IPC");
    AddVideoInputs(stDevice, iChannels);
    AddAlarms(stDevice, 1, 1);
    // Filled by position; inserting or reordering members of the record would silently shift these
    // values.
    stDevice.stIpcInfo = {7, true, false, true, false, true, 42};
    return stDevice;
}

SimDeviceProfile Dvr(const std::string& strAddress, int32_t iChannels) {
    return Recorder(strAddress, SDK_DEVICE_CLASS_DVR, "DVR", iChannels);
}

// A Recorder that also fills mapIntPairs, which no other builder here does.
SimDeviceProfile Nvr(const std::string& strAddress, int32_t iChannels) {
    SimDeviceProfile stDevice = Recorder(strAddress, SDK_DEVICE_CLASS_NVR, "NVR", iChannels);
    stDevice.mapIntPairs = {{1, 10}, {2, 20}, {3, 30}};
    return stDevice;
}

SimDeviceProfile Evs(const std::string& strAddress, int32_t iChannels) {
    return Recorder(strAddress, SDK_DEVICE_CLASS_EVS, "EVS", iChannels);
}

SimDeviceProfile Nvs(const std::string& strAddress, int32_t iChannels) {
    return Recorder(strAddress, SDK_DEVICE_CLASS_NVS, "NVS", iChannels);
}

SimDeviceProfile Atm(const std::string& strAddress, int32_t iChannels) {
    SimDeviceProfile stDevice = Base(strAddress, SDK_DEVICE_CLASS_ATM, "ATM");
    AddVideoInputs(stDevice, iChannels);
    AddAlarms(stDevice, 2, 1);
    return stDevice;
}

SimDeviceProfile Pcnvr(const std::string& strAddress, int32_t iChannels) {
    SimDeviceProfile stDevice = Base(strAddress, SDK_DEVICE_CLASS_PCNVR, "PCNVR");
    AddVideoInputs(stDevice, iChannels);
    return stDevice;
}

// A decoder with four sources that also stores a wall. Decoder must run first, because the layout
// below is built from the outputs it has added.
SimDeviceProfile Nvd(const std::string& strAddress, int32_t iOutputs) {
    SimDeviceProfile stDevice = Decoder(strAddress, "SIM-NVD-0804", iOutputs);
    AddDecoderInputs(stDevice, 4);
    // Must match the number passed to AddDecoderInputs, which does not set the count.
    stDevice.iVideoInCount = 4;
    // One layout over all outputs, one screen per output.
    stDevice.bKeepsWalls = true;
    SdkWallLayout stLayout;
    stLayout.idLayout = 1;
    stLayout.enable = true;
    stLayout.name = "Wall 1";
    stLayout.row = 1;
    // One row with a column per output. With 4 outputs the screens below occupy columns 0 to 3.
    stLayout.col = iOutputs;
    for (const VideoOutputRecord& stOutput : stDevice.vecVideoOutputs) {
        SdkWallScreen stScreen;
        stScreen.idComposite = "screen-" + std::to_string(stOutput.iIndex);
        stScreen.name = stOutput.strName;
        stScreen.row = 1;
        stScreen.col = 1;
        // Left and right are equal because each screen spans exactly one column, that of its
        // output index.
        stScreen.left = stOutput.iIndex;
        stScreen.right = stOutput.iIndex;
        stScreen.outputs.push_back({stOutput.strName, stOutput.iIndex});
        stLayout.screens.push_back(stScreen);
    }
    stDevice.vecWallLayouts.push_back(stLayout);
    return stDevice;
}

// Uses the same device class as Nvd but has no sources and no stored wall; the caller chooses the
// model.
SimDeviceProfile LocalDecoder(const std::string& strAddress, const std::string& strModel, int32_t iOutputs) {
    return Decoder(strAddress, strModel, iOutputs);
}

SimDeviceProfile Matrix(const std::string& strAddress, int32_t iInputs, int32_t iOutputs) {
    return Switch(strAddress, SDK_DEVICE_CLASS_MATRIX, "MATRIX", iInputs, iOutputs);
}

SimDeviceProfile Dscon(const std::string& strAddress, int32_t iInputs, int32_t iOutputs) {
    return Switch(strAddress, SDK_DEVICE_CLASS_DSCON, "DSCON", iInputs, iOutputs);
}

SimDeviceProfile Vto(const std::string& strAddress, int32_t iRooms) {
    SimDeviceProfile stDevice = Base(strAddress, SDK_DEVICE_CLASS_VTO, "VTO");
    stDevice.stVtoInfo = {"3", "1", "1", 0, false};
    for (int32_t i = 0; i < iRooms; ++i) {
        // Two rooms per floor, numbered floor times 100 plus 1 or 2. Five rooms give 101, 102,
        // 201, 202 and 301: for i = 3 it is (3 / 2 + 1) * 100 + 3 % 2 + 1 = 202.
        stDevice.vecVtoRooms.push_back({std::to_string((i / 2 + 1) * 100 + i % 2 + 1), "", ""});
    }
    return stDevice;
}

SimDeviceProfile Vts(const std::string& strAddress) { return Base(strAddress, SDK_DEVICE_CLASS_VTS, "VTS"); }

SimDeviceProfile Bsc(const std::string& strAddress, int32_t iDoors) {
    SimDeviceProfile stDevice = Base(strAddress, SDK_DEVICE_CLASS_BSC, "BSC");
    // Set directly, not through AddAlarms, as there are no alarm outputs to describe.
    stDevice.iAlarmInCount = 2;
    stDevice.stDoorInfo = {iDoors, true};
    return stDevice;
}

// Device class 0 with nothing added to Base, for a device that matches none of the classes above.
SimDeviceProfile Unknown(const std::string& strAddress) { return Base(strAddress, 0, "UNKNOWN"); }

}  // namespace SimProfiles
}  // namespace Tarsdk
