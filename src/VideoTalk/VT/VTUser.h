// One intercom terminal as both stack wrappers keep it: kind, number, address, registration and talk
// state, and the client stack's monitor and call ids. A plain value (copied member-wise); the wrapper
// that holds it guards it with its own mutex.
#pragma once

#include <cstdint>
#include <string>

namespace KelvoLogic {

class VTUser {
public:
    explicit VTUser(int32_t iKind) : m_iKind(iKind) {}

    int32_t GetKind() const { return m_iKind; }
    std::string GetNumber() const { return m_strNumber; }
    void SetNumber(const char* pszNumber) { m_strNumber = pszNumber ? pszNumber : ""; }
    std::string GetDomain() const { return m_strDomain; }
    void SetDomain(const char* pszDomain) { m_strDomain = pszDomain ? pszDomain : ""; }
    int32_t GetOnlineState() const { return m_iOnlineState; }
    void SetOnlineState(int32_t iState) { m_iOnlineState = iState; }
    int32_t GetTalkState() const { return m_iTalkState; }
    void SetTalkState(int32_t iState) { m_iTalkState = iState; }
    int32_t GetMonitorID() const { return m_iMonitorID; }
    void SetMonitorID(int32_t iID) { m_iMonitorID = iID; }
    int32_t GetCallID() const { return m_iCallID; }
    void SetCallID(int32_t iID) { m_iCallID = iID; }

private:
    int32_t m_iKind;
    std::string m_strNumber;
    std::string m_strDomain;
    int32_t m_iOnlineState = 0;
    int32_t m_iTalkState = 0;
    int32_t m_iMonitorID = 0;
    int32_t m_iCallID = 0;
};

}  // namespace KelvoLogic
