// The P2P library's six entry points (ordinals 1 to 6) as the logic library calls them, through a table
// the process installs once (SetApi) where the product resolves them by ordinal. Any thread may call
// them; the table is swapped atomically and must outlive every call made through it.
#pragma once

#include <atomic>
#include <cstdint>

namespace P2PDll {

// Results the callers rely on; every other value is the library's own.
constexpr int32_t P2P_OK = 0;
// Tunnel state (ordinal 6): the tunnel must be closed and opened again.
constexpr int32_t P2P_TUNNEL_REOPEN = 12;
// Returned by every entry point while no table is installed.
constexpr int32_t P2P_NOT_LOADED = -1;

struct P2PDllApi {
    // 1: log in to a relay; 0 with a non-zero handle: logged in.
    int32_t (*pfnLogin)(uint32_t uKind, const char* pszAddress, uint32_t uPort, const char* pszPassword,
                        uint32_t* puHandle);
    // 2: log out.
    int32_t (*pfnLogout)(uint32_t uKind, uint32_t uHandle);
    // 3: open a tunnel to a device; 0: opening, the local port is valid.
    int32_t (*pfnConnect)(uint32_t uKind, uint32_t uHandle, const char* pszUuid, int32_t iDevicePort,
                          int32_t* piLocalPort);
    // 4: close a tunnel.
    int32_t (*pfnDisconnect)(uint32_t uKind, uint32_t uHandle, const char* pszUuid, int32_t iDevicePort,
                             int32_t iLocalPort);
    // 5: complete a log-in; 0: the log-in succeeded.
    int32_t (*pfnCompleteLogin)(uint32_t uKind, uint32_t uHandle);
    // 6: tunnel state; 0 up, P2P_TUNNEL_REOPEN, anything else: still waiting.
    int32_t (*pfnTunnelState)(uint32_t uKind, uint32_t uHandle, int32_t iLocalPort);
};

namespace detail {
// Default visibility, so the executable and every shared library of the process (the logic library is
// built with hidden visibility) share this one slot.
__attribute__((visibility("default"))) inline std::atomic<const P2PDllApi*>& ApiSlot() {
    static std::atomic<const P2PDllApi*> s_pApi{nullptr};
    return s_pApi;
}
}  // namespace detail

// Installs the table (null uninstalls it).
inline void SetApi(const P2PDllApi* pApi) { detail::ApiSlot().store(pApi, std::memory_order_release); }
inline const P2PDllApi* GetApi() { return detail::ApiSlot().load(std::memory_order_acquire); }

inline int32_t P2P_Login(uint32_t uKind, const char* pszAddress, uint32_t uPort, const char* pszPassword,
                         uint32_t* puHandle) {
    const P2PDllApi* p = GetApi();
    if (!p || !p->pfnLogin) {
        if (puHandle) *puHandle = 0;
        return P2P_NOT_LOADED;
    }
    return p->pfnLogin(uKind, pszAddress, uPort, pszPassword, puHandle);
}

inline int32_t P2P_Logout(uint32_t uKind, uint32_t uHandle) {
    const P2PDllApi* p = GetApi();
    return p && p->pfnLogout ? p->pfnLogout(uKind, uHandle) : P2P_NOT_LOADED;
}

inline int32_t P2P_Connect(uint32_t uKind, uint32_t uHandle, const char* pszUuid, int32_t iDevicePort,
                           int32_t* piLocalPort) {
    const P2PDllApi* p = GetApi();
    if (!p || !p->pfnConnect) {
        if (piLocalPort) *piLocalPort = 0;
        return P2P_NOT_LOADED;
    }
    return p->pfnConnect(uKind, uHandle, pszUuid, iDevicePort, piLocalPort);
}

inline int32_t P2P_Disconnect(uint32_t uKind, uint32_t uHandle, const char* pszUuid, int32_t iDevicePort,
                              int32_t iLocalPort) {
    const P2PDllApi* p = GetApi();
    return p && p->pfnDisconnect ? p->pfnDisconnect(uKind, uHandle, pszUuid, iDevicePort, iLocalPort)
                                 : P2P_NOT_LOADED;
}

inline int32_t P2P_CompleteLogin(uint32_t uKind, uint32_t uHandle) {
    const P2PDllApi* p = GetApi();
    return p && p->pfnCompleteLogin ? p->pfnCompleteLogin(uKind, uHandle) : P2P_NOT_LOADED;
}

inline int32_t P2P_TunnelState(uint32_t uKind, uint32_t uHandle, int32_t iLocalPort) {
    const P2PDllApi* p = GetApi();
    return p && p->pfnTunnelState ? p->pfnTunnelState(uKind, uHandle, iLocalPort) : P2P_NOT_LOADED;
}

}  // namespace P2PDll
