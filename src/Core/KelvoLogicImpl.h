// The library's implementation object, owned by the facade: the one message bus, the request sequence
// counter shared by every module, and the module table (six modules made on first request, each a
// handler on the bus). GetHandlerID, NextSeq, GetBus and GetEntity may be called from any thread;
// module creation and UnInit run under the module-table mutex. A module is handed out only once its Init
// has returned. From Init to UnInit the object holds the configuration directory's lock (DIRECTORY_LOCK):
// a second client, in another process, that starts on the same directory is refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "FileLock.h"
#include "IKelvoLogic.h"
#include "ModuleCatalog.h"
#include "ozl/DMsgBus.h"
#include "ozl/DMutex.h"

namespace Tarsdk {
class ITARSDKEntity;
}

namespace KelvoLogic {

class KelvoLogicImpl {
public:
    // A core without modules (only tests want one), or one that builds its modules from the catalog and
    // adds the catalog's event rows to the event factory. The catalog must outlive the object.
    KelvoLogicImpl();
    explicit KelvoLogicImpl(const ModuleCatalog& catalog);
    ~KelvoLogicImpl();
    KelvoLogicImpl(const KelvoLogicImpl&) = delete;
    KelvoLogicImpl& operator=(const KelvoLogicImpl&) = delete;

    // The lock file in the configuration directory: held by the running client, holding its process id.
    static constexpr const char* DIRECTORY_LOCK = "KelvoLogic.lock";

    // 0; -1 (logged with the process that holds it) when another client holds the directory's lock.
    int Init(const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir);
    int UnInit();
    // The module of the type, made and started on the first call. Null for an unknown type, and for a call
    // made from inside that module's own Init (the module is not ready yet).
    IKelvoLogic* GetLogicMdl(int iType);
    const Tarsdk::ITARSDKEntity* GetEntity() const;
    ozl::DMsgBus* GetBus() const { return m_pBus.get(); }
    // NO_HANDLER_ID when the module of that type does not exist. Never waits for the module-table
    // mutex: a module's Init runs under it and may wait for the bus thread, which calls this.
    uint32_t GetHandlerID(int iType) const;
    int NextSeq() { return m_pSeq->Inc(); }
    // Tests only: points a module type that the test never creates at a handler of its own on the bus,
    // so that what modules post to that type can be seen. UnInit forgets it like any other id.
    void SetHandlerIDForTest(int iType, uint32_t uID);

    static constexpr int kModuleTypes = ModuleCatalog::kModuleTypes;

private:
    struct Slot {
        ozl::DRef<ozl::DMsgHandler> refHandler;      // the module as a bus handler (owning)
        std::atomic<IKelvoLogic*> pModule{nullptr};  // the same module as the host sees it, once started
        bool bStarting = false;                      // its Init is running (module-table mutex)
    };
    const ModuleCatalog* m_pCatalog;  // null: no modules
    std::atomic<const Tarsdk::ITARSDKEntity*> m_pEntity;
    std::string m_strConfigDir;
    FileLock m_directoryLock;  // Init to UnInit (module-table mutex)
    std::unique_ptr<ozl::DMsgBus> m_pBus;
    std::unique_ptr<ozl::DAtomic> m_pSeq;
    std::unique_ptr<ozl::DMutex> m_pMutex;
    mutable ozl::DMutex m_handlerMutex;  // guards m_mapHandlerID only; never held while calling out
    std::map<int, uint32_t> m_mapHandlerID;
    Slot m_aSlot[kModuleTypes + 1];  // index = module type; 0 unused
};

}  // namespace KelvoLogic
