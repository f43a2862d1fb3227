/*
 * Holds the intercom settings behind one mutex and carries them between memory and an XML file.
 * Load parses before it locks, then overwrites just the values whose elements are present; when
 * there is no usable root, KeepDamaged first moves the file out of the way of the next Save. Save
 * goes the other way: it fills an XML tree under the lock, turns it into text without the lock and
 * lets AtomicFile replace the file.
 */
#include "VideoTalkSettings.h"

#include <boost/filesystem.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "AtomicFile.h"
#include "RoomNumbering.h"
#include "ozl/DPrintLog.h"
#include "ozl/DStr.h"
#include "ozl/DTime.h"

namespace KelvoLogic {

namespace {

// An integer element reads as atoi does: a text that is not a number gives 0.
void ReadInt(const pugi::xml_node& parent, const char* pszName, int32_t& iValue) {
    // A missing element leaves iValue alone, so a file without Port keeps 12801, while an empty
    // Port element reads as 0.
    pugi::xml_node node = parent.child(pszName);
    if (node) iValue = RoomNumbering::ParseDecimal(node.text().get());
}

// An empty element clears the string; a missing one keeps it.
void ReadText(const pugi::xml_node& parent, const char* pszName, std::string& strValue) {
    pugi::xml_node node = parent.child(pszName);
    if (node) strValue = node.text().get();
}

// A settings file that is there but cannot be read would be replaced by the defaults at the next save:
// it is moved aside first, as "<name>.damaged-<yyyyMMddHHmmss>", and a warning names both files.
void KeepDamaged(const std::string& strPath) {
    namespace fs = boost::filesystem;
    // The calls that take ec report a failure through it instead of throwing, so Load gets no
    // exception for a file system error.
    boost::system::error_code ec;
    // A file that does not exist yet is no damage: nothing is moved or logged.
    if (!fs::exists(strPath, ec)) return;
    ozl::DTime now(ozl::DTime::Now());
    char szStamp[32] = {0};
    // Zero padding gives a fixed 14 digits (4 plus five times 2), so the kept files of one path
    // sort by time.
    ozl::DStr::sprintf_x(szStamp, sizeof(szStamp), "%04d%02d%02d%02d%02d%02d", now.m_nYear, now.m_nMonth,
                         now.m_nDay, now.m_nHour, now.m_nMinute, now.m_nSecond);
    std::string strKept = strPath + ".damaged-" + szStamp;
    // A second damaged file within the same second must not take the first one's place.
    for (int i = 2; fs::exists(strKept, ec) && i < 100; ++i) {
        // Built from the path again, so the third name ends in -3 and not in -2-3.
        strKept = strPath + ".damaged-" + szStamp + "-" + std::to_string(i);
    }
    fs::rename(strPath, strKept, ec);
    if (ec) {
        OZL_LOG(ozl::LOG_ERROR,
                "%s cannot be read as intercom settings, nor kept aside as %s; the defaults apply",
                strPath.c_str(), strKept.c_str());
        return;
    }
    OZL_LOG(ozl::LOG_WARN, "%s cannot be read as intercom settings: kept as %s; the defaults apply",
            strPath.c_str(), strKept.c_str());
}

}  // namespace

std::string VideoTalkSettings::GetAddress() const {
    // The returned copy is made before the guard is released, so a SetAddress on another thread
    // cannot change it halfway.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strAddress;
}

int32_t VideoTalkSettings::GetPort() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iPort;
}

int32_t VideoTalkSettings::GetAudioPort() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iAudioPort;
}

int32_t VideoTalkSettings::GetVideoPort() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iVideoPort;
}

int32_t VideoTalkSettings::GetMaxRingTime() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iMaxRingTime;
}

int32_t VideoTalkSettings::GetMaxTalkTime() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iMaxTalkTime;
}

std::string VideoTalkSettings::GetCallSound() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strCallSound;
}

std::string VideoTalkSettings::GetRingSound() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strRingSound;
}

// Changes the value in memory alone; it reaches the file with the next Save.
bool VideoTalkSettings::SetAddress(const std::string& strAddress) {
    // Written into the file, the text would end at the NUL: refused, the old address stays.
    if (strAddress.find('\0') != std::string::npos) {
        OZL_LOG(ozl::LOG_ERROR, "an address holding a NUL character is refused");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strAddress = strAddress;
    return true;
}

bool VideoTalkSettings::Load(const std::string& strPath) {
    pugi::xml_document doc;
    if (!AtomicFile::PathFits(strPath)) return false;
    pugi::xml_node root;
    if (doc.load_file(strPath.c_str())) root = doc.child("VideoTalk");
    if (!root) {
        // Reached for a missing file too, which KeepDamaged passes over in silence.
        KeepDamaged(strPath);
        return false;
    }
    // One lock spans both groups, so a Save on another thread writes the values from before or
    // after this load, not a mixture.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (pugi::xml_node server = root.child("ServerSetting")) {
        ReadText(server, "Address", m_strAddress);
        ReadInt(server, "Port", m_iPort);
    }
    if (pugi::xml_node talk = root.child("TalkSetting")) {
        ReadInt(talk, "AudioPort", m_iAudioPort);
        ReadInt(talk, "VideoPort", m_iVideoPort);
        ReadInt(talk, "MaxRingTime", m_iMaxRingTime);
        ReadInt(talk, "MaxTalkTime", m_iMaxTalkTime);
        ReadText(talk, "CallSound", m_strCallSound);
        ReadText(talk, "RingSound", m_strRingSound);
    }
    return true;
}

bool VideoTalkSettings::Save(const std::string& strPath) const {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("VideoTalk");
    root.append_attribute("version") = "1.0";
    {
        // The tree takes its own copies of the strings, so the lock can go before the text is
        // built and the disk is touched.
        std::lock_guard<std::mutex> lock(m_mutex);
        pugi::xml_node server = root.append_child("ServerSetting");
        // The element names must match those in Load, which skips an element it does not find
        // without reporting an error.
        server.append_child("Address").text() = m_strAddress.c_str();
        server.append_child("Port").text() = m_iPort;
        pugi::xml_node talk = root.append_child("TalkSetting");
        talk.append_child("AudioPort").text() = m_iAudioPort;
        talk.append_child("VideoPort").text() = m_iVideoPort;
        talk.append_child("MaxRingTime").text() = m_iMaxRingTime;
        talk.append_child("MaxTalkTime").text() = m_iMaxTalkTime;
        talk.append_child("CallSound").text() = m_strCallSound.c_str();
        talk.append_child("RingSound").text() = m_strRingSound.c_str();
    }
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    const std::string strText = out.str();
    if (!AtomicFile::PathFits(strPath) || AtomicFile::Replace(strPath, strText.data(), strText.size()) != 0) {
        OZL_LOG(ozl::LOG_ERROR, "save_file %s failed.", strPath.c_str());
        return false;
    }
    return true;
}

}  // namespace KelvoLogic
