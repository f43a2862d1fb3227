// Times the intercom directory beside bare SQLite running the same statements (prepared once, bound, one
// transaction per person) in the same run: persons with a card and two right groups added one by one, then
// paged reads, look-ups by card and changes of a person (ModifyPerson). Prints rows per second of both and
// the ratio, and the time of one look-up and one change.
// Run by hand: VideoTalkDBBench [persons (default 100000)] [folder (default: a fresh folder in /dev/shm or
// the system temp folder)].
#include <sqlite3.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "VideoTalkDBManager.h"

using KelvoLogic::VideoTalkDBManager;
using KelvoLogic::VTPersonRecord;
namespace fs = boost::filesystem;

namespace {

// PersonOf and ChangedOf work out group IDs from 1 to kGroups, so they count on the groups Prepare
// adds having exactly those IDs.
constexpr int kGroups = 10;
// Also the smallest number of persons a run works with: main raises anything lower to it.
constexpr int kPageSize = 100;
constexpr int kPages = 200;
constexpr int kLookups = 2000;

// The statements the directory runs for the same work.
const char* const kMaxPersonID =
    "SELECT max(ID) FROM (SELECT max(ID) AS ID FROM Person UNION ALL SELECT max(PersonID) FROM "
    "PersonRelateDevice UNION ALL SELECT max(PersonID) FROM AbnormalRight UNION ALL SELECT max(PersonID) "
    "FROM AbnormalPerson)";
// The ID is bound like any other column, because the caller works it out first from kMaxPersonID.
const char* const kInsertPerson =
    "INSERT INTO Person (ID, Name, DepartmentID, Room, CardNumber, Type, Status) VALUES (?, ?, ?, ?, ?, ?, "
    "?)";
const char* const kInsertGroup = "INSERT INTO PersonRelateRightGroup (PersonID, GroupID) VALUES (?, ?)";
const char* const kPersonSelect =
    "SELECT P.ID, P.Name, P.DepartmentID, P.Room, P.CardNumber, P.Type, P.Status, G.GroupID FROM ";
// The limit sits inside the subselect so that it counts persons, not joined rows: a page of 100
// persons with two groups each comes back as 200 rows. The first parameter is the offset, the
// second the count. The left join keeps a person who has no group.
const std::string kPaged = std::string(kPersonSelect) +
                           "(SELECT * FROM Person LIMIT ?, ?) AS P LEFT JOIN PersonRelateRightGroup AS G ON "
                           "P.ID = G.PersonID";
// Gives one row per right group of the card's holder, so two for each person added here.
const std::string kByCard = std::string(kPersonSelect) +
                            "Person AS P LEFT JOIN PersonRelateRightGroup AS G ON P.ID = G.PersonID WHERE "
                            "P.CardNumber = ?";

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Measures elapsed time on a clock that never steps back. What the callable returns is dropped, so
// failures have to be handled inside it.
template <class F>
double Time(F f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return Seconds(std::chrono::steady_clock::now() - start);
}

// Pads with zeros to eight digits, so 42 gives CARD00000042; different persons get different
// cards.
std::string CardOf(int i) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "CARD%08d", i);
    return sz;
}

// Depends on the index alone, so both sides store the same persons. For i = 12 the room is 112 and
// the groups are 3 and 6. The two groups always differ, as their offsets 0 and 3 are different
// modulo kGroups. The ID is not set here; it is assigned when the person is added.
VTPersonRecord PersonOf(int i) {
    VTPersonRecord person;
    person.Name = "Person " + std::to_string(i);
    person.DepartmentID = 1;
    person.Room = std::to_string(100 + i % 900);
    person.Card.CardNumber = CardOf(i);
    person.Card.Type = 1;
    person.Card.Status = 0;
    person.GroupIDs = {1 + i % kGroups, 1 + (i + 3) % kGroups};
    return person;
}

// A fresh file with the directory's tables, one department and the right groups.
void Prepare(const std::string& strPath) {
    // The store is local, so it is gone before the caller opens the same path again.
    VideoTalkDBManager store(strPath);
    // PersonOf puts everybody in department 1, so any other answer here ends the run with code 2.
    if (!store.IsOpen() || store.AddDepartment(KelvoLogic::VTDepartmentRecord()) != 1) std::exit(2);
    for (int g = 0; g < kGroups; ++g) {
        KelvoLogic::VTRightGroupRecord group;
        group.Name = "Group " + std::to_string(g);
        group.DeviceIDs = {100 + g, 200 + g};
        if (store.AddRightGroup(group) < 0) std::exit(2);
    }
}

// Seconds for each whole loop, not per call; Line and main divide them by rows or calls.
struct Figures {
    double dAdd = 0, dPages = 0, dLookups = 0, dModify = 0;
};

