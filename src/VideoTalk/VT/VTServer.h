// The wrapper of the intercom registration server stack: a heap singleton built when the library is
// loaded, right after VTClient. The stack itself comes with the intercom module's own work.
#pragma once

namespace KelvoLogic {

class VTServer {
public:
    static VTServer* Instance();
    static void DestroyInstance();

private:
    VTServer() = default;
};

}  // namespace KelvoLogic
