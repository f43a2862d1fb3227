// The video-wall events: the factory's class for every code, the defaults each class starts with, and
// copies that carry every field with owned records and lists of their own.
#include <gtest/gtest.h>

#include <memory>

#include "EventCopies.h"
#include "KelvoEventCodes.h"
#include "KelvoLogicMsg.h"
#include "VideoWallEvents.h"

namespace {

using namespace KelvoLogic;

// An owned member of the test: filled so that a shallow copy would show.
template <class T>
T* Filled();
// The template declared above has no body, so asking for a type without a specialisation fails at
// link time instead of yielding an empty record. The pointer returned here passes to the event it
// is stored in; the checks never delete it themselves.
template <>
SingleWall* Filled<SingleWall>() {
    auto* p = new SingleWall;
    p->idDevice = 7;
    p->layout.name = "layout";
    // Two screens give the record a vector with storage of its own, one level below the layout, so
    // the owned record is more than a flat block of numbers.
    p->layout.screens.resize(2);
    return p;
}
// The record's own id is 9, while Check1063 puts 1000 in the wall ID of the event around it, so
// the two numbers can't be taken for each other in a failure message.
template <>
MultipleWall* Filled<MultipleWall>() {
    auto* p = new MultipleWall;
    p->id = 9;
    p->layouts.resize(3);
    return p;
}
// Aggregate initialisation follows the order in which the members are declared. The last test of
// the file relies on the same order: from {5, 6, 7, 8} it reads 5 as left and 8 as bottom.
template <>
WindowRect* Filled<WindowRect>() {
    return new WindowRect{1, 2, 3, 4};
}
// Only the switch and one member of the nested address are set; whatever else the source holds
// keeps the value its constructor or initialisers give it.
template <>
WindowSource* Filled<WindowSource>() {
    auto* p = new WindowSource;
    p->enable = true;
    p->address.domain = "10.0.0.1";
    return p;
}
// One text and one number are set, so the record holds both a member with its own storage and a
// plain one.
template <>
ReplaySource* Filled<ReplaySource>() {
    auto* p = new ReplaySource;
    p->strText = "replay";
    p->i64Value2 = 5;
    return p;
}
// Round brackets matter here: they ask for three value-initialised elements. With braces, a list
// of int32_t would become one element with the value 3 instead of three zeros.
template <class T>
std::vector<T>* FilledList() {
    return new std::vector<T>(3);
}
// Strings get named values, and "A" appears twice on purpose of the check: a copy that dropped
// repeated names would have 2 entries against the source's 3, and the size comparison would fail.
template <>
std::vector<std::string>* FilledList<std::string>() {
    return new std::vector<std::string>{"A", "B", "A"};
}

// The fallback for a single record. Both sides of a comparison then give 1, so for records the
// weight lies on the checks for a non-null pointer and a different address.
template <class T>
size_t SizeOf(const T&) {
    return 1;
}
// Overload resolution prefers this more specialised template for vectors, so lists are compared by
// their element count, which is 3 for what FilledList returns.
template <class T>
size_t SizeOf(const std::vector<T>& v) {
    return v.size();
}

// Every payload field of a class: its default, a changed value, and the check that a copy carries it.
struct Row {
    // Used for two things: it gives the parameterised test its name, and the order test at the end
    // compares it with the row's position in the table.
    int iCode;
    // A plain function pointer without arguments, which is why the shared checks below take the
    // event class and the code as template parameters: every instantiation then has this same
    // signature.
    void (*pfnCheck)();
};

// The first argument is the source and the second the copy. A null pointer in the copy ends the
// enclosing callback, because ASSERT_NE returns from it, and so the dereference below is never
// reached with null. The do-while wrapper makes the macro a single statement that takes a
// semicolon.
#define EXPECT_OWNED_COPY(a, b, f)                 \
    do {                                           \
        ASSERT_NE((b).f, nullptr);                 \
        EXPECT_NE((b).f, (a).f);                   \
        EXPECT_EQ(SizeOf(*(b).f), SizeOf(*(a).f)); \
    } while (0)

// Shared by the load and save events of the wall file (1055, 1056) and of the scheme file (1082,
// 1083), whose checked payload is just a path. Since kCode is a template parameter, the callbacks
// can use it without capturing anything.
template <class E, int kCode>
void CheckWholeFileEvent() {
    // The first step asks for an event by its code and looks at the untouched defaults. It comes
    // apart from the copy check below, which works on fields that have already been changed.
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_TRUE(e.m_strFilePath.empty());
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            // The sequence number and the result belong to the fields common to the events here,
            // and every check sets them along with its own payload, so a copy that took over only
            // the derived part would be noticed.
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_strFilePath = "text0";
        },
        [](const E& p, const E& a) {
            // The code was not assigned in the fill callback, so this shows that the value the
            // class gives itself is still there after copying.
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            // Compared with the source and not with a repeated literal, so the sample text can be
            // changed in one place.
            EXPECT_EQ(p.m_strFilePath, a.m_strFilePath);
        });
}

// The payload is a single device ID. Checks of classes without an owned pointer, like this one,
// pass two callbacks; those with a record or list behind a pointer add a third.
void Check1057() {
    using E = VideoWallUpdateSingleWallEvent;
    kelvotest::CheckMadeByCode<E>(1057, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        // The ID starts at -1 and not at 0, so an event whose sender forgot to fill it can be told
        // from one for device 0.
        EXPECT_EQ(e.m_i64DeviceID, -1);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            // Sample values are numbered by the place of the field in the payload, starting at 0:
            // 1000 plus the place for 64-bit numbers, 100 plus the place for the smaller ones,
            // "text" plus the place for strings. Two fields swapped in a copy therefore show up as
            // different values.
            a.m_i64DeviceID = 1000LL;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1057);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
        });
}

