// The wrapper of the intercom client stack: a heap singleton built when the library is loaded, right
// after the intercom settings store. The stack itself comes with the intercom module's own work.
#pragma once

namespace KelvoLogic {

class VTClient {
public:
    static VTClient* Instance();
    static void DestroyInstance();

private:
    VTClient() = default;
};

}  // namespace KelvoLogic
