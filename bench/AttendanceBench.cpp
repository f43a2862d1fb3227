// Times the attendance store beside bare SQLite running the same statements (prepared once, bound, in one
// transaction) in the same run: 100,000 sign records added as one list, 1,000 periods of four sections
// read through the joined query, and 1,000 person-months calculated (best of several runs); then the cost
// per person-day at 10, 100, 1,000 and 2,000 employees (median of three). Prints the ratios. Run by hand:
// AttendanceBench (works in a fresh temporary folder).
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AttendanceCalculator.h"
#include "TempDir.h"
#include "ozl/DTime.h"

using namespace KelvoLogic;

namespace {

// The checks further down lean on these values: a periods read must give back kPeriods records,
// and kRepeats is also the number of database files made for the sign test, one for each round.
constexpr int kSigns = 100000;
constexpr int kPeriods = 1000;
constexpr int kSections = 4;
constexpr int kPersons = 1000;
constexpr int kRepeats = 5;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Calls f with the round number and keeps the shortest time, since other load on the machine can
// only add to a run. The number lets f pick an untouched file for its round. The time covers all
// that f does, including the destruction of its own locals.
template <class F>
double Best(F f) {
    double dBest = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        f(i);
        dBest = std::min(dBest, Seconds(std::chrono::steady_clock::now() - start));
    }
    return dBest;
}

// Unlike assert, this stays active under NDEBUG, so a call written inside the condition is made in
// release builds too. Much of the benchmark's work is done inside such conditions.
void Check(bool b, const char* pszWhat) {
    if (!b) {
        std::fprintf(stderr, "failed: %s\n", pszWhat);
        std::exit(1);
    }
}

// A bare connection with the same schema as the store's file (the store makes the file).
struct Bare {
    // The store is opened and closed in its own scope first, because SQLITE_OPEN_READWRITE without
    // the create flag fails if the file is absent. A file that already holds rows keeps them: main
    // opens the filled periods file this way and still counts 1,000 periods.
    explicit Bare(const std::string& strPath) {
        { AccessControlDBManager schema(strPath); }
        Check(sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK, "open");
        // SQLite keeps this setting per connection, not in the file, so it has to be made again
        // here.
        Exec("PRAGMA foreign_keys = ON");
    }
    // sqlite3_close_v2 puts off the real close while statements are still open, but their owner
    // must still finalize them.
    ~Bare() { sqlite3_close_v2(pDb); }
    void Exec(const char* pszSql) {
        Check(sqlite3_exec(pDb, pszSql, nullptr, nullptr, nullptr) == SQLITE_OK, pszSql);
    }
    // The caller owns the statement and must finalize it. On failure the SQL text itself becomes
    // the message.
    sqlite3_stmt* Prepare(const char* pszSql) {
        sqlite3_stmt* p = nullptr;
        Check(sqlite3_prepare_v2(pDb, pszSql, -1, &p, nullptr) == SQLITE_OK, pszSql);
        return p;
    }
    sqlite3* pDb = nullptr;
};

// Reads column i of the current row as text, with NULL giving an empty string. The cast is there
// because the SQLite column functions take a non-const statement. The text is fetched before the
// byte count, as the fetch may convert the value and the count must describe the converted form.
std::string Text(const sqlite3_stmt* pc, int i) {
    sqlite3_stmt* p = const_cast<sqlite3_stmt*>(pc);
    const unsigned char* psz = sqlite3_column_text(p, i);
    return psz ? std::string(reinterpret_cast<const char*>(psz),
                             static_cast<size_t>(sqlite3_column_bytes(p, i)))
               : std::string();
}

// Spreads the records over 500 persons, 200 for each, with times 1000 apart: i = 501 gives person
// 1 at 1600000501000. The apostrophe in the remark would need escaping in SQL built from text,
// while a bound value takes it as it is.
std::vector<ATNDDataRecord> Signs() {
    std::vector<ATNDDataRecord> v;
    v.reserve(kSigns);
    for (int i = 0; i < kSigns; ++i)
        v.push_back({i % 500, i % 500, 1600000000000LL + i * 1000LL, "gate 3, it's"});
    return v;
}