// The first class here with an owned list. Besides the values, the copy must have a list of its
// own, or two events would end up deleting the same one.
void Check1058() {
    using E = VideoWallQuerySingleWallStatusEvent;
    kelvotest::CheckMadeByCode<E>(1058, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        // An unused list is a null pointer and not an empty vector, so whoever reads the event has
        // to test the pointer before looking at the size.
        EXPECT_EQ(e.m_pStatusList, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            // Three default statuses are enough: what is compared afterwards is the address of the
            // list and its length, not the content of the elements.
            a.m_pStatusList = FilledList<SingleWallStatus>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1058);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_OWNED_COPY(a, p, m_pStatusList);
        },
        [](const E& b, const E& c) {
            // For this second pair the address is not compared, just that the list is there and
            // has the same length. The assertion comes first because the next line dereferences
            // the pointer.
            ASSERT_NE(b.m_pStatusList, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pStatusList), SizeOf(*c.m_pStatusList));
        });
}

// Combines both kinds of payload: two plain IDs and one owned wall record. A copy constructor that
// lists its members by hand has to name all three.
void Check1059() {
    using E = VideoWallAddSingleWallEvent;
    kelvotest::CheckMadeByCode<E>(1059, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        // The layout ID has the same -1 start as the device ID; the fill step gives the two 101
        // and 1000, so neither default nor mix-up can pass as a copied value.
        EXPECT_EQ(e.m_iLayoutID, -1);
        EXPECT_EQ(e.m_pSingleWall, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_iLayoutID = 101;
            // From here on the event is responsible for the record. Assigning a stack object's
            // address instead would make the event delete memory that was never allocated with
            // new.
            a.m_pSingleWall = Filled<SingleWall>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1059);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iLayoutID, a.m_iLayoutID);
            // Placed after the plain fields on purpose of the order: if the record is missing, the
            // macro leaves the callback, and the IDs have been reported by then.
            EXPECT_OWNED_COPY(a, p, m_pSingleWall);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pSingleWall, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pSingleWall), SizeOf(*c.m_pSingleWall));
        });
}

// Serves the removal of a single wall (1060) and the clearing of a scene (1067), which both name
// their target by device and layout and carry nothing else that is checked.
template <class E, int kCode>
void CheckWallIdEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_iLayoutID, -1);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            // The layout is the second field, hence 101. Had both IDs received the same number, a
            // copy that wrote the device ID into the layout would look right.
            a.m_iLayoutID = 101;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iLayoutID, a.m_iLayoutID);
        });
}

// The modify event differs from the add event in two ways: no layout ID is checked, and two flags
// about the scheme are added whose defaults are opposite.
void Check1061() {
    using E = VideoWallModifySingleWallEvent;
    kelvotest::CheckMadeByCode<E>(1061, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_pSingleWall, nullptr);
        EXPECT_EQ(e.m_bClearScheme, false);
        // This flag starts true while the one above starts false. A constructor that simply zeroed
        // the object would pass the line above and fail here.
        EXPECT_EQ(e.m_bSchemeCleared, true);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_pSingleWall = Filled<SingleWall>();
            // Negating the current value, not assigning true, ensures that the sample differs from
            // the default whichever way it is set: here false becomes true, and on the next line
            // true becomes false.
            a.m_bClearScheme = !a.m_bClearScheme;
            a.m_bSchemeCleared = !a.m_bSchemeCleared;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1061);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            // If the wall record were null in the copy, the macro would return here and the two
            // flags below would not be compared in that run.
            EXPECT_OWNED_COPY(a, p, m_pSingleWall);
            EXPECT_EQ(p.m_bClearScheme, a.m_bClearScheme);
            EXPECT_EQ(p.m_bSchemeCleared, a.m_bSchemeCleared);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pSingleWall, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pSingleWall), SizeOf(*c.m_pSingleWall));
        });
}

// Serves two events that switch something on or off for one layout of a device: the single wall
// (1062) and the scheme tour (1092).
template <class E, int kCode>
void CheckEnableEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_iLayoutID, -1);
        // The switch is off by default, so an event sent without filling it asks for disabling,
        // not for enabling.
        EXPECT_EQ(e.m_bEnable, false);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_iLayoutID = 101;
            a.m_bEnable = !a.m_bEnable;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iLayoutID, a.m_iLayoutID);
            EXPECT_EQ(p.m_bEnable, a.m_bEnable);
        });
}

// Composed walls are addressed by a 64-bit wall ID in place of the device and layout pair. The
// event carries that ID next to the owned record.
void Check1063() {
    using E = VideoWallAddMultipleWallEvent;
    kelvotest::CheckMadeByCode<E>(1063, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        // The ID in the event starts at -1 independently of the record, which does not exist yet
        // at this point.
        EXPECT_EQ(e.m_i64WallID, -1);
        EXPECT_EQ(e.m_pMultipleWall, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64WallID = 1000LL;
            a.m_pMultipleWall = Filled<MultipleWall>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1063);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64WallID, a.m_i64WallID);
            // Checks that the copy has its own record: a copied pointer would satisfy a comparison
            // of the contents, but both events would then hold the same address and this fails.
            EXPECT_OWNED_COPY(a, p, m_pMultipleWall);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pMultipleWall, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pMultipleWall), SizeOf(*c.m_pMultipleWall));
        });
}

// Deleting needs no record, just the ID, so copying comes down to plain members and no third
// callback is passed.
void Check1064() {
    using E = VideoWallDelMultipleWallEvent;
    kelvotest::CheckMadeByCode<E>(1064, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64WallID, -1);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64WallID = 1000LL;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1064);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64WallID, a.m_i64WallID);
        });
}

