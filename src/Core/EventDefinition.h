// What the event classes' definitions share: the four special members of a class whose payload is plain
// values, and those of a class that owns records or lists. Include only in the .cpp that defines events.
#pragma once

#include <utility>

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

// The classes that own records or lists: FIELDS(PLAIN, OWNED) names every payload field once. A copy
// gets deep copies of the owned ones (through CopyOf, which a module may overload for a record it copies
// by its kind); assignment builds the copy first and swaps it in, so a failed allocation leaves the
// target as it was and self-assignment is harmless.
#define KELVO_COPY_PLAIN(f) f = other.f;
#define KELVO_COPY_OWNED(f) f = CopyOf(other.f);
#define KELVO_SWAP_FIELD(f) std::swap(f, copy.f);
#define KELVO_DELETE_OWNED(f) \
    delete f;                 \
    f = nullptr;
#define KELVO_NOTHING(f)
#define KELVO_OWNING_EVENT(Class, iCode, FIELDS)                                     \
    Class::Class() : KelvoLogicEvent(iCode) {}                                       \
    Class::Class(const Class& other)                                                 \
        : KelvoLogicEvent(other){FIELDS(KELVO_COPY_PLAIN, KELVO_COPY_OWNED)} Class & \
          Class::operator=(const Class& other) {                                     \
        if (this == &other) return *this;                                            \
        Class copy(other);                                                           \
        KelvoLogicEvent::operator=(other);                                           \
        FIELDS(KELVO_SWAP_FIELD, KELVO_SWAP_FIELD)                                   \
        return *this;                                                                \
    }                                                                                \
    Class::~Class() { FIELDS(KELVO_NOTHING, KELVO_DELETE_OWNED) }
