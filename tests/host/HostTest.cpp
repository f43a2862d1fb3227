// kelvo-host run as a user runs it: a directory it cannot use ends it with exit code 2 and one line; two
// runs in one directory leave the stores and files as one run left them, save the records that each run
// makes of its own events.
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "TempDir.h"
#include "gtest/gtest.h"

namespace {

struct RunResult {
    int iExit = -1;
    std::string strStdout;
    std::string strStderr;
};

std::string ReadAll(std::FILE* pFile) {
    std::string str;
    std::rewind(pFile);
    char szBuf[4096];
    size_t n;
    while ((n = std::fread(szBuf, 1, sizeof(szBuf), pFile)) > 0) str.append(szBuf, n);
    std::fclose(pFile);
    return str;
}

// Runs the host with the arguments, its output into unnamed temporary files; with bNobody the child
// first drops to the unprivileged user (exit 98 when it could not run as that user).
RunResult RunHost(const std::vector<std::string>& vecArgs, bool bNobody = false) {
    RunResult result;
    std::FILE* pOut = std::tmpfile();
    std::FILE* pErr = std::tmpfile();
    if (pOut == nullptr || pErr == nullptr) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(pOut), 1);
        dup2(fileno(pErr), 2);
        if (bNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(98);
        std::vector<char*> vecArgv{const_cast<char*>(KELVO_HOST_PATH)};
        for (const std::string& strArg : vecArgs) vecArgv.push_back(const_cast<char*>(strArg.c_str()));
        vecArgv.push_back(nullptr);
        execv(KELVO_HOST_PATH, vecArgv.data());
        _exit(98);
    }
    int iStatus = 0;
    if (pid > 0 && waitpid(pid, &iStatus, 0) == pid && WIFEXITED(iStatus))
        result.iExit = WEXITSTATUS(iStatus);
    result.strStdout = ReadAll(pOut);
    result.strStderr = ReadAll(pErr);
    return result;
}

struct DirectoryCase {
    const char* pszName;
    // Makes what the case needs under the base directory; the --config argument.
    std::function<std::string(const std::string&)> fnPrepare;
    const char* pszReason;
    bool bAsNobody;
};

class HostDirectoryTest : public testing::TestWithParam<DirectoryCase> {};

TEST_P(HostDirectoryTest, ExitsTwoWithOneLineNamingTheDirectoryAndTheReason) {
    const DirectoryCase& c = GetParam();
    kelvotest::TempDir base;
    chmod(base.Path().c_str(), 0755);
    const std::string strArg = c.fnPrepare(base.Path());
    const RunResult result = RunHost({"--config", strArg}, c.bAsNobody);
    if (c.bAsNobody && result.iExit == 98) GTEST_SKIP() << "cannot run the host as an unprivileged user here";
    EXPECT_EQ(result.iExit, 2) << result.strStdout << result.strStderr;
    EXPECT_EQ(result.strStdout, "");
    EXPECT_EQ(result.strStderr, "kelvo-host: cannot use \"" + strArg +
                                    "\" as the configuration directory: " + c.pszReason + "\n");
}

std::string MakeFile(const std::string& strPath) {
    std::FILE* pFile = std::fopen(strPath.c_str(), "w");
    if (pFile != nullptr) std::fclose(pFile);
    return strPath;
}

// Root may write into a directory of mode 0555, so that case runs the host as an unprivileged user; a
// path under a regular file cannot be made by anyone.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostDirectoryTest,
    testing::Values(DirectoryCase{"EmptyName", [](const std::string&) { return std::string(); },
                                  "the name is empty", false},
                    DirectoryCase{"AFile", [](const std::string& b) { return MakeFile(b + "/settings"); },
                                  "it is not a directory", false},
                    DirectoryCase{"UnderAFile",
                                  [](const std::string& b) { return MakeFile(b + "/settings") + "/config"; },
                                  "cannot make it: Not a directory", false},
                    DirectoryCase{"Unwritable",
                                  [](const std::string& b) {
                                      const std::string strDir = b + "/readonly";
                                      mkdir(strDir.c_str(), 0555);
                                      chmod(strDir.c_str(), 0555);
                                      return strDir;
                                  },
                                  "cannot create a file in it: Permission denied", true}),
    [](const testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.pszName); });