// The record is the only payload checked; no separate wall ID stands beside it as in the add
// event. The record has an id member of its own, which Filled sets to 9.
void Check1065() {
    using E = VideoWallModifyMultipleWallEvent;
    kelvotest::CheckMadeByCode<E>(1065, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        // Null by default, so a modify event made by the factory has nothing to apply until the
        // sender attaches a record.
        EXPECT_EQ(e.m_pMultipleWall, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_pMultipleWall = Filled<MultipleWall>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1065);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_OWNED_COPY(a, p, m_pMultipleWall);
        },
        [](const E& b, const E& c) {
            // Stops this callback alone when the record is missing, since an assertion inside a
            // lambda returns from the lambda and not from the function around it.
            ASSERT_NE(b.m_pMultipleWall, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pMultipleWall), SizeOf(*c.m_pMultipleWall));
        });
}

// The counterpart of CheckEnableEvent for composed walls: the same switch, but keyed by wall ID,
// which is why the shared template with its device and layout fields can't be used.
void Check1066() {
    using E = VideoWallEnableMultipleWallEvent;
    kelvotest::CheckMadeByCode<E>(1066, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64WallID, -1);
        EXPECT_EQ(e.m_bEnable, false);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64WallID = 1000LL;
            // The default was checked as false, so the source now holds true, and a copy that left
            // the member at its initial value would be caught.
            a.m_bEnable = !a.m_bEnable;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1066);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64WallID, a.m_i64WallID);
            EXPECT_EQ(p.m_bEnable, a.m_bEnable);
        });
}

// Device and layout go in with the request and the list of scenes hangs on the same event, so all
// three have to be in a copy.
void Check1068() {
    using E = VideoWallGetSceneEvent;
    kelvotest::CheckMadeByCode<E>(1068, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_iLayoutID, -1);
        // The list is absent until somebody attaches it; null here means "no answer yet" can be
        // told apart from an answer with zero scenes.
        EXPECT_EQ(e.m_pSceneList, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_iLayoutID = 101;
            a.m_pSceneList = FilledList<SchemeScene>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1068);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iLayoutID, a.m_iLayoutID);
            // The two lists must have different addresses and equal lengths, 3 against 3 with the
            // sample made by FilledList.
            EXPECT_OWNED_COPY(a, p, m_pSceneList);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pSceneList, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pSceneList), SizeOf(*c.m_pSceneList));
        });
}

// The first event here that addresses its target by an output name instead of a layout ID. The
// name is a string member and copies by itself; the list of modes behind the pointer needs a copy
// of its own.
void Check1069() {
    using E = VideoWallGetSplitCapEvent;
    kelvotest::CheckMadeByCode<E>(1069, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        // Text fields begin empty, which plays the part that -1 plays for the IDs: nothing has
        // been filled in yet.
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_pSplitModes, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            // Three zeros. The numbers mean nothing as split modes; the check is about the list
            // being duplicated at full length.
            a.m_pSplitModes = FilledList<int32_t>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1069);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_OWNED_COPY(a, p, m_pSplitModes);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pSplitModes, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pSplitModes), SizeOf(*c.m_pSplitModes));
        });
}

// Here the mode is one plain number in the event, not a list, so nothing has to be allocated or
// freed.
void Check1070() {
    using E = VideoWallSetSplitModeEvent;
    kelvotest::CheckMadeByCode<E>(1070, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        // The mode starts at 0 and not at -1 like the IDs, so the default alone does not tell
        // whether a sender chose it.
        EXPECT_EQ(e.m_iSplitMode, 0);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            // 102 follows the numbering of the samples, being the third field. It is not meant as
            // a mode that a device would accept.
            a.m_iSplitMode = 102;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1070);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iSplitMode, a.m_iSplitMode);
        });
}

// Carries three owned lists at once. Each is a separate allocation that the copy must repeat and
// the destructor must free, so a list added to this class has to be added to both, and to all
// three callbacks here.
void Check1071() {
    using E = VideoWallOpenWindowsEvent;
    kelvotest::CheckMadeByCode<E>(1071, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        // All three pointers are checked one by one, because a raw pointer left without an initial
        // value would hold an arbitrary address, not null.
        EXPECT_EQ(e.m_pWindowParams, nullptr);
        EXPECT_EQ(e.m_pWindowRects, nullptr);
        EXPECT_EQ(e.m_pWindows, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            // The three lists have the same length of 3, so the comparisons establish that each
            // one is present and complete, list by list.
            a.m_pWindowParams = FilledList<int32_t>();
            a.m_pWindowRects = FilledList<WindowRect>();
            a.m_pWindows = FilledList<SchemeWindow>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1071);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            // These run in order and stop at the first null list: if the parameters were missing,
            // the rectangles and windows would not be looked at in this callback.
            EXPECT_OWNED_COPY(a, p, m_pWindowParams);
            EXPECT_OWNED_COPY(a, p, m_pWindowRects);
            EXPECT_OWNED_COPY(a, p, m_pWindows);
        },
        [](const E& b, const E& c) {
            // Each dereference has its own assertion directly before it, as one list being there
            // says nothing about the next.
            ASSERT_NE(b.m_pWindowParams, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pWindowParams), SizeOf(*c.m_pWindowParams));
            ASSERT_NE(b.m_pWindowRects, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pWindowRects), SizeOf(*c.m_pWindowRects));
            ASSERT_NE(b.m_pWindows, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pWindows), SizeOf(*c.m_pWindows));
        });
}

// Serves closing a window (1072) and clearing a window's tour (1077). Both name a window by
// device, output and number, and need no further data.
template <class E, int kCode>
void CheckWindowEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        // The window number starts at -1, so that window 0 stays usable as a real number.
        EXPECT_EQ(e.m_iWindow, -1);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iWindow = 102;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iWindow, a.m_iWindow);
        });
}

