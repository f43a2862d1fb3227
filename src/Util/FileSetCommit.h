// Replaces a set of files of one folder together: after a crash at any moment the folder holds all old
// files or all new ones, never a mix. Every new file is written beside its target under a temporary name
// unique to the writer (name + the set's own ".tmp.XXXXXXXX") and flushed; a small commit record naming
// the set is then put in place atomically, the files are renamed over their targets and the record is
// removed. Recover, run before a folder is read or written again, finishes a set whose record exists
// (roll forward) or removes the new files of one that has none. Writers of a folder's set, in this
// process and in others, exclude each other through the lock file beside the folder (LockPath), held from the
// first Open to the end of Commit (or destruction), and by Recover; a reader that must see one whole set
// holds it through Recover's pHold while it reads. The files are written owner-only (0600): the set holds
// credentials. A writer that knows a file of the folder (by its stamp, as its own last commit gave it back)
// may keep it in the set instead of writing it again: whether it is still that file is seen with the lock
// held, so nobody replaces it before the set is in place, and the record names only the files renamed.
// One object writes one set and is not shared between threads.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AtomicFile.h"

namespace KelvoLogic {

class FileSetCommit {
public:
    // The record's name inside the folder; never one of the set's own names.
    static constexpr const char* RECORD_FILE = "Organization.commit";
    // The lock file of a folder's set: beside the folder, its name + ".lock" ("/c/Organization.lock" for
    // "/c/Organization/"), so that the folder holds the set's files only.
    static std::string LockPath(const std::string& strFolder);

    // strFolder: the folder of the set, with or without a trailing '/'.
    explicit FileSetCommit(const std::string& strFolder);
    // A set that was not committed is dropped: its new files are removed, the targets keep their content.
    ~FileSetCommit();
    FileSetCommit(const FileSetCommit&) = delete;
    FileSetCommit& operator=(const FileSetCommit&) = delete;

    // Starts the new content of the file strName (a plain name in the folder); the file to write to, or
    // null (logged) when it cannot be created or the set failed already. The object stays valid until Commit
    // or destruction.
    AtomicFile* Open(const std::string& strName);
    // Makes the file strName as it is on disk part of the set, when it is still the file with the stamp
    // stStamp: true then (it is neither written nor renamed); false when it must be written (Open), also
    // when the lock cannot be had. The look is taken with the folder's lock held, and the lock stays held
    // to the end of Commit. A name already opened is not kept; a lock not had fails the set.
    bool Keep(const std::string& strName, const FileStamp& stStamp);
    // Flushes every file, records the set, renames the files into place and removes the record. 0 when
    // the new set is in place and on disk; -1 (logged) when it is not: before the record the old set stays,
    // after it the next Recover finishes the new one. With pStamps, after 0, the stamp of every file of
    // the set (kept ones too) by name, taken before the lock is let go; a file it could not stamp is
    // missing there.
    int Commit(std::map<std::string, FileStamp>* pStamps = nullptr);

    // Waits for the folder's lock, then finishes or drops what an interrupted commit left in strFolder for
    // the files vecNames (and removes the temporaries of a writer that died): 0 when the folder holds a
    // whole set (or none), -1 (logged) when a roll forward failed. With pHold the lock stays held there
    // (also after a failure) until the caller lets it go; without it, it is let go before returning. A
    // thread that holds the folder's lock must not call it again for that folder.
    static int Recover(const std::string& strFolder, const std::vector<std::string>& vecNames,
                       FileLock* pHold = nullptr);
    // Whether an interrupted commit is waiting in the folder.
    static bool Pending(const std::string& strFolder);

    // The record's text for a set of names and its reading back; false for anything else. Without a
    // suffix the record is of the form earlier writers used, whose temporaries are name + ".tmp";
    // strSuffix is the set's temporary suffix (".tmp." and 8 hex digits), given back by ParseRecord.
    static std::string RecordText(const std::vector<std::string>& vecNames);
    static std::string RecordText(const std::vector<std::string>& vecNames, const std::string& strSuffix);
    static bool ParseRecord(const std::string& strText, std::vector<std::string>& vecNames);
    static bool ParseRecord(const std::string& strText, std::vector<std::string>& vecNames,
                            std::string& strSuffix);
    // A name the set may hold: not empty, no '/', not "." or "..", not the record's own names.
    static bool IsSetName(const std::string& strName);
    // Whether a name in a folder is part of the writing rather than a file of the set: a temporary, a
    // lock file or the commit record. Copies of a folder skip these.
    static bool IsWorkFile(const std::string& strName);

private:
    // Takes the folder's lock and clears what a dead writer left: 0 or -1.
    int Begin();
    static int RecoverLocked(const std::string& strDir, const std::vector<std::string>& vecNames,
                             FileLock& lock);

    std::string m_strFolder;  // with a trailing '/'
    std::string m_strSuffix;  // this set's temporary suffix
    FileLock m_lock;
    std::vector<std::string> m_vecNames;
    std::vector<std::unique_ptr<AtomicFile>> m_vecFiles;
    std::map<std::string, FileStamp> m_mapKept;  // kept files, each with its stamp
    bool m_bFailed = false;
};

}  // namespace KelvoLogic
