// The intercom client stack (VTC_*) and registration server stack (VTS_*) entry points as the logic
// library calls them, through one table the process installs once (SetApi). Any thread may call them;
// the table is swapped atomically and must outlive every call made through it. Every entry point
// returns 0 on success; after a failure VTC_GetLastError / VTS_GetLastError give the error code.
#pragma once

#include <atomic>
#include <cstdint>

#include "vtstack/VTStackTypes.h"

namespace VTStack {

// Returned by every entry point while no table is installed.
constexpr int32_t VT_NOT_LOADED = -1;

// The forwarders at the end of the header find these pointers by name: each field must be called
// pfn plus the entry point's name and must accept its arguments in the same order. The fields have
// no default values, so a local table should be value-initialised with {}. Entries left unfilled
// are then null and their forwarders return VT_NOT_LOADED, while an indeterminate pointer would
// pass the null test and be called.
struct VTStackApi {
    // Client stack.
    int32_t (*pfnVTC_InitStack)();
    int32_t (*pfnVTC_CleanupStack)();
    // This is reached like the other entries, so -1 comes back here too when no table is installed
    // or the entry is null.
    int32_t (*pfnVTC_GetLastError)();
    // The return value carries the status, so the new instance number comes back through
    // piInstance. A call that ends in VT_NOT_LOADED never writes it; check the result before
    // reading the number.
    int32_t (*pfnVTC_CreateInstance)(VTStackCallback pfnCallback, void* pContext, int32_t* piInstance);
    int32_t (*pfnVTC_ReleaseInstance)(int32_t iInstance);
    int32_t (*pfnVTC_SetLocalInfo)(int32_t iInstance, const VTLocalInfo* pInfo);
    int32_t (*pfnVTC_SetKeepAliveInfo)(int32_t iInstance, const VTKeepAliveInfo* pInfo);
    int32_t (*pfnVTC_Register)(int32_t iInstance, int32_t* piRegistration, const VTRegisterBlock* pBlock);
    int32_t (*pfnVTC_UnRegister)(int32_t iInstance, int32_t iRegistration);
    int32_t (*pfnVTC_StartMonitor)(int32_t iInstance, int32_t iRegistration, int32_t* piMonitor,
                                   const VTVideoDesc* pVideo, const VTPartyDesc* pParty);
    // The ids are all plain int32_t, so swapping two of them still compiles. Keep the order
    // instance, registration, monitor, flag here, in the forwarder and in every table function.
    int32_t (*pfnVTC_StopMonitor)(int32_t iInstance, int32_t iRegistration, int32_t iMonitor, int32_t iFlag);
    // There is no output pointer here: a shout gets no number of its own and is addressed, also in
    // pfnVTC_StopShout, by the monitor number.
    int32_t (*pfnVTC_StartShout)(int32_t iInstance, int32_t iRegistration, int32_t iMonitor,
                                 const VTAudioDesc* pAudio);
    int32_t (*pfnVTC_StopShout)(int32_t iInstance, int32_t iRegistration, int32_t iMonitor);
    int32_t (*pfnVTC_Call)(int32_t iInstance, int32_t iRegistration, int32_t* piCall,
                           const VTCallMedia* pMedia, const VTPartyDesc* pParty);
    int32_t (*pfnVTC_AcceptCall)(int32_t iInstance, int32_t iRegistration, int32_t iCall,
                                 const VTCallMedia* pMedia);
    int32_t (*pfnVTC_RefuseCall)(int32_t iInstance, int32_t iRegistration, int32_t iCall);
    int32_t (*pfnVTC_CancelCall)(int32_t iInstance, int32_t iRegistration, int32_t iCall, int32_t iFlag);
    int32_t (*pfnVTC_Hangup)(int32_t iInstance, int32_t iRegistration, int32_t iCall);
    // Server stack.
    int32_t (*pfnVTS_InitStack)();
    int32_t (*pfnVTS_CleanupStack)();
    int32_t (*pfnVTS_GetLastError)();
    // The parameter block is passed by value, so the callee works on a copy and the only result
    // the caller gets besides the status is *piInstance.
    int32_t (*pfnVTS_CreateInstance)(VTSCreateParam stParam, int32_t* piInstance);
    int32_t (*pfnVTS_ReleaseInstance)(int32_t iInstance);
    int32_t (*pfnVTS_SetLocalInfo)(int32_t iInstance, const VTLocalInfo* pInfo);
    int32_t (*pfnVTS_SetKeepAliveInfo)(int32_t iInstance, const VTKeepAliveInfo* pInfo);
};

namespace detail {
// Default visibility, so the executable and every shared library of the process (the logic library is
// built with hidden visibility) share this one slot.
__attribute__((visibility("default"))) inline std::atomic<const VTStackApi*>& ApiSlot() {
    // The null start value is a constant initialiser, so the slot is valid even for calls made
    // while other static objects are being constructed. With a separate slot per library, SetApi
    // in the executable would leave the library's slot null and its calls would return -1.
    static std::atomic<const VTStackApi*> s_pApi{nullptr};
    return s_pApi;
}
}  // namespace detail

// Installs the table (null uninstalls it).
inline void SetApi(const VTStackApi* pApi) { detail::ApiSlot().store(pApi, std::memory_order_release); }
// The acquire load pairs with the release store in SetApi: a thread that sees the pointer also
// sees the table contents written before it was installed. Fill the table completely first, as
// later changes to its fields have no such ordering.
inline const VTStackApi* GetApi() { return detail::ApiSlot().load(std::memory_order_acquire); }

// The pointer is loaded once into p, so the null tests and the call use the same table even if
// SetApi runs in between; two successive calls may still use different tables. For VTC_Hangup the
// call becomes p->pfnVTC_Hangup(iInstance, iRegistration, iCall). The parentheses around both
// lists keep their commas from splitting the macro arguments.
#define VTSTACK_FORWARD(name, params, args)                           \
    inline int32_t name params {                                      \
        const VTStackApi* p = GetApi();                               \
        return p && p->pfn##name ? p->pfn##name args : VT_NOT_LOADED; \
    }

// A new entry point needs a field in VTStackApi and a line here. A line without its field does not
// compile, but a field without a line merely has no forwarder. The order of these lines is free.
VTSTACK_FORWARD(VTC_InitStack, (), ())
VTSTACK_FORWARD(VTC_CleanupStack, (), ())
VTSTACK_FORWARD(VTC_GetLastError, (), ())
VTSTACK_FORWARD(VTC_CreateInstance, (VTStackCallback pfnCallback, void* pContext, int32_t* piInstance),
                (pfnCallback, pContext, piInstance))
VTSTACK_FORWARD(VTC_ReleaseInstance, (int32_t iInstance), (iInstance))
VTSTACK_FORWARD(VTC_SetLocalInfo, (int32_t iInstance, const VTLocalInfo* pInfo), (iInstance, pInfo))
VTSTACK_FORWARD(VTC_SetKeepAliveInfo, (int32_t iInstance, const VTKeepAliveInfo* pInfo), (iInstance, pInfo))
VTSTACK_FORWARD(VTC_Register, (int32_t iInstance, int32_t* piRegistration, const VTRegisterBlock* pBlock),
                (iInstance, piRegistration, pBlock))
VTSTACK_FORWARD(VTC_UnRegister, (int32_t iInstance, int32_t iRegistration), (iInstance, iRegistration))
VTSTACK_FORWARD(VTC_StartMonitor,
                (int32_t iInstance, int32_t iRegistration, int32_t* piMonitor, const VTVideoDesc* pVideo,
                 const VTPartyDesc* pParty),
                (iInstance, iRegistration, piMonitor, pVideo, pParty))
VTSTACK_FORWARD(VTC_StopMonitor, (int32_t iInstance, int32_t iRegistration, int32_t iMonitor, int32_t iFlag),
                (iInstance, iRegistration, iMonitor, iFlag))
VTSTACK_FORWARD(VTC_StartShout,
                (int32_t iInstance, int32_t iRegistration, int32_t iMonitor, const VTAudioDesc* pAudio),
                (iInstance, iRegistration, iMonitor, pAudio))
VTSTACK_FORWARD(VTC_StopShout, (int32_t iInstance, int32_t iRegistration, int32_t iMonitor),
                (iInstance, iRegistration, iMonitor))
VTSTACK_FORWARD(VTC_Call,
                (int32_t iInstance, int32_t iRegistration, int32_t* piCall, const VTCallMedia* pMedia,
                 const VTPartyDesc* pParty),
                (iInstance, iRegistration, piCall, pMedia, pParty))
VTSTACK_FORWARD(VTC_AcceptCall,
                (int32_t iInstance, int32_t iRegistration, int32_t iCall, const VTCallMedia* pMedia),
                (iInstance, iRegistration, iCall, pMedia))
VTSTACK_FORWARD(VTC_RefuseCall, (int32_t iInstance, int32_t iRegistration, int32_t iCall),
                (iInstance, iRegistration, iCall))
VTSTACK_FORWARD(VTC_CancelCall, (int32_t iInstance, int32_t iRegistration, int32_t iCall, int32_t iFlag),
                (iInstance, iRegistration, iCall, iFlag))
VTSTACK_FORWARD(VTC_Hangup, (int32_t iInstance, int32_t iRegistration, int32_t iCall),
                (iInstance, iRegistration, iCall))
VTSTACK_FORWARD(VTS_InitStack, (), ())
VTSTACK_FORWARD(VTS_CleanupStack, (), ())
VTSTACK_FORWARD(VTS_GetLastError, (), ())
VTSTACK_FORWARD(VTS_CreateInstance, (VTSCreateParam stParam, int32_t* piInstance), (stParam, piInstance))
VTSTACK_FORWARD(VTS_ReleaseInstance, (int32_t iInstance), (iInstance))
VTSTACK_FORWARD(VTS_SetLocalInfo, (int32_t iInstance, const VTLocalInfo* pInfo), (iInstance, pInfo))
VTSTACK_FORWARD(VTS_SetKeepAliveInfo, (int32_t iInstance, const VTKeepAliveInfo* pInfo), (iInstance, pInfo))

#undef VTSTACK_FORWARD

}  // namespace VTStack