// Moving takes two owned rectangles, so the class has two pointers of the same type to keep apart
// and to free separately.
void Check1073() {
    using E = VideoWallMoveWindowEvent;
    kelvotest::CheckMadeByCode<E>(1073, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_iWindow, -1);
        // Both rectangles are null in a fresh event. A later test covers the case where one of
        // them stays null while the other is set.
        EXPECT_EQ(e.m_pRect, nullptr);
        EXPECT_EQ(e.m_pNewRect, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iWindow = 102;
            // Two calls give two allocations. Storing one pointer in both fields would let the
            // event delete the same rectangle twice when it is destroyed.
            a.m_pRect = Filled<WindowRect>();
            a.m_pNewRect = Filled<WindowRect>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1073);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iWindow, a.m_iWindow);
            // Each rectangle is compared with the same field of the source: present, and at an
            // address other than the source's.
            EXPECT_OWNED_COPY(a, p, m_pRect);
            EXPECT_OWNED_COPY(a, p, m_pNewRect);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pRect, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pRect), SizeOf(*c.m_pRect));
            // The new rectangle is asserted separately, since a copy constructor could duplicate
            // one pointer and leave out the other.
            ASSERT_NE(b.m_pNewRect, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pNewRect), SizeOf(*c.m_pNewRect));
        });
}

// Serves bringing a window to the top (1074) and sending it to the bottom (1075). Both carry the
// window number and an owned list of order pairs.
template <class E, int kCode>
void CheckWindowOrderEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_iWindow, -1);
        // The list is optional at construction: the event exists first with a null pointer and the
        // pairs are attached afterwards.
        EXPECT_EQ(e.m_pOrderList, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iWindow = 102;
            // Three default pairs. Their values are all alike, so the length is what distinguishes
            // a complete copy from a partial one.
            a.m_pOrderList = FilledList<WindowOrderPair>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iWindow, a.m_iWindow);
            EXPECT_OWNED_COPY(a, p, m_pOrderList);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pOrderList, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pOrderList), SizeOf(*c.m_pOrderList));
        });
}

// Serves setting the source of a window (1076) and the notification about a window tour (1115),
// which share the same fields although one is a request and the other a report.
template <class E, int kCode>
void CheckWindowSourceEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_iWindow, -1);
        EXPECT_EQ(e.m_pSource, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iWindow = 102;
            // The source record has nested strings, so it is built by Filled and not assigned
            // field by field here; the event takes over the pointer.
            a.m_pSource = Filled<WindowSource>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iWindow, a.m_iWindow);
            // The source belongs to one event at a time: the copy must hold another record, or
            // destroying either event would leave the other with a dangling pointer.
            EXPECT_OWNED_COPY(a, p, m_pSource);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pSource, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pSource), SizeOf(*c.m_pSource));
        });
}

// Serves reading (1078) and writing (1079) a window's tour. Unlike the check for one source, the
// pointer here leads to a vector, so the comparison is by element count.
template <class E, int kCode>
void CheckWindowTourEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_iWindow, -1);
        EXPECT_EQ(e.m_pSources, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iWindow = 102;
            // Three default sources and not one, so that a copy which kept just the first entry
            // would give 1 against 3.
            a.m_pSources = FilledList<WindowSource>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iWindow, a.m_iWindow);
            EXPECT_OWNED_COPY(a, p, m_pSources);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pSources, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pSources), SizeOf(*c.m_pSources));
        });
}

// The tour switch of one window. CheckEnableEvent does not fit, because the target here is an
// output and a window number and not a layout.
void Check1080() {
    using E = VideoWallEnableWindowTourEvent;
    kelvotest::CheckMadeByCode<E>(1080, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_iWindow, -1);
        EXPECT_EQ(e.m_bEnable, false);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iWindow = 102;
            // Turns the default false into true; the window number next to it already differs from
            // its default of -1.
            a.m_bEnable = !a.m_bEnable;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1080);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iWindow, a.m_iWindow);
            EXPECT_EQ(p.m_bEnable, a.m_bEnable);
        });
}

// Has the same addressing fields as the event that enables a window tour, but its flag reports a
// state and does not ask for one. The member has another name, so the two need separate checks.
void Check1081() {
    using E = VideoWallQueryWindowTourStatusEvent;
    kelvotest::CheckMadeByCode<E>(1081, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_iWindow, -1);
        // Reads as "not running" until an answer is filled in, so the result code has to be looked
        // at before the flag is believed.
        EXPECT_EQ(e.m_bRunning, false);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iWindow = 102;
            a.m_bRunning = !a.m_bRunning;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1081);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iWindow, a.m_iWindow);
            EXPECT_EQ(p.m_bRunning, a.m_bRunning);
        });
}

// Returns names, so the owned list holds strings, and copying the vector copies their text along
// with it.
void Check1084() {
    using E = VideoWallGetSchemeNamesEvent;
    kelvotest::CheckMadeByCode<E>(1084, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_iLayoutID, -1);
        EXPECT_EQ(e.m_pNames, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_iLayoutID = 101;
            // Uses the string specialisation, with "A", "B" and "A": the repeated name is there to
            // be counted, and the copy must come out with 3 entries as well.
            a.m_pNames = FilledList<std::string>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1084);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iLayoutID, a.m_iLayoutID);
            EXPECT_OWNED_COPY(a, p, m_pNames);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pNames, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pNames), SizeOf(*c.m_pNames));
        });
}

