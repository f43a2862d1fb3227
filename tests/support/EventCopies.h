// The checks every event class gets: what the factory makes for its code, and copies that carry every
// field and own records of their own. Each module's event tests give the per-class fields.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "KelvoLogicEvent.h"
#include "KelvoLogicMsg.h"

namespace kelvotest {

// The factory makes class E for the code, as a request (stage 0) that has not succeeded yet (result 1);
// defaults(event) checks the class's own fields.
template <class E, class Defaults>
void CheckMadeByCode(int iCode, Defaults defaults) {
    std::unique_ptr<KelvoLogic::KelvoLogicEvent> made(KelvoLogic::KelvoLogicMsg::CreateEvent(iCode));
    const E* pMade = dynamic_cast<const E*>(made.get());
    ASSERT_NE(pMade, nullptr) << iCode;
    EXPECT_EQ(pMade->m_iCode, iCode);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    defaults(*pMade);
}

// Copies of an event filled by fill(event): a copy-constructed and an assigned one each pass
// same(copy, source) while the source lives (self-assignment keeps the fields), and kept(copy, assigned)
// once it is gone. Assigning an empty event over a filled one frees its records (ASan sees a leak
// otherwise).
template <class E, class Fill, class Same, class Kept>
void CheckEventCopies(Fill fill, Same same, Kept kept) {
    auto pSource = std::make_unique<E>();
    fill(*pSource);
    E copy(*pSource);
    E assigned;
    assigned = *pSource;
    E& self = assigned;
    assigned = self;
    same(copy, *pSource);
    same(assigned, *pSource);
    E replaced;
    fill(replaced);
    replaced = E();
    pSource.reset();
    kept(copy, assigned);
}

template <class E, class Fill, class Same>
void CheckEventCopies(Fill fill, Same same) {
    CheckEventCopies<E>(fill, same, [](const E&, const E&) {});
}

}  // namespace kelvotest
