// The base library's single-threaded pieces: bounded strings, Base64, time, references, the logger.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ozl/ozl.h"

namespace {

// Both functions get the same cases, so they must agree on result and text. The buffer is filled
// with X first, which makes the byte just behind the stated size a guard: it must still be X
// afterwards.
TEST(DStrTest, BoundedFunctionsStopAtTheEdgeOfTheBuffer) {
    struct Case {
        // The size includes the terminating zero: "exact" needs 6 to fit whole, and with 5 it is
        // cut to "exac".
        size_t uSize;
        const char* pszIn;
        const char* pszOut;
        // The count of characters really stored, not the length that was wanted as with the
        // standard snprintf: "exact" into 5 gives 4.
        int iRet;
    };
    const Case cases[] = {
        {8, "short", "short", 5}, {6, "exact", "exact", 5}, {5, "exact", "exac", 4},
        {1, "anything", "", 0},   {4, "", "", 0},
    };
    for (const Case& c : cases) {
        // Must stay longer than the largest uSize in the table, since szBuf[uSize] is read as the
        // guard byte.
        char szBuf[16];
        std::memset(szBuf, 'X', sizeof(szBuf));
        EXPECT_EQ(ozl::DStr::sprintf_x(szBuf, c.uSize, "%s", c.pszIn), c.iRet) << c.pszIn;
        EXPECT_STREQ(szBuf, c.pszOut);
        EXPECT_EQ(szBuf[c.uSize], 'X') << "wrote past the size";
        // Refilled so that strcpy_x cannot pass on the text sprintf_x left behind.
        std::memset(szBuf, 'X', sizeof(szBuf));
        EXPECT_EQ(ozl::DStr::strcpy_x(szBuf, c.uSize, c.pszIn), c.iRet);
        EXPECT_STREQ(szBuf, c.pszOut);
        EXPECT_EQ(szBuf[c.uSize], 'X');
    }
    char szCat[8] = "abc";
    // Three characters are there and the zero needs one of the eight bytes, so four of "defgh"
    // fit. The result is the whole new length, 3 + 4 = 7.
    EXPECT_EQ(ozl::DStr::strcat_x(szCat, sizeof(szCat), "defgh"), 7);
    EXPECT_STREQ(szCat, "abcdefg");
    // A full target takes nothing more, and its unchanged length is still reported.
    EXPECT_EQ(ozl::DStr::strcat_x(szCat, sizeof(szCat), "more"), 7);
    // A null target or a size of zero gives -1, which sets it apart from the 0 of a text cut down
    // to nothing.
    EXPECT_EQ(ozl::DStr::sprintf_x(nullptr, 4, "x"), -1);
    EXPECT_EQ(ozl::DStr::sprintf_x(szCat, 0, "x"), -1);
    // A formatted number longer than the buffer keeps its first size-1 characters.
    char szKey[8];
    // The full text would be 2 + 16 = 18 characters. The seven kept are "ab" and five padding
    // zeros, so the digits that tell one number from another are lost.
    EXPECT_EQ(ozl::DStr::sprintf_x(szKey, sizeof(szKey), "%s%016llX", "ab", 0x1234ULL), 7);
    EXPECT_STREQ(szKey, "ab00000");
}

TEST(DStrTest, ItoaAndMapKey) {
    char szBuf[32];
    // Written as a subtraction because 9223372036854775808 does not fit a long long. Its negation
    // does not fit either, so a conversion that first turns the number positive would fail here.
    EXPECT_STREQ(ozl::DStr::itoa(-9223372036854775807LL - 1, szBuf, sizeof(szBuf)), "-9223372036854775808");
    EXPECT_STREQ(ozl::DStr::itoa(255, szBuf, sizeof(szBuf), 16), "ff");
    EXPECT_STREQ(ozl::DStr::itoa(123456, szBuf, 4), "123");
    EXPECT_TRUE(ozl::DStr("abc") < ozl::DStr("abd"));
    // The cast gives the null a definite pointer type. A null text becomes an empty one.
    EXPECT_EQ(ozl::DStr(static_cast<const char*>(nullptr)).str(), "");
}

TEST(DBase64Test, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& v : vectors) {
        char szEnc[32];
        size_t uLen = std::strlen(v.first);
        EXPECT_EQ(
            ozl::DBase64::Encode(reinterpret_cast<const unsigned char*>(v.first), uLen, szEnc, sizeof(szEnc)),
            static_cast<int>(std::strlen(v.second)));
        EXPECT_STREQ(szEnc, v.second);
        // Left unfilled on purpose: the string comparison below holds only if Decode puts a zero
        // behind the decoded bytes.
        unsigned char szDec[32];
        EXPECT_EQ(ozl::DBase64::Decode(v.second, std::strlen(v.second), szDec, sizeof(szDec)),
                  static_cast<int>(uLen));
        EXPECT_STREQ(reinterpret_cast<char*>(szDec), v.first);
    }
}

