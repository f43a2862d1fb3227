// What the event classes' definitions share: the four special members of a class whose payload is plain
// values, and the deep copy of a member the event owns. Include only in the .cpp that defines events.
#pragma once

#include "KelvoLogicEvent.h"

namespace KelvoLogic {

// A deep copy of an owned member; null stays null.
template <class T>
T* CopyOf(const T* p) {
    return p != nullptr ? new T(*p) : nullptr;
}

}  // namespace KelvoLogic

// The classes whose payload is plain values: member-wise copies.
#define KELVO_PLAIN_EVENT(Class, iCode)                    \
    Class::Class() : KelvoLogicEvent(iCode) {}             \
    Class::Class(const Class& other) = default;            \
    Class& Class::operator=(const Class& other) = default; \
    Class::~Class() = default