// The answer is a name and a flag held directly in the event, so no allocation has to be managed
// here.
void Check1085() {
    using E = VideoWallGetCurrentSchemeEvent;
    kelvotest::CheckMadeByCode<E>(1085, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_iLayoutID, -1);
        // An empty name is the starting state, and the tour flag beside it starts false; the
        // samples "text2" and true differ from both.
        EXPECT_TRUE(e.m_strScheme.empty());
        EXPECT_EQ(e.m_bTourRunning, false);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_iLayoutID = 101;
            a.m_strScheme = "text2";
            a.m_bTourRunning = !a.m_bTourRunning;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1085);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iLayoutID, a.m_iLayoutID);
            EXPECT_EQ(p.m_strScheme, a.m_strScheme);
            EXPECT_EQ(p.m_bTourRunning, a.m_bTourRunning);
        });
}

// Serves four events that carry a scheme name for a layout: load (1086), save (1087), delete
// (1089) and the notification about a scheme tour (1116).
template <class E, int kCode>
void CheckSchemeNameEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_iLayoutID, -1);
        EXPECT_TRUE(e.m_strScheme.empty());
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_iLayoutID = 101;
            // "text2" because the name is the third field, after device and layout.
            a.m_strScheme = "text2";
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iLayoutID, a.m_iLayoutID);
            EXPECT_EQ(p.m_strScheme, a.m_strScheme);
        });
}

// Renaming needs the old and the new name, two strings of the same type in one event, so an
// exchange of the two is the mistake to look for.
void Check1088() {
    using E = VideoWallRenameSchemeEvent;
    kelvotest::CheckMadeByCode<E>(1088, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_iLayoutID, -1);
        EXPECT_TRUE(e.m_strScheme.empty());
        EXPECT_TRUE(e.m_strNewScheme.empty());
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_iLayoutID = 101;
            a.m_strScheme = "text2";
            // The names differ, "text2" for the old and "text3" for the new. A copy that exchanged
            // them would fail both of the string comparisons below.
            a.m_strNewScheme = "text3";
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1088);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iLayoutID, a.m_iLayoutID);
            EXPECT_EQ(p.m_strScheme, a.m_strScheme);
            EXPECT_EQ(p.m_strNewScheme, a.m_strNewScheme);
        });
}

// Serves reading (1090) and writing (1091) a scheme tour, which consists of an interval and the
// owned list of scheme names.
template <class E, int kCode>
void CheckSchemeTourEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_iLayoutID, -1);
        // The interval starts at 0, in contrast to the -1 of the IDs above it.
        EXPECT_EQ(e.m_iInterval, 0);
        EXPECT_EQ(e.m_pNames, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_iLayoutID = 101;
            a.m_iInterval = 102;
            // The order and repetition of names is given by the sample list; what the check
            // compares is that the copy has all 3 entries in a vector of its own.
            a.m_pNames = FilledList<std::string>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iLayoutID, a.m_iLayoutID);
            EXPECT_EQ(p.m_iInterval, a.m_iInterval);
            EXPECT_OWNED_COPY(a, p, m_pNames);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pNames, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pNames), SizeOf(*c.m_pNames));
        });
}

// Serves reading (1093) and writing (1094) the work mode of a window, with the mode as a plain
// number in the event for both directions.
template <class E, int kCode>
void CheckWorkModeEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_iWindow, -1);
        EXPECT_EQ(e.m_iWorkMode, 0);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iWindow = 102;
            // Fourth field, so 103; with 102 in the window number, a copy that mixed up these two
            // integers gives a visible mismatch.
            a.m_iWorkMode = 103;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iWindow, a.m_iWindow);
            EXPECT_EQ(p.m_iWorkMode, a.m_iWorkMode);
        });
}

// Maps a window to a replay ID. This is the one replay event here that still carries an output and
// a window; the replay checks after it use the device and the replay ID.
void Check1095() {
    using E = VideoWallGetReplayInstanceEvent;
    kelvotest::CheckMadeByCode<E>(1095, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_iWindow, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iWindow = 102;
            // The second 64-bit number in the event. 1003 against 1000 for the device keeps the
            // two IDs distinguishable after copying.
            a.m_i64ReplayID = 1003LL;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1095);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iWindow, a.m_iWindow);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
        });
}

// Opening needs a description of what to play, held as an owned record next to the replay ID.
void Check1096() {
    using E = VideoWallOpenReplayEvent;
    kelvotest::CheckMadeByCode<E>(1096, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
        // No source is attached by default, so the handler of an event made by the factory can
        // meet a null pointer here.
        EXPECT_EQ(e.m_pReplaySource, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_i64ReplayID = 1001LL;
            a.m_pReplaySource = Filled<ReplaySource>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1096);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
            // The record counts as one element on both sides, so what this adds is that the copy
            // has a record and that it is not the source's.
            EXPECT_OWNED_COPY(a, p, m_pReplaySource);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pReplaySource, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pReplaySource), SizeOf(*c.m_pReplaySource));
        });
}

// Serves closing (1097), starting (1099), stopping (1100), pausing (1101) and resuming (1102) a
// replay. They differ in class and code alone, as far as the fields checked here go.
template <class E, int kCode>
void CheckReplayInstanceEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            // 1001 since the replay ID follows the device ID directly in these events, while
            // Check1095 has it in fourth place and uses 1003.
            a.m_i64ReplayID = 1001LL;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
        });
}

// Shares the two IDs with the control events above and adds an owned list, so it needs the third
// callback and can't use their template.
void Check1098() {
    using E = VideoWallGetReplayListEvent;
    kelvotest::CheckMadeByCode<E>(1098, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
        EXPECT_EQ(e.m_pReplayList, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_i64ReplayID = 1001LL;
            // Three default entries, attached to the source and owned by it; the copies must each
            // allocate their own vector.
            a.m_pReplayList = FilledList<ReplayListEntry>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1098);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
            EXPECT_OWNED_COPY(a, p, m_pReplayList);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pReplayList, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pReplayList), SizeOf(*c.m_pReplayList));
        });
}

