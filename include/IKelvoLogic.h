// The operations every logic module offers, in slot order; each module interface derives from it.
// Modules are made and owned by the library (KelvoLogic::GetLogicMdl); the host calls these from
// any of its threads.
#pragma once

#include "IKelvoLogicObserver.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IKelvoLogic {
public:
    virtual int Init() = 0;
    virtual int UnInit() = 0;
    virtual int AddObserver(IKelvoLogicObserver* pObserver) = 0;
    virtual int DelObserver(IKelvoLogicObserver* pObserver) = 0;
    virtual int SetParam(const char* pszKey, const char* pszValue) = 0;
    // The stored value, or the key itself when none is stored.
    virtual const char* GetParam(const char* pszKey) = 0;

protected:
    // Modules are destroyed by the library through their reference count, never through this interface.
    ~IKelvoLogic() = default;
};

}  // namespace KelvoLogic
