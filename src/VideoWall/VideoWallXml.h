// What the wall store and the scheme engine share of their XML files: the document frame, attribute
// reading with the files' defaults, the names that can be stored, the keeping of another version's file,
// and the crash-safe save. Free functions and a small attribute reader on the caller's document; the
// caller holds its own store's mutex.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "XmlFile.h"
#include "ozl/ozl.h"

namespace KelvoLogic {
namespace VideoWallXml {

namespace pugi = ozl::pugi;

// A missing attribute, or one that is not a number, reads as 0; a missing text as empty; a bool as true
// when its text begins with 1, t, T, y or Y.
inline int32_t Int(const pugi::xml_node& node, const char* pszName) {
    return node.attribute(pszName).as_int();
}
inline int64_t Int64(const pugi::xml_node& node, const char* pszName) {
    return node.attribute(pszName).as_llong();
}
inline bool Bool(const pugi::xml_node& node, const char* pszName) {
    return node.attribute(pszName).as_bool();
}
inline std::string Text(const pugi::xml_node& node, const char* pszName) {
    return node.attribute(pszName).value();
}

// Reads one element's attributes by name, as the functions above do, for a reader that asks for them in
// the order the files hold them: each look-up first tries the attribute after the one found last and
// searches by name only when that one is named otherwise. The names asked of one element must differ
// from each other, so that the attribute found is still the first of its name.
class AttributeCursor {
public:
    explicit AttributeCursor(const pugi::xml_node& node) : m_node(node), m_next(node.first_attribute()) {}

    // The names are literals: their comparison with the next attribute's name is made inline. Past the
    // last attribute the next one is null, whose name is empty.
    template <size_t N>
    pugi::xml_attribute Find(const char (&szName)[N]) {
        if (SameName(m_next.name(), szName)) {
            pugi::xml_attribute found = m_next;
            m_next = m_next.next_attribute();
            return found;
        }
        return m_node.attribute(szName);
    }
    template <size_t N>
    int32_t Int(const char (&szName)[N]) {
        return Find(szName).as_int();
    }
    template <size_t N>
    int64_t Int64(const char (&szName)[N]) {
        return Find(szName).as_llong();
    }
    template <size_t N>
    bool Bool(const char (&szName)[N]) {
        return Find(szName).as_bool();
    }
    template <size_t N>
    const char* Text(const char (&szName)[N]) {
        return Find(szName).value();
    }

private:
    // Stops at the first difference, so that a shorter name is never read past its end.
    template <size_t N>
    static bool SameName(const char* pszName, const char (&szName)[N]) {
        for (size_t i = 0; i < N; ++i) {
            if (pszName[i] != szName[i]) return false;
        }
        return true;
    }

