// The intercom settings file: defaults, a partial file, a round trip, a port that is not a number, a
// foreign root, a damaged file kept aside, a save that cannot replace the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "VideoTalkSettings.h"
#include "ozl/DPrintLog.h"

namespace {

using KelvoLogic::VideoTalkSettings;

// The singleton with its defaults again for each test.
class VideoTalkSettingsTest : public ::testing::Test {
protected:
    // The singleton outlives a test, so it is dropped before and after each one. Otherwise a port
    // loaded in one test would pass for a default in the next.
    void SetUp() override { VideoTalkSettings::DestroyInstance(); }
    void TearDown() override { VideoTalkSettings::DestroyInstance(); }
    // The instance is fetched anew on each call, because a reference kept across DestroyInstance
    // would dangle.
    static VideoTalkSettings& Settings() { return *VideoTalkSettings::Instance(); }
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // Load that follows.
    void Write(const std::string& strText) { std::ofstream(m_strPath, std::ios::trunc) << strText; }
    std::string Read() const {
        std::ifstream in(m_strPath);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    kelvotest::TempDir m_dir;
    // Its initializer calls m_dir, so it must stay declared after m_dir.
    std::string m_strPath = m_dir.File("VideoTalk.xml");
};

void ExpectDefaults(const VideoTalkSettings& s) {
    EXPECT_EQ(s.GetAddress(), "127.0.0.1");
    EXPECT_EQ(s.GetPort(), 12801);
    EXPECT_EQ(s.GetAudioPort(), 12851);
    EXPECT_EQ(s.GetVideoPort(), 12852);
    EXPECT_EQ(s.GetMaxRingTime(), 45);
    EXPECT_EQ(s.GetMaxTalkTime(), 300);
    EXPECT_EQ(s.GetCallSound(), "sound/VideoTalk/Call.wav");
    EXPECT_EQ(s.GetRingSound(), "sound/VideoTalk/Ring.wav");
}

TEST_F(VideoTalkSettingsTest, FilesThatCannotBeUsedChangeNothing) {
    struct Case {
        const char* pszName;
        const char* pszText;  // null: no file
    };
    // Two of the texts hold a port of 1 ahead of the point where they turn out unusable. If Load
    // took over values before it had accepted the whole document, the port would read 1 and not
    // 12801.
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"not xml", "VideoTalk <ServerSetting>"},
        {"foreign root",
         "<?xml version=\"1.0\"?><Other><ServerSetting><Port>1</Port></ServerSetting></Other>"},
        {"cut off", "<?xml version=\"1.0\"?><VideoTalk><ServerSetting><Port>1</Port>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The result is ignored, since there may be no file to remove. The settings are not reset
        // between cases, so a value that slipped in would also show in the later ones.
        std::remove(m_strPath.c_str());
        if (c.pszText != nullptr) Write(c.pszText);
        EXPECT_FALSE(Settings().Load(m_strPath));
        ExpectDefaults(Settings());
    }
}

// A file that is there but cannot be read moves aside with its bytes, one warning names both files, and a
// save then writes the defaults under the name.
TEST_F(VideoTalkSettingsTest, ADamagedFileIsKeptAsideWithAWarningNamingBoth) {
    const char* const kDamaged[] = {"", "VideoTalk <ServerSetting>", "<?xml version=\"1.0\"?><Other/>"};
    for (const char* pszText : kDamaged) {
        SCOPED_TRACE(pszText);
        // Each round has a folder of its own, so the count of files below sees this round's file
        // alone.
        kelvotest::TempDir dir;
        const std::string strPath = dir.File("VideoTalk.xml");
        std::ofstream(strPath, std::ios::trunc) << pszText;
        std::vector<ozl::DLogLine> vecLines;
        // The sink holds a reference to vecLines and must be taken out again before that vector
        // goes out of scope at the end of the round.
        ozl::DPrintLog::instance()->SetSink([&](const ozl::DLogLine& line) { vecLines.push_back(line); });
        EXPECT_FALSE(Settings().Load(strPath));
        ozl::DPrintLog::instance()->SetSink(nullptr);
        ExpectDefaults(Settings());

        std::vector<std::string> vecFiles;
        for (boost::filesystem::directory_iterator it(dir.Path()), end; it != end; ++it)
            vecFiles.push_back(it->path().filename().string());
        // One file means that the damaged one was moved and not copied: nothing is left under the
        // old name.
        ASSERT_EQ(vecFiles.size(), 1u);
        const std::string strPrefix = "VideoTalk.xml.damaged-";
        // substr throws when it starts past the end, so the start is held to the name's length.
        // The prefix has 22 characters, so a good name has 36, and a short one gives an empty
        // stamp that fails the next check.
        const std::string strStamp = vecFiles[0].substr(std::min(strPrefix.size(), vecFiles[0].size()));
        EXPECT_TRUE(
            vecFiles[0].rfind(strPrefix, 0) == 0 && strStamp.size() == 14 &&
            std::all_of(strStamp.begin(), strStamp.end(), [](char c) { return c >= '0' && c <= '9'; }))
            << vecFiles[0];
        const std::string strKept = dir.File(vecFiles[0]);
        std::ifstream in(strKept);
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), pszText);
        ASSERT_EQ(vecLines.size(), 1u);
        EXPECT_EQ(vecLines[0].iLevel, ozl::LOG_WARN);
        EXPECT_EQ(vecLines[0].strText, strPath + " cannot be read as intercom settings: kept as " + strKept +
                                           "; the defaults apply");

