// The library's one entry point: a singleton made when the library is loaded. The host calls Init with
// its device-SDK entity and configuration directory, asks for modules by type (LogicMdlType), and ends
// with UnInit and UnInstance. Init, UnInit and GetLogicMdl may be called from any host thread.
#pragma once

#include "IKelvoLogic.h"
#include "KelvoExport.h"

namespace Tarsdk {
class ITARSDKEntity;
}

namespace KelvoLogic {

class KelvoLogicImpl;

class KELVO_EXPORT KelvoLogic {
public:
    // The singleton; null after UnInstance (it is never made again in this process).
    static const KelvoLogic* Instance();
    static int UnInstance();

    int Init(const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir) const;
    int UnInit() const;
    // The module of a type 1..6 (made on first request), null for any other type.
    const IKelvoLogic* GetLogicMdl(int iType) const;

    // Copies the organisation store of srcDir (whose credentials belong to srcOwner) into dstDir,
    // protecting the credentials for dstOwner. 0 on success, -1 otherwise.
    static int ImportData(const char* pszSrcDir, const char* pszSrcOwner, const char* pszDstDir,
                          const char* pszDstOwner);

    KelvoLogic& operator=(const KelvoLogic& other);

    static KelvoLogic* m_pInstans;

protected:
    KelvoLogic();
    ~KelvoLogic();

private:
    friend struct LibraryInit;
    KelvoLogicImpl* m_pImpl;
};

}  // namespace KelvoLogic