// What one run leaves in the directory: the rows of every table of every database, the elements of
// every XML file by name, and the other files by name.
using Shape = std::map<std::string, long>;

void AddDatabase(const std::string& strPath, const std::string& strName, Shape& shape) {
    sqlite3* pDb = nullptr;
    if (sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        shape[strName + ": cannot open"] = 1;
        sqlite3_close(pDb);
        return;
    }
    std::vector<std::string> vecTables;
    sqlite3_stmt* pStmt = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &pStmt, nullptr);
    while (pStmt != nullptr && sqlite3_step(pStmt) == SQLITE_ROW)
        vecTables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0)));
    sqlite3_finalize(pStmt);
    for (const std::string& strTable : vecTables) {
        // Table names come from the file's own catalogue and are quoted as identifiers.
        const std::string strSql = "SELECT count(*) FROM \"" + strTable + "\"";
        sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr);
        if (pStmt != nullptr && sqlite3_step(pStmt) == SQLITE_ROW)
            shape[strName + " " + strTable] = sqlite3_column_int64(pStmt, 0);
        sqlite3_finalize(pStmt);
    }
    sqlite3_close(pDb);
}

void AddXml(const std::string& strPath, const std::string& strName, Shape& shape) {
    pugi::xml_document doc;
    if (!doc.load_file(strPath.c_str())) {
        shape[strName + ": not XML"] = 1;
        return;
    }
    for (pugi::xpath_node node : doc.select_nodes("//*")) ++shape[strName + " <" + node.node().name() + ">"];
}

Shape ShapeOf(const std::string& strDir) {
    Shape shape;
    namespace fs = boost::filesystem;
    for (fs::recursive_directory_iterator it(strDir), end; it != end; ++it) {
        if (!fs::is_regular_file(it->status())) continue;
        const std::string strName = fs::relative(it->path(), strDir).string();
        const std::string strExt = it->path().extension().string();
        if (strExt == ".db") {
            AddDatabase(it->path().string(), strName, shape);
        } else if (strExt == ".xml") {
            AddXml(it->path().string(), strName, shape);
        } else if (strExt == ".jpg") {
            ++shape["snapshot pictures"];
        } else {
            ++shape["file " + strName];
        }
    }
    return shape;
}

TEST(HostRunTest, ASecondRunInTheSameDirectoryAddsNothingTwice) {
    kelvotest::TempDir base;
    const std::string strDir = base.File("config");
    const RunResult first = RunHost({"--config", strDir});
    ASSERT_EQ(first.iExit, 0) << first.strStdout << first.strStderr;
    // No error line: a refused insert or a failed write would leave one.
    EXPECT_EQ(first.strStderr.find("[6]"), std::string::npos) << first.strStderr;
    const Shape shapeFirst = ShapeOf(strDir);
    ASSERT_GT(shapeFirst.count("AccessControl.db ATNDPeriod"), 0u);
    EXPECT_EQ(shapeFirst.at("AccessControl.db ATNDPeriod"), 1);

    const RunResult second = RunHost({"--config", strDir});
    ASSERT_EQ(second.iExit, 0) << second.strStdout << second.strStderr;
    EXPECT_EQ(second.strStderr.find("[6]"), std::string::npos) << second.strStderr;
    EXPECT_NE(second.strStdout.find("the attendance set-up of an earlier run is there"), std::string::npos);
    Shape shapeSecond = ShapeOf(strDir);
    // Each run records its own events: its door event, the door station's alarm, its snapshot.
    Shape shapeExpected = shapeFirst;
    for (const char* pszRecord :
         {"ACSEventInfo.db ACS_EventInfoTable", "VideoTalk.db VtoAlarm", "snapshot pictures"})
        ++shapeExpected[pszRecord];
    EXPECT_EQ(shapeSecond, shapeExpected);
}

}  // namespace