TEST(DBase64Test, BadInputAndSmallTargetsGiveZero) {
    unsigned char szDec[16];
    // In turn: a length that is no multiple of four, data after padding, three padding signs, a
    // foreign character after a good first block, and padding in front.
    for (const char* pszBad : {"Zm9", "Zm=v", "Z===", "Zm9v!A==", "=Zm9"}) {
        std::memset(szDec, 'X', sizeof(szDec));
        // Empty text also decodes to 0, so a caller cannot tell bad input from empty input by the
        // result alone.
        EXPECT_EQ(ozl::DBase64::Decode(pszBad, std::strlen(pszBad), szDec, sizeof(szDec)), 0) << pszBad;
        EXPECT_EQ(szDec[0], 0) << "target is zero-filled";
    }
    // The result must leave room for the terminating zero.
    EXPECT_EQ(ozl::DBase64::Decode("Zm9v", 4, szDec, 3), 0);
    EXPECT_EQ(ozl::DBase64::Decode("Zm9v", 4, szDec, 4), 3);
    // Three bytes become four characters, and the zero makes five. Encode then gives nothing at
    // all, where the DStr functions would cut the text.
    char szEnc[4];
    EXPECT_EQ(ozl::DBase64::Encode(reinterpret_cast<const unsigned char*>("foo"), 3, szEnc, sizeof(szEnc)),
              0);
    EXPECT_STREQ(szEnc, "");
    // A zero byte and bytes above 0x7f show that lengths count here; the result is compared with
    // memcmp because a string comparison would stop at the first byte.
    const unsigned char bin[] = {0x00, 0xff, 0x10, 0x80};
    char szBin[16];
    ASSERT_EQ(ozl::DBase64::Encode(bin, sizeof(bin), szBin, sizeof(szBin)), 8);
    EXPECT_EQ(ozl::DBase64::Decode(szBin, 8, szDec, sizeof(szDec)), 4);
    EXPECT_EQ(std::memcmp(szDec, bin, 4), 0);
}

TEST(DTimeTest, FieldsRoundTripAndNormalise) {
    ozl::DTime t;
    EXPECT_EQ(t.m_nYear, 0);
    EXPECT_EQ(t.m_nDayOfWeek, 0);
    t.m_nYear = 2024;
    t.m_nMonth = 2;
    t.m_nDay = 30;  // no such day: comes back as 1 March (2024 is a leap year)
    t.m_nHour = 12;
    t.m_nMilliSecond = 250;
    // MakeTime turns the fields into one number and the constructor splits it again, which is what
    // brings an impossible date into range.
    ozl::DTime back(t.MakeTime());
    EXPECT_EQ(back.m_nMonth, 3);
    EXPECT_EQ(back.m_nDay, 1);
    EXPECT_EQ(back.m_nHour, 12);
    EXPECT_EQ(back.m_nMilliSecond, 250);
    EXPECT_EQ(back.m_nDayOfWeek, 5);  // a Friday

    int64_t i64Now = ozl::DTime::Now();
    ozl::DTime now(i64Now);
    EXPECT_GE(now.m_nYear, 2024);
    EXPECT_EQ(now.MakeTime(), i64Now);
}

TEST(DTimeTest, ManualClockDrivesNow) {
    // The clock is shared by the whole process, so UseReal must follow before the test ends or
    // later tests would see a standing time.
    ozl::DClock::UseManual(1000000);
    EXPECT_EQ(ozl::DTime::Now(), 1000000);
    ozl::DClock::Advance(1500);
    EXPECT_EQ(ozl::DTime::Now(), 1001500);
    ozl::DClock::UseReal();
    EXPECT_GT(ozl::DTime::Now(), 1700000000000LL);
}

// Counts living objects in an int owned by the test, which must outlive them because the
// destructor writes to it.
class Counted : public ozl::DRefObj {
public:
    explicit Counted(int* pAlive) : m_pAlive(pAlive) { ++*m_pAlive; }
    ~Counted() override { --*m_pAlive; }

private:
    int* m_pAlive;
};
class Derived : public Counted {
public:
    using Counted::Counted;
};