// The position is a third 64-bit number beside two IDs of the same width, so the compiler would
// not complain if a copy assigned one to another.
void Check1103() {
    using E = VideoWallSeekReplayEvent;
    kelvotest::CheckMadeByCode<E>(1103, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
        // Starts at 0, not -1: an event left unfilled therefore holds a position that can't be
        // told from a deliberate 0.
        EXPECT_EQ(e.m_i64Position, 0);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_i64ReplayID = 1001LL;
            // With 1000, 1001 and 1002 in the three fields, any exchange between them shows in the
            // comparisons below.
            a.m_i64Position = 1002LL;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1103);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
            EXPECT_EQ(p.m_i64Position, a.m_i64Position);
        });
}

// The flag is the only thing that sets this event apart from the plain control events, and its
// default is true.
void Check1104() {
    using E = VideoWallStepReplayEvent;
    kelvotest::CheckMadeByCode<E>(1104, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
        EXPECT_EQ(e.m_bStepFlag, true);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_i64ReplayID = 1001LL;
            // Becomes false here. Assigning true would have left the default in place and let a
            // copy that forgot the field go unnoticed.
            a.m_bStepFlag = !a.m_bStepFlag;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1104);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
            EXPECT_EQ(p.m_bStepFlag, a.m_bStepFlag);
        });
}

// Built like the seek event, but the third number is an answer and not a target. The member names
// differ, so the checks are kept apart.
void Check1105() {
    using E = VideoWallGetReplayTimeEvent;
    kelvotest::CheckMadeByCode<E>(1105, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
        EXPECT_EQ(e.m_i64PlayTime, 0);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_i64ReplayID = 1001LL;
            // Nonzero, because 0 is the default and would not prove that the value travelled with
            // the copy.
            a.m_i64PlayTime = 1002LL;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1105);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
            EXPECT_EQ(p.m_i64PlayTime, a.m_i64PlayTime);
        });
}

// The status is a smaller integer than the IDs beside it and begins at 0; the sample is 102 as it
// is the third field.
void Check1106() {
    using E = VideoWallGetReplayStatusEvent;
    kelvotest::CheckMadeByCode<E>(1106, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
        EXPECT_EQ(e.m_iReplayStatus, 0);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_i64ReplayID = 1001LL;
            a.m_iReplayStatus = 102;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1106);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
            EXPECT_EQ(p.m_iReplayStatus, a.m_iReplayStatus);
        });
}

// Serves reading (1107) and setting (1108) the speed. The only check here with a floating-point
// field.
template <class E, int kCode>
void CheckReplaySpeedEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
        // A fresh event holds 1, not 0, so forgetting to fill the speed does not amount to asking
        // for a standstill.
        EXPECT_FLOAT_EQ(e.m_fSpeed, 1.0f);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_i64ReplayID = 1001LL;
            // Differs from the default of 1, and 2.5 has an exact binary representation.
            a.m_fSpeed = 2.5f;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
            // Exact equality is right for a copy, which involves no arithmetic that could round;
            // the tolerant comparison is used for the default above.
            EXPECT_EQ(p.m_fSpeed, a.m_fSpeed);
        });
}

// Serves reading (1109) and setting (1110) the volume, with an integer where the speed events have
// a float.
template <class E, int kCode>
void CheckReplayVolumeEvent() {
    kelvotest::CheckMadeByCode<E>(kCode, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_i64ReplayID, -1);
        // Zero is the starting volume, so it is also what a request carries when nobody filled the
        // field.
        EXPECT_EQ(e.m_iVolume, 0);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_i64ReplayID = 1001LL;
            a.m_iVolume = 102;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, kCode);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_i64ReplayID, a.m_i64ReplayID);
            EXPECT_EQ(p.m_iVolume, a.m_iVolume);
        });
}

// Applies to a device as a whole: neither an output name nor a layout is checked, just the device
// and the switch.
void Check1111() {
    using E = VideoWallDisplayOutputScreenEvent;
    kelvotest::CheckMadeByCode<E>(1111, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_EQ(e.m_bDisplay, false);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_bDisplay = !a.m_bDisplay;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1111);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_bDisplay, a.m_bDisplay);
        });
}

// Mixes two integers, a string and a flag, so it shows the numbering of the samples well: the
// device gets 1000, then come 101, "text2" and 103, and the flag is turned round.
void Check1112() {
    using E = VideoWallControlPowerEvent;
    kelvotest::CheckMadeByCode<E>(1112, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        // The two integer parameters start at -1, the text between them starts empty and the flag
        // starts false.
        EXPECT_EQ(e.m_iPowerParam1, -1);
        EXPECT_TRUE(e.m_strPowerParam.empty());
        EXPECT_EQ(e.m_iPowerParam2, -1);
        EXPECT_EQ(e.m_bPowerFlag, false);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_iPowerParam1 = 101;
            a.m_strPowerParam = "text2";
            // 103, two more than the first parameter, so the two integers of the same type can't
            // stand in for each other in a copy.
            a.m_iPowerParam2 = 103;
            a.m_bPowerFlag = !a.m_bPowerFlag;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1112);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_iPowerParam1, a.m_iPowerParam1);
            EXPECT_EQ(p.m_strPowerParam, a.m_strPowerParam);
            EXPECT_EQ(p.m_iPowerParam2, a.m_iPowerParam2);
            EXPECT_EQ(p.m_bPowerFlag, a.m_bPowerFlag);
        });
}

