// Replaces a set of files of one folder together: after a crash at any moment the folder holds all old
// files or all new ones, never a mix. Every new file is written beside its target (name + ".tmp") and
// flushed; a small commit record naming the set is then put in place atomically, the files are renamed
// over their targets and the record is removed. Recover, run before a folder is read or written again,
// finishes a set whose record exists (roll forward) or removes the new files of one that has none.
// One object writes one set and is not shared between threads; the caller keeps other writers of the
// same set out (the organisation store's mutex, the backup mutex).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AtomicFile.h"

namespace KelvoLogic {

class FileSetCommit {
public:
    // The record's name inside the folder; never one of the set's own names.
    static constexpr const char* RECORD_FILE = "Organization.commit";

    // strFolder: the folder of the set, with or without a trailing '/'.
    explicit FileSetCommit(const std::string& strFolder);
    // A set that was not committed is dropped: its new files are removed, the targets keep their content.
    ~FileSetCommit();
    FileSetCommit(const FileSetCommit&) = delete;
    FileSetCommit& operator=(const FileSetCommit&) = delete;

    // Starts the new content of the file strName (a plain name in the folder); the file to write to, or
    // null (logged) when it cannot be created. The object stays valid until Commit or destruction.
    AtomicFile* Open(const std::string& strName);
    // Flushes every file, records the set, renames the files into place and removes the record. 0 when
    // the new set is in place and on disk; -1 (logged) when it is not: before the record the old set stays,
    // after it the next Recover finishes the new one.
    int Commit();

    // Finishes or drops what an interrupted commit left in strFolder for the files vecNames: 0 when the
    // folder holds a whole set (or none), -1 (logged) when a roll forward failed.
    static int Recover(const std::string& strFolder, const std::vector<std::string>& vecNames);
    // Whether an interrupted commit is waiting in the folder.
    static bool Pending(const std::string& strFolder);

    // The record's text for a set of names and its reading back; false for anything else.
    static std::string RecordText(const std::vector<std::string>& vecNames);
    static bool ParseRecord(const std::string& strText, std::vector<std::string>& vecNames);
    // A name the set may hold: not empty, no '/', not "." or "..", not the record's own names.
    static bool IsSetName(const std::string& strName);

private:
    std::string m_strFolder;  // with a trailing '/'
    std::vector<std::string> m_vecNames;
    std::vector<std::unique_ptr<AtomicFile>> m_vecFiles;
    bool m_bFailed = false;
};

}  // namespace KelvoLogic
