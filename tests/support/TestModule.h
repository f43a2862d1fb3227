// A module used only by tests and benchmarks: put on a bus directly (not a module type), it offers a
// request answered locally (code 1172) and one that goes to the device SDK and is parked (code 1173:
// StartSearchDevice on the device sub-interface).
#pragma once

#include "IKelvoLogic.h"
#include "KelvoLogicBase.h"
#include "tarsdk/ITARSDKEntity.h"

namespace kelvotest {

class TestModule : public KelvoLogic::KelvoLogicBase<KelvoLogic::IKelvoLogic> {
public:
    static constexpr int kLocalCode = 1172;
    static constexpr int kDeviceCode = 1173;

    using KelvoLogicBase::KelvoLogicBase;
    ~TestModule() override;

    int Init() override;
    int UnInit() override;
    int HandleMsg(const ozl::DRef<ozl::DMsg>& msg) override;

    int LocalRequest();
    int DeviceRequest();
    // A notification of the code to this module.
    int Notify(int iCode);
    size_t Parked() const { return PendingCount(); }

    static int OnSdkCallback(int iUnused, const Tarsdk::SdkMsg* pMsg, void* pUser);

private:
    Tarsdk::DeviceSubModule* m_pDevice = nullptr;
};

}  // namespace kelvotest
