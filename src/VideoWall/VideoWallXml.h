// What the wall store and the scheme engine share of their XML files: the document frame, attribute
// reading with the files' defaults, the names that can be stored, the keeping of another version's file,
// and the crash-safe save, of a document or of text written without one. Free functions and small
// helper objects on the caller's document; the caller holds its own store's mutex.
#pragma once

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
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

    // The names are literals: their comparison with the next attribute's name is made inline.
    template <size_t N>
    pugi::xml_attribute Find(const char (&szName)[N]) {
        if (m_next && SameName(m_next.name(), szName)) {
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

// pugixml's output, gathered in memory.
class StringWriter : public pugi::xml_writer {
public:
    void write(const void* pData, size_t uSize) override {
        m_strText.append(static_cast<const char*>(pData), uSize);
    }
    const std::string& Text() const { return m_strText; }

private:
    std::string m_strText;
};

// Tab-indented UTF-8 without a byte-order mark, written through a temporary file renamed over the
// target, so a failed or interrupted save leaves the old file whole; bOwnerOnly for a file that holds
// credentials. 0 or -1.
inline int Save(const pugi::xml_document& doc, const char* pszPath, bool bOwnerOnly = false) {
    if (pszPath == nullptr || !AtomicFile::PathFits(pszPath)) return -1;
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    return AtomicFile::Replace(pszPath, writer.Text().data(), writer.Text().size(), bOwnerOnly);
}

// A file written as text straight from a store's records, byte for byte what Save writes for the
// document of the same elements and attributes (tab indents, " />" closing an element without children,
// pugixml's escapes), so that a large file needs no document built first. Crash-safe as Save: the text
// goes to the AtomicFile's temporary in large pieces and replaces the target only at Commit. One object
// writes one file once; the caller holds its store's mutex.
class TextFile {
public:
    // Takes the file's lock and starts its temporary: 0, or -1 (the target is left alone).
    int Open(const char* pszPath, bool bOwnerOnly) {
        if (pszPath == nullptr || !AtomicFile::PathFits(pszPath)) return -1;
        m_strBuffer.reserve(kPiece + kPiece / 4);
        m_strBuffer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        return m_file.Open(pszPath, bOwnerOnly);
    }
    // "<name" at iDepth, to be followed by its attributes and Open or Empty.
    void Begin(int iDepth, const char* pszName) {
        m_strBuffer.append(static_cast<size_t>(iDepth), '\t');
        m_strBuffer += '<';
        m_strBuffer += pszName;
    }
    void Text(const char* pszName, const std::string& strValue) {
        AttributeName(pszName);
        Escape(strValue.c_str());
        m_strBuffer += '"';
    }
    void Int(const char* pszName, int64_t i64Value) {
        AttributeName(pszName);
        char szDigits[24];
        const std::to_chars_result end = std::to_chars(szDigits, szDigits + sizeof szDigits, i64Value);
        m_strBuffer.append(szDigits, end.ptr);
        m_strBuffer += '"';
    }
    void Bool(const char* pszName, bool bValue) {
        AttributeName(pszName);
        m_strBuffer += bValue ? "true\"" : "false\"";
    }
    // Ends the start tag of an element with children, or the whole of one without.
    void Open() { m_strBuffer += ">\n"; }
    void Empty() {
        m_strBuffer += " />\n";
        Spill();
    }
    // "</name>" at iDepth.
    void End(int iDepth, const char* pszName) {
        m_strBuffer.append(static_cast<size_t>(iDepth), '\t');
        m_strBuffer += "</";
        m_strBuffer += pszName;
        m_strBuffer += ">\n";
        Spill();
    }
    // Writes the rest and replaces the target: 0, or -1 (logged by AtomicFile; the old file stays).
    int Commit() {
        if (m_file.Write(m_strBuffer.data(), m_strBuffer.size()) != 0) return -1;
        m_strBuffer.clear();
        return m_file.Commit();
    }

private:
    static constexpr size_t kPiece = 256 * 1024;

    void AttributeName(const char* pszName) {
        m_strBuffer += ' ';
        m_strBuffer += pszName;
        m_strBuffer += "=\"";
    }
    // As pugixml escapes an attribute value: &, < and " by name, the characters below 32 by their two-digit
    // number, everything else as it is; the value ends at a NUL.
    void Escape(const char* psz) {
        for (;;) {
            const char* pszPlain = psz;
            while (static_cast<unsigned char>(*psz) >= 32 && *psz != '&' && *psz != '<' && *psz != '"') ++psz;
            m_strBuffer.append(pszPlain, psz);
            const unsigned char c = static_cast<unsigned char>(*psz);
            if (c == 0) return;
            ++psz;
            if (c == '&') {
                m_strBuffer += "&amp;";
            } else if (c == '<') {
                m_strBuffer += "&lt;";
            } else if (c == '"') {
                m_strBuffer += "&quot;";
            } else {
                const char szCode[] = {'&', '#', static_cast<char>('0' + c / 10),
                                       static_cast<char>('0' + c % 10), ';'};
                m_strBuffer.append(szCode, sizeof szCode);
            }
        }
    }
    // A write that fails is remembered by the AtomicFile and fails the Commit.
    void Spill() {
        if (m_strBuffer.size() < kPiece) return;
        m_file.Write(m_strBuffer.data(), m_strBuffer.size());
        m_strBuffer.clear();
    }

    AtomicFile m_file;
    std::string m_strBuffer;
};

}  // namespace VideoWallXml
}  // namespace KelvoLogic