    pugi::xml_node m_node;
    pugi::xml_attribute m_next;
};

inline void SetInt(pugi::xml_node& node, const char* pszName, int32_t iValue) {
    node.append_attribute(pszName).set_value(iValue);
}
inline void SetInt64(pugi::xml_node& node, const char* pszName, int64_t i64Value) {
    node.append_attribute(pszName).set_value(static_cast<long long>(i64Value));
}
inline void SetBool(pugi::xml_node& node, const char* pszName, bool bValue) {
    node.append_attribute(pszName).set_value(bValue ? "true" : "false");
}
inline void SetText(pugi::xml_node& node, const char* pszName, const std::string& strValue) {
    node.append_attribute(pszName).set_value(strValue.c_str());
}

// The declaration and the root element VideoWall of version 1.0.
inline pugi::xml_node NewDocument(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("VideoWall");
    root.append_attribute("version") = "1.0";
    return root;
}

// True when the root is of the one version these files have; any other version reads as an empty file.
inline bool KnownVersion(const pugi::xml_node& root) {
    return std::string(root.attribute("version").value()) == "1.0";
}

// False for a text with a NUL inside: an attribute would end at it, so such names are refused, never cut.
inline bool Storable(const std::string& strText) { return strText.find('\0') == std::string::npos; }

// The file of another version that a store last loaded (as empty): the first save over it keeps it
// beside itself as "<file>.v<version>", never replaced later, so that a newer client's file is never
// destroyed. Guarded by the owning store's mutex.
class ForeignFile {
public:
    // After a load of pszPath (whose root is root, or null when it did not parse).
    void Loaded(const char* pszPath, const pugi::xml_node& root) {
        m_strPath.clear();
        m_strVersion.clear();
        if (pszPath == nullptr || !root || KnownVersion(root)) return;
        m_strPath = pszPath;
        // The version goes into a file name: only letters, digits, '.', '-' and '_', and not too long.
        for (const char* p = root.attribute("version").value(); *p != '\0' && m_strVersion.size() < 32; ++p) {
            bool bPlain =
                std::isalnum(static_cast<unsigned char>(*p)) != 0 || *p == '.' || *p == '-' || *p == '_';
            m_strVersion += bPlain ? *p : '_';
        }
        if (m_strVersion.empty()) m_strVersion = "_";
    }
    // Before a save to pszPath: 0 when nothing is to be kept or it is kept now; -1 (logged) when the file
    // could not be kept, and the save must not replace it.
    int KeepBeforeSave(const char* pszPath) {
        if (m_strPath.empty() || pszPath == nullptr || m_strPath != pszPath) return 0;
        const std::string strKept = m_strPath + ".v" + m_strVersion;
        int iKept = AtomicFile::PathFits(strKept) ? AtomicFile::KeepAside(m_strPath, strKept) : -1;
        if (iKept < 0) {
            OZL_LOG(6, "cannot keep %s of version %s as %s", m_strPath.c_str(), m_strVersion.c_str(),
                    strKept.c_str());
            return -1;
        }
        if (iKept == AtomicFile::KEEP_DONE) {
            OZL_LOG(4, "kept %s of version %s as %s", m_strPath.c_str(), m_strVersion.c_str(),
                    strKept.c_str());
        }
        m_strPath.clear();
        return 0;
    }

private:
    std::string m_strPath;
    std::string m_strVersion;
};

// What loading a wall or scheme file gave: iResult 1 when root is ready to read, 0 for a file of another
// version (read as empty), -1 when it cannot be used; and the lines (level, text) that say so, for the
// caller to log in its own name.
struct LoadedFile {
    int iResult = -1;
    pugi::xml_node root;
    std::vector<std::pair<int, std::string>> vecLog;
};

// Loads pszPath into doc and tells foreign what was loaded.
inline LoadedFile Load(const char* pszPath, pugi::xml_document& doc, ForeignFile& foreign) {
    const XmlFileLoad load = LoadVersionedXml(pszPath, "VideoWall", "1.0", doc);
    LoadedFile file;
    file.root = load.root;
    foreign.Loaded(pszPath, file.root);
    const std::string strPath = pszPath != nullptr ? pszPath : "";
    switch (load.eOutcome) {
        case XmlFileLoad::kLoaded:
            file.iResult = 1;
            return file;
        case XmlFileLoad::kOtherVersion:
            file.iResult = 0;
            file.vecLog.emplace_back(4, strPath + " is of " + load.strReason + ": read as empty");
            return file;
        case XmlFileLoad::kNoRoot:
            file.vecLog.emplace_back(6, "no root node.");
            break;
        default:
            file.vecLog.emplace_back(6, "load_file " + strPath + " failed.");
            break;
    }
    file.vecLog.emplace_back(6, strPath + ": " + load.strReason);
    return file;
}

// pugixml's output, written to a file's temporary in large pieces; a write that fails is remembered by
// the AtomicFile and fails its Commit.
class PieceWriter : public pugi::xml_writer {
public:
    explicit PieceWriter(AtomicFile& file) : m_file(file) { m_strPiece.reserve(kPiece); }
    void write(const void* pData, size_t uSize) override {
        m_strPiece.append(static_cast<const char*>(pData), uSize);
        if (m_strPiece.size() >= kPiece) Spill();
    }
    int Finish() { return Spill(); }

private:
    static constexpr size_t kPiece = 256 * 1024;
    int Spill() {
        int iRet = m_file.Write(m_strPiece.data(), m_strPiece.size());
        m_strPiece.clear();
        return iRet;
    }

    AtomicFile& m_file;
    std::string m_strPiece;
};

// Tab-indented UTF-8 without a byte-order mark, written through a temporary file renamed over the
// target, so a failed or interrupted save leaves the old file whole; bOwnerOnly for a file that holds
// credentials. 0 or -1.
inline int Save(const pugi::xml_document& doc, const char* pszPath, bool bOwnerOnly = false) {
    if (pszPath == nullptr || !AtomicFile::PathFits(pszPath)) return -1;
    AtomicFile file;
    if (file.Open(pszPath, bOwnerOnly) != 0) return -1;
    PieceWriter writer(file);
    doc.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    if (writer.Finish() != 0) return -1;
    return file.Commit();
}

}  // namespace VideoWallXml
}  // namespace KelvoLogic