// Preparing, inserting and committing are all inside the timed call. Without the surrounding
// transaction SQLite would commit after each of the 100,000 inserts, and the figure would mostly
// show the cost of commits.
void BareAddSigns(Bare& bare, const std::vector<ATNDDataRecord>& v) {
    bare.Exec("BEGIN TRANSACTION");
    sqlite3_stmt* p = bare.Prepare("INSERT INTO ATNDData VALUES(?, ?, ?, ?)");
    for (const ATNDDataRecord& r : v) {
        sqlite3_bind_int64(p, 1, r.PersonID);
        sqlite3_bind_int64(p, 2, r.SignPersonID);
        sqlite3_bind_int64(p, 3, r.DateTime);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the remark, so the binding does not
        // depend on the record's lifetime.
        sqlite3_bind_text(p, 4, r.Remarks.data(), static_cast<int>(r.Remarks.size()), SQLITE_TRANSIENT);
        Check(sqlite3_step(p) == SQLITE_DONE, "insert sign");
        // A stepped statement must be reset before it accepts new bindings. Reset keeps the old
        // ones, which is harmless as the four parameters are bound again for the next record.
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    bare.Exec("COMMIT TRANSACTION");
}

// BareReadPeriods reads these 17 columns by position, 0 to 16, so a change of the list must be
// made there too. Ordering by a.ID keeps the rows of one period together, which its grouping
// needs; rowid settles the order of sections with equal begin times.
const char* const kPeriodQuery =
    "SELECT a.ID, a.Name, a.Later, a.Early, a.LaterAbsenteeism, a.EarlyAbsenteeism, a.Overtime, "
    "a.SupportCorssDays, b.Duration, b.BeginTime, b.EndTime, b.MustSignIn, b.BeginSignIn, b.EndSignIn, "
    "b.MustSignOut, b.BeginSignOut, b.EndSignOut FROM ATNDPeriod a LEFT JOIN ATNDPeriodSection b "
    "ON a.ID = b.PeriodID ORDER BY a.ID, b.BeginTime, b.rowid";

// Appends to out, so callers pass an empty vector. The statement stays the caller's and is left
// reset, ready for the next run.
void BareReadPeriods(Bare& bare, sqlite3_stmt* p, std::vector<ATNDPeriodRecord>& out) {
    (void)bare;
    while (sqlite3_step(p) == SQLITE_ROW) {
        int64_t id = sqlite3_column_int64(p, 0);
        // A changed ID starts a new period; otherwise the row only adds a section to the last one.
        // The 4,000 rows of the periods test thus become 1,000 records of four sections.
        if (out.empty() || out.back().ID != id) {
            ATNDPeriodRecord r;
            r.ID = id;
            r.Name = Text(p, 1);
            r.Later = sqlite3_column_int(p, 2);
            r.Early = sqlite3_column_int(p, 3);
            r.LaterAbsenteeism = sqlite3_column_int(p, 4);
            r.EarlyAbsenteeism = sqlite3_column_int(p, 5);
            r.Overtime = sqlite3_column_int(p, 6);
            r.SupportCorssDays = sqlite3_column_int64(p, 7) == 1;
            out.push_back(std::move(r));
        }
        ATNDPeriodSectionRecord s;
        s.Duration = sqlite3_column_double(p, 8);
        s.BeginTime = sqlite3_column_int64(p, 9);
        s.EndTime = sqlite3_column_int64(p, 10);
        s.MustSignIn = sqlite3_column_int64(p, 11) == 1;
        s.BeginSignIn = sqlite3_column_int64(p, 12);
        s.EndSignIn = sqlite3_column_int64(p, 13);
        s.MustSignOut = sqlite3_column_int64(p, 14) == 1;
        s.BeginSignOut = sqlite3_column_int64(p, 15);
        s.EndSignOut = sqlite3_column_int64(p, 16);
        out.back().Sections.push_back(s);
    }
    sqlite3_reset(p);
}

ATNDPeriodRecord BenchPeriod(int i) {
    ATNDPeriodRecord p;
    p.Name = "period " + std::to_string(i);
    p.Later = 5;
    p.Early = 5;
    for (int j = 0; j < kSections; ++j) {
        ATNDPeriodSectionRecord s;
        s.Duration = 2.25;
        // Sections start 7200 apart and last 7000, so they never overlap: j = 0 runs from 28800 to
        // 35800, and j = 3 from 50400 to 57400.
        s.BeginTime = 8 * 3600 + j * 7200;
        s.EndTime = s.BeginTime + 7000;
        s.MustSignIn = true;
        p.Sections.push_back(s);
    }
    return p;
}

// Depends on the process time zone, so main must fix TZ before the first call. The time of day is
// whatever a new DTime holds.
int64_t LocalDay(int y, int m, int d) {
    ozl::DTime t;
    t.m_nYear = y;
    t.m_nMonth = m;
    t.m_nDay = d;
    return t.MakeTime();
}

// The five reads of one person-month, on bare SQLite with statements prepared once.
struct BareCalc {
    // Preparing here keeps statement compilation out of the timed runs. The Bare is held by
    // reference and must outlive this object, whose destructor finalizes statements on that
    // connection.
    explicit BareCalc(Bare& b)
        : bare(b),
          pPeriods(b.Prepare(kPeriodQuery)),
          pClasses(b.Prepare(
              "SELECT a.ID, a.Name, a.Type, b.PeriodID FROM ATNDClass a LEFT JOIN ATNDClassDetail b "
              "ON a.ID = b.ClassID ORDER BY a.ID, b.Day")),
          pHolidays(
              b.Prepare("SELECT ID, Name, BeginTime, EndTime FROM ATNDHoliday ORDER BY BeginTime DESC")),
          pNormal(b.Prepare(
              "SELECT PersonID, ClassID, BeginTime, EndTime FROM ATNDNormalScheduling WHERE PersonID = ?")),
          pTemporary(
              b.Prepare("SELECT PersonID, DateTime, PeriodID_1, PeriodID_2, PeriodID_3, PeriodID_4 FROM "
                        "ATNDTemporaryScheduling WHERE PersonID = ? AND DateTime >= ? AND DateTime <= ?")) {}
    ~BareCalc() {
        for (sqlite3_stmt* p : {pPeriods, pClasses, pHolidays, pNormal, pTemporary}) sqlite3_finalize(p);
    }
    // Repeats the reads of periods, classes and holidays for each person, carrying nothing over
    // between calls, then gives the rows to the calculator's ApplyToDays. The returned day count
    // lets callers check the result, 31 for May.
    size_t Run(int64_t person, int y, int m) {
        std::vector<ATNDDayRecord> days = AttendanceCalculator::MonthDays(y, m);
        AttendanceCalculator::Inputs in;
        BareReadPeriods(bare, pPeriods, in.periods);
        while (sqlite3_step(pClasses) == SQLITE_ROW) {
            int64_t id = sqlite3_column_int64(pClasses, 0);
            if (in.classes.empty() || in.classes.back().ID != id) {
                ATNDClassRecord c;
                c.ID = id;
                c.Name = Text(pClasses, 1);
                c.Type = sqlite3_column_int(pClasses, 2);
                in.classes.push_back(std::move(c));
            }
            // Rows come ordered by b.Day within a class, so a period's place in this list follows
            // the day it belongs to.
            in.classes.back().PeriodIDs.push_back(sqlite3_column_int64(pClasses, 3));
        }
        sqlite3_reset(pClasses);
        while (sqlite3_step(pHolidays) == SQLITE_ROW) {
            in.holidays.push_back({sqlite3_column_int64(pHolidays, 0), Text(pHolidays, 1),
                                   sqlite3_column_int64(pHolidays, 2), sqlite3_column_int64(pHolidays, 3)});
        }
        sqlite3_reset(pHolidays);
        // The reset after the loop below is what allows the next person's number to be bound here.
        sqlite3_bind_int64(pNormal, 1, person);
        while (sqlite3_step(pNormal) == SQLITE_ROW) {
            in.normal.push_back({sqlite3_column_int64(pNormal, 0), sqlite3_column_int64(pNormal, 1),
                                 sqlite3_column_int64(pNormal, 2), sqlite3_column_int64(pNormal, 3)});
        }
        sqlite3_reset(pNormal);
        // Set even when no row came back, so an empty list still counts as read.
        in.bNormalRead = true;
        sqlite3_bind_int64(pTemporary, 1, person);
        // Both ends of the date range are included in the query. front and back need at least one
        // day, which a valid month gives.
        sqlite3_bind_int64(pTemporary, 2, days.front().Date);
        sqlite3_bind_int64(pTemporary, 3, days.back().Date);
        while (sqlite3_step(pTemporary) == SQLITE_ROW) {
            ATNDTemporarySchedulingRecord t;
            t.PersonID = sqlite3_column_int64(pTemporary, 0);
            t.DateTime = sqlite3_column_int64(pTemporary, 1);
            for (int i = 0; i < 4; ++i) {
                int64_t v = sqlite3_column_int64(pTemporary, 2 + i);
                // The table has four fixed slots, with -1 marking an unused one: 10, 11, -1, -1
                // becomes a list of two.
                if (v != -1) t.PeriodIDs.push_back(v);
            }
            in.temporary.push_back(std::move(t));
        }
        sqlite3_reset(pTemporary);
        in.bTemporaryRead = true;
        AttendanceCalculator::ApplyToDays(in, days);
        return days.size();
    }
    Bare& bare;
    sqlite3_stmt *pPeriods, *pClasses, *pHolidays, *pNormal, *pTemporary;
};

// 20 periods, a week, a cycle and a month class, 12 holidays, each person on one class with two temporary
// days in May 2024.
void FillCalc(const std::string& strPath, int iPersons) {
    AccessControlDBManager store(strPath);
    // Periods go in first because the classes below refer to them by ID. In a fresh file the IDs
    // run from 1 to 20, as the check in the periods test also expects.
    for (int i = 0; i < 20; ++i) store.AddATNDPeriod(BenchPeriod(i));
    ATNDClassRecord week{0, "week", ATND_CLASS_WEEK, {1, 2, 3, 4, 5, 0, 0}};
    ATNDClassRecord cycle{0, "cycle", ATND_CLASS_CYCLE, {6, 7, 8, 0}};
    ATNDClassRecord month{0, "month", ATND_CLASS_MONTH, std::vector<int64_t>(31, 9)};
    for (const ATNDClassRecord& c : {week, cycle, month}) Check(store.AddATNDClass(c) > 0, "AddATNDClass");
    // One holiday a month, from the 10th to the 12th, so a calculated May meets one of the twelve.
    for (int m = 1; m <= 12; ++m)
        store.AddATNDHoliday({0, "holiday", LocalDay(2024, m, 10), LocalDay(2024, m, 12)});
    // The persons' rows in one transaction of a second connection: the store's own adds commit one by one.
    Bare bare(strPath);
    bare.Exec("BEGIN TRANSACTION");
    sqlite3_stmt* pNormal = bare.Prepare("INSERT INTO ATNDNormalScheduling VALUES(?, ?, ?, ?)");
    // The last two period slots are fixed at -1, leaving four parameters: person, date and two
    // periods.
    sqlite3_stmt* pTemporary = bare.Prepare("INSERT INTO ATNDTemporaryScheduling VALUES(?, ?, ?, ?, -1, -1)");
    for (int p = 0; p < iPersons; ++p) {
        sqlite3_bind_int64(pNormal, 1, p);
        // Classes were added to an empty table in the order week, cycle, month and so have IDs 1,
        // 2 and 3. Persons 0, 1, 2 and 3 get classes 1, 2, 3 and 1.
        sqlite3_bind_int64(pNormal, 2, 1 + p % 3);
        // The range from 2023 to 2025 encloses the whole measured month, so the class applies on
        // each of its days.
        sqlite3_bind_int64(pNormal, 3, LocalDay(2023, 1, 1));
        sqlite3_bind_int64(pNormal, 4, LocalDay(2025, 1, 1));
        Check(sqlite3_step(pNormal) == SQLITE_DONE, "normal");
        sqlite3_reset(pNormal);
        // Both dates must lie in May 2024 to be picked up by the measured month. The first day has
        // two periods, the second has one and an unused slot.
        const int64_t days[2][3] = {{LocalDay(2024, 5, 3), 10, 11}, {LocalDay(2024, 5, 20), 12, -1}};
        for (const auto& d : days) {
            sqlite3_bind_int64(pTemporary, 1, p);
            for (int i = 0; i < 3; ++i) sqlite3_bind_int64(pTemporary, 2 + i, d[i]);
            Check(sqlite3_step(pTemporary) == SQLITE_DONE, "temporary");
            sqlite3_reset(pTemporary);
        }
    }
    sqlite3_finalize(pNormal);
    sqlite3_finalize(pTemporary);
    bare.Exec("COMMIT TRANSACTION");
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with three
// values the result is the one at index 1.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times come in as seconds and are printed as milliseconds. A ratio above 1 means the store took
// longer than bare SQLite.
void Report(const char* pszWhat, double dStore, double dBare) {
    std::printf("%-44s store %9.2f ms   bare SQLite %9.2f ms   ratio %.2f\n", pszWhat, dStore * 1e3,
                dBare * 1e3, dStore / dBare);
}

}  // namespace

int main() {
    // Must come before any date is made: a fixed zone keeps day boundaries the same on each
    // machine, and tzset makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    // Declared ahead of the stores and connections that use it, so it is destroyed after them.
    kelvotest::TempDir dir;

    // 1. 100,000 sign records as one list, into a fresh file each run (made before the clock starts).
    std::vector<ATNDDataRecord> signs = Signs();
    std::vector<std::unique_ptr<AccessControlDBManager>> signStores;
    std::vector<std::unique_ptr<Bare>> signBares;
    // A file for each round, as a second round into the same file would measure inserts into a
    // table that already holds 100,000 rows.
    for (int i = 0; i < kRepeats; ++i) {
        signStores.emplace_back(
            new AccessControlDBManager(dir.File("signs-store" + std::to_string(i) + ".db")));
        signBares.emplace_back(new Bare(dir.File("signs-bare" + std::to_string(i) + ".db")));
    }
    double dStoreSigns = Best([&](int i) { Check(signStores[i]->AddATNDData(signs) == 0, "AddATNDData"); });
    double dBareSigns = Best([&](int i) { BareAddSigns(*signBares[i], signs); });
    // Closes the ten sign databases so that they are not held open during the later measurements.
    signStores.clear();
    signBares.clear();

    // 2. 1,000 periods of four sections read through the joined query.
    std::string strPeriods = dir.File("periods.db");
    {
        AccessControlDBManager store(strPeriods);
        for (int i = 0; i < kPeriods; ++i)
            Check(store.AddATNDPeriod(BenchPeriod(i)) == i + 1, "AddATNDPeriod");
    }
    AccessControlDBManager periodStore(strPeriods);
    Bare periodBare(strPeriods);
    sqlite3_stmt* pPeriodQuery = periodBare.Prepare(kPeriodQuery);
    // The vector is made and freed inside the timed call on both sides, so the two figures carry
    // the same cost for it.
    double dStorePeriods = Best([&](int) {
        std::vector<ATNDPeriodRecord> v;
        Check(periodStore.GetATNDPeriods(v) == 0 && v.size() == kPeriods, "GetATNDPeriods");
    });
    double dBarePeriods = Best([&](int) {
        std::vector<ATNDPeriodRecord> v;
        BareReadPeriods(periodBare, pPeriodQuery, v);
        Check(v.size() == kPeriods, "bare periods");
    });
    sqlite3_finalize(pPeriodQuery);

    // 3. 1,000 person-months: 20 periods, a week, a cycle and a month class, 12 holidays, each person on
    // one class with two temporary days in the month.
    std::string strCalc = dir.File("calc.db");
    FillCalc(strCalc, kPersons);
    AccessControlDBManager calcStore(strCalc);
    Bare calcBare(strCalc);
    BareCalc bareCalc(calcBare);
    double dStoreCalc = Best([&](int) {
        for (int p = 0; p < kPersons; ++p) {
            std::vector<ATNDDayRecord> days;
            Check(AttendanceCalculator::CalcAttendance(calcStore, p, 2024, 5, days) == 0 && days.size() == 31,
                  "CalcAttendance");
        }
    });
    double dBareCalc = Best([&](int) {
        for (int p = 0; p < kPersons; ++p) Check(bareCalc.Run(p, 2024, 5) == 31, "bare calc");
    });

    // 4. Per person-day at 10 / 100 / 1,000 / 2,000 employees: every person's month calculated, the store
    // beside the bare statements, median of three interleaved runs.
    std::printf("best of %d runs\n", kRepeats);
    Report("100,000 sign records, one list", dStoreSigns, dBareSigns);
    Report("1,000 periods of 4 sections, joined read", dStorePeriods, dBarePeriods);
    Report("1,000 person-months calculated", dStoreCalc, dBareCalc);
    std::printf("per person-day, median of 3 (each person's month of 31 days):\n");
    // Each size is measured over about 60,000 person-days a run, and the sizes take turns, so that a
    // busy moment of the machine does not fall on one size alone.
    const std::vector<int> vecSizes = {10, 100, 1000, 2000};
    // Members are destroyed in reverse order, so pCalc finalizes its statements before pBare
    // closes their connection.
    struct Size {
        std::unique_ptr<AccessControlDBManager> pStore;
        std::unique_ptr<Bare> pBare;
        std::unique_ptr<BareCalc> pCalc;
        int iRounds = 0;
        std::vector<double> vecStore, vecBare;
    };
    std::vector<Size> sizes(vecSizes.size());
    for (size_t i = 0; i < vecSizes.size(); ++i) {
        std::string strPath = dir.File("employees" + std::to_string(vecSizes[i]) + ".db");
        FillCalc(strPath, vecSizes[i]);
        sizes[i].pStore.reset(new AccessControlDBManager(strPath));
        sizes[i].pBare.reset(new Bare(strPath));
        sizes[i].pCalc.reset(new BareCalc(*sizes[i].pBare));
        // Integer division gives 193, 19 and 1 rounds for 10, 100 and 1,000 employees. For 2,000
        // it gives 0, which max raises to 1, a run of 62,000 person-days.
        sizes[i].iRounds = std::max(1, 60000 / (vecSizes[i] * 31));
    }
    for (int r = 0; r < 3; ++r) {
        for (size_t i = 0; i < vecSizes.size(); ++i) {
            Size& sz = sizes[i];
            auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < sz.iRounds; ++k) {
                for (int p = 0; p < vecSizes[i]; ++p) {
                    std::vector<ATNDDayRecord> days;
                    Check(AttendanceCalculator::CalcAttendance(*sz.pStore, p, 2024, 5, days) == 0 &&
                              days.size() == 31,
                          "CalcAttendance");
                }
            }
            // Stores the total of all rounds in this turn; dividing by person-days waits until the
            // median is taken.
            sz.vecStore.push_back(Seconds(std::chrono::steady_clock::now() - start));
            start = std::chrono::steady_clock::now();
            for (int k = 0; k < sz.iRounds; ++k) {
                for (int p = 0; p < vecSizes[i]; ++p) Check(sz.pCalc->Run(p, 2024, 5) == 31, "bare calc");
            }
            sz.vecBare.push_back(Seconds(std::chrono::steady_clock::now() - start));
        }
    }
    double dFirst = 0;
    for (size_t i = 0; i < vecSizes.size(); ++i) {
        // Scales each size by the work it really did, 59,830 person-days for 10 employees and
        // 62,000 for 2,000, so the unequal totals can be compared.
        const double dDays = 31.0 * vecSizes[i] * sizes[i].iRounds;
        const double dStoreUs = Median(sizes[i].vecStore) / dDays * 1e6;
        const double dBareUs = Median(sizes[i].vecBare) / dDays * 1e6;
        // Zero means not yet set, so the first size, 10 employees, becomes the base of the last
        // column and shows 1.00 there. A figure near 1 for larger sizes means the cost per
        // person-day does not grow with the number of employees.
        if (dFirst == 0) dFirst = dStoreUs;
        std::printf(
            "  %5d employees: store %7.3f us   bare SQLite %7.3f us   ratio %.2f   vs 10 employees %.2f\n",
            vecSizes[i], dStoreUs, dBareUs, dStoreUs / dBareUs, dStoreUs / dFirst);
    }
    return 0;
}
