/*
 * Checks the channel classes on their own, with neither device nor SDK: starting values, the
 * online gate on video-input states, cloning, and null texts. A table pairs each kind with its
 * type number and a factory, so the behaviour common to all kinds runs in one loop, while values
 * that belong to one kind are tested on objects made directly. Factories and Clone give new
 * objects that the caller must release, which is why their results go into Owned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Channels.h"
#include "DeviceTestSupport.h"

using namespace KelvoLogic;
using devicetest::Owned;

namespace {

struct ChannelKind {
    const char* pszName;
    int32_t iType;
    std::function<IChannel*(int32_t)> fnMake;
};

// The types are written as plain numbers, so renumbering a channel type makes the first test fail
// instead of passing unnoticed.
const std::vector<ChannelKind> kChannelKinds = {
    {"Unknown", 0, [](int32_t i) -> IChannel* { return new ChannelUnknown(i); }},
    {"VideoIn", 1, [](int32_t i) -> IChannel* { return new ChannelVideoIn(i); }},
    {"VideoOut", 2, [](int32_t i) -> IChannel* { return new ChannelVideoOut(i); }},
    {"AlarmIn", 3, [](int32_t i) -> IChannel* { return new ChannelAlarmIn(i); }},
    {"AlarmOut", 4, [](int32_t i) -> IChannel* { return new ChannelAlarmOut(i); }},
    {"Vth", 5, [](int32_t i) -> IChannel* { return new ChannelVth(i); }},
    {"Door", 6, [](int32_t i) -> IChannel* { return new ChannelDoor(i); }},
};

TEST(ChannelTest, EveryKindStartsWithItsTypeTheIndexAnEmptyNameAndOnline) {
    for (const ChannelKind& stKind : kChannelKinds) {
        SCOPED_TRACE(stKind.pszName);
        Owned<IChannel> pChannel(stKind.fnMake(17));
        EXPECT_EQ(pChannel->GetType(), stKind.iType);
        EXPECT_EQ(pChannel->GetIndex(), 17);
        EXPECT_STREQ(pChannel->GetName(), "");
        EXPECT_TRUE(pChannel->IsOnline());

        // A clone is the same kind and a separate object.
        pChannel->SetName("Gate");
        // Name and online flag are moved off their defaults before cloning; a Clone that merely
        // built a fresh channel would give an empty name and online.
        pChannel->SetOnline(false);
        Owned<IChannel> pClone(pChannel->Clone());
        ASSERT_TRUE(pClone);
        EXPECT_EQ(pClone->GetType(), stKind.iType);
        EXPECT_EQ(pClone->GetIndex(), 17);
        EXPECT_STREQ(pClone->GetName(), "Gate");
        EXPECT_FALSE(pClone->IsOnline());
        // Writing to the clone and reading the source shows that the two do not share their name
        // storage.
        pClone->SetName("Yard");
        EXPECT_STREQ(pChannel->GetName(), "Gate");
    }
}

TEST(ChannelTest, KindValuesStartAtTheirDefaults) {
    ChannelVideoIn videoIn(0);
    EXPECT_FALSE(videoIn.IsFlagA());
    EXPECT_FALSE(videoIn.IsFlagB());
    EXPECT_FALSE(videoIn.IsStateA());
    EXPECT_FALSE(videoIn.IsStateB());
    EXPECT_STREQ(videoIn.GetText(), "");
    EXPECT_EQ(videoIn.GetValue(), 0);
    ChannelVideoOut videoOut(0);
    EXPECT_EQ(videoOut.GetValueA(), 0);
    EXPECT_EQ(videoOut.GetValueB(), 0);
    ChannelAlarmOut alarmOut(0);
    EXPECT_FALSE(alarmOut.IsEnabled());
}

// The gate is in the getters, not in the stored values. Both states are set, read false while the
// channel is offline, and read true again once it is back online without being set anew.
TEST(ChannelTest, VideoInStatesReadTrueOnlyWhileOnline) {
    ChannelVideoIn channel(3);
    channel.SetStateA(true);
    channel.SetStateB(true);
    EXPECT_TRUE(channel.IsStateA());
    channel.SetOnline(false);
    EXPECT_FALSE(channel.IsStateA());
    EXPECT_FALSE(channel.IsStateB());
    // The flags are not gated.
    channel.SetFlagA(true);
    EXPECT_TRUE(channel.IsFlagA());
    channel.SetOnline(true);
    EXPECT_TRUE(channel.IsStateA());
    EXPECT_TRUE(channel.IsStateB());
}

TEST(ChannelTest, CloneCarriesEveryKindValue) {
    ChannelVideoIn videoIn(9);
    videoIn.SetFlagA(true);
    videoIn.SetFlagB(false);
    videoIn.SetText("rtsp://x");
    videoIn.SetValue(-4);
    videoIn.SetStateB(true);
    // The downcast relies on Clone returning the same kind as its source.
    Owned<IChannelVideoIn> pVideoIn(static_cast<IChannelVideoIn*>(videoIn.Clone()));
    EXPECT_TRUE(pVideoIn->IsFlagA());
    EXPECT_FALSE(pVideoIn->IsFlagB());
    EXPECT_STREQ(pVideoIn->GetText(), "rtsp://x");
    EXPECT_EQ(pVideoIn->GetValue(), -4);
    // State A was never set while B was, and the two flags differ as well, so a copy that mixed up
    // the members of a pair would show.
    EXPECT_FALSE(pVideoIn->IsStateA());
    EXPECT_TRUE(pVideoIn->IsStateB());
    pVideoIn->SetText("other");
    EXPECT_STREQ(videoIn.GetText(), "rtsp://x");

    ChannelVideoOut videoOut(1);
    // Two different numbers, for the same reason: equal ones would hide swapped values.
    videoOut.SetValueA(1920);
    videoOut.SetValueB(1080);
    Owned<IChannelVideoOut> pVideoOut(static_cast<IChannelVideoOut*>(videoOut.Clone()));
    EXPECT_EQ(pVideoOut->GetValueA(), 1920);
    EXPECT_EQ(pVideoOut->GetValueB(), 1080);

    ChannelAlarmOut alarmOut(2);
    alarmOut.SetEnabled(true);
    Owned<IChannelAlarmOut> pAlarmOut(static_cast<IChannelAlarmOut*>(alarmOut.Clone()));
    EXPECT_TRUE(pAlarmOut->IsEnabled());
    pAlarmOut->SetEnabled(false);
    EXPECT_TRUE(alarmOut.IsEnabled());
}

// Both texts are filled first, so the test tells a null that clears the text from a null that is
// ignored and leaves the old one.
TEST(ChannelTest, NullTextsAreTakenAsEmpty) {
    ChannelVideoIn channel(0);
    channel.SetName("Door");
    channel.SetText("text");
    channel.SetName(nullptr);
    channel.SetText(nullptr);
    EXPECT_STREQ(channel.GetName(), "");
    EXPECT_STREQ(channel.GetText(), "");
}

}  // namespace
