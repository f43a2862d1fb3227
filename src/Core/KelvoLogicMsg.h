// The one message type on the bus: an ozl::DMsg whose type is the event code, owning one event.
// Always held through ozl::DRef; one thread owns a message at a time (poster, bus thread, or the SDK
// thread that takes it out of a module's pending map).
#pragma once

#include "KelvoLogicEvent.h"
#include "ModuleCatalog.h"
#include "ozl/DMsgBus.h"

namespace KelvoLogic {

class KelvoLogicMsg : public ozl::DMsg {
public:
    // Builds the event of the code through the factory (null for an unknown code) and stamps its time.
    explicit KelvoLogicMsg(int iCode);
    ~KelvoLogicMsg() override;
    KelvoLogicMsg(const KelvoLogicMsg&) = delete;
    KelvoLogicMsg& operator=(const KelvoLogicMsg&) = delete;
    const char* GetObjInfo() const override { return "KelvoLogicMsg"; }

    // The event factory: a new default-constructed event of the code's class, or null.
    static KelvoLogicEvent* CreateEvent(int iCode);
    // Adds a module's rows to the factory (the core's own internal events are always there). A code
    // that already has a row keeps it. Called while the library starts; safe beside CreateEvent.
    static void AddEventRows(EventRows rows);

    // The event as its own class (the caller knows the code).
    template <class E>
    E* EventAs() const {
        return static_cast<E*>(m_pEvent);
    }

    KelvoLogicEvent* m_pEvent;
};

}  // namespace KelvoLogic