TEST(DRefTest, LastReferenceDeletesAndConvertsToBase) {
    int iAlive = 0;
    {
        ozl::DRef<Derived> d(new Derived(&iAlive));
        ozl::DRef<Counted> b = d;
        EXPECT_EQ(d->GetRefCount(), 2);
        d.Reset();
        // b still holds a reference, so giving up d must not delete the object.
        EXPECT_EQ(iAlive, 1);
        EXPECT_TRUE(b.Cast<Derived>());
    }
    EXPECT_EQ(iAlive, 0);
}

TEST(DMutexTest, ReentrantOnOneThread) {
    ozl::DMutex m;
    ozl::DMutexGuard g1(m);
    ozl::DMutexGuard g2(&m);
    // This third lock belongs to no guard and needs its own Unlock; the guards give back only the
    // two they took.
    EXPECT_TRUE(m.TryLock());
    m.Unlock();
    ozl::DAtomic a;
    EXPECT_EQ(a.Inc(), 1);
    a.Set(41);
    EXPECT_EQ(a.Inc(), 42);
    EXPECT_EQ(a.Read(), 42);
}

TEST(DPrintLogTest, SinkSeesEveryFieldAndQualifiedName) {
    std::vector<ozl::DLogLine> lines;
    ozl::DPrintLog::instance()->SetSink([&](const ozl::DLogLine& l) { lines.push_back(l); });
    ozl::DPrintLog::instance()->Log("a/b.cpp", 12, "KelvoLogic::X::Y", "", 6, "load_file %s failed.",
                                    "f.xml");
    OZL_LOG(2, "trace %d", 7);
    ozl::DPrintLog::instance()->SetSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].strFile, "a/b.cpp");
    EXPECT_EQ(lines[0].iLine, 12);
    EXPECT_EQ(lines[0].strFunction, "KelvoLogic::X::Y");
    EXPECT_EQ(lines[0].iLevel, 6);
    EXPECT_EQ(lines[0].strText, "load_file f.xml failed.");
    EXPECT_EQ(lines[1].strText, "trace 7");
    EXPECT_NE(lines[1].strFunction.find("_Test::TestBody"), std::string::npos) << lines[1].strFunction;
    EXPECT_EQ(lines[1].strFunction.find('('), std::string::npos);
    EXPECT_EQ(ozl::DPrintLog::FunctionName("int KelvoLogic::A<T>::F(int) const [with T = int]"),
              "KelvoLogic::A<T>::F");
    EXPECT_EQ(ozl::DPrintLog::FunctionName("static const char* ns::C::G(const char*)"), "ns::C::G");
    EXPECT_EQ(ozl::DPrintLog::FunctionName("virtual void (anonymous namespace)::T::TestBody()"),
              "{anonymous}::T::TestBody");
}

// Without a level set, stderr shows warnings and errors only, one line each, and a text's own newline
// never adds an empty line.
TEST(DPrintLogTest, StderrShowsWarningsAndUpOneLineEach) {
    ASSERT_EQ(ozl::DPrintLog::instance()->GetLevel(), ozl::LOG_WARN);
    testing::internal::CaptureStderr();
    ozl::DPrintLog::instance()->Log("src/A.cpp", 3, "N::F", "", 4, "Out Success!");
    ozl::DPrintLog::instance()->Log("src/A.cpp", 4, "N::F", "", 5, "===============strCfgPath %s\n", "/x/");
    ozl::DPrintLog::instance()->Log("src/A.cpp", 5, "N::F", "", 6, "Out Create file error!\r\n\n");
    ozl::DPrintLog::instance()->Log("src/A.cpp", 6, "N::F", "", 6, "two\nlines");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[5] A.cpp:4 N::F: ===============strCfgPath /x/\n"
              "[6] A.cpp:5 N::F: Out Create file error!\n"
              "[6] A.cpp:6 N::F: two\nlines\n");
}
TEST(DCharsetConvTest, ConvertsAndRejects) {
    ozl::DCharsetConv conv(1, 2);
    EXPECT_EQ(conv.SetCP(1, 5), 0);
    char szOut[16];
    EXPECT_EQ(conv.Conv("caf\xc3\xa9", 5, szOut, sizeof(szOut)), 5);
    EXPECT_STREQ(szOut, "caf\xc3\xa9");
    EXPECT_EQ(conv.Conv("too long text", 13, szOut, 4), -1);
    EXPECT_EQ(conv.SetCP(1, 99), -1);
    ozl::DCharsetConv gbk(3, 1);
    EXPECT_EQ(gbk.Conv("\xc4\xe3", 2, szOut, sizeof(szOut)), 3);  // one GBK character
}

}  // namespace