// The change ModifyPerson makes of person i: another room and other right groups.
VTPersonRecord ChangedOf(int i) {
    VTPersonRecord person = PersonOf(i);
    // Persons are counted from 0 and their IDs from 1. The card number stays as PersonOf made it.
    // For i = 12 the room goes from 112 to 119 and the groups from 3 and 6 to 4 and 8, so both
    // links are replaced.
    person.ID = i + 1;
    person.Room = std::to_string(100 + (i + 7) % 900);
    person.GroupIDs = {1 + (i + 1) % kGroups, 1 + (i + 5) % kGroups};
    return person;
}

// The steps build on each other: the adds fill the table that the later loops read and change. An
// unexpected answer ends the program with code 3, so no figure is printed for a run that failed.
Figures RunDirectory(const std::string& strPath, int iPersons, const std::vector<int>& vecCards) {
    Prepare(strPath);
    VideoTalkDBManager store(strPath);
    Figures f;
    f.dAdd = Time([&] {
        for (int i = 0; i < iPersons; ++i) {
            // The later steps find person i under ID i + 1, so the IDs must come out without gaps
            // from 1.
            if (store.AddPerson(PersonOf(i)) != i + 1) std::exit(3);
        }
    });
    // Spreads the pages over the whole table: 100000 persons give a step of 5 pages, so the
    // offsets run 0, 500, 1000 up to 99500. Small tables would give 0 and read the same page each
    // time, hence the minimum of 1.
    int iPageStep = std::max(1, iPersons / kPageSize / kPages);
    f.dPages = Time([&] {
        for (int p = 0; p < kPages; ++p) {
            std::vector<VTPersonRecord> page;
            // The remainder keeps the offset inside the table: with 5000 persons the step is 1 and
            // page 50 starts at 0 again.
            if (store.GetPersonsPaged(p * iPageStep * kPageSize % iPersons, kPageSize, page) != 0)
                std::exit(3);
        }
    });
    f.dLookups = Time([&] {
        for (int i : vecCards) {
            VTPersonRecord person;
            if (store.GetPersonByCard(CardOf(i), person) != 0 || person.ID != i + 1) std::exit(3);
        }
    });
    f.dModify = Time([&] {
        for (int i : vecCards) {
            if (store.ModifyPerson(ChangedOf(i)) != 0) std::exit(3);
        }
    });
    return f;
}

// Accepts the good results of both preparing and stepping, so it can wrap either. On anything else
// it prints the connection's last message and exits with code 4.
void Check(int rc, sqlite3* pDb) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(pDb));
        std::exit(4);
    }
}