        ASSERT_TRUE(Settings().Save(strPath));
        EXPECT_TRUE(Settings().Load(strPath));
        // Drops the instance that has now loaded a file, so the next round starts from the
        // defaults again.
        VideoTalkSettings::DestroyInstance();
    }
}

TEST_F(VideoTalkSettingsTest, APartialFileSetsOnlyWhatItHoldsAndBadNumbersReadAsZero) {
    Write(
        "<?xml version=\"1.0\"?><VideoTalk><TalkSetting><MaxRingTime>60</MaxRingTime></TalkSetting>"
        "<Unknown/></VideoTalk>");
    ASSERT_TRUE(Settings().Load(m_strPath));
    EXPECT_EQ(Settings().GetMaxRingTime(), 60);
    EXPECT_EQ(Settings().GetMaxTalkTime(), 300);
    EXPECT_EQ(Settings().GetPort(), 12801);

    // This second file is loaded over the first. An empty element sets an empty text, "abc" reads
    // as 0, a number too large for 32 bits stops at 2147483647, and " 7x" gives 7 because leading
    // blanks are skipped and reading ends at the first other character.
    Write(
        "<VideoTalk><ServerSetting><Address/><Port>abc</Port></ServerSetting>"
        "<TalkSetting><AudioPort>99999999999</AudioPort><VideoPort> "
        "7x</VideoPort></TalkSetting></VideoTalk>");
    ASSERT_TRUE(Settings().Load(m_strPath));
    EXPECT_EQ(Settings().GetAddress(), "");
    EXPECT_EQ(Settings().GetPort(), 0);
    EXPECT_EQ(Settings().GetAudioPort(), 2147483647);
    EXPECT_EQ(Settings().GetVideoPort(), 7);
}

TEST_F(VideoTalkSettingsTest, SaveWritesEveryValueInItsPlaceAndLoadReadsItBack) {
    // The address holds the characters that XML treats specially. In element text <, & and > are
    // written as entities, while both kinds of quote stay as they are.
    Settings().SetAddress("10.0.0.5 <&\"'>");
    ASSERT_TRUE(Settings().Save(m_strPath));
    const std::string strText = Read();
    EXPECT_EQ(strText,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<VideoTalk version=\"1.0\">\n"
              "\t<ServerSetting>\n"
              "\t\t<Address>10.0.0.5 &lt;&amp;\"'&gt;</Address>\n"
              "\t\t<Port>12801</Port>\n"
              "\t</ServerSetting>\n"
              "\t<TalkSetting>\n"
              "\t\t<AudioPort>12851</AudioPort>\n"
              "\t\t<VideoPort>12852</VideoPort>\n"
              "\t\t<MaxRingTime>45</MaxRingTime>\n"
              "\t\t<MaxTalkTime>300</MaxTalkTime>\n"
              "\t\t<CallSound>sound/VideoTalk/Call.wav</CallSound>\n"
              "\t\t<RingSound>sound/VideoTalk/Ring.wav</RingSound>\n"
              "\t</TalkSetting>\n"
              "</VideoTalk>\n");
    // With the old instance gone, the address can only come from the file.
    VideoTalkSettings::DestroyInstance();
    ASSERT_TRUE(Settings().Load(m_strPath));
    EXPECT_EQ(Settings().GetAddress(), "10.0.0.5 <&\"'>");
}

TEST_F(VideoTalkSettingsTest, AFailedSaveKeepsTheOldFile) {
    Write("<VideoTalk version=\"1.0\"/>");
    const std::string strOld = Read();
    // A folder where the writers' lock file must go makes the replacement fail.
    ASSERT_EQ(mkdir((m_strPath + ".lock").c_str(), 0755), 0);
    // A value that differs from the old file is needed, or a save that went through would be
    // harder to tell from one that failed.
    Settings().SetAddress("192.168.0.9");
    EXPECT_FALSE(Settings().Save(m_strPath));
    EXPECT_EQ(Read(), strOld);
    EXPECT_FALSE(Settings().Save(m_dir.File("no-such-folder/VideoTalk.xml")));
}

}  // namespace
