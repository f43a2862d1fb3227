// The checks every event class gets: what the factory makes for its code, and copies that carry every
// field and own records of their own. Each module's event tests give the per-class fields.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "KelvoLogicEvent.h"
#include "KelvoLogicMsg.h"

namespace kelvotest {

// The factory makes class E for the code, as a request (stage 0) that has not succeeded yet (result 1),
// with no sequence or time yet; a class built by hand carries its code too. defaults(event) checks the
// class's own fields.
template <class E, class Defaults>
void CheckMadeByCode(int iCode, Defaults defaults) {
    std::unique_ptr<KelvoLogic::KelvoLogicEvent> made(KelvoLogic::KelvoLogicMsg::CreateEvent(iCode));
    const E* pMade = dynamic_cast<const E*>(made.get());
    ASSERT_NE(pMade, nullptr) << iCode;
    EXPECT_EQ(pMade->m_iCode, iCode);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_uSequence, 0u);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(E().m_iCode, iCode);
    defaults(*pMade);
}

// Copies of an event filled by fill(event): a copy-constructed one and one assigned over an event that
// other(event) gave records of its own each pass same(copy, source) while the source lives
// (self-assignment keeps the fields), and kept(copy, assigned) once it is gone. blank(event) holds for a
// copy of a default event and for a filled one assigned a default one; the records that assignment
// replaces are freed (ASan sees a leak otherwise).
template <class E, class Fill, class Other, class Same, class Kept, class Blank>
void CheckEventCopies(Fill fill, Other other, Same same, Kept kept, Blank blank) {
    auto pSource = std::make_unique<E>();
    fill(*pSource);
    E copy(*pSource);
    E assigned;
    other(assigned);
    assigned = *pSource;
    E& self = assigned;
    assigned = self;
    same(copy, *pSource);
    same(assigned, *pSource);
    const E empty;
    E emptyCopy(empty);
    blank(emptyCopy);
    E replaced;
    fill(replaced);
    replaced = empty;
    blank(replaced);
    pSource.reset();
    kept(copy, assigned);
}

// The same, assigned over a default event, with nothing to check of a blank one.
template <class E, class Fill, class Same, class Kept>
void CheckEventCopies(Fill fill, Same same, Kept kept) {
    CheckEventCopies<E>(
        fill, [](E&) {}, same, kept, [](const E&) {});
}

template <class E, class Fill, class Same>
void CheckEventCopies(Fill fill, Same same) {
    CheckEventCopies<E>(fill, same, [](const E&, const E&) {});
}

}  // namespace kelvotest
