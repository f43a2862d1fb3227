// The one device factory: the object of each stored device type, and the stored type of each device
// class the SDK reports.
#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>

#include "DeviceBSC.h"
#include "DeviceDVR.h"
#include "DeviceFactory.h"
#include "DeviceIPC.h"
#include "DeviceMatrix.h"
#include "DeviceNVD.h"
#include "DeviceNVR.h"
#include "DevicePCNVR.h"
#include "DevicePlainKinds.h"
#include "DeviceTestSupport.h"
#include "DeviceVTO.h"

namespace {

using namespace KelvoLogic;
using devicetest::Owned;

// Checks both the exact class made for a stored number and the type that object then reports,
// since the two can differ from the number passed in.
TEST(DeviceFactoryTest, CreateBuildsTheObjectOfEachStoredType) {
    struct Row {
        int32_t iStored;
        std::type_index kind;
        int32_t iReported;
    };
    // Stored types 5, 15 and -1 have no class of their own. They still give an object, a
    // DeviceUnknown, and it reports 0 instead of the number it was made from.
    const Row rows[] = {
        {0, typeid(DeviceUnknown), 0},  {1, typeid(DeviceIPC), 1},      {2, typeid(DeviceDVR), 2},
        {3, typeid(DeviceNVR), 3},      {4, typeid(DeviceEVS), 4},      {5, typeid(DeviceUnknown), 0},
        {6, typeid(DeviceNVS), 6},      {7, typeid(DeviceNVD), 7},      {8, typeid(DeviceMatrix), 8},
        {9, typeid(DeviceDscon), 9},    {10, typeid(DeviceVTO), 10},    {11, typeid(DeviceVTS), 11},
        {12, typeid(DeviceBSC), 12},    {13, typeid(DeviceATM), 13},    {14, typeid(DevicePCNVR), 14},
        {15, typeid(DeviceUnknown), 0}, {-1, typeid(DeviceUnknown), 0},
    };
    for (const Row& row : rows) {
        Owned<IDevice> pDevice(DeviceFactory::Create(row.iStored, nullptr));
        ASSERT_TRUE(pDevice) << row.iStored;
        // Applied to a reference to a polymorphic object, typeid gives the class actually built,
        // not IDevice.
        const IDevice& made = *pDevice;
        EXPECT_EQ(std::type_index(typeid(made)), row.kind) << row.iStored;
        EXPECT_EQ(pDevice->GetType(), row.iReported) << row.iStored;
    }
}

// The SDK's class numbers and the stored types part ways from 5 on: SDK class 5 is
// DEVICE_TYPE_NVS, while the table above makes a DeviceNVS from stored type 6. Passing an SDK
// class to Create unmapped would therefore build the wrong object. Numbers outside the known
// classes, such as 14 and -1, map to the unknown type.
TEST(DeviceFactoryTest, SdkClassesMapToStoredTypes) {
    const std::pair<int32_t, int32_t> rows[] = {
        {0, DEVICE_TYPE_UNKNOWN},  {1, DEVICE_TYPE_IPC},    {2, DEVICE_TYPE_DVR},
        {3, DEVICE_TYPE_NVR},      {4, DEVICE_TYPE_EVS},    {5, DEVICE_TYPE_NVS},
        {6, DEVICE_TYPE_NVD},      {7, DEVICE_TYPE_MATRIX}, {8, DEVICE_TYPE_DSCON},
        {9, DEVICE_TYPE_VTO},      {10, DEVICE_TYPE_VTS},   {11, DEVICE_TYPE_BSC},
        {12, DEVICE_TYPE_ATM},     {13, DEVICE_TYPE_PCNVR}, {14, DEVICE_TYPE_UNKNOWN},
        {-1, DEVICE_TYPE_UNKNOWN},
    };
    for (const auto& row : rows) EXPECT_EQ(DeviceFactory::TypeOfSdkClass(row.first), row.second) << row.first;
}

}  // namespace
