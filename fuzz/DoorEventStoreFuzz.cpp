// libFuzzer target: a door-event database made by someone else. The bytes choose an old or a current
// event table and fill it with rows whose columns hold values of any type (NULL, numbers, texts, blobs);
// the store then opens and migrates the file, searches it with a filter taken from the bytes, cuts display
// pages and reads snapshots and monitored doors. With the first byte odd the bytes are instead the whole
// database file. Single-threaded, as libFuzzer runs it.
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "DoorEventStore.h"
#include "SqliteDatabase.h"
#include "ozl/DPrintLog.h"

using namespace KelvoLogic;

namespace {

// One byte string supplies both a database and the calls made on it. Bytes hands out values in
// order, MakeFile and BindAny spend them on tables and rows, and what remains picks the filter,
// pages and lookups. An exhausted input yields zeros and empty texts, so short inputs still reach
// the later calls. LLVMFuzzerInitialize must set this folder first; runs reuse it and the exit
// handler removes it.
std::string* g_pDir = nullptr;

class Bytes {
public:
    Bytes(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    bool Empty() const { return m_i >= m_n; }
    uint8_t Byte() { return m_i < m_n ? m_p[m_i++] : 0; }
    // The first byte is the highest: 00 00 01 02 gives 258. Missing bytes count as zero, so a lone
    // last byte 01 gives 16777216. The shifts are done unsigned, where high bits cannot overflow.
    int32_t Int() {
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u = (u << 8) | Byte();
        return static_cast<int32_t>(u);
    }
    // A length byte of 30 asks for 6 characters, since 30 % 24 is 6. The text ends early with the
    // input instead of being padded, and may contain zero bytes.
    std::string Text() {
        size_t uLen = Byte() % 24;
        std::string str;
        for (size_t k = 0; k < uLen && !Empty(); ++k) str += static_cast<char>(Byte());
        return str;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_i = 0;
};

void BindAny(SqliteStatement& stmt, int iIndex, Bytes& in) {
    switch (in.Byte() % 4) {
        case 0:
            stmt.BindNull(iIndex);
            break;
        case 1:
            // Widening before multiplying keeps the product of two 32-bit values within 64 bits.
            // The order in which the two are read does not change the product.
            stmt.BindInt64(iIndex, static_cast<int64_t>(in.Int()) * in.Int());
            break;
        case 2:
            stmt.BindText(iIndex, in.Text());
            break;
        default:
            stmt.BindDouble(iIndex, in.Int() / 7.0);
            break;
    }
}

void MakeFile(const std::string& strPath, Bytes& in) {
    SqliteDatabase db;
    if (db.Open(strPath) != 0) return;
    const bool bOld = in.Byte() % 2 == 0;
    // No NOT NULL and no unique index: a file from elsewhere may hold anything.
    db.Execute(
        bOld ? "CREATE TABLE ACS_EventInfoTable (ID integer primary key AUTOINCREMENT, ChnlUniqueID, "
               "JobNumber, CardNumber, EventType, EventTime, UserName, DeviceName, DoorName, OpenDoorType, "
               "InOrOutState, bHaveRecord, CamerID)"
             : "CREATE TABLE ACS_EventInfoTable (ID integer primary key AUTOINCREMENT, ChnlUniqueID, "
               "JobNumber, CardNumber, EventType, EventTime, UserName, DeviceName, DoorName, OpenDoorType, "
               "InOrOutState, bHaveRecord, CamerID, CardType, LocalEventTime)");
    db.Execute(
        "CREATE TABLE ACS_SnapInfoTable (ID integer primary key AUTOINCREMENT, UniqueID, iNo, iWinIndex, "
        "EventTime, strPath); CREATE TABLE ACS_MonitorInfoTable (ID integer primary key AUTOINCREMENT, "
        "UniqueID)");
    // One placeholder per column after ID, which gets NULL so that SQLite assigns it. The count
    // must match the chosen table, or the INSERT does not prepare and no rows are written.
    const int iColumns = bOld ? 12 : 14;
    std::string strSql = "INSERT INTO ACS_EventInfoTable VALUES (NULL";
    for (int c = 0; c < iColumns; ++c) strSql += ", ?";
    strSql += ")";
    auto ins = db.Prepare(strSql.c_str());
    auto snap = db.Prepare("INSERT INTO ACS_SnapInfoTable VALUES (NULL, ?, ?, ?, ?, ?)");
    auto mon = db.Prepare("INSERT INTO ACS_MonitorInfoTable VALUES (NULL, ?)");
    if (!ins || !snap || !mon) return;
    int iRows = in.Byte() % 48;
    // If the input ends inside a row, its remaining columns become NULL, because BindAny then
    // reads a zero byte.
    for (int r = 0; r < iRows && !in.Empty(); ++r) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        ins->Reset();
        for (int c = 1; c <= iColumns; ++c) BindAny(*ins, c, in);
        ins->Step();
        // Rows 0, 8, 16 and so on also add a snapshot and a monitored door, at most 6 of each for
        // 47 rows.
        if (r % 8 == 0) {
            snap->Reset();
            for (int c = 1; c <= 5; ++c) BindAny(*snap, c, in);
            snap->Step();
            mon->Reset();
            BindAny(*mon, 1, in);
            mon->Step();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    // A memory file system where there is one: every run writes and syncs a database.
    boost::filesystem::path base = boost::filesystem::is_directory("/dev/shm")
                                       ? boost::filesystem::path("/dev/shm")
                                       : boost::filesystem::temp_directory_path();
    // Each % becomes a random hex digit, which keeps fuzzers running side by side in separate
    // folders.
    boost::filesystem::path dir = base / boost::filesystem::unique_path("doorfuzz-%%%%%%%%");
    boost::filesystem::create_directories(dir);
    g_pDir = new std::string(dir.string());
    // The error code overload keeps a failed removal from throwing during exit. The string is
    // never freed, so the handler can still read it.
    std::atexit([] {
        boost::system::error_code ec;
        boost::filesystem::remove_all(*g_pDir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    const std::string strPath = *g_pDir + "/" + DoorEventStore::DB_FILE;
    // With the previous database still there, CREATE TABLE would fail and old rows would mix with
    // the new ones.
    for (const char* pszSuffix : {"", "-journal"}) unlink((strPath + pszSuffix).c_str());
    Bytes in(pData, uSize);
    // In this branch the reader is not advanced, so the calls below take their values from the
    // start of the same bytes that form the file.
    if (uSize > 0 && (pData[0] & 1) != 0) {
        std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pData + 1), static_cast<std::streamsize>(uSize - 1));
    } else {
        in.Byte();
        MakeFile(strPath, in);
    }

    DoorEventStore store;
    if (store.OpenEventInfoDB(*g_pDir) != 0) return 0;
    ACSEventInfo filter;
    // Each bit fills one filter field: 5 sets EventTime and UserName, while the others keep their
    // defaults.
    const uint8_t uSet = in.Byte();
    if (uSet & 1) filter.EventTime = in.Text();
    if (uSet & 2) filter.EndTime = in.Text();
    if (uSet & 4) filter.UserName = in.Text();
    if (uSet & 8) filter.CardNumber = in.Text();
    if (uSet & 16) filter.JobNumber = static_cast<uint32_t>(in.Int());
    if (uSet & 32) filter.OpenDoorType = in.Byte() % 10;
    if (uSet & 64) filter.Category = in.Byte() % 5;
    // Gives -1 to 2, so a negative card type is tried too.
    if (uSet & 128) filter.CardType = in.Byte() % 4 - 1;
    int32_t iTotal = 0;
    std::vector<ACSEventInfo> vec;
    store.QueryEventInfoTable(filter, iTotal, in.Byte() % 3, vec);
    for (int k = 0; k < 4; ++k) {
        std::vector<ACSEventInfo> vecPage;
        store.SetEventCache(1 + in.Byte() % 40, 1 + in.Byte() % 8, filter, vecPage);
        // 40 is the largest first argument passed above, so a longer page is reported as a crash.
        if (vecPage.size() > 40) __builtin_trap();
    }
    std::string strCamera;
    store.UpdateEventCache(0, 0, filter.EventTime, 21, strCamera);
    std::vector<int32_t> vecIndexes;
    std::vector<std::string> vecPaths;
    store.QuerySnapInfoTable(in.Int(), in.Int(), in.Text(), vecIndexes, vecPaths);
    int32_t iRows = 0, iColumns = 0;
    char** ppTable = store.QueryMonitorInfoTable(iRows, iColumns);
    if (ppTable != nullptr) {
        // The row count leaves out the header row, so 2 rows of 2 columns make 6 cells. Copying a
        // cell reads it up to its terminator, which lets a sanitizer notice a bad pointer; a NULL
        // value is a null cell.
        for (int32_t i = 0; i < (iRows + 1) * iColumns; ++i) {
            if (ppTable[i] != nullptr) (void)std::string(ppTable[i]);
        }
        SqliteDatabase::FreeTable(ppTable);
    }
    ACSEventItem item;
    item.CardNumber = in.Text();
    item.EventTime = in.Text();
    // The same item twice in one call tests how the insert copes with duplicates.
    store.InsertEventInfoTable({item, item});
    return 0;
}