// The query names a device and an output, and the answer hangs on the event as an owned list of
// audio states.
void Check1113() {
    using E = VideoWallQueryAudioStatusEvent;
    kelvotest::CheckMadeByCode<E>(1113, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        EXPECT_EQ(e.m_pAudioList, nullptr);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            // Attached after the defaults were checked; the copy must have a list with as many
            // entries at another address.
            a.m_pAudioList = FilledList<AudioStatus>();
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1113);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_OWNED_COPY(a, p, m_pAudioList);
        },
        [](const E& b, const E& c) {
            ASSERT_NE(b.m_pAudioList, nullptr);
            EXPECT_EQ(SizeOf(*b.m_pAudioList), SizeOf(*c.m_pAudioList));
        });
}

// An integer parameter and a switch beside the device and the output. All of it lies directly in
// the event, so member-wise copying is enough.
void Check1114() {
    using E = VideoWallEnableAudioEvent;
    kelvotest::CheckMadeByCode<E>(1114, [](const E& e) {
        EXPECT_EQ(e.m_i64Time, 0);
        EXPECT_EQ(e.m_i64DeviceID, -1);
        EXPECT_TRUE(e.m_strOutput.empty());
        // The parameter starts at -1 like an ID, so 0 can serve as a real value.
        EXPECT_EQ(e.m_iAudioParam, -1);
        EXPECT_EQ(e.m_bEnable, false);
    });
    kelvotest::CheckEventCopies<E>(
        [](E& a) {
            a.m_uSequence = 77;
            a.m_iResult = 0;
            a.m_i64DeviceID = 1000LL;
            a.m_strOutput = "text1";
            a.m_iAudioParam = 102;
            a.m_bEnable = !a.m_bEnable;
        },
        [](const E& p, const E& a) {
            EXPECT_EQ(p.m_iCode, 1114);
            EXPECT_EQ(p.m_uSequence, 77u);
            EXPECT_EQ(p.m_iResult, 0);
            EXPECT_EQ(p.m_i64DeviceID, a.m_i64DeviceID);
            EXPECT_EQ(p.m_strOutput, a.m_strOutput);
            EXPECT_EQ(p.m_iAudioParam, a.m_iAudioParam);
            EXPECT_EQ(p.m_bEnable, a.m_bEnable);
        });
}

// One row per event code. The constant on the left names the test case, while the number that the
// factory is asked for stands in the check on the right, either as a template argument or inside
// the function, so both have to be changed together. Events with the same fields share a template
// with their own class and code.
const Row kRows[] = {
    {EventCode::VideoWallLoadAllWall, &CheckWholeFileEvent<VideoWallLoadAllWallEvent, 1055>},
    {EventCode::VideoWallSaveAllWall, &CheckWholeFileEvent<VideoWallSaveAllWallEvent, 1056>},
    {EventCode::VideoWallUpdateSingleWall, &Check1057},
    {EventCode::VideoWallQuerySingleWallStatus, &Check1058},
    {EventCode::VideoWallAddSingleWall, &Check1059},
    {EventCode::VideoWallDelSingleWall, &CheckWallIdEvent<VideoWallDelSingleWallEvent, 1060>},
    {EventCode::VideoWallModifySingleWall, &Check1061},
    {EventCode::VideoWallEnableSingleWall, &CheckEnableEvent<VideoWallEnableSingleWallEvent, 1062>},
    {EventCode::VideoWallAddMultipleWall, &Check1063},
    {EventCode::VideoWallDelMultipleWall, &Check1064},
    {EventCode::VideoWallModifyMultipleWall, &Check1065},
    {EventCode::VideoWallEnableMultipleWall, &Check1066},
    {EventCode::VideoWallClearScene, &CheckWallIdEvent<VideoWallClearSceneEvent, 1067>},
    {EventCode::VideoWallGetScene, &Check1068},
    {EventCode::VideoWallGetSplitCap, &Check1069},
    {EventCode::VideoWallSetSplitMode, &Check1070},
    {EventCode::VideoWallOpenWindows, &Check1071},
    {EventCode::VideoWallCloseWindow, &CheckWindowEvent<VideoWallCloseWindowEvent, 1072>},
    {EventCode::VideoWallMoveWindow, &Check1073},
    {EventCode::VideoWallSetWindowTop, &CheckWindowOrderEvent<VideoWallSetWindowTopEvent, 1074>},
    {EventCode::VideoWallSetWindowBottom, &CheckWindowOrderEvent<VideoWallSetWindowBottomEvent, 1075>},
    {EventCode::VideoWallSetWindowSource, &CheckWindowSourceEvent<VideoWallSetWindowSourceEvent, 1076>},
    {EventCode::VideoWallClearWindowTour, &CheckWindowEvent<VideoWallClearWindowTourEvent, 1077>},
    {EventCode::VideoWallGetWindowTour, &CheckWindowTourEvent<VideoWallGetWindowTourEvent, 1078>},
    {EventCode::VideoWallSetWindowTour, &CheckWindowTourEvent<VideoWallSetWindowTourEvent, 1079>},
    {EventCode::VideoWallEnableWindowTour, &Check1080},
    {EventCode::VideoWallQueryWindowTourStatus, &Check1081},
    {EventCode::VideoWallLoadAllScheme, &CheckWholeFileEvent<VideoWallLoadAllSchemeEvent, 1082>},
    {EventCode::VideoWallSaveAllScheme, &CheckWholeFileEvent<VideoWallSaveAllSchemeEvent, 1083>},
    {EventCode::VideoWallGetSchemeNames, &Check1084},
    {EventCode::VideoWallGetCurrentScheme, &Check1085},
    {EventCode::VideoWallLoadScheme, &CheckSchemeNameEvent<VideoWallLoadSchemeEvent, 1086>},
    {EventCode::VideoWallSaveScheme, &CheckSchemeNameEvent<VideoWallSaveSchemeEvent, 1087>},
    {EventCode::VideoWallRenameScheme, &Check1088},
    {EventCode::VideoWallDelScheme, &CheckSchemeNameEvent<VideoWallDelSchemeEvent, 1089>},
    {EventCode::VideoWallGetSchemeTour, &CheckSchemeTourEvent<VideoWallGetSchemeTourEvent, 1090>},
    {EventCode::VideoWallSetSchemeTour, &CheckSchemeTourEvent<VideoWallSetSchemeTourEvent, 1091>},
    {EventCode::VideoWallEnableSchemeTour, &CheckEnableEvent<VideoWallEnableSchemeTourEvent, 1092>},
    {EventCode::VideoWallGetWindowWorkMode, &CheckWorkModeEvent<VideoWallGetWindowWorkModeEvent, 1093>},
    {EventCode::VideoWallSetWindowWorkMode, &CheckWorkModeEvent<VideoWallSetWindowWorkModeEvent, 1094>},
    {EventCode::VideoWallGetReplayInstance, &Check1095},
    {EventCode::VideoWallOpenReplay, &Check1096},
    {EventCode::VideoWallCloseReplay, &CheckReplayInstanceEvent<VideoWallCloseReplayEvent, 1097>},
    {EventCode::VideoWallGetReplayList, &Check1098},
    {EventCode::VideoWallStartReplay, &CheckReplayInstanceEvent<VideoWallStartReplayEvent, 1099>},
    {EventCode::VideoWallStopReplay, &CheckReplayInstanceEvent<VideoWallStopReplayEvent, 1100>},
    {EventCode::VideoWallPauseReplay, &CheckReplayInstanceEvent<VideoWallPauseReplayEvent, 1101>},
    {EventCode::VideoWallResumeReplay, &CheckReplayInstanceEvent<VideoWallResumeReplayEvent, 1102>},
    {EventCode::VideoWallSeekReplay, &Check1103},
    {EventCode::VideoWallStepReplay, &Check1104},
    {EventCode::VideoWallGetReplayTime, &Check1105},
    {EventCode::VideoWallGetReplayStatus, &Check1106},
    {EventCode::VideoWallGetReplaySpeed, &CheckReplaySpeedEvent<VideoWallGetReplaySpeedEvent, 1107>},
    {EventCode::VideoWallSetReplaySpeed, &CheckReplaySpeedEvent<VideoWallSetReplaySpeedEvent, 1108>},
    {EventCode::VideoWallGetReplayVolume, &CheckReplayVolumeEvent<VideoWallGetReplayVolumeEvent, 1109>},
    {EventCode::VideoWallSetReplayVolume, &CheckReplayVolumeEvent<VideoWallSetReplayVolumeEvent, 1110>},
    {EventCode::VideoWallDisplayOutputScreen, &Check1111},
    {EventCode::VideoWallControlPower, &Check1112},
    {EventCode::VideoWallQueryAudioStatus, &Check1113},
    {EventCode::VideoWallEnableAudio, &Check1114},
    {EventCode::VideoWallNotifyWindowTour, &CheckWindowSourceEvent<VideoWallNotifyWindowTourEvent, 1115>},
    {EventCode::VideoWallNotifySchemeTour, &CheckSchemeNameEvent<VideoWallNotifySchemeTourEvent, 1116>},
};