Figures RunBare(const std::string& strPath, int iPersons, const std::vector<int>& vecCards) {
    // The tables come from the directory's own code, so both sides work on the same schema.
    Prepare(strPath);
    sqlite3* pDb = nullptr;
    Check(sqlite3_open(strPath.c_str(), &pDb), pDb);
    // SQLite keeps this setting per connection, so it has to be made again here for the inserts
    // and deletes to check foreign keys. It has no effect inside a transaction, so it comes before
    // the first BEGIN.
    Check(sqlite3_exec(pDb, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), pDb);
    sqlite3_stmt *pBegin, *pCommit, *pMax, *pPerson, *pGroup, *pPaged, *pByCard, *pExists, *pUnlink, *pUpdate;
    Check(sqlite3_prepare_v2(pDb, "BEGIN", -1, &pBegin, nullptr), pDb);
    Check(sqlite3_prepare_v2(pDb, "COMMIT", -1, &pCommit, nullptr), pDb);
    Check(sqlite3_prepare_v2(pDb, kMaxPersonID, -1, &pMax, nullptr), pDb);
    Check(sqlite3_prepare_v2(pDb, kInsertPerson, -1, &pPerson, nullptr), pDb);
    Check(sqlite3_prepare_v2(pDb, kInsertGroup, -1, &pGroup, nullptr), pDb);
    Check(sqlite3_prepare_v2(pDb, kPaged.c_str(), -1, &pPaged, nullptr), pDb);
    Check(sqlite3_prepare_v2(pDb, kByCard.c_str(), -1, &pByCard, nullptr), pDb);
    Check(sqlite3_prepare_v2(pDb, "SELECT count(*) FROM Person WHERE ID = ?", -1, &pExists, nullptr), pDb);
    Check(sqlite3_prepare_v2(pDb, "DELETE FROM PersonRelateRightGroup WHERE PersonID = ?", -1, &pUnlink,
                             nullptr),
          pDb);
    // The ID is the last parameter here and the first in kInsertPerson, so the other columns are
    // each bound one number lower than in the insert.
    Check(sqlite3_prepare_v2(
              pDb,
              "UPDATE Person SET Name = ?, DepartmentID = ?, Room = ?, CardNumber = ?, Type = ?, "
              "Status = ? WHERE ID = ?",
              -1, &pUpdate, nullptr),
          pDb);
    // For statements whose rows are not needed: steps to the end, then resets, since SQLite
    // refuses new bindings on a statement that is still running. A reset keeps the old bindings.
    auto run = [&](sqlite3_stmt* pStmt) {
        int rc;
        while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW) {
        }
        Check(rc, pDb);
        sqlite3_reset(pStmt);
    };
    Figures f;
    f.dAdd = Time([&] {
        for (int i = 0; i < iPersons; ++i) {
            VTPersonRecord person = PersonOf(i);
            run(pBegin);
            // An aggregate without grouping always yields one row. On empty tables its value is
            // NULL, which reads as 0, so the first person gets ID 1.
            Check(sqlite3_step(pMax), pDb);
            sqlite3_int64 id = sqlite3_column_int64(pMax, 0) + 1;
            // The reset comes after the column is read, because the row is gone afterwards.
            sqlite3_reset(pMax);
            sqlite3_bind_int64(pPerson, 1, id);
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on
            // how long the string lives.
            sqlite3_bind_text(pPerson, 2, person.Name.data(), static_cast<int>(person.Name.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(pPerson, 3, person.DepartmentID);
            sqlite3_bind_text(pPerson, 4, person.Room.data(), static_cast<int>(person.Room.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(pPerson, 5, person.Card.CardNumber.data(),
                              static_cast<int>(person.Card.CardNumber.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(pPerson, 6, person.Card.Type);
            sqlite3_bind_int(pPerson, 7, person.Card.Status);
            run(pPerson);
            // The links follow the person's row, so the ID they name already exists.
            for (int64_t g : person.GroupIDs) {
                sqlite3_bind_int64(pGroup, 1, id);
                sqlite3_bind_int64(pGroup, 2, g);
                run(pGroup);
            }
            run(pCommit);
        }
    });
    // Reads fold the rows into records as the directory does, so both sides do the same work.
    auto read = [&](sqlite3_stmt* pStmt, std::vector<VTPersonRecord>& vecOut) {
        // Keyed by ID, so the two joined rows of a person end up in one record, and the records
        // come out in ID order.
        std::map<int64_t, VTPersonRecord> rows;
        int rc;
        while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW) {
            VTPersonRecord& p = rows[sqlite3_column_int64(pStmt, 0)];
            p.ID = sqlite3_column_int64(pStmt, 0);
            // SQLite returns a null pointer for a NULL text, which std::string cannot take; this
            // relies on name, room and card being set for every person, as PersonOf does.
            p.Name = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 1));
            p.DepartmentID = sqlite3_column_int64(pStmt, 2);
            p.Room = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 3));
            p.Card.CardNumber = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 4));
            p.Card.Type = sqlite3_column_int(pStmt, 5);
            p.Card.Status = sqlite3_column_int(pStmt, 6);
            // The second row of a person rewrites the same fields and adds only its group.
            p.GroupIDs.push_back(sqlite3_column_int64(pStmt, 7));
        }
        Check(rc, pDb);
        sqlite3_reset(pStmt);
        for (auto& row : rows) vecOut.push_back(row.second);
    };
    // Must stay the same formula as in RunDirectory, or the two sides would read different pages.
    int iPageStep = std::max(1, iPersons / kPageSize / kPages);
    f.dPages = Time([&] {
        for (int p = 0; p < kPages; ++p) {
            std::vector<VTPersonRecord> page;
            sqlite3_bind_int(pPaged, 1, p * iPageStep * kPageSize % iPersons);
            sqlite3_bind_int(pPaged, 2, kPageSize);
            read(pPaged, page);
        }
    });
    f.dLookups = Time([&] {
        for (int i : vecCards) {
            std::string strCard = CardOf(i);
            sqlite3_bind_text(pByCard, 1, strCard.data(), static_cast<int>(strCard.size()), SQLITE_TRANSIENT);
            // Only the first row is read, as the directory does.
            if (sqlite3_step(pByCard) != SQLITE_ROW || sqlite3_column_int64(pByCard, 0) != i + 1)
                std::exit(4);
            VTPersonRecord p;
            p.Name = reinterpret_cast<const char*>(sqlite3_column_text(pByCard, 1));
            p.Card.CardNumber = reinterpret_cast<const char*>(sqlite3_column_text(pByCard, 4));
            p.GroupIDs.push_back(sqlite3_column_int64(pByCard, 7));
            // The text pointers are valid only until the reset, so the record's strings are filled
            // before it.
            sqlite3_reset(pByCard);
        }
    });
    f.dModify = Time([&] {
        for (int i : vecCards) {
            VTPersonRecord person = ChangedOf(i);
            sqlite3_bind_int64(pExists, 1, person.ID);
            if (sqlite3_step(pExists) != SQLITE_ROW || sqlite3_column_int64(pExists, 0) != 1) std::exit(4);
            sqlite3_reset(pExists);
            run(pBegin);
            // Old links go first, so none is left beside the new ones. A card can be drawn twice,
            // and the second change then inserts the same links again without doubling them.
            sqlite3_bind_int64(pUnlink, 1, person.ID);
            run(pUnlink);
            sqlite3_bind_text(pUpdate, 1, person.Name.data(), static_cast<int>(person.Name.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(pUpdate, 2, person.DepartmentID);
            sqlite3_bind_text(pUpdate, 3, person.Room.data(), static_cast<int>(person.Room.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(pUpdate, 4, person.Card.CardNumber.data(),
                              static_cast<int>(person.Card.CardNumber.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(pUpdate, 5, person.Card.Type);
            sqlite3_bind_int(pUpdate, 6, person.Card.Status);
            sqlite3_bind_int64(pUpdate, 7, person.ID);
            run(pUpdate);
            for (int64_t g : person.GroupIDs) {
                sqlite3_bind_int64(pGroup, 1, person.ID);
                sqlite3_bind_int64(pGroup, 2, g);
                run(pGroup);
            }
            run(pCommit);
        }
    });
    // Statements are finalized before the close, since sqlite3_close refuses a connection that
    // still has some.
    for (sqlite3_stmt* p :
         {pBegin, pCommit, pMax, pPerson, pGroup, pPaged, pByCard, pExists, pUnlink, pUpdate})
        sqlite3_finalize(p);
    sqlite3_close(pDb);
    return f;
}

// The ratio divides times, not rates, so above 1 the directory is slower: 300000 rows in 3 s
// against 2 s print 100000, 150000 and 1.50.
void Line(const char* pszWhat, double dRows, double dDirectory, double dBare) {
    std::printf("%-28s directory %10.0f rows/s   bare SQLite %10.0f rows/s   ratio %.2f\n", pszWhat,
                dRows / dDirectory, dRows / dBare, dDirectory / dBare);
}

}  // namespace

int main(int argc, char** argv) {
    int iPersons = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Text that is not a number reads as 0 and ends up here too; a count of 0 would break the
    // remainders taken by iPersons.
    if (iPersons < kPageSize) iPersons = kPageSize;
    fs::path root;
    if (argc > 2) {
        root = argv[2];
    } else {
        // On Linux /dev/shm is held in memory, which keeps disk speed out of the figures.
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = base / fs::unique_path("videotalk-bench-%%%%%%");
    }
    fs::create_directories(root);
    // The sink ignores the log lines it gets; it is set before the first store is opened.
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});

    // The fixed seed draws the same cards on every run with the same number of persons. Indexes
    // lie from 0 to iPersons - 1 and may repeat.
    std::mt19937 rng(7);
    std::vector<int> vecCards(kLookups);
    for (int& i : vecCards) i = static_cast<int>(rng() % static_cast<unsigned>(iPersons));

    std::printf("%d persons (a card, 2 right groups each), one transaction per person, in %s\n", iPersons,
                root.string().c_str());
    Figures bare = RunBare((root / "bare.db").string(), iPersons, vecCards);
    Figures dir = RunDirectory((root / "VideoTalk.db").string(), iPersons, vecCards);
    // A person is three rows: the person and its two group links.
    Line("AddPerson", 3.0 * iPersons, dir.dAdd, bare.dAdd);
    Line("GetPersonsPaged (100)", 3.0 * kPages * kPageSize, dir.dPages, bare.dPages);
    Line("GetPersonByCard", 3.0 * kLookups, dir.dLookups, bare.dLookups);
    std::printf("persons added per second: directory %.0f, bare SQLite %.0f\n", iPersons / dir.dAdd,
                iPersons / bare.dAdd);
    // Seconds for the loop become microseconds per call: 0.01 s over 2000 calls prints 5.00.
    std::printf(
        "per call at %d persons: GetPersonByCard directory %.2f us, bare %.2f us; ModifyPerson directory "
        "%.2f us, bare %.2f us\n",
        iPersons, dir.dLookups / kLookups * 1e6, bare.dLookups / kLookups * 1e6, dir.dModify / kLookups * 1e6,
        bare.dModify / kLookups * 1e6);
    // Only the folder made by this run is removed; one named on the command line stays with its
    // databases.
    if (argc <= 2) fs::remove_all(root);
    return 0;
}
