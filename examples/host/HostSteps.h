// What each module's part of the host's scenario gets from the host: the library, its modules, the
// simulated devices, and steps that wait for and check what came back. Every step prints one line
// (the event's name and its result in words); a step that does not get its expected result is counted
// as a failure, and the host then exits non-zero. Called on the host's main thread only.
#pragma once

#include <functional>
#include <string>

#include "IKelvoLogic.h"
#include "KelvoLogic.h"
#include "tarsdk/SimSdk.h"
#include "vtstack/VTStackSim.h"

class HostSteps {
public:
    virtual ~HostSteps() = default;

    virtual const KelvoLogic::KelvoLogic& Logic() const = 0;
    // The module of the type (KelvoLogic::LOGIC_MDL_*) as the host calls it, observed by the host; null
    // when the library has none.
    virtual KelvoLogic::IKelvoLogic* Module(int iType) const = 0;
    virtual Tarsdk::SimSdk& Sdk() = 0;
    // The simulated intercom network the intercom module's stacks talk to.
    virtual VTStackSim::Sim& Intercom() = 0;
    // The configuration directory given to Init (absolute); also the working directory.
    virtual const std::string& ConfigDir() const = 0;

    // Waits for the response to a request (iSequence as its request operation returned it; -1, a request
    // refused at once, fails the step) and checks that its result is iExpected (0, success).
    virtual bool Expect(const std::string& strWhat, int iSequence, int iExpected = 0) = 0;
    // A step meant to fail: makes the request and expects the non-zero result iExpected. The library's log
    // lines while it runs are printed on stdout, marked as lines of a step meant to fail, not as faults;
    // strWhat says why it must fail ("... (refused on purpose)").
    virtual bool ExpectRefused(const std::string& strWhat, const std::function<int()>& fnRequest,
                               int iExpected = 1) = 0;
    // Waits until at least iCount notifications of the code have come since the host started.
    virtual bool ExpectNotify(const std::string& strWhat, int iCode, int iCount = 1,
                              int iTimeoutMs = 10000) = 0;
    // A check of something the host reads itself (a synchronous result, a file); counted like a step.
    virtual bool Check(const std::string& strWhat, bool bOk, const std::string& strDetail = "") = 0;
    // A step that cannot run because one it depends on failed (or the run was interrupted): printed as
    // "[not run]" with the reason, never counted as passed.
    virtual void NotRun(const std::string& strWhat, const std::string& strWhy) = 0;
    // One line of progress while the scenario waits for something outside a step.
    virtual void Progress(const std::string& strLine) = 0;
    // Puts the simulated device on the network and, unless the organisation already holds a device at its
    // address (from an earlier run in the same directory, then logged in again), adds it through device
    // management under the default group; waits until it is online and updated. Its library id, or -1
    // (the failed step is counted). *pSimID, when given, gets its id in the simulated SDK.
    virtual int64_t AddDevice(const std::string& strName, const Tarsdk::SimDeviceProfile& stProfile,
                              Tarsdk::SimSdk::DeviceId* pSimID = nullptr) = 0;
};

// Each module's part of the scenario, in examples/host/<Module>Steps.cpp; the host calls them in module
// order after device management's part, each only when the module is there.
void RunMonitorSteps(HostSteps& steps);
void RunAccessControlSteps(HostSteps& steps);
void RunVideoWallSteps(HostSteps& steps);
void RunVideoTalkSteps(HostSteps& steps);