// Has no state of its own: each case receives a Row, and the check in that row builds the events
// it needs.
class VideoWallEventsTest : public ::testing::TestWithParam<Row> {};

// One failing check marks just its own case, so a class that lost a field in its copy is reported
// by code while the others still run.
TEST_P(VideoWallEventsTest, DefaultsAndDeepCopies) { GetParam().pfnCheck(); }

INSTANTIATE_TEST_SUITE_P(AllCodes, VideoWallEventsTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // Gives names such as Code1055. Names within an instantiation must be
                             // unique, which holds as long as no code stands in two rows.
                             return "Code" + std::to_string(info.param.iCode);
                         });

// Guards the table itself: a row that is missing, repeated or out of place would otherwise merely
// change which cases run.
TEST(VideoWallEventsFactoryTest, EveryCodeOfTheBlockHasOneRowInOrder) {
    // An assertion, not an expectation, because the loop below indexes 62 rows and must not run on
    // a shorter table. A new code needs this number and the loop bound raised as well.
    ASSERT_EQ(sizeof kRows / sizeof kRows[0], 62u);
    // Row 0 must be 1055 and row 61 must be 1055 + 61 = 1116. The left side comes from the named
    // constants, so this also pins their numeric values.
    for (size_t i = 0; i < 62; ++i) EXPECT_EQ(kRows[i].iCode, static_cast<int>(1055 + i));
}

// Covers what the checks above leave out, as they fill both rectangles: copying must accept a null
// pointer without dereferencing it and without inventing a record.
TEST(VideoWallEventsFactoryTest, ANullOptionalRecordStaysNullThroughCopies) {
    VideoWallMoveWindowEvent a;
    // Only the new rectangle is set; the other one keeps the null it was constructed with. The
    // event deletes this record later, so the test does not.
    a.m_pNewRect = new WindowRect{5, 6, 7, 8};
    VideoWallMoveWindowEvent b(a);
    EXPECT_EQ(b.m_pRect, nullptr);
    ASSERT_NE(b.m_pNewRect, nullptr);
    // 8 is the last of the four values, which shows that the content was copied and not just a
    // fresh rectangle allocated.
    EXPECT_EQ(b.m_pNewRect->bottom, 8);
    a = VideoWallMoveWindowEvent();  // assigning an empty event frees the old record
    EXPECT_EQ(a.m_pNewRect, nullptr);
    // Read after the source's record is gone: b still gives 5 because its rectangle is a separate
    // one. With a shared pointer this line would read freed memory.
    EXPECT_EQ(b.m_pNewRect->left, 5);
}

}  // namespace
